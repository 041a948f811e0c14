// click, command, answer, close, key, settext, select, message: input to another program's
// windows. Input is posted unless --send is given, so a handler that opens a modal box
// never blocks the driver; a later query may then be answered before the input is handled.
#include <string>

#include "commands.h"
#include "driver_io.h"
#include "window_query.h"

namespace {

int Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool send)
{
    if (!send) {
        return PostMessageW(window, message, wParam, lParam) ? kOk : kFailed;
    }
    LRESULT result = 0;
    if (!SendWithTimeout(window, message, wParam, lParam, &result)) {
        return kFailed;
    }
    WriteLine(std::to_wstring(static_cast<long long>(result)));
    return kOk;
}

struct KeyName {
    const wchar_t* name;
    UINT key;
};
constexpr KeyName kKeys[] = {
    {L"ESCAPE", VK_ESCAPE}, {L"ESC", VK_ESCAPE},  {L"RETURN", VK_RETURN}, {L"ENTER", VK_RETURN},
    {L"TAB", VK_TAB},       {L"SPACE", VK_SPACE}, {L"BACK", VK_BACK},     {L"DELETE", VK_DELETE},
    {L"LEFT", VK_LEFT},     {L"RIGHT", VK_RIGHT}, {L"UP", VK_UP},         {L"DOWN", VK_DOWN},
    {L"HOME", VK_HOME},     {L"END", VK_END},     {L"F1", VK_F1},         {L"F2", VK_F2},
};

bool ParseKey(const std::wstring& text, UINT* key)
{
    for (const KeyName& k : kKeys) {
        if (_wcsicmp(text.c_str(), k.name) == 0) {
            *key = k.key;
            return true;
        }
    }
    unsigned long long value = 0;
    if (!ParseNumber(text.c_str(), &value) || value > 0xFF) {
        return false;
    }
    *key = static_cast<UINT>(value);
    return true;
}

// Keys go where the keyboard focus is, when it lies inside the target window.
HWND KeyTarget(HWND window)
{
    GUITHREADINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr &&
        (info.hwndFocus == window || IsChild(window, info.hwndFocus))) {
        return info.hwndFocus;
    }
    return window;
}

bool ParseMessage(const std::wstring& text, UINT* message)
{
    if (text.compare(0, 4, L"reg:") == 0) {
        *message = RegisterWindowMessageW(DecodeArgument(text.c_str() + 4).c_str());
        return *message != 0;
    }
    unsigned long long value = 0;
    if (!ParseNumber(text.c_str(), &value) || value > 0xFFFFFFFFull) {
        return false;
    }
    *message = static_cast<UINT>(value);
    return true;
}

}  // namespace

int CmdClick(const CommandArgs& args)
{
    HWND button = nullptr;
    int status = TargetFromArgs(args.positional, true, &button);
    if (status != kOk) {
        return status;
    }
    return Deliver(button, BM_CLICK, 0, 0, HasOption(args, L"send"));
}

int CmdCommand(const CommandArgs& args)
{
    HWND window = nullptr;
    int id = 0;
    unsigned long long code = 0;
    if (args.positional.size() != 2 || !ParseWindow(args.positional[0].c_str(), &window) ||
        !ParseControlId(args.positional[1].c_str(), &id) ||
        !OptionNumber(args, L"code", 0, &code)) {
        return kUsage;
    }
    if (!IsWindow(window)) {
        return kNotFound;
    }
    // A control's notification carries its handle; a menu command carries none.
    HWND control = HasOption(args, L"menu") ? nullptr : ResolveControl(window, id);
    return Deliver(window, WM_COMMAND, MAKEWPARAM(id, static_cast<WORD>(code)),
                   reinterpret_cast<LPARAM>(control), HasOption(args, L"send"));
}

int CmdAnswer(const CommandArgs& args)
{
    HWND box = nullptr;
    int id = 0;
    if (args.positional.size() != 2 || !ParseWindow(args.positional[0].c_str(), &box) ||
        !ParseControlId(args.positional[1].c_str(), &id)) {
        return kUsage;
    }
    if (!IsWindow(box)) {
        return kNotFound;
    }
    return PressButton(box, id);
}

int CmdClose(const CommandArgs& args)
{
    HWND window = nullptr;
    if (args.positional.size() != 1 || !ParseWindow(args.positional[0].c_str(), &window)) {
        return kUsage;
    }
    if (!IsWindow(window)) {
        return kNotFound;
    }
    return Deliver(window, WM_CLOSE, 0, 0, HasOption(args, L"send"));
}

int CmdKey(const CommandArgs& args)
{
    HWND window = nullptr;
    UINT key = 0;
    if (args.positional.size() != 2 || !ParseWindow(args.positional[0].c_str(), &window) ||
        !ParseKey(args.positional[1], &key)) {
        return kUsage;
    }
    if (!IsWindow(window)) {
        return kNotFound;
    }
    // Posted, as the keyboard would, so that a dialog's message loop sees it. The focused
    // control can go away between asking for it and posting (a window that is still being
    // set up replaces its children), so the target is asked for again a few times.
    HWND target = nullptr;
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    LPARAM up = down | (1LL << 30) | (1LL << 31);
    bool posted = false;
    for (int attempt = 0; attempt < 5 && !posted; ++attempt) {
        if (attempt > 0) {
            Sleep(100);
        }
        if (!IsWindow(window)) {
            return kNotFound;
        }
        target = KeyTarget(window);
        posted = PostMessageW(target, WM_KEYDOWN, key, down) != FALSE;
    }
    if (!posted) {
        WriteErr(L"windriver: posting the key to " + FormatHandle(target) + L" failed, error " +
                 std::to_wstring(GetLastError()));
        return kFailed;
    }
    if (HasOption(args, L"char")) {
        UINT character = MapVirtualKeyW(key, MAPVK_VK_TO_CHAR);
        if (key == VK_ESCAPE) {
            character = 0x1B;
        }
        if (character != 0) {
            PostMessageW(target, WM_CHAR, character, down);
        }
    }
    if (PostMessageW(target, WM_KEYUP, key, up)) {
        return kOk;
    }
    // A key-down can end its window (Enter in a dialog, F2 on a name dialog): the key was
    // taken, and its key-up has nobody to go to, as on a real keyboard.
    return IsWindow(target) ? kFailed : kOk;
}

int CmdSetText(const CommandArgs& args)
{
    HWND target = nullptr;
    if (args.positional.size() != 3) {
        return kUsage;
    }
    int status = TargetFromArgs(args.positional, true, &target);
    if (status != kOk) {
        return status;
    }
    std::wstring text = DecodeArgument(args.positional[2].c_str());
    LRESULT result = 0;
    if (!SendWithTimeout(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &result)) {
        return kFailed;
    }
    return result ? kOk : kFailed;
}

int CmdSelect(const CommandArgs& args)
{
    HWND target = nullptr;
    unsigned long long index = 0;
    if (args.positional.size() != 3 || !ParseNumber(args.positional[2].c_str(), &index)) {
        return kUsage;
    }
    int status = TargetFromArgs(args.positional, true, &target);
    if (status != kOk) {
        return status;
    }
    bool combo = _wcsicmp(ClassOf(target).c_str(), L"ComboBox") == 0;
    LRESULT result = 0;
    if (!SendWithTimeout(target, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0,
                         &result) ||
        result == (combo ? CB_ERR : LB_ERR)) {
        return kFailed;
    }
    // A program only hears of a selection made by the user: tell the owner as the control would.
    WORD id = static_cast<WORD>(GetDlgCtrlID(target));
    WORD code = combo ? CBN_SELCHANGE : LBN_SELCHANGE;
    SendWithTimeout(GetParent(target), WM_COMMAND, MAKEWPARAM(id, code),
                    reinterpret_cast<LPARAM>(target), nullptr);
    return kOk;
}

int CmdMessage(const CommandArgs& args)
{
    HWND window = nullptr;
    UINT message = 0;
    unsigned long long wParam = 0, lParam = 0;
    if (args.positional.size() != 4 || !ParseWindow(args.positional[0].c_str(), &window) ||
        !ParseMessage(args.positional[1], &message) ||
        !ParseNumber(args.positional[2].c_str(), &wParam) ||
        !ParseNumber(args.positional[3].c_str(), &lParam)) {
        return kUsage;
    }
    if (!IsWindow(window)) {
        return kNotFound;
    }
    return Deliver(window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam),
                   !HasOption(args, L"post"));
}
