// Lists and list visits (see tova_coll_list.h).
#include "tova/libtova/coll/tova_coll_list.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

// The links of an item, located for the scope or the caller's holder.
class Links : public TMemNodeRecord<TListLinks> {
public:
    // An item's handle is also its node offset, so it is passed on unchanged.
    Links(TList* list, tova_pix pix, void* holder = nullptr)
        : TMemNodeRecord<TListLinks>(&list->fBag.fNode, int32_t(pix), holder)
    {
    }
};

// The temporary record lasts until the end of the full expression, so the link is copied out
// before the record goes away.
tova_pix PrevOf(TList* self, tova_pix pix) { return Links(self, pix)->fPrev; }
tova_pix NextOf(TList* self, tova_pix pix) { return Links(self, pix)->fNext; }
void SetPrev(TList* self, tova_pix pix, tova_pix value) { Links(self, pix)->fPrev = value; }
void SetNext(TList* self, tova_pix pix, tova_pix value) { Links(self, pix)->fNext = value; }

}  // namespace

// The header must have room for the two links at its start, since the chain code reads them at the
// holder's first byte.
tova_bool TList_InitWithHeader(TList* self, int32_t in_header_size, int32_t in_item_size)
{
    self->fHead = tova_pix_nil;
    self->fLength = 0;
    return TBag_InitializeX(&self->fBag, in_header_size, in_item_size);
}

tova_bool TSpecList_Init(TList* self, int32_t in_item_size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TSPECLIST);
    return TList_InitWithHeader(self, int32_t(sizeof(TListLinks)), in_item_size);
}

tova_bool TOpaqueList_Init(TList* self)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TOPAQUELIST);
    return TList_InitWithHeader(self, int32_t(sizeof(TListLinks)), 4);
}

// The ring has no nil at its end: the last item's next is the first item, and that is what ends a
// walk here.
tova_pix TList_Next(TList* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_Next(): Invalid pix.") return tova_pix_nil;
    const tova_pix next = NextOf(self, in_pix);
    TOVA_MEMNODE_PIX_OR(next, "TList_Next(): Invalid pix.") return tova_pix_nil;
    return next == self->fHead ? tova_pix_nil : next;
}

tova_pix TList_PrevItem(TList* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_PrevItem(): Invalid pix.") return tova_pix_nil;
    // The first item's previous is the last item, so the head must be caught before the link is
    // read, or a backward walk would go round for ever.
    if (in_pix == self->fHead)
        return tova_pix_nil;
    const tova_pix prev = PrevOf(self, in_pix);
    if (!prev)
        tovaDebugAssertFailPeer("(tova_int)TList_PrevX(self, in_pix)", __FILE__, __LINE__, nullptr, nullptr);
    return prev;
}

tova_pix TList_LastItem(TList* self) { return self->fHead ? PrevOf(self, self->fHead) : tova_pix_nil; }

// Walks the shorter way round the ring. With 10 items, index 7 becomes 3 steps back from the head,
// -2 becomes 2 steps back to item 8, and -8 becomes 2 steps forward to item 2. An empty list fails
// the range test for every index, so the loops never start from a nil head.
tova_pix TList_ItemAt(TList* self, int32_t in_index)
{
    const int32_t length = self->fLength;
    if (in_index >= length || in_index < -length)
        return tova_pix_nil;
    // Steps from the first item: forward when positive, backward when negative.
    int32_t steps;
    if (in_index >= 0)
        steps = in_index <= length / 2 ? in_index : -(length - in_index);
    else
        steps = -in_index <= length / 2 ? in_index : length + in_index;
    tova_pix pix = self->fHead;
    for (; steps > 0; --steps)
        pix = NextOf(self, pix);
    for (; steps < 0; ++steps)
        pix = PrevOf(self, pix);
    return pix;
}

tova_bool TList_IsChained(TList* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_IsChained(): Invalid pix.") return tova_false;
    return PrevOf(self, in_pix) ? tova_true : tova_false;
}

// Puts an item that is not yet linked after a given one, or first when the neighbour is nil. The
// length grows unconditionally, so a linked item must go through TList_RelinkAfter instead.
void TList_ChainAfterX(TList* self, tova_pix in_after_this, tova_pix in_pix, void* in_holder)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_ChainAfterX(): Invalid pix.") return;
    Links item(self, in_pix, in_holder);
    ++self->fLength;
    if (!self->fHead) {
        TOVA_ASSERT(in_after_this == tova_pix_nil);
        // A lone item is its own neighbour on both sides, which keeps the ring closed and its
        // previous non-nil.
        item->fPrev = item->fNext = in_pix;
        self->fHead = in_pix;
        return;
    }
    tova_pix after = in_after_this;
    if (!after) {
        // Becoming first means standing between the last item and the old head. With A, B and a
        // new X, X goes after B and before A, and only the moved head makes the order X, A, B
        // rather than A, B, X.
        after = PrevOf(self, self->fHead);
        self->fHead = in_pix;
    }
    const tova_pix next = NextOf(self, after);
    item->fPrev = after;
    item->fNext = next;
    SetNext(self, after, in_pix);
    SetPrev(self, next, in_pix);
}

// The mirror of TList_ChainAfterX: a nil neighbour appends the item at the end.
void TList_ChainBeforeX(TList* self, tova_pix in_before_this, tova_pix in_pix, void* in_holder)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_ChainBeforeX(): Invalid pix.") return;
    Links item(self, in_pix, in_holder);
    ++self->fLength;
    if (!self->fHead) {
        TOVA_ASSERT(in_before_this == tova_pix_nil);
        item->fPrev = item->fNext = in_pix;
        self->fHead = in_pix;
        return;
    }
    tova_pix before = in_before_this;
    // Both cases insert at the same place in the ring, between the last item and the head. Moving
    // the head makes the item first; leaving it makes the item last.
    if (before == self->fHead)
        self->fHead = in_pix;
    else if (!before)
        before = self->fHead;
    const tova_pix prev = PrevOf(self, before);
    item->fNext = before;
    item->fPrev = prev;
    SetNext(self, prev, in_pix);
    SetPrev(self, before, in_pix);
}

// Unlinking comes first, so the neighbour must be another item: by the time its links are read,
// in_pix has left the ring. An item that was not linked is simply chained.
void TList_RelinkAfter(TList* self, tova_pix in_after_this, tova_pix in_pix)
{
    TList_Unchain(self, in_pix);
    TList_ChainAfterX(self, in_after_this, in_pix, nullptr);
}

void TList_RelinkBefore(TList* self, tova_pix in_before_this, tova_pix in_pix)
{
    TList_Unchain(self, in_pix);
    TList_ChainBeforeX(self, in_before_this, in_pix, nullptr);
}

// Takes the item out of the ring but keeps its holder and data. An item that is not linked is left
// alone, so the length is not counted down twice.
void TList_Unchain(TList* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_Unchain(): Invalid pix.") return;
    Links item(self, in_pix);
    const tova_pix prev = item->fPrev;
    if (!prev)
        return;
    --self->fLength;
    TOVA_ASSERT(self->fLength >= 0);
    const tova_pix next = item->fNext;
    // An item that is its own next was the only one, so the list becomes empty.
    if (in_pix == self->fHead)
        self->fHead = next == in_pix ? tova_pix_nil : next;
    SetNext(self, prev, next);
    SetPrev(self, next, prev);
    // This must come last. For a lone item prev and next are the item itself, and the SetPrev
    // above would write a non-nil link back. Only fPrev marks the item as unlinked; fNext keeps
    // its old value.
    item->fPrev = tova_pix_nil;
}

void TList_RemoveItem(TList* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_RemoveItem(): Invalid pix.") return;
    // Unlinking must come before freeing, because TBag_FreeHolder writes its own link over the
    // holder's first 4 bytes, where fPrev lies, and may drop the whole page.
    TList_Unchain(self, in_pix);
    TBag_FreeHolder(&self->fBag, in_pix);
}

namespace {

using ChainProc = void (*)(TList*, tova_pix, tova_pix, void*);

// Allocates and links in one step, handing the located holder to the chain procedure so that it
// need not locate the item again. The page stays locked even when out_holder is nil, so the caller
// must unlocate the new item. When allocation fails, the list is unchanged.
tova_pix NewChained(TList* self, tova_pix in_neighbour, void** out_holder, ChainProc in_chain)
{
    void* holder = nullptr;
    const tova_pix pix = TBag_AllocHolder(&self->fBag, &holder);
    if (!pix)
        return tova_pix_nil;
    in_chain(self, in_neighbour, pix, holder);
    if (out_holder)
        *out_holder = holder;
    return pix;
}

// A new item chained with `count` bytes of `item` (none when nil), unlocated.
tova_pix Added(TList* self, tova_pix in_neighbour, ChainProc in_chain, const void* in_item, int32_t in_count)
{
    void* holder = nullptr;
    const tova_pix pix = NewChained(self, in_neighbour, &holder, in_chain);
    if (!pix)
        return tova_pix_nil;
    // Without an item the data bytes are not cleared and hold whatever the holder held before.
    if (in_item)
        tova_mem_copy(static_cast<uint8_t*>(holder) + self->fBag.fHeaderSize, in_item, in_count);
    // The holder address must not be used after this, as the page is no longer locked for it.
    TBag_Unlocate(&self->fBag, pix);
    return pix;
}

}  // namespace

tova_pix TList_NewAfter(TList* self, tova_pix in_after_this, void** out_holder)
{
    return NewChained(self, in_after_this, out_holder, TList_ChainAfterX);
}

tova_pix TList_NewBefore(TList* self, tova_pix in_before_this, void** out_holder)
{
    return NewChained(self, in_before_this, out_holder, TList_ChainBeforeX);
}

tova_pix TSpecList_AddAfter(TList* self, tova_pix in_after_this, const void* in_item)
{
    return Added(self, in_after_this, TList_ChainAfterX, in_item, self->fBag.fItemSize);
}

tova_pix TSpecList_AddBefore(TList* self, tova_pix in_before_this, const void* in_item)
{
    return Added(self, in_before_this, TList_ChainBeforeX, in_item, self->fBag.fItemSize);
}

tova_pix TOpaqueList_AddAfter(TList* self, tova_pix in_after_this, uint32_t in_value)
{
    // The value is copied from the parameter itself before the call returns, so its address need
    // not outlive it.
    return Added(self, in_after_this, TList_ChainAfterX, &in_value, 4);
}

tova_pix TOpaqueList_AddBefore(TList* self, tova_pix in_before_this, uint32_t in_value)
{
    return Added(self, in_before_this, TList_ChainBeforeX, &in_value, 4);
}

// ---- Visits ------------------------------------------------------------------------------

tova_bool TListVisit_Open(TMemNode* in_node, tova_pix in_pix, int32_t in_offset, TListVisit* inout_visit)
{
    // The handle and the offset come separately, because a visit may serve items whose handle is
    // not their plain offset. For lists the two are the same number.
    inout_visit->fItemHolder = static_cast<uint8_t*>(TMemNode_LocateWithPage(in_node, in_offset, &inout_visit->fHandle));
    if (!inout_visit->fItemHolder)
        return tova_false;
    inout_visit->fIndex = in_pix;
    return tova_true;
}

uint8_t* TListVisit_Move(TMemNode* in_node, tova_pix in_pix, int32_t in_from, int32_t in_to, TListVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fIndex);
    TOVA_ASSERT(inout_visit->fHandle);
    TOVA_ASSERT(inout_visit->fItemHolder);
    // The result is kept apart until it is known to be good, so a failed move leaves the visit on
    // its old item.
    uint8_t* holder = TMemNode_MoveLock(in_node, &inout_visit->fHandle, inout_visit->fItemHolder, in_from, in_to);
    if (!holder)
        return nullptr;
    inout_visit->fItemHolder = holder;
    inout_visit->fIndex = in_pix;
    return holder;
}

// Gives back the page only. The index and holder address are not reset, so the visit must be begun
// again before it moves.
void TListVisit_Close(TListVisit* inout_visit) { TMemNode_ReleaseLock(&inout_visit->fHandle); }

// A nil handle starts at the first item. For an empty list the answer is false and the visit stays
// cleared.
tova_bool TList_BeginVisit(TList* self, tova_pix in_pix, TListVisit* inout_visit)
{
    *inout_visit = TListVisit{};
    const tova_pix pix = in_pix ? in_pix : self->fHead;
    return pix ? TListVisit_Open(&self->fBag.fNode, pix, int32_t(pix), inout_visit) : tova_false;
}

void TList_CloseVisit(TList*, TListVisit* inout_visit) { TListVisit_Close(inout_visit); }

void* TList_VisitAt(TList* self, tova_pix in_pix, TListVisit* inout_visit)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TList_VisitAt(): Invalid pix.") return nullptr;
    // The visit's index serves as the offset it moves from, so it must always match the holder
    // address.
    uint8_t* holder =
        TListVisit_Move(&self->fBag.fNode, in_pix, int32_t(inout_visit->fIndex), int32_t(in_pix), inout_visit);
    return holder ? holder + self->fBag.fHeaderSize : nullptr;
}

void* TList_VisitHead(TList* self, TListVisit* inout_visit)
{
    return self->fHead ? TList_VisitAt(self, self->fHead, inout_visit) : nullptr;
}

void* TList_VisitTail(TList* self, TListVisit* inout_visit)
{
    if (!self->fHead || !TList_VisitAt(self, self->fHead, inout_visit))
        return nullptr;
    // The last item is known only through the first one's previous link, so the visit passes
    // through the head.
    return TList_VisitAt(self, reinterpret_cast<TListLinks*>(inout_visit->fItemHolder)->fPrev, inout_visit);
}

void* TList_VisitNextItem(TList* self, TListVisit* inout_visit)
{
    if (!inout_visit->fItemHolder)
        return nullptr;
    // The link is read straight from the locked holder. At the last item the visit stays put, so a
    // step back is still possible.
    const tova_pix next = reinterpret_cast<TListLinks*>(inout_visit->fItemHolder)->fNext;
    if (!next || next == self->fHead)
        return nullptr;
    return TList_VisitAt(self, next, inout_visit);
}

void* TList_VisitPrevItem(TList* self, TListVisit* inout_visit)
{
    // Stops at the head, whose previous link would lead round to the last item.
    if (!inout_visit->fItemHolder || inout_visit->fIndex == self->fHead)
        return nullptr;
    const tova_pix prev = reinterpret_cast<TListLinks*>(inout_visit->fItemHolder)->fPrev;
    return prev ? TList_VisitAt(self, prev, inout_visit) : nullptr;
}

}  // namespace tova2
