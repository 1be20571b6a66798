// The viewer-content page maker: the class's words, the section words of the
// three passes, the sections' styles from their items' settings, and a page
// that loads nothing itself.
#include "tova_pmaker_page_fixture.h"

#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_pmaker_html_form.h"
#include "tova/libwww/layout/tova_pmaker_viewer.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"

namespace tova2 {
namespace {

// The tests that need a page go through the helpers in one order: Parse, Section for the section
// elements, Document to put them into the tree, Items for the viewer record, then Start. Section
// needs the parsed outline to make its elements in, and Start hands over the net document whose
// content Items has set. After Start a test either runs the whole page with MakePage or calls
// single enter, leave and style procedures by hand.
class ViewerPageMakerTest : public PageMakerTest {
protected:
    void SetUp() override
    {
        // The base comes first because it sets up the page the helpers work on. The class record
        // is filled here, before a test can call Start, which passes its address to the maker.
        PageMakerTest::SetUp();
        TViewerPageMaker_InitClass(&fClass);
    }
    void TearDown() override
    {
        // The content is given nil in place of the fixture's own fViewer before the base takes the
        // page down, so the teardown does not work with a viewer record that belongs to the test.
        TViewerContent_Attach(fPage.fContent, nullptr);
        PageMakerTest::TearDown();
    }
    // A section element of the index, with one attribute given as "name\0value".
    tova_pix Section(const TElementInfo* info, const char* index, const char* attrs = nullptr)
    {
        TPageOutline* outline = &fPage.fOutline;
        const tova_pix list = TAttrList_New(outline, 3);
        TAttrName name{};
        // One name record serves the index attribute, the optional attribute and the element in
        // turn. Each use is a pair of InitKnown and Tidy, and the Tidy has to come before the next
        // InitKnown on the same record.
        EXPECT_TRUE(TAttrName_InitKnown(&name, cTova_LangHTML, &cTova_VwrContentIdxAttr));
        EXPECT_TRUE(TAttrList_SetAt(list, outline, &name, index, int32_t(std::strlen(index)), tova_false, -1));
        TAttrName_Tidy(&name);
        if (attrs) {
            // The value starts one past the NUL that ends the name. For "bgcolor\0#102030" strlen
            // gives 7, so the value begins at offset 8. The '#' also ends the octal escape in such
            // a literal; a value starting with an octal digit would be taken into the escape and
            // the separator would be lost.
            const char* value = attrs + std::strlen(attrs) + 1;
            EXPECT_TRUE(TAttrName_InitKnown(&name, cTova_LangHTML, HTMLAttributeInfo_Find(attrs, int32_t(std::strlen(attrs)))));
            EXPECT_TRUE(TAttrList_SetAt(list, outline, &name, value, int32_t(std::strlen(value)), tova_false, -1));
            TAttrName_Tidy(&name);
        }
        EXPECT_TRUE(TAttrName_InitKnown(&name, cTova_LangHTML, &info->fToken));
        // The element belongs to the outline but has no place in the tree yet. Document chains it
        // under BODY, and until then a search by ancestors cannot find it.
        const tova_pix section = TPageOutline_MakeElement(outline, &name, list, -1);
        TAttrName_Tidy(&name);
        EXPECT_NE(section, tova_pix_nil);
        return section;
    }
    // BODY's children moved into the sections, one each, the sections into
    // BODY and the root after HTML, as the viewer-content parser leaves them.
    void Document(const std::vector<tova_pix>& sections)
    {
        TTree* tree = &fPage.fOutline.fTree;
        TAttrName name{};
        EXPECT_TRUE(TAttrName_InitKnown(&name, cTova_LangHTML, &cTova_ViewerRootInfo.fToken));
        const tova_pix root = TPageOutline_MakeElement(&fPage.fOutline, &name, tova_pix_nil, -1);
        TAttrName_Tidy(&name);
        const tova_pix body = fPage.Element("body");
        // A failed ASSERT here leaves Document and not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_NE(body, tova_pix_nil);
        size_t n = 0;
        // The first child is taken until BODY is empty. With children a, b, c and three sections,
        // a goes to the first, b to the second and c to the third. Children beyond the number of
        // sections are unchained and stay out of the tree; sections beyond the number of children
        // stay empty.
        while (tova_pix child = TTree_FirstChild(tree, body)) {
            TTree_Unchain(tree, child);
            if (n < sections.size())
                TTree_ChainChildBefore(tree, sections[n++], tova_pix_nil, child);
        }
        // The sections go in after the loop above has ended. Chained earlier, they would be
        // children of BODY themselves and the loop would take them out again.
        for (tova_pix section : sections)
            TTree_ChainChildBefore(tree, body, tova_pix_nil, section);
        // With nil as the sibling to stand before, the child is put last, so the root lands behind
        // HTML on the top level.
        TTree_ChainChildBefore(tree, tree->fRootPix, tova_pix_nil, root);
    }
    // Makes one HTML item without a content for each flag word, in order, so a section of index
    // "1" belongs to the second word given. The record is started afresh, which sets the count
    // back to 0 for a test that calls this in a loop.
    void Items(std::initializer_list<uint32_t> flags)
    {
        fViewer = TViewerContent{};
        for (uint32_t f : flags)
            fViewer.fItems[fViewer.fCount++] = TViewerContentItem{nullptr, TOVA_MIME_TEXT_HTML, -1, f};
        TViewerContent_Attach(fPage.fContent, &fViewer);
        // Start passes the net document to the maker, not the content, so the content with the
        // viewer record has to be reachable from there.
        fPage.fNetDoc.fContent = fPage.fContent;
    }
    // Begins with a fresh maker each time, so a second Start carries nothing over from the first.
    // The fields of the base are set before Initialize, and the content URL is borrowed from the
    // page's own maker so that relative links resolve against the parsed page's address.
    bool Start()
    {
        fMaker = TViewerPageMaker{};
        fMaker.fBase.fTimeSlice = -1;
        fMaker.fBase.fBaseFontSize = 3;
        fMaker.fBase.fContentURL = fPage.fMaker.fContentURL;
        // The class's init procedure is the viewer's, so the base passed here must be the one
        // inside a TViewerPageMaker; a plain HTML maker would be too small for the section words.
        return TPageMaker_Initialize(&fMaker.fBase, &fClass, &fPage.fNetDoc, &fPage.fOutline, fPage.fPane.get(),
                                     &fPage.fEditor);
    }
    std::map<int32_t, TStyleTuple> StyleOf(tova_pix element) { return Style(element, &fMaker.fBase); }
    // The page made in full (a few steps at most); the last step's result.
    int32_t MakePage()
    {
        // Starting from MORE makes the loop run at least once. The bound of eight turns a maker
        // that never finishes into a failed comparison with DONE instead of a hanging test.
        int32_t result = TOVA_PAGEMAKER_MORE;
        for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
            result = TPageMaker_Progress(&fMaker.fBase);
        return result;
    }

    THTMLPageMakerClass fClass{};
    // The maker under test. It is separate from fPage.fMaker, which here does no more than supply
    // the content URL.
    TViewerPageMaker fMaker{};
    TViewerContent fViewer{};
};

TEST_F(ViewerPageMakerTest, TheClassIsTheHTMLClassWithTheViewersWords)
{
    // A plain HTML class is filled next to the viewer's, so each word can be checked either as
    // replaced by a viewer procedure or as equal to the inherited one. A viewer word added later
    // needs its line here, as an unlisted word is not compared.
    THTMLPageMakerClass html{};
    THTMLPageMaker_InitClass(&html, nullptr);
    EXPECT_EQ(fClass.fInitProc, TViewerPageMaker_InitInstance);
    EXPECT_EQ(fClass.fProgressProc, html.fProgressProc);
    EXPECT_EQ(fClass.fElementStyleProc, TViewerPageMaker_ElementStyle);
    EXPECT_EQ(fClass.fRequestFilterProc, TViewerPageMaker_RequestFilter);
    EXPECT_EQ(fClass.fLoadPass.fElementEnter, TViewerPageMaker_LoadEnter);
    EXPECT_EQ(fClass.fLayoutPass.fElementLeave, TViewerPageMaker_LayoutLeave);
    EXPECT_EQ(fClass.fLayoutPass.fTextEnter, html.fLayoutPass.fTextEnter);
    EXPECT_EQ(fClass.fDefaultStyleProc, html.fDefaultStyleProc);
    EXPECT_EQ(std::memcmp(fClass.fLayoutValues, html.fLayoutValues, sizeof html.fLayoutValues), 0);
    // Called on a maker that has not been started and with a nil request: the filter has to answer
    // 0 without needing either.
    EXPECT_EQ(TViewerPageMaker_RequestFilter(&fMaker.fBase, nullptr), 0);
    EXPECT_EQ(TBrowser_ViewerPageMakerClass()->fElementStyleProc, TViewerPageMaker_ElementStyle);
    // The browser's two classes have to be separate records. Were they one, filling in the
    // viewer's procedures would change ordinary HTML pages as well.
    EXPECT_NE(TBrowser_ViewerPageMakerClass(), TBrowser_HTMLPageMakerClass());
}

TEST_F(ViewerPageMakerTest, SectionsAreBlocksOfTheirItemsFontSizeAndColours)
{
    ASSERT_TRUE(fPage.Parse("<html><head></head><body><p>a</p><p>b</p><p>c</p></body></html>"));
    const tova_pix system = Section(&cTova_ViewerSystemInfo, "0");
    const tova_pix user = Section(&cTova_ViewerUserInfo, "1", "bgcolor\0#102030");
    const tova_pix small = Section(&cTova_ViewerUserInfo, "2", "text\0#00ff00");
    Document({system, user, small});
    // Bits 8 and up of an item's flags hold its text size step: 0x300 is step 3, 0x700 step 7 and
    // 0x100 step 1. The sizes expected below are the step less 9, giving -6, -2 and -8.
    Items({0x300, 0x700, 0x100});
    ASSERT_TRUE(Start());
    for (int32_t word : fMaker.fSection)
        EXPECT_EQ(word, -1);

    TovaExpectAsserts asserts;  // the canvas has no colour of its own: white, reported
    struct Case {
        tova_pix section;
        int32_t size;
    } const cases[] = {{system, -6}, {user, -2}, {small, -8}};
    for (const Case& c : cases) {
        // Looking up a name the style lacks adds a default tuple to the map instead of failing, so
        // the lookups need a map of their own that is not const. A missing size then shows up as a
        // mismatch with the negative number expected.
        auto tuples = StyleOf(c.section);
        EXPECT_EQ(tuples[TOVA_STYLE_NAME_DISPLAY].fEnum, TOVA_STYLE_ENUM_BLOCK);
        EXPECT_EQ(tuples[TOVA_STYLE_NAME_CLEAR].fEnum, TOVA_STYLE_ENUM_BOTH);
        EXPECT_EQ(tuples[TOVA_STYLE_NAME_FONT_SIZE].uObject.fInteger, c.size);
    }
    // This section has no bgcolor, so its background falls back to the canvas colour. The style
    // has to be asked for before the next line, which looks for the report made on the way.
    EXPECT_EQ(StyleOf(system)[TOVA_STYLE_NAME_BACKGROUND_COLOR].uObject.fColor, 0xFFFFFFu);
    EXPECT_TRUE(asserts.Saw("tova_false"));
    EXPECT_EQ(StyleOf(user)[TOVA_STYLE_NAME_BACKGROUND_COLOR].uObject.fColor, 0x102030u);
    EXPECT_EQ(StyleOf(small)[TOVA_STYLE_NAME_COLOR].uObject.fColor, 0x00FF00u);
    // The index is found by going up from the element to the section around it. Document put the
    // second P into the section of index 1; BODY lies outside the sections and gets -1.
    EXPECT_EQ(TViewerPageMaker_ItemIndex(&fMaker.fBase, fPage.Element("p", 1)), 1) << "a P inside the user section";
    EXPECT_EQ(TViewerPageMaker_ItemIndex(&fMaker.fBase, fPage.Element("body")), -1);
}

TEST_F(ViewerPageMakerTest, ASectionWithoutAnItemGetsTheMiddleSizeAndOnlyElementsAreViewerElements)
{
    ASSERT_TRUE(fPage.Parse("<html><head></head><body><p>a</p><p>b</p></body></html>"));
    const tova_pix odd = Section(&cTova_ViewerUserInfo, "1x");
    const tova_pix far = Section(&cTova_ViewerUserInfo, "5");
    Document({odd, far});
    Items({0x700});
    ASSERT_TRUE(Start());
    // The whole attribute has to be a number: "1x" is refused and not read as 1.
    EXPECT_EQ(TViewerPageMaker_SectionIndex(&fPage.fOutline, odd), -1) << "no number";
    // The index is returned as written even though there is just one item, so a caller has to
    // check it against the item count before using it.
    EXPECT_EQ(TViewerPageMaker_SectionIndex(&fPage.fOutline, far), 5);
    EXPECT_EQ(TViewerPageMaker_ElementId(&fPage.fOutline, odd), TOVA_TOKEN_HTEL_ViewerUser);
    EXPECT_EQ(TViewerPageMaker_ElementId(&fPage.fOutline, fPage.Element("p")), -1);
    EXPECT_EQ(TViewerPageMaker_ElementId(&fPage.fOutline, TTree_FirstChild(&fPage.fOutline.fTree, fPage.Element("p"))),
              -1) << "a text";
    EXPECT_EQ(TViewerPageMaker_ElementId(&fPage.fOutline, tova_pix_nil), -1);
    TovaExpectAsserts asserts;
    // A bad number and a number past the last item end in the same default. By the step less 9,
    // step 4 gives -5, and not the -2 that the one existing item, 0x700, would give.
    for (tova_pix section : {odd, far})
        EXPECT_EQ(StyleOf(section)[TOVA_STYLE_NAME_FONT_SIZE].uObject.fInteger, -5) << "no item: step 4";
}

TEST_F(ViewerPageMakerTest, APageOfSectionsIsMadeWithABoxForEachAndLeavesNoSectionOpen)
{
    ASSERT_TRUE(fPage.Parse("<html><head><title>t</title></head><body><p>a</p><p>b</p></body></html>"));
    const tova_pix system = Section(&cTova_ViewerSystemInfo, "0");
    const tova_pix user = Section(&cTova_ViewerUserInfo, "1");
    Document({system, user});
    Items({0x80, 0});
    ASSERT_TRUE(Start());
    TovaExpectAsserts asserts;
    EXPECT_EQ(MakePage(), TOVA_PAGEMAKER_DONE);
    EXPECT_NE(THTMLPageMaker_ElementBox(&fMaker.fBase, system), tova_pix_nil);
    EXPECT_NE(THTMLPageMaker_ElementBox(&fMaker.fBase, user), tova_pix_nil);
    // Each pass keeps its own word for the section it is in. All of them back at -1 shows that
    // every enter was matched by its leave, so nothing later is taken to be inside a section.
    for (int32_t word : fMaker.fSection)
        EXPECT_EQ(word, -1);
    EXPECT_FALSE(fPage.fEditor.fPageDepot->fFlag & TOVA_DEPOT_VIEWER_FOCUS_EMBEDS);
    EXPECT_FALSE(fMaker.fBase.fFlags & (TOVA_PAGEMAKER_FLAG_IN_HEAD | TOVA_PAGEMAKER_FLAG_NO_TEXT));
    const std::string layout = fPage.Layout();
    // The quotes are part of the search because the layout dump puts them around texts. A bare
    // letter could match some other word of the dump.
    EXPECT_NE(layout.find("'a'"), std::string::npos) << layout;
    EXPECT_NE(layout.find("'b'"), std::string::npos) << layout;
    EXPECT_EQ(layout.find("'t'"), std::string::npos) << "the head shows no text: " << layout;
    TPageMaker_Finalize(&fMaker.fBase, 0);
}

// The background of the canvas box (the box of HTML) once the page is made.
uint32_t CanvasOf(Page& page, THTMLPageMaker* maker)
{
    const tova_pix box = THTMLPageMaker_ElementBox(maker, page.Element("html"));
    EXPECT_NE(box, tova_pix_nil);
    // EXPECT does not stop the function, so a missing box has to return here before it is locked.
    // The 0 returned differs from both colours the test expects.
    if (!box) return 0;
    TEditorElementItem record;
    // The item is copied out under the lock, so the pointer is not used after UnlockItem and the
    // style can be opened with the tree unlocked.
    std::memcpy(&record, TTree_LockItem(&page.fEditor.fTree, box), sizeof record);
    TTree_UnlockItem(&page.fEditor.fTree, box);
    tova_pix ref = record.fStyle;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &ref, &page.fStyles);
    const TStyleTuple* tuple = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_BACKGROUND_COLOR);
    // The colour is read before the view is closed, as the tuple is reached through the view. A
    // style without a background gives the no-colour value, which is kept apart from black.
    const uint32_t colour = tuple ? tuple->uObject.fColor : TOVA_STYLE_NO_COLOR;
    TElementStyle_CloseView(&view);
    return colour;
}

TEST_F(ViewerPageMakerTest, ALastSectionOfAnotherColourColoursTheCanvas)
{
    // The first section's colour never reaches the canvas; the last one's does
    // unless it is the canvas colour already.
    struct Case {
        const char* first;
        const char* last;
        // In the first case the canvas takes the last section's 0x102030. In the second the dark
        // colour is on the first section, so a canvas of 0x102030 would show that the wrong
        // section had been used.
        uint32_t canvas;
    } const cases[] = {{"#ffffff", "#102030", 0x102030u}, {"#102030", "#ffffff", 0xFFFFFFu}};
    for (const Case& c : cases) {
        // Each case parses, styles and finishes a page of its own, so a canvas coloured in the
        // first round cannot pass for the result of the second.
        ASSERT_TRUE(Fresh());
        ASSERT_TRUE(fPage.Parse("<html><head></head><body><p>a</p><p>b</p></body></html>"));
        // The NUL is appended as a single character, which std::string keeps in the middle.
        // c_str() then points at name, NUL, value and closing NUL, the form Section reads.
        const std::string first_attr = std::string("bgcolor") + '\0' + c.first;
        const std::string last_attr = std::string("bgcolor") + '\0' + c.last;
        const tova_pix first = Section(&cTova_ViewerSystemInfo, "0", first_attr.c_str());
        const tova_pix last = Section(&cTova_ViewerUserInfo, "1", last_attr.c_str());
        Document({first, last});
        Items({0, 0});
        ASSERT_TRUE(Start());
        TovaExpectAsserts asserts;
        EXPECT_EQ(MakePage(), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(CanvasOf(fPage, &fMaker.fBase), c.canvas) << c.last;
        TPageMaker_Finalize(&fMaker.fBase, 0);
    }
}

TEST_F(ViewerPageMakerTest, ASectionsLinkColoursBecomeRulesForTheLinks)
{
    ASSERT_TRUE(fPage.Parse("<html><head></head><body><p><a href=x>go</a></p></body></html>"));
    const tova_pix user = Section(&cTova_ViewerUserInfo, "0", "link\0#ff0000");
    Document({user});
    Items({0});
    ASSERT_TRUE(Start());
    ASSERT_NE(fMaker.fBase.fParser, nullptr);
    TovaExpectAsserts asserts;
    // The passes are entered and left by hand instead of through MakePage, so the word of each can
    // be seen between enter and leave. The prepare word is back at -1 before the load word is set:
    // the two do not share state.
    EXPECT_EQ(TViewerPageMaker_PrepareEnter(&fMaker.fBase, user, nullptr), 0);
    EXPECT_EQ(fMaker.fSection[TOVA_VIEWERPM_PREPARE], TOVA_TOKEN_HTEL_ViewerUser);
    EXPECT_EQ(TViewerPageMaker_PrepareLeave(&fMaker.fBase, user, nullptr), 0);
    EXPECT_EQ(fMaker.fSection[TOVA_VIEWERPM_PREPARE], -1);
    EXPECT_EQ(TViewerPageMaker_LoadEnter(&fMaker.fBase, user, nullptr), 0);
    EXPECT_EQ(fMaker.fSection[TOVA_VIEWERPM_LOAD], TOVA_TOKEN_HTEL_ViewerUser);
    EXPECT_EQ(TViewerPageMaker_LoadLeave(&fMaker.fBase, fPage.Element("p"), nullptr), 0);
    EXPECT_EQ(fMaker.fSection[TOVA_VIEWERPM_LOAD], TOVA_TOKEN_HTEL_ViewerUser) << "only a section ends a section";
    EXPECT_EQ(TViewerPageMaker_LoadLeave(&fMaker.fBase, user, nullptr), 0);
    EXPECT_EQ(fMaker.fSection[TOVA_VIEWERPM_LOAD], -1);
    // The lookup comes after the sections have been gone through, because the page's own source
    // has no style rule for links; the red can come just from the section's link attribute.
    const tova_pix result =
        TCSSParser_LookUp(&fPage.fCSS, &fPage.fOutline, fMaker.fBase.fContentURL, fPage.Element("a"), 0);
    ASSERT_NE(result, tova_pix_nil);
    uint32_t colour = TOVA_STYLE_NO_COLOR;
    TCSSLookUpReader reader;
    // The mask has one bit per pseudo-class, so this reads the values that hold for an A in the
    // link state.
    TCSSLookUpReader_Open(&fPage.fCSS, result, 1u << TOVA_CSS_PSEUDO_LINK, &reader);
    while (const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_false, -1)) {
        // A later value replaces an earlier one. Each value is given back with Unlocate before the
        // next is asked for, so the colour is copied out and the tuple pointer is not kept.
        if (t->fName == TOVA_STYLE_NAME_COLOR) colour = t->uObject.fColor;
        TCSSLookUpReader_Unlocate(&reader);
    }
    TCSSLookUpReader_Close(&reader);
    EXPECT_EQ(colour, 0xFF0000u);
}

// The commands 31 the page's browser has queued.
std::vector<TBrowserCommand> HandedOn(Page& page)
{
    std::vector<TBrowserCommand> found;
    TBrowserCommand command;
    // Peek leaves the commands in the queue, so each call returns everything posted so far and not
    // just what is new.
    for (int32_t i = 0; TBrowser_CommandPeek(page.fBrowser.get(), i, &command); ++i)
        if (command.fCode == TOVA_BROWSER_CMD_DEFERRED_LOCATION) found.push_back(command);
    return found;
}

TEST_F(ViewerPageMakerTest, ALinkIsHandedToTheBrowserWithTheSectionItWasFollowedFrom)
{
    ASSERT_TRUE(fPage.Parse("<html><head></head><body><p><a href=s.html>s</a></p>"
                            "<p><a href=u.html target=w>u</a></p></body></html>"));
    const tova_pix system = Section(&cTova_ViewerSystemInfo, "0");
    const tova_pix user = Section(&cTova_ViewerUserInfo, "1");
    Document({system, user});
    Items({0, 0});
    // The pane class and the depot are connected to the browser and the pane before the page is
    // made. A followed link has to reach this browser's queue, and the command has to name this
    // pane.
    fPage.fPaneClass.fBrowser = fPage.fBrowser.get();
    fPage.fEditor.fPageDepot->fPane = fPage.fPane.get();
    ASSERT_TRUE(Start());
    TovaExpectAsserts asserts;
    ASSERT_EQ(MakePage(), TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    struct Case {
        int32_t n;
        // The section flag the command should carry: 1 for the link in the system section, 0 for
        // the one in the user section.
        int32_t flag;
        const char* url;
    } const cases[] = {{0, 1, "http://site.example/dir/s.html"}, {1, 0, "http://site.example/dir/u.html"}};
    for (const Case& c : cases) {
        const tova_pix a = fPage.Element("a", c.n);
        // Listeners hang on a target found through the element's box, so the page must have been
        // made before this can give anything but nil.
        const tova_pix target =
            TPageEditor_ElementFocusTarget(&fPage.fEditor, THTMLPageMaker_ElementBox(&fMaker.fBase, a), nullptr);
        ASSERT_NE(target, tova_pix_nil);
        EXPECT_EQ(TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC),
                  tova_pix_nil) << "the anchor's own link is gone";
        // In place of the anchor's own link there is a callback, and it is the callback that posts
        // the command to the browser.
        const tova_pix link =
            TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK);
        ASSERT_NE(link, tova_pix_nil);
        TDepotListener listener = TPageDepot_ReadListener(depot, link);
        TPageDepotEvent event{};
        // The listener is run directly with an empty event, so no click or mouse position has to
        // be made up.
        TPageDepot_DispatchToListener(depot, target, link, &listener, tova_pix_nil, &event);
        const auto posted = HandedOn(fPage);
        // The queue is not emptied between the cases: one command after the first link, two after
        // the second. The newest is the last.
        ASSERT_EQ(posted.size(), size_t(c.n + 1));
        const TBrowserCmdDeferredLocation& d = posted.back().fDeferredLocation;
        EXPECT_EQ(posted.back().fValue, 0);
        EXPECT_EQ(d.fPane, fPage.fPane.get());
        EXPECT_EQ(d.fFlag, c.flag) << "the section flag";
        EXPECT_EQ(d.fOne, 1);
        // The command carries the anchor's element in a plain integer field, so the browser can
        // tell which element the link came from.
        EXPECT_EQ(d.fValue, intptr_t(a));
        const TURLStringText url(d.fURL);
        EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), c.url);
        EXPECT_EQ(d.fText2 != tova_vhandle_nil, c.n == 1) << "only the second names a target";
    }
    TPageMaker_Finalize(&fMaker.fBase, 0);
}

TEST_F(ViewerPageMakerTest, AFormsSubmissionIsHandedToTheBrowserWithItsData)
{
    ASSERT_TRUE(fPage.Parse("<html><head></head><body>"
                            // Hidden inputs: a text field's value lives in its control.
                            "<form action=f.cgi><input type=hidden name=q value=v></form>"
                            "<form action=p.cgi method=post target=w><input type=hidden name=a value=b></form>"
                            "</body></html>"));
    const tova_pix system = Section(&cTova_ViewerSystemInfo, "0");
    const tova_pix user = Section(&cTova_ViewerUserInfo, "1");
    Document({system, user});
    Items({0, 0});
    fPage.fPaneClass.fBrowser = fPage.fBrowser.get();
    fPage.fEditor.fPageDepot->fPane = fPage.fPane.get();
    ASSERT_TRUE(Start());
    TovaExpectAsserts asserts;
    ASSERT_EQ(MakePage(), TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    struct Case {
        int32_t n;
        const char* url;
        const char* body;  // nil: none
        int32_t flag;
    } const cases[] = {{0, "http://site.example/dir/f.cgi?q=v", nullptr, 1},
                       {1, "http://site.example/dir/p.cgi", "a=b", 0}};
    for (const Case& c : cases) {
        const tova_pix form = fPage.Element("form", c.n);
        const tova_pix target =
            TPageEditor_ElementFocusTarget(&fPage.fEditor, THTMLPageMaker_ElementBox(&fMaker.fBase, form), nullptr);
        ASSERT_NE(target, tova_pix_nil);
        const tova_pix submit =
            TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK);
        ASSERT_NE(submit, tova_pix_nil) << c.n;
        TDepotListener listener = TPageDepot_ReadListener(depot, submit);
        EXPECT_EQ(listener.fAccepted, 0x8000u);
        TPageDepotEvent event{};
        TPageDepot_DispatchToListener(depot, target, submit, &listener, tova_pix_nil, &event);
        const auto posted = HandedOn(fPage);
        ASSERT_EQ(posted.size(), size_t(c.n + 1));
        const TBrowserCmdDeferredLocation& d = posted.back().fDeferredLocation;
        // The same command code serves links and forms; its value tells them apart, 0 for a link
        // and 1 for a submission.
        EXPECT_EQ(posted.back().fValue, 1);
        EXPECT_EQ(d.fFlag, c.flag);
        EXPECT_EQ(d.fValue, intptr_t(form));
        const TURLStringText url(d.fURL);
        EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), c.url);
        if (c.body) {
            // The handle is checked before it is locked, and ASSERT leaves the test if there is
            // none. The lock is held just for the comparison.
            ASSERT_NE(d.fText, tova_vhandle_nil);
            EXPECT_STREQ(static_cast<const char*>(tova2::tova_std_vhandle_lock(d.fText)), c.body);
            tova2::tova_std_vhandle_unlock(d.fText);
            EXPECT_NE(d.fText2, tova_vhandle_nil) << "the target name";
        } else {
            EXPECT_EQ(d.fText, tova_vhandle_nil);
        }
    }
    TPageMaker_Finalize(&fMaker.fBase, 0);
}

TEST_F(ViewerPageMakerTest, AnImageComesFromItsItemOrIsAMissingImageTheHostIsAskedFor)
{
    ASSERT_TRUE(fPage.Parse("<html><head></head><body><p><img src=' a.gif '><img src=none.gif>"
                            "<img src=hidden.gif><img src=skip.gif></p><p><img src=own.gif></p></body></html>"));
    const tova_pix user = Section(&cTova_ViewerUserInfo, "0");
    const tova_pix system = Section(&cTova_ViewerSystemInfo, "1");
    Document({user, system});
    // Items is not used here because its items have no content. These need one each, as an image
    // is matched to its item by the content's URL.
    fViewer = TViewerContent{};
    const char* urls[] = {"http://site.example/dir/a.gif", "http://site.example/dir/hidden.gif",
                          "http://site.example/dir/skip.gif", "http://site.example/dir/own.gif"};
    // The flag 0x2 is given to two items on purpose: hidden.gif is used in the user section and
    // own.gif in the system section, and the cases below expect different results for them.
    const uint32_t flags[] = {0x4, 0x2, 0x8, 0x2};
    std::vector<TContent*> contents;
    for (int32_t i = 0; i < 4; ++i) {
        const TFixedString url = FixedString_NewCS(urls[i]);
        contents.push_back(TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_IMAGE_GIF, 0));
        // The string can go as soon as the content is made. The contents are kept in the vector,
        // as the test has to release them itself at the end.
        TFixedString_Delete(url);
        fViewer.fItems[fViewer.fCount++] = TViewerContentItem{contents.back(), TOVA_MIME_IMAGE_GIF, -1, flags[i]};
    }
    TViewerContent_Attach(fPage.fContent, &fViewer);
    fPage.fNetDoc.fContent = fPage.fContent;
    fPage.fPaneClass.fBrowser = fPage.fBrowser.get();
    ASSERT_TRUE(Start());
    TPageDepot* depot = fMaker.fBase.fDepot;
    ASSERT_NE(depot, nullptr);

    struct Case {
        int32_t n;
        int32_t section;
        TContent* content;  // the inclusion's, nil none
        uint32_t image_flags;
        bool asked;
    } const cases[] = {
        {0, TOVA_TOKEN_HTEL_ViewerUser, contents[0], TOVA_IMAGEINC_NOSELECT, false},
        {1, TOVA_TOKEN_HTEL_ViewerUser, nullptr, TOVA_IMAGEINC_ERROR, true},
        {2, TOVA_TOKEN_HTEL_ViewerUser, nullptr, TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE, true},
        {3, TOVA_TOKEN_HTEL_ViewerUser, nullptr, TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE, true},
        {4, TOVA_TOKEN_HTEL_ViewerSystem, contents[3], 0, false},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        // The images are entered without entering their section first, so the word that entering
        // would set is set by hand.
        fMaker.fSection[TOVA_VIEWERPM_LOAD] = c.section;
        const tova_pix img = fPage.Element("img", c.n);
        const int32_t pending = fMaker.fBase.fPendingLoads;
        ASSERT_EQ(TViewerPageMaker_LoadEnter(&fMaker.fBase, img, nullptr), 0) << c.n;
        // A missing image counts as a pending load just as a found one does.
        EXPECT_EQ(fMaker.fBase.fPendingLoads, pending + 1);
        const tova_pix inclusion = tova_pix(THTMLPageMaker_ElementWord(&fMaker.fBase, img, TOVA_PMAKER_WORD_OBJECT));
        ASSERT_NE(inclusion, tova_pix_nil) << c.n;
        TPageInclusion incl{};
        ASSERT_TRUE(TPageDepot_ReadInclusion(depot, inclusion, &incl));
        if (c.content) {  // a content of the inclusion's own over the item's load
            ASSERT_NE(incl.fContent, nullptr) << c.n;
            EXPECT_NE(incl.fContent, c.content) << c.n;
            EXPECT_EQ(incl.fContent->fSpec, c.content->fSpec) << c.n;
        } else {
            EXPECT_EQ(incl.fContent, nullptr) << c.n;
        }
        TPageImageInclusion image{};
        ASSERT_TRUE(TPageImageInclusion_Read(depot, inclusion, &image));
        // Just these three flags are compared, so other flags set on the inclusion do not matter
        // to the test.
        EXPECT_EQ(image.fFlag & (TOVA_IMAGEINC_NOSELECT | TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE),
                  c.image_flags) << c.n;
        TPageImageFields fields{};
        // The image's fields lie directly behind the common TPageInclusion part in the depot's
        // item. They are copied out under the lock, as the pointer may not be used after it.
        std::memcpy(&fields, static_cast<const char*>(TTree_LockItem(&depot->fTree, inclusion)) + sizeof(TPageInclusion),
                    sizeof fields);
        TTree_UnlockItem(&depot->fTree, inclusion);
        EXPECT_EQ(fields.fMode == 2, c.n == 0) << "an item of flag 0x4 makes an inclusion of mode 2";
        if (c.asked) ++asked;
        std::vector<TBrowserCommand> requests;
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(fPage.fBrowser.get(), i, &command); ++i)
            if (command.fCode == TOVA_BROWSER_CMD_VIEWER_REFERENCE) requests.push_back(command);
        // A running total, since the queue is not emptied: 0, 1, 2, 3 and again 3 over the five
        // images. The found images add nothing.
        ASSERT_EQ(requests.size(), asked) << c.n;
    }
    TBrowserCommand command;
    std::string first;
    // The first request is the one for none.gif. Its URL has to be the full address, resolved
    // against the page, and not the text of the src attribute.
    for (int32_t i = 0; TBrowser_CommandPeek(fPage.fBrowser.get(), i, &command); ++i)
        if (command.fCode == TOVA_BROWSER_CMD_VIEWER_REFERENCE && first.empty()) {
            const TURLStringText url(command.fViewerReference.fURL);
            first.assign(url.Text(), size_t(url.Length()));
        }
    EXPECT_EQ(first, "http://site.example/dir/none.gif");
    fMaker.fSection[TOVA_VIEWERPM_LOAD] = -1;
    // The inclusions are tidied before the test gives up its own contents below, because the loads
    // made for them rest on those contents.
    TPageDepot_TidyInclusions(depot, tova_false);
    EXPECT_EQ(fPage.fWindow->fDocumentProgressCount, 1) << "the items' images are not counted";
    for (TContent* content : contents)
        TContent_Release(content);
}

}  // namespace
}  // namespace tova2
