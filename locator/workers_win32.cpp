// The position workers. Each runs on its own thread: connect, hand samples to
// ReportPosition until it is done or Stop is pressed, disconnect, end the status window.
// Neither sleeps by itself: ReportPosition's wait step paces the loop.
#include "locator/workers.h"

#include <iterator>

#include "platform/ce/ce_kernel.h"
#include "platform/gpsapi/gpsapi.h"
#include "locator/nmea/nmea_decoder.h"
#include "locator/nmea/serial_source.h"
#include "locator/report.h"
#include "locator/run_state.h"
#include "locator/status_window.h"
#include "resources/gondrel_ids.h"

namespace {

constexpr std::uint32_t kNmeaBaudRate = 4800;
// Positions up to two seconds old are good enough for a one-shot report; a driver that
// honours the age would almost never have one of 1 ms.
constexpr std::uint32_t kMaximumPositionAge = 2000;

void EndRun() { EndDialog(runState.statusWindow.load(), 0); }

// The user must see why the run ends before the window goes.
void ShowError(UINT message)
{
    LoadStringW(runState.instance, message, runState.textBuffer, std::size(runState.textBuffer));
    MessageBoxW(nullptr, runState.textBuffer, runState.errorCaption, MB_OK | MB_ICONERROR);
}

DWORD FailRun(UINT message)
{
    ShowError(message);
    EndRun();
    return 0;
}

template <typename Function>
Function ResolveDriverFunction(HMODULE library, const wchar_t* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddressW(library, name)));
}

}  // namespace

DWORD WINAPI GpsDriverWorker(LPVOID)
{
    ShowStatus(IDS_CONNECTING);
    // Loaded for the rest of the process; nothing unloads it.
    HMODULE library = LoadLibraryW(L"gpsapi.dll");
    if (library == nullptr) {
        return FailRun(IDS_DLL_LOADING_FAILED);
    }
    const auto openDevice = ResolveDriverFunction<GpsOpenDeviceFunction>(library, L"GPSOpenDevice");
    const auto closeDevice =
        ResolveDriverFunction<GpsCloseDeviceFunction>(library, L"GPSCloseDevice");
    const auto getPosition =
        ResolveDriverFunction<GpsGetPositionFunction>(library, L"GPSGetPosition");
    if (openDevice == nullptr || closeDevice == nullptr || getPosition == nullptr) {
        return FailRun(IDS_DLL_LOADING_FAILED);
    }
    // No events: the worker polls.
    void* device = openDevice(nullptr, nullptr, nullptr, 0);
    if (device == nullptr) {
        return FailRun(IDS_DEVICE_OPENING_FAILED);
    }

    // One record for every poll, never cleared: a field that a poll leaves alone keeps
    // its earlier value.
    GPS_POSITION position{};
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof(position);
    ShowStatus(IDS_WAITING_FOR_GPS);
    while (!runState.stopRequest.load()) {
        getPosition(device, &position, kMaximumPositionAge, 0);
        constexpr std::uint32_t kBothCoordinates = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
        PositionSample sample;
        sample.latitude = position.dblLatitude;
        sample.longitude = position.dblLongitude;
        sample.fixValid = (position.dwValidFields & kBothCoordinates) == kBothCoordinates;
        if (ReportPosition(sample)) {
            break;
        }
    }
    closeDevice(device);
    EndRun();
    return 0;
}

DWORD WINAPI SerialWorker(LPVOID)
{
    ShowStatus(IDS_CONNECTING);
    if (!StartNmeaReader(launchSettings.gpsPort, kNmeaBaudRate)) {
        return FailRun(IDS_COM_PORT_FAILED);
    }
    ShowStatus(IDS_WAITING_FOR_GPS);
    while (!runState.stopRequest.load()) {
        PositionSample sample;
        GetNmeaPosition(&sample.latitude, &sample.longitude, &sample.fixValid);
        if (ReportPosition(sample)) {
            break;
        }
    }
    StopNmeaReader();
    EndRun();
    return 0;
}
