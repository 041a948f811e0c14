// The editor's texts from its string table and the message boxes that show them.
#include <windows.h>

#include "resources/settings_ids.h"
#include "settings/editor.h"

// Fetches string-table texts and shows them in message boxes. LoadEditorText has one shared
// buffer, so its result lasts only until the next call; LoadCaption returns a buffer of its own,
// which lets ShowConfirmation hold text and caption together.
const wchar_t* LoadEditorText(UINT id)
{
    if (LoadStringW(editorState.instance, id, editorState.textBuffer,
                    static_cast<int>(kTextCapacity)) == 0) {
        // A text that cannot be loaded comes back empty, not as the one loaded before.
        editorState.textBuffer[0] = L'\0';
    }
    return editorState.textBuffer;
}

Caption LoadCaption(UINT id)
{
    Caption caption;
    LoadStringW(editorState.instance, id, caption.text, static_cast<int>(kCaptionCapacity));
    return caption;
}

void ShowWarning(HWND owner, UINT id)
{
    MessageBoxW(owner, LoadEditorText(id), editorState.errorCaption, MB_OK | MB_ICONWARNING);
}

void ShowFailure(HWND owner, UINT id)
{
    MessageBoxW(owner, LoadEditorText(id), editorState.errorCaption, MB_OK);
}

void ShowConfirmation(UINT id)
{
    MessageBoxW(editorState.editorWindow, LoadEditorText(id),
                LoadCaption(IDS_CONFIRMATION_CAPTION).text, MB_OK);
}
