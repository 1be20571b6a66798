// Arrays: the paged arrays share one body; only the index-to-offset rule differs.
#include "tova/libtova/coll/tova_coll_array.h"

namespace {

// What the shared body needs of either paged array.
struct PagedView {
    TMemNode* node;
    // Points at the array's own count, so a change made through the view is a change to the array.
    int32_t* items;
    // The size the caller asked for, not the stride; the bytes between the two are never copied.
    int32_t itemSize;
    // Gives the byte offset of an index within the node. It does no range check, so callers test
    // the index first where it comes from outside.
    int32_t (*offsetOf)(const void* array, int32_t index);
    const void* array;
};

// The slack skips the unusable tail of each full page. With 28-byte items the stride is 28, 36
// items fit a page and 16 bytes are left over, so item 36 lies at 1008 + 16 = 1024, the start of
// the second page. Without the slack it would start at 1008 and cross the boundary.
int32_t SpecOffset(const void* a, int32_t i)
{
    const TSpecArray* s = static_cast<const TSpecArray*>(a);
    return i * s->fStride + (i / s->fItemsPerPage) * s->fPageSlack;
}

// The stride is a power of two no larger than a page, so it divides 1024 and needs no slack: at
// shift 5, item 32 lies at 1024.
int32_t FastOffset(const void* a, int32_t i) { return i << static_cast<const TFastArray*>(a)->fShift; }

// A view only borrows pointers into the array, so it is built anew for each call and must not
// outlive the array. The overload picks the offset rule.
PagedView ViewOf(TSpecArray* s) { return PagedView{&s->fNode, &s->fItems, s->fItemSize, SpecOffset, s}; }
PagedView ViewOf(TFastArray* f) { return PagedView{&f->fNode, &f->fItems, f->fItemSize, FastOffset, f}; }

tova_bool InitNode(TMemNode* node, int32_t item_size)
{
    // The scope object lives until the return, so it is in force while the node is initialized.
    // TFastArray comes through here too and gets the same two tags, chosen by item size alone.
    TovaMemoryFromScope from(item_size <= 4 ? TOVA_MEMFROM_TOPAQUEARRAY : TOVA_MEMFROM_TSPECARRAY);
    return TMemNode_Initialize(node);
}

// On success the count is already raised and the page is still locked; the caller fills the slot
// and then releases it with UnlockIndex. On refusal the answer is null, the count is unchanged and
// an ALLOC event carries the offset -1.
uint8_t* AppendSlot(const PagedView& v)
{
    constexpr tova_pix kRefused = 0xFFFFFFFFu;  // -1: no offset
    if (tova_std_memory_alloc_should_fail()) {
        TovaColl_Notify(TOVA_COLL_EV_ALLOC, v.node, kRefused, v.itemSize);
        return nullptr;
    }
    // The count is also the index of the next item, so this is the first offset past the last one.
    const int32_t off = v.offsetOf(v.array, *v.items);
    // NewPage is asked on every append, not only at the start of a page, so this relies on it
    // accepting an offset whose page is already there.
    uint8_t* item = TMemNode_NewPage(v.node, off) ? TovaColl_LockAt(v.node, uint32_t(off)) : nullptr;
    if (!item) {
        TovaColl_Notify(TOVA_COLL_EV_ALLOC, v.node, kRefused, v.itemSize);
        return nullptr;
    }
    *v.items += 1;
    // ALLOC is told before LOCATE, so a listener learns of the item before it learns of the hold
    // on it.
    TovaColl_Notify(TOVA_COLL_EV_ALLOC, v.node, tova_pix(off), v.itemSize);
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, v.node, tova_pix(off), +1);
    return item;
}

// Undoes the lock and the LOCATE count left by AppendSlot, so it must be called once for each
// successful slot, with that slot's index.
void UnlockIndex(const PagedView& v, int32_t index)
{
    const uint32_t off = uint32_t(v.offsetOf(v.array, index));
    // Told once the item is written and let go: the procedure may read it.
    TovaColl_UnlockAt(v.node, off);
    TovaColl_Notify(TOVA_COLL_EV_LOCATE, v.node, off, -1);
}

// Answers the new index, or -1 when no slot could be had. Null data leaves the slot's bytes as
// they are, and a len below the item size leaves the rest of the item untouched.
int32_t Append(const PagedView& v, const void* data, int32_t len)
{
    uint8_t* item = AppendSlot(v);
    if (!item) return -1;
    if (data) memcpy(item, data, size_t(len));
    // AppendSlot has already raised the count, so the new item is the one just below it.
    const int32_t index = *v.items - 1;
    UnlockIndex(v, index);
    return index;
}

// The count drops first, so the offset computed after it is that of the item being removed.
void RemoveLast(const PagedView& v)
{
    if (!(*v.items > 0)) {
        tovaDebugAssertFailPeer("self->fItems > 0", __FILE__, __LINE__, nullptr, nullptr);
        return;
    }
    *v.items -= 1;
    const int32_t off = v.offsetOf(v.array, *v.items);
    // The page goes only when the removed item was the first on it. With 28-byte items in a
    // TSpecArray, removing item 36 at offset 1024 frees the second page, while removing item 35 at
    // offset 980 frees nothing.
    if ((off & 0x3FF) == 0 && TovaColl_PageHandle(v.node, uint32_t(off))) TMemNode_FreePage(v.node, off);
    // Told after the page may have gone, so a listener must not read the item at this offset.
    TovaColl_Notify(TOVA_COLL_EV_FREE, v.node, tova_pix(off), 0);
}

// An index outside the array names no item; copying it would reach past the node.
bool InRange(const PagedView& v, int32_t index)
{
    // The result is worked out apart from the assertion, so the caller can still refuse the index
    // when the assertion lets execution go on.
    const bool ok = index >= 0 && index < *v.items;
    TOVA_ASSERT(index >= 0 && index < *v.items);
    return ok;
}

// The direction follows from out: non-null reads the item into it, null writes the item from in.
// The record handed to GetItem must therefore not be null, or the call would turn into a write. An
// index out of range copies nothing.
void Copy(const PagedView& v, int32_t index, void* out, const void* in, int32_t len)
{
    if (!InRange(v, index)) return;
    const uint32_t off = uint32_t(v.offsetOf(v.array, index));
    uint8_t* item = TovaColl_LockAt(v.node, off);
    if (!item) return;
    if (out) memcpy(out, item, size_t(len));
    else memcpy(item, in, size_t(len));
    TovaColl_UnlockAt(v.node, off);
}

// Items of 1 or 2 bytes hold only that much of the word.
int32_t OpaqueBytes(const PagedView& v) { return v.itemSize < 4 ? v.itemSize : 4; }

uint32_t GetOpaque(const PagedView& v, int32_t index)
{
    // Starting from zero clears the bytes a short item does not hold, and makes an index out of
    // range answer 0. On a little-endian machine, 0x12345678 stored in a 2-byte item reads back as
    // 0x5678.
    uint32_t word = 0;
    Copy(v, index, &word, nullptr, OpaqueBytes(v));
    return word;
}

// Only resets the fields and unlocks nothing, so a held page must be released before this is
// called.
void ClearVisit(TArrayVisit* visit)
{
    visit->fIndex = 0;
    visit->fOffset = 0;
    visit->fHandle = tova_handle_nil;
    visit->fItem = nullptr;
}

// Answers the count of the whole array, or 0 when nothing is held. The visit is overwritten
// without being released, so one that is still open must be ended first.
int32_t BeginVisit(const PagedView& v, int32_t index, TArrayVisit* visit)
{
    ClearVisit(visit);
    if (*v.items == 0) return 0;
    // A negative start means the first item, whereas a start at or past the end is refused.
    if (index < 0) index = 0;
    if (index >= *v.items) return 0;
    const int32_t off = v.offsetOf(v.array, index);
    tova_handle page;
    uint8_t* item = TovaColl_LockAt(v.node, uint32_t(off), &page);
    if (!item) return 0;
    // The fields are filled only once the page is locked, so a failed lock leaves the visit
    // cleared.
    visit->fIndex = index;
    visit->fOffset = off;
    visit->fHandle = page;
    visit->fItem = item;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, v.node, tova_pix(off), +1);
    return *v.items;
}

// Moves an open visit to any index, forward or back. Each refusal comes before the visit is
// changed, so it still holds its old item after a null answer.
void* VisitAt(const PagedView& v, int32_t index, TArrayVisit* visit)
{
    if (index < 0 || index >= *v.items) return nullptr;
    if (!visit->fHandle) return nullptr;
    const int32_t off = v.offsetOf(v.array, index);
    // Offsets with the same page number share the page already locked, and the pointer just moves
    // by the difference, which may be negative. At shift 5, going from item 31 at 992 to item 32
    // at 1024 changes the page number from 0 to 1 and takes the other branch.
    if ((off >> 10) == (visit->fOffset >> 10)) {
        visit->fItem += off - visit->fOffset;
    } else {
        tova_handle page;
        // The new page is locked before the old one is let go, so a failure here leaves the visit
        // where it was.
        uint8_t* item = TovaColl_LockAt(v.node, uint32_t(off), &page);
        if (!item) return nullptr;
        tova_std_handle_unlock(visit->fHandle);
        visit->fHandle = page;
        visit->fItem = item;
    }
    // Both events are told for every move, even within a page where no lock changed, because they
    // count items and not pages. The old offset must be read here, before it is replaced below.
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, v.node, tova_pix(visit->fOffset), -1);
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, v.node, tova_pix(off), +1);
    visit->fIndex = index;
    visit->fOffset = off;
    return visit->fItem;
}

void EndVisit(TMemNode* node, TArrayVisit* visit)
{
    // A nil handle means nothing is held, so ending a visit twice, or ending one that failed to
    // begin, tells no event.
    if (visit->fHandle) {
        tova_std_handle_unlock(visit->fHandle);
        TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, node, tova_pix(visit->fOffset), -1);
    }
    ClearVisit(visit);
}

}  // namespace

// Each paged array's item operations pass its view to the shared paged steps.
#define TOVA_PAGED_ARRAY_DEFINE(Array)                                                                       \
    void* Array##_AppendSlot(Array* self) { return AppendSlot(ViewOf(self)); }                               \
    void Array##_UnlockSlot(Array* self, int32_t in_index) { UnlockIndex(ViewOf(self), in_index); }          \
    int32_t Array##_Append(Array* self, const void* in_record)                                               \
    {                                                                                                        \
        return Append(ViewOf(self), in_record, self->fItemSize);                                             \
    }                                                                                                        \
    int32_t Array##_AppendOpaque(Array* self, uint32_t in_word)                                              \
    {                                                                                                        \
        return Append(ViewOf(self), &in_word, OpaqueBytes(ViewOf(self)));                                    \
    }                                                                                                        \
    void Array##_RemoveLast(Array* self) { RemoveLast(ViewOf(self)); }                                       \
    void Array##_GetItem(Array* self, int32_t in_index, void* out_record)                                    \
    {                                                                                                        \
        Copy(ViewOf(self), in_index, out_record, nullptr, self->fItemSize);                                  \
    }                                                                                                        \
    void Array##_SetItem(Array* self, int32_t in_index, const void* in_record)                               \
    {                                                                                                        \
        Copy(ViewOf(self), in_index, nullptr, in_record, self->fItemSize);                                   \
    }                                                                                                        \
    uint32_t Array##_GetOpaque(Array* self, int32_t in_index) { return GetOpaque(ViewOf(self), in_index); }  \
    void Array##_SetOpaque(Array* self, int32_t in_index, uint32_t in_word)                                  \
    {                                                                                                        \
        Copy(ViewOf(self), in_index, nullptr, &in_word, OpaqueBytes(ViewOf(self)));                          \
    }                                                                                                        \
    int32_t Array##_BeginVisit(Array* self, int32_t in_index, TArrayVisit* io_visit)                         \
    {                                                                                                        \
        return BeginVisit(ViewOf(self), in_index, io_visit);                                                 \
    }                                                                                                        \
    void* Array##_VisitAt(Array* self, int32_t in_index, TArrayVisit* io_visit)                              \
    {                                                                                                        \
        return VisitAt(ViewOf(self), in_index, io_visit);                                                    \
    }                                                                                                        \
    void Array##_EndVisit(Array* self, TArrayVisit* io_visit) { EndVisit(&self->fNode, io_visit); }

// ---- TSpecArray ----------------------------------------------------------------------------

tova_bool TSpecArray_Initialize(TSpecArray* self, int32_t in_item_size)
{
    // Set before the checks, so a refused array still counts as empty.
    self->fItems = 0;
    // An item larger than a page could not be kept from crossing one.
    if (in_item_size <= 0 || in_item_size > 1024) return tova_false;
    if (!InitNode(&self->fNode, in_item_size)) return tova_false;
    self->fItemSize = int16_t(in_item_size);
    self->fStride = int16_t((in_item_size + 3) & ~3);
    // For 1000-byte items this is 1 a page, and the slack below becomes 24.
    self->fItemsPerPage = int16_t(1024 / self->fStride);
    self->fPageSlack = int16_t(1024 - self->fStride * self->fItemsPerPage);
    return tova_true;
}

void TSpecArray_Finalize(TSpecArray* self)
{
    TMemNode_Finalize(&self->fNode);
    self->fItems = 0;
}

int32_t TSpecArray_ItemOffset(const TSpecArray* self, int32_t in_index) { return SpecOffset(self, in_index); }
TOVA_PAGED_ARRAY_DEFINE(TSpecArray)

// ---- TFastArray ----------------------------------------------------------------------------

tova_bool TFastArray_Initialize(TFastArray* self, int32_t in_item_size)
{
    self->fItems = 0;
    if (in_item_size <= 0 || in_item_size > 1024) return tova_false;
    if (!InitNode(&self->fNode, in_item_size)) return tova_false;
    // Finds the smallest power of two that holds an item: 28 gives 5 and 1024 gives 10. It starts
    // at 1, so 1-byte items still take 2 bytes each.
    int16_t shift = 1;
    while ((1 << shift) < in_item_size) ++shift;
    self->fItemSize = int16_t(in_item_size);
    self->fShift = shift;
    return tova_true;
}

void TFastArray_Finalize(TFastArray* self)
{
    TMemNode_Finalize(&self->fNode);
    self->fItems = 0;
}

TOVA_PAGED_ARRAY_DEFINE(TFastArray)

// ---- TRangedFastArray ------------------------------------------------------------------------

tova_bool TRangedFastArray_Initialize(TRangedFastArray* self, int32_t in_item_size)
{
    // Indices are never renumbered: removing at the front moves fStart up and the remaining items
    // keep their index.
    self->fStart = 0;
    return TFastArray_Initialize(&self->fArray, in_item_size);
}

void TRangedFastArray_RemoveFirst(TRangedFastArray* self)
{
    if (!(TRangedFastArray_StartIndex(self) < TRangedFastArray_EndIndex(self))) {
        TOVA_ASSERT(TRangedFastArray_StartIndex(self) < TRangedFastArray_EndIndex(self));
        return;
    }
    // This is the offset just past the first item. When it is a multiple of 1024 that item was the
    // last on its page, so the page can go: at shift 5, removing item 31 gives 1024 and frees the
    // page at 0.
    const int32_t end = (self->fStart + 1) << self->fArray.fShift;
    if ((end & 0x3FF) == 0 && TovaColl_PageHandle(&self->fArray.fNode, uint32_t(end - 1024))) {
        TMemNode_FreePage(&self->fArray.fNode, end - 1024);
    }
    // Uses fStart while it still names the removed item, so it must come before the increment.
    TovaColl_Notify(TOVA_COLL_EV_FREE, &self->fArray.fNode, tova_pix(self->fStart << self->fArray.fShift), 0);
    self->fStart += 1;
}

int32_t TRangedFastArray_BeginVisit(TRangedFastArray* self, int32_t in_index, TArrayVisit* io_visit)
{
    ClearVisit(io_visit);
    // A range emptied from the front keeps a nonzero fItems, so it is empty when the start meets
    // the end.
    if (self->fStart == self->fArray.fItems) return 0;
    // The start is raised to the first valid index. The answer is the end index, not the number of
    // items left: a range from 10 to 15 answers 15.
    return TFastArray_BeginVisit(&self->fArray, in_index > self->fStart ? in_index : self->fStart, io_visit);
}

// Checks by assertion only; the index comes back unchanged even when it is outside the range.
int32_t TRangedFastArray_CheckIndex(TRangedFastArray* self, int32_t in_index)
{
    TOVA_ASSERT(in_index >= TRangedFastArray_StartIndex(self));
    TOVA_ASSERT(in_index < TRangedFastArray_EndIndex(self));
    return in_index;
}

// ---- TLinearArray ----------------------------------------------------------------------------

tova_bool TLinearArray_Initialize(TLinearArray* self, int32_t in_item_size, int32_t in_initial_bytes)
{
    TOVA_ASSERT(0 < in_item_size);
    self->fItemSize = in_item_size > 0 ? in_item_size : 1;
    self->fLength = 0;
    self->fMaxLength = 0;
    self->fRoundUp = 1;
    TovaMemoryFromScope from(TOVA_MEMFROM_TLINEARARRAY);
    // The initial size is in bytes, not items. fMaxLength stays 0, so the first append goes
    // through SetLength, which finds out whether the block is already large enough.
    self->fHandle = tova_std_vhandle_alloc(in_initial_bytes > 0 ? in_initial_bytes : self->fItemSize);
    return self->fHandle ? tova_true : tova_false;
}

void TLinearArray_Finalize(TLinearArray* self)
{
    if (self->fHandle) tova_std_vhandle_free(self->fHandle);
    self->fHandle = tova_vhandle_nil;
}

// Keeps the block and fMaxLength, so refilling up to the earlier length needs no resize.
void TLinearArray_Clear(TLinearArray* self) { self->fLength = 0; }

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4. The
// first test keeps out 0 and negative values.
#define TOVA_POWEROF2(x) ((x) > 0 && ((x) & ((x) - 1)) == 0)

void TLinearArray_SetRoundUp(TLinearArray* self, int32_t in_roundup)
{
    if (!TOVA_POWEROF2(in_roundup)) {
        TOVA_ASSERT(TOVA_POWEROF2(in_roundup));
        return;
    }
    self->fRoundUp = in_roundup;
}

tova_bool TLinearArray_SetLength(TLinearArray* self, int32_t in_length)
{
    if (in_length < 0) return tova_false;
    // Worked in 64 bits, since the product of two 32-bit values can pass INT32_MAX before it is
    // checked.
    const int64_t bytes = int64_t(in_length) * self->fItemSize;
    // The mask works only because fRoundUp is a power of two. Ten items of 12 bytes at a round-up
    // of 64 need 120 bytes, which becomes 128.
    const int64_t req = (bytes + self->fRoundUp - 1) & ~int64_t(self->fRoundUp - 1);
    if (req > INT32_MAX) return tova_false;
    const int32_t req_size = int32_t(req);
    // The block only ever grows here; a shorter length keeps its size. If the resize fails, the
    // old length stands.
    if (tova_std_vhandle_size(self->fHandle) < req_size) {
        if (!tova_std_vhandle_realloc(self->fHandle, req_size)) return tova_false;
    }
    TOVA_ASSERT(req_size <= tova_std_vhandle_size(self->fHandle));
    self->fLength = in_length;
    if (in_length > self->fMaxLength) self->fMaxLength = in_length;
    return tova_true;
}

int32_t TLinearArray_Append(TLinearArray* self, const void* in_records, int32_t in_count)
{
    const int32_t old_len = self->fLength;
    // Comparing against the room left below INT32_MAX keeps old_len + in_count from overflowing
    // further down.
    if (in_count <= 0 || in_count > INT32_MAX - old_len) {
        TOVA_ASSERT(old_len < TLinearArray_Length(self));
        return -1;
    }
    // fMaxLength vouches for the block's size, so no size needs to be worked out on this path.
    if (self->fMaxLength >= old_len + in_count) {
        self->fLength = old_len + in_count;
    } else if (!TLinearArray_SetLength(self, old_len + in_count)) {
        return -1;
    }
    // Locked only after any resize, as an address taken earlier might no longer be the block's.
    uint8_t* base = static_cast<uint8_t*>(tova_std_vhandle_lock(self->fHandle));
    memcpy(base + int64_t(old_len) * self->fItemSize, in_records, size_t(in_count) * size_t(self->fItemSize));
    tova_std_vhandle_unlock(self->fHandle);
    TOVA_ASSERT(old_len < TLinearArray_Length(self));
    return old_len;
}

void TLinearArray_GetItem(TLinearArray* self, int32_t in_i, void* out_record)
{
    if (!(0 <= in_i && in_i < self->fLength)) {
        TOVA_ASSERT(0 <= in_i && in_i < self->fLength);
        return;
    }
    const uint8_t* base = static_cast<uint8_t*>(tova_std_vhandle_lock(self->fHandle));
    memcpy(out_record, base + int64_t(in_i) * self->fItemSize, size_t(self->fItemSize));
    tova_std_vhandle_unlock(self->fHandle);
}

void TLinearArray_SetItem(TLinearArray* self, int32_t in_i, const void* in_record)
{
    if (!(0 <= in_i && in_i < self->fLength)) {
        TOVA_ASSERT(0 <= in_i && in_i < self->fLength);
        return;
    }
    uint8_t* base = static_cast<uint8_t*>(tova_std_vhandle_lock(self->fHandle));
    memcpy(base + int64_t(in_i) * self->fItemSize, in_record, size_t(self->fItemSize));
    tova_std_vhandle_unlock(self->fHandle);
}

int32_t TLinearArray_Lock(TLinearArray* self, int32_t /*in_index*/, void** out_base)
{
    // An empty array takes no lock, so the caller must unlock only when the answer is not 0.
    // Otherwise the base is that of the whole block, whatever index was passed.
    if (self->fLength == 0) {
        *out_base = nullptr;
        return 0;
    }
    *out_base = tova_std_vhandle_lock(self->fHandle);
    return self->fLength;
}

// Pure arithmetic on the base obtained from TLinearArray_Lock; it takes no lock, so the pointer is
// good only while the caller's lock lasts.
void* TLinearArray_ItemAt(TLinearArray* self, int32_t in_i, void* in_base)
{
    if (!((0 <= in_i) && (in_i < self->fLength))) {
        TOVA_ASSERT((0 <= in_i) && (in_i < self->fLength));
        return nullptr;
    }
    return static_cast<uint8_t*>(in_base) + int64_t(in_i) * self->fItemSize;
}
