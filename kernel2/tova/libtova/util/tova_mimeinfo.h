// Second-line network services: the least form of the MIME registry's lookup.
//
// The network subsystem's registry is not built yet; this gives its lookup
// with the simplest working behaviour: a registry is a list of type names
// whose ids are their places in the list.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TMIMERegistry {
    const char* const* fTypes;
    int32_t fCount;
    const uint32_t* fFlags;  // one word per type, nil when no type has flags
};

enum : int32_t {
    TOVA_MIMEINFO_BY_TYPE = 0,
    TOVA_MIMEINFO_BY_EXTENSION = 1,
};

// The id of a type name (ASCII case ignored) with TOVA_MIMEINFO_BY_TYPE; a
// negative value when it is not registered (and for every extension here).
int32_t MIMEInfo_IDFindByX(const TMIMERegistry* registry, const char* name, int32_t length, int32_t mode);
// The type's flags masked; 0 for a type the registry does not know.
uint32_t MIMEInfo_IDFlags(const TMIMERegistry* registry, int32_t id, uint32_t mask);

}  // namespace tova2
