// Memory tank: master pointers, handles and vhandles, sliding compaction, moves between tanks.
//
// A handle id names its master pointer: (block index in the main tank << 7) |
// (entry + 1). The master pointer holds the block as an offset into its tank
// and the tank as a slot of the tank table, so no address is ever squeezed
// into 32 bits. An unlocked relocatable run may move at every allocating call;
// its map entry's back link (the handle) lets compaction fix the master
// pointer.
#include "tova/libtova/tank/tova_tank_internal.h"

namespace {

TMemMapEntry& Map(TTank* tank, int32_t index) { return tank->fHeapMap[index]; }

TMptrBlock* MptrBlock(TTank* main_tank, int32_t index)
{
    return reinterpret_cast<TMptrBlock*>(TTank_BlockAddress(main_tank, index));
}

uint32_t Handle_Id(int32_t block, int32_t word) { return (uint32_t(block) << 7) | uint32_t(word / 2 + 1); }

// The handle's own lookups are made in line: a lock or unlock is little else.
// The master pointer of a handle id; nil for an id that names none.
[[gnu::always_inline]] inline uint32_t* Handle_Mptr(uint32_t id)
{
    TTank* main_tank = Tank_Main();
    if (!main_tank || id == 0)
        return nullptr;
    int32_t block = int32_t(id >> 7);
    int32_t entry = int32_t(id & 127) - 1;
    if (entry < 0 || entry >= TOVA_MEMORY_MPTR_ENTRIES || block <= 0 || block >= TTank_TotalBlocks(main_tank))
        return nullptr;
    if (!Tank_Index(main_tank).fMptrBlocks.Test(block))
        return nullptr;
    return &MptrBlock(main_tank, block)->fWords[2 * entry];
}

[[gnu::always_inline]] inline TTank* Mptr_Tank(const uint32_t* mptr) { return gTank.fTanks[mptr[1] < uint32_t(TOVA_MEMORY_MAX_TANKS) ? mptr[1] : 0]; }

[[gnu::always_inline]] inline uint8_t* Mptr_Address(const uint32_t* mptr)
{
    if (mptr[0] == 0)
        return nullptr;
    TTank* tank = Mptr_Tank(mptr);
    return tank ? tank->fHeapStart + mptr[0] : nullptr;
}

void Mptr_Set(uint32_t* mptr, TTank* tank, void* block)
{
    mptr[0] = uint32_t(static_cast<uint8_t*>(block) - tank->fHeapStart);
    mptr[1] = uint32_t(tank->fSlot);
}

// Moves the block of live handle `id`, whose master pointer is `mptr`.
void Mptr_Move(uint32_t id, uint32_t* mptr, TTank* tank, void* block)
{
    Mptr_Set(mptr, tank, block);
    Tank_ForgetLocked(id);
}

// The block a live master pointer holds, described, and its address (the
// block's tank is out_block->fTank); nil when it holds none.
[[gnu::always_inline]] inline uint8_t* Mptr_Describe(const uint32_t* mptr, TTankBlock* out_block)
{
    if (mptr[0] == 0)
        return nullptr;
    TTank* tank = Mptr_Tank(mptr);
    if (!tank)
        return nullptr;
    uint8_t* address = tank->fHeapStart + mptr[0];
#if TOVA_TANK_RECHECK_OWN_WORDS
    return Tank_Describe(tank, address, out_block) ? address : nullptr;
#else
    // Only the tank stores a block in a master pointer, and only the start of
    // a block in use in that tank; the block's type is still read, as it
    // tells a fragment from a run.
    return Tank_DescribeIndex<true>(tank, address, int32_t(mptr[0] >> 10), out_block) ? address : nullptr;
#endif
}

// ---- Master-pointer blocks -------------------------------------------------------------
// The free entries of master-pointer block `b`: bit e of the pair.
uint64_t* MptrFree(TTank* main_tank, int32_t b) { return &Tank_Index(main_tank).fMptrFree[2 * b]; }

void MptrChain_Link(TTank* main_tank, int32_t index)
{
    TMptrBlock* block = MptrBlock(main_tank, index);
    if (main_tank->fMptrBlockFirst < 0 || index > main_tank->fMptrBlockFirst) {
        block->fLink = int16_t(main_tank->fMptrBlockFirst);
        main_tank->fMptrBlockFirst = index;
        return;
    }
    int32_t prev = main_tank->fMptrBlockFirst;
    while (MptrBlock(main_tank, prev)->fLink >= 0 && MptrBlock(main_tank, prev)->fLink > index)
        prev = MptrBlock(main_tank, prev)->fLink;
    block->fLink = MptrBlock(main_tank, prev)->fLink;
    MptrBlock(main_tank, prev)->fLink = int16_t(index);
}

void MptrChain_Unlink(TTank* main_tank, int32_t index)
{
    int32_t next = MptrBlock(main_tank, index)->fLink;
    if (main_tank->fMptrBlockFirst == index) {
        main_tank->fMptrBlockFirst = next;
        return;
    }
    for (int32_t b = main_tank->fMptrBlockFirst; b >= 0; b = MptrBlock(main_tank, b)->fLink) {
        if (MptrBlock(main_tank, b)->fLink == index) {
            MptrBlock(main_tank, b)->fLink = int16_t(next);
            return;
        }
    }
}

// Makes one master-pointer block at the top of the main tank; -1 when none fits.
int32_t MakeMptrBlock(TTank* main_tank, bool atSetUp)
{
    int32_t index;
    if (atSetUp) {
        index = Tank_AllocBlocks(main_tank, 1, true);
    } else {
        void* block = Tank_AllocInTank(main_tank, TOVA_MEMORY_BSIZE, true, false);
        index = block ? TTank_BlockIndex(main_tank, block) : -1;
    }
    if (index < 0)
        return -1;
    TMemMapEntry& e = Map(main_tank, index);
    e.uAllocBlock.fLockCount = 1;
    e.uAllocBlock.fFrom = TOVA_MEMFROM_MASTER_POINTER_BLOCK;
    e.uAllocBlock.fMptr = 0;
    TMptrBlock* mptrblk = MptrBlock(main_tank, index);
    memset(static_cast<void*>(mptrblk), 0, TOVA_MEMORY_BSIZE);
    mptrblk->fFree = TOVA_MEMORY_MPTRS_PER_BLK;
    uint64_t* free = MptrFree(main_tank, index);
    free[0] = ~uint64_t(0);
    free[1] = ~uint64_t(0) >> (128 - TOVA_MEMORY_MPTR_ENTRIES);
    MptrChain_Link(main_tank, index);
    Tank_Index(main_tank).fMptrBlocks.Set(index);
    uint8_t* address = TTank_BlockAddress(main_tank, index);
    Tank_Notify(TOVA_MEMORY_EV_MPTR_BLOCK_MADE, uintptr_t(address), address, TOVA_MEMORY_BSIZE, TOVA_MEMORY_BSIZE,
                TOVA_MEMFROM_MASTER_POINTER_BLOCK, main_tank, nullptr);
    return index;
}

// The first free entry at or above `from` (below 127), else the first below
// it; -1 when the block has none. On the 128 entry bits at once and with
// masks, not branches: where the free entries lie is as good as random.
int32_t MptrFree_Find(const uint64_t* free, int32_t from)
{
    __extension__ typedef unsigned __int128 TEntryBits;
    const TEntryBits all = (TEntryBits(free[1]) << 64) | free[0];
    if (all == 0)
        return -1;
    const TEntryBits above = all & (~TEntryBits(0) << from);
    const TEntryBits pick = above != 0 ? above : all;
    const uint64_t lo = uint64_t(pick);
    const uint64_t hi = uint64_t(pick >> 64);
    // Both halves counted, each made non-zero (entry 127 is never free), and
    // the low half's count kept when it has a free entry.
    const uint64_t lowEmpty = uint64_t(0) - uint64_t(lo == 0);
    const uint64_t inLow = uint64_t(__builtin_ctzll(lo | (uint64_t(1) << 63)));
    const uint64_t inHigh = 64 + uint64_t(__builtin_ctzll(hi | (uint64_t(1) << 63)));
    return int32_t((inLow & ~lowEmpty) | (inHigh & lowEmpty));
}

// Takes a free master pointer; nil when none can be had. The search reads
// only the free-entry maps: a master-pointer block's own header is seldom in
// the cache, so its count of free words is written, never waited for.
uint32_t* TakeMptr(uint32_t* out_id)
{
    TTank* main_tank = Tank_MainKnown();
    TTankIndex& index = Tank_Index(main_tank);
    int32_t b = main_tank->fMptrBlockCurrent;
    for (;;) {
        uint64_t* free = &index.fMptrFree[2 * b];
        if (free[0] | free[1]) {
            const int32_t start = (main_tank->fMptrSearchIndex & ~1) / 2;
            const int32_t entry = MptrFree_Find(free, start < TOVA_MEMORY_MPTR_ENTRIES ? start : 0);
            const int32_t found = 2 * entry;
            free[entry >> 6] &= ~(uint64_t(1) << (entry & 63));
            TMptrBlock* mptrblk = MptrBlock(main_tank, b);
            mptrblk->fFree = int16_t(mptrblk->fFree - 2);
            main_tank->fMptrBlockCurrent = b;
            main_tank->fMptrSearchIndex = found + 2;
            // Taken: the tank word marks it until the block address is stored.
            mptrblk->fWords[found] = 0;
            mptrblk->fWords[found + 1] = uint32_t(TOVA_MEMORY_MAX_TANKS);
            *out_id = Handle_Id(b, found);
            return &mptrblk->fWords[found];
        }
        // The chain runs in descending block order: the block after this one
        // is the highest master-pointer block below it.
        const int32_t next = index.fMptrBlocks.HighestBelow(b);
        if (next >= 0) {
            b = next;
            main_tank->fMptrSearchIndex = 0;
            continue;
        }
        int32_t made = MakeMptrBlock(main_tank, false);
        if (made < 0)
            return nullptr;
        b = made;
        main_tank->fMptrBlockCurrent = made;
        main_tank->fMptrSearchIndex = 0;
    }
}

void GiveBackMptr(uint32_t id)
{
    Tank_ForgetLocked(id);
    TTank* main_tank = Tank_MainKnown();
    int32_t b = int32_t(id >> 7);
    int32_t w = 2 * (int32_t(id & 127) - 1);
    TMptrBlock* mptrblk = MptrBlock(main_tank, b);
    mptrblk->fWords[w] = 0;
    mptrblk->fWords[w + 1] = 0;
    mptrblk->fFree = int16_t(mptrblk->fFree + 2);
    uint64_t* free = MptrFree(main_tank, b);
    free[w >> 7] |= uint64_t(1) << ((w / 2) & 63);
    const bool empty = free[0] == ~uint64_t(0) && free[1] == ~uint64_t(0) >> (128 - TOVA_MEMORY_MPTR_ENTRIES);
    if (empty && b < main_tank->fMptrBlockLastDefault) {
        MptrChain_Unlink(main_tank, b);
        Tank_Index(main_tank).fMptrBlocks.Clear(b);
        Map(main_tank, b).uAllocBlock.fLockCount = 0;
        Tank_ReleaseBlocks(main_tank, b, TOVA_MEMORY_FILL_MPTR_BLOCK);
        main_tank->fMptrBlockCurrent = main_tank->fMptrBlockFirst;
        main_tank->fMptrSearchIndex = 0;
        uint8_t* address = TTank_BlockAddress(main_tank, b);
        Tank_Notify(TOVA_MEMORY_EV_MPTR_BLOCK_FREED, uintptr_t(address), address, 0, 0, 0, main_tank, nullptr);
    } else if (b > main_tank->fMptrBlockCurrent) {
        main_tank->fMptrBlockCurrent = b;
        main_tank->fMptrSearchIndex = w;
    }
}

// Calls `visit(id, mptr)` for every master pointer that holds a block.
template <typename Visit>
void ForEachLiveMptr(Visit visit)
{
    TTank* main_tank = Tank_Main();
    for (int32_t b = main_tank->fMptrBlockFirst; b >= 0; b = MptrBlock(main_tank, b)->fLink) {
        TMptrBlock* mptrblk = MptrBlock(main_tank, b);
        if (mptrblk->fFree == TOVA_MEMORY_MPTRS_PER_BLK)
            continue;
        for (int32_t w = 0; w < TOVA_MEMORY_MPTRS_PER_BLK; w += 2)
            if (mptrblk->fWords[w] != 0)
                visit(Handle_Id(b, w), &mptrblk->fWords[w]);
    }
}

// ---- Compaction ------------------------------------------------------------------------
// Moves one unlocked relocatable run down inside its tank.
void MoveRun(TTank* tank, int32_t index)
{
    TMemMapEntry& alloc_mp = Map(tank, index);
    TOVA_ASSERT(alloc_mp.uAllocBlock.fType == 0);
    if (alloc_mp.uAllocBlock.fType != 0 || alloc_mp.uAllocBlock.fLockCount != 0)
        return;
    const uint32_t handle = alloc_mp.uAllocBlock.fMptr;
    uint32_t* mptr = Handle_Mptr(handle);
    TOVA_ASSERT(mptr);
    if (!mptr)
        return;
    const uint32_t from = alloc_mp.uAllocBlock.fFrom;
    const int32_t alloc_size = alloc_mp.uAllocBlock.fSize;
    uint8_t* oldBlock = TTank_BlockAddress(tank, index);
    Tank_ReleaseBlocks(tank, index, TOVA_MEMORY_FILL_NONE);
    int32_t to = Tank_AllocBlocks(tank, alloc_size, false);
    bool q = to >= 0 && to <= index;
    TOVA_ASSERT_MSG(q, "a run moved up or found no place");
    if (to < 0)
        return;
    uint8_t* newBlock = TTank_BlockAddress(tank, to);
    if (newBlock != oldBlock)
        memmove(newBlock, oldBlock, size_t(alloc_size) * TOVA_MEMORY_BSIZE);
    Mptr_Move(handle, mptr, tank, newBlock);
    Map(tank, to).uAllocBlock.fFrom = from;
    Map(tank, to).uAllocBlock.fMptr = handle;
    Tank_Notify(TOVA_MEMORY_EV_MOVED, uintptr_t(oldBlock), newBlock, intptr_t(handle), 0, 0, tank, tank);
}

bool IsMovableRun(TTank* tank, int32_t index)
{
    const TMemMapEntry& e = Map(tank, index);
    return e.uAllocBlock.fType == 0 && e.uAllocBlock.fLockCount == 0 && e.uAllocBlock.fMptr != 0;
}

// Slides unlocked relocatable runs down toward the tank's start.
void CompactTank(TTank* tank)
{
    TMemMapEntry& sentinel = tank->fHeapMap[-1];
    if (sentinel.uFree.fNext < 0 || sentinel.uFree.fNext == sentinel.uFree.fPrev)
        return;
    const int32_t total = TTank_TotalBlocks(tank);
    int32_t low = -1;
    int32_t high = total;
    for (int32_t f = sentinel.uFree.fNext; f >= 0; f = Map(tank, f).uFree.fNext)
        Map(tank, f).uFree.fScratch = 0;
    while (low < high) {
        int32_t highest = sentinel.uFree.fPrev;
        int32_t second = highest >= 0 ? Map(tank, highest).uFree.fPrev : -1;
        if (second < 0 || second <= low)
            break;
        int32_t target = sentinel.uFree.fNext;
        while (target >= 0 && target <= low)
            target = Map(tank, target).uFree.fNext;
        if (target < 0)
            break;
        Map(tank, target).uFree.fScratch = 0;
        const int32_t t = Map(tank, target).uFree.fSize;

        // Fill the target with a run that fits from a gap above it, highest gaps first.
        bool moved = false;
        int32_t d = highest;
        while (d >= 0 && d >= high)
            d = Map(tank, d).uFree.fPrev;
        int32_t g = high;
        while (!moved && d >= 0 && d > low) {
            const int32_t gapStart = d + Map(tank, d).uFree.fSize;
            if (Map(tank, d).uFree.fScratch <= t) {
                int32_t smallest = total;
                bool sawUnlocked = false;
                int32_t pos = g;
                while (pos > gapStart) {
                    const TMemMapEntry& last = Map(tank, pos - 1);
                    if (last.uAllocFrag.fType >= TOVA_MEMORY_FRAG_MIN_LOG2) {
                        --pos;
                        continue;
                    }
                    const int32_t n = last.uAllocBlock.fSize;
                    const int32_t start = pos - n;
                    if (IsMovableRun(tank, start)) {
                        sawUnlocked = true;
                        if (n <= t) {
                            MoveRun(tank, start);
                            moved = true;
                            break;
                        }
                        if (n < smallest)
                            smallest = n;
                    }
                    pos = start;
                }
                if (moved)
                    break;
                if (g == high && !sawUnlocked)
                    high = d;
                Map(tank, d).uFree.fScratch = int16_t(smallest);
            }
            g = d;
            d = Map(tank, d).uFree.fPrev;
        }
        if (moved)
            continue;

        // Slide the runs just above the target down, up to the next free run.
        const int32_t next = Map(tank, target).uFree.fNext;
        int32_t pos = target + t;
        while (pos < next) {
            if (!IsMovableRun(tank, pos)) {
                low = target;
                break;
            }
            const int32_t n = Map(tank, pos).uAllocBlock.fSize;
            MoveRun(tank, pos);
            pos += n;
        }
    }
}

// Moves unlocked blocks of the sub-tanks into the main tank, last sub-tank first.
void MoveOutOfSubTanks()
{
    TTank* main_tank = Tank_Main();
    if (main_tank->fNext == main_tank)
        return;
    for (TTank* sub = main_tank->fPrev; sub != main_tank; sub = sub->fPrev) {
        ForEachLiveMptr([&](uint32_t id, uint32_t* mptr) {
            if (Mptr_Tank(mptr) != sub)
                return;
            TTankBlock block;
            if (!Mptr_Describe(mptr, &block) || TTankBlock_LockCount(block) != 0)
                return;
            const int32_t usable = TTankBlock_Usable(block);
            void* newBlock = Tank_AllocInTank(main_tank, usable, false, true);
            if (!newBlock)
                return;
            uint8_t* oldBlock = Mptr_Address(mptr);
            memcpy(newBlock, oldBlock, size_t(usable));
            TTankBlock fresh;
            Tank_Describe(main_tank, newBlock, &fresh);
            TTankBlock_From(fresh) = TTankBlock_From(block);
            if (!fresh.fSpec)
                fresh.fEntry->uAllocBlock.fMptr = id;
            Mptr_Move(id, mptr, main_tank, newBlock);
            Tank_Release(sub, oldBlock, TOVA_MEMORY_FILL_OUT_OF_SUBTANK);
            Tank_Notify(TOVA_MEMORY_EV_MOVED, uintptr_t(oldBlock), newBlock, intptr_t(id), 0, 0, sub, main_tank);
        });
    }
    for (TTank* sub = main_tank->fNext; sub != main_tank; sub = sub->fNext)
        if (sub->fFreeHeapOnDestroy && TTank_IsDetachable(sub))
            gTank.fEmptySubTankPending = tova_true;
}

// Makes room in the main tank for a master-pointer block by moving its highest
// unlocked run into a sub-tank.
bool Tank_DeCompactForMptrEntry()
{
    TTank* main_tank = Tank_Main();
    uint32_t* move_h = nullptr;
    uint32_t move_id = 0;
    uint8_t* move_p = nullptr;
    ForEachLiveMptr([&](uint32_t id, uint32_t* mptr) {
        if (Mptr_Tank(mptr) != main_tank)
            return;
        TTankBlock block;
        if (!Mptr_Describe(mptr, &block) || block.fSpec || TTankBlock_LockCount(block) != 0)
            return;
        uint8_t* p = Mptr_Address(mptr);
        if (p > move_p) {
            move_p = p;
            move_h = mptr;
            move_id = id;
        }
    });
    if (!move_h) {
        tovaDebugPrintfPeer("Tank_DeCompactForMptrEntry: no movable blocks in the main tank.\n");
        tovaDebugPrintfPeer("tova_handle exhausted.\n");
        return false;
    }
    TOVA_ASSERT(move_p != tova_nil);
    TOVA_ASSERT(move_h != tova_nil);
    TTank* move_t = Mptr_Tank(move_h);
    TOVA_ASSERT(move_t == main_tank);
    TMemMapEntry& move_mp = Map(main_tank, TTank_BlockIndex(main_tank, move_p));
    const int32_t move_size = move_mp.uAllocBlock.fSize * TOVA_MEMORY_BSIZE;
    TOVA_ASSERT(move_size >= TOVA_MEMORY_BSIZE);
    const uint32_t from = move_mp.uAllocBlock.fFrom;
    TTank* sub = nullptr;
    void* newp = nullptr;
    for (TTank* tank = main_tank->fNext; tank != main_tank && !newp; tank = tank->fNext) {
        newp = Tank_AllocInTank(tank, move_size, false, true);
        sub = tank;
    }
    if (!newp) {
        sub = Tank_MakeSubTank(move_size);
        if (!sub) {
            tovaDebugPrintfPeer("Tank_DeCompactForMptrEntry: cannot extend a subtank.\n");
            tovaDebugPrintfPeer("tova_handle exhausted.\n");
            return false;
        }
        newp = Tank_AllocInTank(sub, move_size, false, true);
        if (!newp) {
            tovaDebugPrintfPeer("Tank_DeCompactForMptrEntry: cannot extend an enough subtank.\n");
            tovaDebugPrintfPeer("tova_handle exhausted.\n");
            return false;
        }
    }
    memcpy(newp, move_p, size_t(move_size));
    Map(sub, TTank_BlockIndex(sub, newp)).uAllocBlock.fMptr = move_id;
    Map(sub, TTank_BlockIndex(sub, newp)).uAllocBlock.fFrom = from;
    Mptr_Move(move_id, move_h, sub, newp);
    Tank_Release(main_tank, move_p, TOVA_MEMORY_FILL_DECOMPACT);
    Tank_Notify(TOVA_MEMORY_EV_MOVED, uintptr_t(move_p), newp, intptr_t(move_id), 0, 0, main_tank, sub);
    tovaDebugPrintfPeer("Tank_DeCompactForMptrEntry: OK.\n");
    return true;
}

// ---- Handle operations -----------------------------------------------------------------
enum class Kind { Handle, VHandle };

struct TKindEvents {
    int32_t fAlloc, fFree, fLock, fLocate;
    uint8_t fFreeFill;
};
constexpr TKindEvents cTova_KindEvents[2] = {
    {TOVA_MEMORY_EV_HANDLE_ALLOC, TOVA_MEMORY_EV_HANDLE_FREE, TOVA_MEMORY_EV_HANDLE_LOCK, TOVA_MEMORY_EV_HANDLE_LOCATE,
     TOVA_MEMORY_FILL_HANDLE_FREE},
    {TOVA_MEMORY_EV_VHANDLE_ALLOC, TOVA_MEMORY_EV_VHANDLE_FREE, TOVA_MEMORY_EV_VHANDLE_LOCK,
     TOVA_MEMORY_EV_VHANDLE_LOCATE, TOVA_MEMORY_FILL_VHANDLE_FREE},
};
constexpr const TKindEvents& Events(Kind kind) { return cTova_KindEvents[kind == Kind::Handle ? 0 : 1]; }

// Stores a fresh block, described in `b`, in a taken master pointer; returns
// its usable size.
int32_t FillMptr(uint32_t id, uint32_t* mptr, const TTankBlock& b, void* block, bool zero)
{
    TTank* tank = b.fTank;
    if (!b.fSpec)
        b.fEntry->uAllocBlock.fMptr = id;
    if (zero)
        memset(block, 0, size_t(TTankBlock_Usable(b)));
    TTankBlock_From(b) = gTova_MemoryFrom;
    Mptr_Set(mptr, tank, block);
    // A fresh handle is locked next, as a rule: its entry is made here, where
    // the block is described already.
    Tank_LockedSlot(id) = TTankLockedHandle{id, &TTankBlock_LockCount(b), static_cast<uint8_t*>(block)};
    return TTankBlock_Usable(b);
}

// What a handle walk holds after its tries.
struct THandleTries {
    void* fBlock;
    uint32_t* fMptr;
    uint32_t fId;
};

// The handle walk after a first try that found nothing or had no master
// pointer. Out of line: it is rare.
[[gnu::noinline]] THandleTries HandleAllocWalkOn(const TTankWalk& walk, TTankBlock* out_block, bool prepared,
                                                 uint32_t id, uint32_t* mptr)
{
    const bool keep = walk.fKeepBlocks >= 0;
    void* block = Tank_AllocWalkOn(
        walk, out_block, prepared,
        [&] {
            if (!mptr)
                mptr = TakeMptr(&id);
            return mptr != nullptr;
        },
        [] { return Tank_DeCompactForMptrEntry(); },
        [&] {
            if (!keep) {
                GiveBackMptr(id);
                mptr = nullptr;
            }
        });
    return {block, mptr, id};
}

// Handles come from the bottom. Each try holds a master pointer; a plain walk
// gives it back after a try that found nothing and makes room for one once
// when none can be had, a keep walk holds one master pointer throughout.
// Only the walk's end is reported, with a nil handle when it failed.
uint32_t HandleAlloc(Kind kind, int64_t size, bool zero, int32_t keepBlocks)
{
    TTank* main_tank = Tank_Main();
    if (!main_tank || size < 0 || size > INT32_MAX)
        return 0;
    TTankWalk walk{int32_t(size), false};
    if (keepBlocks >= 0) {
        walk.fKeepBlocks = keepBlocks;
        walk.fKeepFill = TOVA_MEMORY_FILL_HANDLE_KEEP;
    }
    uint32_t id = 0;
    uint32_t* mptr = TakeMptr(&id);
    const bool prepared = mptr != nullptr;
    TTankBlock described;
    void* block = prepared ? Tank_WalkTry(walk, main_tank, &described) : nullptr;
    if (!block) [[unlikely]] {
        if (prepared && keepBlocks < 0) {
            GiveBackMptr(id);
            mptr = nullptr;
        }
        const THandleTries tries = HandleAllocWalkOn(walk, &described, prepared, id, mptr);
        block = tries.fBlock;
        mptr = tries.fMptr;
        id = tries.fId;
    }
    if (!block) {
        if (mptr)
            GiveBackMptr(id);
        Tank_Notify(Events(kind).fAlloc, 0, nullptr, intptr_t(size), 0, 0, nullptr, nullptr);
        return 0;
    }
    const int32_t usable = FillMptr(id, mptr, described, block, zero);
    TTank* tank = described.fTank;
    Tank_Notify(Events(kind).fAlloc, id, block, intptr_t(size), usable, gTova_MemoryFrom,
                kind == Kind::VHandle ? tank : nullptr, nullptr);
    return id;
}

uint32_t PublicAlloc(Kind kind, int64_t size, bool zero)
{
    Tank_Lock();
    Tank_CheckLocateCount();
    Tank_CompactBeforeAlloc();
    uint32_t id = HandleAlloc(kind, size, zero, -1);
    if (Tank_Main())
        Tank_ReleaseEmptySubTanks();
    Tank_Unlock();
    return id;
}

uint32_t PublicAllocKeep(Kind kind, int32_t size, int32_t blocks)
{
    Tank_Lock();
    Tank_CheckLocateCount();
    Tank_CompactBeforeAlloc();
    uint32_t id = HandleAlloc(kind, size, false, blocks < 0 ? 0 : blocks);
    if (Tank_Main())
        Tank_ReleaseEmptySubTanks();
    Tank_Unlock();
    return id;
}

int64_t CallocBytes(int32_t count, int32_t size)
{
    if (count < 0 || size < 0)
        return -1;
    int64_t bytes = int64_t(count) * int64_t(size);
    return bytes > INT32_MAX ? -1 : bytes;
}

// The kind is a constant, so that the fill of the freed block is one too.
template <Kind kind>
void PublicFree(uint32_t in_handle)
{
    TOVA_ASSERT(in_handle);
    if (!in_handle)
        return;
    Tank_Lock();
    Tank_CheckLocateCount();
    uint32_t* mptr = Handle_Mptr(in_handle);
    TTankBlock block;
    uint8_t* address = mptr ? Mptr_Describe(mptr, &block) : nullptr;
    TOVA_ASSERT_MSG(address, "free of a handle that holds no block");
    if (address) {
        Tank_Notify(Events(kind).fFree, in_handle, address, 0, 0, 0, block.fTank, nullptr);
        // A locked block stays, and so does its master pointer.
        if (Tank_ReleaseBlock(block, Events(kind).fFreeFill))
            GiveBackMptr(in_handle);
    }
    Tank_Unlock();
}

int32_t PublicSize(uint32_t in_handle)
{
    TOVA_ASSERT(in_handle);
    Tank_Lock();
    uint32_t* mptr = Handle_Mptr(in_handle);
    TTankBlock block;
    int32_t size = mptr && Mptr_Describe(mptr, &block) ? TTankBlock_Usable(block) : 0;
    Tank_Unlock();
    return size;
}

// A lock or unlock with the mutex held, every check made and every event sent.
[[gnu::noinline]] void* LockHeld(Kind kind, uint32_t in_handle, int32_t delta)
{
    uint32_t* mptr = Handle_Mptr(in_handle);
    TOVA_ASSERT(mptr);
    TTankBlock block;
    uint8_t* address = mptr ? Mptr_Describe(mptr, &block) : nullptr;
    TOVA_ASSERT_MSG(!mptr || address, "lock of a handle that holds no block");
    if (address) {
        int32_t& lockCount = TTankBlock_LockCount(block);
        lockCount += delta;
        if (block.fSpec) {
            TMemFragSpec* mspec = block.fSpec;
            TOVA_ASSERT(mspec->fLockCount >= 0);
        } else {
            TMemMapEntry* mp = block.fEntry;
            TOVA_ASSERT(mp->uAllocBlock.fLockCount >= 0);
        }
        Tank_Notify(Events(kind).fLock, in_handle, address, delta, 0, 0, block.fTank, nullptr);
    }
    return address;
}

// The lock count of a live handle's block and the block's address, when the
// release build may change the count without a further look: the master
// pointer holds a block, nobody listens, and the count stays at 0 or above.
// Nil otherwise, and always in the builds that check the tank's own words, so
// that every odd case takes the full path with its checks and its event.
template <int32_t kDelta>
[[gnu::always_inline]] inline int32_t* Handle_PlainLockCount(uint32_t id, uint8_t** out_address)
{
#if TOVA_TANK_RECHECK_OWN_WORDS
    (void)id;
    (void)out_address;
    return nullptr;
#else
    uint32_t* mptr = Handle_Mptr(id);
    if (!mptr || gTankKept.fNotifyProc) [[unlikely]]
        return nullptr;
    TTankBlock block;
    uint8_t* address = Mptr_Describe(mptr, &block);
    if (!address) [[unlikely]]
        return nullptr;
    int32_t& count = TTankBlock_LockCount(block);
    if (kDelta < 0 ? count <= 0 : count < 0) [[unlikely]]
        return nullptr;
    *out_address = address;
    return &count;
#endif
}

// A lock or unlock of a handle not locked lately: one lookup, and the
// handle's entry made; or the full path. Out of line, so that the common
// case keeps no register of the caller's.
template <Kind kKind, int32_t kDelta>
[[gnu::noinline]] void* LockNotLately(uint32_t in_handle)
{
    uint8_t* address = nullptr;
    if (int32_t* count = Handle_PlainLockCount<kDelta>(in_handle, &address)) [[likely]] {
        *count += kDelta;
        Tank_LockedSlot(in_handle) = TTankLockedHandle{in_handle, count, address};
        return address;
    }
    return LockHeld(kKind, in_handle, kDelta);
}

// Locks and unlocks are the tank's most frequent calls: one lookup under the
// mutex, none for a handle locked lately, the rest out of line.
template <Kind kKind, int32_t kDelta>
[[gnu::always_inline]] inline void* LockWithMutexHeld(uint32_t in_handle)
{
    TTankLockedHandle& locked = Tank_LockedSlot(in_handle);
    if (!TOVA_TANK_RECHECK_OWN_WORDS && locked.fId == in_handle && !gTankKept.fNotifyProc &&
        (kDelta > 0 || *locked.fCount > 0)) [[likely]] {
        *locked.fCount += kDelta;
        return locked.fAddress;
    }
    return LockNotLately<kKind, kDelta>(in_handle);
}

// Only the handle id lives across the mutex peer's call.
template <Kind kKind, int32_t kDelta>
void* PublicLock(uint32_t in_handle)
{
    TOVA_ASSERT(in_handle);
    if (!in_handle) [[unlikely]]
        return nullptr;
    Tank_Lock();
    void* address = LockWithMutexHeld<kKind, kDelta>(in_handle);
    Tank_Unlock();
    return address;
}

// A lock inside a hold that fails a check: reported, then made as a plain
// lock inside a hold, unless there is no handle.
template <Kind kKind, int32_t kDelta>
[[gnu::noinline]] void* LockInsideHoldChecked(uint32_t in_handle)
{
    TOVA_ASSERT(in_handle);
    TOVA_ASSERT_MSG(gTankHolds > 0, "lock inside a hold without one");
    if (!in_handle)
        return nullptr;
    return LockWithMutexHeld<kKind, kDelta>(in_handle);
}

// The checks' failures out of line, so that a lock of a handle locked
// lately keeps no register of the caller's.
template <Kind kKind, int32_t kDelta>
void* LockInsideHold(uint32_t in_handle)
{
    if (!in_handle || gTankHolds <= 0) [[unlikely]]
        return LockInsideHoldChecked<kKind, kDelta>(in_handle);
    return LockWithMutexHeld<kKind, kDelta>(in_handle);
}

void* PublicLocate(Kind kind, uint32_t in_handle)
{
    TOVA_ASSERT(in_handle);
    uint32_t* mptr = Handle_Mptr(in_handle);
    TOVA_ASSERT(mptr);
    if (!mptr)
        return nullptr;
    uint8_t* address = Mptr_Address(mptr);
    TTank* tank = Mptr_Tank(mptr);
    if (!address || !tank) {
        TOVA_ASSERT_MSG(address, "locate of a handle that holds no block");
        return nullptr;
    }
    TTankBlock block;
    if (!Tank_Describe(tank, address, &block)) {
        TMemMapEntry* mp = &Map(tank, TTank_BlockIndex(tank, address));
        TOVA_ASSERT(mp->uAllocBlock.fType >= 0);
        return nullptr;
    }
    if (block.fSpec) {
        TMemFragSpec* mspec = block.fSpec;
        TOVA_ASSERT(mspec->fFrom != TOVA_MEMORY_FROM_FREED);
        if (mspec->fFrom == TOVA_MEMORY_FROM_FREED)
            return nullptr;
    }
    Tank_Notify(Events(kind).fLocate, in_handle, address, 1, 0, 0, kind == Kind::VHandle ? tank : nullptr,
                kind == Kind::VHandle ? tank : nullptr);
    gTova_MemoryLocateCount++;
    return address;
}

void PublicUnlocate(Kind kind, uint32_t in_handle)
{
    TOVA_ASSERT(in_handle);
    uint32_t* mptr = Handle_Mptr(in_handle);
    void* address = mptr ? Mptr_Address(mptr) : nullptr;
    Tank_Notify(Events(kind).fLocate, in_handle, address, -1, 0, 0,
                kind == Kind::VHandle && mptr ? Mptr_Tank(mptr) : nullptr, nullptr);
    gTova_MemoryLocateCount--;
    TOVA_ASSERT(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) >= 0);
}

// Reads `width` bytes at `offset` of a handle's block; 0 outside the block.
// One pass under the mutex: nothing moves while it is held, so the read needs
// no lock count of its own, and the block is found once for its address and
// its size. A listener sees the lock and unlock events a lock around the read
// would send.
template <typename T>
T PublicPeek(Kind kind, uint32_t in_handle, int32_t offset)
{
    T value{};
    TOVA_ASSERT(in_handle);
    if (!in_handle)
        return value;
    Tank_Lock();
    uint32_t* mptr = Handle_Mptr(in_handle);
    TOVA_ASSERT(mptr);
    TTankBlock block;
    uint8_t* address = mptr ? Mptr_Describe(mptr, &block) : nullptr;
    TOVA_ASSERT_MSG(!mptr || address, "lock of a handle that holds no block");
    bool inside = true;
    if (address) {
        Tank_Notify(Events(kind).fLock, in_handle, address, 1, 0, 0, block.fTank, nullptr);
        inside = offset >= 0 && int64_t(offset) + int64_t(sizeof(T)) <= TTankBlock_Usable(block);
        if (inside)
            memcpy(&value, address + offset, sizeof(T));
        Tank_Notify(Events(kind).fLock, in_handle, address, -1, 0, 0, block.fTank, nullptr);
    }
    Tank_Unlock();
    TOVA_ASSERT_MSG(inside, "peek outside the block");
    return value;
}

}  // namespace

// ---- Tank set-up and finalize --------------------------------------------------------------
bool Tank_MakeDefaultMptrBlocks(TTank* main_tank)
{
    main_tank->fMptrBlockFirst = -1;
    for (int32_t i = 0; i < TOVA_MEMORY_DEF_MPTRBLKS; ++i) {
        int32_t index = MakeMptrBlock(main_tank, true);
        if (index < 0)
            return false;
        main_tank->fMptrBlockLastDefault = index;
    }
    main_tank->fMptrBlockCurrent = main_tank->fMptrBlockFirst;
    main_tank->fMptrSearchIndex = 0;
    return true;
}

void Tank_CheckMptrBlocksFree(TTank* main_tank)
{
    for (int32_t b = main_tank->fMptrBlockFirst; b >= 0; b = MptrBlock(main_tank, b)->fLink) {
        TMptrBlock* mptrblk = MptrBlock(main_tank, b);
        TOVA_ASSERT(mptrblk);
        TOVA_ASSERT(mptrblk->fFree == TOVA_MEMORY_MPTRS_PER_BLK);
    }
}

void Tank_CompactAll()
{
    TTank* main_tank = Tank_Main();
    if (!main_tank || gTank.fCompactDisabled)
        return;
    CompactTank(main_tank);
    MoveOutOfSubTanks();
    TTank* tank = main_tank;
    do {
        CompactTank(tank);
        tank = tank->fNext;
    } while (tank != main_tank);
}

// ---- Handles --------------------------------------------------------------------------------
int32_t gTankHolds = 0;
[[gnu::tls_model("initial-exec")]] thread_local int32_t tTankHoldsHere = 0;

void tova_std_memory_hold()
{
    Tank_Lock();
    ++gTankHolds;
    ++tTankHoldsHere;
}

void tova_std_memory_unhold()
{
    // Without a hold of this thread's there is no entry of the mutex to leave.
    TOVA_ASSERT(gTankHolds > 0 && tTankHoldsHere > 0);
    if (gTankHolds <= 0 || tTankHoldsHere <= 0)
        return;
    --gTankHolds;
    --tTankHoldsHere;
    Tank_Unlock();
}

// Each kind's operations pass its block kind to the shared public steps.
#define TOVA_TANK_HANDLE_DEFINE(kind, Handle, K)                                                          \
    Handle tova_std_##kind##_alloc(int32_t size) { return Handle{PublicAlloc(K, size, false)}; }          \
    Handle tova_std_##kind##_zeroalloc(int32_t size) { return Handle{PublicAlloc(K, size, true)}; }       \
    Handle tova_std_##kind##_calloc(int32_t count, int32_t size)                                          \
    {                                                                                                     \
        int64_t bytes = CallocBytes(count, size);                                                         \
        return bytes < 0 ? Handle##_nil : Handle{PublicAlloc(K, bytes, true)};                            \
    }                                                                                                     \
    Handle tova_std_##kind##_alloc_keep(int32_t size, int32_t blocks)                                     \
    {                                                                                                     \
        return Handle{PublicAllocKeep(K, size, blocks)};                                                  \
    }                                                                                                     \
    void tova_std_##kind##_free(Handle handle) { PublicFree<K>(handle.fId); }                             \
    int32_t tova_std_##kind##_size(Handle handle) { return PublicSize(handle.fId); }                      \
    void* tova_std_##kind##_lock(Handle handle) { return PublicLock<K, 1>(handle.fId); }                  \
    void tova_std_##kind##_unlock(Handle handle) { PublicLock<K, -1>(handle.fId); }                       \
    void* tova_std_##kind##_lock_held(Handle handle) { return LockInsideHold<K, 1>(handle.fId); }         \
    void tova_std_##kind##_unlock_held(Handle handle) { LockInsideHold<K, -1>(handle.fId); }              \
    void* tova_std_##kind##_locate_d(Handle handle) { return PublicLocate(K, handle.fId); }               \
    void tova_std_##kind##_unlocate_d(Handle handle) { PublicUnlocate(K, handle.fId); }                   \
    int32_t tova_std_##kind##_peek_int(Handle handle, int32_t offset)                                     \
    {                                                                                                     \
        return PublicPeek<int32_t>(K, handle.fId, offset);                                                \
    }                                                                                                     \
    uint16_t tova_std_##kind##_peek_short(Handle handle, int32_t offset)                                  \
    {                                                                                                     \
        return PublicPeek<uint16_t>(K, handle.fId, offset);                                               \
    }

TOVA_TANK_HANDLE_DEFINE(handle, tova_handle, Kind::Handle)
tova_handle tova_std_handle_peek_handle(tova_handle handle, int32_t offset)
{
    return tova_handle{PublicPeek<uint32_t>(Kind::Handle, handle.fId, offset)};
}
void* tova_std_handle_peek_pointer(tova_handle handle, int32_t offset)
{
    return PublicPeek<void*>(Kind::Handle, handle.fId, offset);
}

// ---- Vhandles -------------------------------------------------------------------------------
TOVA_TANK_HANDLE_DEFINE(vhandle, tova_vhandle, Kind::VHandle)

tova_bool tova_std_vhandle_realloc(tova_vhandle in_vhandle, int32_t in_size)
{
    TOVA_ASSERT(in_vhandle);
    if (!in_vhandle || in_size < 0)
        return tova_false;
    const uint32_t id = in_vhandle.fId;
    Tank_Lock();
    Tank_CheckLocateCount();
    uint32_t* mptr = Handle_Mptr(id);
    TTankBlock block;
    if (!mptr || !Mptr_Describe(mptr, &block)) {
        TOVA_ASSERT(mptr);
        Tank_Unlock();
        return tova_false;
    }
    Tank_CompactBeforeAlloc();
    bool compacted = false;
    TTank* oldTank = nullptr;
    TTank* newTank = nullptr;
    void* newBlock = nullptr;
    uint32_t from = 0;
    for (;;) {
        // Compaction and the new handlers may have moved the block: read it afresh.
        oldTank = Mptr_Tank(mptr);
        uint8_t* address = Mptr_Address(mptr);
        Mptr_Describe(mptr, &block);
        const int32_t org_size = TTankBlock_Usable(block);
        from = TTankBlock_From(block);
        newBlock = Tank_ResizeInPlace(oldTank, address, in_size, false);
        if (newBlock) {
            newTank = oldTank;
            break;
        }
        TOVA_ASSERT(org_size <= in_size);
        Tank_Describe(oldTank, address, &block);
        if (!block.fSpec)
            block.fEntry->uAllocBlock.fMptr = id;
        TTankBlock_From(block) = from;
        if (TTankBlock_LockCount(block) > 0) {
            Tank_ReleaseEmptySubTanks();
            Tank_Unlock();
            return tova_false;
        }
        if (!compacted) {
            compacted = true;
            Tank_CompactAll();
            continue;
        }
        // Held still while other tanks are searched: their allocations may compact.
        TTankBlock_LockCount(block)++;
        uint8_t fill = TOVA_MEMORY_FILL_VREALLOC_TANK;
        TTank* tank = Tank_Main();
        do {
            if (tank != oldTank)
                newBlock = Tank_AllocInTank(tank, in_size, false, false);
            if (newBlock)
                break;
            tank = tank->fNext;
        } while (tank != Tank_Main());
        if (!newBlock) {
            TTank* sub = Tank_MakeSubTank(in_size);
            if (sub) {
                // A fresh sub-tank sized for the request: nothing to compact, nothing to ask.
                void* newp = Tank_AllocInTank(sub, in_size, false, true);
                TOVA_ASSERT(newp);
                if (newp) {
                    newBlock = newp;
                    tank = sub;
                    fill = TOVA_MEMORY_FILL_VREALLOC_SUBTANK;
                } else {
                    Tank_Destroy(sub);
                }
            }
        }
        TTankBlock_LockCount(block)--;
        if (newBlock) {
            memcpy(newBlock, address, size_t(org_size));
            Tank_Release(oldTank, address, fill);
            newTank = tank;
            break;
        }
        if (!Tank_CallNewHandlers(in_size)) {
            Tank_Notify(TOVA_MEMORY_EV_VHANDLE_REALLOC, 0, nullptr, in_size, 0, 0, oldTank, nullptr);
            Tank_ReleaseEmptySubTanks();
            Tank_Unlock();
            return tova_false;
        }
    }
    TTankBlock fresh;
    Tank_Describe(newTank, newBlock, &fresh);
    Tank_Notify(TOVA_MEMORY_EV_VHANDLE_REALLOC, id, newBlock, in_size, TTankBlock_Usable(fresh), 0, oldTank, newTank);
    if (!fresh.fSpec)
        fresh.fEntry->uAllocBlock.fMptr = id;
    TTankBlock_From(fresh) = from;
    // Only this vhandle's block changed here (a compaction on the way
    // emptied the entries of the handles it moved): the others stay true.
    Mptr_Set(mptr, newTank, newBlock);
    Tank_ForgetLocked(id);
    Tank_ReleaseEmptySubTanks();
    Tank_Unlock();
    return tova_true;
}

// ---- Usage ----------------------------------------------------------------------------------
void tova_std_memory_debug_usage(TTankUsage* out_usage)
{
    *out_usage = TTankUsage{};
    TTank* main_tank = Tank_Main();
    if (!main_tank)
        return;
    TTank* tank = main_tank;
    do {
        out_usage->fTanks++;
        const int32_t total = TTank_TotalBlocks(tank);
        for (int32_t i = 0; i < total;) {
            const TMemMapEntry& e = Map(tank, i);
            int32_t type = e.uAllocBlock.fType;
            if (type >= TOVA_MEMORY_FRAG_MIN_LOG2) {
                out_usage->fFragments += TOVA_MEMORY_BSIZE / (1 << type) - e.uAllocFrag.fFree;
                ++i;
                continue;
            }
            if (type == 0 && i != 0)
                out_usage->fRunBlocks += e.uAllocBlock.fSize;
            i += e.uAllocBlock.fSize > 0 ? e.uAllocBlock.fSize : 1;
        }
        tank = tank->fNext;
    } while (tank != main_tank);
    ForEachLiveMptr([&](uint32_t, uint32_t*) { out_usage->fHandles++; });
    out_usage->fLocated = gTova_MemoryLocateCount;
}
