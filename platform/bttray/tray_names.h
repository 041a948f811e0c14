// What the Bluetooth stack's tray window and the programs that drive it agree on: its window
// class, the names of the messages it registers and its answers. Included by the tray
// stand-in (bttray.exe) and by Gondrel's radio control; the e2e tests read it too.
#pragma once
#include <cstdint>

inline constexpr wchar_t kTrayWindowClass[] = L"WCE_BTTRAY";
inline constexpr wchar_t kStackStatusMessage[] = L"WIDCOMM_WM_GETSTACKSTATUS";
inline constexpr wchar_t kRadioOnMessage[] = L"WIDCOMM_WM_BTRADIO_ON";
inline constexpr wchar_t kRadioOffMessage[] = L"WIDCOMM_WM_BTRADIO_OFF";

// The answers to the status message: radio off, and what the stand-in answers when it is on
// (Gondrel takes every answer but kTrayRadioOff for on).
inline constexpr std::uint32_t kTrayRadioOff = 4;
inline constexpr std::uint32_t kTrayRadioOn = 1;
