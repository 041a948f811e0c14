#pragma once
// The editor window and what the editor's other dialogs and commands take from it: the
// values its controls hold, the texts of the string table and the message boxes that show
// them, the soft-key bar and modal dialogs from the editor's own templates.
#include <windows.h>

#include <cstddef>

#include "settings/editor_state.h"
#include "settings/settings_file.h"

// The editor window's dialog procedure (IDD_EDITOR_POCKETPC or IDD_EDITOR_SMARTPHONE).
INT_PTR CALLBACK EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The six settings as the window's controls show them. The port is fetched into a buffer
// of `portCapacity` characters, the terminator included.
EditorValues ReadControls(HWND window, std::size_t portCapacity);

// Runs dialog `templateId` modally with initial parameter 0; -1 when the template is
// missing or the dialog cannot be created.
INT_PTR RunDialog(UINT templateId, HWND owner, DLGPROC procedure);

// Soft keys of both dialogs: the bar `menuBarId` under `window`, and the Back key handed
// to the window as WM_HOTKEY in place of its own action.
bool CreateSoftKeys(HWND window, UINT menuBarId);
void TakeOverBackKey(HWND window);

// Texts and message boxes.
const wchar_t* LoadEditorText(UINT id);  // into textBuffer
// A caption or title from the string table, in a buffer of its own beside textBuffer.
struct Caption {
    wchar_t text[kCaptionCapacity] = L"";
};
Caption LoadCaption(UINT id);
void ShowWarning(HWND owner, UINT id);  // errorCaption, warning icon
void ShowFailure(HWND owner, UINT id);  // errorCaption, OK button only, no icon
void ShowConfirmation(UINT id);         // "Ok!" over the editor window
