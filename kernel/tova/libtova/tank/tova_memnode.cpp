// Memory nodes: page tables of relocatable 1 KB pages for the collections.
#include "tova/libtova/tank/tova_memnode.h"

#include <cstring>

// Keeps a growable table of page handles for each node and turns a pix into an address by locking
// the page it falls in. TMemNode_NewPage makes slots and pages on demand, and the free calls hand
// pages back while keeping fUsedPages in step with the filled slots. The locate calls share one
// helper and differ in the event they send and whether they hand out the page handle. The notify
// hook and the serial counter are shared by all nodes.
tova_memnode_notify_proc gTova_MemNodeNotifyProc = nullptr;

namespace {

int32_t gTova_MemNodeSerial = 0;

// Both node allocations record the node's own category under "[TMemNode]".
class NodeFromScope {
public:
    explicit NodeFromScope(const TMemNode* node) : fSaved(gTova_MemoryFrom)
    {
        gTova_MemoryFrom = node->fFrom * 256u + TOVA_MEMFROM_TMEMNODE;
    }
    ~NodeFromScope() { gTova_MemoryFrom = fSaved; }
    NodeFromScope(const NodeFromScope&) = delete;
    NodeFromScope& operator=(const NodeFromScope&) = delete;

private:
    uint32_t fSaved;
};

void* LocatePage(TMemNode* self, tova_pix pix, tova_handle* out_handle)
{
    int32_t n = int32_t(TOVA_PIX_PAGE(pix));
    // Pix 2500 needs slot 2 (offset 452), so a two-slot table fails here and *out_handle stays
    // unwritten.
    bool present = self->fHandles && n < self->fHandleSize && self->fHandles[n];
    TOVA_ASSERT_MSG(present, "locate of a pix whose page does not exist");
    if (!present)
        return nullptr;
    tova_handle page = self->fHandles[n];
    uint8_t* address = static_cast<uint8_t*>(tova_std_handle_lock(page));
    if (out_handle)
        *out_handle = page;
    return address ? address + TOVA_PIX_OFFSET(pix) : nullptr;
}

}  // namespace


tova_bool TMemNode_Initialize(TMemNode* self)
{
    tova_memory_push_from(TOVA_MEMFROM_TMEMNODE);
    // Zeroed because a nil slot means "no page"; two slots cover the node's first 2048 bytes.
    self->fHandles = static_cast<tova_handle*>(tova_std_memory_zeroalloc(2 * int32_t(sizeof(tova_handle))));
    tova_memory_pop_from();
    if (!self->fHandles)
        return tova_false;
    self->fHandleSize = 2;
    self->fUsedPages = 0;
    // Read after the pop, so the node records its creator's category and not the one pushed for
    // the table.
    self->fFrom = gTova_MemoryFrom;
    self->fSerial = gTova_MemNodeSerial++;
    TMemNode_Notify(TOVA_MEMNODE_EV_INITIALIZED, self, 0, 0);
    return tova_true;
}

void TMemNode_Finalize(TMemNode* self)
{
    // Pages go first: the table holds the node's record of their handles.
    TMemNode_FreePages(self);
    if (self->fHandles) {
        TOVA_ASSERT(self->fUsedPages == 0);
        tova_std_memory_free(self->fHandles);
        self->fHandles = nullptr;
    }
    TMemNode_Notify(TOVA_MEMNODE_EV_FINALIZED, self, 0, 0);
}

tova_handle TMemNode_NewPage(TMemNode* self, int32_t in_offset)
{
    TOVA_ASSERT(in_offset >= 0);
    if (in_offset < 0)
        return tova_handle_nil;
    const int32_t n = in_offset / TOVA_MEMNODE_PAGE_BYTES;
    // The destructor restores the category on every return below, including the out-of-memory
    // ones.
    NodeFromScope from(self);
    if (n >= self->fHandleSize || !self->fHandles) {
        // The table may be gone (its last page was freed): it grows from nothing then.
        const int32_t oldSize = self->fHandles ? self->fHandleSize : 0;
        void* grown = tova_std_memory_realloc(self->fHandles, (n + 1) * int32_t(sizeof(tova_handle)));
        // A failed realloc leaves the old block in place, so fHandles still points to a valid
        // table.
        if (!grown)
            return tova_handle_nil;
        self->fHandles = static_cast<tova_handle*>(grown);
        // Realloc does not clear added slots, and stale bits would pass for pages. Offset 2500
        // grows two slots to three and clears only slot 2.
        memset(static_cast<void*>(self->fHandles + oldSize), 0, size_t(n + 1 - oldSize) * sizeof(tova_handle));
        self->fHandleSize = n + 1;
    }
    if (!self->fHandles[n]) {
        tova_handle page = tova_std_handle_zeroalloc(TOVA_MEMNODE_PAGE_BYTES);
        if (!page)
            return tova_handle_nil;
        self->fHandles[n] = page;
        self->fUsedPages++;
    }
    return self->fHandles[n];
}

void TMemNode_FreePage(TMemNode* self, int32_t in_offset)
{
    const int32_t n = in_offset / TOVA_MEMNODE_PAGE_BYTES;
    TOVA_ASSERT(n < self->fHandleSize);
    // The offset's own sign is tested because -5 / 1024 truncates to 0, a valid slot.
    if (in_offset < 0 || n >= self->fHandleSize || !self->fHandles)
        return;
    TOVA_ASSERT(self->fHandles[n]);
    if (!self->fHandles[n])
        return;
    tova_std_handle_free(self->fHandles[n]);
    self->fHandles[n] = tova_handle_nil;
    self->fUsedPages--;
    if (self->fUsedPages == 0) {
        tova_std_memory_free(self->fHandles);
        self->fHandles = nullptr;
        self->fHandleSize = 0;
    }
}

// Unlike TMemNode_FreePage, this keeps the emptied table, so later pages can reuse its slots.
void TMemNode_FreePages(TMemNode* self)
{
    if (self->fHandles) {
        for (int32_t i = 0; i < self->fHandleSize; ++i) {
            if (self->fHandles[i]) {
                tova_std_handle_free(self->fHandles[i]);
                self->fHandles[i] = tova_handle_nil;
                self->fUsedPages--;
            }
        }
    }
    TOVA_ASSERT(self->fUsedPages == 0);
    TMemNode_Notify(TOVA_MEMNODE_EV_PAGES_FREED, self, 0, 0);
}

void* TMemNode_LocateHandle(TMemNode* self, tova_pix pix, tova_handle* out_handle)
{
    void* address = LocatePage(self, pix, out_handle);
    // Sent even when the address is null.
    TMemNode_Notify(TOVA_MEMNODE_EV_LOCATE_HANDLE, self, pix, 1);
    return address;
}

void* TMemNode_Locate(TMemNode* self, tova_pix pix)
{
    void* address = LocatePage(self, pix, nullptr);
    TMemNode_Notify(TOVA_MEMNODE_EV_LOCATE, self, pix, 1);
    return address;
}

void* TMemNode_LocateQuiet(TMemNode* self, tova_pix pix) { return LocatePage(self, pix, nullptr); }

// Takes no lock, sends no event and does not assert on a missing page.
tova_handle TMemNode_PageHandle(const TMemNode* self, tova_pix pix)
{
    int32_t n = int32_t(TOVA_PIX_PAGE(pix));
    return self->fHandles && n < self->fHandleSize ? self->fHandles[n] : tova_handle_nil;
}

// Null turns node events off.
void TMemNode_SetDebugNotifyProc(tova_memnode_notify_proc proc) { gTova_MemNodeNotifyProc = proc; }
