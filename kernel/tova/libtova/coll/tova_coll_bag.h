// Bags and lists: fixed-size items on 1 KB pages, the circular doubly linked
// list built on them, and the generic object iterator.
//
// Items are named by pix; their data is reached through a page lock. The
// opaque word of an item is 32 bits: kernel handles, vhandles and pix are
// 32-bit ids, and an address never goes into an item.
#pragma once

#include "tova/libtova/coll/tova_coll_page.h"
#include "tova/libtova/coll/tova_coll_tree.h"

struct TBag {
    TMemNode fNode;  // first member
    int16_t fHeaderSize;
    int16_t fItemSize;
    int16_t fHolderSize;
    int16_t fHoldersPerPage;
    int32_t fItems;
    int32_t fSearchOffset;  // every page below it is full
};

enum : int32_t {
    TOVA_BAG_PAGE_HEADER = 8,
    TOVA_BAG_PAGE_ROOM = 1016,
};

tova_bool TBag_InitializeX(TBag* self, int32_t in_header_size, int32_t in_item_size);
tova_bool TBag_Initialize(TBag* self, int32_t in_item_size);
void TBag_Finalize(TBag* self);
void TBag_Clear(TBag* self);
inline tova_bool TBag_IsEmpty(const TBag* self) { return self->fItems == 0; }
tova_pix TBag_AllocHolder(TBag* self, void** out_holder);
tova_pix TBag_NewItem(TBag* self);
tova_pix TBag_NewZeroItem(TBag* self);
void TBag_FreeHolder(TBag* self, tova_pix in_pix);
void* TBag_Locate(TBag* self, tova_pix in_pix);
void TBag_Unlocate(TBag* self, tova_pix in_pix);
void* TBag_LockItem(TBag* self, tova_pix in_pix);
void TBag_UnlockItem(TBag* self, tova_pix in_pix);
void TBag_GetSpec(TBag* self, tova_pix in_pix, void* out_record);
void TBag_SetSpec(TBag* self, tova_pix in_pix, const void* in_record);
uint32_t TBag_GetOpaque(TBag* self, tova_pix in_pix);
void TBag_SetOpaque(TBag* self, tova_pix in_pix, uint32_t in_word);

// ---- Lists ---------------------------------------------------------------------------------
struct TList {
    TBag fBag;  // first member; the first 8 header bytes of a holder are fPrev, fNext
    tova_pix fFirst;
    int32_t fLength;
};
using TSpecList = TList;
using TOpaqueList = TList;
using TListVisit = TTreeVisit;

tova_bool TList_InitializeX(TList* self, int32_t in_header_size, int32_t in_item_size);
tova_bool TSpecList_Initialize(TList* self, int32_t in_record_size);
tova_bool TOpaqueList_Initialize(TList* self);
inline void TList_Finalize(TList* self) { TBag_Finalize(&self->fBag); }
void TList_Clear(TList* self);
inline int32_t TList_Length(const TList* self) { return self->fLength; }
inline tova_pix TList_First(const TList* self) { return self->fFirst; }
tova_pix TList_Next(TList* self, tova_pix in_pix);
tova_pix TList_Prev(TList* self, tova_pix in_pix);
tova_pix TList_Last(TList* self);
tova_bool TList_IsChained(TList* self, tova_pix in_pix);
void TList_ChainAfterX(TList* self, tova_pix in_after_this, tova_pix in_pix, void* in_holder);
void TList_ChainBeforeX(TList* self, tova_pix in_before_this, tova_pix in_pix, void* in_holder);
void TList_MoveAfter(TList* self, tova_pix in_after_this, tova_pix in_pix);
void TList_MoveBefore(TList* self, tova_pix in_before_this, tova_pix in_pix);
void TList_Unchain(TList* self, tova_pix in_pix);
void TList_DeleteItem(TList* self, tova_pix in_pix);
tova_pix TList_NewItemAfter(TList* self, tova_pix in_after_this, void** out_holder);
tova_pix TList_NewItemBefore(TList* self, tova_pix in_before_this, void** out_holder);
tova_pix TSpecList_AppendAfter(TList* self, tova_pix in_after_this, const void* in_record);
tova_pix TSpecList_InsertBefore(TList* self, tova_pix in_before_this, const void* in_record);
tova_pix TOpaqueList_AppendAfter(TList* self, tova_pix in_after_this, uint32_t in_word);
tova_pix TOpaqueList_InsertBefore(TList* self, tova_pix in_before_this, uint32_t in_word);
tova_pix TList_NthItem(TList* self, int32_t in_n);
int32_t TList_Order(TList* self, tova_pix in_pix);

tova_bool TList_BeginVisit(TList* self, tova_pix in_pix, TListVisit* io_visit);
void* TList_VisitAt(TList* self, tova_pix in_pix, TListVisit* io_visit);
void* TList_VisitFirst(TList* self, TListVisit* io_visit);
void* TList_VisitLast(TList* self, TListVisit* io_visit);
void* TList_VisitNext(TList* self, TListVisit* io_visit);
void* TList_VisitPrev(TList* self, TListVisit* io_visit);
void TList_EndVisit(TList* self, TListVisit* io_visit);

// ---- Object iterator --------------------------------------------------------------------------
struct TObjectIterator {
    void* fCollection;
    void* fReserved;    // not set by the list iterators
    uintptr_t fCurrent; // a pix for lists
    tova_bool (*fIsDone)(TObjectIterator* self);
    tova_bool (*fFirst)(TObjectIterator* self);
    tova_bool (*fNext)(TObjectIterator* self);
    void* (*fLock)(TObjectIterator* self);
    void (*fUnlock)(TObjectIterator* self);
    void (*fFinalize)(TObjectIterator* self);
    int32_t fLockCount;
};

void TObjectIterator_Clear(TObjectIterator* self);
void* TObjectIterator_Lock(TObjectIterator* self);
void TObjectIterator_Unlock(TObjectIterator* self);
tova_bool TObjectIterator_Next(TObjectIterator* self);
void TObjectIterator_Finalize(TObjectIterator* self);

void TListIterator_Initialize(TList* in_list, TObjectIterator* io_itr);
tova_bool TListIterator_IsDone(TObjectIterator* in_itr);
tova_bool TListIterator_First(TObjectIterator* in_itr);
tova_bool TListIterator_Next(TObjectIterator* in_itr);
void* TSpecListIterator_Lock(TObjectIterator* in_itr);
void TSpecListIterator_Unlock(TObjectIterator* in_itr);
void* TOpaqueListIterator_Lock(TObjectIterator* in_itr);
void TSpecListIterator_Initialize(TList* in_list, TObjectIterator* io_itr);
void TOpaqueListIterator_Initialize(TList* in_list, TObjectIterator* io_itr);
