// Second-line collections: the least form of the doubly linked list, for regions.
//
// This stand-in has the list module's names and behaviour as regions use them
// (append, walk, unlink and free, visits that keep the current item locked);
// the collections module replaces its inside, never its callers. Its least
// form gives every item a movable handle of its own: the item handle is that
// handle's id, and the holder is the two link words, then the item.
//
// Any allocation may move an unlocked holder: item addresses are good only
// while the item is locked (TBag_LockItem, or as a visit's current item).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TList {
    int32_t fItemSize;
    int32_t fHeaderSize;  // 8: the two link words
    tova_pix fHead;       // first item or tova_pix_nil
    int32_t fLength;      // linked items
};

struct TListVisit {
    tova_pix fIndex;      // current item
    tova_handle fHandle;  // its locked holder
    void* fItemHolder;    // the holder's address
};

tova_bool TSpecList_Init(TList* list, int32_t item_size);
// Frees every item; the list is empty afterwards.
void TList_Finalize(TList* list);

// A new item linked before `before` (nil: at the end), item bytes copied from
// source when given; nil when memory runs out (list unchanged).
tova_pix TSpecList_AddBefore(TList* list, tova_pix before, const void* source);
tova_pix TList_Next(const TList* list, tova_pix item);
tova_pix TList_LastItem(const TList* list);
// Unlinks the item when it is linked and frees it.
void TList_RemoveItem(TList* list, tova_pix item);

void* TBag_LockItem(const TList* list, tova_pix item);
void TBag_UnlockItem(const TList* list, tova_pix item);

// 1 at the item (nil: the first), or 0 for an empty list (visit cleared).
tova_bool TList_BeginVisit(const TList* list, tova_pix item, TListVisit* visit);
void TList_CloseVisit(const TList* list, TListVisit* visit);
// The new current item's data, or nil with the visit left where it was.
void* TList_VisitHead(const TList* list, TListVisit* visit);
void* TList_VisitTail(const TList* list, TListVisit* visit);
void* TList_VisitNextItem(const TList* list, TListVisit* visit);
void* TList_VisitPrevItem(const TList* list, TListVisit* visit);

}  // namespace tova2
