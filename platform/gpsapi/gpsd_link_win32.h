#pragma once
// One open device: a TCP connection to gpsd kept up by a thread of its own, and the
// latest reports it has brought in.
#include <winsock2.h>
#include <windows.h>

#include <mutex>

#include "platform/gpsapi/gpsd_address.h"
#include "platform/gpsapi/gpsd_lines.h"
#include "platform/gpsapi/gpsd_report.h"
#include "platform/gpsapi/gpsd_retry.h"

struct GpsdLink {
    GpsdAddress address;
    HANDLE newLocationReady = nullptr;   // the caller's events, set when a position comes
    HANDLE deviceStateChange = nullptr;  // in and when gpsd connects or goes away; may be null
    std::mutex lock;                     // guards latest
    GpsdLatest latest;
    HANDLE stopEvent = nullptr;
    HANDLE thread = nullptr;
    // The link thread's alone once it runs.
    SOCKET socket = INVALID_SOCKET;
    WSAEVENT socketEvent = WSA_INVALID_EVENT;
    GpsdLineBuffer lines;
};

// The first connection must succeed within this time, or the device does not open:
// a user with no gpsd running should hear so at once, not wait forever.
inline constexpr DWORD kGpsdFirstConnectTimeoutMs = 2000;

// Connects to gpsd, asks for JSON reports and starts the link thread. Null when the
// first connection fails (GetLastError gives the Winsock error) or resources run out.
GpsdLink* OpenGpsdLink(const GpsdAddress& address, HANDLE newLocationReady,
                       HANDLE deviceStateChange);

// Stops the thread and frees the link.
void CloseGpsdLink(GpsdLink* link);

// The fields fresh enough now, as GPSGetPosition hands them out.
void ReadGpsdLink(GpsdLink& link, std::uint32_t maximumAgeMs, GPS_POSITION& position);
