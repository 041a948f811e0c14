// BTHUTIL.dll: the radio mode of the Microsoft Bluetooth stack, kept in the registry so
// that it survives between runs like a real radio's. A radio that was never switched is
// off. The mode can be set by hand with `reg add HKCU\Software\Gondrel\Bluetooth /v Mode
// /t REG_DWORD /d 1 /f`.
#include "platform/bthutil/bthutil.h"
#include "platform/bthutil/radio_store.h"

namespace {

constexpr DWORD kPowerOff = 0;
constexpr DWORD kHighestMode = 2;  // discoverable

}  // namespace

extern "C" int WINAPI BthGetMode(DWORD* mode)
{
    if (mode == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, kRadioModeKey, 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
        *mode = kPowerOff;
        return ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    status = RegQueryValueExW(key, kRadioModeValue, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                              &size);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) {
        *mode = kPowerOff;
        return ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // A value of another type is a broken store: fail and write nothing.
    if (type != REG_DWORD || size != sizeof value) {
        return ERROR_INVALID_DATA;
    }
    *mode = value;
    return ERROR_SUCCESS;
}

extern "C" int WINAPI BthSetMode(DWORD mode)
{
    if (mode > kHighestMode) {
        return ERROR_INVALID_PARAMETER;
    }
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kRadioModeKey, 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    status = RegSetValueExW(key, kRadioModeValue, 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
    return status;
}
