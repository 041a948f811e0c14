// Where the Bluetooth library stand-in keeps the radio mode: a REG_DWORD under
// HKEY_CURRENT_USER, so that the mode survives between runs like a real radio's. The e2e
// tests read these names too.
#pragma once

inline constexpr wchar_t kRadioModeKey[] = L"Software\\Gondrel\\Bluetooth";
inline constexpr wchar_t kRadioModeValue[] = L"Mode";
