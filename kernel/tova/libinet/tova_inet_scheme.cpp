// Network: URL scheme table.
#include "tova/libinet/tova_inet_scheme.h"

#include <cstring>

// Keeps a fixed table of schemes: zeroing it empties it, registering appends a name and returns
// its index, and finding scans for an exact name.
void URLSchemeTable_Initialize(TURLSchemeTable* table)
{
    std::memset(table, 0, sizeof(*table));
}

int32_t URLSchemeInfo_Register(TURLSchemeTable* table, const char* name, int32_t property)
{
    const size_t length = std::strlen(name);
    if (table->fCount >= kURLSchemeTable_Capacity || length >= kURLSchemeName_Capacity)
        return -1;
    TURLSchemeInfo& info = table->fSchemes[table->fCount];
    std::memcpy(info.fName, name, length + 1);
    info.fProperty = property;
    return table->fCount++;
}

int32_t URLSchemeInfo_Find(const TURLSchemeTable* table, const char* name)
{
    // The scan runs upwards, so a name registered twice gives its first index.
    for (int32_t i = 0; i < table->fCount; ++i) {
        if (std::strcmp(table->fSchemes[i].fName, name) == 0)
            return i;
    }
    return -1;
}
