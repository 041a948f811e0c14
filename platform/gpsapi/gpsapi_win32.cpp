// gpsapi.dll: the GPS driver's three calls, answered from gpsd.
#include <winsock2.h>
#include <windows.h>

#include <mutex>

#include "platform/gpsapi/gpsapi.h"
#include "platform/gpsapi/gpsd_link_win32.h"

namespace {

constexpr wchar_t kAddressVariable[] = L"GONDREL_GPSD";
constexpr DWORD kAddressCapacity = 300;
constexpr std::size_t kMaxOpenDevices = 8;

// The devices this process has open; a handle is a pointer to its link, and only handles
// found here are used.
struct DriverState {
    std::mutex lock;
    GpsdLink* devices[kMaxOpenDevices] = {};
};
DriverState driver;

// GONDREL_GPSD, or the default when it is unset or empty. False when it is not an
// address (too long, not ASCII, not host:port).
bool ReadAddress(GpsdAddress& address)
{
    wchar_t wide[kAddressCapacity];
    DWORD length = GetEnvironmentVariableW(kAddressVariable, wide, kAddressCapacity);
    if (length == 0) {
        return ParseGpsdAddress(kDefaultGpsdAddress, address);
    }
    if (length >= kAddressCapacity) {
        return false;
    }
    char text[kAddressCapacity];
    for (DWORD i = 0; i < length; ++i) {
        if (wide[i] == 0 || wide[i] > 127) {
            return false;
        }
        text[i] = static_cast<char>(wide[i]);
    }
    return ParseGpsdAddress(std::string_view(text, length), address);
}

// Index of the slot that holds device (null: of a free slot), or kMaxOpenDevices.
// Called with the lock held.
std::size_t FindSlot(const void* device)
{
    std::size_t i = 0;
    while (i < kMaxOpenDevices && driver.devices[i] != device) {
        ++i;
    }
    return i;
}

std::size_t FindDevice(const void* device) { return device ? FindSlot(device) : kMaxOpenDevices; }

bool HasFreeSlot()
{
    const std::lock_guard<std::mutex> hold(driver.lock);
    return FindSlot(nullptr) < kMaxOpenDevices;
}

// False when every slot is taken.
bool TakeFreeSlot(GpsdLink* link)
{
    const std::lock_guard<std::mutex> hold(driver.lock);
    const std::size_t slot = FindSlot(nullptr);
    if (slot == kMaxOpenDevices) {
        return false;
    }
    driver.devices[slot] = link;
    return true;
}

// The link of an open device, its slot freed; null when device is not one.
GpsdLink* GiveSlotBack(const void* device)
{
    const std::lock_guard<std::mutex> hold(driver.lock);
    const std::size_t i = FindDevice(device);
    if (i == kMaxOpenDevices) {
        return nullptr;
    }
    GpsdLink* link = driver.devices[i];
    driver.devices[i] = nullptr;
    return link;
}

}  // namespace

extern "C" {

// The events are optional; the device name and the flags are not used: there is one
// receiver, the one gpsd serves.
void* GPSAPI_CALL GPSOpenDevice(void* newLocationReady, void* deviceStateChange, const wchar_t*,
                                std::uint32_t)
{
    GpsdAddress address;
    if (!ReadAddress(address)) {
        SetLastError(ERROR_BAD_NETPATH);
        return nullptr;
    }
    if (!HasFreeSlot()) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    GpsdLink* link = OpenGpsdLink(address, newLocationReady, deviceStateChange);
    if (!link) {
        return nullptr;  // the reason is in the last error already
    }
    if (!TakeFreeSlot(link)) {  // another thread took the last slot meanwhile
        CloseGpsdLink(link);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    return link;
}

std::uint32_t GPSAPI_CALL GPSGetPosition(void* device, GPS_POSITION* position,
                                         std::uint32_t maximumAgeMilliseconds, std::uint32_t)
{
    if (!position || !IsUsableGpsPosition(*position)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The lock keeps GPSCloseDevice from freeing the link under our feet.
    const std::lock_guard<std::mutex> hold(driver.lock);
    const std::size_t i = FindDevice(device);
    if (i == kMaxOpenDevices) {
        return ERROR_INVALID_HANDLE;
    }
    ReadGpsdLink(*driver.devices[i], maximumAgeMilliseconds, *position);
    return ERROR_SUCCESS;
}

std::uint32_t GPSAPI_CALL GPSCloseDevice(void* device)
{
    GpsdLink* link = GiveSlotBack(device);
    if (!link) {
        return ERROR_INVALID_HANDLE;
    }
    CloseGpsdLink(link);
    return ERROR_SUCCESS;
}

}  // extern "C"
