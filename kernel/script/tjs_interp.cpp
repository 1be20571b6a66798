#include "script/tjs_interp_private.h"


#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "script/tjs_engine_internal.h"
#include "script/tjs_error.h"
#include "script/tjs_string.h"
#include "script/tjs_strproto.h"
#include "script/tjs_symbols.h"

namespace tjs_interp_detail {

// ---- Registers of the current frame ----------------------------------------------------------
TJSRegArray* Regs(TJSThread* thr) { return &thr->fFrame.fReg; }
int32_t Length(TJSThread* thr) { return TJSRegArray_Length(Regs(thr)); }

TJSValue At(TJSThread* thr, int32_t i)
{
    TJSValue v;
    TJSRegArray_Get(Regs(thr), i, &v);
    return v;
}

TJSValue Top(TJSThread* thr) { return At(thr, Length(thr) - 1); }

bool Push(TJSThread* thr, const TJSValue* v) { return TJSRegArray_Push(thr, Regs(thr), v); }

// Pushes a value whose reference the caller owns, and disposes the caller's.
bool PushOwned(TJSThread* thr, TJSValue* v)
{
    const bool ok = Push(thr, v);
    TJSValue_Release(v);
    return ok;
}

void PopTo(TJSThread* thr, int32_t n)
{
    while (Length(thr) > n)
        TJSRegArray_Pop(Regs(thr));
}

// Replaces the last n registers by v (its reference passes to the register). The last
// one is overwritten in place, which needs no allocation. Inline: most operations end so.
[[gnu::always_inline]] inline bool ReplaceOwned(TJSThread* thr, int32_t n, TJSValue* v)
{
    if (!TJSCompoArray_ReplaceTail(&Regs(thr)->fWindow, n, v)) {
        PopTo(thr, Length(thr) - n);
        return PushOwned(thr, v);
    }
    TJSValue_SetUndefined(v);
    return true;
}

// Registers i and i + 1 (undefined beyond the end).
void AtTwo(TJSThread* thr, int32_t i, TJSValue* a, TJSValue* b)
{
    TJSValue both[2];
    if (TJSCompoArray_GetRange(&Regs(thr)->fWindow, i, 2, both)) {
        *a = both[0];
        *b = both[1];
        return;
    }
    *a = At(thr, i);
    *b = At(thr, i + 1);
}

bool Memory(TJSThread* thr)
{
    TJSThread_SetMemoryError(thr);
    return false;
}

TJSObject ObjectOf(const TJSValue& v) { return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : 0; }

TJSObject Global(TJSThread* thr) { return TJSContext_GlobalObject(thr->fContext); }

void SetObject(TJSThread* thr, TJSValue* v, TJSObject obj)
{
    if (obj)
        TJSValue_SetObject(v, thr->fClass, obj);
    else
        TJSValue_SetNull(v);
}

// ---- Frames ---------------------------------------------------------------------------------
int32_t Saved(const TJSThread* thr) { return thr->fFrames ? TJSFrameStack_Count(thr->fFrames) : 0; }

}  // namespace tjs_interp_detail

bool TJSThread_RestoreFrame(TJSThread* thr)
{
    return thr->fFrames && TJSFrameStack_Pop(thr->fFrames, &thr->fFrame);
}

namespace tjs_interp_detail {

// A block frame shares the registers, program counter and code of the call
// frame below it, so those stay as the block left them.
void PopBlockFrame(TJSThread* thr)
{
    const TJSFrame block = thr->fFrame;
    TJSThread_RestoreFrame(thr);
    thr->fFrame.fReg = block.fReg;
    thr->fFrame.fPC = block.fPC;
    thr->fFrame.fBackJumps = block.fBackJumps;
    thr->fFrame.fSpanStart = block.fSpanStart;
    thr->fFrame.fSpanLength = block.fSpanLength;
    thr->fFrame.fLine = block.fLine;
}

bool PushBlockFrame(TJSThread* thr, int32_t kind)
{
    TJSFrame block = thr->fFrame;
    block.fFCType = kind;
    memset(&block.fTry, 0, sizeof block.fTry);
    return TJSThread_SaveFrame(thr, &block);
}

void SetPC(TJSThread* thr, int32_t target)
{
    if (target < thr->fFrame.fPC || (kTJSCore_LoopGuardCountsSameJump && target == thr->fFrame.fPC))
        ++thr->fFrame.fBackJumps;
    thr->fFrame.fPC = target;
}

void Advance(TJSThread* thr)
{
    ++thr->fFrame.fPC;
    thr->fFrame.fReg.fConversion = 0;
}

// Drops the catch scope of a CATCH frame.
void DropCatchScope(TJSThread* thr)
{
    TJSFrame& f = thr->fFrame;
    if (!f.fTry.fCatchObject)
        return;
    const TJSScope cell = f.fScope;
    f.fScope = TJSScope_Cdr(cell);
    TJSScope_AddRef(cell, -1);
    TJSObject_AddGCLock(thr->fClass, f.fTry.fCatchObject, -1);
    f.fTry.fCatchObject = 0;
}

// Releases what a call frame holds: its objects, code, scope and registers.
void ReleaseCallFrame(TJSThread* thr)
{
    TJSClass* cls = thr->fClass;
    TJSFrame& f = thr->fFrame;
    if (f.fCallRelease)
        f.fCallRelease(thr, f.fCallState);
    f.fCallRelease = nullptr;
    f.fCallState = nullptr;
    TJSCoreHeld held;
    // An activation that no function, arguments object or eval kept (its scope
    // cell is the frame's alone) and nothing else locks is out of every
    // script's reach once the frame goes: freed now, it costs the collector
    // nothing, and most calls leave no other garbage.
    TJSObject car = 0;
    const int32_t scope_count = f.fScope ? TJSScope_ReleaseUnlessLast(f.fScope, &car) : 0;
    const TJSObject activation = f.fVariables && !f.fArguments && scope_count == 1 && car == f.fVariables &&
                                         TJSObject_Class(cls, f.fVariables) == &kTJSActivationClass
                                     ? f.fVariables
                                     : 0;
    for (TJSObject obj : {f.fFObj, f.fThis, f.fArguments})
        if (obj)
            TJSObject_AddGCLock(cls, obj, -1);
    // The activation is kept with its scope cell, which then holds it as car.
    const bool kept = activation && TJSFunction_KeepActivation(cls, f.fTJSFunction, activation, f.fScope);
    if (scope_count == 1 && !kept)
        TJSScope_AddRef(f.fScope, -1);
    if (f.fTJSFunction)
        TJSFunction_AddRef(f.fTJSFunction, -1);
    if (!kept)
        TJSObject_Unlock(cls, f.fVariables, activation && !cls->fCollecting);
    TJSRegArray_EndConversion(&f.fReg, cls);
    TJSCompoArray_Clear(&f.fReg.fWindow);
}

// ---- Unwinding -----------------------------------------------------------------------------
// An unwinding that the frames do not allow ends the state.
Flow Fail(TJSThread* thr, int32_t t)
{
    if (t == JS_C_RETURN || t == JS_C_THROW)
        TJSValue_Release(&thr->fCValue);
    TJSThread_SetMemoryError(thr);
    return Flow::Return;
}

Flow UnwindWith(TJSThread* thr, int32_t t)
{
    TJSFrame& f = thr->fFrame;
    TJSObject_AddGCLock(thr->fClass, f.fWithObject, -1);
    TJSScope_AddRef(f.fScope, -1);
    PopBlockFrame(thr);
    switch (t) {
    case JS_C_LEAVE: return Flow::Stop;
    case JS_C_JUMP: --thr->fCDepth; return Flow::Continue;
    case JS_C_RETURN: case JS_C_THROW: case JS_C_ABORT: return Flow::Continue;
    default: return Fail(thr, t);
    }
}

// A throw cuts the expression it came from short: none of what it (or a
// conversion in it) left in the registers is a statement's value, nor a part
// of it (a name, a base) anything a script may see. The value that stood when
// the try began stands again.
void DropCutRegisters(TJSThread* thr)
{
    TJSTryData& t = thr->fFrame.fTry;
    TJSRegArray_EndConversion(Regs(thr), thr->fClass);
    Regs(thr)->fConversion = 0;
    TJSCompoArray_Clear(&Regs(thr)->fWindow);
    if (t.fHasBefore)
        Push(thr, &t.fBefore);
}

Flow UnwindTry(TJSThread* thr, int32_t* t)
{
    TJSFrame& f = thr->fFrame;
    if (*t == JS_C_THROW)
        DropCutRegisters(thr);
    if (f.fFCType == JS_F_TRY && *t == JS_C_THROW && f.fTry.fCatch != -1) {
        f.fPC = f.fTry.fCatch;
        f.fTry.fPendingType = JS_C_NORMAL;
        thr->fCType = JS_C_THROW;
        return Flow::Return;
    }
    switch (*t) {
    case JS_C_NORMAL: case JS_C_LEAVE: return Fail(thr, *t);
    case JS_C_ENDFINALLY: TJSThread_SetMemoryError(thr); return Flow::Return;
    case JS_C_ABORT:
        DropCatchScope(thr);
        f.fFCType = JS_F_FINALLY;
        return Flow::Continue;
    default: break;
    }
    f.fTry.fPendingType = *t;
    if (*t == JS_C_JUMP) {
        f.fTry.fPendingTarget = thr->fJumpTarget;
        f.fTry.fPendingDepth = thr->fCDepth;
    } else if (*t == JS_C_RETURN || *t == JS_C_THROW) {
        f.fTry.fPendingValue = thr->fCValue;
        TJSValue_SetUndefined(&thr->fCValue);
    }
    f.fPC = f.fTry.fFinally;
    thr->fCType = JS_C_NORMAL;
    return Flow::Stop;
}

Flow UnwindFinally(TJSThread* thr, int32_t* t)
{
    TJSFrame& f = thr->fFrame;
    if (*t == JS_C_LEAVE)
        return Fail(thr, *t);
    if (*t == JS_C_NORMAL) {
        TJSThread_SetMemoryError(thr);
        return Flow::Return;
    }
    if (*t == JS_C_ENDFINALLY) {
        *t = f.fTry.fPendingType;
        if (*t == JS_C_JUMP) {
            thr->fJumpTarget = f.fTry.fPendingTarget;
            thr->fCDepth = f.fTry.fPendingDepth;
        } else if (*t == JS_C_RETURN || *t == JS_C_THROW) {
            TJSValue_Release(&thr->fCValue);
            thr->fCValue = f.fTry.fPendingValue;
            TJSValue_SetUndefined(&f.fTry.fPendingValue);
        }
    } else {
        // A return, throw or jump out of the finally block wins over what was pending.
        TJSValue_Release(&f.fTry.fPendingValue);
    }
    TJSValue_Release(&f.fTry.fBefore);
    PopBlockFrame(thr);
    if (*t == JS_C_NORMAL) {
        Advance(thr);
        return Flow::Stop;
    }
    if (*t == JS_C_JUMP)
        --thr->fCDepth;
    return Flow::Continue;
}

Flow UnwindForIn(TJSThread* thr, int32_t t)
{
    TJSFrame& f = thr->fFrame;
    TJSObject_AddGCLock(thr->fClass, f.fForIn.fObject, -1);
    TJSObject_AddGCLock(thr->fClass, f.fForIn.fBase, -1);
    TJSCore_FixedRelease(f.fForIn.fName);
    PopBlockFrame(thr);
    switch (t) {
    case JS_C_JUMP: --thr->fCDepth; return Flow::Continue;
    case JS_C_RETURN: case JS_C_THROW: case JS_C_ABORT: return Flow::Continue;
    default: return Fail(thr, t);
    }
}

Flow UnwindCall(TJSThread* thr, int32_t t)
{
    TJSFrame& f = thr->fFrame;
    if (f.fFCType == JS_F_CONSTRUCT && (t == JS_C_NORMAL || t == JS_C_RETURN) &&
        thr->fCValue.fKind != JS_PRM_OBJECT) {
        TJSValue_Release(&thr->fCValue);
        SetObject(thr, &thr->fCValue, f.fThis);
    }
    const int32_t kind = f.fTJSFunction ? f.fTJSFunction->fCodeKind : JS_CODETYPE_NATIVE;
    if (t == JS_C_RETURN && (kind == JS_CODETYPE_GLOBAL || kind == JS_CODETYPE_EVAL))
        return Fail(thr, t);
    if (t == JS_C_JUMP || t == JS_C_LEAVE || t == JS_C_ENDFINALLY)
        return Fail(thr, t);
    ReleaseCallFrame(thr);
    TJSThread_RestoreFrame(thr);
    TJSRegArray* reg = Regs(thr);
    TJSRegArray_PopCallArgs(reg);
    if (t != JS_C_NORMAL && t != JS_C_RETURN)
        return Flow::Continue;
    // A setter's result is dropped with the register under its argument. The
    // bottom call's value stays as the state's completion value; above it the
    // value moves to the caller's register, no copy made.
    const bool above = Saved(thr) > 0;
    const bool ok = reg->fRet < 0 ? (TJSRegArray_Pop(reg), true)
                    : above       ? TJSRegArray_TakeResult(thr, reg, &thr->fCValue)
                                  : TJSRegArray_SetResult(thr, reg, &thr->fCValue);
    if (above)
        TJSValue_Release(&thr->fCValue);
    return ok ? Flow::Stop : Flow::Return;
}

void Unwind(TJSThread* thr, int32_t t)
{
    while (Saved(thr) > 0) {
        if (t == JS_C_JUMP && thr->fCDepth == 0) {
            SetPC(thr, thr->fJumpTarget);
            break;
        }
        Flow flow;
        switch (thr->fFrame.fFCType) {
        case JS_F_WITH: flow = UnwindWith(thr, t); break;
        case JS_F_TRY:
        case JS_F_CATCH: flow = UnwindTry(thr, &t); break;
        case JS_F_FINALLY: flow = UnwindFinally(thr, &t); break;
        case JS_F_CALL:
        case JS_F_CONSTRUCT: flow = UnwindCall(thr, t); break;
        case JS_F_FORIN: flow = UnwindForIn(thr, t); break;
        default: flow = Fail(thr, t); break;
        }
        if (flow == Flow::Return)
            return;
        if (flow == Flow::Stop)
            break;
    }
    thr->fCType = (Saved(thr) == 0 && (t == JS_C_RETURN || t == JS_C_THROW)) ? t : JS_C_NORMAL;
}

void Complete(TJSThread* thr, int32_t t)
{
    TJSValue_Release(&thr->fCValue);
    const TJSFunction* code = thr->fFrame.fTJSFunction;
    const bool keeps_value = t == JS_C_RETURN || t == JS_C_THROW ||
                             (t == JS_C_NORMAL && code &&
                              (code->fCodeKind == JS_CODETYPE_EVAL || code->fCodeKind == JS_CODETYPE_THISCODE));
    if (keeps_value && Length(thr) > 0) {
        const TJSValue top = Top(thr);
        TJSValue_Copy(&top, &thr->fCValue);
        TJSRegArray_Pop(Regs(thr));
    }
    Unwind(thr, t);
}

void Jump(TJSThread* thr, int32_t target, int32_t depth)
{
    thr->fJumpTarget = target;
    thr->fCDepth = depth;
    Unwind(thr, JS_C_JUMP);
}

// The thrown value of a pending error; false when the memory error stands.
bool ThrowPending(TJSThread* thr)
{
    if (TJSThread_HasMemoryError(thr))
        return false;
    if (thr->fErrorLine == 0)
        thr->fErrorLine = thr->fFrame.fLine;
    thr->fThrowLine = thr->fErrorLine;
    const TJSObject error = TJSThread_PendingErrorObject(thr);
    TJSThread_ClearError(thr);
    if (!error)
        return Memory(thr);
    TJSValue_Release(&thr->fCValue);
    TJSValue_SetObject(&thr->fCValue, thr->fClass, error);
    TJSObject_AddGCLock(thr->fClass, error, -1);
    Unwind(thr, JS_C_THROW);
    return true;
}

// ---- Names and properties ------------------------------------------------------------------
// The value of name along the scope chain (an accessor's pair as it is, with
// the scope object in *found); false when no scope object has it, and when
// a scope object's host asked to wait before it answers (a document that
// may still be given an element of that name): the name is looked up again
// from the start once the thread goes on, so its code must not move on.
bool Lookup(TJSThread* thr, TJSFixed name, TJSValue* out, TJSObject* holder, TJSObject* found = nullptr)
{
    for (TJSScope s = thr->fFrame.fScope, next = 0; s; s = next) {
        TJSObject obj;
        TJSScope_SplitMemo(&thr->fClass->fScopeMemos[TJSScope_MemoSlot(s)], s, &obj, &next);
        if (!obj)
            continue;
        const bool has = holder ? TJSObject_HasProperty(thr, obj, name) : TJSObject_GetOrPair(thr, obj, name, out);
        if (Waiting(thr)) {
            if (out) {
                TJSValue_Release(out);
                TJSValue_SetUndefined(out);
            }
            return false;
        }
        if (has) {
            if (holder)
                *holder = obj;
            else if (found)
                *found = obj;
            return true;
        }
        if (TJSThread_HasError(thr))
            return false;
    }
    if (out)
        TJSValue_SetUndefined(out);
    return false;
}

void NotDefined(TJSThread* thr, TJSFixed name)
{
    TJSThread_RaiseErrorMessage(thr, kTJSError_Reference, TJSClass_Message(thr->fClass, kTJSMessage_NotDefined),
                                uintptr_t(name));
}

// base.name with a primitive base read through a wrapper freed at once (an
// accessor's pair as it is).
bool ReadMember(TJSThread* thr, const TJSValue* base, TJSFixed name, TJSValue* out)
{
    if (base->fKind == JS_PRM_OBJECT) {
        TJSObject_GetOrPair(thr, TJSObject(base->fWord1), name, out);
        return !TJSThread_HasError(thr) && !Waiting(thr);
    }
    if (TJSStrProto_ReadLength(thr, base, name, out))
        return true;
    const TJSObject wrapper = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, base);
    if (!wrapper)
        return false;
    TJSObject_GetOrPair(thr, wrapper, name, out);
    TJSObject_AddGCLock(thr->fClass, wrapper, -1);
    TJSObject_Free(thr->fClass, wrapper);
    return !TJSThread_HasError(thr);
}

// The name of a register as an interned name; an object is first converted
// with the string hint. *counted tells whether the caller holds a reference to
// release: a name register's name is the register's while it stands, and the
// names of small indices are the instance's. Nil: not finished or an error.
TJSFixed NameAt(TJSThread* thr, int32_t i, bool* counted)
{
    TJSValue v = At(thr, i);
    *counted = false;
    if (v.fKind == JS_PRM_LEFTID)
        return TJSFixed(v.fWord1);
    if (v.fKind == JS_PRM_INT && v.fWord1 >= 0 && uint32_t(v.fWord1) < kTJSIndexNames) {
        const TJSFixed name = TJSClass_IndexName(thr->fClass, uint32_t(v.fWord1));
        if (!name)
            Memory(thr);
        return name;
    }
    *counted = true;
    if (v.fKind == JS_PRM_INT && v.fWord1 >= 0) {
        const TJSFixed name = TJSClass_CountedIndexName(thr->fClass, v.fWord1);
        if (!name)
            Memory(thr);
        return name;
    }
    if (v.fKind == JS_PRM_OBJECT) {
        if (!TJSRegArray_ToPrimitive(thr, Regs(thr), i, 1))
            return 0;
        v = At(thr, i);
    }
    const TJSFixed name = TJSValue_ToFixedString(&v);
    if (!name)
        Memory(thr);
    return name;
}

// The reference in the three registers from i: base (nil for null) and name.
bool IsText(const TJSValue& v) { return v.fKind == JS_PRM_STRING; }

// Whether the registers from i hold a reference: base (an object, null or a
// string still to be wrapped), name and spare. The program takes the last
// operand of "&&", "||" and "?:" for the expression's reference, but a short
// cut leaves the value of the operand before it alone in one register, as in
// `(f || g)()` with f a function or `(0 && o) = 5`.
bool IsReferenceAt(TJSThread* thr, int32_t i)
{
    if (i < 0 || Length(thr) - i < 3)
        return false;
    const TJSValue base = At(thr, i);
    return At(thr, i + 1).fKind == JS_PRM_LEFTID &&
           (base.fKind == JS_PRM_OBJECT || base.fKind == JS_PRM_NULL || IsText(base));
}

// A value where a reference is stored to: a ReferenceError, as storing to
// any value that is no reference is.
bool NotAReference(TJSThread* thr)
{
    TJSThread_ThrowInternalError(thr, kTJSError_Reference);
    return false;
}

bool ReferenceAt(TJSThread* thr, int32_t i, TJSObject* base, TJSFixed* name)
{
    if (!IsReferenceAt(thr, i))
        return NotAReference(thr);
    // A member of a string value gets its wrapper when it is first used
    // other than as a built-in String method's callee.
    TJSValue text = At(thr, i);
    if (IsText(text)) {
        const TJSObject wrapper = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &text);
        if (!wrapper)
            return false;
        TJSValue w;
        TJSValue_SetObject(&w, thr->fClass, wrapper);
        TJSCompoArray_SetAt(&Regs(thr)->fWindow, i, &w);
        TJSValue_Release(&text);
        // The register keeps the wrapper now.
        TJSObject_AddGCLock(thr->fClass, wrapper, -1);
    }
    if (!TJSRegArray_GetItemRef(Regs(thr), i, base, name)) {
        TJS_ASSERT(!"a reference in the registers");
        return Memory(thr);
    }
    return true;
}

bool PutMember(TJSThread* thr, TJSObject base, TJSFixed name, const TJSValue* v)
{
    const TJSObject target = base ? base : Global(thr);
    if (!target)
        return Memory(thr);
    return TJSObject_PutProperty(thr, target, name, v) && !TJSThread_HasError(thr) && !Waiting(thr);
}

// ---- Accessors -----------------------------------------------------------------------------
// A getter or setter runs as a call the instruction started: a getter's
// result comes into the register that the read left, a setter's is dropped
// (ret -1). Instructions that read and then write (++, +=, a call through a
// reference) run again after the getter, so their registers mark that the
// value stands read.
constexpr int32_t kAccessorRead = -1;

// this of an accessor's call: the object the property was read from (the
// global object for an activation), a primitive's new wrapper.
bool StartAccessor(TJSThread* thr, const TJSValue* base, TJSObject fn, int32_t ret, int32_t argc)
{
    TJSClass* cls = thr->fClass;
    TJSObject self = base->fKind == JS_PRM_OBJECT ? TJSObject(base->fWord1) : 0;
    if (self)
        TJSObject_AddGCLock(cls, self, 1);
    else if (!(self = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, base)))
        return false;
    const TJSObject this_obj = TJSObject_Class(cls, self) == &kTJSActivationClass ? Global(thr) : self;
    TJSRegArray* reg = Regs(thr);
    reg->fArgc = argc;
    reg->fRefSize = 1;
    reg->fRet = ret;
    const bool ok = TJSFunction_Call(thr, this_obj, fn, reg);
    TJSObject_AddGCLock(cls, self, -1);
    return ok;
}

// After a read of base.name left undefined in register ret for the pair: its getter runs.
void RunGetter(TJSThread* thr, const TJSValue* base, TJSObject pair, int32_t ret)
{
    if (const TJSObject fn = TJSObject_PairFunction(thr, pair, false))
        StartAccessor(thr, base, fn, ret, 0);
}

// The setter of an assignment of v (the register's reference passes to it); a
// pair without one ignores the assignment.
void RunSetter(TJSThread* thr, TJSObject target, TJSObject pair, TJSValue* v)
{
    const TJSObject fn = TJSObject_PairFunction(thr, pair, true);
    TJSValue callee;
    TJSValue_SetUndefined(&callee);
    if (!fn || !Push(thr, &callee) || !PushOwned(thr, v)) {
        TJSValue_Release(v);
        return;
    }
    TJSValue base;
    TJSValue_SetObject(&base, thr->fClass, target);
    StartAccessor(thr, &base, fn, -1, 1);
}

// A value read for a pair stands as undefined until its getter answers.
TJSObject TakePair(TJSThread* thr, TJSValue* v)
{
    const TJSObject pair = TJSObject_PairOf(thr, v);
    if (pair)
        TJSValue_SetUndefined(v);
    return pair;
}

// The last n registers become result (its reference passes) and the
// instruction advances, after base.name = v is stored or its setter started.
void StoreAndAdvance(TJSThread* thr, TJSObject base, TJSFixed name, TJSValue* v, int32_t n, TJSValue* result)
{
    const TJSObject target = base ? base : Global(thr);
    const TJSObject pair = target ? TJSObject_PairForPut(thr, target, name) : 0;
    if (!pair) {
        if (!PutMember(thr, base, name, v)) {
            TJSValue_Release(result);
            return;
        }
        if (ReplaceOwned(thr, n, result))
            Advance(thr);
        return;
    }
    TJSValue arg;
    if (!TJSValue_Copy(v, &arg)) {
        TJSValue_Release(result);
        return (void)Memory(thr);
    }
    if (!ReplaceOwned(thr, n, result)) {
        TJSValue_Release(&arg);
        return;
    }
    Advance(thr);
    RunSetter(thr, target, pair, &arg);
}

// ---- Operations ----------------------------------------------------------------------------
bool Primitive(TJSThread* thr, int32_t i, int32_t hint) { return TJSRegArray_ToPrimitive(thr, Regs(thr), i, hint); }

bool IsPrimitiveOperand(const TJSValue& v)
{
    return TJSValue_IsNumber(&v) || v.fKind == JS_PRM_STRING || v.fKind == JS_PRM_BOOL;
}

void OpBinary(TJSThread* thr, int32_t op)
{
    const int32_t n = Length(thr);
    if (n < 2)
        return (void)Memory(thr);
    TJSValue a, b;
    AtTwo(thr, n - 2, &a, &b);
    // Two primitives with no conversion under way need none: the common case reads its
    // operands once.
    if (a.fKind == JS_PRM_OBJECT || b.fKind == JS_PRM_OBJECT || Regs(thr)->fConversion != 0) {
        switch (op) {
        case JS_OP_SEQ: case JS_OP_SNE: case JS_OP_COMMA: break;
        case JS_OP_EQ:
        case JS_OP_NE:
            if (a.fKind == JS_PRM_OBJECT && IsPrimitiveOperand(b) && !Primitive(thr, n - 2, 0))
                return;
            if (b.fKind == JS_PRM_OBJECT && IsPrimitiveOperand(a) && !Primitive(thr, n - 1, 0))
                return;
            break;
        default: {
            const int32_t hint = op == JS_OP_ADD ? 0 : 2;
            if (!Primitive(thr, n - 2, hint) || !Primitive(thr, n - 1, hint))
                return;
            break;
        }
        }
        AtTwo(thr, n - 2, &a, &b);
    }
    TJSValue result;
    if (!TJSValue_BinaryOp(thr, op, &a, &b, &result))
        return;
    if (ReplaceOwned(thr, 2, &result))
        Advance(thr);
}

void OpUnary(TJSThread* thr, int32_t op)
{
    const int32_t n = Length(thr);
    if (n < 1)
        return (void)Memory(thr);
    if ((op == JS_OP_PLUS || op == JS_OP_MINUS || op == JS_OP_BITNOT) && !Primitive(thr, n - 1, 2))
        return;
    const TJSValue v = At(thr, n - 1);
    TJSValue result;
    if (!TJSValue_UnaryOp(op, &v, thr->fContext, &result))
        return (void)Memory(thr);
    if (ReplaceOwned(thr, 1, &result))
        Advance(thr);
}

void OpName(TJSThread* thr, const TJSCode& code)
{
    const TJSFixed name = TJSFixed(code.fValue.fWord1);
    TJSValue v;
    TJSObject found = 0;
    if (!Lookup(thr, name, &v, nullptr, &found)) {
        if (!TJSThread_HasError(thr) && !Waiting(thr))
            NotDefined(thr, name);
        return;
    }
    const TJSObject pair = TakePair(thr, &v);
    if (!PushOwned(thr, &v))
        return;
    Advance(thr);
    if (pair) {
        TJSValue base;
        TJSValue_SetObject(&base, thr->fClass, found);
        RunGetter(thr, &base, pair, Length(thr) - 1);
    }
}

void OpLeftName(TJSThread* thr, const TJSCode& code, int32_t next)
{
    const TJSFixed name = TJSFixed(code.fValue.fWord1);
    if (next == JS_OP_DOT) {
        // A member written with a dot: the record pair reads it at once.
        const int32_t n = Length(thr);
        const TJSValue base = At(thr, n - 1);
        TJSValue v;
        if (!ReadMember(thr, &base, name, &v))
            return;
        const TJSObject pair = TakePair(thr, &v);
        TJSValue kept;
        TJSValue_SetUndefined(&kept);
        if (pair)
            TJSValue_Copy(&base, &kept);
        if (ReplaceOwned(thr, 1, &v)) {
            Advance(thr);
            ++thr->fFrame.fPC;
            if (pair)
                RunGetter(thr, &kept, pair, n - 1);
        }
        TJSValue_Release(&kept);
        return;
    }
    // The name stays with the code record while the registers hold it.
    TJSValue v;
    TJSValue_SetBorrowedName(&v, name);
    if (next == JS_OP_REFDOT) {
        if (Push(thr, &v))
            Advance(thr);
        return;
    }
    TJSObject holder = 0;
    Lookup(thr, name, nullptr, &holder);
    if (TJSThread_HasError(thr) || Waiting(thr))
        return;
    TJSValue base, spare;
    SetObject(thr, &base, holder);
    TJSValue_SetUndefined(&spare);
    if (Push(thr, &base) && Push(thr, &v) && Push(thr, &spare))
        Advance(thr);
}

void OpIndex(TJSThread* thr)
{
    const int32_t n = Length(thr);
    const TJSValue base = At(thr, n - 2);
    if (base.fKind == JS_PRM_UNDEFINED || base.fKind == JS_PRM_NULL) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_NoProperties),
                                    reinterpret_cast<uintptr_t>(TJSValue_TypeOf(&base)));
        return;
    }
    bool counted;
    const TJSFixed name = NameAt(thr, n - 1, &counted);
    if (!name)
        return;
    TJSValue v;
    const bool ok = ReadMember(thr, &base, name, &v);
    if (counted)
        TJSCore_FixedRelease(name);
    const TJSObject pair = ok ? TakePair(thr, &v) : 0;
    TJSValue kept;
    TJSValue_SetUndefined(&kept);
    if (pair)
        TJSValue_Copy(&base, &kept);
    if (ok && ReplaceOwned(thr, 2, &v)) {
        Advance(thr);
        if (pair)
            RunGetter(thr, &kept, pair, n - 2);
    }
    TJSValue_Release(&kept);
}

void OpReference(TJSThread* thr)
{
    const int32_t n = Length(thr);
    TJSValue base = At(thr, n - 2);
    TJSObject obj = ObjectOf(base);
    // A base without properties fails before the name is converted, so the
    // name's toString never runs on the way to the TypeError.
    if (!obj && (base.fKind == JS_PRM_UNDEFINED || base.fKind == JS_PRM_NULL)) {
        TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &base);
        return;
    }
    bool counted;
    TJSFixed name = NameAt(thr, n - 1, &counted);
    if (!name)
        return;
    // The name's register is dropped before the reference is pushed.
    if (!counted)
        name = TJSCore_FixedRetain(name);
    TJSValue b, nv, spare;
    if (IsText(base)) {
        // The reference keeps the string; ReferenceAt makes the wrapper.
        if (!TJSValue_Copy(&base, &b)) {
            TJSCore_FixedRelease(name);
            return (void)Memory(thr);
        }
    } else if (!obj) {
        // The wrapper lives only as the reference's base.
        obj = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &base);
        if (!obj) {
            TJSCore_FixedRelease(name);
            return;
        }
        TJSObject_AddGCLock(thr->fClass, obj, -1);
    }
    if (obj)
        TJSValue_SetObject(&b, thr->fClass, obj);
    nv.fKind = JS_PRM_LEFTID;
    nv.fWord1 = int32_t(name);
    nv.fPointer = nullptr;
    TJSValue_SetUndefined(&spare);
    PopTo(thr, n - 2);
    // The base's and the name's references pass to their registers: no count
    // changes for them.
    TJSCompoArray* window = &Regs(thr)->fWindow;
    const bool ok = TJSCompoArray_PushTaken(window, &b) && TJSCompoArray_PushTaken(window, &nv) ?
                        Push(thr, &spare) : TJSRegArray_PushFailed(thr);
    TJSValue_Release(&b);
    if (nv.fKind == JS_PRM_LEFTID)
        TJSCore_FixedRelease(name);
    if (ok)
        Advance(thr);
}

// The value of base.name of the reference from i into its spare register:
// 1 when it is there, 0 when a getter was started for it (the registers mark
// it read), -1 for an error.
int32_t ReadReferenceOf(TJSThread* thr, int32_t i, TJSObject base, TJSFixed name)
{
    if (!base) {
        NotDefined(thr, name);
        return -1;
    }
    TJSValue v;
    TJSObject_GetOrPair(thr, base, name, &v);
    if (TJSThread_HasError(thr) || Waiting(thr)) {
        TJSValue_Release(&v);
        return -1;
    }
    const TJSObject pair = TakePair(thr, &v);
    TJSValue old = At(thr, i + 2);
    TJSCompoArray_SetAt(&Regs(thr)->fWindow, i + 2, &v);
    TJSValue_Release(&old);
    const TJSObject getter = pair ? TJSObject_PairFunction(thr, pair, false) : 0;
    if (!getter)
        return 1;
    Regs(thr)->fConversion = kAccessorRead;
    TJSValue self;
    TJSValue_SetObject(&self, thr->fClass, base);
    StartAccessor(thr, &self, getter, i + 2, 0);
    return 0;
}

int32_t ReadReference(TJSThread* thr, int32_t i)
{
    TJSObject base;
    TJSFixed name;
    return ReferenceAt(thr, i, &base, &name) ? ReadReferenceOf(thr, i, base, name) : -1;
}

// Read-modify-write instructions read their reference's value once. They take
// the reference's base and name first (the first run gives a string base its
// wrapper), for the read and the store.
bool ReadReferenceOnce(TJSThread* thr, int32_t i, TJSObject* base, TJSFixed* name)
{
    if (!ReferenceAt(thr, i, base, name))
        return false;
    return Regs(thr)->fConversion != 0 || ReadReferenceOf(thr, i, *base, *name) > 0;
}

void OpIncDec(TJSThread* thr, int32_t op)
{
    const int32_t n = Length(thr);
    const int32_t i = n - 3;
    // The first run reads the value; runs after a started conversion or getter find it in the spare register.
    TJSObject base;
    TJSFixed name;
    if (!ReadReferenceOnce(thr, i, &base, &name))
        return;
    if (!Primitive(thr, i + 2, 2))
        return;
    TJSValue old, one, sum;
    const TJSValue spare = At(thr, i + 2);
    const bool up = op == JS_OP_INC || op == JS_OP_POSTINC;
    if (spare.fKind == JS_PRM_INT && TJSValue_IntegerOp(up ? JS_OP_ADD : JS_OP_SUB, spare.fWord1, 1, &sum)) {
        old = spare;
    } else {
        TJSValue_ToNumber(&spare, thr->fContext, &old);
        TJSValue_SetInt(&one, 1);
        if (up)
            TJSValue_Add(&old, &one, thr->fContext, &sum);
        else
            TJSValue_Sub(&old, &one, thr->fContext, &sum);
    }
    TJSValue result = (op == JS_OP_INC || op == JS_OP_DEC) ? sum : old;
    StoreAndAdvance(thr, base, name, &sum, 3, &result);
}

void OpAssign(TJSThread* thr)
{
    const int32_t n = Length(thr);
    const int32_t i = n - 4;
    TJSObject base;
    TJSFixed name;
    if (n < 4)
        return (void)NotAReference(thr);
    if (!ReferenceAt(thr, i, &base, &name))
        return;
    const TJSObject target = base ? base : Global(thr);
    const TJSValue value = At(thr, n - 1);
    if (value.fKind == JS_PRM_OBJECT && target) {
        // Host classes ask for a string or a number through their read-only answer.
        const int32_t wants = TJSObject_CanPut(thr, target, name) & 0x60;
        if ((wants == 0x20 || wants == 0x40) && !Primitive(thr, n - 1, wants == 0x20 ? 1 : 2))
            return;
    }
    TJSValue v = At(thr, n - 1), copy;
    TJSValue_Copy(&v, &copy);
    StoreAndAdvance(thr, base, name, &copy, 4, &copy);
}

void OpCompoundAssign(TJSThread* thr, int32_t op)
{
    const int32_t n = Length(thr);
    const int32_t i = n - 4;
    if (n < 4)
        return (void)NotAReference(thr);
    TJSObject base;
    TJSFixed name;
    if (!ReadReferenceOnce(thr, i, &base, &name))
        return;
    const int32_t hint = op == JS_OP_ADDASSIGN ? 0 : 2;
    if (!Primitive(thr, n - 2, hint) || !Primitive(thr, n - 1, hint))
        return;
    const TJSValue a = At(thr, n - 2), b = At(thr, n - 1);
    TJSValue result;
    if (!TJSValue_BinaryOp(thr, op, &a, &b, &result))
        return;
    StoreAndAdvance(thr, base, name, &result, 4, &result);
}

// A call of a built-in String method on a string value, which the method
// takes as its this without a wrapper; false, with nothing done, for every
// other call through a reference from `start`.
bool CallTextMethod(TJSThread* thr, int32_t start, int32_t argc)
{
    const TJSValue text = At(thr, start);
    const TJSValue ref = At(thr, start + 1);
    if (!IsText(text) || ref.fKind != JS_PRM_LEFTID || Regs(thr)->fConversion != 0)
        return false;
    TJSValue method;
    if (!TJSStrProto_TextMethod(thr, TJSFixed(ref.fWord1), &method))
        return false;
    // As a read through the reference leaves it, in the spare register.
    TJSValue old = At(thr, start + 2);
    TJSCompoArray_SetAt(&Regs(thr)->fWindow, start + 2, &method);
    TJSValue_Release(&old);
    Advance(thr);
    TJSRegArray* reg = Regs(thr);
    reg->fArgc = argc;
    reg->fRefSize = 3;
    reg->fRet = start;
    TJSFunction_CallOnText(thr, &text, TJSObject(method.fWord1), reg);
    return true;
}

void OpCall(TJSThread* thr, const TJSCode& code, bool construct)
{
    const int32_t argc = code.fValue.fWords.fWord2;
    // A callee that a short cut left as a value is called as a value is:
    // with the global object for this.
    const bool ref = (code.fValue.fWords.fWord3 & 1) != 0 && IsReferenceAt(thr, Length(thr) - argc - 3);
    const int32_t refsize = ref ? 3 : 1;
    const int32_t start = Length(thr) - argc - refsize;
    if (start < 0)
        return (void)Memory(thr);
    TJSObject base = 0;
    TJSFixed name = 0;
    TJSValue callee;
    if (ref && !construct && CallTextMethod(thr, start, argc))
        return;
    if (ref) {
        if (!ReferenceAt(thr, start, &base, &name))
            return;
        if (!base)
            return NotDefined(thr, name);
        // The callee is read with the base and name just taken (a string base
        // has its wrapper by now).
        if (Regs(thr)->fConversion != kAccessorRead && ReadReferenceOf(thr, start, base, name) <= 0)
            return;
        callee = At(thr, start + 2);
    } else {
        callee = At(thr, start);
    }
    Advance(thr);
    const TJSObject fobj = ObjectOf(callee);
    const TJSClassOps* ops = fobj ? TJSObject_Class(thr->fClass, fobj) : nullptr;
    if (!ops || !(construct ? ops->fConstruct : ops->fCall)) {
        const int32_t message = construct ? (name ? kTJSMessage_NotConstructorName : kTJSMessage_NotConstructor)
                                          : (name ? kTJSMessage_NotFunctionName : kTJSMessage_NotFunction);
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, message),
                                    name ? uintptr_t(name) : reinterpret_cast<uintptr_t>(TJSValue_TypeOf(&callee)));
        return;
    }
    TJSObject self = base;
    if (!self || TJSObject_Class(thr->fClass, self) == &kTJSActivationClass)
        self = Global(thr);
    TJSRegArray* reg = Regs(thr);
    reg->fArgc = argc;
    reg->fRefSize = refsize;
    reg->fRet = start;
    if (construct)
        TJSFunction_Construct(thr, self, fobj, reg);
    else
        TJSFunction_Call(thr, self, fobj, reg);
}

void OpTypeOf(TJSThread* thr, const TJSCode& code)
{
    const char* text;
    int32_t replaced = 1;
    TJSValue v;
    TJSValue_SetUndefined(&v);
    if (code.fValue.fWord1 == 1 && IsReferenceAt(thr, Length(thr) - 3)) {
        TJSObject base;
        TJSFixed name;
        if (!ReferenceAt(thr, Length(thr) - 3, &base, &name))
            return;
        replaced = 3;
        if (base) {
            const int32_t i = Length(thr) - 3;
            if (Regs(thr)->fConversion != kAccessorRead && ReadReference(thr, i) <= 0)
                return;
            const TJSValue read = At(thr, i + 2);
            TJSValue_Copy(&read, &v);
        }
    } else {
        TJSValue top = Top(thr);
        TJSValue_Copy(&top, &v);
    }
    text = v.fKind == JS_PRM_OBJECT ? TJSObject_TypeOfText(thr->fClass, TJSObject(v.fWord1)) : TJSValue_TypeOf(&v);
    TJSValue_Release(&v);
    const TJSString s = TJSString_NewCS(text);
    if (!s)
        return (void)Memory(thr);
    TJSValue result;
    TJSValue_SetString(&result, s, TJSList_Length(s));
    if (ReplaceOwned(thr, replaced, &result))
        Advance(thr);
}

void OpDelete(TJSThread* thr, const TJSCode& code)
{
    TJSValue result;
    if (code.fValue.fWord1 != 1 || !IsReferenceAt(thr, Length(thr) - 3)) {
        TJSValue_SetBool(&result, true);
        if (ReplaceOwned(thr, 1, &result))
            Advance(thr);
        return;
    }
    TJSObject base;
    TJSFixed name;
    if (!ReferenceAt(thr, Length(thr) - 3, &base, &name))
        return;
    bool deleted = true;
    if (base) {
        const TJSClassOps* ops = TJSObject_Class(thr->fClass, base);
        deleted = ops->fDeleteOwn ? ops->fDeleteOwn(thr, base, name) : false;
        if (TJSThread_HasError(thr))
            return;
    }
    TJSValue_SetBool(&result, deleted);
    if (ReplaceOwned(thr, 3, &result))
        Advance(thr);
}

void OpFunction(TJSThread* thr, const TJSCode& code)
{
    TJSClass* cls = thr->fClass;
    auto* child = static_cast<TJSFunction*>(code.fValue.fPointer);
    TJSScope scope = thr->fFrame.fScope;
    TJSObject holder = 0;
    if (child->fName && child->fCodeKind == JS_CODETYPE_FUNCTIONEXPRESSION) {
        // A named function expression sees its own name through a holder of its own.
        holder = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
        if (!holder || !(scope = TJSScope_New(holder, scope))) {
            if (holder)
                TJSObject_AddGCLock(cls, holder, -1);
            return (void)Memory(thr);
        }
    }
    const TJSObject fobj = TJSFunction_NewObject(thr, TOVA_JSGC_GEN_TEMPORARY, child, scope);
    bool ok = fobj != 0;
    TJSValue v;
    if (ok)
        TJSValue_SetObject(&v, cls, fobj);
    if (holder) {
        ok = ok && TJSObjObj_Put(thr, holder, child->fName, &v, JS_ATTR_READONLY | JS_ATTR_DONTDELETE);
        TJSScope_AddRef(scope, -1);
        TJSObject_AddGCLock(cls, holder, -1);
    }
    ok = ok && Push(thr, &v);
    if (fobj)
        TJSObject_AddGCLock(cls, fobj, -1);
    if (ok)
        Advance(thr);
}

void OpWith(TJSThread* thr)
{
    const TJSValue v = Top(thr);
    const TJSObject obj = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &v);
    if (!obj)
        return;
    const TJSScope cell = TJSScope_New(obj, thr->fFrame.fScope);
    if (!cell || !PushBlockFrame(thr, JS_F_WITH)) {
        if (cell)
            TJSScope_AddRef(cell, -1);
        TJSObject_AddGCLock(thr->fClass, obj, -1);
        return (void)Memory(thr);
    }
    thr->fFrame.fWithObject = obj;
    thr->fFrame.fScope = cell;
    TJSRegArray_Pop(Regs(thr));
    Advance(thr);
}

void OpTry(TJSThread* thr, const TJSCode& code)
{
    if (!PushBlockFrame(thr, JS_F_TRY))
        return;
    TJSTryData& t = thr->fFrame.fTry;
    t.fCatch = code.fValue.fWord1;
    t.fFinally = code.fValue.fWords.fWord2;
    t.fPendingType = JS_C_NORMAL;
    TJSValue_SetUndefined(&t.fPendingValue);
    TJSValue_SetUndefined(&t.fBefore);
    const TJSFunction* running = thr->fFrame.fTJSFunction;
    if (Length(thr) > 0 && running &&
        (running->fCodeKind == JS_CODETYPE_EVAL || running->fCodeKind == JS_CODETYPE_THISCODE)) {
        const TJSValue top = Top(thr);
        if (!TJSValue_Copy(&top, &t.fBefore))
            return (void)Memory(thr);
        t.fHasBefore = true;
    }
    Advance(thr);
}

void OpCatch(TJSThread* thr, const TJSCode& code)
{
    TJSFrame& f = thr->fFrame;
    if (f.fFCType != JS_F_TRY)
        return (void)Memory(thr);
    if (thr->fCType != JS_C_THROW) {
        SetPC(thr, f.fTry.fFinally);
        return;
    }
    const TJSObject holder = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!holder)
        return (void)Memory(thr);
    const TJSScope cell = TJSScope_New(holder, f.fScope);
    if (!cell || !TJSObjObj_Put(thr, holder, TJSFixed(code.fValue.fWord1), &thr->fCValue, JS_ATTR_DONTDELETE)) {
        if (cell)
            TJSScope_AddRef(cell, -1);
        TJSObject_AddGCLock(thr->fClass, holder, -1);
        return (void)Memory(thr);
    }
    f.fFCType = JS_F_CATCH;
    f.fTry.fCatchObject = holder;
    f.fScope = cell;
    TJSValue_Release(&thr->fCValue);
    thr->fCType = JS_C_NORMAL;
    Advance(thr);
}

// "finally" and the first half of "PopFinally".
bool EnterFinally(TJSThread* thr)
{
    TJSFrame& f = thr->fFrame;
    if (f.fFCType == JS_F_CATCH)
        DropCatchScope(thr);
    else if (f.fFCType != JS_F_TRY && f.fFCType != JS_F_FINALLY)
        return Memory(thr);
    f.fFCType = JS_F_FINALLY;
    return true;
}

void OpForIn(TJSThread* thr)
{
    const int32_t n = Length(thr);
    TJSObject base;
    TJSFixed name;
    if (n < 4)
        return (void)NotAReference(thr);
    if (!ReferenceAt(thr, n - 4, &base, &name))
        return;
    const TJSValue v = At(thr, n - 1);
    const TJSObject obj = TJSObject_ToObject(thr, TOVA_JSGC_GEN_TEMPORARY, &v);
    if (!obj)
        return;
    if (!base)
        base = Global(thr);
    const TJSFixed kept = TJSCore_FixedRetain(name);
    if (!PushBlockFrame(thr, JS_F_FORIN)) {
        TJSCore_FixedRelease(kept);
        TJSObject_AddGCLock(thr->fClass, obj, -1);
        return;
    }
    TJSForInData& d = thr->fFrame.fForIn;
    d.fObject = obj;
    d.fBase = base;
    TJSObject_AddGCLock(thr->fClass, base, 1);
    d.fName = kept;
    d.fCursor = TJSEnumCursor{obj, 0, nullptr};
    TJSCompoArray_Clear(&Regs(thr)->fWindow);
    Advance(thr);
}

void OpGetProp(TJSThread* thr, const TJSCode& code)
{
    TJSForInData& d = thr->fFrame.fForIn;
    if (thr->fFrame.fFCType != JS_F_FORIN)
        return (void)Memory(thr);
    const TJSFixed next = TJSObject_NextEnumName(thr, d.fObject, &d.fCursor);
    if (!next) {
        if (TJSThread_HasError(thr))
            return;
        TJSCompoArray_Clear(&Regs(thr)->fWindow);
        thr->fFrame.fReg.fConversion = 0;
        Jump(thr, code.fValue.fWord1, code.fValue.fWords.fWord2);
        return;
    }
    // The name's own length: a name may hold a NUL, where the text's would end.
    const int32_t length = TJSCore_FixedLength(next);
    const TJSString s = TJSString_NewFromFixedString(next);
    TJSCore_FixedRelease(next);
    if (!s)
        return (void)Memory(thr);
    TJSValue v;
    TJSValue_SetString(&v, s, length);
    const bool ok = PutMember(thr, d.fBase, d.fName, &v);
    TJSValue_Release(&v);
    if (ok)
        Advance(thr);
}

void OpIn(TJSThread* thr)
{
    const int32_t n = Length(thr);
    const TJSValue right = At(thr, n - 1);
    if (right.fKind != JS_PRM_OBJECT) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_InNotObject), 0);
        return;
    }
    bool counted;
    const TJSFixed name = NameAt(thr, n - 2, &counted);
    if (!name)
        return;
    TJSValue result;
    TJSValue_SetBool(&result, TJSObject_HasProperty(thr, TJSObject(right.fWord1), name));
    if (counted)
        TJSCore_FixedRelease(name);
    if (!TJSThread_HasError(thr) && ReplaceOwned(thr, 2, &result))
        Advance(thr);
}

void OpInstanceOf(TJSThread* thr)
{
    const int32_t n = Length(thr);
    const TJSValue left = At(thr, n - 2), right = At(thr, n - 1);
    const TJSClassOps* ops = right.fKind == JS_PRM_OBJECT ? TJSObject_Class(thr->fClass, TJSObject(right.fWord1)) : nullptr;
    if (!ops || !ops->fHasInstance) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type,
                                    TJSClass_Message(thr->fClass, kTJSMessage_InstanceofNotFunction), 0);
        return;
    }
    TJSValue result;
    TJSValue_SetBool(&result, ops->fHasInstance(thr, TJSObject(right.fWord1), &left));
    if (!TJSThread_HasError(thr) && ReplaceOwned(thr, 2, &result))
        Advance(thr);
}

void OpPutMember(TJSThread* thr)
{
    const int32_t n = Length(thr);
    const TJSValue obj = At(thr, n - 3);
    bool counted;
    const TJSFixed name = NameAt(thr, n - 2, &counted);
    if (!name)
        return;
    const TJSValue v = At(thr, n - 1);
    const bool ok = obj.fKind == JS_PRM_OBJECT && TJSObject_PutProperty(thr, TJSObject(obj.fWord1), name, &v);
    if (counted)
        TJSCore_FixedRelease(name);
    if (!ok)
        return (void)(TJSThread_HasError(thr) || Memory(thr));
    PopTo(thr, n - 2);
    Advance(thr);
}

void OpLogical(TJSThread* thr, const TJSCode& code, bool jump_when)
{
    if (TJSRegArray_GetAsValue(Regs(thr), Length(thr) - 1) == jump_when) {
        SetPC(thr, code.fValue.fWord1);
        return;
    }
    TJSRegArray_Pop(Regs(thr));
    Advance(thr);
}

void OpCase(TJSThread* thr, const TJSCode& code)
{
    const int32_t n = Length(thr);
    const TJSValue a = At(thr, n - 2), b = At(thr, n - 1);
    if (TJSValue_StrictEquals(&a, &b, nullptr)) {
        TJSCompoArray_Clear(&Regs(thr)->fWindow);
        thr->fFrame.fReg.fConversion = 0;
        SetPC(thr, code.fValue.fWord1);
        return;
    }
    TJSRegArray_Pop(Regs(thr));
    Advance(thr);
}

// The registers a statement jump leaves. Code whose completion value counts
// (eval code and this-code) keeps the top one, the value of the last
// expression statement (a test is popped before its jump, a for loop's
// update value dropped), so that a loop or a break does not lose it; other
// code keeps none.
void ClearAtJump(TJSThread* thr, uint32_t flags)
{
    TJSRegArray* regs = Regs(thr);
    // A for loop's update leaves its value on top of the body's.
    if ((flags & kJSCode_ForUpdateJump) && Length(thr) > 0)
        TJSRegArray_Pop(regs);
    const int32_t n = Length(thr);
    const TJSFunction* code = thr->fFrame.fTJSFunction;
    const bool keeps_value =
        n > 0 && code && (code->fCodeKind == JS_CODETYPE_EVAL || code->fCodeKind == JS_CODETYPE_THISCODE);
    if (!keeps_value) {
        TJSCompoArray_Clear(&regs->fWindow);
        return;
    }
    if (n > 1) {
        TJSValue kept;
        const TJSValue top = Top(thr);
        TJSValue_Copy(&top, &kept);
        const TJSValue old = At(thr, 0);
        TJSCompoArray_SetAt(&regs->fWindow, 0, &kept);
        TJSValue_Release(const_cast<TJSValue*>(&old));
        TJSRegArray_SetLength(thr, regs, 1);
    }
}

void OpJump(TJSThread* thr, const TJSCode& code, int32_t op)
{
    if (op != JS_INST_J) {
        const bool truth = TJSRegArray_PopBool(Regs(thr));
        if (truth != (op == JS_INST_JT)) {
            Advance(thr);
            return;
        }
    }
    ClearAtJump(thr, code.fFlags);
    thr->fFrame.fReg.fConversion = 0;
    Jump(thr, code.fValue.fWord1, code.fValue.fWords.fWord2);
}

// The running function's records are read from its flat copy. The cursor
// holds a reference to the function, so that a frame's return cannot free the
// records under it.

void Execute(TJSThread* thr, const TJSCode& code, CodeCursor* cursor)
{
    const int32_t op = code.fValue.fKind;
    if (op <= JS_PRM_OBJECT) {
        if (Push(thr, &code.fValue))
            Advance(thr);
        return;
    }
    switch (op) {
    case JS_PRM_DOTID: {
        TJSValue v;
        TJSValue_SetBorrowedName(&v, TJSFixed(code.fValue.fWord1));
        if (Push(thr, &v))
            Advance(thr);
        return;
    }
    case JS_PRM_ID: return OpName(thr, code);
    case JS_PRM_LEFTID: {
        TJSCode next{};
        cursor->Fetch(thr->fFrame.fTJSFunction, thr->fFrame.fPC + 1, &next);
        return OpLeftName(thr, code, next.fValue.fKind);
    }
    case JS_PRM_FUNCTION: return OpFunction(thr, code);
    case JS_RSRV_CASE: return OpCase(thr, code);
    case JS_RSRV_CATCH: return OpCatch(thr, code);
    case JS_RSRV_DELETE: return OpDelete(thr, code);
    case JS_RSRV_FINALLY:
        if (EnterFinally(thr))
            Advance(thr);
        return;
    case JS_RSRV_FOR: case JS_RSRV_VAR: return Advance(thr);
    case JS_RSRV_NEW: return OpCall(thr, code, true);
    case JS_OP_CALL: return OpCall(thr, code, false);
    case JS_RSRV_RETURN: return Complete(thr, JS_C_RETURN);
    case JS_RSRV_THIS: {
        TJSValue v;
        SetObject(thr, &v, thr->fFrame.fThis);
        if (Push(thr, &v))
            Advance(thr);
        return;
    }
    case JS_RSRV_THROW:
        thr->fThrowLine = thr->fFrame.fLine;
        return Complete(thr, JS_C_THROW);
    case JS_RSRV_TRY: return OpTry(thr, code);
    case JS_RSRV_TYPEOF: return OpTypeOf(thr, code);
    case JS_RSRV_WITH: return OpWith(thr);
    case JS_OP_AND: return OpLogical(thr, code, false);
    case JS_OP_OR: return OpLogical(thr, code, true);
    case JS_OP_COLON: return SetPC(thr, code.fValue.fWord1);
    case JS_OP_QUESTION:
        if (TJSRegArray_PopBool(Regs(thr)))
            Advance(thr);
        else
            SetPC(thr, code.fValue.fWord1);
        return;
    case JS_OP_INC: case JS_OP_DEC: case JS_OP_POSTINC: case JS_OP_POSTDEC: return OpIncDec(thr, op);
    case JS_OP_ASSIGN: return OpAssign(thr);
    case JS_OP_MODASSIGN: case JS_OP_ANDASSIGN: case JS_OP_MULASSIGN: case JS_OP_ADDASSIGN: case JS_OP_SUBASSIGN:
    case JS_OP_DIVASSIGN: case JS_OP_SHLASSIGN: case JS_OP_SHRASSIGN: case JS_OP_USHRASSIGN: case JS_OP_XORASSIGN:
    case JS_OP_ORASSIGN: return OpCompoundAssign(thr, op);
    case JS_OP_PUTMEMBER: return OpPutMember(thr);
    case JS_INST_J: case JS_INST_JT: case JS_INST_JF: return OpJump(thr, code, op);
    case JS_INST_POPWITH:
        Unwind(thr, JS_C_LEAVE);
        if (!TJSThread_HasError(thr))
            Advance(thr);
        return;
    case JS_INST_POPFINALLY:
        if (EnterFinally(thr))
            Unwind(thr, JS_C_ENDFINALLY);
        return;
    case JS_INST_FORIN: return OpForIn(thr);
    case JS_INST_GETPROP: return OpGetProp(thr, code);
    case JS_INST_END: return Complete(thr, JS_C_NORMAL);
    case JS_RSRV_IN: return OpIn(thr);
    case JS_RSRV_INSTANCEOF: return OpInstanceOf(thr);
    case JS_OP_DOT: return OpIndex(thr);
    case JS_OP_REFDOT: return OpReference(thr);
    case JS_OP_EQ: case JS_OP_NE: case JS_OP_SEQ: case JS_OP_SNE: case JS_OP_COMMA:
    case JS_OP_MOD: case JS_OP_BITAND: case JS_OP_MUL: case JS_OP_DIV: case JS_OP_LT: case JS_OP_SHL: case JS_OP_LE:
    case JS_OP_GT: case JS_OP_GE: case JS_OP_SHR: case JS_OP_USHR: case JS_OP_XOR: case JS_OP_BITOR: case JS_OP_SUB:
    case JS_OP_ADD: return OpBinary(thr, op);
    case JS_OP_NOT: case JS_OP_PLUS: case JS_OP_MINUS: case JS_OP_BITNOT: case JS_RSRV_VOID: return OpUnary(thr, op);
    default: TJS_ASSERT(!"an operation of the code records"); return (void)Memory(thr);
    }
}

// ---- Native frames ---------------------------------------------------------------------------
bool Waiting(const TJSThread* thr)
{
    return (thr->fFrame.fFrameFlag & (TOVA_JSFRAME_FLAG_WOULDBLOCK | TOVA_JSFRAME_FLAG_IOSLEEP)) != 0;
}

// Clears a waiting flag and gives the slice's answer for it, 0 when none is set.
// A routine is entered while its frame stays current; one that started a
// call or returned has left it.
void RunNative(TJSThread* thr)
{
    const int32_t depth = Saved(thr);
    TJSFrame& f = thr->fFrame;
    TJSValue self;
    if (f.fThisText.fKind == JS_PRM_STRING)
        self = f.fThisText;
    else
        SetObject(thr, &self, f.fThis);
    if (!(f.fFrameFlag & kTJSFrame_FirstCallDone)) {
        f.fFrameFlag |= kTJSFrame_FirstCallDone;
        if (const TJSFirstCall first = TJSFunction_FirstCall(thr->fClass, f.fFObj)) {
            first(thr, &self, f.fFObj, Regs(thr), TJSFunction_NativeData(thr->fClass, f.fFObj));
            if (Saved(thr) != depth)
                return;
        }
    }
    while (Saved(thr) == depth && thr->fFrame.fCCode && !TJSThread_HasError(thr) && !Waiting(thr)) {
        uint32_t& flags = thr->fFrame.fFrameFlag;
        if (flags & kTJSFrame_Entered)
            flags |= kTJSFrame_Resumed;
        flags |= kTJSFrame_Entered;
        thr->fFrame.fCCode(thr, &self, thr->fFrame.fFObj, Regs(thr));
        if (Saved(thr) != depth)
            return;
        // A routine that waits for the host (a dialog's answer) is entered
        // again for as long as the user takes: that is no endless loop.
        if (!Waiting(thr) && ++thr->fFrame.fBackJumps > kTJSThread_MaxBackJumps) {
            thr->fFrame.fBackJumps = 0;
            TJSThread_SetMemoryError(thr);
            return;
        }
        if (PastDeadline(thr))
            return;
    }
    if (!thr->fFrame.fCCode && Saved(thr) == depth)
        TJSThread_ResultUndefined(thr);
}

}  // namespace tjs_interp_detail
