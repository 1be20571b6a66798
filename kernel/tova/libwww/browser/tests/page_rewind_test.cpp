// The page maker going back for the parser's re-read from an earlier item:
// the layout made after it is taken down and the page lays out again as a
// fresh make of what stays; a queued restyle the rewind covers is dropped
// and its flags are applied once; the flags of a change re-apply the page
// styles.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

class PageRewindTest : public PageMutationTest {
protected:
    TPageDepot* Depot() { return THTMLPageMaker_Depot(Maker(fRoot)); }
    void LoadMade(const char* html)
    {
        ASSERT_TRUE(LoadPageText(fRoot, html));
        Settle();
        Depot()->fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    }
    // What the parser does after it asked for the rewind: the items after the kept one go.
    void DeleteAfter(tova_pix kept)
    {
        TTree* tree = &Outline()->fTree;
        while (const tova_pix next = TTree_Next(tree, kept))
            ASSERT_EQ(TNetDoc_DetachNodes(Doc(), next, next), 0);
    }
};

const char* const kPage = "<html><body><div id=a>one</div><div id=b>two</div><p id=c>three</p></body></html>";

TEST_F(PageRewindTest, ARewindBehindTheLayoutTakesItDownAndTheRestLaysOutAsAFreshMake)
{
    LoadMade(kPage);
    const tova_pix a = ById("a");
    ASSERT_NE(a, tova_pix_nil);
    ASSERT_EQ(TPageMaker_RewindState(&Maker(fRoot)->fBase, TOVA_OUTLINE_DOCTREEREADY, a, tova_false), 0);
    EXPECT_FALSE(Maker(fRoot)->fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE);
    DeleteAfter(a);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump("<html><body><div id=a>one</div></body></html>"));
}

// Back to a place inside what the page does not lay out as its own (a
// select's options, an object's fallback, a frameset): the walks go on
// there as they were, and the rest lays out as a fresh make.
TEST_F(PageRewindTest, ARewindInsideContentNotLaidOutKeepsItSo)
{
    struct Row {
        const char* fName;
        const char* fPage;
        const char* fKept;
        const char* fAfter;
    } const rows[] = {
        {"select", "<html><body><form><select id=s><option id=k>one<option>two<option>three</select></form>"
                   "<p>after</p></body></html>",
         "k", "<html><body><form><select id=s><option id=k>one</select></form><p>after</p></body></html>"},
        {"inline before a block", "<html><body><span id=k>a</span><p>b</p><p>c</p></body></html>", "k",
         "<html><body><span id=k>a</span></body></html>"},
        {"object", "<html><body><object data=\"b.gif\" type=\"image/gif\" width=8 height=8><p id=k>fall</p>"
                   "<p>back</p></object><p>after</p></body></html>",
         "k", "<html><body><object data=\"b.gif\" type=\"image/gif\" width=8 height=8><p id=k>fall</p>"
              "</object><p>after</p></body></html>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        LoadMade(row.fPage);
        const tova_pix kept = ById(row.fKept);
        ASSERT_NE(kept, tova_pix_nil);
        ASSERT_EQ(TPageMaker_RewindState(&Maker(fRoot)->fBase, TOVA_OUTLINE_DOCTREEREADY, kept, tova_false), 0);
        DeleteAfter(kept);
        Settle();
        EXPECT_EQ(Dump(fRoot), FreshDump(row.fAfter));
    }
}

TEST_F(PageRewindTest, ARewindPastWhereTheWalksWereChangesNothing)
{
    LoadMade(kPage);
    const std::string before = Dump(fRoot);
    const tova_pix c = ById("c");
    const THTMLPageMakerState state = Maker(fRoot)->fPrimaryState;
    // Nothing follows the last item: nothing was made after it.
    ASSERT_EQ(TPageMaker_RewindState(&Maker(fRoot)->fBase, TOVA_OUTLINE_DOCTREEREADY, c, tova_false), 0);
    EXPECT_EQ(Maker(fRoot)->fPrimaryState.fStateFlag, state.fStateFlag);
    EXPECT_EQ(Dump(fRoot), before);
}

TEST_F(PageRewindTest, AQueuedRestyleTheRewindCoversIsDroppedAndItsFlagsApplied)
{
    LoadMade(kPage);
    THTMLPageMaker* maker = Maker(fRoot);
    // The body ends after the rewind's place: its queued re-make is needless.
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, TPageOutline_BodyElement(Outline()), 2), 0);
    ASSERT_FALSE(THTMLMutateManager_IsEmpty(&maker->fMutations));
    tova_pix item = ById("b");
    int32_t side = TOVA_DOWN;
    uint32_t flags = 0;
    EXPECT_TRUE(THTMLPageMaker_ZapStyleMutations(maker, &item, &side, &flags));
    EXPECT_TRUE(THTMLMutateManager_IsEmpty(&maker->fMutations));
    EXPECT_EQ(flags, uint32_t(TOVA_HTMLMUTATE_FLAG_PAGESTYLES));
    // It began before the place: the rewind goes back to its start.
    EXPECT_EQ(item, TPageOutline_BodyElement(Outline()));
    EXPECT_EQ(side, TOVA_DOWN);
    // An item for an element that ended before the place stays queued.
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("a"), 2), 0);
    item = ById("c");
    flags = 0;
    EXPECT_FALSE(THTMLPageMaker_ZapStyleMutations(maker, &item, &side, &flags));
    EXPECT_FALSE(THTMLMutateManager_IsEmpty(&maker->fMutations));
    EXPECT_EQ(flags, 0u);
}

TEST_F(PageRewindTest, TheRewindAppliesTheFlagsOfTheRestylesItDrops)
{
    LoadMade(kPage);
    THTMLPageMaker* maker = Maker(fRoot);
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, TPageOutline_BodyElement(Outline()), 2), 0);
    ASSERT_EQ(TPageMaker_RewindState(&maker->fBase, TOVA_OUTLINE_DOCTREEREADY, ById("a"), tova_false), 0);
    EXPECT_TRUE(THTMLMutateManager_IsEmpty(&maker->fMutations));
    EXPECT_TRUE(Depot()->fStyleFlag & TOVA_DEPOT_STYLE_SHEETS_CHANGED);
}

// A restyle whose boxes are coming down over slices when the parser goes
// back before it: what is down stays down, the walks make it again.
TEST_F(PageRewindTest, ARewindStopsTheUnformatOfTheRestyleItDrops)
{
    LoadMade("<html><body><div id=a>one</div><div id=b><p>two</p><p>three</p></div></body></html>");
    THTMLPageMaker* maker = Maker(fRoot);
    int32_t slice = 0;
    int32_t* const kept_slice = maker->fTimeSlice;
    maker->fTimeSlice = &slice;
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("b"), 0), 0);
    (void)TPageMaker_Progress(&maker->fBase);
    ASSERT_NE(maker->fPrimaryState.fUnformatStartPix, tova_pix_nil) << "one slice took one element down";
    maker->fTimeSlice = kept_slice;
    TovaClearDebugText();
    ASSERT_EQ(TPageMaker_RewindState(&maker->fBase, TOVA_OUTLINE_DOCTREEREADY, ById("a"), tova_false), 0);
    EXPECT_NE(TovaDebugText().find("AbortUnformat"), std::string::npos);
    EXPECT_TRUE(THTMLMutateManager_IsEmpty(&maker->fMutations));
    EXPECT_EQ(maker->fPrimaryState.fUnformatStartPix, tova_pix_nil);
    EXPECT_FALSE(Editor()->fEditorFlag & TOVA_EDITOR_FORMAT_BLOCKED);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump("<html><body><div id=a>one</div><div id=b><p>two</p><p>three</p></div></body></html>"));
}

TEST_F(PageRewindTest, AWorkedOffRestyleReappliesThePageStylesItsFlagsAskFor)
{
    LoadMade(kPage);
    THTMLPageMaker* maker = Maker(fRoot);
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("a"), 0), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(maker), 0);
    EXPECT_FALSE(Depot()->fStyleFlag & TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("a"), 2), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(maker), 0);
    EXPECT_TRUE(Depot()->fStyleFlag & TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump(kPage));
}

// Asked to apply the page styles again, a restyle turns them off until the
// queue reaches it, one rule above them giving every element a white
// outline: what is made meanwhile has it, what is made after it has not.
TEST_F(PageRewindTest, ARestyleForThePageStylesPutsTheOutlineRuleUntilItIsWorkedOff)
{
    const char* const page = "<html><body><div id=a>one</div><div id=b>two</div></body></html>";
    THTMLPageMaker* maker = nullptr;
    // The outline colour the element was made with, -1 without one.
    auto outline = [&](const char* id) {
        TPageEditor* editor = Editor();
        const tova_pix layout = THTMLPageMaker_LayoutItemOf(maker, ById(id));
        if (layout == tova_pix_nil)
            return int64_t(-2);
        const TElementStyleRef style = TPageEditor_Read(editor, layout, &TEditorElement::fDeclaredStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
        int32_t value = 0;
        uint32_t color = 0;
        const bool set = TStyleReader_GetEnum(&reader, TOVA_STYLE_NAME_OUTLINE_COLOR, &value, &color) &&
                         value == TOVA_STYLE_ENUM_ANON;
        TStyleReader_Close(&reader);
        return set ? int64_t(color) : int64_t(-1);
    };
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "asked of a queued restyle" : "asked of a new restyle");
        LoadMade(page);
        maker = Maker(fRoot);
        ASSERT_NE(outline("b"), 0xFFFFFF);
        ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("b"), 0), 0);
        if (merged) {
            ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("a"), 0), 0);
        }
        EXPECT_FALSE(Depot()->fFlag & TOVA_DEPOT_PAGE_STYLES_OFF);
        ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("a"), 2), 0);
        EXPECT_TRUE(Depot()->fFlag & TOVA_DEPOT_PAGE_STYLES_OFF);
        // The page styles come back with the restyle of a, after b is made.
        for (int i = 0; i < 50 && (!THTMLMutateManager_IsEmpty(&maker->fMutations) ||
                                   maker->fCurrentState != &maker->fPrimaryState);
             ++i)
            (void)TPageMaker_Progress(&maker->fBase);
        ASSERT_TRUE(THTMLMutateManager_IsEmpty(&maker->fMutations));
        EXPECT_FALSE(Depot()->fFlag & TOVA_DEPOT_PAGE_STYLES_OFF);
        EXPECT_EQ(outline("b"), 0xFFFFFF);
        EXPECT_NE(outline("a"), 0xFFFFFF);
        Settle();
        EXPECT_EQ(Dump(fRoot), FreshDump(page));
    }
}

// Before the document tree is ready there is nothing to queue for: the
// page styles are applied again at once.
TEST_F(PageRewindTest, ARestyleBeforeTheTreeIsReadyAppliesItsFlagsAtOnce)
{
    LoadMade(kPage);
    THTMLPageMaker* maker = Maker(fRoot);
    Outline()->fFlag &= ~uint32_t(TOVA_OUTLINE_DOCTREEREADY);
    EXPECT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("a"), 2), 0);
    Outline()->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    EXPECT_TRUE(THTMLMutateManager_IsEmpty(&maker->fMutations));
    EXPECT_TRUE(Depot()->fStyleFlag & TOVA_DEPOT_STYLE_SHEETS_CHANGED);
}

TEST_F(PageRewindTest, WalksBegunOnATreeNotReadyGoBackToTheDocumentsStart)
{
    LoadMade(kPage);
    THTMLPageMaker* maker = Maker(fRoot);
    ASSERT_EQ(TPageMaker_RewindState(&maker->fBase, 0, ById("c"), tova_true), 0);
    EXPECT_FALSE(maker->fPrimaryState.fStateFlag & TOVA_HTMLSTATE_BEGUN);
    EXPECT_EQ(maker->fPrimaryState.fPhase, TOVA_HTMLPHASE_BEGIN);
    tova_pix at = tova_pix(1);
    TTreeTraverse_LastVisited(&maker->fPrimaryState.fScanWalk, &at, nullptr);
    EXPECT_EQ(at, tova_pix_nil);
    Settle();
    EXPECT_EQ(Dump(fRoot), FreshDump(kPage));
}

// Turning image display off takes every use of the page's images away; a
// sweep for other settings takes only the uses of images that wait to be
// opened.
TEST_F(PageRewindTest, ASweepDropsTheUsesOfImagesWhoseDisplayChangedOrThatWaitToOpen)
{
    LoadMade("<html><body><p><img id=i src=\"x.gif\" width=8 height=8><img id=j src=\"y.gif\" width=8 height=8>"
             "</p></body></html>");
    THTMLPageMaker* maker = Maker(fRoot);
    const uintptr_t i = uintptr_t(ById("i")), j = uintptr_t(ById("j"));
    const tova_pix shown_i = TPageDepot_ElementPageImage(Depot(), i, 0);
    const tova_pix shown_j = TPageDepot_ElementPageImage(Depot(), j, 0);
    ASSERT_NE(shown_i, tova_pix_nil);
    ASSERT_NE(shown_j, tova_pix_nil);
    ASSERT_NE(TPageDepot_ImageLoadState(Depot(), TTree_Parent(&Depot()->fTree, shown_i)), TOVA_IMAGEINC_NEEDOPEN);
    TPageDepot_SetImageLoadState(Depot(), TTree_Parent(&Depot()->fTree, shown_j), TOVA_IMAGEINC_NEEDOPEN);
    THTMLPageMaker_SweepDepotObjects(maker, 0x2);
    EXPECT_EQ(TPageDepot_ElementPageImage(Depot(), i, 0), shown_i);
    EXPECT_EQ(TPageDepot_ElementPageImage(Depot(), j, 0), tova_pix_nil);
    THTMLPageMaker_SweepDepotObjects(maker, 0x1);
    EXPECT_EQ(TPageDepot_ElementPageImage(Depot(), i, 0), tova_pix_nil);
}

// A change that asks for its objects to be checked takes the window's
// settings over: images turned off in the window lose their uses.
TEST_F(PageRewindTest, AChangeThatChecksObjectsFollowsTheWindowsImageSetting)
{
    LoadMade("<html><body><p><img id=i src=\"x.gif\" width=8 height=8></p></body></html>");
    THTMLPageMaker* maker = Maker(fRoot);
    const uintptr_t i = uintptr_t(ById("i"));
    ASSERT_NE(TPageDepot_ElementPageImage(Depot(), i, 0), tova_pix_nil);
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("i"), 0), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(maker), 0);
    EXPECT_NE(TPageDepot_ElementPageImage(Depot(), i, 0), tova_pix_nil);
    fWindow->fSettings.fStyleFlags |= 0x1;
    ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("i"), 1), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(maker), 0);
    EXPECT_EQ(TPageDepot_ElementPageImage(Depot(), i, 0), tova_pix_nil);
    EXPECT_TRUE(fRoot->fSettings.fStyleFlags & 0x1);
}

// A sweep for changed plug-in settings takes the page's embed records away
// from their elements (an object shown as an image keeps its picture); one
// for images leaves them.
TEST_F(PageRewindTest, ASweepForChangedPluginsDropsTheEmbedRecords)
{
    LoadMade("<html><body><p><embed id=e src=\"a.bin\" width=8 height=8><applet id=a code=x width=8 height=8>"
             "</applet><object id=o data=\"b.gif\" type=\"image/gif\" width=8 height=8></object></p></body></html>");
    THTMLPageMaker* maker = Maker(fRoot);
    const tova_pix embed = ById("e"), applet = ById("a"), object = ById("o");
    ASSERT_EQ(THTMLPageMaker_ElementWord(maker, object, TOVA_HTML_WORD(uObjectElement.fShownAs)),
              uintptr_t(TOVA_HTMLOBJECT_IMAGE));
    const uintptr_t picture = THTMLPageMaker_ElementWord(maker, object, TOVA_HTML_WORD(uObjectElement.fPageEmbed));
    ASSERT_NE(picture, 0u);
    ASSERT_NE(THTMLPageMaker_ElementWord(maker, embed, TOVA_HTML_WORD(uEmbedElement.fPageEmbed)), 0u);
    ASSERT_NE(THTMLPageMaker_ElementWord(maker, applet, TOVA_HTML_WORD(uAppletElement.fPageEmbed)), 0u);
    TTree* tree = &Depot()->fTree;
    ASSERT_NE(TTree_FirstChild(tree, Depot()->fEmbedRoot), tova_pix_nil);
    THTMLPageMaker_SweepDepotObjects(maker, 0x1);
    EXPECT_NE(THTMLPageMaker_ElementWord(maker, embed, TOVA_HTML_WORD(uEmbedElement.fPageEmbed)), 0u);
    THTMLPageMaker_SweepDepotObjects(maker, 0x2);
    EXPECT_EQ(THTMLPageMaker_ElementWord(maker, embed, TOVA_HTML_WORD(uEmbedElement.fPageEmbed)), 0u);
    EXPECT_EQ(THTMLPageMaker_ElementWord(maker, applet, TOVA_HTML_WORD(uAppletElement.fPageEmbed)), 0u);
    EXPECT_EQ(TTree_FirstChild(tree, Depot()->fEmbedRoot), tova_pix_nil);
    EXPECT_EQ(THTMLPageMaker_ElementWord(maker, object, TOVA_HTML_WORD(uObjectElement.fPageEmbed)), picture);
}

// A charset declared past the sniffer's window makes the parser start the
// page again from its first byte in that charset: the page shown is the page
// read in it, as if the charset had been known from the start.
TEST_F(PageRewindTest, APageReadAgainInTheCharsetItDeclaresIsLaidOutOnce)
{
    const std::string padding = "<!--" + std::string(6000, '-') + "-->";
    const std::string body = "<p>one</p><p>two <b>three</b></p></body></html>";
    LoadMade(("<html><head>" + padding +
              "<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\"><title>t</title></head><body>" +
              body).c_str());
    EXPECT_EQ(TNetDoc_Parser(Doc())->fCharSetState.fCharSet, TOVA_CHARSET_ISO_8859_1) << "the page was read again";
    EXPECT_EQ(Dump(fRoot), FreshDump("<html><head><title>t</title></head><body>" + body));
}

}  // namespace
