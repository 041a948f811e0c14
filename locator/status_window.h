#pragma once
// The modal status window of a run (dialog IDD_STATUS).
#include <windows.h>

INT_PTR CALLBACK StatusDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
