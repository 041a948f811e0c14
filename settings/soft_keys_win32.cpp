// The soft-key bar of the editor and of the name dialog, and their hold on the Back key.
#include <windows.h>

#include "ce_shell.h"
#include "settings/editor.h"

bool CreateSoftKeys(HWND window, UINT menuBarId)
{
    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof(menuBar);
    menuBar.hwndParent = window;
    menuBar.dwFlags = 0;
    menuBar.nToolBarId = menuBarId;
    menuBar.hInstRes = editorState.instance;
    return SHCreateMenuBar(&menuBar) != FALSE;
}

// The Back key does nothing by itself and arrives as WM_HOTKEY, so that the window can
// hand it to the focused control.
void TakeOverBackKey(HWND window)
{
    constexpr WORD kFlags = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
    SendMessageW(SHFindMenuBar(window), SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(kFlags, kFlags));
}
