// wait, msgbox, list, children, gone: finding windows and waiting for them to come or go.
#include <string>

#include "commands.h"
#include "driver_io.h"
#include "window_query.h"

namespace {

bool FilterFromArgs(const CommandArgs& args, WindowFilter* filter)
{
    filter->className = OptionText(args, L"class");
    filter->anyTitle = !HasOption(args, L"title");
    filter->title = OptionText(args, L"title");
    filter->visibleOnly = HasOption(args, L"visible");
    unsigned long long pid = 0;
    if (!OptionNumber(args, L"pid", 0, &pid)) {
        return false;
    }
    filter->processId = static_cast<DWORD>(pid);
    if (HasOption(args, L"child")) {
        int id = 0;
        if (!ParseControlId(args.options.at(L"child").c_str(), &id)) {
            return false;
        }
        filter->childId = id;
    }
    return true;
}

// Polls until a matching window exists; null after the time-out.
HWND WaitForWindow(const WindowFilter& filter, unsigned long long timeoutMs)
{
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        std::vector<HWND> found = FindTopLevelWindows(filter);
        if (!found.empty()) {
            return found.front();
        }
        if (GetTickCount64() >= deadline) {
            return nullptr;
        }
        Sleep(kPollMs);
    }
}

std::wstring Flag(bool on) { return on ? L"1" : L"0"; }

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    std::wstring text;
    if (!ControlText(child, &text)) {
        text = CaptionOf(child);
    }
    wchar_t id[16];
    swprintf(id, 16, L"%d", GetDlgCtrlID(child));
    WriteLine(FormatHandle(child) + L"\t" + id + L"\t" + Flag(IsWindowVisible(child)) + L"\t" +
              Flag(IsWindowEnabled(child)) + L"\t" + EscapeField(ClassOf(child)) + L"\t" +
              EscapeField(text));
    return TRUE;
}

// How long wait lets a window it found finish its creation: well below the 2 s that the
// programs wait for a held file, so that a caller who frees the file once the window exists
// is still in time.
constexpr UINT kSettleMs = 500;

// The window filter and the --timeout of wait and msgbox.
bool WaitArgs(const CommandArgs& args, WindowFilter* filter, unsigned long long* timeout)
{
    return FilterFromArgs(args, filter) &&
           OptionNumber(args, L"timeout", kDefaultTimeoutMs, timeout);
}

}  // namespace

int CmdWait(const CommandArgs& args)
{
    WindowFilter filter;
    unsigned long long timeout = 0;
    if (!WaitArgs(args, &filter, &timeout)) {
        return kUsage;
    }
    HWND window = WaitForWindow(filter, timeout);
    if (window == nullptr) {
        return kNotFound;
    }
    // A window is listed from the moment it is created, before its controls exist and before
    // it is shown. Its thread answers a sent message only once it is past that and pumps
    // messages, so an answer to WM_NULL means the window is ready for the caller's next
    // command. A thread busy for longer (a program that reads a held file before its loop)
    // is waited for only briefly: a caller may mean to act while it is busy.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kSettleMs, nullptr);
    WriteLine(FormatHandle(window));
    return kOk;
}

int CmdMsgbox(const CommandArgs& args)
{
    // A message box is a top-level window with the static text 0xFFFF.
    WindowFilter filter;
    unsigned long long timeout = 0;
    if (!WaitArgs(args, &filter, &timeout)) {
        return kUsage;
    }
    const bool answer = args.options.count(L"answer") != 0;
    int answerId = 0;
    if (answer && !ParseControlId(args.options.at(L"answer").c_str(), &answerId)) {
        return kUsage;
    }
    filter.childId = 0xFFFF;
    filter.visibleOnly = true;
    const ULONGLONG deadline = GetTickCount64() + timeout;
    HWND box = WaitForWindow(filter, timeout);
    if (box == nullptr) {
        return kNotFound;
    }
    // The box can be found, even shown, before its set-up has put its text in, and then it
    // reads empty; and a thread that pumped no message for a while counts as hung, so the
    // first reads can be refused until the box's own loop runs. The text is awaited within
    // the same time-out while the box exists (one whose text stays empty is reported so).
    std::wstring text;
    for (;;) {
        const bool read = ControlText(ResolveControl(box, 0xFFFF), &text);
        if ((read && !text.empty()) || !IsWindow(box) || GetTickCount64() >= deadline) {
            break;
        }
        Sleep(kPollMs);
    }
    WriteLine(FormatHandle(box) + L"\t" + EscapeField(CaptionOf(box)) + L"\t" + EscapeField(text));
    // --answer ID presses that button the moment the box is there, as the quickest user
    // would (a second driver run would come a tenth of a second later).
    return answer ? PressButton(box, answerId) : kOk;
}

int CmdList(const CommandArgs& args)
{
    WindowFilter filter;
    if (!FilterFromArgs(args, &filter)) {
        return kUsage;
    }
    for (HWND window : FindTopLevelWindows(filter)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t pidText[16];
        swprintf(pidText, 16, L"%lu", static_cast<unsigned long>(pid));
        WriteLine(FormatHandle(window) + L"\t" + pidText + L"\t" + Flag(IsWindowVisible(window)) +
                  L"\t" + EscapeField(ClassOf(window)) + L"\t" + EscapeField(CaptionOf(window)));
    }
    return kOk;
}

int CmdChildren(const CommandArgs& args)
{
    HWND window = nullptr;
    if (args.positional.size() != 1 || !ParseWindow(args.positional[0].c_str(), &window)) {
        return kUsage;
    }
    if (!IsWindow(window)) {
        return kNotFound;
    }
    EnumChildWindows(window, PrintChild, 0);
    return kOk;
}

int CmdGone(const CommandArgs& args)
{
    HWND window = nullptr;
    unsigned long long timeout = 0;
    if (args.positional.size() != 1 || !ParseWindow(args.positional[0].c_str(), &window) ||
        !OptionNumber(args, L"timeout", kDefaultTimeoutMs, &timeout)) {
        return kUsage;
    }
    ULONGLONG deadline = GetTickCount64() + timeout;
    while (IsWindow(window)) {
        if (GetTickCount64() >= deadline) {
            return kNotFound;
        }
        Sleep(kPollMs);
    }
    return kOk;
}
