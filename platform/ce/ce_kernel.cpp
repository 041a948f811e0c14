/*
 * Narrows a wide export name into a zeroed stack buffer for GetProcAddress.
 */
#include "ce_kernel.h"

#include <array>

FARPROC GetProcAddressW(HMODULE module, const wchar_t* name)
{
    if (IS_INTRESOURCE(name)) {
        return GetProcAddress(module, reinterpret_cast<LPCSTR>(name));
    }
    std::array<char, 256> narrow{};
    for (std::size_t i = 0; name[i] != L'\0'; ++i) {
        // The last element stays zero as terminator: 255 characters fit, a 256th fails.
        if (i + 1 >= narrow.size() || name[i] > 0x7F) {
            return nullptr;
        }
        narrow[i] = static_cast<char>(name[i]);
    }
    return GetProcAddress(module, narrow.data());
}
