#pragma once
// The handheld's dialog window class "Dialog". Templates name it (CLASS "Dialog"), and
// other programs find a running dialog by it (FindWindowW(L"Dialog", title)). Desktop
// Win32 calls its dialog class "#32770" and has no "Dialog": a program registers it once
// before it creates its first dialog.
#include <windows.h>

inline constexpr wchar_t kCeDialogClass[] = L"Dialog";

// Registers "Dialog" as a dialog class (DefDlgProcW, DLGWINDOWEXTRA) for the whole
// process; TRUE when it is registered, also when it was already.
BOOL CeRegisterDialogClass();
