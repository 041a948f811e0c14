#pragma once
// What the menu bar stand-ins share inside the library: the menu bar window of a dialog,
// the keys that reach it, and the Done command.
#include <windows.h>

// Posted to a menu bar window by the key filter: wParam is the key (VK_TBACK, VK_TSOFT1,
// VK_TSOFT2) pressed in the bar's owner.
#define CEMB_KEY (WM_USER + 501)

// Creates the hidden menu bar window inside `owner` for a bar of `keyCount` soft keys and
// records it as the owner's menu bar; nullptr on failure.
HWND CeCreateMenuBarWindow(HWND owner, HINSTANCE instance, int keyCount);

// Gives `window` the menu bar `menu` in place of its old one (which is destroyed) and
// grows the window so that its client area keeps its size: on the device the bar lies
// outside the dialog. A window that already fills the screen keeps its size.
void CeSetMenuKeepingClient(HWND window, HMENU menu);

// SHInitDialog has sized the window like the device's screen.
void CeMarkFullScreen(HWND window);

// The Done command that SHInitDialog asks for: a menu item that sends IDOK.
void CeMarkDoneCommand(HWND window);
bool CeWantsDoneCommand(HWND window);
BOOL CeAppendDoneItem(HMENU menu);

// Starts, once per thread, the filter that turns the Back key and the soft keys pressed
// in a window with a menu bar into CEMB_KEY for that bar.
void CeFilterBarKeys();
