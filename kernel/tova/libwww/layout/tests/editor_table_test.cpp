// Table layout: the grid with its spans and group order, collapsed borders,
// column widths (percent, fixed), folding, row heights, the table box width,
// cells measuring what they hold, and marquee styles on the same fixture.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_tablepmaker.h"

namespace {

constexpr int32_t kDisplay = TOVA_STYLE_NAME_DISPLAY;

// A style value: an enum (fUnit < 0) or a length of that unit.
struct Value {
    int32_t fName;
    int32_t fUnit;
    int32_t fValue;
};
Value Enum(int32_t name, int32_t e) { return {name, -1, e}; }
Value Px(int32_t name, int32_t v) { return {name, TOVA_STYLE_UNIT_PX, v}; }
Value Percent(int32_t name, int32_t thousandths) { return {name, TOVA_STYLE_UNIT_PERCENT, thousandths}; }

// A case of what a box of those styles measures.
struct StyledWidths {
    const char* name;
    std::vector<Value> values;
    int32_t minimum, maximum;
};

class EditorTableTest : public EditorPageTest {
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        MakePage();
        Change<TEditorBlock>(fBodyBlock, [](TEditorBlock* b) { b->fSpecifiedWidth = 300; });
    }
    tova_pix Box(tova_pix element) { return Get<TEditorElement>(element).fBox; }
    tova_pix Parent(tova_pix pix) { return TTree_Parent(&fEditor.fTree, pix); }

    TElementStyleRef StyleOf(std::initializer_list<Value> values) { return StyleOfVector(std::vector<Value>(values)); }
    tova_pix Append(std::initializer_list<Value> values, tova_pix parent, const TPageEditorBoxParams* params = nullptr)
    {
        const TElementStyleRef style = StyleOf(values);
        tova_pix element = tova_pix_nil;
        EXPECT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, parent, nullptr, tova_pix_nil, &style, &element, params));
        return element;
    }
    // A table element and its TABLE item.
    tova_pix Table()
    {
        fTableElement = Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE)}, fBody);
        fTable = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
        return fTable;
    }
    // Text of three words for the cells: 8 pixels a byte, a word 16, the line 64.
    static constexpr char kThreeWords[] = "aa bb cc";
    void UseThreeWords()
    {
        static const TPageEditorTextSource source{[](void*) { return kThreeWords; }, [](void*) {},
                                                  [](void*, tova_pix, const char*, int32_t length) { return 8 * length; },
                                                  [](void*, tova_pix) { return 10; }, nullptr, TOVA_CHARSET_UTF_8};
        TPageEditor_SetTextSource(&fEditor, &source);
    }
    void HoldThreeWords(tova_pix element)
    {
        tova_pix text = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_AppendTextNodeBox(&fEditor, element, nullptr, 0, int32_t(sizeof kThreeWords - 1), &text));
        ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, element));
    }
    // A table element under the parent with those styles besides its
    // display, and its TABLE item with the table's style applied.
    void StyledTable(tova_pix parent, const std::vector<Value>& values)
    {
        std::vector<Value> all{Enum(kDisplay, TOVA_STYLE_ENUM_TABLE)};
        all.insert(all.end(), values.begin(), values.end());
        const TElementStyleRef style = StyleOfVector(all);
        ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, parent, nullptr, tova_pix_nil, &style, &fTableElement, nullptr));
        fTable = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, fTable), TOVA_EDITOR_TYPEID_TABLE);
        ASSERT_TRUE(TPageEditor_ApplyTableStyle(&fEditor, fTableElement));
    }
    void CollapsingTable(std::initializer_list<Value> values = {})
    {
        std::vector<Value> all{Enum(TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE)};
        all.insert(all.end(), values.begin(), values.end());
        StyledTable(fBody, all);
    }
    tova_pix Group(int32_t display) { return Append({Enum(kDisplay, display)}, fTableElement); }
    tova_pix Row(tova_pix group) { return Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_ROW)}, group); }
    // A cell element under the row; its TCELL is CellOf.
    tova_pix Cell(tova_pix row, int32_t rowspan = 1, int32_t colspan = 1, std::initializer_list<Value> values = {},
                  int32_t nowrap = 0)
    {
        const TPageEditorCellParams spans{rowspan, colspan, nowrap};
        TPageEditorBoxParams params{};
        params.fCell = &spans;
        std::vector<Value> all{Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_CELL)};
        all.insert(all.end(), values.begin(), values.end());
        const TElementStyleRef style = StyleOfVector(all);
        tova_pix element = tova_pix_nil;
        EXPECT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, row, nullptr, tova_pix_nil, &style, &element, &params));
        return element;
    }
    TElementStyleRef StyleOfVector(const std::vector<Value>& values)
    {
        return Written([&](TStyleWriter* w) {
            for (const Value& v : values) {
                if (v.fUnit < 0) TStyleWriter_SetEnum(w, v.fName, 0, v.fValue);
                else if (v.fUnit == TOVA_STYLE_UNIT_PERCENT) TStyleWriter_SetFloat(w, v.fName, v.fUnit, TOVA_STYLE_ENUM_ANON, v.fValue);
                else TStyleWriter_SetInteger(w, v.fName, v.fUnit, TOVA_STYLE_ENUM_ANON, v.fValue);
            }
        });
    }
    tova_pix CellOf(tova_pix cell_element) { return Parent(Parent(Box(cell_element))); }
    int32_t CellWord(tova_pix cell_element, int32_t n) { return TPageEditor_CellWord(&fEditor, CellOf(cell_element), n); }
    int32_t TableWord(int32_t n) { return TPageEditor_TableWord(&fEditor, fTable, n); }
    // The pane folds tables; this one is as wide as it may be in 240 px, 2 px between cells.
    void FoldOn240Pixels()
    {
        fPane.fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] = 2;
        SetTableWord(TOVA_EDITOR_TABLE_AVAILWIDTH, 240);
        SetTableWord(TOVA_EDITOR_TABLE_SHRINK, 1);
        SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 2);
    }
    void SetTableWord(int32_t n, int32_t v) { TPageEditor_SetTableWord(&fEditor, fTable, n, v); }
    // The content block of a cell laid out this high, as the formatter would leave it.
    void ContentHeight(tova_pix cell_element, int32_t height)
    {
        Change<TEditorBlock>(Box(cell_element), [&](TEditorBlock* b) {
            b->fY = 0;
            b->fHeight = height;
        });
    }

    // Visits the locked table record.
    template <typename Visit>
    void WithGrid(Visit visit)
    {
        const tova_pix info = TPageEditor_TableInfoOf(&fEditor, fTable);
        ASSERT_NE(info, tova_pix_nil);
        TTableGridState s;
        ASSERT_NE(TPageEditor_LockTableInfo(&fEditor, info, &s), nullptr);
        visit(s);
        TPageEditor_UnlockTableInfo(&fEditor, info, &s);
    }

    tova_pix fTableElement = tova_pix_nil, fTable = tova_pix_nil;
};

// ---- Grid ----------------------------------------------------------------------------------------

TEST_F(EditorTableTest, TheGridCutsRowSpansToTheirGroupAndPutsHeaderAndFooterGroupsInPlace)
{
    Table();
    // A footer written first, a body, a header written last.
    const tova_pix footer = Group(TOVA_STYLE_ENUM_TABLE_FOOTER_GROUP);
    const tova_pix f = Cell(Row(footer));
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(body);
    const tova_pix a = Cell(row0, 3, 1);  // three rows asked, two in the group
    const tova_pix b = Cell(row0, 1, 0);  // to the last column, taking one
    const tova_pix c = Cell(row0);
    const tova_pix d = Cell(Row(body));
    const tova_pix header = Group(TOVA_STYLE_ENUM_TABLE_HEADER_GROUP);
    const tova_pix h = Cell(Row(header));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));

    struct Case {
        const char* fName;
        tova_pix fCell;
        int32_t fRow, fColumn, fRowSpan, fColSpan;
    } cases[] = {
        {"header", h, 0, 0, 1, 1}, {"spanning rows", a, 1, 0, 2, 1}, {"colspan 0", b, 1, 1, 1, 2},
        {"after colspan 0", c, 1, 2, 1, 1}, {"beside the span", d, 2, 1, 1, 1}, {"footer", f, 3, 0, 1, 1},
    };
    WithGrid([&](TTableGridState& s) {
        EXPECT_EQ(s.fTableInfo->fRows, 4);
        EXPECT_EQ(s.fTableInfo->fCols, 3);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.fName);
            EXPECT_EQ(CellWord(k.fCell, TOVA_EDITOR_TCELL_ROW), k.fRow);
            EXPECT_EQ(CellWord(k.fCell, TOVA_EDITOR_TCELL_COLUMN), k.fColumn);
            const TTableCellInfo& ci = s.fCells[k.fRow * 3 + k.fColumn];
            EXPECT_EQ(ci.fCell, CellOf(k.fCell));
            EXPECT_EQ(ci.fRowSpan, k.fRowSpan);
            EXPECT_EQ(ci.fColSpan, k.fColSpan);
        }
    });
}

// A table with no cell (an empty group, a row without cells) measures as
// nothing without the log taking its empty grid for a wild free.
TEST_F(EditorTableTest, ATableWithoutCellsMeasuresQuietly)
{
    Table();
    Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    TovaClearDebugText();
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    EXPECT_EQ(TovaDebugText().find("invalid memory"), std::string::npos) << TovaDebugText();
    WithGrid([&](TTableGridState& s) { EXPECT_EQ(s.fTableInfo->fCols, 0); });
}

TEST_F(EditorTableTest, ARowSpanOfZeroEndsWithItsGroupAndAHostileColumnSpanIsBounded)
{
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(body);
    const tova_pix tall = Cell(row0, 0, 1);
    Cell(row0, 1, 2000000000);
    // The bounded span leaves the cell after it a column, and nothing is
    // reported as a broken check.
    Cell(row0, 1, 1);
    Cell(Row(body));
    const tova_pix next = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix below = Cell(Row(next));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        EXPECT_EQ(s.fTableInfo->fRows, 3);
        EXPECT_LE(s.fTableInfo->fCols, TOVA_TABLE_MAX_COLSPAN);
        EXPECT_EQ(s.fCells[0].fRowSpan, 2);
    });
    (void)tall;
    // The next group starts in the first column again.
    EXPECT_EQ(CellWord(below, TOVA_EDITOR_TCELL_COLUMN), 0);
}

// A row of more cells than the grid may have columns: those past the last
// column are marked as having none, so the painting passes them over instead
// of waiting for them to be placed; a cell that has a column again loses the mark.
TEST_F(EditorTableTest, CellsPastTheLastColumnAreMarkedAsHavingNone)
{
    Table();
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    for (int32_t k = 0; k < TOVA_TABLE_MAX_COLSPAN - 1; ++k) Cell(row);
    const tova_pix last = Cell(row), past = Cell(row), further = Cell(row);
    TPageEditor_SetCellWord(&fEditor, last, TOVA_EDITOR_TCELL_FLAGWORD, int32_t(TOVA_EDITOR_TCELL_FLAG_NOSLOT));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    const auto marked = [&](tova_pix cell) {
        return (uint32_t(CellWord(cell, TOVA_EDITOR_TCELL_FLAGWORD)) & TOVA_EDITOR_TCELL_FLAG_NOSLOT) != 0;
    };
    EXPECT_FALSE(marked(last));
    EXPECT_TRUE(marked(past));
    EXPECT_TRUE(marked(further));
}

// A span as wide as the grid may be is cut so that the cells after it in
// its row keep a column each, instead of being lost.
TEST_F(EditorTableTest, AHostileColumnSpanLeavesTheCellsAfterItTheirColumns)
{
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(body);
    const tova_pix wide = Cell(row0, 1, TOVA_TABLE_MAX_COLSPAN), b = Cell(row0), c = Cell(row0);
    const tova_pix row1 = Row(body);
    const tova_pix d = Cell(row1), huge = Cell(row1, 1, 2000000000), f = Cell(row1);
    // A small span near the end is cut as well, for the two cells after it.
    const tova_pix row2 = Row(body);
    Cell(row2, 1, TOVA_TABLE_MAX_COLSPAN - 3);
    const tova_pix two = Cell(row2, 1, 2), g = Cell(row2), h = Cell(row2);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    const int32_t last = TOVA_TABLE_MAX_COLSPAN - 1;
    struct Case {
        const char* fName;
        tova_pix fCell;
        int32_t fRow, fColumn, fColSpan;
    } cases[] = {
        {"span of the grid's width", wide, 0, 0, last - 1}, {"after it", b, 0, last - 1, 1}, {"last", c, 0, last, 1},
        {"before a huge span", d, 1, 0, 1}, {"huge span", huge, 1, 1, last - 1}, {"after the huge span", f, 1, last, 1},
        {"span of 2 near the end", two, 2, last - 2, 1}, {"after it, first", g, 2, last - 1, 1},
        {"after it, last", h, 2, last, 1},
    };
    WithGrid([&](TTableGridState& s) {
        ASSERT_EQ(s.fTableInfo->fCols, TOVA_TABLE_MAX_COLSPAN);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.fName);
            EXPECT_EQ(CellWord(k.fCell, TOVA_EDITOR_TCELL_ROW), k.fRow);
            EXPECT_EQ(CellWord(k.fCell, TOVA_EDITOR_TCELL_COLUMN), k.fColumn);
            const TTableCellInfo& ci = s.fCells[k.fRow * TOVA_TABLE_MAX_COLSPAN + k.fColumn];
            EXPECT_EQ(ci.fCell, CellOf(k.fCell));
            EXPECT_EQ(ci.fColSpan, k.fColSpan);
        }
    });
}

// A grid of more cells than the tank may hold for it keeps its first rows,
// as a page cut short does, instead of leaving the whole table unshown.
TEST_F(EditorTableTest, AGridTooLargeToHoldKeepsItsFirstRows)
{
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(body);
    const tova_pix wide = Cell(row0, 1, TOVA_TABLE_MAX_COLSPAN - 1);
    Cell(row0);
    const int32_t rows = int32_t(TOVA_TABLE_MAX_CELLS / TOVA_TABLE_MAX_COLSPAN) + 20;
    std::vector<tova_pix> cells{wide};
    for (int32_t r = 1; r < rows; ++r) cells.push_back(Cell(Row(body)));
    cells.push_back(Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP))));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    int32_t kept = 0;
    WithGrid([&](TTableGridState& s) {
        EXPECT_EQ(s.fTableInfo->fCols, TOVA_TABLE_MAX_COLSPAN);
        EXPECT_GT(s.fTableInfo->fRows, 0);
        EXPECT_LE(int64_t(s.fTableInfo->fRows) * s.fTableInfo->fCols, TOVA_TABLE_MAX_CELLS);
        EXPECT_EQ(s.fCells[0].fCell, CellOf(wide));
        kept = s.fTableInfo->fRows;
    });
    // The rows past the grid are never placed: painting passes them over
    // instead of drawing them at the table's corner, over its first row.
    ASSERT_LT(size_t(kept), cells.size());
    for (size_t r = size_t(kept); r < cells.size(); ++r)
        EXPECT_FALSE(TPageEditor_CellEndsBody(&fEditor, CellOf(cells[r]))) << "row " << r;
}

// A span cut to its group covers nothing of the next one: that group's
// cells start in the first column and no empty column is added for them.
TEST_F(EditorTableTest, ARowSpanCutToItsGroupLeavesTheNextGroupItsColumns)
{
    Table();
    const tova_pix first = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(first);
    Cell(row0, 3, 1);
    Cell(row0);
    Cell(Row(first));
    const tova_pix row2 = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    const tova_pix left = Cell(row2), right = Cell(row2);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        EXPECT_EQ(s.fTableInfo->fRows, 3);
        EXPECT_EQ(s.fTableInfo->fCols, 2);
        EXPECT_EQ(s.fCells[0].fRowSpan, 2);
    });
    EXPECT_EQ(CellWord(left, TOVA_EDITOR_TCELL_COLUMN), 0);
    EXPECT_EQ(CellWord(right, TOVA_EDITOR_TCELL_COLUMN), 1);
}

// ---- Borders --------------------------------------------------------------------------------------

TEST_F(EditorTableTest, AFivePixelCollapsedEdgeGivesItsOwnerThreeAndTheNeighbourMinusThree)
{
    CollapsingTable();
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_COLLAPSE), TOVA_STYLE_ENUM_COLLAPSE);
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    Cell(row, 1, 1,
         {Px(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 5), Enum(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID)});
    Cell(row);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        EXPECT_EQ(s.fCells[0].fEdge[TOVA_EDITOR_SIDE_RIGHT], 3);
        EXPECT_EQ(s.fCells[1].fEdge[TOVA_EDITOR_SIDE_LEFT], -3);
    });
}

// An edge's border is drawn by its owner: the table keeps a 3 px border on
// the sides it wins and none where a cell's 5 px one beat it.
TEST_F(EditorTableTest, ACollapsedTableKeepsTheBorderOfTheEdgesItWins)
{
    CollapsingTable({Px(TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 3), Enum(TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_ENUM_SOLID),
                     Px(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 3), Enum(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID),
                     Px(TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, 3), Enum(TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_ENUM_SOLID),
                     Px(TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 3), Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID)});
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    Cell(row);
    Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 5), Enum(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID)});
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_TOP), 3);
    EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_LEFT), 3);
    EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_BOTTOM), 3);
    EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_RIGHT), 0);
}

TEST_F(EditorTableTest, BordersCompareHiddenFirstThenNoneThenWidthThenStyle)
{
    constexpr int32_t kDouble = 44;
    EXPECT_GT(TableBorders_Compare(1, TOVA_STYLE_ENUM_HIDDEN, 9, TOVA_STYLE_ENUM_SOLID), 0);
    EXPECT_LT(TableBorders_Compare(9, TOVA_STYLE_ENUM_SOLID, 1, TOVA_STYLE_ENUM_HIDDEN), 0);
    EXPECT_LT(TableBorders_Compare(9, TOVA_STYLE_ENUM_NONE, 1, TOVA_STYLE_ENUM_INSET), 0);
    EXPECT_LT(TableBorders_Compare(3, TOVA_STYLE_ENUM_SOLID, 3, kDouble), 0);
    EXPECT_EQ(TableBorders_Compare(3, TOVA_STYLE_ENUM_SOLID, 3, TOVA_STYLE_ENUM_SOLID), 0);
    EXPECT_GT(TableBorders_Compare(4, TOVA_STYLE_ENUM_INSET, 3, kDouble), 0);
}

// ---- Column widths --------------------------------------------------------------------------------

TEST_F(EditorTableTest, TwoColumnsAtSixtyPercentLeaveTheSecondForty)
{
    Table();
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    Cell(row, 1, 1, {Percent(TOVA_STYLE_NAME_WIDTH, 60000)});
    Cell(row, 1, 1, {Percent(TOVA_STYLE_NAME_WIDTH, 60000)});
    SetTableWord(TOVA_EDITOR_TABLE_AVAILWIDTH, 200);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        EXPECT_EQ(s.fColumns[0].fPercentShare, 60000);
        EXPECT_EQ(s.fColumns[1].fPercentShare, 40000);
    });
}

TEST_F(EditorTableTest, AColumnWithAPercentWidthGivesItsColumnThePercentAndNoAutomaticWidth)
{
    Table();
    const tova_pix group = Group(TOVA_STYLE_ENUM_TABLE_COLUMN_GROUP);
    Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_COLUMN), Percent(TOVA_STYLE_NAME_WIDTH, 30000)}, group);
    Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_COLUMN), Px(TOVA_STYLE_NAME_WIDTH, 45)}, group);
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    Cell(row);
    Cell(row);
    Cell(row);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        ASSERT_EQ(s.fTableInfo->fCols, 3);
        EXPECT_EQ(s.fColumns[0].fPercent, 30000);
        EXPECT_EQ(s.fColumns[0].fAutoWeight, 0);
        EXPECT_EQ(s.fColumns[1].fMaxWidth, 45);
        EXPECT_EQ(s.fColumns[1].fAutoWeight, 0);
        EXPECT_EQ(s.fColumns[2].fAutoWeight, 1);
        EXPECT_EQ(s.fColumns[0].fGroup, Box(group));
    });
}

TEST_F(EditorTableTest, FixedLayoutSplitsASpanOf101Into50And50To51)
{
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    Cell(Row(body), 1, 2, {Px(TOVA_STYLE_NAME_WIDTH, 101)});
    // A second row makes the second column; only the first row counts.
    const tova_pix row = Row(body);
    Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 300)});
    Cell(row);
    SetTableWord(TOVA_EDITOR_TABLE_LAYOUT, TOVA_STYLE_ENUM_FIXED);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        ASSERT_EQ(s.fTableInfo->fCols, 2);
        EXPECT_EQ(s.fColumns[0].fMinWidth, 50);
        EXPECT_EQ(s.fColumns[0].fMaxWidth, 50);
        EXPECT_EQ(s.fColumns[1].fMinWidth, 50);
        EXPECT_EQ(s.fColumns[1].fMaxWidth, 51);
    });
    // The older handsets lay it out as an automatic table: the columns take
    // their cells' widths, not the first row's split.
    fClass.fOlderLineRules = TOVA_EDITOR_OLDER_NO_FIXED_TABLES;
    EXPECT_EQ(TPageEditor_TableLayout(&fEditor, fTable), TOVA_STYLE_ENUM_AUTO);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) { EXPECT_EQ(s.fColumns[0].fMaxWidth, 300); });
    fClass.fOlderLineRules = 0;
    EXPECT_EQ(TPageEditor_TableLayout(&fEditor, fTable), TOVA_STYLE_ENUM_FIXED);
}

// A fixed table of 200 pixels gives what its pixel column leaves to its
// automatic one; the older handsets lay it out as an automatic table, whose
// empty column takes nothing and whose other column takes the room.
TEST_F(EditorTableTest, AFixedTablesRoomGoesToItsAutomaticColumnButNotOnTheOlderHandsets)
{
    for (const uint32_t rules : {0u, uint32_t(TOVA_EDITOR_OLDER_NO_FIXED_TABLES)}) {
        SCOPED_TRACE(rules);
        fClass.fOlderLineRules = rules;
        Table();
        const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
        Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 40)});
        Cell(row);
        SetTableWord(TOVA_EDITOR_TABLE_LAYOUT, TOVA_STYLE_ENUM_FIXED);
        SetTableWord(TOVA_EDITOR_TABLE_AVAILWIDTH, 200);
        SetTableWord(TOVA_EDITOR_TABLE_SHRINK, 0);
        SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 0);
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, fTable));
        WithGrid([&](TTableGridState& s) {
            ASSERT_EQ(s.fTableInfo->fCols, 2);
            const std::pair<int32_t, int32_t> widths{s.fColumns[0].fMaxWidth, s.fColumns[1].fMaxWidth};
            EXPECT_EQ(widths, rules ? std::pair(200, 0) : std::pair(40, 160));
        });
    }
    fClass.fOlderLineRules = 0;
}

// A cell spanning a percentage column and an automatic one, both as wide as
// their words: the newest handsets widen both alike, the older only the
// automatic one.
TEST_F(EditorTableTest, ASpanningCellOfTheOlderHandsetsWidensOnlyItsAutomaticColumns)
{
    UseThreeWords();
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row = Row(body);
    HoldThreeWords(Cell(row, 1, 1, {Percent(TOVA_STYLE_NAME_WIDTH, 20000)}));
    HoldThreeWords(Cell(row));
    Cell(Row(body), 1, 2, {Px(TOVA_STYLE_NAME_WIDTH, 300)});
    SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 2);
    for (const uint32_t rules : {0u, uint32_t(TOVA_EDITOR_OLDER_SPAN_AUTO)}) {
        SCOPED_TRACE(rules);
        fClass.fOlderLineRules = rules;
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        WithGrid([&](TTableGridState& s) {
            ASSERT_EQ(s.fTableInfo->fCols, 2);
            const int32_t a = s.fColumns[0].fMaxWidth, b = s.fColumns[1].fMaxWidth;
            EXPECT_EQ(a + b + 2, 300);
            if (rules) EXPECT_EQ(a, 64) << "the percentage column keeps its words' width";
            else EXPECT_EQ(a, b);
        });
    }
    fClass.fOlderLineRules = 0;
    TPageEditor_SetTextSource(&fEditor, nullptr);
}

TEST_F(EditorTableTest, SixColumnsOfAHundredFoldTwoALineOn240Pixels)
{
    Table();
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    tova_pix cells[6];
    for (tova_pix& c : cells) c = Cell(row);
    FoldOn240Pixels();
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    // What the cells' content measured: words that can break down to 10 px.
    WithGrid([&](TTableGridState& s) {
        for (int32_t k = 0; k < 6; ++k) {
            s.fColumns[k].fFitWidth = 5;
            s.fColumns[k].fMinWidth = 10;
            s.fColumns[k].fMaxWidth = s.fColumns[k].fNaturalMax = 100;
        }
        s.fTableInfo->fMinWidth = 60 + 14;
        s.fTableInfo->fMaxWidth = 600 + 14;
    });
    ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, fTable));
    EXPECT_TRUE(uint32_t(TableWord(TOVA_EDITOR_TABLE_FLAGWORD)) & TOVA_TABLE_FOLDED);
    WithGrid([&](TTableGridState& s) {
        for (int32_t k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(s.fColumns[k].fFlags & TOVA_TABLECOL_LINESTART, k == 2 || k == 4 ? 1u : 0u);
            EXPECT_EQ(s.fColumns[k].fMinWidth, 100);
        }
    });
    // Each line starts at the same place, its second cell one column and spacing further.
    for (int32_t k = 0; k < 6; k += 2) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CellWord(cells[k], TOVA_EDITOR_TCELL_X), CellWord(cells[0], TOVA_EDITOR_TCELL_X));
        EXPECT_EQ(CellWord(cells[k + 1], TOVA_EDITOR_TCELL_X), CellWord(cells[k], TOVA_EDITOR_TCELL_X) + 102);
        EXPECT_EQ(CellWord(cells[k], TOVA_EDITOR_TCELL_WIDTH), 100);
    }
}

// A cell's px width is the most its column wants, not the least: six
// cells of 50 px, each holding words that can break down to 16 px, fold
// into two lines of three on 240 pixels instead of making the table 314 wide.
TEST_F(EditorTableTest, CellsOfPixelWidthsWiderThanTheScreenFold)
{
    UseThreeWords();
    Table();
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    tova_pix cells[6];
    for (tova_pix& c : cells) {
        c = Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 50)});
        HoldThreeWords(c);
    }
    FoldOn240Pixels();
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        for (int32_t k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(s.fColumns[k].fMinWidth, 16);
            EXPECT_EQ(s.fColumns[k].fMaxWidth, 50);
        }
    });
    ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, fTable));
    EXPECT_TRUE(uint32_t(TableWord(TOVA_EDITOR_TABLE_FLAGWORD)) & TOVA_TABLE_FOLDED);
    EXPECT_LE(TableWord(TOVA_EDITOR_TABLE_WIDTH), 240);
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CellWord(cells[k], TOVA_EDITOR_TCELL_X), CellWord(cells[k % 3], TOVA_EDITOR_TCELL_X));
        EXPECT_EQ(CellWord(cells[k], TOVA_EDITOR_TCELL_WIDTH), 50);
    }
    EXPECT_EQ(CellWord(cells[1], TOVA_EDITOR_TCELL_X), CellWord(cells[0], TOVA_EDITOR_TCELL_X) + 52);
    TPageEditor_SetTextSource(&fEditor, nullptr);
}

// A folded line's columns take the first level whose sum fits the room:
// their maxima, middles, minima or fits, each grown in proportion to what
// it lacks of the level above, the last column taking what the shares
// leave; without room at all the minima become 0.
TEST(TableFoldedLineTest, ALineTakesTheFirstLevelThatFitsItsRoom)
{
    const struct {
        int32_t fRoom;
        int32_t fWidths[2];
    } rows[] = {
        {200, {50, 70}}, {120, {50, 70}}, {90, {40, 50}}, {60, {30, 30}}, {45, {20, 25}},
        {30, {10, 20}},  {20, {7, 13}},   {10, {5, 5}},   {6, {3, 3}},    {0, {0, 0}},   {-1, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fRoom);
        TTableColumnInfo columns[3]{};
        const int32_t fit[] = {5, 5, 1}, minimum[] = {10, 20, 1}, middle[] = {30, 30, 1}, maximum[] = {50, 70, 1};
        for (int32_t k = 0; k < 3; ++k) {
            columns[k].fFitWidth = fit[k];
            columns[k].fMinWidth = minimum[k];
            columns[k].fMdlWidth = middle[k];
            columns[k].fMaxWidth = maximum[k];
        }
        TTableGridState state{};
        state.fColumns = columns;
        TableColumns_SizeLine(&state, 0, 2, row.fRoom, 10, 30, 60, 120);
        EXPECT_EQ(columns[0].fMinWidth, row.fWidths[0]);
        EXPECT_EQ(columns[1].fMinWidth, row.fWidths[1]);
        EXPECT_EQ(columns[2].fMinWidth, 1) << "a column of another line keeps its width";
    }
}

// A cell of span 2 and maximum 150 over columns of maxima 40 and 60, with a
// cell spacing of 2, gives 48 more: by the maxima of the columns that take
// extra width, the last column the rest. The older handsets do not count a
// percentage column among them.
TEST(TableSpanningCellTest, ASpansExtraMaximumGoesToTheColumnsWithoutAWidth)
{
    enum Kind { kAuto, kPercent, kPixels };
    const struct {
        const char* fName;
        Kind fKinds[2];
        bool fAutoOnly;
        int32_t fMaxima[2];
    } rows[] = {
        {"two automatic columns", {kAuto, kAuto}, false, {59, 89}},
        {"two automatic columns, older", {kAuto, kAuto}, true, {59, 89}},
        {"percent and automatic", {kPercent, kAuto}, false, {59, 89}},
        {"percent and automatic, older", {kPercent, kAuto}, true, {40, 108}},
        {"pixels and pixels, older", {kPixels, kPixels}, true, {59, 89}},
        {"automatic and pixels, older", {kAuto, kPixels}, true, {88, 60}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TTableColumnInfo columns[2]{};
        for (int32_t k = 0; k < 2; ++k) {
            columns[k].fMaxWidth = k == 0 ? 40 : 60;
            columns[k].fMinWidth = columns[k].fFitWidth = 10;
            columns[k].fAutoWeight = row.fKinds[k] == kAuto ? 1 : 0;
            columns[k].fPercent = row.fKinds[k] == kPercent ? 20000 : 0;
        }
        TTableCellInfo cell{};
        cell.fFlags = TOVA_TABLECELL_ORIGIN;
        cell.fColSpan = 2;
        cell.fMaxWidthBP = 150;
        cell.fMinWidthBP = cell.fFitWidth = 10;
        cell.fSpanWeight = 2;
        cell.fPixelWidth = -1;
        TableColumns_SpreadSpanningCell(columns, 0, 2, 2, &cell, row.fAutoOnly);
        EXPECT_EQ(columns[0].fMaxWidth, row.fMaxima[0]);
        EXPECT_EQ(columns[1].fMaxWidth, row.fMaxima[1]);
    }
}

// The gap a band of folded columns must pass before it closes: half of a
// narrow width, at most 20.
TEST(TableFoldedLineTest, TheBandGapIsHalfANarrowWidthAndAtMostTwenty)
{
    for (const auto& [width, gap] : {std::pair{30, 15}, {0, 0}, {-5, 0}, {40, 20}, {41, 20}, {1, 0}, {240, 20}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(TableColumns_BandGap(width), gap);
    }
}

// ---- Heights --------------------------------------------------------------------------------------

TEST_F(EditorTableTest, ASpanNeeding90OverRowsOf20And40AddsNineAndNineteen)
{
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(body);
    const tova_pix span = Cell(row0, 2, 1);
    const tova_pix top = Cell(row0);
    const tova_pix bottom = Cell(Row(body));
    SetTableWord(TOVA_EDITOR_TABLE_VSPACING, 2);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, fTable));
    ContentHeight(span, 90);
    ContentHeight(top, 20);
    ContentHeight(bottom, 40);
    ASSERT_TRUE(TPageEditor_LayoutTableHeight(&fEditor, fTable));
    EXPECT_EQ(CellWord(top, TOVA_EDITOR_TCELL_HEIGHT), 29);
    EXPECT_EQ(CellWord(bottom, TOVA_EDITOR_TCELL_HEIGHT), 59);
    EXPECT_EQ(CellWord(span, TOVA_EDITOR_TCELL_HEIGHT), 90);
    EXPECT_EQ(CellWord(top, TOVA_EDITOR_TCELL_Y), 2);
    EXPECT_EQ(CellWord(bottom, TOVA_EDITOR_TCELL_Y), 33);
    // The record's arrays are given back with the vertical pass.
    const tova_pix info = TPageEditor_TableInfoOf(&fEditor, fTable);
    EXPECT_FALSE(Get<TTableInfo>(info).fCells);
}

TEST_F(EditorTableTest, RowsAskingThirtyAndSeventyPercentOf200Become60And140)
{
    Table();
    const tova_pix body = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix first = Cell(Row(body), 1, 1, {Percent(TOVA_STYLE_NAME_HEIGHT, 30000)});
    const tova_pix second = Cell(Row(body), 1, 1, {Percent(TOVA_STYLE_NAME_HEIGHT, 70000)});
    SetTableWord(TOVA_EDITOR_TABLE_SPECHEIGHT, 200);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    ASSERT_TRUE(TPageEditor_LayoutTableWidth(&fEditor, fTable));
    ContentHeight(first, 20);
    ContentHeight(second, 20);
    ASSERT_TRUE(TPageEditor_LayoutTableHeight(&fEditor, fTable));
    EXPECT_EQ(CellWord(first, TOVA_EDITOR_TCELL_HEIGHT), 60);
    EXPECT_EQ(CellWord(second, TOVA_EDITOR_TCELL_HEIGHT), 140);
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_HEIGHT), 200);
}

// ---- Table box ----------------------------------------------------------------------------------

TEST_F(EditorTableTest, AnAutomaticTableIn300WithMarginsOf10Takes280)
{
    fTableElement = Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10),
                            Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 10)},
                           fBody);
    fTable = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
    ASSERT_TRUE(TPageEditor_ApplyTableStyle(&fEditor, fTableElement));
    ASSERT_TRUE(TPageEditor_ApplyTableWidth(&fEditor, fTableElement));
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_AVAILWIDTH), 280);
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_SHRINK), 1);
    EXPECT_EQ(Get<TEditorBlock>(Box(fTableElement)).fMargin[TOVA_EDITOR_SIDE_LEFT], 10);
}

// A table aligns by its auto margins, else by its parent's alignment; a
// class that does not honour the parent's plain centre, left and right
// keeps only the alignments that the page's attributes gave.
TEST_F(EditorTableTest, ATableAlignsByItsAutoMarginsOrItsParentsAlignment)
{
    const Value auto_left = Enum(TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO);
    const Value auto_right = Enum(TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO);
    struct Case {
        const char* fName;
        std::vector<Value> fMargins;
        int32_t fParentAlign;
        bool fPlainNotHonoured;
        int32_t fAlign;
    } cases[] = {
        {"both margins auto", {auto_left, auto_right}, TOVA_STYLE_ENUM_LEFT, false, TOVA_STYLE_ENUM_CENTER},
        {"left margin auto", {auto_left}, TOVA_STYLE_ENUM_CENTER, false, TOVA_STYLE_ENUM_RIGHT},
        {"right margin auto", {auto_right}, TOVA_STYLE_ENUM_CENTER, true, TOVA_STYLE_ENUM_LEFT},
        {"centred parent", {}, TOVA_STYLE_ENUM_CENTER, false, TOVA_STYLE_ENUM_CENTER},
        {"right parent", {}, TOVA_STYLE_ENUM_RIGHT, false, TOVA_STYLE_ENUM_RIGHT},
        {"centred parent, not honoured", {}, TOVA_STYLE_ENUM_CENTER, true, TOVA_STYLE_ENUM_LEFT},
        {"right parent, not honoured", {}, TOVA_STYLE_ENUM_RIGHT, true, TOVA_STYLE_ENUM_LEFT},
        {"centred by attribute, not honoured", {}, TOVA_STYLE_ENUM_X_CENTER, true, TOVA_STYLE_ENUM_CENTER},
        {"right by attribute, not honoured", {}, TOVA_STYLE_ENUM_X_RIGHT, true, TOVA_STYLE_ENUM_RIGHT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fName);
        tova_pix field = Get<TEditorBlock>(fBodyBlock).fBoxStyle;
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fTextAlign = k.fParentAlign;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
        Change<TEditorBlock>(fBodyBlock, [&](TEditorBlock* b) { b->fBoxStyle = field; });
        if (k.fPlainNotHonoured) fClass.fFlags |= TOVA_EDITORCLASS_FLAG_200;
        else fClass.fFlags &= ~uint32_t(TOVA_EDITORCLASS_FLAG_200);
        StyledTable(fBody, k.fMargins);
        EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_ALIGN), k.fAlign);
    }
}

// A solid border of no width given is medium, for a table as for a block:
// magnified with the pane's page, in the style step and the width step.
TEST_F(EditorTableTest, ATablesMediumBorderIsMagnifiedWithThePage)
{
    const struct {
        uint32_t fFlags;
        int32_t fWidth;
    } rows[] = {{0, 4}, {0x1, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fFlags);
        fPane.fPage.fMagFlags = row.fFlags;
        fPane.fPage.fMagFactor[0] = 512;
        StyledTable(fBody, {Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID)});
        EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_LEFT), row.fWidth);
        ASSERT_TRUE(TPageEditor_ApplyTableWidth(&fEditor, fTableElement));
        EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_LEFT), row.fWidth);
        EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_BORDER) + TOVA_EDITOR_SIDE_RIGHT), 0);
    }
    fPane.fPage.fMagFlags = 0;
}

// A cell's text-indent in px indents its first line; a percentage has no
// width to be taken of before the columns are chosen and counts 0.
TEST_F(EditorTableTest, ACellsTextIndentIsItsPixelsAndAPercentageCountsNothing)
{
    Table();
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    const struct {
        const char* fName;
        Value fIndent;
        int32_t fPixels;
    } cases[] = {
        {"pixels", Px(TOVA_STYLE_NAME_TEXT_INDENT, 20), 20},
        {"percentage", Percent(TOVA_STYLE_NAME_TEXT_INDENT, 10000), 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fName);
        const tova_pix cell = Cell(row, 1, 1, {k.fIndent});
        ASSERT_TRUE(TPageEditor_ApplyCellStyle(&fEditor, cell));
        ASSERT_TRUE(TPageEditor_ApplyCellWidth(&fEditor, cell));
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(&fEditor, Box(cell));
        EXPECT_EQ(box->fTextIndent, k.fPixels);
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, Box(cell));
    }
}

// Where the pane limits spacing, a table keeps no margins or paddings on
// the limited sides (it has no limits of its own), and a cell's paddings
// are held to the cell's own limits.
TEST_F(EditorTableTest, WhereThePaneLimitsSpacingATablesAndItsCellsSpacingIsLimited)
{
    struct Case {
        const char* fName;
        uint32_t fOptions;
        int32_t fWidth, fMarginLeft, fPaddingLeft, fPaddingTop, fCellLeft, fCellRight, fCaptionMargin, fCaptionPadding;
    } cases[] = {
        {"unlimited", 0, 280, 10, 6, 4, 8, 5, 7, 4},
        {"horizontal", TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL, 300, 0, 0, 4, 3, 0, 2, 0},
        {"vertical", TOVA_EDITOR_OPTION_LIMIT_VERTICAL, 280, 10, 6, 0, 8, 5, 7, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fName);
        fPane.fOptionWords[1] = k.fOptions;
        fTableElement = Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10),
                                Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 10), Px(TOVA_STYLE_NAME_PADDING_LEFT, 6),
                                Px(TOVA_STYLE_NAME_PADDING_TOP, 4)},
                               fBody);
        fTable = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
        const tova_pix caption = Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_CAPTION), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 7),
                                         Px(int32_t(TOVA_STYLE_NAME_X_MAX_MARGIN_TOP) + TOVA_EDITOR_SIDE_LEFT, 2),
                                         Px(TOVA_STYLE_NAME_PADDING_RIGHT, 4)},
                                        fTableElement);
        const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)), 1, 1,
                                   {Px(TOVA_STYLE_NAME_PADDING_LEFT, 8), Px(TOVA_STYLE_NAME_PADDING_RIGHT, 5),
                                    Px(int32_t(TOVA_STYLE_NAME_X_MAX_PADDING_TOP) + TOVA_EDITOR_SIDE_LEFT, 3)});
        ASSERT_TRUE(TPageEditor_ApplyTableStyle(&fEditor, fTableElement));
        ASSERT_TRUE(TPageEditor_ApplyTableWidth(&fEditor, fTableElement));
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_AVAILWIDTH), k.fWidth);
        EXPECT_EQ(Get<TEditorBlock>(Box(fTableElement)).fMargin[TOVA_EDITOR_SIDE_LEFT], k.fMarginLeft);
        EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_PADDING) + TOVA_EDITOR_SIDE_LEFT), k.fPaddingLeft);
        EXPECT_EQ(TableWord(int32_t(TOVA_EDITOR_TABLE_PADDING) + TOVA_EDITOR_SIDE_TOP), k.fPaddingTop);
        const TEditorCellBoxStyle* box = TPageEditor_LocateCellBoxStyle(&fEditor, CellOf(cell));
        EXPECT_EQ(box->fPadding[TOVA_EDITOR_SIDE_LEFT], k.fCellLeft);
        EXPECT_EQ(box->fPadding[TOVA_EDITOR_SIDE_RIGHT], k.fCellRight);
        TPageEditor_UnlocateCellBoxStyle(&fEditor, CellOf(cell));
        const TEditorTCaption c = Get<TEditorTCaption>(CellOf(caption));
        EXPECT_EQ(c.fMargin[TOVA_EDITOR_SIDE_LEFT], k.fCaptionMargin);
        EXPECT_EQ(c.fPadding[TOVA_EDITOR_SIDE_RIGHT], k.fCaptionPadding);
    }
}

// An inline, floated and positioned table, each 50% wide with a left margin
// of 10 and a left border of 3, or of automatic width with a cell of 40.
TEST_F(EditorTableTest, InlineFloatedAndPositionedTablesTakeTheirWidthFromTheBlockAroundTheirBox)
{
    StartLayout(&fLayout, 300);
    struct Case {
        const char* fName;
        Value fKind;
        bool fPercent;
        int32_t fTable, fOuter, fBaseX;
    } cases[] = {
        {"float", Enum(TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT), true, 150, 160, 0},
        {"inline", Enum(kDisplay, TOVA_STYLE_ENUM_INLINE_TABLE), true, 150, 160, 0},
        {"absolute", Enum(TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE), true, 150, 160, 20},
        {"float, automatic", Enum(TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT), false, 43, 53, 0},
        {"absolute, automatic", Enum(TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE), false, 43, 53, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<Value> values{Enum(kDisplay, TOVA_STYLE_ENUM_TABLE), c.fKind, Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10),
                                  Px(TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 3),
                                  Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID), Px(TOVA_STYLE_NAME_LEFT, 20)};
        if (c.fPercent) values.push_back(Percent(TOVA_STYLE_NAME_WIDTH, 50000));
        const TElementStyleRef style = StyleOfVector(values);
        ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, fBody, nullptr, tova_pix_nil, &style, &fTableElement, nullptr));
        fTable = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, fTable), TOVA_EDITOR_TYPEID_TABLE);
        Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)), 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 40)});
        ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, fTableElement));
        fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));

        const tova_pix wrapper = Parent(fTable), outer = Parent(wrapper);
        EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_WIDTH), c.fTable);
        EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_BORDER + int32_t(TOVA_EDITOR_SIDE_LEFT)), 3);
        EXPECT_EQ(Get<TEditorBlock>(wrapper).fX, 10);
        // The block around the table holds the margin and the table, nothing of its own.
        const TEditorBlock o = Get<TEditorBlock>(outer);
        EXPECT_EQ(o.fWidth, c.fOuter);
        EXPECT_EQ(o.fMargin[TOVA_EDITOR_SIDE_LEFT], 0);
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(&fEditor, outer);
        EXPECT_EQ(box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 0);
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, outer);
        EXPECT_EQ(Get<TEditorFloatBase>(Parent(outer)).fX, c.fBaseX);
        // Another layout gives the same.
        TPageEditor_InvalidateContextTree(&fEditor, fEditor.fContextRoot);
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_WIDTH), c.fTable);
        EXPECT_EQ(Get<TEditorBlock>(outer).fWidth, c.fOuter);
    }
}

// ---- Marquees (their style rides on the same style-building fixture) -------------------------------
// The block around a marquee shows its box; the block inside only carries the
// scrolling content, aligned as the outer one and without borders.
TEST_F(EditorTableTest, AMarqueesOuterBlockTakesItsBordersAndTheInnerOneItsAlignment)
{
    StartLayout(&fLayout, 300, 400);
    const TElementStyleRef style =
        StyleOf({Enum(kDisplay, TOVA_STYLE_ENUM_WAP_MARQUEE), Px(TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 4),
                 Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID), Enum(TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER)});
    tova_pix element = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, fBody, nullptr, tova_pix(1), &style, &element, nullptr));
    ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, element));
    fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix inner = Box(element), outer = Parent(Parent(Parent(inner)));
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, Parent(Parent(inner))), TOVA_EDITOR_TYPEID_MARQUEE);
    EXPECT_TRUE(Get<TEditorBlock>(outer).fBlockFlag & TOVA_EDITOR_BLOCK_SCROLLING);
    auto box_of = [&](tova_pix block) {
        const TEditorBlockBoxStyle* b = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
        const std::pair<int32_t, int32_t> out{b->fBorderWidth[TOVA_EDITOR_SIDE_LEFT], b->fTextAlign};
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
        return out;
    };
    EXPECT_EQ(box_of(outer), std::make_pair(4, int32_t(TOVA_STYLE_ENUM_CENTER)));
    EXPECT_EQ(box_of(inner), std::make_pair(0, int32_t(TOVA_STYLE_ENUM_CENTER)));
}

TEST_F(EditorTableTest, AMarqueeKeepsItsParametersAndAVerticalOneWithoutAHeightIs200High)
{
    StartLayout(&fLayout, 300, 400);
    struct Case {
        const char* fName;
        std::vector<Value> fValues;
        int32_t fDir, fLoop, fHeight;
    } cases[] = {
        {"up", {Enum(TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_MARQUEE_UP)}, TOVA_STYLE_ENUM_MARQUEE_UP, -2, 200},
        {"down under max-height 120",
         {Enum(TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_MARQUEE_DOWN), Px(TOVA_STYLE_NAME_MAX_HEIGHT, 120)},
         TOVA_STYLE_ENUM_MARQUEE_DOWN, -2, 120},
        {"up with a height", {Enum(TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_MARQUEE_UP), Px(TOVA_STYLE_NAME_HEIGHT, 30)},
         TOVA_STYLE_ENUM_MARQUEE_UP, -2, 30},
        {"across, endless", {Enum(TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, TOVA_STYLE_ENUM_INFINITE)}, TOVA_STYLE_ENUM_RTL, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<Value> values{Enum(kDisplay, TOVA_STYLE_ENUM_WAP_MARQUEE)};
        values.insert(values.end(), c.fValues.begin(), c.fValues.end());
        const TElementStyleRef style = StyleOfVector(values);
        tova_pix element = tova_pix_nil;
        // A marquee is made for an element of the document only.
        const tova_pix document_node = tova_pix(1);
        ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, fBody, nullptr, document_node, &style, &element, nullptr));
        ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, element));
        fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        const tova_pix marquee = Parent(Parent(Box(element))), outer = Parent(marquee);
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, marquee), TOVA_EDITOR_TYPEID_MARQUEE);
        const TEditorMarqueeRecord m = Get<TEditorMarquee>(marquee).fMarquee;
        EXPECT_EQ(m.fWords[TOVA_EDITOR_MARQUEE_STYLE], TOVA_STYLE_ENUM_SCROLL);
        EXPECT_EQ(m.fWords[TOVA_EDITOR_MARQUEE_DIR], c.fDir);
        EXPECT_EQ(m.fWords[TOVA_EDITOR_MARQUEE_DISPLAY], TOVA_STYLE_ENUM_WAP_MARQUEE);
        if (c.fLoop != -2) {
            EXPECT_EQ(m.fWords[TOVA_EDITOR_MARQUEE_LOOP], c.fLoop);
        }
        EXPECT_EQ(Get<TEditorBlock>(outer).fHeight, c.fHeight);
    }
}

// Under fit-to-width a table that its spacing makes too wide for its room,
// and a cell squeezed below its paddings, give up their spacing first.
TEST_F(EditorTableTest, UnderFitToWidthTablesAndCellsGiveUpTheirSpacingFirst)
{
    fPane.fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    Change<TEditorBlock>(fBodyBlock, [](TEditorBlock* b) { b->fSpecifiedWidth = 100; });
    fTableElement = Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10),
                            Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 10), Px(TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 30),
                            Px(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 30), Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID),
                            Enum(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID)},
                           fBody);
    fTable = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
    const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)), 1, 1,
                               {Px(TOVA_STYLE_NAME_PADDING_LEFT, 20), Px(TOVA_STYLE_NAME_PADDING_RIGHT, 20)});
    ASSERT_TRUE(TPageEditor_ApplyTableStyle(&fEditor, fTableElement));
    ASSERT_TRUE(TPageEditor_ApplyTableWidth(&fEditor, fTableElement));
    // 60 of borders and 20 of margins in 100: the borders take half, the margins go.
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_AVAILWIDTH), 100);
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_BORDER + int32_t(TOVA_EDITOR_SIDE_LEFT)), 25);
    EXPECT_EQ(TableWord(TOVA_EDITOR_TABLE_BORDER + int32_t(TOVA_EDITOR_SIDE_RIGHT)), 25);
    EXPECT_EQ(Get<TEditorBlock>(Box(fTableElement)).fMargin[TOVA_EDITOR_SIDE_LEFT], 0);

    // A cell of 10 with paddings of 20: the paddings shrink to fit.
    ASSERT_TRUE(TPageEditor_ApplyCellBoxStyle(&fEditor, cell));
    TPageEditor_SetCellWord(&fEditor, CellOf(cell), TOVA_EDITOR_TCELL_WIDTH, 10);
    ASSERT_TRUE(TPageEditor_SizeCellContent(&fEditor, CellOf(cell)));
    EXPECT_EQ(Get<TEditorFloatBase>(Parent(Box(cell))).fX, 5);
    EXPECT_EQ(Get<TEditorBlock>(Box(cell)).fWidth, 0);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_WIDTH), 10);
    // Without fit-to-width they stay, and the content has no width.
    fPane.fOptionWords[0] &= ~TOVA_PANE_FIT_TO_WIDTH;
    ASSERT_TRUE(TPageEditor_ApplyCellBoxStyle(&fEditor, cell));
    ASSERT_TRUE(TPageEditor_SizeCellContent(&fEditor, CellOf(cell)));
    EXPECT_EQ(Get<TEditorFloatBase>(Parent(Box(cell))).fX, 20);
    EXPECT_EQ(Get<TEditorBlock>(Box(cell)).fWidth, 0);
}

TEST_F(EditorTableTest, ANowrapCellWithAPixelWidthTakesItAsItsMinimum)
{
    // Every cell holds the same three words: a word is 16 pixels wide, the
    // line 64. A cell of a fixed-layout table measures nothing of its own, so
    // there the pixel width alone shows; in an automatic one a nowrap cell's
    // px width (with its paddings) raises both measures of its content.
    UseThreeWords();
    struct Case {
        const char* name;
        bool fixed;
        int32_t nowrap;
        int32_t width, padding;  // px; 0: none
        int32_t minimum, maximum;
    } cases[] = {
        {"wrapping: the widest word, the line", false, 0, 0, 0, 16, 64},
        {"nowrap: the line both ways", false, 1, 0, 0, 64, 64},
        {"nowrap with a width below the line: the width, the line", false, 1, 30, 10, 50, 84},
        {"nowrap with a width above the line: the width both ways", false, 1, 100, 0, 100, 100},
        {"fixed, wrapping, with a width: the width as its maximum only", true, 0, 80, 0, 0, 80},
        {"fixed, nowrap, without a width: nothing", true, 1, 0, 0, 0, 0},
        {"fixed, nowrap, with a width: the width both ways", true, 1, 80, 0, 80, 80},
    };
    for (const Case& r : cases) {
        SCOPED_TRACE(r.name);
        Table();
        const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
        const TPageEditorCellParams spans{1, 1, r.nowrap};
        TPageEditorBoxParams params{};
        params.fCell = &spans;
        std::vector<Value> values{Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_CELL)};
        if (r.width)
            values.push_back(Px(TOVA_STYLE_NAME_WIDTH, r.width));
        if (r.padding) {
            values.push_back(Px(TOVA_STYLE_NAME_PADDING_LEFT, r.padding));
            values.push_back(Px(TOVA_STYLE_NAME_PADDING_RIGHT, r.padding));
        }
        const TElementStyleRef style = StyleOfVector(values);
        tova_pix element = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, row, nullptr, tova_pix_nil, &style, &element, &params));
        HoldThreeWords(element);
        if (r.fixed)
            SetTableWord(TOVA_EDITOR_TABLE_LAYOUT, TOVA_STYLE_ENUM_FIXED);
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        WithGrid([&](TTableGridState& s) {
            EXPECT_EQ(s.fCells[0].fMinWidthBP, r.minimum);
            EXPECT_EQ(s.fCells[0].fMaxWidthBP, r.maximum);
        });
    }
    TPageEditor_SetTextSource(&fEditor, nullptr);
}

TEST_F(EditorTableTest, AnAmountGoesToColumnsByTheirMaximaAndTheRestToTheLast)
{
    struct Case {
        const char* name;
        std::vector<int32_t> maxima;
        int32_t amount, totalMax;
        std::vector<int32_t> added;
    } cases[] = {
        {"shares by maxima, the rounding rest to the last", {30, 90}, 7, 120, {1, 6}},
        {"three columns", {10, 20, 30}, 7, 60, {1, 2, 4}},
        {"no maxima: even shares, the rest to the last", {0, 0, 0}, 7, 0, {2, 2, 3}},
        {"one column takes it all", {50}, 9, 50, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TTableColumnInfo> columns(c.maxima.size());
        for (size_t k = 0; k < columns.size(); ++k) {
            columns[k].fMaxWidth = c.maxima[k];
            columns[k].fMinWidth = 5;
        }
        TableColumns_AddByMax(columns.data(), int32_t(columns.size()), c.amount, &TTableColumnInfo::fMinWidth,
                              c.totalMax);
        for (size_t k = 0; k < columns.size(); ++k) {
            EXPECT_EQ(columns[k].fMinWidth, 5 + c.added[k]) << "column " << k;
            EXPECT_EQ(columns[k].fMaxWidth, c.maxima[k]) << "only the field given changes";
        }
    }
}

TEST_F(EditorTableTest, ACaptionWiderThanTheColumnsWidensThemByTheirMaxima)
{
    // Two nowrap cells fixed at 30 and 90 pixels; the caption's width, its margins
    // and its paddings decide whether and by how much the columns widen.
    struct Case {
        const char* name;
        std::vector<Value> caption;
        int32_t tableMin, tableMax;
        int32_t first, second;  // the columns' minima
    } cases[] = {
        {"a narrow caption leaves the columns", {Px(TOVA_STYLE_NAME_WIDTH, 50)}, 120, 120, 30, 90},
        {"a caption of 127 adds 7: 1 and the rest 6", {Px(TOVA_STYLE_NAME_WIDTH, 127)}, 127, 127, 31, 96},
        {"its margins count", {Px(TOVA_STYLE_NAME_WIDTH, 100), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10),
                               Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 30)},
         140, 140, 35, 105},
        {"its paddings count on the content", {Px(TOVA_STYLE_NAME_WIDTH, 100), Px(TOVA_STYLE_NAME_PADDING_LEFT, 12),
                                              Px(TOVA_STYLE_NAME_PADDING_RIGHT, 12)},
         124, 124, 31, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table();
        SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 0);
        const TPageEditorCaptionParams inTable{0};
        TPageEditorBoxParams params{};
        params.fCaption = &inTable;
        std::vector<Value> caption{Enum(kDisplay, TOVA_STYLE_ENUM_TABLE_CAPTION)};
        caption.insert(caption.end(), c.caption.begin(), c.caption.end());
        const TElementStyleRef style = StyleOfVector(caption);
        tova_pix element = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, fTableElement, nullptr, tova_pix_nil, &style, &element,
                                                   &params));
        const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
        Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 30)}, 1);
        Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 90)}, 1);
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        WithGrid([&](TTableGridState& s) {
            ASSERT_EQ(s.fTableInfo->fCols, 2);
            ASSERT_EQ(s.fTableInfo->fCaptionCount, 1);
            EXPECT_EQ(s.fTableInfo->fMinWidth, c.tableMin);
            EXPECT_EQ(s.fTableInfo->fMaxWidth, c.tableMax);
            EXPECT_EQ(s.fColumns[0].fMinWidth, c.first);
            EXPECT_EQ(s.fColumns[1].fMinWidth, c.second);
            EXPECT_GE(s.fColumns[0].fMaxWidth, s.fColumns[0].fMinWidth);
            EXPECT_GE(s.fColumns[1].fMaxWidth, s.fColumns[1].fMinWidth);
        });
    }
}

TEST_F(EditorTableTest, RemovingAMeasuredTableFreesTheGridsOfItAndOfTheTablesInItsCells)
{
    Table();
    const tova_pix outer = fTable, outer_wrapper = Box(fTableElement);
    const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
    fTableElement = Append({Enum(kDisplay, TOVA_STYLE_ENUM_TABLE)}, cell);
    const tova_pix inner = TTree_LastChild(&fEditor.fTree, Box(fTableElement));
    Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, inner));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, outer));
    const TPageEditorBlockInfoEx hangs{1, 2, 3, 4};
    ASSERT_TRUE(TPageEditor_SetTableOverhangs(&fEditor, outer, &hangs));
    TTankUsage measured{};
    tova_std_memory_debug_usage(&measured);
    // A selection that ends in an inner cell goes with the table.
    fEditor.fSelection[0] = TPageEditorSelectionEnd{cell, {TOVA_DOWN, 0}};
    fEditor.fSelection[1] = TPageEditorSelectionEnd{inner, {TOVA_DOWN, 0}};

    TPageEditor_RemoveTable(&fEditor, outer);
    EXPECT_EQ(fEditor.fSelection[0].fItem, tova_pix_nil);
    EXPECT_EQ(fEditor.fSelection[1].fItem, tova_pix_nil);
    TTankUsage removed{};
    tova_std_memory_debug_usage(&removed);
    // Each one-cell grid holds a cell, a column and a row array.
    EXPECT_LE(removed.fHandles, measured.fHandles - 6);
    EXPECT_EQ(TTree_FirstChild(&fEditor.fTree, outer_wrapper), tova_pix_nil);
}

TEST_F(EditorTableTest, ABlockWithAPixelWidthInACellCountsItsWidthAndItsOwnMargins)
{
    // The block is made, as a page maker makes it, before its cell has any
    // width: what the cell measures must not depend on the margins solved there.
    const StyledWidths cases[] = {
        {"its width", {Px(TOVA_STYLE_NAME_WIDTH, 100)}, 100, 100},
        {"a narrow one", {Px(TOVA_STYLE_NAME_WIDTH, 10)}, 10, 10},
        {"with its margins", {Px(TOVA_STYLE_NAME_WIDTH, 100), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10),
                              Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 20)}, 130, 130},
        {"auto margins count nothing", {Px(TOVA_STYLE_NAME_WIDTH, 100), Enum(TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO),
                                        Enum(TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO)}, 100, 100},
        {"with borders and paddings", {Px(TOVA_STYLE_NAME_WIDTH, 100), Px(TOVA_STYLE_NAME_PADDING_LEFT, 4),
                                       Px(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 3),
                                       Enum(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID)}, 107, 107},
    };
    for (const StyledWidths& c : cases) {
        SCOPED_TRACE(c.name);
        Table();
        SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 0);
        const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
        std::vector<Value> values{Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK)};
        values.insert(values.end(), c.values.begin(), c.values.end());
        const TElementStyleRef style = StyleOfVector(values);
        tova_pix element = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, cell, nullptr, tova_pix_nil, &style, &element, nullptr));
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMIN), c.minimum);
        EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMAX), c.maximum);
        WithGrid([&](TTableGridState& s) { EXPECT_EQ(s.fTableInfo->fMinWidth, c.minimum); });
    }
}

TEST_F(EditorTableTest, WhereThePaneLimitsSpacingABlockInACellCountsItsMarginsAsLimited)
{
    fPane.fOptionWords[1] |= TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL;
    Table();
    const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
    // A left margin of 30 held to 10; the right one has no limit and goes.
    Append({Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), Px(TOVA_STYLE_NAME_WIDTH, 100), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 30),
            Px(int32_t(TOVA_STYLE_NAME_X_MAX_MARGIN_TOP) + TOVA_EDITOR_SIDE_LEFT, 10), Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 20)},
           cell);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMIN), 110);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMAX), 110);
}

TEST_F(EditorTableTest, ABlockAfterAFixedBlockInAnIndentedOneMeasuresFromTheCellsEdge)
{
    // An automatic block indented by its margin holds one of 100 px; a block
    // of 150 px follows the indented one.
    Table();
    const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
    const tova_pix indented = Append({Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10)}, cell);
    Append({Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), Px(TOVA_STYLE_NAME_WIDTH, 100)}, indented);
    Append({Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), Px(TOVA_STYLE_NAME_WIDTH, 105)}, cell);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMIN), 110);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMAX), 110);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTSUM), 10 + 110 + 105);
}

TEST_F(EditorTableTest, ABlockOfNoWidthKeepsWhatItHoldsOutOfTheMeasure)
{
    Table();
    const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
    const tova_pix none = Append({Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), Px(TOVA_STYLE_NAME_WIDTH, 0)}, cell);
    Append({Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), Px(TOVA_STYLE_NAME_WIDTH, 50)}, none);
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMIN), 0);
    EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMAX), 0);
}

TEST_F(EditorTableTest, ACollapsedBorderCountsInItsCellsWidthByTheHalvesItOwns)
{
    // Empty cells: what a cell measures is its share of the collapsed edges.
    // A 4 px left edge gives its cell 2; a 5 px right edge gives 2, the other
    // 3 of it lying right of the cell.
    CollapsingTable();
    const tova_pix row = Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP));
    Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 4), Enum(TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID)});
    Cell(row, 1, 1, {Px(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 5), Enum(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID)});
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    WithGrid([&](TTableGridState& s) {
        for (int32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(s.fCells[k].fMinWidthBP, 2);
            EXPECT_EQ(s.fCells[k].fMaxWidthBP, 2);
        }
        EXPECT_EQ(s.fCells[0].fEdge[TOVA_EDITOR_SIDE_LEFT], 2);
        EXPECT_EQ(s.fCells[1].fEdge[TOVA_EDITOR_SIDE_RIGHT], 3);
    });
}

TEST_F(EditorTableTest, ABottomEdgeIsARowEdgeWithinItsGroupAndAGroupEdgeAtItsEnd)
{
    Table();
    const tova_pix first = Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP);
    const tova_pix row0 = Row(first);
    const tova_pix a = Cell(row0);
    const tova_pix b = Cell(row0, 2, 1);  // to the group's second row of three
    Row(first);
    const tova_pix c = Cell(Row(first));
    const tova_pix d = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    struct Case {
        const char* name;
        tova_pix cell;
        uint32_t bottom;
    } cases[] = {
        {"a row of the group follows", a, TOVA_TABLEEDGE_ROW},
        {"a row follows the rows it spans", b, TOVA_TABLEEDGE_ROW},
        {"the group's last row", c, TOVA_TABLEEDGE_ROW | TOVA_TABLEEDGE_GROUP},
        {"the table's last row", d, TOVA_TABLEEDGE_BELOW},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const uint32_t edges = uint32_t(CellWord(k.cell, TOVA_EDITOR_TCELL_EDGES));
        EXPECT_EQ((edges >> (8 * TOVA_EDITOR_SIDE_BOTTOM)) & 0x7F, k.bottom);
    }
}

TEST_F(EditorTableTest, OnAMagnifiedPaneACellsOwnBorderWidthIsNotMagnifiedAgain)
{
    fPane.fOptionWords[0] |= TOVA_PANE_MAGNIFIED;
    fPane.fPage.fMagFactor[0] = 512;
    Table();
    SetTableWord(TOVA_EDITOR_TABLE_PARAM2, 0x7F);  // rules on every edge
    const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)), 1, 1, {Px(TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 3)});
    ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
    const TEditorCellBoxStyle* box = TPageEditor_LocateCellBoxStyle(&fEditor, CellOf(cell));
    EXPECT_EQ(box->fBorderWidth[TOVA_EDITOR_SIDE_TOP], 3);
    for (int32_t side : {TOVA_EDITOR_SIDE_RIGHT, TOVA_EDITOR_SIDE_BOTTOM, TOVA_EDITOR_SIDE_LEFT})
        EXPECT_EQ(box->fBorderWidth[side], 2) << side;
    TPageEditor_UnlocateCellBoxStyle(&fEditor, CellOf(cell));
}

TEST_F(EditorTableTest, ATableInACellCountsWithItsMarginsUnlessItCollapsesAndAWidthFixesIt)
{
    // The inner table's one cell holds the three words.
    UseThreeWords();
    const Value margins[] = {Px(TOVA_STYLE_NAME_MARGIN_LEFT, 10), Px(TOVA_STYLE_NAME_MARGIN_RIGHT, 20)};
    const Value collapse = Enum(TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE);
    const StyledWidths cases[] = {
        {"its own widths", {}, 16, 64},
        {"with its margins", {margins[0], margins[1]}, 46, 94},
        {"collapsing, without its margins", {margins[0], margins[1], collapse}, 16, 64},
        {"a width of nothing: its minimum both ways", {Px(TOVA_STYLE_NAME_WIDTH, 0)}, 16, 16},
        {"a width above its minimum: that width", {Px(TOVA_STYLE_NAME_WIDTH, 40)}, 40, 40},
    };
    for (const StyledWidths& c : cases) {
        SCOPED_TRACE(c.name);
        Table();
        const tova_pix outer = fTable;
        const tova_pix cell = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
        StyledTable(cell, c.values);
        SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 0);
        const tova_pix words = Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)));
        HoldThreeWords(words);
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, outer));
        EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMIN), c.minimum);
        EXPECT_EQ(CellWord(cell, TOVA_EDITOR_TCELL_CONTENTMAX), c.maximum);
    }
    TPageEditor_SetTextSource(&fEditor, nullptr);
}

TEST_F(EditorTableTest, AFloatedTableOfAPercentWidthMeasuresThatShareOfTheBlockItFloatsIn)
{
    // The body is 300 pixels wide; the table's one nowrap cell asks for 40.
    const StyledWidths cases[] = {
        {"half of 300", {Enum(TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT), Percent(TOVA_STYLE_NAME_WIDTH, 50000)}, 150, 150},
        {"automatic: its cell", {Enum(TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT)}, 40, 40},
        {"a table in the flow has no share to take", {Percent(TOVA_STYLE_NAME_WIDTH, 50000)}, 40, 40},
    };
    for (const StyledWidths& c : cases) {
        SCOPED_TRACE(c.name);
        StyledTable(fBody, c.values);
        SetTableWord(TOVA_EDITOR_TABLE_HSPACING, 0);
        Cell(Row(Group(TOVA_STYLE_ENUM_TABLE_ROW_GROUP)), 1, 1, {Px(TOVA_STYLE_NAME_WIDTH, 40)}, 1);
        ASSERT_TRUE(TPageEditor_MeasureTable(&fEditor, fTable));
        int32_t minimum = 0, maximum = 0;
        ASSERT_TRUE(TPageEditor_TableWidths(&fEditor, fTable, &minimum, &maximum));
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    }
}

}  // namespace
