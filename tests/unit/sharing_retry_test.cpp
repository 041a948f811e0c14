// Trying an open or a replace again while another program holds the file.
#include "common/sharing_retry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A clock that moves only when the code under test pauses or a try takes time.
std::uint64_t fakeNow = 0;
std::vector<std::uint32_t> pauses;

const RetryClock kFakeClock{[] { return fakeNow; },
                            [](std::uint32_t ms) {
                                pauses.push_back(ms);
                                fakeNow += ms;
                            }};

struct Outcome {
    TryResult result;
    int tries;
    std::uint64_t elapsedMs;
};

// Runs the retry over tries that give `script` in turn (its last entry from then on), each
// taking `tryMs`.
Outcome RunRetry(const std::vector<TryResult>& script, std::uint32_t tryMs)
{
    fakeNow = 1'000'000;
    pauses.clear();
    int tries = 0;
    const TryResult result = RetryWhileInUse(
        [&] {
            const TryResult given = script[std::min<std::size_t>(tries, script.size() - 1)];
            ++tries;
            fakeNow += tryMs;
            return given;
        },
        kFakeClock);
    return {result, tries, fakeNow - 1'000'000};
}

// `count` tries that find the file in use, then `last`.
std::vector<TryResult> InUseThen(int count, TryResult last)
{
    std::vector<TryResult> script(count, TryResult::InUse);
    script.push_back(last);
    return script;
}

constexpr auto kDone = TryResult::Done;
constexpr auto kInUse = TryResult::InUse;
constexpr auto kFailed = TryResult::Failed;

TEST(SharingRetry, RetriesOnlyWhileTheFileIsInUseAndAtMostTwoSeconds)
{
    const struct {
        const char* legend;
        std::vector<TryResult> script;
        std::uint32_t tryMs;
        Outcome expected;
    } cases[] = {
        {"done at once: one try, no pause", {kDone}, 0, {kDone, 1, 0}},
        {"any other failure: one try, no pause", {kFailed}, 0, {kFailed, 1, 0}},
        {"in use, then free", InUseThen(2, kDone), 0, {kDone, 3, 2 * kSharingRetryPauseMs}},
        {"in use, then another failure ends it",
         InUseThen(1, kFailed),
         0,
         {kFailed, 2, kSharingRetryPauseMs}},
        {"in use for ever: tries for two seconds, then gives up",
         {kInUse},
         0,
         {kInUse, kSharingRetryMs / kSharingRetryPauseMs + 1, kSharingRetryMs}},
        {"slow tries count towards the two seconds",
         {kInUse},
         475,
         {kInUse, 5, 5 * 475 + 4 * kSharingRetryPauseMs}},
        {"free at the last try, two seconds after the first",
         InUseThen(80, kDone),
         0,
         {kDone, 81, kSharingRetryMs}},
    };
    for (const auto& c : cases) {
        const Outcome got = RunRetry(c.script, c.tryMs);
        EXPECT_EQ(got.result, c.expected.result) << c.legend;
        EXPECT_EQ(got.tries, c.expected.tries) << c.legend;
        EXPECT_EQ(got.elapsedMs, c.expected.elapsedMs) << c.legend;
        for (std::uint32_t pause : pauses) {
            EXPECT_EQ(pause, kSharingRetryPauseMs) << c.legend;
        }
    }
}

}  // namespace
