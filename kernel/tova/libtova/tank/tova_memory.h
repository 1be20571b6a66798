// Memory tank: the kernel's own heap of fixed memory, handles and vhandles.
//
// Every kernel allocation comes from here. Unlocked handle and vhandle blocks
// may move at any allocating call; fixed memory never moves. Out of memory is
// a nil result and leaves the caller's data unchanged.
#pragma once

#include "tova/libtova/tova_base.h"

// ---- Allocation categories ---------------------------------------------------------
// An allocating module pushes its 8-bit category id around the allocation; a
// new block records the whole word (up to four nested ids, innermost low).
extern "C" uint32_t gTova_MemoryFrom;
inline void tova_memory_push_from(uint32_t id) { gTova_MemoryFrom = gTova_MemoryFrom * 256u + id; }
inline void tova_memory_pop_from() { gTova_MemoryFrom >>= 8; }

// Pushes a category for the lifetime of a scope.
class TovaMemoryFromScope {
public:
    explicit TovaMemoryFromScope(uint32_t id) { tova_memory_push_from(id); }
    ~TovaMemoryFromScope() { tova_memory_pop_from(); }
    TovaMemoryFromScope(const TovaMemoryFromScope&) = delete;
    TovaMemoryFromScope& operator=(const TovaMemoryFromScope&) = delete;
};

// ---- Library start and end ----------------------------------------------------------
tova_bool tova_lib_initialize(void* area, int32_t length);
void tova_lib_finalize();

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

tova_bool tova_std_memory_initialize(void* area, int32_t length);
void tova_std_memory_finalize();
void tova_std_memory_set_mutex(void* mutex);
void tova_std_memory_set_peer_procs(const TTankPeerProcs* procs);
void tova_std_memory_set_tank_info(const TTankInfo* info);
void tova_std_memory_get_tank_info(TTankInfo* info);
tova_bool tova_std_memory_set_new_handler(tova_memory_new_handler proc, void* argument);
tova_bool tova_std_memory_clear_new_handler(tova_memory_new_handler proc, void* argument);

// ---- Fixed memory ---------------------------------------------------------------------
void* tova_std_memory_alloc(int32_t size);
void* tova_std_memory_zeroalloc(int32_t size);
void* tova_std_memory_alloc_keep(int32_t size, int32_t blocks);
void tova_std_memory_free(void* address);
void* tova_std_memory_realloc(void* address, int32_t size);

// ---- Compaction control -------------------------------------------------------------
void tova_std_memory_disable_compact(tova_bool flag);
void tova_std_memory_compact();

// ---- Handles --------------------------------------------------------------------------
tova_handle tova_std_handle_alloc(int32_t size);
tova_handle tova_std_handle_zeroalloc(int32_t size);
tova_handle tova_std_handle_calloc(int32_t count, int32_t size);
tova_handle tova_std_handle_alloc_keep(int32_t size, int32_t blocks);
void tova_std_handle_free(tova_handle handle);
int32_t tova_std_handle_size(tova_handle handle);
void* tova_std_handle_lock(tova_handle handle);
void tova_std_handle_unlock(tova_handle handle);
void* tova_std_handle_locate_d(tova_handle handle);
void tova_std_handle_unlocate_d(tova_handle handle);
int32_t tova_std_handle_peek_int(tova_handle handle, int32_t offset);
uint16_t tova_std_handle_peek_short(tova_handle handle, int32_t offset);

// ---- Vhandles (resizable handles) -----------------------------------------------------
tova_vhandle tova_std_vhandle_alloc(int32_t size);
tova_vhandle tova_std_vhandle_zeroalloc(int32_t size);
tova_vhandle tova_std_vhandle_calloc(int32_t count, int32_t size);
tova_vhandle tova_std_vhandle_alloc_keep(int32_t size, int32_t blocks);
void tova_std_vhandle_free(tova_vhandle handle);
int32_t tova_std_vhandle_size(tova_vhandle handle);
tova_bool tova_std_vhandle_realloc(tova_vhandle handle, int32_t size);
void* tova_std_vhandle_lock(tova_vhandle handle);
void tova_std_vhandle_unlock(tova_vhandle handle);
void* tova_std_vhandle_locate_d(tova_vhandle handle);
void tova_std_vhandle_unlocate_d(tova_vhandle handle);
int32_t tova_std_vhandle_peek_int(tova_vhandle handle, int32_t offset);
uint16_t tova_std_vhandle_peek_short(tova_vhandle handle, int32_t offset);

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
using tova_memory_notify_proc = void (*)(int32_t event, void* handle, void* block, int32_t size, int32_t usable,
                                         uint32_t from);
using tova_memory_fail_proc = tova_bool (*)(int32_t size);
void tova_std_memory_debug_set_notify_proc(tova_memory_notify_proc proc);
void tova_std_memory_debug_set_fail_proc(tova_memory_fail_proc proc);
tova_bool tova_std_memory_alloc_should_fail();
