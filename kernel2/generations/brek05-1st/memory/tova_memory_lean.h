// Memory manager of the BREK05-1st and oldest kernels.
//
// The second line's manager in its leaner form: the same area of 4 KB blocks,
// runs placed first fit (fixed ones from the top, movable ones from the
// bottom), master pointers and compaction of movable runs, but a 12-byte
// block table, fragments without a header (a fragment of class k holds 2^k
// bytes, classes 2 to 11), no allocation categories and no debugging aids.
// The kernel reaches it through the second line's operations, which forward
// to gBrek051_Memory once a start has chosen it.
//
// Words inside the heap are never pointers: a master pointer holds its block
// as a byte offset from the heap base, a run's back link its master
// pointer's offset, and a handle is its master pointer's offset.
#pragma once

#include <cstdint>

#include "tova/libtova/memory/tova_memory.h"

namespace brek051 {

enum : int32_t {
    LEAN_BSIZE = 4096,
    LEAN_BSHIFT = 12,
    LEAN_FRAG_LIMIT = 2048,  // requests up to here are fragments
    LEAN_MIN_CLASS = 2,
    LEAN_MAX_CLASS = 11,
    LEAN_MPTRS_PER_BLK = 1023,
    LEAN_DEF_MPTRBLKS = 5,
    LEAN_ENTRY_BYTES = 12,
};

// One entry of the block table, read by what the block is.
struct TLeanRun {  // first and last block of an allocated run
    int16_t fType;  // 0
    int16_t fLength;
    int32_t fLockCount;
    uint32_t fBackLink;  // offset of the master pointer of a movable run, else 0
};
struct TLeanFree {  // first block of a free run
    int16_t fLength;
    int16_t fScratch;  // compaction: smallest movable run seen above that did not fit, 0 unknown
    int32_t fNext;     // next free run upwards, -1 ends
    int32_t fPrev;     // next free run downwards, -1 ends
};
struct TLeanFrag {  // a fragment block
    int16_t fClass;     // 2 to 11: fragments of 2^fClass bytes
    int16_t fFree;      // fragments not handed out
    int16_t fNextNew;   // first fragment never handed out, -1 when the block is used to its end
    int16_t fFreeList;  // first released fragment (it holds the next one's offset), -1 none
    int32_t fNext;      // next fragment block of the class (lower index), -1 ends
};
union TLeanEntry {
    TLeanRun uRun;
    TLeanFree uFree;
    TLeanFrag uFrag;
};
static_assert(sizeof(TLeanEntry) == LEAN_ENTRY_BYTES);

// What tests and dumps may read of the manager.
struct TLeanMemoryView {
    uint8_t* fBase;        // first block (the table's)
    int32_t fBlocks;       // blocks of the rounded area
    int32_t fTableBlocks;  // blocks the table takes
    int32_t fFreeBlocks;   // blocks still free
    int32_t fFreeRuns;     // runs on the free list
    int32_t fMptrBlocks;   // master-pointer blocks in the chain
    bool fCompactDisabled;
};
TLeanMemoryView Brek051Memory_View();
// The table entry of a block (index -1: the sentinel).
TLeanEntry Brek051Memory_Entry(int32_t index);

}  // namespace brek051

// The manager's operations, as the second line's operations reach them.
extern const tova2::TKernelMemoryManager gBrek051_Memory;
