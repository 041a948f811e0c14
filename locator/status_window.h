#pragma once
// The modal status window of a run (dialog IDD_STATUS) and its status line.
#include <windows.h>

INT_PTR CALLBACK StatusDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts string `id` of the string table into the status line, or empties it for id 0 or a
// number without a string. Callable from any thread of the run.
void ShowStatus(UINT id);
