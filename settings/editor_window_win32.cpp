// The editor window: set-up, loading "settings.ini" into the controls, the
// coordinates-only rule and the window's messages; with the texts, message boxes, soft
// keys and template dialogs that the name dialog and the save commands share with it.
#include "settings/editor_window.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "ce_shell.h"
#include "common/sharing_retry_win32.h"
#include "resources/settings_ids.h"
#include "settings/saves.h"

const wchar_t* LoadEditorText(UINT id)
{
    if (LoadStringW(editorState.instance, id, editorState.textBuffer,
                    static_cast<int>(kTextCapacity)) == 0) {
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

bool CreateSoftKeys(HWND window, UINT menuBarId)
{
    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof(menuBar);
    menuBar.hwndParent = window;
    menuBar.dwFlags = 0;
    menuBar.nToolBarId = menuBarId;
    menuBar.hInstRes = editorState.instance;
    return SHCreateMenuBar(&menuBar) != FALSE;
}

// The Back key does nothing by itself and arrives as WM_HOTKEY, so that the window can
// hand it to the focused control.
void TakeOverBackKey(HWND window)
{
    constexpr WORD kFlags = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
    SendMessageW(SHFindMenuBar(window), SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(kFlags, kFlags));
}

INT_PTR RunDialog(UINT templateId, HWND owner, DLGPROC procedure)
{
    HRSRC resource = FindResourceW(editorState.instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (resource == nullptr) {
        return -1;
    }
    auto* dialog =
        static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(editorState.instance, resource)));
    if (dialog == nullptr) {
        return -1;
    }
    return DialogBoxIndirectParamW(editorState.instance, dialog, owner, procedure, 0);
}

namespace {

// Control texts from the string table, in the order the window sets them.
constexpr std::array<std::pair<int, UINT>, 6> kControlTexts{{
    {IDC_GPS_PORT_LABEL, IDS_GPS_PORT},
    {IDC_BLUETOOTH, IDS_BLUETOOTH},
    {IDC_COORDINATES_ONLY, IDS_COORDINATES_ONLY},
    {IDC_MAP_TYPE_LABEL, IDS_MAP_TYPE},
    {IDC_LITE_MAP, IDS_LITE_MAP},
    {IDC_VERIFY_GPS_DATA, IDS_VERIFY_GPS_DATA},
}};

// In list order; the order gives the map type letter when saving.
constexpr std::array<UINT, 4> kMapTypeTexts{IDS_MAP_NORMAL, IDS_MAP_SATELLITE, IDS_MAP_HYBRID,
                                            IDS_MAP_PHYSICAL};

constexpr std::array<const wchar_t*, 10> kPortNames{L"API",   L"COM1:", L"COM2:", L"COM3:",
                                                    L"COM4:", L"COM5:", L"COM6:", L"COM7:",
                                                    L"COM8:", L"COM9:"};

// The six settings as the controls hold them: the port box's text, the map type box's
// selection and four check boxes.
bool IsChecked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

void Check(HWND window, int id, bool on)
{
    CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void ShowInControls(HWND window, const EditorValues& values)
{
    SetDlgItemTextW(window, IDC_GPS_PORT, values.gpsPort.c_str());
    SendDlgItemMessageW(window, IDC_MAP_TYPE, CB_SETCURSEL,
                        static_cast<WPARAM>(values.mapTypeIndex), 0);
    Check(window, IDC_LITE_MAP, values.liteMap);
    Check(window, IDC_BLUETOOTH, values.bluetooth);
    Check(window, IDC_COORDINATES_ONLY, values.coordinatesOnly);
    Check(window, IDC_VERIFY_GPS_DATA, values.verifyGpsData);
}

// A coordinates-only report has no map: its controls are greyed out, their values kept.
void ApplyCoordinatesOnlyRule()
{
    HWND window = editorState.editorWindow;
    const BOOL enable =
        IsDlgButtonChecked(window, IDC_COORDINATES_ONLY) == BST_CHECKED ? FALSE : TRUE;
    for (int control : {IDC_LITE_MAP, IDC_MAP_TYPE, IDC_MAP_TYPE_LABEL}) {
        EnableWindow(GetDlgItem(window, control), enable);
    }
}

void LoadIntoControls()
{
    // Without a file the editor's own defaults; with one, the window template's values
    // for whatever the file leaves out.
    EditorValues values = EditorDefaults();
    // An open that meets another program's save is tried again, so a file that exists is
    // never taken for a missing one.
    if (std::FILE* file = OpenWhenFree(editorState.settingsPath, L"rt")) {
        values = EditorValues{};
        ReadEditorSettingsFile(values, file);
        std::fclose(file);
    }
    ShowInControls(editorState.editorWindow, values);
    ApplyCoordinatesOnlyRule();
}

void AddToList(int id, const wchar_t* text)
{
    SendDlgItemMessageW(editorState.editorWindow, id, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(text));
}

bool InitEditorWindow()
{
    HWND window = editorState.editorWindow;
    if (!CreateSoftKeys(window, IDR_EDITOR_MENUBAR)) {
        return false;
    }
    SHINITDLGINFO fullScreen{};
    fullScreen.dwMask = SHIDIM_FLAGS;
    fullScreen.hDlg = window;
    fullScreen.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
    if (!SHInitDialog(&fullScreen)) {
        return false;
    }
    TakeOverBackKey(window);
    for (const auto& [control, text] : kControlTexts) {
        SetDlgItemTextW(window, control, LoadEditorText(text));
    }
    for (UINT text : kMapTypeTexts) {
        AddToList(IDC_MAP_TYPE, LoadEditorText(text));
    }
    for (const wchar_t* port : kPortNames) {
        AddToList(IDC_GPS_PORT, port);
    }
    LoadIntoControls();
    SetWindowTextW(window, LoadCaption(IDS_TITLE).text);
    return true;
}

// Each activation puts the keyboard in the port box, the caret after its text, so that
// typing goes on where the name ends and Back erases its last character.
void FocusPortBox()
{
    HWND portBox = GetDlgItem(editorState.editorWindow, IDC_GPS_PORT);
    if (portBox == nullptr) {
        return;
    }
    SetFocus(portBox);
    const int end = GetWindowTextLengthW(portBox);
    SendMessageW(portBox, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
}

bool SetItemText(HMENU popup, UINT command, UINT textId)
{
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_TYPE | MIIM_DATA;
    item.fType = MFT_STRING;
    item.dwItemData = 0;
    item.dwTypeData = const_cast<wchar_t*>(LoadEditorText(textId));
    return SetMenuItemInfoW(popup, command, FALSE, &item) != FALSE;
}

// The "Save" popup shows its items with the texts of the string table. Any other popup
// (the window menu) lacks the first command and is left alone.
void SetSaveMenuTexts(HMENU popup)
{
    if (SetItemText(popup, IDM_MAIN_CONFIG, IDS_MAIN_CONFIG)) {
        SetItemText(popup, IDM_SHORTCUT, IDS_SHORTCUT);
    }
}

BOOL HandleCommand(WORD command)
{
    switch (command) {
    case IDM_EXIT:
        EndDialog(editorState.editorWindow, 0);
        return TRUE;
    case IDC_COORDINATES_ONLY:
        ApplyCoordinatesOnlyRule();
        return TRUE;
    case IDM_MAIN_CONFIG:
        SaveConfiguration();
        return TRUE;
    case IDM_SHORTCUT:
        CreateShortcut();
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

EditorValues ReadControls(HWND window, std::size_t portCapacity)
{
    EditorValues values;
    std::vector<wchar_t> port(portCapacity, L'\0');
    GetDlgItemTextW(window, IDC_GPS_PORT, port.data(), static_cast<int>(port.size()));
    values.gpsPort = port.data();
    const LRESULT selection = SendDlgItemMessageW(window, IDC_MAP_TYPE, CB_GETCURSEL, 0, 0);
    values.mapTypeIndex = selection == CB_ERR ? -1 : static_cast<int>(selection);
    values.liteMap = IsChecked(window, IDC_LITE_MAP);
    values.bluetooth = IsChecked(window, IDC_BLUETOOTH);
    values.coordinatesOnly = IsChecked(window, IDC_COORDINATES_ONLY);
    values.verifyGpsData = IsChecked(window, IDC_VERIFY_GPS_DATA);
    return values;
}

INT_PTR CALLBACK EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    editorState.editorWindow = window;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            FocusPortBox();
        }
        return TRUE;
    case WM_CLOSE:
        EndDialog(window, 0);
        return TRUE;
    case WM_INITDIALOG:
        if (!InitEditorWindow()) {
            EndDialog(window, -1);
        }
        return TRUE;
    case WM_COMMAND:
        return HandleCommand(LOWORD(wParam));
    case WM_INITMENUPOPUP:
        SetSaveMenuTexts(reinterpret_cast<HMENU>(wParam));
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_TBACK) {
            SHSendBackToFocusWindow(message, wParam, lParam);
        }
        return TRUE;
    default:
        return FALSE;
    }
}
