// Second-line GUI base: regions as lists of non-overlapping rectangles.
#include "tova/libtova/guibase/tova_guibase_region.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

struct TRegionBlock {
    TList fList;
    uint32_t fCategory;  // the category word current when the region was made
};
// The handset's 48 bytes where they hold the block; with 8-byte pointers the
// list record is larger. Nothing stores, hashes or hands on the block, so only
// its size in memory differs.
constexpr int32_t kRegionBytes =
    sizeof(TRegionBlock) > size_t(TOVA_REGION_BYTES) ? int32_t(sizeof(TRegionBlock)) : TOVA_REGION_BYTES;
static_assert(sizeof(void*) != 4 || sizeof(TRegionBlock) <= size_t(TOVA_REGION_BYTES));

// The region block stays locked while its list is worked on: the list's own
// allocations may otherwise move it under the list record's address. What the
// operation allocates goes under the region's own category word.
class TLockedRegion {
public:
    // The region must not be nil, since its block is read at once. The caller's category word is
    // kept in fWord and given back on destruction.
    explicit TLockedRegion(TRegion r)
        : fRegion(r), fBlock(static_cast<TRegionBlock*>(tova_std_handle_lock(r))), fWord(gTova_MemoryFromStack)
    {
        gTova_MemoryFromStack = fBlock->fCategory;
    }
    ~TLockedRegion()
    {
        gTova_MemoryFromStack = fWord;
        tova_std_handle_unlock(fRegion);
    }
    TLockedRegion(const TLockedRegion&) = delete;
    TLockedRegion& operator=(const TLockedRegion&) = delete;
    TList* List() const { return &fBlock->fList; }

private:
    TRegion fRegion;
    TRegionBlock* fBlock;
    uint32_t fWord;
};

// Returns a copy, which stays good when later allocations or removals touch the item.
TRect ItemAt(TList* list, tova_pix item)
{
    TRect r;
    TBag_GetSpec(&list->fBag, item, &r);
    return r;
}

tova_pix Append(TList* list, const TRect& r) { return TSpecList_AddBefore(list, tova_pix_nil, &r); }

// After this the list record must be set up or overwritten before it is used again.
void Release(TList* list) { TMemNode_Done(&list->fBag.fNode); }

// The region's list gives way to `built`, whose items move over.
void Replace(TList* list, const TList* built)
{
    // The old list goes first, since the assignment overwrites the record that reaches it; `built`
    // must not be released afterwards, as the region now owns its items.
    Release(list);
    *list = *built;
}

// Builds a new list from the region's rectangles (`parts` appends the
// results for one rectangle) and puts it in the list's place; on failure the
// new list is freed and the region is as it was.
template <typename Parts>
tova_bool Rebuild(TList* list, Parts parts)
{
    TList built;
    if (!TSpecList_Init(&built, int32_t(sizeof(TRect))))
        return tova_false;
    for (tova_pix s = list->fHead; s; s = TList_Next(list, s)) {
        if (!parts(&built, ItemAt(list, s))) {
            Release(&built);
            return tova_false;
        }
    }
    // Reached only after each rectangle has succeeded, so a failure above never touches the
    // region's own list.
    Replace(list, &built);
    return tova_true;
}

}  // namespace

TRegion Region_New()
{
    // Read before the scope opens, so the region remembers its caller's word and not
    // TOVA_MEMFROM_TREGION.
    const uint32_t word = gTova_MemoryFromStack;
    TRegion r;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TREGION);
        r = tova_std_handle_zeroalloc(kRegionBytes);
    }
    if (!r)
        return r;
    auto* block = static_cast<TRegionBlock*>(tova_std_handle_lock(r));
    const tova_bool made = TSpecList_Init(&block->fList, int32_t(sizeof(TRect)));
    block->fCategory = word;
    tova_std_handle_unlock(r);
    if (made)
        return r;
    tova_std_handle_free(r);
    return tova_handle_nil;
}

void TRegion_Delete(TRegion self)
{
    if (!self)
        return;
    {
        // The inner block ends the lock before the handle is freed.
        TLockedRegion region(self);
        Release(region.List());
    }
    tova_std_handle_free(self);
}

void TRegion_MakeEmpty(TRegion self)
{
    // Item by item, so that the list keeps its node and stays usable.
    TLockedRegion region(self);
    TList* list = region.List();
    while (list->fHead)
        TList_RemoveItem(list, list->fHead);
}

tova_bool TRegion_IsEmpty(TRegion self) { return TRegion_Length(self) == 0; }

int32_t TRegion_Length(TRegion self)
{
    TLockedRegion region(self);
    return region.List()->fLength;
}

TRegion TRegion_Duplicate(TRegion self)
{
    const TRegion copy = Region_New();
    if (!copy)
        return copy;
    {
        // `to` is locked second, so the copy's word is current while items are appended.
        TLockedRegion from(self), to(copy);
        for (tova_pix s = from.List()->fHead; s; s = TList_Next(from.List(), s)) {
            if (!Append(to.List(), ItemAt(from.List(), s)))
                break;
        }
        // A walk broken off by a failed append leaves the copy shorter, so comparing lengths tells
        // success from failure.
        if (to.List()->fLength == from.List()->fLength)
            return copy;
    }
    TRegion_Delete(copy);
    return tova_handle_nil;
}

void TRegion_Offset(TRegion self, int32_t dx, int32_t dy)
{
    TLockedRegion region(self);
    TList* list = region.List();
    for (tova_pix s = list->fHead; s; s = TList_Next(list, s)) {
        // Changed in place under the item's lock; a copy from ItemAt would be lost. All rectangles
        // shift alike, so they keep their order and stay apart.
        TRect_Offset(static_cast<TRect*>(TBag_LockItem(&list->fBag, s)), dx, dy);
        TBag_UnlockItem(&list->fBag, s);
    }
}

tova_bool TRegion_AddRect(TRegion self, const TRect* rect)
{
    if (TRect_IsEmpty(rect))
        return tova_true;
    TLockedRegion region(self);
    TList* list = region.List();
    if (!list->fHead)
        return Append(list, *rect) ? tova_true : tova_false;

    // What of the rectangle no rectangle of the region covers yet.
    TList rest;
    // `rest` starts as the whole rectangle and is cut down by each region rectangle in turn.
    // Adding (0, 0, 10, 15) to a region of (0, 0, 10, 10) leaves (0, 10, 10, 5), the one piece
    // appended.
    bool ok = TSpecList_Init(&rest, int32_t(sizeof(TRect))) && Append(&rest, *rect) != tova_pix_nil;
    for (tova_pix s = list->fHead; ok && s; s = TList_Next(list, s)) {
        const TRect cut = ItemAt(list, s);
        // n is fixed before the cutting starts: pieces are taken from the front and their parts go
        // to the end, so parts made in this pass are not cut by the same rectangle again.
        for (int32_t n = rest.fLength; ok && n > 0; --n) {
            const tova_pix first = rest.fHead;
            const TRect piece = ItemAt(&rest, first);
            TList_RemoveItem(&rest, first);
            TRect parts[4];
            const int32_t count = TRect_SubRect(&piece, &cut, parts);
            for (int32_t i = 0; ok && i < count; ++i)
                ok = Append(&rest, parts[i]) != tova_pix_nil;
        }
    }
    // New pieces are appended at the end, so on failure removing last items until this length is
    // reached restores the list; a failure before the appends removes nothing.
    const int32_t before = list->fLength;
    for (tova_pix p = rest.fHead; ok && p; p = TList_Next(&rest, p))
        ok = Append(list, ItemAt(&rest, p)) != tova_pix_nil;
    if (!ok)
        while (list->fLength > before)
            TList_RemoveItem(list, TList_LastItem(list));
    Release(&rest);
    return ok ? tova_true : tova_false;
}

tova_bool TRegion_SubRect(TRegion self, const TRect* rect)
{
    TLockedRegion region(self);
    const TRect cut = *rect;
    // Each rectangle gives way to the parts of it outside the cut: none when covered, itself when
    // apart.
    return Rebuild(region.List(), [&](TList* built, const TRect& s) {
        TRect parts[4];
        const int32_t count = TRect_SubRect(&s, &cut, parts);
        for (int32_t i = 0; i < count; ++i)
            if (!Append(built, parts[i]))
                return false;
        return true;
    });
}

tova_bool TRegion_IntersectRect(TRegion self, const TRect* rect)
{
    if (TRect_IsEmpty(rect)) {
        // Needs no new memory, and runs before the region is locked here, since TRegion_MakeEmpty
        // takes its own lock.
        TRegion_MakeEmpty(self);
        return tova_true;
    }
    TLockedRegion region(self);
    const TRect with = *rect;
    return Rebuild(region.List(), [&](TList* built, const TRect& s) {
        TRect in;
        // False only when Append fails: a rectangle that misses or gives an empty result adds
        // nothing and lets the rebuild go on.
        return !TRect_IntersectRect(&s, &with, &in) || TRect_IsEmpty(&in) || Append(built, in);
    });
}

tova_bool TRegion_IntersectRegion(TRegion self, TRegion other)
{
    TLockedRegion region(self), with(other);
    TList* q = with.List();
    // Tests each pair; results follow this region's order and, within one rectangle, the other's.
    // Regions of 2 and 3 rectangles give at most 6.
    return Rebuild(region.List(), [&](TList* built, const TRect& s) {
        for (tova_pix o = q->fHead; o; o = TList_Next(q, o)) {
            const TRect r = ItemAt(q, o);
            TRect in;
            if (TRect_IntersectRect(&s, &r, &in) && !TRect_IsEmpty(&in) && !Append(built, in))
                return false;
        }
        return true;
    });
}

tova_bool TRegion_IsIntersectRect(TRegion self, const TRect* rect)
{
    if (TRect_IsEmpty(rect))
        return tova_false;
    TLockedRegion region(self);
    TList* list = region.List();
    for (tova_pix s = list->fHead; s; s = TList_Next(list, s)) {
        const TRect r = ItemAt(list, s);
        if (TRect_IntersectRect(&r, rect, nullptr))
            return tova_true;
    }
    return tova_false;
}

void TRegion_Sort(TRegion self, tova_bool by_x)
{
    TLockedRegion region(self);
    TList* list = region.List();
    auto key = [by_x](const TRect* r) { return by_x ? r->fX : r->fY; };
    // Bubble sort: each pass carries the largest remaining key to the end, so the next can stop
    // one earlier; lengths 0 and 1 make no pass.
    for (int32_t pass = list->fLength - 1; pass > 0; --pass) {
        tova_pix a = list->fHead;
        for (int32_t i = 0; i < pass; ++i) {
            const tova_pix b = TList_Next(list, a);
            auto* ra = static_cast<TRect*>(TBag_LockItem(&list->fBag, a));
            auto* rb = static_cast<TRect*>(TBag_LockItem(&list->fBag, b));
            // Strictly less, so equal keys keep their order. The rectangles are swapped, not the
            // links: a pix kept across a sort may name another rectangle afterwards.
            if (key(rb) < key(ra))
                TRect_Swap(ra, rb);
            TBag_UnlockItem(&list->fBag, b);
            TBag_UnlockItem(&list->fBag, a);
            a = b;
        }
    }
}

// The address is let go before it is returned, so it stays good only while someone else holds the
// region locked, as a visit does.
void* TRegion_Locate(TRegion self)
{
    void* block = tova_std_handle_locate_d(self);
    tova_std_handle_unlocate_d(self);
    return block;
}

tova_bool TRegion_BeginVisit(TRegion self, TRegionVisit* out_visit)
{
    auto* block = static_cast<TRegionBlock*>(tova_std_handle_lock(self));
    out_visit->fLockPtr = block;
    if (!TList_BeginVisit(&block->fList, tova_pix_nil, &out_visit->fVisit)) {
        // The lock taken above is undone at once, and fLockPtr becomes nil, so a visit that got
        // false here must not be passed to TRegion_EndVisit.
        tova_std_handle_unlock(self);
        out_visit->fLockPtr = nullptr;
        return tova_false;
    }
    return tova_true;
}

namespace {

TList* VisitedList(const TRegionVisit* visit) { return &static_cast<TRegionBlock*>(visit->fLockPtr)->fList; }

}  // namespace

TRect* TRegion_VisitFirst(TRegion self, TRegionVisit* inout_visit)
{
    // A locked block keeps its address, so equality shows the visit was begun on this region.
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return static_cast<TRect*>(TList_VisitHead(VisitedList(inout_visit), &inout_visit->fVisit));
}

TRect* TRegion_VisitLast(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return static_cast<TRect*>(TList_VisitTail(VisitedList(inout_visit), &inout_visit->fVisit));
}

TRect* TRegion_VisitNext(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return static_cast<TRect*>(TList_VisitNextItem(VisitedList(inout_visit), &inout_visit->fVisit));
}

TRect* TRegion_VisitPrev(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return static_cast<TRect*>(TList_VisitPrevItem(VisitedList(inout_visit), &inout_visit->fVisit));
}

void TRegion_EndVisit(TRegion self, TRegionVisit* in_visit)
{
    TOVA_ASSERT(in_visit->fLockPtr == TRegion_Locate(self));
    // Another region's visit: unlocking this one would take a lock it never had.
    if (in_visit->fLockPtr != TRegion_Locate(self))
        return;
    // The list's visit is closed while the block that holds its record is still locked; the
    // region's lock, taken first, goes last.
    TList_CloseVisit(VisitedList(in_visit), &in_visit->fVisit);
    tova_std_handle_unlock(self);
}

}  // namespace tova2
