// Memory tank: the kernel's own heap of fixed memory, handles and vhandles.
//
// Every kernel allocation comes from here. Unlocked handle and vhandle blocks
// may move at any allocating call; fixed memory never moves. Out of memory is
// a nil result and leaves the caller's data unchanged.
#pragma once

#include "tova/libtova/tova_base.h"

// ---- Sizes ---------------------------------------------------------------------------------
enum : int32_t {
    TOVA_MEMORY_BSIZE = 1024,                // every tank is a run of whole 1 KB blocks
    TOVA_MEMORY_MPTRS_PER_BLK = 254,         // free words of an empty master-pointer block
    TOVA_MEMORY_DEF_MPTRBLKS = 10,           // master-pointer blocks made with the main tank
    TOVA_TANK_MEMORY_MAX_NEW_HANDLERS = 32,
};
inline constexpr int32_t TOVA_MEMORY_MAIN_AREA_BYTES = 10551296;  // the core heap the glue hands over

struct TTank;  // one tank: the main tank or a sub-tank

// The memory mutex: the tank brackets every operation with these two peers.
// Re-entry by the holding thread is allowed; a nil mutex locks nothing.
TOVA_PEER void tovaMemoryMutexLockPeer(void* mutex);
TOVA_PEER int32_t tovaMemoryMutexUnlockPeer(void* mutex);

// ---- Allocation categories ---------------------------------------------------------
// An allocating module pushes its 8-bit category id around the allocation; a
// new block records the whole word (up to four nested ids, innermost low).
extern "C" uint32_t gTova_MemoryFrom;
inline void tova_memory_push_from(uint32_t id) { gTova_MemoryFrom = gTova_MemoryFrom * 256u + id; }
inline void tova_memory_pop_from() { gTova_MemoryFrom >>= 8; }

// The category ids (their display names are in tova_memory_debug.h).
enum : uint32_t {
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
    TOVA_MEMFROM_TLINEARARRAY = 11,
    TOVA_MEMFROM_TFASTVARBAG = 12,
    TOVA_MEMFROM_TVARBAG = 13,
    TOVA_MEMFROM_TTREE = 14,
    TOVA_MEMFROM_TSTRING = 15,
    TOVA_MEMFROM_TFIXEDSTRING = 16,
    TOVA_MEMFROM_TURLSTRING = 17,
    TOVA_MEMFROM_TCONTENT = 18,
    TOVA_MEMFROM_TCONTENTSPEC = 19,
    TOVA_MEMFROM_TCONTENTCORESPEC = 20,
    TOVA_MEMFROM_THTTPCHANNEL = 21,
    TOVA_MEMFROM_TFILEPCHANNEL = 22,
    TOVA_MEMFROM_TDATAPCHANNEL = 23,
    TOVA_MEMFROM_TCONTENTSPEC_FCONTENT = 24,
    TOVA_MEMFROM_TREGION = 25,
    TOVA_MEMFROM_TPIXELMAP = 26,
    TOVA_MEMFROM_THTTPSTREAM = 27,
    TOVA_MEMFROM_THTTPSTREAM_DNS_CACHE = 28,
    TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE = 29,
    TOVA_MEMFROM_HTTP_CACHE = 30,
    TOVA_MEMFROM_HTTP_RECEIVED_HEADER = 31,
    TOVA_MEMFROM_HTTP_COOKIES = 32,
    TOVA_MEMFROM_THTTPCREDENTIALTEMP = 33,
    TOVA_MEMFROM_SSL = 34,
    TOVA_MEMFROM_ASN_1 = 35,
    TOVA_MEMFROM_PKCS = 36,
    TOVA_MEMFROM_GIF = 37,
    TOVA_MEMFROM_PNG = 38,
    TOVA_MEMFROM_MNG = 39,
    TOVA_MEMFROM_JPEG = 40,
    TOVA_MEMFROM_BMP = 41,
    TOVA_MEMFROM_ICO = 42,
    TOVA_MEMFROM_TBROWSER = 43,
    TOVA_MEMFROM_TCSSDICT = 44,
    TOVA_MEMFROM_TDOMBIND = 45,
    TOVA_MEMFROM_TBROWSERHISTORY = 46,
    TOVA_MEMFROM_TPAGEDEPOT = 47,
    TOVA_MEMFROM_TDOCTREE = 48,
    TOVA_MEMFROM_TPAGELAYOUT = 49,
    TOVA_MEMFROM_TELEMENTSTYLE = 50,
    TOVA_MEMFROM_THTMLBOXTREE = 51,
    TOVA_MEMFROM_TPAGEEDITOR = 52,
    TOVA_MEMFROM_TIDE_WND = 53,
    TOVA_MEMFROM_TIDE_GRAPHICS = 54,
    TOVA_MEMFROM_TIDE_EVENT = 55,
    TOVA_MEMFROM_TIDE_TIMER = 56,
    TOVA_MEMFROM_TIDE_CURSOR = 57,
    TOVA_MEMFROM_TIDE_LISTCOMPO = 58,
    TOVA_MEMFROM_JS = 59,
    TOVA_MEMFROM_TJSSTRING = 60,
    TOVA_MEMFROM_TJSLISTCONTAINER = 61,
    TOVA_MEMFROM_REGEXP = 62,
    TOVA_MEMFROM_NSPLUGIN_BROWSER = 63,
    TOVA_MEMFROM_NSPLUGIN_PLUGIN = 64,
    TOVA_MEMFROM_DEBUG = 65,
};

// Pushes a category for the lifetime of a scope.
class TovaMemoryFromScope {
public:
    explicit TovaMemoryFromScope(uint32_t id) { tova_memory_push_from(id); }
    ~TovaMemoryFromScope() { tova_memory_pop_from(); }
    TovaMemoryFromScope(const TovaMemoryFromScope&) = delete;
    TovaMemoryFromScope& operator=(const TovaMemoryFromScope&) = delete;
};

// ---- Library start and end ----------------------------------------------------------
[[nodiscard]] tova_bool tova_lib_initialize(void* area, int32_t length);
void tova_lib_finalize();
// The entry points of the hosts that ready the library's tables before any
// browser is made and before the memory is started: the fixed-string table
// emptied and the character-set hooks installed (non-zero). Run once, while
// no fixed string lives. Tova_Finalize has nothing of its own to end.
tova_bool Tova_Initialize();
void Tova_Finalize();

// ---- Set-up ---------------------------------------------------------------------------
struct TTankInfo {
    int32_t fMaxTotalBytes;    // 0: no limit
    int32_t fMinSubTankBytes;
    int32_t fAllowSubTanks;
};
struct TTankPeerProcs {
    void* (*fAllocProc)(int32_t bytes);
    void* (*fReallocProc)(void* address, int32_t bytes);  // kept, not used by the tank
    void (*fFreeProc)(void* address);
};
using tova_memory_new_handler = tova_bool (*)(void* argument, int32_t requested);

[[nodiscard]] tova_bool tova_std_memory_initialize(void* area, int32_t length);
void tova_std_memory_finalize();
void tova_std_memory_set_mutex(void* mutex);
void tova_std_memory_set_peer_procs(const TTankPeerProcs* procs);
void tova_std_memory_set_tank_info(const TTankInfo* info);
void tova_std_memory_get_tank_info(TTankInfo* info);
tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* argument);
tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* argument);

// ---- Fixed memory ---------------------------------------------------------------------
[[nodiscard]] void* tova_std_memory_alloc(int32_t size);
[[nodiscard]] void* tova_std_memory_zeroalloc(int32_t size);
[[nodiscard]] void* tova_std_memory_alloc_keep(int32_t size, int32_t blocks);
void tova_std_memory_free(void* address);
[[nodiscard]] void* tova_std_memory_realloc(void* address, int32_t size);
// The `length` bytes with a zero byte after them in a new block (a text's own
// copy); nil without memory or for a negative length.
[[nodiscard]] char* tova_std_memory_copytext(const void* bytes, int32_t length);
// A copy of the NUL-terminated text with its NUL, in a block allocated under
// category `from` (free it with tova_std_memory_free); nil when memory runs out.
[[nodiscard]] char* tova_std_memory_copy_text(const char* text, uint32_t from);

// ---- Sub-tanks over caller memory -----------------------------------------------------
[[nodiscard]] TTank* tova_tank_attach(void* address, int32_t length);
tova_bool tova_tank_detach(TTank* tank);
TTank* tova_tank_next(TTank* tank);

// ---- Compaction control -------------------------------------------------------------
void tova_std_memory_disable_compact(tova_bool flag);
void tova_std_memory_compact();

// ---- Handles and vhandles (resizable handles) -------------------------------------
// A hold keeps the memory mutex entered over a run of locks and unlocks, so
// that the _held forms inside it need not enter it again; holds nest. Only
// the holding thread may use the _held forms, and it keeps the hold short:
// every other thread's tank call waits for its end.
void tova_std_memory_hold();
void tova_std_memory_unhold();

// The operations both kinds of block have, named tova_std_<kind>_<operation>.
#define TOVA_TANK_HANDLE_OPERATIONS(kind, Handle)                                \
    [[nodiscard]] Handle tova_std_##kind##_alloc(int32_t size);                  \
    [[nodiscard]] Handle tova_std_##kind##_zeroalloc(int32_t size);              \
    [[nodiscard]] Handle tova_std_##kind##_calloc(int32_t count, int32_t size);  \
    [[nodiscard]] Handle tova_std_##kind##_alloc_keep(int32_t size, int32_t blocks); \
    void tova_std_##kind##_free(Handle handle);                                  \
    int32_t tova_std_##kind##_size(Handle handle);                               \
    void* tova_std_##kind##_lock(Handle handle);                                 \
    void tova_std_##kind##_unlock(Handle handle);                                \
    void* tova_std_##kind##_lock_held(Handle handle);                            \
    void tova_std_##kind##_unlock_held(Handle handle);                           \
    void* tova_std_##kind##_locate_d(Handle handle);                             \
    void tova_std_##kind##_unlocate_d(Handle handle);                            \
    int32_t tova_std_##kind##_peek_int(Handle handle, int32_t offset);           \
    uint16_t tova_std_##kind##_peek_short(Handle handle, int32_t offset);

TOVA_TANK_HANDLE_OPERATIONS(handle, tova_handle)
// Reads a handle id, or a pointer-sized word, stored at a byte offset of the block.
tova_handle tova_std_handle_peek_handle(tova_handle handle, int32_t offset);
void* tova_std_handle_peek_pointer(tova_handle handle, int32_t offset);

TOVA_TANK_HANDLE_OPERATIONS(vhandle, tova_vhandle)
[[nodiscard]] tova_bool tova_std_vhandle_realloc(tova_vhandle handle, int32_t size);

// ---- Typed access ---------------------------------------------------------------------
// Locks a handle for the lifetime of a scope. Any allocating call while it is
// held cannot move the block; drop it before handing control back.
template <typename T, typename H>
class TovaLocked {
public:
    explicit TovaLocked(H handle) : fHandle(handle), fPtr(static_cast<T*>(lock(handle))) {}
    ~TovaLocked() { if (fHandle) unlock(fHandle); }
    TovaLocked(const TovaLocked&) = delete;
    TovaLocked& operator=(const TovaLocked&) = delete;
    T* get() const { return fPtr; }
    T* operator->() const { return fPtr; }
    T& operator[](size_t i) const { return fPtr[i]; }

private:
    static void* lock(tova_handle h) { return h ? tova_std_handle_lock(h) : nullptr; }
    static void* lock(tova_vhandle h) { return h ? tova_std_vhandle_lock(h) : nullptr; }
    static void unlock(tova_handle h) { tova_std_handle_unlock(h); }
    static void unlock(tova_vhandle h) { tova_std_vhandle_unlock(h); }
    H fHandle;
    T* fPtr;
};

// ---- Debug ------------------------------------------------------------------------------
// The notification procedure sees every event of the tank (tova_memory_event
// below), with the mutex held; arguments an event does not use are 0. The
// second argument is the handle or vhandle id for the handle events, and a
// block address for events 0, 1, 2 and 15, whose third argument then follows
// (event 15: old block, new block, and the moved block's handle id as `size`).
using tova_memory_notify_proc = void (*)(int32_t event, uintptr_t handle, void* block, intptr_t size,
                                         int32_t usable, uint32_t from, TTank* tank, TTank* tank2);
// Asked before every allocation attempt; non-zero makes the attempt fail.
using tova_memory_fail_proc = tova_bool (*)();
void tova_std_memory_debug_set_notify_proc(tova_memory_notify_proc proc);
void tova_std_memory_debug_set_fail_proc(tova_memory_fail_proc proc);
tova_bool tova_std_memory_alloc_should_fail();

// Events of the notification procedure.
enum tova_memory_event : int32_t {
    TOVA_MEMORY_EV_TANK_AREA = 0,
    TOVA_MEMORY_EV_MPTR_BLOCK_MADE = 1,
    TOVA_MEMORY_EV_MPTR_BLOCK_FREED = 2,
    TOVA_MEMORY_EV_ALLOC = 3,
    TOVA_MEMORY_EV_FREE = 4,
    TOVA_MEMORY_EV_REALLOC = 5,
    TOVA_MEMORY_EV_HANDLE_ALLOC = 6,
    TOVA_MEMORY_EV_HANDLE_FREE = 7,
    TOVA_MEMORY_EV_HANDLE_LOCK = 8,
    TOVA_MEMORY_EV_HANDLE_LOCATE = 9,
    TOVA_MEMORY_EV_VHANDLE_ALLOC = 10,
    TOVA_MEMORY_EV_VHANDLE_FREE = 11,
    TOVA_MEMORY_EV_VHANDLE_LOCK = 12,
    TOVA_MEMORY_EV_VHANDLE_LOCATE = 13,
    TOVA_MEMORY_EV_VHANDLE_REALLOC = 14,
    TOVA_MEMORY_EV_MOVED = 15,
    TOVA_MEMORY_EV_FINALIZE = 16,
    TOVA_MEMORY_EV_TANK_SETUP = 17,
    TOVA_MEMORY_EV_TANK_DESTROYED = 18,
    TOVA_MEMORY_EV_TANK_LINKED = 19,
    TOVA_MEMORY_EV_TANK_UNLINKED = 20,
};

// ---- Test switches ------------------------------------------------------------------------
// Compact every tank at the start of every allocating or resizing call, so that
// an address kept across such a call is caught at once. Survives initialize.
void tova_std_memory_debug_set_compact_every_alloc(tova_bool flag);
// Write the fill byte of the freeing operation over freed memory. On from the
// start in debug and sanitizer builds, off in release builds, where the bytes
// cost every release and nobody reads them. Survives initialize.
void tova_std_memory_debug_set_fill_freed(tova_bool flag);
tova_bool tova_std_memory_debug_fill_freed();

// What is in use across all tanks, for leak checks.
struct TTankUsage {
    int32_t fTanks;        // live tanks, the main tank included
    int32_t fRunBlocks;    // blocks of allocated runs (heap maps excluded)
    int32_t fFragments;    // fragments in use
    int32_t fHandles;      // master pointers in use (handles and vhandles)
    int32_t fLocated;      // gTova_MemoryLocateCount
};
void tova_std_memory_debug_usage(TTankUsage* out_usage);
