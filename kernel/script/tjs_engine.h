// The engine instance, its contexts and interpreter states, as far as values and
// objects need them. The collector, the global object and the interpreter grow
// these records later; fields are only added.
#pragma once

#include <cstdint>

#include "script/tjs_value.h"

struct TJSClassOps;
struct TJSPropertyIndex;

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

// Creates an engine instance (its property index and caches in the tank); nullptr when short.
TJSClass* TJSClass_New();
// Frees every object still alive, then the instance.
void TJSClass_Delete(TJSClass* cls);
int32_t TJSClass_ObjectCount(const TJSClass* cls);
