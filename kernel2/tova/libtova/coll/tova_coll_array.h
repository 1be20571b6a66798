// Arrays: indexed items on the pages of a memory node, grown and shrunk at
// the end only, so that an array of any length needs no large block.
//
// TSpecArray keeps items at a stride of their size rounded up to 4, never
// across a page (the page's remainder holds nothing); TShiftArray at a
// power-of-two stride, so an index becomes an offset by one shift. Items of 4
// bytes or fewer are recorded as [TOpaqueArray] and hold one 32-bit value.
#pragma once

#include "tova/libtova/coll/tova_memory_node.h"

namespace tova2 {

struct TSpecArray {
    TMemNode fNode;
    int16_t fItemSize;  // 1 to 4096
    int16_t fStride;    // item size rounded up to 4
    int16_t fItemsPerPage;
    int16_t fPageRemainder;
    int32_t fItems;
};

struct TShiftArray {
    TMemNode fNode;
    int16_t fItemSize;
    int16_t fShift;  // the stride is 1 << fShift, at least 2
    int32_t fCount;
};

// A visit holds the page of its item locked while it moves from index to index.
struct TArrayVisit {
    int32_t fIndex;
    int32_t fOffset;
    tova_handle fHandle;  // nil when no page is held
    uint8_t* fItem;
};

// False for an item size outside 1 to 4096 or when the node cannot be made.
tova_bool TSpecArray_Init(TSpecArray* self, int32_t in_item_size);
int32_t TSpecArray_OffsetOf(const TSpecArray* self, int32_t in_index);
// The new last item, its page locked; nil when no page can be made.
void* TSpecArray_AllocItem(TSpecArray* self);
int32_t TSpecArray_Push(TSpecArray* self, const void* in_item);
int32_t TSpecArray_PushOpaque(TSpecArray* self, uint32_t in_value);
void TSpecArray_Pop(TSpecArray* self);
void TSpecArray_CopyItem(TSpecArray* self, int32_t in_index, void* out_item);
void TSpecArray_StoreItem(TSpecArray* self, int32_t in_index, const void* in_item);
uint32_t TSpecArray_GetOpaque(TSpecArray* self, int32_t in_index);
void TSpecArray_SetOpaque(TSpecArray* self, int32_t in_index, uint32_t in_value);
// The item count, 0 for an empty array (the visit is then cleared).
int32_t TSpecArray_OpenVisit(TSpecArray* self, int32_t in_index, TArrayVisit* out_visit);
// The item's address; nil outside the items, the visit left as it was.
void* TSpecArray_MoveVisit(TSpecArray* self, int32_t in_index, TArrayVisit* io_visit);
// Serves both kinds.
void TSpecArray_CloseVisit(void* self, TArrayVisit* io_visit);
inline void TSpecArray_Release(TSpecArray* self) { TMemNode_Done(&self->fNode); }

tova_bool TShiftArray_Init(TShiftArray* self, int32_t in_item_size);
void* TShiftArray_AllocItem(TShiftArray* self);
int32_t TShiftArray_Push(TShiftArray* self, const void* in_item);
int32_t TShiftArray_OpenVisit(TShiftArray* self, int32_t in_index, TArrayVisit* out_visit);
void* TShiftArray_MoveVisit(TShiftArray* self, int32_t in_index, TArrayVisit* io_visit);
inline void TSpecArray_Release(TShiftArray* self) { TMemNode_Done(&self->fNode); }

}  // namespace tova2
