#include "script/tjs_interp_private.h"

#include "script/tjs_engine_internal.h"
#include "script/tjs_error.h"
#include "script/tjs_string.h"

using namespace tjs_interp_detail;

// ---- Frames and states -------------------------------------------------------------------
TJSFrameStack* TJSFrameStack_New()
{
    return static_cast<TJSFrameStack*>(TJSCore_MemoryNew(int32_t(sizeof(TJSFrameStack)), kTJSCategory_JS));
}

void TJSFrameStack_Delete(TJSFrameStack* st)
{
    if (!st)
        return;
    for (TJSFrame* page : st->fPages)
        TJSCore_MemoryFree(page);
    TJSCore_MemoryFree(st);
}

bool TJSFrameStack_Push(TJSFrameStack* st, const TJSFrame* frame)
{
    const int32_t page = st->fCount / kTJSFramePageItems;
    if (page >= kTJSFramePages)
        return false;
    if (!st->fPages[page]) {
        st->fPages[page] = static_cast<TJSFrame*>(
            TJSCore_MemoryNew(int32_t(kTJSFramePageItems * sizeof(TJSFrame)), kTJSCategory_JS));
        if (!st->fPages[page])
            return false;
    }
    *TJSFrameStack_At(st, st->fCount++) = *frame;
    return true;
}

bool TJSFrameStack_Pop(TJSFrameStack* st, TJSFrame* out)
{
    if (st->fCount <= 0)
        return false;
    const int32_t top = --st->fCount;
    *out = *TJSFrameStack_At(st, top);
    if (top % kTJSFramePageItems == 0) {
        TJSFrame*& page = st->fPages[top / kTJSFramePageItems];
        TJSCore_MemoryFree(page);
        page = nullptr;
    }
    return true;
}

bool TJSThread_PushFrame(TJSThread* thr)
{
    if (!thr->fFrames || Saved(thr) > kTJSFrame_MaxSaved || !TJSFrameStack_Push(thr->fFrames, &thr->fFrame))
        return Memory(thr);
    return true;
}

bool TJSThread_SaveFrame(TJSThread* thr, const TJSFrame* frame)
{
    if (!TJSThread_PushFrame(thr))
        return false;
    thr->fFrame = *frame;
    return true;
}

int32_t TJSThread_SavedFrames(const TJSThread* thr) { return Saved(thr); }

TJSThread* TJSThread_New(TJSClass* cls, TJSContext* ctx)
{
    auto* thr = static_cast<TJSThread*>(TJSCore_MemoryNew(int32_t(sizeof(TJSThread)), kTJSCategory_JS));
    if (!thr)
        return nullptr;
    thr->fClass = cls;
    thr->fContext = ctx;
    thr->fCharSet = ctx ? ctx->fCharSet : 0;
    thr->fPendingKind = -1;
    thr->fCType = JS_C_NORMAL;
    TJSValue_SetUndefined(&thr->fCValue);
    thr->fName = "Script";
    thr->fNext = cls->fThreadFirst;
    cls->fThreadFirst = thr;
    return thr;
}

bool TJSThread_Start(TJSThread* thr)
{
    TJS_ASSERT(TJSThread_IsEmpty(thr));
    thr->fValues = TJSListContainer_New();
    thr->fFrames = TJSFrameStack_New();
    if (!thr->fValues || !thr->fFrames) {
        TJSListContainer_Delete(thr->fValues);
        TJSFrameStack_Delete(thr->fFrames);
        thr->fValues = nullptr;
        thr->fFrames = nullptr;
        return Memory(thr);
    }
    thr->fFrame = TJSFrame{};
    TJSRegArray_Init(&thr->fFrame.fReg, thr->fValues);
    thr->fFrame.fReg.fArgc = 0;
    thr->fFrame.fReg.fRefSize = 1;
    thr->fFrame.fFCType = JS_F_END;
    thr->fFlags &= ~kTJSThread_ArgumentsListed;
    thr->fCType = JS_C_NORMAL;
    TJSValue_Release(&thr->fCValue);
    return true;
}

TJSCompoArray* TJSThread_ArgumentList(TJSThread* thr)
{
    if (!TJSThread_IsReady(thr))
        return nullptr;
    TJSRegArray* reg = Regs(thr);
    TJSRegArray_SetLength(thr, reg, 0);
    thr->fFlags |= kTJSThread_ArgumentsListed;
    return &reg->fWindow;
}

bool TJSThread_CallFunction(TJSThread* thr, TJSObject self, TJSObject fobj, const TJSValue* args, int32_t argc)
{
    TJS_ASSERT(TJSThread_IsReady(thr));
    TJSRegArray* reg = Regs(thr);
    const bool listed = !args && (thr->fFlags & kTJSThread_ArgumentsListed);
    thr->fFlags &= ~kTJSThread_ArgumentsListed;
    if (listed) {
        argc = TJSRegArray_Length(reg);
    } else {
        TJSRegArray_SetLength(thr, reg, 0);
        for (int32_t i = 0; i < argc; ++i)
            if (!TJSRegArray_Push(thr, reg, &args[i]))
                return false;
    }
    reg->fArgc = argc;
    reg->fRefSize = 1;
    reg->fRet = 0;
    TJSValue_Release(&thr->fCValue);
    thr->fCType = JS_C_NORMAL;
    if (TJSFunction_Call(thr, self ? self : Global(thr), fobj, reg))
        return true;
    if (!TJSThread_HasMemoryError(thr))
        ThrowPending(thr);
    return false;
}

TJSThread* TJSThread_NewFromSource(TJSClass* cls, TJSContext* ctx, const char* text, int32_t n, int32_t firstline,
                                   int32_t codetype, TJSScope scope, bool thisFromScope)
{
    TJSThread* thr = TJSThread_New(cls, ctx);
    if (!thr)
        return nullptr;
    TJSObject fobj = 0;
    bool ok = TJSThread_Start(thr);
    if (ok)
        fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, scope, text, n, firstline, codetype);
    ok = fobj && TJSThread_CallFunction(thr, thisFromScope && scope ? TJSScope_Car(scope) : Global(thr), fobj);
    if (fobj)
        TJSObject_AddGCLock(cls, fobj, -1);
    if (!ok) {
        TJSThread_Finalize(thr);
        return nullptr;
    }
    return thr;
}

int32_t TJSThread_RunSlice(TJSThread* thr, int32_t ms)
{
    if (!TJSThread_IsActive(thr))
        return 0;
    if (TJSThread_HasMemoryError(thr))
        return kTJSSlice_NoMemory;
    thr->fDeadline = TJSCore_Ticks() + uint32_t(ms);
    if (const int32_t waiting = TakeWaiting(thr))
        return waiting;
    CodeCursor cursor;
    for (int32_t executed = 0;; ++executed) {
        if (!TJSThread_IsActive(thr))
            return 0;
        if (TJSThread_HasError(thr) && !ThrowPending(thr))
            return kTJSSlice_NoMemory;
        if (!TJSThread_IsActive(thr))
            return 0;
        if (executed > 0 && PastDeadline(thr))
            return kTJSSlice_WouldBlock;
        TJSFrame& f = thr->fFrame;
        if (f.fBackJumps > kTJSThread_MaxBackJumps) {
            f.fBackJumps = 0;
            TJSThread_SetMemoryError(thr);
            continue;
        }
        if (!f.fTJSFunction) {
            RunNative(thr);
        } else {
            TJSCode code;
            if (!cursor.Fetch(f.fTJSFunction, f.fPC, &code)) [[unlikely]] {
                TJSThread_SetMemoryError(thr);
                continue;
            }
            if (code.fLength > 0) {
                f.fSpanStart = code.fOffset;
                f.fSpanLength = code.fLength;
            }
            if (code.fLine > 0)
                f.fLine = code.fLine;
            Execute(thr, code, &cursor);
        }
        if (const int32_t waiting = TakeWaiting(thr))
            return waiting;
    }
}

void TJSThread_Abort(TJSThread* thr)
{
    if (!TJSThread_IsActive(thr))
        return;
    TJSThread_ClearError(thr);
    Unwind(thr, JS_C_ABORT);
    thr->fCType = JS_C_NORMAL;
}

void TJSThread_Finish(TJSThread* thr)
{
    if (TJSThread_IsEmpty(thr))
        return;
    TJSThread_Abort(thr);
    // A memory error can leave frames that the unwinding refused to pass.
    while (Saved(thr) > 0) {
        const int32_t kind = thr->fFrame.fFCType;
        if (kind == JS_F_CALL || kind == JS_F_CONSTRUCT) {
            ReleaseCallFrame(thr);
            TJSThread_RestoreFrame(thr);
            continue;
        }
        TJSThread_ClearError(thr);
        if (kind == JS_F_WITH)
            UnwindWith(thr, JS_C_ABORT);
        else if (kind == JS_F_FORIN)
            UnwindForIn(thr, JS_C_ABORT);
        else {
            if (kind == JS_F_CATCH)
                DropCatchScope(thr);
            TJSValue_Release(&thr->fFrame.fTry.fPendingValue);
            TJSValue_Release(&thr->fFrame.fTry.fBefore);
            PopBlockFrame(thr);
        }
    }
    TJSThread_ClearError(thr);
    TJSRegArray_EndConversion(&thr->fFrame.fReg, thr->fClass);
    TJSCompoArray_Clear(&thr->fFrame.fReg.fWindow);
    TJSListContainer_Delete(thr->fValues);
    TJSFrameStack_Delete(thr->fFrames);
    thr->fValues = nullptr;
    thr->fFrames = nullptr;
    thr->fFrame = TJSFrame{};
    thr->fFrame.fFCType = JS_F_EMPTY;
}

void TJSThread_Finalize(TJSThread* thr)
{
    if (!thr)
        return;
    TJSThread_Finish(thr);
    TJSThread_ClearResults(thr);
    TJSClass* cls = thr->fClass;
    if (cls->fResumeThread == thr)
        cls->fResumeThread = thr->fNext;
    for (TJSThread** at = &cls->fThreadFirst; *at; at = &(*at)->fNext)
        if (*at == thr) {
            *at = thr->fNext;
            break;
        }
    TJSCore_MemoryFree(thr);
}

void TJSThread_CompletionValue(const TJSThread* thr, TJSValue* out) { *out = thr->fCValue; }

void TJSThread_ClearCompletionValue(TJSThread* thr) { TJSValue_Release(&thr->fCValue); }

bool TJSThread_CheckBreakProgress(const TJSThread* thr) { return Waiting(thr); }

// ---- Errors and results ----------------------------------------------------------------------
void TJSThread_ThrowErrorObject(TJSThread* thr, TJSObject errobj)
{
    if (TJSThread_HasError(thr))
        return;
    thr->fFlags |= kTJSThread_ErrorPending;
    thr->fErrorObject = errobj;
    TJSObject_AddGCLock(thr->fClass, errobj, 1);
}

void TJSThread_RaiseSyntaxError(TJSThread* thr, TJSString message, int32_t line)
{
    if (TJSThread_HasError(thr))
        return;
    thr->fFlags |= kTJSThread_ErrorPending;
    thr->fErrorType = kTJSError_Syntax;
    thr->fErrorMessage = message ? TJSString_Retain(message) : 0;
    thr->fErrorLine = line;
}

TJSObject TJSThread_PendingErrorObject(TJSThread* thr)
{
    if (thr->fErrorObject) {
        TJSObject_AddGCLock(thr->fClass, thr->fErrorObject, 1);
        return thr->fErrorObject;
    }
    const TJSObject error = JSErr_NewOfPending(thr);
    const bool short_of_memory = !error;
    TJSThread_ClearError(thr);
    if (short_of_memory)
        TJSThread_SetMemoryError(thr);
    return error;
}

bool TJSThread_ResultTaken(TJSThread* thr, TJSValue* v)
{
    TJS_ASSERT(v->fKind <= JS_PRM_OBJECT);
    // Every text a built-in answers passes here: on handsets whose strings
    // end at a NUL, what follows one is gone.
    if (v->fKind == JS_PRM_STRING && (thr->fClass->fFlags & kTJSClass_TextEndsAtNul)) {
        const TJSString s = TJSString(v->fWord1);
        v->fWords.fWord2 = TJSClass_KeptTextLength(thr->fClass, TJSList_Lock(s), v->fWords.fWord2);
        TJSString_Unlock(s);
    }
    TJSValue_Release(&thr->fCValue);
    thr->fCValue = *v;
    TJSValue_SetUndefined(v);
    Unwind(thr, JS_C_RETURN);
    return !TJSThread_HasMemoryError(thr);
}

bool TJSThread_ResultValue(TJSThread* thr, const TJSValue* v)
{
    TJSValue copy;
    TJSValue_Copy(v, &copy);
    return TJSThread_ResultTaken(thr, &copy);
}

bool TJSThread_ResultBool(TJSThread* thr, bool b)
{
    TJSValue v;
    TJSValue_SetBool(&v, b);
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ResultInt(TJSThread* thr, int32_t i)
{
    TJSValue v;
    TJSValue_SetInt(&v, i);
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ResultObject(TJSThread* thr, TJSObject obj)
{
    TJSValue v;
    SetObject(thr, &v, obj);
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ResultString(TJSThread* thr, TJSString s)
{
    TJSValue v;
    TJSValue_SetString(&v, s, TJSList_Length(s));
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ReturnText(TJSThread* thr, const char* text, int32_t n)
{
    const TJSString s = TJSString_New(text, n);
    if (!s)
        return Memory(thr);
    TJSValue v;
    TJSValue_SetString(&v, s, TJSList_Length(s));
    return TJSThread_ResultTaken(thr, &v);
}

bool TJSThread_ResultUndefined(TJSThread* thr)
{
    TJSValue v;
    TJSValue_SetUndefined(&v);
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ResultNull(TJSThread* thr)
{
    TJSValue v;
    TJSValue_SetNull(&v);
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ReturnNaN(TJSThread* thr)
{
    TJSValue v;
    TJSValue_SetNumber(&v, JS_PRM_NAN, 0);
    return TJSThread_ResultValue(thr, &v);
}

bool TJSThread_ReturnTop(TJSThread* thr)
{
    const TJSValue top = Top(thr);
    return TJSThread_ResultValue(thr, &top);
}

void TJSThread_RequestBreak(TJSThread* thr)
{
    TJS_ASSERT(!Waiting(thr));
    thr->fFrame.fFrameFlag |= TOVA_JSFRAME_FLAG_WOULDBLOCK;
}

void TJSThread_RequestIOSleep(TJSThread* thr)
{
    TJS_ASSERT(!Waiting(thr));
    thr->fFrame.fFrameFlag |= TOVA_JSFRAME_FLAG_IOSLEEP;
}

void TJSThread_SetFrameUserData(TJSThread* thr, int32_t i, uintptr_t word)
{
    TJS_ASSERT(i >= 0 && i < JS_FRAME_USERDATA_NUM);
    TJS_ASSERT(thr->fFrame.fFCType == JS_F_CALL || thr->fFrame.fFCType == JS_F_CONSTRUCT);
    thr->fFrame.fUser[i] = word;
}

uintptr_t TJSThread_FrameUserData(const TJSThread* thr, int32_t i)
{
    TJS_ASSERT(i >= 0 && i < JS_FRAME_USERDATA_NUM);
    return thr->fFrame.fUser[i];
}

int32_t TJSThread_ArgCount(const TJSThread* thr) { return thr->fFrame.fArgCount; }

void TJSThread_SetCallState(TJSThread* thr, void* state, TJSCallStateRelease release)
{
    TJSFrame& f = thr->fFrame;
    TJS_ASSERT(f.fFCType == JS_F_CALL || f.fFCType == JS_F_CONSTRUCT);
    if (f.fCallRelease)
        f.fCallRelease(thr, f.fCallState);
    f.fCallState = state;
    f.fCallRelease = release;
}

void* TJSThread_CallState(const TJSThread* thr) { return thr->fFrame.fCallState; }

bool TJSThread_IsResumed(const TJSThread* thr) { return (thr->fFrame.fFrameFlag & kTJSFrame_Resumed) != 0; }

void TJSThread_SetPendingFrameKind(TJSThread* thr, int32_t kind) { thr->fPendingKind = kind; }
