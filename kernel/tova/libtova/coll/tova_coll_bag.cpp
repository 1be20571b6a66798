// Bags and lists: holder allocation, list links, visits and iterators.
#include "tova/libtova/coll/tova_coll_bag.h"

namespace {

// Keeps fixed-size holders on 1024-byte pages and builds circular lists, visits and iterators on
// top of them. A pix is the offset of a page plus the offset of a holder inside it, and each page
// starts with its own free count and free-space fields. Lists keep the previous and next pix in
// the holder's header, so the bag's code moves item data past fHeaderSize. A holder fresh from
// TBag_AllocHolder stays located until TBag_Unlocate. Iterators reach a list through function
// pointers, and a visit keeps its current page locked between steps.
int32_t RoundUp4(int32_t n) { return (n + 3) & ~3; }

// Page fields.
int32_t PageFree(const uint8_t* p) { return int32_t(TovaColl_Get32(p + 0)); }
// Counts the holders not in use, both never used and freed; when it reaches fHoldersPerPage the
// page is empty and can go.
void SetPageFree(uint8_t* p, int32_t v) { TovaColl_Put32(p + 0, uint32_t(v)); }
int32_t PageNextUnused(const uint8_t* p) { return TovaColl_Get16(p + 4); }
// Offset of the first holder never handed out, or 0 once that run is used up.
void SetPageNextUnused(uint8_t* p, int32_t v) { TovaColl_Put16(p + 4, v); }
int32_t PageFirstFree(const uint8_t* p) { return TovaColl_Get16(p + 6); }
// Head of the chain of freed holders, with 0 for none. Zero can stand for the end because the page
// fields lie there and no holder does.
void SetPageFirstFree(uint8_t* p, int32_t v) { TovaColl_Put16(p + 6, v); }

// Tests only that the offset falls on a holder boundary and that the holder ends within the page,
// not whether the holder is in use.
bool ValidHolder(const TBag* self, int32_t off)
{
    return off >= TOVA_BAG_PAGE_HEADER && (off - TOVA_BAG_PAGE_HEADER) % self->fHolderSize == 0 &&
           off + self->fHolderSize <= 1024;
}

}  // namespace

tova_bool TBag_InitializeX(TBag* self, int32_t in_header_size, int32_t in_item_size)
{
    // Set ahead of the checks, so a refused bag still counts as empty.
    self->fItems = 0;
    self->fSearchOffset = 0;
    if (!(in_item_size > 0)) {
        TOVA_ASSERT(in_item_size > 0);
        return tova_false;
    }
    const int32_t header = RoundUp4(in_header_size > 0 ? in_header_size : 0);
    // Capping the item size keeps the rounding from overflowing. A capped size is still larger
    // than a page, so it is refused just below and no int16_t field ever receives it.
    const int64_t holder = int64_t(header) + RoundUp4(in_item_size > 2048 ? 2048 : in_item_size);
    // A bag whose holder does not fit a page is refused outright.
    if (holder > TOVA_BAG_PAGE_ROOM) {
        tovaDebugAssertFailPeer("self->fHolderSize <= TOVA_BAG_PAGE_ROOM", __FILE__, __LINE__, nullptr,
                                "TBag_InitializeX(): Item size is too big.");
        return tova_false;
    }
    if (!TMemNode_Initialize(&self->fNode)) return tova_false;
    self->fHeaderSize = int16_t(header);
    self->fItemSize = int16_t(in_item_size);
    self->fHolderSize = int16_t(holder);
    self->fHoldersPerPage = int16_t(TOVA_BAG_PAGE_ROOM / holder);
    return tova_true;
}

tova_bool TBag_Initialize(TBag* self, int32_t in_item_size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TBAG);
    return TBag_InitializeX(self, 0, in_item_size);
}

void TBag_Finalize(TBag* self) { TMemNode_Finalize(&self->fNode); }

// Every pix handed out before this is void. A list must be emptied with TList_Clear, which also
// forgets the first item.
void TBag_Clear(TBag* self)
{
    TMemNode_FreePages(&self->fNode);
    self->fItems = 0;
    self->fSearchOffset = 0;
}

// Takes the first free holder at or after fSearchOffset and leaves its page locked, with one
// LOCATE counted. The caller must match that with TBag_Unlocate. The contents are not cleared.
tova_pix TBag_AllocHolder(TBag* self, void** out_holder)
{
    if (out_holder) *out_holder = nullptr;
    if (tova_std_memory_alloc_should_fail()) {
        TovaColl_Notify(TOVA_COLL_EV_ALLOC, &self->fNode, tova_pix_nil, self->fItemSize);
        return tova_pix_nil;
    }
    uint8_t* page = nullptr;
    // No page before this offset has a free holder: it moves forward only past full pages, and
    // freeing a holder moves it back.
    int32_t page_off = self->fSearchOffset;
    int32_t holder = 0;
    // The loop ends because past the last page there is no handle, and a page is then made there.
    for (;; page_off += 1024) {
        if (!TovaColl_PageHandle(&self->fNode, uint32_t(page_off))) {
            if (!TMemNode_NewPage(&self->fNode, page_off)) return tova_pix_nil;
            page = TovaColl_LockAt(&self->fNode, uint32_t(page_off));
            if (!page) return tova_pix_nil;
            // The first holder is given out at once, so the unused run starts at the second. The
            // free count still includes it and is lowered after the loop, as for the other cases.
            SetPageNextUnused(page, TOVA_BAG_PAGE_HEADER + self->fHolderSize);
            SetPageFirstFree(page, 0);
            SetPageFree(page, self->fHoldersPerPage);
            holder = TOVA_BAG_PAGE_HEADER;
            break;
        }
        page = TovaColl_LockAt(&self->fNode, uint32_t(page_off));
        if (!page) return tova_pix_nil;
        const int32_t unused = PageNextUnused(page);
        if (unused > 0) {
            // Holders never used go first; the freed chain is looked at only when the run no
            // longer has room for a whole holder.
            if (unused + self->fHolderSize <= 1024) {
                SetPageNextUnused(page, unused + self->fHolderSize);
                holder = unused;
                break;
            }
            // Marks the run as finished, so later searches go straight to the freed chain.
            SetPageNextUnused(page, 0);
        }
        const int32_t freed = PageFirstFree(page);
        if (freed > 0 && ValidHolder(self, freed)) {
            // The first four bytes of a freed holder hold the offset of the next one, which
            // becomes the new head.
            SetPageFirstFree(page, int32_t(TovaColl_Get32(page + freed)));
            holder = freed;
            break;
        }
        // Only a full page is unlocked here; leaving the loop by a break keeps the lock for the
        // caller.
        TovaColl_UnlockAt(&self->fNode, uint32_t(page_off));
    }
    // page_off is a multiple of 1024, so the two parts can be split again: page 1024 and holder 56
    // make 1080. The holder lies after the page fields, so the pix is nonzero even on the first
    // page.
    const tova_pix pix = tova_pix(page_off + holder);
    TOVA_ASSERT_MSG(pix < 0xFFFFFFu, "Memnode is too big, turn off TOVA_CONFIG_MEMNODE_DEBUG_ID");
    self->fItems += 1;
    self->fSearchOffset = page_off;
    SetPageFree(page, PageFree(page) - 1);
    if (out_holder) *out_holder = page + holder;
    TovaColl_Notify(TOVA_COLL_EV_ALLOC, &self->fNode, pix, self->fHolderSize);
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, &self->fNode, pix, +1);
    return pix;
}

// The item's bytes are left as they were, which may be the data of an earlier holder.
tova_pix TBag_NewItem(TBag* self)
{
    const tova_pix pix = TBag_AllocHolder(self, nullptr);
    if (pix) TBag_Unlocate(self, pix);
    return pix;
}

tova_pix TBag_NewZeroItem(TBag* self)
{
    void* holder = nullptr;
    const tova_pix pix = TBag_AllocHolder(self, &holder);
    if (!pix) return pix;
    // Clears the item only; the header in front of it keeps its old bytes.
    memset(static_cast<uint8_t*>(holder) + self->fHeaderSize, 0, size_t(self->fItemSize));
    TBag_Unlocate(self, pix);
    return pix;
}

void TBag_FreeHolder(TBag* self, tova_pix in_pix)
{
    if (in_pix == tova_pix_nil) {
        tovaDebugAssertFailPeer("in_pix != tova_pix_nil", __FILE__, __LINE__, nullptr, "TBag_FreeHolder(): pix unmatch.");
        return;
    }
    // The low ten bits are the offset within the page: 0x438 splits into page 0x400 and holder
    // 0x38.
    const int32_t page_off = int32_t(in_pix & ~0x3FFu);
    const int32_t o = int32_t(in_pix & 0x3FFu);
    uint8_t* page = TovaColl_LockAt(&self->fNode, uint32_t(page_off));
    if (!page) {
        tovaDebugAssertFailPeer("self->fNode.fHandles[n]", __FILE__, __LINE__, nullptr,
                                "TBag_FreeHolder(): Try to free the item that does not exist.");
        return;
    }
    if (!ValidHolder(self, o)) {
        TovaColl_UnlockAt(&self->fNode, uint32_t(page_off));
        tovaDebugAssertFailPeer("ValidHolder(self, o)", __FILE__, __LINE__, nullptr, "TBag_FreeHolder(): pix unmatch.");
        return;
    }
    self->fItems -= 1;
    TOVA_ASSERT(self->fItems >= 0);
    // The old head must be saved in the holder before the holder becomes the head, or the rest of
    // the chain would be lost. This overwrites the holder's first four bytes.
    TovaColl_Put32(page + o, uint32_t(PageFirstFree(page)));
    SetPageFirstFree(page, o);
    SetPageFree(page, PageFree(page) + 1);
    // The last holder in use on the page has gone. The page is unlocked before it is freed, and
    // the search starts over from 0 so that the gap is found.
    if (PageFree(page) >= self->fHoldersPerPage) {
        TovaColl_UnlockAt(&self->fNode, uint32_t(page_off));
        TMemNode_FreePage(&self->fNode, page_off);
        self->fSearchOffset = 0;
    } else {
        TovaColl_UnlockAt(&self->fNode, uint32_t(page_off));
        // Only a page before the search offset has to pull it back; the search reaches the same
        // page or a later one anyway.
        if (int32_t(in_pix) < self->fSearchOffset) self->fSearchOffset = page_off;
    }
    TovaColl_Notify(TOVA_COLL_EV_FREE, &self->fNode, in_pix, 0);
}

// Answers the start of the holder, header included, and counts as LOCATE. TBag_LockItem differs on
// both points: it answers the item past the header and counts as ITEM_LOCK.
void* TBag_Locate(TBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_Locate")) return nullptr;
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, &self->fNode, in_pix, +1);
    return TovaColl_LockAt(&self->fNode, in_pix);
}

void TBag_Unlocate(TBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_Unlocate")) return;
    // Told while the page is still locked, so a listener can still read the item.
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, &self->fNode, in_pix, -1);
    TovaColl_UnlockAt(&self->fNode, in_pix);
}

void* TBag_LockItem(TBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_LockItem")) return nullptr;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fNode, in_pix, +1);
    uint8_t* holder = TovaColl_LockAt(&self->fNode, in_pix);
    return holder ? holder + self->fHeaderSize : nullptr;
}

void TBag_UnlockItem(TBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_UnlockItem")) return;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fNode, in_pix, -1);
    TovaColl_UnlockAt(&self->fNode, in_pix);
}

// A pix that is refused or has no page leaves out_record untouched.
void TBag_GetSpec(TBag* self, tova_pix in_pix, void* out_record)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_GetSpec")) return;
    const uint8_t* holder = TovaColl_LockAt(&self->fNode, in_pix);
    if (!holder) return;
    memcpy(out_record, holder + self->fHeaderSize, size_t(self->fItemSize));
    TovaColl_UnlockAt(&self->fNode, in_pix);
}

void TBag_SetSpec(TBag* self, tova_pix in_pix, const void* in_record)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_SetSpec")) return;
    uint8_t* holder = TovaColl_LockAt(&self->fNode, in_pix);
    if (!holder) return;
    memcpy(holder + self->fHeaderSize, in_record, size_t(self->fItemSize));
    TovaColl_UnlockAt(&self->fNode, in_pix);
}

uint32_t TBag_GetOpaque(TBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_GetOpaque")) return 0;
    const uint8_t* holder = TovaColl_LockAt(&self->fNode, in_pix);
    if (!holder) return 0;
    uint32_t word;
    // Four bytes are read whatever the item size. Item room is rounded up to a multiple of four,
    // so the read stays inside the holder.
    memcpy(&word, holder + self->fHeaderSize, sizeof(word));
    TovaColl_UnlockAt(&self->fNode, in_pix);
    return word;
}

void TBag_SetOpaque(TBag* self, tova_pix in_pix, uint32_t in_word)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TBag_SetOpaque")) return;
    uint8_t* holder = TovaColl_LockAt(&self->fNode, in_pix);
    if (!holder) return;
    memcpy(holder + self->fHeaderSize, &in_word, sizeof(in_word));
    TovaColl_UnlockAt(&self->fNode, in_pix);
}

// ======================================================================================
// Lists
// ======================================================================================

namespace {

// Byte offsets of the two links in the holder header, which must therefore be at least 8 bytes.
// The links form a ring: the last item's next is the first, and the first item's previous is the
// last.
constexpr int32_t kPrev = 0;
constexpr int32_t kNext = 4;

// Links are read with the tank's peek on the page handle, without locating.
tova_pix Peek(TList* self, tova_pix pix, int32_t field)
{
    const tova_handle page = TovaColl_PageHandle(&self->fBag.fNode, pix);
    if (!page) return tova_pix_nil;
    return tova_pix(tova_std_handle_peek_int(page, int32_t(pix & 0x3FFu) + field));
}

// Writes one link under a lock of its own and tells no event; if the page cannot be locked, the
// write is dropped.
void Poke(TList* self, tova_pix pix, int32_t field, tova_pix value)
{
    uint8_t* holder = TovaColl_LockAt(&self->fBag.fNode, pix);
    if (!holder) return;
    memcpy(holder + field, &value, sizeof(value));
    TovaColl_UnlockAt(&self->fBag.fNode, pix);
}

// prev and next may be the same item. Adding B to a list holding only A sets both links of B to A
// and both links of A to B.
void LinkBetween(TList* self, tova_pix prev, tova_pix next, tova_pix pix)
{
    Poke(self, pix, kPrev, prev);
    Poke(self, pix, kNext, next);
    Poke(self, prev, kNext, pix);
    Poke(self, next, kPrev, pix);
}

// An empty list takes `pix` as its one item, linked to itself; whether it was
// empty. A position given for an empty list names no item of it and is
// reported with the caller's check.
bool ChainIntoEmpty(TList* self, tova_pix neighbour, tova_pix pix, const char* check)
{
    // fFirst alone decides whether a list is empty; the length is already raised by the time this
    // is called.
    if (self->fFirst)
        return false;
    if (neighbour != tova_pix_nil) tovaDebugAssertFailPeer(check, __FILE__, __LINE__, nullptr, nullptr);
    // Linking the item to itself keeps the ring closed and gives it a previous link that is not
    // nil, which is what TList_IsChained looks for.
    Poke(self, pix, kPrev, pix);
    Poke(self, pix, kNext, pix);
    self->fFirst = pix;
    return true;
}

}  // namespace

// The header size must leave room for both links, 8 bytes; the shown initializers pass exactly
// that.
tova_bool TList_InitializeX(TList* self, int32_t in_header_size, int32_t in_item_size)
{
    self->fFirst = tova_pix_nil;
    self->fLength = 0;
    return TBag_InitializeX(&self->fBag, in_header_size, in_item_size);
}

tova_bool TSpecList_Initialize(TList* self, int32_t in_record_size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TSPECLIST);
    return TList_InitializeX(self, 8, in_record_size);
}

tova_bool TOpaqueList_Initialize(TList* self)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TOPAQUELIST);
    return TList_InitializeX(self, 8, 4);
}

// The first item must be forgotten along with the pages, since its pix no longer names anything.
void TList_Clear(TList* self)
{
    TBag_Clear(&self->fBag);
    self->fFirst = tova_pix_nil;
    self->fLength = 0;
}

tova_pix TList_Next(TList* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TList_Next")) return tova_pix_nil;
    const tova_pix next = Peek(self, in_pix, kNext);
    // The ring leads from the last item back to the first, so meeting the first means the end.
    return next == self->fFirst ? tova_pix_nil : next;
}

tova_pix TList_Prev(TList* self, tova_pix in_pix)
{
    // The first item's previous link names the last item, so it must be stopped here rather than
    // followed. A nil pix is answered quietly, without a report.
    if (!in_pix || in_pix == self->fFirst) return tova_pix_nil;
    return Peek(self, in_pix, kPrev);
}

// The ring gives the last item in one step, with no walk.
tova_pix TList_Last(TList* self) { return self->fFirst ? Peek(self, self->fFirst, kPrev) : tova_pix_nil; }

// A nil previous link marks an item outside the list. TList_Unchain writes it, and a chained item
// never has one, even when it is alone.
tova_bool TList_IsChained(TList* self, tova_pix in_pix)
{
    return in_pix != tova_pix_nil && Peek(self, in_pix, kPrev) != tova_pix_nil;
}

// The item must not be chained yet; TList_MoveAfter handles one that is. A nil position puts it at
// the front.
void TList_ChainAfterX(TList* self, tova_pix in_after_this, tova_pix in_pix, void* /*in_holder*/)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TList_ChainAfterX")) return;
    self->fLength += 1;
    if (ChainIntoEmpty(self, in_after_this, in_pix, "in_after_this == tova_pix_nil"))
        return;
    tova_pix a = in_after_this;
    if (!a) {
        // The front lies between the last item and the first. With A, B and a nil position, C goes
        // between B and A and becomes fFirst, giving C, A, B.
        a = Peek(self, self->fFirst, kPrev);
        self->fFirst = in_pix;
    }
    const tova_pix n = Peek(self, a, kNext);
    LinkBetween(self, a, n, in_pix);
}

void TList_ChainBeforeX(TList* self, tova_pix in_before_this, tova_pix in_pix, void* /*in_holder*/)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TList_ChainBeforeX")) return;
    self->fLength += 1;
    if (ChainIntoEmpty(self, in_before_this, in_pix, "in_before_this == tova_pix_nil"))
        return;
    tova_pix b = in_before_this;
    // Must be tested before nil is replaced below. A nil position means the end of the list: C
    // also goes between B and A, but fFirst stays at A, giving A, B, C.
    if (b == self->fFirst) self->fFirst = in_pix;
    if (!b) b = self->fFirst;
    const tova_pix p = Peek(self, b, kPrev);
    LinkBetween(self, p, b, in_pix);
}

void TList_Unchain(TList* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TList_Unchain")) return;
    const tova_pix prev = Peek(self, in_pix, kPrev);
    // An item that is not chained has nothing to undo, so the length stays as it is.
    if (!prev) return;
    self->fLength -= 1;
    TOVA_ASSERT(self->fLength >= 0);
    const tova_pix next = Peek(self, in_pix, kNext);
    // An item whose next is itself was the only one, and the list becomes empty.
    if (in_pix == self->fFirst) self->fFirst = next == in_pix ? tova_pix_nil : next;
    Poke(self, prev, kNext, next);
    Poke(self, next, kPrev, prev);
    // Has to come last: for a sole item the two writes above go to the item itself and would put
    // its previous link back.
    Poke(self, in_pix, kPrev, tova_pix_nil);
}

// The position must name an item other than the one being moved, as that one is taken out of the
// ring first.
void TList_MoveAfter(TList* self, tova_pix in_after_this, tova_pix in_pix)
{
    if (TList_IsChained(self, in_pix)) TList_Unchain(self, in_pix);
    TList_ChainAfterX(self, in_after_this, in_pix, nullptr);
}

void TList_MoveBefore(TList* self, tova_pix in_before_this, tova_pix in_pix)
{
    if (TList_IsChained(self, in_pix)) TList_Unchain(self, in_pix);
    TList_ChainBeforeX(self, in_before_this, in_pix, nullptr);
}

void TList_DeleteItem(TList* self, tova_pix in_pix)
{
    // Unchaining must come before freeing, because TBag_FreeHolder writes its chain over the first
    // four bytes, where the previous link is kept.
    if (TList_IsChained(self, in_pix)) TList_Unchain(self, in_pix);
    TBag_FreeHolder(&self->fBag, in_pix);
}

// The new item is still located on return, so the caller fills it through out_holder and then
// calls TBag_Unlocate. On failure out_holder receives null and the list is unchanged.
tova_pix TList_NewItemAfter(TList* self, tova_pix in_after_this, void** out_holder)
{
    void* holder = nullptr;
    const tova_pix pix = TBag_AllocHolder(&self->fBag, &holder);
    if (out_holder) *out_holder = holder;
    if (pix) TList_ChainAfterX(self, in_after_this, pix, holder);
    return pix;
}

tova_pix TList_NewItemBefore(TList* self, tova_pix in_before_this, void** out_holder)
{
    void* holder = nullptr;
    const tova_pix pix = TBag_AllocHolder(&self->fBag, &holder);
    if (out_holder) *out_holder = holder;
    if (pix) TList_ChainBeforeX(self, in_before_this, pix, holder);
    return pix;
}

namespace {

tova_pix AddRecord(TList* self, tova_pix pos, bool after, const void* record, size_t len)
{
    void* holder = nullptr;
    const tova_pix pix = after ? TList_NewItemAfter(self, pos, &holder) : TList_NewItemBefore(self, pos, &holder);
    if (!pix) return pix;
    // A null record leaves the item's bytes as they are, though the item is still chained.
    if (record) memcpy(static_cast<uint8_t*>(holder) + self->fBag.fHeaderSize, record, len);
    TBag_Unlocate(&self->fBag, pix);
    return pix;
}

}  // namespace

tova_pix TSpecList_AppendAfter(TList* self, tova_pix in_after_this, const void* in_record)
{
    return AddRecord(self, in_after_this, true, in_record, size_t(self->fBag.fItemSize));
}

tova_pix TSpecList_InsertBefore(TList* self, tova_pix in_before_this, const void* in_record)
{
    return AddRecord(self, in_before_this, false, in_record, size_t(self->fBag.fItemSize));
}

tova_pix TOpaqueList_AppendAfter(TList* self, tova_pix in_after_this, uint32_t in_word)
{
    return AddRecord(self, in_after_this, true, &in_word, sizeof(in_word));
}

tova_pix TOpaqueList_InsertBefore(TList* self, tova_pix in_before_this, uint32_t in_word)
{
    return AddRecord(self, in_before_this, false, &in_word, sizeof(in_word));
}

// Negative numbers count from the end, so -1 is the last item. The walk goes whichever way round
// the ring is shorter.
tova_pix TList_NthItem(TList* self, int32_t in_n)
{
    const int32_t len = self->fLength;
    int32_t forward;  // steps from the first item, negative: backward
    if (in_n < 0) {
        // Negating in 64 bits keeps INT32_MIN from overflowing.
        const int64_t m = -int64_t(in_n);
        if (len < m) return tova_pix_nil;
        // In a list of 10, -7 becomes 3 steps forward, while -2 stays 2 steps backward.
        forward = m > len / 2 ? int32_t(len - m) : -int32_t(m);
    } else {
        if (in_n >= len) return tova_pix_nil;
        // In a list of 10, item 8 is past the middle and is reached by 2 steps back from the
        // first: 9, then 8.
        forward = in_n > len / 2 ? -(len - in_n) : in_n;
    }
    tova_pix pix = self->fFirst;
    for (; forward > 0 && pix; --forward) pix = Peek(self, pix, kNext);
    for (; forward < 0 && pix; ++forward) pix = Peek(self, pix, kPrev);
    return pix;
}

int32_t TList_Order(TList* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TList_Order")) return -1;
    int32_t i = 0;
    // The ring never ends by itself, so the length bounds the walk for an item that is not in the
    // list.
    for (tova_pix p = self->fFirst; p && i < self->fLength; p = Peek(self, p, kNext), ++i) {
        if (p == in_pix) return i;
    }
    return -1;
}

// ---- Visits --------------------------------------------------------------------------------

tova_bool TList_BeginVisit(TList* self, tova_pix in_pix, TListVisit* io_visit)
{
    // The visit is reset without unlocking anything, so one that is still open must be ended
    // first. A failed start leaves it in this cleared state.
    io_visit->fIndex = tova_pix_nil;
    io_visit->fHandle = tova_handle_nil;
    io_visit->fItemHolder = nullptr;
    if (!self->fFirst) return tova_false;
    const tova_pix pix = in_pix ? in_pix : self->fFirst;
    tova_handle page;
    uint8_t* holder = TovaColl_LockAt(&self->fBag.fNode, pix, &page);
    if (!holder) {
        tovaDebugAssertFailPeer("holder != tova_nil", __FILE__, __LINE__, nullptr, "TList_BeginVisit(): Invalid pix.");
        return tova_false;
    }
    io_visit->fIndex = pix;
    io_visit->fHandle = page;
    io_visit->fItemHolder = holder;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fBag.fNode, pix, +1);
    return tova_true;
}

// Answers the item past the header, while the visit itself keeps the start of the holder, where
// the next step reads its links.
void* TList_VisitAt(TList* self, tova_pix in_pix, TListVisit* io_visit)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TList_VisitAt")) return nullptr;
    uint8_t* holder = TovaColl_VisitMove(&self->fBag.fNode, in_pix, io_visit);
    return holder ? holder + self->fBag.fHeaderSize : nullptr;
}

void* TList_VisitFirst(TList* self, TListVisit* io_visit)
{
    return self->fFirst ? TList_VisitAt(self, self->fFirst, io_visit) : nullptr;
}

void* TList_VisitLast(TList* self, TListVisit* io_visit)
{
    const tova_pix last = TList_Last(self);
    return last ? TList_VisitAt(self, last, io_visit) : nullptr;
}

namespace {

// A visit that is not open holds no item to step from: a caller error,
// reported as the other visit moves report it.
bool VisitIsOpen(const TListVisit* in_visit)
{
    const bool open = in_visit->fIndex && in_visit->fHandle && in_visit->fItemHolder;
    TOVA_ASSERT(in_visit->fIndex && in_visit->fHandle && in_visit->fItemHolder);
    return open;
}

}  // namespace

void* TList_VisitNext(TList* self, TListVisit* io_visit)
{
    if (!VisitIsOpen(io_visit)) return nullptr;
    tova_pix next;
    // The current page is locked, so the link is read straight from the holder.
    memcpy(&next, io_visit->fItemHolder + kNext, sizeof(next));
    // At the last item the answer is null but the visit stays there, still held, so a step back
    // from it works and TList_EndVisit is still due.
    if (!next || next == self->fFirst) return nullptr;
    return TList_VisitAt(self, next, io_visit);
}

void* TList_VisitPrev(TList* self, TListVisit* io_visit)
{
    if (!VisitIsOpen(io_visit) || io_visit->fIndex == self->fFirst) return nullptr;
    tova_pix prev;
    memcpy(&prev, io_visit->fItemHolder + kPrev, sizeof(prev));
    return prev ? TList_VisitAt(self, prev, io_visit) : nullptr;
}

void TList_EndVisit(TList* self, TListVisit* io_visit)
{
    // The nil handle left behind makes a second call do nothing.
    if (io_visit->fHandle) {
        tova_std_handle_unlock(io_visit->fHandle);
        TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fBag.fNode, io_visit->fIndex, -1);
    }
    io_visit->fIndex = tova_pix_nil;
    io_visit->fHandle = tova_handle_nil;
    io_visit->fItemHolder = nullptr;
}

// ======================================================================================
// Object iterator
// ======================================================================================

void TObjectIterator_Clear(TObjectIterator* self)
{
    // Fills the record with a nonzero pattern, so each field used later must be set after this. A
    // function pointer left alone would pass the null tests below and be called.
    memset(static_cast<void*>(self), 0xA5, sizeof(*self));
    self->fLockCount = 0;
}

void* TObjectIterator_Lock(TObjectIterator* self)
{
    // Counted even when there is no lock function or it answers null, so every call needs its
    // TObjectIterator_Unlock.
    self->fLockCount += 1;
    return self->fLock ? self->fLock(self) : nullptr;
}

void TObjectIterator_Unlock(TObjectIterator* self)
{
    self->fLockCount -= 1;
    TOVA_ASSERT(self->fLockCount >= 0);
    if (self->fUnlock) self->fUnlock(self);
}

tova_bool TObjectIterator_Next(TObjectIterator* self)
{
    // The unlock function works on fCurrent, so stepping while locked would release another item
    // than the one held.
    TOVA_ASSERT(self->fLockCount == 0);
    return self->fNext(self);
}

void TObjectIterator_Finalize(TObjectIterator* self)
{
    TOVA_ASSERT(self->fLockCount == 0);
    if (self->fFinalize) self->fFinalize(self);
}

namespace {

TList* ListOf(TObjectIterator* itr) { return static_cast<TList*>(itr->fCollection); }

}  // namespace

// Needed before the first item can be read: a newly initialized iterator has a nil current item
// and counts as done.
tova_bool TListIterator_First(TObjectIterator* itr)
{
    itr->fCurrent = ListOf(itr)->fFirst;
    return itr->fCurrent != tova_pix_nil;
}

tova_bool TListIterator_Next(TObjectIterator* itr)
{
    if (itr->fCurrent == tova_pix_nil) return tova_false;
    // TList_Next answers nil after the last item, which leaves the iterator done; further calls
    // then answer false.
    itr->fCurrent = TList_Next(ListOf(itr), tova_pix(itr->fCurrent));
    return itr->fCurrent != tova_pix_nil;
}

void* TSpecListIterator_Lock(TObjectIterator* in_itr)
{
    if (TListIterator_IsDone(in_itr)) {
        TOVA_ASSERT(!TListIterator_IsDone(in_itr));
        return nullptr;
    }
    return TBag_LockItem(&ListOf(in_itr)->fBag, tova_pix(in_itr->fCurrent));
}

void TSpecListIterator_Unlock(TObjectIterator* in_itr)
{
    if (TListIterator_IsDone(in_itr)) {
        TOVA_ASSERT(!TListIterator_IsDone(in_itr));
        return;
    }
    TBag_UnlockItem(&ListOf(in_itr)->fBag, tova_pix(in_itr->fCurrent));
}

void* TOpaqueListIterator_Lock(TObjectIterator* in_itr)
{
    if (TListIterator_IsDone(in_itr)) {
        TOVA_ASSERT(!TListIterator_IsDone(in_itr));
        return nullptr;
    }
    // The stored word itself is answered in pointer form, not an address, so a word of 0 looks
    // like null. It is copied out and no lock remains, so no unlock function is needed.
    return reinterpret_cast<void*>(uintptr_t(TBag_GetOpaque(&ListOf(in_itr)->fBag, tova_pix(in_itr->fCurrent))));
}

tova_bool TListIterator_IsDone(TObjectIterator* in_itr) { return in_itr->fCurrent == tova_pix_nil; }

void TListIterator_Initialize(TList* in_list, TObjectIterator* io_itr)
{
    // Must come first, since it overwrites the whole record.
    TObjectIterator_Clear(io_itr);
    io_itr->fCollection = in_list;
    io_itr->fCurrent = tova_pix_nil;
    io_itr->fIsDone = TListIterator_IsDone;
    io_itr->fFirst = TListIterator_First;
    io_itr->fNext = TListIterator_Next;
    // The optional functions have to be set to null explicitly after the fill. The typed
    // initializers below replace only those they need.
    io_itr->fLock = nullptr;
    io_itr->fUnlock = nullptr;
    io_itr->fFinalize = nullptr;
}

void TSpecListIterator_Initialize(TList* in_list, TObjectIterator* io_itr)
{
    TListIterator_Initialize(in_list, io_itr);
    io_itr->fLock = TSpecListIterator_Lock;
    io_itr->fUnlock = TSpecListIterator_Unlock;
}

void TOpaqueListIterator_Initialize(TList* in_list, TObjectIterator* io_itr)
{
    TListIterator_Initialize(in_list, io_itr);
    // fUnlock stays null, so TObjectIterator_Unlock only lowers the count here.
    io_itr->fLock = TOpaqueListIterator_Lock;
}
