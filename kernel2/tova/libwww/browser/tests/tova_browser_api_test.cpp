// The host's calls on windows and panes: their checks, what they change and
// what they start.
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_main.h"

#include <cstring>
#include <functional>

using namespace browser_pane_test;
using browser_cmd_test::gWakeUps;

namespace {

// Drives the host-facing window and pane calls against the browser, window and root pane that
// PaneTest builds, and checks the state they leave behind: queued commands, settings words, page
// layout counters and the number of wake-ups. A test usually puts a content into a pane or sets
// pane flags, makes the call through fBrowser, then reads the fields directly. Commands stay
// queued until they are fetched, so the tests that loop over loading cases empty the queue before
// each round. Strings and copies that a call hands back are freed by the test that asked for them.
class BrowserApiTest : public PaneTest {
protected:
    // Fetches until the queue answers null, so that the next round of a loop counts just the
    // commands its own call posts. Without it a check for exactly one load would also see the load
    // of the round before.
    void DropQueued()
    {
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, 0)) {
            // The drop notice has to come before the release, since the command is no longer the
            // test's to use afterwards.
            TBrowserCommand_NotifyDrop(command);
            TBrowserCommand_Release(command);
        }
    }
    std::string Text(TFixedString fixed)
    {
        if (!fixed)
            return "<none>";
        std::vector<char> buffer(size_t(TFixedString_Length(fixed)) + 1);
        (void)tova_format_fixed_string(buffer.data(), fixed);
        return std::string(buffer.data(), buffer.size() - 1);
    }
    // The root pane shows a content of the URL with the body.
    TContent* ShowPage(const char* url, const char* body = nullptr, int32_t type = TOVA_MIME_TEXT_HTML)
    {
        const TFixedString fixed = FixedString_NewCS(url);
        // Built without a hub and marked as not counted, so the page stays out of the window's
        // load counts. It starts as HTML, and the caller's type is stored over that below.
        TContent* content = TBrowserContent_NewForURL(nullptr, fixed, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        (void)TFixedString_Delete(fixed);
        // Finished is set before the body arrives. That order works because Receive, when it
        // starts a load afresh, clears just the error and write-open flags and leaves this one
        // standing.
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, 1);
        TContent_StoreContentType(content, type, tova_true);
        if (body) {
            EXPECT_TRUE(content_bytes_test::Receive(content, body));
        }
        // Overwrites the pane's pointer without releasing what was there. A test that shows a
        // second page must therefore release the first content itself before it calls this again.
        fRoot->fContent = content;
        return content;
    }
};

// Missing windows and panes: every call answers 0, none or -1 and posts nothing.
TEST_F(BrowserApiTest, CallsWithoutTheirWindowOrPaneDoNothing)
{
    TBrowser* b = &fBrowser;
    TBrowserWindow* none = nullptr;
    TBrowserPane* no_pane = nullptr;
    // Zero-initialised, so its root pane is null. It gets past a check for a null window and
    // reaches the later check for the pane, which a null window could not exercise.
    TBrowserWindow bare{};  // a window without panes
    char buffer[4];
    // Each call is wrapped to give an intptr_t, so one loop can compare them all with 0. Calls
    // that answer -1 on failure add 1, so -1 becomes 0, and handles are compared with nil first.
    // The first two rows each spoil one argument of window creation: a 0 as the fourth argument,
    // then a null host.
    const std::pair<const char*, std::function<intptr_t()>> rows[] = {
        {"new", [&] { return intptr_t(TBrowser_WindowNewWithInherit(b, this, 1, 0, nullptr)); }},
        {"new without host", [&] { return intptr_t(TBrowser_WindowNewWithInherit(b, nullptr, 1, 2, nullptr)); }},
        {"resize", [&] { return intptr_t(TBrowser_WindowResize(b, none)); }},
        {"clear", [&] { return intptr_t(TBrowser_WindowClear(b, &bare)); }},
        {"location", [&] { return intptr_t(TBrowser_WindowSetLocationX(b, &bare, "http://a/", nullptr, 0, -1)); }},
        {"reload", [&] { return intptr_t(TBrowser_WindowReload(b, none, 1)); }},
        {"abort", [&] { return intptr_t(TBrowser_WindowAbort(b, none)); }},
        {"abort script", [&] { return intptr_t(TBrowser_WindowAbortScript(b, &bare)); }},
        {"requested", [&] {
             intptr_t out[2] = {7, 7};
             return intptr_t(TBrowser_IsURLAlreadyRequestedX(b, 1, no_pane, "http://a/", out));
         }},
        {"url", [&] { return intptr_t(TBrowser_WindowMakeRootPaneURL(b, none) != tova_handle_nil); }},
        {"i18n url", [&] { return intptr_t(TBrowser_PaneMakeI18NURL(b, fRoot, nullptr) != tova_handle_nil); }},  // no content
        {"title", [&] { return intptr_t(TBrowser_WindowMakeRootPaneTitle(b, &bare)); }},
        {"source", [&] { return intptr_t(TBrowser_WindowGetPaneSource(b, none, fRoot, buffer) + 1); }},
        {"source of no content", [&] { return intptr_t(TBrowser_WindowGetPaneSource(b, fWindow, nullptr, buffer) + 1); }},
        {"content", [&] { return intptr_t(TBrowser_PaneContent(b, no_pane)); }},
        {"charset", [&] { return intptr_t(TBrowser_PaneOriginalCharset(b, no_pane) + 1); }},
        {"internal charset", [&] { return intptr_t(TBrowser_PaneInternalCharset(b, no_pane) + 1); }},
        {"secure", [&] { return intptr_t(TBrowser_IsRootDocSecure(b, none)); }},
        {"pane resize", [&] { return intptr_t(TBrowser_PaneResize(b, no_pane)); }},
        {"scroll to", [&] { return intptr_t(TBrowser_PaneScrollTo(b, no_pane, 1, 1)); }},
        {"scroll by", [&] { return intptr_t(TBrowser_PaneScrollBy(b, no_pane, 1, 1)); }},
        {"animation", [&] { return intptr_t(TBrowser_PaneResetAnimation(b, no_pane)); }},
        {"key", [&] { return intptr_t(TBrowser_WindowNotifyKeyPress(b, none, 1, 1, 0)); }},
        {"key action", [&] { return intptr_t(TBrowser_WindowNotifyKeyAction(b, none)); }},
        {"history move", [&] { return intptr_t(TBrowser_WindowHistoryBackForw(b, none, -1)); }},
        {"history entry", [&] { return intptr_t(TBrowser_WindowHistoryCanBackForw(b, none, -1, nullptr, nullptr, nullptr)); }},
        {"history clear", [&] { return intptr_t(TBrowser_WindowHistoryClear(b, none, 1, 1)); }},
        {"switch", [&] { return intptr_t(TBrowser_WindowSetDisplayImage(b, &bare, 1)); }},
        {"style bits", [&] { return intptr_t(TBrowser_WindowSetCSSDisables(b, none, 8)); }},
        {"table layout", [&] { return intptr_t(TBrowser_WindowSetTableLayout(b, none, 2)); }},
    };
    for (const auto& [name, call] : rows)
        EXPECT_EQ(call(), 0) << name;
    // Checked once after the whole table: a refused call must neither queue a command nor wake the
    // main loop, so a single stray post from any row fails here.
    EXPECT_EQ(TBrowser_CommandNum(b), 0);
    EXPECT_EQ(gWakeUps, 0);
    // These two calls return nothing and so have no row in the table; getting past them with a
    // null window is the whole check.
    TBrowser_WindowDelete(b, none);
    TBrowser_WindowSetProgressiveDisplayMode(b, none, 1);
    // The mask setter stands apart because it hands back the mask it was given even without a
    // window: 5 in, 5 out, where the other calls answer 0.
    EXPECT_EQ(TBrowser_WindowSetQueryRequestInclMask(b, none, 5u), 5u);
}

TEST_F(BrowserApiTest, ANewWindowInheritsAndJoinsTheBrowsersWindows)
{
    // The parent's value and the inherit mask must both be in place before the creation, because
    // the new window takes its settings while it is being made.
    fWindow->fSettings.fMag = 300;
    fBrowser.fWindowDefaults.fInheritMask = TOVA_INHERIT_MAG;
    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&fBrowser, this, 1, 2, fWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->fSettings.fMag, 300);
    // fWindow was made straight from the fixture's own window class and is not on the browser's
    // ring. The new window is therefore the first one there, and the ring is empty again once it
    // is deleted.
    EXPECT_EQ(fBrowser.fWindows.fFirst, window);
    ASSERT_NE(window->fRootPane, nullptr);
    TBrowser_WindowDelete(&fBrowser, window);
    EXPECT_EQ(fBrowser.fWindows.fFirst, nullptr) << "off the ring the main loop steps";
}

TEST_F(BrowserApiTest, TheBrowsersTearDownDeletesTheWindowsLeft)
{
    // The two windows get different handles, 2 and 3, and are both left undeleted for the
    // browser's tear-down to find.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(TBrowser_WindowNewWithInherit(&fBrowser, this, 1, uint32_t(2 + i), nullptr), nullptr);
    TBrowser_DeleteAllWindows(&fBrowser);
    EXPECT_EQ(fBrowser.fWindows.fFirst, nullptr);
    // A window hangs on two lists, the browser's ring and its window class's list, and deletion
    // has to take it off both. fWindow belongs to the fixture's fClass, so it survives this and is
    // deleted in TearDown.
    EXPECT_EQ(fBrowser.fWindowClass.fBrowserWindow, nullptr);
    TBrowser_DeleteAllWindows(&fBrowser);  // none left: nothing to do
}

TEST_F(BrowserApiTest, DeleteWithEventAsksTheHost)
{
    // The call queues a close command instead of deleting the window, which is why fWindow can
    // still be used below and is still there for TearDown. The 9 travels through to the command
    // unchanged.
    EXPECT_TRUE(TBrowser_WindowDeleteWithEvent(&fBrowser, fWindow, 9));
    const std::vector<TBrowserCommand> posted = Queued(TOVA_BROWSER_CMD_CLOSE_WINDOW);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].fCloseWindow.fWindow, fWindow);
    EXPECT_EQ(posted[0].fCloseWindow.fValue, 9);
    TBrowserWindow bare{};
    // Has to exist before the call so that the failed assertion is recorded here. The window
    // pointer itself is valid, so it is the second half of the condition, the missing host window,
    // that fails.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TBrowser_WindowDeleteWithEvent(&fBrowser, &bare, 9));
    EXPECT_TRUE(asserts.Saw("in_window && in_window->fAWSWindow"));
}

TEST_F(BrowserApiTest, SetLocationLoadsTheRootPaneOrNamesTheBadLocation)
{
    // One location and what must come of it. For a refused location the charset column is not
    // looked at, since no load exists to carry it.
    struct Row {
        const char* url;
        int32_t charset;
        tova_bool result;
        const char* loaded;  // the URL the root pane loads or the notice names
        int32_t url_charset;
    };
    // The default set of the browser's language set is what a URL is marked with when the caller
    // passes -1 as its character set.
    const int32_t archetype = CharSet_LangSetDefault(fBrowser.fLangSet);
    // The space is escaped to %20 in the request and likewise in the error notice. A location
    // given as UTF-16BE is marked UTF-8 in its request, while -1 falls back to the archetype. The
    // last row has no scheme, so it is refused.
    const Row rows[] = {
        {"http://a.example/a b", -1, 1, "http://a.example/a%20b", archetype},
        {"http://a.example/u", tova2::TOVA_CHARSET_UTF_16BE, 1, "http://a.example/u", tova2::TOVA_CHARSET_UTF_8},
        {"no scheme", -1, 0, "no%20scheme", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        DropQueued();
        EXPECT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, row.url, nullptr, TBROWSER_LOCATION_TYPED,
                                              row.charset),
                  row.result);
        const std::vector<TBrowserCommand> loads = Queued(TOVA_BROWSER_CMD_LOAD);
        const std::vector<TBrowserCommand> notices = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
        // A refused location posts one notice and no load, so the pane keeps what it shows. The
        // row ends here because the load checks below would index an empty vector.
        if (!row.result) {
            EXPECT_TRUE(loads.empty());
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].fErrorNotice.fKind, 1);
            EXPECT_EQ(notices[0].fErrorNotice.fReason, TOVA_BROWSER_ERR_BAD_LOCATION);
            EXPECT_EQ(Text(notices[0].fErrorNotice.fURL), row.loaded);
            continue;
        }
        EXPECT_TRUE(notices.empty());
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].fLoad.fPane, fRoot);
        EXPECT_EQ(Text(loads[0].fLoad.fContentRequest.fURL), row.loaded);
        // The caller's flags are compared under a mask, since the request may carry other flags of
        // its own.
        EXPECT_EQ(loads[0].fLoad.fContentRequest.fFlags & TBROWSER_LOCATION_TYPED, TBROWSER_LOCATION_TYPED);
        EXPECT_EQ(loads[0].fLoad.fContentRequest.fURLCharset, row.url_charset);
        EXPECT_EQ(loads[0].fLoad.fContentRequest.fHub, &fBrowser.fContentHub);
        EXPECT_EQ(loads[0].fLoad.fContentRequest.fScheme, TOVA_URLSCHEME_HTTP);
    }
}

// A location is the network's request: its fragment is kept apart from the
// document it names, so that the pane finds it in the document it loads.
TEST_F(BrowserApiTest, ALocationsFragmentIsKeptApartFromItsDocument)
{
    ASSERT_TRUE(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "http://a.example/p#part", nullptr, 0, -1));
    const std::vector<TBrowserCommand> loads = Queued(TOVA_BROWSER_CMD_LOAD);
    ASSERT_EQ(loads.size(), 1u);
    const TContentRequest& request = loads[0].fLoad.fContentRequest;
    EXPECT_EQ(Text(request.fURL), "http://a.example/p");
    EXPECT_TRUE(TString_EqualsCS(request.fFragment, "#part"));
    EXPECT_EQ(request.fSpans[TOVA_URLSPAN_PATH][0], 16);
    EXPECT_EQ(request.fSpans[TOVA_URLSPAN_PATH][1], 2);
}

// Builds a frame set that holds a plain pane, a pane whose content is marked as not counted, and
// an inline frame root with a pane inside. Out of these, a reload may ask again for the plain pane
// alone.
TEST_F(BrowserApiTest, ReloadAsksEachReloadablePaneAgain)
{
    TBrowserPane* frames = Child(fRoot, TOVA_PANE_FRAMESET | TOVA_PANE_ABORT);
    TBrowserPane* shown = Child(frames);
    TBrowserPane* kept = Child(frames);
    TBrowserPane* inline_root = Child(frames, TOVA_PANE_IFRAMEROOT);
    TBrowserPane* inside = Child(inline_root);
    ASSERT_TRUE(frames && shown && kept && inline_root && inside);
    for (TBrowserPane* pane : {shown, kept, inside}) {
        const TFixedString url = FixedString_NewCS(pane == shown ? "http://a/1" : "http://a/2");
        pane->fContent = TBrowserContent_NewForURL(&fBrowser.fContentHub, url, TOVA_MIME_TEXT_HTML, 0);
        pane->fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
        (void)TFixedString_Delete(url);
    }
    kept->fContent->fBy |= TOVA_CONTENT_NOT_COUNTED;  // marked not reloadable
    ASSERT_TRUE(TContent_StoreFragmentSS(shown->fContent, "#end", 4, tova2::TOVA_CHARSET_UTF_8));
    // The two modes differ in one bit of the request: 0x80C00 is 0x80800 plus 0x400, which mode 1
    // leaves out. The check masks with 0x80C00, so other flags in the request do not disturb it.
    for (const auto& [mode, by] : {std::pair{1, 0x80800u}, std::pair{0, 0x80C00u}}) {
        DropQueued();
        // The reload clears this flag, so it is set again for each round; otherwise the check at
        // the end of the second round would pass without the call having done anything.
        frames->fPaneFlag |= TOVA_PANE_ABORT;
        EXPECT_TRUE(TBrowser_WindowReload(&fBrowser, fWindow, mode));
        const std::vector<TBrowserCommand> loads = Queued(TOVA_BROWSER_CMD_LOAD);
        ASSERT_EQ(loads.size(), 1u) << "the inline frame's sub-tree and the kept content stay";
        EXPECT_EQ(loads[0].fLoad.fPane, shown);
        EXPECT_EQ(Text(loads[0].fLoad.fContentRequest.fURL), "http://a/1");
        EXPECT_EQ(loads[0].fLoad.fContentRequest.fFlags & 0x80C00u, by);
        // The network's reload of the content: over its hub, from it, to its fragment.
        const TContentRequest& again = loads[0].fLoad.fContentRequest;
        EXPECT_EQ(again.fHub, &fBrowser.fContentHub);
        EXPECT_EQ(again.fScheme, TOVA_URLSCHEME_HTTP);
        ASSERT_NE(again.fOrigin, nullptr);
        // The origin is compared by its spec, so the request need not hold the very same TContent
        // object as the pane, just one that stands on the same load.
        EXPECT_EQ(again.fOrigin->fSpec, shown->fContent->fSpec);
        EXPECT_TRUE(TString_EqualsCS(again.fFragment, "#end"));
        EXPECT_FALSE(frames->fPaneFlag & TOVA_PANE_ABORT) << "the frame set may load again";
    }
}

// The source is given out when three things hold together: the load is finished, the type is a
// text type and there is data. The steps below break one of them at a time and expect -1.
TEST_F(BrowserApiTest, PaneSourceIsTheFinishedTextOfTheContent)
{
    ShowPage("http://a/", "<p>");
    char buffer[8] = {};
    // A null pane stands for the root pane, and a null buffer asks for the length without a copy.
    // A caller can use this to size its buffer before the real call.
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fWindow, nullptr, nullptr), 3) << "the length only";
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fWindow, fRoot, buffer), 3);
    EXPECT_STREQ(buffer, "<p>");
    TContentSpec_ChangeFlag(fRoot->fContent->fSpec, TOVA_SPEC_DONE, 0);
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fWindow, nullptr, nullptr), -1) << "not finished";
    // Finished is put back before the type changes, so that the next -1 can come from the image
    // type alone.
    TContentSpec_ChangeFlag(fRoot->fContent->fSpec, TOVA_SPEC_DONE, 1);
    TContent_StoreContentType(fRoot->fContent, TOVA_MIME_IMAGE_PNG, tova_true);
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fWindow, nullptr, nullptr), -1) << "not a text type";
    // ShowPage overwrites the pane's pointer, so the old content has to be released first. The new
    // one is finished HTML without a body, which leaves the missing data as the reason for -1.
    TContent_Release(fRoot->fContent);
    ShowPage("http://a/");
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fWindow, nullptr, nullptr), -1) << "no data";
}

TEST_F(BrowserApiTest, TheRootPanesURLTitleAndSecurity)
{
    TContent* content = ShowPage("http://a.example/p");
    // The character set that the internationalised URL call reports comes from this field. The
    // local variable starts at -1, so finding UTF-8 in it shows that the call wrote it.
    content->fFragmentCharset = tova2::TOVA_CHARSET_UTF_8;
    int32_t charset = -1;
    const TFixedString i18n = TBrowser_WindowMakeRootPaneI18NURL(&fBrowser, fWindow, &charset);
    EXPECT_EQ(Text(i18n), "http://a.example/p");
    EXPECT_EQ(charset, tova2::TOVA_CHARSET_UTF_8);
    (void)TFixedString_Delete(i18n);
    const TFixedString url = TBrowser_WindowMakeRootPaneURL(&fBrowser, fWindow);
    EXPECT_EQ(Text(url), "http://a.example/p");
    (void)TFixedString_Delete(url);
    EXPECT_EQ(TBrowser_PaneContent(&fBrowser, fRoot), content);
    TBrowserPane_SetTitle(fRoot, "Title", 0);
    // The title comes back as a separate allocation that the caller owns and must free with
    // tova_std_memory_free; freeing the pane's own fTitle instead would leave the pane with a
    // dangling pointer.
    char* title = TBrowser_WindowMakeRootPaneTitle(&fBrowser, fWindow);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Title");
    EXPECT_NE(title, fRoot->fTitle) << "a copy";
    tova2::tova_std_memory_free(title);
    EXPECT_FALSE(TBrowser_IsRootDocSecure(&fBrowser, fWindow));
    // A server certificate list on the content's core is what turns the root document from not
    // secure to secure; the http URL stays the same throughout.
    TCertList* certs = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    ASSERT_NE(certs, nullptr);
    TContentCoreSpec_SetCertList(content->fSpec->fCore, certs, 0);
    EXPECT_EQ(TBrowser_PaneCertList(&fBrowser, fRoot), certs);
    EXPECT_TRUE(TBrowser_IsRootDocSecure(&fBrowser, fWindow));
    TContentCoreSpec_SetCertList(content->fSpec->fCore, nullptr, 0);
    // Both words start at -1 so that the check sees them written: on a match the first becomes 0
    // and the second the address of the pane that asked for the URL.
    intptr_t out[2] = {-1, -1};
    EXPECT_TRUE(TBrowser_IsURLAlreadyRequestedX(&fBrowser, 1, fRoot, "http://a.example/p", out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], reinterpret_cast<intptr_t>(fRoot));
    // With 0 as the second argument the call answers false even for the URL that has just matched,
    // so a false answer alone does not prove that the URL is new.
    EXPECT_FALSE(TBrowser_IsURLAlreadyRequestedX(&fBrowser, 0, fRoot, "http://a.example/p", out)) << "no check asked";
    EXPECT_FALSE(TBrowser_IsURLAlreadyRequestedX(&fBrowser, 1, fRoot, "http://a.example/q", out));
}

// Clearing a window spends a reserve that the browser holds. The first call uses it up and
// succeeds, and the second finds nothing left and answers false.
TEST_F(BrowserApiTest, ClearingGivesTheReserveBackOnce)
{
    ShowPage("http://a.example/big");
    ASSERT_NE(fBrowser.fReserve, tova_handle_nil);
    EXPECT_TRUE(TBrowser_WindowClear(&fBrowser, fWindow));
    EXPECT_EQ(fBrowser.fReserve, tova_handle_nil);
    // The empty document may still be waiting as the pane's next content or may already be its
    // current one; both are accepted, with the waiting one looked at first.
    TContent* shown = fRoot->fNextContent ? fRoot->fNextContent : fRoot->fContent;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Text(TContent_URL(shown)), "http://a.example/big") << "an empty document under the same URL";
    EXPECT_FALSE(TBrowser_WindowClear(&fBrowser, fWindow)) << "the reserve is gone";
    for (int steps = 0; steps < 3; ++steps)  // the empty page is built
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
}

TEST_F(BrowserApiTest, DisplaySwitches)
{
    using Switch = int32_t (*)(TBrowser*, TBrowserWindow*, tova_bool);
    // One switch and the flag behind it: word_b picks fFlagB instead of fFlagA, and set_when_on is
    // 0 for flags that say what is turned off, which are clear while the switch is on.
    struct Row {
        const char* name;
        Switch call;
        tova_bool word_b;
        uint32_t flag;
        tova_bool set_when_on;
    };
    const Row rows[] = {
        {"fit", TBrowser_WindowSetFitIntoPane, 0, TOVA_SETTINGS_FIT, 1},
        {"tables", TBrowser_WindowSetDisplayTable, 0, TOVA_SETTINGS_NO_TABLES, 0},
        {"embeds", TBrowser_WindowSetEnableEmbed, 0, TOVA_SETTINGS_NO_EMBEDS, 0},
        {"wrap", TBrowser_WindowSetWordWrap, 0, TOVA_SETTINGS_NO_WRAP, 0},
        {"kinsoku", TBrowser_WindowSetKinsoku, 0, TOVA_SETTINGS_NO_KINSOKU, 0},
        {"cookies", TBrowser_WindowSetSendCookie, 0, TOVA_SETTINGS_SEND_COOKIES, 1},
        {"referer", TBrowser_WindowSetSendReferer, 0, TOVA_SETTINGS_SEND_REFERER, 1},
        {"images", TBrowser_WindowSetDisplayImage, 1, TOVA_SETTINGS_NO_IMAGES, 0},
        {"alt rect", TBrowser_WindowSetImageRectAlt, 1, TOVA_SETTINGS_NO_ALT_RECT, 0},
        {"animation", TBrowser_WindowSetAnimateImage, 1, TOVA_SETTINGS_NO_ANIMATION, 0},
        {"auto focus", TBrowser_WindowSetAutoSetFocus, 1, TOVA_SETTINGS_AUTO_FOCUS, 1},
    };
    for (const Row& row : rows) {
        // On comes before off, so each switch is driven both ways, whatever state the window
        // started in.
        for (tova_bool on : {tova_bool(1), tova_bool(0)}) {
            SCOPED_TRACE(std::string(row.name) + (on ? " on" : " off"));
            const TBrowserWindowSettings before = fWindow->fSettings;
            const int wakes = gWakeUps;
            EXPECT_NE(row.call(&fBrowser, fWindow, on), 0) << "the wake's result";
            EXPECT_EQ(gWakeUps, wakes + 1);
            const uint32_t word = row.word_b ? fWindow->fSettings.fFlagB : fWindow->fSettings.fFlagA;
            // For "images" switched on, the left side is false because the NO_IMAGES bit is clear,
            // and the right side is false because 1 is not equal to set_when_on, 0. Switched off,
            // both sides are true.
            EXPECT_EQ((word & row.flag) != 0, on == row.set_when_on);
            const uint32_t other_before = row.word_b ? before.fFlagB : before.fFlagA;
            // Comparing the word with the flag masked out of both values catches a switch that
            // writes the whole word or touches a neighbour's bit.
            EXPECT_EQ(word & ~row.flag, other_before & ~row.flag) << "only its own flag";
            // The window's settings are copied into its panes, and the pane's copy must be current
            // as soon as the call returns.
            EXPECT_EQ(fRoot->fSettings.fFlagA, fWindow->fSettings.fFlagA) << "the panes take the settings";
            EXPECT_EQ(fRoot->fSettings.fFlagB, fWindow->fSettings.fFlagB);
        }
    }
}

TEST_F(BrowserApiTest, StyleAndScriptBitsAndTheWindowWords)
{
    fWindow->fSettings.fFlagB = TOVA_SETTINGS_STYLE_OFF | TOVA_SETTINGS_NO_IMAGES;
    EXPECT_NE(TBrowser_WindowSetCSSDisables(&fBrowser, fWindow, 0x8), 0);
    // The given bits replace the window's style bits and are not added to them: the others in
    // STYLE_OFF go, 0x8 stays, and the image flag is left alone because it lies outside that
    // group.
    EXPECT_EQ(fWindow->fSettings.fFlagB, 0x8u | TOVA_SETTINGS_NO_IMAGES) << "only bit 0x8 of the style bits";
    EXPECT_NE(TBrowser_WindowSetCSSDisables(&fBrowser, fWindow, 0xFFFF), 0);
    // 0xFFFF is cut down to the style group before it is stored, so a caller with stray bits
    // cannot change unrelated settings in the same word.
    EXPECT_EQ(fWindow->fSettings.fFlagB, TOVA_SETTINGS_STYLE_OFF | TOVA_SETTINGS_NO_IMAGES) << "nothing outside them";
    fWindow->fSettings.fFlagB = TOVA_SETTINGS_SCRIPT_OFF;
    EXPECT_NE(TBrowser_WindowSetScriptDisables(&fBrowser, fWindow, 0x200), 0);
    EXPECT_EQ(fWindow->fSettings.fFlagB, 0x200u);
    EXPECT_NE(TBrowser_WindowSetTableLayout(&fBrowser, fWindow, 3), 0);
    EXPECT_EQ(fRoot->fSettings.fTableLayout, 3);
    EXPECT_NE(TBrowser_WindowSetAutoLoadImageBound(&fBrowser, fWindow, 40), 0);
    EXPECT_EQ(fRoot->fSettings.fImageLoadBound, 40);
    // This setter answers the mask itself, not the result of a wake-up, so a caller that passes 0
    // cannot read a 0 answer as a failure.
    EXPECT_EQ(TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x6u), 0x6u);
    EXPECT_EQ(fWindow->fSettings.fQueryMask, 0x6u);
    TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, 0);
    // The flag has the opposite sense of the argument: mode 0 sets it and mode 1 clears it.
    EXPECT_TRUE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_NO_PROGRESSIVE);
    TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, 1);
    EXPECT_FALSE(fWindow->fWindowFlag & TOVA_BRWIN_FLAG_NO_PROGRESSIVE);
}

TEST_F(BrowserApiTest, KeysReachTheFocusedPage)
{
    // This counts the key events the page received. A press and a release make 2, and the action
    // key adds a pair of its own, which brings it to 4.
    fRoot->fPageLayout.fKeys = 0;
    EXPECT_NE(TBrowser_WindowNotifyKeyPress(&fBrowser, fWindow, 'a', 'a', 0), 0);
    EXPECT_NE(TBrowser_WindowNotifyKeyRelease(&fBrowser, fWindow, 'a', 'a', 0), 0);
    EXPECT_EQ(fRoot->fPageLayout.fKeys, 2);
    EXPECT_NE(TBrowser_WindowNotifyKeyAction(&fBrowser, fWindow), 0);
    EXPECT_EQ(fRoot->fPageLayout.fKeys, 4) << "the action key's press and release";
}

TEST_F(BrowserApiTest, LayoutScrollAbortAndProgress)
{
    // Cleared first so that finding it set after the resize shows the call's own effect. Resizing
    // marks the pane for an update.
    fRoot->fPaneFlag &= ~TOVA_PANE_NEEDS_UPDATE;
    EXPECT_NE(TBrowser_WindowResize(&fBrowser, fWindow), 0);
    EXPECT_TRUE(fRoot->fPaneFlag & TOVA_PANE_NEEDS_UPDATE);
    EXPECT_NE(TBrowser_PaneResetAnimation(&fBrowser, fRoot), 0);
    EXPECT_EQ(fRoot->fPageLayout.fAnimationResets, 1);
    EXPECT_NE(TBrowser_WindowAbort(&fBrowser, fWindow), 0);
    EXPECT_NE(TBrowser_WindowAbortScript(&fBrowser, fWindow), 0);
    TBrowserProgressInfo info{};
    info.fState = 0;
    // Without a window the call still fills in the record and reports the progress as finished, so
    // a caller waiting for the end does not wait on a window that is not there.
    TBrowser_WindowProgressInfo(&fBrowser, nullptr, &info);
    EXPECT_EQ(info.fState, TOVA_PROGRESS_FINISHED);
}

TEST_F(BrowserApiTest, HistoryCallsGoToTheWindowsHistory)
{
    // A move with nowhere to go must also leave no pending steps behind, which the next line
    // checks; a leftover step could be carried out later, when entries exist.
    EXPECT_EQ(TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1), 0) << "no entry to move to";
    EXPECT_EQ(fWindow->fHistory.fTransitionSteps, 0);
    TFixedString url = tova_handle_nil;
    // The out string stays nil when there is no entry, so there is nothing to delete. The call
    // below shows that the out pointers may also be left null.
    EXPECT_FALSE(TBrowser_WindowHistoryCanBackForw(&fBrowser, fWindow, -1, &url, nullptr, nullptr));
    EXPECT_EQ(url, tova_handle_nil);
    EXPECT_FALSE(TBrowser_WindowHistoryCanBackForw(&fBrowser, fWindow, 1, nullptr, nullptr, nullptr));
}

}  // namespace

namespace {

// Every mouse, form-input and plug-in call hands its event to the pane's page.
TEST_F(BrowserApiTest, InputEventsReachThePage)
{
    TBrowser* b = &fBrowser;
    TBrowserPane* p = fRoot;
    // These integers serve for their addresses alone: the checks compare pointers to see that the
    // event carries the very input, group or plug-in object that the host passed in.
    int input_record = 0, group_record = 0, object_record = 0;
    void* in = &input_record;
    void* group = &group_record;
    void* object = &object_record;
    // Key events carry no button (0), mouse moves button -1.
    struct Row {
        const char* name;
        std::function<void()> call;
        int32_t kind;
        void* input;
        int32_t option;
        void* group;
        int32_t button;
        uint32_t modifiers;
        tova_bool plugin;
    };
    // Kinds run 1 press, 2 release, 3 button down, 4 button up, 5 move. The page keeps just its
    // last event, so the key action of an input is checked by its release, kind 2. A drag is a
    // move with 0x10 added to the modifiers: 4 and 0x10 give 0x14.
    const Row rows[] = {
        {"move", [&] { TBrowser_PaneNotifyMouseMove(b, p, 1, 2, 4); }, 5, nullptr, -1, nullptr, -1, 4, 0},
        {"drag", [&] { TBrowser_PaneNotifyMouseDrag(b, p, 1, 2, 4); }, 5, nullptr, -1, nullptr, -1, 0x14, 0},
        {"down", [&] { TBrowser_PaneNotifyMouseDown(b, p, 1, 2, 1, 0); }, 3, nullptr, -1, nullptr, 1, 0, 0},
        {"up", [&] { TBrowser_PaneNotifyMouseUp(b, p, 1, 2, 1, 0); }, 4, nullptr, -1, nullptr, 1, 0, 0},
        {"input action", [&] { (void)TBrowser_PageInputNotifyAction(b, p, in); }, 4, in, -1, nullptr, 0, 0, 0},
        {"input key action", [&] { (void)TBrowser_PageInputNotifyKeyAction(b, p, in); }, 2, in, -1, nullptr, 0, 0, 0},
        {"input press", [&] { (void)TBrowser_PageInputNotifyKeyPress(b, p, in, 7, 7, 1); }, 1, in, -1, nullptr, 0, 1, 0},
        {"input release", [&] { (void)TBrowser_PageInputNotifyKeyRelease(b, p, in, 7, 7, 1); }, 2, in, -1, nullptr, 0, 1, 0},
        {"input down", [&] { (void)TBrowser_PageInputNotifyMouseDown(b, p, in, 1, 2, 1, 0); }, 3, in, -1, nullptr, 1, 0, 0},
        {"input up", [&] { (void)TBrowser_PageInputNotifyMouseUp(b, p, in, 1, 2, 1, 0); }, 4, in, -1, nullptr, 1, 0, 0},
        {"input move", [&] { (void)TBrowser_PageInputNotifyMouseMove(b, p, in, 1, 2, 0); }, 5, in, -1, nullptr, -1, 0, 0},
        {"pick", [&] { (void)TBrowser_PageInputNotifyPick(b, p, in); }, 0x100E, in, -1, nullptr, -1, 0, 0},
        {"option press", [&] { (void)TBrowser_OptionNotifyKeyPress(b, p, in, 3, 7, 7, 0); }, 1, in, 3, nullptr, 0, 0, 0},
        {"option release", [&] { (void)TBrowser_OptionNotifyKeyRelease(b, p, in, 3, 7, 7, 0); }, 2, in, 3, nullptr, 0, 0, 0},
        {"option down", [&] { (void)TBrowser_OptionNotifyMouseDown(b, p, in, 3, 1, 2, 1, 0); }, 3, in, 3, nullptr, 1, 0, 0},
        {"option up", [&] { (void)TBrowser_OptionNotifyMouseUp(b, p, in, 3, 1, 2, 1, 0); }, 4, in, 3, nullptr, 1, 0, 0},
        {"option move", [&] { (void)TBrowser_OptionNotifyMouseMove(b, p, in, 3, 1, 2, 0); }, 5, in, 3, nullptr, -1, 0, 0},
        {"group press", [&] { (void)TBrowser_OptGroupNotifyKeyPress(b, p, in, group, 7, 7, 0); }, 1, in, -1, group, 0, 0, 0},
        {"group release", [&] { (void)TBrowser_OptGroupNotifyKeyRelease(b, p, in, group, 7, 7, 0); }, 2, in, -1, group, 0, 0, 0},
        {"group down", [&] { (void)TBrowser_OptGroupNotifyMouseDown(b, p, in, group, 1, 2, 1, 0); }, 3, in, -1, group, 1, 0, 0},
        {"group up", [&] { (void)TBrowser_OptGroupNotifyMouseUp(b, p, in, group, 1, 2, 1, 0); }, 4, in, -1, group, 1, 0, 0},
        {"group move", [&] { (void)TBrowser_OptGroupNotifyMouseMove(b, p, in, group, 1, 2, 0); }, 5, in, -1, group, -1, 0, 0},
        {"embed action", [&] { TBrowser_EmbedNotifyAction(b, p, object); }, 4, nullptr, -1, nullptr, 0, 0, 1},
        {"embed down", [&] { TBrowser_EmbedNotifyMouseDown(b, p, object, 1, 2, 1, 0); }, 3, nullptr, -1, nullptr, 1, 0, 1},
        {"embed up", [&] { TBrowser_EmbedNotifyMouseUp(b, p, object, 1, 2, 1, 0); }, 4, nullptr, -1, nullptr, 1, 0, 1},
        {"embed move", [&] { TBrowser_EmbedNotifyMouseMove(b, p, object, 1, 2, 0); }, 5, nullptr, -1, nullptr, -1, 0, 1},
        {"embed press", [&] { TBrowser_EmbedNotifyKeyPress(b, p, object, 7, 7, 0); }, 1, nullptr, -1, nullptr, 0, 0, 1},
        {"embed release", [&] { TBrowser_EmbedNotifyKeyRelease(b, p, object, 7, 7, 0); }, 2, nullptr, -1, nullptr, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageLayout& page = fRoot->fPageLayout;
        // Event and plug-in object are both reset, so that what an earlier row left behind cannot
        // satisfy this one; the rows without a plug-in expect the object to be null.
        page.fLastEvent = TAWSEvent{};
        page.fLastPluginObject = nullptr;
        const int wakes = gWakeUps;
        // Plug-in calls may count on a counter of their own, so the two are added. The checks ask
        // for more than before and not for exactly one more, because some calls send more than one
        // event.
        const int32_t events = page.fEvents + page.fPluginEvents;
        row.call();
        EXPECT_GT(page.fEvents + page.fPluginEvents, events);
        EXPECT_GT(gWakeUps, wakes);
        const TAWSEvent& e = page.fLastEvent;
        EXPECT_EQ(e.fKind, row.kind);
        EXPECT_EQ(e.fPane, fRoot);
        EXPECT_EQ(e.fInput, row.input);
        EXPECT_EQ(e.fOption, row.option);
        EXPECT_EQ(e.fGroup, row.group);
        EXPECT_EQ(e.fButton, row.button);
        EXPECT_EQ(e.fModifiers, row.modifiers);
        EXPECT_EQ(page.fLastPluginObject, row.plugin ? object : nullptr);
    }
    // Painting is checked apart from the table, as its event carries a rectangle and a value in
    // place of keys and buttons. The height, 4, is the last member of the area.
    const TRect area{1, 2, 3, 4};
    TBrowser_EmbedNotifyPaint(b, p, object, &area, 9);
    EXPECT_EQ(fRoot->fPageLayout.fLastEvent.fKind, TAWS_EVENT_PAINT);
    EXPECT_EQ(fRoot->fPageLayout.fLastEvent.fRect.fHeight, 4);
    EXPECT_EQ(fRoot->fPageLayout.fLastEvent.fValue, 9);
}

TEST_F(BrowserApiTest, FormInputCallsNeedTheirInput)
{
    // Taken before the calls, because the proof is that this count does not move; each call below
    // lacks either its input record or its pane.
    const int32_t events = fRoot->fPageLayout.fEvents;
    int record = 0;
    EXPECT_EQ(TBrowser_PageInputNotifyAction(&fBrowser, fRoot, nullptr), 0);
    EXPECT_EQ(TBrowser_PageInputNotifyPick(&fBrowser, nullptr, &record), 0);
    EXPECT_EQ(TBrowser_OptionNotifyKeyPress(&fBrowser, fRoot, nullptr, 1, 7, 7, 0), 0);
    EXPECT_EQ(TBrowser_OptGroupNotifyMouseMove(&fBrowser, nullptr, &record, &record, 1, 1, 0), 0);
    TBrowser_EmbedNotifyAction(&fBrowser, nullptr, &record);
    TBrowser_PaneNotifyMouseDown(&fBrowser, nullptr, 1, 1, 1, 0);
    EXPECT_EQ(fRoot->fPageLayout.fEvents, events);
    EXPECT_EQ(gWakeUps, 0);
    // The same page accepts a complete call, which shows that the zeros above came from the
    // missing arguments and not from the state of the pane.
    EXPECT_NE(TBrowser_PageInputNotifyPick(&fBrowser, fRoot, &record), 0) << "the wake's result";
}

TEST_F(BrowserApiTest, TextSelectionGoesToTheSelectionPane)
{
    EXPECT_EQ(TBrowser_WindowSelectAllText(&fBrowser, fWindow), 0) << "no selection pane";
    EXPECT_FALSE(TBrowser_WindowIsTextSelected(&fBrowser, fWindow));
    // Selection calls work on the window's selection pane, not on its root or focused pane, so the
    // test has to name one before there is anything to select.
    fWindow->fSelectionPane = fRoot;
    TPageLayout& page = fRoot->fPageLayout;
    // With a document of 12 characters, selecting everything must give the range 0 to 12.
    page.fHasDocument = 1;
    page.fTextLength = 12;
    (void)TBrowser_WindowSelectAllText(&fBrowser, fWindow);
    EXPECT_EQ(page.fSelStart, 0);
    EXPECT_EQ(page.fSelEnd, 12);
    EXPECT_TRUE(TBrowser_WindowIsTextSelected(&fBrowser, fWindow));
    (void)TBrowser_WindowClearTextSelection(&fBrowser, fWindow);
    EXPECT_FALSE(TBrowser_WindowIsTextSelected(&fBrowser, fWindow));
    // Equal ends, here 5 and 5, are an empty range. Having a start and an end is therefore not
    // enough for the window to count as having a selection.
    page.fSelStart = page.fSelEnd = 5;
    EXPECT_FALSE(TBrowser_WindowIsTextSelected(&fBrowser, fWindow)) << "an empty range";
}

TEST_F(BrowserApiTest, FocusMovesToThePanesTarget)
{
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    // The answer is not 0 although the focus stays where it was, so the return value does not tell
    // whether the focus moved; fFocusedPane has to be read for that.
    EXPECT_NE(TBrowser_SetFocus(&fBrowser, fWindow, frame, 0, 0, 1), 0);
    EXPECT_NE(fWindow->fFocusedPane, frame) << "a pane without a document takes no focus";
    Show(frame);
    EXPECT_NE(TBrowser_SetFocus(&fBrowser, fWindow, frame, 0, 0, 1), 0);
    EXPECT_EQ(fWindow->fFocusedPane, frame);
    Show(fRoot);
    EXPECT_NE(TBrowser_SetFocusAndScrollIn(&fBrowser, fWindow, fRoot, 0), 0);
    EXPECT_EQ(fWindow->fFocusedPane, fRoot);
    // A missing window or pane answers 0 in both calls and must leave the focus alone, which the
    // last line confirms: it is still on the root pane.
    EXPECT_EQ(TBrowser_SetFocus(&fBrowser, fWindow, nullptr, 4, 0, 1), 0);
    EXPECT_EQ(TBrowser_SetFocus(&fBrowser, nullptr, frame, 4, 0, 1), 0);
    EXPECT_EQ(TBrowser_SetFocusAndScrollIn(&fBrowser, fWindow, nullptr, 4), 0);
    EXPECT_EQ(TBrowser_SetFocusAndScrollIn(&fBrowser, nullptr, frame, 4), 0);
    EXPECT_EQ(fWindow->fFocusedPane, fRoot);
}

// A new character set reaches the panes that show a document of their own.
TEST_F(BrowserApiTest, ConversionAndRenovationOfTheShownDocument)
{
    // Steps the window so that a restarted document gets built. Run between the calls, it keeps an
    // earlier restart from being mixed up with the effect of the next call.
    auto build = [&] {
        for (int steps = 0; steps < 3; ++steps)
            (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    };
    const int32_t restarts = fRoot->fDocChain.fRestarts;
    // With nothing to remake the call still answers non-zero, so the restart counter is what tells
    // whether a document was touched.
    EXPECT_NE(TBrowser_WindowRenovate(&fBrowser, fWindow, 0, 0), 0);
    EXPECT_EQ(fRoot->fDocChain.fRestarts, restarts) << "no document to remake";
    TContent* content = ShowPage("http://a/");
    // ShowPage marks its content as not counted. The mark is taken off and the pane is flagged as
    // counted, so that this content passes for an ordinary loaded document that can be made again.
    content->fBy = 0;
    fRoot->fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
    fRoot->fDocChain.fParser = TOVA_PARSER_HTML;
    // The first try runs with the frame set flag on and must leave the parameters alone. The flag
    // is then the one thing changed before the second try, which stores 30 and 1.
    fRoot->fPaneFlag |= TOVA_PANE_FRAMESET;
    EXPECT_NE(TBrowser_WindowChangeCurrentI18NConvParam(&fBrowser, fWindow, 30, 1), 0);
    EXPECT_NE(fRoot->fDocChain.fConvParam[0], 30) << "a frame set shows no document of its own";
    fRoot->fPaneFlag &= ~TOVA_PANE_FRAMESET;
    EXPECT_NE(TBrowser_WindowChangeCurrentI18NConvParam(&fBrowser, fWindow, 30, 1), 0);
    EXPECT_EQ(fRoot->fDocChain.fConvParam[0], 30);
    EXPECT_EQ(fRoot->fDocChain.fConvParam[1], 1);
    build();
    // Read after the build and not before the character set change, since that change may restart
    // the document too; the rise checked below then belongs to the renovation.
    const int32_t before = fRoot->fDocChain.fRestarts;
    EXPECT_NE(TBrowser_WindowRenovate(&fBrowser, fWindow, 0, 0), 0);
    EXPECT_GT(fRoot->fDocChain.fRestarts, before);
    build();
}

TEST_F(BrowserApiTest, ActionEventsGoToTheirInputPageOrWindow)
{
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    // Rows that name no pane must find this frame through the window's focus.
    fWindow->fFocusedPane = frame;
    struct Row {
        const char* name;
        int32_t kind;
        tova_bool named_pane;
        int32_t input;
        int32_t page_kind;   // the last event the frame's page got, 0 none
        int32_t window_keys; // key events the focused page got through the window
    };
    // An event with an input goes straight to the page, where enter ends as a key release and a
    // file button as a mouse release. Enter without an input goes through the window as a press
    // and a release, hence 2 keys, while a plain key without a pane is 1.
    const Row rows[] = {
        {"enter in an input", TAWS_EVENT_KEY_ACTION, 1, 77, TAWS_EVENT_KEY_RELEASE, 0},
        {"enter without input", TAWS_EVENT_KEY_ACTION, 1, 0, 0, 2},
        {"focused enter", TAWS_EVENT_KEY_ACTION, 0, 77, TAWS_EVENT_KEY_RELEASE, 0},
        {"file button", TAWS_EVENT_ACTION, 1, 77, TAWS_EVENT_MOUSE_UP, 0},
        {"focused file button", TAWS_EVENT_ACTION, 0, 77, TAWS_EVENT_MOUSE_UP, 0},
        {"a key of the pane", TBROWSER_ACTION_KEY, 1, 0, TBROWSER_ACTION_KEY, 0},
        {"a key of the window", TBROWSER_ACTION_KEY, 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageLayout& page = frame->fPageLayout;
        page.fLastEvent = TAWSEvent{};
        page.fKeys = 0;
        const TBrowserActionEvent event{row.kind, row.named_pane ? frame : nullptr, '#', row.input};
        TBrowser_NotifyActionEvent(&fBrowser, fWindow, &event);
        EXPECT_EQ(page.fLastEvent.fKind, row.page_kind);
        if (row.page_kind && row.input) {
            // The event record holds the input as an integer, 77 here, and the page receives it as
            // a pointer of the same value. It is just an identity, so nothing may look behind it.
            EXPECT_EQ(page.fLastEvent.fInput, reinterpret_cast<void*>(intptr_t(row.input)));
        }
        EXPECT_EQ(page.fKeys, row.window_keys);
        // The window remembers the last action whichever way the event went, including the rows
        // where the page got nothing directly.
        EXPECT_EQ(fWindow->fLastAction.fKind, row.kind);
    }
    EXPECT_EQ(frame->fPageLayout.fLastEvent.fKind, 0);
    TovaExpectAsserts asserts;
    const TBrowserActionEvent event{TBROWSER_ACTION_KEY, nullptr, '1', 0};
    TBrowser_NotifyActionEvent(&fBrowser, nullptr, &event);
    EXPECT_TRUE(asserts.Saw("in_window"));
}

TEST_F(BrowserApiTest, DispensableImagesGoBackFromThePanesShowingADocument)
{
    TBrowserPane* frames = Child(fRoot, TOVA_PANE_FRAMESET);
    ASSERT_NE(frames, nullptr);
    int record = 0;
    // The address of a local integer stands in as the content, since the release looks just at
    // whether a pane has one. Code on this path must not read through the pointer.
    fRoot->fContent = frames->fContent = reinterpret_cast<TContent*>(&record);
    struct Row {
        int32_t limit;
        tova_bool forced;
    };
    // Only the first negative limit after none was set forces the release.
    const Row rows[] = {{-5, 1}, {-5, 0}, {TBROWSER_IMAGE_KEEP_NONE, 0}, {-1, 1}, {10, 0}};
    // The rows depend on their order, because each call is judged against the limit the one before
    // it stored: the second -5 follows a negative limit and is not forced, whereas -1 follows
    // KEEP_NONE and is forced again.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        const int32_t releases = fRoot->fPageLayout.fImageReleases;
        EXPECT_NE(TBrowser_WindowDeleteDispensableImage(&fBrowser, fWindow, row.limit), 0);
        EXPECT_EQ(fWindow->fImageKeepLimit, row.limit);
        EXPECT_EQ(fRoot->fPageLayout.fImageReleases, releases + 1);
        EXPECT_EQ(fRoot->fPageLayout.fImageReleaseForced, row.forced);
        EXPECT_EQ(frames->fPageLayout.fImageReleases, 0) << "a frame set holds no images of its own";
    }
    // Both pointers must be gone before TearDown deletes the window, which would otherwise treat
    // the integer as a content it has to let go.
    fRoot->fContent = frames->fContent = nullptr;
}

TEST_F(BrowserApiTest, FormsResetAndTheirChangeMark)
{
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(TBrowser_PaneResetForm(&fBrowser, frame), 0) << "no document";
    EXPECT_FALSE(TBrowser_WindowIsFormChanged(&fBrowser, fWindow));
    frame->fPageLayout.fHasDocument = 1;
    fWindow->fFocusedPane = frame;
    frame->fPageLayout.fEditing = 1;  // a value typed, not yet in its form
    // A value still being typed already counts as a change, before it has reached its form. The
    // reset below drops that edit as well, so the window then reports no change.
    EXPECT_TRUE(TBrowser_WindowIsFormChanged(&fBrowser, fWindow));
    EXPECT_NE(TBrowser_PaneResetForm(&fBrowser, frame), 0);
    EXPECT_EQ(frame->fPageLayout.fFormResets, 1);
    EXPECT_FALSE(TBrowser_WindowIsFormChanged(&fBrowser, fWindow));
    // The change mark is set while the pane is a frame set, so the false answer can come from the
    // flag alone.
    frame->fPageLayout.fFormChanged = 1;
    frame->fPaneFlag |= TOVA_PANE_FRAMESET;
    EXPECT_FALSE(TBrowser_WindowIsFormChanged(&fBrowser, fWindow)) << "a frame set has no forms";
    frame->fPaneFlag &= ~TOVA_PANE_FRAMESET;
}

TEST_F(BrowserApiTest, ImageSelectModeOnlyChangesWhenAsked)
{
    EXPECT_EQ(TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 1), 0) << "no page yet";
    EXPECT_EQ(fRoot->fPageLayout.fState & TPAGELAYOUT_STATE_IMAGE_SELECT, 0u);
    fRoot->fPaneFlag |= TOVA_PANE_STARTED;
    // The 3 is a marker. A real change of mode drops the focused target to 0, and a call that asks
    // for the mode already in force must leave it at 3.
    fRoot->fFocusedEventTarget = 3;
    EXPECT_EQ(TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 0), 0) << "already off: nothing changes";
    EXPECT_EQ(fRoot->fFocusedEventTarget, 3);
    // The answer is the state bit itself and not 1, so callers should compare it with 0 or with
    // the flag.
    EXPECT_EQ(TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 1), int32_t(TPAGELAYOUT_STATE_IMAGE_SELECT));
    EXPECT_EQ(fRoot->fFocusedEventTarget, 0);
    fRoot->fFocusedEventTarget = 3;
    EXPECT_EQ(TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 1), int32_t(TPAGELAYOUT_STATE_IMAGE_SELECT));
    EXPECT_EQ(fRoot->fFocusedEventTarget, 3) << "already on: nothing changes";
    EXPECT_EQ(TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 0), 0);
    fRoot->fPaneFlag &= ~TOVA_PANE_STARTED;
    fRoot->fPageLayout.fImagesLoaded = 2;
    EXPECT_EQ(TBrowser_PaneImages(&fBrowser, fRoot), 2);
    int context = 0;
    const TRect area{0, 0, 5, 5};
    fRoot->fDisplay.fVisibleWidth = 10;
    fRoot->fDisplay.fVisibleHeight = 10;
    // The metrics are worked out from the visible size, so this must follow the two assignments
    // above.
    TPageLayout_UpdateMetrics(&fRoot->fPageLayout);
    // Of the two paint calls this one lacks the area and must draw nothing, so exactly one fill is
    // recorded for the pair.
    TBrowser_PanePaint(&fBrowser, fRoot, &context, nullptr);
    TBrowser_PanePaint(&fBrowser, fRoot, &context, &area);
    EXPECT_EQ(browser_display_test::Calls("fill"), 1) << "only with all three";
}

TEST_F(BrowserApiTest, AnAccessKeyActivatesTheFocusedPagesElement)
{
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    // The two pages bind different keys, so a call that went to the wrong page would show in that
    // page's own counter.
    frame->fPageLayout.fAccessKey = '1';
    fRoot->fPageLayout.fAccessKey = '2';
    fWindow->fFocusedPane = frame;
    // The root page does bind '2', yet the answer is 0: the window asks the focused page and does
    // not go on to search the other panes.
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '2'), 0) << "bound on another page";
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '1'), 1);
    EXPECT_EQ(frame->fPageLayout.fAccessKeyActivations, 1);
    EXPECT_EQ(fRoot->fPageLayout.fAccessKeyActivations, 0);
    EXPECT_EQ(fWindow->fLastAccessKey, '1');
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, nullptr, '1'), 0);
}

// A URL given in another set of its language set comes in the set's archetype.
TEST_F(BrowserApiTest, TheURLInTheArchetypeSet)
{
    const TFixedString url = FixedString_NewSS("http://a/\xA4\xA2", 11);
    TContent* content = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
    (void)TFixedString_Delete(url);
    fRoot->fContent = content;
    struct Row {
        int32_t charset;
        const char* made;
    };
    // The stored bytes stay the same for each row and just the set they are said to be in changes.
    // Marked as EUC-JP, A4 A2 is converted to 82 A0; marked as Shift_JIS, or with no set known, it
    // comes back as it was.
    const Row rows[] = {
        {tova2::TOVA_CHARSET_EUC_JP, "http://a/\x82\xA0"},
        {tova2::TOVA_CHARSET_SHIFT_JIS, "http://a/\xA4\xA2"},  // the archetype already
        {-1, "http://a/\xA4\xA2"},                             // no set known
    };
    // The table is right only while Shift_JIS is the default of the language set that EUC-JP
    // belongs to, so this is checked before any row runs.
    ASSERT_EQ(CharSet_LangSetDefault(CharSetInfo_GetLangSet(tova2::TOVA_CHARSET_EUC_JP)), tova2::TOVA_CHARSET_SHIFT_JIS);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.charset);
        content->fFragmentCharset = row.charset;
        const TFixedString made = TBrowser_PaneMakeURL(&fBrowser, fRoot);
        EXPECT_EQ(Text(made), row.made);
        (void)TFixedString_Delete(made);
    }
    // The pane lets go of the pointer before the release, so that TearDown does not meet a content
    // that is already gone.
    fRoot->fContent = nullptr;
    TContent_Release(content);
}

TEST_F(BrowserApiTest, AbortAndDeleteStopThePanesLoading)
{
    TContentRequest request{};
    request.fURL = FixedString_NewCS("http://a/next");
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(fRoot, &request));
    TContent* next = fRoot->fNextContent;
    ASSERT_NE(next, nullptr);
    // Marked as unfinished so that there is still a load for the abort to stop.
    TContentSpec_ChangeFlag(next->fSpec, TOVA_SPEC_DONE, 0);
    // Aborting takes the content away from the pane, and that may have been the last reference.
    // This extra one keeps it alive until its abort state has been read.
    TContent_AddRef(next);
    EXPECT_NE(TBrowser_WindowAbort(&fBrowser, fWindow), 0);
    EXPECT_EQ(fRoot->fNextContent, nullptr);
    EXPECT_TRUE(TContent_IsAbort(next));
    TContent_Release(next);

    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&fBrowser, this, 1, 7, nullptr);
    ASSERT_NE(window, nullptr);
    // The same request serves both windows, so it is cleared just once, at the very end.
    ASSERT_TRUE(TBrowserPane_OpenContentRequest(window->fRootPane, &request));
    next = window->fRootPane->fNextContent;
    TContentSpec_ChangeFlag(next->fSpec, TOVA_SPEC_DONE, 0);
    // Needed even more here: the window and its pane are gone by the time the abort state is read,
    // so the test's own reference must hold the content.
    TContent_AddRef(next);
    TBrowser_WindowDelete(&fBrowser, window);
    EXPECT_TRUE(TContent_IsAbort(next)) << "its loading stops with it";
    TContent_Release(next);
    TContentRequest_Clear(&request);
}

TEST_F(BrowserApiTest, TheDocumentsCharacterSetsAndAClearWithoutContent)
{
    // The character sets are read from a document that has a parser: the original set is the one
    // the text came in, the internal one the set it is held in, and the two are stored separately.
    fRoot->fDocChain.fParser = TOVA_PARSER_HTML;
    fRoot->fDocChain.fCharSet = tova2::TOVA_CHARSET_EUC_JP;
    fRoot->fDocChain.fInternalCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;
    EXPECT_EQ(TBrowser_PaneOriginalCharset(&fBrowser, fRoot), tova2::TOVA_CHARSET_EUC_JP);
    EXPECT_EQ(TBrowser_PaneInternalCharset(&fBrowser, fRoot), tova2::TOVA_CHARSET_SHIFT_JIS);
    fRoot->fDocChain.fParser = TOVA_PARSER_NONE;
    EXPECT_FALSE(TBrowser_WindowClear(&fBrowser, fWindow)) << "the root pane shows no content";
    // The reserve is given back before the content is looked at, so even a clear that answers
    // false has spent it.
    EXPECT_EQ(fBrowser.fReserve, tova_handle_nil) << "the reserve went first";
}

TEST_F(BrowserApiTest, ImagesLoadedOnRequest)
{
    TPageLayout& page = fRoot->fPageLayout;
    int image = 0, background = 0, selected = 0;
    page.fImageAtPoint = &image;
    page.fImageX = 5;
    page.fImageY = 6;
    page.fSelectedImage = &selected;
    page.fSelectedItemKind = 1;
    // The point does lie on an image, so the 0 comes from the depot not being started. The next
    // line checks that no load was begun either.
    EXPECT_EQ(TBrowser_PaneLoadImage(&fBrowser, fRoot, 5, 6, 7), 0) << "the depot loads no images on request";
    EXPECT_EQ(page.fLoadedImage, nullptr);
    fRoot->fPageDepot.fFlag |= TOVA_DEPOT_STARTED;
    struct Row {
        int32_t x, y;
        const void* background;
        const void* loaded;
    };
    // The point (5, 6) matches fImageX and fImageY and loads that image. The point (1, 1) misses
    // and falls back to the background image. Without a background nothing is loaded, though the
    // call still answers non-zero.
    const Row rows[] = {{5, 6, &background, &image}, {1, 1, &background, &background}, {1, 1, nullptr, nullptr}};
    for (const Row& row : rows) {
        page.fLoadedImage = nullptr;
        page.fBackgroundImage = row.background;
        EXPECT_NE(TBrowser_PaneLoadImage(&fBrowser, fRoot, row.x, row.y, 7), 0);
        EXPECT_EQ(page.fLoadedImage, row.loaded) << row.x;
    }
    // Must be read before the next call, which passes 8 as its own load value.
    EXPECT_EQ(page.fLoadValue, 7);
    EXPECT_NE(TBrowser_PaneLoadSelectedImage(&fBrowser, fRoot, 8), 0);
    EXPECT_EQ(page.fLoadedImage, &selected);
    EXPECT_EQ(TBrowser_PaneSelectedImageData(&fBrowser, fRoot), nullptr) << "not in image-select mode";
    page.fState |= TPAGELAYOUT_STATE_IMAGE_SELECT;
    // In image-select mode, item kinds 0 and 1 give the selected image's data and kind 2 gives
    // none, even though an image is still recorded as selected.
    for (const auto& [kind, data] : {std::pair<int32_t, const void*>{0, &selected}, {1, &selected}, {2, nullptr}}) {
        page.fSelectedItemKind = kind;
        EXPECT_EQ(TBrowser_PaneSelectedImageData(&fBrowser, fRoot), data) << kind;
    }
    page.fState = 0;
}

}  // namespace
