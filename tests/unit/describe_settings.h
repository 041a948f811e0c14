#pragma once
// One-line descriptions of settings, so that a failed comparison shows every field.
#include <string>
#include <string_view>

#include "locator/launch_settings.h"
#include "settings/settings_file.h"

// Expected launch settings as a table row: port, map type, then the four flags in record order.
struct LaunchExpectation {
    std::wstring_view port;
    std::wstring_view mapType;
    bool liteMap, bluetooth, coordinatesOnly, verifyGpsData;
};

inline std::wstring DescribeSix(std::wstring_view port, std::wstring_view mapType, bool lite,
                                bool bluetooth, bool coordinates, bool verify)
{
    return L"port=[" + std::wstring(port) + L"] map=[" + std::wstring(mapType) + L"] lite=" +
           std::to_wstring(lite) + L" bluetooth=" + std::to_wstring(bluetooth) + L" coordinates=" +
           std::to_wstring(coordinates) + L" verify=" + std::to_wstring(verify);
}

inline std::wstring Describe(const LaunchSettings& s)
{
    return DescribeSix(s.gpsPort, s.mapType, s.liteMap, s.bluetooth, s.coordinatesOnly,
                       s.verifyGpsData);
}

inline std::wstring Describe(const LaunchExpectation& e)
{
    return DescribeSix(e.port, e.mapType, e.liteMap, e.bluetooth, e.coordinatesOnly,
                       e.verifyGpsData);
}

inline std::wstring Describe(const EditorValues& v)
{
    return DescribeSix(v.gpsPort, std::to_wstring(v.mapTypeIndex), v.liteMap, v.bluetooth,
                       v.coordinatesOnly, v.verifyGpsData);
}
