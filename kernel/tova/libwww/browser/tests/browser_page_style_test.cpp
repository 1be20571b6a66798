// Browser pages and their sheets: the preferences', the page's own and the
// chosen ones, restyling in place or making the page again.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/layout/tova_editor_bounds.h"

namespace {

// The page maker's kept names: a chain whose first word links the next.
int32_t KeptNames(const THTMLPageMaker* maker)
{
    int32_t count = 0;
    for (const void* at = maker->fKept; at; at = *static_cast<void* const*>(at)) ++count;
    return count;
}

TEST_F(BrowserPageTest, ThePageIsMadeIntoThePanesEditorWithEachElementsStyleMadeOnce)
{
    ASSERT_TRUE(Load("<body bgcolor=red><p><tt>a</tt> <font face=Serif>b</font></p></body>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    // The monospace of tt and the face of font are kept once each: applied
    // twice, an element's defaults and attributes keep their names again.
    EXPECT_EQ(KeptNames(&parts->fPageMaker), 2);
    // The body box shows that the canvas took the body's background.
    const std::vector<tova_pix> body = ItemsOf(TOVA_HTML_TAG_BODY);
    ASSERT_EQ(body.size(), 1u);
    TPageEditor* editor = &parts->fLayout.fEditor;
    EXPECT_EQ(TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_ElementBoxPix(editor, body[0])).fBlockFlag & 0x1800u,
              uint32_t(TOVA_BODYBOX_BACKGROUND_FROM_BODY));
}

TEST_F(BrowserPageTest, ThePagesSheetsAndLinkColoursReachTheMadePageThroughItsDepot)
{
    ASSERT_TRUE(Load("<html><head><base href='http://h/'><style>p { color: #00ff00 } .x { color: #0000ff }</style>"
                     "<style media=print>div { color: #ff0000 }</style></head>"
                     "<body link=#112233 text=#010101><p>g</p><div class=x>b</div><div>c</div><a href=n>l</a>"
                     "<span style='color: #abcdef'>s</span><br><a href=n2>l</a><br><a href=n3>l</a></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    struct Row {
        int32_t fTag;
        size_t fNth;
        uint32_t fColor;
    } const rows[] = {{TOVA_HTML_TAG_P, 0, 0x00FF00},   {TOVA_HTML_TAG_DIV, 0, 0x0000FF},
                      {TOVA_HTML_TAG_DIV, 1, 0x010101}, {TOVA_HTML_TAG_A, 0, 0x112233},
                      {TOVA_HTML_TAG_SPAN, 0, 0xABCDEF}, {TOVA_HTML_TAG_A, 1, 0x112233},
                      {TOVA_HTML_TAG_A, 2, 0x112233}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fTag << " #" << row.fNth);
        const std::vector<tova_pix> items = ItemsOf(row.fTag);
        ASSERT_GT(items.size(), row.fNth);
        EXPECT_EQ(ColorOf(items[row.fNth]), row.fColor);
    }
}

// The window's switch for embedded sheets leaves a page's style elements out;
// its style attributes and the built-in link colours still apply.
TEST_F(BrowserPageTest, TheWindowsEmbeddedSheetsSwitchLeavesAPagesStyleElementsOut)
{
    TBrowser_WindowSetCSSDisables(&fBrowser, fWindow, TOVA_PAGESTYLE_OPT_EMBEDDED_OFF);
    ASSERT_TRUE(Load("<html><head><style>p { color: #00ff00 }</style></head>"
                     "<body text=#010101><p>g</p><span style='color: #abcdef'>s</span></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const std::vector<tova_pix> paragraphs = ItemsOf(TOVA_HTML_TAG_P);
    const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
    ASSERT_FALSE(paragraphs.empty());
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(ColorOf(paragraphs[0]), 0x010101u);
    EXPECT_EQ(ColorOf(spans[0]), 0xABCDEFu);
}

// The default and user sheets come from the preferences; a page's own sheets
// win over both, the user sheet over the default one. A sheet set to none
// leaves the one in force.
TEST_F(BrowserPageTest, TheSheetsOfThePreferencesComeBeforeThePagesOwn)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 31, "p { color: #111111 } div, span { color: #222222 }"));
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 167, "div { color: #333333 }"));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    TBrowserPrefSet_Initialize(&set, 0);
    set.fFlags[31] = 1;  // none
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    ASSERT_TRUE(Load("<html><head><style>span { color: #555555 }</style></head>"
                     "<body><p>p</p><div>d</div><span>s</span></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const struct {
        int32_t fTag;
        uint32_t fColor;
    } rows[] = {{TOVA_HTML_TAG_P, 0x111111}, {TOVA_HTML_TAG_DIV, 0x333333}, {TOVA_HTML_TAG_SPAN, 0x555555}};
    for (const auto& row : rows) {
        const std::vector<tova_pix> items = ItemsOf(row.fTag);
        ASSERT_EQ(items.size(), 1u) << row.fTag;
        EXPECT_EQ(ColorOf(items[0]), row.fColor) << row.fTag;
    }
}

TEST_F(BrowserPageTest, AnInlineBoxAsksTheDepotForItsBackgroundImageAndKeepsItWhenRestyled)
{
    TPageEditor* editor = LaidOut("<html><body><p>a <span style='background-image: url(http://h/i.png); "
                                  "background-attachment: fixed'>pictured</span> <span>plain</span></p></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
    ASSERT_EQ(spans.size(), 2u);
    auto back = [&](tova_pix element) {
        const tova_pix inline_item = TPageEditor_Read(editor, element, &TEditorElement::fBox);
        const TEditorInlineBoxStyle* box = TPageEditor_LocateInlineBoxStyle(editor, inline_item);
        const TEditorBackgroundStyle b = box->fBack;
        TPageEditor_UnlocateInlineBoxStyle(editor, inline_item);
        return b;
    };
    const TEditorBackgroundStyle pictured = back(spans[0]);
    EXPECT_NE(pictured.fImage, tova_pix_nil);
    EXPECT_EQ(pictured.fAttachment, TOVA_STYLE_ENUM_FIXED);
    EXPECT_EQ(back(spans[1]).fImage, tova_pix_nil);
    // Styling the inline again keeps the image it holds rather than asking for another.
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(editor, spans[0], TPageEditor_Read(editor, spans[0], &TEditorElement::fBox)));
    EXPECT_EQ(back(spans[0]).fImage, pictured.fImage);
}

// The user's choice of titled sheets and of the media restyles the shown
// page in place with the sheets that choice applies (the page stays made and
// keeps its boxes); a choice that changes a box's display makes it again.
// The choice stays with the pane.
TEST_F(BrowserPageTest, ChoosingAnotherTitledSheetOrMediumRestylesThePageOrRemakesItForANewDisplay)
{
    ASSERT_TRUE(Load("<html><head><style title=A>p { color: #00ff00 }</style><style title=B>p { color: #0000ff }</style>"
                     "<style title=C>p { color: #00ffff; display: inline }</style>"
                     "<style media=print>div { color: #ff0000 }</style></head>"
                     "<body text=#010101><p>p</p><div>d</div></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    auto colours = [&]() {
        const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P), div = ItemsOf(TOVA_HTML_TAG_DIV);
        return p.size() == 1 && div.size() == 1 ? std::vector<uint32_t>{ColorOf(p[0]), ColorOf(div[0])}
                                                : std::vector<uint32_t>{};
    };
    // The first titled sheet is the page's preferred one.
    EXPECT_EQ(colours(), (std::vector<uint32_t>{0x00FF00, 0x010101}));
    const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
    struct Step {
        const char* fTitle;  // nil: the medium changes
        uint32_t fMedia;
        int32_t fAnswer;
        bool fRemade;
        std::vector<uint32_t> fColours;
    } const steps[] = {
        {"B", 0, 1, false, {0x0000FF, 0x010101}},
        {"B", 0, 0, false, {0x0000FF, 0x010101}},  // the same choice: nothing is made again
        {nullptr, 1u << 5, 1, false, {0x0000FF, 0xFF0000}},  // print, and the title kept
        {"", 0, 1, false, {0x00FF00, 0xFF0000}},  // no title: the preferred one again
        {"C", 0, 1, true, {0x00FFFF, 0xFF0000}},  // p becomes inline
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fTitle ? step.fTitle : "media");
        const int32_t answer = step.fTitle ? TBrowserPane_SelectStyleTitle(fRoot, step.fTitle, int32_t(strlen(step.fTitle)))
                                           : TBrowserPane_SetStyleMedia(fRoot, step.fMedia);
        EXPECT_EQ(answer, step.fAnswer);
        // A re-make leaves the page unmade until the window runs it again.
        EXPECT_EQ(!(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE), step.fRemade);
        if (!step.fRemade) {
            EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P), made);
        }
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(colours(), step.fColours);
    }
}

// A chosen alternate sheet that was never fetched is waited for with the
// page as it stands; once it arrives the page is restyled in place: it stays
// made, keeps its boxes and is not parsed again (its scripts do not run
// again, and the sheet is fetched once). A sheet that changes a box's
// display still re-makes the page, whose new depot fetches the sheet again.
TEST_F(BrowserPageTest, AChosenSheetStillToFetchRestylesThePageInPlaceOnceItArrives)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/b.css", "p { color: #0000ff }"},
                       {"/c.css", "p { color: #00ffff; display: inline }"},
                       {"/p", "<html><head><link rel='alternate stylesheet' title=B href=b.css>"
                              "<link rel='alternate stylesheet' title=C href=c.css>"
                              "<script>var ran = 1</script></head><body text=#010101><p>p</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 1));
    const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ColorOf(made[0]), 0x010101u) << "an alternate sheet applies only once chosen";
    EXPECT_EQ(server.Requests().size(), 1u);
    const TPageScript* script = TBrowserPane_PageParts(fRoot)->fScripts.fScripts;
    ASSERT_NE(script, nullptr);
    struct Step {
        const char* fTitle;
        uint32_t fColour;
        size_t fRequests;
        bool fRemade;
    } const steps[] = {{"B", 0x0000FF, 1, false}, {"C", 0x00FFFF, 2, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fTitle);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        const size_t requests = server.Requests().size();
        EXPECT_EQ(TBrowserPane_SelectStyleTitle(fRoot, step.fTitle, 1), 1);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "the page waits as it stands";
        auto shown = [&] {
            const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
            return (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) && server.Requests().size() >= requests + step.fRequests &&
                   p.size() == 1 && ColorOf(p[0]) == step.fColour;
        };
        for (int i = 0; i < 500 && !shown(); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(shown());
        EXPECT_EQ(server.Requests().size(), requests + step.fRequests);
        if (!step.fRemade) {
            EXPECT_EQ(TBrowserPane_PageParts(fRoot), parts);
            EXPECT_EQ(parts->fScripts.fScripts, script) << "no script record made again";
            EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P), made);
            EXPECT_FALSE(parts->fState & kBrowserPage_RestyleWaits);
        }
    }
}

// A style element outside the document (made by a script) keeps its sheet
// loose: it does not apply. Once the element joins the document its sheet
// takes the element's place in document order and the made page is restyled
// in place; when it leaves again its rules go.
TEST_F(BrowserPageTest, AStyleElementAppliesOnlyWhileItIsInTheDocumentInItsDocumentPlace)
{
    ASSERT_TRUE(Load("<html><head><style>p { color: #0000ff }</style></head><body text=#010101><p>p</p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
    TNetDoc* doc = parts->fNetDocs.fCurrent;
    TPageOutline* outline = &doc->fOutline;
    TPageDepot* depot = &parts->fDepot;
    const tova_pix head = TTree_FirstChild(&outline->fTree, TTree_Parent(&outline->fTree, TPageOutline_BodyElement(outline)));
    ASSERT_EQ(TPageOutline_HTMLToken(outline, head), TOVA_HTML_TAG_HEAD);
    const tova_pix page_style = TTree_FirstChild(&outline->fTree, head);
    ASSERT_EQ(TPageOutline_HTMLToken(outline, page_style), TOVA_HTML_TAG_STYLE);
    const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ColorOf(made[0]), 0x0000FFu);

    tova_pix style = tova_pix_nil;
    const tova_pix element = MakeStyleElement(parts, "p { color: #00ff00 }", &style);
    ASSERT_NE(element, tova_pix_nil);
    EXPECT_EQ(TTree_Parent(&depot->fTree, style), depot->fLooseStyleRoot);
    RunWindow();
    EXPECT_EQ(ColorOf(made[0]), 0x0000FFu) << "a sheet outside the document does not apply";

    struct Step {
        const char* fName;
        tova_pix fBefore;  // nil: at the end of the head
        uint32_t fColour;  // the later of the two sheets decides
    } const steps[] = {{"before the page's sheet", page_style, 0x0000FF}, {"after it", tova_pix_nil, 0x00FF00}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fName);
        ASSERT_EQ(TNetDoc_MoveNodes(doc, head, step.fBefore, element, element), 0);
        EXPECT_EQ(TTree_Parent(&depot->fTree, style), depot->fPageStyleRoot);
        EXPECT_EQ(TPageDepot_FindElementStyle(depot, element), style);
        RunWindow();
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        ASSERT_EQ(TBrowserPane_PageParts(fRoot), parts);
        ASSERT_EQ(ItemsOf(TOVA_HTML_TAG_P), made) << "restyled in place";
        EXPECT_EQ(ColorOf(made[0]), step.fColour);
    }
    ASSERT_EQ(TNetDoc_DetachNodes(doc, element, element), 0);
    EXPECT_EQ(TTree_Parent(&depot->fTree, style), depot->fLooseStyleRoot);
    RunWindow();
    ASSERT_EQ(ItemsOf(TOVA_HTML_TAG_P), made);
    EXPECT_EQ(ColorOf(made[0]), 0x0000FFu) << "its rules left with it";
    // Once the detached element is deleted its style names no freed item.
    EXPECT_EQ(TPageDepot_ReadPageStyle(depot, style).fElement, tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindElementStyle(depot, element), tova_pix_nil);
}

// A sheet that changes a box's display needs the page made again, which
// waits for its content to be complete: until then the page keeps its boxes
// and the change stays pending, so the page is made again once the content
// is done. A sheet may join (the page maker finds the new display), leave
// (the restyle in place finds it) or be chosen by its title.
TEST_F(BrowserPageTest, ASheetThatNeedsARemakeWaitsForTheContentAndIsNotForgotten)
{
    enum Change { kJoins, kLeaves, kChosen };
    const struct {
        const char* fName;
        const char* fHead;
        Change fChange;  // leaving: the head's first style element
    } cases[] = {
        {"a sheet joins", "", kJoins},
        {"a sheet leaves", "<style>p { display: inline }</style>", kLeaves},
        {"a sheet is chosen", "<style title=A>p { color: #00ff00 }</style><style title=C>p { display: inline }</style>",
         kChosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const std::string html = std::string("<html><head>") + c.fHead + "</head><body><p>p</p></body></html>";
        ASSERT_TRUE(Load(html.c_str()));
        RunWindow();
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
        TNetDoc* doc = parts->fNetDocs.fCurrent;
        TPageOutline* outline = &doc->fOutline;
        const tova_pix head =
            TTree_FirstChild(&outline->fTree, TTree_Parent(&outline->fTree, TPageOutline_BodyElement(outline)));
        ASSERT_EQ(TPageOutline_HTMLToken(outline, head), TOVA_HTML_TAG_HEAD);
        const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
        ASSERT_EQ(made.size(), 1u);

        // The content reads as still arriving while the sheets change.
        TContent* content = fRoot->fPageContent;
        const int32_t doneLength = content->fDoneLength, doneFlag = content->fDoneFlag;
        content->fDoneLength = 0;
        content->fDoneFlag = 0;
        if (c.fChange == kJoins) {
            tova_pix style = tova_pix_nil;
            const tova_pix element = MakeStyleElement(parts, "p { display: inline }", &style);
            ASSERT_NE(element, tova_pix_nil);
            ASSERT_EQ(TNetDoc_MoveNodes(doc, head, tova_pix_nil, element, element), 0);
        } else if (c.fChange == kChosen) {
            EXPECT_EQ(TBrowserPane_SelectStyleTitle(fRoot, "C", 1), 1);
        } else {
            const tova_pix element = TTree_FirstChild(&outline->fTree, head);
            ASSERT_EQ(TPageOutline_HTMLToken(outline, element), TOVA_HTML_TAG_STYLE);
            ASSERT_EQ(TNetDoc_DetachNodes(doc, element, element), 0);
        }
        for (int32_t i = 0; i < 3; ++i) {
            int32_t wait = INT_MAX;
            (void)TBrowserPane_StepPage(fRoot, &wait);
        }
        ASSERT_EQ(TBrowserPane_PageParts(fRoot), parts) << "not made again yet";
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P), made) << "the old boxes stay meanwhile";

        content->fDoneLength = doneLength;
        content->fDoneFlag = doneFlag;
        int32_t wait = INT_MAX;
        (void)TBrowserPane_StepPage(fRoot, &wait);
        EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "made again once the content is done";
        EXPECT_EQ(wait, 0);
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P).size(), 1u);
    }
}

TEST_F(BrowserPageTest, URLsOfStyleElementsAndStyleAttributesAreRelativeToTheDocumentsBase)
{
    ASSERT_TRUE(Load("<html><head><base href='http://h/d/'><style>p { background-image: url(i.png) }</style></head>"
                     "<body><p>p</p><div style='background-image: url(j.png)'>d</div></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P), div = ItemsOf(TOVA_HTML_TAG_DIV);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(div.size(), 1u);
    EXPECT_EQ(ImageOf(p[0]), "http://h/d/i.png");
    EXPECT_EQ(ImageOf(div[0]), "http://h/d/j.png");
}

// A background attribute names the picture as the page means it: its
// character references decoded, its bytes those of the page's own set.
TEST_F(BrowserPageTest, BackgroundAttributesAreReadAsThePageMeansThem)
{
    TContent* content = LoadArriving(
        "http://h/d/p", 10,
        "<html><body background='b.gif?x=1&amp;y=2'>"
        "<table background='\xB2\xE8t.gif?x=1&amp;y=2'><tr><td background='c.gif?x=&#49;'>c</td></tr></table>"
        "</body></html>",
        TOVA_CHARSET_EUC_JP);
    ASSERT_NE(content, nullptr);
    TContent_EndWrite(content);
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const struct {
        int32_t fTag;
        const char* fURL;
    } rows[] = {{TOVA_HTML_TAG_BODY, "http://h/d/b.gif?x=1&y=2"},
                {TOVA_HTML_TAG_TABLE, "http://h/d/%B2%E8t.gif?x=1&y=2"},
                {TOVA_HTML_TAG_TD, "http://h/d/c.gif?x=1"}};
    for (const auto& row : rows) {
        const std::vector<tova_pix> items = ItemsOf(row.fTag);
        ASSERT_EQ(items.size(), 1u) << row.fURL;
        EXPECT_EQ(ImageOf(items[0]), row.fURL);
    }
}

// A style element's text is held in the page's inner set, but the URLs it
// names go out in the bytes of the set the page arrived in, as the page's
// attributes do.
TEST_F(BrowserPageTest, AStyleElementsPicturesAreNamedInTheSetThePageArrivedIn)
{
    TContent* content = LoadArriving("http://h/d/p", 10,
                                     "<html><head><style>p { background-image: url(\xB2\xE8.gif) }</style></head>"
                                     "<body><p>p</p></body></html>",
                                     TOVA_CHARSET_EUC_JP);
    ASSERT_NE(content, nullptr);
    TContent_EndWrite(content);
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(ImageOf(p[0]), "http://h/d/%B2%E8.gif");
}

TEST_F(BrowserPageTest, ALinkedSheetIsLoadedAndReadBeforeTheBodyIsMade)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/s.css", "p { color: #00ff00 }"},
                       {"/p", "<html><head><link rel=stylesheet href=s.css></head><body><p>g</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(ColorOf(p[0]), 0x00FF00u);
}

// A sheet in a set whose bytes the parser cannot step through is read in the
// page's own set: a Japanese character of ISO-2022-JP whose bytes hold a quote
// does not end the string it is in, nor do UTF-16's zero bytes break the words,
// and the rule after it applies.
TEST_F(BrowserPageTest, ALinkedSheetInAnEscapedOrWideSetKeepsItsRules)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    const std::string rules = ".a { font-family: \"\x1B$B%\"\x1B(B\" } .b { color: #00ff00 }";
    std::string wide = "\xFF\xFE";
    for (const char c : std::string(".a { font-family: \"x\" } .b { color: #00ff00 }")) {
        wide += c;
        wide += '\0';
    }
    auto answer = [](const std::string& type, const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    };
    const std::string page = "<html><head><link rel=stylesheet href=s></head><body><p class=a>a<p class=b>b</body></html>";
    PageServer server({{"/j/s", answer("text/css; charset=ISO-2022-JP", rules)},
                       {"/w/s", answer("text/css", wide)},
                       {"/j/p", page},
                       {"/w/p", page}});
    for (const char* at : {"/j/p", "/w/p"}) {
        SCOPED_TRACE(at);
        const size_t before = server.Requests().size();
        ASSERT_TRUE(ShowPage(server, at, before + 2));
        const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(ColorOf(p[1]), 0x00FF00u);
    }
}

// A server that answers every import with an import of a new URL holds the
// page back no longer than sixteen imports deep: the page is made, with the
// rules of the sheets read up to there.
TEST_F(BrowserPageTest, AnEndlessChainOfNewImportsEndsSixteenDeep)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server(PageServer::PageOfPath([](const std::string& path) {
        if (path == "/p")
            return std::string("<html><head><link rel=stylesheet href=s0.css></head>"
                               "<body><p class=s16>in<p class=s17>beyond</body></html>");
        const int n = std::atoi(path.c_str() + 2);
        return "@import 's" + std::to_string(n + 1) + ".css'; .s" + std::to_string(n) + " { color: #00ff00 }";
    }));
    ASSERT_TRUE(ShowPage(server, "/p", 18));
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(ColorOf(p[0]), 0x00FF00u);
    EXPECT_NE(ColorOf(p[1]), 0x00FF00u);
}

// A sheet a style element or a linked sheet imports applies, and the importing
// sheet's own rules still win over the imported ones where they meet.
TEST_F(BrowserPageTest, ImportedSheetsApplyBeneathTheRulesOfTheSheetThatImportsThem)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    struct Case {
        const char* head;
        uint32_t first, second;
    };
    const Case cases[] = {
        {"<style>@import \"i.css\";</style>", 0x0000FFu, 0x00FF00u},
        {"<style>@import url(i.css);\n.b { color: #ff0000 }</style>", 0x0000FFu, 0xFF0000u},
        {"<style>@import 'i.css' screen, handheld; .a { color: #ff00ff }</style>", 0xFF00FFu, 0x00FF00u},
        {"<link rel=stylesheet href=j.css>", 0x0000FFu, 0xFF0000u},
    };
    PageServer server({{"/i.css", ".a { color: #0000ff } .b { color: #00ff00 }"},
                       {"/j.css", "@import \"i.css\";\n.b { color: #ff0000 }"},
                       {"/p0", std::string("<html><head>") + cases[0].head + "</head><body><p class=a>a<p class=b>b</body></html>"},
                       {"/p1", std::string("<html><head>") + cases[1].head + "</head><body><p class=a>a<p class=b>b</body></html>"},
                       {"/p2", std::string("<html><head>") + cases[2].head + "</head><body><p class=a>a<p class=b>b</body></html>"},
                       {"/p3", std::string("<html><head>") + cases[3].head + "</head><body><p class=a>a<p class=b>b</body></html>"}});
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(cases[n].head);
        ASSERT_TRUE(ShowPage(server, ("/p" + std::to_string(n)).c_str(), 1));
        const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(ColorOf(p[0]), cases[n].first);
        EXPECT_EQ(ColorOf(p[1]), cases[n].second);
    }
}

// Sheets that import each other in a ring: each import that would come
// back to a sheet on its way is refused, every sheet of the ring applies
// once, and the page is finished.
TEST_F(BrowserPageTest, SheetsThatImportEachOtherInARingApplyOnceAndThePageEnds)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/x.css", "@import url(y.css);\n.a { color: #0000ff }"},
                       {"/y.css", "@import url(x.css);\n@import \"y.css\";\n.b { color: #00ff00 }"},
                       {"/p", "<html><head><link rel=stylesheet href=x.css></head>"
                              "<body><p class=a>a<p class=b>b</body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 3));
    RunWindow();
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(ColorOf(p[0]), 0x0000FFu);
    EXPECT_EQ(ColorOf(p[1]), 0x00FF00u);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(TPageDepot_AllStylesReady(depot, tova_false), 0);
    const std::vector<std::string> paths = server.Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/x.css"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/y.css"), 1);
}

// A page opened from a file whose linked sheet imports another file: no
// network wakes the browser when the imported file is read, so the step that
// asks for it must not leave the window resting (it rested for ever, the page
// never made).
TEST_F(BrowserPageTest, ALinkedSheetOfAFileImportsAnotherFileAndThePageIsMade)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    (void)WriteTempFile("styleimport_y.css", ".b { color: #00ff00 }");
    (void)WriteTempFile("styleimport_x.css", "@import url(styleimport_y.css);\n.a { color: #0000ff }");
    const std::string page = "file://" + WriteTempFile("styleimport_p.html",
                                                       "<html><head><link rel=stylesheet href=styleimport_x.css></head>"
                                                       "<body><p class=a>a<p class=b>b</body></html>");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, page.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    // Stepped only while the browser asks to be: a host sleeps for the wait
    // it is given, and for ever when told nothing is due.
    for (int32_t step = 0; step < 2000; ++step) {
        const int32_t wait = TBrowser_AllProgress(&fBrowser);
        bool answered = false;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
            answered = true;
        }
        if (!answered && wait == INT_MAX)
            break;
    }
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(ColorOf(p[0]), 0x0000FFu);
    EXPECT_EQ(ColorOf(p[1]), 0x00FF00u);
}

// A style element's sheet is known by the document's base: an import of
// the base itself (written out, or an empty URL) is refused, not fetched.
TEST_F(BrowserPageTest, AStyleElementsImportOfTheDocumentsBaseIsNotFetched)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    std::string page;
    PageServer server([&page](const std::string& path) {
        return path == "/i.css" ? std::string(".a { color: #00ff00 }") : page;
    });
    page = "<html><head><base href=\"" + server.URL("/q") + "\"><style>@import url(\"\"); @import \"" +
           server.URL("/q") + "\"; @import \"i.css\";</style></head><body><p class=a>a</body></html>";
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(ColorOf(p[0]), 0x00FF00u);
    const std::vector<std::string> paths = server.Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/q"), 0) << "the base was fetched as a sheet";
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/i.css"), 1);
}

// The html element is matched before the head's sheets are in: what they give
// it (the canvas's background, the page's text colour) still reaches the page.
TEST_F(BrowserPageTest, ALinkedSheetsRulesForTheHtmlElementReachTheCanvas)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/s.css", "html { color: #00ff00; background-color: #0000ff }"},
                       {"/p", "<html><head><link rel=stylesheet href=s.css></head>"
                              "<body bgcolor=red><p>g</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P), body = ItemsOf(TOVA_HTML_TAG_BODY);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(ColorOf(p[0]), 0x00FF00u);
    // The html element has a background of its own: the body keeps its red.
    TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
    EXPECT_EQ(TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_ElementBoxPix(editor, body[0])).fBlockFlag &
                  uint32_t(TOVA_BODYBOX_BACKGROUND_FROM_BODY),
              0u);
}

// A rule and a word break are closed as they are made: content the sheet puts
// before or after them is closed with them, no paragraph stays open, and the
// text after them goes on in their parent's flow, not inside their box.
TEST_F(BrowserPageTest, ContentBeforeOrAfterARuleOrAWordBreakIsClosedWithIt)
{
    struct Row {
        const char* fPage;
        int32_t fTag;
        uint16_t fMark;
    } const rows[] = {
        {"<style>hr::after{content:'y'}</style><p>b<hr>c</p>", TOVA_HTML_TAG_HR, TOVA_EDITOR_ELEM_FLAG_HAS_AFTER},
        {"<style>hr::before{content:'y'}</style><div>b<hr>c</div>", TOVA_HTML_TAG_HR, TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE},
        {"<style>hr:before{content:'x'} hr:after{content:'y'}</style>b<hr>c", TOVA_HTML_TAG_HR,
         TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE | TOVA_EDITOR_ELEM_FLAG_HAS_AFTER},
        {"<style>wbr::before{content:'z'}</style><p>c<wbr>d</p>", TOVA_HTML_TAG_WBR, TOVA_EDITOR_ELEM_FLAG_HAS_BEFORE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fPage);
        TPageEditor* editor = LaidOut(row.fPage);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        const std::vector<tova_pix> items = ItemsOf(row.fTag);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(TPageEditor_CopyOf<TEditorElement>(editor, items[0]).fElementFlag & row.fMark, row.fMark);
        const tova_pix after = TTree_Next(&editor->fTree, items[0]);
        ASSERT_EQ(TPageEditor_ItemTypeID(editor, after), TOVA_EDITOR_TYPEID_TEXTNODE);
        const tova_pix box = TPageEditor_ElementBoxPix(editor, items[0]);
        const tova_pix text = TPageEditor_ElementBoxPix(editor, after);
        ASSERT_NE(box, tova_pix_nil);
        ASSERT_NE(text, tova_pix_nil);
        for (tova_pix up = text; up; up = TTree_Parent(&editor->fTree, up))
            EXPECT_NE(up, box) << "the text after the element was laid out inside its box";
    }
}

// A pane that takes the page's sheets as they come waits, at the body, for
// every sub-resource; once that wait is given up (the page is stopped) it
// lays the page out without its sheets, and when they come in the laid-out
// page is restyled where it stands, or made again when a box changes its
// display, and shows them.
TEST_F(BrowserPageTest, SheetsThatArriveAfterTheLayoutBeganRestyleTheMadePage)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    struct Row {
        const char* fName;
        const char* fSheet;
        uint32_t fColor;
        int32_t fBoxType;
    } const rows[] = {
        {"restyled", "p { color: #00ff00 }", 0x00FF00, TOVA_EDITOR_TYPEID_BLOCK},
        {"made again", "p { color: #00ffff; display: inline }", 0x00FFFF, TOVA_EDITOR_TYPEID_INLINE},
    };
    auto run = [&](auto until, int rounds = 300) {
        for (int i = 0; i < rounds && !until(); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return until();
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string sheet = "/s" + std::to_string(n) + ".css", page = "/p" + std::to_string(n++);
        PageServer server({{sheet, row.fSheet},
                           {page, "<html><head><link rel=stylesheet href=" + sheet.substr(1) +
                                      "></head><body><p>g</p></body></html>"}});
        server.Hold(sheet);
        fRoot->fPage.fOptions |= 0x200;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(page).c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        auto parsed = [&] {
            TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
            TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
            return doc && TPageOutline_BodyElement(&doc->fOutline) != tova_pix_nil &&
                   (TNetDoc_State(doc) & TOVA_NETDOC_STATE_DONE);
        };
        ASSERT_TRUE(run(parsed));
        (void)run([] { return false; }, 40);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        EXPECT_TRUE(ItemsOf(TOVA_HTML_TAG_P).empty()) << "the body waits while the sheet is on its way";
        EXPECT_TRUE(parts->fDepot.fStyleFlag & TOVA_DEPOT_STYLES_PENDING);
        TPageDepot_Stop(&parts->fDepot, TOVA_DEPOT_STOP_RESTART);
        ASSERT_TRUE(run([&] { return !ItemsOf(TOVA_HTML_TAG_P).empty(); }));
        EXPECT_NE(ColorOf(ItemsOf(TOVA_HTML_TAG_P)[0]), row.fColor) << "laid out without the sheet";
        server.Release();
        auto restyled = [&] {
            TBrowserPageParts* now = TBrowserPane_PageParts(fRoot);
            const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
            return now && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) && p.size() == 1 &&
                   ColorOf(p[0]) == row.fColor;
        };
        ASSERT_TRUE(run(restyled));
        parts = TBrowserPane_PageParts(fRoot);
        EXPECT_FALSE(parts->fDepot.fStyleFlag & (TOVA_DEPOT_STYLES_PENDING | TOVA_DEPOT_STYLE_RESTYLE));
        const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
        TPageEditor* editor = &parts->fLayout.fEditor;
        EXPECT_EQ(TPageEditor_ItemTypeID(editor, TPageEditor_ElementBoxPix(editor, p[0])), row.fBoxType);
    }
    fRoot->fPage.fOptions &= ~uint32_t(0x200);
}

TEST_F(BrowserPageTest, ARestyleThatStartsBlinkingGivesTheDepotBlinkingTextAndOneThatStopsSuspendsIt)
{
    TPageEditor* editor = LaidOut("<html><body><p>words</p></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> ps = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(ps.size(), 1u);
    TPageDepot* depot = editor->fPageDepot;
    const uintptr_t doc = uintptr_t(TPageEditor_CopyOf<TEditorElement>(editor, ps[0]).fDocNode);
    ASSERT_EQ(TPageDepot_FindTimedText(depot, doc), tova_pix_nil);
    auto restyle = [&](bool blink) {
        TElementStyleRef style = 0;
        const TElementStyleRef none = 0;
        TStyleWriter w;
        ASSERT_TRUE(TStyleWriter_Begin(&w, &depot->fElementStyle, &style, &none, TOVA_STYLE_ORIGIN_AUTHOR));
        TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
        TStyleWriter_SetBitFlags(&w, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, blink ? tova_true : tova_false);
        ASSERT_TRUE(TStyleWriter_End(&w));
        EXPECT_TRUE(TPageEditor_ReplaceStyle(editor, tova_pix(doc), ps[0], &style, tova_false));
        TElementStyleRef_Release(&style, &depot->fElementStyle);
    };
    restyle(true);
    const tova_pix record = TPageDepot_FindTimedText(depot, doc);
    ASSERT_NE(record, tova_pix_nil);
    EXPECT_FALSE(TPageDepot_TimedText(depot, record).fFlags & TOVA_TIMEDTEXT_SUSPENDED);
    restyle(false);
    EXPECT_TRUE(TPageDepot_TimedText(depot, record).fFlags & TOVA_TIMEDTEXT_SUSPENDED);
}

// A picture's place on its line is kept with its record, from its parent's:
// restyling only the inline around it (its vertical alignment, its line
// height) leaves the picture where the inline's text is, moved with it.
TEST_F(BrowserPageTest, APictureStaysBesideItsInlinesTextWhenOnlyThatInlineIsRestyled)
{
    ASSERT_TRUE(LoadFilePage("aligned.gif", Gif(8, 4, 1, 0), "aligned.html",
                             "<html><body><p><img src=aligned.gif width=8 height=40>x<span>ab<img src=aligned.gif width=8 height=4 "
                             "style=\"vertical-align:middle\">cd</span></p></body></html>"));
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_TRUE(layout && layout->fEditor.fPageDepot);
    TPageEditor* editor = &layout->fEditor;
    TPageDepot* depot = editor->fPageDepot;
    const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
    ASSERT_EQ(spans.size(), 1u);
    const uintptr_t doc = uintptr_t(TPageEditor_CopyOf<TEditorElement>(editor, spans[0]).fDocNode);
    // The picture's top against the top of the span's text; a tall picture
    // before them holds the line's top still.
    struct Place {
        int32_t fSpanTop, fPictureTop;
    };
    auto place = [&]() {
        for (int32_t i = 0; i < 50 && TPageLayout_Step(layout) == 0; ++i) {
        }
        TRect span{};
        int32_t first_x = 0, top_line = 0;
        (void)TPageEditor_ElementBoundsRect(editor, spans[0], &span, &first_x, &top_line, tova_true);
        const std::vector<tova_pix> images = ImageItems(editor);
        return images.size() == 2 ? Place{span.fY, TTree_ReadItem<TEditorImage>(&editor->fTree, images[1]).fItem.fRect.fY}
                                  : Place{0, -1000};
    };
    auto restyle = [&](int32_t align, int32_t line_height_percent) {
        TElementStyleRef style = 0;
        const TElementStyleRef none = 0;
        TStyleWriter w;
        ASSERT_TRUE(TStyleWriter_Begin(&w, &depot->fElementStyle, &style, &none, TOVA_STYLE_ORIGIN_AUTHOR));
        TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_INLINE);
        TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, align);
        if (line_height_percent)
            TStyleWriter_SetFloat(&w, TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON,
                                  line_height_percent * 1000);
        ASSERT_TRUE(TStyleWriter_End(&w));
        EXPECT_TRUE(TPageEditor_ReplaceStyle(editor, tova_pix(doc), spans[0], &style, tova_false));
        TElementStyleRef_Release(&style, &depot->fElementStyle);
    };
    const Place before = place();
    ASSERT_NE(before.fPictureTop, -1000);
    struct Row {
        const char* name;
        int32_t align, line_height_percent;
    } const rows[] = {
        {"raised", TOVA_STYLE_ENUM_SUPER, 0},
        {"raised in a taller line", TOVA_STYLE_ENUM_SUPER, 300},
        {"back on the baseline in the taller line", TOVA_STYLE_ENUM_BASELINE, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restyle(row.align, row.line_height_percent);
        const Place after = place();
        EXPECT_EQ(after.fPictureTop - after.fSpanTop, before.fPictureTop - before.fSpanTop);
    }
    // Not a test of nothing: the span's text did move.
    restyle(TOVA_STYLE_ENUM_SUPER, 0);
    EXPECT_NE(place().fSpanTop, before.fSpanTop);
    for (const char* name : {"aligned.gif", "aligned.html"}) std::remove((BrowserTestDir() + name).c_str());
}

// A page's styles take what their sheets' parser knows of the browser: the
// host's system colours, its medium border width and its marquee speeds.
TEST_F(BrowserPageTest, APagesStylesTakeTheHostsSystemColoursMediumBordersAndMarqueeSpeeds)
{
    static uint32_t host_colors[TOVA_STYLE_SYSTEM_COLORS];
    for (int32_t id = 0; id < TOVA_STYLE_SYSTEM_COLORS; ++id) host_colors[id] = 0x102030u + uint32_t(id);
    int32_t button_face = -1;
    for (int32_t id = 0; id < TOVA_STYLE_SYSTEM_COLORS; ++id)
        if (std::strcmp(ElementStyle_SystemColorName(id), "ButtonFace") == 0) button_face = id;
    ASSERT_GE(button_face, 0);
    fBrowser.fSystemColors = host_colors;
    ASSERT_TRUE(Load("<body><p style='color: ButtonFace'>c</p><div style='border-style: solid'>b</div>"
                     "<span style='-wap-marquee-speed: fast'>f</span><span style='-wap-marquee-speed: slow'>s</span>"
                     "<span style='-wap-marquee-speed: normal'>n</span><span>d</span></body>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    auto read = [&](tova_pix item, auto&& use) {
        TElementStyleRef ref = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, item).fComputedStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &parts->fDepot.fElementStyle);
        use(&reader);
        TStyleReader_Close(&reader);
    };
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(ColorOf(p[0]), host_colors[button_face]);

    const std::vector<tova_pix> div = ItemsOf(TOVA_HTML_TAG_DIV);
    ASSERT_EQ(div.size(), 1u);
    read(div[0], [](TStyleReader* r) {
        int32_t widths[4] = {};
        TStyleReader_BorderWidths(r, widths, 256);
        for (int32_t side = 0; side < 4; ++side) EXPECT_EQ(widths[side], 4) << side;
    });

    const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
    ASSERT_EQ(spans.size(), 4u);
    const int32_t speeds[] = {TOVA_MARQUEE_SPEED_FAST, TOVA_MARQUEE_SPEED_SLOW, TOVA_MARQUEE_SPEED_NORMAL,
                              TOVA_MARQUEE_SPEED_NORMAL};
    for (size_t i = 0; i < spans.size(); ++i)
        read(spans[i], [&](TStyleReader* r) { EXPECT_EQ(TStyleReader_MarqueeSpeed(r), speeds[i]) << i; });
}

}  // namespace

namespace {

// A style element a script makes applies once it is in the document,
// whether its text came before or after it was put there; one taken out
// again leaves nothing behind, and text that reads as a sheet outside a
// style element is only text.
TEST_F(BrowserPageTest, AStyleElementAScriptAddsAppliesAndOneItRemovesDoesNot)
{
    ASSERT_TRUE(Load("<html><head></head><body><p class=f>f<p class=g>g<p class=h>h<p class=t>t<script>"
                     "var h = document.getElementsByTagName('head')[0];"
                     "var n = document.createElement('style'); n.appendChild(document.createTextNode('p.f { color: #ff8000 }'));"
                     " h.appendChild(n);"
                     "var m = document.createElement('style'); h.appendChild(m);"
                     " m.appendChild(document.createTextNode('p.g { color: #ff0000 }'));"
                     "var k = document.createElement('style'); k.appendChild(document.createTextNode('p { color: #808080 }'));"
                     " h.appendChild(k); h.removeChild(k);"
                     "var d = document.createElement('div'); d.appendChild(document.createTextNode('p.t { color: #ff0000 }'));"
                     " document.body.appendChild(d); document.body.appendChild(document.createTextNode('p.t { color: #00ff00 }'));"
                     "</script></body></html>"));
    RunWindow();
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(ColorOf(p[0]), 0xFF8000u);
    EXPECT_EQ(ColorOf(p[1]), 0xFF0000u);
    EXPECT_EQ(ColorOf(p[2]), 0x000000u);
    EXPECT_EQ(ColorOf(p[3]), 0x000000u);
}

// The canvas margins come from the host, past the sheets' own limit on
// lengths: a margin as large as a 32-bit value places the page where a
// sheet's margin of that size does, and its text keeps its box.
TEST_F(BrowserPageTest, AHugeCanvasMarginPlacesThePageAsTheSameSheetMarginDoes)
{
    auto bold = [&](const char* page, int32_t margin) {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        (void)TBrowserPrefSet_SetInteger(&set, kBrowserPref_CanvasMarginWidth, margin);
        (void)TBrowserPrefSet_SetInteger(&set, kBrowserPref_CanvasMarginHeight, margin);
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        TRect r{};
        if (!Load(page))
            return r;
        RunWindow();
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        const std::vector<tova_pix> b = ItemsOf(TOVA_HTML_TAG_B);
        int32_t first_x = 0, top_line = 0;
        if (layout && b.size() == 1)
            (void)TPageEditor_ElementBoundsRect(&layout->fEditor, b[0], &r, &first_x, &top_line, tova_true);
        return r;
    };
    const TRect sheet = bold("<html><body style=\"margin:2147483647px\"><p>x <b>y</b> z</p></body></html>", 0);
    const TRect preference = bold("<html><body><p>x <b>y</b> z</p></body></html>", INT32_MAX);
    EXPECT_GT(sheet.fWidth, 0);
    EXPECT_EQ(preference.fX, sheet.fX);
    EXPECT_EQ(preference.fY, sheet.fY);
    EXPECT_EQ(preference.fWidth, sheet.fWidth);
    EXPECT_EQ(preference.fHeight, sheet.fHeight);
}

}  // namespace
