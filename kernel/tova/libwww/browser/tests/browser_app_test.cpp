// The browser's own step and its recovery from a memory shortage: what each
// part of a step asks for, and a window cleared of its page.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/browser_test_plugin.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

int32_t gPageTimerWait = INT_MAX;
int32_t PageTimerWait() { return gPageTimerWait; }
tova_bool TakeEngine(const TPageDepotExtension*, void*) { return tova_true; }

class BrowserAppTest : public BrowserWithWindowTest {
protected:
    void RunWindow()
    {
        for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
};

tova_bool NeverMayProgress(TBrowserWindow*) { return tova_false; }

}  // namespace

// A step waits no longer than its plug-ins' timers and the page timers ask;
// with nothing asking it waits for ever.
TEST_F(BrowserAppTest, AStepWaitsAsLittleAsThePlugInsAndThePageTimersAsk)
{
    TovaTestClock::Set(0);
    ASSERT_EQ(TBrowser_AllProgress(&fBrowser), INT32_MAX) << "nothing asks";
    static const TPageDepotExtension engine = [] {
        TPageDepotExtension e{};
        e.fSetUp = TakeEngine;
        e.fNextWake = PageTimerWait;
        return e;
    }();
    ASSERT_EQ(TPageDepotClass_AddExtension(TBrowser_PageDepotClass(&fBrowser), &engine, nullptr), 1);
    TNSPlugin* registry = TBrowser_PluginRegistry(&fBrowser);
    TestPlugin plugin;
    ASSERT_TRUE(plugin.Register(registry, "application/x-stepped", "stp"));
    TNSPlugin_EmbedDescription embed{};
    embed.fMIMEType = "application/x-stepped";
    embed.fMIMETypeLength = -1;
    embed.fHidden = tova_true;
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(registry, fRoot, 7, &embed, &instance), TOVA_E_OK);
    TestPlugin::AnswerAll(&fBrowser, 1);
    ASSERT_EQ(TNSPlugin_InstanceClass(registry, instance), plugin.fClass) << "started";
    struct Row {
        const char* name;
        int32_t timer, page;
        int32_t wait;
    };
    const Row rows[] = {
        {"none asks", 0, INT_MAX, INT32_MAX},
        {"the plug-in's timer", 70, INT_MAX, 70},
        {"a page timer sooner", 70, 40, 40},
        {"the plug-in's timer sooner", 30, 40, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The plug-in arms its timer from a call of the host's.
        TNSPlugin_LockView view{};
        ASSERT_TRUE(TNSPlugin_LockInstance(registry, instance, tova_pix_nil, &view));
        if (row.timer)
            TNPNFunc_SetTimer(view.fNPP, row.timer, [](NPP) {});
        else
            TNPNFunc_ClearTimer(view.fNPP);
        TNSPlugin_UnlockInstance(registry, instance, tova_pix_nil, &view);
        gPageTimerWait = row.page;
        EXPECT_EQ(TBrowser_AllProgress(&fBrowser), row.wait);
    }
    gPageTimerWait = INT_MAX;
    TNSPlugin_DestroyInstance(registry, instance);
}

// A window cleared for want of memory lets its page and frames go at once,
// marks the page's history node, and shows an empty page once it steps.
TEST_F(BrowserAppTest, AClearedWindowLetsItsPageAndFramesGoAndMarksItsHistoryNode)
{
    const TFixedString url = FixedString_NewCS("http://a.example/page");
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, url, 0), 1);
    (void)TFixedString_Delete(url);
    RunWindow();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    constexpr char kPage[] = "http://a.example/page";
    char* entry = static_cast<char*>(tova_std_memory_alloc(sizeof(kPage)));
    ASSERT_NE(entry, nullptr);
    std::memcpy(entry, kPage, sizeof(kPage));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, entry));
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    EXPECT_FALSE(TBrowserHistory_SetPaneNodeFlags(&fWindow->fHistory, frame, kBrowserHistoryNode_Cleared, tova_true))
        << "a frame has no node of its own here";

    fWindow->fMayProgress = NeverMayProgress;
    ASSERT_EQ(TBrowser_WindowClear(&fBrowser, fWindow), 1);
    EXPECT_EQ(fRoot->fFirstChild, nullptr) << "the frames went";
    EXPECT_EQ(fRoot->fPageContent, nullptr) << "the page's content went";
    EXPECT_NE(TBrowserPane_NextContent(fRoot), nullptr) << "the empty page waits for a step";
    EXPECT_EQ(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fNodeFlags & kBrowserHistoryNode_Cleared, kBrowserHistoryNode_Cleared);

    fWindow->fMayProgress = nullptr;
    RunWindow();
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
    EXPECT_NE(fRoot->fPageContent, nullptr) << "the empty page is shown";
    TakeNotices();
}

// The built-in pictures go into slots 0 and 1 as 16 by 16 images; the third
// slot is left alone. A slot whose picture cannot be made for want of memory
// keeps the one it had, whole, and the other slot still gets its own.
TEST_F(BrowserAppTest, TheBuiltInPicturesFillTheFirstTwoSlotsEachKeepingItsOldOneOnFailure)
{
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    ASSERT_NE(depots, nullptr);
    auto whole = [&](int32_t slot) {
        const TWWWImage image = depots->fSpecialImages[slot];
        return image && TWWWImage_Width(image) == 16 && TWWWImage_Height(image) == 16;
    };
    ASSERT_EQ(TBrowser_SetDefaultImage(&fBrowser), 1);
    EXPECT_TRUE(whole(0));
    EXPECT_TRUE(whole(1));
    EXPECT_EQ(depots->fSpecialImages[2], tova_handle_nil);
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const TWWWImage before[2] = {depots->fSpecialImages[0], depots->fSpecialImages[1]};
        TovaFailAllocationAt(n);
        const int32_t result = TBrowser_SetDefaultImage(&fBrowser);
        const bool failed = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        ASSERT_LT(n, 100);
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(whole(0));
        EXPECT_TRUE(whole(1));
        EXPECT_TRUE(depots->fSpecialImages[0] == before[0] || depots->fSpecialImages[1] == before[1])
            << "the slot that failed kept its picture";
        TakeNotices();
    }
    TakeNotices();
}

namespace {

// What the pages' scripts read of the navigator, "none" when it is not set.
std::string Navigator(TBrowser* browser, int32_t attribute)
{
    char text[64];
    return TDOMBindClass_NavigatorValue(&browser->fScriptEngineClass.fBind, attribute, text, int32_t(sizeof text)) < 0
               ? std::string("none")
               : std::string(text);
}

}  // namespace

// The host's navigator strings and its user agent reach what the scripts
// read; a string that cannot be copied leaves the old one. The plug-ins hear
// of a user agent before it is copied, so they have it even when the rest
// keeps the old one.
TEST_F(BrowserAppTest, NavigatorStringsAndTheUserAgentReachWhatTheScriptsRead)
{
    ASSERT_TRUE(TBrowser_SetNavigatorString(&fBrowser, 1, "one"));
    ASSERT_TRUE(TBrowser_SetNavigatorString(&fBrowser, 15, "fifteen"));
    ASSERT_TRUE(TBrowser_SetUserAgent(&fBrowser, "Agent/1"));
    EXPECT_EQ(Navigator(&fBrowser, 1), "one");
    EXPECT_EQ(Navigator(&fBrowser, 15), "fifteen");
    EXPECT_EQ(Navigator(&fBrowser, 2), "none");
    EXPECT_EQ(Navigator(&fBrowser, TOVA_DOM0_NAVIGATOR_USER_AGENT), "Agent/1");
    EXPECT_STREQ(TNSPlugin_UserAgent(&fBrowser.fPlugins), "Agent/1");

    ASSERT_TRUE(TBrowser_SetNavigatorString(&fBrowser, 15, nullptr));
    EXPECT_EQ(Navigator(&fBrowser, 15), "none") << "none clears it";
    TovaFailEachAllocation([&] { return TBrowser_SetNavigatorString(&fBrowser, 1, "again") != 0; },
                           [&] { EXPECT_EQ(Navigator(&fBrowser, 1), "one"); });
    EXPECT_EQ(Navigator(&fBrowser, 1), "again");

    TovaFailAllocationAt(2);  // the plug-ins' copy is the first allocation
    EXPECT_FALSE(TBrowser_SetUserAgent(&fBrowser, "Agent/2"));
    TovaFailAllocationAt(0);
    EXPECT_STREQ(TNSPlugin_UserAgent(&fBrowser.fPlugins), "Agent/2");
    EXPECT_EQ(Navigator(&fBrowser, TOVA_DOM0_NAVIGATOR_USER_AGENT), "Agent/1");
    TakeNotices();
}

namespace {

int32_t gMade = 0, gFinalized = 0;
int32_t MakeInstead(TBrowserPageSaveInfo*, TBrowserPane*, int32_t flags)
{
    ++gMade;
    return flags == 7 ? TOVA_E_OK : TOVA_E_GENERIC;
}
void FinalizeFirst(TBrowserPageSaveInfo* info)
{
    ++gFinalized;
    EXPECT_EQ(info->fCtx.fPendingLength, 3) << "called before the record's state goes";
}

}  // namespace

// The page-save record starts with the browser's URL, type and item stores
// and no procedures; procedures the host puts in replace the making and run
// first at a record's end.
TEST_F(BrowserAppTest, PageSaveProceduresReplaceTheMakingAndRunFirstAtTheEnd)
{
    const TPageSaveProcs& procs = fBrowser.fPageSaveProcs;
    EXPECT_EQ(procs.fURLs, &fBrowser.fURLSchemeInfo);
    EXPECT_EQ(procs.fMIME, &fBrowser.fMIMEInfo);
    EXPECT_EQ(procs.fTree, TBrowser_ItemTree(&fBrowser));
    EXPECT_EQ(procs.fMakeProc, nullptr);
    EXPECT_EQ(procs.fFinalizeProc, nullptr);
    EXPECT_EQ(procs.fFilterProc, nullptr);

    TBrowserPageSaveInfo info{};
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    EXPECT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), -1) << "the standard making: no page";
    fBrowser.fPageSaveProcs.fMakeProc = MakeInstead;
    fBrowser.fPageSaveProcs.fFinalizeProc = FinalizeFirst;
    gMade = gFinalized = 0;
    EXPECT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 7), TOVA_E_OK);
    EXPECT_EQ(gMade, 1);
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, "abc", 3), TOVA_E_WOULDBLOCK)
        << "a header is never taken in pieces";
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    EXPECT_EQ(gFinalized, 1);
    EXPECT_EQ(info.fItem, nullptr);
}

namespace {

int32_t gSetUps = 0;
tova_bool gSetUpAnswer = tova_true;
TNSPlugin* gSetUpPlugins = nullptr;
tova_bool CountedSetUp(TPageScriptEngineClass*, TNSPlugin* plugins)
{
    ++gSetUps;
    gSetUpPlugins = plugins;
    return gSetUpAnswer;
}

}  // namespace

// The engine class's engine outlives a reset while a context still lives
// (its objects stay), and its end while one lives: the last context then
// takes it along, no longer pointing at the class's binding.
TEST_F(BrowserAppTest, TheScriptEngineStaysForTheContextsThatLiveOn)
{
    TPageScriptEngineClass klass{};
    TPageScriptEngineClass_Install(&klass, &fBrowser);
    ASSERT_TRUE(TPageScriptEngineClass_Initialize(&klass, &fBrowser.fPlugins));
    TJSClass* engine = klass.fScriptClass;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->fTimeSlice, 200);
    EXPECT_EQ(engine->fBindClass, &klass.fBind);
    TJSContext* context = TJSContext_New(engine, 0);
    ASSERT_NE(context, nullptr);
    const TJSObject kept = TJSObject_New(engine, context, TOVA_JSGC_GEN_PERMANENT);
    ASSERT_NE(kept, 0u);
    const int32_t objects = TJSClass_ObjectCount(engine);
    EXPECT_EQ(TPageScriptEngineClass_Reset(&klass), engine);
    EXPECT_EQ(TJSClass_ObjectCount(engine), objects) << "a live context's objects stay";
    TPageScriptEngineClass_Finalize(&klass);
    EXPECT_EQ(klass.fScriptClass, nullptr);
    EXPECT_EQ(engine->fBindClass, nullptr);
    EXPECT_TRUE(engine->fFlags & kTJSClass_Released);
    TJSObject_AddGCLock(engine, kept, -1);
    TJSContext_Release(context);  // the engine goes with it

    TPageScriptEngineClass alone{};
    TPageScriptEngineClass_Install(&alone, &fBrowser);
    ASSERT_TRUE(TPageScriptEngineClass_Initialize(&alone, &fBrowser.fPlugins));
    ASSERT_NE(TJSObject_New(alone.fScriptClass, nullptr, TOVA_JSGC_GEN_PERMANENT), 0u);
    (void)TPageScriptEngineClass_Reset(&alone);
    EXPECT_EQ(TJSClass_ObjectCount(alone.fScriptClass), 0) << "no context: every object goes";
    TPageScriptEngineClass_Finalize(&alone);
}

// The depot's second step collects the script garbage that the engine asks
// for, once the timers have had their turn: nothing unasked, the temporary
// generation when a page thread has ended, the permanent one when a context
// with a global object went while others live, everything when none lives.
TEST_F(BrowserAppTest, TheSecondStepCollectsWhatTheEngineAsksFor)
{
    TJSClass* engine = fBrowser.fScriptEngineClass.fScriptClass;
    ASSERT_NE(engine, nullptr);
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    constexpr uint32_t kWanted = kTJSClass_CollectionWanted | kTJSClass_FullCollectionWanted;
    auto garbage = [engine](uint16_t generation) {
        const TJSObject object = TJSObject_New(engine, nullptr, generation);
        TJSObject_AddGCLock(engine, object, -1);
    };
    engine->fFlags &= ~kWanted;
    const int32_t base = TJSClass_ObjectCount(engine);
    garbage(TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TPageDepot_SecondProgress(depots), INT_MAX);
    EXPECT_EQ(TJSClass_ObjectCount(engine), base + 1) << "nothing asked, nothing collected";
    engine->fFlags |= kTJSClass_CollectionWanted;
    (void)TPageDepot_SecondProgress(depots);
    EXPECT_EQ(TJSClass_ObjectCount(engine), base) << "a thread's garbage";
    EXPECT_EQ(engine->fFlags & kWanted, 0u);

    TJSContext* gone = TJSContext_New(engine, 0);
    TJSContext* lives = TJSContext_New(engine, 0);
    ASSERT_TRUE(gone && lives);
    for (TJSContext* context : {gone, lives}) {
        const TJSObject global = TJSObject_New(engine, context, TOVA_JSGC_GEN_PERMANENT);
        TJSContext_SetGlobal(context, global);
        TJSObject_AddGCLock(engine, global, -1);  // the context's hold alone keeps it
    }
    const int32_t withBoth = TJSClass_ObjectCount(engine);
    EXPECT_EQ(TJSContext_Delete(gone), 1);
    engine->fFlags |= kTJSClass_CollectionWanted;
    (void)TPageDepot_SecondProgress(depots);
    EXPECT_LT(TJSClass_ObjectCount(engine), withBoth) << "the global of the context that went";
    EXPECT_GT(TJSClass_ObjectCount(engine), 0) << "a live context is not reset";
    EXPECT_EQ(engine->fFlags & kWanted, 0u);
    EXPECT_EQ(TJSContext_Delete(lives), 0);
    (void)TPageDepot_SecondProgress(depots);
    EXPECT_EQ(TJSClass_ObjectCount(engine), 0) << "no context left: every object goes";
    EXPECT_EQ(engine->fFlags & kWanted, 0u);
}

// The browser's engine class sits in its depot class's one engine place, set
// up once with the plug-in host, and its page maker has the binding
// procedure; a second class, or one whose set-up fails, is turned away
// without the place changing, and the browser's end empties it.
TEST_F(BrowserAppTest, TheScriptEngineClassIsSetUpOnceInTheDepotClassesOneEnginePlace)
{
    const TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    EXPECT_EQ(depots->fEngineClass, &fBrowser.fScriptEngineClass);
    EXPECT_EQ(depots->fEngineEnabled, 1);
    EXPECT_EQ(fBrowser.fScriptEngineClass.fKind, TOVA_SCRIPT_KIND_JAVASCRIPT);
    EXPECT_EQ(fBrowser.fScriptEngineClass.fBind.fPlugins, &fBrowser.fPlugins);
    EXPECT_EQ(fBrowser.fScriptEngineClass.fTimeSlice, 200);
    EXPECT_EQ(fBrowser.fPageClasses->fPageMaker.fBindProc, TDOMBindClass_BindElement);

    TPageDepotClass place{};
    TPageScriptEngineClass engine{};
    TPageScriptEngineClass second{};
    engine.fSetUp = second.fSetUp = CountedSetUp;
    TNSPlugin* plugins = &fBrowser.fPlugins;
    gSetUps = 0;
    gSetUpAnswer = tova_false;
    EXPECT_EQ(TPageDepotClass_RegisterEngine(&place, &engine, plugins), 0);
    EXPECT_EQ(place.fEngineClass, nullptr) << "a failed set-up takes no place";
    gSetUpAnswer = tova_true;
    EXPECT_EQ(TPageDepotClass_RegisterEngine(&place, &engine, plugins), 1);
    EXPECT_EQ(gSetUps, 2);
    EXPECT_EQ(gSetUpPlugins, plugins);
    EXPECT_EQ(TPageDepotClass_RegisterEngine(&place, &second, plugins), 0);
    EXPECT_EQ(gSetUps, 2) << "a taken place runs no other set-up";
    EXPECT_EQ(place.fEngineClass, &engine);
    TPageDepotClass_UnregisterEngine(&place);
    EXPECT_EQ(place.fEngineClass, nullptr);
    EXPECT_EQ(place.fEngineEnabled, 0);

    TBrowser_StandardFinalize(&fBrowser);
    EXPECT_EQ(TBrowser_PageDepotClass(&fBrowser), nullptr);
    ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser)) << "the fixture ends a live browser";
}
