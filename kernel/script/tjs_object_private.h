// What the object records' file shares with the methods of Object.prototype.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"
#include "script/tjs_interp.h"

namespace tjs_object_detail {

// Reader's lookup: hit cache, miss cache, then the index. Gives the record (or
// nil) with a copy of its attributes and value.
TJSBlock CachedLookup(TJSClass* cls, TJSObject owner, TJSFixed name, uint32_t* attrs, TJSValue* value);

// Runs `op` with a counted name made for the call; a name that cannot be made
// is the memory error.
template <typename Op>
bool WithName(TJSThread* thr, TJSFixed name, Op op)
{
    if (!name) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    const bool result = op(name);
    TJSCore_FixedRelease(name);
    return result;
}

// The same with a name someone else holds.
template <typename Op>
bool WithHeldName(TJSThread* thr, TJSFixed name, Op op)
{
    if (!name) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    return op(name);
}

}  // namespace tjs_object_detail
