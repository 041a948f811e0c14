// The pause before the driver connects to gpsd again.
#include "platform/gpsapi/gpsd_retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pauses after a run of connection attempts, each with or without a report.
std::vector<std::uint32_t> Pauses(const std::vector<bool>& reports)
{
    std::vector<std::uint32_t> pauses;
    std::uint32_t pause = 0;
    for (bool reported : reports) {
        pause = GpsdRetryPauseMs(pause, reported);
        pauses.push_back(pause);
    }
    return pauses;
}

TEST(GpsdRetry, DoublesUntilAReportArrives)
{
    const struct {
        const char* legend;
        std::vector<bool> reports;
        std::vector<std::uint32_t> pauses;
    } cases[] = {
        {"no report ever: doubling up to the cap",
         {false, false, false, false, false, false},
         {250, 500, 1000, 2000, 2000, 2000}},
        {"reports every time: always the first pause", {true, true, true}, {250, 250, 250}},
        {"a report starts afresh",
         {false, false, false, true, false, false},
         {250, 500, 1000, 250, 500, 1000}},
        {"a report at the cap",
         {false, false, false, false, false, true, false},
         {250, 500, 1000, 2000, 2000, 250, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pauses(c.reports), c.pauses) << c.legend;
    }
}

}  // namespace
