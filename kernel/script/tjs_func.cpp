#include "script/tjs_func.h"


#include <cstdint>
#include <cstdio>
#include <optional>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine_internal.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"

namespace {

bool IsName(TJSFixed name, const char* text)
{
    const int32_t n = int32_t(strlen(text));
    char buffer[32];
    return TJSCore_FixedLength(name) == n && TJSCore_FixedCopy(name, buffer, sizeof buffer) == n &&
           memcmp(buffer, text, size_t(n)) == 0;
}

bool Memory(TJSThread* thr)
{
    TJSThread_SetMemoryError(thr);
    return false;
}

template <typename Op>
bool WithName(TJSThread* thr, const char* text, Op op)
{
    const TJSFixed name = TJSCore_FixedNew(text, int32_t(strlen(text)), kTJSCategory_JS);
    if (!name)
        return Memory(thr);
    const bool ok = op(name);
    TJSCore_FixedRelease(name);
    return ok;
}

bool PutNamed(TJSThread* thr, TJSObject obj, const char* text, const TJSValue* v, uint32_t attrs)
{
    return WithName(thr, text, [&](TJSFixed n) { return TJSObjObj_Put(thr, obj, n, v, attrs); });
}

TJSObject ObjectOf(const TJSValue& v) { return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : 0; }

TJSObject FrameArguments(TJSThread* thr, TJSObject activation);

// ---- Class slots ----------------------------------------------------------------------------
// "arguments" of a function reads the arguments object of its running frame.
bool ScriptGetOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (IsName(name, "arguments")) {
        const TJSFrame& f = thr->fFrame;
        const TJSObject args = f.fFObj == obj && f.fVariables ? FrameArguments(thr, f.fVariables) : 0;
        if (args)
            TJSValue_SetObject(out, thr->fClass, args);
        else
            TJSValue_SetNull(out);
        return true;
    }
    return TJSObjObj_Get(thr, obj, name, out);
}

bool NativeGetOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (IsName(name, "arguments")) {
        TJSValue_SetNull(out);
        return true;
    }
    return TJSObjObj_Get(thr, obj, name, out);
}

bool FunctionHasOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    return IsName(name, "arguments") || TJSObjObj_Has(thr, obj, name);
}

void FinalizeScript(TJSClass* cls, TJSObject obj)
{
    TJSValue own;
    TJSObject_GetValue(cls, obj, &own);
    if (own.fKind == JS_PRM_FUNCTION && own.fPointer)
        TJSFunction_AddRef(static_cast<TJSFunction*>(own.fPointer), -1);
    TJSValue_SetUndefined(&own);
    TJSObject_SetValue(cls, obj, &own);
}

// An index property below both argc and the formals is an alias (a name
// value) of the activation object's formal.
bool ArgumentsGetOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (!TJSObjObj_Get(thr, obj, name, out))
        return false;
    if (out->fKind != JS_PRM_LEFTID)
        return true;
    const TJSFixed formal = TJSCore_FixedRetain(TJSFixed(out->fWord1));
    TJSValue_Release(out);
    TJSValue activation;
    TJSObject_GetValue(thr->fClass, obj, &activation);
    TJSObject_GetProperty(thr, ObjectOf(activation), formal, out);
    TJSCore_FixedRelease(formal);
    return true;
}

bool ArgumentsPutOwn(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    TJSValue old;
    if (TJSObjObj_Get(thr, obj, name, &old) && old.fKind == JS_PRM_LEFTID) {
        const TJSFixed formal = TJSFixed(old.fWord1);
        TJSValue activation;
        TJSObject_GetValue(thr->fClass, obj, &activation);
        const bool ok = TJSObject_PutProperty(thr, ObjectOf(activation), formal, v);
        TJSValue_Release(&old);
        return ok;
    }
    TJSValue_Release(&old);
    return TJSObjObj_Put(thr, obj, name, v, attrs);
}

// An activation answers "arguments" (don't-delete) while it has no own
// property of that name: the object is made from the call frame at the first
// read, so a call that never reads it makes nothing. A formal parameter or an
// assignment of that name makes an own property, which then answers.
bool IsArgumentsName(TJSThread* thr, TJSFixed name) { return name == TJSClass_KnownName(thr->fClass, kTJSName_Arguments); }

bool ActivationGetOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (TJSObjObj_Get(thr, obj, name, out))
        return true;
    if (!IsArgumentsName(thr, name))
        return false;
    const TJSObject args = FrameArguments(thr, obj);
    if (!args)
        return false;
    TJSValue_SetObject(out, thr->fClass, args);
    return true;
}

bool ActivationPutOwn(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    if (IsArgumentsName(thr, name) && !TJSObjObj_Has(thr, obj, name))
        attrs |= JS_ATTR_DONTDELETE;
    return TJSObjObj_Put(thr, obj, name, v, attrs);
}

bool ActivationHasOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    return TJSObjObj_Has(thr, obj, name) || IsArgumentsName(thr, name);
}

bool ActivationDeleteOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    if (IsArgumentsName(thr, name) && !TJSObjObj_Has(thr, obj, name))
        return false;
    return TJSObjObj_Delete(thr, obj, name);
}

}  // namespace

const TJSClassOps kTJSScriptFunctionClass = {
    "Function", "function", ScriptGetOwn, TJSObjObj_Put, TJSObject_ReadOnlyOwn, FunctionHasOwn,
    TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, FinalizeScript,
    TJSFunction_ConstructScript, TJSFunction_CallScript, TJSFunction_HasInstance,
    6, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

const TJSClassOps kTJSActivationClass = {
    "Activation", "object", ActivationGetOwn, ActivationPutOwn, TJSObject_ReadOnlyOwn, ActivationHasOwn,
    ActivationDeleteOwn, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr, nullptr,
    7, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

const TJSClassOps kTJSArgumentsClass = {
    "Object", "object", ArgumentsGetOwn, ArgumentsPutOwn, TJSObject_ReadOnlyOwn, TJSObjObj_Has,
    TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr, nullptr,
    8, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

bool TJSFunction_GetOwnNative(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    return NativeGetOwn(thr, obj, name, out);
}

bool TJSFunction_HasOwnArguments(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    return FunctionHasOwn(thr, obj, name);
}

// ---- Making function objects ---------------------------------------------------------------
namespace {

const TJSMemberEntry kPrototypeMember = {TJSObject_CreatePrototypeMember, "prototype", 9, nullptr, JS_ATTR_DONTDELETE,
                                         0, nullptr};
const TJSMemberEntry kNativePrototypeMember = {TJSObject_CreatePrototypeMember, "prototype", 9, nullptr, 7, 0,
                                               nullptr};

bool PutLength(TJSThread* thr, TJSObject fobj, int32_t n)
{
    TJSValue length;
    TJSValue_SetInt(&length, n);
    const TJSFixed name = TJSClass_KnownName(thr->fClass, kTJSName_Length);
    return name ? TJSObjObj_Put(thr, fobj, name, &length, 7) : Memory(thr);
}

// Gives up the maker's lock and frees an object nothing refers to yet.
TJSObject Discard(TJSThread* thr, TJSObject obj)
{
    TJSObject_AddGCLock(thr->fClass, obj, -1);
    TJSObject_Free(thr->fClass, obj);
    return 0;
}

}  // namespace

TJSObject TJSFunction_NewObject(TJSThread* thr, uint16_t gen, TJSFunction* code, TJSScope scope)
{
    TJSClass* cls = thr->fClass;
    TJSCoreHeld held;
    TJSScope chain = scope;
    if (chain)
        TJSScope_AddRef(chain, 1);
    else if (!(chain = TJSScope_New(TJSContext_GlobalObject(thr->fContext), 0))) {
        Memory(thr);
        return 0;
    }
    const TJSObject fobj = TJSObject_NewOf(cls, gen, &kTJSScriptFunctionClass,
                                           thr->fContext ? thr->fContext->fFunctionPrototype : 0);
    if (!fobj) {
        TJSScope_AddRef(chain, -1);
        Memory(thr);
        return 0;
    }
    TJSObject_SetScope(cls, fobj, chain);
    TJSValue own{};
    own.fKind = JS_PRM_FUNCTION;
    own.fPointer = code;
    TJSFunction_AddRef(code, 1);
    TJSObject_SetValue(cls, fobj, &own);
    if (!TJSObject_DefineDelayedAs(thr, fobj, &kPrototypeMember, TJSClass_KnownName(cls, kTJSName_Prototype)) ||
        !PutLength(thr, fobj, TJSCore_ArrayLength(code->fParams)))
        return Discard(thr, fobj);
    return fobj;
}

TJSObject TJSFunction_Compile(TJSThread* thr, uint16_t gen, TJSScope scope, const char* text, int32_t n,
                              int32_t firstline, int32_t codetype)
{
    TJSFunction* code = JSParse_Compile(thr, text, n, firstline, codetype);
    if (!code)
        return 0;
    const TJSObject fobj = TJSFunction_NewObject(thr, gen, code, scope);
    TJSFunction_AddRef(code, -1);
    return fobj;
}

TJSObject TJSFunction_NewNative(TJSThread* thr, uint16_t gen, TJSNative routine, int32_t nargs,
                                TJSObjectMaker protomaker, TJSScope scope, TJSFirstCall firstcall,
                                uintptr_t firstarg, const char* name)
{
    TJSClass* cls = thr->fClass;
    const char* text = name ? name : "anonymous";
    const TJSFixed fixed = TJSCore_FixedNew(text, int32_t(strlen(text)), kTJSCategory_JS);
    if (!fixed) {
        Memory(thr);
        return 0;
    }
    const TJSObject fobj = TJSObject_NewNativeFunction(thr, gen, &kTJSNativeConstructorClass, routine, nargs, fixed);
    TJSCore_FixedRelease(fixed);
    if (!fobj) {
        Memory(thr);
        return 0;
    }
    if (scope) {
        TJSScope_AddRef(scope, 1);
        TJSObject_SetScope(cls, fobj, scope);
    }
    TJSValue own{};
    own.fKind = JS_PRM_CCODE;
    own.fPointer = reinterpret_cast<void*>(firstcall);
    TJSObject_SetValue(cls, fobj, &own);
    TJSObject_SetUserWord(cls, fobj, 0, firstarg);
    if (!protomaker)
        return TJSObject_DefineDelayed(thr, fobj, &kNativePrototypeMember) ? fobj : Discard(thr, fobj);
    const TJSObject proto = protomaker(thr, fobj);
    if (!proto)
        return Discard(thr, fobj);
    TJSValue v;
    TJSValue_SetObject(&v, cls, fobj);
    bool ok = PutNamed(thr, proto, "constructor", &v, JS_ATTR_DONTENUM);
    TJSValue_SetObject(&v, cls, proto);
    ok = ok && PutNamed(thr, fobj, "prototype", &v, 7);
    TJSObject_AddGCLock(cls, proto, -1);
    return ok ? fobj : Discard(thr, fobj);
}

namespace {

TJSFunction* CodeOf(const TJSValue& own)
{
    TJS_ASSERT(own.fKind == JS_PRM_FUNCTION);
    return own.fKind == JS_PRM_FUNCTION ? static_cast<TJSFunction*>(own.fPointer) : nullptr;
}

}  // namespace

TJSFunction* TJSFunction_Code(TJSClass* cls, TJSObject fobj)
{
    TJSValue own;
    TJSObject_GetValue(cls, fobj, &own);
    return CodeOf(own);
}

int32_t TJSFunction_CodeTypeOf(TJSClass* cls, TJSObject fobj)
{
    TJSValue own;
    TJSObject_GetValue(cls, fobj, &own);
    if (own.fKind != JS_PRM_FUNCTION)
        return JS_CODETYPE_NATIVE;
    return static_cast<TJSFunction*>(own.fPointer)->fCodeKind;
}

uintptr_t TJSFunction_NativeData(TJSClass* cls, TJSObject fobj) { return TJSObject_UserWord(cls, fobj, 0); }

void TJSFunction_ClearNativeData(TJSClass* cls, TJSObject fobj) { TJSObject_SetUserWord(cls, fobj, 0, 0); }

TJSFirstCall TJSFunction_FirstCall(TJSClass* cls, TJSObject fobj)
{
    TJSValue own;
    TJSObject_GetValue(cls, fobj, &own);
    return own.fKind == JS_PRM_CCODE ? reinterpret_cast<TJSFirstCall>(own.fPointer) : nullptr;
}

bool TJSFunction_SetParameters(TJSThread* thr, TJSObject fobj, const char* text, int32_t n)
{
    TJSFunction* code = TJSFunction_Code(thr->fClass, fobj);
    if (!code)
        return false;
    TJSFunction_DropFlatParams(code);
    // An activation kept for code holds the old formals.
    TJSFunction_ForgetSpareActivation(thr->fClass, code);
    while (TJSCore_ArrayLength(code->fParams) > 0) {
        TJSFixed name = 0;
        TJSCore_ArrayGet(code->fParams, TJSCore_ArrayLength(code->fParams) - 1, &name);
        TJSCore_FixedRelease(name);
        TJSCore_ArrayRemoveLast(code->fParams);
    }
    return JSParse_ParseParameters(thr, code, text, n) && PutLength(thr, fobj, TJSCore_ArrayLength(code->fParams));
}

// ---- Calls ----------------------------------------------------------------------------------
namespace {

bool InvokeOn(TJSThread* thr, TJSValue* this_value, TJSObject fobj, TJSRegArray* reg, int32_t kind)
{
    const TJSClassOps* ops = TJSObject_Class(thr->fClass, fobj);
    const TJSNative slot = kind == JS_F_CALL ? ops->fCall : ops->fConstruct;
    if (!slot) {
        TJSThread_ThrowInternalError(thr, kTJSError_Type);
        return false;
    }
    TJSThread_SetPendingFrameKind(thr, kind);
    const bool ok = slot(thr, this_value, fobj, reg) == 0;
    TJSThread_SetPendingFrameKind(thr, -1);
    return ok;
}

bool Invoke(TJSThread* thr, TJSObject self, TJSObject fobj, TJSRegArray* reg, int32_t kind)
{
    TJSValue this_value;
    if (self)
        TJSValue_SetObject(&this_value, thr->fClass, self);
    else
        TJSValue_SetUndefined(&this_value);
    return InvokeOn(thr, &this_value, fobj, reg, kind);
}

// The this of a new frame: an object, else the global object.
TJSObject ThisOf(TJSThread* thr, const TJSValue* self)
{
    return self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : TJSContext_GlobalObject(thr->fContext);
}

// A frame's window starts at the container's end.
void InitFrame(TJSThread* thr, TJSFrame* f, TJSObject self, TJSObject fobj)
{
    *f = TJSFrame{};
    TJSRegArray_Init(&f->fReg, thr->fValues);
    f->fReg.fArgc = 0;
    f->fReg.fRefSize = 1;
    f->fThis = self;
    f->fFObj = fobj;
    f->fFCType = thr->fPendingKind;
}

TJSFrame NewFrame(TJSThread* thr, TJSObject self, TJSObject fobj)
{
    TJSFrame f;
    InitFrame(thr, &f, self, fobj);
    return f;
}

// The arguments object of a call: its own value is the activation object.
TJSObject NewArguments(TJSThread* thr, TJSObject activation, TJSObject fobj, TJSFunction* code,
                       const TJSRegArray* caller)
{
    TJSClass* cls = thr->fClass;
    const TJSObject args = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!args) {
        Memory(thr);
        return 0;
    }
    TJSObject_SetClass(cls, args, &kTJSArgumentsClass);
    TJSValue own;
    TJSValue_SetObject(&own, cls, activation);
    TJSObject_SetValue(cls, args, &own);
    // The collector follows the own value by the object flag word.
    TJSObject_SetObjectFlags(cls, args, TJSObject_ObjectFlags(cls, args) | kTJSObject_ValueIsObject);
    const int32_t argc = caller->fArgc;
    const int32_t formals = TJSCore_ArrayLength(code->fParams);
    TJSValue v;
    TJSValue_SetInt(&v, argc);
    const TJSFixed length = TJSClass_KnownName(cls, kTJSName_Length);
    bool ok = length && TJSObjObj_Put(thr, args, length, &v, JS_ATTR_DONTENUM);
    TJSValue_SetObject(&v, cls, fobj);
    const TJSFixed callee = TJSClass_KnownName(cls, kTJSName_Callee);
    ok = ok && callee && TJSObjObj_Put(thr, args, callee, &v, JS_ATTR_DONTENUM);
    const int32_t first = TJSRegArray_Length(caller) - argc;
    for (int32_t i = 0; ok && i < argc; ++i) {
        const TJSIndexName index(cls, i);
        if (!index.Get())
            return Memory(thr), Discard(thr, args);
        if (i < formals) {
            TJSFixed formal = 0;
            TJSCore_ArrayGet(code->fParams, i, &formal);
            v.fKind = JS_PRM_LEFTID;
            v.fWord1 = int32_t(formal);
            v.fPointer = nullptr;
        } else {
            TJSRegArray_Get(caller, first + i, &v);
        }
        ok = TJSObjObj_Put(thr, args, index.Get(), &v, JS_ATTR_DONTENUM);
    }
    return ok ? args : Discard(thr, args);
}

bool IsFunctionCode(const TJSFunction* code)
{
    return code && code->fCodeKind != JS_CODETYPE_GLOBAL && code->fCodeKind != JS_CODETYPE_EVAL &&
           code->fCodeKind != JS_CODETYPE_THISCODE;
}

// The call frame of an activation, at saved position *index (-1: the current
// frame); false once the call returned.
bool FindCallFrame(TJSThread* thr, TJSObject activation, TJSFrame* out, int32_t* index)
{
    const auto is_call = [activation](const TJSFrame& f) {
        return f.fVariables == activation && (f.fFCType == JS_F_CALL || f.fFCType == JS_F_CONSTRUCT) &&
               IsFunctionCode(f.fTJSFunction);
    };
    if (is_call(thr->fFrame)) {
        *out = thr->fFrame;
        *index = -1;
        return true;
    }
    for (int32_t i = TJSThread_SavedFrames(thr) - 1; i >= 0; --i) {
        *out = *TJSFrameStack_At(thr->fFrames, i);
        if (is_call(*out)) {
            *index = i;
            return true;
        }
    }
    return false;
}

// The arguments object of a running call, made on first use: most calls never
// read it. The caller's argument registers stay below the callee's window for
// as long as the call runs, so it sees them as they were passed. The frame
// keeps the object locked; nil when memory is short or the call returned
// (nothing reads an activation's "arguments" after that).
TJSObject FrameArguments(TJSThread* thr, TJSObject activation)
{
    TJSFrame f;
    int32_t index;
    if (!FindCallFrame(thr, activation, &f, &index))
        return 0;
    if (f.fArguments)
        return f.fArguments;
    const int32_t argc = int32_t(TJSObject_UserWord(thr->fClass, activation, 0));
    TJSRegArray passed{};
    passed.fWindow.fContainer = f.fReg.fWindow.fContainer;
    passed.fWindow.fOffset = f.fReg.fWindow.fOffset - argc;
    passed.fWindow.fItems = argc;
    passed.fArgc = argc;
    const TJSObject args = NewArguments(thr, activation, f.fFObj, f.fTJSFunction, &passed);
    if (!args)
        return 0;
    f.fArguments = args;
    if (index < 0)
        thr->fFrame.fArguments = args;
    else
        *TJSFrameStack_At(thr->fFrames, index) = f;
    return args;
}

// Drops what a frame that could not be pushed holds.
void ReleaseFrame(TJSThread* thr, TJSFrame* f)
{
    if (f->fScope)
        TJSScope_AddRef(f->fScope, -1);
    if (f->fArguments)
        TJSObject_AddGCLock(thr->fClass, f->fArguments, -1);
    if (f->fVariables)
        TJSObject_AddGCLock(thr->fClass, f->fVariables, -1);
    TJSCompoArray_Clear(&f->fReg.fWindow);
}

// One more lock on each of the frame's objects once it is pushed (on the
// function object only when the caller has not locked it already).
void Hold(TJSThread* thr, const TJSFrame& f, bool function_held = false)
{
    if (!function_held)
        TJSObject_AddGCLock(thr->fClass, f.fFObj, 1);
    if (f.fThis)
        TJSObject_AddGCLock(thr->fClass, f.fThis, 1);
}

}  // namespace

bool TJSFunction_Call(TJSThread* thr, TJSObject self, TJSObject fobj, TJSRegArray* reg)
{
    return Invoke(thr, self, fobj, reg, JS_F_CALL);
}

bool TJSFunction_CallOnText(TJSThread* thr, const TJSValue* text, TJSObject fobj, TJSRegArray* reg)
{
    TJSValue this_value = *text;
    return InvokeOn(thr, &this_value, fobj, reg, JS_F_CALL);
}

bool TJSFunction_Construct(TJSThread* thr, TJSObject self, TJSObject fobj, TJSRegArray* reg)
{
    return Invoke(thr, self, fobj, reg, JS_F_CONSTRUCT);
}

namespace {

// A code's names past this many are not worth the test of every record at its returns.
constexpr int32_t kSpareNamesAtMost = 32;

TJSSpareActivation& SpareSlot(TJSClass* cls, const TJSFunction* code)
{
    const auto bits = reinterpret_cast<uintptr_t>(code);
    return cls->fSpareActivations[((bits >> 4) ^ (bits >> 12)) % kTJSSpareActivations];
}

bool NameIn(TJSCoreArray* names, TJSFixed name)
{
    for (int32_t i = 0; i < TJSCore_ArrayLength(names); ++i) {
        TJSFixed at = 0;
        TJSCore_ArrayGet(names, i, &at);
        if (at == name)
            return true;
    }
    return false;
}

// What a call of code declares on its activation; arguments is the known name.
struct Declared {
    TJSFunction* fCode;
    TJSFixed fArguments;
};

// A record a call of code makes (don't-delete, as every one of them is) for
// one of its formals, variables or function declarations. Every such name has
// a record once the call is set up, but for a variable named "arguments"
// (which the activation answers without one), and a store keeps a record's
// attributes: an activation whose records all pass holds exactly what a new
// one would.
bool DeclaredBy(const void* arg, TJSFixed name, uint32_t attributes)
{
    const auto* declared = static_cast<const Declared*>(arg);
    TJSFunction* code = declared->fCode;
    if (attributes != JS_ATTR_DONTDELETE)
        return false;
    if (NameIn(code->fParams, name) || (name != declared->fArguments && NameIn(code->fVars, name)))
        return true;
    for (int32_t i = 0; i < TJSCore_ArrayLength(code->fChildren); ++i) {
        TJSFunction* child = nullptr;
        TJSCore_ArrayGet(code->fChildren, i, &child);
        if (child->fCodeKind == JS_CODETYPE_DECLARATION && child->fName == name)
            return true;
    }
    return false;
}

// The activation kept for code, given to a new call of argc arguments, with
// its scope cell in *scope when the cell's chain goes on with closure (else
// nil); nil when none is kept.
TJSObject TakeSpareActivation(TJSClass* cls, TJSFunction* code, int32_t argc, TJSScope closure, TJSScope* scope)
{
    *scope = 0;
    TJSSpareActivation& slot = SpareSlot(cls, code);
    if (slot.fCode != code || slot.fKept == 0)
        return 0;
    const int32_t at = --slot.fKept;
    const TJSObject activation = slot.fActivations[at];
    if (TJSScope_Cdr(slot.fScopes[at]) == closure)
        *scope = slot.fScopes[at];
    else
        TJSScope_AddRef(slot.fScopes[at], -1);
    ++cls->fObjectCount;
    TJSObject_SetUserWord(cls, activation, 0, uintptr_t(argc));
    return activation;
}

void DropSpare(TJSClass* cls, TJSSpareActivation& slot)
{
    const TJSSpareActivation was = slot;
    slot = TJSSpareActivation{};
    for (int32_t i = 0; i < was.fKept; ++i) {
        TJSScope_AddRef(was.fScopes[i], -1);
        ++cls->fObjectCount;
        TJSObject_Unlock(cls, was.fActivations[i], true);
    }
    TJSFunction_AddRef(was.fCode, -1);
}

}  // namespace

bool TJSFunction_KeepActivation(TJSClass* cls, TJSFunction* code, TJSObject activation, TJSScope scope)
{
    if (!code || !scope || cls->fCollecting)
        return false;
    TJSSpareActivation& slot = SpareSlot(cls, code);
    if (slot.fCode == code) {
        if (slot.fKept == kTJSSparesOfACode)
            return false;
        // Records are only ever added to an activation: the count tells
        // whether something beside the call's declarations added one.
        if (TJSObject_EmptyForReuse(cls, activation, slot.fRecords, nullptr, nullptr) < 0)
            return false;
    } else {
        const int32_t names = TJSCore_ArrayLength(code->fParams) + TJSCore_ArrayLength(code->fVars) +
                              TJSCore_ArrayLength(code->fChildren);
        const Declared declared{code, TJSClass_KnownName(cls, kTJSName_Arguments)};
        if (names > kSpareNamesAtMost || !declared.fArguments)
            return false;
        const int32_t records = TJSObject_EmptyForReuse(cls, activation, -1, DeclaredBy, &declared);
        if (records < 0)
            return false;
        if (slot.fCode)
            DropSpare(cls, slot);
        TJSFunction_AddRef(code, 1);
        slot.fCode = code;
        slot.fRecords = records;
    }
    slot.fActivations[slot.fKept] = activation;
    slot.fScopes[slot.fKept] = scope;
    ++slot.fKept;
    // Out of every script's reach as it was freed, it is not counted as live.
    --cls->fObjectCount;
    return true;
}

void TJSFunction_ForgetSpareActivation(TJSClass* cls, TJSFunction* code)
{
    TJSSpareActivation& slot = SpareSlot(cls, code);
    if (slot.fCode == code)
        DropSpare(cls, slot);
}

void TJSFunction_DropSpareActivations(TJSClass* cls)
{
    TJS_ASSERT(!cls->fCollecting);
    for (TJSSpareActivation& slot : cls->fSpareActivations)
        if (slot.fCode)
            DropSpare(cls, slot);
}

int32_t TJSFunction_CallScript(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* caller)
{
    TJSClass* cls = thr->fClass;
    TJSValue own;
    // The code and the closure scope in one look at the function object.
    const TJSScope closure = TJSObject_ValueAndScope(cls, fobj, &own);
    TJSFunction* code = CodeOf(own);
    TJS_ASSERT(thr->fPendingKind == JS_F_CALL || thr->fPendingKind == JS_F_CONSTRUCT);
    if (!code || !thr->fValues)
        return Memory(thr), -1;
    TJSFrame f = NewFrame(thr, ThisOf(thr, self), fobj);
    f.fTJSFunction = code;
    std::optional<TJSCoreHeld> held;
    switch (code->fCodeKind) {
    case JS_CODETYPE_GLOBAL:
    case JS_CODETYPE_EVAL:
        f.fVariables = TJSContext_GlobalObject(thr->fContext);
        TJSObject_AddGCLock(cls, f.fVariables, 1);
        f.fScope = closure;
        TJSScope_AddRef(closure, 1);
        break;
    case JS_CODETYPE_THISCODE:
        f.fVariables = f.fThis;
        TJSObject_AddGCLock(cls, f.fVariables, 1);
        f.fScope = closure;
        TJSScope_AddRef(closure, 1);
        break;
    default: {
        // From here on only the engine runs (the variables are the
        // activation's), so the rest of the set-up is one hold.
        held.emplace();
        // The activation object: "arguments", then the formals, so that a
        // formal of that name wins.
        // Its first user word holds the count of arguments passed.
        const int32_t argc = caller->fArgc < 0 ? 0 : caller->fArgc;
        const int32_t first = TJSRegArray_Length(caller) - argc;
        TJSScope kept_scope;
        TJSObject activation = TakeSpareActivation(cls, code, argc, closure, &kept_scope);
        if (!activation)
            activation = TJSObject_NewOf(cls, TOVA_JSGC_GEN_TEMPORARY, &kTJSActivationClass, 0, uintptr_t(argc));
        if (!activation)
            return Memory(thr), -1;
        f.fVariables = activation;
        bool ok = TJSClass_KnownName(cls, kTJSName_Arguments) != 0;
        const int32_t formals = TJSCore_ArrayLength(code->fParams);
        const TJSFixed* names = formals > 0 ? TJSFunction_FlatParams(code) : nullptr;
        ok = ok && (formals == 0 || names);
        for (int32_t i = 0; ok && i < formals; ++i) {
            TJSValue v;
            if (i < argc)
                TJSRegArray_Get(caller, first + i, &v);
            else
                TJSValue_SetUndefined(&v);
            ok = TJSObjObj_Put(thr, activation, names[i], &v, JS_ATTR_DONTDELETE);
        }
        if (!ok && kept_scope)
            TJSScope_AddRef(kept_scope, -1);
        f.fScope = !ok ? 0 : kept_scope ? kept_scope : TJSScope_NewNoted(cls->fScopeMemos, activation, closure);
        if (!f.fScope) {
            ReleaseFrame(thr, &f);
            return Memory(thr), -1;
        }
        break;
    }
    }
    if (!TJSFunction_DeclareVariables(thr, f.fVariables, f.fScope, code) || !TJSThread_SaveFrame(thr, &f)) {
        ReleaseFrame(thr, &f);
        return -1;
    }
    TJSFunction_AddRef(code, 1);
    Hold(thr, thr->fFrame);
    return 0;
}

bool TJSFunction_CallEval(TJSThread* thr, TJSObject fobj)
{
    TJSClass* cls = thr->fClass;
    TJSFunction* code = TJSFunction_Code(cls, fobj);
    const int32_t saved = TJSThread_SavedFrames(thr);
    if (!code || !thr->fValues || saved < 1)
        return Memory(thr), false;
    TJSFrame caller;
    caller = *TJSFrameStack_At(thr->fFrames, saved - 1);
    // Reached through call or apply, or as a built-in's callee, eval has a
    // native frame (or the state's bottom) below it, with no variables to
    // share: the text then runs as global code.
    if (!caller.fVariables) {
        TJSValue own;
        caller = TJSFrame{};
        caller.fVariables = TJSContext_GlobalObject(thr->fContext);
        caller.fScope = TJSObject_ValueAndScope(cls, fobj, &own);
    }
    TJSThread_SetPendingFrameKind(thr, JS_F_CALL);
    TJSFrame f = NewFrame(thr, caller.fThis ? caller.fThis : TJSContext_GlobalObject(thr->fContext), fobj);
    TJSThread_SetPendingFrameKind(thr, -1);
    f.fTJSFunction = code;
    f.fVariables = caller.fVariables;
    TJSObject_AddGCLock(cls, f.fVariables, 1);
    f.fArguments = caller.fArguments;
    if (f.fArguments)
        TJSObject_AddGCLock(cls, f.fArguments, 1);
    f.fScope = caller.fScope;
    if (f.fScope)
        TJSScope_AddRef(f.fScope, 1);
    if (!TJSFunction_DeclareVariables(thr, f.fVariables, f.fScope, code) || !TJSThread_SaveFrame(thr, &f)) {
        ReleaseFrame(thr, &f);
        return false;
    }
    TJSFunction_AddRef(code, 1);
    Hold(thr, thr->fFrame);
    return true;
}

namespace {

// The frame of a native call; flags are its first frame flags. When
// function_held, the caller has put the frame's lock on fobj already: a call
// that fails takes it off again.
int32_t CallNativeWith(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* caller, TJSNative routine,
                       uint32_t flags, bool function_held)
{
    TJS_ASSERT(thr->fPendingKind == JS_F_CALL || thr->fPendingKind == JS_F_CONSTRUCT);
    const auto failed = [&] {
        if (function_held)
            TJSObject_AddGCLock(thr->fClass, fobj, -1);
        return -1;
    };
    if (!thr->fValues)
        return Memory(thr), failed();
    // The routine runs later, from its frame: setting the frame up is the engine's alone.
    TJSCoreHeld held;
    // The caller may be the current frame's registers, and self its this text:
    // both are read before the frame is made in the current frame's place.
    const int32_t argc = caller->fArgc < 0 ? 0 : caller->fArgc;
    TJSRegArray counted = *caller;
    counted.fArgc = argc;
    const TJSObject this_object = ThisOf(thr, self);
    const TJSValue this_text = self && self->fKind == JS_PRM_STRING ? *self : TJSValue{};
    // A routine runs no code record of its own: what it raises, and a stop
    // inside it, belong to the line of the statement that called it.
    const int32_t line = thr->fFrame.fLine;
    if (!TJSThread_PushFrame(thr))
        return failed();
    TJSFrame& f = thr->fFrame;
    InitFrame(thr, &f, this_object, fobj);
    f.fLine = line;
    f.fThisText = this_text;
    f.fCCode = routine;
    f.fPC = -1;
    f.fFrameFlag = flags;
    if (!TJSRegArray_CopyArgs(thr, &f.fReg, &counted)) {
        ReleaseFrame(thr, &f);
        TJSThread_RestoreFrame(thr);
        return failed();
    }
    f.fReg.fArgc = argc;
    f.fArgCount = argc;
    Hold(thr, f, function_held);
    return 0;
}

}  // namespace

int32_t TJSFunction_CallNative(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* caller)
{
    // The frame's lock on the function object, its routine and its first-call
    // hook come from one look at the object: a function without a hook has
    // nothing to look for when its routine is first entered (a native
    // function's own value is set only when the function is made). The look
    // is made under the hold the frame's set-up takes.
    TJSCoreHeld held;
    TJSValue own;
    const TJSNativeData data = TJSObject_HoldNativeCall(thr->fClass, fobj, &own);
    const bool hooked = own.fKind == JS_PRM_CCODE && own.fPointer;
    return CallNativeWith(thr, self, fobj, caller, reinterpret_cast<TJSNative>(data.fWord1),
                          hooked ? 0u : uint32_t(kTJSFrame_FirstCallDone), true);
}

int32_t TJSFunction_CallNativeRoutine(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* caller,
                                      TJSNative routine)
{
    return CallNativeWith(thr, self, fobj, caller, routine, 0, false);
}

namespace {

// fobj's "prototype" in *out; false on the memory error.
bool PrototypeOf(TJSThread* thr, TJSObject fobj, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const TJSFixed name = TJSClass_KnownName(thr->fClass, kTJSName_Prototype);
    if (!name)
        return Memory(thr);
    TJSObject_GetProperty(thr, fobj, name, out);
    return !TJSThread_HasMemoryError(thr);
}

// A construction's this: a plain object whose prototype is fobj's
// "prototype" when that is an object, else Object.prototype.
TJSObject NewThis(TJSThread* thr, TJSObject fobj)
{
    TJSValue proto;
    if (!PrototypeOf(thr, fobj, &proto))
        return 0;
    const TJSObject chosen = proto.fKind == JS_PRM_OBJECT  ? TJSObject(proto.fWord1)
                             : thr->fContext               ? thr->fContext->fObjectPrototype
                                                           : 0;
    const TJSObject obj = TJSObject_NewOf(thr->fClass, TOVA_JSGC_GEN_TEMPORARY, &kTJSPlainObjectClass, chosen);
    TJSValue_Release(&proto);
    if (!obj)
        Memory(thr);
    return obj;
}

int32_t ConstructWith(TJSThread* thr, TJSObject fobj, TJSRegArray* caller,
                      int32_t (*call)(TJSThread*, TJSValue*, TJSObject, TJSRegArray*))
{
    const TJSObject obj = NewThis(thr, fobj);
    if (!obj)
        return -1;
    TJSValue self;
    TJSValue_SetObject(&self, thr->fClass, obj);
    const int32_t result = call(thr, &self, fobj, caller);
    TJSObject_AddGCLock(thr->fClass, obj, -1);
    return result;
}

}  // namespace

int32_t TJSFunction_ConstructScript(TJSThread* thr, TJSValue*, TJSObject fobj, TJSRegArray* caller)
{
    return ConstructWith(thr, fobj, caller, TJSFunction_CallScript);
}

int32_t TJSFunction_ConstructNative(TJSThread* thr, TJSValue*, TJSObject fobj, TJSRegArray* caller)
{
    return ConstructWith(thr, fobj, caller, TJSFunction_CallNative);
}

bool TJSFunction_HasInstance(TJSThread* thr, TJSObject fobj, const TJSValue* v)
{
    if (v->fKind != JS_PRM_OBJECT)
        return false;
    TJSValue proto;
    if (!PrototypeOf(thr, fobj, &proto))
        return false;
    if (proto.fKind != JS_PRM_OBJECT) {
        TJSValue_Release(&proto);
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_InstanceofNotObject),
                                    reinterpret_cast<uintptr_t>("prototype"));
        return false;
    }
    for (TJSObject o = TJSObject_Prototype(thr->fClass, TJSObject(v->fWord1)); o; o = TJSObject_Prototype(thr->fClass, o))
        if (o == TJSObject(proto.fWord1))
            return true;
    return false;
}

namespace {

// Whether the name is already there to declare. A host's lookup that must
// wait (a window's named element the parser may still bring) answers "there"
// and asks for a break; declarations run once, before the code, and are not
// entered again, so such a name is declared as absent and the break dropped:
// left undeclared, the name would be unknown to every later script.
bool Declared(TJSThread* thr, TJSObject varobj, TJSFixed name)
{
    constexpr uint32_t kWaits = TOVA_JSFRAME_FLAG_WOULDBLOCK | TOVA_JSFRAME_FLAG_IOSLEEP;
    uint32_t& flags = thr->fFrame.fFrameFlag;
    const uint32_t before = flags & kWaits;
    if (!TJSObject_HasProperty(thr, varobj, name))
        return false;
    if (before || !(flags & kWaits))
        return true;
    flags &= ~kWaits;
    return false;
}

}  // namespace

bool TJSFunction_DeclareVariables(TJSThread* thr, TJSObject varobj, TJSScope scope, TJSFunction* code)
{
    TJSClass* cls = thr->fClass;
    const TJSClassOps* ops = TJSObject_Class(cls, varobj);
    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    for (int32_t i = 0; i < TJSCore_ArrayLength(code->fVars); ++i) {
        TJSFixed name = 0;
        TJSCore_ArrayGet(code->fVars, i, &name);
        if (!Declared(thr, varobj, name) && !ops->fPutOwn(thr, varobj, name, &undefined, JS_ATTR_DONTDELETE))
            return false;
        if (TJSThread_HasError(thr))
            return false;
    }
    for (int32_t i = 0; i < TJSCore_ArrayLength(code->fChildren); ++i) {
        TJSFunction* child = nullptr;
        TJSCore_ArrayGet(code->fChildren, i, &child);
        if (child->fCodeKind != JS_CODETYPE_DECLARATION || !child->fName)
            continue;
        const TJSObject fobj = TJSFunction_NewObject(thr, TOVA_JSGC_GEN_TEMPORARY, child, scope);
        if (!fobj)
            return false;
        TJSValue v;
        TJSValue_SetObject(&v, cls, fobj);
        const bool ok = ops->fPutOwn(thr, varobj, child->fName, &v, JS_ATTR_DONTDELETE);
        TJSObject_AddGCLock(cls, fobj, -1);
        if (!ok)
            return false;
    }
    return true;
}

// ---- Function and Function.prototype ---------------------------------------------------------
namespace {

// The function object `self` names, or the TypeError of a method used on something else.
TJSObject FunctionThis(TJSThread* thr, const TJSValue* self)
{
    const TJSObject obj = self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    if (obj && TJSObject_IsCallable(thr->fClass, obj))
        return obj;
    const char* name = obj ? TJSObject_ClassName(thr->fClass, obj) : TJSValue_TypeOf(self);
    TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_NotGeneric),
                                reinterpret_cast<uintptr_t>(name));
    return 0;
}

int32_t ProtoToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    const TJSObject fobj = FunctionThis(thr, self);
    if (!fobj)
        return -1;
    TJSClass* cls = thr->fClass;
    if (TJSFunction_CodeTypeOf(cls, fobj) != JS_CODETYPE_NATIVE) {
        const TJSString s = TJSFunction_ToString(TJSFunction_Code(cls, fobj));
        if (!s)
            return Memory(thr), -1;
        const bool ok = TJSThread_ResultString(thr, s);
        TJSString_Release(s, -1);
        return ok ? 0 : -1;
    }
    char name[256];
    const TJSFixed fixed = TJSFixed(TJSObject_GetNativeData(cls, fobj).fWord2);
    int32_t n = fixed ? TJSCore_FixedCopy(fixed, name, sizeof name) : 0;
    n = n < int32_t(sizeof name) ? n : int32_t(sizeof name);
    char text[320];
    const int32_t length = snprintf(text, sizeof text, "function %.*s() { [native code] }", int(n), name);
    return TJSThread_ReturnText(thr, text, length) ? 0 : -1;
}

// Calls the function `self` names with this from register 0 and the
// registers from `first` as arguments; its result comes back into register 0.
void StartCall(TJSThread* thr, TJSObject fobj, TJSRegArray* regs, int32_t first, int32_t argc)
{
    TJSValue self;
    TJSRegArray_Get(regs, 0, &self);
    TJSObject this_obj = 0;
    // A primitive's wrapper keeps the lock of its making until the callee's
    // frame holds it: setting that frame up makes objects, and so may collect.
    TJSObject wrapper = 0;
    if (self.fKind == JS_PRM_UNDEFINED || self.fKind == JS_PRM_NULL)
        this_obj = TJSContext_GlobalObject(thr->fContext);
    else if (!(this_obj = wrapper = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &self)))
        return;
    TJSValue callee;
    TJSValue_SetObject(&callee, thr->fClass, fobj);
    bool ok = TJSRegArray_Push(thr, regs, &callee);
    for (int32_t i = 0; ok && i < argc; ++i) {
        TJSValue v;
        TJSRegArray_Get(regs, first + i, &v);
        ok = TJSRegArray_Push(thr, regs, &v);
    }
    if (ok) {
        regs->fArgc = argc;
        regs->fRefSize = 1;
        regs->fRet = 0;
        TJSThread_SetFrameUserData(thr, 0, 1);
        TJSFunction_Call(thr, this_obj, fobj, regs);
    }
    TJSObject_AddGCLock(thr->fClass, wrapper, -1);
}

bool ReturnRegister0(TJSThread* thr, TJSRegArray* regs)
{
    TJSValue v;
    TJSRegArray_Get(regs, 0, &v);
    TJSValue copy;
    TJSValue_Copy(&v, &copy);
    const bool ok = TJSThread_ResultValue(thr, &copy);
    TJSValue_Release(&copy);
    return ok;
}

int32_t ProtoCall(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (TJSThread_FrameUserData(thr, 0) == 1)
        return ReturnRegister0(thr, regs) ? 0 : -1;
    const TJSObject fobj = FunctionThis(thr, self);
    if (!fobj)
        return -1;
    const int32_t argc = TJSThread_ArgCount(thr);
    StartCall(thr, fobj, regs, 1, argc > 1 ? argc - 1 : 0);
    return 0;
}

int32_t ProtoApply(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (TJSThread_FrameUserData(thr, 0) == 1)
        return ReturnRegister0(thr, regs) ? 0 : -1;
    const TJSObject fobj = FunctionThis(thr, self);
    if (!fobj)
        return -1;
    TJSValue list;
    TJSRegArray_Get(regs, 1, &list);
    const int32_t first = TJSRegArray_Length(regs);
    int32_t argc = 0;
    if (list.fKind != JS_PRM_UNDEFINED && list.fKind != JS_PRM_NULL) {
        const TJSObject array = list.fKind == JS_PRM_OBJECT ? TJSObject(list.fWord1) : 0;
        const TJSClassOps* ops = array ? TJSObject_Class(thr->fClass, array) : nullptr;
        if (!ops || (ops != &kTJSArgumentsClass && strcmp(ops->fClassName, "Array") != 0)) {
            TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_ApplyNotArray),
                                        0);
            return -1;
        }
        TJSValue length;
        TJSObject_GetCS(thr, array, "length", &length);
        const uint32_t count = TJSValue_ToUint32(&length, thr->fContext);
        TJSValue_Release(&length);
        // Read as a signed count, a length from 2^31 on called with no
        // arguments; its registers cannot be had in any memory.
        if (count > uint32_t(INT32_MAX))
            return Memory(thr), -1;
        argc = int32_t(count);
        // The elements go after the arguments, where the call takes them from.
        for (int32_t i = 0; i < argc; ++i) {
            TJSValue v;
            TJSObject_GetIndex(thr, array, i, &v);
            const bool ok = !TJSThread_HasError(thr) && TJSRegArray_Push(thr, regs, &v);
            TJSValue_Release(&v);
            if (!ok)
                return -1;
        }
    }
    StartCall(thr, fobj, regs, first, argc);
    return 0;
}

// Function(p1, ..., pn, body): every argument as a string first (objects
// through their conversion, which enters this routine again).
int32_t FunctionConstructor(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const int32_t argc = TJSThread_ArgCount(thr);
    for (int32_t i = 0; i < argc; ++i)
        if (!TJSRegArray_GetResolved(thr, regs, i))
            return -1;
    TJSString body = 0;
    if (argc > 0)
        body = TJSString_Retain(TJSRegArray_GetResolved(thr, regs, argc - 1));
    else if (!(body = TJSString_New(nullptr, 0)))
        return Memory(thr), -1;
    const TJSString params = argc > 1 ? TJSRegArray_Join(thr, regs, 0, argc - 2, ",", 1) : 0;
    if (argc > 1 && !params) {
        TJSString_Release(body, -1);
        return -1;
    }
    TJSFunction* code = JSParse_Compile(thr, TJSList_Lock(body), TJSList_Length(body), 1, JS_CODETYPE_DECLARATION);
    TJSString_Unlock(body);
    TJSString_Release(body, -1);
    bool ok = code != nullptr;
    if (ok && params) {
        ok = JSParse_ParseParameters(thr, code, TJSList_Lock(params), TJSList_Length(params));
        TJSString_Unlock(params);
    }
    if (params)
        TJSString_Release(params, -1);
    const TJSObject fobj = ok ? TJSFunction_NewObject(thr, TOVA_JSGC_GEN_TEMPORARY, code, 0) : 0;
    if (code)
        TJSFunction_AddRef(code, -1);
    if (!fobj)
        return -1;
    ok = TJSThread_ResultObject(thr, fobj);
    TJSObject_AddGCLock(thr->fClass, fobj, -1);
    return ok ? 0 : -1;
}

#define TJS_FUNCTION_METHOD(name, routine, args) TJS_BUILTIN_MEMBER(name, routine, args, 0)
const TJSMemberEntry kFunctionPrototypeMethods[] = {
    TJS_FUNCTION_METHOD("toString", ProtoToString, 0),
    TJS_FUNCTION_METHOD("call", ProtoCall, 2),
    TJS_FUNCTION_METHOD("apply", ProtoApply, 2),
};
#undef TJS_FUNCTION_METHOD

// Function.prototype's "constructor" is the Function constructor.
bool InstallFunction(TJSThread* thr, TJSObject constructor)
{
    const TJSObject proto = thr->fContext->fFunctionPrototype;
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, constructor);
    if (!PutNamed(thr, proto, "constructor", &v, JS_ATTR_DONTENUM))
        return false;
    TJSValue_SetObject(&v, thr->fClass, proto);
    return PutNamed(thr, constructor, "prototype", &v, 7);
}

const TJSConstructorEntry kFunctionConstructor = {"Function", 8, FunctionConstructor, 1, JS_ATTR_DONTENUM, nullptr,
                                                  InstallFunction};

}  // namespace

bool TJSFunction_InitFunctionObjects(TJSThread* thr, TJSObject global)
{
    TJSContext* ctx = thr->fContext;
    TJS_ASSERT(ctx && ctx->fObjectPrototype && global);
    TJSFunction* empty = JSParse_Compile(thr, "", 0, 1, JS_CODETYPE_DECLARATION);
    if (!empty)
        return false;
    const TJSObject proto = TJSFunction_NewObject(thr, TOVA_JSGC_GEN_PERMANENT, empty, 0);
    TJSFunction_AddRef(empty, -1);
    if (!proto)
        return false;
    TJSObject_SetPrototype(thr->fClass, proto, ctx->fObjectPrototype);
    ctx->fFunctionPrototype = proto;
    // The context's slot keeps it from now on.
    TJSObject_AddGCLock(thr->fClass, proto, -1);
    const bool ok = TJSObject_DefineMethods(thr, proto, kFunctionPrototypeMethods,
                                            int32_t(sizeof kFunctionPrototypeMethods / sizeof kFunctionPrototypeMethods[0]));
    return ok && TJSObject_DefineConstructor(thr, global, &kFunctionConstructor) != 0;
}
