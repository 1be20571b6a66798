// Single-heap memory manager of the BREK08-2nd kernel.
//
// One area handed in at start-up, cut into 4 KB blocks and never grown: a
// heap map at its bottom, fixed blocks and fragment blocks placed from the
// top, relocatable runs from the bottom so that compaction has little to
// move. Small requests share one-block fragment pages of power-of-two
// fragments; relocatable blocks are reached through master pointers kept in
// master-pointer blocks of 1,023 words.
//
// The operations carry the names of the newest kernel's memory tank, inside
// their own namespace, so that both managers can live in one program. Words
// inside the heap are never pointers: a master pointer holds its block as a
// byte offset from the heap base, and a handle is its master pointer's
// offset, so the per-block counts hold on a 64-bit host too.
#pragma once

#include <cstdint>

#include "tova_mptr_chain.h"
#include "tova/libtova/tova_base.h"

namespace brek082 {

enum : int32_t {
    TOVA_MEMORY_BSIZE = 4096,
    TOVA_MEMORY_BSHIFT = 12,
    TOVA_MEMORY_FRAG_LIMIT = 2048,  // request + header up to here is a fragment
    TOVA_MEMORY_HEADER = 8,
    TOVA_MEMORY_MPTRS_PER_BLK = 1023,
    TOVA_MEMORY_DEF_MPTRBLKS = 5,
    TOVA_STD_MEMORY_MAX_NEW_HANDLERS = 2,
    TOVA_MEMORY_AREA_BYTES = 8388608,  // what the host hands in
};
inline constexpr int16_t TOVA_MEMORY_FRAGTYPE_FREE = int16_t(0xCDCD);
inline constexpr uint32_t TOVA_MEMORY_FROM_FREED = 0xFEFEFEFEu;
inline constexpr uint8_t TOVA_MEMORY_FILL = 0xFD;

// Category ids of this build's allocation sites (the newest kernel's table
// has "[ICO]" and "[TBrowser]" before "[TCSSDict]" and "[Debug]" at its end).
enum : uint32_t {
    TOVA_MEMFROM_ANONYMOUS = 1,
    TOVA_MEMFROM_MEMORY_HEAP_HEADER = 2,
    TOVA_MEMFROM_MASTER_POINTER_BLOCK = 3,
    TOVA_MEMFROM_BMP = 41,
    TOVA_MEMFROM_TCSSDICT = 42,
    TOVA_MEMFROM_JS = 57,
    TOVA_MEMFROM_REGEXP = 60,
    TOVA_MEMFROM_NSPLUGIN_PLUGIN = 62,
};
// The category's display name; any id outside the table is "[]".
const char* tova_memory_from_name(uint32_t id);

// The three readings of a heap-map entry, told apart by their first field.
struct TMemMapBlock {
    int16_t fType;  // 0: first (and last) block of an allocated run
    int16_t fSize;  // run length in blocks
    int32_t fLockCount;
    uint32_t fMptr;  // offset of the master pointer of a relocatable run, else 0
    uint32_t fFrom;
};
struct TMemMapFree {
    int16_t fType;  // -1
    int16_t fSize;
    int16_t fMemo;  // compaction: smallest movable run seen above, 0 unknown
    int16_t fUnused;
    int32_t fNext;  // next free run upwards; -1 is the sentinel
    int32_t fPrev;  // next free run downwards; -1 is the sentinel
};
struct TMemMapFrag {
    int16_t fType;  // 4 to 11: fragments of 2^fType bytes
    int16_t fFree;
    int16_t fBump;      // first fragment never handed out, -1 when all were
    int16_t fFreeList;  // first freed fragment, -1 none
    int32_t fNext;      // next fragment block of the class (lower index), -1 none
    uint32_t fUnused;
};

// One 16-byte entry of the heap map, read by its first field.
struct TMemMapEntry {
    union {
        TMemMapBlock uAllocBlock;
        TMemMapFree uFree;
        TMemMapFrag uAllocFrag;
    };
};
static_assert(sizeof(TMemMapEntry) == 16);

// The header before every fragment's memory.
struct TMemFragSpec {
    int32_t fLockCount;
    uint32_t fFrom;
};
// What a freed fragment holds in its first four bytes.
struct TMemFragList {
    int16_t fFragType;  // TOVA_MEMORY_FRAGTYPE_FREE
    int16_t fNext;      // offset of the next freed fragment in the block, -1 none
};
// What a freed fragment holds where a kernel's manager writes the link first
// and no mark (its category word stays in the header's place).
struct TMemFragListLinkFirst {
    int16_t fNext;  // offset of the next freed fragment in the block, -1 none
    int16_t fUnused;
    uint32_t fFrom;  // TOVA_MEMORY_FROM_FREED
};
static_assert(sizeof(TMemFragListLinkFirst) == TOVA_MEMORY_HEADER);

struct TMptrBlock {
    int16_t fNext;  // block index of the next master-pointer block, -1 ends the chain
    int16_t fFree;
    uint32_t fMptr[TOVA_MEMORY_MPTRS_PER_BLK];  // block offsets, 0 free
};
static_assert(sizeof(TMptrBlock) == TOVA_MEMORY_BSIZE);

using tova_memory_new_handler = tova_bool (*)(void* user, int32_t requested);
using tova_memory_notify_proc = void (*)(int32_t event, uintptr_t handle, void* block, intptr_t size,
                                         int32_t usable, uint32_t from);
using tova_memory_fail_proc = tova_bool (*)();

// Where a kernel's manager writes things otherwise than this build; all
// false is this build's form.
struct TMemLineForm {
    bool fFailureFromZero;  // a failed allocation notifies category 0
    bool fFreedLinkFirst;   // a freed fragment is a TMemFragListLinkFirst
};

// The manager's state; one per kernel.
struct TMemoryState : TMptrChainState {
    uint8_t* fBase;
    uint8_t* fEnd;
    TMemMapEntry* fMap;  // entry 0; the sentinel is fMap[-1]
    int32_t fBlocks;     // N
    int32_t fMapBlocks;  // M
    int32_t fRemainingBlocks;
    int32_t fBlocksAfterMap;
    int32_t fLocateCount;
    bool fReady;  // the area held the map and the default master-pointer blocks
    bool fCompactDisabled;
    tova_memory_notify_proc fNotify;
    uint32_t* fFromWord;  // the category word allocations record
    const struct TMemAssertText* fAssertTexts;
    TMemLineForm fForm;
    tova_memory_fail_proc fFailProc;
    bool fCompactEveryAlloc;
    void* fMutex;
    struct {
        tova_memory_new_handler fProc;
        void* fUser;
    } fNewHandlers[TOVA_STD_MEMORY_MAX_NEW_HANDLERS];
    int32_t fFragHead[12];
    int32_t fFragHint[12];
};
// The category word that allocations record and start-up clears: nil is the
// core library's gTova_MemoryFrom, which this build's allocation sites push.
// A kernel whose sites push a word of their own names it before start-up.
void tova_memory_set_from_word(uint32_t* word);

// A kernel whose reports quote some checks in other words gives the pairs
// (this build's text, the kernel's), ended by a nil pair; nil reports every
// check as this build writes it. Kept across start-ups.
struct TMemAssertText {
    const char* fText;
    const char* fReported;
};
void tova_memory_set_assert_texts(const TMemAssertText* texts);

// The kernel's form (see TMemLineForm); kept across start-ups.
void tova_memory_set_line_form(const TMemLineForm& form);

// Test hooks, kept across start-ups: `fail` is asked once by every allocating
// call (alloc, zeroalloc, calloc, realloc of each kind) and a true answer makes
// that call fail as if memory were short, changing nothing; with
// `compactEvery` each such call compacts first, so that an address of an
// unlocked block kept across it is caught at once. Nil and false switch off.
void tova_memory_set_test_hooks(tova_memory_fail_proc fail, bool compactEvery);

// For checks and dumps; the fields are the manager's own.
const TMemoryState& tova_memory_state();

// Core-library start and end over the area; initialize answers 0 (with a
// report) when the area cannot hold its own map and master-pointer blocks.
[[nodiscard]] tova_bool tova_lib_initialize(void* area, int32_t length);
tova_bool tova_lib_finalize();

[[nodiscard]] tova_bool tova_std_memory_initialize(void* area, int32_t length);
tova_bool tova_std_memory_finalize();
void* tova_std_memory_set_mutex(void* mutex);
tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* user);
tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* user);
tova_memory_notify_proc tova_std_memory_debug_set_notify_proc(tova_memory_notify_proc proc);

[[nodiscard]] void* tova_std_memory_alloc(int32_t size);
[[nodiscard]] void* tova_std_memory_zeroalloc(int32_t size);
void tova_std_memory_free(void* address);
[[nodiscard]] void* tova_std_memory_realloc(void* address, int32_t size);

// Handles and vhandles share every mechanism; their debug events differ.
#define BREK082_HANDLE_OPERATIONS(kind, Handle)              \
    [[nodiscard]] Handle tova_std_##kind##_alloc(int32_t size);            \
    [[nodiscard]] Handle tova_std_##kind##_zeroalloc(int32_t size);        \
    [[nodiscard]] Handle tova_std_##kind##_calloc(int32_t count, int32_t size); \
    void tova_std_##kind##_free(Handle handle);              \
    int32_t tova_std_##kind##_size(Handle handle);           \
    void* tova_std_##kind##_lock(Handle handle);             \
    void tova_std_##kind##_unlock(Handle handle);            \
    void* tova_std_##kind##_locate_d(Handle handle);         \
    void tova_std_##kind##_unlocate_d(Handle handle);
BREK082_HANDLE_OPERATIONS(handle, tova_handle)
BREK082_HANDLE_OPERATIONS(vhandle, tova_vhandle)
#undef BREK082_HANDLE_OPERATIONS
[[nodiscard]] tova_bool tova_std_vhandle_realloc(tova_vhandle handle, int32_t size);

void tova_std_memory_compact();
void tova_std_memory_disable_compact(tova_bool flag);

}  // namespace brek082
