// The engine instance, its contexts and interpreter states, as far as values and
// objects need them. The collector, the global object and the interpreter grow
// these records later; fields are only added.
#pragma once

#include <cstdint>

#include "script/tjs_value.h"


struct TJSContext {
    uint32_t fOptions;   // kTJSOption_*
    int32_t fCharSet;    // core character-set id of string comparison
    TJSObject fObjectPrototype;
};

// Thread flag word.
enum : uint32_t {
    kTJSThread_MemoryError = 0x4,
};

struct TJSThread {
    TJSClass* fClass;
    TJSContext* fContext;
    uint32_t fFlags;
};

void TJSThread_SetMemoryError(TJSThread* thr);
bool TJSThread_HasMemoryError(const TJSThread* thr);

inline constexpr int32_t kTJSIndexBuckets = 1024;
inline constexpr int32_t kTJSHitEntries = 32;
inline constexpr int32_t kTJSMissEntries = 64;

struct TJSHitEntry {
    TJSObject fOwner;
    TJSFixed fName;
    TJSBlock fProperty;
    uint32_t fAttributes;
    TJSValue fValue;  // a plain copy, kept equal to the record's by every write
};

struct TJSMissEntry {
    TJSObject fOwner;
    TJSFixed fName;  // a counted reference
};

// A temporary collection (the collector fills this in); nil: none yet.
using TJSCollectProc = void (*)(TJSClass* cls);

// The engine instance.
struct TJSClass {
    TJSThread* fThreadFirst;   // interpreter states, most recently created first
    TJSThread* fResumeThread;  // where the time-sliced runner starts its next slice; nil: the head
    TJSVBlock fIndex;  // kTJSIndexBuckets property ids
    TJSHitEntry fHit[kTJSHitEntries];
    TJSMissEntry fMiss[kTJSMissEntries];
    int32_t fObjectCount;
    int32_t fSurvivors;  // objects left by the last collection
    TJSObject fFirstObject;
    TJSCollectProc fCollect;
};

// Creates an engine instance (its property index and caches in the tank); nullptr when short.
TJSClass* TJSClass_New();
// Frees every object still alive, then the instance.
void TJSClass_Delete(TJSClass* cls);
int32_t TJSClass_ObjectCount(const TJSClass* cls);
