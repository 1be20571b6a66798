// Memory tank: tanks of 1 KB blocks, block runs, fragments, sub-tanks and fixed memory.
//
// Fixed memory and fragment blocks are taken from the top of the free space
// and relocatable runs from the bottom, so that compaction (tova_handle.cpp)
// can slide the relocatable runs down into one free area. Every public
// operation holds the memory mutex; the new handlers run with it released and
// may call back into the tank.
#include <new>

#include "tova/libtova/tank/tova_tank_internal.h"

TTankGlobals gTank;
TTankKeptGlobals gTankKept;
extern "C" {
uint32_t gTova_MemoryFrom;
int32_t gTova_TotalBytes;
int32_t gTova_MemoryLocateCount;
}

namespace {

TMemMapEntry& Map(TTank* tank, int32_t index) { return tank->fHeapMap[index]; }
TMemMapEntry& Sentinel(TTank* tank) { return tank->fHeapMap[-1]; }
// A free-list neighbour: a run head, or the sentinel past either end.
TMemMapEntry& Neighbour(TTank* tank, int32_t index) { return index >= 0 ? Map(tank, index) : Sentinel(tank); }

// ---- Free-run list (sorted by block index; the sentinel holds both ends) ------------------
// A free run headed at `head` became `blocks` long, or was listed so. The
// longest run of a word is a bound from above: a run that gets shorter or
// leaves the list lowers nothing, and the first-fit search sets a word's
// bound right when it finds no run there that is long enough.
void RunMax_Raise(TTankIndex& index, int32_t head, int32_t blocks)
{
    int16_t& bound = index.fRunMaxInWord[head >> 6];
    if (blocks > bound)
        bound = int16_t(blocks);
}

// Gives the listed free run `head` a new length.
void FreeRun_Resize(TTank* tank, int32_t head, int32_t blocks)
{
    Map(tank, head).uFree.fSize = int16_t(blocks);
    RunMax_Raise(Tank_Index(tank), head, blocks);
}

// The first head of word `w` (from the top or from the bottom) whose run has
// at least `n` blocks, -1 when none; then the word's bound is made exact.
template <bool kFromTop>
int32_t FreeRun_FitInWord(TTank* tank, TTankIndex& index, int32_t w, int32_t n)
{
    int32_t longest = 0;
    for (uint64_t heads = index.fFreeRuns.Word(w); heads;) {
        const int32_t bit = kFromTop ? 63 - __builtin_clzll(heads) : __builtin_ctzll(heads);
        const int32_t f = w * 64 + bit;
        const int32_t size = Map(tank, f).uFree.fSize;
        if (size >= n)
            return f;
        longest = size > longest ? size : longest;
        heads &= ~(uint64_t(1) << bit);
    }
    index.fRunMaxInWord[w] = int16_t(longest);
    return -1;
}

// Eight word bounds compared with `n` at once: lane i (16 bits of the pair)
// is all ones when bound i is at least n.
struct TRunLanes {
    uint64_t fLow, fHigh;
};
inline TRunLanes RunMax_Lanes(const int16_t* bounds, int32_t n)
{
    typedef int16_t TEight __attribute__((vector_size(16)));
    TEight eight;
    memcpy(&eight, bounds, sizeof eight);
    const TEight fits = eight >= int16_t(n);
    TRunLanes lanes;
    memcpy(&lanes, &fits, sizeof lanes);
    return lanes;
}

// The lowest (or highest) free run of at least `n` blocks, -1 when none: the
// run a walk of the list from that end would stop at. Only the words whose
// bound is n or more are looked at, eight bounds at a time.
template <bool kFromTop>
int32_t FreeRun_FirstFitFrom(TTank* tank, int32_t n)
{
    TTankIndex& index = Tank_Index(tank);
    const int32_t chunks = (index.fFreeRuns.Words() + 7) / 8;
    for (int32_t c = kFromTop ? chunks - 1 : 0; c >= 0 && c < chunks; c += kFromTop ? -1 : 1) {
        TRunLanes lanes = RunMax_Lanes(&index.fRunMaxInWord[8 * c], n);
        while (lanes.fLow | lanes.fHigh) {
            int32_t lane;
            if (kFromTop) {
                lane = lanes.fHigh ? 4 + ((63 - __builtin_clzll(lanes.fHigh)) >> 4)
                                   : (63 - __builtin_clzll(lanes.fLow)) >> 4;
            } else {
                lane = lanes.fLow ? __builtin_ctzll(lanes.fLow) >> 4 : 4 + (__builtin_ctzll(lanes.fHigh) >> 4);
            }
            const int32_t f = FreeRun_FitInWord<kFromTop>(tank, index, 8 * c + lane, n);
            if (f >= 0)
                return f;
            (lane < 4 ? lanes.fLow : lanes.fHigh) &= ~(uint64_t(0xFFFF) << (16 * (lane & 3)));
        }
    }
    return -1;
}

int32_t FreeRun_FirstFit(TTank* tank, int32_t n, bool fromTop)
{
    return fromTop ? FreeRun_FirstFitFrom<true>(tank, n) : FreeRun_FirstFitFrom<false>(tank, n);
}

void FreeList_Unlink(TTank* tank, int32_t index)
{
    TMemMapEntry& e = Map(tank, index);
    int32_t prev = e.uFree.fPrev;
    int32_t next = e.uFree.fNext;
    Neighbour(tank, prev).uFree.fNext = next;
    Neighbour(tank, next).uFree.fPrev = prev;
    Tank_Index(tank).fFreeRuns.Clear(index);
}

// Links the free-run head `index` after `prev` (-1: first); its length is set.
void FreeList_InsertAfter(TTank* tank, int32_t prev, int32_t index)
{
    TMemMapEntry& e = Map(tank, index);
    int32_t next = Neighbour(tank, prev).uFree.fNext;
    e.uFree.fPrev = prev;
    e.uFree.fNext = next;
    Neighbour(tank, prev).uFree.fNext = index;
    Neighbour(tank, next).uFree.fPrev = index;
    TTankIndex& runs = Tank_Index(tank);
    runs.fFreeRuns.Set(index);
    RunMax_Raise(runs, index, e.uFree.fSize);
}

void MarkFree(TTank* tank, int32_t index, int32_t blocks)
{
    TMemMapEntry& e = Map(tank, index);
    e.uFree.fType = -1;
    e.uFree.fSize = int16_t(blocks);
    e.uFree.fScratch = 0;
    e.uFree.fUnused = 0;
}

void MarkRun(TTank* tank, int32_t index, int32_t blocks)
{
    TMemMapEntry& head = Map(tank, index);
    head.uAllocBlock.fType = 0;
    head.uAllocBlock.fSize = int16_t(blocks);
    head.uAllocBlock.fLockCount = 0;
    head.uAllocBlock.fMptr = 0;
    head.uAllocBlock.fFrom = TOVA_MEMFROM_ANONYMOUS;
    TMemMapEntry& tail = Map(tank, index + blocks - 1);
    tail.uAllocBlock.fType = 0;
    tail.uAllocBlock.fSize = int16_t(blocks);
}

// Takes the blocks [index, index + blocks) out of the free run that holds them.
bool CarveBlocks(TTank* tank, int32_t index, int32_t blocks)
{
    // The only run that can hold them is the last one starting at or below them.
    int32_t f = Tank_Index(tank).fFreeRuns.HighestBelow(index + 1);
    if (f < 0 || index + blocks > f + Map(tank, f).uFree.fSize)
        return false;
    int32_t end = f + Map(tank, f).uFree.fSize;
    int32_t tail = end - (index + blocks);
    if (index > f) {
        FreeRun_Resize(tank, f, index - f);
        if (tail > 0) {
            MarkFree(tank, index + blocks, tail);
            FreeList_InsertAfter(tank, f, index + blocks);
        }
    } else {
        int32_t prev = Map(tank, f).uFree.fPrev;
        FreeList_Unlink(tank, f);
        if (tail > 0) {
            MarkFree(tank, index + blocks, tail);
            FreeList_InsertAfter(tank, prev, index + blocks);
        }
    }
    MarkRun(tank, index, blocks);
    tank->fRemainingBlocks -= blocks;
    return true;
}

// ---- Fragments -------------------------------------------------------------------------
// The class list runs in descending block order: a block's predecessor is the
// lowest listed block above it.
void FragList_Link(TTank* tank, int32_t log2, int32_t index)
{
    TBlockBits& listed = Tank_Index(tank).fFragBlocks[log2];
    const int32_t prev = listed.LowestAbove(index);
    const int32_t cur = prev >= 0 ? Map(tank, prev).uAllocFrag.fNext : tank->fFragBlocks[log2];
    Map(tank, index).uAllocFrag.fNext = cur;
    if (prev >= 0)
        Map(tank, prev).uAllocFrag.fNext = index;
    else
        tank->fFragBlocks[log2] = index;
    listed.Set(index);
}

void FragList_Unlink(TTank* tank, int32_t log2, int32_t index)
{
    TBlockBits& listed = Tank_Index(tank).fFragBlocks[log2];
    if (!listed.Test(index))
        return;
    const int32_t prev = listed.LowestAbove(index);
    const int32_t next = Map(tank, index).uAllocFrag.fNext;
    if (prev >= 0)
        Map(tank, prev).uAllocFrag.fNext = next;
    else
        tank->fFragBlocks[log2] = next;
    listed.Clear(index);
}

// The fragment at `offset` of fragment block `b`, made ready and described
// (the class hint is the caller's).
[[gnu::always_inline]] inline uint8_t* Frag_Hand(TTank* tank, int32_t log2, int32_t b, TMemMapEntry& e, int32_t offset,
                                                 TTankBlock* out_block)
{
    uint8_t* frag_block = TTank_BlockAddress(tank, b);
    TMemFragSpec* spec = reinterpret_cast<TMemFragSpec*>(frag_block + offset);
    spec->fLockCount = 0;
    spec->fFrom = TOVA_MEMFROM_ANONYMOUS;
    out_block->fTank = tank;
    out_block->fIndex = b;
    out_block->fLog2 = log2;
    out_block->fEntry = &e;
    out_block->fSpec = spec;
    return frag_block + offset + TOVA_MEMORY_HEADER;
}

// A fresh fragment block for the class, its first fragment handed out. Out
// of line: one allocation in many needs a new block.
[[gnu::noinline]] uint8_t* AllocFragBlock(TTank* tank, int32_t log2, bool noCompaction, TTankBlock* out_block)
{
    int32_t index = Tank_AllocBlocks(tank, 1, true);
    if (index < 0 && !noCompaction) {
        Tank_CompactAll();
        index = Tank_AllocBlocks(tank, 1, true);
    }
    if (index < 0)
        return nullptr;
    TMemMapEntry& e = Map(tank, index);
    e.uAllocFrag.fType = int16_t(log2);
    e.uAllocFrag.fFree = int16_t((TOVA_MEMORY_BSIZE >> log2) - 1);
    e.uAllocFrag.fNextUnused = int16_t(1 << log2);
    e.uAllocFrag.fFreeList = -1;
    e.uAllocFrag.fUnused = 0;
    FragList_Link(tank, log2, index);
    Tank_Index(tank).fFragRoom[log2].Set(index);
    tank->fFragHint[log2] = index;
    return Frag_Hand(tank, log2, index, e, 0, out_block);
}

// Takes the next fragment of fragment block `b`, which counts a free one; -1
// when it holds none after all.
[[gnu::always_inline]] inline int32_t Frag_Take(TTank* tank, int32_t log2, int32_t b, TMemMapEntry& e)
{
    int32_t offset;
    if (e.uAllocFrag.fNextUnused >= 0) {
        offset = e.uAllocFrag.fNextUnused;
        const int32_t next = offset + (1 << log2);
        e.uAllocFrag.fNextUnused = int16_t(next >= TOVA_MEMORY_BSIZE ? -1 : next);
    } else if (e.uAllocFrag.fFreeList >= 0) [[likely]] {
        offset = e.uAllocFrag.fFreeList;
        TMemFragList* free_frag = reinterpret_cast<TMemFragList*>(TTank_BlockAddress(tank, b) + offset);
        TOVA_ASSERT(free_frag->fFragType == TOVA_MEMORY_FRAGTYPE_FREE);
        e.uAllocFrag.fFreeList = free_frag->fNext;
    } else {
        return -1;
    }
    TOVA_ASSERT(e.uAllocFrag.fFree != 0);
    if (--e.uAllocFrag.fFree <= 0) {
        // The block is full now, and so is every listed block above it: the
        // search would go on from the highest block with room, so the hint
        // moves there at once (-1 when the class has none). The next
        // allocation then finds room at the hint, as a rule, instead of a
        // full block to pass.
        TBlockBits& room = Tank_Index(tank).fFragRoom[log2];
        room.Clear(b);
        tank->fFragHint[log2] = room.Highest();
    } else {
        tank->fFragHint[log2] = b;
    }
    return offset;
}

[[gnu::always_inline]] inline uint8_t* AllocFrag(TTank* tank, int32_t log2, bool noCompaction, TTankBlock* out_block)
{
    // Every listed block before the hint is full, so the search from the hint
    // down the list ends at the highest block with a free fragment: the hint
    // itself when it has one, which is the common case. Its map entry tells
    // (a block of the class is listed, and has room while it counts a free
    // fragment), so the common case does not read the index.
    const int32_t hint = tank->fFragHint[log2];
    int32_t b = -1;
    if (hint >= 0) {
        const TMemMapEntry& e = Map(tank, hint);
        if (e.uAllocFrag.fType == log2 && e.uAllocFrag.fFree > 0)
            b = hint;
    }
    TBlockBits& room = Tank_Index(tank).fFragRoom[log2];
    for (b = b >= 0 ? b : room.Highest(); b >= 0; b = room.Highest()) {
        TMemMapEntry& frag_block_mp = Map(tank, b);
        const int32_t offset = Frag_Take(tank, log2, b, frag_block_mp);
        if (offset >= 0)
            return Frag_Hand(tank, log2, b, frag_block_mp, offset, out_block);
        room.Clear(b);  // counted free but holding none: the search passes it
    }
    return AllocFragBlock(tank, log2, noCompaction, out_block);
}

// A run of blocks for `size` bytes. Out of line: most blocks are fragments.
[[gnu::noinline]] void* AllocRun(TTank* tank, int32_t size, bool fromTop, bool noCompaction, TTankBlock* out_block)
{
    int64_t n = Tank_RunBlocks(size);
    if (n > TOVA_MEMORY_MAX_RUN_BLOCKS || tank->fRemainingBlocks < n)
        return nullptr;
    int32_t index = Tank_AllocBlocks(tank, int32_t(n), fromTop);
    if (index < 0 && !noCompaction) {
        Tank_CompactAll();
        index = Tank_AllocBlocks(tank, int32_t(n), fromTop);
    }
    if (index < 0)
        return nullptr;
    out_block->fTank = tank;
    out_block->fIndex = index;
    out_block->fLog2 = 0;
    out_block->fEntry = &Map(tank, index);
    out_block->fSpec = nullptr;
    return TTank_BlockAddress(tank, index);
}

// ---- Tank set-up and destruction -------------------------------------------------------
constexpr int32_t cTova_IndexSets = 2 + 2 * (TOVA_MEMORY_FRAG_MAX_LOG2 - TOVA_MEMORY_FRAG_MIN_LOG2 + 1);

}  // namespace

TTankIndex* Tank_OpenIndex(int32_t slot, int32_t blocks)
{
    const int32_t words = TBlockBits::WordsFor(blocks);
    TTankIndex*& index = gTankKept.fIndexes[slot];
    if (index && index->fWords != words)
        Tank_CloseIndex(slot);
    if (!index) {
        index = new (std::nothrow) TTankIndex{};
        if (!index)
            return nullptr;
        // The main tank (slot 0) also keeps the master pointers' free entries.
        const size_t mptrWords = slot == 0 ? size_t(2 * 64) * size_t(words) : 0;
        index->fStorage = new (std::nothrow) uint64_t[size_t(words) * cTova_IndexSets + mptrWords];
        if (!index->fStorage) {
            delete index;
            index = nullptr;
            return nullptr;
        }
        index->fWords = words;
    }
    uint64_t* storage = index->fStorage;
    index->fFreeRuns.Reset(storage, words);
    index->fMptrBlocks.Reset(storage += words, words);
    memset(index->fRunMaxInWord, 0, sizeof index->fRunMaxInWord);
    for (int32_t k = TOVA_MEMORY_FRAG_MIN_LOG2; k <= TOVA_MEMORY_FRAG_MAX_LOG2; ++k) {
        index->fFragBlocks[k].Reset(storage += words, words);
        index->fFragRoom[k].Reset(storage += words, words);
    }
    // Written for each block when it becomes a master-pointer block.
    index->fMptrFree = slot == 0 ? storage + words : nullptr;
    return index;
}

void Tank_CloseIndex(int32_t slot)
{
    TTankIndex*& index = gTankKept.fIndexes[slot];
    if (!index)
        return;
    delete[] index->fStorage;
    delete index;
    index = nullptr;
}

const char* Tank_CheckIndex(TTank* tank)
{
    if (!gTankKept.fIndexes[tank->fSlot])
        return "the tank has no index";
    if (tank->fIndex != gTankKept.fIndexes[tank->fSlot])
        return "the tank's index is not its slot's";
    const TTankIndex& index = Tank_Index(tank);
    const int32_t total = TTank_TotalBlocks(tank);
    int32_t f = Sentinel(tank).uFree.fNext;
    int16_t wordMax[TBlockBits::kMaxWords] = {};
    for (int32_t i = 0; i < total; ++i) {
        const bool head = i == f;
        if (head) {
            const int16_t size = Map(tank, f).uFree.fSize;
            wordMax[i >> 6] = size > wordMax[i >> 6] ? size : wordMax[i >> 6];
            f = Map(tank, f).uFree.fNext;
        }
        if (index.fFreeRuns.Test(i) != head)
            return "the free-run index and the free list differ";
    }
    for (int32_t w = 0; w < TBlockBits::kMaxWords; ++w)
        if (index.fRunMaxInWord[w] < wordMax[w])
            return "a free run is longer than its word's bound";
    int32_t chained = 0;
    if (tank == Tank_Main()) {
        for (int32_t b = tank->fMptrBlockFirst; b >= 0;) {
            if (!index.fMptrBlocks.Test(b))
                return "a master-pointer block is missing from the index";
            const int32_t next = reinterpret_cast<TMptrBlock*>(TTank_BlockAddress(tank, b))->fLink;
            if (next >= b)
                return "the master-pointer chain is not in descending block order";
            b = next;
            ++chained;
        }
    }
    for (int32_t i = 0; i < total; ++i)
        chained -= index.fMptrBlocks.Test(i);
    if (chained != 0)
        return "the index names a block that is not a master-pointer block";
    for (int32_t k = TOVA_MEMORY_FRAG_MIN_LOG2; k <= TOVA_MEMORY_FRAG_MAX_LOG2; ++k) {
        int32_t b = tank->fFragBlocks[k];
        bool beforeHint = tank->fFragHint[k] >= 0;
        for (int32_t i = total - 1; i >= 0; --i) {
            const bool listed = i == b;
            const bool room = listed && Map(tank, i).uAllocFrag.fFree > 0;
            if (listed) {
                if (i == tank->fFragHint[k])
                    beforeHint = false;
                if (beforeHint && room)
                    return "a block before the class hint has a free fragment";
                b = Map(tank, b).uAllocFrag.fNext;
            }
            if (index.fFragBlocks[k].Test(i) != listed)
                return "the fragment index and the class list differ";
            if (index.fFragRoom[k].Test(i) != room)
                return "the fragment index and the free counts differ";
        }
    }
    return "";
}

namespace {

int32_t TakeTankSlot(TTank* tank, bool main)
{
    if (main) {
        gTank.fTanks[0] = tank;
        return 0;
    }
    for (int32_t i = 1; i < TOVA_MEMORY_MAX_TANKS; ++i) {
        if (!gTank.fTanks[i]) {
            gTank.fTanks[i] = tank;
            return i;
        }
    }
    return -1;
}

void PrintTankArea(TTank* tank, uint8_t* area, int32_t managed, int32_t blocks, int32_t mapBlocks, bool main)
{
    tovaDebugPrintfPeer("Given memory area [%08" PRIXPTR "--%08" PRIXPTR "] is rounded to [%08" PRIXPTR "--%08" PRIXPTR
                        "] (%d blocks of %d bytes)\n",
                        uintptr_t(area), uintptr_t(area + managed), uintptr_t(tank->fHeapStart),
                        uintptr_t(tank->fHeapEnd), blocks, int(TOVA_MEMORY_BSIZE));
    tovaDebugPrintfPeer("First %d blocks (%d bytes; %d.%02d %%) are used to manage memory allocation.\n", mapBlocks,
                        mapBlocks * TOVA_MEMORY_BSIZE, mapBlocks * 100 / blocks, mapBlocks * 10000 / blocks % 100);
    tovaDebugPrintfPeer("%d K bytes free for %s [%08" PRIXPTR "].\n", tank->fRemainingBlocks,
                        main ? "the MainTank" : "a SubTank", uintptr_t(tank));
}

// Sets up a tank over [area, area + length). A sub-tank keeps its record in
// the area's last bytes and manages only the part below it.
TTank* Tank_Setup(void* in_area, int32_t in_len, bool main, bool ownsArea)
{
    uint8_t* area = static_cast<uint8_t*>(in_area);
    TTank* tank;
    int32_t managed;
    if (main) {
        tank = &gTank.fMainTank;
        managed = in_len;
    } else {
        if (in_len < int32_t(sizeof(TTank)) + int32_t(alignof(TTank)))
            return nullptr;
        uintptr_t record = (uintptr_t(area) + uintptr_t(in_len) - sizeof(TTank)) & ~uintptr_t(alignof(TTank) - 1);
        tank = reinterpret_cast<TTank*>(record);
        managed = int32_t(reinterpret_cast<uint8_t*>(tank) - area);
    }
    if (gTank.fTankInfo.fMaxTotalBytes > 0 &&
        int64_t(gTova_TotalBytes) + in_len > int64_t(gTank.fTankInfo.fMaxTotalBytes))
        return nullptr;
    // Without a limit the 32-bit byte count of all tanks is the limit.
    if (int64_t(gTova_TotalBytes) + in_len > INT32_MAX)
        return nullptr;
    memset(static_cast<void*>(tank), 0, sizeof(TTank));
    Tank_Notify(TOVA_MEMORY_EV_TANK_SETUP, 0, nullptr, 0, 0, 0, tank, nullptr);
    tank->fHeapNonAlignedAddress = area;
    tank->fTankAreaBytes = in_len;
    uintptr_t start = (uintptr_t(area) + TOVA_MEMORY_BSIZE - 1) & ~uintptr_t(TOVA_MEMORY_BSIZE - 1);
    uintptr_t end = (uintptr_t(area) + uintptr_t(managed)) & ~uintptr_t(TOVA_MEMORY_BSIZE - 1);
    // Run lengths are 16-bit in the map: a larger area is managed up to that many blocks.
    if (end > start && (end - start) / TOVA_MEMORY_BSIZE > uintptr_t(TOVA_MEMORY_MAX_RUN_BLOCKS))
        end = start + uintptr_t(TOVA_MEMORY_MAX_RUN_BLOCKS) * TOVA_MEMORY_BSIZE;
    tank->fHeapStart = reinterpret_cast<uint8_t*>(start);
    tank->fHeapEnd = reinterpret_cast<uint8_t*>(end);
    int32_t slot = -1;
    if (end <= start || (end - start) / TOVA_MEMORY_BSIZE < uintptr_t(TOVA_MEMORY_MIN_BLOCKS) ||
        (slot = TakeTankSlot(tank, main)) < 0) {
        Tank_Notify(TOVA_MEMORY_EV_TANK_DESTROYED, 0, nullptr, 0, 0, 0, tank, nullptr);
        return nullptr;
    }
    tank->fSlot = slot;
    const int32_t blocks = int32_t((end - start) / TOVA_MEMORY_BSIZE);
    tank->fIndex = Tank_OpenIndex(slot, blocks);
    if (!tank->fIndex) {
        gTank.fTanks[slot] = nullptr;
        Tank_Notify(TOVA_MEMORY_EV_TANK_DESTROYED, 0, nullptr, 0, 0, 0, tank, nullptr);
        return nullptr;
    }
    const int32_t m = (16 * (blocks + 1) + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE;
    tank->fHeapMap = reinterpret_cast<TMemMapEntry*>(tank->fHeapStart + sizeof(TMemMapEntry));
    TMemMapEntry& sentinel = Sentinel(tank);
    sentinel.uFree.fType = -1;
    sentinel.uFree.fSize = 0;
    sentinel.uFree.fScratch = 0;
    sentinel.uFree.fUnused = 0;
    sentinel.uFree.fNext = m;
    sentinel.uFree.fPrev = m;
    MarkRun(tank, 0, m);
    Map(tank, 0).uAllocBlock.fLockCount = 1;
    Map(tank, 0).uAllocBlock.fFrom = TOVA_MEMFROM_MEMORY_HEAP_HEADER;
    MarkFree(tank, m, blocks - m);
    Map(tank, m).uFree.fNext = -1;
    Map(tank, m).uFree.fPrev = -1;
    Tank_Index(tank).fFreeRuns.Set(m);
    RunMax_Raise(Tank_Index(tank), m, blocks - m);
    for (int32_t k = 0; k < 10; ++k) {
        tank->fFragBlocks[k] = -1;
        tank->fFragHint[k] = -1;
    }
    tank->fRemainingBlocks = blocks - m;
    tank->fBlocks = blocks - m;
    Tank_Notify(TOVA_MEMORY_EV_TANK_AREA, uintptr_t(tank->fHeapStart), tank->fHeapStart + intptr_t(m) * TOVA_MEMORY_BSIZE,
                blocks, TOVA_MEMORY_BSIZE, TOVA_MEMFROM_MEMORY_HEAP_HEADER, tank, nullptr);
    PrintTankArea(tank, area, managed, blocks, m, main);
    if (main) {
        tank->fPrev = tank;
        tank->fNext = tank;
        if (!Tank_MakeDefaultMptrBlocks(tank)) {
            gTank.fTanks[0] = nullptr;
            Tank_CloseIndex(0);
            Tank_Notify(TOVA_MEMORY_EV_TANK_DESTROYED, 0, nullptr, 0, 0, 0, tank, nullptr);
            return nullptr;
        }
    } else {
        TTank* head = &gTank.fMainTank;
        tank->fNext = head;
        tank->fPrev = head->fPrev;
        head->fPrev->fNext = tank;
        head->fPrev = tank;
    }
    tank->fFreeHeapOnDestroy = ownsArea ? 1 : 0;
    Tank_Notify(TOVA_MEMORY_EV_TANK_LINKED, 0, nullptr, 0, 0, 0, tank, nullptr);
    gTova_TotalBytes += in_len;
    return tank;
}

void ClearGlobals()
{
    memset(static_cast<void*>(&gTank), 0, sizeof gTank);
    gTova_TotalBytes = 0;
    gTova_MemoryLocateCount = 0;
    gTova_MemoryFrom = 0;
}

// ---- Fixed memory ----------------------------------------------------------------------
// The walk after a first try that found nothing. Out of line: it is rare.
[[gnu::noinline]] void* FixedAllocWalkOn(const TTankWalk& walk, TTankBlock* out_block)
{
    return Tank_AllocWalkOn(
        walk, out_block, true, [] { return true; }, [] { return false; },
        [&] { Tank_Notify(TOVA_MEMORY_EV_ALLOC, 0, nullptr, walk.fSize, 0, 0, nullptr, nullptr); });
}

// Fixed memory comes from the top; each try that finds nothing is reported.
[[gnu::always_inline]] inline void* FixedAlloc(int32_t size, int32_t keepBlocks)
{
    TTank* main_tank = Tank_Main();
    if (!main_tank || size < 0)
        return nullptr;
    TTankWalk walk{size, true};
    if (keepBlocks >= 0) {
        walk.fKeepBlocks = keepBlocks;
        walk.fKeepFill = TOVA_MEMORY_FILL_MEMORY_KEEP;
    }
    TTankBlock b;
    void* block = Tank_WalkTry(walk, main_tank, &b);
    if (!block) [[unlikely]] {
        Tank_Notify(TOVA_MEMORY_EV_ALLOC, 0, nullptr, size, 0, 0, nullptr, nullptr);
        block = FixedAllocWalkOn(walk, &b);
        if (!block)
            return nullptr;
    }
    TTankBlock_LockCount(b) = 1;
    TTankBlock_From(b) = gTova_MemoryFrom;
    Tank_Notify(TOVA_MEMORY_EV_ALLOC, 0, block, size, TTankBlock_Usable(b), gTova_MemoryFrom, nullptr, nullptr);
    return block;
}

}  // namespace


// ---- Block runs ------------------------------------------------------------------------
int32_t Tank_AllocBlocks(TTank* tank, int32_t n, bool fromTop)
{
    if (n <= 0 || n > TOVA_MEMORY_MAX_RUN_BLOCKS || tank->fRemainingBlocks < n)
        return -1;
    const int32_t f = FreeRun_FirstFit(tank, n, fromTop);
    if (f < 0)
        return -1;
    TMemMapEntry& e = Map(tank, f);
    int32_t index = f;
    if (e.uFree.fSize == n) {
        FreeList_Unlink(tank, f);
    } else if (fromTop) {
        FreeRun_Resize(tank, f, e.uFree.fSize - n);
        index = f + e.uFree.fSize;
    } else {
        const int32_t rest = f + n;
        const int32_t prev = e.uFree.fPrev;
        const int32_t restSize = e.uFree.fSize - n;
        FreeList_Unlink(tank, f);
        MarkFree(tank, rest, restSize);
        FreeList_InsertAfter(tank, prev, rest);
    }
    MarkRun(tank, index, n);
    tank->fRemainingBlocks -= n;
    return index;
}

void Tank_ReleaseBlocks(TTank* tank, int32_t index, uint8_t fill)
{
    const int32_t n = Map(tank, index).uAllocBlock.fSize;
    tank->fRemainingBlocks += n;
    MarkFree(tank, index, n);
    const int32_t prev = Tank_Index(tank).fFreeRuns.HighestBelow(index);
    int32_t run;
    if (prev >= 0 && prev + Map(tank, prev).uFree.fSize == index) {
        FreeRun_Resize(tank, prev, Map(tank, prev).uFree.fSize + n);
        run = prev;
    } else {
        FreeList_InsertAfter(tank, prev, index);
        run = index;
    }
    int32_t next = Map(tank, run).uFree.fNext;
    if (next >= 0 && run + Map(tank, run).uFree.fSize == next) {
        const int32_t merged = Map(tank, run).uFree.fSize + Map(tank, next).uFree.fSize;
        FreeList_Unlink(tank, next);
        FreeRun_Resize(tank, run, merged);
    }
    // The space that changed may now take a run that did not fit before.
    Map(tank, run).uFree.fScratch = 0;
    if (fill != TOVA_MEMORY_FILL_NONE && gTankKept.fFillFreed)
        memset(TTank_BlockAddress(tank, index), fill, TOVA_MEMORY_BSIZE);
}

bool Tank_Release(TTank* tank, void* address, uint8_t fill)
{
    TTankBlock block;
    if (!Tank_Describe(tank, address, &block)) {
        int32_t type = -1;
        TOVA_ASSERT(type >= 0);
        return false;
    }
    return Tank_ReleaseBlock(block, fill);
}

// Gives an emptied fragment block back as a free block.
void Tank_ReleaseFragBlock(TTank* tank, int32_t log2, int32_t index)
{
    Tank_Index(tank).fFragRoom[log2].Clear(index);
    FragList_Unlink(tank, log2, index);
    MarkRun(tank, index, 1);
    Tank_ReleaseBlocks(tank, index, TOVA_MEMORY_FILL_FRAG_BLOCK_EMPTIED);
    tank->fFragHint[log2] = tank->fFragBlocks[log2];
}



void* Tank_AllocInTank(TTank* tank, int32_t size, bool fromTop, bool noCompaction, TTankBlock* out_block)
{
    if (!out_block) [[unlikely]] {
        TTankBlock unused;
        return Tank_AllocInTank(tank, size, fromTop, noCompaction, &unused);
    }
    if (!noCompaction && Tank_AllocShouldFail()) [[unlikely]]
        return nullptr;
    if (size < 0)
        return nullptr;
    if (size == 0)
        size = 1;
    if (Tank_IsFragSize(size))
        return AllocFrag(tank, Tank_FragLog2(size), noCompaction, out_block);
    return AllocRun(tank, size, fromTop, noCompaction, out_block);
}

void* Tank_ResizeInPlace(TTank* tank, void* address, int32_t size, bool fromTop)
{
    TTankBlock block;
    if (size < 0 || !Tank_Describe(tank, address, &block))
        return nullptr;
    if (size == 0)
        size = 1;
    const int32_t lockCount = TTankBlock_LockCount(block);
    if (block.fSpec) {
        const int32_t k = block.fLog2;
        // 64-bit: near the top of the range size + 8 would wrap to a negative need.
        const int64_t need = int64_t(size) + TOVA_MEMORY_HEADER;
        if ((1 << (k - 1)) < need && need <= (1 << k))
            return address;
        TOVA_ASSERT(((TMemFragSpec*)block.fSpec)->fLockCount == 0);
        if (lockCount != 0)
            return nullptr;
        void* fresh = Tank_AllocInTank(tank, size, fromTop, true);
        if (fresh) {
            int32_t usable = TTankBlock_Usable(block);
            memcpy(fresh, address, size_t(usable < size ? usable : size));
            Tank_ReleaseFrag(block, TOVA_MEMORY_FILL_FRAG_MOVED);
            return fresh;
        }
        return need <= (1 << k) ? address : nullptr;
    }
    TMemMapEntry* mp = block.fEntry;
    const int32_t r = mp->uAllocBlock.fSize;
    if (!Tank_IsFragSize(size)) {
        int64_t n = Tank_RunBlocks(size);
        if (n == r)
            return address;
        TOVA_ASSERT(mp->uAllocBlock.fLockCount == 0);
        if (lockCount != 0 || n > TOVA_MEMORY_MAX_RUN_BLOCKS)
            return nullptr;
        if (n < r) {
            mp->uAllocBlock.fSize = int16_t(n);
            TMemMapEntry& tail = Map(tank, block.fIndex + int32_t(n) - 1);
            tail.uAllocBlock.fType = 0;
            tail.uAllocBlock.fSize = int16_t(n);
            MarkRun(tank, block.fIndex + int32_t(n), r - int32_t(n));
            // The cut-off tail was never counted as free: give it back whole.
            Tank_ReleaseBlocks(tank, block.fIndex + int32_t(n), TOVA_MEMORY_FILL_RUN_TAIL);
            return address;
        }
        const uint32_t mptr = mp->uAllocBlock.fMptr;
        const uint32_t from = mp->uAllocBlock.fFrom;
        Tank_ReleaseBlocks(tank, block.fIndex, TOVA_MEMORY_FILL_NONE);
        int32_t index = Tank_AllocBlocks(tank, int32_t(n), fromTop);
        if (index >= 0) {
            uint8_t* fresh = TTank_BlockAddress(tank, index);
            if (fresh != address)
                memmove(fresh, address, size_t(r) * TOVA_MEMORY_BSIZE);
            return fresh;
        }
        CarveBlocks(tank, block.fIndex, r);
        Map(tank, block.fIndex).uAllocBlock.fMptr = mptr;
        Map(tank, block.fIndex).uAllocBlock.fFrom = from;
        return nullptr;
    }
    TOVA_ASSERT(mp->uAllocBlock.fLockCount == 0);
    if (lockCount != 0)
        return nullptr;
    void* fresh = Tank_AllocInTank(tank, size, fromTop, true);
    if (!fresh)
        return address;
    memcpy(fresh, address, size_t(size));
    Tank_ReleaseBlocks(tank, block.fIndex, TOVA_MEMORY_FILL_RUN_TO_FRAG);
    return fresh;
}

// ---- Sub-tanks -------------------------------------------------------------------------
TTank* Tank_MakeSubTank(int64_t s)
{
    const TTankInfo& info = gTank.fTankInfo;
    const TTankPeerProcs& procs = gTankKept.fPeerProcs;
    if (!info.fAllowSubTanks || !procs.fAllocProc || !procs.fFreeProc || s < 0)
        return nullptr;
    int64_t t = s + 3072;
    int64_t b = t / TOVA_MEMORY_BSIZE;
    int64_t m1 = (16 * (b + 1) + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE;
    int64_t m2 = (16 * (m1 + 1) + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE;
    t += (m1 + m2) * TOVA_MEMORY_BSIZE;
    if (t <= info.fMinSubTankBytes)
        t = info.fMinSubTankBytes;
    // A tank manages at most that many blocks: a larger area could never hold
    // the request, and the host would be asked for it in vain.
    if (t > int64_t(TOVA_MEMORY_MAX_RUN_BLOCKS) * TOVA_MEMORY_BSIZE)
        return nullptr;
    if (info.fMaxTotalBytes > 0 && gTova_TotalBytes + t > info.fMaxTotalBytes)
        return nullptr;
    void* area = procs.fAllocProc(int32_t(t));
    if (!area)
        return nullptr;
    TTank* tank = Tank_Setup(area, int32_t(t), false, true);
    if (!tank)
        procs.fFreeProc(area);
    return tank;
}

void Tank_Destroy(TTank* self)
{
    TTank* main_tank = &gTank.fMainTank;
    gTova_TotalBytes -= self->fTankAreaBytes;
    TOVA_ASSERT(TOVA_RESOLVE_GLOBAL_VAR(gTova_TotalBytes) >= 0);
    if (self == main_tank) {
        TOVA_ASSERT(self->fPrev == self);
        TOVA_ASSERT(self->fNext == self);
    } else {
        self->fPrev->fNext = self->fNext;
        self->fNext->fPrev = self->fPrev;
    }
    Tank_Notify(TOVA_MEMORY_EV_TANK_UNLINKED, 0, nullptr, 0, 0, 0, self, nullptr);
    if (self == main_tank)
        Tank_CheckMptrBlocksFree(self);
    gTank.fTanks[self->fSlot] = nullptr;
    Tank_CloseIndex(self->fSlot);
    if (self->fFreeHeapOnDestroy) {
        // The record lies inside the area: take what is needed before giving it back.
        void (*freeProc)(void*) = gTankKept.fPeerProcs.fFreeProc;
        void* area = self->fHeapNonAlignedAddress;
        TOVA_ASSERT(freeProc);
        TOVA_ASSERT(area);
        if (freeProc && area)
            freeProc(area);
    }
    Tank_Notify(TOVA_MEMORY_EV_TANK_DESTROYED, 0, nullptr, 0, 0, 0, self, nullptr);
}

void Tank_ReleasePendingSubTanks()
{
    TTank* main_tank = &gTank.fMainTank;
    TTank* tank = main_tank->fPrev;
    while (tank != main_tank) {
        TTank* prev = tank->fPrev;
        if (tank->fFreeHeapOnDestroy && TTank_IsDetachable(tank)) {
            TOVA_ASSERT(tank->fHeapMap[-1].uFree.fNext == tank->fHeapMap[-1].uFree.fPrev);
            TOVA_ASSERT(tank->fBlocks == tank->fHeapMap[tank->fHeapMap[-1].uFree.fNext].uFree.fSize);
            Tank_Destroy(tank);
        }
        tank = prev;
    }
    gTank.fEmptySubTankPending = tova_false;
}

tova_bool Tank_CallNewHandlers(int32_t size)
{
    tova_bool freed = tova_false;
    // An allocation inside a hold leaves the hold's entry too (the thread's
    // only entry of the peer then), so that the handlers run with the mutex
    // free as always, and their own calls enter it.
    const int32_t holds = tTankHoldsHere;
    tTankHoldsHere = 0;
    Tank_Unlock();
    for (int32_t i = 0; i < TOVA_TANK_MEMORY_MAX_NEW_HANDLERS; ++i) {
        TTankNewHandler handler = gTank.fNewHandlers[i];
        if (handler.fProc && handler.fProc(handler.fArgument, size))
            freed = tova_true;
    }
    Tank_Lock();
    tTankHoldsHere = holds;
    return freed;
}


// ---- Library start and end ------------------------------------------------------------
tova_bool tova_std_memory_initialize(void* area, int32_t length)
{
    ClearGlobals();
    if (length <= 0 || !area)
        return tova_false;
    if (!Tank_Setup(area, length, true, false))
        return tova_false;
    gTank.fInitialized = tova_true;
    return tova_true;
}

void tova_std_memory_finalize()
{
    TTank* main_tank = Tank_Main();
    if (!main_tank)
        return;
    Tank_Lock();
    Tank_CheckLocateCount();
    Tank_Notify(TOVA_MEMORY_EV_FINALIZE, 0, nullptr, 0, 0, 0, main_tank, nullptr);
    TOVA_ASSERT(main_tank->fBlocks >= main_tank->fRemainingBlocks + TOVA_MEMORY_DEF_MPTRBLKS);
    while (main_tank->fPrev != main_tank) {
        TTank* tank = main_tank->fPrev;
        TOVA_ASSERT(tank->fFreeHeapOnDestroy);
        TOVA_ASSERT(TTank_IsDetachable(tank));
        Tank_Destroy(tank);
    }
    Tank_Destroy(main_tank);
    gTank.fInitialized = tova_false;
    memset(static_cast<void*>(gTank.fLocked), 0, sizeof gTank.fLocked);
    Tank_Unlock();
}

void tova_std_memory_set_mutex(void* mutex) { gTankKept.fMutex = mutex; }

void tova_std_memory_set_peer_procs(const TTankPeerProcs* procs)
{
    TOVA_ASSERT(procs);
    if (!procs)
        return;
    Tank_Lock();
    gTankKept.fPeerProcs = *procs;
    Tank_Unlock();
}

void tova_std_memory_set_tank_info(const TTankInfo* in_tank_info)
{
    TOVA_ASSERT(in_tank_info);
    if (!in_tank_info)
        return;
    TOVA_ASSERT(in_tank_info->fMinSubTankBytes >= 0);
    TOVA_ASSERT(in_tank_info->fMaxTotalBytes >= 0);
    if (in_tank_info->fMinSubTankBytes < 0 || in_tank_info->fMaxTotalBytes < 0)
        return;
    Tank_Lock();
    gTank.fTankInfo = *in_tank_info;
    Tank_Unlock();
}

void tova_std_memory_get_tank_info(TTankInfo* out_tank_info)
{
    TOVA_ASSERT(out_tank_info);
    if (!out_tank_info)
        return;
    Tank_Lock();
    *out_tank_info = gTank.fTankInfo;
    Tank_Unlock();
}

namespace {

// The first handler slot that `match` takes is given `value`; false when none is.
template <class Match>
tova_bool ReplaceNewHandler(Match match, TTankNewHandler value)
{
    Tank_Lock();
    int32_t i = 0;
    while (i < TOVA_TANK_MEMORY_MAX_NEW_HANDLERS && !match(gTank.fNewHandlers[i]))
        ++i;
    TOVA_ASSERT(i < TOVA_TANK_MEMORY_MAX_NEW_HANDLERS);
    bool ok = i < TOVA_TANK_MEMORY_MAX_NEW_HANDLERS;
    if (ok)
        gTank.fNewHandlers[i] = value;
    Tank_Unlock();
    return ok ? tova_true : tova_false;
}

}  // namespace

tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* argument)
{
    return ReplaceNewHandler([](const TTankNewHandler& slot) { return !slot.fProc; }, TTankNewHandler{proc, argument});
}

tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* argument)
{
    return ReplaceNewHandler(
        [&](const TTankNewHandler& slot) { return slot.fProc == proc && slot.fArgument == argument; },
        TTankNewHandler{nullptr, nullptr});
}

// ---- Fixed memory ----------------------------------------------------------------------
void* tova_std_memory_alloc(int32_t size)
{
    Tank_Lock();
    Tank_CheckLocateCount();
    Tank_CompactBeforeAlloc();
    TOVA_ASSERT(Tank_Main());
    void* block = FixedAlloc(size, -1);
    Tank_ReleaseEmptySubTanks();
    Tank_Unlock();
    return block;
}

char* tova_std_memory_copy_text(const char* text, uint32_t from)
{
    TovaMemoryFromScope category(from);
    return tova_std_memory_copytext(text, int32_t(strlen(text)));
}

void* tova_std_memory_zeroalloc(int32_t size)
{
    Tank_Lock();
    Tank_CheckLocateCount();
    Tank_CompactBeforeAlloc();
    TOVA_ASSERT(Tank_Main());
    void* block = FixedAlloc(size, -1);
    if (block) {
        TTankBlock b;
        Tank_Describe(Tank_Find(block), block, &b);
        memset(block, 0, size_t(TTankBlock_Usable(b)));
    }
    Tank_ReleaseEmptySubTanks();
    Tank_Unlock();
    return block;
}

void* tova_std_memory_alloc_keep(int32_t size, int32_t blocks)
{
    Tank_Lock();
    Tank_CheckLocateCount();
    void* block = nullptr;
    if (Tank_Main() && size >= 0) {
        Tank_CompactBeforeAlloc();
        block = FixedAlloc(size, blocks < 0 ? 0 : blocks);
        Tank_ReleaseEmptySubTanks();
    }
    Tank_Unlock();
    return block;
}

char* tova_std_memory_copytext(const void* bytes, int32_t length)
{
    // The longest length leaves no room for the NUL in a 32-bit size.
    if (length < 0 || length == INT32_MAX)
        return nullptr;
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy) {
        if (length > 0)
            memcpy(copy, bytes, size_t(length));
        copy[length] = 0;
    }
    return copy;
}

void tova_std_memory_free(void* address)
{
    Tank_Lock();
    TTank* tank = Tank_Find(address);
    if (!tank) {
        tovaDebugPrintfPeer("Try to free invalid memory, ignored.\n");
        Tank_Unlock();
        return;
    }
    Tank_CheckLocateCount();
    TTankBlock block;
    // The tank holds the address: only block 0 is left outside the map.
    const int32_t index = TTank_BlockIndex(tank, address);
    if (index == 0 || !Tank_DescribeIndex(tank, address, index, &block)) {
        int32_t type = -1;  // not the start of a block in use
        TOVA_ASSERT(type >= 0);
        Tank_Unlock();
        return;
    }
    Tank_Notify(TOVA_MEMORY_EV_FREE, 0, address, 0, 0, 0, nullptr, nullptr);
    if (block.fSpec) {
        TMemFragSpec* mspec = block.fSpec;
        TOVA_ASSERT(mspec->fFrom != TOVA_MEMORY_FROM_FREED);
        if (mspec->fFrom == TOVA_MEMORY_FROM_FREED) {
            Tank_Unlock();
            return;
        }
    }
    // Fixed memory keeps lock count 1 for its whole life: anything else is not ours to free.
    int32_t& lockCount = TTankBlock_LockCount(block);
    if (lockCount == 1) {
        lockCount = 0;
        Tank_ReleaseUnlocked(block, TOVA_MEMORY_FILL_MEMORY_FREE);
    } else {
        TOVA_ASSERT(lockCount - 1 == 0);
    }
    Tank_Unlock();
}

void* tova_std_memory_realloc(void* address, int32_t size)
{
    if (!address)
        return tova_std_memory_alloc(size);
    Tank_Lock();
    void* result = nullptr;
    TTank* tank = Tank_Find(address);
    TTankBlock block;
    TOVA_ASSERT(tank);
    Tank_CheckLocateCount();
    if (!tank || !Tank_Describe(tank, address, &block) || size < 0) {
        Tank_Unlock();
        return nullptr;
    }
    Tank_CompactBeforeAlloc();
    const int32_t org_size = TTankBlock_Usable(block);
    const uint32_t from = TTankBlock_From(block);
    const int32_t in_size = size;
    TTank* newTank = tank;
    bool compacted = false;
    for (;;) {
        TTankBlock_LockCount(block) = 0;
        result = Tank_ResizeInPlace(tank, address, size, true);
        if (result)
            break;
        Tank_Describe(tank, address, &block);
        TTankBlock_LockCount(block) = 1;
        TTankBlock_From(block) = from;
        TOVA_ASSERT(org_size <= in_size);
        Tank_Notify(TOVA_MEMORY_EV_REALLOC, uintptr_t(address), nullptr, size, 0, 0, nullptr, nullptr);
        if (!compacted) {
            compacted = true;
            Tank_CompactAll();
            continue;
        }
        TTank* other = &gTank.fMainTank;
        do {
            if (other != tank)
                result = Tank_AllocInTank(other, size, true, false);
            if (result)
                break;
            other = other->fNext;
        } while (other != &gTank.fMainTank);
        uint8_t fill = TOVA_MEMORY_FILL_REALLOC_TANK;
        if (!result) {
            TTank* sub = Tank_MakeSubTank(size);
            if (sub) {
                // A fresh sub-tank sized for the request: nothing to compact, nothing to ask.
                result = Tank_AllocInTank(sub, size, true, true);
                TOVA_ASSERT(result);
                if (!result)
                    Tank_Destroy(sub);
                other = sub;
                fill = TOVA_MEMORY_FILL_REALLOC_SUBTANK;
            }
        }
        if (result) {
            memcpy(result, address, size_t(org_size));
            TTankBlock_LockCount(block) = 0;
            Tank_Release(tank, address, fill);
            newTank = other;
            break;
        }
        if (!Tank_CallNewHandlers(size)) {
            Tank_ReleaseEmptySubTanks();
            Tank_Unlock();
            return nullptr;
        }
        // A handler may have freed or moved memory around the block; it is fixed and stays.
        Tank_Describe(tank, address, &block);
    }
    TTankBlock fresh;
    Tank_Describe(newTank, result, &fresh);
    TTankBlock_LockCount(fresh) = 1;
    TTankBlock_From(fresh) = from;
    Tank_Notify(TOVA_MEMORY_EV_REALLOC, uintptr_t(address), result, size, TTankBlock_Usable(fresh), 0, tank, newTank);
    Tank_ReleaseEmptySubTanks();
    Tank_Unlock();
    return result;
}

// ---- Compaction control and sub-tanks over caller memory --------------------------------
void tova_std_memory_disable_compact(tova_bool flag)
{
    Tank_Lock();
    gTank.fCompactDisabled = flag ? tova_true : tova_false;
    Tank_Unlock();
}

void tova_std_memory_compact()
{
    Tank_Lock();
    Tank_CheckLocateCount();
    if (Tank_Main()) {
        Tank_CompactAll();
        Tank_ReleaseEmptySubTanks();
    }
    Tank_Unlock();
}

TTank* tova_tank_attach(void* address, int32_t length)
{
    if (!address || length <= 0)
        return nullptr;
    Tank_Lock();
    TTank* tank = Tank_Main() ? Tank_Setup(address, length, false, false) : nullptr;
    Tank_Unlock();
    return tank;
}

tova_bool tova_tank_detach(TTank* tank)
{
    Tank_Lock();
    bool ok = tank && tank != Tank_Main() && TTank_IsDetachable(tank);
    if (ok)
        Tank_Destroy(tank);
    else
        tovaDebugPrintfPeer("tova_tank_detach: tank [%08" PRIXPTR "] is not detachable.\n", uintptr_t(tank));
    Tank_Unlock();
    return ok ? tova_true : tova_false;
}

TTank* tova_tank_next(TTank* tank) { return tank ? tank->fNext : nullptr; }

// ---- Debug -----------------------------------------------------------------------------
void tova_std_memory_debug_set_notify_proc(tova_memory_notify_proc proc) { gTankKept.fNotifyProc = proc; }
void tova_std_memory_debug_set_fail_proc(tova_memory_fail_proc proc) { gTankKept.fFailProc = proc; }
void tova_std_memory_debug_set_compact_every_alloc(tova_bool flag) { gTankKept.fCompactEveryAlloc = flag; }
void tova_std_memory_debug_set_fill_freed(tova_bool flag) { gTankKept.fFillFreed = flag ? tova_true : tova_false; }
tova_bool tova_std_memory_debug_fill_freed() { return gTankKept.fFillFreed; }

tova_bool tova_std_memory_alloc_should_fail() { return Tank_AllocShouldFail(); }
