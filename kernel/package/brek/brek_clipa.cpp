// Snippet cards as the host holds them.
#include "package/brek/brek_clipa.h"

#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

namespace {

// Supplies the card module with one shared set of procedures over tank memory for the host's
// records, and picks a card's colour set from its version and Color-ID.
void* HostAllocate(int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    return tova_std_memory_alloc(size > 0 ? size : 1);
}

void HostFree(void* block) { tova_std_memory_free(block); }

}  // namespace

TClipaProcs* ClipaHost_Procs()
{
    static TClipaProcs procs{HostAllocate, HostFree, nullptr};
    return &procs;
}

TClipaRecord* ClipaHost_NewRecord() { return ClipaRecord_New(ClipaHost_Procs()); }

int32_t ClipaCard_Colour(const char* version, const char* colourId)
{
    if (!version || std::strncmp(version, "1.0", 3) == 0)
        return 1;
    // Version "1.1" with Color-ID "7" gives set 7; "12", an empty id or a missing one gives set 1.
    if (!colourId || std::strlen(colourId) != 1 || colourId[0] < '0' || colourId[0] > '9')
        return 1;
    return colourId[0] - '0';
}

int32_t ClipaViewer_Colour(const TClipaRecord* record)
{
    TClipaText version, colour;
    if (ClipaRecord_GetField(record, &version, kClipaField_Version) != 0)
        return 1;
    if (ClipaRecord_GetField(record, &colour, kClipaField_ColorID) != 0)
        colour.fText = nullptr;
    return ClipaCard_Colour(version.fText, colour.fText);
}
