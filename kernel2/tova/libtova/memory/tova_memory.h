// Second-line memory manager: one host area of 4 KB blocks with fixed blocks,
// fragments, movable handles and vhandles, compaction and new-handlers.
//
// It is the single-heap manager that the BREK08-2nd first-line build also
// runs on; the second line reaches it under its own namespace. What is the
// second line's own sits here: its category word and ids, its start-up (which
// points the manager at that word), the memory procedures of the compression
// and image libraries, and peek_handle.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/generations/brek08-2nd/memory/tova_memory.h"

namespace tova2 {

using brek082::TMemMapEntry;
using brek082::TMemoryState;
using brek082::tova_memory_new_handler;
using brek082::tova_memory_notify_proc;
using brek082::tova_memory_state;
using brek082::tova_std_memory_debug_set_notify_proc;
using brek082::TOVA_MEMORY_AREA_BYTES;
using brek082::TOVA_MEMORY_BSIZE;
using brek082::TOVA_MEMORY_FROM_FREED;
// A released fragment: the link to the next released one of its block comes
// first, the category word keeps its place after the lock count.
using TMemFragList = brek082::TMemFragListLinkFirst;

// ---- Allocation categories ---------------------------------------------------------
// An allocation site pushes its one-byte id before it allocates and pops it
// afterwards; every allocation records the whole word (up to four nested ids,
// the innermost in the low byte). The word is the second line's own: the
// first line's sites push other ids.
extern uint32_t gTova_MemoryFromStack;
inline void tova_memory_push_from(uint32_t id) { gTova_MemoryFromStack = gTova_MemoryFromStack << 8 | (id & 0xFF); }
inline void tova_memory_pop_from() { gTova_MemoryFromStack >>= 8; }

// Pushes a category for the lifetime of a scope.
class TovaMemoryFromScope {
public:
    explicit TovaMemoryFromScope(uint32_t id) { tova_memory_push_from(id); }
    ~TovaMemoryFromScope() { tova_memory_pop_from(); }
    TovaMemoryFromScope(const TovaMemoryFromScope&) = delete;
    TovaMemoryFromScope& operator=(const TovaMemoryFromScope&) = delete;
};

enum : uint32_t {
    TOVA_MEMFROM_UGH = 0,
    TOVA_MEMFROM_ANONYMOUS = 1,
    TOVA_MEMFROM_MEMORY_HEAP_HEADER = 2,
    TOVA_MEMFROM_MASTER_POINTER_BLOCK = 3,
    TOVA_MEMFROM_TMEMNODE = 4,
    TOVA_MEMFROM_TPTRMEMNODE = 5,
    TOVA_MEMFROM_TBAG = 6,
    TOVA_MEMFROM_TSPECLIST = 7,
    TOVA_MEMFROM_TOPAQUELIST = 8,
    TOVA_MEMFROM_TSPECARRAY = 9,
    TOVA_MEMFROM_TOPAQUEARRAY = 10,
    TOVA_MEMFROM_TFASTVARBAG = 11,
    TOVA_MEMFROM_TVARBAG = 12,
    TOVA_MEMFROM_TTREE = 13,
    TOVA_MEMFROM_TSTRING = 14,
    TOVA_MEMFROM_TFIXEDSTRING = 15,
    TOVA_MEMFROM_TURLSTRING = 16,
    TOVA_MEMFROM_TCONTENT = 17,
    TOVA_MEMFROM_TCONTENTSPEC = 18,
    TOVA_MEMFROM_TCONTENTCORESPEC = 19,
    TOVA_MEMFROM_THTTPCHANNEL = 20,
    TOVA_MEMFROM_TFILEPCHANNEL = 21,
    TOVA_MEMFROM_TDATAPCHANNEL = 22,
    TOVA_MEMFROM_TCONTENTSPEC_FCONTENT = 23,
    TOVA_MEMFROM_TREGION = 24,
    TOVA_MEMFROM_TPIXELMAP = 25,
    TOVA_MEMFROM_THTTPSTREAM = 26,
    TOVA_MEMFROM_THTTPSTREAM_DNS_CACHE = 27,
    TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE = 28,
    TOVA_MEMFROM_HTTP_CACHE = 29,
    TOVA_MEMFROM_HTTP_RECEIVED_HEADER = 30,
    TOVA_MEMFROM_HTTP_COOKIES = 31,
    TOVA_MEMFROM_THTTPCREDENTIALTEMP = 32,
    TOVA_MEMFROM_SSL = 33,
    TOVA_MEMFROM_ASN_1 = 34,
    TOVA_MEMFROM_PKCS = 35,
    TOVA_MEMFROM_GIF = 36,
    TOVA_MEMFROM_PNG = 37,
    TOVA_MEMFROM_MNG = 38,
    TOVA_MEMFROM_JPEG = 39,
    TOVA_MEMFROM_BMP = 40,
    TOVA_MEMFROM_TCSSDICT = 41,
    TOVA_MEMFROM_TDOMBIND = 42,
    TOVA_MEMFROM_TBROWSERHISTORY = 43,
    TOVA_MEMFROM_TPAGEDEPOT = 44,
    TOVA_MEMFROM_TDOCTREE = 45,
    TOVA_MEMFROM_TPAGELAYOUT = 46,
    TOVA_MEMFROM_TELEMENTSTYLE = 47,
    TOVA_MEMFROM_THTMLBOXTREE = 48,
    TOVA_MEMFROM_TPAGEEDITOR = 49,
    TOVA_MEMFROM_TIDE_WND = 50,
    TOVA_MEMFROM_TIDE_GRAPHICS = 51,
    TOVA_MEMFROM_TIDE_EVENT = 52,
    TOVA_MEMFROM_TIDE_TIMER = 53,
    TOVA_MEMFROM_TIDE_CURSOR = 54,
    TOVA_MEMFROM_TIDE_LISTCOMPO = 55,
    TOVA_MEMFROM_JS = 56,
    TOVA_MEMFROM_TJSSTRING = 57,
    TOVA_MEMFROM_TJSLISTCONTAINER = 58,
    TOVA_MEMFROM_REGEXP = 59,
    TOVA_MEMFROM_NSPLUGIN_BROWSER = 60,
    TOVA_MEMFROM_NSPLUGIN_PLUGIN = 61,
};
inline constexpr uint32_t TOVA_MEMFROM_COUNT = 62;
// The display name of a category id (a debugging host's dumps); an id outside
// the table is "[]".
const char* tova_memory_from_name(uint32_t id);

// ---- A build's own manager ----------------------------------------------------------
// The operations of a build whose manager differs from the master's: the
// operations below forward to it from the start that chose it to the next
// start. Handles cross as their 32-bit words.
struct TKernelMemoryManager {
    tova_bool (*fInitialize)(void* area, int32_t length);
    tova_bool (*fFinalize)();
    void* (*fSetMutex)(void* mutex);
    tova_bool (*fSetNewHandler)(tova_memory_new_handler proc, void* user);
    tova_bool (*fClearNewHandler)(tova_memory_new_handler proc, void* user);
    void* (*fAlloc)(int32_t size, tova_bool zero);
    void (*fFree)(void* address);
    void* (*fRealloc)(void* address, int32_t size);
    uint32_t (*fHandleAlloc)(int32_t size, tova_bool zero);
    void (*fHandleFree)(uint32_t handle);
    int32_t (*fHandleSize)(uint32_t handle);
    // delta 1 locks, -1 unlocks, 0 only answers the address.
    void* (*fHandleLock)(uint32_t handle, int32_t delta);
    tova_bool (*fHandleRealloc)(uint32_t handle, int32_t size);
    void (*fCompact)();
    void (*fDisableCompact)(tova_bool flag);
};

// The manager the next start runs: a build's own, or nil for the master's.
// A kernel names its build's (Kernel_Generation().fMemoryManager) before it
// starts the manager; nothing may allocate across the change.
void tova_std_memory_use_manager(const TKernelMemoryManager* manager);
// The manager the running start chose (nil: the master's).
const TKernelMemoryManager* tova_std_memory_manager();

// ---- Start and end -----------------------------------------------------------------
// Starts the manager on the host's area with the second line's category word
// (cleared, as the manager clears it at every start); false when the area
// cannot hold its own table and master-pointer blocks.
[[nodiscard]] tova_bool tova_std_memory_initialize(void* area, int32_t length);
tova_bool tova_std_memory_finalize();
void* tova_std_memory_set_mutex(void* mutex);
tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* user);
tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* user);

// ---- Blocks and handles ------------------------------------------------------------
[[nodiscard]] void* tova_std_memory_alloc(int32_t size);
[[nodiscard]] void* tova_std_memory_zeroalloc(int32_t size);
void tova_std_memory_free(void* address);
[[nodiscard]] void* tova_std_memory_realloc(void* address, int32_t size);
#define TOVA2_HANDLE_OPERATIONS(kind, Handle)                                  \
    [[nodiscard]] Handle tova_std_##kind##_alloc(int32_t size);                \
    [[nodiscard]] Handle tova_std_##kind##_zeroalloc(int32_t size);            \
    [[nodiscard]] Handle tova_std_##kind##_calloc(int32_t count, int32_t size); \
    void tova_std_##kind##_free(Handle handle);                                \
    int32_t tova_std_##kind##_size(Handle handle);                             \
    void* tova_std_##kind##_lock(Handle handle);                               \
    void tova_std_##kind##_unlock(Handle handle);                              \
    void* tova_std_##kind##_locate_d(Handle handle);                           \
    void tova_std_##kind##_unlocate_d(Handle handle);
TOVA2_HANDLE_OPERATIONS(handle, tova_handle)
TOVA2_HANDLE_OPERATIONS(vhandle, tova_vhandle)
#undef TOVA2_HANDLE_OPERATIONS
[[nodiscard]] tova_bool tova_std_vhandle_realloc(tova_vhandle handle, int32_t size);
void tova_std_memory_compact();
void tova_std_memory_disable_compact(tova_bool flag);

// ---- Memory procedures of the compression and image libraries ----------------------
// count x size zero-filled bytes as a fixed block; nil when either is negative,
// their product is below 1 or beyond a 32-bit size.
void* tova_std_memory_lib_alloc(void* opaque, int32_t count, int32_t size);
// A nil block is ignored.
void tova_std_memory_lib_free(void* opaque, void* block);
void tova_std_memory_lib_free_sized(void* context, void* block, int32_t size);

// ---- Handles -----------------------------------------------------------------------
// The handle stored at a byte offset of the handle's block (locked while read).
tova_handle tova_std_handle_peek_handle(tova_handle handle, int32_t offset);

// The category word recorded with a handle's block, read and replaced in
// place (a fragment keeps it in the header before its bytes, a run in the
// map entry of its first block).
uint32_t tova_std_handle_get_from(tova_handle handle);
void tova_std_handle_set_from(tova_handle handle, uint32_t word);

}  // namespace tova2
