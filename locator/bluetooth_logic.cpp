#include "locator/bluetooth_logic.h"

#include "resources/gondrel_ids.h"

namespace {

struct SwitchStep {
    unsigned statusText;
    bool wantOn;
    const wchar_t* trayMessage;
    std::uint32_t mode;
};

constexpr SwitchStep kSwitchOn = {IDS_BLUETOOTH_ACTIVATION, true, kRadioOnMessage,
                                  kModeConnectable};
constexpr SwitchStep kSwitchOff = {IDS_BLUETOOTH_DEACTIVATION, false, kRadioOffMessage,
                                   kModePowerOff};

// Both switches have one shape. The tray window is looked up again here, after the status
// test: each lookup decides the stack for its own step.
bool Switch(const RadioCalls& calls, const SwitchStep& step)
{
    calls.showStatus(step.statusText);
    if (IsRadioOn(calls) == step.wantOn) {
        return true;
    }
    const unsigned message = calls.registerMessage(step.trayMessage);
    if (TrayWindow tray = calls.findTrayWindow(); tray != nullptr) {
        return calls.sendMessage(tray, message) != 0;
    }
    calls.setMode(step.mode);
    return true;
}

}  // namespace

bool IsRadioOn(const RadioCalls& calls)
{
    const unsigned message = calls.registerMessage(kStackStatusMessage);
    if (TrayWindow tray = calls.findTrayWindow(); tray != nullptr) {
        return calls.sendMessage(tray, message) != kTrayRadioOff;
    }
    // A failed BthGetMode may leave the mode unwritten: that counts as off.
    std::uint32_t mode = kModePowerOff;
    calls.getMode(&mode);
    return mode != kModePowerOff;
}

bool SwitchRadioOn(const RadioCalls& calls) { return Switch(calls, kSwitchOn); }

bool SwitchRadioOff(const RadioCalls& calls) { return Switch(calls, kSwitchOff); }
