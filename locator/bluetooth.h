#pragma once
// Switching the Bluetooth radio on for a run and off again, on the stack found at each
// step: the tray window's stack when its window exists, the utility library's otherwise.
bool IsBluetoothOn();
bool SwitchBluetoothOn();
bool SwitchBluetoothOff();
