#pragma once
// The name dialog of the shortcut command (dialog IDD_SHORTCUT_NAME): it ends with the
// path of the shortcut file to write in editorState.shortcutPath, or with shortcutPath
// empty when nothing is to be written.
#include <windows.h>

INT_PTR CALLBACK ShortcutNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
