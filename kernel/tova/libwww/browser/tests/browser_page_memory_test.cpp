// Browser pages under limits: a page cut at the window's size limit or the
// tank's, and what a memory shortage gives back.
#include "tova/libwww/browser/tests/browser_page_support.h"

namespace {

// A page whose making runs out of memory part way is shown as far as it was
// laid out, and its load ends with an error the host hears, not as a success.
TEST_F(BrowserPageTest, APageMadeOnlyInPartIsCutAndItsLoadEndsWithAnError)
{
    ASSERT_TRUE(Load("<html><head><title>Cut</title></head><body><p>Hello <b>there</b><p>more</body></html>"));
    TBrowserPageParts* parts = nullptr;
    for (int32_t i = 0; i < 50 && !(parts && parts->fLayout.fEditor.fContextRoot); ++i) {
        (void)TBrowser_AllProgress(&fBrowser);
        parts = TBrowserPane_PageParts(fRoot);
    }
    ASSERT_NE(parts, nullptr);
    // As when the tank gave out in the middle of the making.
    parts->fPageMaker.fFlag |= TOVA_HTMLPMAKER_FAILED;
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 1);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageEditor_WalkDown(editor, editor->fContextRoot, [editor](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            EXPECT_TRUE(TPageEditor_Read(editor, pix, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED);
        }
        return 0;
    });
}

// A local page over the window's size limit is cut there, not lost: the host
// hears it once (error notice 4), what arrived is shown, and the next page
// loads whole.
TEST_F(BrowserPageTest, APageOverTheSizeLimitIsCutAndWhatArrivedIsShown)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body>";
    for (int i = 0; i < 2000; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    html += "</body></html>";
    const std::string big = "file://" + WriteTempFile("road_over_limit.html", html);
    const std::string small = "file://" + WriteTempFile("road_under_limit.html", "<p>one</p><p>two</p>");
    const int32_t limit = 1024;
    TBrowser_SetMaxPageSize(&fBrowser, limit);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, big.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    // A host that stops the page on an error stops what is left of its loading only.
    fAbortOnErrorNotice = true;
    std::vector<int32_t> codes = RunBrowser();
    fAbortOnErrorNotice = false;
    EXPECT_EQ(fNoticeKinds, std::vector<int32_t>{4});
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0) << "the notice says it all";
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TContent_CurrentLength(fRoot->fPageContent), limit) << "its readers see the limit of it";
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    // 12 bytes of the page's start, 10 lines of 13 bytes and 63 of 14 make the 1024.
    EXPECT_EQ(Paragraphs(), 73) << "what arrived is made, and no more";

    fNoticeKinds.clear();
    ASSERT_TRUE(Visit(small));
    EXPECT_EQ(fNoticeKinds, std::vector<int32_t>{}) << "the cut belonged to the page before";
    EXPECT_EQ(Paragraphs(), 2);

    // Without a limit the whole page comes.
    TBrowser_SetMaxPageSize(&fBrowser, -1);
    ASSERT_TRUE(Visit(big));
    EXPECT_TRUE(fNoticeKinds.empty());
    EXPECT_EQ(Paragraphs(), 2000);
    std::remove(big.c_str() + 7);
    std::remove(small.c_str() + 7);
}

// A page whose bytes alone would fill the tank, with no page-size limit,
// stops arriving at the content store's limit: what came is made and laid
// out (its first lines first), the load ends with the memory error, and the
// next page loads whole.
TEST_F(BrowserPageTest, APageBeyondTheTankStopsAtTheStoreLimitAndWhatCameIsMade)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body>";
    for (int i = 0; int32_t(html.size()) < TankBytes() + TankBytes() / 2; ++i)
        html += "<p>line " + std::to_string(i) + " of a page larger than the tank</p>";
    const std::string big = "file://" + WriteTempFile("road_beyond_tank.html", html);
    html.clear();
    html.shrink_to_fit();
    const std::string small = "file://" + WriteTempFile("road_after_tank.html", "<p>one</p><p>two</p>");
    // Small enough that the making fits well within the tank in any build.
    constexpr int32_t kStoreLimit = 64 * 1024;
    TBrowser_SetContentStoreLimit(&fBrowser, kStoreLimit);
    TBrowser_SetMaxPageSize(&fBrowser, -1);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, big.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 1) << "the host hears it ended short";
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TContent_CurrentLength(fRoot->fPageContent), kStoreLimit);
    EXPECT_EQ(TContent_ErrorCode(fRoot->fPageContent), TOVA_E_NOMEM);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    // 12 bytes of the page's start, then lines of 44 to 47 bytes.
    EXPECT_GE(Paragraphs(), (kStoreLimit - 12) / 47) << "what came is made";
    EXPECT_LE(Paragraphs(), (kStoreLimit - 12) / 44 + 1) << "and no more";

    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, small.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
    EXPECT_EQ(Paragraphs(), 2);
    TBrowser_SetContentStoreLimit(&fBrowser, 0);
    std::remove(big.c_str() + 7);
    std::remove(small.c_str() + 7);
}

// After a memory shortage the page shown stays until the next load, which
// first gives its memory back: through the reserve the first time, the
// page alone once the reserve is gone; a load after that frees nothing.
TEST_F(BrowserPageTest, AfterAMemoryShortageTheNextLoadFreesTheShownPageFirst)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string pages[] = {"file://" + WriteTempFile("road_crisis_a.html", "<title>A</title><p>a"),
                                 "file://" + WriteTempFile("road_crisis_b.html", "<title>B</title><p>b"),
                                 "file://" + WriteTempFile("road_crisis_c.html", "<title>C</title><p>c")};
    auto load = [&](const std::string& url) {
        ASSERT_TRUE(Visit(url));
    };
    // The URL the root pane's content came from.
    auto shown = [&] {
        const TFixedString url = fRoot->fPageContent ? TContent_URL(fRoot->fPageContent) : tova_handle_nil;
        if (!url)
            return std::string();
        std::string text(static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT,
                         size_t(TFixedString_Length(url)));
        tova_std_handle_unlock(url);
        return text;
    };
    load(pages[0]);
    ASSERT_NE(fBrowser.fReserveBlock, tova_handle_nil);
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    (void)RunBrowser();
    ASSERT_EQ(shown(), pages[0]);
    const TContent* before = fRoot->fPageContent;
    EXPECT_EQ(TContent_CurrentLength(before), 20) << "the page stays until a load needs its memory";
    EXPECT_EQ(TBrowser_ClearForNextLoad(&fBrowser, fWindow), 1);
    EXPECT_EQ(shown(), pages[0]) << "an empty page under its address took its place";
    EXPECT_NE(fRoot->fPageContent, before);
    EXPECT_NE(TContent_CurrentLength(fRoot->fPageContent), 20);
    EXPECT_EQ(TBrowser_ClearForNextLoad(&fBrowser, fWindow), 0) << "once per shortage";

    // The load itself does it.
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    load(pages[1]);
    EXPECT_EQ(shown(), pages[1]);
    EXPECT_EQ(fBrowser.fClearAtNextLoad, 0);

    // Without a reserve (a tank with no room left for one) the page alone goes.
    tova_std_handle_free(fBrowser.fReserveBlock);
    fBrowser.fReserveBlock = tova_handle_nil;
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    EXPECT_EQ(TBrowser_ClearForNextLoad(&fBrowser, fWindow), 1);
    EXPECT_EQ(fRoot->fPageContent, nullptr);
    load(pages[2]);
    EXPECT_EQ(shown(), pages[2]);
    for (const std::string& page : pages)
        std::remove(page.c_str() + 7);
}

// A link followed after a shortage frees the page it is on before the
// next one is asked for; the page it leaves is still the request's origin.
TEST_F(BrowserPageTest, ALinkFollowedAfterAShortageLeavesThePageItFreed)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string from = "file://" + WriteTempFile("road_link_from.html", "<title>A</title><a href=x>a</a>");
    const std::string to = "file://" + WriteTempFile("road_link_to.html", "<title>B</title><p>b");
    ASSERT_TRUE(Visit(from));
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    (void)RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    ASSERT_EQ(TBrowser_WindowFollowLink(&fBrowser, fWindow, to.c_str(), fRoot->fPageContent, nullptr), 1);
    (void)RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    const TFixedString url = TContent_URL(fRoot->fPageContent);
    ASSERT_NE(url, tova_handle_nil);
    EXPECT_EQ(std::string(static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT,
                          size_t(TFixedString_Length(url))),
              to);
    tova_std_handle_unlock(url);
    std::remove(from.c_str() + 7);
    std::remove(to.c_str() + 7);
}

// The limit reaches the windows there are and those made later, never a viewer window.
TEST_F(BrowserPageTest, ThePageSizeLimitReachesTheBrowserWindowsOnly)
{
    TBrowser_SetMaxPageSize(&fBrowser, 2048);
    EXPECT_EQ(fWindow->fMaxPageSize, 2048);
    EXPECT_EQ(fBrowser.fBrowserWindowClass.fMaxPageSize, 2048);
    EXPECT_EQ(fBrowser.fViewerWindowClass.fMaxPageSize, -1);
    TBrowser_SetMaxPageSize(&fBrowser, -5);
    EXPECT_EQ(fWindow->fMaxPageSize, -1) << "any negative size is no limit";
}

// A link of megabytes is made when its text needs no decoding; one that does
// not fit the tank costs only its own target: the page after it is still made
// and its next link still leads on. Either used to end the page at the link.
TEST_F(BrowserPageTest, AnOverlongLinkCostsAtMostItsOwnTargetAndThePageGoesOn)
{
    struct Case {
        const char* name;
        std::string href;
        bool kept;
    } cases[] = {
        {"a megabyte of plain text", "http://road.test/" + std::string(1 << 20, 'a'), true},
        {"a megabyte with a reference", "http://road.test/" + std::string(1 << 20, 'a') + "&amp;b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = "<html><body><a href=\"" + c.href +
                                 "\">long</a><p><a href=\"http://road.test/after\">after</a></p></body></html>";
        ASSERT_TRUE(LoadFilePage("overlong.gif", Gif(8, 4, 1, 0), "overlong.html", html.c_str()));
        RunWindow();
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        ASSERT_NE(state, nullptr);
        TPageFocusTarget* first = state->fHead[TOVA_EVT_NEXT];
        ASSERT_NE(first, nullptr);
        TPageFocusTarget* last = state->fHead[TOVA_EVT_PREV];
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(LinkOf(last), "http://road.test/after");
        if (c.kept) {
            EXPECT_NE(first, last);
            EXPECT_EQ(LinkOf(first), c.href);
        } else {
            EXPECT_EQ(first, last) << "the long anchor has no target";
        }
    }
    std::remove((BrowserTestDir() + "overlong.gif").c_str());
    std::remove((BrowserTestDir() + "overlong.html").c_str());
}

}  // namespace
