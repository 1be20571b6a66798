// Single-heap memory manager of the BREK08-2nd kernel (see tova_memory.h).
#include "generations/brek08-2nd/memory/tova_memory.h"

#include <cstring>

#include "generations/brek08-2nd/memory/tova_heap_compact.h"
#include "generations/brek08-2nd/memory/tova_heap_mutex.h"
#include "generations/brek08-2nd/memory/tova_heap_runs.h"
#include "tova/libtova/tank/tova_memory_debug.h"


namespace brek082 {
namespace {

// Serves fixed addresses and movable handles from one area of equal blocks, whose map sits at the
// area's own start. Small requests share a block as power-of-two fragments; larger ones take runs
// of whole blocks, fixed from the top and movable from the bottom. A handle is the offset of a
// master pointer, a word holding its block's offset, so compaction can move a run and rewrite that
// one word. The allocating and freeing calls take the mutex, then work on the shared gState
// through block-level helpers. When space runs out they compact, ask the new-handlers and try
// again. Initialization comes first, since allocations fail until fReady is set.
TMemoryState gState;

// The numbers go to the notify callback as they stand, so renumbering changes what it receives.
// Handles and vhandles run through the same functions and differ there just by these codes.
enum : int32_t {
    EV_START = 0,
    EV_MPTR_MADE = 1,
    EV_MPTR_FREED = 2,
    EV_ALLOC = 3,
    EV_FREE = 4,
    EV_REALLOC = 5,
    EV_HANDLE_ALLOC = 6,
    EV_HANDLE_FREE = 7,
    EV_HANDLE_LOCK = 8,
    EV_HANDLE_LOCATE = 9,
    EV_VHANDLE_ALLOC = 10,
    EV_VHANDLE_FREE = 11,
    EV_VHANDLE_LOCK = 12,
    EV_VHANDLE_LOCATE = 13,
    EV_VHANDLE_REALLOC = 14,
    EV_MOVED = 15,
    EV_FINALIZE = 16,
};

// The table ends at an entry without fText. A text it doesn't list is reported as written in the
// source.
const char* ReportedText(const char* text)
{
    for (const TMemAssertText* pair = gState.fAssertTexts; pair && pair->fText; ++pair)
        if (std::strcmp(pair->fText, text) == 0)
            return pair->fReported;
    return text;
}

// Reports carry the module name, as the handset's reports do.
void Check(bool ok, const char* text, int line)
{
    if (!ok)
        tovaDebugAssertFailPeer(ReportedText(text), "tova_memory", line, nullptr, nullptr);
}
// The # operator takes the argument as spelled, before macros expand, so rewording a checked
// expression changes the reported text and may stop it matching the assert table. A failed check
// is reported and the code goes on; callers that must stop return by themselves.
#define MEM_CHECK(expr) Check((expr), #expr, __LINE__)
#define MEM_REFUSE(text) Check(false, (text), __LINE__)

// Expands to the bare name. It is there for the texts of the checks, which keep the wrapper's
// spelling.
#define TOVA_RESOLVE_GLOBAL_VAR(name) (name)
#define gTova_MemoryLocateCount gState.fLocateCount
#define gTova_MemoryBlocks gState.fBlocksAfterMap
#define gTova_MemoryRemainingBlocks gState.fRemainingBlocks

// Index -1 is valid: fMap points one entry past the start of the area, and the entry before it is
// the free-run sentinel.
TMemMapEntry& E(int32_t index) { return gState.fMap[index]; }
uint8_t* BlockAddress(int32_t index) { return gState.fBase + (intptr_t(index) << TOVA_MEMORY_BSHIFT); }
int32_t BlockOf(const void* p)
{
    return int32_t((static_cast<const uint8_t*>(p) - gState.fBase) >> TOVA_MEMORY_BSHIFT);
}
// Handles, master pointers and fMptr are such 32-bit offsets. Offset 0 lies in the map, which is
// never handed out, so 0 can stand for no handle and no owner.
uint32_t OffsetOf(const void* p) { return uint32_t(static_cast<const uint8_t*>(p) - gState.fBase); }
// Types 1 to 11 are the fragment size exponent itself, 0 is an allocated run and -1 a free one.
// The answer means something for a fragment block or an end entry of a run, not for entries inside
// a run.
bool IsFragBlock(int32_t index) { return E(index).uAllocFrag.fType >= 1 && E(index).uAllocFrag.fType <= 11; }
TMemFragSpec* FragHeader(void* p)
{
    return reinterpret_cast<TMemFragSpec*>(static_cast<uint8_t*>(p) - TOVA_MEMORY_HEADER);
}
TMptrBlock* MptrBlock(int32_t index) { return reinterpret_cast<TMptrBlock*>(BlockAddress(index)); }

// Returned by reference, because initialization also clears the word through it.
uint32_t& CategoryWord() { return gState.fFromWord ? *gState.fFromWord : gTova_MemoryFrom; }

void Notify(int32_t event, uintptr_t handle, void* block, intptr_t size, int32_t usable, uint32_t from)
{
    if (gState.fNotify)
        gState.fNotify(event, handle, block, size, usable, from);
}

// The category a failed allocation reports.
uint32_t FailedFrom() { return gState.fForm.fFailureFromZero ? 0 : CategoryWord(); }

void Compact();

// Asked once by each allocating call, under the mutex: true when a test makes
// the call fail.
bool TestFails()
{
    // Compacting before each allocation makes stale pointers to unlocked blocks show up early. It
    // is held back while a block is located, as such a pointer has no lock to keep its block in
    // place.
    if (gState.fCompactEveryAlloc && gState.fReady && gState.fLocateCount == 0)
        Compact();
    return gState.fFailProc && gState.fFailProc();
}

class MutexScope : public THeapMutexScope {
public:
    MutexScope() : THeapMutexScope(gState.fMutex) {}
};

// ---- Free-run list: circular through the sentinel at index -1 ----------------------

// A run's first and last entries: its length can then be read from either end.
void MarkRun(int32_t index, int32_t blocks)
{
    TMemMapEntry& first = E(index);
    first.uAllocBlock.fType = 0;
    first.uAllocBlock.fSize = int16_t(blocks);
    first.uAllocBlock.fLockCount = 0;
    first.uAllocBlock.fMptr = 0;
    first.uAllocBlock.fFrom = TOVA_MEMFROM_ANONYMOUS;
    E(index + blocks - 1).uAllocBlock.fType = 0;
    E(index + blocks - 1).uAllocBlock.fSize = int16_t(blocks);
}

// The table as the free-run list and the compaction walk see it.
struct RunsHeap {
    int32_t Next(int32_t f) { return E(f).uFree.fNext; }
    int32_t Prev(int32_t f) { return E(f).uFree.fPrev; }
    void SetNext(int32_t f, int32_t v) { E(f).uFree.fNext = v; }
    void SetPrev(int32_t f, int32_t v) { E(f).uFree.fPrev = v; }
    int32_t Length(int32_t f) { return E(f).uFree.fSize; }
    void SetLength(int32_t f, int32_t n) { E(f).uFree.fSize = int16_t(n); }
    void MakeFree(int32_t index, int32_t length)
    {
        E(index).uFree.fType = -1;
        E(index).uFree.fSize = int16_t(length);
        // A memo of 0 tells the compaction walk that nothing is known about the runs above, so it
        // must scan them.
        E(index).uFree.fMemo = 0;
    }
    int32_t RunLength(int32_t index) { return E(index).uAllocBlock.fSize; }
    void MarkRun(int32_t index, int32_t blocks) { brek082::MarkRun(index, blocks); }
    void AddFreeBlocks(int32_t delta) { gState.fRemainingBlocks += delta; }
};

int32_t SearchRun(int32_t required, bool fixed)
{
    RunsHeap heap;
    return HeapRuns_Search(heap, required, fixed);
}

// A run of whole blocks for n bytes; -1 when none can be had.
int32_t AllocRun(int64_t n, bool fixed, bool compaction)
{
    if (n < 0 || !gState.fReady)
        return -1;
    // Rounds up in 64 bits, so a size near INT32_MAX does not overflow. One byte more than a block
    // gives 2 blocks.
    const int64_t required = (n + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE;
    // Compaction gathers free blocks but makes no new ones, so with too few in total it could not
    // help.
    if (gState.fRemainingBlocks < required) {
        tovaDebugPrintfPeer("Skip unnecessary compaction (remain = %d, required = %d)", gState.fRemainingBlocks,
                            int32_t(required > INT32_MAX ? INT32_MAX : required));
        return -1;
    }
    int32_t index = SearchRun(int32_t(required), fixed);
    if (index < 0 && compaction) {
        Compact();
        // The search has already taken the run out of the list, so it must be marked and counted
        // below before anything else walks the heap.
        index = SearchRun(int32_t(required), fixed);
    }
    if (index < 0)
        return -1;
    MarkRun(index, int32_t(required));
    gState.fRemainingBlocks -= int32_t(required);
    return index;
}

// Frees the run at `index`: joins its free neighbours. A locked run stays.
void FreeRun(int32_t index, bool fill)
{
    // The lock count has to be 0 even for fixed blocks and master-pointer blocks, which live with
    // a count of 1; their owners clear it first.
    if (E(index).uAllocBlock.fLockCount != 0) {
        MEM_REFUSE("mp->uAllocBlock.fLockCount == 0");
        return;
    }
    RunsHeap heap;
    HeapRuns_Free(heap, index);
    if (fill)
        std::memset(BlockAddress(index), TOVA_MEMORY_FILL, TOVA_MEMORY_BSIZE);
}

// Takes exactly the blocks [index, index + blocks) out of the free run that holds them.
void TakeBack(int32_t index, int32_t blocks)
{
    RunsHeap heap;
    HeapRuns_TakeBack(heap, index, blocks);
}

// ---- Fragments -------------------------------------------------------------------

int32_t FragClass(int32_t n)
{
    int32_t t = 4;
    while ((1 << t) < n + TOVA_MEMORY_HEADER)
        ++t;
    return t;
}

// Carves untouched space first and reuses freed fragments once the block is fully carved. Returns
// null for a full block, which lets AllocFrag go on to the next one.
void* TakeFragment(int32_t block, int32_t t)
{
    TMemMapEntry& e = E(block);
    MEM_CHECK(e.uAllocFrag.fType == t);
    int32_t offset;
    if (e.uAllocFrag.fBump != -1) {
        offset = e.uAllocFrag.fBump;
        const int32_t next = offset + (1 << t);
        // With 32-byte fragments the offset runs 0, 32, 64 and so on; reaching the block size
        // turns it into -1, meaning nothing is left to carve.
        e.uAllocFrag.fBump = int16_t(next >= TOVA_MEMORY_BSIZE ? -1 : next);
    } else if (e.uAllocFrag.fFreeList != -1) {
        offset = e.uAllocFrag.fFreeList;
        if (gState.fForm.fFreedLinkFirst) {
            const auto* list = reinterpret_cast<TMemFragListLinkFirst*>(BlockAddress(block) + offset);
            const int32_t frag_size = 1 << t;
            // This form has no type mark in a freed fragment, so the link itself is tested: it
            // must be negative, the end, or a multiple of the fragment size. For 32-byte fragments
            // 64 passes, while 40 leaves 8 under the mask 31 and is reported.
            Check(list->fNext < 0 || (list->fNext & (frag_size - 1)) == 0,
                  "((TMemFragList*)frag_block)->fNext < 0 || (((TMemFragList*)frag_block)->fNext & (frag_size - 1)) "
                  "== 0",
                  __LINE__);
            e.uAllocFrag.fFreeList = list->fNext;
        } else {
            auto* list = reinterpret_cast<TMemFragList*>(BlockAddress(block) + offset);
            MEM_CHECK(list->fFragType == TOVA_MEMORY_FRAGTYPE_FREE);
            e.uAllocFrag.fFreeList = list->fNext;
        }
    } else {
        return nullptr;
    }
    --e.uAllocFrag.fFree;
    auto* header = reinterpret_cast<TMemFragSpec*>(BlockAddress(block) + offset);
    header->fLockCount = 0;
    // Replaces the freed mark, without which the next free of this fragment would be refused as a
    // second one.
    header->fFrom = TOVA_MEMFROM_ANONYMOUS;
    // Blocks ahead of the hint in the list are full. The search came past them without success, so
    // the next one can start here.
    gState.fFragHint[t] = block;
    return reinterpret_cast<uint8_t*>(header) + TOVA_MEMORY_HEADER;
}

// Fragment blocks are taken as fixed runs even for handles. Fragments don't move in compaction, so
// keeping them at the top leaves the lower part free for runs that can.
void* AllocFrag(int32_t n, bool compaction)
{
    const int32_t t = FragClass(n);
    for (int32_t b = gState.fFragHint[t]; b != -1; b = E(b).uAllocFrag.fNext) {
        if (void* p = TakeFragment(b, t))
            return p;
    }
    const int32_t block = AllocRun(TOVA_MEMORY_BSIZE, true, compaction);
    if (block < 0)
        return nullptr;
    TMemMapEntry& e = E(block);
    // The block was just marked as a one-block run; from here its entry is read as a fragment
    // block's.
    e.uAllocFrag.fType = int16_t(t);
    e.uAllocFrag.fFree = int16_t(TOVA_MEMORY_BSIZE / (1 << t));
    e.uAllocFrag.fBump = 0;
    e.uAllocFrag.fFreeList = -1;
    // Keeps the list in descending block order, which the hint comparison in FreeFrag depends on.
    // With 90, 70 and 40 listed, block 60 goes in between 70 and 40. Walking the links themselves
    // makes the head no special case.
    int32_t* link = &gState.fFragHead[t];
    while (*link != -1 && *link > block)
        link = &E(*link).uAllocFrag.fNext;
    e.uAllocFrag.fNext = *link;
    *link = block;
    return TakeFragment(block, t);
}

void FreeFrag(void* p, bool fill)
{
    TMemFragSpec* frag = FragHeader(p);
    const int32_t block = BlockOf(frag);
    TMemMapEntry& e = E(block);
    const int32_t t = e.uAllocFrag.fType;
    // Freeing twice would put the fragment on the free list twice and hand it to two owners.
    if (frag->fFrom == TOVA_MEMORY_FROM_FREED) {
        MEM_REFUSE("mspec->fFrom != TOVA_MEMORY_FROM_FREED");
        return;
    }
    if (frag->fLockCount != 0) {
        MEM_REFUSE("((TMemFragSpec *)frag)->fLockCount == 0");
        return;
    }
    // The fill covers the header too, so the freed mark and the list link have to be written after
    // it.
    if (fill)
        std::memset(frag, TOVA_MEMORY_FILL, size_t(1) << t);
    frag->fFrom = TOVA_MEMORY_FROM_FREED;
    ++e.uAllocFrag.fFree;
    if (e.uAllocFrag.fFree == TOVA_MEMORY_BSIZE >> t) {
        int32_t* link = &gState.fFragHead[t];
        while (*link != block)
            link = &E(*link).uAllocFrag.fNext;
        *link = e.uAllocFrag.fNext;
        // Turns the entry back into an unlocked one-block run, the form FreeRun expects. The block
        // must be off the fragment list by now, since its link field is lost here.
        MarkRun(block, 1);
        FreeRun(block, fill);
        // The hint may have named the block just given back. Starting over from the head costs a
        // longer search but skips no block with room.
        gState.fFragHint[t] = gState.fFragHead[t];
        return;
    }
    if (gState.fForm.fFreedLinkFirst) {
        reinterpret_cast<TMemFragListLinkFirst*>(frag)->fNext = e.uAllocFrag.fFreeList;
    } else {
        auto* list = reinterpret_cast<TMemFragList*>(frag);
        list->fFragType = TOVA_MEMORY_FRAGTYPE_FREE;
        list->fNext = e.uAllocFrag.fFreeList;
    }
    e.uAllocFrag.fFreeList = int16_t(reinterpret_cast<uint8_t*>(frag) - BlockAddress(block));
    // A fragment came free in a block ahead of the hint, so the hint moves up to it; otherwise
    // searches would pass it by.
    if (gState.fFragHint[t] < block)
        gState.fFragHint[t] = block;
}

// ---- Blocks as callers see them ------------------------------------------------

// A zero size is served as one byte.
void* AllocBlock(int32_t n, bool fixed, bool compaction)
{
    if (n < 0 || !gState.fReady)
        return nullptr;
    if (n == 0)
        n = 1;
    if (n + TOVA_MEMORY_HEADER <= TOVA_MEMORY_FRAG_LIMIT)
        return AllocFrag(n, compaction);
    const int32_t index = AllocRun(n, fixed, compaction);
    return index < 0 ? nullptr : BlockAddress(index);
}

void FreeBlock(void* p, bool fill)
{
    if (IsFragBlock(BlockOf(p)))
        FreeFrag(p, fill);
    else
        FreeRun(BlockOf(p), fill);
}

// What the caller may use, which can exceed what was asked for: a whole fragment less its header,
// or the run's full blocks.
int32_t UsableSize(void* p)
{
    const int32_t block = BlockOf(p);
    if (IsFragBlock(block))
        return (1 << E(block).uAllocFrag.fType) - TOVA_MEMORY_HEADER;
    return E(block).uAllocBlock.fSize * TOVA_MEMORY_BSIZE;
}

// The reference points into the map or into the fragment's header, so it must not be kept across a
// call that can move, resize or free the block.
int32_t& LockCount(void* p)
{
    const int32_t block = BlockOf(p);
    return IsFragBlock(block) ? FragHeader(p)->fLockCount : E(block).uAllocBlock.fLockCount;
}

uint32_t& From(void* p)
{
    const int32_t block = BlockOf(p);
    return IsFragBlock(block) ? FragHeader(p)->fFrom : E(block).uAllocBlock.fFrom;
}

// A run needs the way back to its master pointer so that MoveRun can update it, and a nonzero
// owner is also what makes it movable. A fragment stays put and records none.
void RecordMptr(void* p, uint32_t mptr)
{
    if (!IsFragBlock(BlockOf(p)))
        E(BlockOf(p)).uAllocBlock.fMptr = mptr;
}

// True when p is the first byte of an allocated run or of a fragment handed
// out. The map's entries inside runs are stale, so runs are found by
// stepping the map from its end.
bool IsBlockStart(const void* p)
{
    const auto* byte = static_cast<const uint8_t*>(p);
    if (!gState.fReady || byte < BlockAddress(gState.fMapBlocks) || byte >= gState.fEnd)
        return false;
    const int32_t block = BlockOf(p);
    const int32_t offset = int32_t((byte - gState.fBase) & (TOVA_MEMORY_BSIZE - 1));
    if (IsFragBlock(block)) {
        const TMemMapEntry& e = E(block);
        // A caller's address lies one header past the fragment's start. With 32-byte fragments and
        // carving at 96, a start of 64 passes and 96 does not. Freed fragments pass as well, so
        // callers check the freed mark themselves.
        const int32_t start = offset - TOVA_MEMORY_HEADER;
        return start >= 0 && start % (1 << e.uAllocFrag.fType) == 0 &&
               (e.uAllocFrag.fBump == -1 || start < e.uAllocFrag.fBump);
    }
    if (offset != 0)
        return false;
    for (int32_t i = gState.fMapBlocks; i < gState.fBlocks;) {
        const TMemMapEntry& e = E(i);
        if (i == block)
            return e.uAllocBlock.fType == 0;
        const bool run = e.uAllocBlock.fType == 0 || e.uFree.fType == -1;
        // Steps over a whole run, allocated or free, and over a fragment block by 1. A block
        // inside a run is jumped over, and the walk then ends in false.
        i += run && e.uAllocBlock.fSize > 0 ? e.uAllocBlock.fSize : 1;
    }
    return false;
}

// A fixed block the caller may free or resize. The handset took any address
// on trust; one that is no live fixed block would rewrite the map or a free
// list, so it is reported and left alone.
bool IsFixedBlock(void* p)
{
    if (!IsBlockStart(p)) {
        MEM_REFUSE("address is a block of the heap");
        return false;
    }
    if (IsFragBlock(BlockOf(p))) {
        if (FragHeader(p)->fFrom == TOVA_MEMORY_FROM_FREED) {
            MEM_REFUSE("mspec->fFrom != TOVA_MEMORY_FROM_FREED");
            return false;
        }
    } else if (E(BlockOf(p)).uAllocBlock.fMptr != 0) {
        // The run has an owner, so a handle names it. Freeing it by address would leave the master
        // pointer leading to free memory.
        MEM_REFUSE("address is no handle's block");
        return false;
    }
    return true;
}

// ---- Master pointers -------------------------------------------------------------

bool MakeMptrBlock(int32_t* out_index)
{
    const int32_t index = AllocRun(TOVA_MEMORY_BSIZE, true, true);
    if (index < 0)
        return false;
    // Handles are offsets of words in this block, so it must not move or be freed while in use.
    // ChainHeap::Free clears the lock when the chain gives the block back.
    E(index).uAllocBlock.fLockCount = 1;
    E(index).uAllocBlock.fFrom = TOVA_MEMFROM_MASTER_POINTER_BLOCK;
    TMptrBlock* block = MptrBlock(index);
    std::memset(block, 0, sizeof *block);
    block->fNext = -1;
    block->fFree = TOVA_MEMORY_MPTRS_PER_BLK;
    Notify(EV_MPTR_MADE, uintptr_t(block), block, TOVA_MEMORY_BSIZE, TOVA_MEMORY_BSIZE,
           TOVA_MEMFROM_MASTER_POINTER_BLOCK);
    *out_index = index;
    return true;
}

// This heap as the master-pointer chain sees it.
struct ChainHeap {
    TMptrBlock* Block(int32_t index) { return MptrBlock(index); }
    int32_t BlockOf(const void* p) { return brek082::BlockOf(p); }
    bool Make(int32_t* out_index) { return MakeMptrBlock(out_index); }
    void Free(int32_t index)
    {
        E(index).uAllocBlock.fLockCount = 0;
        FreeRun(index, true);
        Notify(EV_MPTR_FREED, uintptr_t(MptrBlock(index)), MptrBlock(index), 0, 0, 0);
    }
    void Inconsistent() { MEM_CHECK(tova_false); }
};

// A free master pointer, or none when no block can be made for one.
uint32_t* GetMptr()
{
    ChainHeap heap;
    return MptrChain_Get(gState, heap);
}

void ReleaseMptr(uint32_t* mptr)
{
    ChainHeap heap;
    MptrChain_Release(gState, heap, mptr);
}

// The master pointer a handle names, or none (with a report) for a word that
// is not a live master pointer.
uint32_t* MptrOf(uint32_t handle)
{
    ChainHeap heap;
    uint32_t* mptr = gState.fReady ? MptrChain_Find(gState, heap, handle, gState.fMapBlocks, gState.fBlocks) : nullptr;
    if (!mptr)
        MEM_REFUSE("invalid handle");
    return mptr;
}

void* BlockOfMptr(const uint32_t* mptr) { return gState.fBase + *mptr; }

// ---- New-handlers -----------------------------------------------------------------

bool CallNewHandlers(int32_t size) { return HeapCallNewHandlers(gState.fMutex, gState.fNewHandlers, size); }

// ---- Resizing --------------------------------------------------------------------

// The block for `size` bytes in place of p (p itself when it still fits), or
// none with p untouched. Runs are searched without compaction.
void* Resize(void* p, int32_t size, bool fixed)
{
    if (size < 0)
        return nullptr;
    if (!p)
        return AllocBlock(size, fixed, false);
    if (size == 0)
        size = 1;
    const int32_t block = BlockOf(p);
    if (IsFragBlock(block)) {
        const int32_t t = E(block).uAllocFrag.fType;
        TMemFragSpec* mspec = FragHeader(p);
        // Stays in place when the size fits and needs more than half the fragment, or when it is
        // the smallest class. A 64-byte fragment keeps totals from 33 to 64; a total of 32 moves
        // to a 32-byte one.
        if (size + TOVA_MEMORY_HEADER <= (1 << t) && (t == 4 || size + TOVA_MEMORY_HEADER > (1 << (t - 1))))
            return p;
        if (mspec->fLockCount != 0) {
            MEM_REFUSE("mspec->fLockCount == 0");
            return nullptr;
        }
        void* q = AllocBlock(size, fixed, false);
        // Shrinking can't fail for lack of room: the old fragment is large enough and is kept.
        // Growing reports the failure.
        if (!q)
            return size + TOVA_MEMORY_HEADER < (1 << t) ? p : nullptr;
        const int32_t keep = (1 << t) - TOVA_MEMORY_HEADER;
        std::memcpy(q, p, size_t(size < keep ? size : keep));
        FreeFrag(p, true);
        return q;
    }
    TMemMapEntry& mp = E(block);
    if (mp.uAllocBlock.fLockCount != 0) {
        MEM_REFUSE("mp->uAllocBlock.fLockCount == 0");
        return nullptr;
    }
    const int32_t k = mp.uAllocBlock.fSize;
    if (size + TOVA_MEMORY_HEADER <= TOVA_MEMORY_FRAG_LIMIT) {
        void* q = AllocFrag(size, false);
        // No room for a fragment is no failure here, since the run already holds the smaller size.
        if (!q)
            return p;
        std::memcpy(q, p, size_t(size));
        FreeRun(block, true);
        return q;
    }
    const int32_t j = int32_t((int64_t(size) + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE);
    if (j == k)
        return p;
    if (j < k) {
        const uint32_t mptr = mp.uAllocBlock.fMptr;
        const uint32_t from = mp.uAllocBlock.fFrom;
        MarkRun(block, j);
        mp.uAllocBlock.fMptr = mptr;
        mp.uAllocBlock.fFrom = from;
        // The tail becomes a run of its own so that FreeRun can count and join it. Going from 5
        // blocks to 3 keeps the first three and frees a run of 2 starting at block + 3.
        MarkRun(block + j, k - j);
        FreeRun(block + j, true);
        return p;
    }
    // Freed before the search so that its blocks, joined with free neighbours, can serve the
    // larger run. It is not filled, as the bytes are still needed for the copy or for TakeBack,
    // and the search must not compact, because moved runs could overwrite them.
    FreeRun(block, false);
    const int32_t index = AllocRun(size, fixed, false);
    if (index < 0) {
        TakeBack(block, k);
        return nullptr;
    }
    // Old and new run can overlap, hence memmove. Growing 2 blocks at 10 to 3, with 12 and 13
    // free, makes a free run of 4; a fixed search that picks it returns 10 + 4 - 3 = 11.
    if (index != block)
        std::memmove(BlockAddress(index), p, size_t(k) * TOVA_MEMORY_BSIZE);
    return BlockAddress(index);
}

// ---- Compaction -------------------------------------------------------------------

// The free run holding block i.
int32_t FreeRunHolding(int32_t i)
{
    RunsHeap heap;
    return HeapRuns_Holding(heap, i);
}

// Moves the unlocked relocatable run at `index` lower; false when it cannot move.
bool MoveRun(int32_t index)
{
    TMemMapEntry& mp = E(index);
    const uint32_t mptr = mp.uAllocBlock.fMptr;
    MEM_CHECK(mp.uAllocBlock.fType == 0);
    MEM_CHECK(mptr);
    if (mp.uAllocBlock.fType != 0 || !mptr)
        return false;
    if (mp.uAllocBlock.fLockCount < 0) {
        MEM_CHECK(mp.uAllocBlock.fLockCount > 0);
        return false;
    }
    const int32_t blocks = mp.uAllocBlock.fSize;
    // Owner and length are saved as well, because freeing and marking overwrite the entry that mp
    // refers to.
    const uint32_t from = mp.uAllocBlock.fFrom;
    FreeRun(index, false);
    const int32_t q = AllocRun(int64_t(blocks) * TOVA_MEMORY_BSIZE, false, false);
    MEM_CHECK(q >= 0);
    MEM_CHECK(q < index);
    if (q < 0 || q >= index) {
        // Cannot happen with a free run below; keep the run where it was.
        if (q >= 0)
            FreeRun(q, false);
        // The unfilled bytes are still in place, so taking the blocks back and restoring owner and
        // category puts the run back as it was.
        TakeBack(index, blocks);
        E(index).uAllocBlock.fMptr = mptr;
        E(index).uAllocBlock.fFrom = from;
        return false;
    }
    // Source and target may overlap: a run of 5 at 12 above a free run of 2 at 10 moves to 10,
    // sharing blocks 12 to 14.
    std::memmove(BlockAddress(q), BlockAddress(index), size_t(blocks) * TOVA_MEMORY_BSIZE);
    // The handle keeps its value, since just the word it names changes. Raw pointers to the old
    // place are stale from here on.
    auto* word = reinterpret_cast<uint32_t*>(gState.fBase + mptr);
    *word = OffsetOf(BlockAddress(q));
    E(q).uAllocBlock.fFrom = from;
    Notify(EV_MOVED, uintptr_t(BlockAddress(index)), BlockAddress(q), intptr_t(mptr), 0, 0);
    E(q).uAllocBlock.fMptr = mptr;
    return true;
}

// Fixed blocks, the map and master-pointer blocks have no owner and so stay put. Fragment blocks
// must be sorted out before this test, as their entries are laid out differently.
bool Movable(const TMemMapEntry& e) { return e.uAllocBlock.fLockCount == 0 && e.uAllocBlock.fMptr != 0; }

// This heap as the compaction walk sees it.
struct CompactHeap : RunsHeap {
    int32_t Blocks() { return gState.fBlocks; }
    int32_t Scratch(int32_t f) { return E(f).uFree.fMemo; }
    // The memo is the smallest movable run that did not fit. With a memo of 6 a gap of 4 skips the
    // scan, while a gap of 8 repeats it. The block count, used when nothing was movable, fits the
    // 16 bits.
    void SetScratch(int32_t f, int32_t value) { E(f).uFree.fMemo = int16_t(value); }
    bool IsFrag(int32_t i) { return IsFragBlock(i); }
    void CheckRunStart(int32_t start, int32_t length)
    {
        const TMemMapEntry& alloc_mp = E(start);
        const int32_t alloc_size = length;
        MEM_CHECK(alloc_mp.uAllocBlock.fSize == alloc_size);
        MEM_CHECK(alloc_mp.uAllocBlock.fType == 0);
    }
    bool Movable(int32_t start) { return brek082::Movable(E(start)); }
    bool MoveRun(int32_t start) { return brek082::MoveRun(start); }
    int32_t FreeRunHolding(int32_t i) { return brek082::FreeRunHolding(i); }
};

void Compact()
{
    // Located pointers are not protected by a lock, so moving blocks while one is out would leave
    // it stale.
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    tovaDebugPrintfPeer("Memory Compaction");
    // Both sentinel links agree when the list is empty (-1 twice) or holds one run; with a single
    // free run there is no second one to merge with.
    if (gState.fCompactDisabled || !gState.fReady || E(-1).uFree.fNext == E(-1).uFree.fPrev)
        return;
    CompactHeap heap;
    HeapCompactWalk(heap);
}

}  // namespace

// ---- Categories --------------------------------------------------------------------

// This build's table is the newest kernel's without "[ICO]" and "[TBrowser]"
// (its ids 42 and 43) and without "[Debug]" at its end.
const char* tova_memory_from_name(uint32_t id)
{
    if (id < 1 || id > 62)
        return "[]";
    // The ids above TOVA_MEMFROM_BMP skip the two names this build lacks, so 62 looks up name 64.
    return tova_std_memory_debug_category_name(id <= TOVA_MEMFROM_BMP ? id : id + 2, nullptr);
}

const TMemoryState& tova_memory_state() { return gState; }

// Null goes back to the built-in word. The setting survives initialization.
void tova_memory_set_from_word(uint32_t* word) { gState.fFromWord = word; }

void tova_memory_set_assert_texts(const TMemAssertText* texts) { gState.fAssertTexts = texts; }

void tova_memory_set_line_form(const TMemLineForm& form) { gState.fForm = form; }

void tova_memory_set_test_hooks(tova_memory_fail_proc fail, bool compactEvery)
{
    gState.fFailProc = fail;
    gState.fCompactEveryAlloc = compactEvery;
}

// ---- Start and end -------------------------------------------------------------------

tova_bool tova_std_memory_initialize(void* area, int32_t length)
{
    // The hooks, texts and report form can be set before the heap starts, so they are carried over
    // the reset below. The mutex and new-handlers are not carried, and have to be set after
    // initialization.
    const tova_memory_notify_proc notify = gState.fNotify;
    uint32_t* const fromWord = gState.fFromWord;
    const TMemAssertText* const assertTexts = gState.fAssertTexts;
    const TMemLineForm form = gState.fForm;
    const tova_memory_fail_proc failProc = gState.fFailProc;
    const bool compactEvery = gState.fCompactEveryAlloc;
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    gState = TMemoryState{};
    gState.fNotify = notify;
    gState.fFromWord = fromWord;
    gState.fAssertTexts = assertTexts;
    gState.fForm = form;
    gState.fFailProc = failProc;
    gState.fCompactEveryAlloc = compactEvery;
    // Block 0 is a valid index, so -1 marks none in these lists.
    gState.fMptrHead = gState.fMptrLastDefault = gState.fCursorBlock = -1;
    for (int32_t t = 0; t < 12; ++t)
        gState.fFragHead[t] = gState.fFragHint[t] = -1;
    CategoryWord() = 0;
    // The start is rounded up and the end down. With blocks of B bytes, an area from 1 to 3B + 5
    // becomes B to 3B, which is 2 blocks.
    const uintptr_t base = (start + TOVA_MEMORY_BSIZE - 1) & ~uintptr_t(TOVA_MEMORY_BSIZE - 1);
    const uintptr_t end = (start + uintptr_t(length > 0 ? length : 0)) & ~uintptr_t(TOVA_MEMORY_BSIZE - 1);
    const int32_t n = !area || end <= base ? 0 : int32_t((end - base) >> TOVA_MEMORY_BSHIFT);
    // Sixteen bytes for each block's entry and for the sentinel, rounded up to whole blocks. The
    // map also covers the blocks it occupies itself.
    const int32_t m = int32_t((int64_t(n + 1) * 16 + TOVA_MEMORY_BSIZE - 1) / TOVA_MEMORY_BSIZE);
    // The map, the default master-pointer blocks and one block to give; run
    // lengths are 16-bit. An area outside that is refused rather than written past.
    if (n < m + TOVA_MEMORY_DEF_MPTRBLKS + 1 || n > INT16_MAX) {
        MEM_REFUSE("area holds the heap map and the master-pointer blocks");
        return tova_false;
    }
    gState.fBase = reinterpret_cast<uint8_t*>(base);
    gState.fEnd = reinterpret_cast<uint8_t*>(end);
    gState.fMap = reinterpret_cast<TMemMapEntry*>(gState.fBase) + 1;
    gState.fBlocks = n;
    gState.fMapBlocks = m;
    E(-1) = TMemMapEntry{};
    // At the start one free run holds everything after the map, linked both ways with the
    // sentinel.
    E(-1).uFree.fNext = E(-1).uFree.fPrev = m;
    MarkRun(0, m);
    // The lock keeps FreeRun from giving up the map's blocks.
    E(0).uAllocBlock.fLockCount = 1;
    E(0).uAllocBlock.fFrom = TOVA_MEMFROM_MEMORY_HEAP_HEADER;
    E(m).uFree.fType = -1;
    E(m).uFree.fSize = int16_t(n - m);
    E(m).uFree.fMemo = 0;
    E(m).uFree.fNext = E(m).uFree.fPrev = -1;
    gState.fRemainingBlocks = gState.fBlocksAfterMap = n - m;
    // Must be set before the default master-pointer blocks are made below, since AllocRun returns
    // -1 without it.
    gState.fReady = true;

    Notify(EV_START, uintptr_t(gState.fBase), BlockAddress(m), n, TOVA_MEMORY_BSIZE, TOVA_MEMFROM_MEMORY_HEAP_HEADER);
    tovaDebugPrintfPeer("Memory manager starts up.");
    tovaDebugPrintfPeer("Given memory area [%08X--%08X] is rounded to [%08X--%08X] (%d blocks of %d bytes)",
                        uint32_t(start), uint32_t(start + uint32_t(length)), uint32_t(base), uint32_t(end), n,
                        TOVA_MEMORY_BSIZE);
    // The hundredths are computed apart from the whole percent: 1 block of 300 gives 0 and 10000 /
    // 300 = 33, printed as 0.33.
    tovaDebugPrintfPeer("First %d blocks (%d bytes; %d.%02d %%) are used to manage memory allocation.", m,
                        m * TOVA_MEMORY_BSIZE, m * 100 / n, int32_t(int64_t(m) * 10000 / n % 100));
    tovaDebugPrintfPeer("%d K bytes free.", (n - m) * TOVA_MEMORY_BSIZE / 1024);

    ChainHeap heap;
    static_assert(kMptrChainDefaultBlocks == TOVA_MEMORY_DEF_MPTRBLKS);
    Check(MptrChain_MakeDefaults(gState, heap) > 0, "mptrblk", __LINE__);
    return tova_true;
}

// Works as a leak check: true when no block is located, all master pointers are free, and the
// default master-pointer blocks are the sole ones in use beyond the map. It frees nothing and
// leaves the heap's state readable.
tova_bool tova_std_memory_finalize()
{
    bool ok = TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    Notify(EV_FINALIZE, 0, nullptr, 0, 0, 0);
    if (!gState.fReady)
        return tova_false;
    // Goes through the whole chain even after a failure, so that each block with live handles gets
    // its own report.
    for (int32_t b = gState.fMptrHead; b != -1; b = MptrBlock(b)->fNext) {
        const TMptrBlock* mptrblk = MptrBlock(b);
        ok = ok && mptrblk->fFree == TOVA_MEMORY_MPTRS_PER_BLK;
        MEM_CHECK(mptrblk->fFree == TOVA_MEMORY_MPTRS_PER_BLK);
    }
    const bool allFree = TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryBlocks) ==
                         TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryRemainingBlocks) + TOVA_MEMORY_DEF_MPTRBLKS;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryBlocks) ==
              TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryRemainingBlocks) + TOVA_MEMORY_DEF_MPTRBLKS);
    return ok && allFree ? tova_true : tova_false;
}

tova_bool tova_lib_initialize(void* area, int32_t length) { return tova_std_memory_initialize(area, length); }

tova_bool tova_lib_finalize() { return tova_std_memory_finalize(); }

// Must not be called while a MutexScope is open: the scope reads this word again at its end and
// would unlock the new mutex instead of the one it locked.
void* tova_std_memory_set_mutex(void* mutex)
{
    gState.fMutex = mutex;
    return mutex;
}

// Returns the callback just set, not the one it replaces.
tova_memory_notify_proc tova_std_memory_debug_set_notify_proc(tova_memory_notify_proc proc)
{
    gState.fNotify = proc;
    return proc;
}

tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* user)
{
    MutexScope hold;
    // Takes the first empty slot, so one emptied by a clear is used again and handlers need not
    // run in the order they were set.
    int32_t i = 0;
    while (i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS && gState.fNewHandlers[i].fProc)
        ++i;
    MEM_CHECK(i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS);
    if (i == TOVA_STD_MEMORY_MAX_NEW_HANDLERS)
        return tova_false;
    gState.fNewHandlers[i] = {proc, user};
    return tova_true;
}

tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* user)
{
    MutexScope hold;
    int32_t i = 0;
    // Both the function and its user value must match, as the same function may be set several
    // times with different values.
    while (i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS &&
           !(gState.fNewHandlers[i].fProc == proc && gState.fNewHandlers[i].fUser == user))
        ++i;
    MEM_CHECK(i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS);
    if (i == TOVA_STD_MEMORY_MAX_NEW_HANDLERS)
        return tova_false;
    gState.fNewHandlers[i] = {nullptr, nullptr};
    return tova_true;
}

// ---- Fixed memory ----------------------------------------------------------------

namespace {
void* FixedAlloc(int32_t size, bool zero)
{
    MutexScope hold;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    if (TestFails())
        return nullptr;
    for (;;) {
        if (void* p = AllocBlock(size, true, true)) {
            // A count of 1 is the mark of a live fixed block: freeing expects exactly this value
            // and realloc lowers it for the time of the resize.
            LockCount(p) = 1;
            if (zero)
                std::memset(p, 0, size_t(size));
            From(p) = CategoryWord();
            Notify(EV_ALLOC, 0, p, size, UsableSize(p), CategoryWord());
            return p;
        }
        Notify(EV_ALLOC, 0, nullptr, size, 0, FailedFrom());
        // The mutex is left while handlers run, so the heap may have changed and the whole attempt
        // starts again. A handler should report true when it really released memory, since each
        // true brings another round.
        if (size < 0 || !CallNewHandlers(size))
            return nullptr;
    }
}
}  // namespace

void* tova_std_memory_alloc(int32_t size) { return FixedAlloc(size, false); }
void* tova_std_memory_zeroalloc(int32_t size) { return FixedAlloc(size, true); }

void tova_std_memory_free(void* address)
{
    MutexScope hold;
    // Sent before the checks, so the callback also sees null and refused addresses.
    Notify(EV_FREE, 0, address, 0, 0, 0);
    if (!address || !IsFixedBlock(address))
        return;
    // A count other than 1 means someone locked the block beyond its own fixed count, or that it
    // is not a fixed block at all.
    if (LockCount(address) != 1) {
        // Freeing it would leave the one who locked it writing into free memory.
        MEM_REFUSE(IsFragBlock(BlockOf(address)) ? "((TMemFragSpec *)frag)->fLockCount == 0"
                                                 : "mp->uAllocBlock.fLockCount == 0");
        return;
    }
    // FreeRun and FreeFrag refuse a locked block, so the fixed count goes first.
    LockCount(address) = 0;
    FreeBlock(address, true);
}

void* tova_std_memory_realloc(void* address, int32_t size)
{
    MutexScope hold;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    if (address && !IsFixedBlock(address))
        return nullptr;
    if (TestFails())
        return nullptr;
    bool first = true;
    for (;;) {
        uint32_t from = CategoryWord();
        if (address) {
            from = From(address);
            // Resize refuses a locked block. The count is raised again on the result, or on the
            // old block after a failure, before compaction or handlers run.
            --LockCount(address);
        }
        void* q = Resize(address, size, true);
        if (q) {
            ++LockCount(q);
            From(q) = from;
            Notify(EV_REALLOC, uintptr_t(address), q, size, UsableSize(q), 0);
            return q;
        }
        if (address) {
            ++LockCount(address);
            From(address) = from;  // a run taken back carries category 1
        }
        Notify(EV_REALLOC, uintptr_t(address), nullptr, size, 0, 0);
        if (size < 0)
            return nullptr;
        // Resize searches without compacting, so the first failure compacts once. Later rounds
        // depend on what the handlers release.
        if (first) {
            first = false;
            Compact();
            continue;
        }
        if (!CallNewHandlers(size))
            return nullptr;
    }
}

// ---- Handles and vhandles ----------------------------------------------------------

namespace {

// Returns the offset of the master pointer, or 0. The new block is unlocked, so a whole run may
// move as soon as something compacts; callers lock the handle to hold a pointer.
uint32_t HandleAlloc(int32_t size, bool zero, int32_t event)
{
    MutexScope hold;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    if (TestFails())
        return 0;
    for (;;) {
        if (uint32_t* mptr = size >= 0 && gState.fReady ? GetMptr() : nullptr) {
            if (void* p = AllocBlock(size, false, true)) {
                // Block and master pointer now name each other. Both links must be in place before
                // the next compaction, which finds the handle's word through the owner.
                RecordMptr(p, OffsetOf(mptr));
                if (zero)
                    std::memset(p, 0, size_t(size));
                From(p) = CategoryWord();
                *mptr = OffsetOf(p);
                Notify(event, OffsetOf(mptr), p, size, UsableSize(p), CategoryWord());
                return OffsetOf(mptr);
            }
            // Given back before the handlers run, since the next round takes a new one and this
            // one would stay occupied.
            ReleaseMptr(mptr);
        }
        if (size < 0 || !gState.fReady || !CallNewHandlers(size))
            break;
    }
    Notify(event, 0, nullptr, size, 0, FailedFrom());
    return 0;
}

// count × size, or -1 when the product is no valid size.
int32_t CallocSize(int32_t count, int32_t size)
{
    const int64_t bytes = int64_t(count) * size;
    return count < 0 || size < 0 || bytes > INT32_MAX ? -1 : int32_t(bytes);
}

void HandleFree(uint32_t handle, int32_t event)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    Notify(event, handle, mptr ? BlockOfMptr(mptr) : nullptr, 0, 0, 0);
    if (!mptr)
        return;
    void* p = BlockOfMptr(mptr);
    if (LockCount(p) != 0) {
        // Freeing it would leave the holder writing into free memory.
        MEM_REFUSE(IsFragBlock(BlockOf(p)) ? "((TMemFragSpec *)frag)->fLockCount == 0"
                                           : "mp->uAllocBlock.fLockCount == 0");
        return;
    }
    FreeBlock(p, true);
    // Comes after the block is freed, because the word's content was needed to find it.
    ReleaseMptr(mptr);
}

// The usable size, not the requested one; 0 for an invalid handle.
int32_t HandleSize(uint32_t handle)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    return mptr ? UsableSize(BlockOfMptr(mptr)) : 0;
}

// Unlocking comes through here too, with a delta of -1. The returned pointer holds while the count
// is above 0; back at 0 a run may move again.
void* HandleLock(uint32_t handle, int32_t delta, int32_t event)
{
    MutexScope hold;
    uint32_t* mptr = MptrOf(handle);
    if (!mptr)
        return nullptr;
    void* p = BlockOfMptr(mptr);
    Notify(event, handle, p, delta, 0, 0);
    int32_t& count = LockCount(p);
    count += delta;
    if (count < 0)
        MEM_REFUSE(IsFragBlock(BlockOf(p)) ? "mspec->fLockCount >= 0" : "mp->uAllocBlock.fLockCount >= 0");
    return p;
}

// A cheaper hold than a lock: one count for the whole heap instead of one for the block. It does
// not stop a move; it makes allocating and compacting calls report while it is above 0. A locate
// must therefore be matched by an unlocate before the next allocation.
void* HandleLocate(uint32_t handle, int32_t delta, int32_t event)
{
    uint32_t* mptr = MptrOf(handle);
    if (!mptr)
        return nullptr;
    void* p = BlockOfMptr(mptr);
    if (delta > 0) {
        const int32_t block = BlockOf(p);
        MEM_CHECK(E(block).uAllocBlock.fType >= 0);
        if (IsFragBlock(block)) {
            const TMemFragSpec* mspec = FragHeader(p);
            MEM_CHECK(mspec->fFrom != TOVA_MEMORY_FROM_FREED);
        }
    }
    Notify(event, handle, p, delta, 0, 0);
    gState.fLocateCount += delta;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) >= 0);
    return p;
}

}  // namespace

tova_handle tova_std_handle_alloc(int32_t size) { return tova_handle{HandleAlloc(size, false, EV_HANDLE_ALLOC)}; }
tova_handle tova_std_handle_zeroalloc(int32_t size) { return tova_handle{HandleAlloc(size, true, EV_HANDLE_ALLOC)}; }
tova_handle tova_std_handle_calloc(int32_t count, int32_t size)
{
    return tova_handle{HandleAlloc(CallocSize(count, size), true, EV_HANDLE_ALLOC)};
}
void tova_std_handle_free(tova_handle handle) { HandleFree(handle.fId, EV_HANDLE_FREE); }
int32_t tova_std_handle_size(tova_handle handle) { return HandleSize(handle.fId); }
void* tova_std_handle_lock(tova_handle handle) { return HandleLock(handle.fId, 1, EV_HANDLE_LOCK); }
void tova_std_handle_unlock(tova_handle handle) { HandleLock(handle.fId, -1, EV_HANDLE_LOCK); }
void* tova_std_handle_locate_d(tova_handle handle) { return HandleLocate(handle.fId, 1, EV_HANDLE_LOCATE); }
void tova_std_handle_unlocate_d(tova_handle handle) { HandleLocate(handle.fId, -1, EV_HANDLE_LOCATE); }

tova_vhandle tova_std_vhandle_alloc(int32_t size) { return tova_vhandle{HandleAlloc(size, false, EV_VHANDLE_ALLOC)}; }
tova_vhandle tova_std_vhandle_zeroalloc(int32_t size)
{
    return tova_vhandle{HandleAlloc(size, true, EV_VHANDLE_ALLOC)};
}
tova_vhandle tova_std_vhandle_calloc(int32_t count, int32_t size)
{
    return tova_vhandle{HandleAlloc(CallocSize(count, size), true, EV_VHANDLE_ALLOC)};
}
void tova_std_vhandle_free(tova_vhandle handle) { HandleFree(handle.fId, EV_VHANDLE_FREE); }
int32_t tova_std_vhandle_size(tova_vhandle handle) { return HandleSize(handle.fId); }
void* tova_std_vhandle_lock(tova_vhandle handle) { return HandleLock(handle.fId, 1, EV_VHANDLE_LOCK); }
void tova_std_vhandle_unlock(tova_vhandle handle) { HandleLock(handle.fId, -1, EV_VHANDLE_LOCK); }
void* tova_std_vhandle_locate_d(tova_vhandle handle) { return HandleLocate(handle.fId, 1, EV_VHANDLE_LOCATE); }
void tova_std_vhandle_unlocate_d(tova_vhandle handle) { HandleLocate(handle.fId, -1, EV_VHANDLE_LOCATE); }

tova_bool tova_std_vhandle_realloc(tova_vhandle handle, int32_t size)
{
    MutexScope hold;
    MEM_CHECK(TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0);
    uint32_t* mptr = MptrOf(handle.fId);
    if (!mptr || TestFails())
        return tova_false;
    const uint32_t from = From(BlockOfMptr(mptr));
    bool first = true;
    for (;;) {
        // Read again in each round, because compaction or a handler may have moved the block. The
        // master pointer itself stays where it is.
        void* p = BlockOfMptr(mptr);
        if (void* q = Resize(p, size, false)) {
            Notify(EV_VHANDLE_REALLOC, handle.fId, q, size, UsableSize(q), 0);
            // The resized run starts without an owner. Until this is recorded compaction would
            // treat it as fixed.
            RecordMptr(q, handle.fId);
            From(q) = from;
            *mptr = OffsetOf(q);
            return tova_true;
        }
        // A failed growth took the run back with owner and category cleared. They are restored
        // before Compact, which then can move this run like others.
        RecordMptr(p, handle.fId);
        From(p) = from;
        Notify(EV_VHANDLE_REALLOC, handle.fId, nullptr, size, 0, 0);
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

void tova_std_memory_compact() { Compact(); }

void tova_std_memory_disable_compact(tova_bool flag)
{
    MutexScope hold;
    // Compact then returns without moving anything, also when an allocation calls it, so a failed
    // search is just repeated with the same result.
    gState.fCompactDisabled = flag != 0;
}

}  // namespace brek082
