/*
 * Scope chains are built from counted cells, where a cell holds one reference on its cdr, so
 * freeing a cell passes on down the chain. Freeing a cell or hanging a tail behind it raises the
 * change counter of its memo slot, which makes TJSScope_SplitMemo read the cell again instead of
 * answering from the memo. The car is stored and handed back without being counted here.
 */
#include "script/tjs_scope.h"

#include <atomic>

// Every free of a cell and every tail hung, by the cell's memo slot: a memo
// of that slot taken before no longer holds (a freed cell's id may name a new
// cell). Counted for all engine instances, whichever thread they run on.
std::atomic<uint64_t> gTJSScopeChanges[kTJSScopeMemos];

namespace {

void Changed(TJSScope cell) { gTJSScopeChanges[TJSScope_MemoSlot(cell)].fetch_add(1, std::memory_order_relaxed); }

struct Cell {
    TJSObject fCar;
    TJSScope fCdr;
    int32_t fCount;
};

using LockedCell = TJSLockedBlock<Cell>;

}  // namespace

TJSScope TJSScope_New(TJSObject car, TJSScope cdr)
{
    TJS_ASSERT(car != 0);
    const TJSScope cell = TJSCore_BlockNew(int32_t(sizeof(Cell)), kTJSCategory_JS);
    if (!cell)
        return 0;
    {
        LockedCell c(cell);
        c->fCar = car;
        c->fCdr = cdr;
        c->fCount = 1;
    }
    // Taken only once the cell exists, so a failed allocation leaves the cdr's count untouched.
    if (cdr)
        TJSScope_AddRef(cdr, 1);
    return cell;
}

TJSScope TJSScope_NewNoted(TJSScopeMemo* memos, TJSObject car, TJSScope cdr)
{
    const TJSScope cell = TJSScope_New(car, cdr);
    if (cell) {
        const uint32_t slot = TJSScope_MemoSlot(cell);
        memos[slot] = TJSScopeMemo{cell, car, cdr, gTJSScopeChanges[slot].load(std::memory_order_relaxed)};
    }
    return cell;
}

TJSScope TJSScope_NewTail(TJSScope cell, TJSObject car)
{
    TJS_ASSERT(TJSScope_Cdr(cell) == 0);
    const TJSScope tail = TJSScope_New(car, 0);
    if (tail) {
        LockedCell(cell)->fCdr = tail;
        // A memo of this cell still says its cdr is nil; the raised counter makes it miss.
        Changed(cell);
    }
    return tail;
}

TJSObject TJSScope_Car(TJSScope cell) { return LockedCell(cell)->fCar; }
TJSScope TJSScope_Cdr(TJSScope cell) { return LockedCell(cell)->fCdr; }

void TJSScope_Split(TJSScope cell, TJSObject* car, TJSScope* cdr)
{
    LockedCell c(cell);
    *car = c->fCar;
    *cdr = c->fCdr;
}

void TJSScope_SplitAndNote(TJSScopeMemo* memo, TJSScope cell, uint64_t changes, TJSObject* car, TJSScope* cdr)
{
    TJSScope_Split(cell, car, cdr);
    *memo = TJSScopeMemo{cell, *car, *cdr, changes};
}

int32_t TJSScope_AddRef(TJSScope cell, int32_t delta)
{
    while (cell) {
        TJSScope next;
        int32_t count;
        {
            LockedCell c(cell);
            count = c->fCount += delta;
            next = c->fCdr;
        }
        TJS_ASSERT(count >= 0);
        TJS_ASSERT(next != cell);
        if (count > 0)
            return count;
        Changed(cell);
        TJSCore_BlockFree(cell);
        if (next == cell)
            break;
        // The freed cell held one reference on the next, so from here the delta is -1 whatever it
        // was at first. With counts 1, 1, 2 and delta -1, two cells are freed, the third drops to
        // 1 and 1 is returned.
        cell = next;
        delta = -1;
    }
    return -1;
}

int32_t TJSScope_Release(TJSScope cell, TJSObject* car)
{
    int32_t was;
    TJSScope next;
    {
        LockedCell c(cell);
        *car = c->fCar;
        was = c->fCount--;
        next = c->fCdr;
    }
    TJS_ASSERT(was > 0);
    TJS_ASSERT(next != cell);
    if (was > 1)
        return was;
    Changed(cell);
    // The car, count and cdr were copied out above, as the cell cannot be read after this.
    TJSCore_BlockFree(cell);
    if (next != cell)
        TJSScope_AddRef(next, -1);
    return was;
}

int32_t TJSScope_ReleaseUnlessLast(TJSScope cell, TJSObject* car)
{
    LockedCell c(cell);
    *car = c->fCar;
    const int32_t was = c->fCount;
    TJS_ASSERT(was > 0);
    if (was > 1)
        c->fCount = was - 1;
    return was;
}
