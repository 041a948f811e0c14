// waitexit and keeper: waiting for a program of the prefix to end, and a process that
// keeps the desktop (and with it the clipboard) alive between programs, or holds a file.
#include <string>

#include "commands.h"
#include "driver_io.h"

namespace {

constexpr wchar_t kKeeperClass[] = L"GondrelE2EKeeper";

LRESULT CALLBACK KeeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int CmdWaitExit(const CommandArgs& args)
{
    unsigned long long pid = 0, timeout = 0;
    if (args.positional.size() != 1 || !ParseNumber(args.positional[0].c_str(), &pid) ||
        !OptionNumber(args, L"timeout", kDefaultTimeoutMs, &timeout))
        return kUsage;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
    if (process == nullptr) return kNotFound;
    DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(timeout));
    DWORD code = 0;
    bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!ended) return kNotFound;
    WriteLine(std::to_wstring(code));
    return kOk;
}

int CmdKeeper(const CommandArgs& args)
{
    // The clipboard of a prefix lasts only while some window-owning process runs; this one
    // runs until it gets WM_CLOSE (or is killed). With --hold it also keeps a file open
    // from before its window exists until it ends, so the window is the sign that the file
    // is held: without sharing it, as a save does while it swaps a file in, or with --shared
    // as a reader does (others may read and write it, but not replace it).
    HANDLE held = INVALID_HANDLE_VALUE;
    if (std::wstring path = OptionText(args, L"hold", L""); !path.empty()) {
        const DWORD share = HasOption(args, L"shared") ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
        held = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return kFailed;
    }
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = KeeperProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kKeeperClass;
    if (!RegisterClassW(&wc)) return kFailed;
    std::wstring title = OptionText(args, L"title", L"windriver keeper");
    HWND window = CreateWindowExW(0, kKeeperClass, title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr) return kFailed;
    WriteLine(FormatHandle(window));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return kOk;
}
