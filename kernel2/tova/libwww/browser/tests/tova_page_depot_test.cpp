// The page depot: its class, set-up and tidy, the progress step, the depot
// module, anchors, slots and host windows; the inclusions with their sharing,
// checks and host queries; the virus check of their URLs.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_depot_script.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_items.h"

using namespace browser_pane_test;

namespace {

// Drives the root pane's page depot through set-up, inclusion requests, progress steps, the virus
// check and tidy, and compares its trees, flags, posted commands and the window's progress count.
// Start gives the pane a page and sets the depot up, Request makes inclusions, and Inclusion reads
// their records as copies that must be written back to take effect. Fakes answer for the module,
// the script engine, the display and the virus checker. They hang on globals or browser fields, so
// they go in before the calls that use them and TearDown takes them out.
struct ModuleLog {
    std::vector<std::string> calls;
    tova_bool attach = 1;
    tova_bool text_answer = 1;
};
// The module's procedures are plain function pointers that can capture nothing, so their log and
// their answers have to be global. A test resets it to {} to start from an empty log and agreeing
// answers.
ModuleLog gModule;

// The fake's behaviour is steered from two places. gModule.attach answers both attach and
// activate, and gModule.text_answer answers the user agent. In the state, fData[0] counts
// activations, fData[1] is the wait a step reports and fData[2] is the answer about the pending
// item.
TPageDepotModuleProcs LoggingProcs()
{
    TPageDepotModuleProcs procs{};
    procs.fAttach = [](TPageDepotModule*, intptr_t a, intptr_t, intptr_t) -> tova_bool {
        gModule.calls.push_back("attach " + std::to_string(a));
        return gModule.attach;
    };
    procs.fUserAgent = [](TPageDepotModule*, const char* text) -> tova_bool {
        gModule.calls.push_back(std::string("agent ") + text);
        return gModule.text_answer;
    };
    procs.fFinalize = [](TPageDepotModule*) { gModule.calls.push_back("finalize"); };
    procs.fPaneNotice = [](TPageDepotModule*, TBrowserPane*, int32_t flag) {
        gModule.calls.push_back("notice " + std::to_string(flag));
    };
    procs.fActivate = [](TPageDepotModuleState* state, void*, intptr_t, TBrowserPane*) -> tova_bool {
        gModule.calls.push_back("activate");
        // Counted before the answer is given, so a refused activation counts too.
        ++state->fData[0];
        return gModule.attach;
    };
    procs.fProgress = [](TPageDepotModuleState* state, int32_t final) -> int32_t {
        gModule.calls.push_back("step " + std::to_string(final));
        return int32_t(state->fData[1]);
    };
    procs.fReleasePending = [](TPageDepotModuleState*, tova_pix item) {
        gModule.calls.push_back("release " + std::to_string(item));
    };
    procs.fTidyState = [](TPageDepotModuleState*) { gModule.calls.push_back("tidy"); };
    // This call is not logged, so the expected call lists have no entry for a check that kept the
    // pending item.
    procs.fCheckPending = [](TPageDepotModuleState* state, tova_pix) -> int32_t { return int32_t(state->fData[2]); };
    procs.fReset = [](TPageDepotModuleState*) { gModule.calls.push_back("reset"); };
    return procs;
}

// A URL script's code in the fake engine: it takes its steps to finish;
// the engine wants to run again after 40 ms (the wait of the one that waits).
struct TPageQueuedEvent {
    // A task with 1 finishes at its first dispatch, one with 2 at its second.
    int32_t fSteps;
    int32_t fWait;
    int32_t fDispatched;
};
// The wait of 40 is the same for each event; whether an event is finished is decided by
// fIsRunnable alone.
const TPageScriptClass kStepScripts = {
    .fCompileScheme = nullptr,
    .fRun = [](TPageScriptEngine*) -> int32_t { return 40; },
    .fEndScheme = nullptr,
    .fTargetObject = nullptr,
    .fReleaseTargetObject = nullptr,
    .fCompileHandler = nullptr,
    .fEndHandler = nullptr,
    .fIsRunnable = [](TPageScriptEngine*, intptr_t code) -> tova_bool {
        // The code value is the address of a task stored by Queue. The call takes a step as well
        // as answering: a task of 2 goes to 1 and is still runnable, then to 0 and is finished.
        auto* task = reinterpret_cast<TPageQueuedEvent*>(code);
        ++task->fDispatched;
        if (task->fSteps > 0)
            --task->fSteps;
        return task->fSteps > 0 ? tova_true : tova_false;
    },
    .fReleaseFunction = nullptr,
    .fTidy = nullptr,
};

class PageDepotTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // Points into the root pane, so it is good only after the base set-up and until the base
        // tear-down.
        fDepot = &fRoot->fPageDepot;
    }
    void TearDown() override
    {
        // fModule belongs to the fixture and not to the depot class, so it is dropped from the
        // count before the browser is torn down. The two globals outlive the test and would hand
        // its fakes to the next one.
        fBrowser.fDepotClass.fModuleCount = 0;
        gTova2DepotDisplay = nullptr;
        gTova2PageScriptClass = nullptr;
        fBrowser.fVirusCheckerFactory = nullptr;
        PaneTest::TearDown();
    }
    // The root pane shows the page of the URL, its depot set up.
    void Start(const char* page_url = "http://p.example/")
    {
        const TFixedString url = FixedString_NewCS(page_url);
        // The page's own content is not counted, so the window's progress count moves only for the
        // inclusions and for the virus check. The tests compare that count to the unit.
        fRoot->fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        TFixedString_Delete(url);
        ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
    }
    // A request of the inclusion: its result, the inclusion in *out.
    int32_t Request(const char* url_text, int32_t type, int32_t share, tova_pix* out, const char* fragment = nullptr)
    {
        // Sets up a request, makes it and clears it, whatever the result. The tests expect 1 for
        // an inclusion that is still to be bound, 0 for a bound one that is shared, -2 for a
        // refused URL and -1 for a failure.
        const TFixedString url = FixedString_NewCS(url_text);
        if (!url)
            return -1;  // out of memory in the test's own making
        TContentRequest request;
        EXPECT_EQ(TPageDepot_SetupRequest(fDepot, &request, url, 0, tova2::TOVA_CHARSET_UTF_8), TOVA_E_OK);
        TFixedString_Delete(url);
        if (fragment)
            request.fFragment = String_NewCS((std::string("#") + fragment).c_str());
        const int32_t result = TPageDepot_RequestInclusion(fDepot, &request, type, -1, share, out);
        TContentRequest_Clear(&request);
        return result;
    }
    // The copy borrows the record's URL handle and content pointer, so the caller frees neither.
    // It also goes stale as soon as the depot changes the record; tests read it again after each
    // step that may do so.
    TPageInclusion Inclusion(tova_pix pix)
    {
        TPageInclusion incl{};
        EXPECT_TRUE(TPageDepot_ReadInclusion(fDepot, pix, &incl));
        return incl;
    }
    void Update(tova_pix pix, uint32_t set_flags, TContent* content)
    {
        TPageInclusion incl = Inclusion(pix);
        // Flags can only be added here. To clear one, a test changes a copy and writes it back
        // itself.
        incl.fFlag |= set_flags;
        // The pointer is stored as given, so a caller that wants to leave the content alone passes
        // the present one.
        incl.fContent = content;
        TPageDepot_WriteInclusion(fDepot, pix, &incl);
    }
    // A queued page event whose URL script takes the task's steps to finish
    // (the task is its code, kept until the fixture ends).
    tova_pix Queue(const TPageQueuedEvent& task, const TPageEventType* type = nullptr)
    {
        gTova2PageScriptClass = &kStepScripts;
        // Each task has its own heap block, because the script below keeps its bare address and
        // that must stay good when the vector grows.
        fTasks.push_back(std::make_unique<TPageQueuedEvent>(task));
        TPageDepotEvent event{};
        event.fType = type;
        TPageScript script{};
        script.uScheme.fType = TOVA_PAGESCRIPT_SCHEME;
        script.uScheme.fCode = reinterpret_cast<intptr_t>(fTasks.back().get());
        // The event goes under the queue's root and its script under the event. If either append
        // fails the answer is nil, which the tests check at once.
        const tova_pix queued = DepotItem_Append(fDepot, fDepot->fEventQueueRoot, &event);
        return queued && DepotItem_Append(fDepot, queued, &script) ? queued : tova_pix_nil;
    }
    std::vector<std::unique_ptr<TPageQueuedEvent>> fTasks;
    int32_t Count(tova_pix root)
    {
        // Counts the direct children only, so a queued event counts as one although its script
        // hangs below it. A nil root gives 0.
        int32_t n = 0;
        for (tova_pix pix = root ? TTree_FirstChild(&fDepot->fTree, root) : tova_pix_nil; pix;
             pix = TTree_Next(&fDepot->fTree, pix))
            ++n;
        return n;
    }
    static std::string Text(TFixedString url)
    {
        if (!url)
            return "<none>";
        std::string s = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(url))->fText;
        tova2::tova_std_handle_unlock(url);
        return s;
    }

    // The logging module in the browser's depot class (taken out again at the end).
    void InstallModule()
    {
        // The log is emptied before the module is added, because attaching writes to it at once: a
        // list of calls begins with "attach 0" unless the test clears it.
        gModule = {};
        const TPageDepotModuleProcs procs = LoggingProcs();
        TPageDepotModule_Initialize(&fModule, 0, 0, &procs);
        // In place of the browser's own script engine module.
        fBrowser.fDepotClass.fModuleCount = 0;
        // A class that holds a module refuses another, so this succeeds only with the count at
        // zero.
        ASSERT_TRUE(TPageDepotClass_AddModule(&fBrowser.fDepotClass, &fModule, 0, 0, 0));
    }

    TPageDepot* fDepot = nullptr;
    TPageDepotModule fModule{};
};

// ---- The class -------------------------------------------------------------------------------
TEST_F(PageDepotTest, TheSeventeenthDecoderIsRefusedAndFreePairsAreNeverFound)
{
    TPageDepotClass cls;
    TPageDepotClass_Initialize(&cls, 128, 0, 0);
    // In a new class all pairs are free, so a search that compared ids alone would find the first
    // free pair here.
    EXPECT_EQ(TPageDepotClass_FindDecoder(&cls, TPAGEDEPOT_DECODER_FREE), nullptr);
    // The ids run upwards from 100 until each slot is taken. The next add, 200, must fail and
    // leave nothing to be found, while 107 from the middle still leads to its decoder.
    for (int32_t id = 0; id < TPAGEDEPOT_DECODER_SLOTS; ++id)
        ASSERT_TRUE(TPageDepotClass_AddDecoder(&cls, 100 + id, &fBrowser.fGIF));
    EXPECT_FALSE(TPageDepotClass_AddDecoder(&cls, 200, &fBrowser.fGIF));
    EXPECT_EQ(TPageDepotClass_FindDecoder(&cls, 200), nullptr);
    const TPageDepotDecoder* found = TPageDepotClass_FindDecoder(&cls, 107);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->fClass, &fBrowser.fGIF);
    TPageDepotClass_Finalize(&cls);
}

TEST_F(PageDepotTest, ASecondModuleOrARefusedAttachIsNotInstalled)
{
    gModule = {};
    const TPageDepotModuleProcs procs = LoggingProcs();
    TPageDepotModule first{}, second{};
    TPageDepotModule_Initialize(&first, 1, 2, &procs);
    TPageDepotModule_Initialize(&second, 1, 2, &procs);
    TPageDepotClass cls;
    TPageDepotClass_Initialize(&cls, 128, 0, 0);
    gModule.attach = 0;
    // A refused attach leaves the count at 0, so the same module can be added again below.
    EXPECT_FALSE(TPageDepotClass_AddModule(&cls, &first, 7, 0, 0));
    EXPECT_EQ(cls.fModuleCount, 0);
    gModule.attach = 1;
    EXPECT_TRUE(TPageDepotClass_AddModule(&cls, &first, 8, 0, 0));
    // The second module is turned away before its attach procedure is called: the log has "attach
    // 7" and "attach 8" but no "attach 9".
    EXPECT_FALSE(TPageDepotClass_AddModule(&cls, &second, 9, 0, 0));
    EXPECT_EQ(TPageDepotClass_EnableModule(&cls, &second, 0), 1);  // not installed: the count
    // The answer is the module's index, here 0 for the first. A module that is not found gets the
    // count instead, which is 1 above.
    EXPECT_EQ(TPageDepotClass_EnableModule(&cls, &first, 1), 0);

    // Texts go to enabled modules; a refusal is the answer.
    EXPECT_TRUE(TPageDepotClass_SetUserAgent(&cls, "ua1"));
    gModule.text_answer = 0;
    EXPECT_FALSE(TPageDepotClass_SetUserAgent(&cls, "ua2"));
    TPageDepotClass_EnableModule(&cls, &first, 0);
    // The module is off, so it is not asked and its refusal does not count: the answer is true and
    // "agent ua3" is missing from the log. Finalizing still calls it, off or not.
    EXPECT_TRUE(TPageDepotClass_SetUserAgent(&cls, "ua3"));
    TPageDepotClass_Finalize(&cls);
    EXPECT_EQ(gModule.calls, (std::vector<std::string>{"attach 7", "attach 8", "agent ua1", "agent ua2", "finalize"}));
}

TEST_F(PageDepotTest, FinalizingWithDecodersAtWorkAsserts)
{
    TPageDepotClass cls;
    TPageDepotClass_Initialize(&cls, 128, 0, 0);
    cls.fActiveDecoders = 1;
    cls.fActiveAnimeDecoders = 2;
    // Has to exist before the call that asserts. Each of the two counters that is not zero gives
    // one assert, whatever its value, so 1 and 2 give two asserts and not three.
    TovaExpectAsserts asserts;
    TPageDepotClass_Finalize(&cls);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(PageDepotTest, TheDefaultKeyCodeOfCharactersAndKeys)
{
    struct Case {
        TPageDepotKeyEvent event;
        int32_t key, character;
    };
    // A character event gives its character as both key and character. For other keys the
    // character is 0 and the key is the third number without its 0x10000 bit: 0x10041 gives 0x41
    // and 0x10000 gives 0.
    const Case cases[] = {
        {{TOVA_PAGEDEPOT_KEY_CHARACTER, 'a', 0x10041, 0x3}, 'a', 'a'},
        {{24, 'a', 0x10041, 0x3}, 0x41, 0},
        {{0, 0, 0x10000, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at -1, so that an expected 0 proves the procedure wrote it.
        int32_t key = -1, character = -1;
        uint32_t modifiers = 0;
        fBrowser.fDepotClass.fKeyCode(&c.event, &key, &character, &modifiers);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(character, c.character);
        EXPECT_EQ(modifiers, c.event.fModifiers);
    }
}

TEST_F(PageDepotTest, RefreshIsSuppressedByTheFeatureBitOrTheParentDepot)
{
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    struct Case {
        uint32_t feature, parent_flag, expected;
    };
    // 65 is 64 with the lowest bit added, and that bit suppresses the refresh. In the third row
    // the feature is plain 64 and the flag comes from the parent pane's depot.
    const Case cases[] = {{64, 0, 0}, {65, 0, TOVA_DEPOT_NO_REFRESH}, {64, TOVA_DEPOT_NO_REFRESH, TOVA_DEPOT_NO_REFRESH}};
    for (const Case& c : cases) {
        fBrowser.fDepotClass.fFeature = c.feature;
        fRoot->fPageDepot.fFlag = c.parent_flag;
        // Bind works the flag out from the feature and the parent, so both are set before it.
        TPageDepot_Bind(&frame->fPageDepot, &fBrowser.fDepotClass, frame);
        EXPECT_EQ(frame->fPageDepot.fFlag, c.expected);
        ASSERT_TRUE(TPageDepot_Setup(&frame->fPageDepot, tova_false));
        TPageDepot_Tidy(&frame->fPageDepot, tova_false);
        EXPECT_EQ(frame->fPageDepot.fFlag, c.expected);  // started no more, the bit as at bind
    }
    // Puts back the feature value and the root's flag that the loop changed, before the tear-down
    // uses them.
    fBrowser.fDepotClass.fFeature = 64;
    fRoot->fPageDepot.fFlag = 0;
}

// ---- Set-up, tidy and the progress step ---------------------------------------------------------
// A browser whose virus checker finds level 3 in every URL with "bad".
class VirusCheckTestBase : public PageDepotTest {
protected:
    // Only made here. The derived fixture installs it in SetUp, while a test of this base does so
    // itself once it is ready for it.
    TVirusCheckerFactory fFactory{"bad", 3, -1};
};

TEST_F(PageDepotTest, AFailedSetUpLeavesNothing)
{
    // Set-up is repeated with an allocation failing. A run that succeeds tidies up after itself,
    // so that each run starts from a depot that is not set up; after a failed run the second
    // lambda checks the same.
    Tova2FailEachAllocation(
        [&] {
            if (!TPageDepot_Setup(fDepot, tova_false))
                return false;
            TPageDepot_Tidy(fDepot, tova_false);
            return true;
        },
        [&] { EXPECT_FALSE(TPageDepot_IsStarted(fDepot)); });
}

TEST_F(VirusCheckTestBase, AFailedRelayoutLetsGoOfTheKeptInclusionsAndTheCheck)
{
    // The checker goes in before set-up, so that set-up can also fail while the check is being
    // made.
    fBrowser.fVirusCheckerFactory = &fFactory;
    const TFixedString url = FixedString_NewCS("http://p.example/a.gif");
    fRoot->fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
    // The window stays busy, so that the check's unit given back posts no notice.
    fWindow->fDocumentProgressCount += 1;
    Tova2FailEachAllocation(
        [&] {
            if (!TPageDepot_Setup(fDepot, tova_false))
                return false;
            tova_pix pix = tova_pix_nil;
            TContent* content = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, 0);
            // Not counted in the window: made here, not loaded.
            if (!content || TPageDepot_NewInclusion(fDepot, TOVA_PAGEINCL_TYPE_IMAGE, url, content,
                                                    TOVA_PAGEINCL_FLAG_END_COUNTED, &pix)) {
                // An inclusion that was made owns the content from then on. When making it failed
                // the content is still the test's and is released here.
                if (content)
                    TContent_Release(content);
                TPageDepot_Tidy(fDepot, tova_false);
                return false;
            }
            // This tidy keeps the inclusions for the next layout. If the set-up after it fails,
            // nobody tidies again: the run just ends, so the failed set-up itself has to let go of
            // what was kept.
            TPageDepot_Tidy(fDepot, tova_true);
            if (!TPageDepot_Setup(fDepot, tova_true))
                return false;
            TPageDepot_Tidy(fDepot, tova_false);
            return true;
        },
        [&] { EXPECT_FALSE(TPageDepot_IsStarted(fDepot)); },
        [] {});  // a checker that cannot be made leaves the page unchecked
    // Takes back the unit that kept the window busy during the runs.
    fWindow->fDocumentProgressCount -= 1;
    TFixedString_Delete(url);
}

TEST_F(PageDepotTest, ARelayoutKeepsInclusionsWindowsAndTheDocumentTarget)
{
    Start();
    tova_pix loaded = tova_pix_nil, waiting = tova_pix_nil, unloaded = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/a.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &loaded), 1);
    // Bound on purpose, so that the type of -1 after the relayout shows that the binding was
    // undone.
    ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, loaded, TOVA_PAGEINCL_TYPE_OBJECT));
    ASSERT_EQ(TPageDepot_NewInclusion(fDepot, TOVA_PAGEINCL_TYPE_SCRIPT, tova_handle_nil, nullptr, 0, &waiting),
              TOVA_E_OK);
    const TFixedString url = FixedString_NewCS("http://p.example/x.js");
    // This one has a URL but no content, the one kind of the three that a relayout drops.
    ASSERT_EQ(TPageDepot_NewInclusion(fDepot, TOVA_PAGEINCL_TYPE_SCRIPT, url, nullptr, 0, &unloaded), TOVA_E_OK);
    TFixedString_Delete(url);
    ASSERT_NE(TPageDepot_AddAnchor(fDepot, "top", 3, 1, tova_pix_nil), tova_pix_nil);
    ASSERT_NE(TPageDepot_InternString(fDepot, "kept", 4), tova_handle_nil);
    const tova_pix window = TPageDepot_NewEmbedWindow(fDepot, 10, 10, 0);
    ASSERT_NE(window, tova_pix_nil);
    // Remembered, because the relayout has to keep the very same item as the document's target.
    const tova_pix target = fDepot->fDocumentTarget;

    TPageDepot_Tidy(fDepot, tova_true);
    EXPECT_FALSE(TPageDepot_IsStarted(fDepot));
    ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_true));
    // Kept: the loaded inclusion (unbound again) and the one without a URL; the unloaded URL is gone.
    EXPECT_EQ(Count(fDepot->fInclusionRoot), 2);
    EXPECT_EQ(Inclusion(loaded).fInclusionType, -1);
    EXPECT_NE(Inclusion(loaded).fContent, nullptr);
    EXPECT_EQ(Count(fDepot->fEmbedWindowRoot), 1);
    EXPECT_EQ(fDepot->fDocumentTarget, target);
    // Anchors and interned strings belong to a single layout, so both start empty again, unlike
    // the windows and the target.
    EXPECT_EQ(TPageDepot_FindAnchor(fDepot, "top", 3, 0), tova_pix_nil);
    EXPECT_EQ(Count(fDepot->fSlotRoot), 0);
}

TEST_F(PageDepotTest, AStoppedDepotStepsNothing)
{
    Start();
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/a.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    // Taken after the request, so it already holds the inclusion's unit.
    const int32_t before = fWindow->fDocumentProgressCount;
    const tova_pix queued = Queue({1, 0, 0});
    ASSERT_NE(queued, tova_pix_nil);
    // Without the stop, the next step would give the unit back, mark the inclusion as counted and
    // dispatch the event, as the following test shows. After it, all three stay as they are and
    // there is no wait to report.
    TPageDepot_StopInclusions(fDepot, tova_true);
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(fWindow->fDocumentProgressCount, before);
    EXPECT_FALSE(Inclusion(pix).fFlag & TOVA_PAGEINCL_FLAG_END_COUNTED);
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 1);
}

TEST_F(PageDepotTest, TheStepCountsADoneContentOnceAndDispatchesFinishedEvents)
{
    Start();
    tova_pix pix = tova_pix_nil;
    // Taken before the request, so the request brings it to one more and the finished content
    // brings it back.
    const int32_t before = fWindow->fDocumentProgressCount;
    ASSERT_EQ(Request("http://p.example/a.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    EXPECT_EQ(fWindow->fDocumentProgressCount, before + 1);
    const TPageQueuedEvent events[] = {{1, 0, 0}, {2, 40, 0}, {1, 0, 0}};
    for (const TPageQueuedEvent& e : events)
        ASSERT_NE(Queue(e), tova_pix_nil);
    // The first finishes and goes; the second reports its wait and stops the loop.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), 40);
    EXPECT_EQ(fWindow->fDocumentProgressCount, before);
    // The mark keeps a later step from giving the same unit back again; the count is compared once
    // more after the second step.
    EXPECT_TRUE(Inclusion(pix).fFlag & TOVA_PAGEINCL_FLAG_END_COUNTED);
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 2);
    // The second event has one step left and finishes now, and the third, which the first call did
    // not reach, finishes after it. The queue is empty, so there is nothing to wait for.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(fWindow->fDocumentProgressCount, before);
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 0);
}

// The older handsets' dispatch reports no wait of a script handler: the
// depot's step waits for nothing else.
TEST_F(PageDepotTest, OlderHandsetsDispatchWithoutAScriptsWakeUpTime)
{
    // The queued event holds a pointer to the type, so the type has to outlive the queue; static
    // storage gives it that.
    static constexpr TPageEventType kTask{TOVA_PAGEEVENT_SCRIPTTASK, "task"};
    Start();
    for (const bool older : {false, true}) {
        fBrowser.fDepotClass.fOlderRules = older ? tova_true : tova_false;
        // The cast gives both entries of the list the same type, without which the loop's list
        // could not be deduced. The null entry queues an event without a type.
        for (const TPageEventType* type : {static_cast<const TPageEventType*>(nullptr), &kTask}) {
            const TPageQueuedEvent events[] = {{2, 40, 0}, {1, 0, 0}};
            for (const TPageQueuedEvent& e : events)
                ASSERT_NE(Queue(e, type), tova_pix_nil);
            // Under both rules the first event goes from 2 steps to 1 and stops the loop, so the
            // second stays queued as well. Only the reported wait differs: 40 or none.
            EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), older ? TOVA_DEPOT_NO_WAIT : 40) << older;
            EXPECT_EQ(Count(fDepot->fEventQueueRoot), 2) << "the first still runs";
            EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
            EXPECT_EQ(Count(fDepot->fEventQueueRoot), 0);
        }
    }
    fBrowser.fDepotClass.fOlderRules = tova_false;
}

TEST_F(PageDepotTest, ARefreshStartsOnlyOnceItsDelayHasPassed)
{
    // The clock is set before anything reads it, so that the waits below are exact.
    TovaTestClock::Set(0);
    Start();
    fDepot->fFlag |= TOVA_DEPOT_REFRESH_PENDING;
    fDepot->fRefreshStart = int32_t(tovaGetTickCountPeer());
    fDepot->fRefreshDelay = 50;
    TovaTestClock::Advance(20);
    // 20 of the 50 ms have passed, so 30 are left.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), 30);
    TovaTestClock::Advance(30);
    // At exactly 50 ms the wait is 0, yet the refresh is still pending. It starts only when more
    // than its delay has passed, which is at 51 below.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), 0);
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    // Suppressed, it waits however long it is due.
    fDepot->fFlag |= TOVA_DEPOT_NO_REFRESH;
    TovaTestClock::Advance(1);
    // A suppressed refresh reports no wait rather than 0, so the caller is not told to come back
    // at once for something that cannot start.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    fDepot->fFlag &= ~TOVA_DEPOT_NO_REFRESH;
    // 51 ms have passed and nothing suppresses the refresh any more, so this step starts it and
    // clears the pending bit.
    TPageDepot_Progress(fDepot, tova_false);
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    TPageDepot_Tidy(fDepot, tova_false);
    // The test clock is shared by all tests, so it is put back to 0.
    TovaTestClock::Set(0);
}

TEST_F(PageDepotTest, QueuedEventsAreDispatchedForAboutAHundredMillisecondsAStep)
{
    Start();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(Queue({1, 0, 0}), tova_pix_nil);
    }
    TovaTestClock::Set(0);
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 0);  // the clock stood: every finished event went
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(Queue({1, 0, 0}), tova_pix_nil);
    }
    TovaTestClock::Set(60);  // each dispatch takes 60 ms
    // After the first dispatch 60 ms have gone and the loop goes on; after the second it is 120,
    // past the limit. Two events are left, and the 0 asks for another step at once.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), 0);
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 2);
    // The last two go in the next step, and nothing is left to hurry.
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 0);
    TovaTestClock::Set(0);
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, TheSafeStepLeavesStreamsModulesEventsAndRefreshAlone)
{
    InstallModule();
    // Drops the "attach 0" of the installation, so that the log holds only what the steps add.
    gModule.calls.clear();
    Start();
    TNSPStream stream{};
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(fDepot, TOVA_PAGEINCL_TYPE_NSP_STREAM, tova_handle_nil, nullptr, 0, &pix),
              TOVA_E_OK);
    ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, pix, TOVA_PAGEINCL_TYPE_NSP_STREAM));
    const TPageStreamFields fields{&stream, {}};
    // The record points at the local stream, so the depot is tidied before the test returns.
    DepotItem_WriteFields(fDepot, pix, &fields);
    ASSERT_NE(Queue({1, 0, 0}), tova_pix_nil);
    fDepot->fFlag |= TOVA_DEPOT_REFRESH_PENDING;
    // The refresh has been due for a second. If it is still pending after the safe step, that is
    // because the step left it alone and not because it was too early.
    fDepot->fRefreshStart = int32_t(tovaGetTickCountPeer()) - 1000;
    fDepot->fRefreshDelay = 0;

    // The safe step runs while all four kinds of work are ready, so each thing left undone was
    // left on purpose.
    TPageDepot_Progress(fDepot, tova_true);
    EXPECT_EQ(stream.fSteps, 0);
    EXPECT_TRUE(gModule.calls.empty());
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 1);
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);

    // The same depot with an ordinary step: the stream is stepped once, the module is called with
    // 0, the event goes and the refresh starts.
    TPageDepot_Progress(fDepot, tova_false);
    EXPECT_EQ(stream.fSteps, 1);
    EXPECT_EQ(gModule.calls, std::vector<std::string>{"step 0"});
    EXPECT_EQ(Count(fDepot->fEventQueueRoot), 0);
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    TPageDepot_Tidy(fDepot, tova_false);
}

// ---- The depot module ---------------------------------------------------------------------------
TEST_F(PageDepotTest, TheModuleIsActivatedOnceAndItsPendingItemReleasedAtTheFinalStep)
{
    InstallModule();
    Start();
    // With scripts off in the pane the module is not even tried: the log has no "activate" for
    // this call.
    fRoot->fPaneFlag |= TOVA_PANE_NOSCRIPT;
    EXPECT_EQ(TPageDepot_Module(fDepot, 5, tova_true), nullptr);
    fRoot->fPaneFlag &= ~TOVA_PANE_NOSCRIPT;
    gModule.attach = 0;
    // A refused activation leaves nothing active, so the next call tries again and can succeed.
    EXPECT_EQ(TPageDepot_Module(fDepot, 5, tova_true), nullptr);
    gModule.attach = 1;
    TPageDepotModuleState* state = TPageDepot_Module(fDepot, 5, tova_true);
    ASSERT_NE(state, nullptr);
    // The state is active by now, so the call returns it without activating again, although the
    // number passed is a different one.
    EXPECT_EQ(TPageDepot_Module(fDepot, 9, tova_true), state);
    EXPECT_EQ(state->fData[0], 2);  // the refused activation and the one that took

    state->fPendingItem = 77;
    state->fData[1] = 30;
    EXPECT_EQ(TPageDepot_StepModules(fDepot, 0), 30);  // only the final step looks at it
    EXPECT_EQ(state->fPendingItem, 77u);
    state->fData[2] = 1;  // the check keeps it
    // The final step asks about the pending item first. An answer other than 0 keeps it, so 77 is
    // still there.
    EXPECT_EQ(TPageDepot_StepModules(fDepot, 1), 30);
    EXPECT_EQ(state->fPendingItem, 77u);
    state->fData[2] = 0;
    // With the answer 0 the item is handed to the release procedure, logged as "release 77", and
    // the field is cleared.
    EXPECT_EQ(TPageDepot_StepModules(fDepot, 1), 30);
    EXPECT_EQ(state->fPendingItem, 0u);
    // The browser carries this flag only while a step runs; a flag left behind would make the next
    // step look entered again.
    EXPECT_FALSE(fBrowser.fFlags & TOVA_BROWSER_IN_SCRIPTPROGRESS);

    // A step entered again is reported and still runs.
    fBrowser.fFlags |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    {
        TovaExpectAsserts asserts;
        TPageDepot_StepModules(fDepot, 0);
        EXPECT_EQ(asserts.Count(), 1);
    }
    fBrowser.fFlags &= ~TOVA_BROWSER_IN_SCRIPTPROGRESS;
    TPageDepot_Tidy(fDepot, tova_false);
    EXPECT_FALSE(state->fActivated);
    // The two activations are the refused one and the one that took. The last "step 0" comes from
    // the step entered again, which shows that it still ran after its assert.
    EXPECT_EQ(gModule.calls, (std::vector<std::string>{"attach 0", "activate", "activate", "step 0", "step 1", "step 1",
                                                        "release 77", "step 0", "tidy"}));
}

TEST_F(PageDepotTest, AForgottenPaneIsNoOpenerAnyMore)
{
    InstallModule();
    TBrowserWindow* other = NewWindow();
    ASSERT_NE(other, nullptr);
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    // The frame is the opener of a pane in another window and of its own parent, so both places
    // have to be searched.
    other->fRootPane->fOpener = frame;
    fRoot->fOpener = frame;
    // A notice with 0 goes to the module but leaves the openers alone.
    TPageDepot_NotifyModules(&fBrowser.fDepotClass, frame, 0);
    EXPECT_EQ(other->fRootPane->fOpener, frame);
    // With 1 the pane is forgotten, and the two links to it must go, or they would point at a pane
    // that no longer exists.
    TPageDepot_NotifyModules(&fBrowser.fDepotClass, frame, 1);
    EXPECT_EQ(other->fRootPane->fOpener, nullptr);
    EXPECT_EQ(fRoot->fOpener, nullptr);
    // The module is told of both notices, whatever the flag.
    EXPECT_EQ(gModule.calls, (std::vector<std::string>{"attach 0", "notice 0", "notice 1"}));
}

// ---- Anchors and slots ----------------------------------------------------------------------------
TEST_F(PageDepotTest, AnAnchorIsFoundExactlyFirstThenIgnoringCase)
{
    Start();
    // Both spellings are added, the capitalised one first. A search that ignored case from the
    // start would find this one for "intro" as well.
    const tova_pix upper = TPageDepot_AddAnchor(fDepot, "Intro", 5, 0x3, 11);
    const tova_pix exact = TPageDepot_AddAnchorEx(fDepot, "intro", 5, 0x1, 12, 99);
    const tova_pix other = TPageDepot_AddAnchor(fDepot, "END", 3, 0x2, 13);
    struct Case {
        const char* name;
        uint32_t mask;
        tova_pix expected;
    };
    // The mask must share a bit with the anchor's flags. "intro" with 0x2 passes over the exact
    // one (flags 0x1) and falls back to "Intro" (0x3). "INTRO" has no exact match, so the first
    // one ignoring case wins. "end" with 0x1 fails because END carries only 0x2, and "intr" fails
    // because the whole name has to match.
    const Case cases[] = {
        {"intro", 0x1, exact}, {"intro", 0x2, upper}, {"INTRO", 0x1, upper},
        {"end", 0x2, other},   {"end", 0x1, tova_pix_nil}, {"intr", 0, tova_pix_nil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mask));
        EXPECT_EQ(TPageDepot_FindAnchor(fDepot, c.name, int32_t(std::char_traits<char>::length(c.name)), c.mask),
                  c.expected);
    }
    const TString name = String_NewCS("intro");
    // A mask of 0 asks for no flag, so the exact name is found.
    EXPECT_EQ(TPageDepot_FindAnchorString(fDepot, name, 0), exact);
    tova2::tova_std_vhandle_free(name);
    TPageAnchor anchor;
    ASSERT_TRUE(TPageDepot_ReadAnchor(fDepot, exact, &anchor));
    // The target and the extra value are the last two arguments given to AddAnchorEx.
    EXPECT_EQ(anchor.fTarget, 12u);
    EXPECT_EQ(anchor.fExtra, 99);
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, SlotsFillAChunkOfSixteenBeforeTheNext)
{
    Start();
    // Sixteen strings fill the first chunk and the seventeenth opens the second, so the count is
    // 2.
    for (int i = 0; i < 17; ++i) {
        const std::string text = "s" + std::to_string(i);
        ASSERT_NE(TPageDepot_InternString(fDepot, text.data(), int32_t(text.size())), tova_handle_nil);
    }
    EXPECT_EQ(Count(fDepot->fSlotRoot), 2);
    TString kept = String_NewCS("owned");
    // The depot takes the string over, so the test does not free it. It goes into a free slot of
    // the second chunk, and the count stays 2.
    ASSERT_TRUE(TPageDepot_KeepString(fDepot, kept));
    EXPECT_EQ(Count(fDepot->fSlotRoot), 2);
    TFixedString url;
    // The text is a whole URL of 17 characters, so it resolves without a base. The result is not
    // freed here, because a slot of the depot holds it until the tidy.
    ASSERT_EQ(TPageDepot_ResolveURL(fDepot, tova_handle_nil, "http://q.example/", 17, &url), TOVA_E_OK);
    EXPECT_EQ(Text(url), "http://q.example/");
    TPageDepot_Tidy(fDepot, tova_false);  // the leak check sees every slot released
}

// ---- Host windows -----------------------------------------------------------------------------------
std::vector<std::string> gWindows;
// A window is named by its width, so that the log tells which one was hidden. The last procedure
// gives 30 as the focused window, which the depot must not ask the display to hide.
const TDepotDisplayProcs kDepotDisplay{
    [](TBrowserPane*, int32_t width, int32_t, intptr_t* second) -> intptr_t {
        *second = 5;
        return width > 100 ? 0 : width;  // wider windows are refused
    },
    [](TBrowserPane*, intptr_t window) { gWindows.push_back("hide " + std::to_string(window)); },
    [](TBrowserPane*) -> intptr_t { return 30; },
};

TEST_F(PageDepotTest, ARefusedWindowIsReportedAndOnlyWindowsOutsideTheViewAreHidden)
{
    gWindows.clear();
    gTova2DepotDisplay = &kDepotDisplay;
    Start();
    // The queue may already hold notices, so the test counts from here.
    const size_t notices = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE).size();
    const tova_pix refused = TPageDepot_NewEmbedWindow(fDepot, 200, 10, 0);
    // A refusal still gives an item, but its record has no window.
    ASSERT_NE(refused, tova_pix_nil);
    TPageEmbedWindow record;
    ASSERT_TRUE(TPageDepot_ReadEmbedWindow(fDepot, refused, &record));
    EXPECT_EQ(record.fWindow, 0);
    // The fake writes 5 into the second value even when it refuses, so the record must not take it
    // over.
    EXPECT_EQ(record.fHostValue, 0);
    const auto posted = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(posted.size(), notices + 1);
    EXPECT_EQ(posted.back().fErrorNotice.fKind, 0);
    EXPECT_EQ(posted.back().fErrorNotice.fReason, 2);

    fRoot->fDisplay.fVisibleWidth = 100;
    fRoot->fDisplay.fVisibleHeight = 100;
    fRoot->fPageLayout.fScrollY = 500;  // the view: 0,500 to 100,600
    struct Place {
        int32_t width;
        int32_t box[4];
    };
    // The boxes are left, top, right, bottom. Windows 40 to 43 touch one edge of the view each: 40
    // ends at 500, where the view begins, and 42 starts at 100, where it ends. 44 starts at 99,599
    // and so still overlaps the corner by one unit, which is enough to stay.
    const Place places[] = {{10, {0, 0, 50, 50}},       {20, {0, 550, 50, 560}},   {30, {0, 0, 10, 10}},
                            {40, {0, 450, 50, 500}},    {41, {0, 600, 50, 650}},   {42, {100, 550, 150, 560}},
                            {43, {-50, 550, 0, 560}},   {44, {99, 599, 150, 650}}};
    std::vector<tova_pix> shown;
    for (const Place& p : places) {
        const tova_pix pix = TPageDepot_NewEmbedWindow(fDepot, p.width, 5, 0);
        ASSERT_TRUE(TPageDepot_ReadEmbedWindow(fDepot, pix, &record));
        // The test marks the windows as shown itself, because hiding looks at this flag.
        record.fFlags |= TOVA_EMBEDWIN_SHOWN;
        std::copy(p.box, p.box + 4, record.fBox);
        TPageDepot_WriteEmbedWindow(fDepot, pix, &record);
        shown.push_back(pix);
    }
    TPageDepot_HideWindowsOutside(fDepot);
    // Those that left the view or only touch its edges go; the third too, but
    // the host holds it focused.
    EXPECT_EQ(gWindows, (std::vector<std::string>{"hide 10", "hide 40", "hide 41", "hide 42", "hide 43"}));
    // Window 30 loses its flag like the others outside the view, although the display was not
    // asked to hide it. Only 20 and 44 stay shown.
    const uint32_t expected_shown[] = {0, TOVA_EMBEDWIN_SHOWN, 0, 0, 0, 0, 0, TOVA_EMBEDWIN_SHOWN};
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(TPageDepot_ReadEmbedWindow(fDepot, shown[size_t(i)], &record));
        EXPECT_EQ(record.fFlags & TOVA_EMBEDWIN_SHOWN, expected_shown[i]);
    }
    // Hiding a single window does not look at the view: 20 is inside it and goes all the same.
    // With the five above that makes six entries.
    TPageDepot_HideEmbedWindow(fDepot, shown[1]);
    TPageDepot_HideEmbedWindow(fDepot, refused);  // no window: nothing to hide
    EXPECT_EQ(gWindows.back(), "hide 20");
    EXPECT_EQ(gWindows.size(), 6u);
    TPageDepot_Tidy(fDepot, tova_false);
}

// ---- Inclusions -------------------------------------------------------------------------------------
TEST_F(PageDepotTest, OnlyTypesZeroToFiveAreMade)
{
    Start();
    for (int32_t type : {-1, 6, 7}) {
        // Starts as something other than nil, so the check shows that the refusal wrote it.
        tova_pix pix = 1;
        EXPECT_EQ(TPageDepot_NewInclusion(fDepot, type, tova_handle_nil, nullptr, 0, &pix), TOVA_E_INVAL);
        EXPECT_EQ(pix, tova_pix_nil);
    }
    EXPECT_EQ(Count(fDepot->fInclusionRoot), 0);
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, ATypeBindsOnlyIntoARecordAsLarge)
{
    Start();
    struct Case {
        int32_t made, bound;
        tova_bool fits;
        uint32_t depot_bit;
    };
    // A record is as large as the type it was made for needs, and a type can be bound only if it
    // fits. An image does not fit into a style sheet's record, nor a stream into a procedure's,
    // while the other way round a procedure fits into a stream's. The object's record takes all
    // three types tried here. Binding -1 unbinds, and that works too.
    const Case cases[] = {
        {TOVA_PAGEINCL_TYPE_STYLESHEET, TOVA_PAGEINCL_TYPE_IMAGE, 0, 0},
        {TOVA_PAGEINCL_TYPE_STYLESHEET, TOVA_PAGEINCL_TYPE_SCRIPT, 1, TOVA_DEPOT_LOADS_SCRIPT},
        {TOVA_PAGEINCL_TYPE_PROC, TOVA_PAGEINCL_TYPE_NSP_STREAM, 0, 0},
        {TOVA_PAGEINCL_TYPE_NSP_STREAM, TOVA_PAGEINCL_TYPE_PROC, 1, 0},
        {TOVA_PAGEINCL_TYPE_OBJECT, TOVA_PAGEINCL_TYPE_IMAGE, 1, TOVA_DEPOT_USES_IMAGE},
        {TOVA_PAGEINCL_TYPE_OBJECT, TOVA_PAGEINCL_TYPE_NSP_STREAM, 1, TOVA_DEPOT_USES_NSP_STREAM},
        {TOVA_PAGEINCL_TYPE_OBJECT, TOVA_PAGEINCL_TYPE_STYLESHEET, 1, TOVA_DEPOT_LOADS_STYLESHEET},
        {TOVA_PAGEINCL_TYPE_IMAGE, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.made) + " as " + std::to_string(c.bound));
        tova_pix pix = tova_pix_nil;
        ASSERT_EQ(TPageDepot_NewInclusion(fDepot, c.made, tova_handle_nil, nullptr, 0, &pix), TOVA_E_OK);
        // These bits tell which types the depot uses, and they add up. They are cleared in each
        // round, so that what is found afterwards comes from this one binding.
        fDepot->fFlag &= ~0x1E00u;
        EXPECT_EQ(TPageDepot_BindInclusionType(fDepot, pix, c.bound), c.fits);
        // A refused binding leaves the inclusion unbound, as it was made.
        EXPECT_EQ(Inclusion(pix).fInclusionType, c.fits ? c.bound : -1);
        EXPECT_EQ(fDepot->fFlag & 0x1E00u, c.depot_bit);
    }
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, EqualRequestsShareByShareMode)
{
    Start();
    const int32_t base = fWindow->fDocumentProgressCount;
    tova_pix object = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_OBJECT, 0, &object), 1);
    // A new load costs one progress unit. The shared requests below cost none.
    EXPECT_EQ(fWindow->fDocumentProgressCount, base + 1);

    // Share mode 0: an unbound inclusion made as type 4 serves any type, with 1.
    tova_pix again = tova_pix_nil;
    EXPECT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_SCRIPT, 0, &again), 1);
    EXPECT_EQ(again, object);
    // Share mode 1 while it is unbound: the same.
    EXPECT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_SCRIPT, 1, &again), 1);
    EXPECT_EQ(again, object);
    // From here on the inclusion is in use. The same request now gives 0 instead of 1, which tells
    // the caller that there is nothing left to bind.
    ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, object, TOVA_PAGEINCL_TYPE_SCRIPT));
    // Bound: share mode 0 gets it with 0 ...
    EXPECT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_SCRIPT, 0, &again), 0);
    EXPECT_EQ(again, object);
    // ... share mode 1 a second inclusion over a copy of its content, with the new fragment ...
    tova_pix copy = tova_pix_nil;
    EXPECT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_SCRIPT, 1, &copy, "part"), 1);
    ASSERT_NE(copy, object);
    const TPageInclusion shared = Inclusion(copy);
    ASSERT_NE(shared.fContent, nullptr);
    // The copy has a content of its own, since the fragment differs, but its record carries the
    // same URL handle as the first.
    EXPECT_NE(shared.fContent, Inclusion(object).fContent);
    EXPECT_EQ(FragmentOf(shared.fContent), "#part");
    EXPECT_EQ(shared.fURL, Inclusion(object).fURL);
    // ... and share mode 2 a load of its own.
    tova_pix own = tova_pix_nil;
    EXPECT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_SCRIPT, 2, &own), 1);
    EXPECT_NE(own, object);
    // Of the six requests for this URL three made inclusions: the first, the copy and the load of
    // its own. Each of them took a unit.
    EXPECT_EQ(Count(fDepot->fInclusionRoot), 3);
    EXPECT_EQ(fWindow->fDocumentProgressCount, base + 3);

    // An unbound style sheet does not serve an image.
    tova_pix sheet = tova_pix_nil, image = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/s", TOVA_PAGEINCL_TYPE_STYLESHEET, 0, &sheet), 1);
    // The style sheet's record is too small for an image, so sharing it would leave an inclusion
    // that cannot be bound; a second one is made instead.
    ASSERT_EQ(Request("http://p.example/s", TOVA_PAGEINCL_TYPE_IMAGE, 0, &image), 1);
    EXPECT_NE(image, sheet);
    TovaExpectAsserts asserts;
    // Share modes run from 0 to 2. Another one is a caller's mistake, which asserts and fails.
    EXPECT_EQ(Request("http://p.example/s", TOVA_PAGEINCL_TYPE_IMAGE, 3, &image), -1);
    EXPECT_EQ(asserts.Count(), 1);
    TPageDepot_Tidy(fDepot, tova_false);
    // No step has run, so no unit was given back on the way; the tidy returns them all.
    EXPECT_EQ(fWindow->fDocumentProgressCount, base);
}

TEST_F(PageDepotTest, ARequestThatRunsOutOfMemoryLeavesNothing)
{
    Start();
    tova_pix first = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/o", TOVA_PAGEINCL_TYPE_IMAGE, 0, &first), 1);
    // Bound, so that the request with share mode 1 has to copy its content instead of handing out
    // the inclusion itself.
    ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, first, TOVA_PAGEINCL_TYPE_IMAGE));
    struct Case {
        const char* url;
        int32_t share;
        uint32_t query;
    };
    // The cases take different paths through a request: a plain load, a copy, a second load of the
    // same URL, and with the query bit set a question to the host in place of a load.
    const Case cases[] = {{"http://p.example/new", 0, 0},
                          {"http://p.example/o", 1, 0},  // a copy of the first one's content
                          {"http://p.example/o", 2, 0},
                          {"http://p.example/asked", 0, 0x1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        fRoot->fSettings.fQueryMask = c.query;
        const int32_t count = Count(fDepot->fInclusionRoot);
        const int32_t progress = fWindow->fDocumentProgressCount;
        Tova2FailEachAllocation(
            [&] {
                tova_pix pix = tova_pix_nil;
                const int32_t result = Request(c.url, TOVA_PAGEINCL_TYPE_IMAGE, c.share, &pix);
                // Any other result counts as out of memory, and that run must have left nothing
                // behind.
                if (result != 1)
                    return false;
                // A run that worked is undone, so that the counts below hold for the next case.
                // The inclusion is tidied while its item is still in the tree, and only then is
                // the item removed.
                TPageDepot_TidyInclusion(fDepot, pix);
                TTree_Remove(&fDepot->fTree, pix);
                TBrowserCommandFilter all{};
                // The case that asks the host queues a command naming the inclusion just removed,
                // so the queue is emptied with it.
                TBrowser_CancelCommands(&fBrowser, &all);
                return true;
            },
            [&] {
                // Compared with the state before the runs: neither an inclusion nor a progress
                // unit may stay behind from a request that broke off.
                EXPECT_EQ(Count(fDepot->fInclusionRoot), count);
                EXPECT_EQ(fWindow->fDocumentProgressCount, progress);
            });
    }
    fRoot->fSettings.fQueryMask = 0;
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, InclusionsWaitingToShareGetTheirOwnCopyFromTheReply)
{
    Start();
    tova_pix first = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(fDepot, TOVA_PAGEINCL_TYPE_IMAGE, tova_handle_nil, nullptr, 0, &first),
              TOVA_E_OK);
    const TFixedString url = FixedString_NewCS("http://p.example/w.gif");
    {
        // Builds by hand the state of an inclusion whose query is with the host: it has a URL,
        // waits for the reply and has no content.
        TPageInclusion incl = Inclusion(first);
        TFixedString_Delete(incl.fURL);
        // The record gets a handle of its own, made after its old one was freed, so the test can
        // free its own further down.
        incl.fURL = FixedString_NewFS(url);
        incl.fFlag |= TOVA_PAGEINCL_FLAG_WAIT_REPLY;
        TPageDepot_WriteInclusion(fDepot, first, &incl);
    }
    // With an unbound first inclusion the next request would simply be given that one. Bound, it
    // makes the later ones wait for a copy.
    ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, first, TOVA_PAGEINCL_TYPE_IMAGE));
    tova_pix second = tova_pix_nil, third = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/w.gif", TOVA_PAGEINCL_TYPE_IMAGE, 1, &second), 1);
    EXPECT_EQ(Inclusion(second).fContent, nullptr);
    ASSERT_EQ(Request("http://p.example/w.gif", TOVA_PAGEINCL_TYPE_IMAGE, 1, &third), 1);
    // The first is marked as well. It waits for the reply and not for a share, but the mark tells
    // that others want its content.
    for (tova_pix pix : {first, second, third})
        EXPECT_TRUE(Inclusion(pix).fFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);

    // The reply stores the first one's content, and shares it.
    TContent* content = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, 0);
    TFixedString_Delete(url);
    TPageInclusion incl = Inclusion(first);
    incl.fContent = content;
    // Both waits end before the sharing, so that the first inclusion is not taken for one that
    // still waits.
    incl.fFlag &= ~(TOVA_PAGEINCL_FLAG_WAIT_REPLY | TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    incl.fFlag |= TOVA_PAGEINCL_FLAG_END_COUNTED;  // the reply's unit is the query's
    TPageDepot_WriteInclusion(fDepot, first, &incl);
    const int32_t before = fWindow->fDocumentProgressCount;
    EXPECT_TRUE(TPageDepot_ShareInclusionContent(fDepot, first));
    // Each of the two copies is a load of its own and takes a unit. The first one adds none, being
    // marked as counted.
    EXPECT_EQ(fWindow->fDocumentProgressCount, before + 2);
    for (tova_pix pix : {second, third}) {
        const TPageInclusion waiting = Inclusion(pix);
        EXPECT_FALSE(waiting.fFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
        ASSERT_NE(waiting.fContent, nullptr);
        // The waiting inclusions get copies and not the same pointer, so that each can release its
        // own.
        EXPECT_NE(waiting.fContent, content);
    }
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, AnHTTPSPageRefusesHTTPInclusions)
{
    struct Case {
        const char* page;
        const char* inclusion;
        int32_t result;
        bool notice;
    };
    // Only the first pairing is refused, the plain inclusion on an HTTPS page; the reverse, an
    // HTTPS inclusion on a plain page, is fine.
    const Case cases[] = {
        {"https://p.example/", "http://p.example/a.gif", -2, true},
        {"http://p.example/", "https://p.example/a.gif", 1, false},
        {"https://p.example/", "https://p.example/a.gif", 1, false},
        {"http://p.example/", "http://p.example/a.gif", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.inclusion);
        Start(c.page);
        const size_t notices = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE).size();
        tova_pix pix = tova_pix_nil;
        EXPECT_EQ(Request(c.inclusion, TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), c.result);
        // A refused request leaves no empty inclusion behind.
        EXPECT_EQ(Count(fDepot->fInclusionRoot), c.result == 1 ? 1 : 0);
        const auto posted = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
        ASSERT_EQ(posted.size(), notices + (c.notice ? 1 : 0));
        if (c.notice) {
            EXPECT_EQ(posted.back().fErrorNotice.fKind, 3);
            EXPECT_EQ(posted.back().fErrorNotice.fReason, 7);
            // The notice names the refused URL, not the page's.
            EXPECT_EQ(Text(posted.back().fErrorNotice.fURL), c.inclusion);
        }
        TPageDepot_Tidy(fDepot, tova_false);
        // Start overwrites the pane's content, so the old one is released before the next round,
        // and after the depot has been tidied.
        TContent_Release(fRoot->fContent);
        fRoot->fContent = nullptr;
    }
    // With the check off the load is made.
    TPageDepotClass_SetMixedContentCheck(&fBrowser.fDepotClass, tova_true);
    Start("https://p.example/");
    tova_pix pix = tova_pix_nil;
    EXPECT_EQ(Request("http://p.example/a.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    // Passing tova_true above let the plain load through, so tova_false is the state that refuses
    // again.
    TPageDepotClass_SetMixedContentCheck(&fBrowser.fDepotClass, tova_false);
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, TheHostIsAskedForAnImageBeforeItLoads)
{
    Start();
    // This bit asks about images only, as the script below shows.
    fRoot->fSettings.fQueryMask = 0x1;
    const int32_t before = fWindow->fDocumentProgressCount;
    tova_pix image = tova_pix_nil, script = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/q.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &image), 1);
    const TPageInclusion incl = Inclusion(image);
    // The request succeeded, but without a content: until the host replies the inclusion is a mere
    // placeholder with its wait flag set.
    EXPECT_EQ(incl.fContent, nullptr);
    EXPECT_TRUE(TPageInclusion_IsWaitForReply(&incl));
    const auto queries = Queued(TOVA_BROWSER_CMD_INCLUSION);
    ASSERT_EQ(queries.size(), 1u);
    // The command names the inclusion by its item, and that is how the reply finds it again.
    EXPECT_EQ(queries[0].fInclusion.fInclusion, image);
    EXPECT_EQ(queries[0].fValue, TOVA_PAGEINCL_TYPE_IMAGE);
    EXPECT_EQ(fWindow->fDocumentProgressCount, before);  // nothing loads
    // A script is not asked about.
    ASSERT_EQ(Request("http://p.example/q.js", TOVA_PAGEINCL_TYPE_SCRIPT, 0, &script), 1);
    EXPECT_NE(Inclusion(script).fContent, nullptr);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_INCLUSION).size(), 1u);

    // A second request for the bound image waits to share the reply's content.
    ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, image, TOVA_PAGEINCL_TYPE_IMAGE));
    tova_pix sharer = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/q.gif", TOVA_PAGEINCL_TYPE_IMAGE, 1, &sharer), 1);
    EXPECT_TRUE(Inclusion(sharer).fFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    // Neither the image nor its sharer has a content yet, so neither has a unit in this count.
    const int32_t waiting = fWindow->fDocumentProgressCount;
    // The host lets it load.
    int32_t at = 0;
    TBrowserCommand peeked;
    // Other commands may stand before the query. If there is none the loop ends at the end of the
    // queue, and the fetch below is checked for null.
    while (TBrowser_CommandPeek(&fBrowser, at, &peeked) && peeked.fCode != TOVA_BROWSER_CMD_INCLUSION)
        ++at;
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, at);
    ASSERT_NE(held, nullptr);
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, held);
    // Anything the host wants to say is in the reply's first value; 1 lets the image load.
    reply.fR[0] = 1;
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
    const TPageInclusion loaded = Inclusion(image);
    ASSERT_NE(loaded.fContent, nullptr);
    // The reply has to end both waits of the image, the one for the host and the mark that others
    // wait to share.
    EXPECT_FALSE(loaded.fFlag & (TOVA_PAGEINCL_FLAG_WAIT_REPLY | TOVA_PAGEINCL_FLAG_WAIT_SHARE));
    const TPageInclusion copy = Inclusion(sharer);
    ASSERT_NE(copy.fContent, nullptr);
    EXPECT_NE(copy.fContent, loaded.fContent);
    EXPECT_FALSE(copy.fFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    // One unit for the image's load and one for the sharer's copy, both made within the reply.
    EXPECT_EQ(fWindow->fDocumentProgressCount, waiting + 2);
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, ProgressSumsTheInclusionsAndKnowsWhenTheyAreDone)
{
    // The depot is not set up yet, so it cannot say that its inclusions are done: the sum takes
    // bit 0x4 out of the state.
    TBrowserProgressInfo info{};
    info.fState = TOVA_PROGRESS_FINISHED;
    TPageDepot_SumInclusionProgress(fDepot, &info);
    EXPECT_EQ(info.fState, TOVA_PROGRESS_FINISHED & ~0x4);
    Start();
    tova_pix a = tova_pix_nil, b = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/a.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &a), 1);
    ASSERT_EQ(Request("http://p.example/b.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &b), 1);
    // Clears the done bit, so that this inclusion counts as still loading.
    TContentSpec_ChangeFlag(Inclusion(b).fContent->fSpec, TOVA_SPEC_DONE, 0);
    Update(b, TOVA_PAGEINCL_FLAG_NOT_SUMMED, Inclusion(b).fContent);
    // The sum only takes bits out of the state, so the full state is put in again before each
    // comparison that needs it.
    info.fState = TOVA_PROGRESS_FINISHED;
    TPageDepot_SumInclusionProgress(fDepot, &info);
    EXPECT_EQ(info.fState, TOVA_PROGRESS_FINISHED);  // the unfinished one is left out
    Update(b, 0, Inclusion(b).fContent);
    TPageInclusion incl = Inclusion(b);
    // Cleared by hand, because Update can only add flags. With b back in the sum the state loses
    // 0x4 again.
    incl.fFlag &= ~TOVA_PAGEINCL_FLAG_NOT_SUMMED;
    TPageDepot_WriteInclusion(fDepot, b, &incl);
    TPageDepot_SumInclusionProgress(fDepot, &info);
    EXPECT_EQ(info.fState, TOVA_PROGRESS_FINISHED & ~0x4);

    // A plug-in stream without a content counts by its own counters.
    TPageDepot_Tidy(fDepot, tova_false);
    // The depot is empty again, so the sums below come from the streams alone.
    ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
    // The first stream has 10 bytes and a total of -1, so it counts as undeclared; the second has
    // 5 of a declared 20 and is not finished.
    TNSPStream streams[2] = {{{3, 4}, 10, -1, 1, 0}, {{1, 1}, 5, 20, 0, 0}};
    for (TNSPStream& stream : streams) {
        tova_pix pix = tova_pix_nil;
        ASSERT_EQ(TPageDepot_NewInclusion(fDepot, TOVA_PAGEINCL_TYPE_NSP_STREAM, tova_handle_nil, nullptr, 0, &pix),
                  TOVA_E_OK);
        ASSERT_TRUE(TPageDepot_BindInclusionType(fDepot, pix, TOVA_PAGEINCL_TYPE_NSP_STREAM));
        const TPageStreamFields fields{&stream, {}};
        DepotItem_WriteFields(fDepot, pix, &fields);
        // A new sum for each round, taken over all streams so far. In the first round the finished
        // stream is alone and the state stays whole; in the second the unfinished one has joined
        // it and 0x4 goes.
        TBrowserProgressInfo sum{};
        sum.fState = TOVA_PROGRESS_FINISHED;
        TPageDepot_SumInclusionProgress(fDepot, &sum);
        EXPECT_EQ(sum.fState, &stream == streams ? TOVA_PROGRESS_FINISHED : TOVA_PROGRESS_FINISHED & ~0x4);
        if (&stream != streams) {
            // The counters of both streams are added: 3 + 1 and 4 + 1. The received bytes are kept
            // apart, by whether the total was declared.
            EXPECT_EQ(sum.fCounters[0], 4);
            EXPECT_EQ(sum.fCounters[1], 5);
            EXPECT_EQ(sum.fUndeclaredCount, 1);
            EXPECT_EQ(sum.fUndeclaredReceived, 10);
            EXPECT_EQ(sum.fDeclaredCount, 1);
            EXPECT_EQ(sum.fDeclaredReceived, 5);
            EXPECT_EQ(sum.fDeclaredTotal, 20);
        }
    }
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, ARequestCarriesThePanesOriginAndState)
{
    struct Case {
        uint32_t request, pane_flags, page_flags;
        intptr_t context;
        uint32_t expected;
    };
    // All rows gain 0x4000. In the second the request's 0x400 gives way to the page's 0x800, and
    // 0x10000 comes along from the page. In the fourth the pane's abort flag turns 0x400 into
    // 0x800 while 0x1000 stays, so 0x1400 becomes 0x1800. In the last a context that is not zero
    // adds 0x100000.
    const Case cases[] = {
        {0x40, 0, 0, 0, 0x4000 | 0x40},
        {0x400, 0, 0x10800, 0, 0x4000 | 0x10000 | 0x800},  // the cache field takes the page's origin
        {0x800, 0, 0x20000, 0, 0x4000 | 0x20000 | 0x800},
        {0x1400, TOVA_PANE_ABORT, 0, 0, 0x4000 | 0x1800},
        {0, 0, 0, 9, 0x4000 | 0x100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Start();
        fRoot->fContent->fBy = c.page_flags;
        fRoot->fPaneFlag |= c.pane_flags;
        // Comes after Start and is needed again in each round, because the tidy clears the
        // context.
        TPageDepot_SetRequestContext(fDepot, c.context, 0);
        const TFixedString url = FixedString_NewCS("http://p.example/f.gif");
        TContentRequest request;
        ASSERT_EQ(TPageDepot_SetupRequest(fDepot, &request, url, c.request, tova2::TOVA_CHARSET_UTF_8), TOVA_E_OK);
        TFixedString_Delete(url);
        tova_pix pix = tova_pix_nil;
        ASSERT_EQ(TPageDepot_RequestInclusion(fDepot, &request, TOVA_PAGEINCL_TYPE_IMAGE, -1, 0, &pix), 1);
        // Read after RequestInclusion has worked on the request, so the request may be cleared
        // only after this.
        EXPECT_EQ(TContentRequest_Flags(&request), c.expected);
        TContentRequest_Clear(&request);
        fRoot->fPaneFlag &= ~c.pane_flags;
        TPageDepot_Tidy(fDepot, tova_false);
        EXPECT_EQ(fDepot->fRequestContext[0], 0);
        TContent_Release(fRoot->fContent);
        fRoot->fContent = nullptr;
    }
}

TEST_F(PageDepotTest, RequestsTakeTheDocumentsSetAndUTF8ForAnyUnicodeSet)
{
    struct Case {
        int32_t parser, document, expected;
    };
    // Both byte orders of UTF-16 turn into UTF-8, and the other sets pass unchanged. Without a
    // parser there is no document set to take, and the answer is -1.
    const Case cases[] = {
        {TOVA_PARSER_HTML, tova2::TOVA_CHARSET_SHIFT_JIS, tova2::TOVA_CHARSET_SHIFT_JIS},
        {TOVA_PARSER_HTML, tova2::TOVA_CHARSET_UTF_16LE, tova2::TOVA_CHARSET_UTF_8},
        {TOVA_PARSER_HTML, tova2::TOVA_CHARSET_UTF_16BE, tova2::TOVA_CHARSET_UTF_8},
        {TOVA_PARSER_HTML, tova2::TOVA_CHARSET_ISO_8859_1, tova2::TOVA_CHARSET_ISO_8859_1},
        {TOVA_PARSER_NONE, tova2::TOVA_CHARSET_UTF_16LE, -1},
    };
    for (const Case& c : cases) {
        fRoot->fDocChain.fParser = c.parser;
        fRoot->fDocChain.fCharSet = c.document;
        // The same in all rows, so that a result such as Shift_JIS can only have come from the
        // document's own set.
        fRoot->fDocChain.fInternalCharSet = tova2::TOVA_CHARSET_UTF_8;
        EXPECT_EQ(TPageDepot_URLCharSet(fDepot), c.expected) << c.document;
    }
    fRoot->fDocChain.fParser = TOVA_PARSER_NONE;
}

// The depot's requests are the network's, made over its pane's hub: their
// scheme is known and an http:, https: or file: fragment is kept apart.
TEST_F(PageDepotTest, TheDepotsRequestsAreMadeOverItsPanesHub)
{
    // A scheme of -1 means that the row does not check it. The about: URL keeps its "#x", since
    // the fragment is split off for the three named schemes only. A character set of -1 is stored
    // as 0 and the others as given.
    const struct {
        const char* url;
        int32_t charset;
        int32_t scheme;
        const char* stored;
        const char* fragment;  // nil: none kept apart
        int32_t kept_charset;
    } cases[] = {
        {"http://p.example/a.css#top", tova2::TOVA_CHARSET_SHIFT_JIS, TOVA_URLSCHEME_HTTP, "http://p.example/a.css",
         "#top", tova2::TOVA_CHARSET_SHIFT_JIS},
        {"file:///C:/x.gif#f", -1, TOVA_URLSCHEME_FILE, "file:///C:/x.gif", "#f", 0},
        {"about:blank#x", tova2::TOVA_CHARSET_UTF_8, -1, "about:blank#x", nullptr, tova2::TOVA_CHARSET_UTF_8},
    };
    for (const auto& c : cases) {
        const TFixedString url = FixedString_NewCS(c.url);
        TContentRequest request;
        ASSERT_EQ(TPageDepot_SetupRequest(fDepot, &request, url, 0x420, c.charset), TOVA_E_OK) << c.url;
        TFixedString_Delete(url);
        EXPECT_EQ(request.fHub, &fBrowser.fContentHub) << c.url;
        EXPECT_EQ(request.fMethod, TOVA_CONTENT_METHOD_GET);
        // Set-up keeps the caller's flags as they are.
        EXPECT_EQ(request.fFlags, 0x420u);
        if (c.scheme >= 0) {
            EXPECT_EQ(request.fScheme, c.scheme) << c.url;
        }
        EXPECT_TRUE(TFixedString_EqualsSS(request.fURL, c.stored, int32_t(std::strlen(c.stored)))) << c.url;
        if (c.fragment) {
            EXPECT_TRUE(TString_EqualsCS(request.fFragment, c.fragment)) << c.url;
        } else {
            EXPECT_EQ(request.fFragment, tova_vhandle_nil) << c.url;
        }
        EXPECT_EQ(request.fURLCharset, c.kept_charset) << c.url;
        TContentRequest_Clear(&request);
    }
    // A depot of no pane has no hub to make a request over.
    TBrowserPane* pane = fDepot->fPane;
    // Taken away only for this one call and put back below, since the tear-down still needs the
    // depot's pane.
    fDepot->fPane = nullptr;
    const TFixedString url = FixedString_NewCS("http://p.example/");
    TContentRequest request;
    EXPECT_EQ(TPageDepot_SetupRequest(fDepot, &request, url, 0, 0), TOVA_E_INVAL);
    // The failed set-up leaves no URL in the request, so there is nothing to clear afterwards.
    EXPECT_EQ(request.fURL, tova_handle_nil);
    TFixedString_Delete(url);
    fDepot->fPane = pane;
}

TEST_F(PageDepotTest, ASearchStopsAtTheFirstInclusionThePredicateTakes)
{
    Start();
    tova_pix a = tova_pix_nil, b = tova_pix_nil, c = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/a", TOVA_PAGEINCL_TYPE_IMAGE, 0, &a), 1);
    ASSERT_EQ(Request("http://p.example/b", TOVA_PAGEINCL_TYPE_SCRIPT, 0, &b), 1);
    ASSERT_EQ(Request("http://p.example/c", TOVA_PAGEINCL_TYPE_SCRIPT, 0, &c), 1);
    const auto scripts = [](tova_pix, const TPageInclusion* incl, void*) -> tova_bool {
        // Looks at the requested type, because these inclusions were not bound and their bound
        // type is still -1.
        return incl->fRequestedType == TOVA_PAGEINCL_TYPE_SCRIPT;
    };
    // A nil start means from the first inclusion. The image is passed over, and the search stops
    // at b without going on to c.
    EXPECT_EQ(TPageDepot_SearchInclusion(fDepot, tova_pix_nil, scripts, nullptr), b);
    // The start itself is tested too, or c, which is the last, would give nil.
    EXPECT_EQ(TPageDepot_SearchInclusion(fDepot, c, scripts, nullptr), c);
    EXPECT_EQ(TPageDepot_SearchInclusion(fDepot, a, [](tova_pix, const TPageInclusion*, void*) -> tova_bool { return 0; },
                                         nullptr),
              tova_pix_nil);
    TPageDepot_Tidy(fDepot, tova_false);
    // A tidied depot has no inclusions to walk, so the same search gives nil.
    EXPECT_EQ(TPageDepot_SearchInclusion(fDepot, tova_pix_nil, scripts, nullptr), tova_pix_nil);
}

TEST_F(PageDepotTest, ScriptsAndObjectsAreRequestedAndBound)
{
    Start("http://p.example/page.html");
    const TURLString own = FixedString_NewCS("http://p.example/page.html");
    tova_pix pix = 1;
    // A page that names itself as a script is refused, and the nil overwrites the 1 put in above.
    EXPECT_EQ(TPageDepot_RequestScript(fDepot, own, &pix), TOVA_E_INVAL);
    EXPECT_EQ(pix, tova_pix_nil);
    TFixedString_Delete(own);
    const TURLString src = FixedString_NewCS("http://p.example/s.js");
    ASSERT_EQ(TPageDepot_RequestScript(fDepot, src, &pix), TOVA_E_OK);
    TFixedString_Delete(src);
    // Bound by the request itself, without a call to bind it. That also sets the depot's bit for
    // scripts.
    EXPECT_EQ(Inclusion(pix).fInclusionType, TOVA_PAGEINCL_TYPE_SCRIPT);
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_LOADS_SCRIPT);
    const TURLString base = FixedString_NewCS("http://p.example/dir/");
    // The 5 is the length of "o.swf", which is resolved against the base, so the inclusion holds
    // the full URL.
    ASSERT_EQ(TPageDepot_RequestObject(fDepot, base, "o.swf", 5, &pix), TOVA_E_OK);
    TFixedString_Delete(base);
    EXPECT_EQ(Inclusion(pix).fInclusionType, TOVA_PAGEINCL_TYPE_OBJECT);
    EXPECT_EQ(Text(Inclusion(pix).fURL), "http://p.example/dir/o.swf");
    TPageDepot_Tidy(fDepot, tova_false);
    // The next Start stores a new content in the pane, so the old one is released first.
    TContent_Release(fRoot->fContent);
    // A refused object (plain HTTP on an HTTPS page) and a refused script are -8.
    Start("https://p.example/page.html");
    const TURLString plain = FixedString_NewCS("http://p.example/");
    // The URL is resolved first and the result is then refused as plain HTTP, so a relative name
    // does not get round the check.
    EXPECT_EQ(TPageDepot_RequestObject(fDepot, plain, "o.swf", 5, &pix), TOVA_E_INVAL);
    const TURLString script = FixedString_NewCS("http://p.example/s.js");
    EXPECT_EQ(TPageDepot_RequestScript(fDepot, script, &pix), TOVA_E_INVAL);
    EXPECT_EQ(pix, tova_pix_nil);
    TFixedString_Delete(plain);
    TFixedString_Delete(script);
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(PageDepotTest, AProcedureInclusionIsReleasedAtTidy)
{
    Start();
    static int released;
    released = 0;
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewProcInclusion(fDepot, [](void* argument) { released += *static_cast<int*>(argument); },
                                          &released, &pix),
              TOVA_E_OK);
    // The argument is the counter itself. Set to 5 just before the tidy, it becomes 5 + 5 = 10 if
    // the procedure is called once; without a call it would stay 5, and after two it would be 20.
    released = 5;
    TPageDepot_Tidy(fDepot, tova_false);
    EXPECT_EQ(released, 10);
}

// ---- The virus check ----------------------------------------------------------------------------------
class VirusCheckTest : public VirusCheckTestBase {
protected:
    void SetUp() override
    {
        VirusCheckTestBase::SetUp();
        // Installed before any Start, since the depot makes its checker during set-up.
        fBrowser.fVirusCheckerFactory = &fFactory;
    }
};

TEST_F(VirusCheckTest, AFlaggedInclusionLoadsByTheUsersAnswer)
{
    struct Case {
        int32_t answer;
        bool url_given;
        bool loads;
    };
    // Answers 3 and -1 let the inclusion load, 2 and 11 do not. Answer 0 depends on the command:
    // with its URL still there the inclusion loads, without it it does not.
    const Case cases[] = {{2, false, false}, {3, false, true}, {-1, false, true},
                          {0, true, true},   {0, false, false}, {11, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const int32_t base = fWindow->fDocumentProgressCount;
        Start();
        EXPECT_EQ(fWindow->fDocumentProgressCount, base + 1);  // the check's unit
        EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_HOLDS_PROGRESS);
        tova_pix pix = tova_pix_nil;
        ASSERT_EQ(Request("http://p.example/bad.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
        TPageInclusion incl = Inclusion(pix);
        // The request gives 1 although nothing loads: the inclusion is kept with its level and
        // without a content until the user has answered.
        EXPECT_EQ(incl.fContent, nullptr);
        EXPECT_EQ(TPageInclusion_VirusLevel(&incl), 3);
        EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_STOPPED);

        const size_t found = Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size();
        // Posts the finding and marks the report as pending. While that mark stands, a further
        // call also gives 1 but posts nothing, so the user sees one question at a time.
        EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
        const auto posted = Queued(TOVA_BROWSER_CMD_VIRUS_FOUND);
        ASSERT_EQ(posted.size(), found + 1);
        EXPECT_EQ(posted.back().fVirus.fLevel, 3);
        EXPECT_EQ(Text(posted.back().fVirus.fURL), "http://p.example/bad.gif");
        EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_REPORT_PENDING);
        EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);  // waits for the answer
        EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), found + 1);

        // The host answers the inclusion's finding; the answer reaches the depot.
        int32_t at = 0;
        TBrowserCommand peeked;
        // Compares the URL handle as well as the code, because more than one finding can be in the
        // queue and the answer must go to this inclusion's.
        while (TBrowser_CommandPeek(&fBrowser, at, &peeked) &&
               !(peeked.fCode == TOVA_BROWSER_CMD_VIRUS_FOUND && peeked.fVirus.fURL == incl.fURL))
            ++at;
        TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, at);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->fValue, 1);
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, held);
        reply.fR[0] = c.answer;
        if (!c.url_given)
            TFixedString_Delete(std::exchange(held->fVirus.fURL, tova_handle_nil));
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
        EXPECT_FALSE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_REPORT_PENDING);
        // Counted anew, because the answered finding is no longer in the queue.
        const size_t answered = Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size();
        incl = Inclusion(pix);
        EXPECT_EQ(incl.fContent != nullptr, c.loads);
        // The mark goes with the load: an inclusion that was let through was requested a second
        // time.
        EXPECT_EQ((incl.fVirusFlag & TOVA_PAGEINCL_REREQUESTED) != 0, c.loads);

        // A later finding is posted unless the answer was "all".
        tova_pix later = tova_pix_nil;
        ASSERT_EQ(Request("http://p.example/bad2.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &later), 1);
        EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
        // After 11 the later finding is not posted, yet it is marked as posted like the others, so
        // it does not hold up the check.
        EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), answered + (c.answer == 11 ? 0 : 1));
        EXPECT_TRUE(Inclusion(later).fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS);
        TPageDepot_Tidy(fDepot, tova_false);
        // The tidy gives back the check's unit along with any that a load took.
        EXPECT_EQ(fWindow->fDocumentProgressCount, base);
        TContent_Release(fRoot->fContent);
        fRoot->fContent = nullptr;
    }
}

TEST_F(VirusCheckTest, TheURLIsCheckedInTheDocumentsCharacterSet)
{
    Start();
    // The document's character set is used only while the chain has a parser; without one there is
    // none, as the character set test shows.
    fRoot->fDocChain.fParser = TOVA_PARSER_HTML;
    // Two different numbers, so that the checker's record tells the document's set from the
    // internal one.
    fRoot->fDocChain.fCharSet = 17;
    fRoot->fDocChain.fInternalCharSet = 30;
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/fine.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    EXPECT_EQ(fFactory.fLastCharset, 17);
    fRoot->fDocChain.fParser = TOVA_PARSER_NONE;
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(VirusCheckTest, TheLogIsHandedOverOnceCheckingIsOver)
{
    Start();
    // Taken after Start, so it includes the unit held for the check.
    const int32_t base = fWindow->fDocumentProgressCount;
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/bad.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    // A result of 1 does not mean that the log was posted; the queue has to be looked at.
    EXPECT_EQ(TPageDepot_PostVirusLog(fDepot), 1);  // checking is not over
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_LOG).size(), 0u);
    EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
    // Clearing the flag by hand takes the place of the host's answer.
    fDepot->fVirusFlag &= ~TOVA_DEPOT_VIRUS_REPORT_PENDING;
    fRoot->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    // The page maker is done, no report is pending and no finding is left, so this call declares
    // the check over. The log can go out only after that.
    EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_OVER);
    EXPECT_EQ(TPageDepot_PostVirusLog(fDepot), 1);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_LOG).size(), 1u);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_LOG_POSTED);
    EXPECT_EQ(fWindow->fDocumentProgressCount, base - 1);  // the check's unit is given back
    // The posted mark makes this call do nothing: no second log, and no second unit given back.
    EXPECT_EQ(TPageDepot_PostVirusLog(fDepot), 1);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_LOG).size(), 1u);
    TPageDepot_Tidy(fDepot, tova_false);
    fRoot->fPaneFlag &= ~TOVA_PANE_PAGEMAKER_DONE;
}

TEST_F(VirusCheckTest, ThePaneStepReportsFindingsThenTheLog)
{
    Start();
    // Set by hand, as the fixture does not start the pane, and cleared again before the tear-down.
    fRoot->fPaneFlag |= TOVA_PANE_STARTED;
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/bad.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    int32_t out = 0;
    // The first step posts the finding. The log has to wait, because the check is not over while
    // the answer is missing.
    TBrowserPane_Progress(fRoot, &out);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), 1u);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_LOG).size(), 0u);
    fDepot->fVirusFlag &= ~TOVA_DEPOT_VIRUS_REPORT_PENDING;  // answered
    // Nothing is left to report, so this step goes on to the log and does not repeat the finding.
    TBrowserPane_Progress(fRoot, &out);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), 1u);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_LOG).size(), 1u);
    fRoot->fPaneFlag &= ~TOVA_PANE_STARTED;
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(VirusCheckTest, AFailedCheckRefusesEveryLaterRequest)
{
    // Makes the check of a flagged URL fail instead of finding a level.
    fFactory.fOutcome = -11;
    Start();
    tova_pix pix = tova_pix_nil;
    EXPECT_EQ(Request("http://p.example/bad.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), -2);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_FAILED);
    // The URL would pass the check, but the failure is remembered in the depot's flags and refuses
    // it as well. Neither request leaves an inclusion.
    EXPECT_EQ(Request("http://p.example/fine.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), -2);
    EXPECT_EQ(Count(fDepot->fInclusionRoot), 0);
    TPageDepot_Tidy(fDepot, tova_false);
}

// The older handsets hold no progress unit for the check.
class OlderVirusCheckTest : public VirusCheckTest {
protected:
    void SetUp() override
    {
        VirusCheckTest::SetUp();
        // Has to be set before Start, because set-up decides whether the check holds a progress
        // unit.
        fBrowser.fDepotClass.fOlderRules = tova_true;
    }
    void TearDown() override
    {
        fBrowser.fDepotClass.fOlderRules = tova_false;
        VirusCheckTest::TearDown();
    }
    // Answers the one finding the host was shown.
    void Answer(int32_t code)
    {
        // Takes the first finding in the queue without comparing its URL, which is enough while a
        // single one is posted.
        int32_t at = 0;
        TBrowserCommand peeked;
        while (TBrowser_CommandPeek(&fBrowser, at, &peeked) && peeked.fCode != TOVA_BROWSER_CMD_VIRUS_FOUND)
            ++at;
        TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, at);
        ASSERT_NE(held, nullptr);
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, held);
        reply.fR[0] = code;
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
    }
};

TEST_F(OlderVirusCheckTest, AStopAnswerGivesOneNoticeAndTheDocumentIsDoneMeanwhile)
{
    // Taken before Start, so that a unit taken for the check during set-up would show.
    const int32_t base = fWindow->fDocumentProgressCount;
    Start();
    EXPECT_NE(fDepot->fChecker, nullptr);
    EXPECT_EQ(fWindow->fDocumentProgressCount, base) << "no unit for the check";
    EXPECT_FALSE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_HOLDS_PROGRESS);
    tova_pix pix[3] = {};
    // Three flagged inclusions, for which a single notice is posted below.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(Request(("http://p.example/bad" + std::to_string(i) + ".gif").c_str(), TOVA_PAGEINCL_TYPE_IMAGE, 0,
                          &pix[i]),
                  1);
    EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), 1u);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_REPORT_PENDING);
    EXPECT_EQ(fWindow->fDocumentProgressCount, base) << "the notice holds nothing back";
    Answer(TOVA_DEPOT_VIRUS_ANSWER_ALL);
    EXPECT_FALSE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_REPORT_PENDING);
    fRoot->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    // Nothing is posted after the "all" answer, but the call still has work to do: it marks the
    // three inclusions as posted and, with the page maker done, declares the check over.
    EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), 0u) << "the one notice was answered";
    for (const tova_pix p : pix)
        EXPECT_TRUE(Inclusion(p).fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_OVER);
    EXPECT_EQ(TPageDepot_PostVirusLog(fDepot), 1);
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_LOG).size(), 1u);
    // No unit was held, so posting the log gives none back. The count is base and not one less, as
    // it would be if the unit were returned regardless.
    EXPECT_EQ(fWindow->fDocumentProgressCount, base);
    TPageDepot_Tidy(fDepot, tova_false);
    EXPECT_EQ(fWindow->fDocumentProgressCount, base);
    fRoot->fPaneFlag &= ~TOVA_PANE_PAGEMAKER_DONE;
}

// The page's own data goes to the checker until it fails; without one the
// check is over at once.
TEST_F(OlderVirusCheckTest, ThePagesDataGoesToTheCheckerUntilItFails)
{
    Start();
    ASSERT_NE(fDepot->fChecker, nullptr);
    // 0 means that the data was taken. More may follow, so the check is neither over nor failed.
    EXPECT_EQ(TPageDepot_WriteVirusData(fDepot, "<p>", 3, tova_false), 0);
    EXPECT_FALSE(fDepot->fVirusFlag & (TOVA_DEPOT_VIRUS_OVER | TOVA_DEPOT_VIRUS_FAILED));
    // Set by hand in place of a failed check; from then on data is refused with -1.
    fDepot->fVirusFlag |= TOVA_DEPOT_VIRUS_FAILED;
    EXPECT_EQ(TPageDepot_WriteVirusData(fDepot, "<p>", 3, tova_true), -1);
    TPageDepot_Tidy(fDepot, tova_false);
    TContent_Release(fRoot->fContent);
    fRoot->fContent = nullptr;
    // Set-up finds no factory the second time, so the depot has no checker. Data is then accepted
    // with 0, and the check is over.
    fBrowser.fVirusCheckerFactory = nullptr;
    Start();
    EXPECT_EQ(fDepot->fChecker, nullptr);
    EXPECT_EQ(TPageDepot_WriteVirusData(fDepot, "<p>", 3, tova_true), 0);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_OVER);
    TPageDepot_Tidy(fDepot, tova_false);
}

// Without findings, or after the check failed, the older handsets post
// nothing and do not call the check over.
TEST_F(OlderVirusCheckTest, NoFindingsOrAFailedCheckAreNotOver)
{
    Start();
    // The page maker is done from the start, so the missing findings are the one reason left for
    // not calling the check over.
    fRoot->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(Request("http://p.example/fine.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
    EXPECT_FALSE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_OVER) << "no findings";
    // The outcome is changed while the page is up and takes effect at the next check, without a
    // new set-up.
    fFactory.fOutcome = -11;
    EXPECT_EQ(Request("http://p.example/bad.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), -2);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_FAILED);
    // The call gives 1 here too, so the result alone does not tell a failed check from a quiet
    // one; the flags do.
    EXPECT_EQ(TPageDepot_PostNextVirus(fDepot), 1);
    EXPECT_FALSE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_OVER) << "a failed check";
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_VIRUS_FOUND).size(), 0u);
    fRoot->fPaneFlag &= ~TOVA_PANE_PAGEMAKER_DONE;
    TPageDepot_Tidy(fDepot, tova_false);
}

TEST_F(VirusCheckTest, ASavedPageIsNotChecked)
{
    // Set before Start, because set-up reads it to decide whether to make a checker, and cleared
    // at the end.
    fWindow->fWindowFlag |= 0x8;
    Start();
    EXPECT_EQ(fDepot->fChecker, nullptr);
    tova_pix pix = tova_pix_nil;
    EXPECT_EQ(Request("http://p.example/bad.gif", TOVA_PAGEINCL_TYPE_IMAGE, 0, &pix), 1);
    // The same URL that is held back elsewhere gets its content at once, and the check counts as
    // over.
    EXPECT_NE(Inclusion(pix).fContent, nullptr);
    EXPECT_TRUE(fDepot->fVirusFlag & TOVA_DEPOT_VIRUS_OVER);
    TPageDepot_Tidy(fDepot, tova_false);
    fWindow->fWindowFlag &= ~0x8u;
}

}  // namespace
