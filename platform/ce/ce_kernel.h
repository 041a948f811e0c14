#pragma once
// Kernel calls of the handheld platform that desktop Win32 lacks.
#include <windows.h>

// Resolves an exported function by its wide-character name, as the handheld kernel does.
// Desktop Win32 only takes 8-bit names: the name is narrowed to ASCII first. A name with a
// character outside ASCII, or longer than any export name we use, resolves to nothing. An
// ordinal (MAKEINTRESOURCEW) is passed on unchanged.
FARPROC GetProcAddressW(HMODULE module, const wchar_t* name);
