// "Main config": the shown values into "settings.ini" beside the editor.
#include <windows.h>

#include <array>

#include "resources/settings_ids.h"
#include "settings/editor.h"

namespace {

// The comment above each setting line, in file order.
constexpr std::array<UINT, 6> kCommentTexts{IDS_GPS_PORT,         IDS_MAP_TYPE,
                                            IDS_LITE_MAP,         IDS_BLUETOOTH,
                                            IDS_COORDINATES_ONLY, IDS_VERIFY_GPS_DATA};

}  // namespace

void SaveConfiguration()
{
    HWND window = editorState.editorWindow;
    const EditorValues values = ReadControls(window, kSettingsPortCapacity);
    // A port line that readers skip or split would shift every later setting.
    if (const PortProblem problem = CheckPort(values.gpsPort, PortUse::SettingsFile);
        problem != PortProblem::None) {
        ShowWarning(window, PortProblemText(problem));
        return;
    }
    std::array<std::wstring, 6> comments;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        comments[i] = LoadEditorText(kCommentTexts[i]);
    }
    if (!WriteFileWhole(editorState.settingsPath, SettingsFilePieces(values, comments),
                        FileMode::Text)) {
        ShowWarning(window, IDS_SETTINGS_NOT_SAVED);
        return;
    }
    ShowConfirmation(IDS_CONFIG_SAVED);
}
