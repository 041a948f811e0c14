// The platform type answer behind SPI_GETPLATFORMTYPE, and the screen that goes with it.
#include "ce_platform_type.h"

#include <cwchar>

namespace {

constexpr wchar_t kPlatformVariable[] = L"GONDREL_PLATFORM";
constexpr wchar_t kPocketPc[] = L"PocketPC";
constexpr DWORD kTypeCapacity = 128;

// The configured type, or "PocketPC" when the variable is unset, empty or too long to be
// a type at all.
void PlatformType(wchar_t (&type)[kTypeCapacity])
{
    const DWORD length = GetEnvironmentVariableW(kPlatformVariable, type, kTypeCapacity);
    if (length == 0 || length >= kTypeCapacity) {
        std::wcscpy(type, kPocketPc);
    }
}

}  // namespace

BOOL CeSystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni)
{
    if (action != SPI_GETPLATFORMTYPE) {
        return SystemParametersInfoW(action, param, data, winIni);
    }
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    wchar_t type[kTypeCapacity];
    PlatformType(type);
    if (std::wcslen(type) + 1 > param) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wcscpy(static_cast<wchar_t*>(data), type);
    return TRUE;
}

SIZE CeScreenSize()
{
    wchar_t type[kTypeCapacity];
    PlatformType(type);
    if (lstrcmpiW(type, L"Smartphone") == 0) {
        return SIZE{176, 220};
    }
    return SIZE{240, 320};
}
