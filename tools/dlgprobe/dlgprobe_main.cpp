// dlgprobe HWND: the geometry of a dialog of another program, one record per line, fields
// separated by tabs:
//
//   window  style  exstyle  left  top  width  height  client-width  client-height
//   control id  class  style  left  top  width  height      (one per child, in z order)
//
// Styles in hex, window rectangles in screen pixels, control rectangles in pixels of the
// dialog's client area. Exit code 1 when there is no such window, 2 for bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "../utf8_stdout.h"

namespace {

std::wstring Hex(LONG_PTR value)
{
    wchar_t text[24];
    std::swprintf(text, 24, L"0x%llx", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
    return text;
}

std::wstring Numbers(std::initializer_list<LONG> values)
{
    std::wstring text;
    for (LONG value : values) {
        text += L'\t' + std::to_wstring(value);
    }
    return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM parentValue)
{
    HWND parent = reinterpret_cast<HWND>(parentValue);
    if (GetParent(control) != parent) {
        return TRUE;  // controls of controls, such as a combo box's edit field
    }
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    wchar_t className[256] = L"";
    GetClassNameW(control, className, 256);
    WriteUtf8Line(L"control\t" + std::to_wstring(GetDlgCtrlID(control)) + L'\t' + className +
                  L'\t' + Hex(GetWindowLongPtrW(control, GWL_STYLE)) +
                  Numbers({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}));
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputws(L"usage: dlgprobe HWND\n", stderr);
        return 2;
    }
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[1], nullptr, 0)));
    if (!IsWindow(window)) {
        return 1;
    }
    RECT frame{};
    RECT client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    WriteUtf8Line(L"window\t" + Hex(GetWindowLongPtrW(window, GWL_STYLE)) + L'\t' +
                  Hex(GetWindowLongPtrW(window, GWL_EXSTYLE)) +
                  Numbers({frame.left, frame.top, frame.right - frame.left,
                           frame.bottom - frame.top, client.right, client.bottom}));
    EnumChildWindows(window, PrintControl, reinterpret_cast<LPARAM>(window));
    return 0;
}
