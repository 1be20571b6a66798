// Second-line collections: the least form of the doubly linked list.
#include "tova/libtova/guibase/tova_coll_list.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The links form a ring: the last item's fNext is the head and the head's fPrev is the last item;
// a lone item points at itself both ways.
struct THolder {
    tova_pix fPrev;  // nil while unlinked
    tova_pix fNext;
};

tova_handle HandleOf(tova_pix item) { return tova_handle{item}; }

THolder* Lock(tova_pix item) { return static_cast<THolder*>(tova_std_handle_lock(HandleOf(item))); }
void Unlock(tova_pix item) { tova_std_handle_unlock(HandleOf(item)); }

tova_pix PrevOf(tova_pix item)
{
    const tova_pix prev = Lock(item)->fPrev;
    Unlock(item);
    return prev;
}

tova_pix NextOf(tova_pix item)
{
    const tova_pix next = Lock(item)->fNext;
    Unlock(item);
    return next;
}

void SetLinks(tova_pix item, tova_pix prev, tova_pix next)
{
    THolder* h = Lock(item);
    h->fPrev = prev;
    h->fNext = next;
    Unlock(item);
}

void SetPrev(tova_pix item, tova_pix prev)
{
    Lock(item)->fPrev = prev;
    Unlock(item);
}

void SetNext(tova_pix item, tova_pix next)
{
    Lock(item)->fNext = next;
    Unlock(item);
}

void* Data(void* holder) { return static_cast<uint8_t*>(holder) + sizeof(THolder); }

// Locks the new holder before letting the old one go, then switches all three visit fields; a nil
// item leaves the visit and its lock untouched.
void* MoveTo(TListVisit* visit, tova_pix item)
{
    if (!item)
        return nullptr;
    void* holder = Lock(item);
    if (visit->fHandle)
        tova_std_handle_unlock(visit->fHandle);
    visit->fIndex = item;
    visit->fHandle = HandleOf(item);
    visit->fItemHolder = holder;
    return Data(holder);
}

}  // namespace

tova_bool TSpecList_Init(TList* list, int32_t item_size)
{
    list->fItemSize = item_size;
    list->fHeaderSize = int32_t(sizeof(THolder));
    list->fHead = tova_pix_nil;
    list->fLength = 0;
    return tova_true;
}

void TList_Finalize(TList* list)
{
    while (list->fHead)
        TList_RemoveItem(list, list->fHead);
}

tova_pix TSpecList_AddBefore(TList* list, tova_pix before, const void* source)
{
    tova_handle h;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TSPECLIST);
        h = tova_std_handle_alloc(list->fHeaderSize + list->fItemSize);
    }
    if (!h)
        return tova_pix_nil;
    const tova_pix item = h.fId;
    // The source is read after the allocation, so an address inside another item is good here only
    // if the caller holds that item locked.
    if (source) {
        const auto* from = static_cast<const uint8_t*>(source);
        auto* to = static_cast<uint8_t*>(Data(Lock(item)));
        for (int32_t i = 0; i < list->fItemSize; ++i)
            to[i] = from[i];
        Unlock(item);
    }
    ++list->fLength;
    if (!list->fHead) {
        SetLinks(item, item, item);
        list->fHead = item;
        return item;
    }
    // This test must come before nil is replaced by the head. With items A and B, both cases link
    // the new item between B and A; asking for A also makes it the head, while nil leaves A as
    // head, so the same place in the ring is the end.
    if (before == list->fHead)
        list->fHead = item;
    if (!before)
        before = list->fHead;
    const tova_pix prev = PrevOf(before);
    SetLinks(item, prev, before);
    SetNext(prev, item);
    SetPrev(before, item);
    return item;
}

tova_pix TList_Next(const TList* list, tova_pix item)
{
    TOVA_ASSERT_MSG(item != tova_pix_nil, "TList_Next(): Invalid pix.");
    if (!item)
        return tova_pix_nil;
    const tova_pix next = NextOf(item);
    // Coming round to the head means the walk is over.
    return next == list->fHead ? tova_pix_nil : next;
}

tova_pix TList_LastItem(const TList* list) { return list->fHead ? PrevOf(list->fHead) : tova_pix_nil; }

// The item must belong to this list, and no visit may still hold it: a visit unlocks its current
// handle when it moves or closes.
void TList_RemoveItem(TList* list, tova_pix item)
{
    if (!item)
        return;
    THolder links = *Lock(item);
    Unlock(item);
    if (links.fPrev) {
        --list->fLength;
        if (list->fHead == item)
            list->fHead = links.fNext == item ? tova_pix_nil : links.fNext;
        // With A and B, removing A finds B on both sides, so both writes go to B and make it a
        // ring of one; a lone item has no neighbour to mend.
        if (links.fNext != item) {
            SetNext(links.fPrev, links.fNext);
            SetPrev(links.fNext, links.fPrev);
        }
    }
    tova_std_handle_free(HandleOf(item));
}

void* TBag_LockItem(const TList*, tova_pix item) { return item ? Data(Lock(item)) : nullptr; }

void TBag_UnlockItem(const TList*, tova_pix item)
{
    if (item)
        Unlock(item);
}

tova_bool TList_BeginVisit(const TList* list, tova_pix item, TListVisit* visit)
{
    // Cleared first because MoveTo unlocks whatever fHandle holds, and a fresh record may hold
    // anything.
    visit->fIndex = tova_pix_nil;
    visit->fHandle = tova_handle_nil;
    visit->fItemHolder = nullptr;
    if (!list->fHead)
        return tova_false;
    MoveTo(visit, item ? item : list->fHead);
    return tova_true;
}

void TList_CloseVisit(const TList*, TListVisit* visit)
{
    if (visit->fHandle)
        tova_std_handle_unlock(visit->fHandle);
    // With fHandle nil a second close does nothing, and with fItemHolder nil the next and previous
    // steps answer nil.
    visit->fHandle = tova_handle_nil;
    visit->fItemHolder = nullptr;
}

void* TList_VisitHead(const TList* list, TListVisit* visit) { return MoveTo(visit, list->fHead); }

void* TList_VisitTail(const TList* list, TListVisit* visit) { return MoveTo(visit, TList_LastItem(list)); }

void* TList_VisitNextItem(const TList* list, TListVisit* visit)
{
    if (!visit->fItemHolder)
        return nullptr;
    const tova_pix next = static_cast<THolder*>(visit->fItemHolder)->fNext;
    return next == list->fHead ? nullptr : MoveTo(visit, next);
}

void* TList_VisitPrevItem(const TList* list, TListVisit* visit)
{
    // The head's fPrev is the last item, so without the head test a backward walk would never end.
    if (!visit->fItemHolder || visit->fIndex == list->fHead)
        return nullptr;
    return MoveTo(visit, static_cast<THolder*>(visit->fItemHolder)->fPrev);
}

}  // namespace tova2
