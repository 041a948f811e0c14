// Finding windows of any process on the prefix's desktop and reading what they show.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct WindowFilter {
    std::wstring className;  // empty: any class
    std::wstring title;      // empty: any caption
    bool anyTitle = true;    // false: the caption must equal title (an empty one too)
    DWORD processId = 0;     // 0: any process
    int childId = -1;        // -1: no requirement; else a child with this id must exist
    bool visibleOnly = false;
};

std::vector<HWND> FindTopLevelWindows(const WindowFilter& filter);

std::wstring ClassOf(HWND window);
// The caption as the window manager keeps it: never waits on the owner's thread.
std::wstring CaptionOf(HWND window);
// The text through WM_GETTEXT, which edit controls of another process answer correctly.
bool ControlText(HWND control, std::wstring* text);

// The window itself for id -1, else its child (at any depth) with that id.
HWND ResolveControl(HWND window, int id);

// Presses button `id` of a dialog or message box: posting the button's command is what makes
// MessageBoxW return that answer. Gives kOk or kFailed.
int PressButton(HWND dialog, int id);

// SendMessageTimeoutW with the driver's time-out; false when the owner did not answer.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The target of a command, from its first positional arguments "HWND [ID]": the window, or
// its control with that id. Gives kOk, kUsage or kNotFound (no such window or control).
int TargetFromArgs(const std::vector<std::wstring>& positional, bool idRequired, HWND* target);
