// Event-handler attributes of a made page: what "this" and the event object
// of a handler are, and an event whose handler runs on past its slice.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_loadevent.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

namespace {

class PageHandlerEventTest : public BrowserPageTest {
protected:
    TPageScriptContext* Scripts() { return fRoot->fScriptContext; }
    // The event target of the page's first link (all zero when there is none).
    TPageEventTarget FirstLinkTarget()
    {
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        const tova_pix link = depot ? TPageDepot_FocusTargetAt(depot, 0) : tova_pix_nil;
        EXPECT_NE(link, tova_pix_nil);
        return link ? TPageDepot_ReadEventTarget(depot, link) : TPageEventTarget{};
    }
    // A click on the page's first link, run to its end.
    void ClickFirstLink()
    {
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(depot, nullptr);
        ASSERT_TRUE(TPageDepot_SendElementEvent(depot, FirstLinkTarget().fLayoutElement, TOVA_PAGEEVENT_TYPEID_CLICK));
        RunWindow();
    }
    // A global of the page's window: its text, or "" when it is no string.
    std::string Text(const char* name)
    {
        TJSValue v;
        if (!Global(name, &v) || v.fKind != JS_PRM_STRING)
            return "";
        const TJSString s = TJSString(v.fWord1);
        std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        TJSValue_Release(&v);
        return text;
    }
    // The DOM interface of the object a global holds; -1 for none.
    int32_t Interface(const char* name)
    {
        TJSValue v;
        if (!Global(name, &v) || v.fKind != JS_PRM_OBJECT)
            return -1;
        return TDOMObj_GetInterface(Scripts()->fEngine, TJSObject(v.fWord1));
    }
    bool Global(const char* name, TJSValue* out)
    {
        TPageScriptContext* c = Scripts();
        return c && c->fSetupThread && TJSObject_GetCS(c->fSetupThread, TJSContext_GlobalObject(c->fJSContext), name, out);
    }
};

// A body's load handler is the document's: "this" is the document's root
// node and the event's target the same, and it sees the window's names
// alone; when the engine runs in its extended mode, the load is aimed at
// the body, the body's node is both, and the handler sees the body's names.
TEST_F(PageHandlerEventTest, ALoadHandlerRunsOnTheDocumentOrOnTheBody)
{
    ASSERT_TRUE(Load("<html><body id=bd onload=\"kept = this; same = String(this === event.target); type = event.type;"
                     " count = (window.count || '') + 'x'; where = typeof id == 'string' ? id : 'none';\">"
                     "<p>p</p></body></html>"));
    RunWindow();
    ASSERT_NE(Scripts(), nullptr);
    ASSERT_EQ(Text("type"), "load");
    EXPECT_EQ(Text("same"), "true");
    EXPECT_EQ(Interface("kept"), 275) << "the root's own node";
    EXPECT_EQ(Text("where"), "none");

    Scripts()->fJSContext->fOptions |= kTJSOption_Extended;
    ASSERT_TRUE(TPageDepot_SendRootEvent(TBrowserPane_PageDepot(fRoot), TOVA_PAGEEVENT_TYPEID_LOAD));
    RunWindow();
    EXPECT_EQ(Text("same"), "true");
    EXPECT_EQ(Interface("kept"), 285) << "the body's node";
    EXPECT_EQ(Text("where"), "bd");
    EXPECT_EQ(Text("count"), "xx");
    EXPECT_EQ(Text("type"), "load");
}

// A picture's load is its own and does not bubble: the body's load handler,
// the document's, runs for the page alone. It ran again for every picture
// that loaded, and a picture's new source ran it once more.
TEST_F(PageHandlerEventTest, APicturesLoadRunsItsOwnHandlerAndNotTheBodys)
{
    ASSERT_TRUE(LoadFilePage("handler_dot.gif", Gif(4, 4, 1, 0), "handler_dot.html",
                             "<html><head><meta charset=utf-8></head>"
                             "<body onload=\"pages = (window.pages || '') + 'x'\" onunload=\"left = 'y'\">"
                             "<img src=handler_dot.gif onload=\"pictures = (window.pictures || '') + 'x'\">"
                             "<img src=handler_dot.gif></body></html>"));
    RunWindow();
    ASSERT_NE(Scripts(), nullptr);
    EXPECT_EQ(Text("pictures"), "x");
    EXPECT_EQ(Text("pages"), "x");
    // The page's unload is the document's as its load is.
    TBrowserPane_SetUnloadListeners(fRoot, 1);
    TPageUnloadEvent unload{};
    ASSERT_EQ(TBrowserPane_FireUnload(fRoot, &unload), 1);
    RunWindow();
    EXPECT_EQ(Text("left"), "y");
}

// A picture given a new source hears that source's load, whether the new
// picture is already loaded (another img shows it) or loads only now. It
// heard neither: the new picture loaded before its element was laid out
// again, and an image loaded before sent its load to no one.
TEST_F(PageHandlerEventTest, APictureGivenANewSourceHearsItsLoad)
{
    const Bytes other = Gif(3, 3, 1, 0);
    (void)WriteTempFile("handler_other.gif", std::string(other.begin(), other.end()));
    struct Case {
        const char* name;
        const char* second;  // the page's second img, "" for none
    } cases[] = {
        {"a source another img shows", "<img src=handler_other.gif>"},
        {"a source not loaded before", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = std::string("<html><head><meta charset=utf-8></head><body>"
                                             "<img id=one src=handler_first.gif onload=\"heard = (window.heard || '')"
                                             " + this.src.substring(this.src.lastIndexOf('/') + 1) + ' '\""
                                             " onerror=\"heard += 'error '\">") +
                                 c.second + "</body></html>";
        ASSERT_TRUE(LoadFilePage("handler_first.gif", Gif(4, 4, 1, 0), "handler_first.html", html.c_str()));
        RunWindow();
        ASSERT_NE(Scripts(), nullptr);
        ASSERT_EQ(Text("heard"), "handler_first.gif ");
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        const std::vector<TEditorImage> shown = ImageRecords(RootEditor());
        ASSERT_FALSE(shown.empty());
        const tova_pix first = TTree_Parent(&depot->fTree, shown[0].fPageImage);
        const char url[] = "javascript:document.getElementById('one').src = 'handler_other.gif'";
        TPageThread* thread = nullptr;
        ASSERT_EQ(TPageDepot_RunSchemeScript(Scripts(), url, int32_t(sizeof url - 1), 0, TOVA_CHARSET_UTF_8, nullptr,
                                             &thread),
                  TOVA_E_OK);
        // The element is made again over the next steps of the page.
        for (int32_t i = 0; i < 50 && Text("heard") == "handler_first.gif "; ++i) {
            RunWindow();
            (void)RunBrowser();
        }
        EXPECT_EQ(Text("heard"), "handler_first.gif handler_other.gif ");
        // What the old source tells later is no longer the element's.
        TPageDepot_SendImageEvent(depot, first, TOVA_IMAGEEVENT_ERROR);
        RunWindow();
        EXPECT_EQ(Text("heard"), "handler_first.gif handler_other.gif ");
    }
}

// A picture whose error handler gives it a source again (its own, or
// another that fails too) keeps showing a picture the depot still has until
// its boxes are made again: the old one went at once, the boxes still drew
// it, and the page's drawing read freed memory (the simulator crashed).
TEST_F(PageHandlerEventTest, APictureGivenASourceByItsErrorHandlerDrawsWhatTheDepotHas)
{
    for (const char* again : {"handler_gone.gif", "handler_gone_too.gif"}) {
        SCOPED_TRACE(again);
        (void)std::remove((BrowserTestDir() + "handler_gone.gif").c_str());
        (void)std::remove((BrowserTestDir() + "handler_gone_too.gif").c_str());
        int32_t steps = 0;
        fEachStep = [&] {
            TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
            TPageEditor* editor = RootEditor();
            if (!depot || !editor || !editor->fContextRoot || !depot->fInclusionRoot) return;
            std::vector<tova_pix> uses;
            for (tova_pix inc = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); inc;
                 inc = TTree_Next(&depot->fTree, inc))
                for (tova_pix use = TTree_FirstChild(&depot->fTree, inc); use; use = TTree_Next(&depot->fTree, use))
                    uses.push_back(use);
            ++steps;
            for (const TEditorImage& image : ImageRecords(editor)) {
                if (!image.fPageImage) continue;
                EXPECT_NE(std::find(uses.begin(), uses.end(), image.fPageImage), uses.end()) << "step " << steps;
            }
        };
        const std::string html = std::string("<html><head><meta charset=utf-8></head><body>"
                                             "<img src=handler_gone.gif alt=gone onerror=\"tries = (window.tries || 0)"
                                             " + 1; if (tries < 3) this.src = '") +
                                 again + "'\"></body></html>";
        ASSERT_TRUE(LoadFilePage("handler_unused.gif", Gif(2, 2, 1, 0), "handler_gone.html", html.c_str()));
        RunWindow();
        fEachStep = nullptr;
        EXPECT_GT(steps, 0);
        ASSERT_NE(Scripts(), nullptr);
        TJSValue tries;
        ASSERT_TRUE(Global("tries", &tries));
        EXPECT_GE(TJSValue_Double(&tries), 2.0) << "the handler gave its picture a source again";
    }
}

// The default action of a click waits for a handler that runs on past its
// slice, so that its answer still keeps the link from being followed.
TEST_F(PageHandlerEventTest, AClickWaitsForAHandlerThatRunsOn)
{
    ASSERT_TRUE(Load("<html><body><p><a href=\"next.html\" onclick=\"runs = (window.runs || 0) + 1;"
                     " var i = 0; while (i < 300000) i++; done = 'yes'; return false\">next</a></p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix link = TPageDepot_FocusTargetAt(depot, 0);
    ASSERT_NE(link, tova_pix_nil);
    // The layout's own default action, seen first.
    static int32_t acted;
    static uint32_t flags;
    static const TPageEventTree* layout;
    acted = 0;
    flags = 0;
    layout = depot->fEventTree;
    TPageEventTree watched = *layout;
    watched.fDefaultAction = [](void* user, TPageDepot* d, TPageEventRecord* event) {
        ++acted;
        flags = event->fFlags;
        return layout->fDefaultAction(user, d, event);
    };
    TPageDepot_SetEventTree(depot, &watched);
    // Each read of the clock is a millisecond later: the loop takes many slices.
    TovaTestClock::Set(1);
    Scripts()->fSliceMs = 5;
    const uintptr_t element = TPageDepot_ReadEventTarget(depot, link).fLayoutElement;
    ASSERT_TRUE(TPageDepot_SendElementEvent(depot, element, TOVA_PAGEEVENT_TYPEID_CLICK));
    EXPECT_EQ(acted, 0) << "the handler runs on: the click waits";
    EXPECT_NE(Scripts()->fQueue, nullptr);
    TovaTestClock::Set(0);
    for (int32_t i = 0; i < 400 && acted == 0; ++i)
        (void)TPageDepot_StepEvents(depot);
    EXPECT_EQ(Text("done"), "yes");
    TJSValue runs;
    ASSERT_TRUE(Global("runs", &runs));
    EXPECT_EQ(runs.fKind, JS_PRM_INT);
    EXPECT_EQ(int32_t(runs.fWord1), 1) << "the handler ran once";
    EXPECT_EQ(acted, 1);
    EXPECT_TRUE(flags & TOVA_PAGEEVENT_PREVENTED);
    EXPECT_EQ(Scripts()->fQueue, nullptr);
    TPageDepot_SetEventTree(depot, layout);
}

// Deferred scripts run in their order once the page is parsed, before its
// load; a script's request waits in the page's event queue, under an entry
// of its own, and goes with it.
TEST_F(PageHandlerEventTest, DeferredScriptsAndRequestsTakeTheirTurnInThePagesQueue)
{
    ASSERT_TRUE(Load("<html><head><script defer>order += ' d1'</script><script>var order = 'i'</script>"
                     "<script defer>order += ' d2'</script></head>"
                     "<body onload=\"order += ' load'\"><p>p</p></body></html>"));
    RunWindow();
    EXPECT_EQ(Text("order"), "i d1 d2 load");

    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const char url[] = "javascript:order += ' request'";
    TPageThread* thread = nullptr;
    ASSERT_EQ(TPageDepot_RunSchemeScript(Scripts(), url, int32_t(sizeof url - 1), 0, TOVA_CHARSET_UTF_8, nullptr,
                                         &thread),
              TOVA_E_OK);
    const tova_pix entry = TTree_LastChild(&depot->fTree, depot->fEventQueueRoot);
    ASSERT_NE(entry, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadEvent(depot, entry).fEventType->fID, TOVA_PAGEEVENT_TYPEID_SCRIPT_SCHEME);
    EXPECT_EQ(thread->fEventEntry, uint32_t(entry));
    RunWindow();
    EXPECT_EQ(Text("order"), "i d1 d2 load request");
    EXPECT_EQ(Scripts()->fQueue, nullptr);
    EXPECT_EQ(TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot), tova_pix_nil);

    // An entry dropped before it ran takes its thread with it.
    ASSERT_EQ(TPageDepot_RunSchemeScript(Scripts(), url, int32_t(sizeof url - 1), 0, TOVA_CHARSET_UTF_8, nullptr,
                                         &thread),
              TOVA_E_OK);
    TPageDepot_FreeEvent(depot, tova_pix(thread->fEventEntry));
    EXPECT_EQ(Scripts()->fQueue, nullptr);
    RunWindow();
    EXPECT_EQ(Text("order"), "i d1 d2 load request");
}

// A script element's thread is its document's to step: the page's own
// step of its queue leaves it alone.
TEST_F(PageHandlerEventTest, ThePagesStepLeavesAScriptElementsThreadToItsDocument)
{
    TovaTestClock::Set(1);
    ASSERT_TRUE(Load("<html><body><p>a</p><script>for (;;) {}</script><p>b</p></body></html>"));
    for (int32_t i = 0; i < 3; ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    TPageThread* thread = Scripts()->fQueue;
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->fType, TOVA_PAGETHREAD_ELEMENT);
    const int32_t steps = thread->fSteps;
    EXPECT_EQ(TPageDepot_StepQueuedScripts(TBrowserPane_PageDepot(fRoot)), INT_MAX);
    EXPECT_EQ(thread->fSteps, steps);
    TBrowserPane_StopScripts(fRoot);
    RunWindow();
    TovaTestClock::Set(0);
}

// A click bubbles from the link up to the body, whose handlers are the
// document's.
TEST_F(PageHandlerEventTest, AClickReachesTheBodysHandler)
{
    ASSERT_TRUE(Load("<html><body onclick=\"seen = (window.seen || '') + ' body'\"><p><a href=\"next.html\""
                     " onclick=\"seen = 'link'; return false\">next</a></p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix link = TPageDepot_FocusTargetAt(depot, 0);
    ASSERT_NE(link, tova_pix_nil);
    ASSERT_TRUE(TPageDepot_SendElementEvent(depot, TPageDepot_ReadEventTarget(depot, link).fLayoutElement,
                                            TOVA_PAGEEVENT_TYPEID_CLICK));
    RunWindow();
    EXPECT_EQ(Text("seen"), "link body");
}

// The select key on a focused link clicks it, as the pointer would: its
// handler runs first and can keep the link from being followed.
TEST_F(PageHandlerEventTest, TheSelectKeyClicksTheFocusedLink)
{
    const struct {
        const char* name;
        const char* handler;
        const char* seen;
        bool followed;
    } rows[] = {
        {"false keeps the link", " onclick=\"seen = 'ran'; return false\"", "ran", false},
        {"a handler that lets it", " onclick=\"seen = 'ran'\"", "ran", true},
        {"no handler", "", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html =
            std::string("<html><body><p><a href=\"next.html\"") + row.handler + ">next</a></p></body></html>";
        ASSERT_TRUE(Load(html.c_str(), nullptr, "http://road.test/a"));
        RunWindow();
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, fRoot, state->fHead[TOVA_EVT_NEXT], 0, 0));
        EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
        EXPECT_EQ(Text("seen"), row.seen);
        const std::vector<std::string> loads = QueuedLoadURLs(&fBrowser);
        EXPECT_EQ(!loads.empty() && loads.back() == "http://road.test/next.html", row.followed);
        TBrowser_CancelPaneLoadsOfCode(&fBrowser, fRoot, TOVA_BROWSER_CMD_LOAD);
    }
}

// The handlers an event reaches share its one event object: what the
// link's handler leaves on it the body's reads. While the engine is still
// starting the event waits at its handler and runs it once the engine is
// there.
TEST_F(PageHandlerEventTest, AnEventsHandlersShareItsObjectAndWaitForTheEngine)
{
    ASSERT_TRUE(Load("<html><body onclick=\"seen = (window.seen || '') + ' ' + event.mark + (event === kept)\">"
                     "<p><a href=\"next.html\" onclick=\"event.mark = 'link'; kept = event; return false\">next</a>"
                     "</p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix link = TPageDepot_FocusTargetAt(depot, 0);
    ASSERT_NE(link, tova_pix_nil);
    Scripts()->fEngineState = TOVA_PAGEDEPOT_ENGINE_STARTING;
    ASSERT_TRUE(TPageDepot_SendElementEvent(depot, TPageDepot_ReadEventTarget(depot, link).fLayoutElement,
                                            TOVA_PAGEEVENT_TYPEID_CLICK));
    for (int32_t i = 0; i < 5; ++i)
        (void)TPageDepot_StepEvents(depot);
    EXPECT_EQ(Text("seen"), "") << "no handler runs while the engine starts";
    EXPECT_NE(TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot), tova_pix_nil) << "the click waits";
    Scripts()->fEngineState = TOVA_PAGEDEPOT_ENGINE_READY;
    RunWindow();
    EXPECT_EQ(Text("seen"), " linktrue");
    EXPECT_EQ(Scripts()->fQueue, nullptr) << "the thread went with its event";
    TJSValue event;
    ASSERT_TRUE(Global("event", &event));
    EXPECT_EQ(event.fKind, JS_PRM_UNDEFINED) << "the handlers' event went with them";
}

// A pane that loads its engine on demand asks the host once, when its
// first script needs it; the script waits for the answer and runs when
// the host lets it, never when it refuses.
TEST_F(PageHandlerEventTest, AnEngineLoadedOnDemandWaitsForTheHostsAnswer)
{
    for (const int32_t answer : {1, 0}) {
        SCOPED_TRACE(answer);
        fRoot->fPage.fOptions |= TOVA_PANE_OPTION_ENGINE_ON_DEMAND;
        ASSERT_TRUE(Load("<html><body><script>var ran = 'yes'</script><p>p</p></body></html>"));
        RunWindow();
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        EXPECT_EQ(depot->fScriptPermission, uint32_t(TOVA_DEPOT_SCRIPTS_ASKED));
        EXPECT_EQ(TPageDepot_ScriptEngineState(Scripts()), TOVA_PAGEDEPOT_ENGINE_STARTING);
        EXPECT_EQ(Text("ran"), "");
        int32_t asked = 0;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            if (command->fType == TOVA_BROWSER_CMD_SCRIPTDIALOG) {
                ++asked;
                EXPECT_EQ(command->fPane, fRoot);
                reply.fAnswer = answer;
            }
            TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
        }
        EXPECT_EQ(asked, 1);
        RunWindow();
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(Text("ran"), answer ? "yes" : "");
        EXPECT_EQ(TPageDepot_ScriptEngineStateNoLoad(Scripts()),
                  answer ? TOVA_PAGEDEPOT_ENGINE_READY : TOVA_PAGEDEPOT_ENGINE_NONE);
        fRoot->fPage.fOptions &= ~uint32_t(TOVA_PANE_OPTION_ENGINE_ON_DEMAND);
    }
}

// A question that cannot be queued fails the engine: that call hears of
// the lack, later ones find no engine.
TEST_F(PageHandlerEventTest, AnEngineWhoseLoadCannotBeAskedForFails)
{
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    depot->fScriptPermission = 0;
    fRoot->fPage.fOptions |= TOVA_PANE_OPTION_ENGINE_ON_DEMAND;
    // A pane whose window has no browser cannot ask.
    fWindow->fBrowser = nullptr;
    EXPECT_EQ(TPageDepot_ScriptEngineState(Scripts()), TOVA_PAGEDEPOT_ENGINE_FAILED);
    fWindow->fBrowser = &fBrowser;
    EXPECT_EQ(TPageDepot_ScriptEngineState(Scripts()), TOVA_PAGEDEPOT_ENGINE_NONE);
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        EXPECT_NE(command->fType, TOVA_BROWSER_CMD_SCRIPTDIALOG);
        TBrowser_CommandDrop(&fBrowser, command);
    }
    fRoot->fPage.fOptions &= ~uint32_t(TOVA_PANE_OPTION_ENGINE_ON_DEMAND);
}

// A window no script has run in yet gets its pane's engine when something
// needs its binding; a pane whose scripts are off gives none.
TEST_F(PageHandlerEventTest, AWindowsBindingOpensItsPanesEngine)
{
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    ASSERT_NE(Scripts(), nullptr);
    ASSERT_EQ(Scripts()->fDOMBind, nullptr) << "no script ran";
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    TDOMWindowEntry* window = TDOMBind_CreateWindowEntry(klass, fRoot);
    ASSERT_NE(window, nullptr);
    Scripts()->fScriptsOff = tova_true;
    EXPECT_EQ(TDOMBind_BindingOfWindow(klass, window), nullptr);
    Scripts()->fScriptsOff = tova_false;
    TDOMBind* bind = TDOMBind_BindingOfWindow(klass, window);
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind, Scripts()->fDOMBind);
    EXPECT_EQ(window->fBind, bind);
    EXPECT_EQ(bind->fSelfWindowPix, window) << "the engine's window is this entry";
    TJSValue event;
    ASSERT_TRUE(Global("event", &event));
    EXPECT_EQ(event.fKind, JS_PRM_NULL) << "before any event";
    TDOMBind_WindowEntryReference(klass, window, -1);
}

// The page that goes takes its window with it: objects of it that scripts
// elsewhere still hold find it no longer valid, while the pane stays.
TEST_F(PageHandlerEventTest, ALeftPagesWindowIsNoLongerValid)
{
    ASSERT_TRUE(Load("<html><body><script>var x = 1</script><p>p</p></body></html>"));
    RunWindow();
    ASSERT_TRUE(Scripts() && Scripts()->fDOMBind);
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    TDOMWindowEntry* window = Scripts()->fDOMBind->fSelfWindowPix;
    ASSERT_NE(window, nullptr);
    TDOMBind_WindowEntryReference(klass, window, 1);
    EXPECT_EQ(window->fFlags, 0u);
    ASSERT_TRUE(Load("<html><body><p>q</p></body></html>"));
    RunWindow();
    EXPECT_EQ(window->fFlags, uint32_t(TOVA_DOM_WINDOW_INVALID));
    TDOMBind_WindowEntryReference(klass, window, -1);
}

// A handler of an element the parse has not yet let scripts see is passed
// over, and prevents nothing; once the element is theirs it runs.
TEST_F(PageHandlerEventTest, AHandlerPastTheReadableLimitIsPassedOver)
{
    ASSERT_TRUE(Load("<html><body><p><a href=\"next.html\" onclick=\"clicks = (window.clicks || '') + 'c'\">n</a>"
                     "</p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix link = TPageDepot_FocusTargetAt(depot, 0);
    ASSERT_NE(link, tova_pix_nil);
    TPageOutline* outline = TBrowserPane_Outline(fRoot);
    const tova_pix element = tova_pix(TPageDepot_ReadEventTarget(depot, link).fOutlineElement);
    ASSERT_TRUE(outline && element);
    outline->fDOMReadableLimit = TPageOutline_CopyItem(outline, element).uObject.fSerial;
    EXPECT_TRUE(TPageOutline_IsBeyondLimit(outline, element));
    const TPageScriptListener* listener = TPageDepot_FindListener(Scripts(), uint32_t(element), 7,
                                                                  TOVA_PAGEEVENT_TYPEID_CLICK);
    ASSERT_NE(listener, nullptr);
    TPageEventRecord event{};
    event.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_CLICK);
    ASSERT_NE(event.fEventType, nullptr);
    EXPECT_EQ(TPageDepot_RunScriptListener(Scripts(), uint32_t(element), const_cast<TPageScriptListener*>(listener),
                                           &event, 0, 0),
              0);
    EXPECT_EQ(Text("clicks"), "");
    outline->fDOMReadableLimit = INT_MAX;
    (void)TPageDepot_RunScriptListener(Scripts(), uint32_t(element), const_cast<TPageScriptListener*>(listener),
                                       &event, 0, 0);
    EXPECT_EQ(Text("clicks"), "c");
}

// Stopping the page's scripts ends the threads of the event being served
// only: a request queued behind it still runs in its turn.
TEST_F(PageHandlerEventTest, StoppingScriptsEndsTheHeadEventsThreadsOnly)
{
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageThread* threads[2] = {};
    const char* urls[] = {"javascript:first = 'ran'", "javascript:second = 'ran'"};
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_EQ(TPageDepot_RunSchemeScript(Scripts(), urls[i], int32_t(std::strlen(urls[i])), 0,
                                             TOVA_CHARSET_UTF_8, nullptr, &threads[i]),
                  TOVA_E_OK);
    ASSERT_EQ(threads[0]->fEventEntry, uint32_t(TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot)));
    TPageDepot_StopScripts(depot);
    EXPECT_TRUE(threads[0]->fDone);
    EXPECT_FALSE(threads[1]->fDone);
    RunWindow();
    EXPECT_EQ(Text("first"), "");
    EXPECT_EQ(Text("second"), "ran");
    // With no event queued, a document's own script thread (under no entry) is left alone.
    TPageThread* parse = nullptr;
    ASSERT_EQ(TPageDepot_QueueScript(Scripts(), 0, reinterpret_cast<void*>(uintptr_t(1)), nullptr, &parse), TOVA_E_OK);
    TPageDepot_StopScripts(depot);
    EXPECT_FALSE(parse->fDone);
    TPageDepot_FreePageThread(Scripts(), parse);
}

// The panes of one browser run their scripts in one engine, each in a
// context of its own: closing one pane leaves the other's globals, functions
// and objects working, through collections, until the browser ends.
TEST_F(PageHandlerEventTest, APaneThatClosesLeavesTheOtherPanesScriptsWorking)
{
    TBrowserWindow* second = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    TBrowserPane* other = TBrowser_WindowRootPane(&fBrowser, second);
    TBrowserPane_AttachHostPane(&fBrowser, other, this);
    ASSERT_TRUE(Load("<html><body><script>var who = {name: 'first'}; function greet(to) { return who.name + ' to ' + to; }"
                     "</script><p>p</p></body></html>"));
    ASSERT_TRUE(Load("<html><body><script>var who = {name: 'second'}; var kept = [1, 2, 3];</script><p>q</p></body></html>",
                     other));
    RunWindow();
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, second) == 0; ++i) {
    }
    TPageScriptContext* theirs = other->fScriptContext;
    ASSERT_NE(Scripts(), nullptr);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(Scripts()->fEngine, nullptr);
    EXPECT_EQ(Scripts()->fEngine, theirs->fEngine) << "one engine for the browser";
    EXPECT_NE(Scripts()->fJSContext, theirs->fJSContext);
    EXPECT_EQ(Scripts()->fEngine, fBrowser.fScriptEngineClass.fScriptClass);
    TJSClass* engine = Scripts()->fEngine;
    EXPECT_EQ(engine->fUsedContext, 2);

    TBrowserPane_ForgetHostPane(other, this);
    TBrowser_WindowDelete(&fBrowser, second);
    EXPECT_EQ(engine->fUsedContext, 1);
    TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
    TJSGC_Collect(engine, TOVA_JSGC_GEN_TEMPORARY);

    const char url[] = "javascript:said = greet('you') + ', ' + typeof kept";
    TPageThread* thread = nullptr;
    ASSERT_EQ(TPageDepot_RunSchemeScript(Scripts(), url, int32_t(sizeof url - 1), 0, TOVA_CHARSET_UTF_8, nullptr,
                                         &thread),
              TOVA_E_OK);
    RunWindow();
    EXPECT_EQ(Text("said"), "first to you, undefined");
}

// A handler attribute a script sets on a made page is the element's handler
// from then on; set again, its new text runs in place of the old, and taken
// away it leaves a handler that does nothing.
TEST_F(PageHandlerEventTest, AHandlerAttributeSetAfterTheLoadRunsItsNewText)
{
    ASSERT_TRUE(Load("<html><body><p><a href=\"next.html\">next</a></p><script>seen = 'none'</script></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const TPageEventTarget target = FirstLinkTarget();
    TNetDoc* doc = fRoot->fParts ? fRoot->fParts->fNetDocs.fCurrent : nullptr;
    ASSERT_NE(doc, nullptr);
    auto set = [&](const char* value) {
        return TNetDoc_SetAttribute(doc, tova_pix(target.fOutlineElement), nullptr, 0, nullptr, 0, "onclick", 7, value,
                                    value ? int32_t(strlen(value)) : 0, 0);
    };
    const struct {
        const char* fHandler;
        const char* fSeen;
    } steps[] = {
        {"seen = 'first'; kept = this; return false", "first"},
        {"seen = 'second'; kept = this; return false", "second"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fHandler);
        ASSERT_EQ(set(step.fHandler), 0);
        ASSERT_TRUE(TPageDepot_SendElementEvent(depot, target.fLayoutElement, TOVA_PAGEEVENT_TYPEID_CLICK));
        RunWindow();
        EXPECT_EQ(Text("seen"), step.fSeen);
        EXPECT_GE(Interface("kept"), 0);
        EXPECT_NE(Interface("kept"), 275) << "the link's handler, not the document's";
    }
}

}  // namespace


// A focused link whose handler takes it out of the page is gone for the
// select key too: pressed again before the focus moves, its handler does
// not run a second time (the user sees nothing there to press).
TEST_F(PageHandlerEventTest, ALinkThatRemovesItselfIsNotPressedAgain)
{
    ASSERT_TRUE(Load("<html><body><p><a href=\"next.html\" onclick=\"runs = (window.runs || 0) + 1;"
                     " this.parentNode.removeChild(this); return false\">next</a></p><p>after</p></body></html>",
                     nullptr, "http://road.test/a"));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, fRoot, state->fHead[TOVA_EVT_NEXT], 0, 0));
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    (void)TBrowser_WindowActivateFocus(&fBrowser, fWindow);
    RunWindow();
    TJSValue runs;
    ASSERT_TRUE(Global("runs", &runs));
    EXPECT_EQ(int32_t(runs.fWord1), 1) << "the handler ran once";
    EXPECT_TRUE(QueuedLoadURLs(&fBrowser).empty());
}

// A script of the page being made that takes its own element out, after a
// change the page maker still works off, runs to its end, and the page is
// made with what follows it.
TEST_F(PageHandlerEventTest, AScriptThatRemovesItselfWhileThePageIsMadeRunsOn)
{
    ASSERT_TRUE(Load("<html><head><style>p { color: black }</style></head><body>"
                     "<p id=a>para <span>span</span></p><p>m</p>"
                     "<script id=me>document.getElementById('a').innerHTML = 'x';"
                     " var me = document.getElementById('me'); me.parentNode.removeChild(me);"
                     " after = 'yes';</script><p>tail</p></body></html>"));
    RunWindow();
    EXPECT_EQ(Text("after"), "yes");
    ASSERT_NE(RootPage().fMaker, nullptr) << "the page is made";
    EXPECT_EQ(Paragraphs(), 3);
}

// Scripts a script of the parse makes, one before it that reads the page
// and one at the body's end that takes the body's last node out, leave the
// parse its way on: the scripts after them run and the page is made.
TEST_F(PageHandlerEventTest, ScriptsAScriptOfTheParseMakesLetThePageBeMade)
{
    ASSERT_TRUE(Load("<html><body><p id=a>a</p><script id=me>"
                     "var s = document.createElement('script'); s.text = \"found = document.getElementById('a') ? 'yes' : 'no'\";"
                     " document.body.insertBefore(s, document.getElementById('me'));"
                     " var t = document.createElement('script'); t.text = 'document.body.removeChild(document.body.lastChild)';"
                     " document.body.appendChild(t);</script>"
                     "<p id=m>m</p><script>read = document.getElementById('m') ? 'yes' : 'no'</script><p>end</p>"
                     "</body></html>"));
    RunWindow();
    EXPECT_EQ(Text("found"), "yes");
    EXPECT_EQ(Text("read"), "yes");
    EXPECT_NE(RootPage().fMaker, nullptr) << "the page is made";
}

// A handler that takes its own element out of the page ends the event there:
// no handler above it, the document's included, runs for that click.
TEST_F(PageHandlerEventTest, AHandlerThatRemovesItsOwnElementEndsTheEvent)
{
    ASSERT_TRUE(Load("<html><body><div onclick=\"seen += ' div'\"><p><a href=\"next.html\" onclick=\"seen += 'link';"
                     " this.parentNode.removeChild(this); return false\">next</a></p></div>"
                     "<script>seen = ''; document.onclick = function () { seen += ' document' }</script>"
                     "</body></html>",
                     nullptr, "http://road.test/a"));
    RunWindow();
    ClickFirstLink();
    EXPECT_EQ(Text("seen"), "link");
    EXPECT_TRUE(QueuedLoadURLs(&fBrowser).empty());
}

// A click waiting behind one whose handler takes the second link out of the
// page is dropped with the link: the user no longer sees what it pressed,
// and the link is not followed.
TEST_F(PageHandlerEventTest, AQueuedClickOnALinkAHandlerRemovesGoesWithIt)
{
    ASSERT_TRUE(Load("<html><body><p><a href=\"a.html\" onclick=\"var b = document.getElementById('b');"
                     " b.parentNode.removeChild(b); return false\">a</a></p>"
                     "<p><a id=b href=\"b.html\" onclick=\"seen = 'b'\">b</a></p><script>seen = ''</script></body></html>",
                     nullptr, "http://road.test/a"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix a = TPageDepot_FocusTargetAt(depot, 0), b = TPageDepot_FocusTargetAt(depot, 1);
    ASSERT_NE(a, tova_pix_nil);
    ASSERT_NE(b, tova_pix_nil);
    const uintptr_t b_element = TPageDepot_ReadEventTarget(depot, b).fLayoutElement;
    ASSERT_TRUE(TPageDepot_SendElementEvent(depot, TPageDepot_ReadEventTarget(depot, a).fLayoutElement,
                                            TOVA_PAGEEVENT_TYPEID_CLICK));
    ASSERT_TRUE(TPageDepot_SendElementEvent(depot, b_element, TOVA_PAGEEVENT_TYPEID_CLICK));
    RunWindow();
    EXPECT_EQ(Text("seen"), "");
    EXPECT_TRUE(QueuedLoadURLs(&fBrowser).empty());
}

// Capturing and bubbling listeners on the same element hear a click inside
// it in their phases, capturing first; on the clicked element itself only
// the bubbling one hears it.
TEST_F(PageHandlerEventTest, CaptureAndBubbleListenersOnOneElementHearTheirPhases)
{
    ASSERT_TRUE(Load("<html><body><div id=d><p><a id=a href=\"next.html\" onclick=\"return false\">next</a></p></div>"
                     "<script>seen = ''; var d = document.getElementById('d'), a = document.getElementById('a');"
                     "d.addEventListener('click', function () { seen += ' d-bubble' }, false);"
                     "d.addEventListener('click', function () { seen += ' d-capture' }, true);"
                     "a.addEventListener('click', function () { seen += ' a-capture' }, true);"
                     "a.addEventListener('click', function () { seen += ' a-bubble' }, false);"
                     "</script></body></html>",
                     nullptr, "http://road.test/a"));
    RunWindow();
    ClickFirstLink();
    EXPECT_EQ(Text("seen"), " d-capture a-bubble d-bubble");
}

// A listener that takes a later one of its element away and adds another
// while the click runs: the removed one does not hear it, the added one
// hears only the next click.
TEST_F(PageHandlerEventTest, ListenersRemovedOrAddedDuringAClickTakeEffectAtOnceOrNextTime)
{
    ASSERT_TRUE(Load("<html><body><p><a id=a href=\"next.html\" onclick=\"return false\">next</a></p>"
                     "<script>seen = ''; var a = document.getElementById('a');"
                     "function two() { seen += ' two' } function three() { seen += ' three' }"
                     "a.addEventListener('click', function () { seen += ' one'; a.removeEventListener('click', two, false);"
                     " a.addEventListener('click', three, false) }, false);"
                     "a.addEventListener('click', two, false);"
                     "</script></body></html>",
                     nullptr, "http://road.test/a"));
    RunWindow();
    ClickFirstLink();
    EXPECT_EQ(Text("seen"), " one");
    ClickFirstLink();
    EXPECT_EQ(Text("seen"), " one one three");
}

// A listener added after another was taken away comes after every listener
// added before it, as any new listener does.
TEST_F(PageHandlerEventTest, AListenerAddedAfterARemovalComesLast)
{
    ASSERT_TRUE(Load("<html><body><p><a id=a href=\"next.html\" onclick=\"return false\">next</a></p>"
                     "<script>seen = ''; var a = document.getElementById('a');"
                     "function one() { seen += ' one' } function two() { seen += ' two' }"
                     "function three() { seen += ' three' } function four() { seen += ' four' }"
                     "a.addEventListener('click', one, false); a.addEventListener('click', two, false);"
                     "a.addEventListener('click', three, false); a.removeEventListener('click', two, false);"
                     "a.addEventListener('click', four, false);"
                     "</script></body></html>",
                     nullptr, "http://road.test/a"));
    RunWindow();
    ClickFirstLink();
    EXPECT_EQ(Text("seen"), " one three four");
}
