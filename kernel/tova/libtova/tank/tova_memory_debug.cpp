// Memory diagnostics: category texts, memory maps and statistics of every tank.
#include "tova/libtova/tank/tova_memory_debug.h"

#include "tova/libtova/tank/tova_tank_internal.h"

namespace {

constexpr const char* cTova_CategoryNames[] = {
    "[anonymous]", "[Memory Heap Header]", "[Master Pointer Block]", "[TMemNode]", "[TPtrMemNode]", "[TBag]",
    "[TSpecList]", "[TOpaqueList]", "[TSpecArray]", "[TOpaqueArray]", "[TLinearArray]", "[TFastVarBag]",
    "[TVarBag]", "[TTree]", "[TString]", "[TFixedString]", "[TURLString]", "[TContent]", "[TContentSpec]",
    "[TContentCoreSpec]", "[THTTPChannel]", "[TFilepChannel]", "[TDatapChannel]", "[TContentSpec.fContent]",
    "[TRegion]", "[TPixelMap]", "[THTTPStream]", "[THTTPStream DNS Cache]", "[THTTPStream Auth Cache]",
    "[HTTP Cache]", "[HTTP Received Header]", "[HTTP Cookies]", "[THTTPCredentialTemp]", "[SSL]", "[ASN.1]",
    "[PKCS]", "[GIF]", "[PNG]", "[MNG]", "[JPEG]", "[BMP]", "[ICO]", "[TBrowser]", "[TCSSDict]", "[TDOMBind]",
    "[TBrowserHistory]", "[TPageDepot]", "[TDocTree]", "[TPageLayout]", "[TElementStyle]", "[THTMLBoxTree]",
    "[TPageEditor]", "[TIDE Wnd]", "[TIDE Graphics]", "[TIDE Event]", "[TIDE Timer]", "[TIDE Cursor]",
    "[TIDE ListCompo]", "[JS]", "[TJSString]", "[TJSListContainer]", "[RegExp]", "[NSPlugin Browser]",
    "[NSPlugin Plugin]", "[Debug]",
};
static_assert(sizeof(cTova_CategoryNames) / sizeof(cTova_CategoryNames[0]) == 65, "ids 1 to 65");

constexpr int32_t kNamesCapacity = 127;
char gTova_CategoryText[kNamesCapacity + 1];

TMemMapEntry& Map(TTank* tank, int32_t index) { return tank->fHeapMap[index]; }

uintptr_t Addr(const void* p) { return uintptr_t(p); }

// True when the fragment at block offset `offset` is in use.
bool FragmentInUse(TTank* tank, int32_t index, int32_t offset)
{
    const TMemMapEntry& e = Map(tank, index);
    if (e.uAllocFrag.fNextUnused >= 0 && offset >= e.uAllocFrag.fNextUnused)
        return false;
    uint8_t* addr = TTank_BlockAddress(tank, index);
    int32_t guard = TOVA_MEMORY_BSIZE / 16 + 1;
    for (int32_t free_frag_off = e.uAllocFrag.fFreeList; free_frag_off >= 0 && guard-- > 0;) {
        TOVA_ASSERT(((TMemFragList*)(addr + free_frag_off))->fFragType == TOVA_MEMORY_FRAGTYPE_FREE);
        if (free_frag_off == offset)
            return false;
        free_frag_off = ((TMemFragList*)(addr + free_frag_off))->fNext;
    }
    return true;
}

int32_t StrnLen(const uint8_t* text, int32_t limit)
{
    int32_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

void DumpFragments(TTank* tank, int32_t index, bool contents)
{
    const int32_t fragSize = 1 << Map(tank, index).uAllocFrag.fType;
    uint8_t* addr = TTank_BlockAddress(tank, index);
    for (int32_t offset = 0; offset < TOVA_MEMORY_BSIZE; offset += fragSize) {
        if (!FragmentInUse(tank, index, offset))
            continue;
        uint8_t* frag = addr + offset;
        const TMemFragSpec* spec = reinterpret_cast<const TMemFragSpec*>(frag);
        tovaDebugPrintfWPeer("   -0x%08" PRIXPTR "--0x%08" PRIXPTR ": ", Addr(frag), Addr(frag + fragSize - 1));
        const char* names = tova_std_memory_debug_category_names(spec->fFrom);
        const uint8_t* body = frag + TOVA_MEMORY_HEADER;
        const int32_t usable = fragSize - TOVA_MEMORY_HEADER;
        if (contents && (spec->fFrom & 0xFF) == TOVA_MEMFROM_TSTRING) {
            tovaDebugPrintfPeer("%s \"%.*s\"\n", names, int(StrnLen(body, usable)), body);
        } else if (contents && (spec->fFrom & 0xFF) == TOVA_MEMFROM_TFIXEDSTRING && usable > 16) {
            int32_t refcount;
            memcpy(&refcount, body + 8, sizeof refcount);
            tovaDebugPrintfPeer("%s (refcount %d) \"%.*s\"\n", names, refcount, int(StrnLen(body + 16, usable - 16)),
                                body + 16);
        } else {
            tovaDebugPrintfPeer("%s\n", names);
        }
    }
}

void DumpTank(TTank* tank, bool detail, bool contents)
{
    tovaDebugPrintfPeer("*** Memory Map ***\n");
    const int32_t total = TTank_TotalBlocks(tank);
    for (int32_t i = 0; i < total;) {
        TMemMapEntry& e = Map(tank, i);
        uint8_t* addr = TTank_BlockAddress(tank, i);
        int32_t type = e.uAllocBlock.fType;
        if (type < 0) {
            int32_t n = e.uFree.fSize;
            tovaDebugPrintfPeer(" 0x%08" PRIXPTR "--(%dK)--0x%08" PRIXPTR ": FREE\n", Addr(addr), n,
                                Addr(addr + intptr_t(n) * TOVA_MEMORY_BSIZE - 1));
            i += n > 0 ? n : 1;
        } else if (type == 0) {
            int32_t n = e.uAllocBlock.fSize;
            tovaDebugPrintfPeer("#0x%08" PRIXPTR "--(%dK)--0x%08" PRIXPTR ": LOCK=%d %s\n", Addr(addr), n,
                                Addr(addr + intptr_t(n) * TOVA_MEMORY_BSIZE - 1), e.uAllocBlock.fLockCount,
                                tova_std_memory_debug_category_names(e.uAllocBlock.fFrom));
            i += n > 0 ? n : 1;
        } else {
            int32_t fragSize = 1 << type;
            int32_t perBlock = TOVA_MEMORY_BSIZE / fragSize;
            tovaDebugPrintfPeer("*0x%08" PRIXPTR "--(%dK)--0x%08" PRIXPTR ": FRAG=%d USED=%d/%d\n", Addr(addr), 1,
                                Addr(addr + TOVA_MEMORY_BSIZE - 1), fragSize, perBlock - e.uAllocFrag.fFree, perBlock);
            if (detail)
                DumpFragments(tank, i, contents);
            ++i;
        }
    }
    tovaDebugPrintfPeer("******************\n");
}

void DumpAll(bool detail, bool contents)
{
    TTank* main_tank = Tank_Main();
    if (!main_tank)
        return;
    TTank* tank = main_tank;
    do {
        DumpTank(tank, detail, contents);
        tank = tank->fNext;
    } while (tank != main_tank);
}

struct TStatRow {
    uint32_t fFrom;
    int32_t fCount;
    int32_t fBytes;
};
constexpr int32_t kStatRows = 256;
TStatRow gTova_StatRows[kStatRows];

void StatAdd(int32_t* rows, uint32_t from, int32_t bytes)
{
    gTova_StatRows[0].fCount++;
    gTova_StatRows[0].fBytes += bytes;
    for (int32_t r = 1; r < *rows; ++r) {
        if (gTova_StatRows[r].fFrom == from) {
            gTova_StatRows[r].fCount++;
            gTova_StatRows[r].fBytes += bytes;
            return;
        }
    }
    if (*rows < kStatRows) {
        gTova_StatRows[*rows] = TStatRow{from, 1, bytes};
        ++*rows;
    }
}

}  // namespace

const char* tova_std_memory_debug_category_name(uint32_t id, int32_t* out_length)
{
    const char* name = id >= 1 && id <= 65 ? cTova_CategoryNames[id - 1] : "[]";
    if (out_length)
        *out_length = int32_t(strlen(name));
    return name;
}

const char* tova_std_memory_debug_category_names(uint32_t word)
{
    int32_t length = 0;
    gTova_CategoryText[0] = '\0';
    for (int32_t i = 0; i < 4 && word != 0; ++i, word >>= 8) {
        int32_t nameLength = 0;
        const char* name = tova_std_memory_debug_category_name(word & 0xFF, &nameLength);
        if (length + nameLength > kNamesCapacity)
            break;
        memcpy(gTova_CategoryText + length, name, size_t(nameLength) + 1);
        length += nameLength;
    }
    return gTova_CategoryText;
}

tova_bool tova_std_memory_debug_has_category(uint32_t word, uint32_t id)
{
    for (int32_t i = 0; i < 4; ++i, word >>= 8)
        if ((word & 0xFF) == id)
            return tova_true;
    return tova_false;
}

uint32_t tova_std_memory_debug_from(const void* block)
{
    TTank* tank = Tank_Find(block);
    TOVA_ASSERT(tank);
    TTankBlock b;
    if (!tank || !Tank_Describe(tank, block, &b))
        return 0;
    return TTankBlock_From(b);
}

void tova_std_memory_debug_set_from(const void* block, uint32_t word)
{
    TTank* tank = Tank_Find(block);
    TOVA_ASSERT(tank);
    TTankBlock b;
    if (!tank || !Tank_Describe(tank, block, &b))
        return;
    TTankBlock_From(b) = word;
}

void tova_std_memory_debug_dump_map(tova_bool detail) { DumpAll(detail != 0, false); }

void tova_std_memory_debug_dump_contents(tova_bool detail) { DumpAll(detail != 0, true); }

void tova_std_memory_debug_dump_statistics()
{
    TTank* main_tank = Tank_Main();
    if (!main_tank)
        return;
    int32_t rows = 1;
    gTova_StatRows[0] = TStatRow{0, 0, 0};
    TTank* tank = main_tank;
    do {
        const int32_t total = TTank_TotalBlocks(tank);
        for (int32_t i = 0; i < total;) {
            TMemMapEntry& e = Map(tank, i);
            int32_t type = e.uAllocBlock.fType;
            if (type < 0) {
                i += e.uFree.fSize > 0 ? e.uFree.fSize : 1;
            } else if (type == 0) {
                StatAdd(&rows, e.uAllocBlock.fFrom, e.uAllocBlock.fSize * TOVA_MEMORY_BSIZE);
                i += e.uAllocBlock.fSize > 0 ? e.uAllocBlock.fSize : 1;
            } else {
                const int32_t fragSize = 1 << type;
                uint8_t* addr = TTank_BlockAddress(tank, i);
                for (int32_t offset = 0; offset < TOVA_MEMORY_BSIZE; offset += fragSize)
                    if (FragmentInUse(tank, i, offset))
                        StatAdd(&rows, reinterpret_cast<TMemFragSpec*>(addr + offset)->fFrom, fragSize);
                ++i;
            }
        }
        tank = tank->fNext;
    } while (tank != main_tank);
    for (int32_t r = 1; r < rows; ++r) {
        int32_t best = r;
        for (int32_t s = r + 1; s < rows; ++s)
            if (gTova_StatRows[s].fBytes > gTova_StatRows[best].fBytes)
                best = s;
        TStatRow swap = gTova_StatRows[r];
        gTova_StatRows[r] = gTova_StatRows[best];
        gTova_StatRows[best] = swap;
    }
    for (int32_t r = rows - 1; r >= 1; --r)
        tovaDebugPrintfPeer("size = %8d, num = %4d, from = %s\n", gTova_StatRows[r].fBytes, gTova_StatRows[r].fCount,
                            tova_std_memory_debug_category_names(gTova_StatRows[r].fFrom));
    tovaDebugPrintfPeer("size = %8d, num = %4d, TOTAL\n", gTova_StatRows[0].fBytes, gTova_StatRows[0].fCount);
}

int32_t tova_std_memory_free_bytes(int32_t* out_largest)
{
    int32_t bytes = 0;
    int32_t largest = 0;
    TTank* main_tank = Tank_Main();
    if (main_tank) {
        TTank* tank = main_tank;
        do {
            for (int32_t f = tank->fHeapMap[-1].uFree.fNext; f >= 0; f = Map(tank, f).uFree.fNext) {
                bytes += Map(tank, f).uFree.fSize * TOVA_MEMORY_BSIZE;
                if (Map(tank, f).uFree.fSize > largest)
                    largest = Map(tank, f).uFree.fSize;
            }
            for (int32_t k = TOVA_MEMORY_FRAG_MIN_LOG2; k <= TOVA_MEMORY_FRAG_MAX_LOG2; ++k)
                if (tank->fFragBlocks[k] >= 0)
                    bytes += Map(tank, tank->fFragBlocks[k]).uAllocFrag.fFree * ((1 << k) - TOVA_MEMORY_HEADER);
            tank = tank->fNext;
        } while (tank != main_tank);
    }
    if (out_largest)
        *out_largest = largest;
    return bytes;
}

TTank* tova_tank_memory_debug_memory_to_tank(const void* in_addr)
{
    TTank* tank = Tank_Find(in_addr);
    if (!tank)
        tovaDebugPrintfPeer("tova_tank_memory_debug_memory_to_tank: in_addr = 0x%" PRIxPTR ": invalid tank = 0x%x\n",
                            Addr(in_addr), 0u);
    return tank;
}

tova_bool tova_std_memory_debug_tank_index(TTank* tank, int32_t* out_tanknum, int32_t* out_alltanknum)
{
    TOVA_ASSERT(out_tanknum);
    TOVA_ASSERT(out_alltanknum);
    TTank* main_tank = Tank_Main();
    if (!out_tanknum || !out_alltanknum || !main_tank)
        return tova_false;
    bool found = false;
    int32_t count = 0;
    TTank* t = main_tank;
    do {
        if (t == tank) {
            TOVA_ASSERT(!found);
            found = true;
            *out_tanknum = count;
        }
        ++count;
        t = t->fNext;
    } while (t != main_tank);
    *out_alltanknum = count;
    return found ? tova_true : tova_false;
}
