// What the document bindings of scripts share over the script engine.
#include "tova/libtova/dom/tova_dom_util.h"

#include "script/tjs_builtin.h"
#include "script/tjs_error.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_scope.h"
#include "script/tjs_string.h"
#include "script/tjs_value.h"

namespace tova2 {

namespace {

// Joins the document bindings to the script engine: it throws DOM exceptions, prepares and deletes
// timer runs, wraps native records as script objects, and copies and releases arrays of script
// values. Routines given a script context take the engine and the global object from its thread. A
// timer run is only made ready here; the caller runs it and then hands it to DOMTimer_DeleteRun.
// Arrays filled by DOMUtil_CopyValues carry a collector lock for each object value, which
// DOMUtil_ReleaseValues gives back.
struct TDOMExceptionRow {
    const char* fName;
    int32_t fNameLength;
    const char* fMessage;
    int32_t fMessageLength;
};

// The arguments must be string literals: sizeof then counts the characters and the closing zero,
// so "INDEX_SIZE_ERR" gives 15 - 1 = 14. A pointer would give the pointer's size.
#define DOM_ROW(name, message) {name, int32_t(sizeof(name) - 1), message, int32_t(sizeof(message) - 1)}

// In code order.
const TDOMExceptionRow kDOMExceptions[kDOMException_Count] = {
    DOM_ROW("", ""),
    DOM_ROW("INDEX_SIZE_ERR", "index or size is negative, or greater than the allowed value"),
    DOM_ROW("DOMSTRING_SIZE_ERR", "the specified range of text does not fit into a DOMString"),
    DOM_ROW("HIERARCHY_REQUEST_ERR", "any node is inserted somewhere it doesn't belong"),
    DOM_ROW("WRONG_DOCUMENT_ERR",
            "a node is used in a different document than the one that created it (that doesn't support it)"),
    DOM_ROW("INVALID_CHARACTER_ERR", "an invalid character is specified, such as in a name."),
    DOM_ROW("NO_DATA_ALLOWED_ERR", "data is specified for a node which does not support data"),
    DOM_ROW("NO_MODIFICATION_ALLOWED_ERR",
            "an attempt is made to modify an object where modifications are not allowed"),
    DOM_ROW("NOT_FOUND_ERR", "an attempt was made to reference a node in a context where it does not exist"),
    DOM_ROW("NOT_SUPPORTED_ERR", "the implementation does not support the type of object requested"),
    DOM_ROW("INUSE_ATTRIBUTE_ERR", "an attempt is made to add an attribute that is already inuse elsewhere"),
};

#undef DOM_ROW

TJSClass* EngineOf(const TDOMScriptContext* ctx) { return ctx->fThread->fClass; }
TJSContext* ContextOf(const TDOMScriptContext* ctx) { return ctx->fThread->fContext; }

// The run's name while it is made: the bindings' error reports name the script.
class ScriptName {
public:
    ScriptName(TDOMScriptContext* ctx, const char* name) : fCtx(ctx) { ctx->fScriptName = name; }
    // Sets null, not the name that stood before, so these scopes are not meant to be nested.
    ~ScriptName() { fCtx->fScriptName = nullptr; }
    ScriptName(const ScriptName&) = delete;
    ScriptName& operator=(const ScriptName&) = delete;

private:
    TDOMScriptContext* fCtx;
};

}  // namespace

// A linear search that stops at the first hit. Both words must match in the same record: with {3,
// 9} stored, asking for 3 and 12 does not find it.
tova_bool DOMUtil_HasRecordPair(const TDOMScriptContext* ctx, uint32_t one, uint32_t two)
{
    TSpecArray* records = ctx->fRecords;
    if (!records)
        return tova_false;
    TArrayVisit visit;
    const int32_t count = TSpecArray_OpenVisit(records, 0, &visit);
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i) {
        const auto* pair = static_cast<const TDOMRecordPair*>(TSpecArray_MoveVisit(records, i, &visit));
        found = pair && pair->fOne == one && pair->fTwo == two;
    }
    // Reached with or without a hit, because the visit holds a page lock that must be given back.
    TSpecArray_CloseVisit(records, &visit);
    return found ? tova_true : tova_false;
}

// The number is reduced to 32 bits, so 4294967304 (2^32 + 8) arrives as 8. When the argument gives
// no number, `out` is left unwritten.
tova_bool DOMUtil_ArgInt32(TDOMScriptContext* ctx, TJSRegArray* args, int32_t index, int32_t* out)
{
    TJSValue number;
    if (!TJSRegArray_NumberAt(ctx->fThread, args, index, &number))
        return tova_false;
    *out = TJSValue_ToInt32(&number, ContextOf(ctx));
    return tova_true;
}

TJSThread* DOMTimer_NewFunctionRun(TDOMScriptContext* ctx, const TJSValue* function, TSpecArray* values,
                                   int32_t first)
{
    TJSThread* run;
    {
        ScriptName name(ctx, "Timer");
        run = TJSThread_New(EngineOf(ctx), ContextOf(ctx));
    }
    if (!run)
        return nullptr;
    // The argument list is asked for only once the run has started; a failure of either leaves
    // null and is handled together with the other failures below.
    TJSCompoArray* list = TJSThread_Start(run) ? TJSThread_ArgumentList(run) : nullptr;
    const TJSObject fobj = TJSValue_ToFunctionObject(function);
    bool ok = list && fobj;
    if (ok) {
        TArrayVisit visit;
        // A negative first index counts as 0. One at or past the end leaves the loop idle, and the
        // function is called without arguments.
        const int32_t count = TSpecArray_OpenVisit(values, first < 0 ? 0 : first, &visit);
        for (int32_t i = first < 0 ? 0 : first; ok && i < count; ++i) {
            // The visit keeps the value's page locked, so `v` stays valid even if the append
            // allocates.
            const auto* v = static_cast<const TJSValue*>(TSpecArray_MoveVisit(values, i, &visit));
            ok = v && TJSList_Append(list, v, 1) == 0;
        }
        TSpecArray_CloseVisit(values, &visit);
    }
    if (!ok || !TJSThread_CallFunction(run, TJSContext_GlobalObject(ContextOf(ctx)), fobj)) {
        // One way out for a failed start, a value that is not a function, a failed append and a
        // failed call: the half-made run is finalized and the caller gets nothing to delete.
        TJSThread_Finalize(run);
        return nullptr;
    }
    return run;
}

TJSThread* DOMTimer_NewCodeRun(TDOMScriptContext* ctx, TJSString code)
{
    const TJSObject global = TJSContext_GlobalObject(ContextOf(ctx));
    // The scope is built on the global object, so names the code assigns without declaring them
    // land there.
    const TJSScope scope = TJSScope_New(global, 0);
    if (!scope)
        return nullptr;
    const int32_t length = TJSList_Length(code);
    // The text stays locked until the source has been compiled, as `text` points into the string.
    const char* text = TJSList_Lock(code);
    TJSThread* run;
    {
        ScriptName name(ctx, "Timer");
        // As the Function constructor's body: its declarations are its own.
        run = TJSThread_NewFromSource(EngineOf(ctx), ContextOf(ctx), text, length, 1, JS_CODETYPE_FUNCTION, scope,
                                      false);
    }
    // Gives back the reference from making the scope, whether or not a run came out of it.
    TJSScope_AddRef(scope, -1);
    TJSString_Unlock(code);
    return run;
}

void DOMTimer_DeleteRun(TJSThread* run)
{
    if (!run)
        return;
    // Read before the run is finalized, since the collection afterwards still needs the engine.
    // That collection clears what the call left behind, such as its activation and arguments.
    TJSClass* cls = run->fClass;
    TJSThread_Finalize(run);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
}

TJSObject DOMUtil_NewWrapper(TDOMScriptContext* ctx, void* record, uint16_t value, tova_bool flag)
{
    TJSClass* cls = EngineOf(ctx);
    // A set flag picks the first wrapper class and a clear one the second; an entry not filled in
    // falls back to a plain object.
    const TJSClassOps* ops = ctx->fWrapperClasses[flag ? 0 : 1];
    const TJSObject obj = TJSObject_NewOf(cls, TOVA_JSGC_GEN_PERMANENT, ops ? ops : &kTJSPlainObjectClass, 0);
    if (!obj)
        return 0;
    // The record is stored as a bare address, so the wrapper does not keep it alive; `value`
    // travels beside it in the second word.
    const TJSNativeData data{0, reinterpret_cast<uintptr_t>(record), value};
    TJSObject_SetNativeData(cls, obj, &data);
    return obj;
}

void DOMUtil_ThrowException(TDOMScriptContext* ctx, int32_t code)
{
    // A code the table lacks is thrown with the empty texts of code 0 rather
    // than read past the table.
    const TDOMExceptionRow& row = kDOMExceptions[code >= 0 && code < kDOMException_Count ? code : 0];
    const TJSObject obj = TJSObject_NewErrorOfKind(ctx->fThread, kTJSError_Error);
    if (!obj)
        return;
    // A text that cannot be made leaves the memory error, which ends the
    // script; the object is thrown all the same.
    (void)TJSObject_PutStringProperty(ctx->fThread, obj, "name", 4, row.fName, row.fNameLength, 0);
    (void)TJSObject_PutStringProperty(ctx->fThread, obj, "message", 7, row.fMessage, row.fMessageLength, 0);
    TJSThread_ThrowErrorObject(ctx->fThread, obj);
    // Done after the throw, which by then holds the object itself; given back earlier, the object
    // could be left without a lock.
    TJSObject_AddGCLock(EngineOf(ctx), obj, -1);
}

tova_bool DOMUtil_SetStringValue(TDOMScriptContext* ctx, TJSValue* out, const char* text, int32_t length)
{
    if (TJSBuiltin_TextValue(ctx->fThread, text, length, out))
        return tova_true;
    // `out` gets a definite value on failure too, so the caller may treat it as an ordinary value
    // either way.
    TJSValue_SetUndefined(out);
    return tova_false;
}

// Appends to `target`, which must be initialised already. Four values copied from index 1 add
// three items, and from index 4 none. On failure the items copied so far stay in `target` with
// their locks, so it still needs DOMUtil_ReleaseValues.
tova_bool DOMUtil_CopyValues(TDOMScriptContext* ctx, TSpecArray* target, TSpecArray* source, int32_t first)
{
    TArrayVisit visit;
    const int32_t start = first < 0 ? 0 : first;
    const int32_t count = TSpecArray_OpenVisit(source, start, &visit);
    for (int32_t i = start; i < count; ++i) {
        const auto* v = static_cast<const TJSValue*>(TSpecArray_MoveVisit(source, i, &visit));
        TJSValue copy;
        TJSValue_Copy(v, &copy);
        if (TSpecArray_Push(target, &copy) < 0) {
            // The array did not take the copy, so its reference is given back here.
            TJSValue_Release(&copy);
            TSpecArray_CloseVisit(source, &visit);
            TJSThread_SetMemoryError(ctx->fThread);
            return tova_false;
        }
        // Locked only after the push succeeded, so the failure path has no lock to undo. An object
        // that occurs twice is locked twice.
        if (copy.fKind == JS_PRM_OBJECT)
            TJSObject_AddGCLock(static_cast<TJSClass*>(copy.fPointer), TJSObject(copy.fWord1), 1);
    }
    TSpecArray_CloseVisit(source, &visit);
    return tova_true;
}

void DOMUtil_ReleaseValues(TSpecArray* values)
{
    TArrayVisit visit;
    const int32_t count = TSpecArray_OpenVisit(values, 0, &visit);
    for (int32_t i = 0; i < count; ++i) {
        auto* v = static_cast<TJSValue*>(TSpecArray_MoveVisit(values, i, &visit));
        // The lock goes back before the value is released, while its kind and words can still be
        // read.
        if (v->fKind == JS_PRM_OBJECT)
            TJSObject_AddGCLock(static_cast<TJSClass*>(v->fPointer), TJSObject(v->fWord1), -1);
        TJSValue_Release(v);
    }
    TSpecArray_CloseVisit(values, &visit);
    // The visit is closed first, because this frees the pages it had locked.
    TSpecArray_Release(values);
}

void DOMDialog_FreeParamValue(TDOMDialogParam* param)
{
    if (!param || !param->fValue)
        return;
    tova_std_handle_free(param->fValue);
    // Clearing the handle makes a second call do nothing; the parameter record itself stays with
    // the caller.
    param->fValue = tova_handle{};
}

}  // namespace tova2
