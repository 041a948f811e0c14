// Entry of gondrel.exe: one run is one modal status window.
#include <windows.h>

#include <cwchar>
#include <iterator>

#include "locator/bluetooth.h"
#include "locator/command_line.h"
#include "locator/run_state.h"
#include "locator/status_window.h"
#include "resources/gondrel_ids.h"

RunState runState;
LaunchSettings launchSettings;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    runState.instance = instance;
    // The runtime's start-up code drops every blank after the program name, so a command
    // line of one space would arrive empty; take the launch arguments from the process's
    // own command line instead.
    runState.commandLine = SkipProgramName(GetCommandLineW());
    LoadStringW(instance, IDS_ERROR_CAPTION, runState.textBuffer, std::size(runState.textBuffer));
    std::wcsncpy(runState.errorCaption, runState.textBuffer, std::size(runState.errorCaption) - 1);

    // Without its template the window cannot be created: the dialog's own failure value.
    constexpr int kNoWindow = -1;
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDD_STATUS), RT_DIALOG);
    if (found == nullptr) {
        return kNoWindow;
    }
    HGLOBAL loaded = LoadResource(instance, found);
    if (loaded == nullptr) {
        return kNoWindow;
    }
    const INT_PTR result = DialogBoxIndirectParamW(
        instance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), nullptr, StatusDialogProc, 0);
    if (runState.radioSwitchedOn) {
        SwitchBluetoothOff();
    }
    return static_cast<int>(result);
}
