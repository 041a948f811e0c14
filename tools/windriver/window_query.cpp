/*
 * Picks out top-level windows by a filter, reads their class, caption and control text, and turns
 * command arguments into a window handle. Enumeration callbacks get their state through a pointer
 * to a struct on the caller's stack, which works because the enumeration ends before the caller
 * returns. Captions are read without messaging the owner, while control text goes through
 * SendWithTimeout, so a stuck program delays a command but cannot block it forever.
 */
#include "window_query.h"

#include "command_args.h"
#include "driver_io.h"

namespace {

// Applies to each message: ControlText sends two, so it can wait about twice this long.
constexpr UINT kSendTimeoutMs = 5000;

struct EnumContext {
    const WindowFilter* filter;
    std::vector<HWND>* found;
};

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindChildById(HWND child, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (GetDlgCtrlID(child) == search->id) {
        search->found = child;
        // FALSE ends the enumeration, so the first child found wins when ids repeat.
        return FALSE;
    }
    return TRUE;
}

bool Matches(HWND window, const WindowFilter& filter)
{
    if (filter.visibleOnly && !IsWindowVisible(window)) {
        return false;
    }
    if (!filter.className.empty() &&
        _wcsicmp(ClassOf(window).c_str(), filter.className.c_str()) != 0) {
        return false;
    }
    // Exact and case-sensitive, unlike the class test above; CaptionOf cuts at 1023 characters, so
    // a longer title never matches.
    if (!filter.anyTitle && CaptionOf(window) != filter.title) {
        return false;
    }
    if (filter.processId != 0) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != filter.processId) {
            return false;
        }
    }
    if (filter.childId >= 0 && ResolveControl(window, filter.childId) == nullptr) {
        return false;
    }
    return true;
}

BOOL CALLBACK CollectMatching(HWND window, LPARAM param)
{
    auto* context = reinterpret_cast<EnumContext*>(param);
    if (Matches(window, *context->filter)) {
        context->found->push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> FindTopLevelWindows(const WindowFilter& filter)
{
    std::vector<HWND> found;
    EnumContext context{&filter, &found};
    EnumWindows(CollectMatching, reinterpret_cast<LPARAM>(&context));
    return found;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring CaptionOf(HWND window)
{
    wchar_t text[1024] = {};
    int length = InternalGetWindowText(window, text, 1024);
    return std::wstring(text, length > 0 ? length : 0);
}

bool ControlText(HWND control, std::wstring* text)
{
    LRESULT length = 0;
    if (!SendWithTimeout(control, WM_GETTEXTLENGTH, 0, 0, &length)) {
        return false;
    }
    // WM_GETTEXT counts the terminating null in the buffer size: "abc" gives length 3, a buffer of
    // 4 and 3 copied.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!SendWithTimeout(control, WM_GETTEXT, buffer.size(),
                         reinterpret_cast<LPARAM>(buffer.data()), &copied)) {
        return false;
    }
    // Drops the null, and any excess if the text shrank between the two messages.
    buffer.resize(static_cast<std::size_t>(copied));
    *text = buffer;
    return true;
}

HWND ResolveControl(HWND window, int id)
{
    if (id < 0) {
        return window;
    }
    ChildSearch search{id, nullptr};
    EnumChildWindows(window, FindChildById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int PressButton(HWND dialog, int id)
{
    // Posting returns at once, so kOk means the command was queued, not that the dialog has acted
    // on it.
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) ? kOk : kFailed;
}

bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    DWORD_PTR answer = 0;
    // Zero here means time-out or failure; the window's own reply, which may be zero, arrives in
    // answer.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &answer)) {
        return false;
    }
    if (result != nullptr) {
        *result = static_cast<LRESULT>(answer);
    }
    return true;
}

int TargetFromArgs(const std::vector<std::wstring>& positional, bool idRequired, HWND* target)
{
    HWND window = nullptr;
    if (positional.empty() || !ParseWindow(positional[0].c_str(), &window)) {
        return kUsage;
    }
    // Stays -1 when no id is given, which makes ResolveControl return the window itself.
    int id = -1;
    if (positional.size() >= 2) {
        if (!ParseControlId(positional[1].c_str(), &id)) {
            return kUsage;
        }
    } else if (idRequired) {
        return kUsage;
    }
    if (!IsWindow(window)) {
        return kNotFound;
    }
    *target = ResolveControl(window, id);
    return *target == nullptr ? kNotFound : kOk;
}
