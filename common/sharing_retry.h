#pragma once
// Trying again an open or a replace of "settings.ini" or a shortcut that another program
// holds for a moment. A save swaps the new file in through a one-step replace, during which
// the file cannot be opened, and a reader's open keeps the replace from taking place; both
// last milliseconds, so the loser of such a meeting tries again instead of failing.
//
// The launcher's reader (launcher/gondrel_launcher/settings_ini.py) reads both figures here.
#include <cstdint>

inline constexpr std::uint32_t kSharingRetryMs = 2000;     // tries go on this long after the first
inline constexpr std::uint32_t kSharingRetryPauseMs = 25;  // between two tries

// What one try gave: done, refused because another program holds the file, or failed for
// any other reason (missing, read-only, no room...), which no retry mends.
enum class TryResult { Done, InUse, Failed };

// The clock the retry runs on: milliseconds of a monotonic clock, and a pause.
struct RetryClock {
    std::uint64_t (*nowMs)();
    void (*pause)(std::uint32_t ms);
};

// Calls `attempt` (a callable giving a TryResult) until it gives Done or Failed, pausing
// kSharingRetryPauseMs after each InUse; once kSharingRetryMs have passed since the first
// try, an InUse ends it too. Gives the last try's result.
template <typename Attempt>
TryResult RetryWhileInUse(Attempt&& attempt, const RetryClock& clock)
{
    const std::uint64_t start = clock.nowMs();
    TryResult result = attempt();
    while (result == TryResult::InUse && clock.nowMs() - start < kSharingRetryMs) {
        clock.pause(kSharingRetryPauseMs);
        result = attempt();
    }
    return result;
}
