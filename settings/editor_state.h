#pragma once
// The settings editor's one record, set up by its entry (editor_main_win32.cpp) and used
// only on its one thread, with the sizes of the buffers it holds.
#include <windows.h>

#include <cstddef>
#include <string>

inline constexpr std::size_t kPathCapacity = 264;  // shortcutPath, settingsPath
inline constexpr std::size_t kCaptionCapacity = 18;
inline constexpr std::size_t kTextCapacity = 60;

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

// The full path of settings.exe, beside which "settings.ini" and Gondrel live.
std::wstring EditorModulePath();
