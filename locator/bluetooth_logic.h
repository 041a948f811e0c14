#pragma once
// The decisions of the Bluetooth radio control, apart from the system: which stack each
// step uses, what the answers mean, what is sent or set and in which order. The Win32
// shell (bluetooth_win32.cpp) supplies the system calls; unit tests supply fakes.
#include <cstdint>

#include "platform/bttray/tray_names.h"

// The tray window, or nullptr when none exists. Opaque here: the shell's window handle.
using TrayWindow = void*;

struct RadioCalls {
    // The message number the system gives `name`, the same in every process.
    unsigned (*registerMessage)(const wchar_t* name);
    // The window of class kTrayWindowClass, or nullptr.
    TrayWindow (*findTrayWindow)();
    // Sends `message` to the tray window with both parameters 0 and returns its 32-bit answer.
    std::uint32_t (*sendMessage)(TrayWindow window, unsigned message);
    // The utility library's BthGetMode and BthSetMode; their own results are not examined.
    void (*getMode)(std::uint32_t* mode);
    void (*setMode)(std::uint32_t mode);
    // Puts string `id` into the status line.
    void (*showStatus)(unsigned id);
};

// The utility library's modes: off, and the one set to switch on (connectable).
inline constexpr std::uint32_t kModePowerOff = 0;
inline constexpr std::uint32_t kModeConnectable = 1;

// True when the radio is on. Registers the status message on every call, then asks the
// tray window when there is one, otherwise the utility library's mode.
bool IsRadioOn(const RadioCalls& calls);
// Show "Bluetooth activation" or "Bluetooth deactivation", do nothing if the radio is
// already in the wanted state, else switch it on the stack found at that moment. False
// only when the tray window answered the switch message with 0.
bool SwitchRadioOn(const RadioCalls& calls);
bool SwitchRadioOff(const RadioCalls& calls);
