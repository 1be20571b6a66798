// Lists: a bag whose holders begin with two link words, circular both ways.
//
// The record names the first item; the first item's previous is the last, so
// both ends cost one step. An item that is not linked has a nil previous.
// TSpecList items are copies of a caller record, TOpaqueList items one 32-bit
// value. A list visit keeps the current item's page locked while it moves.
#pragma once

#include "tova/libtova/coll/tova_coll_bag.h"

namespace tova2 {

struct TList {
    TBag fBag;  // header 8: the links
    tova_pix fHead;
    int32_t fLength;  // linked items
};
using TSpecList = TList;
using TOpaqueList = TList;

struct TListLinks {
    tova_pix fPrev;  // nil while not linked
    tova_pix fNext;
};
static_assert(sizeof(TListLinks) == 8);

// The visit record of lists and trees: the current item, the page held (nil
// when none) and the current holder's address in it.
struct TListVisit {
    tova_pix fIndex;
    tova_handle fHandle;
    uint8_t* fItemHolder;
};

// The steps list and tree visits share, over the node offsets of their items:
// lock the item's page and fill the visit; move it to another item (answering
// the holder, nil with the visit unchanged); release its page.
tova_bool TListVisit_Open(TMemNode* in_node, tova_pix in_pix, int32_t in_offset, TListVisit* inout_visit);
uint8_t* TListVisit_Move(TMemNode* in_node, tova_pix in_pix, int32_t in_from, int32_t in_to,
                         TListVisit* inout_visit);
void TListVisit_Close(TListVisit* inout_visit);

tova_bool TList_InitWithHeader(TList* self, int32_t in_header_size, int32_t in_item_size);
tova_bool TSpecList_Init(TList* self, int32_t in_item_size);
tova_bool TOpaqueList_Init(TList* self);
tova_pix TList_Next(TList* self, tova_pix in_pix);
tova_pix TList_PrevItem(TList* self, tova_pix in_pix);
tova_pix TList_LastItem(TList* self);
// From the first item for 0 and up, from the end for -1 and down; nil outside.
tova_pix TList_ItemAt(TList* self, int32_t in_index);
tova_bool TList_IsChained(TList* self, tova_pix in_pix);
// `in_holder`: the item's holder when the caller holds it located, else nil.
void TList_ChainAfterX(TList* self, tova_pix in_after_this, tova_pix in_pix, void* in_holder);
void TList_ChainBeforeX(TList* self, tova_pix in_before_this, tova_pix in_pix, void* in_holder);
void TList_RelinkAfter(TList* self, tova_pix in_after_this, tova_pix in_pix);
void TList_RelinkBefore(TList* self, tova_pix in_before_this, tova_pix in_pix);
void TList_Unchain(TList* self, tova_pix in_pix);
void TList_RemoveItem(TList* self, tova_pix in_pix);
// The new item's page stays locked; its holder goes to `out_holder`.
tova_pix TList_NewAfter(TList* self, tova_pix in_after_this, void** out_holder);
tova_pix TList_NewBefore(TList* self, tova_pix in_before_this, void** out_holder);
tova_pix TSpecList_AddAfter(TList* self, tova_pix in_after_this, const void* in_item);
tova_pix TSpecList_AddBefore(TList* self, tova_pix in_before_this, const void* in_item);
tova_pix TOpaqueList_AddAfter(TList* self, tova_pix in_after_this, uint32_t in_value);
tova_pix TOpaqueList_AddBefore(TList* self, tova_pix in_before_this, uint32_t in_value);

// Each move answers the new current item's data, or nil with the visit left
// where it was.
tova_bool TList_BeginVisit(TList* self, tova_pix in_pix, TListVisit* inout_visit);
void TList_CloseVisit(TList* self, TListVisit* inout_visit);
void* TList_VisitAt(TList* self, tova_pix in_pix, TListVisit* inout_visit);
void* TList_VisitHead(TList* self, TListVisit* inout_visit);
void* TList_VisitTail(TList* self, TListVisit* inout_visit);
void* TList_VisitNextItem(TList* self, TListVisit* inout_visit);
void* TList_VisitPrevItem(TList* self, TListVisit* inout_visit);

// ---- Object iterators ----------------------------------------------------------------
// A record of procedures through which code outside the core library walks a
// collection without knowing its kind. It lives in the caller's memory and is
// never stored or hashed, so it keeps native addresses.
struct TObjectIterator;
using TObjectIteratorTest = tova_bool (*)(TObjectIterator* itr);
using TObjectIteratorLock = void* (*)(TObjectIterator* itr);
using TObjectIteratorDone = int32_t (*)(TObjectIterator* itr);
struct TObjectIterator {
    void* fCollection;
    uint32_t fUnused;
    uint32_t fCurrent;  // lists: the current item, nil when done
    TObjectIteratorTest fIsDone;
    TObjectIteratorTest fFirst;
    TObjectIteratorTest fNext;
    TObjectIteratorLock fLock;
    TObjectIteratorDone fUnlock;    // may be nil
    TObjectIteratorDone fFinalize;  // may be nil
    int32_t fLockCount;
};

void TObjectIterator_Prepare(TObjectIterator* self);
void* TObjectIterator_Lock(TObjectIterator* self);
int32_t TObjectIterator_Unlock(TObjectIterator* self);
tova_bool TObjectIterator_Next(TObjectIterator* self);
int32_t TObjectIterator_Finalize(TObjectIterator* self);
int32_t TListIterator_Initialize(TList* self, TObjectIterator* out_itr);
// Lock and Unlock give the current item's data.
int32_t TListIterator_InitializeLocking(TList* self, TObjectIterator* out_itr);
tova_bool TListIterator_IsDone(TObjectIterator* in_itr);

}  // namespace tova2
