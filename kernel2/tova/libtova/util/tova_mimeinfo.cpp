// Second-line network services: the least form of the MIME registry's lookup.
#include "tova/libtova/util/tova_mimeinfo.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// A linear scan turns a type name into its index in the registry, and that index then selects the
// type's flag word.
int32_t MIMEInfo_IDFindByX(const TMIMERegistry* registry, const char* name, int32_t length, int32_t mode)
{
    if (!registry || mode != TOVA_MIMEINFO_BY_TYPE)
        return -1;
    for (int32_t id = 0; id < registry->fCount; ++id)
        if (tova_ss_iequal_ss(name, length, registry->fTypes[id], tova_strlen(registry->fTypes[id])))
            return id;
    return -1;
}

uint32_t MIMEInfo_IDFlags(const TMIMERegistry* registry, int32_t id, uint32_t mask)
{
    // The -1 of a failed search may be passed straight in: it gives 0, as does a registry without
    // flag words.
    if (!registry || !registry->fFlags || id < 0 || id >= registry->fCount)
        return 0;
    return registry->fFlags[id] & mask;
}

}  // namespace tova2
