// Memory manager of the BREK05-1st and oldest kernels (see tova_memory_lean.h).
#include "generations/brek05-1st/memory/tova_memory_lean.h"

#include <cstring>

#include "kernel/generations/brek08-2nd/memory/tova_heap_compact.h"
#include "kernel/generations/brek08-2nd/memory/tova_heap_mutex.h"
#include "kernel/generations/brek08-2nd/memory/tova_heap_runs.h"
#include "kernel/tova/libtova/tank/tova_memory.h"

namespace brek051 {
namespace {

using tova2::tova_memory_new_handler;

// A fragment has no header for a lock count, so a handle's fragment keeps its
// locks in the top bits of its master pointer: block offsets stay below 2^27
// (at most 32,767 blocks). A fragment that is locked is then never moved by
// a resize, which would leave its holder writing into a released fragment.
constexpr int32_t kLockShift = 27;
constexpr uint32_t kOffsetMask = (1u << kLockShift) - 1;
// The 5 bits above the offset (32 - 27) hold at most 31. HandleLock stops counting there, because
// 32 << 27 no longer fits the word and would read back as no locks at all.
constexpr uint32_t kMaxFragLocks = 31;

// The master pointers hold block offsets (and a fragment's locks), 0 free.
using brek082::TMptrBlock;
// MptrBlock lays this struct over a heap block and MakeMptrBlock takes a run of one block for it,
// so the two sizes must agree.
static_assert(sizeof(TMptrBlock) == LEAN_BSIZE);

// Initialize resets the whole of it, so a mutex, new handlers or a compaction setting given
// earlier are forgotten and have to be set after it.
struct TState {
    uint8_t* fBase;
    int32_t fBlocks;
    int32_t fTableBlocks;
    int32_t fFreeBlocks;
    bool fReady;
    bool fCompactDisabled;
    void* fMutex;
    struct {
        tova_memory_new_handler fProc;
        void* fUser;
    } fNewHandlers[2];
    // Indexed by class, so slots 0 and 1 stay at -1. The blocks of a class are linked from the
    // highest index down.
    int32_t fClassHead[12];
    // Blocks of the class with a higher index than this one are full, which is why AllocFrag may
    // start here. FreeFrag has to raise it when a fragment comes back in a higher block, or that
    // room would be passed over.
    int32_t fClassFirst[12];  // the block to try first
    brek082::TMptrChainState fChain;
};
TState gState;

// The table starts with the entry of index -1, the free list's sentinel, so the entry of block 5
// is at byte 6 * 12 = 72.
TLeanEntry& E(int32_t index)
{
    return *reinterpret_cast<TLeanEntry*>(gState.fBase + intptr_t(index + 1) * LEAN_ENTRY_BYTES);
}
uint8_t* BlockAddress(int32_t index) { return gState.fBase + (intptr_t(index) << LEAN_BSHIFT); }
// Rounds down to the block: offset 0x3010 is in block 3, and OffsetInBlock gives 0x10 for it.
int32_t BlockOf(const void* p) { return int32_t((static_cast<const uint8_t*>(p) - gState.fBase) >> LEAN_BSHIFT); }
uint32_t OffsetOf(const void* p) { return uint32_t(static_cast<const uint8_t*>(p) - gState.fBase); }
int32_t OffsetInBlock(const void* p) { return int32_t(OffsetOf(p) & (LEAN_BSIZE - 1)); }
TMptrBlock* MptrBlock(int32_t index) { return reinterpret_cast<TMptrBlock*>(BlockAddress(index)); }
// Only live blocks are asked: a free run's length may look like a class.
bool IsFragBlock(int32_t index) { return E(index).uFrag.fClass >= LEAN_MIN_CLASS && E(index).uFrag.fClass <= LEAN_MAX_CLASS; }

// Held by the operations on blocks and handles. Helpers such as AllocBlock, Resize and Compact
// take no lock and expect their caller to hold it.
class MutexScope : public brek082::THeapMutexScope {
public:
    MutexScope() : brek082::THeapMutexScope(gState.fMutex) {}
};

void Compact();

// ---- Free runs: one list in block order through the sentinel at index -1 ----------

// First and last entries of an allocated run, so that it is found from either end.
void MarkRun(int32_t index, int32_t blocks)
{
    TLeanRun& first = E(index).uRun;
    // Lock count and back link start at 0, so a caller that needs either sets it after this. Type
    // 0 sits where a fragment block keeps its class and is below LEAN_MIN_CLASS, which is how
    // IsFragBlock tells the two kinds apart.
    first = TLeanRun{0, int16_t(blocks), 0, 0};
    // For a run of one block this is the first entry again. Entries between the first and the last
    // are not written and keep what they held.
    E(index + blocks - 1).uRun.fType = 0;
    E(index + blocks - 1).uRun.fLength = int16_t(blocks);
}

// The table as the free-run list and the compaction walk see it.
struct RunsHeap {
    int32_t Next(int32_t f) { return E(f).uFree.fNext; }
    int32_t Prev(int32_t f) { return E(f).uFree.fPrev; }
    void SetNext(int32_t f, int32_t v) { E(f).uFree.fNext = v; }
    void SetPrev(int32_t f, int32_t v) { E(f).uFree.fPrev = v; }
    int32_t Length(int32_t f) { return E(f).uFree.fLength; }
    void SetLength(int32_t f, int32_t n) { E(f).uFree.fLength = int16_t(n); }
    void MakeFree(int32_t index, int32_t length)
    {
        E(index).uFree.fLength = int16_t(length);
        E(index).uFree.fScratch = 0;
    }
    // An allocated run has its length in the second 16-bit field and a free run in the first, so
    // this and Length are not interchangeable.
    int32_t RunLength(int32_t index) { return E(index).uRun.fLength; }
    void MarkRun(int32_t index, int32_t blocks) { brek051::MarkRun(index, blocks); }
    void AddFreeBlocks(int32_t delta) { gState.fFreeBlocks += delta; }
};

int32_t SearchRun(int32_t required, bool fixed)
{
    RunsHeap heap;
    return brek082::HeapRuns_Search(heap, required, fixed);
}

// A run of `blocks` blocks; -1 when none can be had. More than the blocks
// still free fails before any compaction.
int32_t AllocRun(int32_t blocks, bool fixed, bool compaction)
{
    // Compaction gathers free blocks but makes none, so it could not cure a shortage in the total.
    if (gState.fFreeBlocks < blocks)
        return -1;
    int32_t index = SearchRun(blocks, fixed);
    if (index < 0 && compaction) {
        Compact();
        index = SearchRun(blocks, fixed);
    }
    if (index < 0)
        return -1;
    // The run has no back link yet, so compaction will not move it until the caller has set one.
    MarkRun(index, blocks);
    gState.fFreeBlocks -= blocks;
    return index;
}

void FreeRun(int32_t index)
{
    RunsHeap heap;
    // The run's length comes from its table entry, so the entry must be in run form before this
    // call; FreeFrag converts it first.
    brek082::HeapRuns_Free(heap, index);
}

// Takes exactly the blocks [index, index + blocks) out of the free run holding them.
void TakeBack(int32_t index, int32_t blocks)
{
    RunsHeap heap;
    // Undoes a FreeRun after a move or a resize has failed. The entry's back link does not survive
    // the round trip, so callers save it and put it back.
    brek082::HeapRuns_TakeBack(heap, index, blocks);
}

// The free run holding block i, or -1.
int32_t FreeRunHolding(int32_t i)
{
    RunsHeap heap;
    return brek082::HeapRuns_Holding(heap, i);
}

// ---- Fragments ------------------------------------------------------------------

int32_t FragClass(int32_t n)
{
    // Rounds up to a power of two: 0 to 4 bytes give class 2, 5 gives 3, 2048 gives 11. Callers
    // keep n within LEAN_FRAG_LIMIT, so the result stays a valid class.
    int32_t k = LEAN_MIN_CLASS;
    while ((1 << k) < n)
        ++k;
    return k;
}

void* TakeFragment(int32_t block, int32_t k)
{
    TLeanFrag& e = E(block).uFrag;
    int32_t offset;
    // Fragments not yet handed out go first, then released ones. With both sources empty the block
    // is full and the caller tries the next.
    if (e.fNextNew != -1) {
        offset = e.fNextNew;
        const int32_t next = offset + (1 << k);
        // In class 11 the second fragment starts at 2048 and 2048 + 2048 reaches the block size,
        // so -1 marks the block as used to its end.
        e.fNextNew = int16_t(next >= LEAN_BSIZE ? -1 : next);
    } else if (e.fFreeList != -1) {
        offset = e.fFreeList;
        int16_t link;
        // A released fragment holds the offset of the next one in its first two bytes. The
        // smallest fragment has 4, so the link fits.
        std::memcpy(&link, BlockAddress(block) + offset, sizeof link);
        e.fFreeList = link;
    } else {
        return nullptr;
    }
    --e.fFree;
    gState.fClassFirst[k] = block;
    return BlockAddress(block) + offset;
}

void* AllocFrag(int32_t n, bool compaction)
{
    const int32_t k = FragClass(n);
    for (int32_t b = gState.fClassFirst[k]; b != -1; b = E(b).uFrag.fNext)
        if (void* p = TakeFragment(b, k))
            return p;
    // Fragment blocks are placed like fixed ones even when the request came from a handle, since a
    // block shared by several fragments cannot follow one master pointer.
    const int32_t block = AllocRun(1, true, compaction);
    if (block < 0)
        return nullptr;
    int32_t* link = &gState.fClassHead[k];
    while (*link != -1 && *link > block)
        link = &E(*link).uFrag.fNext;
    // The first fragment is handed out at once. In class 6 that leaves 4096 / 64 - 1 = 63 free and
    // the next new one at 64. Even class 11 has a second fragment, so the first-new offset is
    // valid here.
    E(block).uFrag = TLeanFrag{int16_t(k), int16_t(LEAN_BSIZE / (1 << k) - 1), int16_t(1 << k), -1, *link};
    *link = block;
    gState.fClassFirst[k] = block;
    return BlockAddress(block);
}

void FreeFrag(void* p)
{
    const int32_t block = BlockOf(p);
    TLeanFrag& e = E(block).uFrag;
    const int32_t k = e.fClass;
    ++e.fFree;
    if (e.fFree == LEAN_BSIZE >> k) {
        int32_t* link = &gState.fClassHead[k];
        // The walk has no end test: it relies on a fragment block being on its class's list for as
        // long as the block exists.
        while (*link != block)
            link = &E(*link).uFrag.fNext;
        *link = e.fNext;
        // The entry must become a run of one before FreeRun reads it. The class link shares its
        // bytes with the back link, so it was taken out just before.
        MarkRun(block, 1);
        FreeRun(block);
        // The released block may have been the one to try first, so the search goes back to the
        // head of the list.
        gState.fClassFirst[k] = gState.fClassHead[k];
        return;
    }
    std::memcpy(p, &e.fFreeList, sizeof e.fFreeList);
    e.fFreeList = int16_t(OffsetInBlock(p));
    if (block > gState.fClassFirst[k])
        gState.fClassFirst[k] = block;
}

// True when the fragment at p is handed out: on a fragment boundary, below the
// first never-used one and not on the block's free list.
bool IsLiveFragment(int32_t block, const void* p)
{
    const TLeanFrag& e = E(block).uFrag;
    const int32_t offset = OffsetInBlock(p);
    // In class 6 an offset of 100 is no multiple of 64 and is refused; so is 192 while the first
    // never-used fragment is at 128.
    if (offset % (1 << e.fClass) != 0 || (e.fNextNew != -1 && offset >= e.fNextNew))
        return false;
    // The step limit is the number of fragments in the block, so a damaged list that runs in a
    // circle still ends.
    for (int32_t at = e.fFreeList, steps = 0; at != -1 && steps <= LEAN_BSIZE >> e.fClass; ++steps) {
        if (at == offset)
            return false;
        int16_t link;
        std::memcpy(&link, BlockAddress(block) + at, sizeof link);
        at = link;
    }
    return true;
}

// ---- Blocks ---------------------------------------------------------------------

void* AllocBlock(int32_t n, bool fixed, bool compaction)
{
    // Size 0 is a valid request and gets a 4-byte fragment, so null from here means failure.
    if (n < 0 || !gState.fReady)
        return nullptr;
    if (n <= LEAN_FRAG_LIMIT)
        return AllocFrag(n, compaction);
    // The sum is done in 64 bits because a size near INT32_MAX would overflow. 5000 bytes take 2
    // blocks, 2049 take 1.
    const int32_t index = AllocRun(int32_t((int64_t(n) + LEAN_BSIZE - 1) / LEAN_BSIZE), fixed, compaction);
    return index < 0 ? nullptr : BlockAddress(index);
}

void FreeBlock(void* p)
{
    if (IsFragBlock(BlockOf(p)))
        FreeFrag(p);
    else
        FreeRun(BlockOf(p));
}

int32_t UsableSize(void* p)
{
    const int32_t block = BlockOf(p);
    // This is the rounded size, not the requested one: 100 bytes report 128 and 5000 report 8192.
    return IsFragBlock(block) ? 1 << E(block).uFrag.fClass : E(block).uRun.fLength * LEAN_BSIZE;
}

// True when p is a block handed out: a live fragment, or the first block of
// an allocated run (found by stepping the table beside the free list).
bool IsBlockStart(const void* p)
{
    const auto* byte = static_cast<const uint8_t*>(p);
    if (!gState.fReady || byte < BlockAddress(gState.fTableBlocks) || byte >= BlockAddress(gState.fBlocks))
        return false;
    const int32_t block = BlockOf(p);
    // The free list is in block order, so one pointer into it keeps pace with the walk. That
    // matters because a free run's entry cannot be told from a fragment block's by its contents.
    int32_t f = E(-1).uFree.fNext;
    for (int32_t i = gState.fTableBlocks; i < gState.fBlocks;) {
        if (i == f) {
            if (block < i + E(f).uFree.fLength)
                return false;
            i += E(f).uFree.fLength;
            f = E(f).uFree.fNext;
            continue;
        }
        // The walk has stepped over the block, so it lies inside an allocated run and not at its
        // start.
        if (i > block)
            return false;
        const bool frag = IsFragBlock(i);
        if (i == block)
            return frag ? IsLiveFragment(block, p) : OffsetInBlock(p) == 0;
        // A length of 0 or less also steps by one block, so the walk moves on even from a damaged
        // entry.
        i += frag || E(i).uRun.fLength <= 0 ? 1 : E(i).uRun.fLength;
    }
    return false;
}

// A fixed block the caller may free or resize. An address that is no live
// fixed block would rewrite the table or a free list: it is refused.
bool IsFixedBlock(void* p)
{
    if (!IsBlockStart(p))
        return false;
    // A run with a back link belongs to a handle, and its master pointer would be left naming a
    // freed block.
    return IsFragBlock(BlockOf(p)) || E(BlockOf(p)).uRun.fBackLink == 0;
}

// ---- Master pointers ------------------------------------------------------------

bool MakeMptrBlock(int32_t* out_index)
{
    const int32_t index = AllocRun(1, true, true);
    if (index < 0)
        return false;
    // Handles are offsets into this block, so it must not move while it is in the chain.
    E(index).uRun.fLockCount = 1;
    TMptrBlock* block = MptrBlock(index);
    // Zero marks a master pointer as free, so clearing the block releases all of its master
    // pointers at once.
    std::memset(block, 0, sizeof *block);
    block->fNext = -1;
    block->fFree = LEAN_MPTRS_PER_BLK;
    *out_index = index;
    return true;
}

// This heap as the master-pointer chain sees it.
struct ChainHeap {
    TMptrBlock* Block(int32_t index) { return MptrBlock(index); }
    int32_t BlockOf(const void* p) { return brek051::BlockOf(p); }
    bool Make(int32_t* out_index) { return MakeMptrBlock(out_index); }
    void Free(int32_t index)
    {
        E(index).uRun.fLockCount = 0;
        FreeRun(index);
    }
    void Inconsistent() {}
};

uint32_t* GetMptr()
{
    ChainHeap heap;
    return brek082::MptrChain_Get(gState.fChain, heap);
}

void ReleaseMptr(uint32_t* mptr)
{
    ChainHeap heap;
    brek082::MptrChain_Release(gState.fChain, heap, mptr);
}

// The live master pointer a handle names, or none.
uint32_t* MptrOf(uint32_t handle)
{
    ChainHeap heap;
    return gState.fReady ? brek082::MptrChain_Find(gState.fChain, heap, handle, gState.fTableBlocks, gState.fBlocks)
                         : nullptr;
}

// The mask drops the lock bits of a fragment. For a run they are 0, since its locks are counted in
// the table.
void* BlockOfMptr(const uint32_t* mptr) { return gState.fBase + (*mptr & kOffsetMask); }
uint32_t FragLocks(const uint32_t* mptr) { return *mptr >> kLockShift; }

bool CallNewHandlers(int32_t size)
{
    // Callers take true as a reason to try the allocation again and false as final.
    return brek082::HeapCallNewHandlers(gState.fMutex, gState.fNewHandlers, size);
}

// ---- Resizing -------------------------------------------------------------------

// The block for `size` bytes in place of p (p itself when it stays), or none
// with p untouched. Never compacts. `pinned`: p is a locked handle's
// fragment, which may shrink in place but not move.
void* Resize(void* p, int32_t size, bool fixed, bool pinned)
{
    if (size < 0)
        return nullptr;
    if (!p)
        return AllocBlock(size, fixed, false);
    const int32_t block = BlockOf(p);
    if (IsFragBlock(block)) {
        const int32_t k = E(block).uFrag.fClass;
        // A 64-byte fragment serves 33 to 64 bytes, so a resize within that range keeps its
        // address.
        if (size <= LEAN_FRAG_LIMIT && FragClass(size) == k)
            return p;
        if (pinned)
            return size < (1 << k) ? p : nullptr;
        // The new block is taken before the old one is freed, so a failure leaves p whole. A
        // shrink that finds no room just stays in the larger fragment.
        void* q = AllocBlock(size, fixed, false);
        if (!q)
            return size < (1 << k) ? p : nullptr;
        std::memcpy(q, p, size_t(size < (1 << k) ? size : 1 << k));
        FreeFrag(p);
        return q;
    }
    TLeanRun& run = E(block).uRun;
    const int32_t length = run.fLength;
    if (size > LEAN_FRAG_LIMIT) {
        const int32_t wanted = int32_t((int64_t(size) + LEAN_BSIZE - 1) / LEAN_BSIZE);
        if (wanted == length)
            return p;
        if (wanted < length) {
            // MarkRun clears the lock count and the back link, so both are saved and written back
            // to the shortened run.
            const TLeanRun keep = run;
            MarkRun(block, wanted);
            E(block).uRun.fLockCount = keep.fLockCount;
            E(block).uRun.fBackLink = keep.fBackLink;
            // The cut-off tail gets a valid run entry of its own so that FreeRun can release it.
            MarkRun(block + wanted, length - wanted);
            FreeRun(block + wanted);
            return p;
        }
        if (run.fLockCount != 0)
            return nullptr;
        const uint32_t backLink = run.fBackLink;
        // Freeing first lets the larger run reuse these blocks together with free neighbours. Only
        // the table changes, so the contents stay in place until the memmove, provided nothing
        // else is allocated or compacted in between.
        FreeRun(block);
        const int32_t index = AllocRun(wanted, fixed, false);
        if (index < 0) {
            TakeBack(block, length);
            E(block).uRun.fBackLink = backLink;
            return nullptr;
        }
        // Old and new run may overlap: blocks 10 to 12 can grow into 9 to 13.
        if (index != block)
            std::memmove(BlockAddress(index), p, size_t(length) * LEAN_BSIZE);
        return BlockAddress(index);
    }
    if (run.fLockCount != 0)
        return nullptr;
    void* q = AllocFrag(size, false);
    // With no fragment to be had, the data stays in its run, which is larger than needed but
    // valid.
    if (!q)
        return p;
    std::memcpy(q, p, size_t(size));
    FreeRun(block);
    return q;
}

// ---- Compaction -----------------------------------------------------------------

bool Movable(const TLeanRun& run) { return run.fLockCount == 0 && run.fBackLink != 0; }

// Moves the unlocked movable run at `index` lower; false when it cannot.
bool MoveRun(int32_t index)
{
    const TLeanRun run = E(index).uRun;
    // The run is freed before the search so that it can slide into its own space: 5 blocks at 20
    // with 18 and 19 free can start at 18. The entry was copied first because freeing overwrites
    // it.
    FreeRun(index);
    const int32_t q = AllocRun(run.fLength, false, false);
    // A place that is not lower gains nothing. The trial run is given back first, so that TakeBack
    // finds the original blocks free.
    if (q < 0 || q >= index) {
        if (q >= 0)
            FreeRun(q);
        TakeBack(index, run.fLength);
        E(index).uRun.fBackLink = run.fBackLink;
        return false;
    }
    std::memmove(BlockAddress(q), BlockAddress(index), size_t(run.fLength) * LEAN_BSIZE);
    E(q).uRun.fBackLink = run.fBackLink;
    // The back link leads to the master pointer, which gets the new offset, so the handle stays
    // valid. Plain addresses obtained earlier from the handle do not.
    auto* mptr = reinterpret_cast<uint32_t*>(gState.fBase + run.fBackLink);
    *mptr = OffsetOf(BlockAddress(q));
    return true;
}

// This heap as the compaction walk sees it.
struct CompactHeap : RunsHeap {
    int32_t Blocks() { return gState.fBlocks; }
    int32_t Scratch(int32_t f) { return E(f).uFree.fScratch; }
    void SetScratch(int32_t f, int32_t value) { E(f).uFree.fScratch = int16_t(value); }
    bool IsFrag(int32_t i) { return IsFragBlock(i); }
    void CheckRunStart(int32_t, int32_t) {}
    bool Movable(int32_t start) { return brek051::Movable(E(start).uRun); }
    bool MoveRun(int32_t start) { return brek051::MoveRun(start); }
    int32_t FreeRunHolding(int32_t i) { return brek051::FreeRunHolding(i); }
};

// Prints nothing.
void Compact()
{
    // The sentinel's two links are equal when the list has one free run or none, and then there is
    // nothing to join.
    if (gState.fCompactDisabled || !gState.fReady || E(-1).uFree.fNext == E(-1).uFree.fPrev)
        return;
    CompactHeap heap;
    brek082::HeapCompactWalk(heap);
}

// ---- Operations -----------------------------------------------------------------

tova_bool Initialize(void* area, int32_t length)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    gState = TState{};
    gState.fChain = brek082::TMptrChainState{-1, -1, -1, 0};
    for (int32_t k = 0; k < 12; ++k)
        gState.fClassHead[k] = gState.fClassFirst[k] = -1;
    // The start is rounded up and the end down to whole blocks, so an unaligned area loses up to a
    // block at each side.
    const uintptr_t base = (start + LEAN_BSIZE - 1) & ~uintptr_t(LEAN_BSIZE - 1);
    const uintptr_t end = (start + uintptr_t(length > 0 ? length : 0)) & ~uintptr_t(LEAN_BSIZE - 1);
    const int64_t n = !area || end <= base ? 0 : int64_t((end - base) >> LEAN_BSHIFT);
    // The table needs n + 1 entries because of the sentinel. For n = 1000 that is 12,012 bytes, so
    // 3 blocks.
    const int64_t m = (LEAN_ENTRY_BYTES * n + LEAN_ENTRY_BYTES + LEAN_BSIZE - 1) / LEAN_BSIZE;
    // The table, the default master-pointer blocks and one block to give; run
    // lengths are 16-bit. An area outside that is refused rather than written past.
    if (n < m + LEAN_DEF_MPTRBLKS + 1 || n > INT16_MAX)
        return tova_false;
    gState.fBase = reinterpret_cast<uint8_t*>(base);
    gState.fBlocks = int32_t(n);
    gState.fTableBlocks = int32_t(m);
    E(-1).uFree = TLeanFree{0, 0, int32_t(m), int32_t(m)};
    // The table occupies the first blocks of its own heap and is entered as a locked run, so it is
    // neither given out nor moved.
    MarkRun(0, int32_t(m));
    E(0).uRun.fLockCount = 1;
    E(int32_t(m)).uFree = TLeanFree{int16_t(n - m), 0, -1, -1};
    gState.fFreeBlocks = int32_t(n - m);
    gState.fReady = true;
    ChainHeap heap;
    // The size check above reserved room for LEAN_DEF_MPTRBLKS blocks, so the shared chain code
    // must make no more than that.
    static_assert(brek082::kMptrChainDefaultBlocks == LEAN_DEF_MPTRBLKS);
    (void)brek082::MptrChain_MakeDefaults(gState.fChain, heap);
    return tova_true;
}

// No finaliser check in this build: ending only tells whether it had started.
tova_bool Finalize() { return gState.fReady ? tova_true : tova_false; }

void* SetMutex(void* mutex)
{
    gState.fMutex = mutex;
    return mutex;
}

tova_bool SetNewHandler(tova_memory_new_handler proc, void* user)
{
    MutexScope hold;
    // There are two slots; a third handler is refused until one is cleared.
    for (auto& slot : gState.fNewHandlers)
        if (!slot.fProc) {
            slot = {proc, user};
            return tova_true;
        }
    return tova_false;
}

tova_bool ClearNewHandler(tova_memory_new_handler proc, void* user)
{
    MutexScope hold;
    for (auto& slot : gState.fNewHandlers)
        if (slot.fProc == proc && slot.fUser == user) {
            slot = {nullptr, nullptr};
            return tova_true;
        }
    return tova_false;
}

void* FixedAlloc(int32_t size, tova_bool zero)
{
    MutexScope hold;
    for (;;) {
        if (void* p = AllocBlock(size, true, true)) {
            // Fragment entries must be left out: the lock count lies over their first-new offset
            // and free list, and writing it would corrupt the block.
            if (!IsFragBlock(BlockOf(p)))
                E(BlockOf(p)).uRun.fLockCount = 1;  // fixed: never moves
            // Only the requested bytes are cleared. Of the 8192 bytes given for 5000, the last
            // 3192 keep old contents.
            if (zero)
                std::memset(p, 0, size_t(size));
            return p;
        }
        if (size < 0 || !gState.fReady || !CallNewHandlers(size))
            return nullptr;
    }
}

void FixedFree(void* address)
{
    MutexScope hold;
    if (!address || !IsFixedBlock(address))
        return;
    if (!IsFragBlock(BlockOf(address)))
        E(BlockOf(address)).uRun.fLockCount = 0;
    FreeBlock(address);
}

void* FixedRealloc(void* address, int32_t size)
{
    MutexScope hold;
    if (address && !IsFixedBlock(address))
        return nullptr;
    bool first = true;
    for (;;) {
        // Resize refuses to grow a locked run, so the fixed lock is lifted for the call and set
        // again on whichever block results.
        const bool run = address && !IsFragBlock(BlockOf(address));
        if (run)
            E(BlockOf(address)).uRun.fLockCount = 0;
        void* q = Resize(address, size, true, false);
        if (q) {
            if (!IsFragBlock(BlockOf(q)))
                E(BlockOf(q)).uRun.fLockCount = 1;
            return q;
        }
        if (run)
            E(BlockOf(address)).uRun.fLockCount = 1;
        if (size < 0 || !gState.fReady)
            return nullptr;
        // The order is a plain try, one compaction, then the new handlers for as long as they ask
        // for another try.
        if (first) {
            first = false;
            Compact();
            continue;
        }
        if (!CallNewHandlers(size))
            return nullptr;
    }
}

uint32_t HandleAlloc(int32_t size, tova_bool zero)
{
    MutexScope hold;
    for (;;) {
        // The master pointer comes first, since a run needs its offset as back link. It is
        // released again when no block can be had, before the handlers are called.
        if (uint32_t* mptr = size >= 0 && gState.fReady ? GetMptr() : nullptr) {
            if (void* p = AllocBlock(size, false, true)) {
                if (!IsFragBlock(BlockOf(p)))
                    E(BlockOf(p)).uRun.fBackLink = OffsetOf(mptr);
                if (zero)
                    std::memset(p, 0, size_t(size));
                *mptr = OffsetOf(p);
                return OffsetOf(mptr);
            }
            ReleaseMptr(mptr);
        }
        if (size < 0 || !gState.fReady || !CallNewHandlers(size))
            return 0;
    }
}

bool Locked(const uint32_t* mptr)
{
    void* p = BlockOfMptr(mptr);
    return IsFragBlock(BlockOf(p)) ? FragLocks(mptr) != 0 : E(BlockOf(p)).uRun.fLockCount != 0;
}

void HandleFree(uint32_t handle)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    // A locked block stays: its holder would write into free memory.
    if (!mptr || Locked(mptr))
        return;
    FreeBlock(BlockOfMptr(mptr));
    ReleaseMptr(mptr);
}

int32_t HandleSize(uint32_t handle)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    return mptr ? UsableSize(BlockOfMptr(mptr)) : 0;
}

void* HandleLock(uint32_t handle, int32_t delta)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    if (!mptr)
        return nullptr;
    void* p = BlockOfMptr(mptr);
    if (!IsFragBlock(BlockOf(p))) {
        int32_t& count = E(BlockOf(p)).uRun.fLockCount;
        // A change that would take the count below 0 is dropped, yet the address is still
        // returned.
        if (count + delta >= 0)
            count += delta;
        return p;
    }
    const uint32_t locks = FragLocks(mptr);
    // A lock on a fragment at 31 is not counted. From 2 locks a delta of 1 writes 3 << 27 above
    // the unchanged offset.
    if ((delta > 0 && locks < kMaxFragLocks) || (delta < 0 && locks > 0))
        *mptr = (*mptr & kOffsetMask) | (uint32_t(int32_t(locks) + delta) << kLockShift);
    return p;
}

tova_bool HandleRealloc(uint32_t handle, int32_t size)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    if (!mptr)
        return tova_false;
    bool first = true;
    for (;;) {
        // Read again on each pass, because Compact may have moved the block since the last one.
        void* p = BlockOfMptr(mptr);
        const bool frag = IsFragBlock(BlockOf(p));
        const uint32_t locks = frag ? FragLocks(mptr) : 0;
        if (void* q = Resize(p, size, false, locks != 0)) {
            // A run from Resize can come without a back link, and without one compaction could not
            // move it. The handle is itself the master pointer's offset, so it serves as the link.
            if (!IsFragBlock(BlockOf(q)))
                E(BlockOf(q)).uRun.fBackLink = handle;
            *mptr = OffsetOf(q) | (q == p ? locks << kLockShift : 0);
            return tova_true;
        }
        // Must be in place before Compact below, which finds the master pointer to update through
        // it.
        if (!frag)
            E(BlockOf(p)).uRun.fBackLink = handle;
        if (size < 0)
            return tova_false;
        if (first) {
            first = false;
            Compact();
            continue;
        }
        if (!CallNewHandlers(size))
            return tova_false;
    }
}

void CompactNow()
{
    MutexScope hold;
    Compact();
}

void DisableCompact(tova_bool flag)
{
    MutexScope hold;
    gState.fCompactDisabled = flag != 0;
}

}  // namespace

TLeanMemoryView Brek051Memory_View()
{
    // Before Initialize has succeeded the numbers are zero, and the lists are not walked because
    // there is no table yet.
    TLeanMemoryView view{gState.fBase, gState.fBlocks, gState.fTableBlocks, gState.fFreeBlocks, 0, 0,
                         gState.fCompactDisabled};
    if (!gState.fReady)
        return view;
    for (int32_t f = E(-1).uFree.fNext; f != -1; f = E(f).uFree.fNext)
        ++view.fFreeRuns;
    for (int32_t b = gState.fChain.fMptrHead; b != -1; b = MptrBlock(b)->fNext)
        ++view.fMptrBlocks;
    return view;
}

TLeanEntry Brek051Memory_Entry(int32_t index) { return E(index); }

}  // namespace brek051

// The initialisers are positional, so their order must follow the members of TKernelMemoryManager.
const tova2::TKernelMemoryManager gBrek051_Memory = {
    brek051::Initialize,   brek051::Finalize,     brek051::SetMutex,    brek051::SetNewHandler,
    brek051::ClearNewHandler, brek051::FixedAlloc, brek051::FixedFree,  brek051::FixedRealloc,
    brek051::HandleAlloc,  brek051::HandleFree,   brek051::HandleSize,  brek051::HandleLock,
    brek051::HandleRealloc, brek051::CompactNow,  brek051::DisableCompact,
};
