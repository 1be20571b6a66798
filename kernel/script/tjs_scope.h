// Scope chains: shared, counted cells of objects from the innermost scope to the
// global object. Inner chains share the cells of outer ones.
#pragma once

#include <atomic>
#include <cstdint>

#include "script/tjs_value.h"

using TJSScope = TJSBlock;

// A new cell (count 1) whose cdr gains a reference; nil when memory is short.
TJSScope TJSScope_New(TJSObject car, TJSScope cdr);
// A new cell with nil cdr hung behind `cell`, whose cdr must be nil.
TJSScope TJSScope_NewTail(TJSScope cell, TJSObject car);
TJSObject TJSScope_Car(TJSScope cell);
TJSScope TJSScope_Cdr(TJSScope cell);
void TJSScope_Split(TJSScope cell, TJSObject* car, TJSScope* cdr);
// A cell's car and cdr as last read, with the count of changes (frees and
// tails hung) of the cells of its memo slot at that moment: while none of
// them changed, they still hold. Memos of a cell sit in the cell's slot, so a
// call's cell going away leaves the other slots' memos standing.
struct TJSScopeMemo {
    TJSScope fCell;
    TJSObject fCar;
    TJSScope fCdr;
    uint64_t fChanges;
};
inline constexpr int32_t kTJSScopeMemos = 16;
static_assert((kTJSScopeMemos & (kTJSScopeMemos - 1)) == 0, "memo slots are picked by a mask");
inline uint32_t TJSScope_MemoSlot(TJSScope cell) { return ((cell * 2654435761u) >> 24) & (kTJSScopeMemos - 1); }
// TJSScope_New, the cell noted at once in its slot of memos (kTJSScopeMemos
// of them): a call's lookups then start without reading its new cell.
TJSScope TJSScope_NewNoted(TJSScopeMemo* memos, TJSObject car, TJSScope cdr);
// The changes of the cells of each memo slot so far.
extern std::atomic<uint64_t> gTJSScopeChanges[kTJSScopeMemos] TJS_ENGINE_OWN;
// TJSScope_Split, noted in memo with the slot's changes read before it.
void TJSScope_SplitAndNote(TJSScopeMemo* memo, TJSScope cell, uint64_t changes, TJSObject* car, TJSScope* cdr);
// TJSScope_Split answered from the memo when it still holds, else read and
// noted in it. Inline: every name lookup asks it of each cell it passes.
[[gnu::always_inline]] inline void TJSScope_SplitMemo(TJSScopeMemo* memo, TJSScope cell, TJSObject* car, TJSScope* cdr)
{
    const uint64_t changes = gTJSScopeChanges[TJSScope_MemoSlot(cell)].load(std::memory_order_relaxed);
    if (memo->fCell == cell && memo->fChanges == changes) [[likely]] {
        *car = memo->fCar;
        *cdr = memo->fCdr;
        return;
    }
    TJSScope_SplitAndNote(memo, cell, changes, car, cdr);
}
// TJSScope_AddRef(cell, -1) that also gives the cell's car and the count it
// had (1: the cell went), in the one look at the cell.
int32_t TJSScope_Release(TJSScope cell, TJSObject* car);
// As TJSScope_Release, but a cell whose count is 1 stays as it is, for the
// caller to keep or let go with TJSScope_AddRef(cell, -1).
int32_t TJSScope_ReleaseUnlessLast(TJSScope cell, TJSObject* car);
// Count + delta; a cell dropping to 0 is freed and its cdr loses one reference,
// down the chain. Returns the last count, -1 when the chain was freed to its end.
int32_t TJSScope_AddRef(TJSScope cell, int32_t delta);
