// The dialog class "Dialog" of the handheld platform.
#include "ce_dialog_class.h"

BOOL CeRegisterDialogClass()
{
    WNDCLASSW windowClass{};
    // A process-wide class, so dialogs of any module of the program can use it.
    windowClass.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kCeDialogClass;
    if (RegisterClassW(&windowClass) != 0) {
        return TRUE;
    }
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
