// Formatting contexts and the pane page layout: a parsed page formatted whole and in time slices,
// restarts by dirty marks at their restart points, positioned boxes in their containing blocks, the
// canvas, scroll bars, scrolling and resizing.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"

namespace {

const char kPage[] =
    "<html><body>"
    "<p>The quick brown fox jumps over the lazy dog and runs far away</p>"
    "<div>left<aside>floating words here</aside>and text that flows beside the float and below it</div>"
    "<ul><li>one item<li>two items here</ul>"
    "<p>a last paragraph</p>"
    "</body></html>";

class EditorFormatTest : public EditorDocumentTest {
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        fLayout.fFlags |= TOVA_LAYOUT_STARTED;
        TPageLayout_SetHostSize(&fLayout, 240, 160);
    }
    // Every block's, paragraph's and line's box, in tree order.
    std::string Geometry()
    {
        std::string out;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
            if (id == TOVA_EDITOR_TYPEID_BLOCK) {
                const TEditorBlock b = Get<TEditorBlock>(pix);
                out += "B" + std::to_string(b.fX) + "," + std::to_string(b.fY) + "," + std::to_string(b.fWidth) + "," +
                       std::to_string(b.fHeight) + " ";
            } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
                const TEditorParagraph p = Get<TEditorParagraph>(pix);
                out += "P" + std::to_string(p.fY) + "," + std::to_string(p.fHeight) + "[";
                for (tova_pix l = TTree_FirstChild(&fEditor.fTree, p.fLineRoot); l; l = TTree_Next(&fEditor.fTree, l)) {
                    const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
                    out += std::to_string(r.fX) + ":" + std::to_string(r.fY) + ":" + std::to_string(r.fWidth) + " ";
                }
                out += "] ";
            }
            return 0;
        });
        return out;
    }
    tova_pix RootContext() { return fEditor.fContextRoot; }
    // The first block of a block type.
    tova_pix FirstBlock(int32_t type)
    {
        return TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK && Get<TEditorBlock>(pix).fBlockType == type
                       ? 1
                       : 0;
        });
    }
    // The last float base of a kind in tree order.
    tova_pix LastFloatBase(uint32_t kind)
    {
        tova_pix found = tova_pix_nil;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_FLOATBASE &&
                (Get<TEditorFloatBase>(pix).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == kind)
                found = pix;
            return 0;
        });
        return found;
    }
    // The n-th item of a type in tree order, nil when there are fewer.
    tova_pix Nth(int32_t type, int n)
    {
        tova_pix found = tova_pix_nil;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == type && n-- == 0) {
                found = pix;
                return 1;
            }
            return 0;
        });
        return found;
    }
    // Gives an element a computed style of enums and pixel lengths.
    void Restyle(tova_pix element, std::initializer_list<std::pair<int32_t, int32_t>> enums,
                 std::initializer_list<std::pair<int32_t, int32_t>> lengths)
    {
        TElementStyleRef ref = 0;
        const TElementStyleRef no_parent = 0;
        TStyleWriter w;
        ASSERT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &ref, &no_parent, TOVA_STYLE_ORIGIN_AUTHOR));
        for (const auto& v : enums) TStyleWriter_SetEnum(&w, v.first, 0, v.second);
        for (const auto& l : lengths) TStyleWriter_SetInteger(&w, l.first, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, l.second);
        ASSERT_TRUE(TStyleWriter_End(&w));
        fStyles.push_back(ref);
        Change<TEditorElement>(element, [&](TEditorElement* e) {
            TElementStyleRef_Assign(&e->fComputedStyle, &ref, &fDepot.fElementStyle);
        });
    }
    // A width for a float's block: the formatter takes it from the style whenever it enters the block.
    void StyleWidth(tova_pix block, int32_t width)
    {
        Restyle(Get<TEditorBlock>(block).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
                {{TOVA_STYLE_NAME_WIDTH, width}});
    }
    std::pair<int32_t, int32_t> PagePosition(tova_pix pix)
    {
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(&fEditor, pix, &x, &y);
        return {x, y};
    }
    // Lays the page out and gives the place of its positioned box (a nav
    // without offsets) in the paragraph that holds its mark.
    std::pair<int32_t, int32_t> StaticPlace(const char* html)
    {
        Lay(html);
        Finish();
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));
        const tova_pix nav = FirstBlock(0x18);
        if (!nav) return {-1, -1};
        const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
        const tova_pix paragraph = TTree_Parent(&fEditor.fTree, Get<TEditorFloatBase>(base).fMark);
        EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
        EXPECT_EQ(Get<TEditorFloatBase>(base).fCoordRelativeToX, paragraph);
        EXPECT_EQ(Get<TEditorFloatBase>(base).fCoordRelativeToY, paragraph);
        const auto at = PagePosition(paragraph), place = PagePosition(nav);
        return {place.first - at.first, place.second - at.second};
    }
    // Lays out the page, the block of its last float given the lengths, and
    // formats it whole; the float's base, nil when the page has no float.
    tova_pix LayFloat(const std::string& html, std::initializer_list<std::pair<int32_t, int32_t>> lengths)
    {
        Lay(html);
        const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
        if (!base) return base;
        Restyle(Get<TEditorBlock>(TTree_FirstChild(&fEditor.fTree, base)).fElement,
                {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}, lengths);
        Finish();
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));
        return base;
    }
    // The lines of the paragraph a float's mark stands in.
    std::vector<TEditorLineRecord> LinesAround(tova_pix base)
    {
        std::vector<TEditorLineRecord> lines;
        const tova_pix paragraph = Get<TEditorFloatBase>(base).fCoordRelativeTo;
        EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
        if (TPageEditor_ItemTypeID(&fEditor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH) return lines;
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot); l;
             l = TTree_Next(&fEditor.fTree, l))
            lines.push_back(Get<TEditorLine>(l).fLine);
        return lines;
    }
    // Lays out a paragraph of `before`, the mark of a float `width` pixels
    // wide and more words: the float stands at the left edge of line `line`,
    // which stands beside it, the lines above run the whole width.
    void ExpectFloatAtLine(const char* before, int32_t line, int32_t first_width, int32_t width = 40)
    {
        const tova_pix base = LayFloat(std::string("<html><body><div>") + before +
                                           "<aside>f</aside>iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr</div></body></html>",
                                       {{TOVA_STYLE_NAME_WIDTH, width}});
        ASSERT_NE(base, tova_pix_nil);
        const std::vector<TEditorLineRecord> lines = LinesAround(base);
        ASSERT_GE(lines.size(), 3u) << Geometry();
        EXPECT_EQ(lines[0].fWidth, first_width) << Geometry();
        EXPECT_EQ(Get<TEditorFloatBase>(base).fY, lines[size_t(line)].fY) << Geometry();
        EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0) << "at the left edge of its line";
        EXPECT_EQ(lines[size_t(line)].fX, width) << "the line stands beside the float";
        if (line > 0) {
            EXPECT_EQ(lines[0].fX, 0) << "the lines above it run the whole width";
        }
        EXPECT_TRUE(Get<TEditorFloatMark>(Get<TEditorFloatBase>(base).fMark).fWord & TOVA_EDITOR_FLOATMARK_ADDED);
    }
    TPageEditorFormatCtx StateOf(tova_pix context) { return Get<TEditorContext>(context).fFormatCtx; }
    // Slices with the class's time until idle; the number of slices.
    int Slices(int limit = 10000)
    {
        int n = 0;
        while (n < limit && TPageEditor_FormatSlice(&fEditor) == 0) ++n;
        return n + 1;
    }
    void Finish() { fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED; }
    // An empty page again, for the next row of a table of pages.
    void StartAgain()
    {
        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
};

TEST_F(EditorFormatTest, SlicesOfNoTimeGiveTheGeometryOfOneWholeFormat)
{
    Lay(kPage);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const std::string whole = Geometry();
    EXPECT_NE(whole.find("P"), std::string::npos);
    EXPECT_GT(fLayout.fCanvasHeight, 40);

    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;  // every slice still handles one item
    EXPECT_GT(Slices(), 20);
    EXPECT_EQ(Geometry(), whole);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

// The end of the page while a walk stands between two slices does not count
// as formatted: the view would be finished before the rest of the page is
// laid out, and never drawn again (a deeply nested page lost its end).
TEST_F(EditorFormatTest, APageEndedBetweenSlicesIsFormattedOnlyOnceTheWalkHasCaughtUp)
{
    Lay(kPage);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    ASSERT_EQ(fEditor.fDirtyContexts, 0);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;  // every slice handles one item
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    TPageEditor_FinishPage(&fEditor);
    EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_GT(Slices(), 1);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

TEST_F(EditorFormatTest, DirtyContextsCountDownOnlyWhenAllTheirContentIsFormatted)
{
    Lay(kPage);
    Finish();
    EXPECT_GT(fEditor.fDirtyContexts, 0);
    fClass.fEditorMaxStayTimeFG = 0;
    int slices = 0;
    while (TPageEditor_FormatSlice(&fEditor) == 0) {
        ++slices;
        // The page counts as formatted only once nothing appended waits and the walk has ended.
        if (fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE) {
            EXPECT_EQ(fEditor.fDirtyContexts, 0);
            EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
        }
        ASSERT_LT(slices, 10000);
    }
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
}

TEST_F(EditorFormatTest, AMarkAheadOfTheWalkLeavesItAloneAndOneBehindRewindsIt)
{
    Lay(kPage);
    Finish();
    fClass.fEditorMaxStayTimeFG = 0;
    // Marks wait while a float sizes itself in slices: the walk goes on past it first.
    for (int i = 0; i < 12 || (fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS); ++i)
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    const tova_pix walked = StateOf(RootContext()).fWalk.fPix;
    ASSERT_NE(walked, tova_pix_nil);

    // The last paragraph lies ahead of the walk.
    tova_pix last_paragraph = tova_pix_nil;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH) last_paragraph = pix;
        return 0;
    });
    TPageEditor_MarkDirty(&fEditor, last_paragraph, 0);
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_DIRTY);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    // It went on from where it stood, and the mark is taken.
    const tova_pix root_block = Get<TEditorElement>(fEditor.fElementRoot).fBox;
    const tova_pix after = StateOf(RootContext()).fWalk.fPix;
    EXPECT_NE(after, root_block);
    EXPECT_NE(after, Get<TEditorContext>(RootContext()).fFloatBase);
    EXPECT_FALSE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_DIRTY);

    // The first paragraph lies behind it: the walk starts again there, not at the float base.
    const tova_pix first_paragraph = TPageEditor_WalkDown(&fEditor, root_block, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    while (fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_NE(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    TPageEditor_MarkDirty(&fEditor, first_paragraph, 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    // Its wrapping took the slice: the walk stands in it, to go on there.
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, first_paragraph);
    EXPECT_EQ(StateOf(RootContext()).fNextPixInParagraph, first_paragraph);
    EXPECT_EQ(Slices() > 1, true);
}

TEST_F(EditorFormatTest, AnInvalidatedContextStartsAgainAtItsFloatBase)
{
    Lay(kPage);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    fClass.fEditorMaxStayTimeFG = 0;
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    // The float base was entered: the walk stands at its principal block.
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, Get<TEditorElement>(fEditor.fElementRoot).fBox);
    EXPECT_FALSE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
}

// A walk that stood halfway and appended content still waiting: after the
// reset the state holds no item, the waiting count is given back, and the
// next slice starts again at the float base and formats the page whole.
TEST_F(EditorFormatTest, AResetContextForgetsItsWalkAndFormatsAgainFromItsFloatBase)
{
    Lay(kPage);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const std::string whole = Geometry();
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;
    for (int i = 0; i < 8; ++i) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_NE(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    TPageEditor_MarkAppendDirty(&fEditor, Get<TEditorElement>(fEditor.fElementRoot).fBox);
    ASSERT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_APPENDED);
    const int32_t waiting = fEditor.fDirtyContexts;

    TPageEditor_ResetFormatContexts(&fEditor, RootContext());
    const TPageEditorFormatCtx reset = StateOf(RootContext());
    EXPECT_EQ(reset.fWalk.fPix, tova_pix_nil);
    EXPECT_EQ(reset.fNextPixInParagraph, tova_pix_nil);
    EXPECT_EQ(reset.fFlag, uint32_t(TOVA_EDITOR_FORMATCTX_NEEDFORMAT));
    EXPECT_EQ(fEditor.fDirtyContexts, waiting - 1);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, Get<TEditorElement>(fEditor.fElementRoot).fBox);
    fClass.fEditorMaxStayTimeFG = -1;
    Slices();
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
}

TEST_F(EditorFormatTest, AFixedBoxNeverWidensTheCanvas)
{
    Lay("<html><body><p>short</p><header>fixed</header></body></html>");
    Finish();
    // The fixed box is far wider than the view.
    tova_pix fixed_block = tova_pix_nil;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
            Get<TEditorBlock>(pix).fBlockType == 0x18 && !fixed_block)
            fixed_block = pix;
        return 0;
    });
    ASSERT_NE(fixed_block, tova_pix_nil);
    Restyle(Get<TEditorBlock>(fixed_block).fElement,
            {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_FIXED}},
            {{TOVA_STYLE_NAME_WIDTH, 1000}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Get<TEditorBlock>(fixed_block).fWidth, 1000);
    EXPECT_LE(fLayout.fCanvasWidth, fLayout.fViewWidth);
    EXPECT_EQ(fLayout.fFixedPosLayers, 1);
}

TEST_F(EditorFormatTest, AWidthPassOfNoTimeStillHandlesOneItemPerCall)
{
    Lay("<html><body><div><aside>one two three</aside>text</div></body></html>");
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    TTreeTraverse walk{tova_pix_nil, 0, 0};
    int32_t calls = 0;
    while (TPageEditor_SizeSubtree(&fEditor, &walk, base, 0) == 0) {
        EXPECT_NE(walk.fPix, tova_pix_nil);  // it stands where the next call goes on
        ASSERT_LT(++calls, 100);
    }
    // Enter and leave the float base, its block and its paragraph: one step each.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(walk.fPix, tova_pix_nil);
    int32_t minimum = 0, maximum = 0;
    ASSERT_TRUE(TPageEditor_FloatWidths(&fEditor, base, &minimum, &maximum));
    EXPECT_EQ(minimum, 40);   // "three"
    EXPECT_EQ(maximum, 104);  // the whole text
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & 0x80);

    // Laid out in three lines, the content measures the same again.
    StyleWidth(TTree_FirstChild(&fEditor.fTree, base), 40);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    ASSERT_EQ(Get<TEditorParagraph>(Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0)).fHeight, 30);
    walk = {tova_pix_nil, 0, 0};
    EXPECT_EQ(TPageEditor_SizeSubtree(&fEditor, &walk, base, -1), 1);
    ASSERT_TRUE(TPageEditor_FloatWidths(&fEditor, base, &minimum, &maximum));
    EXPECT_EQ(minimum, 40);
    EXPECT_EQ(maximum, 104);
}

TEST_F(EditorFormatTest, APageWithoutContextsIsIdleOnceItIsFinished)
{
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    Finish();
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
}

// What a slice answers before it formats anything, and what it leaves
// unformatted: formatting blocked, a suspended window, a window without
// progressive display while the page still arrives, a pane that shows nothing.
TEST_F(EditorFormatTest, ASliceFormatsNothingWhileItsWindowOrPaneHoldsFormattingBack)
{
    Lay(kPage);
    TBrowserWindow window{};
    fPane.fWindow = &window;
    const int32_t waiting = fEditor.fDirtyContexts;
    ASSERT_GT(waiting, 0);
    struct Row {
        const char* fName;
        uint32_t fEditorFlag, fWindowFlags;
        bool fWithoutContent;
        int32_t fAnswer;
    } const rows[] = {
        {"formatting blocked", TOVA_EDITOR_FORMAT_BLOCKED, 0, false, 0},
        {"suspended window", 0, kBrowserWindow_Suspended, false, 1},
        {"no progressive display", 0, kBrowserWindow_NoProgressiveDisplay, false, 0},
        {"pane without content", 0, 0, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fEditor.fEditorFlag |= row.fEditorFlag;
        window.fWindowFlags = row.fWindowFlags;
        fPane.fHasContent = row.fWithoutContent ? 0 : 1;
        EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), row.fAnswer);
        EXPECT_EQ(fEditor.fDirtyContexts, waiting);
        EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
        fEditor.fEditorFlag &= ~row.fEditorFlag;
    }
    // Without progressive display the finished page is formatted whole in
    // one slice, whatever the time slice.
    window.fWindowFlags = kBrowserWindow_NoProgressiveDisplay;
    fPane.fHasContent = 1;
    fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 0;
    Finish();
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    const std::string sliced = Geometry();
    fPane.fWindow = nullptr;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Geometry(), sliced);
}

// A slice that runs out of memory ends every walk, counts the page as
// formatted as far as it got, and formats it again only once it is marked.
TEST_F(EditorFormatTest, ASliceThatRunsOutOfMemoryLeavesThePageAsFarAsItGotUntilItIsMarkedAgain)
{
    // The second page fails while its table is sized in slices.
    for (const char* page : {kPage, "<html><body><table><tr><td>one cell</td><td>two</td></tr></table></body></html>"}) {
    SCOPED_TRACE(page);
    fPage.Clear();
    TPageEditor_Finalize(&fEditor);
    ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    Lay(page);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const std::string whole = Geometry();
    bool failed_once = false;
    for (int n = 1; n < 400 && !failed_once; ++n) {
        SCOPED_TRACE(n);
        TPageEditor_InvalidateContextTree(&fEditor, RootContext());
        fEditor.fEditorFlag &= ~uint32_t(TOVA_EDITOR_FORMATAPPENDEDDONE);
        TovaFailAllocationAt(n);
        const int32_t answer = TPageEditor_FormatSlice(&fEditor);
        failed_once = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (!failed_once) {
            Slices();
            continue;
        }
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
        EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
        EXPECT_EQ(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
        EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS);
        EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);  // nothing marked: idle
        TPageEditor_InvalidateContextTree(&fEditor, RootContext());
        Slices();
        EXPECT_EQ(Geometry(), whole);
    }
    EXPECT_TRUE(failed_once);
    }
}

// What follows the slices that formatted a page: the scroll bars it needs,
// the position the view was to take, the view kept inside the canvas; a
// suspended window leaves all of it for later.
TEST_F(EditorFormatTest, SlicesThatFormatAPageUpdateItsBarsAndTakeThePendingPosition)
{
    std::string tall = "<html><body>";
    for (int i = 0; i < 30; ++i) tall += "<p>a paragraph of the tall page</p>";
    tall += "</body></html>";
    Lay(tall);
    Finish();
    TPageLayout_SetPendingScroll(&fLayout, 0, -1, 50, -1);
    Slices();
    EXPECT_GT(fLayout.fCanvasHeight, fLayout.fViewHeight);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_EQ(fLayout.fScrollY, 50);

    // An idle slice brings a view past the end back and shows the bars again.
    fLayout.fScrollY = 100000;
    fLayout.fFlags &= ~uint32_t(TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    EXPECT_EQ(fLayout.fScrollY, fLayout.fCanvasHeight - fLayout.fViewHeight);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);

    // Bars shown that the page no longer needs are hidden by an idle slice.
    const int32_t canvas = fLayout.fCanvasHeight;
    fLayout.fCanvasHeight = fLayout.fViewHeight;
    fLayout.fScrollY = 0;
    ASSERT_TRUE(TPageLayout_ScrollbarsStale(&fLayout));
    fEditor.fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE;
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    fLayout.fCanvasHeight = canvas;

    TBrowserWindow window{};
    window.fWindowFlags = kBrowserWindow_Suspended;
    fPane.fWindow = &window;
    fLayout.fFlags &= ~uint32_t(TOVA_LAYOUT_VBAR_SHOWN);
    TPageLayout_SetPendingScroll(&fLayout, 0, -1, 20, -1);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_NE(fLayout.fScrollY, 20);
    fPane.fWindow = nullptr;
}

// A position the view is to take waits while the canvas is too short to
// show it and the page still formats; it is taken once the canvas shows it.
TEST_F(EditorFormatTest, APendingPositionWaitsForTheCanvasThatShowsIt)
{
    std::string tall = "<html><body>";
    for (int i = 0; i < 40; ++i) tall += "<p>a paragraph of the tall page</p>";
    tall += "</body></html>";
    Lay(tall);
    Finish();
    fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 0;  // one item a slice: the canvas grows slowly
    TPageLayout_SetPendingScroll(&fLayout, 0, -1, 200, -1);
    bool waited = false;
    for (int n = 0; n < 100000 && TPageEditor_FormatSlice(&fEditor) == 0; ++n) {
        if (fLayout.fCanvasHeight > 0 && fLayout.fCanvasHeight - fLayout.fViewHeight < 200) {
            EXPECT_EQ(fLayout.fScrollY, 0);
            EXPECT_TRUE(fLayout.fPendingSet & 0x1);
            waited = true;
        }
    }
    EXPECT_TRUE(waited);
    ASSERT_GE(fLayout.fCanvasHeight - fLayout.fViewHeight, 200);
    EXPECT_EQ(fLayout.fScrollY, 200);
    EXPECT_FALSE(fLayout.fPendingSet & 0x1);
}

// A slice with time left goes on to the next context that needs it.
TEST_F(EditorFormatTest, ASliceWithTimeLeftFormatsEveryContextThatNeedsIt)
{
    Lay("<html><body><p>first</p><nav>placed</nav><p>last</p></body></html>");
    Finish();
    std::vector<tova_pix> contexts;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_CONTEXT) contexts.push_back(pix);
        return 0;
    });
    ASSERT_GE(contexts.size(), 2u);
    fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 100000;
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    const std::string sliced = Geometry();
    for (tova_pix context : contexts) {
        EXPECT_EQ(StateOf(context).fWalk.fPix, tova_pix_nil);
        EXPECT_FALSE(StateOf(context).fFlag & (TOVA_EDITOR_FORMATCTX_APPENDED | TOVA_EDITOR_FORMATCTX_NEEDFORMAT));
    }
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Geometry(), sliced);
}

// Resetting the context states gives back a table being sized in slices and
// keeps the marks, so that the context is formatted again.
TEST_F(EditorFormatTest, AResetOfTheContextStatesGivesBackATableBeingSized)
{
    Lay("<html><body><table><tr><td>one cell</td><td>two cells</td></tr></table></body></html>");
    Finish();
    fClass.fEditorMaxStayTimeFG = 0;
    for (int i = 0; i < 1000 && !(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS); ++i)
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS);
    ASSERT_NE(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
    TPageEditor_MarkDirty(&fEditor, Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0), 0);
    TPageEditor_ResetContextStates(&fEditor, RootContext());
    EXPECT_EQ(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);
    EXPECT_FALSE(fEditor.fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS);
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_DIRTY);
    fClass.fEditorMaxStayTimeFG = 100000;
    Slices();
    EXPECT_NE(Geometry().find("P"), std::string::npos);
}

TEST_F(EditorFormatTest, APositionedBoxSolvesItsEquationsInItsContainingBlock)
{
    Lay("<html><body><div>text<nav>positioned words</nav></div></body></html>");
    Finish();
    const tova_pix nav = FirstBlock(0x18);
    ASSERT_NE(nav, tova_pix_nil);
    const tova_pix element = Get<TEditorBlock>(nav).fElement;
    const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
    const tova_pix containing = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    ASSERT_NE(containing, tova_pix_nil);
    const int32_t positioned = TOVA_STYLE_NAME_POSITION, display = TOVA_STYLE_NAME_DISPLAY;

    // left 10 and width 100: right is what is left over.
    Restyle(element, {{display, TOVA_STYLE_ENUM_BLOCK}, {positioned, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_LEFT, 10}, {TOVA_STYLE_NAME_WIDTH, 100}, {TOVA_STYLE_NAME_TOP, 5}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const int32_t W = Get<TEditorBlock>(containing).fWidth;
    ASSERT_GT(W, 100);
    EXPECT_EQ(Get<TEditorBlock>(nav).fWidth, 100);
    const auto inside = PagePosition(containing);
    EXPECT_EQ(PagePosition(nav), std::make_pair(inside.first + 10, inside.second + 5));
    EXPECT_FALSE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING);

    // Both sides auto with a width: centred in the containing block.
    Restyle(element, {{display, TOVA_STYLE_ENUM_BLOCK}, {positioned, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_WIDTH, 100}, {TOVA_STYLE_NAME_TOP, 0}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(PagePosition(nav).first, inside.first + (W - 100) / 2);

    // Anchored at the bottom: it stands its own height above the containing
    // block's bottom, which for the block that spans the pane is the view's,
    // however short the page.
    Restyle(element, {{display, TOVA_STYLE_ENUM_BLOCK}, {positioned, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_LEFT, 0}, {TOVA_STYLE_NAME_BOTTOM, 3}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const TEditorBlock box = Get<TEditorBlock>(nav);
    EXPECT_GT(box.fHeight, 0);
    ASSERT_EQ(Get<TEditorBlock>(containing).fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK, TOVA_EDITOR_BOX_DISPLAY_ROOT);
    ASSERT_GT(fLayout.fViewHeight, Get<TEditorBlock>(containing).fHeight);
    EXPECT_EQ(PagePosition(nav).second + box.fHeight, inside.second + fLayout.fViewHeight - 3);
    // Its automatic width shrank to its content's widest line.
    int32_t widest = 0;
    TPageEditor_WalkDown(&fEditor, nav, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH)
            (void)TPageEditor_MeasureParagraphWidths(&fEditor, pix, nullptr, nullptr, &widest, nullptr);
        return 0;
    });
    EXPECT_GT(widest, 0);
    EXPECT_EQ(box.fWidth, widest);
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_SIZESITSELF);
}

TEST_F(EditorFormatTest, APositionedBoxWithoutOffsetsStandsWhereItsMarkIs)
{
    // On the second line of its paragraph, where its mark stands: after "more".
    EXPECT_EQ(StaticPlace("<html><body><div>text<br>more<nav>positioned</nav></div></body></html>"),
              std::make_pair(32, 10));
}

// A mark in the middle of a line gives its box the place after the words before it.
TEST_F(EditorFormatTest, APositionedBoxWithoutOffsetsInTheMiddleOfALineStandsAfterTheWordsBeforeIt)
{
    EXPECT_EQ(StaticPlace("<html><body><div>ab<nav>positioned</nav>cd</div></body></html>"), std::make_pair(16, 0));
}

// The space that ends a line is trimmed from it: a positioned box whose mark
// stood after that space stands where the line's words end.
TEST_F(EditorFormatTest, APositionedBoxAfterATrimmedSpaceStandsWhereTheLinesWordsEnd)
{
    EXPECT_EQ(StaticPlace("<html><body><div>aaaa <nav>positioned</nav><br>bbbb</div></body></html>"),
              std::make_pair(32, 0));
    // At the end of the paragraph, after an inline closed after the space.
    StartAgain();
    EXPECT_EQ(StaticPlace("<html><body><div><span>aaaa </span><nav>positioned</nav></div></body></html>"),
              std::make_pair(32, 0));
}

// So does the end edge of an inline box closed after it: its background stops at the words.
TEST_F(EditorFormatTest, AnInlineClosedAfterATrimmedSpaceEndsWhereTheLinesWordsEnd)
{
    Lay("<html><body><div><span>aaaa </span><br>bbbb</div></body></html>");
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix close = Nth(TOVA_EDITOR_TYPEID_CLOSEINLINE, 0);
    ASSERT_NE(close, tova_pix_nil);
    EXPECT_EQ(Get<TEditorCloseInline>(close).fRect.fX, 32) << Geometry();
    const tova_pix open = Nth(TOVA_EDITOR_TYPEID_OPENINLINE, 0);
    ASSERT_NE(open, tova_pix_nil);
    EXPECT_EQ(Get<TEditorOpenInline>(open).fBackgroundEnd, 32);
}

TEST_F(EditorFormatTest, AContainingBlockFormattedAgainFormatsTheBoxesThatDependOnItAfterIt)
{
    Lay("<html><body><div>text<nav>positioned</nav></div></body></html>");
    Finish();
    const tova_pix nav = FirstBlock(0x18);
    ASSERT_NE(nav, tova_pix_nil);
    Restyle(Get<TEditorBlock>(nav).fElement,
            {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}},
            {{TOVA_STYLE_NAME_LEFT, 10}, {TOVA_STYLE_NAME_RIGHT, 10}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING);
    const tova_pix context = Get<TEditorFloatBase>(base).fContext;
    EXPECT_FALSE(StateOf(context).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    // The root context formatted again leaves the containing block: the
    // positioned box's context needs format, and the slices do it.
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    Change<TEditorContext>(context, [](TEditorContext* c) { c->fFormatCtx.fFlag &= ~TOVA_EDITOR_FORMATCTX_NEEDFORMAT; });
    fClass.fEditorMaxStayTimeFG = 0;
    while (StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT || StateOf(RootContext()).fWalk.fPix)
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_TRUE(StateOf(context).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    Slices();
    EXPECT_FALSE(StateOf(context).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    const tova_pix containing = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    EXPECT_EQ(Get<TEditorBlock>(nav).fWidth, Get<TEditorBlock>(containing).fWidth - 20);
}

TEST_F(EditorFormatTest, AMarkRestartsAtTheBoxAroundTheEarliestUnformattedItem)
{
    Lay("<html><body><p>first words</p><div>left<aside>floating words here</aside>and text beside it</div>"
        "<p>a last paragraph</p></body></html>");
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const std::string whole = Geometry();
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), tova_pix_nil);

    // A paragraph of the flow restarts at itself.
    tova_pix last = tova_pix_nil;
    for (int n = 0; Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, n); ++n) last = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, n);
    ASSERT_NE(last, tova_pix_nil);
    TPageEditor_MarkDirty(&fEditor, last, 0);
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), last);

    // A paragraph inside a float restarts at the float, which sizes itself by its content.
    const tova_pix float_base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(float_base, tova_pix_nil);
    const tova_pix in_float = TPageEditor_WalkDown(&fEditor, float_base, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    TPageEditor_MarkDirty(&fEditor, in_float, 0);
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), float_base);

    // The walk starts there, the float bands keep only the floats before it,
    // and the page comes out as formatted whole.
    // The float measures its content first, a step a slice.
    fClass.fEditorMaxStayTimeFG = 0;
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, float_base);
    EXPECT_EQ(StateOf(RootContext()).fTopTablePix, float_base);
    const int slices = Slices();
    EXPECT_EQ(StateOf(RootContext()).fTopTablePix, tova_pix_nil);
    EXPECT_EQ(Geometry(), whole);
    // Far fewer steps than the whole page takes with the same change.
    TPageEditor_MarkDirty(&fEditor, in_float, 0);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    EXPECT_LT(slices, Slices());
    EXPECT_EQ(Geometry(), whole);

    // Content that comes into the float while it measures is measured with it.
    TPageEditor_MarkDirty(&fEditor, in_float, 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_EQ(StateOf(RootContext()).fTopTablePix, float_base);
    TPageEditor_MarkAppendDirty(&fEditor, in_float);
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE);
    Slices();
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);

    // A block marked itself restarts at itself.
    const tova_pix div = TTree_Parent(&fEditor.fTree, float_base);
    TPageEditor_MarkDirty(&fEditor, div, 0);
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), div);
    Slices();
    EXPECT_EQ(TPageEditor_RestartPoint(&fEditor, RootContext()), tova_pix_nil);
    EXPECT_EQ(Geometry(), whole);
}

TEST_F(EditorFormatTest, ContentAppendedBehindARunningWalkIsFormatted)
{
    Lay("<html><body><p>one</p><p>two</p><p>three</p></body></html>");
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const std::string whole = Geometry();
    // The walk stands past the first paragraph when the first one changes
    // and something is appended: the walk goes back to it.
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;
    const tova_pix first = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix third = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 2);
    while (StateOf(RootContext()).fWalk.fPix != third) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    Change<TEditorParagraph>(first, [](TEditorParagraph* p) { p->fParaFlag &= ~TOVA_EDITOR_PARA_WRAPPED; });
    TPageEditor_MarkAppendDirty(&fEditor, first);
    // What was only appended does not rewind a running walk: it goes on to
    // its end, and the next search takes it back to what it did not reach.
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_NE(StateOf(RootContext()).fWalk.fPix, first);
    while (StateOf(RootContext()).fWalk.fPix) ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, first);
    Slices();
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
}

TEST_F(EditorFormatTest, AMarqueeScrollsContentWiderThanItsBoxAndIsAsHighAsIt)
{
    Lay("<html><body><marquee>scrolling words that run far beyond the box</marquee><p>after</p></body></html>");
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE);
    const tova_pix inner = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER);
    ASSERT_NE(outer, tova_pix_nil);
    ASSERT_NE(inner, tova_pix_nil);
    const TEditorBlock o = Get<TEditorBlock>(outer), i = Get<TEditorBlock>(inner);
    // The content runs on one line, wider than the box around it.
    EXPECT_EQ(i.fWidth, 43 * 8);
    EXPECT_LT(o.fWidth, i.fWidth);
    EXPECT_EQ(i.fHeight, 10);
    EXPECT_EQ(o.fHeight, i.fHeight);
    // What follows stands below it, and the scrolling content does not widen the canvas.
    const tova_pix after = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 1);
    EXPECT_GE(PagePosition(after).second, PagePosition(outer).second + o.fHeight);
    EXPECT_LE(fLayout.fCanvasWidth, fLayout.fViewWidth);

    // Formatted in slices of no time, the content is measured as the top table and comes out as wide.
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISMARQUEE);
    ASSERT_NE(base, tova_pix_nil);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;
    bool measured_in_slices = false;
    for (int n = 0; n < 1000 && TPageEditor_FormatSlice(&fEditor) == 0; ++n)
        measured_in_slices = measured_in_slices || StateOf(RootContext()).fTopTablePix == base;
    EXPECT_TRUE(measured_in_slices);
    EXPECT_EQ(Get<TEditorBlock>(inner).fWidth, 43 * 8);
}

TEST_F(EditorFormatTest, AMarqueesContentWaitsOffItsEdgeUntilTheMarqueeIsUpdatedAndThenStandsAtItsStart)
{
    Lay("<html><body><marquee>scrolling words</marquee><p>after</p></body></html>");
    Finish();
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISMARQUEE);
    ASSERT_NE(base, tova_pix_nil);
    // Whole, and in slices of no time (where the walk can be seen between
    // the marquee's entry and its update).
    for (const bool sliced : {false, true}) {
        SCOPED_TRACE(sliced ? "sliced" : "whole");
        bool seen_parked = false;
        if (!sliced) {
            ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        } else {
            TPageEditor_InvalidateContextTree(&fEditor, RootContext());
            fClass.fEditorMaxStayTimeFG = 0;
            for (int n = 0; n < 1000 && TPageEditor_FormatSlice(&fEditor) == 0; ++n)
                seen_parked = seen_parked || Get<TEditorFloatBase>(base).fX == TOVA_MARQUEE_CONTENT_PARKED_X;
            EXPECT_TRUE(seen_parked);
        }
        // Its start: the inner edge of the block around the marquee.
        EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0);
        EXPECT_EQ(Get<TEditorFloatBase>(base).fY, 0);
    }
}

TEST_F(EditorFormatTest, APositionedMarqueeOfAutomaticWidthSpansItsContainingBlockWhateverItScrolls)
{
    struct Row {
        const char* fName;
        int32_t fDirection;  // 0: the default
        int32_t fHeight;
    } const rows[] = {
        {"across: as high as its line", 0, 10},
        {"upwards: a marquee of its own height", TOVA_STYLE_ENUM_MARQUEE_UP, TOVA_EDITOR_VERTICAL_MARQUEE_HEIGHT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fOwnSheet["marquee"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE},
                                {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}};
        if (row.fDirection) fOwnSheet["marquee"].push_back({TOVA_STYLE_NAME_WAP_MARQUEE_DIR, row.fDirection});
        Lay("<html><body><p>before</p><marquee>short</marquee></body></html>");
        Finish();
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        const tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE | TOVA_EDITOR_BOX_POSITION_ABSOLUTE);
        ASSERT_NE(outer, tova_pix_nil);
        int32_t width = 0, height = 0;
        TPageEditor_FloatBaseAvailableSize(&fEditor, TTree_Parent(&fEditor.fTree, outer), &width, &height);
        ASSERT_GT(width, 5 * 8);
        // Not shrunk to "short": a marquee is as wide as the room it is given.
        EXPECT_EQ(Get<TEditorBlock>(outer).fWidth, width);
        EXPECT_EQ(Get<TEditorBlock>(outer).fHeight, row.fHeight);

        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
}

// A float whose mark comes after a line of text stands at the line that
// meets the mark, not at its paragraph's top; the lines above keep the width.
TEST_F(EditorFormatTest, AFloatMetInTheMiddleOfAParagraphStandsAtTheLineThatMeetsItsMark)
{
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ffff gggg hhhh ", 1, 232);
}

// An old-style page places a float met after text the same way: nothing else
// would place it, and it would have neither room beside the lines nor paint.
TEST_F(EditorFormatTest, AFloatAfterTextOfAnOldStylePageStandsAtTheLineThatMeetsItsMark)
{
    fEditor.fEditorFlag |= TOVA_EDITOR_LAYOUTMODE_A;
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ffff gggg hhhh ", 1, 232);
}

// A line that the words before the mark fill leaves the float to the next line.
TEST_F(EditorFormatTest, AFullLineBeforeAFloatsMarkLeavesTheFloatToTheNextLine)
{
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ffff ", 1, 232);
}

// When what the line holds up to the mark would not fit beside the float,
// the line ends before the mark and the float stands at the next one: 192
// pixels of words do not stand in the 180 left beside a float of 60.
TEST_F(EditorFormatTest, ALineThatWouldNotFitBesideAFloatMetOnItEndsBeforeTheMark)
{
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ", 1, 192, 60);
}

TEST_F(EditorFormatTest, ALineThatFitsBesideAFloatMetOnItIsFilledAgainBesideIt)
{
    ExpectFloatAtLine("aaaa bbbb ", 0, 192);
}

// Under the pane's float clearing no line of text stands beside a float: the
// float's mark ends the line of text before it, the float stands at the next
// line's top, the text below it; a paragraph ends below its floats. Without
// the option both stand beside the float.
TEST_F(EditorFormatTest, UnderFloatClearingNoLineOfTextStandsBesideAFloat)
{
    struct Row {
        const char* fText;
        bool fClearing;
        int32_t fFirstWidth;  // of the paragraph's first line
        int32_t fFloatTop;    // in the paragraph: the top of the line that meets the mark
    } const rows[] = {
        {"aaaa bbbb <aside>f</aside>iiii jjjj", true, 72, 10},
        {"aaaa bbbb <aside>f</aside>iiii jjjj", false, 152, 0},
        {"aaaa bbbb<aside>f</aside>", true, 72, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fText) + (row.fClearing ? " clearing" : ""));
        StartAgain();
        fPane.fOptionWords[1] = row.fClearing ? uint32_t(TOVA_EDITOR_WRAP_FLOATCLEARING) : 0u;
        const tova_pix base = LayFloat(std::string("<html><body><div>") + row.fText + "</div></body></html>",
                                       {{TOVA_STYLE_NAME_WIDTH, 40}, {TOVA_STYLE_NAME_HEIGHT, 30}});
        ASSERT_NE(base, tova_pix_nil);
        const tova_pix paragraph = Get<TEditorFloatBase>(base).fCoordRelativeTo;
        const std::vector<TEditorLineRecord> lines = LinesAround(base);
        ASSERT_GE(lines.size(), 1u) << Geometry();
        EXPECT_EQ(lines[0].fWidth, row.fFirstWidth) << Geometry();
        const TEditorFloatBase f = Get<TEditorFloatBase>(base);
        EXPECT_EQ(f.fY, row.fFloatTop) << Geometry();
        for (const TEditorLineRecord& line : lines) {
            const bool beside = line.fWidth > 0 && line.fY < f.fY + 30 && line.fY + line.fHeight > f.fY;
            EXPECT_EQ(beside, !row.fClearing) << "line at " << line.fY << Geometry();
        }
        if (row.fClearing) {
            EXPECT_GE(Get<TEditorParagraph>(paragraph).fHeight, f.fY + 30) << "the paragraph ends below its float";
        }
    }
    fPane.fOptionWords[1] = 0;
}

// Measured, a float's mark is a break opportunity after it: the words on its
// sides are two; the float counts at its widths beside the lines.
TEST_F(EditorFormatTest, AFloatsMarkBreaksTheMeasuredLineAndItsWidthsCountBesideIt)
{
    const tova_pix base = LayFloat("<html><body><div>aaaa<aside>f</aside>bbbbbb</div></body></html>",
                                   {{TOVA_STYLE_NAME_WIDTH, 100}});
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix paragraph = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    int32_t float_min = 0, float_max = 0;
    ASSERT_TRUE(TPageEditor_FloatWidths(&fEditor, base, &float_min, &float_max));
    TPageEditor_UnwrapParagraph(&fEditor, paragraph);
    int32_t smallest = 0, minimum = 0, maximum = 0, sum = 0;
    ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, paragraph, &smallest, &minimum, &maximum, &sum));
    EXPECT_EQ(minimum, std::max(48, float_min)) << "the longer word, or the float";
    EXPECT_EQ(maximum, 80 + float_max);
    EXPECT_EQ(sum, 80 + float_max);
    EXPECT_GT(float_min, 0);
}

// An automatic paragraph is as wide as what it holds, its floats included:
// a float alone on the paragraph's last line still widens it.
TEST_F(EditorFormatTest, AnAutomaticParagraphReachesAsFarRightAsItsFloats)
{
    const tova_pix base = LayFloat("<html><body><div>aa<br><aside>f</aside></div></body></html>",
                                   {{TOVA_STYLE_NAME_WIDTH, 100}});
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix paragraph = TTree_Parent(&fEditor.fTree, Get<TEditorFloatBase>(base).fMark);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
    EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0);
    // Wrapped again at an automatic width, below where the float stood, as a
    // paragraph placed anew has its floats to place again.
    TPageEditor_UnwrapParagraph(&fEditor, paragraph);
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) {
        p->fWidth = -1;
        p->fY += 100;
    });
    Change<TEditorFloatMark>(Get<TEditorFloatBase>(base).fMark,
                             [](TEditorFloatMark* m) { m->fWord &= ~uint32_t(TOVA_EDITOR_FLOATMARK_ADDED); });
    TPageEditorWrapRequest request{0, 0, -1, tova_false, 0, 0};
    ASSERT_TRUE(TPageEditor_WrapParagraph(&fEditor, paragraph, &request));
    EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0);
    EXPECT_EQ(Get<TEditorParagraph>(paragraph).fWidth, 100) << Geometry();
}

TEST_F(EditorFormatTest, AFloatOfAutomaticHeightHoldsTheBottomMarginOfItsLastBlock)
{
    Lay("<html><body><div><aside><p>inner</p></aside>after</div></body></html>");
    Finish();
    tova_pix floated = tova_pix_nil;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_BLOCK ||
            !(Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_FLOATMASK))
            return 0;
        floated = pix;
        return 1;
    });
    ASSERT_NE(floated, tova_pix_nil);
    const tova_pix inner = TTree_FirstChild(&fEditor.fTree, floated);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, inner), TOVA_EDITOR_TYPEID_BLOCK);
    Restyle(Get<TEditorBlock>(inner).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_MARGIN_BOTTOM, 7}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Get<TEditorBlock>(inner).fHeight, 10);
    // A float is the root of its own formatting: its children's margins stay inside it.
    EXPECT_EQ(Get<TEditorBlock>(floated).fHeight, 17);
}

TEST_F(EditorFormatTest, AMarqueeThePagesOwnStyleMakesIsFlaggedWhenTheDepotClassAsks)
{
    Lay("<html><body><marquee>words</marquee></body></html>");
    const tova_pix marquee = Nth(TOVA_EDITOR_TYPEID_MARQUEE, 0);
    ASSERT_NE(marquee, tova_pix_nil);
    const tova_pix inner = TTree_FirstChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, marquee));
    const tova_pix element = Get<TEditorBlock>(inner).fElement;
    TPageDepotClass depot_class{};
    fDepot.fClass = &depot_class;
    struct Case {
        uint32_t fClassFlag;
        uint8_t fOrigin;
        int32_t fFlag;
    } cases[] = {
        {TOVA_DEPOTCLASS_FLAG_STYLED_MARQUEES, TOVA_STYLE_ORIGIN_AUTHOR, TOVA_EDITOR_MARQUEEFLAG_STYLED},
        {TOVA_DEPOTCLASS_FLAG_STYLED_MARQUEES, TOVA_STYLE_ORIGIN_DEFAULT, 0},  // the default sheet's marquee tag
        {0, TOVA_STYLE_ORIGIN_AUTHOR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fOrigin));
        depot_class.fFlag = c.fClassFlag;
        TElementStyleRef ref = 0;
        const TElementStyleRef no_parent = 0;
        TStyleWriter w;
        ASSERT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &ref, &no_parent, c.fOrigin));
        TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_WAP_MARQUEE);
        ASSERT_TRUE(TStyleWriter_End(&w));
        fStyles.push_back(ref);
        Change<TEditorElement>(element, [&](TEditorElement* e) {
            TElementStyleRef_Assign(&e->fComputedStyle, &ref, &fDepot.fElementStyle);
        });
        ASSERT_TRUE(TPageEditor_ApplyMarqueeStyle(&fEditor, element));
        EXPECT_EQ(Get<TEditorMarquee>(marquee).fMarquee.fWords[TOVA_EDITOR_MARQUEE_FLAG] & TOVA_EDITOR_MARQUEEFLAG_STYLED,
                  c.fFlag);
    }
    fDepot.fClass = nullptr;
}

TEST_F(EditorFormatTest, AFloatOfAutomaticHeightReachesPastTheFloatsInIt)
{
    Lay("<html><body><div><aside>a<aside>one two three four five six seven</aside></aside>text</div></body></html>");
    Finish();
    std::vector<tova_pix> floats;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
            (Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_FLOATMASK))
            floats.push_back(pix);
        return 0;
    });
    ASSERT_EQ(floats.size(), 2u);
    // The outer float's line stands beside the nested one, which is taller.
    StyleWidth(floats[0], 200);
    StyleWidth(floats[1], 80);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const TEditorBlock outer = Get<TEditorBlock>(floats[0]), nested = Get<TEditorBlock>(floats[1]);
    ASSERT_EQ(nested.fHeight, 40);
    EXPECT_EQ(PagePosition(floats[0]).second + outer.fHeight, PagePosition(floats[1]).second + nested.fHeight);
}

// A float before a block whose top margin collapses through its parent:
// the parent moves down, and the float, its band and the lines beside it go
// with it.
TEST_F(EditorFormatTest, AFloatMovesWithTheBlockACollapsedMarginMovesDown)
{
    Lay("<html><body><aside>aaaa bbbb cccc</aside><p>words that flow beside the float and then below it for a while, and on for some lines more after it</p>"
        "</body></html>");
    Finish();
    const tova_pix floated = TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
                       (Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_FLOATMASK)
                   ? 1
                   : 0;
    });
    ASSERT_NE(floated, tova_pix_nil);
    Change<TEditorBlock>(floated, [](TEditorBlock* b) { b->fSpecifiedWidth = 40; });
    Restyle(Get<TEditorBlock>(floated).fElement,
            {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}},
            {{TOVA_STYLE_NAME_WIDTH, 40}});
    const tova_pix text = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 2);
    ASSERT_NE(text, tova_pix_nil);
    const tova_pix p = TTree_Parent(&fEditor.fTree, text);
    Restyle(Get<TEditorBlock>(p).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_MARGIN_TOP, 12}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));

    const tova_pix base = TTree_Parent(&fEditor.fTree, floated);
    const tova_pix mark = Get<TEditorFloatBase>(base).fMark;
    EXPECT_TRUE(Get<TEditorFloatMark>(mark).fWord & TOVA_EDITOR_FLOATMARK_ADDED);
    const auto at = PagePosition(floated);
    EXPECT_EQ(at.second, PagePosition(p).second);
    EXPECT_EQ(at.second, 12);
    // Every line beside the float starts right of it; the first below it at the left.
    const int32_t bottom = at.second + Get<TEditorBlock>(floated).fHeight;
    const int32_t text_y = PagePosition(text).second;
    const tova_pix lines = Get<TEditorParagraph>(text).fLineRoot;
    int beside = 0, below = 0;
    for (tova_pix l = TTree_FirstChild(&fEditor.fTree, lines); l; l = TTree_Next(&fEditor.fTree, l)) {
        const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
        if (text_y + r.fY < bottom) {
            EXPECT_GE(r.fX, 40) << "line at " << r.fY;
            ++beside;
        } else {
            EXPECT_LT(r.fX, 40) << "line at " << r.fY;
            ++below;
        }
    }
    EXPECT_GE(beside, 2);
    EXPECT_GE(below, 1);
}

// Wherever a placed float stands before a block whose top margin collapses
// through the boxes around it, in the box the margin moves or deeper in it,
// it moves down with that box; one after the block, or with the block's own
// content, is placed after the move and stands where the lines meet it.
TEST_F(EditorFormatTest, FloatsBeforeACollapsingBlockMoveWithTheBoxItsMarginMoves)
{
    struct Row {
        const char* fName;
        const char* fBody;  // the block that collapses is the p holding "words"
        int32_t fFloatY;    // the float's top in the page
    } const rows[] = {
        {"in the box moved", "<aside>f</aside><p>words</p>", 12},
        {"deeper in the box moved", "<div><aside>f</aside></div><p>words</p>", 12},
        {"two boxes down", "<div><div><aside>f</aside><p>words</p></div></div>", 12},
        {"after the block", "<p>words</p><aside>f</aside>", 22},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        StartAgain();
        Lay(std::string("<html><body>") + row.fBody + "</body></html>");
        const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
        ASSERT_NE(base, tova_pix_nil);
        const tova_pix floated = TTree_FirstChild(&fEditor.fTree, base);
        Restyle(Get<TEditorBlock>(floated).fElement,
                {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}},
                {{TOVA_STYLE_NAME_WIDTH, 40}});
        tova_pix words = tova_pix_nil;
        for (int n = 0; !words; ++n) {
            const tova_pix text = Nth(TOVA_EDITOR_TYPEID_TEXT, n);
            ASSERT_NE(text, tova_pix_nil);
            if (Get<TEditorText>(text).fLength == 5) words = TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, text));
        }
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, words), TOVA_EDITOR_TYPEID_BLOCK);
        Restyle(Get<TEditorBlock>(words).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
                {{TOVA_STYLE_NAME_MARGIN_TOP, 12}});
        Finish();
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        EXPECT_TRUE(Get<TEditorFloatMark>(Get<TEditorFloatBase>(base).fMark).fWord & TOVA_EDITOR_FLOATMARK_ADDED);
        EXPECT_EQ(PagePosition(words).second, 12) << Geometry();
        EXPECT_EQ(PagePosition(floated).second, row.fFloatY) << Geometry();
        // The lines beside the float start right of it.
        const tova_pix paragraph = TTree_FirstChild(&fEditor.fTree, words);
        const tova_pix line = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot);
        ASSERT_NE(line, tova_pix_nil);
        EXPECT_EQ(Get<TEditorLine>(line).fLine.fX, row.fFloatY == 12 ? 40 : 0) << Geometry();
    }
}

TEST_F(EditorFormatTest, ALaidOutFloatIsKeptWhileItsContainingBlockStaysTheSame)
{
    Lay(kPage);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix inside = TPageEditor_WalkDown(&fEditor, base, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    const int32_t height = Get<TEditorParagraph>(inside).fHeight;
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_REUSABLE);
    // A walk through it from before keeps it as it is: what lies inside is not walked.
    auto format_from_the_start = [&] {
        TPageEditor_MarkDirty(&fEditor, Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0), 0);
        fClass.fEditorMaxStayTimeFG = -1;
        Slices();
    };
    Change<TEditorParagraph>(inside, [](TEditorParagraph* p) { p->fHeight = 999; });
    format_from_the_start();
    EXPECT_EQ(Get<TEditorParagraph>(inside).fHeight, 999);
    // Its containing block laid out to another width: the float is laid out again.
    const tova_pix mark = Get<TEditorFloatBase>(base).fMark;
    Change<TEditorFloatMark>(mark, [](TEditorFloatMark* m) { m->fWidths[2] = 1; });
    format_from_the_start();
    EXPECT_EQ(Get<TEditorParagraph>(inside).fHeight, height);
    // Content inside that is not formatted yet is never skipped.
    Change<TEditorParagraph>(inside, [](TEditorParagraph* p) { p->fParaFlag &= ~TOVA_EDITOR_PARA_WRAPPED; });
    EXPECT_FALSE(TPageEditor_CanKeepFloatBase(&fEditor, base));
}

// Fitting to a width lays a kept float out again when a block in it is wider
// than the fit width, and only then, one float base at a time.
TEST_F(EditorFormatTest, AKeptFloatWithABlockWiderThanTheFitWidthIsLaidOutAgain)
{
    Lay(kPage);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix block = TTree_FirstChild(&fEditor.fTree, base);
    Change<TEditorBlock>(block, [](TEditorBlock* b) {
        b->fBlockFlag &= ~TOVA_EDITOR_BLOCK_AUTOWIDTH;
        b->fWidth = 400;
    });
    fPane.fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    fEditor.fFormattingContext = fEditor.fContextRoot;
    auto keep_at = [&](int32_t fit) {
        fEditor.fFitWidth = fit;
        fEditor.fFormatCtx.fPendingFloatBase = tova_pix_nil;
        Change<TEditorFloatBase>(base, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_REUSABLE; });
        return TPageEditor_CanKeepFloatBase(&fEditor, base);
    };
    EXPECT_TRUE(keep_at(-1));
    EXPECT_TRUE(keep_at(400));
    EXPECT_EQ(fEditor.fFormatCtx.fPendingFloatBase, tova_pix_nil);
    EXPECT_FALSE(keep_at(100));
    EXPECT_EQ(fEditor.fFormatCtx.fPendingFloatBase, base);
    EXPECT_FALSE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_REUSABLE);
    // Another float base is being fitted: this one is not measured now.
    fEditor.fFitWidth = 100;
    fEditor.fFormatCtx.fPendingFloatBase = block;
    Change<TEditorFloatBase>(base, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_REUSABLE; });
    EXPECT_TRUE(TPageEditor_CanKeepFloatBase(&fEditor, base));
    fEditor.fFormattingContext = tova_pix_nil;
    fEditor.fFormatCtx.fPendingFloatBase = tova_pix_nil;
}

TEST_F(EditorFormatTest, ElementQueriesFollowTheFormatting)
{
    Lay(kPage);
    Finish();
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix floated = TTree_FirstChild(&fEditor.fTree, base);
    const tova_pix element = Get<TEditorBlock>(floated).fElement;
    EXPECT_EQ(TPageEditor_ElementContextItem(&fEditor, element), floated);
    EXPECT_FALSE(TPageEditor_IsElementFormatted(&fEditor, element));
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_TRUE(TPageEditor_IsElementFormatted(&fEditor, element));
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_LAYOUTBEGUN);

    // A mark anywhere in its context: not final until formatted again.
    TPageEditor_MarkDirty(&fEditor, Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0), 0);
    EXPECT_FALSE(TPageEditor_IsElementFormatted(&fEditor, element));
    fClass.fEditorMaxStayTimeFG = -1;
    Slices();
    EXPECT_TRUE(TPageEditor_IsElementFormatted(&fEditor, element));

    TPageEditor_ResetFloatBaseStates(&fEditor, fEditor.fElementRoot);
    EXPECT_FALSE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT);
    Slices();
    EXPECT_TRUE(TPageEditor_InvalidateElementContext(&fEditor, element));
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    EXPECT_FALSE(TPageEditor_IsElementFormatted(&fEditor, element));

    // A whole format keeps the scroll position within the canvas.
    fLayout.fScrollY = 500;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(fLayout.fScrollY, 0);
    // A canvas smaller than the view scrolls nowhere.
    ASSERT_LT(fLayout.fCanvasHeight, fLayout.fViewHeight);
    fLayout.fScrollX = fLayout.fScrollY = 30;
    EXPECT_TRUE(TPageEditor_ClampScrollPosition(&fEditor, 50, 50));
    EXPECT_EQ(std::make_pair(fLayout.fScrollX, fLayout.fScrollY), std::make_pair(0, 0));
    EXPECT_FALSE(TPageEditor_ClampScrollPosition(&fEditor, 0, 0));
}

TEST_F(EditorFormatTest, AChangeBelowTheViewTakesTheSecondTimeSlice)
{
    Lay(kPage);
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix last = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 4);
    ASSERT_NE(last, tova_pix_nil);
    // Each read of the clock is a millisecond later: the first slice lets a
    // walk take one item, the second one all of them.
    TovaTestClock::Set(1);
    fClass.fEditorMaxStayTimeFG = 0;
    fClass.fEditorMaxStayTimeBG = 100000;
    TPageEditor_MarkDirty(&fEditor, last, fLayout.fViewHeight + 1);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);  // all done in one slice
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    TPageEditor_MarkDirty(&fEditor, last, 0);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_NE(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);  // one item, more to do
    TovaTestClock::Set(0);
}

// The final size of replaced items in a paragraph, into the inline's style
// that line wrapping reads: an embed of the class's default size shrunk to
// the room with its aspect under fit-to-width, an image within its limits.
TEST_F(EditorFormatTest, ReplacedItemsTakeTheirFinalSizeInTheirInlineStyle)
{
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix text = Nth(TOVA_EDITOR_TYPEID_TEXT, 0);
    ASSERT_NE(text, tova_pix_nil);
    const tova_pix inline_item = Get<TEditorText>(text).fInline;
    const tova_pix embed = TEditorItem_NewEmbed(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(embed, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, embed);
    ASSERT_EQ(std::make_pair(fClass.fReplacedWidth, fClass.fReplacedHeight), std::make_pair(300, 150));
    auto size = [&] {
        const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        const std::pair<int32_t, int32_t> out{s->fAtomicWidth, s->fAtomicHeight};
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return out;
    };
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), std::make_pair(300, 150));  // fit-to-width is off
    fPane.fOptionWords[0] |= TOVA_EDITOR_WRAP_FITTOWIDTH;
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), std::make_pair(240, 120));

    // An image of 200 × 100 under max-width 100 keeps its aspect.
    const tova_pix image = TEditorItem_NewImage(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, image);
    Restyle(Get<TEditorInline>(inline_item).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_MAX_WIDTH, 100}});
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, image, 200, 100, tova_true, 240));
    EXPECT_EQ(size(), std::make_pair(100, 50));
    // Without an image in the depot its size stays as it is.
    ASSERT_TRUE(TPageEditor_ApplyImageSize(&fEditor, image, 240));
    EXPECT_EQ(size(), std::make_pair(100, 50));
}

// A paragraph's objects sized from one of its flow items on: the children
// from the one that holds the item, earlier ones as they were.
TEST_F(EditorFormatTest, ParagraphObjectsAreSizedFromTheChildThatHoldsTheGivenItem)
{
    Lay("<html><body><p>x<span>y</span></p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix first_text = Nth(TOVA_EDITOR_TYPEID_TEXT, 0), second_text = Nth(TOVA_EDITOR_TYPEID_TEXT, 1);
    ASSERT_TRUE(first_text && second_text);
    const tova_pix inlines[2] = {Get<TEditorText>(first_text).fInline, Get<TEditorText>(second_text).fInline};
    ASSERT_NE(inlines[0], inlines[1]);
    tova_pix embeds[2];
    for (int i = 0; i < 2; ++i) {
        embeds[i] = TEditorItem_NewEmbed(&fEditor, inlines[i], tova_pix_nil);
        ASSERT_NE(embeds[i], tova_pix_nil);
        TTree_ChainChildBefore(&fEditor.fTree, paragraph, i == 0 ? second_text : tova_pix_nil, embeds[i]);
    }
    auto width = [&](tova_pix inline_item) {
        const int32_t w = TPageEditor_LocateInlineStyle(&fEditor, inline_item)->fAtomicWidth;
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return w;
    };
    // A width no sizing gives, so that a sized object shows.
    auto unsize = [&](tova_pix inline_item) {
        TEditorInlineStyle style;
        tova_pix field = Get<TEditorInline>(inline_item).fInlineStyle;
        TPageEditor_CopyStyleEx(&fEditor, field, &style, TOVA_EDITOR_STYLEEX_INLINE);
        style.fAtomicWidth = 7;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        Change<TEditorInline>(inline_item, [&](TEditorInline* r) { r->fInlineStyle = field; });
    };
    struct Row {
        const char* fName;
        tova_pix fFrom;
        bool fFirstSized, fSecondSized;
    } const rows[] = {
        {"from the second object", embeds[1], false, true},
        {"from a fragment of the text before it", TTree_FirstChild(&fEditor.fTree, second_text), false, true},
        {"from the paragraph's start", tova_pix_nil, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        for (tova_pix inline_item : inlines) unsize(inline_item);
        ASSERT_TRUE(TPageEditor_ApplyParagraphObjects(&fEditor, paragraph, 240, row.fFrom));
        EXPECT_EQ(width(inlines[0]) != 7, row.fFirstSized);
        EXPECT_EQ(width(inlines[1]) != 7, row.fSecondSized);
    }
}

namespace {

// What the host's side heard of a replaced object's final size: widget
// properties and pane resizes, over a widget that takes at most 100 px.
struct HostRecorder {
    std::vector<std::string> fCalls;
    intptr_t fWidgetSize[2] = {50, 20};
};
HostRecorder* gHost = nullptr;

int32_t SetControlProperty(void* widget, TPWSAttribute* p)
{
    gHost->fCalls.push_back("set " + std::to_string(p->fCode) + " " + std::to_string(p->fValue[0]) +
                            (p->fCode == PWS_ATTR_SIZE ? "x" + std::to_string(p->fValue[1]) : "") + " on " +
                            std::to_string(reinterpret_cast<uintptr_t>(widget)));
    if (p->fCode == PWS_ATTR_SIZE) {
        gHost->fWidgetSize[0] = p->fValue[0] < 100 ? p->fValue[0] : 100;
        gHost->fWidgetSize[1] = p->fValue[1];
    }
    return 1;
}
int32_t GetControlProperty(void*, TPWSAttribute* p)
{
    if (p->fCode != PWS_ATTR_SIZE) return 0;
    p->fValue[0] = gHost->fWidgetSize[0];
    p->fValue[1] = gHost->fWidgetSize[1];
    return 1;
}
void ResizePane(void* view, void*, int32_t width, int32_t height)
{
    gHost->fCalls.push_back("resize " + std::to_string(reinterpret_cast<uintptr_t>(view)) + " " +
                            std::to_string(width) + "x" + std::to_string(height));
}

}  // namespace

// The final size of a form control, an embed and an inline frame goes to
// what shows it: the control's host widget (which may keep a size of its
// own), the embed's plug-in instance, the window of the frame's own pane.
// Objects without such a peer only take their box's size.
TEST_F(EditorFormatTest, ReplacedObjectsHandTheirFinalSizeToWhatShowsThem)
{
    HostRecorder host;
    gHost = &host;
    // The depot's records of the page's objects live in its item bag.
    ASSERT_TRUE(TTree_Initialize(&fDepot.fTree));
    TAWSInterface display;
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_SetControlProperty] = reinterpret_cast<void*>(SetControlProperty);
    display.fWords[kAWSSlot_GetControlProperty] = reinterpret_cast<void*>(GetControlProperty);
    display.fWords[kAWSSlot_ResizePane] = reinterpret_cast<void*>(ResizePane);
    auto* browser = new TBrowser{};
    auto* window = new TBrowserWindow{};
    auto* frame_pane = new TBrowserPane{};
    browser->fAWSDisplay[0] = &display;
    window->fBrowser = browser;
    fPane.fWindow = window;
    frame_pane->fWindow = window;
    frame_pane->fPlate.fId = 0x77;
    fLayout.fViewWidth = 240;

    fOwnSheet["p"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER}};
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix inline_item = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 0)).fInline;
    auto size = [&] {
        const TEditorInlineStyle* st = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        const std::string out = std::to_string(st->fAtomicWidth) + "x" + std::to_string(st->fAtomicHeight);
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return out;
    };
    // The paragraph's block is 200 wide: the containing block of its frames.
    Change<TEditorBlock>(TPageEditor_AncestorOfType(&fEditor, paragraph, TOVA_EDITOR_TYPEID_BLOCK),
                         [](TEditorBlock* b) { b->fSpecifiedWidth = 200; });
    auto add = [&](tova_pix item) {
        ASSERT_NE(item, tova_pix_nil);
        TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, item);
    };

    // Form controls: the host made one 120 × 30; its widget keeps 100.
    const tova_pix input = TPageDepot_NewInput(&fDepot, 0);
    TPageInput record = TPageDepot_ReadInput(&fDepot, input);
    record.fHostWidget = reinterpret_cast<void*>(0x99);
    record.fWidth = 120;
    record.fHeight = 30;
    TPageDepot_WriteInput(&fDepot, input, record);
    const tova_pix control = TEditorItem_NewInput(&fEditor, inline_item, input);
    add(control);
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, control, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), "100x30");
    const std::vector<std::string> told = {
        "set 17 120x30 on 153", "set 22 " + std::to_string(TOVA_STYLE_ENUM_VISIBLE) + " on 153",
        "set 18 " + std::to_string(TOVA_STYLE_ENUM_CENTER) + " on 153"};
    EXPECT_EQ(host.fCalls, told);
    record = TPageDepot_ReadInput(&fDepot, input);
    EXPECT_EQ(std::make_pair(record.fWidth, record.fHeight), std::make_pair(100, 30)) << "the input keeps the widget's size";
    host.fCalls.clear();
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, control, -1, -1, tova_false, 240));
    EXPECT_EQ(host.fCalls.size(), 2u) << "a widget of the size already is not asked again, only told the styles";
    // Without a host widget the control is only as large as its input says.
    const tova_pix bare_input = TPageDepot_NewInput(&fDepot, 0);
    record = TPageDepot_ReadInput(&fDepot, bare_input);
    record.fWidth = 60;
    record.fHeight = 18;
    TPageDepot_WriteInput(&fDepot, bare_input, record);
    const tova_pix bare = TEditorItem_NewInput(&fEditor, inline_item, bare_input);
    add(bare);
    host.fCalls.clear();
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, bare, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), "60x18");
    EXPECT_TRUE(host.fCalls.empty());

    // Embeds: the plug-in instance takes the size; an embed without one has nothing resized.
    const tova_pix instance = TTree_NewZeroItem(&fDepot.fTree, int32_t(sizeof(TNSPluginInstance)));
    const tova_pix with_instance = TPageDepot_NewEmbed(&fDepot, tova_pix_nil);
    TPageDepot_WriteEmbed(&fDepot, with_instance, TPageEmbed{tova_pix_nil, TOVA_PAGEEMBED_FLAG_INSTANCE, instance});
    const tova_pix embed = TEditorItem_NewEmbed(&fEditor, inline_item, with_instance);
    add(embed);
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
    const TNSPluginInstance resized = TTree_ReadItem<TNSPluginInstance>(&fDepot.fTree, instance);
    EXPECT_EQ(std::make_pair(resized.fWidth, resized.fHeight), std::make_pair(300, 150));
    const tova_pix unmade = TPageDepot_NewEmbed(&fDepot, tova_pix_nil);
    TPageDepot_WriteEmbed(&fDepot, unmade, TPageEmbed{tova_pix_nil, 0, instance});
    const tova_pix lone = TEditorItem_NewEmbed(&fEditor, inline_item, unmade);
    add(lone);
    TPageEditor_ApplyReplacedSize(&fEditor, lone, -1, -1, tova_false, 240);
    EXPECT_EQ(TTree_ReadItem<TNSPluginInstance>(&fDepot.fTree, instance).fWidth, 300);

    // Inline frames: one in a pane of its own as wide as the view has its
    // window resized (a second layout changes nothing); one in the page's
    // pane filling its containing block keeps its CSS size in its record.
    struct Row {
        const char* fName;
        TBrowserPane* fPane;
        uint32_t fFlags;
        int32_t fOwnHeight;
        const char* fSize;
        std::vector<std::string> fCalls;
        int32_t fBoxWidth;
    } const rows[] = {
        {"own pane, view width", frame_pane, 0x200 | TOVA_PAGEFRAME_FLAG_RESIZE, 90, "240x90", {"resize 119 240x90"}, 240},
        {"page's pane, containing block", &fPane, 0x100, -1, "200x150", {}, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        host.fCalls.clear();
        const tova_pix page_frame = TPageDepot_NewFrameItem(&fDepot, tova_pix_nil);
        TPageFrame frame = TPageDepot_ReadFrame(&fDepot, page_frame);
        frame.fFramePane = row.fPane;
        frame.fFrameFlag |= TOVA_PAGEFRAME_FLAG_IFRAME | row.fFlags;
        frame.fFrameHeight = row.fOwnHeight;
        TPageDepot_WriteFrame(&fDepot, page_frame, frame);
        const tova_pix iframe = TEditorItem_NewIFrame(&fEditor, inline_item, page_frame);
        add(iframe);
        tova_bool changed = tova_false;
        ASSERT_TRUE(TPageEditor_ApplyFrameSize(&fEditor, iframe, 240, &changed));
        EXPECT_TRUE(changed);
        EXPECT_EQ(size(), row.fSize);
        EXPECT_EQ(host.fCalls, row.fCalls);
        frame = TPageDepot_ReadFrame(&fDepot, page_frame);
        EXPECT_FALSE(frame.fFrameFlag & TOVA_PAGEFRAME_FLAG_RESIZE);
        EXPECT_EQ(frame.fBoxWidth, row.fBoxWidth);
        ASSERT_TRUE(TPageEditor_ApplyFrameSize(&fEditor, iframe, 240, &changed));
        EXPECT_FALSE(changed);
        EXPECT_EQ(size(), row.fSize) << "the same size again";
    }

    TTree_Finalize(&fDepot.fTree);
    fDepot.fTree = TTree{};
    fDepot.fFormRoot = fDepot.fEmbedRoot = fDepot.fFrameRoot = tova_pix_nil;
    fPane.fWindow = nullptr;
    delete frame_pane;
    delete window;
    delete browser;
    gHost = nullptr;
}

// The handset's spacing limits bound a replaced item's margins and paddings
// as they bound a block's, in its measuring size as in its final one.
TEST_F(EditorFormatTest, ReplacedItemsKeepTheirSpacingWithinTheHandsetsLimits)
{
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix inline_item = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 0)).fInline;
    const tova_pix embed = TEditorItem_NewEmbed(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(embed, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, embed);
    Restyle(Get<TEditorInline>(inline_item).fElement, {},
            {{TOVA_STYLE_NAME_MARGIN_LEFT, 20}, {TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, 8}, {TOVA_STYLE_NAME_PADDING_LEFT, 6},
             {TOVA_STYLE_NAME_PADDING_TOP, 4}});
    const struct {
        uint32_t fOptions;
        int32_t fMarginLeft, fPaddingLeft, fPaddingTop;
    } rows[] = {
        {0, 20, 6, 4},
        {TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL, 8, 0, 4},
        {TOVA_EDITOR_OPTION_LIMIT_VERTICAL, 20, 6, 0},
    };
    for (const auto& row : rows)
        for (const bool measuring : {true, false}) {
            SCOPED_TRACE(std::to_string(row.fOptions) + (measuring ? " measuring" : ""));
            fPane.fOptionWords[1] = row.fOptions;
            ASSERT_TRUE(measuring ? TPageEditor_MeasureObjectSize(&fEditor, embed, -1, -1, tova_false)
                                  : TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
            const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
            EXPECT_EQ(s->fMargin[TOVA_EDITOR_SIDE_LEFT], row.fMarginLeft);
            EXPECT_EQ(s->fPadding[TOVA_EDITOR_SIDE_LEFT], row.fPaddingLeft);
            EXPECT_EQ(s->fPadding[TOVA_EDITOR_SIDE_TOP], row.fPaddingTop);
            EXPECT_EQ(s->fLineHeight, 150 + row.fPaddingTop);
            TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        }
}

// Random pages of blocks, floats, positioned boxes, marquees, lists, tables
// (with captions and spans), inline blocks and line breaks: whatever items a mark hits, formatting again from the restart
// point in slices of no time gives the geometry of formatting everything anew.
// A picture that arrives for an image of a wrapped line: a box that stays
// as its lines hold it (the page gives both sides) leaves every line as it
// is; one that changes size marks its paragraph to be wrapped again.
TEST_F(EditorFormatTest, APictureThatLeavesItsImagesBoxAsItWasLeavesTheLinesAlone)
{
    Lay("<html><body><p>above</p><p>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 1);
    const tova_pix text_inline = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 1)).fInline;
    const tova_pix p_element = Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, paragraph)).fElement;
    const auto sized = [&](int32_t width, int32_t height) {
        return Written([&](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_INLINE);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, width);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, height);
        });
    };
    TElementStyleRef style = sized(16, 16);
    const tova_pix element = Element(p_element, style);
    const tova_pix image_inline = TPageEditor_NewInline(&fEditor, text_inline, tova_pix_nil);
    ASSERT_NE(image_inline, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, element, TOVA_EDITOR_BIND_IMAGE, image_inline);
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, element, image_inline));
    const tova_pix image = TPageEditor_NewImageItem(&fEditor, paragraph, tova_pix_nil, image_inline, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    Change<TEditorInline>(image_inline, [&](TEditorInline* i) { i->fContent = image; });
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const auto lines = [&] {
        std::vector<tova_pix> out;
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot); l;
             l = TTree_Next(&fEditor.fTree, l))
            out.push_back(l);
        return out;
    };
    const std::vector<tova_pix> made = lines();
    ASSERT_GE(made.size(), 2u) << Geometry();
    EXPECT_EQ(Get<TEditorImage>(image).fItem.fRect.fWidth, 16);

    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, element));
    EXPECT_TRUE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
    Slices();
    EXPECT_EQ(lines(), made) << "no line is made again";

    // Neither the paragraph's element nor the paragraph is an image's.
    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, p_element));
    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, paragraph));

    // The page's own size changed: the box grows, the paragraph is wrapped again.
    style = sized(30, 20);
    Change<TEditorElement>(element, [&](TEditorElement* e) {
        TElementStyleRef_Assign(&e->fComputedStyle, &style, &fDepot.fElementStyle);
    });
    // A paragraph that waits for its wrap takes the size then: nothing to mark.
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) { p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED); });
    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, element));
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_WRAPPED; });
    // On a line below the paragraph's first, the paragraph below another.
    const int32_t image_y = PagePosition(paragraph).second + Get<TEditorImage>(image).fItem.fRect.fY;
    ASSERT_GT(Get<TEditorImage>(image).fItem.fRect.fY, 0);
    ASSERT_GT(PagePosition(paragraph).second, 0);
    EXPECT_TRUE(TPageEditor_RelayoutImage(&fEditor, element));
    EXPECT_EQ(StateOf(RootContext()).fDirtyFromY, image_y) << "the page is formatted again from the image's line";
    EXPECT_FALSE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
    Slices();
    EXPECT_EQ(Get<TEditorImage>(image).fItem.fRect.fWidth, 30);
    EXPECT_EQ(Get<TEditorImage>(image).fItem.fRect.fHeight, 20);
}

TEST_F(EditorFormatTest, FormattingFromRestartPointsMatchesFormattingAnew)
{
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* const words[] = {"one", "two words", "a longer run of several words here", "x", "some more text to wrap"};
    // "table": two cells side by side; "grid": a table with a caption, a row span and a column span.
    const char* const tags[] = {"p", "div", "aside", "nav", "marquee", "ul", "li", "header", "table", "kbd", "grid"};
    fOwnSheet["kbd"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK}};
    std::function<std::string(int)> content = [&](int depth) {
        std::string out;
        for (uint32_t n = 1 + next(4); n > 0; --n) {
            const uint32_t pick = next(10);
            if (pick < 4 || depth > 3) {
                out += words[next(5)];
                if (next(4) == 0) out += "<br>";
                out += " ";
            } else {
                const char* tag = tags[next(11)];
                if (std::string(tag) == "grid")
                    out += "<table><caption>" + content(depth + 1) + "</caption><tr><td rowspan=2>" + content(depth + 1) +
                           "</td><td>" + content(depth + 1) + "</td></tr><tr><td colspan=2>" + content(depth + 1) +
                           "</td></tr></table>";
                else if (std::string(tag) == "table")
                    out += "<table><tr><td>" + content(depth + 1) + "</td><td>" + content(depth + 1) + "</td></tr></table>";
                else
                    out += std::string("<") + tag + ">" + content(depth + 1) + "</" + tag + ">";
            }
        }
        return out;
    };
    for (int page = 0; page < 12; ++page) {
        TearDown();
        SetUp();
        const std::string html = "<html><body>" + content(0) + "</body></html>";
        Lay(html);
        Finish();
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor)) << html;
        std::vector<tova_pix> items;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
            if (id == TOVA_EDITOR_TYPEID_BLOCK || id == TOVA_EDITOR_TYPEID_PARAGRAPH) items.push_back(pix);
            return 0;
        });
        ASSERT_FALSE(items.empty());
        for (int round = 0; round < 4; ++round) {
            for (uint32_t marks = 1 + next(2); marks > 0; --marks)
                TPageEditor_MarkDirty(&fEditor, items[next(uint32_t(items.size()))], 0);
            fClass.fEditorMaxStayTimeFG = 0;
            Slices();
            const std::string incremental = Geometry();
            EXPECT_EQ(fEditor.fDirtyContexts, 0) << html;
            TPageEditor_InvalidateContextTree(&fEditor, RootContext());
            fClass.fEditorMaxStayTimeFG = -1;
            Slices();
            ASSERT_EQ(incremental, Geometry()) << html << " round " << round;
        }
    }
}

// ---- Pane page layout -----------------------------------------------------------------------------

struct DisplayLog {
    int fShown = 0, fHidden = 0, fRedraws = 0, fCopies = 0, fInvalidated = 0;
};

class PageLayoutTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        fDisplay = {[](void* u, uint32_t, tova_bool show) { ++(show ? Log(u).fShown : Log(u).fHidden); },
                    [](void*, uint32_t, int32_t, int32_t, int32_t) {},
                    [](void* u, int32_t, int32_t) -> tova_bool {
                        ++Log(u).fCopies;
                        return tova_true;
                    },
                    [](void* u, const TRect*) { ++Log(u).fInvalidated; }, [](void* u) { ++Log(u).fRedraws; }, &fLog, 10,
                    10};
        fLayout.fDisplay = &fDisplay;
        fLayout.fFlags = TOVA_LAYOUT_STARTED;
        TPageLayout_SetHostSize(&fLayout, 210, 110);
        fLayout.fCanvasWidth = 500;
        fLayout.fCanvasHeight = 1000;
    }
    static DisplayLog& Log(void* user) { return *static_cast<DisplayLog*>(user); }

    DisplayLog fLog;
    TPageLayoutDisplay fDisplay{};
    TPageLayout fLayout{};
};

TEST_F(PageLayoutTest, ScrollBarModesAlwaysAndNever)
{
    EXPECT_EQ(fLayout.fViewWidth, 200);  // room kept for a vertical bar
    fLayout.fCanvasWidth = 100;
    fLayout.fCanvasHeight = 50;  // fits the view
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_SCROLL);  // always
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_true);
    EXPECT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN),
              uint32_t(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN));
    fLayout.fCanvasHeight = 5000;
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_HIDDEN);  // never
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_false);
    EXPECT_EQ(fLayout.fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN), 0u);
    // Automatic: shown when needed, hidden only when hiding is allowed.
    TPageLayout_SetScrolling(&fLayout, TOVA_STYLE_ENUM_AUTO);
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_false);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_HBAR_SHOWN);
    fLayout.fCanvasHeight = 10;
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_false);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    TPageLayout_UpdateScrollbarsV(&fLayout, tova_true);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_VBAR_SHOWN);
}

TEST_F(PageLayoutTest, AHugeScrollStopsAtTheCanvasEnd)
{
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, INT_MAX, INT_MAX, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollX, 500 - fLayout.fViewWidth);
    EXPECT_EQ(fLayout.fScrollY, 1000 - fLayout.fViewHeight);
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, INT_MAX, 1, tova_false), 0);  // already there
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, INT_MIN, INT_MIN, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollX, 0);
    EXPECT_EQ(fLayout.fScrollY, 0);
}

TEST_F(PageLayoutTest, AFixedLayerForcesFullRedraws)
{
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, 0, 20, tova_true), 1);
    EXPECT_EQ(fLog.fCopies, 1);
    EXPECT_EQ(fLog.fRedraws, 0);
    EXPECT_EQ(fLog.fInvalidated, 1);  // only the uncovered strip
    fLayout.fFixedPosLayers = 1;
    EXPECT_EQ(TPageLayout_ScrollBy(&fLayout, 0, 20, tova_true), 1);
    EXPECT_EQ(fLog.fCopies, 1);
    EXPECT_EQ(fLog.fRedraws, 1);
}

TEST_F(PageLayoutTest, AMissingFragmentScrollsToTheTop)
{
    fLayout.fScrollY = 300;
    EXPECT_EQ(TPageLayout_ScrollToElement(&fLayout, tova_pix_nil, tova_false), 0);  // not formatted yet: pending
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_POSITION_PENDING);
    fLayout.fEditor.fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE;
    EXPECT_EQ(TPageLayout_ScrollToElement(&fLayout, tova_pix_nil, tova_false), 1);
    EXPECT_EQ(fLayout.fScrollY, 0);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_POSITION_PENDING);
}

TEST_F(PageLayoutTest, AStepFormatsUntilThePageIsDone)
{
    fLayout.fFlags &= ~TOVA_LAYOUT_STARTED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 1);
    fLayout.fFlags |= TOVA_LAYOUT_STARTED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 0);  // content still arrives
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    fLayout.fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    EXPECT_EQ(TPageLayout_Step(&fLayout), 1);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
}

// A step holds the layout's pages while it formats: once it is over the
// bag is without a hold again, or under the caller's own.
TEST_F(PageLayoutTest, AStepLeavesNoHoldOfTheLayoutsPagesBehind)
{
    (void)TPageLayout_Step(&fLayout);
    EXPECT_EQ(fLayout.fEditor.fTree.fBag.fHold, nullptr);
    const TTreeHold outer(&fLayout.fEditor.fTree);
    (void)TPageLayout_Step(&fLayout);
    EXPECT_EQ(fLayout.fEditor.fTree.fBag.fHold, &outer.fHold);
}

TEST_F(PageLayoutTest, ANoOpResizeKeepsTheFormatting)
{
    EXPECT_EQ(TPageLayout_Resize(&fLayout, 210, 110), 0);
    EXPECT_FALSE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    EXPECT_EQ(TPageLayout_Resize(&fLayout, 300, 110), 1);
    EXPECT_TRUE(fLayout.fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    EXPECT_EQ(fLayout.fViewWidth, 300);  // the vertical bar is shown: no room kept for it
}

}  // namespace

// Each kind of table has its box sized by one step only: the block of a
// floated or inline table by the table's entry step, that of a positioned
// table by its positioned computation on entry, never its wrapper.
TEST(EditorEntryRowTest, EachTableKindIsSizedByOneStep)
{
    using Box = TPageEditorEntryBox;
    const struct {
        const char* fName;
        int32_t fBlockType, fBoxCode;
        Box fBox;
    } rows[] = {
        {"an inline table's block", 32, TOVA_EDITOR_BIND_INLINETABLE, Box::kTableStep},
        {"a table floated left", 17, TOVA_EDITOR_BIND_FLOATTABLE, Box::kTableStep},
        {"a table floated right", 18, TOVA_EDITOR_BIND_FLOATTABLE, Box::kTableStep},
        {"an absolute table's block", 24, TOVA_EDITOR_BIND_POSITIONEDTABLE, Box::kPositionedTable},
        {"a fixed table's block", 28, TOVA_EDITOR_BIND_POSITIONEDTABLE, Box::kPositionedTable},
        {"the wrapper of a positioned table", 96, TOVA_EDITOR_BIND_POSITIONEDTABLE, Box::kNone},
        {"the wrapper of a floated table", 96, TOVA_EDITOR_BIND_FLOATTABLE, Box::kNone},
        {"the wrapper of a table in the flow", 96, TOVA_EDITOR_BIND_TABLE, Box::kNone},
        {"an absolute block", 24, TOVA_EDITOR_BIND_POSITIONEDBLOCK, Box::kPositioned},
        {"a floated block", 17, TOVA_EDITOR_BIND_FLOATBLOCK, Box::kFloatWidth},
        {"an inline block", 32, TOVA_EDITOR_BIND_INLINEBLOCK, Box::kFloatWidth},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(int(TPageEditor_EntryBoxOf(row.fBlockType, row.fBoxCode)), int(row.fBox));
    }
}
