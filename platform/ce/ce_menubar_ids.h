#pragma once
// The menu bar window's control id and the stand-in's press message, as the programs, the
// tools and the tests name them. Only #defines on WM_USER, which the includer brings
// (<windows.h>, or its own definition in a build without it), so that the launcher's
// contract data is built from this file on a machine without the Win32 headers.

// Desktop stand-in only: sent or posted to a menu bar window, presses item wParam of its
// owner's menu bar as a click does (a popup opens, a plain item sends its command).
// Tools use it to reach items that no key presses, such as Done.
#define CEMB_PRESSITEM (WM_USER + 500)

// The menu bar window: a hidden child of the window whose bar it stands for, with this
// class and control id. Its text (WM_GETTEXT) describes the window's menu bar, one line
// per item, a popup as "Text: Item, Item".
#define CE_MENUBAR_CONTROL_ID 0xFFF0
