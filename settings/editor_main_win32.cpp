// settings.exe: the entry, the single-instance test and the platform's layout choice.
#include <windows.h>

#include <algorithm>
#include <clocale>

#include "ce_dialog_class.h"
#include "ce_platform_type.h"
#include "common/sibling_path.h"
#include "resources/settings_ids.h"
#include "settings/editor.h"

EditorState editorState;

namespace {

constexpr wchar_t kSettingsFileName[] = L"settings.ini";
constexpr UINT kPlatformTypeCapacity = 128;

void CopyText(wchar_t* target, std::size_t capacity, const std::wstring& text)
{
    const std::size_t length = std::min(text.size(), capacity - 1);
    text.copy(target, length);
    target[length] = L'\0';
}

}  // namespace

std::wstring EditorModulePath()
{
    wchar_t path[kModulePathCapacity] = L"";
    GetModuleFileNameW(nullptr, path, kModulePathCapacity);
    return path;
}

bool DetectSmartphone()
{
    wchar_t type[kPlatformTypeCapacity] = L"";
    return CeSystemParametersInfoW(SPI_GETPLATFORMTYPE, kPlatformTypeCapacity, type, 0) &&
           lstrcmpiW(type, L"Smartphone") == 0;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    editorState.instance = instance;
    // One editor at a time: its windows are dialogs with the editor's title.
    if (HWND running = FindWindowW(kCeDialogClass, LoadCaption(IDS_TITLE).text)) {
        SetForegroundWindow(running);
        return 0;
    }
    // Both files are 8-bit text in the system's code page, as on the device.
    std::setlocale(LC_CTYPE, "");

    LoadEditorText(IDS_ERROR_CAPTION);
    CopyText(editorState.errorCaption, kCaptionCapacity, editorState.textBuffer);
    CopyText(editorState.settingsPath, kPathCapacity,
             SiblingPath(EditorModulePath(), kSettingsFileName));
    editorState.isSmartphone = DetectSmartphone();

    if (!CeRegisterDialogClass()) {
        return -1;
    }
    const UINT layout = editorState.isSmartphone ? IDD_EDITOR_SMARTPHONE : IDD_EDITOR_POCKETPC;
    return static_cast<int>(RunDialog(layout, nullptr, EditorDialogProc));
}
