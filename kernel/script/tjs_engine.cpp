#include <cstdlib>
#include <cstring>

#include "script/tjs_engine_internal.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_number.h"
#include "script/tjs_string.h"
#include "script/tjs_util.h"

void TJSThread_SetMemoryError(TJSThread* thr)
{
    if (thr)
        thr->fFlags |= kTJSThread_MemoryError;
}

bool TJSThread_CollectForRetry(TJSThread* thr)
{
    TJSClass* cls = thr ? thr->fClass : nullptr;
    if (!cls || !cls->fCollect || cls->fCollecting)
        return false;
    cls->fCollect(cls);
    return true;
}

void TJSThread_ThrowInternalError(TJSThread* thr, int32_t type) { TJSThread_RaiseErrorMessage(thr, type, nullptr, 0); }

void TJSThread_RaiseErrorMessage(TJSThread* thr, int32_t type, const char* format, uintptr_t argument)
{
    if (thr->fFlags & (kTJSThread_ErrorPending | kTJSThread_MemoryError))
        return;
    TJSString message = 0;
    if (format) {
        const int32_t n = JSUtil_FormatMessage(nullptr, 0, format, argument);
        message = TJSString_New(nullptr, n);
        if (!message) {
            TJSThread_SetMemoryError(thr);
            return;
        }
        JSUtil_FormatMessage(const_cast<char*>(TJSList_Lock(message)), n + 1, format, argument);
        TJSString_Unlock(message);
    }
    thr->fFlags |= kTJSThread_ErrorPending;
    thr->fErrorType = type;
    thr->fErrorMessage = message;
    thr->fErrorLine = 0;
}

void TJSThread_SetErrorLine(TJSThread* thr, int32_t line)
{
    if (thr->fFlags & kTJSThread_ErrorPending)
        thr->fErrorLine = line;
}

void TJSThread_ClearError(TJSThread* thr)
{
    if (thr->fErrorMessage)
        TJSString_Release(thr->fErrorMessage, -1);
    if (thr->fErrorObject)
        TJSObject_AddGCLock(thr->fClass, thr->fErrorObject, -1);
    thr->fErrorObject = 0;
    thr->fErrorMessage = 0;
    thr->fErrorType = 0;
    thr->fErrorLine = 0;
    thr->fFlags &= ~(kTJSThread_ErrorPending | kTJSThread_MemoryError);
}

void TJSThread_ClearResults(TJSThread* thr)
{
    TJSValue_Release(&thr->fCValue);
    TJSThread_ClearError(thr);
}

namespace {

bool InProgress(const TJSThread* thr) { return TJSThread_IsActive(thr); }

}  // namespace

TJSClass* TJSClass_New()
{
    auto* cls = static_cast<TJSClass*>(TJSCore_MemoryNew(int32_t(sizeof(TJSClass)), kTJSCategory_JS));
    if (!cls)
        return nullptr;
    const int32_t bytes = kTJSIndexBuckets * int32_t(sizeof(TJSBlock));
    cls->fIndex = TJSCore_VBlockNew(bytes, kTJSCategory_JS);
    if (!cls->fIndex) {
        TJSCore_MemoryFree(cls);
        return nullptr;
    }
    memset(TJSCore_VBlockLock(cls->fIndex), 0, size_t(bytes));
    TJSCore_VBlockUnlock(cls->fIndex);
    // The first collection waits for 768 objects; the threshold then follows the survivors.
    cls->fSurvivors = 256;
    for (TJSCharMemo& memo : cls->fCharMemos)
        memo.fCount = -1;
    cls->fCollect = TJSGC_CollectTemporary;
    cls->fInProgress = InProgress;
    cls->fProgress = TJSThread_RunSlice;
    return cls;
}

void TJSClass_Delete(TJSClass* cls)
{
    if (!cls)
        return;
    TJSClass_ReleaseAll(cls);
    for (TJSMissEntry& miss : cls->fMiss)
        TJSCore_FixedRelease(miss.fName);
    for (TJSNameHashEntry& entry : cls->fNameHashes)
        if (!entry.fLent)
            TJSCore_FixedRelease(entry.fName);
    for (TJSFixed name : cls->fKnownNames)
        TJSCore_FixedRelease(name);
    if (cls->fIndexNames) {
        for (uint32_t i = 0; i < kTJSIndexNames; ++i)
            TJSCore_FixedRelease(cls->fIndexNames[i]);
        TJSCore_MemoryFree(cls->fIndexNames);
    }
    for (TJSFixed* page : cls->fNotedIndexNames) {
        if (!page)
            continue;
        for (uint32_t i = 0; i < kTJSIndexNames; ++i)
            TJSCore_FixedRelease(page[i]);
        TJSCore_MemoryFree(page);
    }
    if (cls->fMarkStack)
        TJSCore_ArrayDelete(cls->fMarkStack);
    TJSCore_RegExpStoreDelete(cls->fRegExps);
    TJSCore_VBlockFree(cls->fIndex);
    std::free(cls->fKeys);
    TJSCore_MemoryFree(cls);
}

TJSFixed TJSClass_KnownName(TJSClass* cls, TJSKnownName which)
{
    static const char* const kTexts[kTJSName_Count] = {"length", "arguments", "prototype", "callee",
                                                               "index",  "input",     "lastIndex"};
    TJSFixed& name = cls->fKnownNames[which];
    if (!name)
        name = TJSCore_FixedNew(kTexts[which], int32_t(strlen(kTexts[which])), kTJSCategory_JS);
    return name;
}

namespace {

// A page of kTJSIndexNames index names, and after them their hash codes.
TJSFixed* NewIndexPage()
{
    return static_cast<TJSFixed*>(
        TJSCore_MemoryNew(int32_t(kTJSIndexNames * (sizeof(TJSFixed) + sizeof(uint32_t))), kTJSCategory_JS));
}

uint32_t* IndexHashes(TJSFixed* page) { return reinterpret_cast<uint32_t*>(page + kTJSIndexNames); }

// The name of slot i of a page, made on first use, its hash lent to the
// name-hash cache: the next look-up of an element asks the core nothing.
TJSFixed NotedIndexName(TJSClass* cls, TJSFixed* page, uint32_t i, uint32_t index)
{
    TJSFixed& name = page[i];
    if (!name) {
        char text[kJSUtil_IntegerTextMax];
        name = TJSCore_FixedNew(text, JSUtil_IntegerText(index, text), kTJSCategory_JS);
        if (!name)
            return 0;
        IndexHashes(page)[i] = TJSCore_FixedHash(name);
    }
    TJSNameHashEntry& entry = TJSClass_NameHashEntry(cls, name);
    if (entry.fName != name) {
        if (!entry.fLent)
            TJSCore_FixedRelease(entry.fName);
        entry = TJSNameHashEntry{name, IndexHashes(page)[i], true};
    }
    return name;
}

// Before the note lets a name go: no entry may go on lending it.
void TakeBackLent(TJSClass* cls, TJSFixed name)
{
    TJSNameHashEntry& entry = TJSClass_NameHashEntry(cls, name);
    if (entry.fLent && entry.fName == name)
        entry = TJSNameHashEntry{};
}

}  // namespace

TJSFixed TJSClass_IndexName(TJSClass* cls, uint32_t index)
{
    if (index >= kTJSIndexNames)
        return 0;
    if (!cls->fIndexNames) {
        cls->fIndexNames = NewIndexPage();
        if (!cls->fIndexNames)
            return 0;
    }
    return NotedIndexName(cls, cls->fIndexNames, index, index);
}

TJSFixed TJSClass_CountedIndexName(TJSClass* cls, int64_t index)
{
    if (index >= int64_t(kTJSIndexNames) && index < int64_t(kTJSNotedIndexNames)) {
        TJSFixed*& page = cls->fNotedIndexNames[index / kTJSIndexNames - 1];
        if (!page)
            page = NewIndexPage();
        if (page) {
            const TJSFixed name = NotedIndexName(cls, page, uint32_t(index % kTJSIndexNames), uint32_t(index));
            return name ? TJSCore_FixedRetain(name) : 0;
        }
    }
    char text[kJSUtil_IntegerTextMax];
    return TJSCore_FixedNew(text, JSUtil_IntegerText(index, text), kTJSCategory_JS);
}

namespace {

// Gives back the names of a page that only the page holds, and the page when
// that leaves it empty.
void DropIdleNames(TJSClass* cls, TJSFixed*& page)
{
    if (!page)
        return;
    bool empty = true;
    for (uint32_t i = 0; i < kTJSIndexNames; ++i) {
        TJSFixed& name = page[i];
        if (name && TJSCore_FixedRefCount(name) == 1) {
            TakeBackLent(cls, name);
            TJSCore_FixedRelease(name);
            name = 0;
        }
        empty = empty && !name;
    }
    if (empty) {
        TJSCore_MemoryFree(page);
        page = nullptr;
    }
}

}  // namespace

void TJSClass_DropIdleIndexNames(TJSClass* cls)
{
    for (TJSFixed*& page : cls->fNotedIndexNames)
        DropIdleNames(cls, page);
}

void TJSClass_DropHeldIndexNames(TJSClass* cls) { DropIdleNames(cls, cls->fIndexNames); }

TJSIndexName::TJSIndexName(TJSClass* cls, int64_t index) : fName(0), fCounted(false)
{
    if (index >= 0 && index < int64_t(kTJSIndexNames)) {
        fName = TJSClass_IndexName(cls, uint32_t(index));
        return;
    }
    fName = TJSClass_CountedIndexName(cls, index);
    fCounted = true;
}

TJSIndexName::~TJSIndexName()
{
    if (fCounted)
        TJSCore_FixedRelease(fName);
}

void TJSClass_ReleaseAll(TJSClass* cls)
{
    for (TJSContext* ctx = cls->fContextFirst; ctx; ctx = ctx->fNext)
        ctx->fGlobal = 0;
    while (cls->fThreadFirst)
        TJSThread_Finalize(cls->fThreadFirst);
    cls->fResumeThread = nullptr;
    TJSGC_FreeAll(cls);
    while (TJSContext* ctx = cls->fContextFirst) {
        cls->fContextFirst = ctx->fNext;
        TJSCore_MemoryFree(ctx);
    }
    cls->fUsedContext = 0;
}

TJSClass* TJSClass_Reset(TJSClass* cls)
{
    TJS_ASSERT(cls->fUsedContext == 0 && cls->fThreadFirst == nullptr);
    TJSGC_FreeAll(cls);
    return cls;
}

void TJSClass_Release(TJSClass* cls)
{
    if (!cls)
        return;
    if (cls->fUsedContext <= 0)
        TJSClass_Delete(cls);
    else
        cls->fFlags |= kTJSClass_Released;
}

int32_t TJSClass_Run(TJSClass* cls, int32_t budget, int32_t slice)
{
    if (!cls->fInProgress || !cls->fProgress)
        return kTJSClass_NothingToRun;
    const auto runnable = [cls](const TJSThread* thr) {
        return cls->fInProgress(thr) && !TJSThread_HasMemoryError(thr);
    };
    if (slice < 0) {
        int32_t count = 0;
        for (const TJSThread* thr = cls->fThreadFirst; thr; thr = thr->fNext)
            count += runnable(thr) ? 1 : 0;
        if (count == 0)
            return kTJSClass_NothingToRun;
        slice = budget / count > 1 ? budget / count : 1;
    }
    TJSThread* const resume = cls->fResumeThread;
    cls->fResumeThread = nullptr;
    TJSThread* thr = resume ? resume : cls->fThreadFirst;
    const uint32_t start = TJSCore_Ticks();
    bool more = false;
    while (thr) {
        if (runnable(thr) && cls->fProgress(thr, slice) == -2)
            more = true;
        TJSThread* next = thr->fNext;
        if (!next && resume)
            next = cls->fThreadFirst;
        if (TJSCore_Ticks() - start > uint32_t(budget)) {
            cls->fResumeThread = next;
            break;
        }
        if (next == resume)
            break;
        thr = next;
    }
    return more ? 0 : kTJSClass_NothingToRun;
}

int32_t TJSClass_ObjectCount(const TJSClass* cls) { return cls->fObjectCount; }

// ---- Contexts ----------------------------------------------------------------------------
TJSContext* TJSContext_New(TJSClass* cls, int32_t charset)
{
    auto* ctx = static_cast<TJSContext*>(TJSCore_MemoryNew(int32_t(sizeof(TJSContext)), kTJSCategory_JS));
    if (!ctx)
        return nullptr;
    ctx->fClass = cls;
    TJSContext_SetCharset(ctx, charset);
    ctx->fOptions = (cls->fFlags & kTJSClass_ExtendedContexts) ? uint32_t(kTJSOption_Extended) : 0u;
    ctx->fNext = cls->fContextFirst;
    cls->fContextFirst = ctx;
    ++cls->fUsedContext;
    return ctx;
}

void TJSContext_SetCharset(TJSContext* ctx, int32_t charset) { ctx->fCharSet = charset; }

namespace {

// Detaches the global object and takes the context out of the instance's list.
void Unlink(TJSContext* ctx)
{
    TJSClass* cls = ctx->fClass;
    TJSContext_SetGlobal(ctx, 0);
    for (TJSContext** at = &cls->fContextFirst; *at; at = &(*at)->fNext) {
        if (*at == ctx) {
            *at = ctx->fNext;
            break;
        }
    }
    --cls->fUsedContext;
    TJSCore_MemoryFree(ctx);
}

}  // namespace

int32_t TJSContext_Delete(TJSContext* ctx)
{
    TJSClass* cls = ctx->fClass;
    for (const TJSThread* thr = cls->fThreadFirst; thr; thr = thr->fNext)
        TJS_ASSERT(thr->fContext != ctx);
    if (ctx->fGlobal)
        cls->fFlags |= kTJSClass_FullCollectionWanted;
    Unlink(ctx);
    return cls->fUsedContext;
}

void TJSContext_Release(TJSContext* ctx)
{
    if (!ctx)
        return;
    TJSClass* cls = ctx->fClass;
    for (TJSThread* thr = cls->fThreadFirst; thr;) {
        TJSThread* next = thr->fNext;
        if (thr->fContext == ctx)
            TJSThread_Finalize(thr);
        thr = next;
    }
    Unlink(ctx);
    if (cls->fContextFirst)
        TJSGC_Collect(cls, TOVA_JSGC_GEN_PERMANENT);
    else if (cls->fFlags & kTJSClass_Released)
        TJSClass_Delete(cls);
    else
        TJSClass_ReleaseAll(cls);
}

void TJSContext_SetGlobal(TJSContext* ctx, TJSObject global)
{
    if (ctx->fGlobal == global)
        return;
    if (ctx->fGlobal)
        TJSObject_AddGCLock(ctx->fClass, ctx->fGlobal, -1);
    ctx->fGlobal = global;
    if (global)
        TJSObject_AddGCLock(ctx->fClass, global, 1);
}

namespace {

TJSObject* PrototypeSlot(TJSContext* ctx, int32_t i)
{
    switch (i) {
    case JS_CONTEXT_OBJECT_PROTOTYPE: return &ctx->fObjectPrototype;
    case JS_CONTEXT_FUNCTION_PROTOTYPE: return &ctx->fFunctionPrototype;
    case JS_CONTEXT_ARRAY_PROTOTYPE: return &ctx->fArrayPrototype;
    case JS_CONTEXT_STRING_PROTOTYPE: return &ctx->fStringPrototype;
    case JS_CONTEXT_BOOLEAN_PROTOTYPE: return &ctx->fBooleanPrototype;
    case JS_CONTEXT_NUMBER_PROTOTYPE: return &ctx->fNumberPrototype;
    case JS_CONTEXT_DATE_PROTOTYPE: return &ctx->fDatePrototype;
    case JS_CONTEXT_REGEXP_PROTOTYPE: return &ctx->fRegExpPrototype;
    default: return nullptr;
    }
}

}  // namespace

void TJSContext_SetPrototype(TJSContext* ctx, int32_t i, TJSObject proto)
{
    if (TJSObject* slot = PrototypeSlot(ctx, i))
        *slot = proto;
}

TJSObject TJSContext_StandardPrototype(const TJSContext* ctx, int32_t i)
{
    const TJSObject* slot = PrototypeSlot(const_cast<TJSContext*>(ctx), i);
    return slot ? *slot : 0;
}

void TJSContext_SetHostObject(TJSContext* ctx, TJSObject obj) { ctx->fHostObject = obj; }

TJSDateFormatter TJSContext_DateFormatter(const TJSContext* ctx) { return ctx->fDateFormatter; }

void TJSContext_SetDateFormatter(TJSContext* ctx, TJSDateFormatter formatter, uintptr_t host_data)
{
    ctx->fDateFormatter = formatter;
    ctx->fHostData = host_data;
}

TJSObject TJSContext_PrototypeOf(TJSThread* thr, const char* name, int32_t n, int32_t i)
{
    TJSContext* ctx = thr->fContext;
    if (const TJSObject kept = TJSContext_StandardPrototype(ctx, i))
        return kept;
    if (!ctx->fGlobal)
        return 0;
    const TJSFixed key = TJSCore_FixedNew(name, n, kTJSCategory_JS);
    if (!key) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSValue constructor;
    TJSObject_GetProperty(thr, ctx->fGlobal, key, &constructor);
    TJSCore_FixedRelease(key);
    TJSObject proto = 0;
    if (constructor.fKind == JS_PRM_OBJECT) {
        TJSValue member;
        TJSObject_GetCS(thr, TJSObject(constructor.fWord1), "prototype", &member);
        if (member.fKind == JS_PRM_OBJECT)
            proto = TJSObject(member.fWord1);
        TJSValue_Release(&member);
    }
    TJSValue_Release(&constructor);
    if (proto)
        TJSContext_SetPrototype(ctx, i, proto);
    return proto;
}

int32_t TJSClass_KeptTextLength(const TJSClass* engine, const char* text, int32_t n)
{
    if (!engine || !(engine->fFlags & kTJSClass_TextEndsAtNul) || !text || n <= 0)
        return n;
    const void* nul = memchr(text, 0, size_t(n));
    return nul ? int32_t(static_cast<const char*>(nul) - text) : n;
}

const char* TJSClass_Message(const TJSClass* engine, int32_t id)
{
    return engine && (engine->fFlags & kTJSClass_OlderTexts) ? TJSCore_OlderMessage(id) : TJSCore_Message(id);
}
