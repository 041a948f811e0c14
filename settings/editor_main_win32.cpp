// settings.exe: the entry, the single-instance test and the platform's layout choice.
#include <windows.h>

#include <algorithm>
#include <clocale>

#include "ce_dialog_class.h"
#include "ce_platform_type.h"
#include "common/sibling_path.h"
#include "resources/settings_ids.h"
#include "settings/editor_state.h"
#include "settings/editor_window.h"

EditorState editorState;

namespace {

constexpr wchar_t kSettingsFileName[] = L"settings.ini";
constexpr std::size_t kModulePathCapacity = 260;
constexpr UINT kPlatformTypeCapacity = 128;
// Owned by the running editor from before its window exists until it ends, so that a copy
// started at the same moment, which finds no window yet, still knows it is the second.
constexpr wchar_t kRunningEditorMutex[] = L"Gondrel.SettingsEditor.Running";
// How long a second copy waits for the first one's window, looking every few milliseconds.
constexpr DWORD kFirstWindowWaitMs = 10000;
constexpr DWORD kFirstWindowLookMs = 25;

void CopyText(wchar_t* target, std::size_t capacity, const std::wstring& text)
{
    const std::size_t length = std::min(text.size(), capacity - 1);
    text.copy(target, length);
    target[length] = L'\0';
}

// Whether another copy of the editor runs: then its window is brought to the front, once
// it has one. A copy that ends before showing one (the mutex comes free) leaves this
// process to be the editor; `running` is the mutex, owned by this process when false.
bool AnotherEditorRuns(HANDLE running)
{
    for (DWORD waited = 0; waited < kFirstWindowWaitMs; waited += kFirstWindowLookMs) {
        if (HWND window = FindWindowW(kCeDialogClass, LoadCaption(IDS_TITLE).text)) {
            SetForegroundWindow(window);
            return true;
        }
        const DWORD taken = WaitForSingleObject(running, kFirstWindowLookMs);
        if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
            return false;
        }
    }
    return true;  // one that is stuck before its window still counts: one editor at a time
}

bool DetectSmartphone()
{
    wchar_t type[kPlatformTypeCapacity] = L"";
    return CeSystemParametersInfoW(SPI_GETPLATFORMTYPE, kPlatformTypeCapacity, type, 0) &&
           lstrcmpiW(type, L"Smartphone") == 0;
}

}  // namespace

std::wstring EditorModulePath()
{
    wchar_t path[kModulePathCapacity] = L"";
    GetModuleFileNameW(nullptr, path, kModulePathCapacity);
    return path;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    editorState.instance = instance;
    // One editor at a time: the first to create the mutex owns it; the others look for its
    // window, a dialog with the editor's title.
    HANDLE running = CreateMutexW(nullptr, TRUE, kRunningEditorMutex);
    if (running == nullptr) {
        return -1;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS && AnotherEditorRuns(running)) {
        CloseHandle(running);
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
    const int result = static_cast<int>(RunDialog(layout, nullptr, EditorDialogProc));
    ReleaseMutex(running);
    CloseHandle(running);
    return result;
}
