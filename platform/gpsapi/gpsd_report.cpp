/*
 * Turns one line of gpsd JSON into a stored fix or sky, and stored values into a caller's
 * GPS_POSITION. ApplyGpsdReport parses the line and picks TakeTpv or TakeSky by its class; these
 * rebuild their half of GpsdLatest from blank, so values of two reports never mix. A bit in the
 * fix's fields marks each value that passed its checks, and FillGpsPosition copies by those bits
 * once Fresh accepts the report's age. No lock is taken here: the caller guards GpsdLatest and
 * gives both sides times from the same clock.
 */
#include "platform/gpsapi/gpsd_report.h"

#include <cmath>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Number members as finite doubles; anything else (missing, strings, null, overflowed
// to infinity) counts as absent.
std::optional<double> FiniteNumber(const json& report, const char* key)
{
    auto it = report.find(key);
    if (it == report.end() || !it->is_number()) {
        return std::nullopt;
    }
    double value = it->get<double>();
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Only whole JSON numbers count: 3 is taken, 3.0 and "3" are absent.
std::optional<std::int64_t> Integer(const json& report, const char* key)
{
    auto it = report.find(key);
    if (it == report.end()) {
        return std::nullopt;
    }
    // Unsigned is tested first because is_number_integer holds for unsigned values too, and one
    // above INT64_MAX would not fit the signed result.
    if (it->is_number_unsigned()) {
        std::uint64_t value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) {
        return it->get<std::int64_t>();
    }
    return std::nullopt;
}

// Reads exactly count digits, with no sign or space allowed. On failure value may be left unset or
// half built, so callers use it only after true.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    // Years run from March here, so that a leap day comes last: January and February belong to the
    // year before.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: year -1 gives
    // era -1, not 0.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    // Days since 1 March: for 1 May the month term is (153 * 2 + 2) / 5 = 61, which is March's 31
    // plus April's 30.
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 2024-05-01 has era 5 and day of era 8827: 730485 + 8827 - 719468 = 19844.
    return era * 146097 + dayOfEra - 719468;
}

// gpsd's "time": ISO 8601 UTC, "2024-05-01T12:34:56.789Z", the fraction optional.
std::optional<std::int64_t> UtcMilliseconds(std::string_view text)
{
    int year, month, day, hour, minute, second;
    // The size test comes before the first direct index; 20 characters is the form without a
    // fraction.
    if (!Digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
        !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
        text[10] != 'T' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
        !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    // Second 60 admits a leap second, which comes out as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::size_t at = 19;
    int milliseconds = 0;
    if (text[at] == '.') {
        // ".5" gives 500 and ".789" gives 789; from the fourth digit on scale is 0, so finer
        // digits are cut off, not rounded.
        int scale = 100;
        ++at;
        std::size_t first = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            milliseconds += (text[at] - '0') * scale;
            scale /= 10;
        }
        if (at == first) {
            return std::nullopt;
        }
    }
    // The Z must be the last character. The size test goes first, as a fraction may have run to
    // the end of the text.
    if (at + 1 != text.size() || text[at] != 'Z') {
        return std::nullopt;
    }
    std::int64_t days = DaysFromCivil(year, month, day);
    return ((days * 24 + hour) * 60 + minute) * 60000 + std::int64_t{second} * 1000 + milliseconds;
}

void TakeTpv(GpsdFix& fix, const json& report, std::uint64_t nowMs)
{
    // A member missing from this report must not keep its value from the one before.
    fix = GpsdFix{};
    fix.received = true;
    fix.receivedAtMs = nowMs;

    auto time = report.find("time");
    if (time != report.end() && time->is_string()) {
        if (auto ms = UtcMilliseconds(time->get_ref<const std::string&>())) {
            fix.utcTimeMilliseconds = *ms;
            fix.fields |= GPS_VALID_UTC_TIME;
        }
    }

    // mode: 0 unknown, 1 no fix, 2 two-dimensional, 3 three-dimensional.
    auto mode = Integer(report, "mode");
    // The time taken above stays valid even when the mode is missing or unknown.
    if (!mode || *mode < 1 || *mode > 3) {
        return;
    }
    fix.fixMode = static_cast<std::uint32_t>(*mode);
    fix.fields |= GPS_VALID_FIX_MODE;
    if (*mode < 2) {
        return;  // without a fix, gpsd's other numbers are leftovers
    }

    // An out-of-range value drops only its own field, so latitude can be valid without longitude.
    if (auto v = FiniteNumber(report, "lat"); v && std::fabs(*v) <= 90.0) {
        fix.latitude = *v;
        fix.fields |= GPS_VALID_LATITUDE;
    }
    if (auto v = FiniteNumber(report, "lon"); v && std::fabs(*v) <= 180.0) {
        fix.longitude = *v;
        fix.fields |= GPS_VALID_LONGITUDE;
    }
    if (auto v = FiniteNumber(report, "speed"); v && *v >= 0.0) {
        fix.speed = *v;
        fix.fields |= GPS_VALID_SPEED;
    }
    if (auto v = FiniteNumber(report, "track"); v && *v >= 0.0 && *v <= 360.0) {
        fix.heading = *v;
        fix.fields |= GPS_VALID_HEADING;
    }
    // Older gpsd has no eph; the two axis errors give the same radius.
    auto eph = FiniteNumber(report, "eph");
    if (!eph) {
        auto epx = FiniteNumber(report, "epx");
        auto epy = FiniteNumber(report, "epy");
        if (epx && epy) {
            eph = std::hypot(*epx, *epy);
        }
    }
    // Checked for finiteness again because hypot of two finite errors can overflow.
    if (eph && *eph >= 0.0 && std::isfinite(*eph)) {
        fix.horizontalError = *eph;
        fix.fields |= GPS_VALID_HORIZONTAL_ERROR;
    }
    if (*mode < 3) {
        return;
    }

    // Newer gpsd names the altitude above mean sea level altMSL; older only alt.
    auto altitude = FiniteNumber(report, "altMSL");
    if (!altitude) {
        altitude = FiniteNumber(report, "alt");
    }
    if (altitude) {
        fix.altitude = *altitude;
        fix.fields |= GPS_VALID_ALTITUDE;
    }
    if (auto v = FiniteNumber(report, "epv"); v && *v >= 0.0) {
        fix.verticalError = *v;
        fix.fields |= GPS_VALID_VERTICAL_ERROR;
    }
}

// One checked entry of the satellite list.
struct Satellite {
    std::uint32_t prn;
    std::uint32_t snr;
    bool used;
};

std::optional<Satellite> TakeSatellite(const json& entry)
{
    if (!entry.is_object()) {
        return std::nullopt;
    }
    auto prn = Integer(entry, "PRN");
    if (!prn || *prn < 1 || *prn > UINT32_MAX) {
        return std::nullopt;
    }
    Satellite satellite{static_cast<std::uint32_t>(*prn), 0, false};
    // Capped before rounding so the result fits: 42.5 becomes 43, 250 becomes 99, and a missing or
    // negative strength stays 0.
    if (auto ss = FiniteNumber(entry, "ss"); ss && *ss > 0.0) {
        satellite.snr = static_cast<std::uint32_t>(std::lround(std::fmin(*ss, 99.0)));
    }
    auto used = entry.find("used");
    satellite.used = used != entry.end() && used->is_boolean() && used->get<bool>();
    return satellite;
}

// False leaves sky untouched. An empty list is still a report: it gives a received sky with zero
// counts.
bool TakeSky(GpsdSky& sky, const json& report, std::uint64_t nowMs)
{
    auto satellites = report.find("satellites");
    // gpsd also sends SKY with only dilutions of precision; they leave the sky as it was.
    if (satellites == report.end() || !satellites->is_array()) {
        return false;
    }
    sky = GpsdSky{};
    sky.received = true;
    sky.receivedAtMs = nowMs;
    std::uint32_t listed = 0;
    // The satellites of the fix first, so that a crowded sky still lists every one of them.
    for (bool usedPass : {true, false}) {
        // An entry matches just one of the two passes, so it is counted once.
        for (const json& entry : *satellites) {
            auto satellite = TakeSatellite(entry);
            if (!satellite || satellite->used != usedPass) {
                continue;
            }
            if (usedPass) {
                ++sky.satellitesUsed;
            }
            ++sky.satellitesInView;
            // Goes on rather than stops, because the counts cover satellites beyond the arrays'
            // room.
            if (listed == GPS_MAX_SATELLITES) {
                continue;
            }
            sky.prn[listed] = satellite->prn;
            sky.snr[listed] = satellite->snr;
            sky.used[listed] = satellite->used ? 1 : 0;
            ++listed;
        }
    }
    return true;
}

// The limit is inclusive: received at 1000 with a maximum age of 2000, a report is fresh at 3000
// and stale at 3001. A nowMs before the arrival counts as fresh, since the unsigned difference
// would wrap to a huge age.
bool Fresh(bool received, std::uint64_t receivedAtMs, std::uint64_t nowMs,
           std::uint32_t maximumAgeMs)
{
    return received && (nowMs < receivedAtMs || nowMs - receivedAtMs <= maximumAgeMs);
}

}  // namespace

GpsdReport ApplyGpsdReport(GpsdLatest& latest, std::string_view line, std::uint64_t nowMs)
{
    // The false turns exceptions off; a malformed line yields a discarded value, which is not an
    // object.
    json report = json::parse(line, nullptr, false);
    if (!report.is_object()) {
        return GpsdReport::Ignored;  // also what a parse error gives
    }
    auto kind = report.find("class");
    if (kind == report.end() || !kind->is_string()) {
        return GpsdReport::Ignored;
    }
    const std::string& name = kind->get_ref<const std::string&>();
    // Tpv is returned even when no field was valid, so a caller after a position must look at
    // fix.fields.
    if (name == "TPV") {
        TakeTpv(latest.fix, report, nowMs);
        return GpsdReport::Tpv;
    }
    if (name == "SKY" && TakeSky(latest.sky, report, nowMs)) {
        return GpsdReport::Sky;
    }
    return GpsdReport::Ignored;
}

bool IsUsableGpsPosition(const GPS_POSITION& position)
{
    return position.dwVersion >= GPS_VERSION_1 && position.dwSize >= sizeof(GPS_POSITION);
}

// Does not check the record itself; IsUsableGpsPosition is the test to pass first.
void FillGpsPosition(const GpsdLatest& latest, std::uint64_t nowMs, std::uint32_t maximumAgeMs,
                     GPS_POSITION& position)
{
    std::uint32_t valid = 0;
    const GpsdFix& fix = latest.fix;
    if (Fresh(fix.received, fix.receivedAtMs, nowMs, maximumAgeMs)) {
        valid = fix.fields;
        if (valid & GPS_VALID_UTC_TIME) {
            position.utcTimeMilliseconds = fix.utcTimeMilliseconds;
        }
        if (valid & GPS_VALID_FIX_MODE) {
            position.dwFixMode = fix.fixMode;
        }
        if (valid & GPS_VALID_LATITUDE) {
            position.dblLatitude = fix.latitude;
        }
        if (valid & GPS_VALID_LONGITUDE) {
            position.dblLongitude = fix.longitude;
        }
        if (valid & GPS_VALID_ALTITUDE) {
            position.dblAltitude = fix.altitude;
        }
        if (valid & GPS_VALID_SPEED) {
            position.dblSpeed = fix.speed;
        }
        if (valid & GPS_VALID_HEADING) {
            position.dblHeading = fix.heading;
        }
        if (valid & GPS_VALID_HORIZONTAL_ERROR) {
            position.dblHorizontalError = fix.horizontalError;
        }
        if (valid & GPS_VALID_VERTICAL_ERROR) {
            position.dblVerticalError = fix.verticalError;
        }
    }
    const GpsdSky& sky = latest.sky;
    // The sky ages apart from the fix, so either can be valid alone.
    if (Fresh(sky.received, sky.receivedAtMs, nowMs, maximumAgeMs)) {
        valid |= GPS_VALID_SATELLITES;
        position.dwSatellitesUsed = sky.satellitesUsed;
        position.dwSatellitesInView = sky.satellitesInView;
        // Whole arrays are copied, so the zeros past the last listed satellite overwrite entries
        // from an earlier poll.
        std::memcpy(position.rgdwSatellitePrn, sky.prn, sizeof sky.prn);
        std::memcpy(position.rgdwSatelliteSnr, sky.snr, sizeof sky.snr);
        std::memcpy(position.rgbSatelliteUsed, sky.used, sizeof sky.used);
    }
    // Stored even when nothing is fresh, which clears the bits of an earlier poll.
    position.dwValidFields = valid;
}
