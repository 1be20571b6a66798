// Page script engines: the browser's engine record is made and finalized,
// a page's engine is bound to its pane, runs script texts and timers in
// progress steps, and goes with everything it made.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom1_neighbours.h"
#include "tova/libwww/dom/tova_dom_engine.h"

namespace tova2 {
namespace {

// Filled by Trace, which has no cookie to write through; SetUp empties it, so a test starts with
// no lines from an earlier one.
std::vector<std::string> gTrace;
void Trace(const char* text)
{
    // Line breaks reach the callback as texts of their own. Dropping them leaves one element per
    // printed line, which is what lets a test check gTrace[0] and gTrace[1] by position.
    if (std::strcmp(text, "\r\n") != 0)
        gTrace.emplace_back(text);
}

// Turns the completion value of a run into text. It reads from the state, so it has to be called
// before the flush that ends that state.
std::string Outcome(TJSThread* state)
{
    TJSValue v;
    TJSThread_CompletionValue(state, &v);
    const TJSString s = TJSValue_ToString(&v);
    if (!s)
        return "memory error";
    // The characters are copied by length while the string is locked; after the unlock and release
    // the copy no longer depends on it.
    std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return text;
}

// Links one pane, one browser and one window, with the clock at 0, for each test. A test makes its
// own engine and page on top and takes them down itself, page first, because TearDown finalizes
// only the browser and the window.
class DomEngineTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TFixedString_ResetTable());
        TovaTestClock::Set(0);
        gTrace.clear();
        // The links form a ring: pane to browser, browser to window, window back to the pane as
        // its root. The frozen flag is set on the pane, the timer flag and the dialog commands on
        // the window.
        fPane.fURL = "http://a.example/p.html";
        fPane.fBrowser = &fBrowser;
        fBrowser.fWindow = &fWindow;
        fWindow.fRootPane = &fPane;
    }
    void TearDown() override
    {
        TDOMPaneBrowser_Finalize(&fBrowser);
        TDOMBrowserWindow_Finalize(&fWindow);
        Tova2MemoryTest::TearDown();
    }

    // Runs the text to its end in progress steps.
    std::string Eval(TDOMPageScriptEngine* page, const char* text)
    {
        TJSThread* state = TDOMBind_PageEngineEval(page, text, int32_t(std::strlen(text)), 0);
        if (!state)
            return "no state";
        // The bound of 20 steps ends the loop for a script that waits, for example on an
        // unanswered dialog. Passing tova_true runs scripts alone, so a due timer does not fire
        // inside Eval.
        for (int32_t i = 0; i < 20 && TJSThread_IsActive(state); ++i)
            TDOMBind_PageEngineProgress(page, tova_true);
        // The result is taken before the flush, since the state is gone afterwards. A run still
        // waiting is flushed too, which ends it unfinished.
        const std::string out = TJSThread_IsActive(state) ? "waiting" : Outcome(state);
        TDOMBind_PageEngineFlush(page, state);
        return out;
    }

    TDOMPane fPane{};
    TDOMPaneBrowser fBrowser{};
    TDOMBrowserWindow fWindow{};
};

TEST_F(DomEngineTest, AnEngineIsMadeBoundToItsPageAndReleasedWithIt)
{
    TDOMNavigatorConfig config = kTDOMBrowserNavigatorConfig;
    config.fText[TOVA_DOM0_CFG_APPVERSION] = "5.1";
    config.fNumber[TOVA_DOM0_CFG_WIDTH] = 240;
    TDOMScriptEngine engine;
    ASSERT_TRUE(TDOMBind_ClassInitialize(&engine, &config, nullptr));
    EXPECT_EQ(engine.fKind, TOVA_PAGESCRIPT_ENGINE_KIND);
    ASSERT_TRUE(TDOMBind_ClassSetFixedText(&engine, "Agent/1"));
    ASSERT_TRUE(TDOMBind_ClassSetText1(&engine, "en"));
    ASSERT_TRUE(TDOMBind_ClassSetText2(&engine, "X"));
    int32_t bindings = 0;
    // Called with 1 when a binding is made and 0 when it goes, so the sum is the number alive. The
    // lambda captures nothing, as a plain function pointer requires, and reaches the counter
    // through the cookie.
    engine.fClass.fBindCount = [](void* cookie, int32_t made) {
        EXPECT_TRUE(made == 0 || made == 1);
        *static_cast<int32_t*>(cookie) += made ? 1 : -1;
    };
    // Has to be in place before the page engine is made, or its binding would go uncounted and the
    // later removal would take the sum to -1.
    engine.fClass.fBindCountCookie = &bindings;
    TDOMPageScriptEngine page;
    ASSERT_TRUE(TDOMBind_PageEngineNew(&page, &engine, &fPane));
    EXPECT_EQ(bindings, 1);
    EXPECT_EQ(fPane.fBind, &page.fDOMBind);
    // The first operand is a string, so each + joins text: "Agent/1", "en", "X", "5.1", "240",
    // "object", then "null" for event, as no event is being handled.
    EXPECT_EQ(Eval(&page, "navigator.userAgent + navigator.language + navigator.platform + navigator.appVersion"
                          " + screen.width + typeof Node + event"),
              "Agent/1enX5.1240objectnull");
    EXPECT_EQ(Eval(&page, "window.kept = 3; kept + 1"), "4");
    // An object the depot held goes back with its lock.
    TJSThread* state = TDOMBind_PageEngineEval(&page, "0", 1, 0);
    ASSERT_NE(state, nullptr);
    // A new object starts with one lock: adding 1 gives 2, the first release brings it back to 1,
    // and the second gives up the last. Adding 0 changes nothing and just reads the count.
    const TJSObject held = TJSObject_New(engine.fEngine, page.fContext, TOVA_JSGC_GEN_PERMANENT);
    ASSERT_NE(held, 0u);
    TJSObject_AddGCLock(engine.fEngine, held, 1);
    TDOMBind_PageEngineRelease(&page, held);
    EXPECT_EQ(TJSObject_AddGCLock(engine.fEngine, held, 0), 1);
    TDOMBind_PageEngineRelease(&page, held);
    // Object 0 is accepted here, as a null state is by the flush below.
    TDOMBind_PageEngineRelease(&page, 0);
    TDOMBind_PageEngineFlush(&page, state);
    TDOMBind_PageEngineFlush(&page, nullptr);
    // The run's state went with the flush: none is left in the instance.
    EXPECT_EQ(engine.fEngine->fThreadFirst, nullptr);
    TDOMBind_PageEngineDelete(&page);
    EXPECT_EQ(bindings, 0);
    EXPECT_EQ(fPane.fBind, nullptr);
    TDOMBind_ClassFinalize(&engine);
}

TEST_F(DomEngineTest, ProgressGivesScriptsAndTimersTheirTime)
{
    TDOMScriptEngine engine;
    ASSERT_TRUE(TDOMBind_ClassInitialize(&engine, nullptr, nullptr));
    TDOMPageScriptEngine page;
    ASSERT_TRUE(TDOMBind_PageEngineNew(&page, &engine, &fPane));
    // The value is the timer's id, 1 for the first. The clock stays at 0 during Eval, so the timer
    // is still pending afterwards.
    EXPECT_EQ(Eval(&page, "var n = 0; setTimeout('n++', 50)"), "1");
    // With timers included, the answer is the time until the next one is due: 50 - 0 = 50.
    // INT32_MAX means there is nothing to wait for.
    EXPECT_EQ(TDOMBind_PageEngineProgress(&page, tova_false), 50);
    EXPECT_EQ(TDOMBind_PageEngineProgress(&page, tova_true), INT32_MAX);  // the scripts alone: nothing waits
    // A frozen pane runs nothing, a window that stops timers runs no timer.
    fPane.fFlags |= TOVA_DOM_PANE_FROZEN;
    EXPECT_EQ(engine.fEngine->fThreadFirst, nullptr);  // the page's set-up left no state behind
    TJSThread* state = TDOMBind_PageEngineEval(&page, "n = 7", 5, 0);
    ASSERT_NE(state, nullptr);
    // Although a script and a timer are both pending, a frozen pane reports no wait and the run
    // stays active and unstarted.
    EXPECT_EQ(TDOMBind_PageEngineProgress(&page, tova_false), INT32_MAX);
    EXPECT_TRUE(TJSThread_IsActive(state));
    fPane.fFlags &= ~TOVA_DOM_PANE_FROZEN;
    fWindow.fFlags = TOVA_DOM_WINDOW_STOPS_TIMERS;
    // At 60 the timer set for 50 is overdue, so only the window's flag can hold it back in the
    // next step, while the script still runs.
    TovaTestClock::Advance(60);
    TDOMBind_PageEngineProgress(&page, tova_false);
    EXPECT_FALSE(TJSThread_IsActive(state));
    TDOMBind_PageEngineFlush(&page, state);
    // The final value of n cannot show when the timer fired, since a run right after n = 7 would
    // also give 8. The remaining timer count proves it was held.
    EXPECT_EQ(engine.fSettings.fTimerCount, 1);
    fWindow.fFlags = 0;
    // Several steps, yet the timeout fires once: n goes from 7 to 8 and no further.
    for (int32_t i = 0; i < 3; ++i)
        TDOMBind_PageEngineProgress(&page, tova_false);
    EXPECT_EQ(Eval(&page, "n"), "8");
    // The page's timers go with it.
    EXPECT_EQ(Eval(&page, "setInterval('n++', 5)"), "2");
    TDOMBind_PageEngineDelete(&page);
    EXPECT_EQ(engine.fSettings.fTimers, nullptr);
    TDOMBind_ClassFinalize(&engine);
}

TEST_F(DomEngineTest, FinalizingDumpsOneLinePerFilledBucketInOrder)
{
    TDOMScriptEngine engine;
    ASSERT_TRUE(TDOMBind_ClassInitialize(&engine, nullptr, nullptr));
    engine.fClass.fTrace = Trace;
    TDOMPageScriptEngine page;
    ASSERT_TRUE(TDOMBind_PageEngineNew(&page, &engine, &fPane));
    // Run for its side effect: touching these objects fills the binding table, so the dump has
    // several buckets to list. The result is ignored.
    Eval(&page, "[navigator, screen, history, location, menubar, toolbar, alert, statusbar].length");
    // Read while the page still exists, to compare with the dump written during its deletion.
    const int32_t entries = page.fDOMBind.fEntries;
    gTrace.clear();
    TDOMBind_PageEngineDelete(&page);
    ASSERT_GE(gTrace.size(), 2u);
    EXPECT_EQ(gTrace[0], "==== DOM binding Finalize ====");
    EXPECT_EQ(gTrace[1], "-- dump DOM binding table -- (total memory usage = 4096 bytes)");
    // Starting at -1 lets bucket 0 pass the first comparison.
    int32_t last = -1, counted = 0, lines = 0;
    for (const std::string& line : gTrace) {
        int32_t bucket = 0, n = 0;
        // Only lines that yield both numbers count; the two headings and other lines are skipped.
        if (std::sscanf(line.c_str(), "---- [%d] %d entries ----", &bucket, &n) != 2)
            continue;
        // Strictly greater, so a bucket listed twice fails as well as one out of order.
        EXPECT_GT(bucket, last);
        EXPECT_GT(n, 0);
        last = bucket;
        counted += n;
        ++lines;
    }
    EXPECT_EQ(counted, entries);
    // With a single line the order check would have compared nothing.
    EXPECT_GT(lines, 1);
    TDOMBind_ClassFinalize(&engine);
}

TEST_F(DomEngineTest, ScriptURLsRunOnlyForTheirOwnOrigin)
{
    // Answer 0 means the script was run, 1 that it was not. An explicit :80 differs from no port,
    // a missing referrer or page address does not stop the run, and the prefix must open the URL
    // in lower case.
    static constexpr struct {
        const char* current;
        const char* url;
        const char* referrer;
        int32_t answer;
    } kCases[] = {
        {"http://a.example/p.html", "javascript:go(1)", "http://a.example/other/q.html", 0},
        {"http://a.example/p.html", "javascript:go(1)", "http://b.example/p.html", 1},
        {"http://a.example:80/p.html", "javascript:go(1)", "http://a.example/p.html", 1},
        {"http://a.example/p.html", "javascript:go(1)", nullptr, 0},
        {nullptr, "javascript:go(1)", "http://b.example/", 0},
        {"http://a.example/p.html", "http://a.example/javascript:x", "http://a.example/", 1},
        {"http://a.example/p.html", "JavaScript:go(1)", "http://a.example/", 1},
    };
    for (const auto& c : kCases) {
        fPane.fURL = c.current;
        std::string ran;
        const int32_t answer = TDOMBind_ScriptURLLoad(
            &fPane, c.url, c.referrer,
            [](void* cookie, TDOMPane*, const char* script, int32_t length) {
                // The callback gets the text after "javascript:" with its length. A case that is
                // not run leaves the fresh string empty.
                static_cast<std::string*>(cookie)->assign(script, size_t(length));
            },
            &ran);
        EXPECT_EQ(answer, c.answer) << c.url << " from " << (c.referrer ? c.referrer : "-");
        EXPECT_EQ(ran, answer ? "" : "go(1)");
    }
}

TEST_F(DomEngineTest, AllocationFailuresLeaveNoEngineBehind)
{
    TDOMScriptEngine engine;
    const int failed = Tova2FailEachAllocation(
        [&] {
            // A failed initialize is not followed by a finalize, so it must have undone its own
            // work. Likewise a failed page engine is not deleted, but the class that was made
            // still is finalized.
            if (!TDOMBind_ClassInitialize(&engine, nullptr, nullptr))
                return false;
            TDOMPageScriptEngine page;
            const bool made = TDOMBind_PageEngineNew(&page, &engine, &fPane);
            if (made)
                TDOMBind_PageEngineDelete(&page);
            TDOMBind_ClassFinalize(&engine);
            return made;
        },
        [] {}, [] {});
    EXPECT_GT(failed, 0);
}

TEST_F(DomEngineTest, EndingARunHandsOverTheTextItsWindowsHold)
{
    // Static because the callback in the table cannot capture; cleared because it outlives the
    // test body.
    static std::vector<std::string> writes;
    writes.clear();
    static constexpr TDOM1PageProcs kPage = [] {
        TDOM1PageProcs page{};
        page.fHasNetDoc = [](TDOMPane*) -> tova_bool { return tova_true; };
        page.fWrite = [](TDOMPane*, const char* text, int32_t length, int32_t, const char*, TJSThread*) {
            writes.emplace_back(text, size_t(length));
            return int32_t(TOVA_E_OK);
        };
        return page;
    }();
    gTova2DOM1Page = &kPage;
    TDOMScriptEngine engine;
    ASSERT_TRUE(TDOMBind_ClassInitialize(&engine, nullptr, nullptr));
    TDOMPageScriptEngine page;
    ASSERT_TRUE(TDOMBind_PageEngineNew(&page, &engine, &fPane));
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(engine.fEngine, TJSContext_GlobalObject(page.fContext));
    ASSERT_NE(window, nullptr);
    // With the run's state and without one (the end of a run that never started).
    for (const char* text : {"late", "later"}) {
        TJSThread* state = std::strcmp(text, "late") == 0 ? TDOMBind_PageEngineEval(&page, "0", 1, 0) : nullptr;
        // The text is put straight into the window record, in place of a script writing it. The
        // flush must pass it to fWrite and set the field to 0.
        window->fPending = TJSString_New(text, int32_t(std::strlen(text)));
        ASSERT_NE(window->fPending, 0u);
        TDOMBind_PageEngineFlush(&page, state);
        EXPECT_EQ(window->fPending, 0u);
        EXPECT_EQ(writes.back(), text);
    }
    EXPECT_EQ(writes.size(), 2u);
    TDOMBind_PageEngineDelete(&page);
    TDOMBind_ClassFinalize(&engine);
    gTova2DOM1Page = nullptr;
}

// A run stopped while its dialog waits, and a timer cleared while its run
// waits, take the dialog with them: the page's next dialog is asked, not
// held behind a state that is gone.
TEST_F(DomEngineTest, ADialogGoesWithTheRunThatEndedWhileItWaited)
{
    static std::vector<std::string> asked;
    asked.clear();
    TDOMBrowserCommands commands{};
    // Only records the message and reports the dialog as taken; the answer comes later through
    // TDOMBind_DialogAnswered, so the run waits in between.
    commands.fDialog = [](void*, TDOMBrowserWindow*, TDOMBind*, int32_t, const char* message, const char*, int32_t,
                          uint32_t) -> tova_bool {
        asked.emplace_back(message);
        return tova_true;
    };
    fWindow.fCommands = &commands;
    TDOMScriptEngine engine;
    ASSERT_TRUE(TDOMBind_ClassInitialize(&engine, nullptr, nullptr));
    TDOMPageScriptEngine page;
    ASSERT_TRUE(TDOMBind_PageEngineNew(&page, &engine, &fPane));
    // The first round ends the run with its dialog unanswered. The second answers it but flushes
    // before any progress step, so the run ends with an answer it never picked up.
    for (const bool answered_first : {false, true}) {
        asked.clear();
        TJSThread* stopped = TDOMBind_PageEngineEval(&page, "alert('one')", 12, 0);
        ASSERT_NE(stopped, nullptr);
        for (int32_t i = 0; i < 3; ++i)
            TDOMBind_PageEngineProgress(&page, tova_true);
        ASSERT_EQ(asked.size(), 1u);
        if (answered_first)
            TDOMBind_DialogAnswered(&page.fDOMBind, 0, nullptr, 0);
        TDOMBind_PageEngineFlush(&page, stopped);
        EXPECT_FALSE(TDOMBind_IsWaitForDialog(&page.fDOMBind));
        TJSThread* next = TDOMBind_PageEngineEval(&page, "confirm('two')", 14, 0);
        ASSERT_NE(next, nullptr);
        for (int32_t i = 0; i < 3; ++i)
            TDOMBind_PageEngineProgress(&page, tova_true);
        ASSERT_EQ(asked.size(), 2u) << answered_first;
        EXPECT_EQ(asked[1], "two");
        // The answer 1 becomes the value of confirm, hence "true" once the run has been stepped to
        // its end.
        TDOMBind_DialogAnswered(&page.fDOMBind, 1, nullptr, 0);
        for (int32_t i = 0; i < 3 && TJSThread_IsActive(next); ++i)
            TDOMBind_PageEngineProgress(&page, tova_true);
        EXPECT_EQ(Outcome(next), "true");
        TDOMBind_PageEngineFlush(&page, next);
    }
    asked.clear();
    EXPECT_EQ(Eval(&page, "var t = setTimeout(\"alert('timer')\", 5)"), "1");
    TovaTestClock::Advance(10);
    // tova_false is needed here, as the dialog comes from a timer and steps for scripts alone
    // would not start it.
    for (int32_t i = 0; i < 3; ++i)
        TDOMBind_PageEngineProgress(&page, tova_false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(TDOMBind_IsWaitForDialog(&page.fDOMBind));
    TDOMBind_RemoveTimers(&engine.fClass, &page.fDOMBind);
    EXPECT_FALSE(TDOMBind_IsWaitForDialog(&page.fDOMBind));
    // "waiting" is the expected result: the alert was asked and nobody answers it, so the 5 is
    // never reached. Held behind the removed timer's dialog, it would not have been asked at all.
    EXPECT_EQ(Eval(&page, "alert('after'); 5"), "waiting");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "after");
    TDOMBind_PageEngineDelete(&page);
    TDOMBind_ClassFinalize(&engine);
    // The command table is local to this test, while TearDown still finalizes the window
    // afterwards.
    fWindow.fCommands = nullptr;
}

}  // namespace
}  // namespace tova2
