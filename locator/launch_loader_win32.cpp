// Loads the launch settings of the run: from the launch arguments when the command line
// holds anything at all, otherwise from "settings.ini" beside gondrel.exe.
#include "locator/launch_loader.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "locator/run_state.h"
#include "common/sharing_retry_win32.h"
#include "common/sibling_path.h"
#include "resources/gondrel_ids.h"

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
