// Tests of the browser main loop: steps on a fake host timer, re-entry, limited processing and the handler registry.
#include <gtest/gtest.h>

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libsk/sk_browser_aux.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// The host's timers: each armed timer keeps its id until it is killed.
struct FakeTimer {
    struct Armed {
        int32_t fId;
        int32_t fDelay;
        TBrowserTimerProc fProc;
        void* fArgument;
    };
    std::vector<Armed> fArmed;
    std::vector<int32_t> fDelays;  // every arming, in order
    int32_t fNextId = 100;
    bool fFail = false;

    static int32_t Set(void* data, int32_t delay, TBrowserTimerProc proc, void* argument)
    {
        auto* self = static_cast<FakeTimer*>(data);
        if (self->fFail)
            return 0;
        self->fArmed.push_back({self->fNextId, delay, proc, argument});
        self->fDelays.push_back(delay);
        return self->fNextId++;
    }
    static int32_t Kill(void* data, int32_t id)
    {
        auto& armed = static_cast<FakeTimer*>(data)->fArmed;
        armed.erase(std::remove_if(armed.begin(), armed.end(), [id](const Armed& a) { return a.fId == id; }),
                    armed.end());
        return 1;
    }
    // The oldest armed timer fires (host timers repeat until killed).
    void Fire()
    {
        ASSERT_FALSE(fArmed.empty());
        const Armed a = fArmed.front();
        a.fProc(a.fArgument);
    }
};

struct Seen {
    std::vector<int32_t> fCodes;
    std::vector<std::string> fBy;
};

class MainLoopTest : public TovaTankTest {
public:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        ASSERT_TRUE(TBrowserTimerImpl_Initialize(&fTimerImpl, FakeTimer::Set, FakeTimer::Kill, &fTimer));
        ASSERT_TRUE(TBrowserMain_Initialize(&fMain, &fBrowser, &fTimerImpl, this));
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&fDefault, &fBrowser, Handle, this));
        (void)TBrowserMain_SetDefaultCommandHandler(&fMain, &fDefault);
        gTest = this;
    }
    void TearDown() override
    {
        TBrowserMain_Finalize(&fMain);
        fBrowser.fWindows = nullptr;  // the test's windows are its own
        TBrowser_StandardFinalize(&fBrowser);
        TovaTankTest::TearDown();
    }
    void Post(int32_t code, int32_t noticeKind = 0)
    {
        TBrowserCommand command{};
        command.fType = code;
        command.fNoticeKind = noticeKind;
        ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &command));
    }
    // Takes the command as answered, without a reply's continuation and
    // wake-up, so the loop's own scheduling shows.
    static int32_t Handle(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer*)
    {
        auto* self = static_cast<MainLoopTest*>(handler->fParam);
        self->fSeen.fCodes.push_back(command->fType);
        self->fSeen.fBy.push_back("default");
        if (self->fDuringHandle)
            self->fDuringHandle(self);
        TBrowserCommand_Tidy(command);
        return self->fResults.empty() ? 0 : self->fResults[self->fSeen.fCodes.size() - 1];
    }
    static int32_t Post500(TBrowserMain*) { return ++gTest->fPostCalls, 500; }
    static int32_t PostIdle(TBrowserMain*) { return ++gTest->fPostCalls, kBrowserMain_IdleDelay; }

    static inline MainLoopTest* gTest = nullptr;
    TBrowser fBrowser{};
    FakeTimer fTimer;
    TBrowserTimerImpl fTimerImpl{};
    TBrowserMain fMain{};
    TBrowserCommandHandler fDefault{};
    Seen fSeen;
    std::vector<int32_t> fResults;  // the default handler's result per command seen
    void (*fDuringHandle)(MainLoopTest*) = nullptr;
    int32_t fPostCalls = 0;
};

TEST_F(MainLoopTest, QueuedCommandsAreDispatchedInOneStepAndProgressRunsOnlyOnAnEmptyQueue)
{
    (void)TBrowserMain_SetPostProgressProc(&fMain, Post500);
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    Post(3);
    Post(11);
    Post(26);
    ASSERT_EQ(fTimer.fArmed.size(), 1u);  // posting woke the loop once
    fTimer.Fire();
    EXPECT_EQ(fSeen.fCodes, (std::vector<int32_t>{3, 11, 26}));
    EXPECT_EQ(fPostCalls, 0);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    ASSERT_EQ(fTimer.fArmed.size(), 1u);
    EXPECT_EQ(fTimer.fArmed[0].fDelay, 0);  // next step at once
    fTimer.Fire();
    EXPECT_EQ(fPostCalls, 1);
    ASSERT_EQ(fTimer.fArmed.size(), 1u);
    EXPECT_EQ(fTimer.fArmed[0].fDelay, 500);
    EXPECT_FALSE(TBrowserMain_IsWakingUp(&fMain));

    // A wake-up replaces the longer timer with a 0 ms one; a second costs nothing.
    ASSERT_TRUE(TBrowserMain_WakeUp(&fMain));
    ASSERT_TRUE(TBrowserMain_WakeUp(&fMain));
    ASSERT_EQ(fTimer.fArmed.size(), 1u);
    EXPECT_EQ(fTimer.fArmed[0].fDelay, 0);
    EXPECT_EQ(fTimer.fDelays.size(), 4u);
}

TEST_F(MainLoopTest, HandlerResultsEndThePassOrPutTheLoopToSleep)
{
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    fResults = {0, -2, 0, -3, 0};
    for (int32_t code : {1, 2, 3, 4, 5})
        Post(code);
    fTimer.Fire();
    EXPECT_EQ(fSeen.fCodes, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(fTimer.fArmed.size(), 1u);
    EXPECT_EQ(fTimer.fArmed[0].fDelay, 0);
    fTimer.Fire();
    EXPECT_EQ(fSeen.fCodes, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(fTimer.fArmed.empty());  // asleep with a command still queued
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);
}

TEST_F(MainLoopTest, ANestedStepIsRefusedButTheSafeProgressGoesOnInsideTheModalLoop)
{
    TBrowserWindow window{};
    window.fBrowser = &fBrowser;
    window.fRootPane.fWindow = &window;
    fBrowser.fWindows = &window;
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    // The handler opens a "modal dialog" and timers fire inside it: first
    // without switching to limited processing, then in limited processing
    // with a command queued.
    fDuringHandle = [](MainLoopTest* t) {
        t->fDuringHandle = nullptr;
        TBrowserWindow* w = t->fBrowser.fWindows;
        ASSERT_EQ(TBrowserPane_LoadBlank(&w->fRootPane, tova_handle_nil, 0), 1);
        ASSERT_TRUE(TBrowserMain_WakeUp(&t->fMain));
        TovaClearDebugText();
        const int32_t steps = t->fBrowser.fStepCount;
        t->fTimer.Fire();
        EXPECT_NE(TovaDebugText().find("Reenter to Progress"), std::string::npos);
        EXPECT_EQ(t->fBrowser.fStepCount, steps + 1);  // the safe progress ran inside the loop
        // No page changes under the handler: the window's load waits for the normal step.
        EXPECT_NE(TBrowserPane_NextContent(&w->fRootPane), nullptr);
        EXPECT_TRUE(t->fTimer.fArmed.empty());  // no page to step: the idle delay arms nothing

        TBrowserMain_SwitchToLimitedProcess(&t->fMain);
        const size_t seen = t->fSeen.fCodes.size();
        t->Post(7);
        TovaClearDebugText();
        t->fTimer.Fire();
        EXPECT_EQ(TovaDebugText(), "");
        EXPECT_EQ(t->fSeen.fCodes.size(), seen);  // 7 waits
        TBrowserMain_SwitchToNormalProcess(&t->fMain);
        ASSERT_TRUE(TBrowserMain_WakeUp(&t->fMain));
    };
    Post(3);
    fTimer.Fire();  // no check fails when the step ends with the modal loop's timer armed
    ASSERT_GE(fSeen.fCodes.size(), 2u);
    EXPECT_EQ(fSeen.fCodes.front(), 3);
    EXPECT_EQ(fSeen.fCodes.back(), 7);
    for (int32_t i = 0; i < 20 && !fTimer.fArmed.empty() && TBrowserPane_NextContent(&window.fRootPane); ++i)
        fTimer.Fire();
    EXPECT_EQ(TBrowserPane_NextContent(&window.fRootPane), nullptr) << "the normal steps take the load up";
    TBrowserPane_Tidy(&window.fRootPane);
}

TEST_F(MainLoopTest, AWakeUpDuringAStepWinsOverTheStepsDelay)
{
    (void)TBrowserMain_SetPostProgressProc(&fMain, [](TBrowserMain* main) {
        (void)TBrowserMain_WakeUp(main);
        return 500;
    });
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    fTimer.Fire();
    ASSERT_EQ(fTimer.fArmed.size(), 1u);
    EXPECT_EQ(fTimer.fArmed[0].fDelay, 0);
}

TEST_F(MainLoopTest, APreProgressAnswerReplacesTheProgress)
{
    (void)TBrowserMain_SetPostProgressProc(&fMain, Post500);
    (void)TBrowserMain_SetPreProgressProc(&fMain, [](TBrowserMain*) { return kBrowserMain_IdleDelay; });
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    fTimer.Fire();
    EXPECT_EQ(fPostCalls, 0);
    EXPECT_TRUE(fTimer.fArmed.empty());
}

TEST_F(MainLoopTest, AMemoryCrisisWaitsUntilNoWindowLoads)
{
    static uint32_t recovered;
    recovered = 0;
    (void)TBrowserMain_SetRecoverMemoryProc(&fMain, [](TBrowserMain*, uint32_t crisis) { recovered |= crisis; });
    TBrowserWindow window{};
    window.fBrowser = &fBrowser;
    window.fRootPane.fWindow = &window;
    fBrowser.fWindows = &window;
    ASSERT_EQ(TBrowserPane_LoadBlank(&window.fRootPane, tova_handle_nil, 0), 1);
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    Post(32, 1);
    fTimer.Fire();  // the notice is dispatched
    EXPECT_EQ(TBrowserMain_IsMemoryCrisis(&fMain), kBrowserMain_Crisis1);
    fTimer.Fire();  // the window is still loading: its pane switches to the page
    EXPECT_EQ(recovered, 0u);
    EXPECT_GT(TBrowser_NumOfProgressingWindows(&fBrowser), 0);
    // The page ends in a later step; the recovery follows once no window loads.
    for (int32_t step = 0; step < 3 && recovered == 0; ++step)
        fTimer.Fire();
    EXPECT_EQ(TBrowser_NumOfProgressingWindows(&fBrowser), 0);
    EXPECT_EQ(recovered, kBrowserMain_Crisis1);
    EXPECT_EQ(TBrowserMain_IsMemoryCrisis(&fMain), 0u);
    TBrowserPane_Tidy(&window.fRootPane);
}

TEST_F(MainLoopTest, AStoppedLoopIgnoresWakeUpsAndATimerThatCannotBeArmedFailsTheStart)
{
    EXPECT_TRUE(TBrowserMain_IsStopped(&fMain));
    EXPECT_TRUE(TBrowserMain_WakeUp(&fMain));
    EXPECT_TRUE(fTimer.fArmed.empty());
    fTimer.fFail = true;
    EXPECT_FALSE(TBrowserMain_Run(&fMain));
    fTimer.fFail = false;
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    TBrowserMain_Stop(&fMain);
    EXPECT_TRUE(fTimer.fArmed.empty());
    Post(3);
    EXPECT_TRUE(fTimer.fArmed.empty());

    // A command handler that stops the loop ends it with the step.
    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    fDuringHandle = [](MainLoopTest* self) { TBrowserMain_Stop(&self->fMain); };
    fTimer.Fire();
    EXPECT_EQ(fSeen.fCodes, (std::vector<int32_t>{3}));
    EXPECT_TRUE(fTimer.fArmed.empty());
    EXPECT_TRUE(TBrowserMain_WakeUp(&fMain));
    EXPECT_TRUE(fTimer.fArmed.empty());
}

// ---- The handler registry -----------------------------------------------------------------------

struct Named {
    TBrowserCommandHandler fHandler;
    const char* fName;
    Seen* fSeen;
};

int32_t NamedHandle(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer*)
{
    auto* named = static_cast<Named*>(handler->fParam);
    named->fSeen->fCodes.push_back(command->fType);
    named->fSeen->fBy.push_back(named->fName);
    TBrowserCommand_Tidy(command);
    return 0;
}

tova_bool CodeIs(const TBrowserCommand* command, uintptr_t code)
{
    return command->fType == static_cast<int32_t>(code) ? tova_true : tova_false;
}

tova_bool CodeBelow(const TBrowserCommand* command, uintptr_t limit)
{
    return command->fType < static_cast<int32_t>(limit) ? tova_true : tova_false;
}

TEST_F(MainLoopTest, HandlersAreAskedNewestFirstAndTheDefaultLast)
{
    // a takes every code below 10 and is the oldest; codes 3 and 5 have
    // newer handlers of their own, 12 has none.
    Named a{{}, "a", &fSeen}, b{{}, "b", &fSeen}, c{{}, "c", &fSeen};
    for (Named* named : {&a, &b, &c})
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&named->fHandler, &fBrowser, NamedHandle, named));
    const TBrowserCommandMatcher belowTen{6, 10, reinterpret_cast<uintptr_t>(CodeBelow), 0};
    const TBrowserCommandMatcher codeThree{6, 3, reinterpret_cast<uintptr_t>(CodeIs), 0};
    const TBrowserCommandMatcher codeFive{6, 5, reinterpret_cast<uintptr_t>(CodeIs), 0};
    TBrowserCommandHandler* previous = &fDefault;
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &a.fHandler, &belowTen, &previous));
    EXPECT_EQ(previous, nullptr);
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &c.fHandler, &codeThree, nullptr));
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &b.fHandler, &codeFive, nullptr));
    // An equal matcher replaces the handler in one item, which moves to the front.
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &b.fHandler, &codeThree, &previous));
    EXPECT_EQ(previous, &c.fHandler);

    // A handler without a procedure (here taking b's place for code 5) leaves
    // the command to the next one that matches.
    TBrowserCommandHandler broken{&fBrowser, nullptr, nullptr};
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &broken, &codeFive, nullptr));

    ASSERT_TRUE(TBrowserMain_Run(&fMain));
    for (const int32_t code : {3, 5, 9, 12})
        Post(code);
    {
        TovaExpectAsserts asserts;
        fTimer.Fire();
        EXPECT_TRUE(asserts.Saw("self->fHandleCommand != tova_nil"));
    }
    EXPECT_EQ(fSeen.fCodes, (std::vector<int32_t>{3, 5, 9, 12}));
    EXPECT_EQ(fSeen.fBy, (std::vector<std::string>{"b", "a", "a", "default"}));

    TBrowserCommandHandler* found = nullptr;
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandlerByParam(&fMain, &codeThree, &found));
    EXPECT_EQ(found, &b.fHandler);
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandler(&fMain, &b.fHandler));
    EXPECT_FALSE(TBrowserMain_RemoveCommandHandlerByParam(&fMain, &codeThree, &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandler(&fMain, &a.fHandler));
    // Removing the default clears its slot; a command then goes unanswered and is dropped.
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandler(&fMain, &fDefault));
    EXPECT_EQ(TBrowserMain_SetDefaultCommandHandler(&fMain, nullptr), nullptr);
    Post(9);
    TovaExpectAsserts asserts;
    fTimer.Fire();
    EXPECT_TRUE(asserts.Saw("TBrowserCommand_IsTidied(arg.fCommand)"));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
}

TEST_F(MainLoopTest, RegistrationNeedsAHandlerAndAMatcherOfAKind)
{
    const TBrowserCommandMatcher none{0, 0, 0, 0};
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TBrowserMain_AddCommandHandler(&fMain, &fDefault, &none, nullptr));
    EXPECT_FALSE(TBrowserMain_AddCommandHandler(&fMain, nullptr, nullptr, nullptr));
    EXPECT_FALSE(TBrowserMain_RemoveCommandHandler(&fMain, nullptr));
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

}  // namespace

// A handler may take registrations out while it is asked, its own or the
// one that would be asked next; the command goes on to the handlers left.
struct Remover {
    TBrowserCommandHandler fHandler;
    TBrowserMain* fMain;
    TBrowserCommandHandler* fRemove;
    Seen* fSeen;
};

int32_t RemoveAndPassOn(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer*)
{
    auto* self = static_cast<Remover*>(handler->fParam);
    self->fSeen->fCodes.push_back(command->fType);
    self->fSeen->fBy.push_back("remover");
    (void)TBrowserMain_RemoveCommandHandler(self->fMain, self->fRemove);
    return 0;
}

TEST_F(MainLoopTest, AHandlerThatTakesOutTheNextOneInLineLeavesTheCommandToTheRest)
{
    const TBrowserCommandMatcher codeThree{6, 3, reinterpret_cast<uintptr_t>(CodeIs), 0};
    const TBrowserCommandMatcher belowTen{6, 10, reinterpret_cast<uintptr_t>(CodeBelow), 0};
    const TBrowserCommandMatcher belowNine{6, 9, reinterpret_cast<uintptr_t>(CodeBelow), 0};
    struct Case {
        const char* fName;
        bool fRemoveSelf;
    };
    for (const Case& c : {Case{"the next one", false}, Case{"itself", true}}) {
        SCOPED_TRACE(c.fName);
        fSeen = {};
        Named victim{{}, "victim", &fSeen}, older{{}, "older", &fSeen};
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&victim.fHandler, &fBrowser, NamedHandle, &victim));
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&older.fHandler, &fBrowser, NamedHandle, &older));
        Remover remover{{}, &fMain, nullptr, &fSeen};
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&remover.fHandler, &fBrowser, RemoveAndPassOn, &remover));
        remover.fRemove = c.fRemoveSelf ? &remover.fHandler : &victim.fHandler;
        ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &older.fHandler, &belowNine, nullptr));
        ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &victim.fHandler, &belowTen, nullptr));
        ASSERT_TRUE(TBrowserMain_AddCommandHandler(&fMain, &remover.fHandler, &codeThree, nullptr));

        ASSERT_TRUE(TBrowserMain_Run(&fMain));
        Post(3);
        fTimer.Fire();
        const char* second = c.fRemoveSelf ? "victim" : "older";
        EXPECT_EQ(fSeen.fBy, (std::vector<std::string>{"remover", second}));
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
        for (TBrowserCommandHandler* h : {&remover.fHandler, &victim.fHandler, &older.fHandler})
            (void)TBrowserMain_RemoveCommandHandler(&fMain, h);
        TBrowserMain_Stop(&fMain);
    }
}
