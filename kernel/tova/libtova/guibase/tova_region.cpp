// GUI base: region operations over rectangle lists.
#include "tova/libtova/guibase/tova_region.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

namespace {

// Allocates under a region's category word instead of the caller's.
class TRegionFromScope {
public:
    // Sets the global category word for the life of the scope; the destructor puts the earlier
    // word back, so scopes may nest.
    explicit TRegionFromScope(uint32_t from) : fSaved(gTova_MemoryFrom) { gTova_MemoryFrom = from; }
    ~TRegionFromScope() { gTova_MemoryFrom = fSaved; }
    // A copy would restore the saved word a second time, at the wrong moment.
    TRegionFromScope(const TRegionFromScope&) = delete;
    TRegionFromScope& operator=(const TRegionFromScope&) = delete;

private:
    uint32_t fSaved;
};

void List_Init(TRectList* list)
{
    list->fItems = nullptr;
    list->fCount = 0;
    list->fCapacity = 0;
}

// Leaves the list empty and reusable, so finalizing it again frees nothing.
void List_Finalize(TRectList* list)
{
    if (list->fItems)
        tova_std_memory_free(list->fItems);
    List_Init(list);
}

// Room for `extra` more rectangles; false leaves the list as it was.
bool List_Reserve(TRectList* list, int64_t extra, uint32_t from)
{
    // The sum is taken in 64 bits so that it cannot wrap. An empty list asked for 0 more succeeds
    // here with no block, and fItems stays null.
    int64_t need = int64_t(list->fCount) + extra;
    if (need <= list->fCapacity)
        return true;
    // Capacity goes 8, 16, 32 and so on, so that repeated appends seldom copy the list.
    int64_t capacity = list->fCapacity < 8 ? 8 : int64_t(list->fCapacity) * 2;
    if (capacity < need)
        capacity = need;
    // The allocator takes an int32 byte count. When doubling would pass that, the exact need is
    // tried before giving up.
    if (capacity * int64_t(sizeof(TRect)) > 0x7FFFFFFF)
        capacity = need;
    if (capacity * int64_t(sizeof(TRect)) > 0x7FFFFFFF)
        return false;
    TRect* items;
    {
        TRegionFromScope scope(from);
        items = static_cast<TRect*>(tova_std_memory_alloc(int32_t(capacity * int64_t(sizeof(TRect)))));
    }
    // The old block is still in place here, which is what lets a failure leave the list untouched.
    if (!items)
        return false;
    if (list->fCount)
        memcpy(items, list->fItems, size_t(list->fCount) * sizeof(TRect));
    if (list->fItems)
        tova_std_memory_free(list->fItems);
    list->fItems = items;
    list->fCapacity = int32_t(capacity);
    return true;
}

bool List_Append(TRectList* list, const TRect* r, uint32_t from)
{
    if (!List_Reserve(list, 1, from))
        return false;
    list->fItems[list->fCount++] = *r;
    return true;
}

// Appends the parts of a outside b, last piece first.
bool List_AppendSub(TRectList* list, const TRect* a, const TRect* b, uint32_t from)
{
    TRect pieces[4];
    int32_t count = TRect_SubRect(a, b, pieces);
    // Room for the whole cut is taken first, so the loop cannot fail halfway. The count is 0 when
    // b covers a, and 1 when b misses a and a is kept whole.
    if (!List_Reserve(list, count, from))
        return false;
    for (int32_t k = count - 1; k >= 0; --k)
        list->fItems[list->fCount++] = pieces[k];
    return true;
}

// The work list takes the place of the region's list.
void Replace(TRegionRecord* rec, TRectList* work)
{
    // The old block is freed before its pointer is overwritten. The struct copy hands over
    // ownership of the new block, so the caller must not finalize work afterwards.
    List_Finalize(&rec->fList);
    rec->fList = *work;
}

using TRegionLock = TovaLocked<TRegionRecord, tova_handle>;

// The address the region's record has now, for checking a visit record.
void* TRegion_Locate(TRegion self)
{
    // The lock is dropped at once because the address is only compared, not read through.
    void* address = tova_std_handle_lock(self);
    tova_std_handle_unlock(self);
    return address;
}

}  // namespace

TRegion Region_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TREGION);
    TRegion region = tova_std_handle_alloc(sizeof(TRegionRecord));
    if (!region)
        return tova_handle_nil;
    TRegionLock rec(region);
    List_Init(&rec->fList);
    // Read while the scope above is in force; later list allocations for this region use this
    // stored word, whoever calls.
    rec->fFrom = gTova_MemoryFrom;
    return region;
}

void TRegion_Delete(TRegion region)
{
    if (!region)
        return;
    {
        // The inner block ends the lock before the handle is freed. The list must go first, as its
        // block is reachable only through the record.
        TRegionLock rec(region);
        List_Finalize(&rec->fList);
    }
    tova_std_handle_free(region);
}

void TRegion_MakeEmpty(TRegion region)
{
    TRegionLock rec(region);
    // Gives the storage back as well as setting the count to 0.
    List_Finalize(&rec->fList);
}

tova_bool TRegion_IsEmpty(TRegion region)
{
    TRegionLock rec(region);
    return rec->fList.fCount == 0;
}

int32_t TRegion_Length(TRegion region)
{
    TRegionLock rec(region);
    return rec->fList.fCount;
}

TRegion TRegion_Duplicate(TRegion region)
{
    TRegionLock rec(region);
    TRegion copy = Region_New();
    if (!copy)
        return tova_handle_nil;
    uint32_t from;
    {
        // The copy is charged to its own word, not the source's. This lock ends with the block, so
        // the failure path below can delete the copy unlocked.
        TRegionLock copy_rec(copy);
        from = copy_rec->fFrom;
    }
    TRectList list;
    List_Init(&list);
    if (!List_Reserve(&list, rec->fList.fCount, from)) {
        TRegion_Delete(copy);
        return tova_handle_nil;
    }
    if (rec->fList.fCount)
        memcpy(list.fItems, rec->fList.fItems, size_t(rec->fList.fCount) * sizeof(TRect));
    list.fCount = rec->fList.fCount;
    TRegionLock copy_rec(copy);
    // A new region owns no block yet, so nothing is lost by overwriting its list.
    copy_rec->fList = list;
    return copy;
}

void TRegion_Offset(TRegion region, int32_t dx, int32_t dy)
{
    TRegionLock rec(region);
    for (int32_t i = 0; i < rec->fList.fCount; ++i)
        TRect_Offset(&rec->fList.fItems[i], dx, dy);
}

tova_bool TRegion_AddRect(TRegion region, const TRect* r)
{
    if (TRect_IsEmpty(r))
        return tova_true;
    TRegionLock rec(region);
    TRectList& own = rec->fList;
    // With nothing to overlap, the rectangle goes in whole, before any scratch list exists that
    // would need freeing.
    if (own.fCount == 0)
        return List_Append(&own, r, rec->fFrom);
    // Cut r by every rectangle of the region in turn; what is left is new area.
    TRectList work, next;
    // Two scratch lists take turns: work holds the pieces still uncovered, next receives them
    // after one more cut. With (0, 0, 10, 10) in the region, adding (5, 0, 10, 10) leaves just
    // (10, 0, 5, 10).
    List_Init(&work);
    List_Init(&next);
    bool ok = List_Append(&work, r, rec->fFrom);
    // Stops early once no piece is left, when the region already covers r.
    for (int32_t i = 0; ok && i < own.fCount && work.fCount > 0; ++i) {
        // Every piece lies inside r: a rectangle that misses r would hand
        // each piece back unchanged, in order, so the pass is skipped. A page
        // of thousands of small pictures adds that many apart from each other.
        if (!TRect_IntersectRect(r, &own.fItems[i], nullptr))
            continue;
        // Only the count is reset, so the block is reused from pass to pass.
        next.fCount = 0;
        for (int32_t k = 0; ok && k < work.fCount; ++k)
            ok = List_AppendSub(&next, &work.fItems[k], &own.fItems[i], rec->fFrom);
        TRectList t = work;
        work = next;
        next = t;
    }
    // The region is first touched here, and room for every piece is reserved before one is
    // written, so a failure adds none of them.
    if (ok)
        ok = List_Reserve(&own, work.fCount, rec->fFrom);
    if (ok) {
        for (int32_t k = 0; k < work.fCount; ++k)
            own.fItems[own.fCount++] = work.fItems[k];
    }
    // The region received copies, so both scratch lists are freed on success and failure alike.
    List_Finalize(&work);
    List_Finalize(&next);
    return ok;
}

tova_bool TRegion_SubRect(TRegion region, const TRect* r)
{
    TRegionLock rec(region);
    // An empty r must not reach the cut: (5, 0, 0, 10) would split (0, 0, 10, 10) into two halves
    // without removing any area.
    if (TRect_IsEmpty(r) || rec->fList.fCount == 0)
        return tova_true;
    TRectList work;
    List_Init(&work);
    for (int32_t i = 0; i < rec->fList.fCount; ++i) {
        // Results gather in a separate list, so running out of memory here leaves the region as it
        // was.
        if (!List_AppendSub(&work, &rec->fList.fItems[i], r, rec->fFrom)) {
            List_Finalize(&work);
            return tova_false;
        }
    }
    Replace(rec.get(), &work);
    return tova_true;
}

tova_bool TRegion_IntersectRect(TRegion region, const TRect* r)
{
    TRegionLock rec(region);
    // Intersecting with nothing empties the region, whereas subtracting nothing leaves it alone.
    // Without this test, a zero-width r inside a rectangle would count as meeting it and store an
    // empty piece.
    if (TRect_IsEmpty(r)) {
        List_Finalize(&rec->fList);
        return tova_true;
    }
    TRectList work;
    List_Init(&work);
    for (int32_t i = 0; i < rec->fList.fCount; ++i) {
        TRect in;
        if (TRect_IntersectRect(&rec->fList.fItems[i], r, &in) && !List_Append(&work, &in, rec->fFrom)) {
            List_Finalize(&work);
            return tova_false;
        }
    }
    Replace(rec.get(), &work);
    return tova_true;
}

tova_bool TRegion_IntersectRegion(TRegion region, TRegion other)
{
    TRegionLock rec(region);
    if (rec->fList.fCount == 0)
        return tova_true;
    TRegionLock other_rec(other);
    if (other_rec->fList.fCount == 0) {
        List_Finalize(&rec->fList);
        return tova_true;
    }
    TRectList work;
    List_Init(&work);
    // Tries each rectangle of one region against each of the other. As neither list overlaps
    // itself, the pieces do not overlap either.
    for (int32_t i = 0; i < rec->fList.fCount; ++i) {
        for (int32_t k = 0; k < other_rec->fList.fCount; ++k) {
            TRect in;
            if (TRect_IntersectRect(&rec->fList.fItems[i], &other_rec->fList.fItems[k], &in) &&
                !List_Append(&work, &in, rec->fFrom)) {
                List_Finalize(&work);
                return tova_false;
            }
        }
    }
    Replace(rec.get(), &work);
    return tova_true;
}

tova_bool TRegion_IsIntersectRect(TRegion region, const TRect* r)
{
    // TRect_IntersectRect compares edges only and can report a hit for an empty rectangle lying
    // inside another, so empties are turned away first.
    if (TRect_IsEmpty(r))
        return tova_false;
    TRegionLock rec(region);
    for (int32_t i = 0; i < rec->fList.fCount; ++i)
        if (TRect_IntersectRect(&rec->fList.fItems[i], r, nullptr))
            return tova_true;
    return tova_false;
}

void TRegion_Sort(TRegion region, tova_bool by_x)
{
    TRegionLock rec(region);
    TRect* items = rec->fList.fItems;
    int32_t n = rec->fList.fCount;
    // Bubble sort: equal keys keep their order.
    for (int32_t pass = 0; pass + 1 < n; ++pass) {
        bool swapped = false;
        // After each pass the largest remaining key has reached the end, so the range shrinks by
        // one.
        for (int32_t i = 0; i + 1 < n - pass; ++i) {
            int32_t a = by_x ? items[i].fX : items[i].fY;
            int32_t b = by_x ? items[i + 1].fX : items[i + 1].fY;
            if (b < a) {
                TRect_Swap(&items[i], &items[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

tova_bool TRegion_BeginVisit(TRegion region, TRegionVisit* visit)
{
    // On success this lock is kept until TRegion_EndVisit. On false it has already been released,
    // so no end call is due.
    auto* rec = static_cast<TRegionRecord*>(tova_std_handle_lock(region));
    visit->fLockPtr = rec;
    visit->fIndex = 0;
    if (!rec || rec->fList.fCount == 0) {
        if (rec)
            tova_std_handle_unlock(region);
        visit->fLockPtr = nullptr;
        return tova_false;
    }
    return tova_true;
}

namespace {

// Moves the list visit; index -1 or past the end gives nil and leaves the
// visit on its item, so a step back from the end reaches the one before it.
TRect* VisitAt(TRegion self, TRegionVisit* inout_visit, int64_t index)
{
    // This lock ends on return, and the caller's pointer stays good only while the list keeps its
    // block; an operation that replaces or grows the list frees it.
    TRegionLock rec(self);
    if (index < 0 || index >= rec->fList.fCount)
        return nullptr;
    inout_visit->fIndex = int32_t(index);
    return &rec->fList.fItems[index];
}

int32_t RegionLength(TRegion self)
{
    TRegionLock rec(self);
    return rec->fList.fCount;
}

}  // namespace

TRect* TRegion_VisitFirst(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return VisitAt(self, inout_visit, 0);
}

TRect* TRegion_VisitLast(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    // If the list has become empty, the index is -1 and the answer is nil.
    return VisitAt(self, inout_visit, int64_t(RegionLength(self)) - 1);
}

TRect* TRegion_VisitNext(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return VisitAt(self, inout_visit, int64_t(inout_visit->fIndex) + 1);
}

TRect* TRegion_VisitPrev(TRegion self, TRegionVisit* inout_visit)
{
    TOVA_ASSERT(inout_visit->fLockPtr == TRegion_Locate(self));
    return VisitAt(self, inout_visit, int64_t(inout_visit->fIndex) - 1);
}

void TRegion_EndVisit(TRegion self, TRegionVisit* in_visit)
{
    TOVA_ASSERT(in_visit->fLockPtr == TRegion_Locate(self));
    // Only an open visit holds the lock; a record that does not belong releases nothing.
    if (in_visit->fLockPtr && in_visit->fLockPtr == TRegion_Locate(self))
        tova_std_handle_unlock(self);
    // Cleared so that the same visit record cannot release the lock twice.
    in_visit->fLockPtr = nullptr;
}

void TRegion_DebugPrint(TRegion region)
{
    TRegionLock rec(region);
    for (int32_t i = 0; i < rec->fList.fCount; ++i) {
        const TRect& r = rec->fList.fItems[i];
        tovaDebugPrintfPeer("(%d, %d, %d, %d)", r.fX, r.fY, r.fWidth, r.fHeight);
    }
}
