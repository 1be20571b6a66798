// Variable bags: items of any size up to 4,092 bytes on the pages of a memory
// node, each addressed by a packed pix that carries the holder's offset and
// size (the size is not stored in the holder).
//
// Every page keeps its own sorted list of free blocks: allocation is first fit
// from the page of the last allocation, cutting the holder from a block's end
// so the block's header stays in place; freeing merges with the neighbours at
// once, and a page that becomes wholly free goes back to the memory manager.
// An optional fixed header in front of every item holds a collection's own
// words (a tree keeps its four links there).
#pragma once

#include "tova/libtova/coll/tova_memory_node.h"

namespace tova2 {

struct TVarBag {
    TMemNode fNode;
    int32_t fItems;
    int16_t fHeaderSize;  // a multiple of 4
    int16_t fStartPage;   // where the next search for free space starts
    int32_t fLastPage;    // node offset of the highest page used since made or reset
    int32_t fBytes;       // the live holders' bytes, for the statistics line
};

// The 4 bytes at the start of every page.
struct TVarBagPage {
    int16_t fFree;       // free blocks
    int16_t fFirstFree;  // in-page offset of the first, TOVA_VARBAG_NEXT_FREE_NONE when none
};
// The head of a free block.
struct TVarBagFreeHolder {
    int16_t fHolderSize;
    int16_t fNext;  // in-page offset of the next free block, TOVA_VARBAG_NEXT_FREE_NONE after the last
};
static_assert(sizeof(TVarBagPage) == 4 && sizeof(TVarBagFreeHolder) == 4);

inline constexpr int16_t TOVA_VARBAG_NEXT_FREE_NONE = 4100;
inline constexpr int32_t TOVA_VARBAG_MAX_HOLDER = TOVA_MEMNODE_PAGE_SIZE - int32_t(sizeof(TVarBagPage));

tova_bool TVarBag_InitWithHeader(TVarBag* self, int32_t in_header_size);
tova_bool TVarBag_Init(TVarBag* self);
// The new holder's page stays locked and its address goes to `out_holder`.
tova_pix TVarBag_AllocHolder(TVarBag* self, int32_t in_item_size, void** out_holder);
void TVarBag_FreeHolder(TVarBag* self, tova_pix in_pix);
// The data is not cleared: zero on a new page, old bytes in reused space.
tova_pix TVarBag_AddItem(TVarBag* self, int32_t in_item_size);
void TVarBag_RemoveItem(TVarBag* self, tova_pix in_pix);
// The holder's address (its header first).
void* TVarBag_Locate(TVarBag* self, tova_pix in_pix);
void TVarBag_Unlocate(TVarBag* self, tova_pix in_pix);
// The item's data, behind the header.
void* TVarBag_LockItem(TVarBag* self, tova_pix in_pix);
void TVarBag_UnlockItem(TVarBag* self, tova_pix in_pix);
void TVarBag_CopyOut(TVarBag* self, tova_pix in_pix, int32_t in_position, int32_t in_length, void* out_bytes);
void TVarBag_CopyIn(TVarBag* self, tova_pix in_pix, int32_t in_position, int32_t in_length, const void* in_bytes);
int32_t TVarBag_Reset(TVarBag* self);
inline tova_bool TVarBag_IsEmpty(const TVarBag* self) { return self->fItems == 0 ? tova_true : tova_false; }
// The statistics line; callers print their own label in front of it.
void TVarBag_PrintStats(TVarBag* self, tova_bool in_end_line, int32_t in_header_size);

}  // namespace tova2
