// The browser main loop over a host timer the test fires by hand.
#include "tova/libwww/browser/tova_browser_main.h"

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"

#include <functional>
#include <vector>

using namespace tova2;

namespace {

// One pending timer at a time, as the loop uses the host's; the test fires it.
struct FakeTimers {
    TBrowserTimerImpl fImpl{};
    int32_t fNextId = 1;
    int32_t fPending = 0;
    int32_t fDelay = -1;
    TBrowserTimerProc fProc = nullptr;
    void* fArgument = nullptr;
    int fSets = 0;
    int fLive = 0;  // set and not killed
    bool fRefuse = false;

    static int32_t Set(TBrowserTimerImpl* impl, int32_t delay, TBrowserTimerProc proc, void* argument)
    {
        auto* self = static_cast<FakeTimers*>(impl->fData);
        if (self->fRefuse)
            return 0;
        ++self->fSets;
        ++self->fLive;
        self->fPending = self->fNextId++;
        self->fDelay = delay;
        self->fProc = proc;
        self->fArgument = argument;
        return self->fPending;
    }
    static int32_t Kill(TBrowserTimerImpl* impl, int32_t id)
    {
        auto* self = static_cast<FakeTimers*>(impl->fData);
        if (id == self->fPending) {
            self->fPending = 0;
            --self->fLive;
        }
        return 1;
    }
    FakeTimers() { EXPECT_TRUE(TBrowserTimerImpl_Initialize(&fImpl, Set, Kill, this)); }
    // As the host does: the entry is free before the procedure runs.
    void Fire()
    {
        ASSERT_NE(fPending, 0);
        fPending = 0;
        --fLive;
        fProc(fArgument);
    }
};

class MainLoopTest : public Tova2MemoryTest {
public:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
        ASSERT_TRUE(TBrowserMain_Initialize(&main, &browser, &timers.fImpl, nullptr));
        // One load of the browser's hub is under way: each scheduler step is a round.
        channel.fProgress = Round;
        channel.fClose = [](intptr_t, TContentSpec*) {};
        channel.fAbort = [](intptr_t) {};
        load = ContentSpec_Create(&browser.fContentHub, nullptr);
        ASSERT_NE(load, nullptr);
        load->fChannel = &channel;
        load->fChannelState = reinterpret_cast<intptr_t>(this);
        TContentHub_AddSpec(&browser.fContentHub, load);
    }
    void TearDown() override
    {
        if (load)
            TContentSpec_ChangeRefCount(load, -1, tova_false);
        TBrowserMain_Finalize(&main);
        TBrowser_StandardFinalize(&browser);
        Tova2MemoryTest::TearDown();
    }
    static int32_t Round(intptr_t state, TContentSpec*, int32_t* out_sleep)
    {
        auto* self = reinterpret_cast<MainLoopTest*>(state);
        ++self->rounds;
        *out_sleep = self->onRound ? self->onRound() : 0;
        return 0;  // still loading
    }
    static TBrowserCommand Notice(int32_t reason)
    {
        TBrowserCommand c;
        TBrowserCommand_Clear(&c);
        c.fCode = TOVA_BROWSER_CMD_ERROR_NOTICE;
        c.fErrorNotice.fReason = reason;
        return c;
    }
    void Drain()
    {
        while (TBrowser_CommandNum(&browser) > 0)
            TBrowserCommand_Release(TBrowser_CommandFetch(&browser, 0));
    }

    TBrowser browser{};
    TBrowserMain main{};
    FakeTimers timers;
    TContentChannel channel{};
    TContentSpec* load = nullptr;
    int rounds = 0;
    std::function<int32_t()> onRound;
};

// Without limits a tick runs one round even when the round wants more at
// once; a count limit runs that many; a command posted in a round ends the
// loop at once with the wait 0.
TEST_F(MainLoopTest, RoundsPerTick)
{
    const struct {
        int32_t limit;
        bool post;
        int rounds;
    } cases[] = {{0, false, 1}, {3, false, 3}, {3, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << (c.post ? " posting" : ""));
        TBrowserMain_SetLoopLimitCount(&main, c.limit);
        onRound = [&] {
            if (c.post && TBrowser_CommandNum(&browser) == 0) {
                const TBrowserCommand n = Notice(9);
                EXPECT_TRUE(TBrowser_PostCommand(&browser, &n));
            }
            return 0;
        };
        rounds = 0;
        ASSERT_TRUE(TBrowserMain_Run(&main));
        timers.Fire();
        EXPECT_EQ(rounds, c.rounds);
        EXPECT_NE(timers.fPending, 0) << "the next tick follows at once";
        EXPECT_EQ(timers.fDelay, 0);
        TBrowserMain_Stop(&main);
        Drain();
    }
}

// A time limit ends the rounds once more than that many milliseconds passed
// (each round here takes 100 ms of the test's clock).
TEST_F(MainLoopTest, TimeLimit)
{
    TovaTestClock::Set(0);
    onRound = [] {
        TovaTestClock::Advance(100);
        return 0;
    };
    TBrowserMain_SetLoopLimitTime(&main, 200);
    EXPECT_EQ(TBrowserMain_Step(&main), 0);
    EXPECT_EQ(rounds, 3) << "200 ms is not more than 200";
}

// Two wake-ups arm one timer; an idle wait leaves none until the next wake-up.
TEST_F(MainLoopTest, WakeUpsAndIdleWaits)
{
    ASSERT_TRUE(TBrowserMain_Run(&main));
    EXPECT_TRUE(TBrowserMain_WakeUp(&main));
    EXPECT_EQ(timers.fSets, 1);
    EXPECT_EQ(timers.fDelay, 0);
    onRound = [] { return TBROWSER_WAIT_IDLE; };
    timers.Fire();
    EXPECT_EQ(timers.fPending, 0);
    EXPECT_EQ(main.fTimer, 0);
    EXPECT_TRUE(TBrowserMain_WakeUp(&main));
    EXPECT_EQ(timers.fSets, 2);
    EXPECT_EQ(timers.fDelay, 0);
    onRound = [] { return 250; };
    timers.Fire();
    EXPECT_EQ(timers.fDelay, 250) << "a timed wait re-arms with it";
    EXPECT_TRUE(TBrowserMain_WakeUp(&main));
    EXPECT_EQ(timers.fDelay, 0) << "a wake-up replaces a timed wait";
    EXPECT_EQ(timers.fLive, 1);
}

// The end of the loop kills its timer and leaves no handler registered.
TEST_F(MainLoopTest, FinalizeKillsTheTimerAndDropsTheHandlers)
{
    TBrowserCommandHandler handler{};
    ASSERT_TRUE(TBrowserCommandHandler_Initialize(
        &handler, &browser, [](TBrowserCommandHandler*, TBrowserCommand*, TBrowserReply*) { return 0; }, nullptr));
    const TBrowserCommandFilter filter{2, 1, 0};
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&main, &handler, &filter, nullptr));
    ASSERT_TRUE(TBrowserMain_Run(&main));
    TBrowserMain_Finalize(&main);
    EXPECT_EQ(timers.fLive, 0);
    EXPECT_EQ(TTree_FirstChild(&browser.fLocalParams, main.fHolder), tova_pix_nil);
}

// A wake-up from inside a step keeps its zero-delay timer; the step's own
// wait does not replace it.
TEST_F(MainLoopTest, AWakeUpInsideAStepKeepsItsTimer)
{
    ASSERT_TRUE(TBrowserMain_Run(&main));
    onRound = [&] {
        EXPECT_TRUE(TBrowserMain_WakeUp(&main));
        return 500;
    };
    timers.Fire();
    EXPECT_EQ(timers.fDelay, 0);
    EXPECT_TRUE(TBrowserMain_IsWakingUp(&main));
}

TEST_F(MainLoopTest, StoppedOrRefusedWakeUps)
{
    EXPECT_TRUE(TBrowserMain_WakeUp(&main)) << "stopped: nothing to do";
    EXPECT_EQ(timers.fSets, 0);
    timers.fRefuse = true;
    EXPECT_FALSE(TBrowserMain_Run(&main));
    EXPECT_FALSE(TBrowserMain_IsWakingUp(&main));
    timers.fRefuse = false;
    EXPECT_TRUE(TBrowserMain_WakeUp(&main));
    EXPECT_EQ(timers.fSets, 1);
}

TEST_F(MainLoopTest, ReentranceIsRefused)
{
    TovaClearDebugText();
    int32_t inner = 0;
    onRound = [&] {
        inner = TBrowserMain_Step(&main);
        return 7;
    };
    EXPECT_EQ(TBrowserMain_Step(&main), 7);
    EXPECT_EQ(inner, TBROWSER_WAIT_IDLE);
    EXPECT_NE(TovaDebugText().find("Reenter to Progress"), std::string::npos);
    EXPECT_EQ(rounds, 1);

    // A limited step refuses only another limited step.
    TBrowserWindow window{};
    browser.fWindows.fFirst = &window;
    static MainLoopTest* self;
    self = this;
    window.fSafePanesProgress = [](TBrowser*, TBrowserWindow*) {
        const int32_t nested = TBrowserMain_SafeStep(&self->main);
        EXPECT_EQ(nested, TBROWSER_WAIT_IDLE);
        return 40;
    };
    EXPECT_EQ(TBrowserMain_SafeStep(&main), 40);
    EXPECT_NE(TovaDebugText().find("Reenter to SafeProgress"), std::string::npos);
    browser.fWindows.fFirst = nullptr;
    EXPECT_EQ(TBrowserMain_SafeStep(&main), TBROWSER_WAIT_IDLE) << "no window";
}

// Error notices raise the crisis bits; the recovery runs with them once no
// window is loading.
TEST_F(MainLoopTest, MemoryCrisis)
{
    static uint32_t received;
    received = 0;
    TBrowserMain_SetRecoverMemoryProc(&main, [](TBrowserMain*, uint32_t crisis) { received = crisis; });
    TBrowserWindow loading{};
    loading.fProgress[0] = 1;
    browser.fWindows.fFirst = &loading;
    const TBrowserCommand notice = Notice(1);
    ASSERT_TRUE(TBrowser_PostCommand(&browser, &notice));
    {
        TovaExpectAsserts unanswered;  // no handler here
        EXPECT_EQ(TBrowserMain_Step(&main), 0);
    }
    EXPECT_EQ(TBrowserMain_IsMemoryCrisis(&main), TBROWSERMAIN_CRISIS_1);
    EXPECT_EQ(TBrowserMain_Step(&main), 0);
    EXPECT_EQ(received, 0u) << "a window is loading";
    loading.fProgress[0] = 0;
    EXPECT_EQ(TBrowserMain_Step(&main), 0);
    EXPECT_EQ(received, TBROWSERMAIN_CRISIS_1);
    EXPECT_EQ(TBrowserMain_IsMemoryCrisis(&main), 0u);
    browser.fWindows.fFirst = nullptr;
}

struct Recorder {
    TBrowserCommandHandler fHandler{};
    std::vector<int>* fLog = nullptr;
    int fId = 0;
    bool fAnswer = false;
    int32_t fResult = 0;
    static int32_t Handle(TBrowserCommandHandler* h, TBrowserCommand* c, TBrowserReply* r)
    {
        auto* self = static_cast<Recorder*>(h->fParameter);
        self->fLog->push_back(self->fId);
        if (self->fAnswer)
            TBrowser_ReplyToCommand(h->fBrowser, c, r);
        return self->fResult;
    }
    Recorder(TBrowser* b, std::vector<int>* log, int id) : fLog(log), fId(id)
    {
        EXPECT_TRUE(TBrowserCommandHandler_Initialize(&fHandler, b, Handle, this));
    }
};

// Handlers run newest first and the default one last, until one answers; a
// command nobody answered is dropped; -2 ends the dispatch, -3 sleeps.
TEST_F(MainLoopTest, CommandDispatch)
{
    std::vector<int> log;
    Recorder a(&browser, &log, 1), b(&browser, &log, 2), fallback(&browser, &log, 3);
    const TBrowserCommandFilter f1{1, 10, 0}, f2{1, 20, 0};
    TBrowserCommandHandler* previous = &fallback.fHandler;
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&main, &a.fHandler, &f1, &previous));
    EXPECT_EQ(previous, nullptr);
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&main, &b.fHandler, &f2, &previous));
    EXPECT_EQ(TBrowserMain_SetDefaultCommandHandler(&main, &fallback.fHandler), nullptr);
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TBrowserMain_AddCommandHandler(&main, &a.fHandler, nullptr, nullptr));
    }

    // The two filters name panes the notice is not for; the default
    // handler's matches everything.
    static int drops;
    drops = 0;
    TBrowserCommand c = Notice(9);
    c.fDrop = [](TBrowserCommand*) { ++drops; };
    ASSERT_TRUE(TBrowser_PostCommand(&browser, &c));
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowserMain_Step(&main), 0);
        EXPECT_TRUE(asserts.Saw("TBrowserCommand_IsTidied(arg.fCommand)"));
    }
    EXPECT_EQ(log, std::vector<int>{3});
    EXPECT_EQ(drops, 1);

    fallback.fAnswer = true;
    for (const auto& [result, wait, left] :
         {std::tuple{TBROWSERMAIN_HANDLER_STOP, 0, 1}, std::tuple{TBROWSERMAIN_HANDLER_SLEEP, TBROWSER_WAIT_IDLE, 1},
          std::tuple{5, 0, 0}}) {
        SCOPED_TRACE(result);
        fallback.fResult = result;
        Drain();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(TBrowser_PostCommand(&browser, &c));
        EXPECT_EQ(TBrowserMain_Step(&main), wait);
        EXPECT_EQ(TBrowser_CommandNum(&browser), left);
    }
    EXPECT_EQ(drops, 1) << "answered commands are not dropped";

    // An equal filter replaces the handler and reports the old one.
    ASSERT_TRUE(TBrowserMain_AddCommandHandler(&main, &fallback.fHandler, &f1, &previous));
    EXPECT_EQ(previous, &a.fHandler);
    TBrowserCommandHandler* found = nullptr;
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandlerByParam(&main, &f1, &found));
    EXPECT_EQ(found, &fallback.fHandler);
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandler(&main, &fallback.fHandler));
    EXPECT_FALSE(TBrowserMain_RemoveCommandHandlerByParam(&main, &f1, &found));
    EXPECT_EQ(TBrowserMain_SetDefaultCommandHandler(&main, nullptr), nullptr) << "the default went with it";
    EXPECT_TRUE(TBrowserMain_RemoveCommandHandlerByParam(&main, &f2, &found));
    EXPECT_EQ(found, &b.fHandler);
}

// A handler that stops the loop (the host ending the browser) ends the
// dispatch: the next command stays queued and no timer is armed.
TEST_F(MainLoopTest, AStopInsideTheDispatch)
{
    std::vector<int> log;
    Recorder stopper(&browser, &log, 1);
    stopper.fAnswer = true;
    static TBrowserMain* loop;
    loop = &main;
    stopper.fHandler.fHandleCommand = [](TBrowserCommandHandler* h, TBrowserCommand* c, TBrowserReply* r) {
        TBrowser_ReplyToCommand(h->fBrowser, c, r);
        TBrowserMain_Stop(loop);
        return 0;
    };
    TBrowserMain_SetDefaultCommandHandler(&main, &stopper.fHandler);
    const TBrowserCommand c = Notice(9);
    ASSERT_TRUE(TBrowser_PostCommand(&browser, &c));
    ASSERT_TRUE(TBrowser_PostCommand(&browser, &c));
    ASSERT_TRUE(TBrowserMain_Run(&main));
    timers.Fire();
    EXPECT_EQ(TBrowser_CommandNum(&browser), 1);
    EXPECT_EQ(timers.fLive, 0);
    Drain();
}

// With a pre-progress wait no round runs; a post-progress wait is taken
// when smaller.
TEST_F(MainLoopTest, PreAndPostProgress)
{
    TBrowserMain_SetPreProgressProc(&main, [](TBrowserMain*) { return 30; });
    EXPECT_EQ(TBrowserMain_Step(&main), 30);
    EXPECT_EQ(rounds, 0);
    TBrowserMain_SetPreProgressProc(&main, nullptr);
    onRound = [] { return 100; };
    TBrowserMain_SetPostProgressProc(&main, [](TBrowserMain*) { return 60; });
    EXPECT_EQ(TBrowserMain_Step(&main), 60);
    static int allowed;
    allowed = 1;
    onRound = [] { return 0; };
    TBrowserMain_SetPostProgressProc(&main, nullptr);
    TBrowserMain_SetCanLoopProc(&main, [](TBrowserMain*) { return allowed-- > 0 ? 1 : 0; });
    rounds = 0;
    EXPECT_EQ(TBrowserMain_Step(&main), 0);
    EXPECT_EQ(rounds, 2);
}

// While contents load, a positive minimum wait of the preferences holds the
// loop back.
TEST_F(MainLoopTest, MinimumWaitWhileLoading)
{
    load->fChannelWords[TOVA_SPEC_WORD_NETWORK] = 1;  // it waits on the network
    onRound = [] { return 0; };
    EXPECT_EQ(TBrowser_AllProgress(&browser), 0) << "none by default";
    browser.fPref.fValue[TBROWSER_PREF_MIN_LOADING_WAIT] = 20;
    EXPECT_EQ(TBrowser_AllProgress(&browser), 20);
    EXPECT_EQ(browser.fFlags & TBROWSER_FLAG_IN_PROGRESS, 0u);
}

}  // namespace
