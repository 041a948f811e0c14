// bttray.exe: the Bluetooth tray window of the WIDCOMM stack, played from its command line
// (see bttray_script.h). A hidden top-level window of the stack's tray class that answers
// its registered messages (tray_names.h) and notes each one in its log, written through at once
// so that a test can read it while the tray is still up. Ends on WM_CLOSE.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "bttray_script.h"
#include "tray_names.h"

namespace {

constexpr UINT_PTR kLifetimeTimer = 1;

TrayScript script;
HANDLE logFile = INVALID_HANDLE_VALUE;
UINT statusMessage = 0;
UINT radioOnMessage = 0;
UINT radioOffMessage = 0;

void Note(const wchar_t* name, std::uint32_t answer)
{
    if (logFile == INVALID_HANDLE_VALUE) {
        return;
    }
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%ls %lu\n", name, static_cast<unsigned long>(answer));
    DWORD written = 0;
    WriteFile(logFile, line, static_cast<DWORD>(length), &written, nullptr);
}

LRESULT Answer(const wchar_t* name, std::uint32_t answer)
{
    Note(name, answer);
    return static_cast<LRESULT>(answer);
}

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == statusMessage) {
        return Answer(kStackStatusMessage, AnswerStatus(script));
    }
    if (message == radioOnMessage) {
        // The caller waits in SendMessageW meanwhile, showing its status text.
        Sleep(script.onDelayMs);
        return Answer(kRadioOnMessage, AnswerSwitch(script, true));
    }
    if (message == radioOffMessage) {
        return Answer(kRadioOffMessage, AnswerSwitch(script, false));
    }
    switch (message) {
    case WM_TIMER:
        if (wParam == kLifetimeTimer) {
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool ReadCommandLine()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        return false;
    }
    std::wstring error;
    const bool read = ReadTrayScript(argc - 1, argv + 1, script, error);
    LocalFree(argv);
    if (!read) {
        std::fwprintf(stderr, L"bttray: %ls\n", error.c_str());
    }
    return read;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    constexpr int kUsage = 2;
    constexpr int kFailed = 3;
    if (!ReadCommandLine()) {
        return kUsage;
    }
    if (!script.logPath.empty()) {
        logFile =
            CreateFileW(script.logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (logFile == INVALID_HANDLE_VALUE) {
            std::fwprintf(stderr, L"bttray: cannot write %ls\n", script.logPath.c_str());
            return kFailed;
        }
    }
    statusMessage = RegisterWindowMessageW(kStackStatusMessage);
    radioOnMessage = RegisterWindowMessageW(kRadioOnMessage);
    radioOffMessage = RegisterWindowMessageW(kRadioOffMessage);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TrayWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kTrayWindowClass;
    if (RegisterClassW(&windowClass) == 0) {
        return kFailed;
    }
    // Top-level and never shown, like the tray's own window.
    HWND window = CreateWindowExW(0, kTrayWindowClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) {
        return kFailed;
    }
    if (script.lifetimeMs != 0) {
        SetTimer(window, kLifetimeTimer, script.lifetimeMs, nullptr);
    }
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    if (logFile != INVALID_HANDLE_VALUE) {
        CloseHandle(logFile);
    }
    return 0;
}
