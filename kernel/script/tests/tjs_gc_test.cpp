// The collector: what survives a temporary and a permanent collection, the
// roots (locks, permanent objects that refer to younger ones, registers and
// results of states, context slots), the keep-alive and mark-children hooks of
// a class, and finalisers that dispose of other dead objects.
#include <algorithm>
#include <string>
#include <vector>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_engine_internal.h"
#include "script/tjs_gc.h"
#include "script/tjs_list.h"

namespace {

class GCTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_NE(Engine(), nullptr);
    }

    // A plain object of the generation whose maker's lock is given up.
    TJSObject Unlocked(uint16_t gen)
    {
        const TJSObject obj = TJSObject_NewPlain(&fThread, gen);
        EXPECT_NE(obj, 0u);
        TJSObject_AddGCLock(Engine(), obj, -1);
        return obj;
    }

    void Link(TJSObject from, const char* name, TJSObject to)
    {
        TJSValue v;
        TJSValue_SetObject(&v, Engine(), to);
        EXPECT_TRUE(TJSObject_SetPropertyCS(&fThread, from, name, &v));
    }

    bool Alive(TJSObject obj) const
    {
        for (TJSObject o : Live())
            if (o == obj)
                return true;
        return false;
    }

    // Every live object of the instance's list.
    std::vector<TJSObject> Live() const
    {
        std::vector<TJSObject> all;
        for (TJSObject o = fThread.fClass->fFirstObject; o;) {
            all.push_back(o);
            const TJSObject next = static_cast<TJSObjectRecord*>(TJSCore_BlockLock(o))->fNextObject;
            TJSCore_BlockUnlock(o);
            o = next;
        }
        return all;
    }
};

TEST_F(GCTest, TemporaryCollectionKeepsWhatLocksAndOlderObjectsReach)
{
    const TJSObject global = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);  // keeps its lock
    const TJSObject kept = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject kept_child = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject garbage = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject garbage_child = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject old_garbage = Unlocked(TOVA_JSGC_GEN_PERMANENT);
    Link(global, "x", kept);
    Link(kept, "y", kept_child);
    Link(garbage, "z", garbage_child);
    EXPECT_EQ(TJSObject_YoungestReferenced(Engine(), global), TOVA_JSGC_GEN_TEMPORARY);

    const int32_t before = TJSClass_ObjectCount(Engine());
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_TRUE(Alive(global));
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(Alive(kept_child));
    EXPECT_FALSE(Alive(garbage));
    EXPECT_FALSE(Alive(garbage_child));
    EXPECT_TRUE(Alive(old_garbage));  // permanent objects go only with a permanent collection
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), before - 2);
    EXPECT_EQ(Engine()->fSurvivors, before - 2);
    EXPECT_EQ(TJSGC_MarkStackLength(Engine()), 0);

    // A deleted property no longer keeps its value.
    Name y("y");
    EXPECT_TRUE(TJSObjObj_Delete(&fThread, kept, y));
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_PERMANENT);
    EXPECT_FALSE(Alive(kept_child));
    EXPECT_FALSE(Alive(old_garbage));
    EXPECT_TRUE(Alive(kept));
    TJSObject_AddGCLock(Engine(), global, -1);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
}

TEST_F(GCTest, PrototypeScopeParentAndObjectValueAreFollowed)
{
    const TJSObject root = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);  // locked
    const TJSObject proto = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject in_scope = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject parent = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject boxed = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject unflagged = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject holder = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    TJSObject_SetPrototype(Engine(), root, proto);
    TJSScope scope = TJSScope_New(in_scope, 0);
    ASSERT_NE(scope, 0u);
    TJSObject_SetScope(Engine(), proto, scope);
    TJSObject_SetParent(Engine(), in_scope, parent);
    TJSValue v;
    TJSValue_SetObject(&v, Engine(), boxed);
    TJSObject_SetValue(Engine(), parent, &v);
    TJSObject_SetObjectFlags(Engine(), parent, kTJSObject_ValueIsObject);
    // Without the flag an object value is not the collector's to follow.
    TJSValue_SetObject(&v, Engine(), unflagged);
    TJSObject_SetValue(Engine(), holder, &v);
    Link(boxed, "h", holder);

    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    for (TJSObject o : {root, proto, in_scope, parent, boxed, holder})
        EXPECT_TRUE(Alive(o)) << o;
    EXPECT_FALSE(Alive(unflagged));
    TJSValue_SetUndefined(&v);
    TJSObject_SetValue(Engine(), holder, &v);
    TJSObject_AddGCLock(Engine(), root, -1);
}

// A value only in a register of a state or in its completion value keeps its object;
// once the state is gone the next collection frees it.
TEST_F(GCTest, RegistersAndCompletionValuesOfStatesAreRoots)
{
    TJSListContainer* values = TJSListContainer_New();
    ASSERT_NE(values, nullptr);
    fThread.fValues = values;
    Engine()->fThreadFirst = &fThread;
    const TJSObject in_register = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject in_result = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    TJSCompoArray window;
    TJSCompoArray_Init(&window, values);
    TJSValue v;
    TJSValue_SetInt(&v, 1);
    for (int i = 0; i < 300; ++i)  // past the first page of the container
        ASSERT_GE(TJSCompoArray_Push(&window, &v), 0);
    TJSValue_SetObject(&v, Engine(), in_register);
    ASSERT_GE(TJSCompoArray_Push(&window, &v), 0);
    TJSValue_SetObject(&v, Engine(), in_result);
    fThread.fCValue = v;

    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_TRUE(Alive(in_register));
    EXPECT_TRUE(Alive(in_result));

    Engine()->fThreadFirst = nullptr;
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_FALSE(Alive(in_register));
    EXPECT_FALSE(Alive(in_result));
    TJSValue_SetUndefined(&fThread.fCValue);
    fThread.fValues = nullptr;
    TJSListContainer_Delete(values);
}

// ---- Class hooks --------------------------------------------------------------------------
std::vector<TJSObject> gKeep;
bool KeepListed(TJSClass*, TJSObject obj)
{
    for (TJSObject o : gKeep)
        if (o == obj)
            return true;
    return false;
}

// Holds the object in user word 0, which only the class knows of.
void MarkUserWord(TJSClass* cls, TJSObject obj) { TJSObject_Mark(cls, TJSObject(TJSObject_UserWord(cls, obj, 0))); }

std::vector<TJSObject> gFinalized;
TJSObject gDisposeOnFinalize = 0;
void RecordFinalize(TJSClass* cls, TJSObject obj)
{
    gFinalized.push_back(obj);
    if (gDisposeOnFinalize && gDisposeOnFinalize != obj) {
        const TJSObject other = gDisposeOnFinalize;
        gDisposeOnFinalize = 0;
        TJSObject_Dispose(cls, other);
    }
}

TJSClassOps HookedClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fKeepAlive = KeepListed;
    ops.fMarkChildren = MarkUserWord;
    ops.fFinalize = RecordFinalize;
    return ops;
}
const TJSClassOps kHooked = HookedClass();

TEST_F(GCTest, KeepAliveAndMarkChildrenKeepWhatOnlyTheClassKnows)
{
    const TJSObject kept = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject child = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject grandchild = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject second = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject dropped = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    for (TJSObject o : {kept, child, second, dropped})
        TJSObject_SetClass(Engine(), o, &kHooked);
    TJSObject_SetUserWord(Engine(), kept, 0, child);
    Link(child, "g", grandchild);
    // A kept object's child that is itself asked to stay: found in a later round.
    TJSObject_SetUserWord(Engine(), child, 0, second);
    gKeep = {kept};
    gFinalized.clear();
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    for (TJSObject o : {kept, child, grandchild, second})
        EXPECT_TRUE(Alive(o)) << o;
    EXPECT_FALSE(Alive(dropped));
    EXPECT_EQ(gFinalized, std::vector<TJSObject>{dropped});

    gKeep.clear();
    gFinalized.clear();
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(gFinalized.size(), 3u);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
}

// Every dead object is finalised before any record is freed, so a finaliser
// may dispose of another dead object; that one is finalised once.
TEST_F(GCTest, FinaliserMayDisposeOfAnotherDeadObject)
{
    const TJSObject a = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject b = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    for (TJSObject o : {a, b})
        TJSObject_SetClass(Engine(), o, &kHooked);
    gKeep.clear();
    gFinalized.clear();
    // The list runs newest first, so b is finalised first and disposes of a.
    gDisposeOnFinalize = a;
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(gFinalized, (std::vector<TJSObject>{b, a}));
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
}

// A finaliser that disposes of a live object leaves it a plain object that
// the sweep does not free.
TEST_F(GCTest, FinaliserMayDisposeOfALiveObject)
{
    const TJSObject dead = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject live = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    for (TJSObject o : {dead, live})
        TJSObject_SetClass(Engine(), o, &kHooked);
    gKeep.clear();
    gFinalized.clear();
    gDisposeOnFinalize = live;
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(gFinalized, (std::vector<TJSObject>{dead, live}));
    EXPECT_FALSE(Alive(dead));
    EXPECT_TRUE(Alive(live));
    EXPECT_EQ(TJSObject_Class(Engine(), live), &kTJSPlainObjectClass);
    TJSObject_AddGCLock(Engine(), live, -1);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(gFinalized.size(), 2u);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
}

// Disposing of a live object finalises it once and leaves a plain object
// without properties, which the collector frees when nothing reaches it.
TEST_F(GCTest, DisposedLiveObjectBecomesAnEmptyPlainObject)
{
    const TJSObject proto = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject obj = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    TJSObject_SetClass(Engine(), obj, &kHooked);
    TJSObject_SetPrototype(Engine(), obj, proto);
    Link(obj, "p", proto);
    gFinalized.clear();
    TJSObject_Dispose(Engine(), obj);
    EXPECT_EQ(gFinalized, std::vector<TJSObject>{obj});
    EXPECT_EQ(TJSObject_Class(Engine(), obj), &kTJSPlainObjectClass);
    EXPECT_EQ(TJSObject_Prototype(Engine(), obj), 0u);
    Name p("p");
    EXPECT_FALSE(TJSObjObj_Has(&fThread, obj, p));
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_TRUE(Alive(obj));
    EXPECT_FALSE(Alive(proto));
    TJSObject_AddGCLock(Engine(), obj, -1);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(gFinalized.size(), 1u);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
}

// A mark outside a collection changes nothing.
TEST_F(GCTest, MarkOutsideACollectionIsIgnored)
{
    const TJSObject obj = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    TJSObject_Mark(Engine(), obj);
    EXPECT_EQ(TJSObject_IsMarked(Engine(), obj), 0);
    EXPECT_EQ(TJSGC_MarkStackLength(Engine()), 0);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_FALSE(Alive(obj));
}

// A collection that cannot grow its mark stack still keeps everything reachable.
TEST_F(GCTest, RefusedMarkStackNeverFreesAReachableObject)
{
    const TJSObject root = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    TJSObject at = root;
    std::vector<TJSObject> chain;
    for (int i = 0; i < 5; ++i) {
        const TJSObject next = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
        Link(at, "n", next);
        chain.push_back(next);
        at = next;
    }
    int injected = 0;
    for (int n = 1;; ++n) {
        Unlocked(TOVA_JSGC_GEN_TEMPORARY);  // garbage for this round
        TovaFailAllocationAt(n);
        TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        EXPECT_TRUE(Alive(root));
        for (TJSObject o : chain)
            EXPECT_TRUE(Alive(o)) << "allocation " << n;
        if (!delivered)
            break;
        ++injected;
        // A failed stack page or stack record: the next collection starts afresh.
        EXPECT_EQ(TJSGC_MarkStackLength(Engine()), 0);
        if (Engine()->fMarkStack) {
            TJSCore_ArrayDelete(Engine()->fMarkStack);
            Engine()->fMarkStack = nullptr;
        }
    }
    EXPECT_GE(injected, 1);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 6);
    TJSObject_AddGCLock(Engine(), root, -1);
}

// Engine code may hold the memory mutex over a run of locks; a collection
// started inside such a run (as a new object's can be) gives the hold up for
// the class hooks, which are binding code, and takes it again after.
std::vector<bool> gHookSawMutexFree;
bool KeepNoneNoting(TJSClass*, TJSObject)
{
    gHookSawMutexFree.push_back(TovaMemoryMutexIsFree());
    return false;
}
void FinalizeNoting(TJSClass*, TJSObject) { gHookSawMutexFree.push_back(TovaMemoryMutexIsFree()); }
TJSClassOps NotingClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fKeepAlive = KeepNoneNoting;
    ops.fFinalize = FinalizeNoting;
    return ops;
}
const TJSClassOps kNoting = NotingClass();

TEST_F(GCTest, ClassHooksRunOutsideAHoldOfTheMemoryMutex)
{
    const TJSObject dead = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    TJSObject_SetClass(Engine(), dead, &kNoting);
    gHookSawMutexFree.clear();
    {
        TJSCoreHeld outer;
        TJSCoreHeld inner;
        EXPECT_FALSE(TovaMemoryMutexIsFree());
        TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
        EXPECT_FALSE(TovaMemoryMutexIsFree());
    }
    EXPECT_TRUE(TovaMemoryMutexIsFree());
    EXPECT_EQ(gHookSawMutexFree, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Alive(dead));
}

// Objects made past twice the survivors plus 256 start a temporary collection.
TEST_F(GCTest, ManyNewObjectsStartACollection)
{
    EXPECT_EQ(Engine()->fSurvivors, 256);
    const TJSObject kept = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    for (int i = 0; i < 767; ++i)
        Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 768);
    Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 769);
    Unlocked(TOVA_JSGC_GEN_TEMPORARY);  // 769 > 768: the collection keeps only the locked one
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 2);
    EXPECT_EQ(Engine()->fSurvivors, 1);
    EXPECT_TRUE(Alive(kept));
    TJSObject_AddGCLock(Engine(), kept, -1);
}

// With 100 survivors, an object made while 457 are live starts a collection
// first (457 > 2 x 100 + 256); one made while 456 are live does not.
TEST_F(GCTest, CollectionStartsPastTwiceTheSurvivorsAndAQuarterThousand)
{
    std::vector<TJSObject> kept;
    while (TJSClass_ObjectCount(Engine()) < 100)
        kept.push_back(TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY));
    TJSGC_CollectTemporary(Engine());
    ASSERT_EQ(Engine()->fSurvivors, 100);
    while (TJSClass_ObjectCount(Engine()) < 456)
        Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 457);
    EXPECT_EQ(Engine()->fSurvivors, 100);
    Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 101);
    EXPECT_EQ(Engine()->fSurvivors, 100);
    for (TJSObject o : kept)
        TJSObject_AddGCLock(Engine(), o, -1);
}

std::vector<std::pair<TJSObject, std::string>> gTraced;
void RecordTrace(TJSClass*, TJSObject obj, const char* text) { gTraced.emplace_back(obj, text); }

// The trace hook hears of every step the collector takes on an object.
TEST_F(GCTest, TraceHookHearsEachStep)
{
    using Steps = std::vector<std::pair<TJSObject, std::string>>;
    gTraced.clear();
    Engine()->fGCTrace = RecordTrace;
    const TJSObject kept = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    TJSObject_AddGCLock(Engine(), kept, 1);
    TJSObject_AddGCLock(Engine(), kept, -1);
    EXPECT_EQ(gTraced, (Steps{{kept, "new"}, {kept, "gc lock"}, {kept, "gc unlock"}}));
    const TJSObject dead = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject old = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    TJSObject_AddGCLock(Engine(), old, -1);
    gTraced.clear();
    Link(old, "k", kept);  // a permanent object that now refers to a temporary one
    EXPECT_EQ(gTraced, (Steps{{old, "write barrier parent"}, {kept, "write barrier child"}}));
    gTraced.clear();
    Link(old, "again", kept);  // the holder's scan generation is already the child's
    EXPECT_EQ(gTraced, Steps{});
    TJSGC_CollectTemporary(Engine());
    auto has = [](TJSObject obj, const char* text) {
        return std::find(gTraced.begin(), gTraced.end(), std::pair<TJSObject, std::string>(obj, text)) != gTraced.end();
    };
    EXPECT_TRUE(has(kept, "gc set gray"));
    EXPECT_TRUE(has(kept, "gc mark black"));
    EXPECT_TRUE(has(dead, "gc set white"));
    EXPECT_TRUE(has(dead, "finalize"));
    EXPECT_FALSE(has(kept, "finalize"));
    Engine()->fGCTrace = nullptr;
    TJSObject_AddGCLock(Engine(), kept, -1);
    EXPECT_FALSE(Alive(dead));
}

// A class's scan procedure asks to mark what it holds; the hook hears of
// each ask, also of one for an object the collector marked already.
TEST_F(GCTest, TraceHookHearsEachMarkAScanProcedureAsksFor)
{
    const TJSObject holder = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject child = Unlocked(TOVA_JSGC_GEN_TEMPORARY);
    TJSObject_SetClass(Engine(), holder, &kHooked);
    TJSObject_SetUserWord(Engine(), holder, 0, child);
    Link(holder, "c", child);  // marked through the property first
    gTraced.clear();
    Engine()->fGCTrace = RecordTrace;
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    Engine()->fGCTrace = nullptr;
    std::vector<std::string> steps;
    for (const auto& [obj, text] : gTraced)
        if (obj == child)
            steps.push_back(text);
    EXPECT_EQ(steps, (std::vector<std::string>{"gc set white", "gc set gray", "gc set gray", "gc mark black"}));
    TJSObject_AddGCLock(Engine(), holder, -1);
}

}  // namespace
