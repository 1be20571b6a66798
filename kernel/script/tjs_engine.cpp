#include <cstring>

#include "script/tjs_engine_internal.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "script/tjs_util.h"

void TJSThread_SetMemoryError(TJSThread* thr)
{
    if (thr)
        thr->fFlags |= kTJSThread_MemoryError;
}

bool TJSThread_HasMemoryError(const TJSThread* thr) { return (thr->fFlags & kTJSThread_MemoryError) != 0; }

void TJSThread_RaiseError(TJSThread* thr, int32_t type) { TJSThread_RaiseErrorMessage(thr, type, nullptr, 0); }

void TJSThread_RaiseErrorMessage(TJSThread* thr, int32_t type, const char* format, uintptr_t argument)
{
    if (thr->fFlags & (kTJSThread_ErrorPending | kTJSThread_MemoryError))
        return;
    TJSString message = 0;
    if (format) {
        const int32_t n = JSUtil_FormatMessage(nullptr, 0, format, argument);
        message = TJSString_Create(nullptr, n);
        if (!message) {
            TJSThread_SetMemoryError(thr);
            return;
        }
        JSUtil_FormatMessage(const_cast<char*>(TJSString_Text(message)), n + 1, format, argument);
        TJSString_Unlock(message);
    }
    thr->fFlags |= kTJSThread_ErrorPending;
    thr->fErrorType = type;
    thr->fErrorMessage = message;
    thr->fErrorLine = 0;
}

void TJSThread_SetErrorLine(TJSThread* thr, int32_t line)
{
    if (thr->fFlags & kTJSThread_ErrorPending)
        thr->fErrorLine = line;
}

bool TJSThread_HasError(const TJSThread* thr)
{
    return (thr->fFlags & (kTJSThread_ErrorPending | kTJSThread_MemoryError)) != 0;
}

void TJSThread_ClearError(TJSThread* thr)
{
    if (thr->fErrorMessage)
        TJSString_AddRef(thr->fErrorMessage, -1);
    if (thr->fErrorObject)
        TJSObject_AdjustGCLock(thr->fClass, thr->fErrorObject, -1);
    thr->fErrorObject = 0;
    thr->fErrorMessage = 0;
    thr->fErrorType = 0;
    thr->fErrorLine = 0;
    thr->fFlags &= ~(kTJSThread_ErrorPending | kTJSThread_MemoryError);
}

void TJSThread_Finalize(TJSThread* thr)
{
    TJSValue_Dispose(&thr->fCValue);
    TJSThread_ClearError(thr);
}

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
    while (cls->fThreadFirst)
        TJSThread_Destroy(cls->fThreadFirst);
    // Properties first, so that no value of a dead object outlives its owner's
    // neighbours; then every finalizer, while all records still exist (a
    // function's code lets go of the objects of its literals); then the records.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (TJSObject obj = cls->fFirstObject; obj;) {
            const TJSObject next = static_cast<TJSObjectRecord*>(TJSCore_BlockLock(obj))->fNextObject;
            TJSCore_BlockUnlock(obj);
            if (pass == 0)
                TJSObject_ReleaseProperties(cls, obj);
            else
                TJSObject_Neutralize(cls, obj);
            obj = next;
        }
    }
    while (cls->fFirstObject) {
        const TJSObject obj = cls->fFirstObject;
        TJSObject_AdjustGCLock(cls, obj, -TJSObject_AdjustGCLock(cls, obj, 0));
        TJSObject_Free(cls, obj);
    }
    for (TJSMissEntry& miss : cls->fMiss)
        TJSCore_FixedRelease(miss.fName);
    TJSCore_RegExpStoreDelete(cls->fRegExps);
    TJSCore_VBlockFree(cls->fIndex);
    TJSCore_MemoryFree(cls);
}

int32_t TJSClass_ObjectCount(const TJSClass* cls) { return cls->fObjectCount; }
