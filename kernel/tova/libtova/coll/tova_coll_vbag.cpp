// Variable-size item bag: first-fit holders on 1 KB pages with merged free lists.
#include "tova/libtova/coll/tova_coll_vbag.h"

#include <algorithm>

namespace {

// Page fields and free-holder fields, at page offsets.
int32_t PageFree(const uint8_t* page) { return TovaColl_Get16(page + 0); }
int32_t PageFirstFree(const uint8_t* page) { return TovaColl_Get16(page + 2); }
void SetPageFree(uint8_t* page, int32_t v) { TovaColl_Put16(page + 0, v); }
void SetPageFirstFree(uint8_t* page, int32_t v) { TovaColl_Put16(page + 2, v); }
int32_t FreeSize(const uint8_t* page, int32_t off) { return TovaColl_Get16(page + off); }
int32_t FreeNext(const uint8_t* page, int32_t off) { return TovaColl_Get16(page + off + 2); }
void SetFreeSize(uint8_t* page, int32_t off, int32_t v) { TovaColl_Put16(page + off, v); }
void SetFreeNext(uint8_t* page, int32_t off, int32_t v) { TovaColl_Put16(page + off + 2, v); }

int32_t RoundUp4(int32_t n) { return (n + 3) & ~3; }

// A free-list link must name a holder inside the page's holder area.
bool ValidHolderOffset(int32_t off) { return off >= TOVA_VARBAG_PAGE_HEADER && off < 1024 && (off & 3) == 0; }

// A page's free list runs upward in the page's holder area: a link that does
// not is damage, reported, and ends the walk (followed, it would go round
// for ever or read outside the page). The first link is checked against 0.
bool FreeLinkRunsOn(int32_t cur, int32_t next)
{
    if (next == TOVA_VARBAG_NEXT_FREE_NONE || (next > cur && ValidHolderOffset(next))) return true;
    TOVA_ASSERT(next == TOVA_VARBAG_NEXT_FREE_NONE || (next > cur && ValidHolderOffset(next)));
    return false;
}

// The page's first free holder, none when the link to it is damaged.
int32_t FirstFree(const uint8_t* page)
{
    const int32_t first = PageFirstFree(page);
    return FreeLinkRunsOn(0, first) ? first : TOVA_VARBAG_NEXT_FREE_NONE;
}

// Either no free holder is counted and none is listed, or some are and the
// list names the first.
void CheckFreeCount(const uint8_t* page)
{
    TOVA_ASSERT((PageFree(page) == 0) == (PageFirstFree(page) == TOVA_VARBAG_NEXT_FREE_NONE));
}

uint8_t* LockPage(TVarBag* self, int32_t page_off) { return TVarBag_LockAt(self, uint32_t(page_off)); }
void UnlockPage(TVarBag* self, int32_t page_off) { TVarBag_UnlockAt(self, uint32_t(page_off)); }

// Empties a slot of the hold: the hold's own lock on the page stands for one of
// the locks still taken through the slot, further ones become page locks of
// their own, and with none the page is unlocked.
void SettleSlot(TVarBag* self, TVarBagHold* hold, int32_t slot)
{
    const int32_t page = hold->fPage[slot];
    hold->fHeld &= ~(1u << slot);
    if (page == 0) return;
    const uint32_t offset = uint32_t(page - 1) << 10;
    hold->fPage[slot] = 0;
    if (hold->fUses[slot] == 0) {
        TovaColl_UnlockAt(&self->fNode, offset);
        return;
    }
    for (int32_t n = hold->fUses[slot]; n > 1; --n)
        TovaColl_LockAt(&self->fNode, offset);
}

// Only the slots that hold a page: a hold ends at every step of a page that
// arrives a byte at a time, most of its slots empty.
void SettleAll(TVarBag* self)
{
    if (TVarBagHold* hold = self->fHold)
        while (hold->fHeld != 0)
            SettleSlot(self, hold, __builtin_ctz(hold->fHeld));
}

// A page about to be freed leaves the hold first.
void SettlePage(TVarBag* self, int32_t page_off)
{
    TVarBagHold* hold = self->fHold;
    const int32_t slot = (page_off >> 10) % TOVA_VARBAG_HOLD_SLOTS;
    if (hold && hold->fPage[slot] == (page_off >> 10) + 1) SettleSlot(self, hold, slot);
}

void InitPage(uint8_t* page)
{
    SetPageFree(page, 1);
    SetPageFirstFree(page, TOVA_VARBAG_PAGE_HEADER);
    SetFreeSize(page, TOVA_VARBAG_PAGE_HEADER, TOVA_VARBAG_PAGE_ROOM);
    SetFreeNext(page, TOVA_VARBAG_PAGE_HEADER, TOVA_VARBAG_NEXT_FREE_NONE);
}

// Takes n bytes from the free holder at `off` (whose predecessor on the list is
// `prev`, 0 for none); answers the new holder's offset and its full size.
int32_t Carve(TVarBag* self, uint8_t* page, int32_t prev, int32_t off, int32_t n, int32_t* out_size)
{
    const int32_t size = FreeSize(page, off);
    const int32_t r = size - n;
    const int32_t keep = self->fHeaderSize > 4 ? self->fHeaderSize : 4;
    if (r > keep) {
        SetFreeSize(page, off, r);
        const int32_t holder = off + r;
        TovaColl_Put16(page + holder, n);
        *out_size = n;
        return holder;
    }
    const int32_t next = FreeNext(page, off);
    if (prev == 0) SetPageFirstFree(page, next);
    else SetFreeNext(page, prev, next);
    SetPageFree(page, PageFree(page) - 1);
    *out_size = size;
    return off;
}

void ResetScanLevels(TVarBag* self)
{
    for (int16_t& from : self->fScanFrom)
        from = 0;
    self->fRoomCount = 0;
}

// The largest free block of a locked page.
int32_t LargestFree(const uint8_t* page)
{
    int32_t most = 0;
    for (int32_t cur = FirstFree(page); cur != TOVA_VARBAG_NEXT_FREE_NONE;) {
        most = std::max(most, FreeSize(page, cur));
        const int32_t next = FreeNext(page, cur);
        if (!FreeLinkRunsOn(cur, next)) break;
        cur = next;
    }
    return most;
}

bool gScanLevels = true;

// The smallest holder size of class c. Small holders are common and every
// size of them has its own class, so that a request of any size starts its
// search past the pages known to lack room for it.
constexpr int32_t ClassSize(int32_t c) { return c < 64 ? 4 * c : 256 + 32 * (c - 64); }
// The largest class whose smallest size is at most n.
constexpr int32_t ClassAtMost(int32_t n)
{
    const int32_t c = n < 256 ? n / 4 : 64 + (n - 256) / 32;
    return c < TOVA_VARBAG_SCAN_CLASSES ? c : TOVA_VARBAG_SCAN_CLASSES - 1;
}
static_assert(ClassSize(TOVA_VARBAG_SCAN_CLASSES - 1) <= TOVA_VARBAG_PAGE_ROOM &&
              ClassSize(TOVA_VARBAG_SCAN_CLASSES) > TOVA_VARBAG_PAGE_ROOM);

// The first page that may hold a free block of `n` bytes.
int32_t ScanStart(const TVarBag* self, int32_t n)
{
    return gScanLevels ? self->fScanFrom[ClassAtMost(n)] : 0;
}

// No page below `index` has a free block of `n` bytes or more, so none has one
// of any class whose smallest size is n or more.
void NoteNoRoomBelow(TVarBag* self, int32_t n, int32_t index)
{
    int32_t c = ClassAtMost(n);
    if (ClassSize(c) < n) ++c;
    for (; c < TOVA_VARBAG_SCAN_CLASSES; ++c)
        if (self->fScanFrom[c] < index)
            self->fScanFrom[c] = int16_t(index);
    for (int32_t i = 0; i < self->fRoomCount && self->fRoom[i].fPage < index; ++i)
        self->fRoom[i].fMost = int16_t(std::min<int32_t>(self->fRoom[i].fMost, n - 4));
}

// The searches of the classes a page's largest free block has room for
// start at the page at the latest.
void LowerScanLevels(TVarBag* self, int32_t index, int32_t most)
{
    for (int32_t c = 0; c < TOVA_VARBAG_SCAN_CLASSES && ClassSize(c) <= most; ++c)
        if (index < self->fScanFrom[c])
            self->fScanFrom[c] = int16_t(index);
}

// A free left a block of `most` bytes on the page at `index`. Below the searches' starts, the page becomes a room page instead
// of bringing those starts down to it: a bag whose items are remade one
// after another low in it had each search walk every page above them again.
// The room page that says the least gives way when they are all taken.
void NoteRoomOn(TVarBag* self, int32_t index, int32_t most)
{
    bool below = false;
    for (int32_t c = 0; c < TOVA_VARBAG_SCAN_CLASSES && ClassSize(c) <= most && !below; ++c)
        below = index < self->fScanFrom[c];
    if (!below)
        return;
    int32_t at = 0;
    for (; at < self->fRoomCount && self->fRoom[at].fPage < index; ++at) {
    }
    if (at < self->fRoomCount && self->fRoom[at].fPage == index) {
        self->fRoom[at].fMost = int16_t(std::max<int32_t>(self->fRoom[at].fMost, most));
        return;
    }
    if (self->fRoomCount == TOVA_VARBAG_ROOM_PAGES) {
        int32_t least = 0;
        for (int32_t i = 1; i < self->fRoomCount; ++i)
            if (self->fRoom[i].fMost < self->fRoom[least].fMost)
                least = i;
        if (most <= self->fRoom[least].fMost) {
            LowerScanLevels(self, index, most);
            return;
        }
        LowerScanLevels(self, self->fRoom[least].fPage, self->fRoom[least].fMost);
        std::copy(self->fRoom + least + 1, self->fRoom + self->fRoomCount, self->fRoom + least);
        --self->fRoomCount;
        if (least < at)
            --at;
    }
    std::copy_backward(self->fRoom + at, self->fRoom + self->fRoomCount, self->fRoom + self->fRoomCount + 1);
    self->fRoom[at] = TVarBagRoomPage{int16_t(index), int16_t(most)};
    ++self->fRoomCount;
}

// A search saw the page's largest free block.
void NoteLargest(TVarBag* self, int32_t index, int32_t most)
{
    for (int32_t i = 0; i < self->fRoomCount; ++i)
        if (self->fRoom[i].fPage == index)
            self->fRoom[i].fMost = int16_t(most);
}

}  // namespace

tova_bool TVarBag_InitializeX(TVarBag* self, int32_t in_header_size)
{
    if (!TMemNode_Initialize(&self->fNode)) return tova_false;
    self->fItems = 0;
    self->fHeaderSize = int16_t(RoundUp4(in_header_size > 0 ? in_header_size : 0) + 4);
    self->fSearchPage = 0;
    self->fLastPage = 0;
    self->fAllocatedBytes = 0;
    self->fHold = nullptr;
    ResetScanLevels(self);
    return tova_true;
}

tova_bool TVarBag_Initialize(TVarBag* self)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TVARBAG);
    return TVarBag_InitializeX(self, 0);
}

void TVarBag_Finalize(TVarBag* self)
{
    SettleAll(self);
    if (self->fHold) self->fHold->fBag = nullptr;
    self->fHold = nullptr;
    TMemNode_Finalize(&self->fNode);
}

void TVarBag_Clear(TVarBag* self)
{
    SettleAll(self);
    TMemNode_FreePages(&self->fNode);
    self->fItems = 0;
    self->fSearchPage = 0;
    self->fLastPage = 0;
    self->fAllocatedBytes = 0;
    ResetScanLevels(self);
}

tova_pix TVarBag_AllocHolder(TVarBag* self, int32_t in_size, void** out_holder)
{
    if (out_holder) *out_holder = nullptr;
    if (tova_std_memory_alloc_should_fail()) {
        TovaColl_Notify(TOVA_COLL_EV_ALLOC, &self->fNode, tova_pix_nil, in_size);
        return tova_pix_nil;
    }
    TOVA_ASSERT(in_size > 0);
    if (in_size <= 0) return tova_pix_nil;
    const int32_t n = in_size > TOVA_VARBAG_PAGE_ROOM ? TOVA_VARBAG_PAGE_ROOM + 1
                                                      : RoundUp4(in_size) + self->fHeaderSize;
    if (n > TOVA_VARBAG_PAGE_ROOM) {
        tovaDebugAssertFailPeer("n <= TOVA_VARBAG_PAGE_ROOM", __FILE__, __LINE__, nullptr,
                                "TVarBag_AllocHolder(): Item size is too big.");
        return tova_pix_nil;
    }

    int32_t page_off = -1;
    uint8_t* page = nullptr;
    int32_t prev = 0;
    int32_t found = 0;
    if (self->fItems > 0) {
        int32_t empty_slot = -1;
        const int32_t last_index = self->fLastPage / 1024;
        // Whether the page has room, first fit; a page with none is left unlocked.
        const auto look = [&](int32_t index) {
            if (index > last_index)
                return false;
            const int32_t off = index * 1024;
            if (!TovaColl_PageHandle(&self->fNode, uint32_t(off))) {
                if (empty_slot < 0) empty_slot = off;
                return false;
            }
            uint8_t* p = LockPage(self, off);
            if (p == nullptr) return false;
            int32_t before = 0;
            CheckFreeCount(p);
            int32_t cur = FirstFree(p);
            while (cur != TOVA_VARBAG_NEXT_FREE_NONE) {
                if (FreeSize(p, cur) >= n) {
                    found = cur;
                    prev = before;
                    page = p;
                    page_off = off;
                    return true;
                }
                before = cur;
                cur = FreeNext(p, cur);
                if (!FreeLinkRunsOn(before, cur)) break;
            }
            NoteLargest(self, index, LargestFree(p));
            UnlockPage(self, off);
            return false;
        };
        // The page of the last search, the room pages below the start that
        // may hold the block, in page order, then every page from the start.
        const int32_t first_index = ScanStart(self, n);
        bool done = look(self->fSearchPage);
        for (int32_t i = 0; gScanLevels && !done && i < self->fRoomCount && self->fRoom[i].fPage < first_index; ++i)
            if (self->fRoom[i].fMost >= n && self->fRoom[i].fPage != self->fSearchPage)
                done = look(self->fRoom[i].fPage);
        for (int32_t k = first_index; k <= last_index && !done; ++k) {
            done = look(k);
            // The pages searched before this one lacked room (an empty page
            // among them would still be taken before a new one is made).
            if (done && empty_slot < 0)
                NoteNoRoomBelow(self, n, k);
        }
        if (!found) {
            page_off = empty_slot >= 0 ? empty_slot : self->fLastPage + 1024;
            // Every page searched lacked room; the one made now is the first that may have it.
            NoteNoRoomBelow(self, n, page_off / 1024);
        }
    } else {
        page_off = 0;
    }

    if (!found) {
        if (!TMemNode_NewPage(&self->fNode, page_off)) return tova_pix_nil;
        page = LockPage(self, page_off);
        if (page == nullptr) return tova_pix_nil;
        InitPage(page);
        if (page_off > self->fLastPage) self->fLastPage = page_off;
        found = TOVA_VARBAG_PAGE_HEADER;
        prev = 0;
    }

    int32_t holder_size = 0;
    const int32_t holder = Carve(self, page, prev, found, n, &holder_size);
    self->fItems += 1;
    self->fSearchPage = int16_t(page_off / 1024);
    self->fAllocatedBytes += holder_size;
    TovaColl_Put16(page + holder + self->fHeaderSize - 2, holder_size);
    if (out_holder) *out_holder = page + holder;
    const tova_pix pix = tova_pix(page_off + holder);
    TovaColl_Notify(TOVA_COLL_EV_ALLOC, &self->fNode, pix, n);
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, &self->fNode, pix, +1);
    return pix;
}

tova_pix TVarBag_NewItem(TVarBag* self, int32_t in_size)
{
    const tova_pix pix = TVarBag_AllocHolder(self, in_size, nullptr);
    if (pix) TVarBag_Unlocate(self, pix);
    return pix;
}

tova_pix TVarBag_NewZeroItem(TVarBag* self, int32_t in_size)
{
    void* holder = nullptr;
    const tova_pix pix = TVarBag_AllocHolder(self, in_size, &holder);
    if (!pix) return pix;
    memset(static_cast<uint8_t*>(holder) + self->fHeaderSize, 0, size_t(in_size));
    TVarBag_Unlocate(self, pix);
    return pix;
}

void TVarBag_FreeHolder(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_FreeHolder")) return;
    const int32_t page_off = int32_t(in_pix & ~0x3FFu);
    const int32_t o = int32_t(in_pix & 0x3FFu);
    uint8_t* page = LockPage(self, page_off);
    if (page == nullptr) {
        tovaDebugAssertFailPeer("self->fNode.fHandles[n]", __FILE__, __LINE__, nullptr,
                                "TVarBag_FreeHolder(): Try to free the item that does not exist.");
        return;
    }
    const int32_t h = TovaColl_Get16(page + o + self->fHeaderSize - 2);
    // A holder size that does not fit the page means the pix names no holder;
    // merging it would write outside the page.
    if (!ValidHolderOffset(o) || h < 4 || (h & 3) != 0 || o + h > 1024) {
        TOVA_ASSERT(ValidHolderOffset(o) && h >= 4 && (h & 3) == 0 && o + h <= 1024);
        UnlockPage(self, page_off);
        return;
    }
    int32_t prev = 0;
    CheckFreeCount(page);
    int32_t cur = FirstFree(page);
    while (cur != TOVA_VARBAG_NEXT_FREE_NONE && cur < o) {
        prev = cur;
        cur = FreeNext(page, cur);
        if (!FreeLinkRunsOn(prev, cur)) {
            UnlockPage(self, page_off);
            return;
        }
    }
    // A holder that overlaps a free one is not in use (freed twice, or a stale
    // pix); merging it would corrupt the page's free list.
    if (cur == o || (prev != 0 && prev + FreeSize(page, prev) > o) ||
        (cur != TOVA_VARBAG_NEXT_FREE_NONE && o + h > cur)) {
        UnlockPage(self, page_off);
        tovaDebugAssertFailPeer("holder is in use", __FILE__, __LINE__, nullptr,
                                "TVarBag_FreeHolder(): Try to free the item that does not exist.");
        return;
    }
    self->fItems -= 1;
    TOVA_ASSERT(self->fItems >= 0);
    self->fAllocatedBytes -= h;
    // The free block the holder ends in, merged with its neighbours: the only
    // block of the page that grew.
    int32_t merged = h;
    if (prev != 0 && prev + FreeSize(page, prev) == o) {
        int32_t size = FreeSize(page, prev) + h;
        if (cur != TOVA_VARBAG_NEXT_FREE_NONE && o + h == cur) {
            size += FreeSize(page, cur);
            SetFreeNext(page, prev, FreeNext(page, cur));
            SetPageFree(page, PageFree(page) - 1);
        }
        SetFreeSize(page, prev, size);
        merged = size;
    } else {
        if (cur != TOVA_VARBAG_NEXT_FREE_NONE && o + h == cur) {
            merged = h + FreeSize(page, cur);
            SetFreeSize(page, o, merged);
            SetFreeNext(page, o, FreeNext(page, cur));
        } else {
            SetFreeSize(page, o, h);
            SetFreeNext(page, o, cur);
            SetPageFree(page, PageFree(page) + 1);
        }
        if (prev == 0) SetPageFirstFree(page, o);
        else SetFreeNext(page, prev, o);
    }

    TovaColl_Notify(TOVA_COLL_EV_FREE, &self->fNode, in_pix, 0);
    const int32_t first = PageFirstFree(page);
    if (first == TOVA_VARBAG_PAGE_HEADER && FreeSize(page, first) == TOVA_VARBAG_PAGE_ROOM) {
        TOVA_ASSERT(PageFree(page) == 1);
        UnlockPage(self, page_off);
        SettlePage(self, page_off);
        TMemNode_FreePage(&self->fNode, page_off);
        self->fSearchPage = 0;
    } else {
        UnlockPage(self, page_off);
        if (page_off / 1024 < self->fSearchPage) self->fSearchPage = int16_t(page_off / 1024);
    }
    // Only the classes the merged block has room for may now find room on
    // this page: a small holder freed low in a large bag leaves the searches
    // for larger ones where they were, which would otherwise walk every page
    // above it again (a page freed whole has room for all).
    NoteRoomOn(self, page_off / 1024, merged);
}

void TVarBag_DeleteItem(TVarBag* self, tova_pix in_pix) { TVarBag_FreeHolder(self, in_pix); }

void TVarBag_SetScanLevels(tova_bool on) { gScanLevels = on != 0; }

void TVarBag_BeginHold(TVarBag* self, TVarBagHold* out_hold)
{
    if (self->fHold) {
        out_hold->fBag = nullptr;
        return;
    }
    out_hold->fBag = self;
    memset(out_hold->fPage, 0, sizeof(out_hold->fPage));
    out_hold->fHeld = 0;
    self->fHold = out_hold;
}

void TVarBag_EndHold(TVarBagHold* io_hold)
{
    TVarBag* bag = io_hold->fBag;
    if (!bag || bag->fHold != io_hold) return;
    SettleAll(bag);
    bag->fHold = nullptr;
    io_hold->fBag = nullptr;
}

uint8_t* TVarBag_HeldPageMiss(TVarBag* self, uint32_t offset)
{
    TVarBagHold* hold = self->fHold;
    const int32_t slot = int32_t((offset >> 10) % uint32_t(TOVA_VARBAG_HOLD_SLOTS));
    // A slot whose page is still in use keeps it; this page is locked on its own.
    if (hold->fUses[slot] > 0 && hold->fPage[slot] != 0) return TovaColl_LockAt(&self->fNode, offset);
    SettleSlot(self, hold, slot);
    uint8_t* at = TovaColl_LockAt(&self->fNode, offset);
    if (!at) return nullptr;
    hold->fPage[slot] = int32_t(offset >> 10) + 1;
    hold->fHeld |= 1u << slot;
    hold->fUses[slot] = 1;
    hold->fBase[slot] = at - (offset & 0x3FFu);
    return at;
}

void* TVarBag_Locate(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_Locate")) return nullptr;
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, &self->fNode, in_pix, +1);
    return TVarBag_LockAt(self, in_pix);
}

void TVarBag_Unlocate(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_Unlocate")) return;
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, &self->fNode, in_pix, -1);
    TVarBag_UnlockAt(self, in_pix);
}


tova_pix TVarBag_DuplicateItem(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_DuplicateItem")) return tova_pix_nil;
    const int32_t size = TVarBag_HolderSize(self, in_pix) - self->fHeaderSize;
    if (size <= 0) return tova_pix_nil;
    void* copy_holder = nullptr;
    const tova_pix copy = TVarBag_AllocHolder(self, size, &copy_holder);
    if (!copy) return tova_pix_nil;
    // The copy's page is locked now, so the source may be locked as well.
    const uint8_t* src = static_cast<uint8_t*>(TVarBag_LockAt(self, in_pix));
    if (src) {
        memcpy(static_cast<uint8_t*>(copy_holder) + self->fHeaderSize, src + self->fHeaderSize, size_t(size));
        TVarBag_UnlockAt(self, in_pix);
    }
    TVarBag_Unlocate(self, copy);
    return copy;
}

int32_t TVarBag_HolderSize(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_HolderSize")) return 0;
    const uint8_t* holder = TVarBag_LockAt(self, in_pix);
    if (!holder) return 0;
    const int32_t size = TovaColl_Get16(holder + self->fHeaderSize - 2);
    TVarBag_UnlockAt(self, in_pix);
    return size;
}

void TVarBag_SetHolderSize(TVarBag* self, tova_pix in_pix, int32_t in_size)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_SetHolderSize")) return;
    uint8_t* holder = TVarBag_LockAt(self, in_pix);
    if (!holder) return;
    TovaColl_Put16(holder + self->fHeaderSize - 2, in_size);
    TVarBag_UnlockAt(self, in_pix);
}

void TVarBag_PrintStatistics(TVarBag* self, tova_bool in_trailer, int32_t in_overhead)
{
    const int32_t b = self->fAllocatedBytes;
    const int32_t c = self->fNode.fUsedPages * 1024;
    const int32_t n = self->fItems;
    const int32_t percentage = c ? int32_t(int64_t(b) * 100 / c) : 0;
    const int32_t per_item = n ? b / n : 0;
    const int32_t overhead = b ? int32_t(int64_t(n) * RoundUp4(in_overhead) * 100 / b) : 0;
    TOVA_ASSERT((b == 0 && c == 0 && n == 0) || (b != 0 && c != 0 && n != 0));
    if (b != 0) {
        tovaDebugPrintfWPeer("Allocated: %d/%d (%d%%); Nodes: %d (%d bytes per node); Overhead: %d%%", b, c,
                             percentage, n, per_item, overhead);
    } else {
        tovaDebugPrintfWPeer("Allocated: 0/0 (--%%); Nodes: 0 (-- bytes per node); Overhead: --%%");
    }
    if (in_trailer) tovaDebugPrintfPeer("%s", "");
}
