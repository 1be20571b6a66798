// Windows onto a shared value container (the register arrays and the frame
// stack sit in one container each, every window owning a run of it), and a
// stack of fixed-size items for the parser.
#pragma once

#include <cstdint>

#include "script/tjs_value.h"

// A container of values ("[TJSListContainer]") in chunks of fixed tank
// memory: a chunk never moves, so an element's address holds until the
// element is removed, and reading or writing one costs no lock.
inline constexpr int32_t kTJSListChunkShift = 6;
inline constexpr int32_t kTJSListChunkItems = 1 << kTJSListChunkShift;
struct TJSListContainer {
    TJSValue** fChunks;  // fChunkCount chunks of kTJSListChunkItems values, room for fChunkRoom
    int32_t fChunkCount;
    int32_t fChunkRoom;
    int32_t fLength;
};
inline TJSValue* TJSListContainer_At(const TJSListContainer* c, int32_t i)
{
    return &c->fChunks[i >> kTJSListChunkShift][i & (kTJSListChunkItems - 1)];
}
TJSListContainer* TJSListContainer_New();
void TJSListContainer_Delete(TJSListContainer* container);  // disposes what it still holds
int32_t TJSContainerArray_Length(const TJSListContainer* container);
// Disposes every value of the container and empties it.
void TJSListContainer_DisposeValues(TJSListContainer* container);

// A window: while it is the top one it owns the container's end
// (container length == offset + items).
struct TJSCompoArray {
    TJSListContainer* fContainer;
    int32_t fOffset;
    int32_t fItems;
};

void TJSCompoArray_Init(TJSCompoArray* w, TJSListContainer* container);
// Removes container elements from the end down to the window's offset; what
// they held is disposed.
void TJSCompoArray_Clear(TJSCompoArray* w);
inline int32_t TJSCompoArray_Length(const TJSCompoArray* w) { return w->fItems; }
// Room for one more element at the container's end: a new chunk when the
// last is full; false when memory is short (nothing changed).
bool TJSListContainer_Grow(TJSListContainer* c);
// A new element at the container's end for the window to fill; nil when short.
inline TJSValue* TJSCompoArray_NewEnd(TJSCompoArray* w)
{
    TJSListContainer* c = w->fContainer;
    TJS_ASSERT(c->fLength == w->fOffset + w->fItems);
    if (c->fLength >= c->fChunkCount * kTJSListChunkItems && !TJSListContainer_Grow(c)) [[unlikely]]
        return nullptr;
    ++w->fItems;
    return TJSListContainer_At(c, c->fLength++);
}
// Appends a copy (with its references); the window index, or negative when short.
inline int32_t TJSCompoArray_Push(TJSCompoArray* w, const TJSValue* value)
{
    TJSValue* end = TJSCompoArray_NewEnd(w);
    if (!end) [[unlikely]]
        return -1;
    TJSValue_Copy(value, end);
    return w->fItems - 1;
}
// Appends the value itself, its references passing to the container (it is
// left undefined); false when short (nothing changed).
inline bool TJSCompoArray_PushTaken(TJSCompoArray* w, TJSValue* value)
{
    TJSValue* end = TJSCompoArray_NewEnd(w);
    if (!end) [[unlikely]]
        return false;
    *end = *value;
    TJSValue_SetUndefined(value);
    return true;
}
// Drops the last element and disposes it.
void TJSCompoArray_Pop(TJSCompoArray* w);
// Drops the last n elements (all of them when fewer), disposing each from the end.
void TJSCompoArray_DropLast(TJSCompoArray* w, int32_t n);
// Appends copies of the count values: 0, or -1 when short (the window then
// holds what it held before).
int32_t TJSList_Append(TJSCompoArray* list, const TJSValue* values, int32_t count);
// Drops the last element, giving its plain value (and its references) to out; false
// (out undefined) when the window is empty.
// The window operations that move values in and out are inline: the
// interpreter uses them for every operand.
inline bool TJSCompoArray_TakeLast(TJSCompoArray* w, TJSValue* out)
{
    if (w->fItems <= 0) {
        TJSValue_SetUndefined(out);
        return false;
    }
    TJSListContainer* c = w->fContainer;
    --c->fLength;
    *out = *TJSListContainer_At(c, c->fLength);
    --w->fItems;
    return true;
}
// Replaces the last n (1..4) elements by a plain copy of value (whose references pass to
// the window) and disposes what they held; false (nothing changed) for another n or a
// shorter window. What they held goes first, in place: value holds its own references
// and never lies in the window.
inline bool TJSCompoArray_ReplaceTail(TJSCompoArray* w, int32_t n, const TJSValue* value)
{
    constexpr int32_t kMost = 4;
    if (n < 1 || n > kMost || n > w->fItems)
        return false;
    TJSListContainer* c = w->fContainer;
    const int32_t first = w->fOffset + w->fItems - n;
    TJSValue* at = TJSListContainer_At(c, first);
    // The run mostly sits in one chunk: one address for all of it.
    if ((first & (kTJSListChunkItems - 1)) + n <= kTJSListChunkItems) [[likely]] {
        for (int32_t k = 0; k < n; ++k)
            if (TJSValue_HoldsReference(&at[k]))
                TJSValue_CountReference(&at[k], -1);
    } else {
        for (int32_t k = 0; k < n; ++k) {
            const TJSValue* old = TJSListContainer_At(c, first + k);
            if (TJSValue_HoldsReference(old))
                TJSValue_CountReference(old, -1);
        }
    }
    *at = *value;
    c->fLength = first + 1;
    w->fItems -= n - 1;
    return true;
}
// A plain copy of the element / the element replaced by a plain copy; false
// outside 0..items-1.
inline bool TJSCompoArray_GetAt(const TJSCompoArray* w, int32_t i, TJSValue* out)
{
    if (i < 0 || i >= w->fItems) {
        TJSValue_SetUndefined(out);
        return false;
    }
    *out = *TJSListContainer_At(w->fContainer, w->fOffset + i);
    return true;
}
inline bool TJSCompoArray_SetAt(TJSCompoArray* w, int32_t i, const TJSValue* value)
{
    if (i < 0 || i >= w->fItems)
        return false;
    *TJSListContainer_At(w->fContainer, w->fOffset + i) = *value;
    return true;
}
// Plain copies of elements i..i+n-1 under one page visit; false (out untouched)
// unless all are inside the window.
inline bool TJSCompoArray_GetRange(TJSCompoArray* w, int32_t i, int32_t n, TJSValue* out)
{
    if (i < 0 || n <= 0 || n > w->fItems - i)
        return false;
    for (int32_t k = 0; k < n; ++k)
        out[k] = *TJSListContainer_At(w->fContainer, w->fOffset + i + k);
    return true;
}

// Visiting a window from index i (negative counts as 0): BeginVisit gives the
// window's length, VisitAt the element's address (nil outside 0..items-1),
// valid until the visit moves to another page or ends. LockAt and UnlockAt are
// one element's visit.
int32_t TJSCompoArray_BeginVisit(TJSCompoArray* w, int32_t i, TJSCoreVisit* visit);
TJSValue* TJSCompoArray_VisitAt(TJSCompoArray* w, int32_t i, TJSCoreVisit* visit);
void TJSCompoArray_EndVisit(TJSCompoArray* w, TJSCoreVisit* visit);
TJSValue* TJSCompoArray_LockAt(TJSCompoArray* w, int32_t i, TJSCoreVisit* visit);
void TJSCompoArray_UnlockAt(TJSCompoArray* w, TJSCoreVisit* visit);

// A stack of fixed-size items in one fixed tank block, grown in steps of a
// 4096-byte block's worth of items.
struct TJSItemStack {
    uint8_t* fBlock;
    uint8_t* fTop;  // the top item, nil when empty
    uint16_t fCount;
    uint16_t fCapacity;
    uint16_t fItemSize;
    uint16_t fRoundedSize;  // the item size rounded up to 4
};
inline constexpr int32_t kTJSItemStack_BlockBytes = 4096;  // also the largest item

bool TJSItemStack_Init(TJSItemStack* st, int32_t size);
void TJSItemStack_Finalize(TJSItemStack* st);
void* TJSItemStack_Push(TJSItemStack* st, const void* item);  // the new top, nil when short
void* TJSItemStack_Pop(TJSItemStack* st);                     // the new top, nil when now empty

// A list of fixed-size items in insertion order, each in a tank block of its
// own ("[JS]"): the parser's list of pending tokens.
struct TJSTokenList {
    TJSBlock fFirst;
    TJSBlock fLast;
    int32_t fCount;
    int32_t fItemSize;
};
void TJSTokenList_Init(TJSTokenList* list, int32_t item_size);
// Copies the item after the last; the new item's block, nil when short.
TJSBlock TJSTokenList_Append(TJSTokenList* list, const void* item);
// Copies item `index` (0 = first) out; false outside the list.
bool TJSTokenList_GetAt(const TJSTokenList* list, int32_t index, void* out_item);
// Frees the items from first through last and clears the record.
void TJSTokenList_Clear(TJSTokenList* list);

// A millisecond clock for dates over a host clock that changes once a second:
// after a synchronisation on a change of the second, the tick counter fills in
// the milliseconds.
enum : uint32_t {
    kTJSClock_UseTicks = 0x1,
    kTJSClock_Synchronised = 0x2,
};
struct TJSClock {
    uint32_t fFlags;
    int32_t fDay;    // the synchronisation's time
    int32_t fMsec;
    uint32_t fTicks;  // the tick count at that moment
};
// Waits (at most a second of ticks) for the host's second to change and keeps that moment.
void TJSClock_Sync(TJSClock* clock);
void TJSClock_Now(TJSClock* clock, int32_t* day, int32_t* msec);
