// The engine instance's scheduler and its contexts: slices shared out of a
// budget, the resume point, prototype slots, global objects and what a
// context's end releases.
#include <string>
#include <vector>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "tova/libtova/testing/tova_test_clock.h"

namespace {

// A fake interpreter: each state spends its `fSpend` ms of a slice and answers `fAnswer`.
struct FakeState {
    TJSThread fThread{};
    bool fInProgress = true;
    int32_t fSpend = 0;
    int32_t fAnswer = 0;
    std::string fName;
};
std::vector<FakeState*> gStates;
std::vector<std::pair<std::string, int32_t>> gSlices;

FakeState* Fake(const TJSThread* thr)
{
    for (FakeState* s : gStates)
        if (&s->fThread == thr)
            return s;
    return nullptr;
}

bool FakeInProgress(const TJSThread* thr) { return Fake(thr)->fInProgress; }

int32_t FakeProgress(TJSThread* thr, int32_t ms)
{
    FakeState* s = Fake(thr);
    gSlices.emplace_back(s->fName, ms);
    TovaTestClock::Set(uint32_t(s->fSpend));
    TJSCore_Ticks();
    TovaTestClock::Set(0);
    return s->fAnswer;
}

class EngineTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_NE(Engine(), nullptr);
        Engine()->fInProgress = FakeInProgress;
        Engine()->fProgress = FakeProgress;
        TovaTestClock::Set(0);
        gSlices.clear();
        gStates.clear();
    }

    void TearDown() override
    {
        Engine()->fThreadFirst = nullptr;
        gStates.clear();
        ScriptTest::TearDown();
    }

    // States listed newest first, as the instance keeps them.
    void AddStates(std::vector<FakeState>& states)
    {
        for (FakeState& s : states) {
            s.fThread.fClass = Engine();
            gStates.push_back(&s);
        }
        for (size_t i = states.size(); i-- > 0;) {
            states[i].fThread.fNext = Engine()->fThreadFirst;
            Engine()->fThreadFirst = &states[i].fThread;
        }
    }
};

TEST_F(EngineTest, BudgetIsSharedByTheStatesInProgress)
{
    std::vector<FakeState> states(3);
    states[0].fName = "a";
    states[1].fName = "b";
    states[2].fName = "idle";
    states[2].fInProgress = false;
    AddStates(states);
    EXPECT_EQ(TJSClass_Run(Engine(), 100, -1), 2147483647);
    EXPECT_EQ(gSlices, (std::vector<std::pair<std::string, int32_t>>{{"a", 50}, {"b", 50}}));

    // One that ends its slice with more to do makes the scheduler ask again at once.
    states[1].fAnswer = -2;
    gSlices.clear();
    EXPECT_EQ(TJSClass_Run(Engine(), 100, -1), 0);
    EXPECT_EQ(gSlices.size(), 2u);

    // A state with the memory error is left out of both the count and the run.
    TJSThread_SetMemoryError(&states[0].fThread);
    gSlices.clear();
    EXPECT_EQ(TJSClass_Run(Engine(), 100, -1), 0);
    EXPECT_EQ(gSlices, (std::vector<std::pair<std::string, int32_t>>{{"b", 100}}));

    // A given slice is used as it is; nothing in progress: nothing runs.
    gSlices.clear();
    EXPECT_EQ(TJSClass_Run(Engine(), 100, 7), 0);
    EXPECT_EQ(gSlices, (std::vector<std::pair<std::string, int32_t>>{{"b", 7}}));
    states[1].fInProgress = false;
    gSlices.clear();
    EXPECT_EQ(TJSClass_Run(Engine(), 100, -1), 2147483647);
    EXPECT_TRUE(gSlices.empty());
}

TEST_F(EngineTest, SlicesSmallerThanAMillisecondBecomeOne)
{
    std::vector<FakeState> states(3);
    AddStates(states);
    TJSClass_Run(Engine(), 2, -1);
    ASSERT_EQ(gSlices.size(), 3u);
    EXPECT_EQ(gSlices[0].second, 1);
    gSlices.clear();
    TJSClass_Run(Engine(), 6, -1);
    ASSERT_EQ(gSlices.size(), 3u);
    EXPECT_EQ(gSlices[0].second, 2);
}

// A used-up budget stores the next state, where the next run starts, wrapping
// round the list, so no busy state starves the ones behind it.
TEST_F(EngineTest, RunResumesAfterTheStateWhereTheBudgetRanOut)
{
    std::vector<FakeState> states(3);
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        states[size_t(i)].fName = names[i];
        states[size_t(i)].fSpend = 60;
    }
    AddStates(states);
    TJSClass_Run(Engine(), 100, -1);
    EXPECT_EQ(Engine()->fResumeThread, &states[2].fThread);
    TJSClass_Run(Engine(), 100, -1);
    TJSClass_Run(Engine(), 100, -1);
    std::string order;
    for (const auto& slice : gSlices)
        order += slice.first;
    EXPECT_EQ(order, "abcabc");

    // Within the budget a resumed run wraps and stops where it began.
    for (FakeState& s : states)
        s.fSpend = 1;
    gSlices.clear();
    Engine()->fResumeThread = &states[1].fThread;
    TJSClass_Run(Engine(), 100, -1);
    order.clear();
    for (const auto& slice : gSlices)
        order += slice.first;
    EXPECT_EQ(order, "bca");
    EXPECT_EQ(Engine()->fResumeThread, nullptr);
}

// ---- Contexts ----------------------------------------------------------------------------
TEST_F(EngineTest, ContextsTakeTheInstanceOptionAndKeepEightPrototypeSlots)
{
    TJSContext* plain = TJSContext_New(Engine(), 17);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->fOptions, 0u);
    EXPECT_EQ(plain->fCharSet, 17);
    Engine()->fFlags |= kTJSClass_ExtendedContexts;
    TJSContext* extended = TJSContext_New(Engine(), 17);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->fOptions, kTJSOption_Extended);
    EXPECT_EQ(Engine()->fContextFirst, extended);
    EXPECT_EQ(extended->fNext, plain);

    for (int32_t i = 0; i < JS_CONTEXT_PROTOTYPES; ++i)
        TJSContext_SetPrototype(plain, i, TJSObject(100 + i));
    TJSContext_SetPrototype(plain, 8, 999);
    TJSContext_SetPrototype(plain, -1, 999);
    for (int32_t i = 0; i < JS_CONTEXT_PROTOTYPES; ++i)
        EXPECT_EQ(TJSContext_StandardPrototype(plain, i), TJSObject(100 + i));
    EXPECT_EQ(TJSContext_StandardPrototype(plain, -1), 0u);
    EXPECT_EQ(TJSContext_StandardPrototype(plain, 8), 0u);
    EXPECT_EQ(plain->fObjectPrototype, 100u);
    EXPECT_EQ(plain->fFunctionPrototype, 101u);
    EXPECT_EQ(plain->fArrayPrototype, 102u);
    EXPECT_EQ(plain->fStringPrototype, 103u);
    EXPECT_EQ(plain->fBooleanPrototype, 104u);
    EXPECT_EQ(plain->fNumberPrototype, 105u);
    EXPECT_EQ(plain->fDatePrototype, 106u);
    EXPECT_EQ(plain->fRegExpPrototype, 107u);
    for (int32_t i = 0; i < JS_CONTEXT_PROTOTYPES; ++i)
        TJSContext_SetPrototype(plain, i, 0);
    // The instance frees its contexts with itself.
}

// A context's end detaches its global; with other contexts left a permanent
// collection frees what only it reached, with none left everything goes.
TEST_F(EngineTest, DestroyedContextTakesItsGlobalWithIt)
{
    TJSContext* first = TJSContext_New(Engine(), 0);
    TJSContext* second = TJSContext_New(Engine(), 0);
    ASSERT_TRUE(first && second);
    fThread.fContext = first;
    const TJSObject global1 = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    const TJSObject global2 = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    TJSContext_SetGlobal(first, global1);
    TJSContext_SetGlobal(second, global2);
    TJSObject_AddGCLock(Engine(), global1, -1);
    TJSObject_AddGCLock(Engine(), global2, -1);
    EXPECT_EQ(TJSContext_GlobalObject(first), global1);
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), global1, 0), 1);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 2);

    // A state of the context goes with it, the other context's stays.
    TJSThread* other = TJSThread_New(Engine(), second);
    TJSThread* state = TJSThread_New(Engine(), first);
    ASSERT_TRUE(other && state);
    Engine()->fResumeThread = state;
    TJSContext_Release(first);
    EXPECT_EQ(Engine()->fThreadFirst, other);
    EXPECT_EQ(Engine()->fResumeThread, other);
    TJSThread_Finalize(other);
    EXPECT_EQ(Engine()->fThreadFirst, nullptr);
    EXPECT_EQ(Engine()->fResumeThread, nullptr);
    EXPECT_EQ(Engine()->fContextFirst, second);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 1);

    fThread.fContext = second;
    const TJSObject kept = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);  // locked, yet released
    (void)kept;
    TJSContext_Release(second);
    EXPECT_EQ(Engine()->fContextFirst, nullptr);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
    fThread.fContext = &fContext;
}

// A deleted context lets go of its global at once and leaves the permanent
// collection, which frees it, to whoever wants it next; a reset then frees
// everything left.
TEST_F(EngineTest, DeletedContextLeavesItsGlobalToTheNextCollection)
{
    TJSContext* first = TJSContext_New(Engine(), 0);
    TJSContext* second = TJSContext_New(Engine(), 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Engine()->fUsedContext, 2);
    fThread.fContext = first;
    const TJSObject global = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    TJSContext_SetGlobal(first, global);
    TJSObject_AddGCLock(Engine(), global, -1);
    fThread.fContext = &fContext;
    TJSThread* other = TJSThread_New(Engine(), second);  // a state of another context may stay
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TJSContext_Delete(first), 1);
    TJSThread_Finalize(other);
    EXPECT_EQ(Engine()->fContextFirst, second);
    EXPECT_EQ(Engine()->fFlags & kTJSClass_FullCollectionWanted, kTJSClass_FullCollectionWanted);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 1);  // nothing is collected yet
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), global, 0), 0);

    // A temporary collection leaves it (and the wish); a permanent one frees it.
    Engine()->fFlags |= kTJSClass_CollectionWanted;
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 1);
    EXPECT_EQ(Engine()->fFlags & (kTJSClass_CollectionWanted | kTJSClass_FullCollectionWanted),
              kTJSClass_FullCollectionWanted);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
    EXPECT_EQ(Engine()->fFlags & kTJSClass_FullCollectionWanted, 0u);

    // A context without a global wants no collection.
    EXPECT_EQ(TJSContext_Delete(second), 0);
    EXPECT_EQ(Engine()->fFlags & kTJSClass_FullCollectionWanted, 0u);
    EXPECT_EQ(Engine()->fContextFirst, nullptr);
    const TJSObject kept = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    (void)kept;
    EXPECT_EQ(TJSClass_Reset(Engine()), Engine());
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
}

}  // namespace
