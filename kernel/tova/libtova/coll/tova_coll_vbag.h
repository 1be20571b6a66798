// Variable-size item bag: records of differing sizes in the 1 KB pages of a memory node.
//
// An item is named by its pix and reached only through a page lock; every
// Locate or LockItem is paired with its own release. No item spans two pages.
#pragma once

#include <cstring>

#include "tova/libtova/coll/tova_coll_page.h"

// Holder sizes in 4-byte steps (the holder granule) below 256 bytes, 32-byte
// steps above, up to a page's room.
inline constexpr int32_t TOVA_VARBAG_SCAN_CLASSES = 88;

struct TVarBagHold;

// A page below the start of some searches that a free gave room: no free
// block of it larger than fMost bytes is room the searches do not know of.
struct TVarBagRoomPage {
    int16_t fPage;
    int16_t fMost;
};
inline constexpr int32_t TOVA_VARBAG_ROOM_PAGES = 8;

struct TVarBag {
    TMemNode fNode;  // first, so that a bag is passed wherever a node is expected
    int32_t fItems;
    int16_t fHeaderSize;   // user header rounded up to 4, plus 4
    int16_t fSearchPage;   // page index where the next search starts
    int32_t fLastPage;     // offset of the highest page used since the last clear
    int32_t fAllocatedBytes;
    // The pages below fScanFrom[c] have no free block of class c's smallest
    // size or more, but the room pages whose fMost is that size or more, so
    // a search for such a block looks at those, then starts there, and a
    // growing bag stays linear to fill.
    int16_t fScanFrom[TOVA_VARBAG_SCAN_CLASSES];
    TVarBagRoomPage fRoom[TOVA_VARBAG_ROOM_PAGES];  // in page order
    int16_t fRoomCount;
    TVarBagHold* fHold;  // the hold in force, nil when none
};

// A hold keeps the pages that a stretch of work reaches locked until the hold
// ends, so that the bag's item accesses in that stretch find a page by its
// address instead of taking the tank's lock at every access. A locked page
// does not move, so the addresses stay good across allocating calls. The page
// locks and unlocks made through the bag during the hold are counted in its
// slots and settled when a slot is emptied, so every page ends the hold with
// the lock count it would have had without it. Visits lock pages on their own.
inline constexpr int32_t TOVA_VARBAG_HOLD_SLOTS = 32;
struct TVarBagHold {
    TVarBag* fBag;                             // nil when ended, or when an outer hold serves
    int32_t fPage[TOVA_VARBAG_HOLD_SLOTS];     // page index + 1 held in the slot, 0 none
    int32_t fUses[TOVA_VARBAG_HOLD_SLOTS];     // page locks taken through the slot, not yet given back
    uint8_t* fBase[TOVA_VARBAG_HOLD_SLOTS];    // the page's address while the slot holds it
    uint32_t fHeld;                            // bit n: slot n holds a page
};
static_assert(TOVA_VARBAG_HOLD_SLOTS <= 32, "a bit of fHeld for each slot");

enum : int32_t {
    TOVA_VARBAG_PAGE_HEADER = 4,
    TOVA_VARBAG_PAGE_ROOM = 1020,
    TOVA_VARBAG_NEXT_FREE_NONE = 1028,
};

tova_bool TVarBag_InitializeX(TVarBag* self, int32_t in_header_size);
tova_bool TVarBag_Initialize(TVarBag* self);
void TVarBag_Finalize(TVarBag* self);
void TVarBag_Clear(TVarBag* self);
inline tova_bool TVarBag_IsEmpty(const TVarBag* self) { return self->fItems == 0; }

// Holds are scoped: every BeginHold has its EndHold in the same function, and
// an item locked within the hold is unlocked within it or after it, either way.
void TVarBag_BeginHold(TVarBag* self, TVarBagHold* out_hold);
void TVarBag_EndHold(TVarBagHold* io_hold);
// The bag's own page access, through the hold when one is in force; answers
// the address of node offset `offset`, nil (nothing locked) without a page.
uint8_t* TVarBag_HeldPageMiss(TVarBag* self, uint32_t offset);
inline uint8_t* TVarBag_LockAt(TVarBag* self, uint32_t offset)
{
    TVarBagHold* hold = self->fHold;
    if (!hold) return TovaColl_LockAt(&self->fNode, offset);
    const uint32_t page = offset >> 10;
    const uint32_t slot = page % uint32_t(TOVA_VARBAG_HOLD_SLOTS);
    if (hold->fPage[slot] != int32_t(page + 1)) return TVarBag_HeldPageMiss(self, offset);
    ++hold->fUses[slot];
    return hold->fBase[slot] + (offset & 0x3FFu);
}
// The address of node offset `offset` when the hold in force has its page,
// nil otherwise: a read or write that ends at once needs no lock of its own.
inline uint8_t* TVarBag_HeldAt(const TVarBag* self, uint32_t offset)
{
    const TVarBagHold* hold = self->fHold;
    if (!hold) return nullptr;
    const uint32_t page = offset >> 10;
    const uint32_t slot = page % uint32_t(TOVA_VARBAG_HOLD_SLOTS);
    return hold->fPage[slot] == int32_t(page + 1) ? hold->fBase[slot] + (offset & 0x3FFu) : nullptr;
}
inline void TVarBag_UnlockAt(TVarBag* self, uint32_t offset)
{
    if (TVarBagHold* hold = self->fHold) {
        const uint32_t page = offset >> 10;
        const uint32_t slot = page % uint32_t(TOVA_VARBAG_HOLD_SLOTS);
        if (hold->fPage[slot] == int32_t(page + 1) && hold->fUses[slot] > 0) {
            --hold->fUses[slot];
            return;
        }
    }
    TovaColl_UnlockAt(&self->fNode, offset);
}

tova_pix TVarBag_AllocHolder(TVarBag* self, int32_t in_size, void** out_holder);
// Test aid: off, every search examines every page (the choices are the same).
void TVarBag_SetScanLevels(tova_bool on);
tova_pix TVarBag_NewItem(TVarBag* self, int32_t in_size);
tova_pix TVarBag_NewZeroItem(TVarBag* self, int32_t in_size);
void TVarBag_FreeHolder(TVarBag* self, tova_pix in_pix);
void TVarBag_DeleteItem(TVarBag* self, tova_pix in_pix);

void* TVarBag_Locate(TVarBag* self, tova_pix in_pix);
void TVarBag_Unlocate(TVarBag* self, tova_pix in_pix);
// Item access is the tree's most frequent call: it is made in place, and a
// hold's page makes it a few loads.
inline void* TVarBag_LockItem(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_LockItem")) return nullptr;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fNode, in_pix, +1);
    uint8_t* holder = TVarBag_LockAt(self, in_pix);
    return holder ? holder + self->fHeaderSize : nullptr;
}
inline void TVarBag_UnlockItem(TVarBag* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_UnlockItem")) return;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fNode, in_pix, -1);
    TVarBag_UnlockAt(self, in_pix);
}
// A nil pix or a missing page copies out zeros, so that no caller reads what
// its own memory held before.
inline void TVarBag_CopyOut(TVarBag* self, tova_pix in_pix, int32_t in_offset, int32_t in_len, void* out_dest)
{
    uint8_t* holder = TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_CopyOut") ? TVarBag_LockAt(self, in_pix) : nullptr;
    if (!holder) {
        memset(out_dest, 0, size_t(in_len));
        return;
    }
    memcpy(out_dest, holder + self->fHeaderSize + in_offset, size_t(in_len));
    TVarBag_UnlockAt(self, in_pix);
}
inline void TVarBag_CopyIn(TVarBag* self, tova_pix in_pix, int32_t in_offset, int32_t in_len, const void* in_src)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TVarBag_CopyIn")) return;
    uint8_t* holder = TVarBag_LockAt(self, in_pix);
    if (!holder) return;
    memcpy(holder + self->fHeaderSize + in_offset, in_src, size_t(in_len));
    TVarBag_UnlockAt(self, in_pix);
}
tova_pix TVarBag_DuplicateItem(TVarBag* self, tova_pix in_pix);
int32_t TVarBag_HolderSize(TVarBag* self, tova_pix in_pix);
void TVarBag_SetHolderSize(TVarBag* self, tova_pix in_pix, int32_t in_size);
void TVarBag_PrintStatistics(TVarBag* self, tova_bool in_trailer, int32_t in_overhead);
