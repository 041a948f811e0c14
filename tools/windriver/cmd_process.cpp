// waitexit, keeper and run: waiting for a program of the prefix to end, a process that
// keeps the desktop (and with it the clipboard) alive between programs or holds a file, and
// starting a program so that its caller knows its Windows process id.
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

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a
// space, a tab or a quote (or is empty), backslashes doubled only before a quote.
std::wstring QuotedArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

int CmdWaitExit(const CommandArgs& args)
{
    unsigned long long pid = 0, timeout = 0;
    if (args.positional.size() != 1 || !ParseNumber(args.positional[0].c_str(), &pid) ||
        !OptionNumber(args, L"timeout", kDefaultTimeoutMs, &timeout)) {
        return kUsage;
    }
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
    if (process == nullptr) {
        return kNotFound;
    }
    DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(timeout));
    DWORD code = 0;
    bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!ended) {
        return kNotFound;
    }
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
        if (held == INVALID_HANDLE_VALUE) {
            return kFailed;
        }
    }
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = KeeperProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kKeeperClass;
    if (!RegisterClassW(&wc)) {
        return kFailed;
    }
    std::wstring title = OptionText(args, L"title", L"windriver keeper");
    HWND window = CreateWindowExW(0, kKeeperClass, title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr) {
        return kFailed;
    }
    WriteLine(FormatHandle(window));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (held != INVALID_HANDLE_VALUE) {
        CloseHandle(held);
    }
    return kOk;
}

int CmdRun(const CommandArgs& args)
{
    if (args.positional.empty() || !args.options.empty()) {
        return kUsage;
    }
    std::wstring commandLine;
    for (const std::wstring& argument : args.positional) {
        commandLine += (commandLine.empty() ? L"" : L" ") + QuotedArgument(argument);
    }
    // The program and whatever it starts live in a job that ends with this process (a caller
    // that kills the driver ends them too) and that tells of every process it gains.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    HANDLE news = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (job == nullptr || news == nullptr) {
        return kFailed;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
    ZeroMemory(&limits, sizeof limits);
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association;
    ZeroMemory(&association, sizeof association);
    association.CompletionPort = news;
    SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                            sizeof association);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    if (!CreateProcessW(args.positional[0].c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
        WriteErr(L"cannot start " + args.positional[0] + L" (error " +
                 std::to_wstring(GetLastError()) + L")");
        return kFailed;
    }
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WriteLine(L"pid\t" + std::to_wstring(process.dwProcessId));
    // Until the program ends: the process ids of the programs it starts, as they start.
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED detail = nullptr;
        if (GetQueuedCompletionStatus(news, &message, &key, &detail, kPollMs)) {
            const auto pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
            if (message == JOB_OBJECT_MSG_NEW_PROCESS && pid != process.dwProcessId) {
                WriteLine(L"pid\t" + std::to_wstring(pid));
            }
            continue;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(news);
    CloseHandle(job);
    return static_cast<int>(code);
}
