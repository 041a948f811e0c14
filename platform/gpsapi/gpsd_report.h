#pragma once
// gpsd's JSON reports as the driver keeps them: the latest TPV (time, position, velocity)
// and the latest SKY (satellites), each with the moment it arrived on a monotonic clock.
// A poll answers from them; a field counts only when the latest report carried it and
// that report is no older than the caller's maximum age.
#include <cstdint>
#include <string_view>

#include "platform/gpsapi/gpsapi.h"

struct GpsdFix {
    bool received = false;
    std::uint64_t receivedAtMs = 0;  // monotonic milliseconds, not the report's own time
    std::uint32_t fields = 0;        // GPS_VALID_* bits of what the report carried
    std::uint32_t fixMode = 0;
    std::int64_t utcTimeMilliseconds = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double speed = 0.0;
    double heading = 0.0;
    double horizontalError = 0.0;
    double verticalError = 0.0;
};

struct GpsdSky {
    bool received = false;
    std::uint64_t receivedAtMs = 0;
    std::uint32_t satellitesUsed = 0;
    std::uint32_t satellitesInView = 0;
    // The first GPS_MAX_SATELLITES in view, those used in the fix first; zero beyond.
    std::uint32_t prn[GPS_MAX_SATELLITES] = {};
    std::uint32_t snr[GPS_MAX_SATELLITES] = {};
    std::uint8_t used[GPS_MAX_SATELLITES] = {};
};

struct GpsdLatest {
    GpsdFix fix;
    GpsdSky sky;
};

enum class GpsdReport { Ignored, Tpv, Sky };

// Takes one line from gpsd. A TPV replaces the whole fix and a SKY with a satellite list
// replaces the sky; anything else (other classes, garbage, wrong types) changes nothing.
GpsdReport ApplyGpsdReport(GpsdLatest& latest, std::string_view line, std::uint64_t nowMs);

// A record the driver may write: version 1 or later and at least the version-1 size.
bool IsUsableGpsPosition(const GPS_POSITION& position);

// Writes the fields that are fresh enough at nowMs into position and sets dwValidFields
// to exactly their bits; fields that are not fresh keep whatever the record held.
void FillGpsPosition(const GpsdLatest& latest, std::uint64_t nowMs, std::uint32_t maximumAgeMs,
                     GPS_POSITION& position);
