// Bags (see tova_coll_bag.h).
#include "tova/libtova/coll/tova_coll_bag.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// Works out the page layout before making the node. A 10-byte item behind an 8-byte header takes a
// holder of 8 + 12 = 20 bytes, and 4088 / 20 gives 204 holders a page. A holder larger than the
// page room gives 0 and is refused below.
tova_bool TBag_InitializeX(TBag* self, int32_t in_header_size, int32_t in_itemsize)
{
    const int32_t header = (in_header_size + 3) & ~3;
    const int32_t holder = header + ((in_itemsize + 3) & ~3);
    self->fHeaderSize = int16_t(header);
    self->fItemSize = int16_t(in_itemsize);
    self->fHolderSize = int16_t(holder);
    self->fHoldersPerPage = int16_t(holder > 0 ? TOVA_BAG_PAGE_ROOM / holder : 0);
    self->fItems = 0;
    self->fSearchOffset = 0;
    TOVA_ASSERT(in_itemsize > 0);
    TOVA_ASSERT_MSG(self->fHoldersPerPage > 0, "TBag_InitializeX(): Item size is too big.");
    // A holder that does not fit would be written past its page.
    if (in_itemsize <= 0 || self->fHoldersPerPage <= 0) {
        self->fNode = TMemNode{};
        return tova_false;
    }
    return TMemNode_Init(&self->fNode);
}

tova_bool TBag_Init(TBag* self, int32_t in_item_size)
{
    // The scope object lives until the return, so it still stands while the node is made.
    TovaMemoryFromScope from(TOVA_MEMFROM_TBAG);
    return TBag_InitializeX(self, 0, in_item_size);
}

// Searches page by page from fSearchOffset, taking the never-used tail first, then the holder
// freed last. A page that does not exist, past the end or dropped earlier, is made on the spot,
// which ends the search. When that fails, no count has changed.
tova_pix TBag_AllocHolder(TBag* self, void** out_holder)
{
    int32_t offset = self->fSearchOffset;
    TBagPage* page;
    int32_t in_page;
    for (;;) {
        if (!TMemNode_PageOf(&self->fNode, offset)) {
            if (!TMemNode_PageAt(&self->fNode, offset))
                return tova_pix_nil;
            page = static_cast<TBagPage*>(TMemNode_LocateOffset(&self->fNode, offset));
            // The first holder of a new page is handed out at once, so the tail begins at the
            // second: 28 for 20-byte holders.
            page->fNeverUsed = int16_t(self->fHolderSize + int32_t(sizeof(TBagPage)));
            page->fFreed = 0;
            page->fFree = self->fHoldersPerPage;
            in_page = int32_t(sizeof(TBagPage));
            break;
        }
        page = static_cast<TBagPage*>(TMemNode_LocateOffset(&self->fNode, offset));
        const int32_t b = page->fNeverUsed;
        if (b > 0) {
            page->fNeverUsed = int16_t(b + self->fHolderSize);
            // With 20-byte holders the last one starts at 4068 and leaves the mark at 4088. The
            // next call finds 4088 + 20 past 4096, closes the tail with 0 and turns to the freed
            // holders.
            if (b + self->fHolderSize <= TOVA_MEMNODE_PAGE_SIZE) {
                in_page = b;
                break;
            }
            page->fNeverUsed = 0;
        }
        if (page->fFreed) {
            in_page = page->fFreed;
            uint32_t before;
            // The first 4 bytes of a freed holder give the in-page offset of the one freed before
            // it, which becomes the new head of the page's list.
            tova_mem_copy(&before, reinterpret_cast<uint8_t*>(page) + in_page, 4);
            page->fFreed = int16_t(before);
            break;
        }
        TMemNode_UnlocateOffset(&self->fNode, offset);
        offset += TOVA_MEMNODE_PAGE_SIZE;
    }
    // Every page before this one is full, so the next search may skip them. TBag_FreeHolder moves
    // the mark back when that stops being true.
    self->fSearchOffset = offset;
    ++self->fItems;
    --page->fFree;
    if (out_holder)
        *out_holder = reinterpret_cast<uint8_t*>(page) + in_page;
    // The in-page part is at least 8, so a handle is never 0, even on the node's first page.
    const int32_t off = offset + in_page;
    if (off >= 0xffffff)
        tovaDebugAssertFailPeer("((tova_int)(off) < 0xffffff)", __FILE__, __LINE__, nullptr,
                                "Memnode is too big, turn off TOVA_CONFIG_MEMNODE_DEBUG_ID");
    return tova_pix(off);
}

void TBag_FreeHolder(TBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_FreeHolder(): pix unmatch.") return;
    const int32_t offset = int32_t(in_pix);
    const tova_handle h = TMemNode_PageOf(&self->fNode, offset);
    TOVA_ASSERT_MSG(h, "TBag_FreeHolder(): Try to free the item that does not exist.");
    if (!h)
        return;
    --self->fItems;
    TOVA_ASSERT(self->fItems >= 0);
    const int32_t page_offset = offset & ~0xFFF;
    auto* page = static_cast<TBagPage*>(TMemNode_LocateOffset(&self->fNode, page_offset));
    const uint32_t before = uint32_t(uint16_t(page->fFreed));
    // The link overwrites the start of the holder, so its contents are lost here. It always fits,
    // as the smallest holder is 4 bytes.
    tova_mem_copy(reinterpret_cast<uint8_t*>(page) + (offset & 0xFFF), &before, 4);
    page->fFreed = int16_t(offset & 0xFFF);
    ++page->fFree;
    const bool empty = page->fFree == self->fHoldersPerPage;
    TMemNode_UnlocateOffset(&self->fNode, page_offset);
    // The page is unlocked before it is dropped. Searching again from 0 lets the gap be filled
    // before the node grows.
    if (empty) {
        TMemNode_DropPage(&self->fNode, page_offset);
        self->fSearchOffset = 0;
    } else if (offset < self->fSearchOffset) {
        self->fSearchOffset = page_offset;
    }
}

tova_pix TBag_AddItem(TBag* self)
{
    const tova_pix pix = TBag_AllocHolder(self, nullptr);
    if (pix)
        TBag_Unlocate(self, pix);
    return pix;
}

// Answers the start of the holder, header included, while TBag_LockItem answers the item behind
// the header.
void* TBag_Locate(TBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_Locate(): Invalid pix.") return nullptr;
    return TMemNode_LocateOffset(&self->fNode, int32_t(in_pix));
}

void TBag_Unlocate(TBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_Unlocate(): Invalid pix.") return;
    TMemNode_UnlocateOffset(&self->fNode, int32_t(in_pix));
}

void* TBag_LockItem(TBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_LockItem(): Invalid pix.") return nullptr;
    auto* holder = static_cast<uint8_t*>(TMemNode_LocateWithPage(&self->fNode, int32_t(in_pix), nullptr));
    return holder ? holder + self->fHeaderSize : nullptr;
}

void TBag_UnlockItem(TBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_UnlockItem(): Invalid pix.") return;
    TMemNode_UnlocateOffset(&self->fNode, int32_t(in_pix));
}

// Copies the exact item size, not the rounded one, so a caller's buffer needs no padding.
void TBag_GetSpec(TBag* self, tova_pix in_pix, void* out_item)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_GetSpec(): Invalid pix.") return;
    TMemNode_CopyOut(&self->fNode, int32_t(in_pix) + self->fHeaderSize, out_item, self->fItemSize);
}

void TBag_SetSpec(TBag* self, tova_pix in_pix, const void* in_item)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_SetSpec(): Invalid pix.") return;
    TMemNode_CopyIn(&self->fNode, int32_t(in_pix) + self->fHeaderSize, in_item, self->fItemSize);
}

uint32_t TBag_GetOpaque(TBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_GetOpaque(): Invalid pix.") return 0;
    uint32_t value = 0;
    TMemNode_CopyOut(&self->fNode, int32_t(in_pix) + self->fHeaderSize, &value, 4);
    return value;
}

void TBag_SetOpaque(TBag* self, tova_pix in_pix, uint32_t in_value)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TBag_SetOpaque(): Invalid pix.") return;
    TMemNode_CopyIn(&self->fNode, int32_t(in_pix) + self->fHeaderSize, &in_value, 4);
}

// Gives up all pages without visiting the items, so every handle given out before is void. The
// layout sizes stay.
void TBag_Reset(TBag* self)
{
    TMemNode_ReleasePages(&self->fNode);
    self->fItems = 0;
    self->fSearchOffset = 0;
}

}  // namespace tova2
