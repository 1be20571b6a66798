// The compiled function record: its code, names and children, counted by the
// function objects and frames that run it.
#include "script/tjs_parse_private.h"

using namespace tjs_parse_detail;

// ---- Compiled functions ---------------------------------------------------------------------------
TJSFunction* TJSFunction_New(TJSContext* ctx, int32_t kind, TJSString source)
{
    (void)ctx;
    // The memory comes zero-filled, so a field not set here starts as 0 or nil; the failure path
    // below relies on that.
    auto* fn = static_cast<TJSFunction*>(TJSCore_MemoryNew(int32_t(sizeof(TJSFunction)), kTJSCategory_JS));
    if (!fn)
        return nullptr;
    fn->fCodeKind = kind;
    fn->fRefCount = 1;
    fn->fCode = TJSCore_ArrayNew(int32_t(sizeof(TJSCode)), kTJSCategory_JS);
    fn->fParams = TJSCore_ArrayNew(int32_t(sizeof(TJSFixed)), kTJSCategory_JS);
    fn->fVars = TJSCore_ArrayNew(int32_t(sizeof(TJSFixed)), kTJSCategory_JS);
    fn->fChildren = TJSCore_ArrayNew(int32_t(sizeof(TJSFunction*)), kTJSCategory_JS);
    fn->fLabels = TJSCore_ArrayNew(int32_t(sizeof(int32_t)), kTJSCategory_JS);
    // One check serves all five arrays, because the release copes with those that are nil. fSource
    // is still 0 here, so on failure the source's lock stays with the caller.
    if (!fn->fCode || !fn->fParams || !fn->fVars || !fn->fChildren || !fn->fLabels) {
        TJSFunction_AddRef(fn, -1);
        return nullptr;
    }
    // From here the record owns one lock of the source and gives it up when its last count goes.
    // The span starts as the whole text, at offset 0.
    fn->fSource = source;
    if (source)
        fn->fSourceLength = TJSList_Length(source);
    return fn;
}

// Copies the paged code into one contiguous run at the first call and keeps it in fFlat. Code
// appended later does not reach the copy, so the code must be complete by then.
const TJSCode* TJSFunction_FlatCode(TJSFunction* fn)
{
    if (fn->fFlat)
        return fn->fFlat;
    const int32_t n = TJSCore_ArrayLength(fn->fCode);
    // The extra byte keeps the size above zero for a function without code.
    auto* flat = static_cast<TJSCode*>(TJSCore_MemoryNew(int32_t(n * sizeof(TJSCode)) + 1, kTJSCategory_JS));
    if (!flat)
        return nullptr;
    TJSCoreVisit visit;
    TJSCore_ArrayBeginVisit(fn->fCode, 0, &visit);
    // The items are copied as bytes without counting what they refer to: fCode keeps the counts,
    // and the flat copy is freed as plain memory.
    for (int32_t i = 0; i < n; ++i)
        memcpy(&flat[i], TJSCore_ArrayVisitAt(fn->fCode, i, &visit), sizeof(TJSCode));
    TJSCore_ArrayEndVisit(fn->fCode, &visit);
    fn->fFlat = flat;
    return flat;
}

// Needs at least one parameter. The copy is kept until TJSFunction_DropFlatParams, which must
// follow a change to fParams for the next call to see it.
const TJSFixed* TJSFunction_FlatParams(TJSFunction* fn)
{
    if (fn->fFlatParams)
        return fn->fFlatParams;
    const int32_t n = TJSCore_ArrayLength(fn->fParams);
    TJS_ASSERT(n > 0);
    auto* flat = static_cast<TJSFixed*>(TJSCore_MemoryNew(int32_t(n * sizeof(TJSFixed)), kTJSCategory_JS));
    if (!flat)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        TJSCore_ArrayGet(fn->fParams, i, &flat[i]);
    fn->fFlatParams = flat;
    return flat;
}

void TJSFunction_DropFlatParams(TJSFunction* fn)
{
    TJSCore_MemoryFree(fn->fFlatParams);
    fn->fFlatParams = nullptr;
}

namespace {

void ReleaseNames(TJSCoreArray* names)
{
    if (!names)
        return;
    for (int32_t i = 0; i < TJSCore_ArrayLength(names); ++i) {
        TJSFixed name;
        TJSCore_ArrayGet(names, i, &name);
        TJSCore_FixedRelease(name);
    }
    TJSCore_ArrayDelete(names);
}

}  // namespace

// Returns the new count; at 0 or below the record is freed and 0 comes back, so fn must not be
// used after that. A count of 2 with delta -1 leaves the record alive and returns 1.
int32_t TJSFunction_AddRef(TJSFunction* fn, int32_t delta)
{
    if (!fn)
        return -1;
    fn->fRefCount += delta;
    if (fn->fRefCount > 0)
        return fn->fRefCount;
    // A record that holds an object (a literal's RegExp) lets its lock go
    // through the instance the object lives in, which the record's value names.
    if (fn->fCode) {
        for (int32_t i = 0; i < TJSCore_ArrayLength(fn->fCode); ++i) {
            TJSCode code;
            TJSCore_ArrayGet(fn->fCode, i, &code);
            ReleaseCode(code.fValue.fKind == JS_PRM_OBJECT ? static_cast<TJSClass*>(code.fValue.fPointer) : nullptr,
                        &code);
        }
        TJSCore_ArrayDelete(fn->fCode);
    }
    TJSCore_MemoryFree(fn->fFlat);
    TJSFunction_DropFlatParams(fn);
    if (fn->fChildren) {
        for (int32_t i = 0; i < TJSCore_ArrayLength(fn->fChildren); ++i) {
            TJSFunction* child = nullptr;
            TJSCore_ArrayGet(fn->fChildren, i, &child);
            // The parent gives up only its own count, so a child that a function object still
            // counts outlives it.
            TJSFunction_AddRef(child, -1);
        }
        TJSCore_ArrayDelete(fn->fChildren);
    }
    ReleaseNames(fn->fParams);
    ReleaseNames(fn->fVars);
    TJSCore_ArrayDelete(fn->fLabels);
    TJSCore_FixedRelease(fn->fName);
    if (fn->fSource)
        TJSString_Release(fn->fSource, -1);
    TJSCore_MemoryFree(fn);
    return 0;
}

// For f with parameters a and b the result is "function f(a,b) {", the source span, then "}". Once
// an append fails, ok skips the rest and the partial string is released.
TJSString TJSFunction_ToString(TJSFunction* fn)
{
    const TJSString s = TJSString_New(nullptr, 0);
    if (!s)
        return 0;
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    bool ok = TJSString_AppendCS(s, &c, "function ");
    ok = ok && (fn->fName ? TJSString_AppendFixed(s, &c, fn->fName) : TJSString_AppendCS(s, &c, "anonymous"));
    ok = ok && TJSString_AppendByte(s, &c, '(');
    for (int32_t i = 0; ok && i < TJSCore_ArrayLength(fn->fParams); ++i) {
        TJSFixed name;
        TJSCore_ArrayGet(fn->fParams, i, &name);
        ok = (i == 0 || TJSString_AppendByte(s, &c, ',')) && TJSString_AppendFixed(s, &c, name);
    }
    ok = ok && TJSString_AppendCS(s, &c, ") {");
    if (ok && fn->fSource) {
        const char* text = TJSList_Lock(fn->fSource);
        // The builder may move blocks, so the source is copied out in one append.
        const TJSString body = TJSString_New(text + fn->fSourceOffset, fn->fSourceLength);
        TJSString_Unlock(fn->fSource);
        ok = body && TJSString_AppendString(s, &c, body);
        if (body)
            TJSString_Release(body, -1);
    }
    ok = ok && TJSString_AppendByte(s, &c, '}');
    TJSString_EndEdit(s, &c);
    if (!ok) {
        TJSString_Release(s, -1);
        return 0;
    }
    return s;
}
