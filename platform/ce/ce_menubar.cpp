// SHCreateMenuBar and SHFindMenuBar: the soft-key bar read from its RT_RCDATA resource
// and shown as the window's menu bar.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <span>
#include <vector>

#include "ce_menubar_window.h"
#include "ce_shell.h"

namespace {

struct SoftKey {
    WORD image;
    WORD command;
    WORD state;
    WORD style;
    WORD stringId;
    WORD reserved;
    WORD popupIndex;
};
static_assert(sizeof(SoftKey) == SHMB_WORDS_PER_KEY * sizeof(WORD));

constexpr int kKeyTextCapacity = 64;

// The words of the menu bar resource, or an empty span when it is missing or shorter
// than its own key count says.
std::span<const WORD> MenuBarWords(HINSTANCE instance, UINT id)
{
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (resource == nullptr) {
        return {};
    }
    const DWORD bytes = SizeofResource(instance, resource);
    HGLOBAL loaded = LoadResource(instance, resource);
    const auto* words = static_cast<const WORD*>(LockResource(loaded));
    if (words == nullptr || bytes < SHMB_HEADER_WORDS * sizeof(WORD)) {
        return {};
    }
    const std::size_t count = words[1];
    if (bytes / sizeof(WORD) < SHMB_HEADER_WORDS + SHMB_WORDS_PER_KEY * count) {
        return {};
    }
    return {words, SHMB_HEADER_WORDS + SHMB_WORDS_PER_KEY * count};
}

std::vector<SoftKey> SoftKeys(std::span<const WORD> words)
{
    std::vector<SoftKey> keys(words[1]);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const WORD* key = &words[SHMB_HEADER_WORDS + SHMB_WORDS_PER_KEY * i];
        keys[i] = SoftKey{key[0], key[1], key[2], key[3], key[4], key[5], key[6]};
    }
    return keys;
}

// Appends one soft key to the bar: a popup of `source` or a plain command. The last of
// several keys sits at the right edge, like the right soft key.
bool AppendKey(HMENU bar, HMENU source, HINSTANCE instance, const SoftKey& key, bool rightmost,
               std::vector<int>& takenPopups)
{
    wchar_t text[kKeyTextCapacity];
    if (LoadStringW(instance, key.stringId, text, kKeyTextCapacity) == 0) {
        return false;
    }
    UINT flags = MF_STRING | ((key.state & TBSTATE_ENABLED) != 0 ? MF_ENABLED : MF_GRAYED);
    if (rightmost) {
        flags |= MF_RIGHTJUSTIFY;
    }
    if (key.popupIndex == NOMENU) {
        return AppendMenuW(bar, flags, key.command, text) != FALSE;
    }
    HMENU popup = GetSubMenu(source, key.popupIndex);
    if (popup == nullptr || std::ranges::count(takenPopups, key.popupIndex) != 0) {
        return false;
    }
    takenPopups.push_back(key.popupIndex);
    return AppendMenuW(bar, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text) != FALSE;
}

// The window menu for the keys, with the popups of menu `menuId`; nullptr on failure.
HMENU BuildBarMenu(HINSTANCE instance, WORD menuId, const std::vector<SoftKey>& keys, bool withDone)
{
    HMENU source = LoadMenuW(instance, MAKEINTRESOURCEW(menuId));
    if (source == nullptr) {
        return nullptr;
    }
    HMENU bar = CreateMenu();
    bool built = bar != nullptr;
    std::vector<int> takenPopups;
    for (std::size_t i = 0; built && i < keys.size(); ++i) {
        built = AppendKey(bar, source, instance, keys[i], keys.size() > 1 && i + 1 == keys.size(),
                          takenPopups);
    }
    if (built && withDone) {
        built = CeAppendDoneItem(bar) != FALSE;
    }
    // The popups belong to the bar now: take them out of the source menu before it goes,
    // from the back so that the positions stay valid.
    std::ranges::sort(takenPopups, std::greater<>());
    for (int position : takenPopups) {
        RemoveMenu(source, position, MF_BYPOSITION);
    }
    DestroyMenu(source);
    if (!built && bar != nullptr) {
        DestroyMenu(bar);
        bar = nullptr;
    }
    return bar;
}

}  // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* mbi)
{
    if (mbi == nullptr || mbi->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(mbi->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::span<const WORD> words = MenuBarWords(mbi->hInstRes, mbi->nToolBarId);
    if (words.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    const std::vector<SoftKey> keys = SoftKeys(words);
    HMENU bar = BuildBarMenu(mbi->hInstRes, words[0], keys, CeWantsDoneCommand(mbi->hwndParent));
    if (bar == nullptr) {
        return FALSE;
    }
    HWND window =
        CeCreateMenuBarWindow(mbi->hwndParent, mbi->hInstRes, static_cast<int>(keys.size()));
    if (window == nullptr) {
        DestroyMenu(bar);
        return FALSE;
    }
    CeSetMenuKeepingClient(mbi->hwndParent, bar);
    CeFilterBarKeys();
    mbi->hwndMB = window;
    return TRUE;
}
