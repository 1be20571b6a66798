// The collector: generational mark and sweep over every object of an engine
// instance. Roots are locked objects, permanent objects that refer to younger
// ones (in a temporary collection) and the registers and results of the
// states; classes keep further objects alive through their keep-alive and
// mark-children operations.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

// One collection of generation TOVA_JSGC_GEN_TEMPORARY (temporary objects) or
// TOVA_JSGC_GEN_PERMANENT (all objects). Finalisers run before any record is
// freed, so one may dispose of another dead object. Never fails.
void TJSGC_Collect(TJSClass* cls, uint16_t gen);
// Frees every object of the instance, whatever holds it: all finalisers
// first, then the records.
void TJSGC_FreeAll(TJSClass* cls);
// The instance's collection before allocating and after a refused one.
void TJSGC_CollectTemporary(TJSClass* cls);
// The collections begun in the process so far, of every instance: what a
// class's marking and keep-alive hooks work out for one collection holds
// while this stands.
uint64_t TJSGC_Collections();
// Objects on the mark stack (0 outside a collection).
int32_t TJSGC_MarkStackLength(const TJSClass* cls);

// Marks an object reachable in the running collection (a class's
// mark-children operation calls it for what it holds); no effect outside one.
void TJSObject_Mark(TJSClass* cls, TJSObject obj);
// Finalises an object through its class once and leaves it a plain object
// without properties or prototype; its record goes with the next collection
// that finds it unreachable, or with the running sweep when it is dead there.
void TJSObject_Dispose(TJSClass* cls, TJSObject obj);
