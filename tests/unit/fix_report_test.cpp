/*
 * Checks the way from a position sample to what the user gets: whether a fix is accepted, what the
 * lamp shows while none is, and the coordinate text and map link composed from an accepted one.
 * The wait counter belongs to the caller and carries the lamp's cycle from one call to the next.
 * FormatDms returns a static area that its next call overwrites, so a result has to be used or
 * copied before then. Samples that would be refused are composed too, to show that the output
 * stays within its buffers.
 */
#include "locator/fix_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

namespace {

// Every ordered comparison with NaN is false, so a check of the form "refuse if beyond 90" would
// let it pass; the rows that use it guard against that.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(FixAcceptance, NoPositionImpossiblePositionAndUnverifiedFixWait)
{
    // The verify flag matters only for a sample marked invalid, which passes when verification is
    // off. The position 0,0 and values out of range are refused whatever the flag says, while a
    // single zero coordinate is fine.
    const struct {
        const char* legend;
        PositionSample sample;
        bool verifyGpsData;
        bool acceptable;
    } cases[] = {
        {"0,0 valid, verify on", {0.0, 0.0, true}, true, false},
        {"0,0 valid, verify off", {0.0, 0.0, true}, false, false},
        {"-0.0 counts as zero", {-0.0, 0.0, true}, false, false},
        {"invalid fix, verify off", {48.1, 11.5, false}, false, true},
        {"invalid fix, verify on", {48.1, 11.5, false}, true, false},
        {"one zero coordinate", {0.0, 10.0, true}, true, true},
        {"poles and date line", {-90.0, 180.0, true}, true, true},
        {"latitude beyond 90", {90.000001, 10.0, true}, true, false},
        {"longitude beyond 180", {10.0, -180.5, true}, false, false},
        {"latitude not a number", {nan, 10.0, true}, false, false},
        {"longitude infinite", {10.0, -infinity, true}, false, false},
        {"corrupt huge value", {1e300, 1e300, true}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAcceptableFix(c.sample, c.verifyGpsData), c.acceptable) << c.legend;
    }
}

TEST(WaitStep, LampShowsRedForTwoSamplesThenGreenForTwo)
{
    int waitCounter = 0;
    std::wstring lamp;  // what the lamp shows after each unacceptable sample
    // A mark that the expected text does not contain, so a first sample that leaves the lamp
    // unchanged would show up.
    wchar_t shown = L'-';
    for (int sample = 1; sample <= 8; ++sample) {
        const LampPicture picture = NextWaitStep(waitCounter);
        if (picture == LampPicture::Red) {
            shown = L'R';
        } else if (picture == LampPicture::Green) {
            shown = L'G';
        }
        // Unchanged keeps the previous letter, so the text records what is visible, not what was
        // returned. Eight samples are two rounds of four, which is why the counter ends at 0.
        lamp += shown;
    }
    EXPECT_EQ(lamp, L"RRGGRRGG");
    EXPECT_EQ(waitCounter, 0);
}

TEST(WaitStep, CounterOutOfStepStartsOver)
{
    // 7 lies outside the cycle: that call changes no picture and only sets the counter to 0, from
    // where the next sample starts with red.
    int waitCounter = 7;
    EXPECT_EQ(NextWaitStep(waitCounter), LampPicture::Unchanged);
    EXPECT_EQ(waitCounter, 0);
}

TEST(FormatDms, WritesTheMagnitudeAsDegreesMinutesSeconds)
{
    // 55.7558 leaves 0.7558 * 60 = 45.348, so 45 minutes, and 0.348 * 60 = 20.88 seconds. For
    // 59.999999 the seconds are 59.9964, which two decimals round to 60.00 without raising the
    // minutes.
    const struct {
        const char* legend;
        double degrees;
        const wchar_t* expected;
    } cases[] = {
        {"north", 55.7558, L"55\u00B045'20.88\""},
        {"south is its magnitude", -33.8688, L"33\u00B052'7.68\""},
        {"below one degree", -0.1275, L"0\u00B07'39.00\""},
        {"zero", 0.0, L"0\u00B00'0.00\""},
        {"negative zero has no sign", -0.0, L"0\u00B00'0.00\""},
        {"60.00 seconds without carry", 59.999999, L"59\u00B059'60.00\""},
        {"date line", -180.0, L"180\u00B00'0.00\""},
        {"beyond 180", 180.5, L""},
        {"not a number", nan, L""},
        {"infinite", -infinity, L""},
        {"beyond the integer range", 1e19, L""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(FormatDms(c.degrees), c.expected) << c.legend;
    }
}

TEST(FormatDms, ReturnsOneStaticArea)
{
    const wchar_t* first = FormatDms(1.0);
    EXPECT_EQ(FormatDms(2.0), first);
    // The first pointer now reads as the second result.
    EXPECT_STREQ(first, L"2\u00B00'0.00\"");
}

std::wstring Link(std::wstring_view afterHost)
{
    return std::wstring(L"http://") + GONDREL_MAP_HOST + std::wstring(afterHost);
}

TEST(Report, WorkedExamplesInBothForms)
{
    // The text gives the sign as a letter, the link keeps it as a minus. An empty map type leaves
    // out "&t=", and the lite map adds "&s=1" at the end.
    const struct {
        double latitude, longitude;
        const wchar_t* mapType;
        bool liteMap;
        const wchar_t* coordinates;
        const wchar_t* linkAfterHost;
    } cases[] = {
        {55.7558, 37.6176, L"n", false, L"N55\u00B045'20.88\" E37\u00B037'3.36\"",
         L"/soft/gondrel/map.php?lat=55.755800&lon=37.617600&t=n"},
        {-33.8688, 151.2093, L"s", true, L"S33\u00B052'7.68\" E151\u00B012'33.48\"",
         L"/soft/gondrel/map.php?lat=-33.868800&lon=151.209300&t=s&s=1"},
        {51.5, -0.1275, L"", false, L"N51\u00B030'0.00\" W0\u00B07'39.00\"",
         L"/soft/gondrel/map.php?lat=51.500000&lon=-0.127500"},
        {59.999999, 1.0, L"h", false, L"N59\u00B059'60.00\" E1\u00B00'0.00\"",
         L"/soft/gondrel/map.php?lat=59.999999&lon=1.000000&t=h"},
    };
    for (const auto& c : cases) {
        const PositionSample sample{c.latitude, c.longitude, true};
        LaunchSettings settings;
        std::wcscpy(settings.mapType, c.mapType);
        settings.liteMap = c.liteMap;
        wchar_t text[100];
        ComposeCoordinatesText(sample, text);
        EXPECT_STREQ(text, c.coordinates);
        wchar_t link[256];
        ComposeMapLink(sample, settings, link);
        EXPECT_EQ(std::wstring(link), Link(c.linkAfterHost));
    }
}

TEST(Report, ZeroCoordinateTakesNorthOrEast)
{
    // Printing -0.0 directly would give "-0.000000"; the link must show it without the sign.
    const struct {
        const char* legend;
        PositionSample sample;
        const wchar_t* coordinates;
        const wchar_t* linkAfterHost;
    } cases[] = {
        {"latitude zero",
         {0.0, 10.0, true},
         L"N0\u00B00'0.00\" E10\u00B00'0.00\"",
         L"/soft/gondrel/map.php?lat=0.000000&lon=10.000000&t=n"},
        {"negative zero longitude",
         {-10.5, -0.0, true},
         L"S10\u00B030'0.00\" E0\u00B00'0.00\"",
         L"/soft/gondrel/map.php?lat=-10.500000&lon=0.000000&t=n"},
    };
    for (const auto& c : cases) {
        wchar_t text[100];
        ComposeCoordinatesText(c.sample, text);
        EXPECT_STREQ(text, c.coordinates) << c.legend;
        wchar_t link[256];
        ComposeMapLink(c.sample, LaunchSettings{}, link);
        EXPECT_EQ(std::wstring(link), Link(c.linkAfterHost)) << c.legend;
    }
}

TEST(Report, CorruptSamplesStayInsideTheirAreas)
{
    // Not acceptable, so never reported; composed anyway, every text stays bounded and the
    // numbers that do not fit are left out.
    const PositionSample samples[] = {
        {nan, infinity, true}, {-1e300, 1e300, true}, {1e7, -1e15, true}};
    LaunchSettings settings;
    settings.mapType[0] = L'p';
    settings.mapType[1] = L'x';  // terminator missing: only the one letter is read
    settings.liteMap = true;
    for (const PositionSample& sample : samples) {
        wchar_t text[100];
        // Filled with question marks so that a missing terminator is not hidden by a zero that
        // happened to be in the array.
        std::wmemset(text, L'?', std::size(text));
        ComposeCoordinatesText(sample, text);
        EXPECT_LT(std::wcslen(text), std::size(text));
        wchar_t link[256];
        std::wmemset(link, L'?', std::size(link));
        ComposeMapLink(sample, settings, link);
        const std::wstring composed(link);
        EXPECT_LT(composed.size(), std::size(link));
        // The tail must survive: an oversized number is dropped, and does not push the later
        // parameters out.
        EXPECT_TRUE(composed.ends_with(L"&t=p&s=1"))
            << std::string(composed.begin(), composed.end());
    }
    wchar_t link[256];
    ComposeMapLink({-1e300, 1e300, true}, LaunchSettings{}, link);
    EXPECT_EQ(std::wstring(link), Link(L"/soft/gondrel/map.php?lat=&lon=&t=n"));
}

}  // namespace
