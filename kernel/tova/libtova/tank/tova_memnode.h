// Memory nodes: the 1 KB pages of a collection, addressed by pix.
//
// A node keeps a table of page handles in fixed memory; a pix names a byte of
// the node (page = pix >> 10, offset = pix & 0x3FF). Pages are relocatable:
// locate a page to reach it and unlock it before the next allocating call.
// Nodes take no lock of their own; one collection is used from one thread.
#pragma once

#include "tova/libtova/tank/tova_memory.h"

struct TMemNode {
    tova_handle* fHandles;  // fixed memory: one page handle per slot
    int32_t fHandleSize;    // slots in the table
    int32_t fUsedPages;     // slots holding a page
    uint32_t fFrom;         // category word when the node was initialised
    int32_t fSerial;
};

enum : int32_t {
    TOVA_MEMNODE_PAGE_BYTES = 1024,
};
inline constexpr tova_pix TOVA_PIX_PAGE(tova_pix pix) { return pix >> 10; }
inline constexpr tova_pix TOVA_PIX_OFFSET(tova_pix pix) { return pix & 0x3FF; }

// Node events: 0 initialised, 1 allocation (sent by collections), 3 all pages
// freed, 4 page located with its handle, 5 page located, 6 finalised; the
// collections send 4 and 5 with amount -1 when they unlock.
enum : int32_t {
    TOVA_MEMNODE_EV_INITIALIZED = 0,
    TOVA_MEMNODE_EV_ALLOC = 1,
    TOVA_MEMNODE_EV_PAGES_FREED = 3,
    TOVA_MEMNODE_EV_LOCATE_HANDLE = 4,
    TOVA_MEMNODE_EV_LOCATE = 5,
    TOVA_MEMNODE_EV_FINALIZED = 6,
};
using tova_memnode_notify_proc = void (*)(int32_t event, TMemNode* node, tova_pix pix, int32_t amount);

tova_bool TMemNode_Initialize(TMemNode* self);
void TMemNode_Finalize(TMemNode* self);
// The page handle for byte `in_offset` of the node, made (zero-filled) when missing; nil when out of memory.
tova_handle TMemNode_NewPage(TMemNode* self, int32_t in_offset);
void TMemNode_FreePage(TMemNode* self, int32_t in_offset);
void TMemNode_FreePages(TMemNode* self);
// Lock the page of `pix` and return the address of `pix`; the caller unlocks the
// page handle (stored in *out_handle when given) with tova_std_handle_unlock.
void* TMemNode_LocateHandle(TMemNode* self, tova_pix pix, tova_handle* out_handle);
void* TMemNode_Locate(TMemNode* self, tova_pix pix);
// The same as TMemNode_Locate without a node event.
void* TMemNode_LocateQuiet(TMemNode* self, tova_pix pix);
// The page handle of `pix`, nil when the page does not exist.
tova_handle TMemNode_PageHandle(const TMemNode* self, tova_pix pix);
void TMemNode_SetDebugNotifyProc(tova_memnode_notify_proc proc);
// Sends a node event (the collections report their allocations and unlocks
// here). In line: the collections send one for every item lock and unlock.
extern tova_memnode_notify_proc gTova_MemNodeNotifyProc;
inline void TMemNode_Notify(int32_t event, TMemNode* node, tova_pix pix, int32_t amount)
{
    if (gTova_MemNodeNotifyProc)
        gTova_MemNodeNotifyProc(event, node, pix, amount);
}
