#pragma once
// The GPS driver interface as Gondrel calls it: three functions exported by name from
// gpsapi.dll and the position record they fill. The record is our own (version 1, 344
// bytes); only the fields below dwValidFields' bits are guaranteed meaningful.
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define GPSAPI_CALL __stdcall
#else
#define GPSAPI_CALL
#endif

constexpr std::uint32_t GPS_VERSION_1 = 1;

// Bits of dwValidFields: a bit is set exactly when the poll filled that field.
constexpr std::uint32_t GPS_VALID_UTC_TIME = 0x0001;
constexpr std::uint32_t GPS_VALID_LATITUDE = 0x0002;
constexpr std::uint32_t GPS_VALID_LONGITUDE = 0x0004;
constexpr std::uint32_t GPS_VALID_SPEED = 0x0008;
constexpr std::uint32_t GPS_VALID_HEADING = 0x0010;
constexpr std::uint32_t GPS_VALID_ALTITUDE = 0x0020;
constexpr std::uint32_t GPS_VALID_HORIZONTAL_ERROR = 0x0040;
constexpr std::uint32_t GPS_VALID_VERTICAL_ERROR = 0x0080;
constexpr std::uint32_t GPS_VALID_FIX_MODE = 0x0100;
constexpr std::uint32_t GPS_VALID_SATELLITES = 0x0200;

constexpr std::uint32_t GPS_MAX_SATELLITES = 12;

struct GPS_POSITION {
    std::uint32_t dwVersion;           // GPS_VERSION_1, set by the caller
    std::uint32_t dwSize;              // sizeof(GPS_POSITION), set by the caller
    std::uint32_t dwValidFields;       // GPS_VALID_* bits of the fields this poll filled
    std::uint32_t dwFixMode;           // 1 no fix, 2 two-dimensional, 3 three-dimensional
    std::int64_t utcTimeMilliseconds;  // milliseconds since 1970-01-01 UTC
    double dblLatitude;                // decimal degrees, north positive
    double dblLongitude;               // decimal degrees, east positive
    double dblAltitude;                // metres above mean sea level
    double dblSpeed;                   // metres per second over ground
    double dblHeading;                 // degrees from true north
    double dblHorizontalError;         // metres, estimated
    double dblVerticalError;           // metres, estimated
    std::uint32_t dwSatellitesUsed;
    std::uint32_t
        dwSatellitesInView;  // all of them; the lists below hold at most GPS_MAX_SATELLITES
    std::uint32_t
        rgdwSatellitePrn[GPS_MAX_SATELLITES];  // satellites in view, those of the fix first
    std::uint32_t rgdwSatelliteSnr[GPS_MAX_SATELLITES];  // dB-Hz, 0 when unknown
    std::uint8_t rgbSatelliteUsed[GPS_MAX_SATELLITES];   // 1 when used in the fix
    std::uint8_t reserved[148];
};
// The record holds no pointer: program and driver see the same 344 bytes and the same
// offsets at either word size (the 64-bit integer and the doubles on 8-byte boundaries).
static_assert(sizeof(GPS_POSITION) == 344, "version 1 of the position record is 344 bytes");
static_assert(offsetof(GPS_POSITION, dwValidFields) == 8 &&
              offsetof(GPS_POSITION, utcTimeMilliseconds) == 16 &&
              offsetof(GPS_POSITION, dblLatitude) == 24 &&
              offsetof(GPS_POSITION, dblLongitude) == 32 &&
              offsetof(GPS_POSITION, rgbSatelliteUsed) == 184);

// Function types, for callers that resolve the functions at run time.
using GpsOpenDeviceFunction = void*(GPSAPI_CALL*)(void* newLocationReady, void* deviceStateChange,
                                                  const wchar_t* deviceName, std::uint32_t flags);
using GpsGetPositionFunction = std::uint32_t(GPSAPI_CALL*)(void* device, GPS_POSITION* position,
                                                           std::uint32_t maximumAgeMilliseconds,
                                                           std::uint32_t flags);
using GpsCloseDeviceFunction = std::uint32_t(GPSAPI_CALL*)(void* device);

extern "C" {
void* GPSAPI_CALL GPSOpenDevice(void* newLocationReady, void* deviceStateChange,
                                const wchar_t* deviceName, std::uint32_t flags);
std::uint32_t GPSAPI_CALL GPSGetPosition(void* device, GPS_POSITION* position,
                                         std::uint32_t maximumAgeMilliseconds, std::uint32_t flags);
std::uint32_t GPSAPI_CALL GPSCloseDevice(void* device);
}
