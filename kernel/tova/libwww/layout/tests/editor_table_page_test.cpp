// Tables of parsed pages: the page maker's table attributes, nested tables formatted whole
// and in time slices, cells measured again, and tables beside floats and in lines.
#include <string>
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_tablepmaker.h"

namespace {

class EditorTablePageTest : public EditorDocumentTest {
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        StartLayout(&fLayout);
    }
    void TearDown() override
    {
        TovaTestClock::Set(0);
        EditorDocumentTest::TearDown();
    }
    // The first element of that tag in document order.
    tova_pix Find(const std::string& tag)
    {
        TPageOutline* outline = &fPage.Doc()->fOutline;
        tova_pix found = tova_pix_nil;
        TTree* tree = &outline->fTree;
        tova_pix pix = TPageOutline_Root(outline);
        while (pix && !found) {
            const int32_t type = TPageOutline_ItemTypeID(outline, pix);
            if ((type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) && TagOf(outline, pix) == tag)
                found = pix;
            tova_pix next = TTree_FirstChild(tree, pix);
            while (!next && pix) {
                next = TTree_Next(tree, pix);
                if (!next) pix = TTree_Parent(tree, pix);
            }
            pix = next;
        }
        return found;
    }
    // The table attributes, read as the page maker reads them, when asked for.
    const TPageEditorBoxParams* ParamsOf(TPageOutline* outline, tova_pix node, const std::string& tag,
                                         BoxWords* words) override
    {
        if (!fTableAttributes) return nullptr;
        if (tag == "table") {
            THTMLPageMaker_TableFrameRules(outline, node, &words->fTable.fWords[0], &words->fTable.fWords[1]);
            words->fParams.fTable = &words->fTable;
        } else if (tag == "td") {
            THTMLPageMaker_CellAttributes(outline, node, 0, &words->fCell.fRowSpan, &words->fCell.fColSpan,
                                          &words->fCell.fFlag);
            words->fParams.fCell = &words->fCell;
        }
        return &words->fParams;
    }
    // Two baseline cells, the second holding a bordered table of those parts:
    // the first lines of the first two paragraphs share their baseline.
    void ExpectFirstBaselinesLineUp(const std::string& inner)
    {
        fTableAttributes = true;
        fOwnSheet["td"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL},
                           {TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_BASELINE}};
        FormattedTable("<html><body><table><tr><td>ab</td><td><table border>" + inner +
                       "</table></td></tr></table></body></html>");
        int32_t baselines[2] = {0, 0};
        for (int32_t k = 0; k < 2; ++k) {
            const tova_pix paragraph = FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, k);
            ASSERT_NE(paragraph, tova_pix_nil) << k;
            const tova_pix line = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot);
            ASSERT_NE(line, tova_pix_nil) << k;
            int32_t x = 0, y = 0;
            TPageEditor_ItemPosition(&fEditor, paragraph, &x, &y);
            baselines[k] = y + Get<TEditorLine>(line).fLine.fY + Get<TEditorLine>(line).fLine.fBaseline;
        }
        EXPECT_EQ(baselines[0], baselines[1]);
    }
    bool fTableAttributes = false;
    // The element's computed style becomes a block of that width (percentages in thousandths).
    void StyleBlockWidth(tova_pix element, int32_t unit, int32_t width)
    {
        SetComputedStyle(element, Written([&](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
            if (unit == TOVA_STYLE_UNIT_PERCENT) TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_WIDTH, unit, TOVA_STYLE_ENUM_ANON, width);
            else TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, unit, TOVA_STYLE_ENUM_ANON, width);
        }));
    }
    // Lays the page out in full; its first table.
    tova_pix FormattedTable(const std::string& html)
    {
        Lay(html);
        fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));
        return FirstOfType(TOVA_EDITOR_TYPEID_TABLE);
    }
    tova_pix FirstOfType(int32_t type, int32_t nth = 0)
    {
        return TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == type && nth-- == 0 ? 1 : 0;
        });
    }
    // Every block's, cell's and paragraph's box, in tree order.
    std::string Geometry()
    {
        std::string out;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
            int32_t x = 0, y = 0;
            if (id == TOVA_EDITOR_TYPEID_BLOCK) {
                const TEditorBlock b = Get<TEditorBlock>(pix);
                TPageEditor_ItemPosition(&fEditor, pix, &x, &y);
                out += "B" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(b.fWidth) + "," +
                       std::to_string(b.fHeight) + " ";
            } else if (id == TOVA_EDITOR_TYPEID_TCELL) {
                const TEditorTCell c = Get<TEditorTCell>(pix);
                out += "C" + std::to_string(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_X)) + "," +
                       std::to_string(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_Y)) + "," +
                       std::to_string(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_WIDTH)) + "," +
                       std::to_string(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_HEIGHT)) + " ";
            } else if (id == TOVA_EDITOR_TYPEID_TABLE) {
                const TEditorTable t = Get<TEditorTable>(pix);
                out += "T" + std::to_string(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_WIDTH)) + "," +
                       std::to_string(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_HEIGHT)) + " ";
            } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
                const TEditorParagraph p = Get<TEditorParagraph>(pix);
                out += "P" + std::to_string(p.fY) + "," + std::to_string(p.fWidth) + "," + std::to_string(p.fHeight) + " ";
            }
            return 0;
        });
        return out;
    }
};

TEST_F(EditorTablePageTest, FrameAndRulesComeFromFrameRulesAndBorder)
{
    struct Case {
        const char* fMarkup;
        int32_t fFrame, fRules;
    } cases[] = {
        {"<table border>", 120, 6},
        {"<table border=2>", 120, 6},
        {"<table border=0>", 0, 0},
        {"<table border=\"wide\">", 120, 6},
        {"<table frame=hsides border=0>", 40, 0},
        {"<table border=0 frame=HSIDES>", 40, 0},
        {"<table frame=vsides rules=groups>", 80, 1},
        {"<table frame=void rules=all border=1>", 0, 6},
        {"<table>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMarkup);
        ASSERT_TRUE(fPage.Parse(std::string("<html><body>") + c.fMarkup + "<tr><td>x</td></tr></table></body></html>"));
        int32_t frame = -1, rules = -1;
        THTMLPageMaker_TableFrameRules(&fPage.Doc()->fOutline, Find("table"), &frame, &rules);
        EXPECT_EQ(frame, c.fFrame);
        EXPECT_EQ(rules, c.fRules);
    }
}

TEST_F(EditorTablePageTest, CellSpansAreReadAndBounded)
{
    struct Case {
        const char* fMarkup;
        uint32_t fFlags;
        int32_t fRowSpan, fColSpan, fNowrap;
    } cases[] = {
        {"<td>", 0, 1, 1, 0},
        {"<td rowspan=0 colspan=0>", 0, 0, 1, 0},
        {"<td rowspan=0 colspan=0>", TOVA_HTMLPMAKER_SPANS_AT_LEAST_ONE, 1, 1, 0},
        {"<td colspan=99999999999 rowspan=5000000>", 0, TOVA_TABLE_MAX_ROWSPAN, TOVA_TABLE_MAX_COLSPAN, 0},
        {"<td colspan=two>", 0, 1, 1, 0},
        {"<td nowrap width=80>", 0, 1, 1, 1},
        {"<td nowrap width=80%>", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMarkup);
        ASSERT_TRUE(fPage.Parse(std::string("<html><body><table><tr>") + c.fMarkup + "x</td></tr></table></body></html>"));
        int32_t rowspan = -1, colspan = -1, nowrap = -1;
        THTMLPageMaker_CellAttributes(&fPage.Doc()->fOutline, Find("td"), c.fFlags, &rowspan, &colspan, &nowrap);
        EXPECT_EQ(rowspan, c.fRowSpan);
        EXPECT_EQ(colspan, c.fColSpan);
        EXPECT_EQ(nowrap, c.fNowrap);
    }
}

TEST_F(EditorTablePageTest, ACellHoldingOnlyWhiteSpaceIsEmptyAndOneWithATableHoldsText)
{
    ASSERT_TRUE(fPage.Parse("<html><body><table><tr><td> \n\t</td><td><table><tr><td>a</td></tr></table></td></tr></table>"
                            "</body></html>"));
    TPageOutline* outline = &fPage.Doc()->fOutline;
    const tova_pix first = Find("td");
    tova_pix second = TTree_Next(&outline->fTree, first);
    while (second && TPageOutline_ItemTypeID(outline, second) == TOVA_OUTLINE_TYPEID_TEXT) second = TTree_Next(&outline->fTree, second);
    EXPECT_EQ(THTMLPageMaker_CellContentFlags(outline, first, tova_true, nullptr, nullptr), 0x80u);
    EXPECT_EQ(THTMLPageMaker_CellContentFlags(outline, second, tova_true, nullptr, nullptr), 0x100u);
}

// The image sizes a case's IMG has for the cell analysis (-1 unset or with a unit).
struct ImageSides {
    int32_t fWidth, fHeight;
};

tova_bool GivenImageSides(void* user, tova_pix, int32_t* out_width, int32_t* out_height)
{
    const auto* sides = static_cast<const ImageSides*>(user);
    *out_width = sides->fWidth;
    *out_height = sides->fHeight;
    return tova_true;
}

// The newest handsets count a cell's images and call one large past 14
// pixels on each known side; the BREK08-2nd ones count none and call one
// large from 10 pixels on both sides, or with either side unknown.
TEST_F(EditorTablePageTest, ACellsImageIsLargeByEachHandsetsOwnRule)
{
    struct Case {
        const char* fCell;
        ImageSides fSides;
        uint32_t fNewest, fOlder;
    } const cases[] = {
        {"<img>", {9, 9}, 0x200, 0},
        {"<img>", {10, 10}, 0x200, 0x400},
        {"<img>", {15, 15}, 0x600, 0x400},
        {"<img>", {14, 15}, 0x200, 0x400},
        {"<img>", {15, 14}, 0x200, 0x400},
        {"<img>", {-1, 5}, 0x200, 0x400},
        {"<img>", {5, -1}, 0x200, 0x400},
        {"<img>", {-1, -1}, 0x600, 0x400},
        {"<img>", {50, 9}, 0x200, 0},
        {"<img>words", {9, 9}, 0x300, 0x100},
        {" \n ", {0, 0}, 0x80, 0x80},
        {"&nbsp;", {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fCell) + " " + std::to_string(c.fSides.fWidth) + "x" +
                     std::to_string(c.fSides.fHeight));
        ASSERT_TRUE(fPage.Parse(std::string("<html><body><table><tr><td>") + c.fCell +
                                "</td></tr></table></body></html>"));
        TPageOutline* outline = &fPage.Doc()->fOutline;
        ImageSides sides = c.fSides;
        EXPECT_EQ(THTMLPageMaker_CellContentFlags(outline, Find("td"), tova_true, GivenImageSides, &sides), c.fNewest);
        EXPECT_EQ(THTMLPageMaker_EndTableCellFlags(outline, Find("td"), tova_true, GivenImageSides, &sides), c.fOlder);
    }
}

const char kNestedPage[] =
    "<html><body>"
    "<p>before the tables</p>"
    "<table><tr><td>one two three</td><td>"
    "<table><tr><td>inner cell</td><td>more inner words</td></tr><tr><td>x</td><td>y</td></tr></table>"
    "</td></tr><tr><td>a cell below</td><td>and its neighbour with words</td></tr></table>"
    "<p>after the tables</p>"
    "</body></html>";

TEST_F(EditorTablePageTest, NestedTablesLayOutInOneMillisecondSlicesAsInOneUnboundedSlice)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kNestedPage));
    const std::string whole = Geometry();
    EXPECT_NE(whole.find("C"), std::string::npos);

    TPageEditor_InvalidateContextTree(&fEditor, fEditor.fContextRoot);
    fClass.fEditorMaxStayTimeFG = 1;
    TovaTestClock::Set(1);  // every read of the clock is a millisecond later
    // The outer table's cells, the inner table's among them, are measured over several slices.
    const tova_pix outer = FirstOfType(TOVA_EDITOR_TYPEID_TABLE);
    int slices = 0, measuring = 0;
    while (TPageEditor_FormatSlice(&fEditor) == 0) {
        ASSERT_LT(++slices, 100000);
        if (Get<TEditorContext>(fEditor.fContextRoot).fFormatCtx.fTopTablePix == outer) ++measuring;
    }
    TovaTestClock::Set(0);
    EXPECT_GT(slices, 10);
    EXPECT_GT(measuring, 3);
    EXPECT_EQ(Geometry(), whole);
}

TEST_F(EditorTablePageTest, ATableFormattedAtOnceTakesTheGeometryOfTheWholeFormat)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kNestedPage));
    const std::string whole = Geometry();
    const tova_pix outer = FirstOfType(TOVA_EDITOR_TYPEID_TABLE);
    auto grids = [&] {
        int count = 0;
        TPageEditor_WalkDown(&fEditor, outer, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_TABLE) return 0;
            const tova_pix info = TPageEditor_TableInfoOf(&fEditor, pix);
            if (info && Get<TTableInfo>(info).fCells != tova_handle_nil) ++count;
            return 0;
        });
        return count;
    };
    auto forgets_row_marks = [&] {
        const TPageEditorFormatCtx& s = fEditor.fFormatCtx;
        return !(s.fFlag & TOVA_EDITOR_FORMATCTX_ROWMARK) && s.fRowMarks[0] == -1 && s.fRowMarks[1] == -1;
    };
    // Cells out of place and row marks left set, as a walk broken off in the table would leave them.
    TPageEditor_WalkDown(&fEditor, outer, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TCELL) {
            TPageEditor_SetCellWord(&fEditor, pix, TOVA_EDITOR_TCELL_X, 999);
            TPageEditor_SetCellWord(&fEditor, pix, TOVA_EDITOR_TCELL_HEIGHT, 1);
        }
        return 0;
    });
    auto mark_rows = [&] {
        fEditor.fFormatCtx.fFlag |= TOVA_EDITOR_FORMATCTX_ROWMARK;
        fEditor.fFormatCtx.fRowMarks[0] = fEditor.fFormatCtx.fRowMarks[1] = 3;
    };
    mark_rows();
    ASSERT_TRUE(TPageEditor_FormatSubtreeNow(&fEditor, outer));
    EXPECT_EQ(Geometry(), whole);
    EXPECT_EQ(grids(), 0);
    EXPECT_TRUE(forgets_row_marks());
    // A pass that runs out of memory leaves no grid behind in the table or the one nested in it.
    TovaFailEachAllocation(
        [&] {
            mark_rows();
            return TPageEditor_FormatSubtreeNow(&fEditor, outer) != 0;
        },
        [&] {
            EXPECT_EQ(grids(), 0);
            EXPECT_TRUE(forgets_row_marks());
        });
    EXPECT_EQ(Geometry(), whole);
}

TEST_F(EditorTablePageTest, AWalkStartedAgainBeforeATableDropsTheGridItLeftThere)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kNestedPage));
    const std::string whole = Geometry();
    const tova_pix outer = FirstOfType(TOVA_EDITOR_TYPEID_TABLE);
    auto has_grid = [&] {
        const tova_pix info = TPageEditor_TableInfoOf(&fEditor, outer);
        return info && Get<TTableInfo>(info).fCells != tova_handle_nil;
    };
    EXPECT_FALSE(has_grid());  // the walk that finished the table freed it
    // Slices of no time until the walk stands in the table's cells, its grid built.
    TPageEditor_InvalidateContextTree(&fEditor, fEditor.fContextRoot);
    fClass.fEditorMaxStayTimeFG = 0;
    for (int n = 0; !has_grid(); ++n) {
        ASSERT_LT(n, 10000);
        ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    }
    TPageEditor_MarkDirty(&fEditor, FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH), 0);
    ASSERT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_FALSE(has_grid());
    for (int n = 0; TPageEditor_FormatSlice(&fEditor) == 0; ++n) ASSERT_LT(n, 10000);
    EXPECT_EQ(Geometry(), whole);
}

TEST_F(EditorTablePageTest, ACellWhoseContentChangesIsMeasuredAgainInTheNextPass)
{
    const tova_pix table = FormattedTable("<html><body><table><tr><td><div>ab</div></td><td>cd</td></tr></table></body></html>");
    const tova_pix cell = FirstOfType(TOVA_EDITOR_TYPEID_TCELL);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMIN), 16);
    // The block in the cell is given a width of 150 px, and marked.
    const tova_pix paragraph = TPageEditor_WalkDown(&fEditor, cell, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    const tova_pix div = TTree_Parent(&fEditor.fTree, paragraph);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, div), TOVA_EDITOR_TYPEID_BLOCK);
    StyleBlockWidth(Get<TEditorBlock>(div).fElement, TOVA_STYLE_UNIT_PX, 150);
    TPageEditor_MarkDirty(&fEditor, div, 0);
    fClass.fEditorMaxStayTimeFG = 0;
    for (int n = 0; TPageEditor_FormatSlice(&fEditor) == 0; ++n) ASSERT_LT(n, 10000);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMIN), 150);
    EXPECT_GE(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_WIDTH), 150);
    EXPECT_GE(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH), 150 + 16);
}

TEST_F(EditorTablePageTest, ACellKeepsItsLayoutWhileItsTableGivesItTheSameWidth)
{
    const tova_pix table =
        FormattedTable("<html><body><table><tr><td><div>ab</div></td><td>cd ef</td></tr></table></body></html>");
    const tova_pix first = FirstOfType(TOVA_EDITOR_TYPEID_TCELL);
    const tova_pix second = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, 1);
    auto paragraph_of = [&](tova_pix cell) {
        return TPageEditor_WalkDown(&fEditor, cell, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
        });
    };
    const tova_pix changed = paragraph_of(first);
    const tova_pix kept = paragraph_of(second);
    const tova_pix div = TTree_Parent(&fEditor.fTree, changed);
    // Steps in order: the first cell changes while the columns keep their
    // widths; then its block is given a width that narrows the second cell.
    struct Step {
        const char* fName;
        int32_t fDivWidth;  // 0: the block keeps its style
        bool fSecondLaidOut;
    };
    const Step steps[] = {
        {"the first cell is marked, the column widths stay", 0, false},
        {"the first cell grows, the second one is narrowed", 210, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fName);
        const std::string before = Geometry();
        const int32_t width = TPageEditor_CellWord(&fEditor, second, TOVA_EDITOR_TCELL_WIDTH);
        EXPECT_EQ(TPageEditor_CellWord(&fEditor, second, TOVA_EDITOR_TCELL_LAIDOUTWIDTH), width);
        // A laid-out paragraph is placed again only by a layout of its cell.
        constexpr int32_t kUntouched = 777;
        const int32_t x = Get<TEditorParagraph>(kept).fX;
        for (tova_pix p : {changed, kept}) Change<TEditorParagraph>(p, [](TEditorParagraph* r) { r->fX = kUntouched; });
        if (step.fDivWidth) StyleBlockWidth(Get<TEditorBlock>(div).fElement, TOVA_STYLE_UNIT_PX, step.fDivWidth);
        TPageEditor_MarkDirty(&fEditor, changed, 0);
        fClass.fEditorMaxStayTimeFG = 0;
        for (int n = 0; TPageEditor_FormatSlice(&fEditor) == 0; ++n) ASSERT_LT(n, 10000);
        const int32_t now = TPageEditor_CellWord(&fEditor, second, TOVA_EDITOR_TCELL_WIDTH);
        EXPECT_EQ(now != width, step.fSecondLaidOut);
        EXPECT_NE(Get<TEditorParagraph>(changed).fX, kUntouched);
        EXPECT_EQ(Get<TEditorParagraph>(kept).fX != kUntouched, step.fSecondLaidOut);
        EXPECT_EQ(TPageEditor_CellWord(&fEditor, second, TOVA_EDITOR_TCELL_LAIDOUTWIDTH), now);
        // The kept cell still shows its whole layout, and the table stands as before.
        EXPECT_TRUE(Get<TEditorParagraph>(kept).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
        if (!step.fSecondLaidOut) {
            Change<TEditorParagraph>(kept, [&](TEditorParagraph* r) { r->fX = x; });
            EXPECT_EQ(Geometry(), before);
        }
    }
    EXPECT_GE(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH), 210 + 16);
}

TEST_F(EditorTablePageTest, TheWidthInformationOfABoxFollowsItsBlockTypeAndBoxCode)
{
    const tova_pix table = FormattedTable("<html><body><div>ab</div><table><tr><td>cd</td></tr></table></body></html>");
    const tova_pix paragraph = FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix div = TTree_Parent(&fEditor.fTree, paragraph);
    const tova_pix wrapper = TTree_Parent(&fEditor.fTree, table);
    ASSERT_EQ(Get<TEditorBlock>(div).fBlockType, 16);
    ASSERT_EQ(Get<TEditorBlock>(wrapper).fBlockType, 96);
    Change<TEditorBlock>(div, [](TEditorBlock* b) { b->fMargin[TOVA_EDITOR_SIDE_LEFT] = 4; });
    int32_t table_min = 0, table_max = 0;
    ASSERT_TRUE(TPageEditor_TableWidths(&fEditor, table, &table_min, &table_max));
    ASSERT_GT(table_max, 0);
    const tova_pix root = FirstOfType(TOVA_EDITOR_TYPEID_BLOCK);
    ASSERT_EQ(Get<TEditorBlock>(root).fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK, TOVA_EDITOR_BOX_DISPLAY_ROOT);
    struct Case {
        const char* fName;
        tova_pix fBlock;
        int32_t fBlockType;  // given to the block for the case, 0 its own
        int32_t fStyledWidth;  // px, 0 none
        bool fFilled, fReported;
        int32_t fWidth, fContentMin, fContentMax, fLeftMargin;
    };
    const int32_t content_width = fLayout.fContentWidth;
    const Case cases[] = {
        {"a block in the flow, automatic", div, 0, 0, true, false, -1, 0, 0, 4},
        {"a block in the flow, 70 px", div, 0, 70, true, false, 70, 0, 0, 4},
        {"an element's table wrapper has its table's widths", wrapper, 0, 0, true, false, -1, table_min, table_max, 0},
        {"the root block is reported and as wide as the content", root, 0, 0, true, true, content_width, 0, 0, 0},
        {"a floated block of a box code no float has", div, 17, 0, false, true, 0, 0, 0, 0},
        {"a block of a type without width", div, 48, 0, false, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const int32_t type = Get<TEditorBlock>(c.fBlock).fBlockType;
        if (c.fBlockType) Change<TEditorBlock>(c.fBlock, [&](TEditorBlock* b) { b->fBlockType = c.fBlockType; });
        if (c.fStyledWidth) StyleBlockWidth(Get<TEditorBlock>(c.fBlock).fElement, TOVA_STYLE_UNIT_PX, c.fStyledWidth);
        TPageEditorBlockWidths widths{123, 123, 123, 123, 123};
        TPageEditorBlockBoxInfo info;
        info.fLink = c.fBlock;
        TovaExpectAsserts asserts;
        EXPECT_EQ(TPageEditor_BlockWidthInfo(&fEditor, fEditor.fContextRoot, c.fBlock, &widths, &info) != 0, c.fFilled);
        EXPECT_EQ(asserts.Count() != 0, c.fReported);
        if (c.fFilled) {
            EXPECT_EQ(widths.fWidth, c.fWidth);
            EXPECT_EQ(widths.fContentMin, c.fContentMin);
            EXPECT_EQ(widths.fContentMax, c.fContentMax);
            EXPECT_EQ(info.fMargin[TOVA_EDITOR_SIDE_LEFT], c.fLeftMargin);
            EXPECT_EQ(info.fLink, tova_pix_nil);
        } else {
            EXPECT_EQ(widths.fWidth, 123);
            EXPECT_EQ(info.fLink, c.fBlock);
        }
        Change<TEditorBlock>(c.fBlock, [&](TEditorBlock* b) { b->fBlockType = type; });
    }
}

TEST_F(EditorTablePageTest, TablesNestedDeeperThanTheMeasureRecursesStillLayOut)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 60; ++i) page += "<table><tr><td>";
    page += "deep";
    for (int i = 0; i < 60; ++i) page += "</td></tr></table>";
    ASSERT_NO_FATAL_FAILURE(LayFormatted(page + "<p>after</p></body></html>"));
    // The innermost cell's text and the paragraph below all tables are laid out.
    EXPECT_GE(fLayout.fCanvasHeight, 20);
}

TEST_F(EditorTablePageTest, AHorizontalMarqueeInACellCountsOnlyForTheCellsMaximum)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><table><tr><td><marquee>scrolling words</marquee></td><td>ab cd</td></tr></table></body></html>"));
    const tova_pix marquee_cell = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, 0);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, marquee_cell, TOVA_EDITOR_TCELL_CONTENTMAX), 15 * 8);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, marquee_cell, TOVA_EDITOR_TCELL_CONTENTMIN), 0);
}

TEST_F(EditorTablePageTest, AnImageMeasuresAtItsOwnSizeWhereItsFinalSizeTakesAShareOfItsBlock)
{
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix inline_item = Get<TEditorText>(FirstOfType(TOVA_EDITOR_TYPEID_TEXT)).fInline;
    const tova_pix image = TEditorItem_NewImage(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, image);
    StyleBlockWidth(Get<TEditorInline>(inline_item).fElement, TOVA_STYLE_UNIT_PERCENT, 50000);
    auto size = [&] {
        const TEditorInlineStyle* st = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        const std::pair<int32_t, int32_t> out{st->fAtomicWidth, st->fAtomicHeight};
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return out;
    };
    ASSERT_TRUE(TPageEditor_MeasureObjectSize(&fEditor, image, 200, 100, tova_true));
    EXPECT_EQ(size(), std::make_pair(200, 100));
    Change<TEditorBlock>(TTree_Parent(&fEditor.fTree, paragraph), [](TEditorBlock* b) { b->fSpecifiedWidth = 160; });
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, image, 200, 100, tova_true, 160));
    EXPECT_EQ(size(), std::make_pair(80, 40));
}

// Form controls, inline frames and embedded objects have the class's default
// size (300 × 150 here): a cell measures them at it, and under fit-to-width
// the layout shrinks them into the cell, an embedded object in proportion.
TEST_F(EditorTablePageTest, ObjectsInACellCountAtTheirOwnSizeAndShrinkIntoItUnderFitToWidth)
{
    const struct {
        int32_t fType;
        bool fKeepsHeight;
    } cases[] = {{TOVA_EDITOR_TYPEID_EMBED, false}, {TOVA_EDITOR_TYPEID_INPUT, true}, {TOVA_EDITOR_TYPEID_IFRAME, true}};
    Lay("<html><body><table><tr><td>ab</td></tr></table><table><tr><td>ab</td></tr></table>"
        "<table><tr><td>ab</td></tr></table></body></html>");
    fPane.fOptionWords[0] |= TOVA_EDITOR_WRAP_FITTOWIDTH;
    tova_pix items[3];
    for (int32_t n = 0; n < 3; ++n) {
        const tova_pix paragraph = FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, n);
        const tova_pix inline_item = Get<TEditorText>(FirstOfType(TOVA_EDITOR_TYPEID_TEXT, n)).fInline;
        const int32_t type = cases[n].fType;
        items[n] = type == TOVA_EDITOR_TYPEID_EMBED   ? TEditorItem_NewEmbed(&fEditor, inline_item, tova_pix_nil)
                   : type == TOVA_EDITOR_TYPEID_INPUT ? TEditorItem_NewInput(&fEditor, inline_item, tova_pix_nil)
                                                      : TEditorItem_NewIFrame(&fEditor, inline_item, tova_pix_nil);
        ASSERT_NE(items[n], tova_pix_nil);
        TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, items[n]);
    }
    fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    for (int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(cases[n].fType);
        const tova_pix cell = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, n);
        EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMAX), 2 * 8 + 300);
        const tova_pix inline_item = Get<TEditorReplaced>(items[n]).fInline;
        const TEditorInlineStyle* st = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        const int32_t width = st->fAtomicWidth, height = st->fAtomicHeight;
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        EXPECT_GT(width, 0);
        EXPECT_LE(width, Get<TEditorParagraph>(FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, n)).fWidth);
        EXPECT_EQ(height, cases[n].fKeepsHeight ? 150 : width / 2);
    }
    EXPECT_LE(fLayout.fCanvasWidth, 240);
}

TEST_F(EditorTablePageTest, ATableBesideAFloatTakesTheRoomTheFloatLeaves)
{
    const tova_pix table = FormattedTable(
        "<html><body><div><aside>floatwords and more</aside><table><tr><td>cell words that are long enough to wrap here"
        "</td></tr></table>after</div></body></html>");
    const tova_pix wrapper = TTree_Parent(&fEditor.fTree, table);
    const int32_t float_width = 19 * 8;
    EXPECT_EQ(Get<TEditorBlock>(wrapper).fX, float_width);
    EXPECT_EQ(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH), 240 - float_width);
    EXPECT_LE(fLayout.fCanvasWidth, 240);
}

// An inline block and an inline table take their margin box's width in their
// line: the text after each follows it, and a box too wide for what is left
// of the line starts the next one.
TEST_F(EditorTablePageTest, InlineBlocksAndInlineTablesTakeTheirRoomInTheirLine)
{
    fOwnSheet["kbd"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK}};
    fOwnSheet["table"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_TABLE}};
    FormattedTable("<html><body><div>ab<kbd>xyz</kbd>cd<table><tr><td>uvw</td></tr></table>ef "
                   "<kbd>abcdefghijklmnopqrstuvwxyz</kbd></div></body></html>");
    std::vector<tova_pix> fragments;
    TPageEditor_WalkDown(&fEditor, TTree_Parent(&fEditor.fTree, FirstOfType(TOVA_EDITOR_TYPEID_INLINEBLOCKMARK)),
                         [&](tova_pix pix) {
                             if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
                                 fragments.push_back(pix);
                             return 0;
                         });
    ASSERT_GE(fragments.size(), 3u);  // ab, cd, ef
    int32_t pen = 2 * 8;
    for (int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const tova_pix mark = FirstOfType(TOVA_EDITOR_TYPEID_INLINEBLOCKMARK, n);
        ASSERT_NE(mark, tova_pix_nil);
        const tova_pix base = Get<TEditorInlineBlockMark>(mark).fFloatBase;
        const TEditorBlock box = Get<TEditorBlock>(TTree_FirstChild(&fEditor.fTree, base));
        EXPECT_GE(box.fWidth, 3 * 8);
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(&fEditor, base, &x, &y);
        if (n == 2) {
            // Too wide for what the line leaves: it starts the next line.
            EXPECT_EQ(x, 0);
            EXPECT_GE(y, 10);
            break;
        }
        EXPECT_EQ(x, pen);
        const TEditorTextFragment after = Get<TEditorTextFragment>(fragments[n + 1]);
        EXPECT_EQ(after.fWord, pen + box.fWidth);
        // The box stands on the baseline: its bottom is the text's.
        EXPECT_EQ(y + box.fHeight, after.fLineY + 10);
        pen += box.fWidth + 2 * 8;
    }
}

TEST_F(EditorTablePageTest, ACellHoldingAnInlineBlockCountsTheWidthsOfItsContent)
{
    fOwnSheet["kbd"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK}};
    FormattedTable("<html><body><table><tr><td><kbd>abc defgh</kbd></td><td>x</td></tr></table></body></html>");
    const tova_pix cell = FirstOfType(TOVA_EDITOR_TYPEID_TCELL);
    // Its content's narrowest and widest, though the measure ran before the inline block had any width.
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMIN), 5 * 8);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMAX), 9 * 8);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_WIDTH), 9 * 8);
}

// A second inline block one line high beside one two lines high: where the
// vertical-align of the small one puts it in the line.
TEST_F(EditorTablePageTest, AnInlineBlockStandsInItsLineByItsVerticalAlign)
{
    struct Case {
        int32_t fAlign;  // 0: none given
        int32_t fY;
    } cases[] = {{0, 10}, {TOVA_STYLE_ENUM_BASELINE, 10}, {TOVA_STYLE_ENUM_TOP, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAlign);
        TearDown();
        SetUp();
        fOwnSheet["kbd"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK}};
        fOwnSheet["var"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK}};
        if (c.fAlign) fOwnSheet["var"].push_back({TOVA_STYLE_NAME_VERTICAL_ALIGN, c.fAlign});
        FormattedTable("<html><body><div><kbd>ab<br>cd</kbd><var>ef</var></div></body></html>");
        const tova_pix tall = Get<TEditorInlineBlockMark>(FirstOfType(TOVA_EDITOR_TYPEID_INLINEBLOCKMARK, 0)).fFloatBase;
        const tova_pix small = Get<TEditorInlineBlockMark>(FirstOfType(TOVA_EDITOR_TYPEID_INLINEBLOCKMARK, 1)).fFloatBase;
        EXPECT_EQ(Get<TEditorFloatBase>(tall).fY, 0);
        EXPECT_EQ(Get<TEditorFloatBase>(small).fY, c.fY);
        // The mark's own inline holds the box's size.
        const tova_pix own = Get<TEditorInlineBlockMark>(FirstOfType(TOVA_EDITOR_TYPEID_INLINEBLOCKMARK, 1)).fInline;
        const TEditorInlineStyle* st = TPageEditor_LocateInlineStyle(&fEditor, own);
        EXPECT_EQ(st->fAtomicWidth, 2 * 8);
        EXPECT_EQ(st->fAtomicHeight, 10);
        TPageEditor_UnlocateInlineStyle(&fEditor, own);
    }
}

// A table whose minimum does not fit beside a float moves below it and takes
// the block's whole width; the text after it follows it there. (A table that
// fits at its minimum stays beside the float: the test above.)
TEST_F(EditorTablePageTest, ATableTooWideForTheRoomBesideAFloatMovesBelowIt)
{
    const tova_pix table = FormattedTable(
        "<html><body><div><aside>floatwords and more</aside><table><tr><td>unbreakablewordsfortable</td></tr></table>"
        "<p>after</p></div></body></html>");
    ASSERT_NE(table, tova_pix_nil);
    const TEditorBlock wrapper = Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, table));
    const int32_t float_bottom = 10;  // one line of the float
    EXPECT_EQ(wrapper.fX, 0);
    EXPECT_EQ(wrapper.fY, float_bottom);
    EXPECT_TRUE(wrapper.fBlockFlag & TOVA_EDITOR_BLOCK_CLEARED);
    EXPECT_GE(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH), 24 * 8);
    int32_t x = 0, y = 0, wx = 0, wy = 0;
    // Paragraphs: the float's, the float mark's, the cell's, then "after".
    (void)TPageEditor_ItemPosition(&fEditor, FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, 3), &x, &y);
    (void)TPageEditor_ItemPosition(&fEditor, TTree_Parent(&fEditor.fTree, table), &wx, &wy);
    EXPECT_GE(y, wy + wrapper.fHeight);
    EXPECT_GT(wrapper.fHeight, 0);
    EXPECT_LE(fLayout.fCanvasWidth, 240);
}

// Two rows of large-image cells make an image grid under fit-to-width; it is
// a small one when its room is below the class's share of its width.
TEST_F(EditorTablePageTest, AnImageGridIsSmallWhenSqueezedBelowTheClasssShareOfItsWidth)
{
    fPane.fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    TPageLayout_SetHostSize(&fLayout, 100, 160);
    // Two columns of 80 and their spacing in 100: about 60%.
    const tova_pix table = FormattedTable("<html><body><table><tr><td>aaaaaaaaaa</td><td>aaaaaaaaaa</td></tr>"
                                          "<tr><td>aaaaaaaaaa</td><td>aaaaaaaaaa</td></tr></table></body></html>");
    ASSERT_NE(TPageEditor_TableInfoOf(&fEditor, table), tova_pix_nil);
    for (int32_t n = 0; n < 4; ++n) {
        const tova_pix cell = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, n);
        TPageEditor_SetCellWord(&fEditor, cell, TOVA_EDITOR_TCELL_FLAGWORD,
                                TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_FLAGWORD) |
                                    TOVA_EDITOR_TCELL_FLAG_IMAGE | TOVA_EDITOR_TCELL_FLAG_LARGEIMAGE);
    }
    for (const int32_t percent : {50, 70}) {
        SCOPED_TRACE(percent);
        fClass.fImageGridPercent = percent;
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, table));
        ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, table));
        const uint32_t flags = uint32_t(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_FLAGWORD));
        EXPECT_TRUE(flags & TOVA_TABLE_IMAGEGRID);
        EXPECT_EQ((flags & TOVA_TABLE_SMALLIMAGEGRID) != 0, percent == 70)
            << TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH);
    }
}

// A failed pass must not leave grids behind, nested ones included; the
// paragraphs' own items are not walked.
TEST_F(EditorTablePageTest, ResettingTablesDropsEveryGridInTheSubtreeAndTheRowMarks)
{
    const tova_pix outer = FormattedTable("<html><body><table><tr><td>a b c<table><tr><td>x</td></tr></table>"
                                          "</td></tr></table><p>after</p></body></html>");
    const tova_pix inner = FirstOfType(TOVA_EDITOR_TYPEID_TABLE, 1);
    auto has_columns = [&](tova_pix table) {
        const tova_pix info = TPageEditor_TableInfoOf(&fEditor, table);
        if (!info) return false;
        TTableGridState state{};
        TTableInfo* t = TPageEditor_LockTableInfo(&fEditor, info, &state);
        const bool columns = t && t->fColumns;
        TPageEditor_UnlockTableInfo(&fEditor, info, &state);
        return columns;
    };
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, inner));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, outer));
    ASSERT_TRUE(has_columns(outer));
    ASSERT_TRUE(has_columns(inner));
    fEditor.fFormatCtx.fFlag |= TOVA_EDITOR_FORMATCTX_ROWMARK;
    fEditor.fFormatCtx.fRowMarks[0] = 3;
    fEditor.fFormatCtx.fRowMarks[1] = 4;
    int32_t items = 0, outside_paragraphs = 0;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        ++outside_paragraphs;
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 2 : 0;
    });
    TPageEditor_ResetTableState(&fEditor, fEditor.fContextRoot, &items);
    EXPECT_FALSE(has_columns(outer));
    EXPECT_FALSE(has_columns(inner));
    EXPECT_FALSE(fEditor.fFormatCtx.fFlag & TOVA_EDITOR_FORMATCTX_ROWMARK);
    EXPECT_EQ(fEditor.fFormatCtx.fRowMarks[0], -1);
    EXPECT_EQ(fEditor.fFormatCtx.fRowMarks[1], -1);
    EXPECT_EQ(items, outside_paragraphs);
}

TEST_F(EditorTablePageTest, AParsedTableWithSpansAndRulesPlacesItsCellsOnItsColumns)
{
    fTableAttributes = true;
    Lay("<html><body><table border><tr><td colspan=2>one wide cell</td><td rowspan=2>tall</td></tr>"
        "<tr><td>ab</td><td>abcd</td></tr></table></body></html>");
    fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix wide = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, 0), tall = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, 1);
    const tova_pix left = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, 2), right = FirstOfType(TOVA_EDITOR_TYPEID_TCELL, 3);
    auto word = [&](tova_pix cell, int32_t n) { return TPageEditor_CellWord(&fEditor, cell, n); };
    EXPECT_EQ(word(wide, TOVA_EDITOR_TCELL_COLSPAN), 2);
    EXPECT_EQ(word(tall, TOVA_EDITOR_TCELL_ROWSPAN), 2);
    // The wide cell covers the two cells below it and the spacing between them.
    EXPECT_EQ(word(wide, TOVA_EDITOR_TCELL_X), word(left, TOVA_EDITOR_TCELL_X));
    EXPECT_EQ(word(wide, TOVA_EDITOR_TCELL_X) + word(wide, TOVA_EDITOR_TCELL_WIDTH),
              word(right, TOVA_EDITOR_TCELL_X) + word(right, TOVA_EDITOR_TCELL_WIDTH));
    // The tall cell reaches from the first row's top to the second row's bottom.
    EXPECT_EQ(word(tall, TOVA_EDITOR_TCELL_Y), word(wide, TOVA_EDITOR_TCELL_Y));
    EXPECT_EQ(word(tall, TOVA_EDITOR_TCELL_Y) + word(tall, TOVA_EDITOR_TCELL_HEIGHT),
              word(left, TOVA_EDITOR_TCELL_Y) + word(left, TOVA_EDITOR_TCELL_HEIGHT));
    // `border`: every cell side has the 1 px inset rule.
    const TEditorCellBoxStyle* box = TPageEditor_LocateCellBoxStyle(&fEditor, left);
    for (int32_t side = 0; side < 4; ++side) EXPECT_EQ(box->fBorderWidth[side], 1) << side;
    TPageEditor_UnlocateCellBoxStyle(&fEditor, left);
    EXPECT_GT(word(right, TOVA_EDITOR_TCELL_WIDTH), word(left, TOVA_EDITOR_TCELL_WIDTH));
}

TEST_F(EditorTablePageTest, OnAMagnifiedPaneATablesRulesGrowWithThePage)
{
    fTableAttributes = true;
    fPane.fOptionWords[0] |= TOVA_PANE_MAGNIFIED;
    fPane.fPage.fMagFactor[0] = 512;
    FormattedTable("<html><body><table border><tr><td>a</td></tr></table></body></html>");
    const TEditorCellBoxStyle* box = TPageEditor_LocateCellBoxStyle(&fEditor, FirstOfType(TOVA_EDITOR_TYPEID_TCELL));
    for (int32_t side = 0; side < 4; ++side) EXPECT_EQ(box->fBorderWidth[side], 2) << side;
    TPageEditor_UnlocateCellBoxStyle(&fEditor, FirstOfType(TOVA_EDITOR_TYPEID_TCELL));
}

// A marquee beside a float is solved in the room the float leaves and stands
// right of it, as a table there does.
TEST_F(EditorTablePageTest, AMarqueeBesideAFloatTakesTheRoomTheFloatLeaves)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><div><aside>floating words</aside><marquee>scrolling</marquee></div></body></html>"));
    const tova_pix marquee = FirstOfType(TOVA_EDITOR_TYPEID_MARQUEE);
    ASSERT_NE(marquee, tova_pix_nil);
    const TEditorBlock outer = Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, marquee));
    tova_pix floated = tova_pix_nil;
    for (int32_t k = 0; (floated = FirstOfType(TOVA_EDITOR_TYPEID_FLOATBASE, k)); ++k)
        if ((Get<TEditorFloatBase>(floated).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISFLOAT) break;
    ASSERT_NE(floated, tova_pix_nil);
    const int32_t float_width = Get<TEditorBlock>(TTree_FirstChild(&fEditor.fTree, floated)).fWidth;
    ASSERT_GT(float_width, 0);
    EXPECT_EQ(outer.fY, 0);
    EXPECT_EQ(outer.fX, float_width);
    EXPECT_EQ(outer.fWidth, 240 - float_width);
}

// A cell that markup left outside a table gets an anonymous one, which is as
// wide as its content asks within the room beside floats, as a table of
// automatic width is: not squeezed to its longest word.
TEST_F(EditorTablePageTest, AnAnonymousTableShrinksToItsContentWithinTheRoomBesideFloats)
{
    struct Case {
        const char* fBody;
        int32_t fLeft;   // where the wrapper stands
        int32_t fWidth;  // the table's width
    };
    const int32_t float_width = 19 * 8;
    const Case cases[] = {
        {"<div><span>cell words here</span></div>", 0, 15 * 8},
        {"<div><span>cell words</span><span>and more</span></div>", 0, 18 * 8},
        // Beside the float there are 88 pixels: the cell wraps within them.
        {"<div><aside>floatwords and more</aside><span>cell words that are long</span></div>", float_width,
         240 - float_width},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fBody);
        TearDown();
        SetUp();
        fOwnSheet["span"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL}};
        const tova_pix table = FormattedTable(std::string("<html><body>") + c.fBody + "</body></html>");
        ASSERT_NE(table, tova_pix_nil);
        ASSERT_TRUE(TPageEditor_ItemVariantFlag(&fEditor, table) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
        EXPECT_EQ(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH), c.fWidth);
        EXPECT_EQ(Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, table)).fX, c.fLeft);
    }
}

// Only a block the tree builder made takes the room beside floats: a block
// of its own width beside an anonymous table keeps it for its content.
TEST_F(EditorTablePageTest, ABlockOfSetWidthBesideAnAnonymousTableKeepsItsWidth)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
    fOwnLengths["section"] = {{TOVA_STYLE_NAME_WIDTH, 100}};
    fOwnSheet["span"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL}};
    ASSERT_NE(FormattedTable("<html><body><div><section><p>aaaa bbbb cccc dddd</p></section><span>cell</span></div>"
                             "</body></html>"),
              tova_pix_nil);
    const tova_pix paragraph = FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH);
    ASSERT_NE(paragraph, tova_pix_nil);
    EXPECT_EQ(Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, paragraph)).fWidth, 100);
    EXPECT_EQ(Get<TEditorParagraph>(paragraph).fHeight, 20);  // two lines of 10
}

TEST_F(EditorTablePageTest, AFloatHoldingATableShrinksToTheTableAndTextFlowsBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><div><aside><table><tr><td>abc defgh</td></tr></table></aside>words beside</div></body></html>"));
    const tova_pix table = FirstOfType(TOVA_EDITOR_TYPEID_TABLE);
    const tova_pix floated = TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, table));
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, floated), TOVA_EDITOR_TYPEID_BLOCK);
    const int32_t width = TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH);
    EXPECT_EQ(width, 72);  // the widest line of its one cell
    EXPECT_EQ(Get<TEditorBlock>(floated).fWidth, width);
    // The text beside the float starts right of it.
    tova_pix paragraph = tova_pix_nil;
    for (int32_t k = 0; (paragraph = FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, k)); ++k)
        if (TPageEditor_AncestorOfType(&fEditor, paragraph, TOVA_EDITOR_TYPEID_TCELL) == tova_pix_nil &&
            Get<TEditorParagraph>(paragraph).fY >= 0)
            break;
    ASSERT_NE(paragraph, tova_pix_nil);
    const tova_pix line = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot);
    ASSERT_NE(line, tova_pix_nil);
    EXPECT_GE(Get<TEditorLine>(line).fLine.fX, width);
}

TEST_F(EditorTablePageTest, ACellHoldingABlockOfAPixelWidthIsThatWideAndStaysSo)
{
    Lay("<html><body><table><tr><td><div>ab</div></td><td>cd</td></tr></table></body></html>");
    const tova_pix div = TTree_Parent(&fEditor.fTree, FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH));
    // The width the page maker would have styled it with, resolved as it resolves it.
    StyleBlockWidth(Get<TEditorBlock>(div).fElement, TOVA_STYLE_UNIT_PX, 100);
    ASSERT_TRUE(TPageEditor_ApplyBlockWidth(&fEditor, Get<TEditorBlock>(div).fElement, div));
    fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix cell = FirstOfType(TOVA_EDITOR_TYPEID_TCELL);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMAX), 100);
    const int32_t width = TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_WIDTH);
    EXPECT_GE(width, 100);
    TPageEditor_InvalidateContextTree(&fEditor, fEditor.fContextRoot);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_CONTENTMAX), 100);
    EXPECT_EQ(TPageEditor_CellWord(&fEditor, cell, TOVA_EDITOR_TCELL_WIDTH), width);
}

// A cell is the root of its own formatting: the bottom margin of its last
// block stays inside it, and its row grows by it; a block in the flow
// without a bottom edge passes the margin on.
TEST_F(EditorTablePageTest, ACellHoldsTheBottomMarginOfItsLastBlock)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
    fOwnLengths["div"] = {{TOVA_STYLE_NAME_MARGIN_BOTTOM, 30}};
    FormattedTable("<html><body><section><div>ab</div></section>"
                   "<table><tr><td><div>cd</div></td><td>ef</td></tr></table></body></html>");
    const struct {
        int32_t fParagraph;
        int32_t fDisplay;
        int32_t fHeld;
    } cases[] = {{0, TOVA_EDITOR_BOX_DISPLAY_BLOCK, 0}, {1, TOVA_EDITOR_BOX_DISPLAY_TCELL, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fParagraph);
        const tova_pix div = TTree_Parent(&fEditor.fTree, FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, c.fParagraph));
        const tova_pix content = TTree_Parent(&fEditor.fTree, div);
        ASSERT_EQ(Get<TEditorBlock>(content).fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK, c.fDisplay);
        EXPECT_EQ(Get<TEditorBlock>(content).fHeight, Get<TEditorBlock>(div).fHeight + c.fHeld);
    }
    // Both cells of the row stand as high as the one that holds the margin.
    const int32_t held = Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, FirstOfType(TOVA_EDITOR_TYPEID_PARAGRAPH, 1))).fHeight;
    for (int32_t k = 0; k < 2; ++k)
        EXPECT_GE(TPageEditor_CellWord(&fEditor, FirstOfType(TOVA_EDITOR_TYPEID_TCELL, k), TOVA_EDITOR_TCELL_HEIGHT), held + 30)
            << k;
}

// Cells and captions stand in the table's grid box, which lies below the
// captions above it: only what reaches out of the whole box overhangs.
TEST_F(EditorTablePageTest, ACaptionAboveTheGridDoesNotHangOutOfItsTable)
{
    fOwnSheet["caption"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CAPTION}};
    const tova_pix table = FormattedTable(
        "<html><body><table><caption>title</caption><tr><td>ab</td></tr></table></body></html>");
    ASSERT_NE(table, tova_pix_nil);
    ASSERT_GT(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_GRIDY), 0);
    TPageEditorBlockInfoEx hangs{};
    TPageEditor_ItemOverhangs(&fEditor, table, &hangs);
    EXPECT_EQ(hangs.fUnderhangHeight, 0);
    EXPECT_EQ(hangs.fOverhangHeight, 0);
    EXPECT_EQ(hangs.fUnderhangWidth, 0);
    EXPECT_EQ(hangs.fOverhangWidth, 0);
}


// Baseline cells line up the first baselines of their text, also where a
// cell's first text stands in a table of its own, inside that table's box:
// in one of its cells or in its caption.
TEST_F(EditorTablePageTest, ABaselineCellWhoseTextIsInANestedTableLinesUpWithItsNeighbour)
{
    ExpectFirstBaselinesLineUp("<tr><td>cd</td></tr>");
}

TEST_F(EditorTablePageTest, ABaselineCellWhoseTextIsInANestedCaptionLinesUpWithItsNeighbour)
{
    // Its medium top border sets its text down.
    fOwnSheet["caption"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CAPTION},
                            {TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_ENUM_SOLID}};
    ExpectFirstBaselinesLineUp("<caption>cd</caption><tr><td>ef</td></tr>");
}

}  // namespace

// A table wider than the page, at the top level or inside a block, widens the
// canvas to its right edge: the columns past the view can be scrolled to.
TEST_F(EditorTablePageTest, ATableWiderThanThePageWidensTheCanvasToItsRightEdge)
{
    const std::string word(60, 'w');
    for (const std::string& html : {"<html><body><table><tr><td>" + word + "</td><td>b</td></tr></table></body></html>",
                                    "<html><body><div><p>x</p><table><tr><td>" + word + "</td></tr></table></div></body></html>"}) {
        SCOPED_TRACE(html);
        const tova_pix table = FormattedTable(html);
        ASSERT_NE(table, tova_pix_nil);
        const tova_pix wrapper = TTree_Parent(&fEditor.fTree, table);
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(&fEditor, wrapper, &x, &y);
        const int32_t width = TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH);
        ASSERT_GT(width, 60 * 8);
        EXPECT_EQ(fLayout.fCanvasWidth, x + width);
    }
}

// A floated or inline table in a marquee or a scroll box takes its room from
// the box's content, as a table in the flow there does: it is not squeezed to
// its longest word for want of a block around it.
TEST_F(EditorTablePageTest, AFloatedOrInlineTableInAMarqueeOrScrollBoxTakesTheBoxsRoom)
{
    const std::vector<std::pair<int32_t, int32_t>> boxes = {
        {TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE}, {TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_SCROLL}};
    const std::vector<std::pair<int32_t, int32_t>> tables = {
        {TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_TABLE}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}};
    for (const auto& box : boxes)
        for (const auto& table_style : tables) {
            SCOPED_TRACE(testing::Message() << box.second << " " << table_style.second);
            fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
            if (box.first == TOVA_STYLE_NAME_OVERFLOW) fOwnSheet["section"].push_back(box);
            else fOwnSheet["section"] = {box};
            fOwnSheet["table"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE}};
            if (table_style.first == TOVA_STYLE_NAME_FLOAT) fOwnSheet["table"].push_back(table_style);
            else fOwnSheet["table"] = {table_style};
            const tova_pix table =
                FormattedTable("<html><body><section><table><tr><td>ab cd ef</td></tr></table></section></body></html>");
            ASSERT_NE(table, tova_pix_nil);
            EXPECT_GE(TPageEditor_TableWord(&fEditor, table, TOVA_EDITOR_TABLE_WIDTH), 8 * 8) << "one line of the cell";
        }
}

// Pages of every kind of box the walk steps through, formatted again in
// slices of a millisecond, stand as one unbounded format laid them out:
// floats and positioned boxes in cells, marquees beside floats, cells whose
// blocks end in margins, tables in floats and lists.
TEST_F(EditorTablePageTest, RichPagesLayOutInOneMillisecondSlicesAsInOneUnboundedSlice)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    fOwnLengths["div"] = {{TOVA_STYLE_NAME_MARGIN_BOTTOM, 9}};
    fOwnSheet["span"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL}};
    const char* const pages[] = {
        "<html><body><table><tr><td><aside>float in a cell</aside>words beside it</td><td><div>a</div></td></tr>"
        "</table><p>after</p></body></html>",
        "<html><body><section><p>first</p><nav>placed in the section</nav><div>last block</div></section>"
        "<table><tr><td><section>x<nav>in a cell</nav></section></td></tr></table></body></html>",
        "<html><body><aside>left float with some words</aside><marquee>news that moves beside it</marquee>"
        "<ul><li>one<li><table><tr><td>two</td><td>three</td></tr></table></ul></body></html>",
        "<html><body><div><aside><table><tr><td>cell in a float</td></tr><tr><td><div>b</div></td></tr></table>"
        "</aside>text flowing beside the floated table and below it</div><header>fixed</header></body></html>",
        // Anonymous tables beside a float and in a cell.
        "<html><body><div><aside>floating words</aside><span>anonymous cell words</span>text<span>more</span></div>"
        "<table><tr><td><div><span>cell in a cell</span></div></td><td>b</td></tr></table></body></html>",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        ASSERT_NO_FATAL_FAILURE(LayFormatted(page));
        const std::string whole = Geometry();
        TPageEditor_InvalidateContextTree(&fEditor, fEditor.fContextRoot);
        fClass.fEditorMaxStayTimeFG = fClass.fEditorMaxStayTimeBG = 1;
        TovaTestClock::Set(1);  // every read of the clock is a millisecond later
        int slices = 0;
        while (TPageEditor_FormatSlice(&fEditor) == 0) ASSERT_LT(++slices, 100000);
        TovaTestClock::Set(0);
        EXPECT_GT(slices, 3);
        EXPECT_EQ(Geometry(), whole);
    }
}

// What a marquee moves and what a clipping block hides lie outside the
// page: neither a marquee's long content nor a positioned box placed far
// out of a block that clips it widens or lengthens the canvas.
TEST_F(EditorTablePageTest, MarqueesAndClippedBoxesNeverEnlargeTheCanvas)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK},
                            {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE},
                            {TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_HIDDEN}};
    fOwnLengths["nav"] = {{TOVA_STYLE_NAME_LEFT, 3000}, {TOVA_STYLE_NAME_TOP, 5000}};
    const std::string word(200, 'w');
    LayFormatted("<html><body><p>a line</p><marquee>" + word + " " + word +
                 "</marquee><section>in<nav>far out</nav></section></body></html>");
    EXPECT_LE(fLayout.fCanvasWidth, 240);
    EXPECT_LT(fLayout.fCanvasHeight, 1000);
}
