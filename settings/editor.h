#pragma once
// The settings editor's Win32 shell: its process-wide state and the operations of its
// window, its two save commands and the shortcut name dialog.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "settings/settings_file.h"

inline constexpr std::size_t kPathCapacity = 264;        // shortcutPath, settingsPath
inline constexpr std::size_t kModulePathCapacity = 260;  // the module file name
inline constexpr std::size_t kCaptionCapacity = 18;
inline constexpr std::size_t kTextCapacity = 60;
inline constexpr std::size_t kSettingsPortCapacity =
    72;  // as many as a line of "settings.ini" carries
inline constexpr std::size_t kShortcutPortCapacity = 260;

// The editor's one record, used only on its one thread.
struct EditorState {
    bool isSmartphone = false;  // chooses the window layout and the name dialog's Done command
    HWND editorWindow = nullptr;
    wchar_t shortcutPath[kPathCapacity] =
        L"";  // the name dialog's outcome: the file to write, or empty
    wchar_t settingsPath[kPathCapacity] = L"";  // "settings.ini" beside the editor
    HINSTANCE instance = nullptr;
    wchar_t errorCaption[kCaptionCapacity] = L"";
    wchar_t textBuffer[kTextCapacity] =
        L"";  // string-table texts on their way to the screen or a file
};
extern EditorState editorState;

// Entry (editor_main_win32.cpp).
bool DetectSmartphone();
std::wstring EditorModulePath();

// The editor window (editor_window_win32.cpp).
INT_PTR CALLBACK EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool InitEditorWindow();
void LoadIntoControls();
void ApplyCoordinatesOnlyRule();

// Between the controls and the values they hold (editor_controls_win32.cpp). The port is
// fetched into a buffer of `portCapacity` characters, the terminator included.
EditorValues ReadControls(HWND window, std::size_t portCapacity);
void ShowInControls(HWND window, const EditorValues& values);

// Soft keys of both dialogs (soft_keys_win32.cpp).
bool CreateSoftKeys(HWND window, UINT menuBarId);
void TakeOverBackKey(HWND window);

// Runs dialog `templateId` modally with initial parameter 0; -1 when the template is
// missing or the dialog cannot be created (run_dialog_win32.cpp).
INT_PTR RunDialog(UINT templateId, HWND owner, DLGPROC procedure);

// Texts and message boxes (editor_texts_win32.cpp).
const wchar_t* LoadEditorText(UINT id);  // into textBuffer
// A caption or title from the string table, in a buffer of its own beside textBuffer.
struct Caption {
    wchar_t text[kCaptionCapacity] = L"";
};
Caption LoadCaption(UINT id);
void ShowWarning(HWND owner, UINT id);  // errorCaption, warning icon
void ShowFailure(HWND owner, UINT id);  // errorCaption, OK button only, no icon
void ShowConfirmation(UINT id);         // "Ok!" over the editor window

// The two save commands (save_config_win32.cpp, shortcut_win32.cpp).
void SaveConfiguration();
void CreateShortcut();
INT_PTR CALLBACK ShortcutNameDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Writing a file whole or not at all (safe_write_win32.cpp): the pieces go to a new file
// beside `path`, named `path` with ".tmp" added, which then replaces `path` in one step.
// False, with `path` as it was and no new file left behind, when `path` is read-only or
// cannot be opened for writing, or when the new file cannot be made, written to the disk
// whole, or moved; a `path` that another program holds is waited for a moment first.
enum class FileMode { Text, Binary };
bool WriteFileWhole(const wchar_t* path, const std::vector<std::wstring>& pieces, FileMode mode);

// Moves `newFile` over `path` in one step (file_replace_win32.cpp), trying again for a
// moment while a reader has `path` open.
bool ReplaceFileWithNew(const wchar_t* newFile, const wchar_t* path);
