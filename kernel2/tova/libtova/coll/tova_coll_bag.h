// Bags: items of one size in fixed-size holders on the pages of a memory node.
//
// A holder's handle is its byte offset in the node. A page is an array of
// holders behind an 8-byte header: new holders come from the page's
// never-used tail, freed ones go on the page's own free list, and a page
// whose holders are all free goes back to the memory manager. A holder may
// carry a fixed header in front of the item (lists keep their links there).
#pragma once

#include "tova/libtova/coll/tova_memory_node.h"

namespace tova2 {

struct TBag {
    TMemNode fNode;
    int16_t fHeaderSize;      // a multiple of 4
    int16_t fItemSize;        // the bytes GetSpec and SetSpec copy
    int16_t fHolderSize;      // header + item size rounded up to 4
    int16_t fHoldersPerPage;  // 4088 / fHolderSize
    int32_t fItems;
    int32_t fSearchOffset;  // node offset of the page where the next search starts
};

// The 8 bytes at the start of every bag page.
struct TBagPage {
    int16_t fFree;       // free holders, never-used ones included
    int16_t fZero;
    int16_t fNeverUsed;  // in-page offset of the first never-used holder, 0 when none is left
    int16_t fFreed;      // in-page offset of the last freed holder, 0 when none
};
static_assert(sizeof(TBagPage) == 8);

inline constexpr int32_t TOVA_BAG_PAGE_ROOM = TOVA_MEMNODE_PAGE_SIZE - int32_t(sizeof(TBagPage));

// False when the node cannot be made, and for an item that is not positive or
// whose holder would not fit on a page (such a bag could not hold anything).
tova_bool TBag_InitializeX(TBag* self, int32_t in_header_size, int32_t in_item_size);
tova_bool TBag_Init(TBag* self, int32_t in_item_size);
// The new holder's page stays locked; its address goes to `out_holder`.
tova_pix TBag_AllocHolder(TBag* self, void** out_holder);
void TBag_FreeHolder(TBag* self, tova_pix in_pix);
tova_pix TBag_AddItem(TBag* self);
void* TBag_Locate(TBag* self, tova_pix in_pix);
void TBag_Unlocate(TBag* self, tova_pix in_pix);
void* TBag_LockItem(TBag* self, tova_pix in_pix);
void TBag_UnlockItem(TBag* self, tova_pix in_pix);
void TBag_GetSpec(TBag* self, tova_pix in_pix, void* out_item);
void TBag_SetSpec(TBag* self, tova_pix in_pix, const void* in_item);
uint32_t TBag_GetOpaque(TBag* self, tova_pix in_pix);
void TBag_SetOpaque(TBag* self, tova_pix in_pix, uint32_t in_value);
void TBag_Reset(TBag* self);

}  // namespace tova2
