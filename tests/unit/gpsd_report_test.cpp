// The GPS driver's view of gpsd's reports: which fields a report fills, and when a poll
// may still hand them out.
#include "platform/gpsapi/gpsd_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Most checks of a position need both bits, since either coordinate can be valid without the
// other.
constexpr std::uint32_t kPosition = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;

// Lines as gpsd 3.22 sent them while replaying samples/nmea/bu353s4.log.
constexpr char kTpv[] =
    R"({"class":"TPV","device":"/dev/pts/1","mode":3,"time":"2034-08-16T03:07:20.000Z","ept":0.005,)"
    R"("lat":-37.784791667,"lon":175.314896667,"altHAE":83.5000,"altMSL":59.8000,"alt":59.8000,"epv":34.500,)"
    R"("track":181.3900,"magtrack":201.9320,"magvar":20.5,"speed":0.592,"geoidSep":23.700,"eph":20.900,"sep":34.200})";
// Used and unused satellites alternate here, so the order expected later cannot come from copying
// the list as it stands.
constexpr char kSky[] =
    R"({"class":"SKY","device":"/dev/pts/1","hdop":1.10,"nSat":4,"uSat":2,"satellites":[)"
    R"({"PRN":17,"el":72.0,"az":207.0,"ss":32.4,"used":true},{"PRN":11,"el":12.0,"az":132.0,"ss":4.0,"used":false},)"
    R"({"PRN":28,"el":59.0,"az":95.0,"ss":30.5,"used":true},{"PRN":8,"el":38.0,"az":8.0,"ss":0.0,"used":false}]})";

// Starts from all zero bytes, so any valid bit or value found afterwards was put there by the code
// under test. The version and size are set because IsUsableGpsPosition judges a record by them.
GPS_POSITION EmptyRecord()
{
    GPS_POSITION position;
    std::memset(&position, 0, sizeof position);
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof position;
    return position;
}

// The valid bits of a poll right after the one line arrived.
std::uint32_t BitsOf(std::string_view line)
{
    // A new state for every line keeps one case from leaking into the next. Arrival and poll share
    // the time 100, so the age is 0 and a missing bit can only come from the content of the line.
    GpsdLatest latest;
    ApplyGpsdReport(latest, line, 100);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 100, 2000, position);
    return position.dwValidFields;
}

TEST(GpsdReport, RealTpvFillsEveryFieldItCarries)
{
    GpsdLatest latest;
    ASSERT_EQ(ApplyGpsdReport(latest, kTpv, 5000), GpsdReport::Tpv);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 5000, 2000, position);
    // The satellite bit is absent although the record has room for satellites: a TPV report brings
    // none, and no SKY report has been applied.
    EXPECT_EQ(position.dwValidFields, kPosition | GPS_VALID_UTC_TIME | GPS_VALID_FIX_MODE |
                                          GPS_VALID_ALTITUDE | GPS_VALID_SPEED | GPS_VALID_HEADING |
                                          GPS_VALID_HORIZONTAL_ERROR | GPS_VALID_VERTICAL_ERROR);
    EXPECT_DOUBLE_EQ(position.dblLatitude, -37.784791667);
    EXPECT_DOUBLE_EQ(position.dblLongitude, 175.314896667);
    EXPECT_DOUBLE_EQ(position.dblAltitude, 59.8);  // above mean sea level, not the ellipsoid
    EXPECT_DOUBLE_EQ(position.dblSpeed, 0.592);
    // Taken from "track", not from "magtrack", which is 201.932 in the same line.
    EXPECT_DOUBLE_EQ(position.dblHeading, 181.39);
    EXPECT_DOUBLE_EQ(position.dblHorizontalError, 20.9);
    EXPECT_DOUBLE_EQ(position.dblVerticalError, 34.5);
    EXPECT_EQ(position.dwFixMode, 3u);
    // 2034-08-16 is day 23603 after the epoch: 23603 * 86400 + 11240 seconds for 03:07:20 gives
    // 2039310440, times 1000.
    EXPECT_EQ(position.utcTimeMilliseconds, 2039310440000);
}

TEST(GpsdReport, FieldsCountOnlyWhenTheReportCarriesThem)
{
    struct Case {
        const char* legend;
        const char* line;
        std::uint32_t bits;
    };
    // Each field is judged by itself: a latitude of 90.5 loses only its own bit and the longitude
    // stays. The mode decides first, though: below 2 the numbers are no position, at 2 there is no
    // altitude or vertical error, and an invalid mode loses its own bit too. The line with 1e999
    // is refused as a whole, so not even its mode counts.
    const Case cases[] = {
        {"2D fix: no altitude or vertical error",
         R"({"class":"TPV","mode":2,"lat":1,"lon":2,"altMSL":5,"epv":3})",
         kPosition | GPS_VALID_FIX_MODE},
        {"no fix: leftover numbers are not a position",
         R"({"class":"TPV","mode":1,"lat":1,"lon":2,"speed":0})", GPS_VALID_FIX_MODE},
        {"mode 0 (unknown)", R"({"class":"TPV","mode":0,"lat":1,"lon":2})", 0},
        {"no mode", R"({"class":"TPV","lat":1,"lon":2})", 0},
        {"mode as text", R"({"class":"TPV","mode":"3","lat":1,"lon":2})", 0},
        {"mode as a fraction", R"({"class":"TPV","mode":2.5,"lat":1,"lon":2})", 0},
        {"mode out of range", R"({"class":"TPV","mode":4,"lat":1,"lon":2})", 0},
        {"latitude only", R"({"class":"TPV","mode":3,"lat":1})",
         GPS_VALID_LATITUDE | GPS_VALID_FIX_MODE},
        {"longitude only", R"({"class":"TPV","mode":3,"lon":1})",
         GPS_VALID_LONGITUDE | GPS_VALID_FIX_MODE},
        {"latitude beyond a pole", R"({"class":"TPV","mode":2,"lat":90.5,"lon":2})",
         GPS_VALID_LONGITUDE | GPS_VALID_FIX_MODE},
        {"longitude beyond the date line", R"({"class":"TPV","mode":2,"lat":1,"lon":-180.01})",
         GPS_VALID_LATITUDE | GPS_VALID_FIX_MODE},
        {"poles and date line themselves", R"({"class":"TPV","mode":2,"lat":-90,"lon":180})",
         kPosition | GPS_VALID_FIX_MODE},
        {"numbers as text or null", R"({"class":"TPV","mode":2,"lat":"1","lon":null})",
         GPS_VALID_FIX_MODE},
        {"overflowing numbers: not a line gpsd writes",
         R"({"class":"TPV","mode":2,"lat":1e999,"lon":2})", 0},
        {"negative speed, track beyond a turn",
         R"({"class":"TPV","mode":2,"speed":-0.1,"track":360.5})", GPS_VALID_FIX_MODE},
        {"older gpsd: alt without altMSL", R"({"class":"TPV","mode":3,"alt":12})",
         GPS_VALID_ALTITUDE | GPS_VALID_FIX_MODE},
        {"older gpsd: epx and epy without eph", R"({"class":"TPV","mode":2,"epx":3,"epy":4})",
         GPS_VALID_HORIZONTAL_ERROR | GPS_VALID_FIX_MODE},
        {"one axis error alone is no radius", R"({"class":"TPV","mode":2,"epx":3})",
         GPS_VALID_FIX_MODE},
        {"time without a fix still counts",
         R"({"class":"TPV","mode":1,"time":"2024-01-01T00:00:00Z"})",
         GPS_VALID_UTC_TIME | GPS_VALID_FIX_MODE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitsOf(c.line), c.bits) << c.legend;
    }
}

TEST(GpsdReport, ErrorRadiusFromAxisErrors)
{
    GpsdLatest latest;
    // Without "eph" the radius is the root of the squared axis errors: 3 * 3 + 4 * 4 = 25, so 5.
    ApplyGpsdReport(latest, R"({"class":"TPV","mode":2,"epx":3,"epy":4})", 0);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 0, 0, position);
    EXPECT_DOUBLE_EQ(position.dblHorizontalError, 5.0);
}

TEST(GpsdReport, TimeOfTheReport)
{
    struct Case {
        const char* legend;
        const char* time;
        bool valid;
        std::int64_t milliseconds;
    };
    // ".5" means 500 milliseconds, not 5, and extra digits are cut, not rounded: .123999 gives
    // 123. Second 60 is accepted and counts on into the next minute, so 00:00:60 becomes 60000.
    const Case cases[] = {
        {"the epoch", "1970-01-01T00:00:00Z", true, 0},
        {"before the epoch", "1969-12-31T23:59:59Z", true, -1000},
        {"leap day, fraction shorter than milliseconds", "2000-02-29T12:00:00.5Z", true,
         951825600500},
        {"fraction longer than milliseconds is cut", "2000-02-29T12:00:00.123999Z", true,
         951825600123},
        {"leap second", "1970-01-01T00:00:60Z", true, 60000},
        {"no Z", "2000-02-29T12:00:00", false, 0},
        {"blank instead of T", "2000-02-29 12:00:00Z", false, 0},
        {"month 13", "2000-13-01T12:00:00Z", false, 0},
        {"hour 24", "2000-01-01T24:00:00Z", false, 0},
        {"dot without digits", "2000-01-01T12:00:00.Z", false, 0},
        {"offset instead of Z", "2000-01-01T12:00:00+01:00", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        GpsdLatest latest;
        // Mode 1 leaves the time as the only field besides the mode, which also shows that it does
        // not need a fix.
        std::string line = std::string(R"({"class":"TPV","mode":1,"time":")") + c.time + "\"}";
        ApplyGpsdReport(latest, line, 0);
        GPS_POSITION position = EmptyRecord();
        FillGpsPosition(latest, 0, 0, position);
        EXPECT_EQ((position.dwValidFields & GPS_VALID_UTC_TIME) != 0, c.valid) << c.legend;
        // For a refused time the field is not filled, so only the valid bit says anything.
        if (c.valid) {
            EXPECT_EQ(position.utcTimeMilliseconds, c.milliseconds) << c.legend;
        }
    }
}

TEST(GpsdReport, AgeCountsFromArrivalNotFromTheReportsTime)
{
    GpsdLatest latest;
    ApplyGpsdReport(latest, kTpv, 10000);  // its own time field lies years away
    GPS_POSITION position = EmptyRecord();
    // The age is 12000 - 10000 = 2000, equal to the limit; the later poll at 12001 makes it 2001.
    FillGpsPosition(latest, 12000, 2000, position);
    EXPECT_EQ(position.dwValidFields & kPosition, kPosition)
        << "exactly the maximum age is still fresh";

    position = EmptyRecord();
    // A marker that no report here contains, to show whether a stale fix writes to the record.
    position.dblLatitude = 7.0;
    FillGpsPosition(latest, 12001, 2000, position);
    EXPECT_EQ(position.dwValidFields, 0u) << "one millisecond older is stale";
    EXPECT_EQ(position.dblLatitude, 7.0) << "a stale field leaves the caller's value alone";

    // Works on the record left by the stale poll, and asks for the arrival time with a limit of 0,
    // so the stored fix is shown to have survived being stale.
    FillGpsPosition(latest, 10000, 0, position);
    EXPECT_EQ(position.dwValidFields & kPosition, kPosition)
        << "age 0 in the millisecond it arrived";
}

TEST(GpsdReport, NewerTpvReplacesTheWholeFix)
{
    GpsdLatest latest;
    ApplyGpsdReport(latest, kTpv, 0);
    // At 500 the first report would still be fresh under the limit of 2000, so the position can
    // only vanish because the second report replaced it, not because of its age.
    ApplyGpsdReport(latest, R"({"class":"TPV","mode":1})", 500);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 500, 2000, position);
    EXPECT_EQ(position.dwValidFields, GPS_VALID_FIX_MODE)
        << "a lost fix must not leave the old position valid";
    EXPECT_EQ(position.dwFixMode, 1u);
}

TEST(GpsdReport, AnythingButTpvAndSkyChangesNothing)
{
    const char* lines[] = {
        "",
        "{",
        "null",
        "[1,2]",
        "\"TPV\"",
        R"({"class":"TPV")",                                    // cut off
        R"({"class":"TPV","mode":3,"lat":1,"lon":2}trailing)",  // not one JSON text
        R"({"class":5,"mode":3,"lat":1,"lon":2})",
        R"({"mode":3,"lat":1,"lon":2})",
        R"({"class":"tpv","mode":3,"lat":1,"lon":2})",
        R"({"class":"DEVICE","path":"/dev/pts/1"})",
        R"({"class":"SKY","hdop":1.1})",  // dilutions only: the satellites stay as they were
        R"({"class":"TPV","lat":NaN})",
        "{\"class\":\"TPV\",\"mode\":3,\"lat\":1,\"lon\":2,\"x\":\"\xff\xfe\"}",  // not UTF-8
        "\x00\x01\x02",
    };
    // Both kinds of report are stored first, so a wrongly accepted line would have something to
    // overwrite.
    GpsdLatest latest;
    ApplyGpsdReport(latest, kTpv, 0);
    ApplyGpsdReport(latest, kSky, 0);
    for (const char* line : lines) {
        // The lines arrive at 1000 while the stored reports arrived at 0, so even a change of the
        // arrival time alone would be noticed below.
        EXPECT_EQ(ApplyGpsdReport(latest, line, 1000), GpsdReport::Ignored) << line;
    }
    EXPECT_EQ(latest.fix.receivedAtMs, 0u);
    EXPECT_DOUBLE_EQ(latest.fix.latitude, -37.784791667);
    EXPECT_EQ(latest.sky.satellitesInView, 4u);
}

TEST(GpsdReport, SatellitesOfTheFixComeFirst)
{
    GpsdLatest latest;
    ASSERT_EQ(ApplyGpsdReport(latest, kSky, 0), GpsdReport::Sky);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 0, 0, position);
    EXPECT_EQ(position.dwValidFields, GPS_VALID_SATELLITES) << "a sky is no position";
    EXPECT_EQ(position.dwSatellitesUsed, 2u);
    EXPECT_EQ(position.dwSatellitesInView, 4u);
    // Used satellites move to the front and each group keeps the order of the report: 17 and 28,
    // then 11 and 8. The signal follows its satellite, with 32.4 rounded to 32 and 30.5 to 31.
    const std::uint32_t prn[] = {17, 28, 11, 8};
    const std::uint32_t snr[] = {32, 31, 4, 0};  // rounded dB-Hz
    const std::uint8_t used[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(position.rgdwSatellitePrn[i], prn[i]) << i;
        EXPECT_EQ(position.rgdwSatelliteSnr[i], snr[i]) << i;
        EXPECT_EQ(position.rgbSatelliteUsed[i], used[i]) << i;
    }
}

TEST(GpsdReport, CrowdedSkyKeepsTheCountsAndListsTheFirstTwelve)
{
    // 14 in view, the last two of them used; one entry without a PRN and one that is no
    // object are not satellites.
    std::string line = R"({"class":"SKY","satellites":[{"ss":40},7,)";
    for (int prn = 1; prn <= 14; ++prn) {
        line += "{\"PRN\":" + std::to_string(prn) +
                ",\"ss\":20,\"used\":" + (prn > 12 ? "true" : "false") + "},";
    }
    // Turns the comma after the last entry into the closing bracket, as JSON allows no trailing
    // comma.
    line.back() = ']';
    line += "}";
    GpsdLatest latest;
    ApplyGpsdReport(latest, line, 0);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 0, 0, position);
    // The counts cover all 14 satellites, although the record lists only twelve of them.
    EXPECT_EQ(position.dwSatellitesInView, 14u);
    EXPECT_EQ(position.dwSatellitesUsed, 2u);
    // The used 13 and 14 take the first two places and 1 to 10 the remaining ten, so 11 and 12 are
    // counted but not listed.
    EXPECT_EQ(position.rgdwSatellitePrn[0], 13u);
    EXPECT_EQ(position.rgdwSatellitePrn[1], 14u);
    EXPECT_EQ(position.rgdwSatellitePrn[2], 1u);
    EXPECT_EQ(position.rgdwSatellitePrn[11], 10u);
}

TEST(GpsdReport, SkyAndFixAgeApart)
{
    GpsdLatest latest;
    // At the poll the sky is 3000 ms old and over the limit of 2000, while the fix has age 0. A
    // shared arrival time would wrongly keep the satellites valid.
    ApplyGpsdReport(latest, kSky, 0);
    ApplyGpsdReport(latest, kTpv, 3000);
    GPS_POSITION position = EmptyRecord();
    FillGpsPosition(latest, 3000, 2000, position);
    EXPECT_EQ(position.dwValidFields & kPosition, kPosition);
    EXPECT_EQ(position.dwValidFields & GPS_VALID_SATELLITES, 0u);
}

TEST(GpsdReport, RecordMustBeVersionOneSized)
{
    struct Case {
        const char* legend;
        std::uint32_t version;
        std::uint32_t size;
        bool usable;
    };
    // Version and size are lower limits, not exact values: version 2 with 400 bytes passes, so a
    // caller with a longer record is served, while 343 bytes is one too few.
    const Case cases[] = {
        {"version 1, 344 bytes", 1, 344, true}, {"a later, longer version", 2, 400, true},
        {"version 0", 0, 344, false},           {"a byte too small", 1, 343, false},
        {"size never set", 1, 0, false},
    };
    for (const Case& c : cases) {
        GPS_POSITION position = EmptyRecord();
        position.dwVersion = c.version;
        position.dwSize = c.size;
        EXPECT_EQ(IsUsableGpsPosition(position), c.usable) << c.legend;
    }
}

}  // namespace
