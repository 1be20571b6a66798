// The page's scripts in the depot's event queue: handlers of script
// listeners, URL scripts and the URL scripts deferred until the document
// is ready, run one step at a time through a fake script engine.
#include <algorithm>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_depot_layout_fake.h"
#include "tova/libwww/browser/tova_depot_script.h"

using namespace page_depot_fake;

namespace {

// The tests put click events and URL scripts into the depot's queue and compare the calls that
// reach a fake script engine, in order, with an expected log. A handler is given as an offset and
// length in the page text; the depot passes that text to the engine, whose letters decide whether
// it compiles, how many runs it takes and what it returns. Compiled scripts are numbered from 1,
// and the log names them by that number. The engine, the document and the module are installed
// through globals and the browser's class in SetUp and taken out in TearDown, with the engine's
// state made new for each test.
constexpr tova_pix kForm = 5002;
// Expected logs spell this number out, both as the item, 5003, and as its target object, 105003.
constexpr tova_pix kInput = 5003;

// The handlers' texts in the document: "F" returns false, "T" true, each
// "W" takes one engine run more than one, "X" does not compile.
constexpr char kPageText[] = "F T W X WW L:123456789012345678901234567890123456789_after";
// The first match counts: "T" is found at 2, "W" at 4 and "WW" at 8. The handler must occur in the
// page text, or the offset becomes -1.
int32_t Offset(const char* handler) { return int32_t(std::string(kPageText).find(handler)); }


struct FakeThread {
    std::string text;
    // Runs still needed; at 0 the thread counts as finished.
    int32_t steps;
    bool returns_false;
};
struct FakeEngine {
    std::vector<std::string> log;
    std::vector<FakeThread> threads;
    // Handed back from each run, so a test can recognise it as the wait that the depot reports.
    int32_t delay = 25;
    TBrowser* browser = nullptr;
    // Set when a run finds the browser's progress flag clear, so false is the result a test wants.
    bool saw_nested_flag = false;
};
FakeEngine gEngine;

// The code is the thread's position plus one, which leaves 0 free for a text that does not
// compile. Without a "W" a thread has no steps and is finished after the run that the depot makes
// anyway; "W" gives 2 steps and "WW" gives 3.
intptr_t NewThread(const std::string& text)
{
    if (text.find('X') != std::string::npos)
        return 0;
    const int32_t runs = int32_t(std::count(text.begin(), text.end(), 'W'));
    gEngine.threads.push_back({text, runs ? runs + 1 : 0, text.find('F') != std::string::npos});
    return intptr_t(gEngine.threads.size());
}

// The engine argument is ignored throughout, since the state sits in gEngine. The two null entries
// are procedures that this engine does not offer.
const TPageScriptClass kEngine{
    .fCompileScheme = [](TPageScriptEngine*, const char* text, int32_t length, intptr_t value,
                         const intptr_t* request) -> intptr_t {
        // The length decides where the text ends, as a handler's text is a piece of the page with
        // more behind it.
        const std::string t(text, size_t(length));
        gEngine.log.push_back("scheme " + t + " " + std::to_string(value) + (request ? " request" : ""));
        return NewThread(t);
    },
    .fRun = [](TPageScriptEngine*) -> int32_t {
        gEngine.log.push_back("run");
        if (gEngine.browser && !(gEngine.browser->fFlags & TOVA_BROWSER_IN_SCRIPTPROGRESS))
            gEngine.saw_nested_flag = true;  // the run must hold the guard
        // One run moves each unfinished thread on, not only the one the depot is waiting for.
        for (FakeThread& t : gEngine.threads)
            if (t.steps > 0)
                --t.steps;
        return gEngine.delay;
    },
    .fEndScheme = [](TPageScriptEngine*, intptr_t code) { gEngine.log.push_back("end scheme " + std::to_string(code)); },
    .fTargetObject = [](TPageScriptEngine*, uintptr_t item) -> intptr_t {
        gEngine.log.push_back("object " + std::to_string(item));
        // The offset keeps objects and items apart in the log.
        return intptr_t(item) + 100000;
    },
    .fReleaseTargetObject = [](TPageScriptEngine*, intptr_t object) {
        gEngine.log.push_back("release " + std::to_string(object));
    },
    .fCompileHandler = [](TPageScriptEngine*, const TPageScriptEvent* record, const char* text, int32_t length,
                          intptr_t function, tova_pix) -> intptr_t {
        const std::string t = text ? std::string(text, size_t(length)) : "function " + std::to_string(function);
        gEngine.log.push_back("compile " + t + " on " + std::to_string(record->fTargetObject));
        return NewThread(t);
    },
    .fEndHandler = [](TPageScriptEngine*, intptr_t code) -> tova_bool {
        gEngine.log.push_back("end " + std::to_string(code));
        // True here says that the handler returned false, which is what makes the depot prevent
        // the default action.
        return gEngine.threads[size_t(code - 1)].returns_false ? tova_true : tova_false;
    },
    .fIsRunnable = [](TPageScriptEngine*, intptr_t code) -> tova_bool {
        return gEngine.threads[size_t(code - 1)].steps > 0 ? tova_true : tova_false;
    },
    .fReleaseFunction = nullptr,
    .fTidy = nullptr,
};

// Events store a pointer to their type, so the types must outlive whatever is queued.
const TPageEventType kClick{TOVA_PAGEEVENT_CLICK, "click"};
const TPageEventType kFocus{TOVA_PAGEEVENT_FOCUS, "focus"};

// The handles of the callback listeners that ran, in order.
std::vector<std::string> gCalls;

// The page fixture with a fake engine behind it. Its module is registered with the browser's class
// by address, so the registration must end before the fixture does.
class DepotScriptTest : public DepotPageTest {
protected:
    void SetUp() override
    {
        DepotPageTest::SetUp();
        gEngine = FakeEngine{};
        gEngine.browser = &fBrowser;
        gCalls.clear();
        gFakePageText = kPageText;
        gTova2DepotDocument = &kFakeTextDocument;
        gTova2PageScriptClass = &kEngine;
        TPageDepotModuleProcs procs{};
        procs.fActivate = [](TPageDepotModuleState*, void*, intptr_t, TBrowserPane*) -> tova_bool { return tova_true; };
        TPageDepotModule_Initialize(&fModule, 0, 0, &procs);
        // In place of the browser's own script engine module.
        fBrowser.fDepotClass.fModuleCount = 0;
        ASSERT_TRUE(TPageDepotClass_AddModule(&fBrowser.fDepotClass, &fModule, 0, 0, 0));
    }
    void TearDown() override
    {
        // Tidying comes first because it ends pending handlers and releases their target objects
        // through the engine, which the lines below take away.
        TPageDepot_Tidy(fDepot, tova_false);
        fBrowser.fDepotClass.fModuleCount = 0;
        gTova2PageScriptClass = nullptr;
        gTova2DepotDocument = nullptr;
        DepotPageTest::TearDown();
    }
    // Listens for clicks only and returns the listener's handle, so that a test can change the
    // listener afterwards.
    tova_pix Handler(tova_pix target, const char* text)
    {
        const tova_pix pix = TPageDepot_MakeScriptListener(fDepot, 1u << TOVA_PAGEEVENT_CLICK, Offset(text),
                                                           int32_t(std::string(text).size()), 0);
        EXPECT_NE(pix, tova_pix_nil);
        TPageDepot_ChainEventTarget(fDepot, target, pix);
        return pix;
    }
    void Callback(tova_pix target, const char* name)
    {
        // The listener records its own handle when it runs; fCallback keeps the handle of the
        // latest one for comparison.
        const tova_pix pix = TPageDepot_NewCallbackListener(
            fDepot, 1u << TOVA_PAGEEVENT_CLICK, 0,
            [](TPageDepot*, tova_pix handle, TDepotListener*, void*) { gCalls.push_back(std::to_string(handle)); },
            nullptr, int32_t(sizeof(TDepotListener)));
        TPageDepot_ChainEventTarget(fDepot, target, pix);
        (void)name;
        fCallback = pix;
    }
    // The event starts in the target phase with the target as its current item, as if the way down
    // to it were already done.
    TPageDepotEvent ClickOn(tova_pix item)
    {
        TPageDepotEvent event{};
        event.fType = &kClick;
        event.fTargetItem = item;
        event.fFlags = TOVA_PAGEEVENT_FLAG_BUBBLES;
        event.fCurrentItem = item;
        event.fPhase = TOVA_PAGEEVENT_PHASE_TARGET;
        return event;
    }
    // The event dispatched once as the depot's queue does; 1 when it finished.
    int32_t Dispatch(tova_pix queued, TPageDepotEvent* event, int32_t* wait)
    {
        const int32_t done = TPageDepot_DispatchEvent(fDepot, queued, event, wait);
        // Dispatching changes the caller's copy. Without writing it back, the queued item would
        // forget how far the event had come.
        DepotItem_Write(fDepot, queued, event);
        return done;
    }
    // Counts the events directly below the queue's root; script records hang below their events
    // and do not add to the number.
    int32_t Queued()
    {
        int32_t n = 0;
        for (tova_pix p = TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot); p;
             p = TTree_Next(&fDepot->fTree, p))
            ++n;
        return n;
    }
    TPageDepotModule fModule{};
    tova_pix fCallback = tova_pix_nil;
};

TEST_F(DepotScriptTest, OnlyAHandlerThatReturnsFalsePreventsTheDefaultAction)
{
    struct Case {
        const char* handler;
        bool prevented;
    };
    for (const Case c : {Case{"F", true}, Case{"T", false}, Case{"X", false}}) {
        SCOPED_TRACE(c.handler);
        const tova_pix target = Element(kInput, kDocument);
        Handler(target, c.handler);
        const TPageDepotEvent event = ClickOn(kInput);
        // The event is appended by hand because TPageDepot_QueueEvent would run and remove it at
        // once, and its flags could not be read afterwards.
        const tova_pix queued = DepotItem_Append(fDepot, fDepot->fEventQueueRoot, &event);
        TPageDepotEvent record = event;
        int32_t wait = 0;
        // A handler that does not compile also lets the event finish; it just prevents nothing.
        EXPECT_EQ(Dispatch(queued, &record, &wait), 1);
        EXPECT_EQ((record.fFlags & TOVA_PAGEEVENT_FLAG_PREVENTED) != 0, c.prevented);
        TTree_Remove(&fDepot->fTree, queued);
        // Tidying drops the handler of this round, so the next one sees only its own, and the
        // setup makes the depot usable again.
        TPageDepot_Tidy(fDepot, tova_false);
        ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
    }
}

TEST_F(DepotScriptTest, AHandlerIsCompiledOnItsTargetsObjectAndItsRecordTidiedWithTheEvent)
{
    const tova_pix target = Element(kInput, kDocument);
    Handler(target, "T");
    Handler(target, "F");
    TovaDebugText();
    const TPageDepotEvent event = ClickOn(kInput);
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    // Queueing also runs the event, so handlers that need one run are through when the call
    // returns.
    EXPECT_EQ(Queued(), 0);
    EXPECT_NE(TovaDebugText().find("EVENT: script invoked: T"), std::string::npos);
    // One target object serves both handlers of the event and goes with it.
    const std::vector<std::string> expected = {"object 5003", "compile T on 105003", "run", "end 1",
                                               "compile F on 105003", "run", "end 2", "release 105003"};
    EXPECT_EQ(gEngine.log, expected);
    EXPECT_FALSE(gEngine.saw_nested_flag);
    EXPECT_FALSE(fBrowser.fFlags & TOVA_BROWSER_IN_SCRIPTPROGRESS);
}

TEST_F(DepotScriptTest, TheEventWaitsAtAnUnfinishedHandlerUntilItsThreadEnds)
{
    const tova_pix target = Element(kInput, kDocument);
    Handler(target, "WW");
    Callback(target, "after");
    const TPageDepotEvent event = ClickOn(kInput);
    // "WW" needs three runs. Queueing makes the first, and each TPageDepot_Progress below makes
    // one more; the thread ends in the second of those, and only then does the callback get its
    // turn.
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    EXPECT_EQ(Queued(), 1);
    EXPECT_TRUE(gCalls.empty());
    // The engine's delay is the depot's wait; the next listener runs once the thread is done.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), 25);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(gCalls, std::vector<std::string>{std::to_string(fCallback)});
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(gEngine.log.back(), "release 105003");
}

TEST_F(DepotScriptTest, ARunningScriptIsNotEnteredAgain)
{
    const tova_pix target = Element(kInput, kDocument);
    // Two runs are needed and queueing makes one, so the script is left halfway.
    Handler(target, "W");
    TPageDepotEvent event = ClickOn(kInput);
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    const tova_pix queued = TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot);
    const auto runs = [] { return std::count(gEngine.log.begin(), gEngine.log.end(), "run"); };
    ASSERT_EQ(runs(), 1);
    // Setting the flag by hand imitates a call that arrives while a script is running.
    fBrowser.fFlags |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    int32_t delay = 0;
    EXPECT_FALSE(TPageDepot_RunEventScript(fDepot, queued, &event, &delay));
    EXPECT_EQ(delay, TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(runs(), 1);
    // The refused call must leave the flag set, because it belongs to the run that is still under
    // way.
    EXPECT_TRUE(fBrowser.fFlags & TOVA_BROWSER_IN_SCRIPTPROGRESS);
    fBrowser.fFlags &= ~TOVA_BROWSER_IN_SCRIPTPROGRESS;
    // With the flag gone, the second run completes the thread and the script reports that it has
    // finished.
    EXPECT_TRUE(TPageDepot_RunEventScript(fDepot, queued, &event, &delay));
    EXPECT_EQ(runs(), 2);
}

TEST_F(DepotScriptTest, WithoutAnEngineTheEventGoesOnWithoutItsScripts)
{
    const tova_pix target = Element(kInput, kDocument);
    const tova_pix handler = Handler(target, "F");
    Callback(target, "after");
    // The engine stays installed; this pane flag alone keeps scripts out.
    fRoot->fPaneFlag |= TOVA_PANE_NOSCRIPT;
    TPageDepotEvent event = ClickOn(kInput);
    EXPECT_FALSE(TPageDepot_NewEventScript(fDepot, &event, 0, handler, tova_pix_nil, target));
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    EXPECT_EQ(Queued(), 0);
    // The callback behind the skipped handler still runs, so the event is not held up.
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_TRUE(gEngine.log.empty());
    EXPECT_FALSE(TPageDepot_QueueSchemeScript(fDepot, "T", 1, 0, nullptr));
    fRoot->fPaneFlag &= ~TOVA_PANE_NOSCRIPT;
    const tova_pix queued = DepotItem_Append(fDepot, fDepot->fEventQueueRoot, &event);
    // The second way to be without scripts: the pane allows them, but the depot has not been
    // started.
    fDepot->fFlag &= ~TOVA_DEPOT_STARTED;
    EXPECT_FALSE(TPageDepot_NewEventScript(fDepot, &event, 0, handler, queued, target));
    fDepot->fFlag |= TOVA_DEPOT_STARTED;
    EXPECT_TRUE(gEngine.log.empty());
    // The refused script must not leave an empty record below the event, where a later dispatch
    // could take it for a pending one.
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, queued), tova_pix_nil);
}

TEST_F(DepotScriptTest, TheDebugOutputShowsAHandlersFirstFortyBytes)
{
    const tova_pix target = Element(kInput, kDocument);
    // The text is 47 bytes long. The first 40 are "L:" and 38 digits, so the last digit and
    // "_after" are cut off.
    const std::string text = "L:123456789012345678901234567890123456789_after";
    Handler(target, text.c_str());
    TovaDebugText();
    const TPageDepotEvent event = ClickOn(kInput);
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    // The line break in the expected text proves that the output really ends after 40 bytes.
    EXPECT_NE(TovaDebugText().find("EVENT: script invoked: " + text.substr(0, 40) + "\n"), std::string::npos);
}

TEST_F(DepotScriptTest, AFunctionHandlerIsCalledAndNoneRunsNothing)
{
    const tova_pix target = Element(kInput, kDocument);
    // Only the address matters, as the value handed to the engine; being static, it stays valid
    // for the tidying at the end.
    static int function;
    TPageDepot_SetScriptListenerProc(fDepot, Handler(target, "T"), &function);
    // A listener whose function is null is passed over without a compile or a run, and the event
    // still finishes.
    TPageDepot_SetScriptListenerProc(fDepot, Handler(target, "F"), nullptr);
    const TPageDepotEvent event = ClickOn(kInput);
    TovaExpectAsserts asserts;  // releasing the functions reaches a module without that procedure
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    const std::string called = "compile function " + std::to_string(reinterpret_cast<intptr_t>(&function));
    EXPECT_EQ(gEngine.log, (std::vector<std::string>{"object 5003", called + " on 105003", "run", "end 1",
                                                      "release 105003"}));
    // Tidied here, while the expected asserts are still in scope, rather than in TearDown.
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(DepotScriptTest, AURLScriptRunsAsAScriptSchemeEventAtTheQueuesEnd)
{
    // Only the third word, 77, is looked for in the record below.
    const intptr_t request[3] = {1, 2, 77};
    fDepot->fFlag &= ~TOVA_DEPOT_STARTED;
    // A depot that is not started refuses before it compiles, so this call leaves no entry in the
    // log.
    EXPECT_FALSE(TPageDepot_QueueSchemeScript(fDepot, "T", 1, 5, request));
    fDepot->fFlag |= TOVA_DEPOT_STARTED;
    ASSERT_TRUE(TPageDepot_QueueSchemeScript(fDepot, "W", 1, 5, request));
    ASSERT_TRUE(TPageDepot_QueueSchemeScript(fDepot, "T", 1, 6, nullptr));
    // The engine does see this text, as the log shows, but its code of 0 makes the call fail.
    EXPECT_FALSE(TPageDepot_QueueSchemeScript(fDepot, "X", 1, 7, nullptr));
    EXPECT_EQ(Queued(), 2);  // the failed one left nothing
    const tova_pix first = TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot);
    TPageDepotEvent event;
    ASSERT_TRUE(DepotItem_Read(fDepot, first, &event));
    EXPECT_EQ(event.fType->fId, TOVA_PAGEEVENT_SCRIPT_SCHEME);
    EXPECT_STREQ(event.fType->fName, "script_scheme");
    TPageScript script;
    // The script's record is the first child of its event.
    ASSERT_TRUE(DepotItem_Read(fDepot, TTree_FirstChild(&fDepot->fTree, first), &script));
    EXPECT_EQ(script.fType, TOVA_PAGESCRIPT_SCHEME);
    EXPECT_EQ(script.uScheme.fNoRequest, 0);
    EXPECT_EQ(script.uScheme.fRequestWord, 77);
    ASSERT_TRUE(DepotItem_Read(fDepot, TTree_FirstChild(&fDepot->fTree, TTree_Next(&fDepot->fTree, first)), &script));
    // Without a request the record says so by a flag and keeps 0 as the word, which tells it apart
    // from a request whose word is 0.
    EXPECT_EQ(script.uScheme.fNoRequest, 1);
    EXPECT_EQ(script.uScheme.fRequestWord, 0);

    int32_t type = -1;
    TPageScript found;
    // Code 2 is in the queue, but below an event of another type than the mask asks for.
    EXPECT_FALSE(TPageDepot_FindScriptEvent(fDepot, 2, 1u << TOVA_PAGEEVENT_CLICK, &type, &found));
    // An event of the last type of the mask is looked at; one without a type is not.
    const tova_pix second = TTree_Next(&fDepot->fTree, first);
    // Type 31 is the highest bit of a 32-bit mask, the place where a loop over the types could
    // stop one too early.
    const TPageEventType last{31, "last"};
    TPageDepotEvent typed;
    ASSERT_TRUE(DepotItem_Read(fDepot, second, &typed));
    typed.fType = &last;
    DepotItem_Write(fDepot, second, &typed);
    ASSERT_TRUE(TPageDepot_FindScriptEvent(fDepot, 2, 1u << 31, &type, &found));
    EXPECT_EQ(type, 31);
    typed.fType = nullptr;
    DepotItem_Write(fDepot, second, &typed);
    EXPECT_FALSE(TPageDepot_FindScriptEvent(fDepot, 2, ~0u, &type, &found));
    // The true type goes back before the queue runs, because the event has to be handled as a URL
    // script again.
    typed.fType = event.fType;
    DepotItem_Write(fDepot, second, &typed);
    ASSERT_TRUE(TPageDepot_FindScriptEvent(fDepot, 2, 1u << TOVA_PAGEEVENT_SCRIPT_SCHEME, &type, &found));
    EXPECT_EQ(type, TOVA_PAGEEVENT_SCRIPT_SCHEME);
    EXPECT_EQ(found.uScheme.fCode, 2);

    // The first script has one run left after this step and holds up the second. The next step
    // ends the first and then runs the second to its end as well.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), 25);
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(Queued(), 0);
    const std::vector<std::string> expected = {"scheme W 5 request", "scheme T 6", "scheme X 7", "run", "run",
                                               "end scheme 1", "run", "end scheme 2"};
    EXPECT_EQ(gEngine.log, expected);
    EXPECT_FALSE(TPageDepot_FindScriptEvent(fDepot, 2, ~0u, &type, &found));
}

TEST_F(DepotScriptTest, DeferredURLScriptsRunInTheOrderMetOnceTheDocumentIsReady)
{
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, "T1", 2, 1));
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, "T2", 2, 2));
    EXPECT_TRUE(gEngine.log.empty());
    TPageDepot_QueueDeferredScripts(fDepot);
    TPageDepot_QueueDeferredScripts(fDepot);  // their texts went: nothing twice
    // Queueing only compiles: there is no "run" in the log until the depot makes progress.
    EXPECT_EQ(gEngine.log, (std::vector<std::string>{"scheme T1 1", "scheme T2 2"}));
    TPageDepot_Progress(fDepot, tova_false);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(DepotScriptTest, StoppingEndsTheRunningScriptAndEveryDeferredOne)
{
    ASSERT_TRUE(TPageDepot_QueueSchemeScript(fDepot, "W", 1, 0, nullptr));
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, "T1", 2, 1));
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, "T2", 2, 2));
    TPageDepot_StopScripts(fDepot);
    // The engine is told at once, although the stopped event itself stays in the queue.
    EXPECT_EQ(gEngine.log.back(), "end scheme 1");
    // The ended record runs no code: asking for none finds nothing.
    int32_t type = -1;
    TPageScript found;
    EXPECT_FALSE(TPageDepot_FindScriptEvent(fDepot, 0, ~0u, &type, &found));
    // The deferred scripts are gone by now, so this adds nothing, and the one event counted below
    // is the stopped one.
    TPageDepot_QueueDeferredScripts(fDepot);
    EXPECT_EQ(Queued(), 1);
    // The stopped script's event finishes without running.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(std::count(gEngine.log.begin(), gEngine.log.end(), "run"), 0);
}

TEST_F(DepotScriptTest, AbortingThePanesScriptsStopsItsDeferredOnes)
{
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, "T1", 2, 1));
    // Goes through the pane rather than the depot and must reach the same deferred scripts.
    TBrowserPane_AbortScripts(fRoot);
    TPageDepot_QueueDeferredScripts(fDepot);
    EXPECT_TRUE(gEngine.log.empty());
    EXPECT_EQ(Queued(), 0);
}

TEST_F(DepotScriptTest, TidyingTheDepotEndsAPendingHandlerAndFreesDeferredTexts)
{
    const tova_pix target = Element(kInput, kDocument);
    // One run is still owed when the depot is tidied, so the handler is pending at that point.
    Handler(target, "W");
    const TPageDepotEvent event = ClickOn(kInput);
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, "T1", 2, 1));
    TPageDepot_Tidy(fDepot, tova_false);
    EXPECT_EQ(gEngine.log.back(), "release 105003");
    // The handler ends before its target object is released, since it was compiled on that object.
    EXPECT_EQ(gEngine.log[gEngine.log.size() - 2], "end 1");
    EXPECT_EQ(fDepot->fDeferredScriptRoot, tova_pix_nil);
}

TEST_F(DepotScriptTest, AllocationFailuresLeaveNothingBehind)
{
    // Each success (the last, or one that got by a failed allocation) holds a compiled record.
    const auto records_hold = [&] {
        for (tova_pix q = TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot); q; q = TTree_Next(&fDepot->fTree, q)) {
            TPageScript script{};
            EXPECT_TRUE(DepotItem_Read(fDepot, TTree_FirstChild(&fDepot->fTree, q), &script));
            EXPECT_EQ(script.fType, TOVA_PAGESCRIPT_SCHEME);
            EXPECT_NE(script.uScheme.fCode, 0);
        }
    };
    int32_t queued = 0;
    Tova2FailEachAllocation(
        [&] {
            const bool ok = TPageDepot_QueueSchemeScript(fDepot, "T", 1, 0, nullptr) != 0;
            // Successful attempts stay in the queue, so the number to expect grows with them. A
            // failed attempt must leave it unchanged, with no event lacking its script.
            queued += ok ? 1 : 0;
            return ok;
        },
        [&] { EXPECT_EQ(Queued(), queued); }, records_hold);
    records_hold();
    Tova2FailEachAllocation([&] { return TPageDepot_DeferSchemeScript(fDepot, "T1", 2, 1) != 0; }, [] {});
    // Frees the texts that the successful attempts have deferred; this test does not queue them.
    TPageDepot_TidyDeferredScripts(fDepot);
}

}  // namespace
