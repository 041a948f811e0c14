/*
 * Expands gondrel_ids.inc into a static table, so the returned span stays valid.
 */
#include "gondrel_ids.h"
#include "id_lists.h"

std::span<const NamedNumber> GondrelIds()
{
    static constexpr NamedNumber kIds[] = {
#include "gondrel_ids.inc"
    };
    return kIds;
}
