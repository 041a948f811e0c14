// The keys that belong to a menu bar: Back (Backspace here) and the two soft keys (F1,
// F2). A message filter takes them out of the thread's queue before the dialog manager or
// the focused control sees them, and hands them to the bar of the window they were meant
// for; windows without a bar, message boxes among them, get their keys as usual.
#include <windows.h>

#include "ce_menubar_window.h"
#include "ce_shell.h"

namespace {

thread_local HHOOK keyFilter = nullptr;

bool IsBarKey(WPARAM key) { return key == VK_TBACK || key == VK_TSOFT1 || key == VK_TSOFT2; }

// While a menu is open its own loop reads the keys: Backspace and F1 then stay the menu's.
bool InMenuMode()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE) != 0;
}

LRESULT CALLBACK FilterBarKeys(int code, WPARAM removal, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == WM_KEYDOWN &&
        IsBarKey(message->wParam) && message->hwnd != nullptr && !InMenuMode()) {
        if (HWND bar = SHFindMenuBar(GetAncestor(message->hwnd, GA_ROOT))) {
            PostMessageW(bar, CEMB_KEY, message->wParam, 0);
            message->message = WM_NULL;  // taken: no WM_CHAR, no default handling
        }
    }
    return CallNextHookEx(keyFilter, code, removal, lParam);
}

}  // namespace

void CeFilterBarKeys()
{
    if (keyFilter == nullptr) {
        keyFilter = SetWindowsHookExW(WH_GETMESSAGE, FilterBarKeys, nullptr, GetCurrentThreadId());
    }
}

void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND focus = GetFocus();
    if (focus == nullptr) {
        return;
    }
    if (message == WM_HOTKEY && HIWORD(lParam) == VK_TBACK) {
        // A whole Backspace press, sent so that the filter does not take it again.
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_BACK, MAPVK_VK_TO_VSC)) << 16;
        SendMessageW(focus, WM_KEYDOWN, VK_BACK, scan | 1);
        SendMessageW(focus, WM_CHAR, VK_BACK, scan | 1);
        SendMessageW(focus, WM_KEYUP, VK_BACK, scan | 1 | (LPARAM{3} << 30));
        return;
    }
    SendMessageW(focus, message, wParam, lParam);
}
