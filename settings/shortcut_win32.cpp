// "Shortcut": a Start-menu entry that starts Gondrel with the shown values as its launch
// arguments, under a name that the name dialog asks for.
#include <windows.h>

#include "resources/settings_ids.h"
#include "settings/editor.h"

void CreateShortcut()
{
    HWND window = editorState.editorWindow;
    editorState.shortcutPath[0] = L'\0';
    // Refused before the user names it: a space or a control character would break the
    // launch arguments.
    const EditorValues values = ReadControls(window, kShortcutPortCapacity);
    if (const PortProblem problem = CheckPort(values.gpsPort, PortUse::Shortcut);
        problem != PortProblem::None) {
        ShowWarning(window, PortProblemText(problem));
        return;
    }
    RunDialog(IDD_SHORTCUT_NAME, window, ShortcutNameDialogProc);
    if (editorState.shortcutPath[0] == L'\0') {
        return;  // cancelled
    }
    const std::wstring target = ShortcutTargetPath(EditorModulePath());
    if (!WriteFileWhole(editorState.shortcutPath, ShortcutFilePieces(target, values),
                        FileMode::Binary)) {
        ShowWarning(window, IDS_SHORTCUT_NOT_SAVED);
        return;
    }
    ShowConfirmation(IDS_SHORTCUT_SAVED);
}
