// probe.exe: a window with one control of each kind the window driver handles, so that the
// driver's own test can check every command against known answers. Everything the probe
// hears is shown in its event line, and it ends with exit code 7 so the code's way back to
// the test is checked too.
#include <windows.h>

#include <string>

namespace {

enum : int {
    kEdit = 201,
    kCheck = 202,
    kCombo = 203,
    kAskButton = 204,
    kEventLine = 205,
    kPicture = 206,
    kPictureHandle = 207,
    kMenuOpen = 301,
    kMenuDisabled = 302,
    kMenuChecked = 303,
    kExitCode = 7,
};

constexpr wchar_t kClass[] = L"WindriverProbe";
// Milliseconds the probe spends in WM_CREATE before it makes its controls, as a slow program
// does: its window is listed by then, but neither complete nor shown.
constexpr wchar_t kCreateDelayVariable[] = L"PROBE_CREATE_DELAY_MS";

HINSTANCE probeInstance;

void ShowEvent(HWND window, const std::wstring& text)
{
    SetDlgItemTextW(window, kEventLine, text.c_str());
}

HWND AddControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int y)
{
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), probeInstance,
                           nullptr);
}

HMENU BuildMenu()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kMenuOpen, L"&Open");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING | MF_GRAYED, kMenuDisabled, L"Disabled");
    AppendMenuW(file, MF_STRING | MF_CHECKED, kMenuChecked, L"Checked");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    return bar;
}

void CreateControls(HWND window)
{
    AddControl(window, L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kEdit, 10);
    AddControl(window, L"BUTTON", L"Check me", BS_AUTOCHECKBOX, kCheck, 35);
    HWND combo = AddControl(window, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, kCombo, 60);
    SetWindowPos(combo, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
    for (const wchar_t* item : {L"Normal", L"Satellite", L"Grüße 40°"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    AddControl(window, L"BUTTON", L"Ask", BS_PUSHBUTTON, kAskButton, 85);
    EnableWindow(AddControl(window, L"BUTTON", L"Never", BS_PUSHBUTTON, 0, 85), FALSE);
    AddControl(window, L"STATIC", L"started", SS_LEFT, kEventLine, 110);
    HWND picture = AddControl(window, L"STATIC", L"", SS_BITMAP, kPicture, 135);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    wchar_t handleText[32];
    wsprintfW(handleText, L"0x%Ix", reinterpret_cast<ULONG_PTR>(bitmap));
    AddControl(window, L"STATIC", handleText, SS_LEFT, kPictureHandle, 160);
}

void OnCommand(HWND window, int id, int code)
{
    if (id == kAskButton && code == BN_CLICKED) {
        // A modal box on the window's own thread, as the programs under test open theirs.
        int answer = MessageBoxW(nullptr, L"Grüße, 40° Nord?\nSecond line", L"Probe question",
                                 MB_YESNO | MB_ICONQUESTION);
        ShowEvent(window, answer == IDYES  ? L"answer yes"
                          : answer == IDNO ? L"answer no"
                                           : L"answer ?");
        return;
    }
    if (id == kEdit && code == EN_CHANGE) {
        wchar_t text[128] = {};
        GetDlgItemTextW(window, kEdit, text, 128);
        ShowEvent(window, std::wstring(L"edit ") + text);
        return;
    }
    ShowEvent(window, L"command " + std::to_wstring(id) + L" " + std::to_wstring(code));
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        wchar_t delay[16] = {};
        if (GetEnvironmentVariableW(kCreateDelayVariable, delay, 16) > 0) {
            Sleep(static_cast<DWORD>(_wtoi(delay)));
        }
        CreateControls(window);
        return 0;
    }
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(kExitCode);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    probeInstance = instance;
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    if (!RegisterClassW(&wc)) {
        return 1;
    }
    // The caption comes from the command line, so that tests can tell probes apart.
    std::wstring caption = commandLine != nullptr && *commandLine ? commandLine : L"Probe";
    if (caption.size() >= 2 && caption.front() == L'"' && caption.back() == L'"') {
        caption = caption.substr(1, caption.size() - 2);
    }
    HWND window = CreateWindowExW(0, kClass, caption.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 240, 240,
                                  nullptr, BuildMenu(), instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
