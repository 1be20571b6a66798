#include "script/tjs_gc.h"

#include "script/tjs_builtin.h"
#include "script/tjs_engine_internal.h"
#include "script/tjs_func.h"

namespace {

// Mark states of a record during a collection.
enum : uint8_t {
    kUnmarked = 0,
    kPending = 1,    // marked, its references not yet followed
    kScanned = 2,    // marked and followed
    kDead = 3,       // found unreachable, not yet finalised
    kFinalized = 4,  // unreachable and finalised: freed at the end of the sweep
};

using Located = TJSLockedBlock<TJSObjectRecord>;

TJSObject NextOf(TJSObject obj) { return Located(obj)->fNextObject; }

// Calls visit(obj, record) for each object of the list, one lock per object
// (a lock costs as much as the visit). The next link is read before the visit,
// which must not free the object it is given.
template <typename Visit>
void EachObject(TJSClass* cls, Visit visit)
{
    for (TJSObject obj = cls->fFirstObject; obj;) {
        Located o(obj);
        obj = o->fNextObject;
        visit(o.fId, o.fP);
    }
}

// Queues an object already marked pending for following; a refused push
// leaves it pending for the rescan, so a short stack costs time, not correctness.
void Queue(TJSClass* cls, TJSObject obj)
{
    if (TJSCore_ArrayAppend(cls->fMarkStack, &obj) < 0)
        cls->fMarkOverflow = true;
}

void Push(TJSClass* cls, TJSObject obj)
{
    Located(obj)->fMark = kPending;
    TJSClass_GCTrace(cls, obj, "gc set gray");
    Queue(cls, obj);
}


// Marks an unmarked object pending and queues it. The collector's own marks
// are told to the trace hook when they mark; the marks a class's scan
// procedure asks for (TJSObject_Mark) are told every time, marked or not.
void Gray(TJSClass* cls, TJSObject obj, bool always_told)
{
    if (!cls->fCollecting || !obj)
        return;
    if (always_told)
        TJSClass_GCTrace(cls, obj, "gc set gray");
    {
        Located o(obj);
        if (o->fMark != kUnmarked)
            return;
        o->fMark = kPending;
    }
    if (!always_told)
        TJSClass_GCTrace(cls, obj, "gc set gray");
    Queue(cls, obj);
}

void MarkObject(TJSClass* cls, TJSObject obj) { Gray(cls, obj, false); }

void MarkValue(TJSClass* cls, const TJSValue* v)
{
    if (v->fKind == JS_PRM_OBJECT && v->fWord1)
        MarkObject(cls, TJSObject(v->fWord1));
}

// Marks what one object refers to: its live properties, its own value when
// that holds an object, its prototype and parent, its scope chain, and what
// its class keeps. Does nothing to an object that is not pending.
void Follow(TJSClass* cls, TJSObject obj)
{
    TJSBlock p;
    TJSValue own;
    uint32_t flags;
    TJSObject proto, parent;
    TJSScope scope;
    const TJSClassOps* ops;
    {
        Located o(obj);
        if (o->fMark != kPending)
            return;
        o->fMark = kScanned;
        p = o->fFirstProperty;
        own = o->fValue;
        flags = o->fObjectFlags;
        proto = o->fPrototype;
        parent = o->fParent;
        scope = o->fScope;
        ops = o->fClass;
    }
    while (p) {
        TJSValue value;
        uint32_t attrs;
        {
            auto* record = static_cast<TJSPropertyRecord*>(TJSCore_BlockLock(p));
            value = record->fValue;
            attrs = record->fAttributes;
            const TJSBlock next = record->fNext;
            TJSCore_BlockUnlock(p);
            p = next;
        }
        if (!(attrs & JS_ATTR_DELETED))
            MarkValue(cls, &value);
    }
    if (flags & kTJSObject_ValueIsObject)
        MarkValue(cls, &own);
    if (proto)
        MarkObject(cls, proto);
    // The parent link is followed too, so that no survivor keeps the id of a freed record.
    if (parent)
        MarkObject(cls, parent);
    for (TJSScope cell = scope; cell;) {
        TJSObject car;
        TJSScope_Split(cell, &car, &cell);
        if (car)
            MarkObject(cls, car);
    }
    if (ops && ops->fMarkChildren)
        ops->fMarkChildren(cls, obj);
    TJSClass_GCTrace(cls, obj, "gc mark black");
}

void Drain(TJSClass* cls)
{
    for (;;) {
        while (const int32_t n = TJSCore_ArrayLength(cls->fMarkStack)) {
            TJSObject obj = 0;
            TJSCore_ArrayGet(cls->fMarkStack, n - 1, &obj);
            TJSCore_ArrayRemoveLast(cls->fMarkStack);
            Follow(cls, obj);
        }
        if (!cls->fMarkOverflow)
            return;
        // Pending objects whose push was refused: follow them from the list.
        cls->fMarkOverflow = false;
        for (TJSObject obj = cls->fFirstObject; obj; obj = NextOf(obj))
            Follow(cls, obj);
    }
}

// A return's or throw's value that waits while a finally block runs, and the
// value a caught throw gives back, lie in no register: their try frame is the
// only thing that holds them. A for-in walk stands on an object of the
// enumerated one's chain, which the host may have cut on the way: the walk
// holds that object itself.
void MarkFrame(TJSClass* cls, const TJSFrame& f)
{
    if (f.fFCType == JS_F_TRY || f.fFCType == JS_F_CATCH || f.fFCType == JS_F_FINALLY) {
        MarkValue(cls, &f.fTry.fPendingValue);
        MarkValue(cls, &f.fTry.fBefore);
    }
    if (f.fFCType == JS_F_FORIN)
        MarkObject(cls, f.fForIn.fCursor.fObject);
}

void MarkRoots(TJSClass* cls, uint16_t gen)
{
    for (TJSObject obj = cls->fFirstObject; obj;) {
        bool push = false;
        const char* step;
        TJSObject next;
        {
            Located o(obj);
            next = o->fNextObject;
            if (gen < o->fGeneration) {
                // Older than the collection: kept; followed only when it refers to a collected generation.
                if (gen < o->fYoungest)
                    o->fMark = kScanned;
                else
                    push = true;
            } else if (o->fGCLockCount != 0) {
                push = true;
            } else {
                o->fMark = kUnmarked;
            }
            if (push)
                o->fMark = kPending;
            step = push ? "gc set gray" : o->fMark == kScanned ? "gc set black" : "gc set white";
        }
        TJSClass_GCTrace(cls, obj, step);
        if (push)
            Queue(cls, obj);
        obj = next;
    }
    // The prototypes a context keeps for its wrappers and its host object are
    // roots too, so no slot outlives its record.
    for (TJSContext* ctx = cls->fContextFirst; ctx; ctx = ctx->fNext) {
        for (int32_t i = 0; i < JS_CONTEXT_PROTOTYPES; ++i)
            MarkObject(cls, TJSContext_StandardPrototype(ctx, i));
        MarkObject(cls, ctx->fHostObject);
    }
    for (TJSThread* thr = cls->fThreadFirst; thr; thr = thr->fNext) {
        MarkValue(cls, &thr->fCValue);
        if (!thr->fValues)
            continue;
        for (int32_t i = 0; i < thr->fValues->fLength; ++i)
            MarkValue(cls, TJSListContainer_At(thr->fValues, i));
        MarkFrame(cls, thr->fFrame);
        for (int32_t i = 0; thr->fFrames && i < TJSFrameStack_Count(thr->fFrames); ++i)
            MarkFrame(cls, *TJSFrameStack_At(thr->fFrames, i));
    }
}

// Unmarked objects their class keeps alive, and what those keep, until no
// more are found.
void AskKeepAlive(TJSClass* cls)
{
    for (bool found = true; found;) {
        found = false;
        for (TJSObject obj = cls->fFirstObject; obj;) {
            const TJSObject at = obj;
            const TJSClassOps* ops;
            {
                Located o(at);
                obj = o->fNextObject;
                if (o->fMark != kUnmarked)
                    continue;
                ops = o->fClass;
            }
            if (ops && ops->fKeepAlive && ops->fKeepAlive(cls, at)) {
                Push(cls, at);
                found = true;
            }
        }
        Drain(cls);
    }
}

void Finalize(TJSClass* cls, TJSObject obj)
{
    const TJSClassOps* ops;
    {
        Located o(obj);
        o->fMark = kFinalized;
        ops = o->fClass;
    }
    TJSClass_GCTrace(cls, obj, "finalize");
    if (ops && ops->fFinalize)
        ops->fFinalize(cls, obj);
}

// Finalises the dead objects of the list; the next link is read after a
// finaliser ran, as a finaliser may change the list.
void FinalizeDead(TJSClass* cls)
{
    for (TJSObject obj = cls->fFirstObject; obj;) {
        bool dead;
        {
            Located o(obj);
            dead = o->fMark == kDead;
            if (!dead)
                obj = o->fNextObject;
        }
        if (dead) {
            Finalize(cls, obj);
            obj = NextOf(obj);
        }
    }
}

int32_t Sweep(TJSClass* cls)
{
    {
        TJSCoreHeld held;
        EachObject(cls, [](TJSObject, TJSObjectRecord* o) {
            if (o->fMark == kUnmarked)
                o->fMark = kDead;
        });
    }
    FinalizeDead(cls);
    TJSCoreHeld held;
    int32_t freed = 0;
    for (TJSObject obj = cls->fFirstObject; obj;) {
        TJSObject next;
        bool finalized;
        {
            Located o(obj);
            next = o->fNextObject;
            finalized = o->fMark == kFinalized;
        }
        if (finalized) {
            TJSObject_Destroy(cls, obj);
            ++freed;
        }
        obj = next;
    }
    return freed;
}

uint64_t gCollections = 0;

}  // namespace

uint64_t TJSGC_Collections() { return gCollections; }

void TJSGC_Collect(TJSClass* cls, uint16_t gen)
{
    TJS_ASSERT(gen == TOVA_JSGC_GEN_TEMPORARY || gen == TOVA_JSGC_GEN_PERMANENT);
    if (cls->fCollecting)
        return;
    if (!cls->fMarkStack) {
        cls->fMarkStack = TJSCore_ArrayNew(int32_t(sizeof(TJSObject)), kTJSCategory_JS);
        if (!cls->fMarkStack)
            return;  // nothing is freed; the next collection tries again
    }
    TJS_ASSERT(TJSCore_ArrayLength(cls->fMarkStack) == 0);
    // Finalisers and the classes' marking and keep-alive hooks are binding
    // code: only the engine's own walks run under a hold.
    TJSCoreUnheld unheld;
    // A kept activation is garbage a collection would have freed.
    TJSFunction_DropSpareActivations(cls);
    cls->fCollecting = true;
    ++gCollections;
    cls->fMarkOverflow = false;
    // A noted character position would keep its string past its last use.
    TJSBuiltin_ForgetCharOffset(cls);
    {
        TJSCoreHeld held;
        MarkRoots(cls, gen);
    }
    Drain(cls);
    AskKeepAlive(cls);
    Sweep(cls);
    // After the sweep: the names of the elements it freed are idle now, and
    // left for the next collection they would hold the tank meanwhile.
    TJSClass_DropIdleIndexNames(cls);
    {
        TJSCoreHeld held;
        EachObject(cls, [](TJSObject, TJSObjectRecord* o) { o->fMark = kUnmarked; });
    }
    cls->fCollecting = false;
    cls->fSurvivors = cls->fObjectCount;
    cls->fFlags &= ~uint32_t(gen == TOVA_JSGC_GEN_PERMANENT ? kTJSClass_CollectionWanted | kTJSClass_FullCollectionWanted
                                                            : kTJSClass_CollectionWanted);
}

void TJSGC_FreeAll(TJSClass* cls)
{
    TJSBuiltin_ForgetCharOffset(cls);
    TJSFunction_DropSpareActivations(cls);
    cls->fCollecting = true;
    EachObject(cls, [](TJSObject, TJSObjectRecord* o) {
        o->fGCLockCount = 0;
        o->fMark = kDead;
    });
    FinalizeDead(cls);
    // A finaliser gives back the locks its object held on others (a compiled
    // function's literals), which were already cleared above.
    EachObject(cls, [](TJSObject, TJSObjectRecord* o) { o->fGCLockCount = 0; });
    TJSObject_DropIndex(cls);
    while (const TJSObject obj = cls->fFirstObject)
        TJSObject_Destroy(cls, obj);
    TJSObject_EndDropAll(cls);
    // With every object gone the notes alone hold the elements' names; kept
    // for the next page, they would pin the tank wherever they were made
    // (each in its own master-pointer block, at worst).
    TJSClass_DropIdleIndexNames(cls);
    TJSClass_DropHeldIndexNames(cls);
    cls->fCollecting = false;
    cls->fSurvivors = 0;
}

void TJSGC_CollectTemporary(TJSClass* cls) { TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY); }

int32_t TJSGC_MarkStackLength(const TJSClass* cls)
{
    return cls->fMarkStack ? TJSCore_ArrayLength(cls->fMarkStack) : 0;
}

void TJSObject_Mark(TJSClass* cls, TJSObject obj) { Gray(cls, obj, true); }

void TJSObject_Dispose(TJSClass* cls, TJSObject obj)
{
    if (!obj)
        return;
    uint8_t mark;
    {
        Located o(obj);
        mark = o->fMark;
    }
    if (cls->fCollecting && mark == kDead) {
        Finalize(cls, obj);
        return;
    }
    if (cls->fCollecting && mark == kFinalized)
        return;
    TJSObject_Neutralize(cls, obj);
    // A live object may stand in a for-in cursor: its records stay.
    TJSObject_DeleteProperties(cls, obj);
}
