// Event-handler attributes, timers and user scripts as page threads: what a
// handler's answer does to its event, a handler that runs on past its slice,
// what a timer's owner hears, and threads that wait for the engine or for
// their turn.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "script/tjs_interp.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"

namespace {

// Drives the page-script functions by hand against one context per test and reads the outcome from
// return codes, thread fields and context fields. A handler goes through Listen and Run; work that
// outlasts a call is a TPageThread on the context's fQueue, which a test steps until done and then
// frees. Bare scripts are compiled, run by slice and disposed of without a thread. Globals a
// script sets outlive it in the context, so later handlers in the same test can check them and
// report through their own answer.
constexpr int32_t kClick = TOVA_PAGEEVENT_TYPEID_CLICK;
constexpr int32_t kMouseOver = TOVA_PAGEEVENT_TYPEID_MOUSEOVER;
constexpr uint32_t kElement = 0x40;

// The context is set up after the base fixture and finalized before it, so it lives wholly inside
// the base fixture's lifetime. Tests that leave listeners behind rely on no further cleanup of
// their own.
class PageHandlerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TPageScriptContext_Initialize(&fContext);
    }
    void TearDown() override
    {
        TPageScriptContext_Finalize(&fContext);
        TovaTankTest::TearDown();
    }
    // The length comes from strlen, so a source ends at its first NUL. The text is not compiled to
    // a usable handler here as a condition of success: a source with a syntax error still gives a
    // listener, and the error shows when it runs.
    TPageScriptListener* Listen(const char* source, int32_t event)
    {
        return TPageDepot_NewScriptListener(&fContext, kElement, event, 0, source, int32_t(strlen(source)),
                                            TOVA_CHARSET_UTF_8);
    }
    // Runs the listener for an event of its type with the type's flags.
    int32_t Run(TPageScriptListener* listener, uint32_t entry = 0)
    {
        // The record is a local and is gone once Run returns. A handler that runs on past its
        // slice finishes later, so nothing it does then may depend on this pointer.
        TPageEventRecord event{};
        // The type comes from the listener itself, so event and listener cannot disagree. That
        // matters because the same answer has opposite effects on a click and on a mouseover.
        event.fEventType = TPageEventType_Of(listener->fEvent);
        event.fFlags = event.fEventType->fFlags;
        // The handler table reads this phase back as eventPhase 2, and the two positions below as
        // clientX 12 and clientY 34.
        event.fPhase = TOVA_PAGEEVENT_AT_TARGET;
        event.fPositions[0] = 12;
        event.fPositions[1] = 34;
        // Gives 1 when the default action is prevented, 0 when it is not, and TOVA_E_WOULDBLOCK
        // when the handler needs more slices. In that last case a nonzero entry is the key by
        // which TPageDepot_FindEventThread finds its thread.
        return TPageDepot_RunScriptListener(&fContext, kElement, listener, &event, entry, 0);
    }
    TPageScriptContext fContext;
};

TEST_F(PageHandlerTest, AHandlersAnswerPreventsTheDefaultActionAsItsEventAsks)
{
    // fPrevented is what Run must return. A click is cancelled by false and a mouseover by true;
    // an answer that is no boolean, such as 0, cancels neither. Assigning returnValue is looser
    // for a click, where 0 counts as false, than for a mouseover, where 1 does not count as true.
    struct Row {
        const char* fName;
        const char* fSource;
        int32_t fEvent;
        int32_t fPrevented;
    } const rows[] = {
        {"false cancels a click", "return false", kClick, 1},
        {"true lets a click act", "return true", kClick, 0},
        {"true cancels a mouseover", "return true", kMouseOver, 1},
        {"false lets a mouseover act", "return false", kMouseOver, 0},
        {"no answer", "var x = 1", kClick, 0},
        {"an answer that is no boolean", "return 0", kClick, 0},
        {"the event is the handler's parameter and the window's",
         "return event.type == 'click' && window.event === event && event.eventPhase == 2 ? false : true", kClick,
         1},
        {"a click's event bubbles, can be cancelled and has its place",
         "return event.bubbles && event.cancelable && event.clientX == 12 && event.clientY == 34 ? false : true",
         kClick, 1},
        {"preventDefault cancels whatever the handler answers", "event.preventDefault(); return true", kClick, 1},
        {"preventDefault cancels a mouseover too", "event.preventDefault(); return false", kMouseOver, 1},
        {"preventDefault of another object is no event's",
         "var o = {}; o.f = event.preventDefault; o.f(); return true", kClick, 0},
        {"returnValue true cancels a mouseover", "event.returnValue = true", kMouseOver, 1},
        {"returnValue 1 is no true for a mouseover", "event.returnValue = 1", kMouseOver, 0},
        {"returnValue false lets a mouseover act", "event.returnValue = false", kMouseOver, 0},
        {"returnValue false cancels a click", "event.returnValue = false", kClick, 1},
        {"returnValue 0 cancels a click", "event.returnValue = 0", kClick, 1},
        {"returnValue true lets a click act", "event.returnValue = true", kClick, 0},
        {"the last returnValue counts", "event.returnValue = false; event.returnValue = true", kClick, 0},
        {"returnValue is kept as a property",
         "event.returnValue = false; return event.returnValue === false ? undefined : true", kClick, 1},
        {"this is the element's node", "return typeof this == 'object' && this !== window ? false : true", kClick,
         1},
        {"a handler that throws answers nothing", "throw 1; return false", kClick, 0},
        {"a handler that does not compile", "return (", kClick, 0},
    };
    // The rows share one context, so globals and the error count carry over from row to row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageScriptListener* listener = Listen(row.fSource, row.fEvent);
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(Run(listener), row.fPrevented);
        // An empty queue shows that the handler ended within its call and left no thread behind.
        EXPECT_EQ(fContext.fQueue, nullptr);
    }
    // The count covers the whole table: one for the row that throws and one for the row that does
    // not compile. Odd answers such as 0 add nothing.
    EXPECT_EQ(fContext.fErrors, 2);
}

TEST_F(PageHandlerTest, AHandlerThatRunsOnAnswersWhenItEnds)
{
    // Every read of the clock takes a millisecond: the slice ends soon.
    TovaTestClock::Set(1);
    // With the clock moving 1 ms per read, a 5 ms slice is used up after a handful of reads, long
    // before the loop reaches 900000.
    fContext.fSliceMs = 5;
    TPageScriptListener* listener =
        Listen("var i = 0; while (i < 900000) i++; done = i; event.preventDefault(); return true", kClick);
    ASSERT_NE(listener, nullptr);
    // The answer is not known yet, so the caller gets TOVA_E_WOULDBLOCK and must look up the
    // thread under the entry number it passed.
    EXPECT_EQ(Run(listener, 0x77), TOVA_E_WOULDBLOCK);
    TPageThread* thread = TPageDepot_FindEventThread(&fContext, 0x77);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread, fContext.fQueue);
    EXPECT_EQ(thread->fType, TOVA_PAGETHREAD_EVENT);
    EXPECT_EQ(thread->fState, TOVA_PAGETHREAD_RUNNING);
    EXPECT_EQ(TPageDepot_FindEventThread(&fContext, 0x78), nullptr);
    // Reads no longer move the clock, so the slice does not run out and a single step can take the
    // loop to its end.
    TovaTestClock::Set(0);
    TPageDepot_StepPageThread(&fContext, thread, nullptr);
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&fContext, thread));
    // The handler returns true, which alone would let a click act, so the 1 can come only from
    // preventDefault. That call sits after the loop and thus ran in the later step, when Run's own
    // event record no longer existed.
    EXPECT_EQ(thread->fPrevent, 1) << "its event object kept what it asked for";
    TPageDepot_FreePageThread(&fContext, thread);
    // The rest of the handler ran, and the window's event is gone with it.
    TJSThread* state = TPageDepot_ScriptCompile(&fContext, "seen = typeof event", 19, TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(state, nullptr);
    (void)TPageDepot_ScriptRunSlice(&fContext, state);
    TPageDepot_ScriptDisposeThread(&fContext, state);
    TPageScriptListener* check =
        Listen("return done == 900000 && seen == 'undefined' ? false : true", kClick);
    // Run returns 1 only if the loop counted to its full 900000 and the window had no event
    // between the two handlers.
    EXPECT_EQ(Run(check), 1);
}

// While a handler waits for its next slice another script of the window
// reads its event but cannot steer it: only the handler call given the
// event stops or prevents it.
TEST_F(PageHandlerTest, OnlyTheHandlerCallGivenTheEventSteersIt)
{
    TovaTestClock::Set(1);
    fContext.fSliceMs = 5;
    // On a click this answer prevents nothing, so a fPrevent of 1 at the end could come only from
    // the other script's interference.
    TPageScriptListener* listener = Listen("var i = 0; while (i < 900000) i++; return true", kClick);
    ASSERT_NE(listener, nullptr);
    ASSERT_EQ(Run(listener, 0x77), TOVA_E_WOULDBLOCK);
    TPageThread* thread = TPageDepot_FindEventThread(&fContext, 0x77);
    ASSERT_NE(thread, nullptr);
    // Stopping the clock here lets both the other script and the rest of the handler finish in one
    // slice.
    TovaTestClock::Set(0);
    // The script tries four ways to steer the event, then records what it reads back. The values
    // it wrote stay visible as properties even though they have no effect on the waiting thread.
    const char* other = "event.preventDefault(); event.stopPropagation(); event.cancelBubble = true;"
                        "event.returnValue = false; seen = event.type + ' ' + event.cancelBubble";
    TJSThread* state = TPageDepot_ScriptCompile(&fContext, other, int32_t(strlen(other)), TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(state, nullptr);
    (void)TPageDepot_ScriptRunSlice(&fContext, state);
    TPageDepot_ScriptDisposeThread(&fContext, state);
    TPageDepot_StepPageThread(&fContext, thread, nullptr);
    ASSERT_TRUE(TPageDepot_IsPageThreadDone(&fContext, thread));
    // Both outcomes are read before the thread is freed, as they are fields of the thread.
    EXPECT_EQ(thread->fPrevent, 0);
    EXPECT_FALSE(thread->fStopped);
    TPageDepot_FreePageThread(&fContext, thread);
    EXPECT_EQ(Run(Listen("return seen == 'click true' ? false : true", kClick)), 1)
        << "the other script read the event and stored what it wrote";
}

// A DOM listener prevents its event's default action only by asking its
// event; what it answers is not heard.
TEST_F(PageHandlerTest, ADOMListenerPreventsOnlyThroughItsEvent)
{
    const struct {
        const char* fSource;
        int32_t fPrevent;
    } rows[] = {{"return false", 0}, {"event.preventDefault()", 1}, {"event.returnValue = false", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSource);
        TPageScriptListener* listener = Listen(row.fSource, kClick);
        ASSERT_NE(listener, nullptr);
        // With this type, "return false" on a click gives 0, whereas the listener as Listen
        // returns it gives 1. The two ways of asking through the event work for both.
        listener->fType = 8;
        EXPECT_EQ(Run(listener), row.fPrevent);
    }
}

TEST_F(PageHandlerTest, ScriptsOffRunNoHandler)
{
    TPageScriptListener* listener = Listen("return false", kClick);
    // Set after the listener exists, so the check is made when the handler is about to run and not
    // just when it is registered.
    fContext.fScriptsOff = tova_true;
    EXPECT_EQ(Run(listener), 0);
    // Neither making the listener nor the refused run started an engine, so a page with scripts
    // off does not pay for one.
    EXPECT_EQ(fContext.fEngine, nullptr);
}

// fHow starts at 99, which is neither of the endings the tests expect (0 and -1), so an owner that
// was not called cannot pass for one that was.
struct Heard {
    int32_t fCalls = 0;
    int32_t fHow = 99;
};

// The state must still exist when the owner hears of the end, whether the script ran out or was
// stopped, so an owner may look at it here.
void TimerDone(TPageScriptContext*, TJSThread* state, void* data, TPageThread*, int32_t how)
{
    auto* heard = static_cast<Heard*>(data);
    ++heard->fCalls;
    heard->fHow = how;
    EXPECT_NE(state, nullptr);
}

TEST_F(PageHandlerTest, ATimersOwnerHearsOnceHowItEnded)
{
    struct Row {
        const char* fName;
        bool fStopped;
        int32_t fHow;
    } const rows[] = {{"ran to its end", false, 0}, {"stopped", true, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TJSThread* state = TPageDepot_ScriptCompile(&fContext, "t = 1", 5, TOVA_CHARSET_UTF_8, 1);
        ASSERT_NE(state, nullptr);
        // The thread holds the address of this local, so the thread has to be freed before the
        // loop body ends.
        Heard heard;
        TPageThread* thread = nullptr;
        ASSERT_EQ(TPageDepot_RunTimerScript(&fContext, state, &heard, TimerDone, nullptr, &thread), TOVA_E_OK);
        ASSERT_NE(thread, nullptr);
        // Finalizing without a step ends the script before it has run, and the owner hears -1; a
        // step lets it finish, and the owner hears 0.
        if (row.fStopped)
            TPageDepot_FinalizePageThread(&fContext, thread);
        else
            TPageDepot_StepPageThread(&fContext, thread, nullptr);
        EXPECT_TRUE(TPageDepot_IsPageThreadDone(&fContext, thread));
        TPageDepot_FreePageThread(&fContext, thread);
        // Checked after the free, so a second call made while freeing an already ended thread
        // would show up as 2.
        EXPECT_EQ(heard.fCalls, 1);
        EXPECT_EQ(heard.fHow, row.fHow);
    }
    TPageThread* thread = nullptr;
    // Without a state there is nothing to run: the call is refused, no thread is handed out and
    // the owner is not called. TimerDone would write through the null data if it were.
    EXPECT_EQ(TPageDepot_RunTimerScript(&fContext, nullptr, nullptr, TimerDone, nullptr, &thread), TOVA_E_INVAL);
    EXPECT_EQ(thread, nullptr);
}

TEST_F(PageHandlerTest, AnUncaughtErrorIsReportedAtTheLineThatRaisedIt)
{
    struct Row {
        const char* fName;
        const char* fSource;
        int32_t fLine;
    } const rows[] = {
        {"a thrown error", "var a = 1;\nfunction f() {\n  throw new Error('x');\n}\nf();", 3},
        {"a thrown value", "var a = 1;\n\nthrow 'x';", 3},
        {"an engine's error", "var a = 1;\nnothing();", 2},
        {"a built-in's error, at the line that called it", "var a = 1;\n\ndecodeURIComponent('%');", 3},
        {"a caught throw leaves the uncaught one's line", "try { throw 1; } catch (e) {}\n\n\nnothing();", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TJSThread* state =
            TPageDepot_ScriptCompile(&fContext, row.fSource, int32_t(strlen(row.fSource)), TOVA_CHARSET_UTF_8, 1);
        ASSERT_NE(state, nullptr);
        // One slice need not be enough, so slices are run until nothing is left; an uncaught error
        // ends the loop as well.
        while (TPageDepot_ScriptIsRunning(&fContext, state))
            (void)TPageDepot_ScriptRunSlice(&fContext, state);
        TPageDepot_ScriptDisposeThread(&fContext, state);
        // The line is kept in the context, so it can still be read once the state is disposed of.
        EXPECT_EQ(fContext.fLastErrorLine, row.fLine);
    }
}

TEST_F(PageHandlerTest, APaneWhoseScriptsWereAbortedRunsNoSlice)
{
    TJSThread* state = TPageDepot_ScriptCompile(&fContext, "ran = 1", 7, TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(state, nullptr);
    // The context only borrows this local pane, so fPane must be cleared before the test ends and
    // TearDown finalizes the context.
    TBrowserPane pane{};
    pane.fPage.fFlags = TOVA_PANE_SCRIPTS_ABORTED;
    fContext.fPane = &pane;
    // INT_MAX is also what the finished run further down returns, so the value does not tell an
    // aborted script from one that ended. Here the global is not set and the work remains.
    EXPECT_EQ(TPageDepot_ScriptRunSlice(&fContext, state), INT_MAX);
    // The pane's flag is consulted on the call and the state itself is unchanged, which is why
    // taking the pane away below makes the same state count as running again.
    EXPECT_EQ(TPageDepot_ScriptIsRunning(&fContext, state), 0);
    fContext.fPane = nullptr;
    // Nothing of it ran: it still has all its work.
    EXPECT_EQ(TPageDepot_ScriptIsRunning(&fContext, state), 1);
    EXPECT_EQ(TPageDepot_ScriptRunSlice(&fContext, state), INT_MAX);
    EXPECT_EQ(TPageDepot_ScriptIsRunning(&fContext, state), 0);
    TPageDepot_ScriptDisposeThread(&fContext, state);
}

// A state the memory error stopped (an endless loop cut) stays active until
// it is disposed of; no slice runs it again.
TEST_F(PageHandlerTest, AStateStoppedByTheMemoryErrorRunsNoSlice)
{
    TJSThread* state = TPageDepot_ScriptCompile(&fContext, "ran = 1", 7, TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(state, nullptr);
    // Sets the error directly, which spares the test a real endless loop.
    TJSThread_SetMemoryError(state);
    ASSERT_TRUE(TJSThread_IsActive(state));
    // Running and active differ here: the state is active, yet has nothing that may be run. A loop
    // that waited for TJSThread_IsActive to turn false would not end.
    EXPECT_EQ(TPageDepot_ScriptIsRunning(&fContext, state), 0);
    EXPECT_EQ(TPageDepot_ScriptRunSlice(&fContext, state), INT_MAX);
    EXPECT_TRUE(TJSThread_IsActive(state)) << "nothing of it ran";
    // With the error cleared the untouched work counts again, which shows that the error alone
    // held it back.
    TJSThread_ClearError(state);
    EXPECT_EQ(TPageDepot_ScriptIsRunning(&fContext, state), 1);
    TPageDepot_ScriptDisposeThread(&fContext, state);
}

TEST_F(PageHandlerTest, AThreadWaitsWhileTheEngineStartsAndRunsOnceItIsThere)
{
    // An engine that is starting and one that has failed give the same TOVA_E_INVAL, so a caller
    // that must tell waiting from giving up has to look at fEngineState.
    struct Row {
        int32_t fState;
        int32_t fNoLoad;
    } const rows[] = {
        {TOVA_PAGEDEPOT_ENGINE_READY, 0},
        {TOVA_PAGEDEPOT_ENGINE_STARTING, TOVA_E_INVAL},
        {TOVA_PAGEDEPOT_ENGINE_FAILED, TOVA_E_INVAL},
    };
    for (const Row& row : rows) {
        fContext.fEngineState = row.fState;
        EXPECT_EQ(TPageDepot_ScriptEngineStateNoLoad(&fContext), row.fNoLoad) << row.fState;
    }
    // The table left the state at failed, so it is set anew before anything is queued.
    fContext.fEngineState = TOVA_PAGEDEPOT_ENGINE_STARTING;
    TPageThread* thread = nullptr;
    ASSERT_EQ(TPageDepot_QueueScriptSource(&fContext, "ran = 1", 7, 0, TOVA_CHARSET_UTF_8, nullptr, &thread), 0);
    int32_t wake = INT_MAX;
    TPageDepot_StepPageThread(&fContext, thread, &wake);
    EXPECT_FALSE(TPageDepot_IsPageThreadDone(&fContext, thread));
    // The step lowered wake from INT_MAX to 0: the thread is not finished and wants to be stepped
    // again without delay. No source has been counted as run.
    EXPECT_EQ(wake, 0);
    EXPECT_EQ(fContext.fSourcesRun, 0);
    fContext.fEngineState = TOVA_PAGEDEPOT_ENGINE_READY;
    TPageDepot_StepPageThread(&fContext, thread, &wake);
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&fContext, thread));
    EXPECT_EQ(fContext.fSourcesRun, 1);
    TPageDepot_FreePageThread(&fContext, thread);
}

TEST_F(PageHandlerTest, AnOwnersThreadRunsOnlyInItsTurn)
{
    TPageThread* first = nullptr;
    ASSERT_EQ(TPageDepot_QueueScriptSource(&fContext, "a = 1", 5, 0, TOVA_CHARSET_UTF_8, nullptr, &first), 0);
    TJSThread* state = TPageDepot_ScriptCompile(&fContext, "t = 1", 5, TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(state, nullptr);
    Heard heard;
    TPageThread* timer = nullptr;
    ASSERT_EQ(TPageDepot_RunTimerScript(&fContext, state, &heard, TimerDone, nullptr, &timer), TOVA_E_OK);
    // -1 is neither of the values expected below, so both steps are seen to write it.
    int32_t wake = -1;
    // The timer stands behind the first thread. Stepping it out of turn returns TOVA_E_IOSLEEP,
    // runs nothing and leaves the owner uncalled.
    EXPECT_EQ(TPageDepot_StepTimerScript(&fContext, timer, &wake), TOVA_E_IOSLEEP);
    EXPECT_EQ(wake, 0);
    EXPECT_EQ(heard.fCalls, 0);
    // Ending and freeing the head brings the timer to the front, so the same call now succeeds.
    TPageDepot_StepPageThread(&fContext, first, nullptr);
    TPageDepot_FreePageThread(&fContext, first);
    EXPECT_EQ(TPageDepot_StepTimerScript(&fContext, timer, &wake), TOVA_E_OK);
    EXPECT_EQ(wake, INT_MAX);
    EXPECT_EQ(heard.fCalls, 1);
    EXPECT_EQ(heard.fHow, 0);
    // The test does not free the timer itself. TPageDepot_StepTimerScript has taken it off the
    // queue by now, so the pointer must not be used after a TOVA_E_OK.
    EXPECT_EQ(fContext.fQueue, nullptr) << "a finished timer goes";
}

// The page's user scripts: the context's procedure queues them once; each
// compiles its text when it first runs.
int32_t gUserScriptStarts;

// The first start would block: the thread waits and is asked again.
int32_t StartUserScript(TPageScriptContext* context, TPageThread* thread, TJSThread** out_state)
{
    *out_state = nullptr;
    // The count is shared by all user-script threads: just the first call after a reset blocks,
    // whichever thread makes it.
    if (gUserScriptStarts++ == 0)
        return TOVA_E_WOULDBLOCK;
    // This is the text that was handed to TPageDepot_RunUserScript as its data.
    const char* text = static_cast<const char*>(thread->fTimerData);
    *out_state = TPageDepot_ScriptCompile(context, text, int32_t(strlen(text)), TOVA_CHARSET_UTF_8, 1);
    return *out_state ? TOVA_E_OK : TOVA_E_INVAL;
}

// Counts calls of either procedure below, so a test can tell whether the context asked again.
int32_t gUserScriptAsks;

// Queues three scripts. The first must exist before the others, since both are queued with
// reference to it. The casts only fit the parameter type: the texts are literals and must not be
// written to. 0 tells the context that scripts are under way, 1 that there are none to wait for.
int32_t QueueTwoUserScripts(TPageScriptContext* context)
{
    ++gUserScriptAsks;
    TPageThread* first = nullptr;
    TPageThread* second = nullptr;
    TPageThread* third = nullptr;
    if (TPageDepot_RunUserScript(context, const_cast<char*>("user = 'b'"), StartUserScript, nullptr, nullptr,
                                 &first) != 0 ||
        TPageDepot_RunUserScript(context, const_cast<char*>("user = 'c'"), StartUserScript, nullptr, first,
                                 &third) != 0 ||
        TPageDepot_RunUserScript(context, const_cast<char*>("user = 'a'"), StartUserScript, nullptr, first,
                                 &second) != 0)
        return 1;
    return 0;
}

int32_t NoUserScripts(TPageScriptContext*)
{
    ++gUserScriptAsks;
    return 1;
}

TEST_F(PageHandlerTest, UserScriptsStartOnceAPageAndRunInTheQueue)
{
    // These counters outlive a test, so they are reset before use.
    gUserScriptAsks = 0;
    gUserScriptStarts = 0;
    fContext.fUserScriptsProc = NoUserScripts;
    TPageDepot_StartUserScripts(&fContext);
    TPageDepot_StartUserScripts(&fContext);
    EXPECT_EQ(gUserScriptAsks, 1);
    // The procedure returned 1, so the user scripts count as finished at once, and the second
    // start did not ask it again.
    EXPECT_EQ(fContext.fUserScriptState, TOVA_PAGESCRIPT_USER_STARTED | TOVA_PAGESCRIPT_USER_FINISHED);

    // Clearing the started flag is what lets the next start ask a procedure again on the same
    // context.
    fContext.fUserScriptState = 0;
    fContext.fUserScriptsProc = QueueTwoUserScripts;
    TPageDepot_StartUserScripts(&fContext);
    EXPECT_EQ(fContext.fUserScriptState, TOVA_PAGESCRIPT_USER_STARTED);
    TPageThread* head = fContext.fQueue;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->fType, TOVA_PAGETHREAD_USERSCRIPT);
    // This step uses up the one blocking start. The thread stays at the head, and the next step
    // compiles the text and runs it to its end.
    TPageDepot_StepPageThread(&fContext, head, nullptr);
    EXPECT_FALSE(TPageDepot_IsPageThreadDone(&fContext, head)) << "its start would block";
    TPageDepot_StepPageThread(&fContext, head, nullptr);
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&fContext, head));
    TPageDepot_FreePageThread(&fContext, head);
    // Cut short, the last one ends the user scripts, and only the last.
    for (const bool last : {false, true}) {
        TPageThread* next = fContext.fQueue;
        ASSERT_NE(next, nullptr);
        ASSERT_EQ(next->fNext == nullptr, last);
        // Finalized without a step, these scripts do not run, so the global user keeps the 'b'
        // that the first one set.
        TPageDepot_FinalizePageThread(&fContext, next);
        EXPECT_EQ((fContext.fUserScriptState & TOVA_PAGESCRIPT_USER_FINISHED) != 0, last);
        TPageDepot_FreePageThread(&fContext, next);
    }
    TPageScriptListener* check = Listen("return user == 'b' ? false : true", kClick);
    EXPECT_EQ(Run(check), 1) << "only the first ran";
}

}  // namespace
