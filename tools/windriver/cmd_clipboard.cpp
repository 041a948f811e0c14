// clip-get, clip-set, clip-clear, clip-wait: the prefix's clipboard as CF_UNICODETEXT.
#include <string>

#include "commands.h"
#include "driver_io.h"

namespace {

constexpr int kFreshReadTries = 20;  // a second, at kPollMs

// Another program may hold the clipboard open for a moment (Gondrel opens, fills and closes
// it in one go; another watch reads it), so opening is retried for two seconds, every
// millisecond: a reader that waited longer could find the next copy already there.
bool OpenClipboardPatiently(HWND owner)
{
    const ULONGLONG deadline = GetTickCount64() + 2000;
    while (!OpenClipboard(owner)) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

// The clipboard's text, or false when it holds none; its owner too, when asked, read while
// the clipboard is open, so that owner and text belong together.
bool ReadClipboardText(std::wstring* text, HWND* owner = nullptr)
{
    if (!OpenClipboardPatiently(nullptr)) {
        return false;
    }
    if (owner != nullptr) {
        *owner = GetClipboardOwner();
    }
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* locked =
        data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (locked != nullptr) {
        // The block may be larger than the text; the text ends at its terminator.
        std::size_t room = GlobalSize(data) / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < room && locked[length] != L'\0') {
            ++length;
        }
        text->assign(locked, length);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return locked != nullptr;
}

// The file name of a process's program ("gondrel.exe"), or "" when it cannot be told.
std::wstring ProgramName(DWORD pid)
{
    HANDLE process =
        pid != 0 ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr;
    if (process == nullptr) {
        return L"";
    }
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    bool named = QueryFullProcessImageNameW(process, 0, path, &length) != FALSE;
    CloseHandle(process);
    if (!named) {
        return L"";
    }
    const wchar_t* slash = wcsrchr(path, L'\\');
    return slash != nullptr ? slash + 1 : path;
}

// The text of a change just announced. Another reader of the prefix (a second watch) can
// make a read come back empty for a moment, so it is read again while the clipboard still
// holds that change; false when it holds no text.
bool ReadFreshText(std::wstring* text, HWND* owner)
{
    const DWORD change = GetClipboardSequenceNumber();
    for (int attempt = 0; attempt < kFreshReadTries; ++attempt) {
        if (ReadClipboardText(text, owner)) {
            return true;
        }
        if (GetClipboardSequenceNumber() != change) {
            return false;
        }
        Sleep(kPollMs);
    }
    return false;
}

// Listens for clipboard changes until `timeout` ms have passed (0: no limit). Prints
// "ready" once listening, then for each change the clipboard's text: as it stands when only
// the first change counts, else one record a line, so that a reader can follow every one: the
// process id of the clipboard's owner (0 for none), its program's file name, and the text.
int ListenToClipboard(unsigned long long timeout, bool follow)
{
    HWND listener = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (listener == nullptr || !AddClipboardFormatListener(listener)) {
        return kFailed;
    }
    WriteLine(L"ready");
    ULONGLONG deadline = GetTickCount64() + timeout;
    for (;;) {
        DWORD wait = INFINITE;
        if (timeout != 0) {
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                return kNotFound;
            }
            wait = static_cast<DWORD>(deadline - now);
        }
        DWORD waited = MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
        if (waited == WAIT_TIMEOUT) {
            return kNotFound;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CLIPBOARDUPDATE) {
                std::wstring text;
                HWND owner = nullptr;
                if (!follow) {
                    ReadClipboardText(&text);
                    WriteOut(text);
                    return kOk;
                }
                // Emptied, or already replaced (whose own update follows): nothing to record.
                if (!ReadFreshText(&text, &owner)) {
                    continue;
                }
                // The owner says who copied: the desktop's own clipboard manager copies too,
                // when it takes over what another X program holds.
                DWORD pid = 0;
                if (owner != nullptr) {
                    GetWindowThreadProcessId(owner, &pid);
                }
                WriteLine(std::to_wstring(pid) + L"\t" + EscapeField(ProgramName(pid)) + L"\t" +
                          EscapeField(text));
                continue;
            }
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

int CmdClipGet(const CommandArgs&)
{
    std::wstring text;
    if (!ReadClipboardText(&text)) {
        return kNotFound;
    }
    WriteOut(text);
    return kOk;
}

int CmdClipWait(const CommandArgs& args)
{
    // Event-driven, so that the moment of a copy can be timed: "ready" once listening, then
    // the new text as soon as some program has changed the clipboard.
    unsigned long long timeout = 0;
    if (!OptionNumber(args, L"timeout", kDefaultTimeoutMs, &timeout)) {
        return kUsage;
    }
    return ListenToClipboard(timeout == 0 ? 1 : timeout, false);
}

int CmdClipWatch(const CommandArgs& args)
{
    // Every change, as it happens: a text copied by a program that ends at once is read while
    // it is still there, and this process keeps the prefix's clipboard alive meanwhile.
    unsigned long long timeout = 0;
    if (!OptionNumber(args, L"timeout", 0, &timeout)) {
        return kUsage;
    }
    return ListenToClipboard(timeout, true);
}

int CmdClipSet(const CommandArgs& args)
{
    if (args.positional.size() != 1) {
        return kUsage;
    }
    std::wstring text = DecodeArgument(args.positional[0].c_str());
    // An owner window: SetClipboardData after EmptyClipboard with no owner may fail on Windows.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (owner == nullptr) {
        return kFailed;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (block == nullptr) {
        return kFailed;
    }
    wchar_t* locked = static_cast<wchar_t*>(GlobalLock(block));
    if (locked == nullptr) {
        return kFailed;
    }
    CopyMemory(locked, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    if (!OpenClipboardPatiently(owner)) {
        return kFailed;
    }
    EmptyClipboard();
    bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    DestroyWindow(owner);
    return set ? kOk : kFailed;
}

int CmdClipClear(const CommandArgs&)
{
    if (!OpenClipboardPatiently(nullptr)) {
        return kFailed;
    }
    EmptyClipboard();
    CloseClipboard();
    return kOk;
}
