// "Shortcut": a Start-menu entry that starts Gondrel with the shown values as its launch
// arguments, under a name that the name dialog asks for.
#include <windows.h>

#include "resources/settings_ids.h"
#include "settings/editor.h"

void CreateShortcut()
{
    HWND window = editorState.editorWindow;
    editorState.shortcutPath[0] = L'\0';
    // Refused before the user names it: a space would end the first launch argument.
    const EditorValues values = ReadControls(window, kShortcutPortCapacity);
    if (CheckPortForShortcut(values.gpsPort) != PortProblem::None) {
        ShowWarning(window, IDS_PORT_WITH_SPACE);
        return;
    }
    HRSRC resource = FindResourceW(editorState.instance, MAKEINTRESOURCEW(IDD_SHORTCUT_NAME), RT_DIALOG);
    if (resource == nullptr) {
        return;
    }
    auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(editorState.instance, resource)));
    if (dialog == nullptr) {
        return;
    }
    DialogBoxIndirectParamW(editorState.instance, dialog, window, ShortcutNameDialogProc, 0);
    if (editorState.shortcutPath[0] == L'\0') {
        return;  // cancelled
    }
    const std::wstring target = ShortcutTargetPath(EditorModulePath());
    if (!WriteFileWhole(editorState.shortcutPath, ShortcutFilePieces(target, values), FileMode::Binary)) {
        ShowWarning(window, IDS_SHORTCUT_NOT_SAVED);
        return;
    }
    ShowConfirmation(IDS_SHORTCUT_SAVED);
}
