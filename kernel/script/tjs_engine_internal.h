// Records inside the engine instance: objects, properties, the property index
// and its caches. Only the engine's own files include this.
#pragma once

#include "script/tjs_object.h"

struct TJSObjectRecord {
    TJSValue fValue;
    TJSBlock fFirstProperty;
    TJSBlock fLastProperty;
    TJSObject fPrototype;
    TJSScope fScope;
    const TJSClassOps* fClass;
    int32_t fGCLockCount;
    uint16_t fGeneration;
    uint16_t fYoungest;
    uint8_t fMark;
    uint8_t fFlags;
    uint16_t fUserField;
    TJSObject fParent;
    uint32_t fObjectFlags;
    uintptr_t fUser[3];
    TJSNativeData fNative;
    TJSObject fNextObject;  // every live object of the instance, for teardown
    TJSObject fPrevObject;
};

struct TJSPropertyRecord {
    TJSBlock fNext;
    TJSObject fOwner;
    TJSFixed fName;
    uint32_t fAttributes;
    TJSValue fValue;
    TJSBlock fChain;      // next record of the same index bucket
    TJSBlock fChainPrev;  // previous record of that bucket, nil at its head
};

// Releases every property of an object and empties the caches of it.
void TJSObject_ReleaseProperties(TJSClass* cls, TJSObject obj);
// Deletes every property of a live object, don't-delete ones too: their
// values go, their records stay as deleted ones do, so that a for-in
// standing on one of them goes on past it.
void TJSObject_DeleteProperties(TJSClass* cls, TJSObject obj);
// Makes every value of an object undefined and keeps its records, for an
// object made again as it stands: only when the caller's lock is the only one
// and the object has `records` records (any count when negative) that
// keep(arg, name, attributes) accepts (asked only when records is negative).
// Gives the count of records, or -1: the object is then the caller's to free
// (some of its values may be emptied already).
using TJSRecordTest = bool (*)(const void* arg, TJSFixed name, uint32_t attributes);
int32_t TJSObject_EmptyForReuse(TJSClass* cls, TJSObject obj, int32_t records, TJSRecordTest keep,
                                const void* arg);
// Before every object of the instance is destroyed: the property index and
// its hit cache are emptied at once, and the records go without being
// unlinked one by one. The index is in use again after TJSObject_EndDropAll.
void TJSObject_DropIndex(TJSClass* cls);
void TJSObject_EndDropAll(TJSClass* cls);
