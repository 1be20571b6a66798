// Memory nodes (see tova_memory_node.h).
#include "tova/libtova/coll/tova_memory_node.h"

#include "tova/libtova/clib/tova_clib.h"


namespace tova2 {

// Keeps a collection's bytes in pages reached through a growable table of handles. An offset
// splits into a page number and a place on that page, so 8200 is byte 8 of page 2. TMemNode_PageAt
// makes what is missing, while the lookups, copies and locates answer nil or do nothing for a page
// that does not exist. A successful locate takes one page lock, which an unlocate, a release or a
// lock move gives back, and fUsedPages follows each page made or freed.
TMemNodeFrom::TMemNodeFrom(const TMemNode* node) : fSaved(gTova_MemoryFromStack)
{
    // Moves the recorded word up one byte to leave room for the node's own category; the
    // arithmetic is unsigned, so the top byte simply drops off.
    gTova_MemoryFromStack = node->fFrom * 256u + TOVA_MEMFROM_TMEMNODE;
}

TMemNodeFrom::~TMemNodeFrom() { gTova_MemoryFromStack = fSaved; }

bool TMemNode_PixValid(tova_pix in_pix, const char* in_expression, const char* in_message, const char* in_file,
                       int in_line)
{
    if (in_pix != tova_pix_nil)
        return true;
    tovaDebugAssertFailPeer(in_expression, in_file, in_line, nullptr, in_message);
    return false;
}

tova_bool TMemNode_Init(TMemNode* self)
{
    void* table;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TMEMNODE);
        table = tova_std_memory_zeroalloc(2 * int32_t(sizeof(tova_handle)));
    }
    self->fHandles = static_cast<tova_handle*>(table);
    self->fHandleSize = table ? 2 : 0;
    self->fUsedPages = 0;
    // Read after the scope above has closed, so it records the caller's word and not the one set
    // for the table.
    self->fFrom = gTova_MemoryFromStack;
    return table ? tova_true : tova_false;
}

void TMemNode_Done(TMemNode* self)
{
    TMemNode_ReleasePages(self);
    if (self->fHandles)
        tova_std_memory_free(self->fHandles);
    self->fHandles = nullptr;
    self->fHandleSize = 0;
}

void TMemNode_ReleasePages(TMemNode* self)
{
    for (int32_t n = 0; n < self->fHandleSize; ++n) {
        if (self->fHandles[n]) {
            tova_std_handle_free(self->fHandles[n]);
            self->fHandles[n] = tova_handle_nil;
            --self->fUsedPages;
        }
    }
    TOVA_ASSERT(self->fUsedPages == 0);
}

tova_handle TMemNode_PageAt(TMemNode* self, int32_t in_offset)
{
    TOVA_ASSERT(in_offset >= 0);
    if (in_offset < 0)
        return tova_handle_nil;
    const int32_t n = in_offset >> 12;
    if (n < self->fHandleSize && self->fHandles[n])
        return self->fHandles[n];
    TMemNodeFrom from(self);
    if (n >= self->fHandleSize) {
        void* grown = tova_std_memory_realloc(self->fHandles, (n + 1) * int32_t(sizeof(tova_handle)));
        // fHandles is replaced only on success, so a failed growth leaves the table and its size
        // as they were.
        if (!grown)
            return tova_handle_nil;
        self->fHandles = static_cast<tova_handle*>(grown);
        // The grown part is set nil by hand: with 2 entries, offset 20480 needs page 5, so the
        // table grows to 6 and entries 2 to 5 are cleared.
        for (int32_t i = self->fHandleSize; i <= n; ++i)
            self->fHandles[i] = tova_handle_nil;
        self->fHandleSize = n + 1;
    }
    const tova_handle page = tova_std_handle_zeroalloc(TOVA_MEMNODE_PAGE_SIZE);
    if (!page)
        return tova_handle_nil;
    self->fHandles[n] = page;
    ++self->fUsedPages;
    return page;
}

int32_t TMemNode_DropPage(TMemNode* self, int32_t in_offset)
{
    TOVA_ASSERT(in_offset >= 0);
    const int32_t n = in_offset >> 12;
    TOVA_ASSERT(n < self->fHandleSize);
    if (in_offset < 0 || n >= self->fHandleSize)
        return self->fUsedPages;
    TOVA_ASSERT(self->fHandles[n]);
    if (!self->fHandles[n])
        return self->fUsedPages;
    tova_std_handle_free(self->fHandles[n]);
    self->fHandles[n] = tova_handle_nil;
    return --self->fUsedPages;
}

tova_handle TMemNode_PageOf(const TMemNode* self, int32_t in_offset)
{
    const int32_t n = in_offset >> 12;
    if (in_offset < 0 || n >= self->fHandleSize)
        return tova_handle_nil;
    return self->fHandles[n];
}

void* TMemNode_LocateWithPage(TMemNode* self, int32_t in_offset, tova_handle* out_page)
{
    const tova_handle page = TMemNode_PageOf(self, in_offset);
    uint8_t* base = page ? static_cast<uint8_t*>(tova_std_handle_lock(page)) : nullptr;
    // A failed lock also reports nil, so a later TMemNode_ReleaseLock has nothing to unlock.
    if (out_page)
        *out_page = base ? page : tova_handle_nil;
    return base ? base + (in_offset & 0xFFF) : nullptr;
}

void* TMemNode_LocateOffset(TMemNode* self, int32_t in_offset) { return TMemNode_LocateWithPage(self, in_offset, nullptr); }

void TMemNode_UnlocateOffset(TMemNode* self, int32_t in_offset)
{
    if (const tova_handle page = TMemNode_PageOf(self, in_offset))
        tova_std_handle_unlock(page);
}

void TMemNode_CopyOut(TMemNode* self, int32_t in_offset, void* out_bytes, int32_t in_count)
{
    if (void* bytes = TMemNode_LocateOffset(self, in_offset)) {
        tova_mem_copy(out_bytes, bytes, in_count);
        TMemNode_UnlocateOffset(self, in_offset);
    }
}

void TMemNode_CopyIn(TMemNode* self, int32_t in_offset, const void* in_bytes, int32_t in_count)
{
    if (void* bytes = TMemNode_LocateOffset(self, in_offset)) {
        tova_mem_copy(bytes, in_bytes, in_count);
        TMemNode_UnlocateOffset(self, in_offset);
    }
}

void TMemNode_ReleaseLock(tova_handle* io_page)
{
    if (*io_page)
        tova_std_handle_unlock(*io_page);
    *io_page = tova_handle_nil;
}

uint8_t* TMemNode_MoveLock(TMemNode* self, tova_handle* io_page, uint8_t* in_address, int32_t in_from, int32_t in_to)
{
    const tova_handle page = *io_page;
    // The old lock is dropped on both paths, so when the target page is missing the caller ends
    // with a null address and a nil page, holding nothing.
    if (page)
        tova_std_handle_unlock(page);
    // From 4100 to 4200 stays on page 1 and adds 100 to the address; from 4100 to 8192 goes to
    // page 2 and locates afresh.
    if (page && in_address && (in_from >> 12) == (in_to >> 12)) {
        tova_std_handle_lock(page);
        return in_address + (in_to - in_from);
    }
    return static_cast<uint8_t*>(TMemNode_LocateWithPage(self, in_to, io_page));
}

}  // namespace tova2
