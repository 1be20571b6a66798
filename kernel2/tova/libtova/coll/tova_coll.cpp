// Object iterators and the list iterator (see tova_coll_list.h).
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_list.h"

namespace tova2 {

// The fill makes fields an initializer forgets hold garbage instead of null. The null tests on
// fLock, fUnlock and fFinalize therefore work only if each initializer sets these fields, even to
// null.
void TObjectIterator_Prepare(TObjectIterator* self)
{
    tova_mem_fill(self, 0xA5, int32_t(sizeof(TObjectIterator)));
    self->fLockCount = 0;
}

// The lock is counted even when the iterator has no fLock and the result is null, so each call
// needs its Unlock.
void* TObjectIterator_Lock(TObjectIterator* self)
{
    TOVA_ASSERT(self->fLockCount >= 0);
    ++self->fLockCount;
    return self->fLock ? self->fLock(self) : nullptr;
}

int32_t TObjectIterator_Unlock(TObjectIterator* self)
{
    --self->fLockCount;
    TOVA_ASSERT(self->fLockCount >= 0);
    return self->fUnlock ? self->fUnlock(self) : 0;
}

// No lock may be open here: unlocking goes by fCurrent, and after a move it would release the
// wrong item.
tova_bool TObjectIterator_Next(TObjectIterator* self)
{
    TOVA_ASSERT(self->fLockCount == 0);
    return self->fNext(self);
}

int32_t TObjectIterator_Finalize(TObjectIterator* self)
{
    TOVA_ASSERT(self->fLockCount == 0);
    return self->fFinalize ? self->fFinalize(self) : 0;
}

namespace {

TList* ListOf(TObjectIterator* itr) { return static_cast<TList*>(itr->fCollection); }

tova_bool ListFirst(TObjectIterator* itr)
{
    itr->fCurrent = ListOf(itr)->fHead;
    return itr->fCurrent ? tova_true : tova_false;
}

// At the end fCurrent stays nil, so further calls keep returning false. Before fFirst has run it
// is nil too.
tova_bool ListNext(TObjectIterator* itr)
{
    if (itr->fCurrent)
        itr->fCurrent = TList_Next(ListOf(itr), itr->fCurrent);
    return itr->fCurrent ? tova_true : tova_false;
}

void* ListLock(TObjectIterator* in_itr)
{
    TOVA_ASSERT(!TListIterator_IsDone(in_itr));
    return in_itr->fCurrent ? TBag_LockItem(&ListOf(in_itr)->fBag, in_itr->fCurrent) : nullptr;
}

int32_t ListUnlock(TObjectIterator* in_itr)
{
    TOVA_ASSERT(!TListIterator_IsDone(in_itr));
    if (in_itr->fCurrent)
        TBag_UnlockItem(&ListOf(in_itr)->fBag, in_itr->fCurrent);
    return 0;
}

}  // namespace

// Also true for a fresh iterator on a full list, until fFirst is called.
tova_bool TListIterator_IsDone(TObjectIterator* in_itr) { return in_itr->fCurrent ? tova_false : tova_true; }

int32_t TListIterator_Initialize(TList* self, TObjectIterator* out_itr)
{
    TObjectIterator_Prepare(out_itr);
    out_itr->fCollection = self;
    out_itr->fCurrent = tova_pix_nil;
    out_itr->fIsDone = TListIterator_IsDone;
    out_itr->fFirst = ListFirst;
    out_itr->fNext = ListNext;
    out_itr->fLock = nullptr;
    out_itr->fUnlock = nullptr;
    out_itr->fFinalize = nullptr;
    return 0;
}

int32_t TListIterator_InitializeLocking(TList* self, TObjectIterator* out_itr)
{
    // Has to come first, since it sets fLock and fUnlock to null.
    TListIterator_Initialize(self, out_itr);
    out_itr->fLock = ListLock;
    out_itr->fUnlock = ListUnlock;
    return 0;
}

}  // namespace tova2
