// The name dialog of the shortcut command: a name that stays a file name in the programs
// folder, and the question before an existing shortcut of that name is replaced.
#include "settings/shortcut_name_dialog.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "ce_shell.h"
#include "common/sharing_retry_win32.h"
#include "resources/settings_ids.h"
#include "settings/editor_state.h"
#include "settings/editor_window.h"
#include "settings/settings_file.h"

namespace {

constexpr wchar_t kShortcutExtension[] = L".lnk";
constexpr std::size_t kNameCapacity = 260;
constexpr std::size_t kFolderCapacity = 260;

// A file counts as existing when it can be opened for reading; one that another program
// holds for a moment is waited for, so that it is not replaced without the question.
bool FileExists(const wchar_t* path)
{
    std::FILE* file = OpenWhenFree(path, L"rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

void EndWithoutPath(HWND dialog)
{
    editorState.shortcutPath[0] = L'\0';
    EndDialog(dialog, 0);
}

BOOL SetUpNameDialog(HWND dialog)
{
    SHINITDLGINFO fullScreen{};
    fullScreen.dwMask = SHIDIM_FLAGS;
    fullScreen.hDlg = dialog;
    fullScreen.dwFlags =
        SHIDIF_SIZEDLGFULLSCREEN | (editorState.isSmartphone ? 0 : SHIDIF_DONEBUTTON);
    if (!SHInitDialog(&fullScreen)) {
        return FALSE;
    }
    if (!CreateSoftKeys(dialog, IDR_SHORTCUT_NAME_MENUBAR)) {
        ShowFailure(dialog, IDS_MENUBAR_FAILED);
        EndWithoutPath(dialog);
        return FALSE;
    }
    SetDlgItemTextW(dialog, IDC_SHORTCUT_NAME_LABEL, LoadEditorText(IDS_ENTER_SHORTCUT_NAME));
    TakeOverBackKey(dialog);
    return TRUE;
}

// Ok: a valid name whose file is new, or whose replacement the user confirms, ends the
// dialog with its path; anything else keeps the dialog open for another name.
void HandleOk(HWND dialog)
{
    wchar_t folder[kFolderCapacity] = L"";
    if (!SHGetSpecialFolderPathW(editorState.editorWindow, folder, CSIDL_PROGRAMS, FALSE)) {
        ShowWarning(dialog, IDS_NO_PROGRAMS_FOLDER);
        EndWithoutPath(dialog);
        return;
    }
    wchar_t name[kNameCapacity] = L"";
    GetDlgItemTextW(dialog, IDC_SHORTCUT_NAME, name, static_cast<int>(kNameCapacity));
    if (!IsValidShortcutName(name, folder, kPathCapacity - 1)) {
        ShowWarning(dialog, IDS_INVALID_SHORTCUT_NAME);
        return;
    }
    const std::wstring path = std::wstring(folder) + L'\\' + name + kShortcutExtension;
    path.copy(editorState.shortcutPath, path.size());
    editorState.shortcutPath[path.size()] = L'\0';
    if (FileExists(editorState.shortcutPath) &&
        MessageBoxW(dialog, LoadEditorText(IDS_SHORTCUT_EXISTS), LoadCaption(IDS_TITLE).text,
                    MB_YESNO) != IDYES) {
        editorState.shortcutPath[0] = L'\0';
        return;
    }
    EndDialog(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK ShortcutNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    SHInputDialog(dialog, message, wParam);
    switch (message) {
    case WM_INITDIALOG:
        return SetUpNameDialog(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDM_NAME_OK:
            HandleOk(dialog);
            return TRUE;
        case IDCANCEL:
        case IDM_NAME_CANCEL:
            EndWithoutPath(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_HOTKEY:
        SHSendBackToFocusWindow(message, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
