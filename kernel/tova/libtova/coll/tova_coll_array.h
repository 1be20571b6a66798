// Arrays: indexed fixed-size items on the pages of a memory node (TSpecArray,
// TFastArray, TRangedFastArray), and TLinearArray in one resizable vhandle.
//
// The paged arrays grow and shrink only at the end (the ranged kind also at
// the front); an item never crosses a page. A visit keeps one page locked.
#pragma once

#include "tova/libtova/coll/tova_coll_page.h"

struct TSpecArray {
    TMemNode fNode;
    int16_t fItemSize;
    int16_t fStride;        // item size rounded up to 4
    int16_t fItemsPerPage;
    int16_t fPageSlack;
    int32_t fItems;
};

struct TFastArray {
    TMemNode fNode;
    int16_t fItemSize;
    int16_t fShift;  // the stride is 1 << fShift
    int32_t fItems;  // the end index
};

struct TRangedFastArray {
    TFastArray fArray;  // appending and item access go through the TFastArray operations
    int32_t fStart;     // first valid index
};

struct TArrayVisit {
    int32_t fIndex;
    int32_t fOffset;
    tova_handle fHandle;  // the page held, nil when nothing is held
    uint8_t* fItem;
};

// The item operations both paged arrays have, named after the array record:
// Array_AppendSlot leaves the new item's page located until Array_UnlockSlot;
// the opaque forms store one word in an item; a visit holds one page at a time.
#define TOVA_PAGED_ARRAY_OPERATIONS(Array)                                           \
    [[nodiscard]] void* Array##_AppendSlot(Array* self);                             \
    void Array##_UnlockSlot(Array* self, int32_t in_index);                          \
    [[nodiscard]] int32_t Array##_Append(Array* self, const void* in_record);        \
    [[nodiscard]] int32_t Array##_AppendOpaque(Array* self, uint32_t in_word);       \
    void Array##_RemoveLast(Array* self);                                            \
    void Array##_GetItem(Array* self, int32_t in_index, void* out_record);           \
    void Array##_SetItem(Array* self, int32_t in_index, const void* in_record);      \
    uint32_t Array##_GetOpaque(Array* self, int32_t in_index);                       \
    void Array##_SetOpaque(Array* self, int32_t in_index, uint32_t in_word);         \
    int32_t Array##_BeginVisit(Array* self, int32_t in_index, TArrayVisit* io_visit); \
    void* Array##_VisitAt(Array* self, int32_t in_index, TArrayVisit* io_visit);     \
    void Array##_EndVisit(Array* self, TArrayVisit* io_visit);

// ---- TSpecArray ----------------------------------------------------------------------------
tova_bool TSpecArray_Initialize(TSpecArray* self, int32_t in_item_size);
void TSpecArray_Finalize(TSpecArray* self);
inline int32_t TSpecArray_Count(const TSpecArray* self) { return self->fItems; }
int32_t TSpecArray_ItemOffset(const TSpecArray* self, int32_t in_index);
TOVA_PAGED_ARRAY_OPERATIONS(TSpecArray)

// ---- TFastArray ----------------------------------------------------------------------------
tova_bool TFastArray_Initialize(TFastArray* self, int32_t in_item_size);
void TFastArray_Finalize(TFastArray* self);
inline int32_t TFastArray_Count(const TFastArray* self) { return self->fItems; }
TOVA_PAGED_ARRAY_OPERATIONS(TFastArray)

// ---- TRangedFastArray ------------------------------------------------------------------------
tova_bool TRangedFastArray_Initialize(TRangedFastArray* self, int32_t in_item_size);
inline void TRangedFastArray_Finalize(TRangedFastArray* self) { TFastArray_Finalize(&self->fArray); }
inline int32_t TRangedFastArray_StartIndex(const TRangedFastArray* self) { return self->fStart; }
inline int32_t TRangedFastArray_EndIndex(const TRangedFastArray* self) { return self->fArray.fItems; }
void TRangedFastArray_RemoveFirst(TRangedFastArray* self);
int32_t TRangedFastArray_BeginVisit(TRangedFastArray* self, int32_t in_index, TArrayVisit* io_visit);
int32_t TRangedFastArray_CheckIndex(TRangedFastArray* self, int32_t in_index);

// ---- TLinearArray ----------------------------------------------------------------------------
struct TLinearArray {
    int32_t fItemSize;
    int32_t fLength;
    int32_t fMaxLength;  // the block holds at least this many items
    int32_t fRoundUp;    // power of two; the block size is a multiple of it
    tova_vhandle fHandle;
};

tova_bool TLinearArray_Initialize(TLinearArray* self, int32_t in_item_size, int32_t in_initial_bytes);
void TLinearArray_Finalize(TLinearArray* self);
void TLinearArray_Clear(TLinearArray* self);
inline int32_t TLinearArray_Length(const TLinearArray* self) { return self->fLength; }
void TLinearArray_SetRoundUp(TLinearArray* self, int32_t in_roundup);
tova_bool TLinearArray_SetLength(TLinearArray* self, int32_t in_length);
[[nodiscard]] int32_t TLinearArray_Append(TLinearArray* self, const void* in_records, int32_t in_count);
void TLinearArray_GetItem(TLinearArray* self, int32_t in_i, void* out_record);
void TLinearArray_SetItem(TLinearArray* self, int32_t in_i, const void* in_record);
// Locks the block; the caller releases it with tova_std_vhandle_unlock on fHandle.
int32_t TLinearArray_Lock(TLinearArray* self, int32_t in_index, void** out_base);
void* TLinearArray_ItemAt(TLinearArray* self, int32_t in_i, void* in_base);
