// Memory tank internals: records and helpers shared by the tank's own files.
//
// Addresses inside the tank's 32-bit words are never pointers: a map entry
// names blocks by index, a master pointer holds its block as a byte offset
// from its tank's heap start and its tank as a slot of the tank table, and a
// handle names its master pointer by block index and entry number.
#pragma once

#include <cinttypes>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

// The check texts name the global the way the handset kernel reached it.
#define TOVA_RESOLVE_GLOBAL_VAR(name) (name)
#define tova_nil nullptr

// The tank's own globals are seen by the tank's files alone, which are
// linked into the program that uses them: marked so, they are reached
// straight from the code, not through the table of addresses, which keeps
// a register free in every call.
#define TOVA_TANK_OWN __attribute__((visibility("hidden")))

inline constexpr int16_t TOVA_MEMORY_FRAGTYPE_FREE = int16_t(0xCDCD);
inline constexpr uint32_t TOVA_MEMORY_FROM_FREED = 0xFEFEFEFEu;

// Fill bytes: the byte written over freed memory tells which operation freed it.
// Written by default only where someone looks at freed memory.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Debug and sanitizer builds also check again, at every call, what the tank
// itself wrote (the block a master pointer holds); the release build trusts
// it, as the tests' heap check holds every master pointer to it.
#define TOVA_TANK_RECHECK_OWN_WORDS 1
#define TOVA_MEMORY_FILL_BY_DEFAULT tova_true
#else
#define TOVA_TANK_RECHECK_OWN_WORDS 0
#define TOVA_MEMORY_FILL_BY_DEFAULT tova_false
#endif
enum : uint8_t {
    TOVA_MEMORY_FILL_NONE = 0,
    TOVA_MEMORY_FILL_FRAG_BLOCK_EMPTIED = 0xE1,
    TOVA_MEMORY_FILL_RUN_TO_FRAG = 0xE2,
    TOVA_MEMORY_FILL_RUN_TAIL = 0xE3,
    TOVA_MEMORY_FILL_FRAG_MOVED = 0xE4,
    TOVA_MEMORY_FILL_MPTR_BLOCK = 0xE5,
    TOVA_MEMORY_FILL_HANDLE_KEEP = 0xE6,
    TOVA_MEMORY_FILL_MEMORY_KEEP = 0xE7,
    TOVA_MEMORY_FILL_MEMORY_FREE = 0xE8,
    TOVA_MEMORY_FILL_REALLOC_TANK = 0xE9,
    TOVA_MEMORY_FILL_REALLOC_SUBTANK = 0xEA,
    TOVA_MEMORY_FILL_HANDLE_FREE = 0xEB,
    TOVA_MEMORY_FILL_VHANDLE_FREE = 0xEC,
    TOVA_MEMORY_FILL_VREALLOC_TANK = 0xED,
    TOVA_MEMORY_FILL_VREALLOC_SUBTANK = 0xEE,
    TOVA_MEMORY_FILL_OUT_OF_SUBTANK = 0xEF,
    TOVA_MEMORY_FILL_DECOMPACT = 0xF0,
};

enum : int32_t {
    TOVA_MEMORY_FRAG_MIN_LOG2 = 4,
    TOVA_MEMORY_FRAG_MAX_LOG2 = 9,
    TOVA_MEMORY_FRAG_MAX = 512,             // n + 8 <= 512 is a fragment
    TOVA_MEMORY_HEADER = 8,                 // TMemFragSpec before a fragment's memory
    TOVA_MEMORY_MAX_RUN_BLOCKS = 32767,     // run lengths are 16-bit in the map
    TOVA_MEMORY_MPTR_ENTRIES = 127,         // master pointers of one block
    TOVA_MEMORY_MAX_TANKS = 256,            // slots of the tank table
    TOVA_MEMORY_MIN_BLOCKS = 8,
};

// One 16-byte entry of a tank's heap map, one per block, a sentinel at -1.
struct TMemMapEntry {
    union {
        struct {
            int16_t fType;   // -1
            int16_t fSize;   // run length in blocks
            int16_t fScratch;
            int16_t fUnused;
            int32_t fNext;   // next free run, -1 at the end
            int32_t fPrev;   // previous free run, -1 at the first
        } uFree;
        struct {
            int16_t fType;   // 0, at the run's first and last entry
            int16_t fSize;
            int32_t fLockCount;
            uint32_t fMptr;  // the handle of a relocatable run, 0 for fixed memory
            uint32_t fFrom;  // category word
        } uAllocBlock;
        struct {
            int16_t fType;   // 4 to 9: the class
            int16_t fFree;   // free fragments
            int16_t fNextUnused;
            int16_t fFreeList;
            int32_t fNext;   // next block of the class, -1 at the end
            uint32_t fUnused;
        } uAllocFrag;
    };
};
static_assert(sizeof(TMemMapEntry) == 16, "16 bytes of map per 1 KB block");

// The 8 bytes before every fragment's memory.
struct TMemFragSpec {
    int32_t fLockCount;
    uint32_t fFrom;
};
// The first 4 bytes of a free fragment.
struct TMemFragList {
    int16_t fFragType;  // TOVA_MEMORY_FRAGTYPE_FREE
    int16_t fNext;      // block offset of the next free fragment, -1 at the end
};
static_assert(sizeof(TMemFragSpec) == TOVA_MEMORY_HEADER && sizeof(TMemFragList) == 4);

// A master-pointer block: 1 KB of fixed memory in the main tank.
// Master pointer i is words 2i (block offset in its tank, 0 when free) and
// 2i + 1 (the tank's slot in the tank table).
struct TMptrBlock {
    int16_t fLink;   // block index of the next master-pointer block, -1 at the end
    int16_t fFree;   // free words: 254 when empty
    uint32_t fWords[TOVA_MEMORY_MPTRS_PER_BLK];
};
static_assert(sizeof(TMptrBlock) <= TOVA_MEMORY_BSIZE);
static_assert(TOVA_MEMORY_MPTRS_PER_BLK == 2 * TOVA_MEMORY_MPTR_ENTRIES);

struct TTank {
    TTank* fPrev;
    TTank* fNext;
    uint8_t* fHeapNonAlignedAddress;
    int32_t fFreeHeapOnDestroy;
    uint8_t* fHeapStart;
    uint8_t* fHeapEnd;
    int32_t fTankAreaBytes;
    TMemMapEntry* fHeapMap;  // entry 0; the sentinel is fHeapMap[-1]
    int32_t fFragBlocks[10];
    int32_t fFragHint[10];
    int32_t fMptrBlockFirst;
    int32_t fMptrBlockCurrent;
    int32_t fMptrSearchIndex;
    int32_t fMptrBlockLastDefault;
    int32_t fRemainingBlocks;
    int32_t fBlocks;
    int32_t fSlot;  // this tank's slot in the tank table
    // The slot's index (gTankKept.fIndexes), kept here too: nearly every
    // operation reads it, so it is one load from the tank away.
    struct TTankIndex* fIndex;
};

// ---- Block sets ------------------------------------------------------------------------
// A set of block indexes of one tank with the neighbour searches that the
// free-run list and the fragment classes need, in a few word operations
// instead of a walk along a list: a bit per block and a summary bit per
// word (32,767 blocks at most: 512 words, 8 summary words).
class TBlockBits {
public:
    static constexpr int32_t kMaxWords = 512;
    static constexpr int32_t WordsFor(int32_t blocks) { return (blocks + 63) / 64; }

    void Reset(uint64_t* words, int32_t count)
    {
        fWords = words;
        fCount = count;
        memset(fWords, 0, sizeof(uint64_t) * size_t(count));
        memset(fSummary, 0, sizeof fSummary);
    }
    bool Test(int32_t i) const { return (fWords[i >> 6] >> (i & 63)) & 1; }
    uint64_t Word(int32_t w) const { return fWords[w]; }
    int32_t Words() const { return fCount; }
    void Set(int32_t i)
    {
        fWords[i >> 6] |= uint64_t(1) << (i & 63);
        fSummary[i >> 12] |= uint64_t(1) << ((i >> 6) & 63);
    }
    void Clear(int32_t i)
    {
        uint64_t& word = fWords[i >> 6];
        word &= ~(uint64_t(1) << (i & 63));
        // Without a branch: whether the word empties is as good as random.
        fSummary[i >> 12] &= ~(uint64_t(word == 0) << ((i >> 6) & 63));
    }
    // The highest and the lowest member, -1 when none.
    int32_t Highest() const
    {
        for (int32_t s = (fCount - 1) >> 6; s >= 0; --s) {
            if (const uint64_t summary = fSummary[s]) {
                const int32_t w = s * 64 + 63 - __builtin_clzll(summary);
                return w * 64 + 63 - __builtin_clzll(fWords[w]);
            }
        }
        return -1;
    }
    int32_t Lowest() const
    {
        for (int32_t s = 0, last = (fCount - 1) >> 6; s <= last; ++s) {
            if (const uint64_t summary = fSummary[s]) {
                const int32_t w = s * 64 + __builtin_ctzll(summary);
                return w * 64 + __builtin_ctzll(fWords[w]);
            }
        }
        return -1;
    }
    // The highest member below `limit`, -1 when none.
    int32_t HighestBelow(int32_t limit) const
    {
        if (limit <= 0)
            return -1;
        const int32_t i = limit - 1;
        int32_t w = i >> 6;
        uint64_t bits = fWords[w] & ((uint64_t(2) << (i & 63)) - 1);
        if (bits)
            return w * 64 + 63 - __builtin_clzll(bits);
        if (--w < 0)
            return -1;
        int32_t s = w >> 6;
        uint64_t summary = fSummary[s] & ((uint64_t(2) << (w & 63)) - 1);
        for (;;) {
            if (summary) {
                w = s * 64 + 63 - __builtin_clzll(summary);
                return w * 64 + 63 - __builtin_clzll(fWords[w]);
            }
            if (--s < 0)
                return -1;
            summary = fSummary[s];
        }
    }
    // The lowest member above `from`, -1 when none.
    int32_t LowestAbove(int32_t from) const
    {
        const int32_t i = from + 1;
        int32_t w = i >> 6;
        if (i < 0 || w >= fCount)
            return -1;
        uint64_t bits = fWords[w] & (~uint64_t(0) << (i & 63));
        if (bits)
            return w * 64 + __builtin_ctzll(bits);
        if (++w >= fCount)
            return -1;
        int32_t s = w >> 6;
        uint64_t summary = fSummary[s] & (~uint64_t(0) << (w & 63));
        for (;;) {
            if (summary) {
                w = s * 64 + __builtin_ctzll(summary);
                return w * 64 + __builtin_ctzll(fWords[w]);
            }
            if (++s >= kMaxWords / 64)
                return -1;
            summary = fSummary[s];
        }
    }

private:
    uint64_t* fWords = nullptr;
    int32_t fCount = 0;
    uint64_t fSummary[kMaxWords / 64] = {};
};

// What a tank's map says, indexed: the heads of the free runs with a bound on
// the longest run headed in each word of heads, for each
// fragment class the blocks on the class list and those with a free fragment,
// and in the main tank the master-pointer blocks. Kept beside the tank (the
// map's layout is fixed), one per tank-table slot.
struct TTankIndex {
    TBlockBits fFreeRuns;
    // At least the length of the longest free run headed in word w of
    // fFreeRuns (64 blocks), 0 past the tank's words: a first-fit search
    // passes every word whose runs are all too short without reading the map.
    alignas(16) int16_t fRunMaxInWord[TBlockBits::kMaxWords];
    TBlockBits fMptrBlocks;
    TBlockBits fFragBlocks[TOVA_MEMORY_FRAG_MAX_LOG2 + 1];
    TBlockBits fFragRoom[TOVA_MEMORY_FRAG_MAX_LOG2 + 1];
    // Main tank only: two words per block; for a master-pointer block, bit e
    // is set exactly when its entry e is free, so that taking one is a bit
    // search instead of a read of the entries.
    uint64_t* fMptrFree;
    uint64_t* fStorage;
    int32_t fWords;  // words of each set
};
// The index of a tank, made or emptied for `blocks` blocks; nil when the host
// has no memory for it.
TTankIndex* Tank_OpenIndex(int32_t slot, int32_t blocks);
void Tank_CloseIndex(int32_t slot);
// "" when the index agrees with the map and lists of the tank, else what differs.
const char* Tank_CheckIndex(TTank* tank);

// ---- Globals (one set per process) ----------------------------------------------------
struct TTankNewHandler {
    tova_memory_new_handler fProc;
    void* fArgument;
};

// A handle made or locked lately: its id, its block's lock count and its
// address. A block moves only through compaction, a move between tanks or a
// resize of its vhandle, and goes only when it is freed; each of these
// empties that handle's entry, so an entry that names its handle is still
// true, and a lock or unlock of the handle needs no lookup.
struct TTankLockedHandle {
    uint32_t fId;  // 0: none
    int32_t* fCount;
    uint8_t* fAddress;
};
inline constexpr int32_t TOVA_TANK_LOCKED_SLOTS = 1024;  // by the id's low bits
static_assert((TOVA_TANK_LOCKED_SLOTS & (TOVA_TANK_LOCKED_SLOTS - 1)) == 0, "slots are found by a mask");

struct TTankGlobals {
    TTank fMainTank;
    tova_bool fInitialized;
    TTank* fTanks[TOVA_MEMORY_MAX_TANKS];  // slot -> tank; slot 0 is the main tank
    TTankNewHandler fNewHandlers[TOVA_TANK_MEMORY_MAX_NEW_HANDLERS];
    TTankInfo fTankInfo;
    tova_bool fCompactDisabled;
    tova_bool fEmptySubTankPending;
    TTankLockedHandle fLocked[TOVA_TANK_LOCKED_SLOTS];
};
extern TTankGlobals gTank TOVA_TANK_OWN;

inline TTankLockedHandle& Tank_LockedSlot(uint32_t id) { return gTank.fLocked[id & (TOVA_TANK_LOCKED_SLOTS - 1)]; }
// The slot is emptied without a look at it: the store does not wait for the
// slot's line, and an entry of another handle that shares the slot costs
// that handle one lookup on its next lock.
inline void Tank_ForgetLocked(uint32_t id) { Tank_LockedSlot(id).fId = 0; }

// Survive tova_std_memory_initialize.
struct TTankKeptGlobals {
    void* fMutex;
    TTankPeerProcs fPeerProcs;
    tova_memory_notify_proc fNotifyProc;
    tova_memory_fail_proc fFailProc;
    tova_bool fCompactEveryAlloc;
    tova_bool fFillFreed = TOVA_MEMORY_FILL_BY_DEFAULT;
    // Slot -> the tank's index; kept, so that a start over a tank that was
    // never finalized reuses the memory instead of losing it.
    TTankIndex* fIndexes[TOVA_MEMORY_MAX_TANKS];
};
extern TTankKeptGlobals gTankKept TOVA_TANK_OWN;

extern "C" int32_t gTova_TotalBytes TOVA_TANK_OWN;
extern "C" int32_t gTova_MemoryLocateCount TOVA_TANK_OWN;

// ---- Small helpers ---------------------------------------------------------------------
inline TTankIndex& Tank_Index(const TTank* tank) { return *tank->fIndex; }
inline TTank* Tank_Main() { return gTank.fInitialized ? &gTank.fMainTank : nullptr; }
// The main tank inside a call that has found it already: no second look at
// whether the library is started.
inline TTank* Tank_MainKnown() { return &gTank.fMainTank; }

// This thread's holds (tova_std_memory_hold) not yet left. While it has one
// it owns the mutex, so the tank's calls it makes run under the mutex as
// they are: only the outermost hold enters and leaves the peer.
[[gnu::tls_model("initial-exec")]] extern thread_local int32_t tTankHoldsHere TOVA_TANK_OWN;
inline void Tank_Lock()
{
    if (tTankHoldsHere == 0)
        tovaMemoryMutexLockPeer(gTankKept.fMutex);
}
inline void Tank_Unlock()
{
    if (tTankHoldsHere == 0)
        tovaMemoryMutexUnlockPeer(gTankKept.fMutex);
}
// Entries of the mutex taken through tova_std_memory_hold and not yet left;
// changed only with the mutex held, so they are the holding thread's.
extern int32_t gTankHolds TOVA_TANK_OWN;

inline void Tank_Notify(int32_t event, uintptr_t handle, void* block, intptr_t size, int32_t usable, uint32_t from,
                        TTank* tank, TTank* tank2)
{
    if (gTankKept.fNotifyProc)
        gTankKept.fNotifyProc(event, handle, block, size, usable, from, tank, tank2);
}

inline int32_t TTank_TotalBlocks(const TTank* tank) { return int32_t((tank->fHeapEnd - tank->fHeapStart) >> 10); }
inline uint8_t* TTank_BlockAddress(const TTank* tank, int32_t index)
{
    return tank->fHeapStart + intptr_t(index) * TOVA_MEMORY_BSIZE;
}
inline int32_t TTank_BlockIndex(const TTank* tank, const void* address)
{
    return int32_t((static_cast<const uint8_t*>(address) - tank->fHeapStart) >> 10);
}
inline bool TTank_Contains(const TTank* tank, const void* address)
{
    const uint8_t* p = static_cast<const uint8_t*>(address);
    return p >= tank->fHeapStart && p < tank->fHeapEnd;
}
inline bool TTank_IsDetachable(const TTank* tank) { return tank->fBlocks == tank->fRemainingBlocks; }

// ceil(log2(size + 8)), at least 4; only for size + 8 <= 512.
inline int32_t Tank_FragLog2(int64_t size)
{
    const int32_t k = 32 - __builtin_clz(uint32_t(size + TOVA_MEMORY_HEADER - 1));
    return k < TOVA_MEMORY_FRAG_MIN_LOG2 ? TOVA_MEMORY_FRAG_MIN_LOG2 : k;
}
inline bool Tank_IsFragSize(int64_t size) { return size + TOVA_MEMORY_HEADER <= TOVA_MEMORY_FRAG_MAX; }
inline int64_t Tank_RunBlocks(int64_t size) { return (size + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE; }

// What a block address is, in the tank that holds it.
struct TTankBlock {
    TTank* fTank = nullptr;
    int32_t fIndex = 0;               // block index
    int32_t fLog2 = 0;                // fragment class, 0 for a run
    TMemMapEntry* fEntry = nullptr;   // the map entry of the block
    TMemFragSpec* fSpec = nullptr;    // the fragment header, nil for a run
};
// Finds the tank holding `address` (ring walk), nil when none.
inline TTank* Tank_Find(const void* address)
{
    TTank* main_tank = Tank_Main();
    if (!main_tank || !address)
        return nullptr;
    TTank* tank = main_tank;
    do {
        if (TTank_Contains(tank, address))
            return tank;
        tank = tank->fNext;
    } while (tank != main_tank);
    return nullptr;
}

// Describes the address of block `index` of a tank, the index already known
// to lie in 1 .. total - 1; false when it names no block in use. `kAligned`:
// the address is known to start a block in use if its block holds fragments
// (a master pointer's, which only the tank writes), so only the map entry's
// type is read.
template <bool kAligned = false>
[[gnu::always_inline]] inline bool Tank_DescribeIndex(TTank* tank, const void* address, int32_t index,
                                                      TTankBlock* out_block)
{
    TMemMapEntry* mp = &tank->fHeapMap[index];
    out_block->fTank = tank;
    out_block->fIndex = index;
    out_block->fEntry = mp;
    int32_t type = mp->uAllocBlock.fType;
    if (uint32_t(type - TOVA_MEMORY_FRAG_MIN_LOG2) <= uint32_t(TOVA_MEMORY_FRAG_MAX_LOG2 - TOVA_MEMORY_FRAG_MIN_LOG2)) {
        if (!kAligned) {
            // An offset below the header leaves low bits set after the
            // subtraction, as the smallest fragment is larger than the header:
            // the one mask test rejects it too.
            static_assert((1 << TOVA_MEMORY_FRAG_MIN_LOG2) > TOVA_MEMORY_HEADER);
            uintptr_t offset = uintptr_t(static_cast<const uint8_t*>(address) - TTank_BlockAddress(tank, index));
            if (((offset - TOVA_MEMORY_HEADER) & ((uintptr_t(1) << type) - 1)) != 0)
                return false;
        }
        out_block->fLog2 = type;
        out_block->fSpec = reinterpret_cast<TMemFragSpec*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(address)) -
                                                           TOVA_MEMORY_HEADER);
        return true;
    }
    out_block->fLog2 = 0;
    out_block->fSpec = nullptr;
    // A run is named by its first block; its head entry says so.
    return type == 0 && (kAligned || static_cast<const uint8_t*>(address) == TTank_BlockAddress(tank, index));
}

// Describes an address of a tank; false when it names no block in use.
// In line: every public call describes a block or two.
inline bool Tank_Describe(TTank* tank, const void* address, TTankBlock* out_block)
{
    // Block 0 holds no block in use: one unsigned compare rejects it, an
    // address below the tank and one past its last whole block.
    const uintptr_t offset = uintptr_t(static_cast<const uint8_t*>(address) - tank->fHeapStart);
    const uintptr_t blocks = uintptr_t(TTank_TotalBlocks(tank)) * TOVA_MEMORY_BSIZE;
    if (offset - TOVA_MEMORY_BSIZE >= blocks - TOVA_MEMORY_BSIZE)
        return false;
    return Tank_DescribeIndex(tank, address, int32_t(offset >> 10), out_block);
}

inline int32_t TTankBlock_Usable(const TTankBlock& block)
{
    if (block.fSpec)
        return (1 << block.fLog2) - TOVA_MEMORY_HEADER;
    return block.fEntry->uAllocBlock.fSize * TOVA_MEMORY_BSIZE;
}

inline int32_t& TTankBlock_LockCount(const TTankBlock& block)
{
    return block.fSpec ? block.fSpec->fLockCount : block.fEntry->uAllocBlock.fLockCount;
}

inline uint32_t& TTankBlock_From(const TTankBlock& block)
{
    return block.fSpec ? block.fSpec->fFrom : block.fEntry->uAllocBlock.fFrom;
}

// ---- Tank operations (mutex held by the caller) ----------------------------------------
// Reports an allocating, freeing or compacting call made while an address is
// located (true when none is); the call goes on, as after every failed check.
inline bool Tank_CheckLocateCount()
{
    TOVA_ASSERT(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    return gTova_MemoryLocateCount == 0;
}
inline tova_bool Tank_AllocShouldFail()
{
    Tank_CheckLocateCount();
    return gTankKept.fFailProc ? gTankKept.fFailProc() : tova_false;
}
// Takes a block of `size` bytes from one tank; nil when it has none. The block
// is described in *out_block (when given), so that the caller need not look
// it up again.
void* Tank_AllocInTank(TTank* tank, int32_t size, bool fromTop, bool noCompaction, TTankBlock* out_block = nullptr);
int32_t Tank_AllocBlocks(TTank* tank, int32_t blocks, bool fromTop);
void Tank_ReleaseBlocks(TTank* tank, int32_t index, uint8_t fill);
// Releases any block in use; false (and a failed check) when it may not be released.
bool Tank_Release(TTank* tank, void* address, uint8_t fill);
// Gives a fragment block whose last fragment was released back as a free block.
void Tank_ReleaseFragBlock(TTank* tank, int32_t log2, int32_t index);

// Puts a described fragment back on its block's free list. In line, as the
// release below: every free ends here, and it is short but for a block that
// empties.
inline void Tank_ReleaseFrag(const TTankBlock& block, uint8_t fill)
{
    TTank* tank = block.fTank;
    const int32_t log2 = block.fLog2;
    uint8_t* frag = reinterpret_cast<uint8_t*>(block.fSpec);
    TMemMapEntry& frag_block_mp = *block.fEntry;
    if (fill != TOVA_MEMORY_FILL_NONE && gTankKept.fFillFreed) [[unlikely]]
        memset(frag, fill, size_t(1) << log2);
    block.fSpec->fFrom = TOVA_MEMORY_FROM_FREED;
    if (frag_block_mp.uAllocFrag.fFree++ <= 0)
        Tank_Index(tank).fFragRoom[log2].Set(block.fIndex);
    if (frag_block_mp.uAllocFrag.fFree == TOVA_MEMORY_BSIZE >> log2) [[unlikely]] {
        Tank_ReleaseFragBlock(tank, log2, block.fIndex);
        return;
    }
    TMemFragList* list = reinterpret_cast<TMemFragList*>(frag);
    list->fFragType = TOVA_MEMORY_FRAGTYPE_FREE;
    list->fNext = frag_block_mp.uAllocFrag.fFreeList;
    frag_block_mp.uAllocFrag.fFreeList = int16_t(frag - TTank_BlockAddress(tank, block.fIndex));
    // The hint moves up to the block: a select, as whether the block lies
    // above the hint is as good as random.
    int32_t& hint = tank->fFragHint[log2];
    hint = block.fIndex > hint ? block.fIndex : hint;
}

// Releases a described block in use that is not locked.
inline void Tank_ReleaseUnlocked(const TTankBlock& block, uint8_t fill)
{
    if (block.fSpec)
        Tank_ReleaseFrag(block, fill);
    else
        Tank_ReleaseBlocks(block.fTank, block.fIndex, fill);
}

// Releases a block already described; false (and a failed check) when it may
// not be released.
inline bool Tank_ReleaseBlock(const TTankBlock& block, uint8_t fill)
{
    if (block.fSpec) {
        TMemFragSpec* mspec = block.fSpec;
        TOVA_ASSERT(mspec->fFrom != TOVA_MEMORY_FROM_FREED);
        if (mspec->fFrom == TOVA_MEMORY_FROM_FREED)
            return false;
        TOVA_ASSERT(((TMemFragSpec*)mspec)->fLockCount == 0);
        if (mspec->fLockCount != 0)
            return false;
        Tank_ReleaseFrag(block, fill);
        return true;
    }
    TMemMapEntry* mp = block.fEntry;
    TOVA_ASSERT(mp->uAllocBlock.fLockCount == 0);
    if (mp->uAllocBlock.fLockCount != 0)
        return false;
    Tank_ReleaseBlocks(block.fTank, block.fIndex, fill);
    return true;
}
void* Tank_ResizeInPlace(TTank* tank, void* address, int32_t size, bool fromTop);
TTank* Tank_MakeSubTank(int64_t size);
void Tank_Destroy(TTank* tank);
void Tank_ReleasePendingSubTanks();
inline void Tank_ReleaseEmptySubTanks()
{
    if (gTank.fEmptySubTankPending)
        Tank_ReleasePendingSubTanks();
}
tova_bool Tank_CallNewHandlers(int32_t size);
void Tank_CompactAll();
inline void Tank_CompactBeforeAlloc()
{
    if (gTankKept.fCompactEveryAlloc)
        Tank_CompactAll();
}

// ---- The allocation walk ---------------------------------------------------------------
// Every allocating operation looks for memory the same way: the main tank,
// then the other tanks in ring order, then once a new sub-tank made for the
// size, then the new handlers and the main tank again, for as long as a
// handler frees something. The keep operations try the ring once and nothing
// else. What differs between fixed memory and handles are the hooks:
//   prepare()  before each try; false when there is nothing to try with
//              (a handle walk that has no master pointer);
//   recover()  once, when prepare failed; true to try again;
//   missed()   after each try that found no memory.
struct TTankWalk {
    int32_t fSize;
    bool fFromTop;
    // At least 0: take only from a tank that keeps this many free blocks
    // afterwards; a block that breaks the margin goes back with fKeepFill.
    int32_t fKeepBlocks = -1;
    uint8_t fKeepFill = TOVA_MEMORY_FILL_NONE;
};

// One try in one tank, the block found described in *out_block; nil when the
// tank has none for the walk (a block that breaks a keep walk's margin goes
// back). The first try, in the main tank, nearly always finds memory, so the
// callers make it in line and leave the rest of the walk to Tank_AllocWalkOn.
inline void* Tank_WalkTry(const TTankWalk& walk, TTank* tank, TTankBlock* out_block)
{
    void* block = Tank_AllocInTank(tank, walk.fSize, walk.fFromTop, false, out_block);
    if (block && walk.fKeepBlocks >= 0 && tank->fRemainingBlocks < walk.fKeepBlocks) {
        Tank_Release(tank, block, walk.fKeepFill);
        return nullptr;
    }
    return block;
}

// The walk after its first try in the main tank: `prepared` tells whether that
// try was made and missed (missed() already called) or prepare() failed.
template <typename Prepare, typename Recover, typename Missed>
void* Tank_AllocWalkOn(const TTankWalk& walk, TTankBlock* out_block, bool prepared, Prepare prepare, Recover recover,
                       Missed missed)
{
    TTank* main_tank = Tank_Main();
    const bool keep = walk.fKeepBlocks >= 0;
    TTank* tank = main_tank;
    bool subTankTried = false;
    bool recoverTried = false;
    bool handlersCalled = false;
    for (bool first = true;; first = false) {
        if (first ? prepared : prepare()) {
            if (!first) {
                if (void* block = Tank_WalkTry(walk, tank, out_block))
                    return block;
                missed();
            }
            if (!handlersCalled) {
                tank = tank->fNext;
                if (tank != main_tank)
                    continue;
                if (keep)
                    return nullptr;
                if (!subTankTried) {
                    subTankTried = true;
                    if (TTank* sub = Tank_MakeSubTank(walk.fSize)) {
                        tank = sub;
                        continue;
                    }
                }
            }
        } else {
            if (keep)
                return nullptr;
            if (!recoverTried) {
                recoverTried = true;
                if (recover())
                    continue;
            }
        }
        if (!Tank_CallNewHandlers(walk.fSize))
            return nullptr;
        handlersCalled = true;
        tank = main_tank;
    }
}

// Builds the main tank's master-pointer blocks; false when they do not fit.
bool Tank_MakeDefaultMptrBlocks(TTank* main);
void Tank_CheckMptrBlocksFree(TTank* main);
