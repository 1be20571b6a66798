// Variable bags (see tova_coll_vbag.h).
#include "tova/libtova/coll/tova_coll_vbag.h"

namespace tova2 {

namespace {

constexpr int16_t NEXT_FREE_NONE = TOVA_VARBAG_NEXT_FREE_NONE;

// What a packed pix can carry.
#define TOVA_VARBAG_VALID_PIX_OFFS(off) ((((off) & 3) == 0) && (off) >= 0 && (off) < 16777216)
#define TOVA_VARBAG_VALID_PIX_SIZE(sz) ((((sz) & 3) == 0) && (sz) >= 0 && (sz) <= TOVA_VARBAG_MAX_HOLDER)

TVarBagFreeHolder* BlockAt(TVarBagPage* page, int32_t in_page_offset)
{
    return reinterpret_cast<TVarBagFreeHolder*>(reinterpret_cast<uint8_t*>(page) + in_page_offset);
}

void CheckPage(const TVarBagPage* page)
{
    TOVA_ASSERT((page->fFree == 0 && page->fFirstFree == NEXT_FREE_NONE) ||
                (page->fFree > 0 && page->fFirstFree != NEXT_FREE_NONE));
}

// A link that may be followed: inside the page, past its header.
bool LinkInPage(int32_t in_link)
{
    return in_link >= int32_t(sizeof(TVarBagPage)) && in_link <= TOVA_VARBAG_MAX_HOLDER;
}

// The link that names the first free block of at least `need` bytes, or nil.
int16_t* FirstFit(TVarBagPage* page, int32_t need)
{
    int16_t* pOffset = &page->fFirstFree;
    while (*pOffset != NEXT_FREE_NONE) {
        TOVA_ASSERT(*pOffset < NEXT_FREE_NONE);
        // A broken chain is not followed outside the page.
        if (!LinkInPage(*pOffset))
            return nullptr;
        TVarBagFreeHolder* block = BlockAt(page, *pOffset);
        if (block->fHolderSize >= need)
            return pOffset;
        pOffset = &block->fNext;
    }
    return nullptr;
}

}  // namespace

tova_bool TVarBag_InitWithHeader(TVarBag* self, int32_t in_header_size)
{
    self->fItems = 0;
    self->fStartPage = 0;
    self->fHeaderSize = int16_t((in_header_size + 3) & ~3);
    self->fLastPage = 0;
    self->fBytes = 0;
    return TMemNode_Init(&self->fNode);
}

tova_bool TVarBag_Init(TVarBag* self)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TVARBAG);
    return TVarBag_InitWithHeader(self, 0);
}

tova_pix TVarBag_AllocHolder(TVarBag* self, int32_t in_item_size, void** out_holder)
{
    int32_t minimal_sz = ((in_item_size + 3) & ~3) + self->fHeaderSize;
    if (minimal_sz <= 4)
        minimal_sz = 4;
    if (minimal_sz > TOVA_VARBAG_MAX_HOLDER) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr,
                                "TVarBag_AllocHolder(): Item size is too big.");
        return tova_pix_nil;
    }
    TOVA_ASSERT(in_item_size > 0);
    TOVA_ASSERT(TOVA_VARBAG_VALID_PIX_SIZE(minimal_sz));
    const int32_t need = minimal_sz;

    int32_t page_off = 0;
    TVarBagPage* found = nullptr;
    int16_t* pOffset = nullptr;
    if (self->fItems > 0) {
        const int32_t off = self->fStartPage * TOVA_MEMNODE_PAGE_SIZE;
        TOVA_ASSERT(off <= self->fLastPage);
        int32_t hole = -1;
        auto examine = [&](int32_t candidate) {
            if (!TMemNode_PageOf(&self->fNode, candidate)) {
                if (hole < 0)
                    hole = candidate;
                return false;
            }
            auto* page = static_cast<TVarBagPage*>(TMemNode_LocateOffset(&self->fNode, candidate));
            TOVA_ASSERT(page->fFree >= 0);
            if (page->fFree > 0) {
                TOVA_ASSERT(page->fFirstFree != NEXT_FREE_NONE);
                if (int16_t* fit = FirstFit(page, need)) {
                    page_off = candidate;
                    found = page;
                    pOffset = fit;
                    return true;
                }
            }
            TMemNode_UnlocateOffset(&self->fNode, candidate);
            return false;
        };
        // The start page first, then every page from the bottom.
        if (!examine(off)) {
            for (int32_t at = 0; at <= self->fLastPage; at += TOVA_MEMNODE_PAGE_SIZE)
                if (at != off && examine(at))
                    break;
        }
        if (!found)
            page_off = hole >= 0 ? hole : self->fLastPage + TOVA_MEMNODE_PAGE_SIZE;
    }
    TVarBagPage* page = found;
    if (!page) {
        if (!TMemNode_PageAt(&self->fNode, page_off))
            return tova_pix_nil;
        page = static_cast<TVarBagPage*>(TMemNode_LocateOffset(&self->fNode, page_off));
        page->fFree = 1;
        page->fFirstFree = int16_t(sizeof(TVarBagPage));
        TVarBagFreeHolder* holder = BlockAt(page, page->fFirstFree);
        holder->fHolderSize = int16_t(TOVA_VARBAG_MAX_HOLDER);
        holder->fNext = NEXT_FREE_NONE;
        if (page_off > self->fLastPage)
            self->fLastPage = page_off;
        TOVA_ASSERT(holder->fHolderSize >= self->fHeaderSize + int32_t(sizeof(TVarBagFreeHolder)));
        pOffset = &page->fFirstFree;
    }

    // Take the holder from the block *pOffset names.
    const int32_t in_page_off = *pOffset;
    TVarBagFreeHolder* block = BlockAt(page, in_page_off);
    const int32_t s = block->fHolderSize;
    const int32_t keep = self->fHeaderSize > 4 ? self->fHeaderSize : 4;
    int32_t holder_off;
    int32_t holder_size;
    if (s - need > keep) {
        holder_off = in_page_off + s - need;
        holder_size = need;
        block->fHolderSize = int16_t(s - need);
        BlockAt(page, holder_off)->fHolderSize = int16_t(need);
    } else {
        TOVA_ASSERT(page->fFree > 0);
        TOVA_ASSERT(page->fFirstFree != NEXT_FREE_NONE);
        --page->fFree;
        *pOffset = block->fNext;
        holder_off = in_page_off;
        holder_size = s;
    }
    ++self->fItems;
    self->fStartPage = int16_t(page_off >> 12);
    self->fBytes += holder_size;
    const int32_t off = page_off + holder_off;
    TOVA_ASSERT(TOVA_VARBAG_VALID_PIX_OFFS(off));
    TOVA_ASSERT(TOVA_VARBAG_VALID_PIX_SIZE(holder_size));
    CheckPage(page);
    if (out_holder)
        *out_holder = reinterpret_cast<uint8_t*>(page) + holder_off;
    return TOVA_PACKED_PIX(off, holder_size);
}

void TVarBag_FreeHolder(TVarBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_FreeHolder(): Invalid pix.") return;
    const int32_t node_off = TOVA_PACKED_PIX_OFFSET(in_pix);
    const int32_t holder_size = TOVA_PACKED_PIX_SIZE(in_pix);
    const int32_t holder_off = node_off & 0xFFF;
    const int32_t page_off = node_off & ~0xFFF;
    if (!TMemNode_PageOf(&self->fNode, page_off)) {
        tovaDebugAssertFailPeer("(tova_bool)h", __FILE__, __LINE__, nullptr,
                                "TVarBag_FreeHolder(): Try to free the item that does not exist.");
        return;
    }
    --self->fItems;
    TOVA_ASSERT(self->fItems >= 0);
    auto* page = static_cast<TVarBagPage*>(TMemNode_LocateOffset(&self->fNode, page_off));
    CheckPage(page);
    self->fBytes -= holder_size;
    TOVA_ASSERT(0 < holder_off);

    // The free block before the holder (if any) and the link naming the one after.
    int32_t prev_off = 0;
    int16_t* prev_next_ptr = &page->fFirstFree;
    while (*prev_next_ptr != NEXT_FREE_NONE && *prev_next_ptr < holder_off && LinkInPage(*prev_next_ptr)) {
        prev_off = *prev_next_ptr;
        prev_next_ptr = &BlockAt(page, prev_off)->fNext;
    }
    const int32_t next_off = *prev_next_ptr;
    const bool joins_next = holder_off + holder_size == next_off;
    if (prev_off && prev_off + BlockAt(page, prev_off)->fHolderSize == holder_off) {
        TVarBagFreeHolder* prev = BlockAt(page, prev_off);
        if (joins_next) {
            TVarBagFreeHolder* next = BlockAt(page, next_off);
            prev->fHolderSize = int16_t(prev->fHolderSize + holder_size + next->fHolderSize);
            prev->fNext = next->fNext;
            --page->fFree;
        } else {
            TOVA_ASSERT(holder_off + holder_size < *prev_next_ptr);
            prev->fHolderSize = int16_t(prev->fHolderSize + holder_size);
        }
    } else {
        if (prev_off) {
            const int32_t prev_size = BlockAt(page, prev_off)->fHolderSize;
            TOVA_ASSERT(prev_off + prev_size < holder_off);
        }
        TVarBagFreeHolder* holder = BlockAt(page, holder_off);
        if (joins_next) {
            TVarBagFreeHolder* next = BlockAt(page, next_off);
            holder->fHolderSize = int16_t(holder_size + next->fHolderSize);
            holder->fNext = next->fNext;
        } else {
            TOVA_ASSERT(holder_off + holder_size < *prev_next_ptr);
            holder->fHolderSize = int16_t(holder_size);
            holder->fNext = int16_t(next_off);
            ++page->fFree;
        }
        *prev_next_ptr = int16_t(holder_off);
    }
    CheckPage(page);
    TOVA_ASSERT(page->fFirstFree != NEXT_FREE_NONE);
    const bool empty = BlockAt(page, page->fFirstFree)->fHolderSize == TOVA_VARBAG_MAX_HOLDER;
    if (empty)
        TOVA_ASSERT(page->fFree == 1);
    TMemNode_UnlocateOffset(&self->fNode, page_off);
    if (empty) {
        TMemNode_DropPage(&self->fNode, page_off);
        self->fStartPage = 0;
    } else if (self->fStartPage > (page_off >> 12)) {
        self->fStartPage = int16_t(page_off >> 12);
    }
}

tova_pix TVarBag_AddItem(TVarBag* self, int32_t in_item_size)
{
    const tova_pix pix = TVarBag_AllocHolder(self, in_item_size, nullptr);
    if (pix)
        TVarBag_Unlocate(self, pix);
    return pix;
}

void TVarBag_RemoveItem(TVarBag* self, tova_pix in_pix) { TVarBag_FreeHolder(self, in_pix); }

void* TVarBag_Locate(TVarBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_Locate(): Invalid pix.") return nullptr;
    return TMemNode_LocateOffset(&self->fNode, TOVA_PACKED_PIX_OFFSET(in_pix));
}

void TVarBag_Unlocate(TVarBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_Unlocate(): Invalid pix.") return;
    TMemNode_UnlocateOffset(&self->fNode, TOVA_PACKED_PIX_OFFSET(in_pix));
}

void* TVarBag_LockItem(TVarBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_LockItem(): Invalid pix.") return nullptr;
    auto* holder = static_cast<uint8_t*>(TMemNode_LocateWithPage(&self->fNode, TOVA_PACKED_PIX_OFFSET(in_pix), nullptr));
    return holder ? holder + self->fHeaderSize : nullptr;
}

void TVarBag_UnlockItem(TVarBag* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_UnlockItem(): Invalid pix.") return;
    TMemNode_UnlocateOffset(&self->fNode, TOVA_PACKED_PIX_OFFSET(in_pix));
}

void TVarBag_CopyOut(TVarBag* self, tova_pix in_pix, int32_t in_position, int32_t in_length, void* out_bytes)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_CopyOut(): Invalid pix.") return;
    TMemNode_CopyOut(&self->fNode, TOVA_PACKED_PIX_OFFSET(in_pix) + self->fHeaderSize + in_position, out_bytes,
                     in_length);
}

void TVarBag_CopyIn(TVarBag* self, tova_pix in_pix, int32_t in_position, int32_t in_length, const void* in_bytes)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TVarBag_CopyIn(): Invalid pix.") return;
    TMemNode_CopyIn(&self->fNode, TOVA_PACKED_PIX_OFFSET(in_pix) + self->fHeaderSize + in_position, in_bytes,
                    in_length);
}

int32_t TVarBag_Reset(TVarBag* self)
{
    TMemNode_ReleasePages(&self->fNode);
    self->fItems = 0;
    self->fStartPage = 0;
    self->fLastPage = 0;
    self->fBytes = 0;
    return 0;
}

void TVarBag_PrintStats(TVarBag* self, tova_bool in_end_line, int32_t in_header_size)
{
    const int32_t bytes = self->fBytes;
    const int32_t page_bytes = self->fNode.fUsedPages * TOVA_MEMNODE_PAGE_SIZE;
    const int32_t nodes = self->fItems;
    const bool all = bytes && page_bytes && nodes;
    const bool none = !bytes && !page_bytes && !nodes;
    if (!all && !none)
        tovaDebugAssertFailPeer(
            "TOVA_IF_THEN(page_bytes == 0 || nodes == 0 || bytes == 0, page_bytes == 0 && nodes == 0 && bytes == 0)",
            __FILE__, __LINE__, nullptr, nullptr);
    if (bytes) {
        // A quotient over a zero count, after the report above, reads 0.
        const int32_t header = (in_header_size + 3) & ~3;
        tovaDebugPrintfWPeer("Allocated: %d/%d (%d%%); Nodes: %d (%d bytes per node); Overhead: %d%%", bytes,
                             page_bytes, page_bytes ? int32_t(int64_t(bytes) * 100 / page_bytes) : 0, nodes,
                             nodes ? bytes / nodes : 0, int32_t(int64_t(header) * nodes * 100 / bytes));
    } else {
        tovaDebugPrintfWPeer("Allocated: 0/0 (--%%); Nodes: 0 (-- bytes per node); Overhead: --%%");
    }
    if (in_end_line)
        tovaDebugPrintfPeer("%s", "");
}

}  // namespace tova2
