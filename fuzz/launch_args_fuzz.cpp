// The launch arguments as Gondrel reads them, and the report texts made from the result:
// the first 16 bytes (when there are that many) are the sample's latitude and longitude,
// every other byte is one character of the command line.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "locator/fix_report.h"
#include "locator/launch_settings.h"

namespace {

template <std::size_t N>
void RequireTerminated(const wchar_t (&field)[N])
{
    if (std::wmemchr(field, L'\0', N) == nullptr) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PositionSample sample{51.5, -0.1275, true};
    if (size >= 16) {
        std::memcpy(&sample.latitude, data, 8);
        std::memcpy(&sample.longitude, data + 8, 8);
        data += 16;
        size -= 16;
    }
    const std::wstring commandLine(data, data + size);
    LaunchSettings settings;
    ReadLaunchArguments(settings, commandLine);
    RequireTerminated(settings.gpsPort);
    RequireTerminated(settings.mapType);

    sample.fixValid = settings.verifyGpsData;
    IsAcceptableFix(sample, settings.verifyGpsData);
    wchar_t text[100];
    ComposeCoordinatesText(sample, text);
    RequireTerminated(text);
    wchar_t link[256];
    ComposeMapLink(sample, settings, link);
    RequireTerminated(link);
    return 0;
}
