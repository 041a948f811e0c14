// SHInitDialog and SHInputDialog: a dialog laid out like a window of the device.
#include <windows.h>

#include <algorithm>
#include <initializer_list>

#include "ce_menubar_window.h"
#include "ce_platform_type.h"
#include "ce_shell.h"

namespace {

// The device's screen, or more where the desktop's fonts need more room, so that no
// control is cut off: the window's own size, and its owner's, so that a full-screen dialog
// above another one covers it as on the device.
void SizeLikeDevice(HWND window, bool toOrigin)
{
    const SIZE screen = CeScreenSize();
    int width = screen.cx;
    int height = screen.cy;
    for (HWND sized : {window, GetWindow(window, GW_OWNER)}) {
        RECT frame{};
        if (sized != nullptr && GetWindowRect(sized, &frame)) {
            width = std::max<int>(width, frame.right - frame.left);
            height = std::max<int>(height, frame.bottom - frame.top);
        }
    }
    SetWindowPos(window, nullptr, 0, 0, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (toOrigin ? 0 : SWP_NOMOVE));
}

// The Done command: on the device a button in the title bar, here an item of the menu bar.
bool AddDoneCommand(HWND window)
{
    CeMarkDoneCommand(window);
    if (HMENU menu = GetMenu(window)) {
        const bool added = CeAppendDoneItem(menu) != FALSE;
        DrawMenuBar(window);
        return added;
    }
    HMENU menu = CreateMenu();
    if (menu == nullptr || !CeAppendDoneItem(menu)) {
        if (menu != nullptr) {
            DestroyMenu(menu);
        }
        return false;
    }
    CeSetMenuKeepingClient(window, menu);
    return true;
}

}  // namespace

BOOL SHInitDialog(SHINITDLGINFO* info)
{
    if (info == nullptr || (info->dwMask & SHIDIM_FLAGS) == 0 || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((info->dwFlags & SHIDIF_DONEBUTTON) != 0 && !AddDoneCommand(info->hDlg)) {
        return FALSE;
    }
    if ((info->dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) != 0) {
        SizeLikeDevice(info->hDlg, true);
        CeMarkFullScreen(info->hDlg);
    } else if ((info->dwFlags & SHIDIF_SIZEDLG) != 0) {
        SizeLikeDevice(info->hDlg, false);
    }
    return TRUE;
}

BOOL SHInputDialog(HWND, UINT, WPARAM) { return FALSE; }
