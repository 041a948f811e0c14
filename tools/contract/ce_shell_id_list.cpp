#include "id_lists.h"

// The Win32 value that the menu bar's message builds on; this program is built without
// the Win32 headers.
#define WM_USER 0x0400

#include "ce_menubar_ids.h"

std::span<const NamedNumber> CeShellIds()
{
    static constexpr NamedNumber kIds[] = {
#include "ce_menubar_ids.inc"
    };
    return kIds;
}
