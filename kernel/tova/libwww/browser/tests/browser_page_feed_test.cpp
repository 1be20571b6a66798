// A feed shown as its page of boxes: the titles are links like a page's, and
// an item's markup shows in an inline frame that runs no scripts.
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/pseudostate_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

namespace {

constexpr char kFeedAddress[] = "http://town.test/feed.rss";

class BrowserFeedPageTest : public BrowserPseudoStateTest {
protected:
    // The feed as the root pane's content, stepped until the window rests.
    bool LoadFeed(const char* rss)
    {
        const TFixedString url = FixedString_NewCS(kFeedAddress);
        const TString text = String_NewCS(rss);
        const bool loaded = url && text && TBrowserPane_LoadString(fRoot, url, TOVA_MIMEID_RSS, text, -1, 0);
        if (url) (void)TFixedString_Delete(url);
        if (text) tova_std_vhandle_free(text);
        if (!loaded) return false;
        TContent_EndWrite(TBrowserPane_NextContent(fRoot));
        for (int32_t i = 0; i < 400 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        return Editor() && Editor()->fContextRoot;
    }
};

// The pane is named by the whole text of the channel's title, its CDATA
// and the text of the markup in it too, its comments not.
TEST_F(BrowserFeedPageTest, TheChannelTitleNamesThePane)
{
    ASSERT_TRUE(LoadFeed("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\"><channel>"
                         "<title><![CDATA[Town]]><!-- not shown --> <i>hall</i></title><link>http://town.test/</link>"
                         "<description>d</description></channel></rss>"));
    ASSERT_NE(fRoot->fTitle, nullptr);
    EXPECT_STREQ(fRoot->fTitle, "Town hall");
}

// Each title with a link is a focus target of the page in page order; a title
// whose page was visited (whatever its fragment) takes the sheets' visited
// colour, another the built-in link colour (not the default sheet's), one
// without link stays text; select follows the focused title.
TEST_F(BrowserFeedPageTest, ATitleIsALinkInItsVisitedStateAndSelectFollowsIt)
{
    const char sheet[] = "a:visited { color: #800080 }";
    ASSERT_TRUE(TBrowser_SetStyleSheetText(&fBrowser, 2, sheet, int32_t(sizeof(sheet) - 1)));
    // The feed page's own styles stand for the default sheet's.
    const char defaults[] = "a:link { color: #008000 }";
    ASSERT_TRUE(TBrowser_SetStyleSheetText(&fBrowser, 1, defaults, int32_t(sizeof(defaults) - 1)));
    Visit("http://town.test/cafe.html");
    ASSERT_TRUE(LoadFeed("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\"><channel>"
                         "<title>Town</title><link>http://town.test/</link><description>d</description>"
                         "<item><title>Cafe</title><link>http://town.test/cafe.html#menu</link></item>"
                         "<item><title>Other</title><link>http://town.test/other.html</link></item>"
                         "<item><title>Plain</title></item>"
                         "</channel></rss>"));
    std::vector<std::string> links;
    for (TPageFocusTarget* t = TPageDepot_FocusState(fRoot)->fHead[TOVA_EVT_NEXT]; t; t = t->fNeighbor[TOVA_EVT_NEXT])
        links.push_back(FocusTargetLink(fRoot, t));
    EXPECT_EQ(links, (std::vector<std::string>{"http://town.test/", "http://town.test/cafe.html#menu",
                                               "http://town.test/other.html"}));
    EXPECT_EQ(ColourOf("Cafe"), 0x800080u);
    EXPECT_EQ(ColourOf("Other"), 0x0000FFu);
    EXPECT_EQ(ColourOf("Plain"), 0x000000u);

    // The feed's document was started once and made the one document that
    // transforms it; starting it again makes no second one.
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    const auto documents = [&] {
        int32_t n = 0;
        for (TNetDoc* d = &parts->fNetDocs.fFirst; d; d = d->fNext) ++n;
        return n;
    };
    EXPECT_EQ(documents(), 2);
    const TPageMakerKind* binding = &fBrowser.fPageClasses->fRSSBinding.fKind;
    EXPECT_TRUE(binding->fStartProc(binding, &parts->fNetDocs.fFirst, nullptr, fRoot));
    EXPECT_EQ(documents(), 2);

    Focus(2);
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    EXPECT_EQ(QueuedLoadURLs(&fBrowser), std::vector<std::string>{"http://town.test/other.html"});
}

// The inline frame the browser shows an item's markup in is its own, not
// a page author's: the BREK08-2nd handsets' sizing of inline frames (a side
// without a length 0) leaves it as the newest handsets size it.
TEST_F(BrowserFeedPageTest, AnItemsFrameKeepsItsSizeOnTheOlderHandsets)
{
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const bool older : {false, true}) {
        TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = older ? tova_true : tova_false;
        ASSERT_TRUE(LoadFeed("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\"><channel>"
                             "<title>Town</title><link>http://town.test/</link><description>plain words</description>"
                             "<item><title>News</title><description>&lt;p&gt;Hello &lt;b&gt;there&lt;/b&gt;&lt;/p&gt;"
                             "</description></item></channel></rss>"));
        TPageDepot_EachFrame(TBrowserPane_PageDepot(fRoot), [&](tova_pix, const TPageFrame& f) {
            sizes.emplace_back(f.fFrameWidth, f.fFrameHeight);
            return false;
        });
    }
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_false;
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1], sizes[0]);
    EXPECT_NE(sizes[1].second, 0);
}

// An item whose description is markup shows it in an inline frame with a
// pane of its own: the markup is the feed's text under the feed's address,
// and neither that pane nor a frame inside it runs scripts. The frame's
// pane stays the only one so made: a summary in plain text has none.
TEST_F(BrowserFeedPageTest, MarkupOfAnItemShowsInAnInlineFrameThatRunsNoScripts)
{
    ASSERT_TRUE(LoadFeed("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\"><channel>"
                         "<title>Town</title><link>http://town.test/</link><description>plain words</description>"
                         "<item><title>News</title>"
                         "<description>&lt;p&gt;Hello &lt;b&gt;there&lt;/b&gt;&lt;/p&gt;"
                         "&lt;script&gt;document.write('x')&lt;/script&gt;</description></item>"
                         "</channel></rss>"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    std::vector<TBrowserPane*> panes;
    TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
        EXPECT_TRUE(f.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME);
        panes.push_back(f.fFramePane);
        return false;
    });
    ASSERT_EQ(panes.size(), 1u);
    TBrowserPane* frame = panes[0];
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(fRoot->fScriptsOff) << "the feed page itself is the browser's";
    EXPECT_TRUE(frame->fScriptsOff);
    TBrowserPageParts* parts = TBrowserPane_PageParts(frame);
    ASSERT_NE(parts, nullptr) << "the frame's page is made";
    EXPECT_TRUE(parts->fScripts.fScriptsOff);
    TPageThread* thread = nullptr;
    EXPECT_EQ(TPageDepot_QueueScriptSource(&parts->fScripts, "x()", 3, 0, TOVA_CHARSET_UTF_8, nullptr, &thread), -1);
    ASSERT_NE(frame->fPageContent, nullptr);
    EXPECT_EQ(TContent_ContentType(frame->fPageContent), int32_t(TOVA_MIMEID_TEXT_HTML));
    const TFixedString shown = TFixedString(TBrowserPane_DocURL(frame));
    ASSERT_NE(shown, tova_handle_nil);
    EXPECT_TRUE(TFixedString_IsEqualSS(shown, kFeedAddress, int32_t(sizeof(kFeedAddress) - 1)));

    TBrowserPane* nested = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(frame, tova_true, &nested), 0);
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->fScriptsOff);
}

// A refresh in an item's markup would reload the feed's address into the
// item's frame, and the feed shown there would do so again, frame in frame,
// for ever: the frame's page arms no refresh, as it runs no scripts.
TEST_F(BrowserFeedPageTest, ARefreshInAnItemsMarkupLoadsNothingIntoItsFrame)
{
    ASSERT_TRUE(LoadFeed("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\"><channel>"
                         "<title>Town</title><link>http://town.test/</link><description>plain words</description>"
                         "<item><title>News</title><description>&lt;p&gt;Hello&lt;/p&gt;"
                         "&lt;meta http-equiv='refresh' content='0'&gt;</description></item></channel></rss>"));
    TBrowserPane* frame = nullptr;
    TPageDepot_EachFrame(TBrowserPane_PageDepot(fRoot), [&](tova_pix, const TPageFrame& f) {
        frame = f.fFramePane;
        return false;
    });
    ASSERT_NE(frame, nullptr);
    for (int32_t i = 0; i < 50; ++i)
        (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    EXPECT_EQ(TBrowserPane_NextContent(frame), nullptr) << "the frame asked for a page";
    ASSERT_NE(frame->fPageContent, nullptr);
    EXPECT_EQ(TContent_ContentType(frame->fPageContent), int32_t(TOVA_MIMEID_TEXT_HTML));
    // The depot's progress fires an armed refresh unless refreshes are off.
    const TPageDepot* depot = TBrowserPane_PageDepot(frame);
    ASSERT_NE(depot, nullptr);
    EXPECT_FALSE((depot->fFlag & TOVA_DEPOT_REFRESH_ARMED) && !(depot->fFlag & TOVA_DEPOT_NO_AUTO_REFRESH));
}

}  // namespace
