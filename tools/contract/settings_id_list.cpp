/*
 * Tabulates the settings header's ids in static storage that outlives the call.
 */
#include "id_lists.h"
#include "settings_ids.h"

std::span<const NamedNumber> SettingsIds()
{
    static constexpr NamedNumber kIds[] = {
#include "settings_ids.inc"
    };
    return kIds;
}
