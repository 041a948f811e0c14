// The editor's texts from its string table and the message boxes that show them.
#include <windows.h>

#include "settings/editor.h"

namespace {

constexpr wchar_t kConfirmationCaption[] = L"Ok!";

}  // namespace

const wchar_t* LoadEditorText(UINT id)
{
    if (LoadStringW(editorState.instance, id, editorState.textBuffer,
                    static_cast<int>(kTextCapacity)) == 0) {
        editorState.textBuffer[0] = L'\0';
    }
    return editorState.textBuffer;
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
    MessageBoxW(editorState.editorWindow, LoadEditorText(id), kConfirmationCaption, MB_OK);
}
