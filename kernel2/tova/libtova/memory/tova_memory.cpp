// The second line's own part of the memory manager (see tova_memory.h).
#include "tova/libtova/memory/tova_memory.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// The categories now open, the innermost in the low byte and each outer one eight bits higher. The
// shared manager is given this variable's address at start-up and reads the word through it.
uint32_t gTova_MemoryFromStack = 0;

namespace {

// Indexed by category id, so the order must follow the TOVA_MEMFROM_ values. A name too many does
// not compile, but one too few leaves a null pointer at the end.
constexpr const char* kFromNames[TOVA_MEMFROM_COUNT] = {
    "[Ugh!]",
    "[anonymous]",
    "[Memory Heap Header]",
    "[Master Pointer Block]",
    "[TMemNode]",
    "[TPtrMemNode]",
    "[TBag]",
    "[TSpecList]",
    "[TOpaqueList]",
    "[TSpecArray]",
    "[TOpaqueArray]",
    "[TFastVarBag]",
    "[TVarBag]",
    "[TTree]",
    "[TString]",
    "[TFixedString]",
    "[TRULString]",
    "[TContent]",
    "[TContentSpec]",
    "[TContentCoreSpec]",
    "[THTTPChannel]",
    "[TFilepChannel]",
    "[TDatapChannel]",
    "[TContentSpec.fContent]",
    "[TRegion]",
    "[TPixelMap]",
    "[THTTPStream]",
    "[THTTPStream DNS Cache]",
    "[THTTPStream Auth Cache]",
    "[HTTP Cache]",
    "[HTTP Received Header]",
    "[HTTP Cookies]",
    "[THTTPCredentialTemp]",
    "[SSL]",
    "[ASN.1]",
    "[PKCS]",
    "[GIF]",
    "[PNG]",
    "[MNG]",
    "[JPEG]",
    "[BMP]",
    "[TCSSDict]",
    "[TDOMBind]",
    "[TBrowserHistory]",
    "[TPageDepot]",
    "[TDocTree]",
    "[TPageLayout]",
    "[TElementStyle]",
    "[THTMLBoxTree]",
    "[TPageEditor]",
    "[TIDE Wnd]",
    "[TIDE Graphics]",
    "[TIDE Event]",
    "[TIDE Timer]",
    "[TIDE Cursor]",
    "[TIDE ListCompo]",
    "[JS]",
    "[TJSString]",
    "[TJSListContainer]",
    "[RegExp]",
    "[NSPlugin Browser]",
    "[NSPlugin Plugin]",
};

// The second line's reports name the manager's globals plainly and the
// new-handler slot count n.
constexpr brek082::TMemAssertText kAssertTexts[] = {
    {"TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0", "gTova_MemoryLocateCount == 0"},
    {"TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) >= 0", "gTova_MemoryLocateCount>=0"},
    {"TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryBlocks) == TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryRemainingBlocks) + "
     "TOVA_MEMORY_DEF_MPTRBLKS",
     "gTova_MemoryBlocks == gTova_MemoryRemainingBlocks + TOVA_MEMORY_DEF_MPTRBLKS"},
    {"i < TOVA_STD_MEMORY_MAX_NEW_HANDLERS", "i < n"},
    {nullptr, nullptr},
};

}  // namespace

// Takes a single id, not a nested word: 12 << 8 | 14 is 3086, beyond the table, and gives "[]". A
// caller with a nested word has to split off each byte first.
const char* tova_memory_from_name(uint32_t id) { return id < TOVA_MEMFROM_COUNT ? kFromNames[id] : "[]"; }

namespace {

// Kept apart from gRunning so that a choice made during a run cannot send live blocks to a manager
// that did not allocate them.
const TKernelMemoryManager* gChosen = nullptr;   // what the next start runs
// Null stands for the shared manager in brek082. Nearly every function below branches on this
// pointer.
const TKernelMemoryManager* gRunning = nullptr;  // what the running start chose

// Handle and vhandle words of an own manager: the count of a calloc, or -1
// when the product is no size (which every manager refuses).
int32_t CallocBytes(int32_t count, int32_t size)
{
    // Two 32-bit factors cannot overflow a 64-bit product, so the range test sees the true value:
    // 65536 × 65536 is 4294967296, above INT32_MAX, and gives -1. A zero factor gives 0 and is
    // left to the manager.
    const int64_t bytes = int64_t(count) * size;
    return count < 0 || size < 0 || bytes > INT32_MAX ? -1 : int32_t(bytes);
}

}  // namespace

// Takes effect at the next tova_std_memory_initialize. Only the pointer is stored, so the table
// must stay valid for as long as that manager is in use; null goes back to the shared one.
void tova_std_memory_use_manager(const TKernelMemoryManager* manager) { gChosen = manager; }

const TKernelMemoryManager* tova_std_memory_manager() { return gRunning; }

tova_bool tova_std_memory_initialize(void* area, int32_t length)
{
    // Fixes the choice for the whole run, and must come first because the forwarding functions
    // look only at gRunning.
    gRunning = gChosen;
    // With an own manager the start ends here: the category word, the report texts and the line
    // form belong to the shared manager and are not registered.
    if (gRunning)
        return gRunning->fInitialize(area, length);
    // These settings are made before the shared manager starts, so they already hold for whatever
    // it does while starting.
    brek082::tova_memory_set_from_word(&gTova_MemoryFromStack);
    brek082::tova_memory_set_assert_texts(kAssertTexts);
    // A failed allocation names no category, and a released fragment starts
    // with its link: this line's debugging hosts read both so.
    brek082::tova_memory_set_line_form({.fFailureFromZero = true, .fFreedLinkFirst = true});
    return brek082::tova_std_memory_initialize(area, length);
}

tova_bool tova_std_memory_finalize()
{
    // gRunning is not reset here, so calls made after the end still go to the manager that served
    // the run.
    return gRunning ? gRunning->fFinalize() : brek082::tova_std_memory_finalize();
}

void* tova_std_memory_set_mutex(void* mutex)
{
    return gRunning ? gRunning->fSetMutex(mutex) : brek082::tova_std_memory_set_mutex(mutex);
}

tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* user)
{
    return gRunning ? gRunning->fSetNewHandler(proc, user) : brek082::tova_std_memory_set_new_handler(proc, user);
}

tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* user)
{
    return gRunning ? gRunning->fClearNewHandler(proc, user) : brek082::tova_std_memory_clear_new_handler(proc, user);
}

void* tova_std_memory_alloc(int32_t size)
{
    // An own manager has one entry for both kinds of allocation; the flag says whether the bytes
    // must be zeroed.
    return gRunning ? gRunning->fAlloc(size, tova_false) : brek082::tova_std_memory_alloc(size);
}

void* tova_std_memory_zeroalloc(int32_t size)
{
    return gRunning ? gRunning->fAlloc(size, tova_true) : brek082::tova_std_memory_zeroalloc(size);
}

void tova_std_memory_free(void* address)
{
    // The route depends on the manager now running, not on where the block came from, so a block
    // must be freed in the run that allocated it.
    if (gRunning)
        gRunning->fFree(address);
    else
        brek082::tova_std_memory_free(address);
}

void* tova_std_memory_realloc(void* address, int32_t size)
{
    return gRunning ? gRunning->fRealloc(address, size) : brek082::tova_std_memory_realloc(address, size);
}

// An own manager keeps no locate count: locating only answers the address.
#define TOVA2_HANDLE_FORWARDS(kind, Handle)                                                                  \
    Handle tova_std_##kind##_alloc(int32_t size)                                                           \
    {                                                                                                      \
        return gRunning ? Handle{gRunning->fHandleAlloc(size, tova_false)} : brek082::tova_std_##kind##_alloc(size); \
    }                                                                                                      \
    Handle tova_std_##kind##_zeroalloc(int32_t size)                                                       \
    {                                                                                                      \
        return gRunning ? Handle{gRunning->fHandleAlloc(size, tova_true)}                                  \
                        : brek082::tova_std_##kind##_zeroalloc(size);                                      \
    }                                                                                                      \
    Handle tova_std_##kind##_calloc(int32_t count, int32_t size)                                           \
    {                                                                                                      \
        return gRunning ? Handle{gRunning->fHandleAlloc(CallocBytes(count, size), tova_true)}              \
                        : brek082::tova_std_##kind##_calloc(count, size);                                  \
    }                                                                                                      \
    void tova_std_##kind##_free(Handle handle)                                                             \
    {                                                                                                      \
        if (gRunning)                                                                                      \
            gRunning->fHandleFree(handle.fId);                                                             \
        else                                                                                               \
            brek082::tova_std_##kind##_free(handle);                                                       \
    }                                                                                                      \
    int32_t tova_std_##kind##_size(Handle handle)                                                          \
    {                                                                                                      \
        return gRunning ? gRunning->fHandleSize(handle.fId) : brek082::tova_std_##kind##_size(handle);     \
    }                                                                                                      \
    void* tova_std_##kind##_lock(Handle handle)                                                            \
    {                                                                                                      \
        return gRunning ? gRunning->fHandleLock(handle.fId, 1) : brek082::tova_std_##kind##_lock(handle);  \
    }                                                                                                      \
    void tova_std_##kind##_unlock(Handle handle)                                                           \
    {                                                                                                      \
        if (gRunning)                                                                                      \
            gRunning->fHandleLock(handle.fId, -1);                                                         \
        else                                                                                               \
            brek082::tova_std_##kind##_unlock(handle);                                                     \
    }                                                                                                      \
    void* tova_std_##kind##_locate_d(Handle handle)                                                        \
    {                                                                                                      \
        return gRunning ? gRunning->fHandleLock(handle.fId, 0) : brek082::tova_std_##kind##_locate_d(handle); \
    }                                                                                                      \
    void tova_std_##kind##_unlocate_d(Handle handle)                                                       \
    {                                                                                                      \
        if (!gRunning)                                                                                     \
            brek082::tova_std_##kind##_unlocate_d(handle);                                                 \
    }
// Each expansion defines the full set of forwarding functions for one handle type. An own manager
// does not tell the two types apart: both pass their fId to the same entries. Its fHandleLock does
// three jobs by its second argument: 1 locks, -1 unlocks and 0 only answers the address, which
// leaves unlocate nothing to do. A calloc turns into a zeroed allocation of the product, where -1
// marks an impossible size.
TOVA2_HANDLE_FORWARDS(handle, tova_handle)
TOVA2_HANDLE_FORWARDS(vhandle, tova_vhandle)
#undef TOVA2_HANDLE_FORWARDS

tova_bool tova_std_vhandle_realloc(tova_vhandle handle, int32_t size)
{
    // Written out by hand because only the vhandle type can be resized; the macro covers what both
    // types share.
    return gRunning ? gRunning->fHandleRealloc(handle.fId, size) : brek082::tova_std_vhandle_realloc(handle, size);
}

void tova_std_memory_compact()
{
    if (gRunning)
        gRunning->fCompact();
    else
        brek082::tova_std_memory_compact();
}

void tova_std_memory_disable_compact(tova_bool flag)
{
    if (gRunning)
        gRunning->fDisableCompact(flag);
    else
        brek082::tova_std_memory_disable_compact(flag);
}

void* tova_std_memory_lib_alloc(void*, int32_t count, int32_t size)
{
    // The signs are tested before multiplying, since two negative factors would give a positive
    // product that passes the range test below.
    if (count < 0 || size < 0)
        return nullptr;
    const int64_t bytes = int64_t(count) * size;
    // A product of 0, from either factor, is refused here and never reaches the manager, unlike a
    // zero product in the handle callocs.
    if (bytes < 1 || bytes > INT32_MAX)
        return nullptr;
    // Goes through this namespace's own function, so library memory comes from whichever manager
    // is running, and always zeroed.
    return tova_std_memory_zeroalloc(int32_t(bytes));
}

void tova_std_memory_lib_free(void*, void* block)
{
    // A null block is dropped here, so libraries may free a pointer they never filled.
    if (block)
        tova_std_memory_free(block);
}

// The size given by the library is not used; the manager is handed only the address.
void tova_std_memory_lib_free_sized(void*, void* block, int32_t) { tova_std_memory_free(block); }

// Reads a handle stored inside another handle's memory. The offset is in bytes and is used as
// given, so the caller must keep all the bytes of the stored id within the block. If the lock
// gives no address, the answer is a zero handle.
tova_handle tova_std_handle_peek_handle(tova_handle handle, int32_t offset)
{
    const auto* bytes = static_cast<const uint8_t*>(tova_std_handle_lock(handle));
    tova_handle stored{};
    // Copied byte by byte because the offset need not be aligned, and before the unlock, after
    // which the address may no longer hold.
    if (bytes)
        tova_mem_copy(&stored.fId, bytes + offset, sizeof stored.fId);
    tova_std_handle_unlock(handle);
    return stored;
}

namespace {

// Finds where the shared manager keeps a block's category word and returns a reference, so that
// reading and writing share one lookup. It relies on that manager's map and headers, so both
// callers first turn away when an own manager runs.
uint32_t& WordOf(const void* block)
{
    const TMemoryState& state = tova_memory_state();
    // The distance from the start of the area, shifted down by the block size, is the number of
    // the block and its index in the map.
    const int32_t index = int32_t((static_cast<const uint8_t*>(block) - state.fBase) >> brek082::TOVA_MEMORY_BSHIFT);
    TMemMapEntry& entry = state.fMap[index];
    // Types 1 to 11 mark a block cut into fragments. Many allocations share one map entry there,
    // so each keeps its word in the header just before its data. For this step the pointer must be
    // the start of the data, not a place inside it.
    if (entry.uAllocFrag.fType >= 1 && entry.uAllocFrag.fType <= 11) {
        auto* header = reinterpret_cast<brek082::TMemFragSpec*>(const_cast<uint8_t*>(
            static_cast<const uint8_t*>(block) - brek082::TOVA_MEMORY_HEADER));
        return header->fFrom;
    }
    // A run of whole blocks belongs to one allocation, so its word sits in the map entry of the
    // first block, where the locked address points.
    return entry.uAllocBlock.fFrom;
}

}  // namespace

uint32_t tova_std_handle_get_from(tova_handle handle)
{
    if (gRunning)
        return 0;  // a manager of its own records no categories
    // The handle stays locked during the lookup, since the word is found from the block's address;
    // it is copied out before the unlock.
    const uint32_t word = WordOf(tova_std_handle_lock(handle));
    tova_std_handle_unlock(handle);
    return word;
}

void tova_std_handle_set_from(tova_handle handle, uint32_t word)
{
    // The word is dropped without notice under an own manager, and tova_std_handle_get_from will
    // go on answering 0.
    if (gRunning)
        return;
    // Assigns through the returned reference, replacing the whole nested word and not just its
    // innermost category.
    WordOf(tova_std_handle_lock(handle)) = word;
    tova_std_handle_unlock(handle);
}

}  // namespace tova2
