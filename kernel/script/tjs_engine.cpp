#include <cstring>

#include "script/tjs_engine_internal.h"

void TJSThread_SetMemoryError(TJSThread* thr)
{
    if (thr)
        thr->fFlags |= kTJSThread_MemoryError;
}

bool TJSThread_HasMemoryError(const TJSThread* thr) { return (thr->fFlags & kTJSThread_MemoryError) != 0; }

TJSClass* TJSClass_New()
{
    auto* cls = static_cast<TJSClass*>(TJSCore_MemoryNew(int32_t(sizeof(TJSClass)), kTJSCategory_JS));
    if (!cls)
        return nullptr;
    const int32_t bytes = kTJSIndexBuckets * int32_t(sizeof(TJSBlock));
    cls->fIndex = TJSCore_VBlockNew(bytes, kTJSCategory_JS);
    if (!cls->fIndex) {
        TJSCore_MemoryFree(cls);
        return nullptr;
    }
    memset(TJSCore_VBlockLock(cls->fIndex), 0, size_t(bytes));
    TJSCore_VBlockUnlock(cls->fIndex);
    return cls;
}

void TJSClass_Delete(TJSClass* cls)
{
    if (!cls)
        return;
    // Properties first, so that no value of a dead object outlives its owner's
    // neighbours; then the records.
    for (TJSObject obj = cls->fFirstObject; obj;) {
        const TJSObject next = static_cast<TJSObjectRecord*>(TJSCore_BlockLock(obj))->fNextObject;
        TJSCore_BlockUnlock(obj);
        TJSObject_ReleaseProperties(cls, obj);
        obj = next;
    }
    while (cls->fFirstObject) {
        const TJSObject obj = cls->fFirstObject;
        TJSObject_AdjustGCLock(cls, obj, -TJSObject_AdjustGCLock(cls, obj, 0));
        TJSObject_Free(cls, obj);
    }
    for (TJSMissEntry& miss : cls->fMiss)
        TJSCore_FixedRelease(miss.fName);
    TJSCore_VBlockFree(cls->fIndex);
    TJSCore_MemoryFree(cls);
}

int32_t TJSClass_ObjectCount(const TJSClass* cls) { return cls->fObjectCount; }
