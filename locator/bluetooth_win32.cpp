// Placeholder until the radio control lands: the radio counts as off and is never switched.
#include "locator/bluetooth.h"
bool IsBluetoothOn() { return false; }
bool SwitchBluetoothOn() { return true; }
bool SwitchBluetoothOff() { return true; }
