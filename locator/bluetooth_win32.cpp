// The radio control's system calls: registered messages to the tray window, and the
// utility library's mode calls, imported by number from BTHUTIL.dll at load time. What
// they mean is decided in bluetooth_logic.cpp.
#include "locator/bluetooth.h"

#include <windows.h>

#include "locator/bluetooth_logic.h"
#include "locator/status_window.h"
#include "platform/bthutil/bthutil.h"

namespace {

unsigned RegisterMessage(const wchar_t* name) { return RegisterWindowMessageW(name); }

TrayWindow FindTrayWindow() { return FindWindowW(kTrayWindowClass, nullptr); }

// The tray window's answers are 32-bit values.
std::uint32_t SendToTray(TrayWindow window, unsigned message)
{
    return static_cast<std::uint32_t>(SendMessageW(static_cast<HWND>(window), message, 0, 0));
}

// The mode goes through a DWORD so that a mode BthGetMode does not write keeps the
// caller's value.
void GetMode(std::uint32_t* mode)
{
    DWORD value = *mode;
    BthGetMode(&value);
    *mode = value;
}

void SetMode(std::uint32_t mode) { BthSetMode(mode); }

constexpr RadioCalls kSystemCalls = {RegisterMessage, FindTrayWindow, SendToTray,
                                     GetMode,         SetMode,        ShowStatus};

}  // namespace

bool IsBluetoothOn() { return IsRadioOn(kSystemCalls); }

bool SwitchBluetoothOn() { return SwitchRadioOn(kSystemCalls); }

bool SwitchBluetoothOff() { return SwitchRadioOff(kSystemCalls); }
