// gpsd's byte stream as the driver takes it: cut into lines, each line applied to the
// latest reports, then a poll at an arbitrary moment and age.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/gpsapi/gpsd_address.h"
#include "platform/gpsapi/gpsd_lines.h"
#include "platform/gpsapi/gpsd_report.h"

namespace {

GpsdLineBuffer lines;

void CheckPosition(const GPS_POSITION& position)
{
    // A bit may only promise what a report can hold.
    if ((position.dwValidFields & GPS_VALID_LATITUDE) &&
        !(std::fabs(position.dblLatitude) <= 90.0)) {
        std::abort();
    }
    if ((position.dwValidFields & GPS_VALID_LONGITUDE) &&
        !(std::fabs(position.dblLongitude) <= 180.0)) {
        std::abort();
    }
    if ((position.dwValidFields & GPS_VALID_FIX_MODE) &&
        (position.dwFixMode < 1 || position.dwFixMode > 3)) {
        std::abort();
    }
    if ((position.dwValidFields & GPS_VALID_SATELLITES) &&
        position.dwSatellitesUsed > position.dwSatellitesInView) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GpsdLatest latest;
    std::uint64_t now = 1000;
    ResetGpsdLines(lines);
    FeedGpsdLines(lines, std::span<const char>(reinterpret_cast<const char*>(data), size),
                  [&](std::string_view line) {
                      ApplyGpsdReport(latest, line, now);
                      now += line.size();  // reports arrive over time, so ages differ
                      GpsdAddress address;
                      ParseGpsdAddress(line, address);
                  });
    GPS_POSITION position;
    std::memset(&position, 0, sizeof position);
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof position;
    std::uint32_t maximumAge = size > 0 ? static_cast<std::uint32_t>(data[0]) * 16 : 0;
    FillGpsPosition(latest, now, maximumAge, position);
    CheckPosition(position);
    FillGpsPosition(latest, now, UINT32_MAX, position);
    CheckPosition(position);
    return 0;
}
