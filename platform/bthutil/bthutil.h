#pragma once
// The radio calls of the Bluetooth utility library BTHUTIL.dll, exported by number only:
// BthSetMode is function 1 and BthGetMode function 2 (see BTHUTIL.def). Both return
// ERROR_SUCCESS or a system error code.
#include <windows.h>

extern "C" {
// Sets the radio mode: 0 off, 1 connectable, 2 discoverable.
int WINAPI BthSetMode(DWORD mode);
// Writes the current radio mode to *mode; on failure *mode is left as it was.
int WINAPI BthGetMode(DWORD* mode);
}
