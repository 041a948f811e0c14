// shortcut-launch FILE [--no-wait]: starts the program of a shortcut file with its
// arguments, as the handheld's shell does when the user taps the Start-menu entry. It
// prints what it starts and, unless --no-wait is given, waits for the program and ends with
// its exit code. Exit codes of its own: 2 bad arguments, 3 unreadable or malformed file,
// 4 the program did not start.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../utf8_stdout.h"
#include "shortcut_command.h"

namespace {

constexpr int kUsage = 2;
constexpr int kBadFile = 3;
constexpr int kNotStarted = 4;

// The file's 8-bit text in the system's code page, as the shell reads it.
bool ReadShortcutFile(const wchar_t* path, std::wstring& text)
{
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::vector<char> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    const bool ok = bytes.empty() ||
                    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read != bytes.size()) {
        return false;
    }
    const int count =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.assign(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        count);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool wait = !(argc == 3 && std::wstring(argv[2]) == L"--no-wait");
    if (argc != 2 && (argc != 3 || wait)) {
        std::fputws(L"usage: shortcut-launch FILE.lnk [--no-wait]\n", stderr);
        return kUsage;
    }
    std::wstring text;
    ShortcutCommand command;
    if (!ReadShortcutFile(argv[1], text) || !ParseShortcutCommand(text, command)) {
        std::fputws(L"shortcut-launch: not a readable shortcut file\n", stderr);
        return kBadFile;
    }
    WriteUtf8Line(L"target\t" + command.target);
    WriteUtf8Line(L"arguments\t" + command.arguments);
    // The program sees its own quoted path, a space, and the arguments exactly as stored.
    std::wstring commandLine = L"\"" + command.target + L"\" " + command.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(command.target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
        std::fwprintf(stderr, L"shortcut-launch: cannot start the target (error %lu)\n",
                      GetLastError());
        return kNotStarted;
    }
    CloseHandle(process.hThread);
    DWORD exitCode = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
