// Browser pages and their scripts: requests left for a pane, the depot's
// script queue and the script window's word that the page is complete.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "script/tjs_engine.h"

namespace {

// A script asked for while the pane's page is made runs once the page is
// done, and its request goes; one for another pane waits on, and goes with
// that pane's page.
TEST_F(BrowserPageTest, AScriptRequestLeftForAPaneRunsWhenItsPageIsMade)
{
    TBrowserPane other{};
    struct Row {
        const char* fName;
        TBrowserPane* fFor;
        bool fRuns;
    } const rows[] = {{"this pane", fRoot, true}, {"another pane", &other, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TRequestOrigin origin;
        TRequestOrigin_Clear(&origin);
        origin.fKind = 3;
        ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, row.fFor, "f()", 3, 1, &origin));
        ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        const TPageScriptContext* scripts = fRoot->fScriptContext;
        ASSERT_NE(scripts, nullptr);
        EXPECT_EQ(scripts->fSourcesRun, row.fRuns ? 1 : 0);
        if (row.fRuns) {
            EXPECT_EQ(std::string(scripts->fLastSource, size_t(scripts->fLastSourceLength)), "f()");
        }
        EXPECT_EQ(TBrowser_PendingScript(&fBrowser, row.fFor, nullptr) != 0, !row.fRuns);
        TBrowser_DropPendingScript(&fBrowser, row.fFor);
    }
    // The page that goes takes the request left for its pane with it: the next page runs none.
    ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, fRoot, "g()", 3, 1, nullptr));
    ASSERT_TRUE(Load("<html><body><p>q</p></body></html>"));
    RunWindow();
    EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    EXPECT_EQ(fRoot->fScriptContext->fSourcesRun, 0);
}

// The request goes to the depot's script queue and runs from it with the
// origin it was made with; the page's own origin comes back after it.
TEST_F(BrowserPageTest, AScriptRequestRunsFromTheDepotsQueueWithItsOrigin)
{
    struct Seen {
        TBrowserPane* fPane;
        int32_t fOriginKind;
        std::string fSource;
    } seen{fRoot, -1, ""};
    TDOMBind window{};
    window.fPane = fRoot;
    window.fUser = &seen;
    // Once the page is complete the queue's threads are watched as they run.
    window.fPageDoneProc = [](TDOMBind* self) {
        TPageScriptContext* context = self->fPane->fScriptContext;
        context->fUser = self->fUser;
        context->fStepProc = [](TPageScriptContext* c, TPageThread* thread, int32_t*) {
            auto* s = static_cast<Seen*>(c->fUser);
            s->fOriginKind = TBrowserPane_PageDepot(s->fPane)->fRequestOrigin.fKind;
            s->fSource.assign(thread->fSource ? thread->fSource : "", size_t(thread->fSourceLength));
            thread->fDone = tova_true;
        };
    };
    fRoot->fScriptWindow = &window;
    TRequestOrigin origin;
    TRequestOrigin_Clear(&origin);
    origin.fKind = 3;
    ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, fRoot, "f()", 3, 1, &origin));
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(seen.fOriginKind, 3);
    EXPECT_EQ(seen.fSource, "f()");
    EXPECT_EQ(fRoot->fScriptContext->fQueue, nullptr) << "the run request leaves the queue";
    EXPECT_EQ(TBrowserPane_PageDepot(fRoot)->fRequestOrigin.fKind, 0);
    EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
    fRoot->fScriptContext->fStepProc = nullptr;
    fRoot->fScriptWindow = nullptr;
}

// The class's script-text slot hands a script element's text, with the
// document's character set, to the depot's script record.
TEST_F(BrowserPageTest, TheScriptTextSlotHandsAScriptsTextToItsRecord)
{
    ASSERT_TRUE(Load("<html><head><script>a();</script><script></script></head><body>p</body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    THTMLPageMaker* maker = &parts->fPageMaker;
    const tova_pix head = TTree_FirstChild(&outline->fTree, TTree_Parent(&outline->fTree, TPageOutline_BodyElement(outline)));
    const tova_pix with_text = TTree_FirstChild(&outline->fTree, head), empty = TTree_Next(&outline->fTree, with_text);
    ASSERT_EQ(TPageOutline_HTMLToken(outline, empty), TOVA_HTML_TAG_SCRIPT);
    const auto slot = THTMLPageMaker_Class(maker)->fScriptText;
    ASSERT_NE(slot, nullptr);
    TPageScript* script = TPageDepot_NewPageScript(fRoot->fScriptContext, uint32_t(with_text));
    ASSERT_NE(script, nullptr);
    struct Row {
        const char* fName;
        tova_pix fElement;
        bool fRecord;
        int32_t fMode;
        int32_t fAnswer;
        int32_t fState;
    } const rows[] = {
        {"whole", with_text, true, 1, 0, 3},
        {"in part", with_text, true, 2, 0, 4},
        {"no text", empty, true, 1, TOVA_E_NOTFOUND, 4},
        {"no record", with_text, false, 1, TOVA_E_NOTFOUND, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(slot(maker, row.fElement, row.fRecord ? script : nullptr, row.fMode), row.fAnswer);
        EXPECT_EQ(script->fTextState, row.fState);
        EXPECT_EQ(std::string(script->fText, size_t(script->fTextLength)), "a();") << "a failure keeps the text";
        EXPECT_EQ(script->fTextCharset, outline->fCharSet);
    }
}

// The scripts' window hears once of each page, when it is complete: not
// while its sheet is on its way, not again on later steps.
TEST_F(BrowserPageTest, ThePanesScriptWindowHearsOnceThatItsPageIsComplete)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    struct Heard {
        TBrowserPane* fPane;
        int32_t fCount;
        bool fCompleteEachTime;
    } heard{fRoot, 0, true};
    TDOMBind window{};
    window.fPane = fRoot;
    window.fUser = &heard;
    window.fPageDoneProc = [](TDOMBind* self) {
        auto* h = static_cast<Heard*>(self->fUser);
        ++h->fCount;
        TBrowserPageParts* parts = TBrowserPane_PageParts(h->fPane);
        h->fCompleteEachTime = h->fCompleteEachTime && parts &&
                               (parts->fPageMaker.fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE);
    };
    fRoot->fScriptWindow = &window;
    PageServer server({{"/s.css", "p { color: #00ff00 }"},
                       {"/p", "<html><head><link rel=stylesheet href=s.css></head><body><p>g</p></body></html>"}});
    server.Hold("/s.css");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL("/p").c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    for (int i = 0; i < 40; ++i) {
        RunBrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(heard.fCount, 0) << "the page waits for its sheet";
    server.Release();
    for (int i = 0; i < 300 && !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE); ++i) {
        RunBrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    RunWindow();
    EXPECT_EQ(heard.fCount, 1);
    EXPECT_NE(TBrowserPane_PageParts(fRoot)->fDepot.fDoneTime, 0u) << "the depot keeps when it was complete";
    ASSERT_TRUE(Load("<html><body><p>next</p></body></html>"));
    RunWindow();
    EXPECT_EQ(heard.fCount, 2) << "the next page is heard of too";
    EXPECT_TRUE(heard.fCompleteEachTime);
    fRoot->fScriptWindow = nullptr;
}

}  // namespace

namespace {

// A javascript: location runs its script in the page it was asked of, and
// nothing is loaded in its place.
TEST_F(BrowserPageTest, AJavascriptLocationRunsInThePageAndLoadsNothing)
{
    ASSERT_TRUE(Load("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                     "</head><body><p>p</p></body></html>"));
    RunWindow();
    const uint32_t shown = TBrowserPane_DocURL(fRoot);
    TContentRequest request;
    ASSERT_TRUE(PageRequest(fRoot, "JAVASCRIPT:var%20x%20=%20'%E3%81%82';", 1, 0, &request));
    EXPECT_EQ(TBrowserPane_RequestLocation(fRoot, nullptr, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
    RunWindow();
    const TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->fSourcesRun, 1);
    EXPECT_EQ(scripts->fErrors, 0);
    EXPECT_EQ(std::string(scripts->fLastSource, size_t(scripts->fLastSourceLength)), "var x = '\x82\xA0';")
        << "decoded, and in the page's Shift_JIS";
    EXPECT_EQ(TBrowserPane_DocURL(fRoot), shown);
}

// Once a page has run a script, the browser hands javascript: URLs to the
// bindings. A later page that has none of its own (a "back" link of
// javascript:history.back() on a page without script elements) runs the URL
// all the same.
TEST_F(BrowserPageTest, AJavascriptLocationRunsInAPageWithoutScriptsAfterOneWithThem)
{
    ASSERT_TRUE(Load("<html><body><script>var opened = 1;</script></body></html>", nullptr, "about:first"));
    RunWindow();
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    ASSERT_NE(fRoot->fScriptContext->fDOMBind, nullptr) << "the first page opened its engine";
    ASSERT_TRUE(Load("<html><body><p>no scripts here</p></body></html>", nullptr, "about:second"));
    RunWindow();
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    ASSERT_EQ(fRoot->fScriptContext->fDOMBind, nullptr);
    TContentRequest request;
    ASSERT_TRUE(PageRequest(fRoot, "javascript:var%20x%20=%20'a%20b';", 1, 0, &request));
    EXPECT_EQ(TBrowserPane_RequestLocation(fRoot, nullptr, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
    RunWindow();
    const TPageScriptContext* scripts = fRoot->fScriptContext;
    EXPECT_EQ(scripts->fSourcesRun, 1);
    EXPECT_EQ(scripts->fErrors, 0);
    EXPECT_EQ(std::string(scripts->fLastSource, size_t(scripts->fLastSourceLength)), "var x = 'a b';");
    EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
}

// A javascript: URL the bindings left for a page still being made runs, once
// the page is, as a javascript: URL does at once: its script part decoded.
TEST_F(BrowserPageTest, AJavascriptLocationLeftForThePageRunsDecoded)
{
    constexpr char kURL[] = "javascript:var%20x%20=%20'a%20b';";
    ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, fRoot, kURL, int32_t(sizeof kURL - 1), 0, nullptr));
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    const TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->fSourcesRun, 1);
    EXPECT_EQ(scripts->fErrors, 0);
    EXPECT_EQ(std::string(scripts->fLastSource, size_t(scripts->fLastSourceLength)), "var x = 'a b';");
    EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
}

}  // namespace

namespace {

// Stopping the page's scripts while one runs ends its thread; the document
// that runs it takes it off its stack and parses on.
TEST_F(BrowserPageTest, StoppedScriptsEndWhereTheyStandAndThePageGoesOn)
{
    // Each read of the tick is a millisecond later, so the loop runs in many slices.
    TovaTestClock::Set(1);
    ASSERT_TRUE(Load("<html><body><p>a</p><script>for (;;) {}</script><p>b</p></body></html>"));
    for (int32_t i = 0; i < 3; ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    ASSERT_NE(scripts->fQueue, nullptr) << "the loop is still running";
    TBrowserPane_StopScripts(fRoot);
    RunWindow();
    TovaTestClock::Set(0);
    EXPECT_EQ(scripts->fQueue, nullptr);
    EXPECT_EQ(scripts->fErrors, 0) << "a stopped script is no script error";
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const MadePage page = RootPage();
    ASSERT_NE(page.fOutline, nullptr);
}

}  // namespace

namespace {

// A page's threads run for the browser's script time slice at a step.
TEST_F(BrowserPageTest, APagesScriptsTakeTheBrowsersTimeSlice)
{
    const int32_t kept = fBrowser.fScriptEngineClass.fTimeSlice;
    fBrowser.fScriptEngineClass.fTimeSlice = 37;
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    EXPECT_EQ(fRoot->fScriptContext->fSliceMs, 37);
    fBrowser.fScriptEngineClass.fTimeSlice = kept;
}

// The script time-slice setting reaches the engine and the pages made after it.
TEST_F(BrowserPageTest, TheScriptTimeSliceSettingBoundsThePagesMadeAfterIt)
{
    SetIntegerPref(&fBrowser, kBrowserPref_ScriptTimeSlice, 37);
    EXPECT_EQ(fBrowser.fScriptEngineClass.fScriptClass->fTimeSlice, 37);
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    EXPECT_EQ(fRoot->fScriptContext->fSliceMs, 37);
    SetIntegerPref(&fBrowser, kBrowserPref_ScriptTimeSlice, 200);
}

}  // namespace

namespace {

// The script flags (preference 134, its low four bits) and the script
// option (133) are what the pages' scripts see: whether cookies are on and
// the browser on line, and whether they may make requests of their own.
TEST_F(BrowserPageTest, TheScriptPreferencesAreWhatThePagesScriptsSee)
{
    struct Row {
        const char* name;
        int32_t flags, option;
        const char* title;
    };
    const Row rows[] = {
        {"as made", 0, 0, "false true function"},
        {"cookies on", 0x4, 0, "true true function"},
        {"off line, with bits past the four left out", 0x8 | 0x30, 0, "false false function"},
        {"no requests of their own", 0x4, 1, "true true undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetIntegerPref(&fBrowser, 134, row.flags);
        SetIntegerPref(&fBrowser, 133, row.option);
        ASSERT_TRUE(Load("<html><head><title>t</title></head><body><script>document.title = navigator.cookieEnabled"
                         " + ' ' + navigator.onLine + ' ' + typeof XMLHttpRequest;</script></body></html>"));
        RunWindow();
        ASSERT_NE(fRoot->fTitle, nullptr);
        EXPECT_EQ(std::string(fRoot->fTitle), row.title);
    }
}

}  // namespace
