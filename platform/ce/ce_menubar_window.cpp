// The menu bar window: a hidden child of the dialog whose bar it stands for. It takes the
// bar's messages (SHCMBM_OVERRIDEKEY), the keys that the filter hands it, and describes
// the dialog's menu bar as its text.
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "ce_menubar_window.h"
#include "ce_shell.h"

namespace {

constexpr wchar_t kMenuBarProperty[] = L"CeMenuBar";
constexpr wchar_t kDoneProperty[] = L"CeDoneCommand";
constexpr wchar_t kFullScreenProperty[] = L"CeFullScreen";
constexpr wchar_t kDoneText[] = L"Done";
constexpr int kItemTextCapacity = 128;

// The window's extra slots.
constexpr int kKeyCountSlot = 0;
constexpr int kBackFlagsSlot = sizeof(LONG_PTR);
constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);

HWND Owner(HWND bar) { return GetParent(bar); }

std::wstring ItemText(HMENU menu, int position)
{
    wchar_t text[kItemTextCapacity] = L"";
    GetMenuStringW(menu, position, text, kItemTextCapacity, MF_BYPOSITION);
    return text;
}

// One line per item of the owner's menu bar; a popup as "Text: Item, Item".
std::wstring DescribeMenuBar(HWND owner)
{
    std::wstring description;
    HMENU menu = GetMenu(owner);
    const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            description += L'\n';
        }
        description += ItemText(menu, i);
        HMENU popup = GetSubMenu(menu, i);
        if (popup == nullptr) {
            continue;
        }
        description += L':';
        const int items = GetMenuItemCount(popup);
        for (int j = 0; j < items; ++j) {
            description += j > 0 ? L", " : L" ";
            description += ItemText(popup, j);
        }
    }
    return description;
}

LRESULT CopyDescription(HWND bar, WPARAM capacity, LPARAM buffer)
{
    auto* target = reinterpret_cast<wchar_t*>(buffer);
    if (target == nullptr || capacity == 0) {
        return 0;
    }
    const std::wstring description = DescribeMenuBar(Owner(bar));
    const std::size_t length = std::min<std::size_t>(description.size(), capacity - 1);
    description.copy(target, length);
    target[length] = L'\0';
    return static_cast<LRESULT>(length);
}

// A click on item `index` of the owner's menu bar: a popup opens below the item, a plain
// enabled item sends its command.
void PressItem(HWND bar, WPARAM index)
{
    HWND owner = Owner(bar);
    HMENU menu = GetMenu(owner);
    if (menu == nullptr || index >= static_cast<WPARAM>(GetMenuItemCount(menu))) {
        return;
    }
    const int position = static_cast<int>(index);
    if (HMENU popup = GetSubMenu(menu, position)) {
        RECT item{};
        if (!GetMenuItemRect(owner, menu, position, &item)) {
            GetWindowRect(owner, &item);
        }
        SetForegroundWindow(owner);
        TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, item.left,
                         item.bottom, owner, nullptr);
        return;
    }
    if ((GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0) {
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(GetMenuItemID(menu, position), 0), 0);
    }
}

// The Back key: WM_HOTKEY to the owner when the bar is to notify, and the default, going
// back out of the window, unless the bar has switched it off.
void BackKey(HWND bar)
{
    const auto flags = static_cast<WORD>(GetWindowLongPtrW(bar, kBackFlagsSlot));
    HWND owner = Owner(bar);
    if ((flags & SHMBOF_NOTIFY) != 0) {
        PostMessageW(owner, WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
    }
    if ((flags & SHMBOF_NODEFAULT) == 0) {
        PostMessageW(owner, WM_CLOSE, 0, 0);
    }
}

void SoftKey(HWND bar, WPARAM key)
{
    const auto keyCount = static_cast<WPARAM>(GetWindowLongPtrW(bar, kKeyCountSlot));
    if (key == VK_TSOFT1 && keyCount >= 1) {
        PressItem(bar, 0);
    } else if (key == VK_TSOFT2 && keyCount >= 2) {
        PressItem(bar, keyCount - 1);
    }
}

// wParam the key, lParam MAKELPARAM(mask, values); only the Back key can be overridden.
LRESULT OverrideKey(HWND bar, WPARAM key, LPARAM lParam)
{
    if (key != VK_TBACK) {
        return FALSE;
    }
    const WORD mask = LOWORD(lParam);
    const WORD values = HIWORD(lParam);
    const auto flags = static_cast<WORD>(GetWindowLongPtrW(bar, kBackFlagsSlot));
    SetWindowLongPtrW(bar, kBackFlagsSlot, static_cast<WORD>((flags & ~mask) | (values & mask)));
    return TRUE;
}

LRESULT CALLBACK MenuBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SHCMBM_OVERRIDEKEY:
        return OverrideKey(bar, wParam, lParam);
    case CEMB_PRESSITEM:
        PressItem(bar, wParam);
        return 0;
    case CEMB_KEY:
        if (wParam == VK_TBACK) {
            BackKey(bar);
        } else {
            SoftKey(bar, wParam);
        }
        return 0;
    case WM_GETTEXT:
        return CopyDescription(bar, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(DescribeMenuBar(Owner(bar)).size());
    case WM_DESTROY:
        // The dialog's marks go with its bar, which lives as long as the dialog.
        for (const wchar_t* property : {kMenuBarProperty, kDoneProperty, kFullScreenProperty}) {
            RemovePropW(Owner(bar), property);
        }
        return 0;
    default:
        return DefWindowProcW(bar, message, wParam, lParam);
    }
}

bool RegisterMenuBarClass(HINSTANCE instance)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MenuBarProc;
    windowClass.cbWndExtra = kExtraBytes;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kCeMenuBarClass;
    return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CeCreateMenuBarWindow(HWND owner, HINSTANCE instance, int keyCount)
{
    if (!RegisterMenuBarClass(instance)) {
        return nullptr;
    }
    if (HWND old = SHFindMenuBar(owner)) {
        DestroyWindow(old);
    }
    // A child, so that it goes with its dialog; never shown: the menu bar is the dialog's.
    HWND bar = CreateWindowExW(
        0, kCeMenuBarClass, L"", WS_CHILD, 0, 0, 0, 0, owner,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(CE_MENUBAR_CONTROL_ID)), instance, nullptr);
    if (bar == nullptr) {
        return nullptr;
    }
    SetWindowLongPtrW(bar, kKeyCountSlot, keyCount);
    if (!SetPropW(owner, kMenuBarProperty, bar)) {
        DestroyWindow(bar);
        return nullptr;
    }
    return bar;
}

HWND SHFindMenuBar(HWND window) { return static_cast<HWND>(GetPropW(window, kMenuBarProperty)); }

void CeSetMenuKeepingClient(HWND window, HMENU menu)
{
    RECT before{};
    GetClientRect(window, &before);
    HMENU old = GetMenu(window);
    SetMenu(window, menu);
    if (old != nullptr && old != menu) {
        DestroyMenu(old);
    }
    RECT after{};
    GetClientRect(window, &after);
    const int grow = (before.bottom - before.top) - (after.bottom - after.top);
    if (grow != 0 && GetPropW(window, kFullScreenProperty) == nullptr) {
        RECT frame{};
        GetWindowRect(window, &frame);
        SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left,
                     frame.bottom - frame.top + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CeMarkFullScreen(HWND window)
{
    SetPropW(window, kFullScreenProperty, reinterpret_cast<HANDLE>(1));
}

void CeMarkDoneCommand(HWND window)
{
    SetPropW(window, kDoneProperty, reinterpret_cast<HANDLE>(1));
}

bool CeWantsDoneCommand(HWND window) { return GetPropW(window, kDoneProperty) != nullptr; }

BOOL CeAppendDoneItem(HMENU menu)
{
    return AppendMenuW(menu, MF_STRING | MF_RIGHTJUSTIFY, IDOK, kDoneText);
}
