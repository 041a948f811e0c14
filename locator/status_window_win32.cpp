// The status window: the run's settings, radio and worker are set up when it initialises;
// afterwards it only records Stop. The worker ends it.
#include "locator/status_window.h"

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

#include "common/sharing_retry_win32.h"
#include "common/sibling_path.h"
#include "locator/bluetooth.h"
#include "locator/run_state.h"
#include "locator/workers.h"
#include "resources/gondrel_ids.h"

namespace {

// The launch settings of the run: from the launch arguments when the command line holds
// anything at all, otherwise from "settings.ini" beside gondrel.exe.
void LoadLaunchSettings()
{
    ShowStatus(IDS_LOADING_SETTINGS);
    if (runState.commandLine[0] != L'\0') {
        ReadLaunchArguments(launchSettings, runState.commandLine);
        return;
    }
    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, modulePath, std::size(modulePath));
    const std::wstring path = SiblingPath(modulePath, L"settings.ini");
    // A save of the editor holds the file for a moment while it swaps the new one in; only
    // a file that is missing or cannot be read at all leaves the defaults.
    std::FILE* file = OpenWhenFree(path.c_str(), L"rt");
    if (file == nullptr) {
        return;
    }
    ReadSettingsFile(launchSettings, file);
    std::fclose(file);
}

HBITMAP LoadLamp(UINT id)
{
    return static_cast<HBITMAP>(
        LoadImageW(runState.instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

// Without a worker nothing would ever end the window: tell the user and end it.
void StartPositionWorker(HWND window)
{
    LPTHREAD_START_ROUTINE worker =
        std::wcscmp(launchSettings.gpsPort, L"API") == 0 ? GpsDriverWorker : SerialWorker;
    HANDLE thread = CreateThread(nullptr, 0, worker, nullptr, 0, nullptr);
    if (thread == nullptr) {
        LoadStringW(runState.instance, IDS_WORKER_FAILED, runState.textBuffer,
                    std::size(runState.textBuffer));
        MessageBoxW(nullptr, runState.textBuffer, runState.errorCaption, MB_OK | MB_ICONERROR);
        EndDialog(window, 0);
        return;
    }
    CloseHandle(thread);
}

void InitialiseRun(HWND window)
{
    LoadLaunchSettings();
    if (launchSettings.bluetooth && !IsBluetoothOn()) {
        SwitchBluetoothOn();
        runState.radioSwitchedOn = true;
    }
    runState.lampGreen = LoadLamp(IDB_LAMP_GREEN);
    runState.lampRed = LoadLamp(IDB_LAMP_RED);
    LoadStringW(runState.instance, IDS_STOP, runState.textBuffer, std::size(runState.textBuffer));
    SetDlgItemTextW(window, IDC_STOP, runState.textBuffer);
    StartPositionWorker(window);
}

}  // namespace

// Returns FALSE for every message, so the default dialog handling applies throughout and
// no control takes the focus at start; Escape and IDCANCEL do not close the window.
INT_PTR CALLBACK StatusDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    runState.statusWindow.store(window);
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            SetFocus(window);
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(window, 0);
        return FALSE;
    case WM_INITDIALOG:
        InitialiseRun(window);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_STOP) {
            runState.stopRequest.store(true);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void ShowStatus(UINT id)
{
    wchar_t text[60] = {};
    if (id != 0) {
        LoadStringW(runState.instance, id, text, std::size(text));
    }
    SetWindowTextW(GetDlgItem(runState.statusWindow.load(), IDC_STATUS_LINE), text);
}
