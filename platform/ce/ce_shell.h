#pragma once
// The handheld shell's calls for full-screen dialogs with a soft-key menu bar, as the
// programs use them, with our own definitions. Desktop Win32 has none of these.
//
// On the desktop the soft keys appear as the window's menu bar: a key without a popup
// is a plain menu item that sends its command, a key with a popup opens the items of the
// menu resource. F1 and F2 press the left and the right soft key, as on a Smartphone;
// Backspace is the Back key (VK_TBACK).
#include <windows.h>

#include "ce_menubar_ids.h"
#include "ce_menubar_words.h"

// SHCreateMenuBar's description of the bar to create. On the 32-bit device this record
// is 36 bytes, in an x86-64 build 56 (its handles are 8 bytes and aligned); every build
// passes the sizeof of its own record, which the call checks.
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // RT_RCDATA resource in the menu-bar word layout
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the menu bar window
    COLORREF clrBk;
};
static_assert(sizeof(SHMENUBARINFO) == (sizeof(void*) == 4 ? 36 : 56));
using PSHMENUBARINFO = SHMENUBARINFO*;

// SHInitDialog's request. dwMask says which fields count; only the flags exist here.
struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

#define SHIDIM_FLAGS 0x0001

#define SHIDIF_DONEBUTTON 0x0001         // a Done command that sends IDOK
#define SHIDIF_SIZEDLG 0x0002            // device-sized window
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004  // device-sized window at the screen's origin
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010

// Sent to a menu bar window: wParam the key, lParam MAKELPARAM(mask, values) of the
// SHMBOF_ flags. Keys: VK_TBACK only.
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)

#define SHMBOF_NODEFAULT 0x0001  // the key does not do its default (closing the window)
#define SHMBOF_NOTIFY 0x0002     // the key arrives at the bar's owner as WM_HOTKEY

// The Back key. WM_HOTKEY carries it in the high word of lParam.
#define VK_TBACK VK_BACK

// The soft keys of a Smartphone.
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2

// The menu bar window's class (its control id and the press message: ce_menubar_ids.h).
inline constexpr wchar_t kCeMenuBarClass[] = L"CeMenuBar";

// Builds the soft-key bar of mbi->hwndParent from the RT_RCDATA resource mbi->nToolBarId
// of mbi->hInstRes and the menu it names; FALSE when the size field is not ours, the
// resource is missing or malformed, or the menu cannot be built.
BOOL SHCreateMenuBar(SHMENUBARINFO* mbi);

// The menu bar window of `window`, or nullptr when it has none.
HWND SHFindMenuBar(HWND window);

// Sizes the dialog like the device's screen (SHIDIF_SIZEDLGFULLSCREEN or SHIDIF_SIZEDLG)
// and adds the Done command (SHIDIF_DONEBUTTON). FALSE for a missing window or a mask
// without SHIDIM_FLAGS.
BOOL SHInitDialog(SHINITDLGINFO* info);

// Hands a message to the control that has the keyboard focus. The Back key (WM_HOTKEY
// with VK_TBACK) arrives there as a Backspace key press, so an edit field erases the
// character before its caret.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

// The input panel of a dialog with edit fields: the desktop has a keyboard, so there is
// nothing to manage. Always FALSE (the message is not consumed).
BOOL SHInputDialog(HWND window, UINT message, WPARAM wParam);
