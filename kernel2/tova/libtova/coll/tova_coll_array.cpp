// Arrays (see tova_coll_array.h).
#include "tova/libtova/coll/tova_coll_array.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

uint32_t CategoryOf(int32_t in_item_size)
{
    return in_item_size <= 4 ? TOVA_MEMFROM_TOPAQUEARRAY : TOVA_MEMFROM_TSPECARRAY;
}

// Returns the item count so that the caller can bound its loop. For an empty array the visit stays
// zeroed and no page is locked.
int32_t OpenVisit(TMemNode* node, int32_t count, int32_t index, int32_t offset, TArrayVisit* out_visit)
{
    *out_visit = TArrayVisit{};
    if (count <= 0)
        return 0;
    out_visit->fItem = static_cast<uint8_t*>(TMemNode_LocateWithPage(node, offset, &out_visit->fHandle));
    out_visit->fIndex = index;
    out_visit->fOffset = offset;
    return count;
}

void* MoveVisit(TMemNode* node, int32_t index, int32_t offset, TArrayVisit* io_visit)
{
    // MoveLock needs the old item and offset to let go of the old place, so the visit is updated
    // only afterwards.
    uint8_t* item = TMemNode_MoveLock(node, &io_visit->fHandle, io_visit->fItem, io_visit->fOffset, offset);
    io_visit->fItem = item;
    io_visit->fIndex = index;
    io_visit->fOffset = offset;
    return item;
}

}  // namespace

// Items are padded to a multiple of 4 and do not cross pages. Size 12 gives 341 items in 4092
// bytes and a remainder of 4. A refused size leaves the array zeroed and unusable, as OffsetOf
// divides by fItemsPerPage.
tova_bool TSpecArray_Init(TSpecArray* self, int32_t in_item_size)
{
    *self = TSpecArray{};
    if (in_item_size <= 0 || in_item_size > TOVA_MEMNODE_PAGE_SIZE)
        return tova_false;
    const int32_t stride = (in_item_size + 3) & ~3;
    self->fItemSize = int16_t(in_item_size);
    self->fStride = int16_t(stride);
    self->fItemsPerPage = int16_t(TOVA_MEMNODE_PAGE_SIZE / stride);
    self->fPageRemainder = int16_t(TOVA_MEMNODE_PAGE_SIZE - stride * self->fItemsPerPage);
    // The scope must cover TMemNode_Init, because the node keeps the category current at that
    // moment for its later pages.
    TovaMemoryFromScope from(CategoryOf(in_item_size));
    return TMemNode_Init(&self->fNode);
}

// Adds the unused tail of each full page before the item. With stride 12, index 341 gives 4092 + 4
// = 4096, the start of page 1.
int32_t TSpecArray_OffsetOf(const TSpecArray* self, int32_t in_index)
{
    return in_index * self->fStride + (in_index / self->fItemsPerPage) * self->fPageRemainder;
}

// The item comes back with its page still locked, and the caller must unlocate it at the offset of
// fItems - 1. If no page can be made, fItems is unchanged.
void* TSpecArray_AllocItem(TSpecArray* self)
{
    const int32_t offset = TSpecArray_OffsetOf(self, self->fItems);
    if (!TMemNode_PageAt(&self->fNode, offset))
        return nullptr;
    void* item = TMemNode_LocateOffset(&self->fNode, offset);
    ++self->fItems;
    return item;
}

int32_t TSpecArray_Push(TSpecArray* self, const void* in_item)
{
    void* item = TSpecArray_AllocItem(self);
    if (!item)
        return -1;
    const int32_t index = self->fItems - 1;
    // With a null in_item the slot keeps what it held: zeros on a new page, but old bytes where an
    // item was popped, since Pop clears nothing.
    if (in_item)
        tova_mem_copy(item, in_item, self->fItemSize);
    TMemNode_UnlocateOffset(&self->fNode, TSpecArray_OffsetOf(self, index));
    return index;
}

int32_t TSpecArray_PushOpaque(TSpecArray* self, uint32_t in_value)
{
    void* item = TSpecArray_AllocItem(self);
    if (!item)
        return -1;
    const int32_t index = self->fItems - 1;
    // Four bytes fit whatever the item size, because the stride is at least 4.
    tova_mem_copy(item, &in_value, 4);
    TMemNode_UnlocateOffset(&self->fNode, TSpecArray_OffsetOf(self, index));
    return index;
}

void TSpecArray_Pop(TSpecArray* self)
{
    TOVA_ASSERT(self->fItems > 0);
    if (self->fItems <= 0)
        return;
    --self->fItems;
    const int32_t offset = TSpecArray_OffsetOf(self, self->fItems);
    // An item at the start of a page was the last one left there, so the page goes with it. With
    // stride 12, popping the 342nd item drops page 1, while popping the 341st keeps page 0.
    if ((offset & 0xFFF) == 0)
        TMemNode_DropPage(&self->fNode, offset);
}

void TSpecArray_CopyItem(TSpecArray* self, int32_t in_index, void* out_item)
{
    TMemNode_CopyOut(&self->fNode, TSpecArray_OffsetOf(self, in_index), out_item, self->fItemSize);
}

void TSpecArray_StoreItem(TSpecArray* self, int32_t in_index, const void* in_item)
{
    TMemNode_CopyIn(&self->fNode, TSpecArray_OffsetOf(self, in_index), in_item, self->fItemSize);
}

uint32_t TSpecArray_GetOpaque(TSpecArray* self, int32_t in_index)
{
    uint32_t value = 0;
    TMemNode_CopyOut(&self->fNode, TSpecArray_OffsetOf(self, in_index), &value, 4);
    return value;
}

void TSpecArray_SetOpaque(TSpecArray* self, int32_t in_index, uint32_t in_value)
{
    TMemNode_CopyIn(&self->fNode, TSpecArray_OffsetOf(self, in_index), &in_value, 4);
}

// A negative index starts at the first item. The upper end is not checked, so in_index should be
// below fItems.
int32_t TSpecArray_OpenVisit(TSpecArray* self, int32_t in_index, TArrayVisit* out_visit)
{
    const int32_t index = in_index < 0 ? 0 : in_index;
    return OpenVisit(&self->fNode, self->fItems, index, TSpecArray_OffsetOf(self, index), out_visit);
}

// An index out of range returns null and leaves the visit as it was, with its page still locked,
// so a loop that ends this way still needs CloseVisit.
void* TSpecArray_MoveVisit(TSpecArray* self, int32_t in_index, TArrayVisit* io_visit)
{
    if (in_index < 0 || in_index >= self->fItems)
        return nullptr;
    return MoveVisit(&self->fNode, in_index, TSpecArray_OffsetOf(self, in_index), io_visit);
}

// The visit holds the page handle itself, so the array is not needed.
void TSpecArray_CloseVisit(void*, TArrayVisit* io_visit)
{
    TMemNode_ReleaseLock(&io_visit->fHandle);
}

tova_bool TShiftArray_Init(TShiftArray* self, int32_t in_item_size)
{
    *self = TShiftArray{};
    if (in_item_size <= 0 || in_item_size > TOVA_MEMNODE_PAGE_SIZE)
        return tova_false;
    // Finds the smallest power of two that holds the item, but at least 2 bytes. For size 12, rest
    // runs 5, 2, 1, so the shift is 4 and a slot takes 16 bytes. Such slots divide a page evenly,
    // so no remainder is needed.
    int32_t shift = 1;
    for (uint32_t rest = uint32_t(in_item_size - 1) / 2; rest; rest >>= 1)
        ++shift;
    self->fItemSize = int16_t(in_item_size);
    self->fShift = int16_t(shift);
    TovaMemoryFromScope from(CategoryOf(in_item_size));
    return TMemNode_Init(&self->fNode);
}

// As in TSpecArray_AllocItem, the page stays locked for the caller, and fCount grows only on
// success.
void* TShiftArray_AllocItem(TShiftArray* self)
{
    const int32_t offset = self->fCount << self->fShift;
    if (!TMemNode_PageAt(&self->fNode, offset))
        return nullptr;
    void* item = TMemNode_LocateOffset(&self->fNode, offset);
    ++self->fCount;
    return item;
}

int32_t TShiftArray_Push(TShiftArray* self, const void* in_item)
{
    void* item = TShiftArray_AllocItem(self);
    if (!item)
        return -1;
    const int32_t index = self->fCount - 1;
    if (in_item)
        tova_mem_copy(item, in_item, self->fItemSize);
    // Ends the lock taken in AllocItem; fCount has already grown, so the offset comes from the new
    // item's index.
    TMemNode_UnlocateOffset(&self->fNode, index << self->fShift);
    return index;
}

int32_t TShiftArray_OpenVisit(TShiftArray* self, int32_t in_index, TArrayVisit* out_visit)
{
    const int32_t index = in_index < 0 ? 0 : in_index;
    return OpenVisit(&self->fNode, self->fCount, index, index << self->fShift, out_visit);
}

void* TShiftArray_MoveVisit(TShiftArray* self, int32_t in_index, TArrayVisit* io_visit)
{
    if (in_index < 0 || in_index >= self->fCount)
        return nullptr;
    return MoveVisit(&self->fNode, in_index, in_index << self->fShift, io_visit);
}

}  // namespace tova2
