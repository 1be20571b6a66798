/*
 * Implements the storage under the script engine: value containers with windows onto their end, a
 * growing stack of fixed-size items, a linked list of items in blocks, and a millisecond clock. A
 * window records where it begins in its container, and values are added and removed at the
 * container's end, so windows have to be emptied in the reverse order of their making. The stack
 * and the list copy item bytes in and leave anything those bytes refer to alone. The clock is
 * separate from the rest and joins the host's time with a tick counter.
 */
#include "script/tjs_list.h"
#include "script/tjs_engine.h"

#include <cstring>

namespace {

// Removes elements from the end, disposing each, until `length` are left.
void DisposeDownTo(TJSListContainer* container, int32_t length)
{
    while (container->fLength > length) {
        // The length drops first, so the element is already outside the container when its value
        // is released. Chunks stay allocated for reuse.
        --container->fLength;
        TJSValue_Release(TJSListContainer_At(container, container->fLength));
    }
}

}  // namespace

// Adds one chunk when the present ones are full. With 64 values to a chunk, index 70 lies in chunk
// 1 (70 >> 6) at place 6 (70 & 63).
bool TJSListContainer_Grow(TJSListContainer* c)
{
    if (c->fLength < c->fChunkCount * kTJSListChunkItems)
        return true;
    if (c->fChunkCount == c->fChunkRoom) {
        // The table of chunk pointers grows 4, 8, 16 and so on. Only the pointers are copied, so
        // the values keep their addresses.
        const int32_t room = c->fChunkRoom ? 2 * c->fChunkRoom : 4;
        auto* chunks = static_cast<TJSValue**>(
            TJSCore_MemoryNew(int32_t(room * sizeof(TJSValue*)), kTJSCategory_ListContainer));
        if (!chunks)
            return false;
        if (c->fChunkCount)
            memcpy(chunks, c->fChunks, c->fChunkCount * sizeof(TJSValue*));
        TJSCore_MemoryFree(c->fChunks);
        c->fChunks = chunks;
        c->fChunkRoom = room;
    }
    auto* chunk = static_cast<TJSValue*>(
        TJSCore_MemoryNew(int32_t(kTJSListChunkItems * sizeof(TJSValue)), kTJSCategory_ListContainer));
    // If this fails after the table has grown, the larger table stays, and the chunk count and the
    // values are as before.
    if (!chunk)
        return false;
    c->fChunks[c->fChunkCount++] = chunk;
    return true;
}

TJSListContainer* TJSListContainer_New()
{
    // No field is set here: the empty state, with no chunks and length 0, relies on the allocator
    // giving zeroed memory.
    return static_cast<TJSListContainer*>(
        TJSCore_MemoryNew(int32_t(sizeof(TJSListContainer)), kTJSCategory_ListContainer));
}

void TJSListContainer_Delete(TJSListContainer* container)
{
    if (!container)
        return;
    // Values go before chunks, since they are reached through them, and the table goes after the
    // chunks it points to.
    TJSListContainer_DisposeValues(container);
    for (int32_t i = 0; i < container->fChunkCount; ++i)
        TJSCore_MemoryFree(container->fChunks[i]);
    TJSCore_MemoryFree(container->fChunks);
    TJSCore_MemoryFree(container);
}

int32_t TJSContainerArray_Length(const TJSListContainer* container) { return container->fLength; }

void TJSListContainer_DisposeValues(TJSListContainer* container) { DisposeDownTo(container, 0); }

void TJSCompoArray_Init(TJSCompoArray* w, TJSListContainer* container)
{
    w->fContainer = container;
    // The window begins at the present end. One beneath it cannot add elements until this one is
    // empty again, as its own length would no longer match the container's.
    w->fOffset = container->fLength;
    w->fItems = 0;
}

void TJSCompoArray_Clear(TJSCompoArray* w)
{
    // Cuts the container back to the window's start, which also removes what windows above this
    // one still held.
    DisposeDownTo(w->fContainer, w->fOffset);
    w->fItems = 0;
}

void TJSCompoArray_DropLast(TJSCompoArray* w, int32_t n)
{
    // Limited to what the window has, so elements of the window beneath are not touched; zero or a
    // negative n does nothing.
    const int32_t dropped = n < w->fItems ? n : w->fItems;
    if (dropped <= 0)
        return;
    DisposeDownTo(w->fContainer, w->fOffset + w->fItems - dropped);
    w->fItems -= dropped;
}

void TJSCompoArray_Pop(TJSCompoArray* w)
{
    TJS_ASSERT(w->fItems > 0);
    TJSValue v;
    // TakeLast moves the value out with its reference, which is then given up here. On an empty
    // window there is nothing to release.
    if (TJSCompoArray_TakeLast(w, &v))
        TJSValue_Release(&v);
}

int32_t TJSList_Append(TJSCompoArray* list, const TJSValue* values, int32_t count)
{
    const int32_t before = list->fItems;
    for (int32_t i = 0; i < count; ++i) {
        // On a failed push the copies made so far are popped again, down to the count at entry.
        if (TJSCompoArray_Push(list, &values[i]) < 0) {
            while (list->fItems > before)
                TJSCompoArray_Pop(list);
            return -1;
        }
    }
    return 0;
}

int32_t TJSCompoArray_BeginVisit(TJSCompoArray* w, int32_t, TJSCoreVisit*) { return w->fItems; }

// Needs no lock, because chunks do not move; the visit argument is unused, and the address holds
// until the element is removed.
TJSValue* TJSCompoArray_VisitAt(TJSCompoArray* w, int32_t i, TJSCoreVisit*)
{
    if (i < 0 || i >= w->fItems)
        return nullptr;
    return TJSListContainer_At(w->fContainer, w->fOffset + i);
}

void TJSCompoArray_EndVisit(TJSCompoArray*, TJSCoreVisit*) {}

TJSValue* TJSCompoArray_LockAt(TJSCompoArray* w, int32_t i, TJSCoreVisit* visit)
{
    return TJSCompoArray_VisitAt(w, i, visit);
}

void TJSCompoArray_UnlockAt(TJSCompoArray*, TJSCoreVisit*) {}

bool TJSItemStack_Init(TJSItemStack* st, int32_t size)
{
    *st = TJSItemStack{};
    TJS_ASSERT(size > 0 && size <= kTJSItemStack_BlockBytes);
    if (size <= 0 || size > kTJSItemStack_BlockBytes)
        return false;
    st->fItemSize = uint16_t(size);
    // Rounded up to a multiple of 4 to keep items aligned: a size of 10 gives (10 + 3) & ~3 = 12,
    // and 4096 / 12 = 341 items fit.
    st->fRoundedSize = uint16_t((size + 3) & ~3);
    st->fCapacity = uint16_t(kTJSItemStack_BlockBytes / st->fRoundedSize);
    st->fBlock = static_cast<uint8_t*>(TJSCore_MemoryNew(st->fCapacity * st->fRoundedSize, kTJSCategory_JS));
    return st->fBlock != nullptr;
}

void TJSItemStack_Finalize(TJSItemStack* st)
{
    TJSCore_MemoryFree(st->fBlock);
    *st = TJSItemStack{};
}

// Growth replaces the block, so pointers from earlier pushes become invalid, and item must not
// point into the stack itself.
void* TJSItemStack_Push(TJSItemStack* st, const void* item)
{
    if (st->fCount == st->fCapacity) {
        const int32_t step = kTJSItemStack_BlockBytes / st->fRoundedSize;
        const int32_t capacity = st->fCapacity + step;
        // Count and capacity are 16-bit fields. Items of 4 bytes grow by 1024 at a time, so the
        // step from 64512 to 65536 is refused and the stack stays as it was.
        if (capacity > UINT16_MAX)
            return nullptr;
        auto* grown = static_cast<uint8_t*>(TJSCore_MemoryNew(capacity * st->fRoundedSize, kTJSCategory_JS));
        if (!grown)
            return nullptr;
        memcpy(grown, st->fBlock, size_t(st->fCount) * st->fRoundedSize);
        TJSCore_MemoryFree(st->fBlock);
        st->fBlock = grown;
        st->fCapacity = uint16_t(capacity);
    }
    st->fTop = st->fBlock + size_t(st->fCount) * st->fRoundedSize;
    memcpy(st->fTop, item, st->fItemSize);
    ++st->fCount;
    return st->fTop;
}

void* TJSItemStack_Pop(TJSItemStack* st)
{
    TJS_ASSERT(st->fCount > 0);
    if (st->fCount == 0)
        return nullptr;
    --st->fCount;
    // Null comes back both when the last item has just gone and when the stack was already empty.
    st->fTop = st->fCount ? st->fBlock + size_t(st->fCount - 1) * st->fRoundedSize : nullptr;
    return st->fTop;
}

namespace {

// An item block: the next item's block, then the item.
constexpr int32_t kTokenLink = int32_t(sizeof(TJSBlock));

// To be called only for an item that has a successor, because the link is written when the next
// item is appended.
TJSBlock NextItem(TJSBlock item)
{
    TJSBlock next;
    memcpy(&next, TJSCore_BlockLock(item), sizeof next);
    TJSCore_BlockUnlock(item);
    return next;
}

}  // namespace

void TJSTokenList_Init(TJSTokenList* list, int32_t item_size) { *list = TJSTokenList{0, 0, 0, item_size}; }

TJSBlock TJSTokenList_Append(TJSTokenList* list, const void* item)
{
    const TJSBlock block = TJSCore_BlockNew(kTokenLink + list->fItemSize, kTJSCategory_JS);
    if (!block)
        return 0;
    memcpy(static_cast<uint8_t*>(TJSCore_BlockLock(block)) + kTokenLink, item, size_t(list->fItemSize));
    TJSCore_BlockUnlock(block);
    // The old last item gets its link after the new block is filled, so a failed allocation leaves
    // the list unchanged.
    if (list->fLast) {
        memcpy(TJSCore_BlockLock(list->fLast), &block, sizeof block);
        TJSCore_BlockUnlock(list->fLast);
    } else {
        list->fFirst = block;
    }
    list->fLast = block;
    ++list->fCount;
    return block;
}

bool TJSTokenList_GetAt(const TJSTokenList* list, int32_t index, void* out_item)
{
    if (index < 0 || index >= list->fCount)
        return false;
    TJSBlock item = list->fFirst;
    // Walks the links from the first item, so the cost grows with the index; the range check keeps
    // it from following the last item's unset link.
    for (int32_t i = 0; i < index; ++i)
        item = NextItem(item);
    memcpy(out_item, static_cast<uint8_t*>(TJSCore_BlockLock(item)) + kTokenLink, size_t(list->fItemSize));
    TJSCore_BlockUnlock(item);
    return true;
}

void TJSTokenList_Clear(TJSTokenList* list)
{
    for (TJSBlock item = list->fFirst; item;) {
        // The link has to be read before its block is freed, and the last item has none to read.
        const TJSBlock next = item == list->fLast ? 0 : NextItem(item);
        TJSCore_BlockFree(item);
        item = next;
    }
    TJSTokenList_Init(list, list->fItemSize);
}

// Polls in a busy loop until the host's second or day changes, or 1000 ticks have passed, and
// keeps the time and tick count read together last. The unsigned difference stays right when the
// counter wraps.
void TJSClock_Sync(TJSClock* clock)
{
    int32_t day0, msec0, day, msec;
    TJSCore_Now(&day0, &msec0);
    const uint32_t start = TJSCore_Ticks();
    uint32_t ticks;
    do {
        TJSCore_Now(&day, &msec);
        ticks = TJSCore_Ticks();
    } while (day == day0 && msec / 1000 == msec0 / 1000 && ticks - start < 1000);
    clock->fDay = day;
    clock->fMsec = msec;
    clock->fTicks = ticks;
    clock->fFlags |= kTJSClock_Synchronised;
}

void TJSClock_Now(TJSClock* clock, int32_t* day, int32_t* msec)
{
    if (!(clock->fFlags & kTJSClock_UseTicks)) {
        TJSCore_Now(day, msec);
        return;
    }
    if (!(clock->fFlags & kTJSClock_Synchronised)) {
        TJSClock_Sync(clock);
        *day = clock->fDay;
        *msec = clock->fMsec;
        return;
    }
    int32_t t_day, t_msec;
    TJSCore_Now(&t_day, &t_msec);
    const uint32_t elapsed = TJSCore_Ticks() - clock->fTicks;
    // Seconds gone by on the host less those gone by in ticks. Across midnight, from 86399000 to 0
    // on the next day with 1000 ticks elapsed, this is -86399 + 86400 - 1 = 0.
    const int64_t drift = (int64_t(t_msec) - clock->fMsec) / 1000 + (int64_t(t_day) - clock->fDay) * 86400 -
                          int64_t(elapsed / 1000);
    const int32_t rest = int32_t(elapsed % 1000);
    if (drift == 0) {
        *day = t_day;
        *msec = t_msec + rest;
    } else if (drift == -1) {
        // The host's second lags the ticks: hold at its last millisecond.
        *day = t_day;
        *msec = t_msec + 999;
        // Moves the tick base so that the ticks agree with the host again: with 5003 elapsed and
        // the host at 4 seconds, rest is 3 and the base moves by 4. That leaves 4999, which is 4
        // seconds and 999, so time does not run backwards on the next call.
        clock->fTicks += uint32_t(rest + 1);
    } else {
        // A larger gap means that the two clocks no longer fit together, so a new pair is taken,
        // which can wait for up to a second.
        TJSClock_Sync(clock);
        *day = clock->fDay;
        *msec = clock->fMsec;
    }
}
