// The version record that the sound modules fill from their own version:
// the file version as text, the file description, and both joined.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {
struct ModuleVersionRecord {
    uint32_t size;  // 772
    char version[256];
    char description[256];
    char joined[256];
};
}
static_assert(sizeof(ModuleVersionRecord) == 772);

// 0, or -3 for a missing record or another size word.
inline int32_t FillModuleVersion(ModuleVersionRecord* record, const int (&version)[4], const char* description)
{
    if (!record || record->size != sizeof(ModuleVersionRecord))
        return -3;
    std::snprintf(record->version, sizeof record->version, "%d.%d.%d.%d", version[0], version[1], version[2],
                  version[3]);
    std::snprintf(record->description, sizeof record->description, "%s", description);
    std::snprintf(record->joined, sizeof record->joined, "%.200s %.50s", record->description, record->version);
    return 0;
}
