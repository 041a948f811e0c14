// Modal dialogs from the editor's own templates.
#include <windows.h>

#include "settings/editor.h"

// Blocks until the procedure calls EndDialog and returns the value given there, or -1 when the
// template cannot be found or loaded.
INT_PTR RunDialog(UINT templateId, HWND owner, DLGPROC procedure)
{
    HRSRC resource = FindResourceW(editorState.instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (resource == nullptr) {
        return -1;
    }
    // A failed load gives null, which LockResource passes on, so the one check below covers both
    // calls.
    auto* dialog =
        static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(editorState.instance, resource)));
    if (dialog == nullptr) {
        return -1;
    }
    return DialogBoxIndirectParamW(editorState.instance, dialog, owner, procedure, 0);
}
