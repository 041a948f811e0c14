#pragma once
// How long the link waits before it connects to gpsd again. A gpsd that cannot be reached,
// and one that takes the connection but ends it before it has sent a single report (one
// that accepts and hangs up at once, say), are both asked less and less often: the pause
// starts at 250 ms and doubles up to 2 s. Only a connection that brought a report starts
// the count afresh.
#include <algorithm>
#include <cstdint>

inline constexpr std::uint32_t kGpsdRetryFirstMs = 250;
inline constexpr std::uint32_t kGpsdRetryMaxMs = 2000;

// The pause after a connection attempt, from the pause after the one before (0 when there
// was none) and whether this attempt brought at least one report.
constexpr std::uint32_t GpsdRetryPauseMs(std::uint32_t previousPauseMs, bool reportArrived)
{
    if (reportArrived || previousPauseMs == 0) {
        return kGpsdRetryFirstMs;
    }
    return std::min(previousPauseMs * 2, kGpsdRetryMaxMs);
}
