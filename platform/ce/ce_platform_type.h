#pragma once
// The handheld's platform type ("PocketPC" or "Smartphone"), which desktop Win32 does
// not know. Here it comes from the environment variable GONDREL_PLATFORM, so that both
// window layouts of a program can run on one machine; without it the answer is
// "PocketPC".
#include <windows.h>

#ifndef SPI_GETPLATFORMTYPE
#define SPI_GETPLATFORMTYPE 257
#endif

// SystemParametersInfoW with the handheld's SPI_GETPLATFORMTYPE: copies the platform type
// into `data`, a buffer of `param` wide characters, and fails with
// ERROR_INSUFFICIENT_BUFFER when it does not fit. Every other action goes to the desktop.
BOOL CeSystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);

// The platform's screen in pixels: 240 x 320 for a Pocket PC, 176 x 220 for a Smartphone.
SIZE CeScreenSize();
