// The six settings as the editor's controls hold them: the port box's text, the map type
// box's selection and four check boxes.
#include <windows.h>

#include <vector>

#include "resources/settings_ids.h"
#include "settings/editor.h"

namespace {

// Carries the settings between an EditorValues and a dialog's controls: ReadControls asks each
// control for its present state, ShowInControls sets the same controls from a value, and nothing
// is kept here between calls.
bool IsChecked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

void Check(HWND window, int id, bool on)
{
    CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

EditorValues ReadControls(HWND window, std::size_t portCapacity)
{
    EditorValues values;
    std::vector<wchar_t> port(portCapacity, L'\0');
    // A longer text is cut to portCapacity - 1 characters, so a capacity of 72 keeps 71; the
    // capacity must be at least 1, or there is no terminator to stop at.
    GetDlgItemTextW(window, IDC_GPS_PORT, port.data(), static_cast<int>(port.size()));
    values.gpsPort = port.data();
    const LRESULT selection = SendDlgItemMessageW(window, IDC_MAP_TYPE, CB_GETCURSEL, 0, 0);
    // With no map type selected the index is -1; otherwise it counts from 0 in list order.
    values.mapTypeIndex = selection == CB_ERR ? -1 : static_cast<int>(selection);
    values.liteMap = IsChecked(window, IDC_LITE_MAP);
    values.bluetooth = IsChecked(window, IDC_BLUETOOTH);
    values.coordinatesOnly = IsChecked(window, IDC_COORDINATES_ONLY);
    values.verifyGpsData = IsChecked(window, IDC_VERIFY_GPS_DATA);
    return values;
}

void ShowInControls(HWND window, const EditorValues& values)
{
    SetDlgItemTextW(window, IDC_GPS_PORT, values.gpsPort.c_str());
    // An index of -1 clears the selection, matching what ReadControls returns for none.
    SendDlgItemMessageW(window, IDC_MAP_TYPE, CB_SETCURSEL,
                        static_cast<WPARAM>(values.mapTypeIndex), 0);
    Check(window, IDC_LITE_MAP, values.liteMap);
    Check(window, IDC_BLUETOOTH, values.bluetooth);
    Check(window, IDC_COORDINATES_ONLY, values.coordinatesOnly);
    Check(window, IDC_VERIFY_GPS_DATA, values.verifyGpsData);
}
