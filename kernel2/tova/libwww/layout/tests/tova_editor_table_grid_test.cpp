// Tables built in the layout tree, measured, laid out across and placed:
// cell and table positions and sizes worked by hand for spans, percentages,
// fixed widths, borders and spacing, captions, frame and rules, collapsed
// borders and the folded layout of a table too wide for its pane.
#include "tova/libwww/layout/tova_editor_table_grid.h"

#include "tova/libwww/layout/tests/tova_editor_table_fixture.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_table_style.h"

#include <cstring>
#include <string>

using namespace tova2;

namespace {

using namespace tova2::table_testing;

// One cell to build. The braces in the tables below give column span, row span, width and height
// in this order, so {2, 1, 200, 10} is two columns wide and holds a block of 200. A span of 0 is
// passed on as it is and means "to the end". An empty fStyle gives the cell a style without
// properties.
struct CellPlan {
    int32_t fColSpan = 1;
    int32_t fRowSpan = 1;
    int32_t fWidth = 0;   // of a fixed block inside; 0 none
    int32_t fHeight = 0;  // the content height the cell's layout gives
    Body fStyle;
};
using Rows = std::vector<std::vector<CellPlan>>;

// One value serves both directions. Most cases pass 0 to get positions without gaps, since a table
// without this property is laid out with a spacing of 2.
void Spacing(TElementStyleEdit* e, int32_t spacing)
{
    TElementStyle_SetPair(e, TOVA_STYLE_NAME_BORDER_SPACING, 0, TOVA_STYLE_ENUM_ANON, spacing, spacing,
                          TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PX);
}

// Takes a table through the layout steps one at a time: Build makes the items, Measure fills the
// grid records with minimum and maximum widths, Across gives x and width, Place gives y and
// height. The order matters, because each step reads what the one before left in the tree. Place
// also releases the working records, so CellRecord can be used only between Measure and Place.
class EditorTableGridTest : public EditorTableTest {
protected:
    // fHeights runs parallel to fCells, and Place reads both with one index. A test that adds
    // cells by hand must therefore add to both lists.
    struct Built {
        tova_pix fElement = tova_pix_nil;
        tova_pix fTable = tova_pix_nil;
        std::vector<tova_pix> fCells;  // TCELL items, row by row
        std::vector<int32_t> fHeights;
    };

    // Goes down from a cell or caption item through its float base to the block that holds the
    // content, the reverse of Up(Box(element), 2).
    tova_pix ContentBlockOf(tova_pix part)
    {
        return TTree_FirstChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, part));
    }
    // Stands in for real content: with its width fixed, the block gives its cell a known minimum
    // and maximum without any text to measure.
    tova_pix FixedBlock(tova_pix parent_block, int32_t width)
    {
        const tova_pix block = TPageEditor_AppendBlock(&fEditor, parent_block, tova_pix_nil, 0x10);
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) { r->fContentWidth = width; });
        return block;
    }
    // Without params the table gets no alignment and no rules. With no rows the row group is still
    // made but stays empty, and the caller can add a group of its own afterwards. The cells'
    // heights are only noted here; they reach the tree in Place.
    Built Build(const Body& table_style, const Rows& rows, const int32_t params[3] = nullptr)
    {
        static const int32_t kPlain[3] = {kNoAlign, 0, 0};
        Built b;
        b.fElement = TPageEditor_BuildTable(&fEditor, fBody, Style(table_style), params ? params : kPlain);
        b.fTable = TableItem(b.fElement);
        const tova_pix group = TPageEditor_BuildRowGroup(&fEditor, b.fElement, tova_pix_nil, 3);
        for (const auto& row : rows) {
            const tova_pix trow = TPageEditor_BuildRow(&fEditor, group, tova_pix_nil);
            for (const CellPlan& plan : row) {
                // The row span comes first here, while CellPlan names the column span first.
                const int32_t cell_params[3] = {plan.fRowSpan, plan.fColSpan, 0};
                const Body none = [](TElementStyleEdit*) {};
                const tova_pix cell = TPageEditor_BuildCell(&fEditor, trow, Style(plan.fStyle ? plan.fStyle : none),
                                                            cell_params);
                EXPECT_NE(cell, tova_pix_nil);
                // A width of 0 leaves the cell without a block, for tests that put in content of
                // their own.
                if (plan.fWidth > 0)
                    FixedBlock(Box(cell), plan.fWidth);
                EXPECT_TRUE(TPageEditor_ResetCellStyle(&fEditor, cell));
                // The list holds the cell's layout item, two levels above the block that Box
                // gives, because position and size are kept on that item.
                b.fCells.push_back(Up(Box(cell), 2));
                b.fHeights.push_back(plan.fHeight);
            }
        }
        EXPECT_TRUE(TPageEditor_FormatTableStyle(&fEditor, b.fElement));
        return b;
    }
    bool Measure(const Built& b)
    {
        // The pass works with this copy of the table's record. Tests look at the outcome by
        // reading the item from the tree again, not through rec.
        auto rec = Read<TEditorTableItem>(b.fTable);
        return TPageEditor_MeasureTable(&fEditor, b.fTable, &rec) != 0;
    }
    void Across(const Built& b)
    {
        auto rec = Read<TEditorTableItem>(b.fTable);
        // A failed ASSERT returns from Across only; the calling test goes on with its next line.
        ASSERT_TRUE(TPageEditor_LayoutTableWidths(&fEditor, b.fTable, &rec));
    }
    // What the cells' layout would give, then the placement.
    void Place(const Built& b)
    {
        // The cells' contents are never formatted on this path, so the height that formatting
        // would give is written into the items before the rows are placed.
        for (size_t i = 0; i < b.fCells.size(); ++i)
            Edit<TEditorCellItem>(b.fCells[i], [&](TEditorCellItem* r) { r->fContentHeight = b.fHeights[i]; });
        auto rec = Read<TEditorTableItem>(b.fTable);
        TPageEditor_PlaceTable(&fEditor, b.fTable, &rec);
    }
    // Collects one field of the built cells in building order, so that a whole table can be
    // compared with a single list.
    std::vector<int32_t> Cells(const Built& b, int32_t TEditorCellItem::*field)
    {
        std::vector<int32_t> out;
        for (const tova_pix cell : b.fCells)
            out.push_back(Read<TEditorCellItem>(cell).*field);
        return out;
    }
    // Looks up a slot of the grid, not the n-th built cell: a cell that spans covers several
    // slots. row and col must lie inside the measured grid, as nothing checks them here.
    TEditorTableCell CellRecord(const Built& b, int32_t row, int32_t col)
    {
        TEditorTableView view;
        const tova_pix info = Read<TEditorTableItem>(b.fTable).fTableInfo;
        EXPECT_TRUE(TPageEditor_LockTableInfo(&fEditor, info, &view));
        // Slots are stored row by row: with 2 columns, row 1 and column 0 is slot 2. The record is
        // copied before the unlock, since the view's pointers belong to the lock.
        const TEditorTableCell cell = view.fCells[row * view.fInfo->fCols + col];
        TPageEditor_UnlockTableInfo(&fEditor, info, &view);
        return cell;
    }
};

using V = std::vector<int32_t>;

// The four lists have one entry for each built cell, row by row. Slots that are merely covered by
// a span have none, so the colspan case with its three cells lists three values although its grid
// has four slots.
struct LayoutCase {
    const char* fName;
    Body fTableStyle;
    Rows fRows;
    V fX, fWidth, fY, fHeight;
    int32_t fTableWidth, fTableHeight;
};

// After a failed table pass the newer handsets clear the whole grid record,
// the older release only its four handles and keep its counts and sizes.
TEST_F(EditorTableGridTest, AReleasedGridKeepsItsCountsOnOlderHandsets)
{
    TTree* tree = &fEditor.fTree;
    for (const bool older : {false, true}) {
        // A bare node takes the place of a measured table, so that the counts and sizes are known
        // exactly before the release.
        const tova_pix info = TTree_AddZeroNode(tree, int32_t(sizeof(TEditorTableInfo)));
        ASSERT_NE(info, tova_pix_nil);
        TEditorTableInfo record{};
        record.fRows = 3;
        record.fCols = 2;
        record.fMinWidth = 40;
        // Two real handles give both calls something to free. The remaining handles stay zero, so
        // the calls also meet handles that hold nothing.
        record.fCells = tova2::tova_std_handle_alloc(8);
        record.fRowInfo = tova2::tova_std_handle_alloc(8);
        std::memcpy(TTree_LockItem(tree, info), &record, sizeof record);
        TTree_UnlockItem(tree, info);
        if (older)
            TPageEditor_ReleaseTableGrid(&fEditor, info);
        else
            TPageEditor_FreeTableInfo(&fEditor, info);
        std::memcpy(&record, TTree_LockItem(tree, info), sizeof record);
        TTree_UnlockItem(tree, info);
        // The handles must be gone either way; only the counts and sizes below tell the two
        // releases apart.
        EXPECT_EQ(record.fCells, tova_handle_nil);
        EXPECT_EQ(record.fRowInfo, tova_handle_nil);
        EXPECT_EQ(record.fRows, older ? 3 : 0);
        EXPECT_EQ(record.fCols, older ? 2 : 0);
        EXPECT_EQ(record.fMinWidth, older ? 40 : 0);
        TTree_Remove(tree, info);
    }
}

TEST_F(EditorTableGridTest, CellsAndTablesTakeTheWidthsAndHeightsWorkedByHand)
{
    // A column is as wide as its widest cell and a row as high as its highest. In the first case
    // the columns come to 50 and 60 and the rows to 20 and 30, so the table is 2 + 50 + 2 + 60 + 2
    // = 116 wide and 2 + 20 + 2 + 30 + 2 = 56 high. A spanning cell that needs more than its
    // columns or rows offer makes them grow.
    const LayoutCase cases[] = {
        // The default spacing of 2 around columns of 50 and 60, rows of 20 and 30.
        {"grid", [](TElementStyleEdit*) {}, {{{1, 1, 50, 10}, {1, 1, 30, 20}}, {{1, 1, 20, 30}, {1, 1, 60, 5}}},
         {2, 54, 2, 54}, {50, 60, 50, 60}, {2, 2, 24, 24}, {20, 20, 30, 30}, 116, 56},
        // A spanning cell's extra 120 goes 75 : 45 by the columns' maxima.
        {"colspan", [](TElementStyleEdit* e) { Spacing(e, 0); },
         {{{2, 1, 200, 10}}, {{1, 1, 50, 5}, {1, 1, 30, 5}}}, {0, 0, 125}, {200, 125, 75}, {0, 10, 10},
         {10, 5, 5}, 200, 15},
        // colspan 0 runs to the end of the row.
        {"colspan zero", [](TElementStyleEdit* e) { Spacing(e, 0); },
         {{{1, 1, 10, 1}, {1, 1, 10, 1}, {1, 1, 10, 1}}, {{0, 1, 90, 1}}}, {0, 30, 60, 0}, {30, 30, 30, 90},
         {0, 0, 0, 1}, {1, 1, 1, 1}, 90, 2},
        // A lone colspan 0 makes one column.
        {"colspan zero alone", [](TElementStyleEdit* e) { Spacing(e, 0); }, {{{0, 1, 40, 5}}}, {0}, {40}, {0}, {5},
         40, 5},
        // A given height goes to the row without a height of its own.
        {"table height", [](TElementStyleEdit* e) {
             Spacing(e, 0);
             // The rows need 10 + 10, which leaves 80 of the 100. The first cell has a height of
             // its own, so its row stays at 10 and the second grows to 90.
             Px(e, TOVA_STYLE_NAME_HEIGHT, 100);
         },
         {{{1, 1, 10, 10, [](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_HEIGHT, 10); }}}, {{1, 1, 10, 10}}},
         {0, 0}, {10, 10}, {0, 10}, {10, 90}, 10, 100},
        // A fixed width shares its extra 320 by the maxima 50 : 30.
        {"fixed", [](TElementStyleEdit* e) {
             Spacing(e, 0);
             // The contents need 50 + 30 = 80. Of the remaining 320 the first column gets 320 x 50
             // / 80 = 200 and the second 120, which makes 250 and 150.
             Px(e, TOVA_STYLE_NAME_WIDTH, 400);
         },
         {{{1, 1, 50, 10}, {1, 1, 30, 10}}}, {0, 250}, {250, 150}, {0, 0}, {10, 10}, 400, 10},
        // 25% of 400 for the first cell; the automatic second takes the rest.
        {"percent", [](TElementStyleEdit* e) {
             Spacing(e, 0);
             // Both contents are 10 wide, yet the columns come out at 100 and 300: the percentage
             // counts against the table's width, not against the content.
             Px(e, TOVA_STYLE_NAME_WIDTH, 400);
         },
         {{{1, 1, 10, 10, [](TElementStyleEdit* e) { Percent(e, TOVA_STYLE_NAME_WIDTH, 25); }}, {1, 1, 10, 10}}},
         {0, 100}, {100, 300}, {0, 0}, {10, 10}, 400, 10},
        // A cell two rows high needs 70 more than rows of 10 and 20: 23 and 47.
        {"rowspan", [](TElementStyleEdit* e) { Spacing(e, 0); },
         {{{1, 2, 10, 100}, {1, 1, 10, 10}}, {{1, 1, 10, 20}}}, {0, 10, 10}, {10, 10, 10}, {0, 0, 33},
         {100, 33, 67}, 20, 100},
        // rowspan 0 runs to the end of the row group.
        {"rowspan zero", [](TElementStyleEdit* e) { Spacing(e, 0); },
         {{{1, 0, 10, 0}, {1, 1, 10, 10}}, {{1, 1, 10, 10}}, {{1, 1, 10, 10}}}, {0, 10, 10, 10},
         {10, 10, 10, 10}, {0, 0, 10, 20}, {30, 10, 10, 10}, 20, 30},
        // rowspan 0 in the second row covers the rest of the group.
        {"rowspan zero below", [](TElementStyleEdit* e) { Spacing(e, 0); },
         {{{1, 1, 10, 5}, {1, 1, 10, 5}}, {{1, 0, 10, 0}, {1, 1, 10, 7}}, {{1, 1, 10, 9}}}, {0, 10, 0, 10, 10},
         {10, 10, 10, 10, 10}, {0, 0, 5, 5, 12}, {5, 5, 16, 7, 9}, 20, 21},
        // Borders 2 and paddings 3 of the table, spacing 4.
        {"edges", [](TElementStyleEdit* e) {
             // Before the first cell lie 2 of border, 3 of padding and 4 of spacing, 9 in all.
             // With the same on the far side the table is 9 + 40 + 9 = 58 wide and 9 + 10 + 9 = 28
             // high.
             Spacing(e, 4);
             Borders(e, 2);
             Paddings(e, 3);
         },
         {{{1, 1, 40, 10}}}, {9}, {40}, {9}, {10}, 58, 28},
        // A cell's own borders and paddings widen its column.
        {"cell edges", [](TElementStyleEdit* e) { Spacing(e, 0); },
         {{{1, 1, 40, 10, [](TElementStyleEdit* e) {
               // The width becomes 40 + 2 x (1 + 4) = 50. The height stays 10, because the content
               // height that Place writes is taken as it is, with no borders or paddings added to
               // it.
               Borders(e, 1);
               Paddings(e, 4);
           }}}},
         {0}, {50}, {0}, {10}, 50, 10},
    };
    // Each case adds another table to the same body. That does not disturb the numbers, since cell
    // positions count from the corner of their own table.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.fName);
        const Built b = Build(c.fTableStyle, c.fRows);
        ASSERT_TRUE(Measure(b));
        Across(b);
        EXPECT_EQ(Cells(b, &TEditorCellItem::fX), c.fX);
        EXPECT_EQ(Cells(b, &TEditorCellItem::fWidth), c.fWidth);
        EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fWidth, c.fTableWidth);
        // The widths are checked before this call and the heights after it, because only placement
        // knows the rows.
        Place(b);
        EXPECT_EQ(Cells(b, &TEditorCellItem::fY), c.fY);
        EXPECT_EQ(Cells(b, &TEditorCellItem::fHeight), c.fHeight);
        EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fHeight, c.fTableHeight);
        // Without captions the table's outer box ends where the table itself ends; the caption
        // test below shows the two apart.
        EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fBoxBottom, c.fTableHeight);
        EXPECT_EQ(Read<TEditorTableInfo>(Read<TEditorTableItem>(b.fTable).fTableInfo).fCells.fId, 0u)
            << "the working records go after placement";
    }
}

TEST_F(EditorTableGridTest, ACellsContentStartsInsideItsBorderAndPadding)
{
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 0); },
                          {{{1, 1, 40, 10, [](TElementStyleEdit* e) {
                                Borders(e, 1);
                                Paddings(e, 4);
                            }},
                            {1, 1, 40, 10}}});
    ASSERT_TRUE(Measure(b));
    Across(b);
    // The content's position counts from its own cell: border 1 and padding 4 give 5. The second
    // cell has no edges and so gives 0, although it lies to the right of the first.
    EXPECT_EQ(Read<TEditorFloatBaseItem>(TTree_FirstChild(&fEditor.fTree, b.fCells[0])).fX, 5);
    EXPECT_EQ(Read<TEditorFloatBaseItem>(TTree_FirstChild(&fEditor.fTree, b.fCells[1])).fX, 0);
    Place(b);
}

TEST_F(EditorTableGridTest, ANowrapCellsMinimumIsItsMaximum)
{
    // Build cannot ask for nowrap, so the table starts without rows and the cells are made by
    // hand.
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 0); }, {});
    const tova_pix group = TPageEditor_BuildRowGroup(&fEditor, b.fElement, tova_pix_nil, 3);
    const tova_pix row = TPageEditor_BuildRow(&fEditor, group, tova_pix_nil);
    const Body wide = [](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_WIDTH, 80); };
    // The copy shares the table in the tree with b; only the lists of cells and heights are its
    // own.
    Built grid = b;
    // The nowrap cell is built first and lands in column 0, the ordinary one in column 1.
    for (const int32_t nowrap : {1, 0}) {
        const int32_t params[3] = {1, 1, nowrap};
        const tova_pix cell = TPageEditor_BuildCell(&fEditor, row, Style(wide), params);
        ASSERT_NE(cell, tova_pix_nil);
        FixedBlock(Box(cell), 10);
        ASSERT_TRUE(TPageEditor_ResetCellStyle(&fEditor, cell));
        grid.fCells.push_back(Up(Box(cell), 2));
        grid.fHeights.push_back(1);
    }
    ASSERT_TRUE(Measure(grid));
    // Both cells have a width of 80 and content of 10. With nowrap the minimum rises to the 80;
    // without it the minimum stays at the content's 10, and the 80 sets only the maximum.
    EXPECT_EQ(CellRecord(grid, 0, 0).fMinWidthBP, 80);
    EXPECT_EQ(CellRecord(grid, 0, 0).fMaxWidthBP, 80);
    EXPECT_EQ(CellRecord(grid, 0, 1).fMinWidthBP, 10);
    EXPECT_EQ(CellRecord(grid, 0, 1).fMaxWidthBP, 80);
    EXPECT_EQ(CellRecord(grid, 0, 1).fAutoSpan, 0) << "a width of its own";
    Across(grid);
    Place(grid);
}

TEST_F(EditorTableGridTest, ARowGroupEndsTheRowSpansThatRunToItsEnd)
{
    // The first cell's row span of 0 would run on downwards. The second group brings a row with
    // two cells, which fit into two columns only if the span ends with the first group.
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 0); }, {{{1, 0, 10, 1}, {1, 1, 10, 1}}});
    const tova_pix group = TPageEditor_BuildRowGroup(&fEditor, b.fElement, tova_pix_nil, 3);
    const tova_pix row = TPageEditor_BuildRow(&fEditor, group, tova_pix_nil);
    const int32_t params[3] = {1, 1, 0};
    // These cells are not entered in b, so Place writes no content height for them.
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_NE(TPageEditor_BuildCell(&fEditor, row, tova_pix_nil, params), tova_pix_nil);
    int32_t rows = 0, cols = 0, captions = 0;
    ASSERT_TRUE(TPageEditor_CountTableGrid(&fEditor, b.fTable, &rows, &cols, &captions));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 2);
    ASSERT_TRUE(Measure(b));
    // The span of 0 is resolved to the one row its group has. The slot below it then starts a cell
    // of its own instead of being covered from above.
    EXPECT_EQ(CellRecord(b, 0, 0).fRowSpan, 1);
    EXPECT_TRUE(CellRecord(b, 1, 0).fCellFlag & TOVA_EDITOR_CELL_ORIGIN);
    Across(b);
    Place(b);
}

TEST_F(EditorTableGridTest, TheAvailableWidthIsTheFreeSpanLessTheMargins)
{
    const Built flow = Build([](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 8); }, {{{1, 1, 10, 1}}});
    const Built positioned = Build([](TElementStyleEdit* e) { Enum(e, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE); },
                                   {{{1, 1, 10, 1}}});
    // The zeroed record has a minimum width of 0, so at first the table fits into whatever space
    // is free.
    TEditorTableInfo info{};
    EXPECT_EQ(TPageEditor_TableAvailWidth(&fEditor, flow.fTable, &info), 292);
    // An absolutely positioned table gets -1 in place of a width from the flow.
    EXPECT_EQ(TPageEditor_TableAvailWidth(&fEditor, positioned.fTable, &info), -1);
    // Beside a float leaving 50, a table of 100 goes below the float.
    const tova_pix base = TPageEditor_FindAncestorByType(&fEditor, Box(fBody), TOVA_EDITOR_TYPEID_FLOATBASE);
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, base, 0, 0, 250, 50, 2));
    // The float leaves 300 - 250 = 50, and the margin of 8 takes that to 42. The box's flag
    // 0x80000 stays clear as long as the table can stand beside the float.
    EXPECT_EQ(TPageEditor_TableAvailWidth(&fEditor, flow.fTable, &info), 42);
    EXPECT_FALSE(Read<TEditorBlockItem>(Box(flow.fElement)).fBlockFlag & 0x80000);
    // A minimum of 100 does not fit into 42. The answer goes back to the full 300 - 8 = 292, and
    // the flag on the box now records that the table moves below the float.
    info.fMinWidth = 100;
    EXPECT_EQ(TPageEditor_TableAvailWidth(&fEditor, flow.fTable, &info), 292);
    EXPECT_TRUE(Read<TEditorBlockItem>(Box(flow.fElement)).fBlockFlag & 0x80000);
}

TEST_F(EditorTableGridTest, AFoldingPaneKeepsTheColumnsOfATableOfImages)
{
    fPane->fSettings.fTableLayout = 2;
    // The bits are set straight on the cells' content blocks, so no real text or images are
    // needed.
    constexpr uint32_t kText = 0x80, kImage = 0x100;
    struct Case {
        const char* name;
        std::vector<uint32_t> kinds;
        bool keeps;
    } cases[] = {
        {"images", {kImage, kImage, kImage}, true},
        {"alternating", {kImage, kText, kImage, kText}, false},
        {"one image in three", {kImage, kText, kText}, false},
        {"text", {kText, kText}, false},
    };
    for (const Case& c : cases) {
        // The columns are only 10 wide, far less than the pane, so the answers below come from the
        // kinds of content and not from a lack of room. Half of the cells being images is not
        // enough to keep the columns; images throughout are.
        std::vector<CellPlan> row(c.kinds.size(), CellPlan{1, 1, 10, 1, {}});
        const Built b = Build([](TElementStyleEdit*) {}, {row});
        for (size_t i = 0; i < c.kinds.size(); ++i)
            Edit<TEditorBlockItem>(ContentBlockOf(b.fCells[i]), [&](TEditorBlockItem* r) { r->fBlockFlag |= c.kinds[i]; });
        ASSERT_TRUE(Measure(b));
        // The editor is shared by the cases, so the flag is cleared to make sure that the value
        // checked below was set by this very call.
        fEditor.fEditorFlag &= ~TOVA_EDITOR_FLAG_TABLE_RETRY;
        auto rec = Read<TEditorTableItem>(b.fTable);
        // A result of 0 means that the table keeps its columns, and the retry flag is expected in
        // exactly those cases.
        EXPECT_EQ(TPageEditor_CanFoldTable(&fEditor, b.fTable, &rec) == 0, c.keeps) << c.name;
        EXPECT_EQ((fEditor.fEditorFlag & TOVA_EDITOR_FLAG_TABLE_RETRY) != 0, c.keeps) << c.name;
        Across(b);
        Place(b);
    }
}

TEST_F(EditorTableGridTest, AFittingPaneTakesTheTablesEdgesAgainWhenLaidOut)
{
    fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
    const Built b = Build([](TElementStyleEdit* e) {
        Spacing(e, 0);
        Borders(e, 10);
    }, {{{1, 1, 40, 10}}});
    ASSERT_TRUE(Measure(b));
    // Fitting to the screen thinned the borders after the measuring.
    Edit<TEditorTableItem>(b.fTable, [](TEditorTableItem* r) { r->fBorderWidth[TOVA_STYLE_LEFT] = 1; });
    Across(b);
    EXPECT_EQ(Read<TEditorCellItem>(b.fCells[0]).fX, 1);
    Place(b);
}

TEST_F(EditorTableGridTest, NestedBlockEdgesAddToAContentWidth)
{
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 0); }, {{{1, 1, 0, 10}}});
    const tova_pix cell_block = ContentBlockOf(b.fCells[0]);
    const tova_pix outer = FixedBlock(cell_block, 30);
    Edit<TEditorBlockItem>(outer, [](TEditorBlockItem* r) {
        // With -1 the outer block has no width of its own, and the inner block of 50 decides. The
        // margins 5 and 7 add 12, which gives 62.
        r->fContentWidth = -1;
        r->fMarginLeft = 5;
        r->fMarginRight = 7;
    });
    FixedBlock(outer, 50);
    int32_t max = 0, min = 0, act = 0;
    ASSERT_TRUE(TPageEditor_MeasureBlockWidths(&fEditor, b.fCells[0], &max, &min, &act));
    EXPECT_EQ(min, 62);
    EXPECT_EQ(max, 62);
    // The third result counts the margins on top of the 62 and comes to 74.
    EXPECT_EQ(act, 12 + 62);
    // A box whose width follows its content takes the widest line.
    ASSERT_TRUE(TPageEditor_FitBlockToContent(&fEditor, b.fCells[0]));
    // The cell's block receives the 62, the maximum found above, as its content width.
    EXPECT_EQ(Read<TEditorBlockItem>(cell_block).fContentWidth, 62);
}

TEST_F(EditorTableGridTest, CaptionsStackAboveAndBelowAndWidenTheTable)
{
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 0); }, {{{1, 1, 40, 10}}});
    const tova_pix top = TPageEditor_BuildCaption(&fEditor, b.fElement,
                                                  Style([](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_MARGIN_TOP, 5); }));
    const tova_pix bottom = TPageEditor_BuildCaption(&fEditor, b.fElement, Style([](TElementStyleEdit* e) {
                                                         Px(e, TOVA_STYLE_NAME_MARGIN_TOP, 3);
                                                         Enum(e, TOVA_STYLE_NAME_CAPTION_SIDE, TOVA_STYLE_ENUM_BOTTOM);
                                                     }));
    ASSERT_TRUE(top && bottom);
    // Only the bottom caption has content. Its 100 exceeds the cell's 40, and the column as well
    // as the top caption must follow it.
    FixedBlock(Box(bottom), 100);
    ASSERT_TRUE(Measure(b));
    Across(b);
    EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fWidth, 100) << "the wide caption widens the column";
    EXPECT_EQ(Read<TEditorCellItem>(b.fCells[0]).fWidth, 100);
    const tova_pix top_item = Up(Box(top), 2);
    const tova_pix bottom_item = Up(Box(bottom), 2);
    EXPECT_EQ(Read<TEditorCaptionItem>(top_item).fWidth, 100);
    // The captions' heights are set by hand for the same reason as the cells' heights: nothing
    // formats their contents here.
    Edit<TEditorCaptionItem>(top_item, [](TEditorCaptionItem* r) { r->fHeight = 15; });
    Edit<TEditorCaptionItem>(bottom_item, [](TEditorCaptionItem* r) { r->fHeight = 7; });
    Place(b);
    const auto t = Read<TEditorTableItem>(b.fTable);
    // The top caption takes its margin 5 and its height 15, so the table starts at 20.
    EXPECT_EQ(t.fY, 20) << "the top caption pushes the table down";
    // Caption positions count from the table's top. The upper one, 15 high, ends there and so
    // starts at -15; the lower one follows the row of 10 after its margin of 3.
    EXPECT_EQ(Read<TEditorCaptionItem>(top_item).fY, -15);
    EXPECT_EQ(Read<TEditorCaptionItem>(bottom_item).fY, 10 + 3);
    EXPECT_EQ(t.fBoxTop, 0);
    // The outer box covers the captions too: 20 above the table, 10 of row, then 3 of margin and 7
    // of caption, 40 in all.
    EXPECT_EQ(t.fBoxBottom, 10 + 3 + 7 + 20);
}

TEST_F(EditorTableGridTest, FrameVoidWithRowRulesDrawsOnlyRowBoundaries)
{
    // Only the third parameter is set, which asks for rules between rows. The cells have no border
    // styles of their own, so any border found below comes from this rule.
    const int32_t params[3] = {kNoAlign, 0, TOVA_EDITOR_EDGE_ROWS};
    const Built b = Build([](TElementStyleEdit*) {}, {{{1, 1, 10, 1}, {1, 1, 10, 1}}, {{1, 1, 10, 1}, {1, 1, 10, 1}}},
                          params);
    ASSERT_TRUE(Measure(b));
    const auto first = Read<TEditorCellItem>(b.fCells[0]);
    const auto box = Ex<TEditorCellBoxStyle>(first.fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX);
    // The boundary under the first row appears as a bottom border of 1 on the upper cell, drawn
    // inset. The top belongs to the table's frame and the right to a column boundary, and both
    // stay at 0.
    EXPECT_EQ(box.fBorderWidth[TOVA_STYLE_BOTTOM], 1);
    EXPECT_EQ(box.fBorderWidth[TOVA_STYLE_TOP], 0);
    EXPECT_EQ(box.fBorderWidth[TOVA_STYLE_RIGHT], 0);
    EXPECT_EQ(Ex<TEditorCellExStyle>(first.fExStyle, TOVA_EDITOR_STYLEEX_CELLEX).fBack.fBorderStyle[TOVA_STYLE_BOTTOM],
              TOVA_STYLE_ENUM_INSET);
    EXPECT_TRUE(first.fEdgeFlag[TOVA_STYLE_RIGHT] & TOVA_EDITOR_EDGE_NORULE);
    EXPECT_FALSE(first.fEdgeFlag[TOVA_STYLE_LEFT] & TOVA_EDITOR_EDGE_NORULE) << "the table's side";
    Across(b);
    // The column is 10 wide; the cell covers the spacing of 2 beside it.
    EXPECT_EQ(Read<TEditorCellItem>(b.fCells[0]).fWidth, 12);
    // The last cell has no neighbour whose spacing it could cover, so it keeps the column's 10.
    EXPECT_EQ(Read<TEditorCellItem>(b.fCells[1]).fWidth, 10);
    Place(b);
}

TEST_F(EditorTableGridTest, ACollapsedBorderIsSharedBetweenItsOwnerAndItsNeighbour)
{
    // A positive value marks the cell that owns the border, a negative one its neighbour; the size
    // is the part lying on the neighbour's side. An odd pixel goes to the right-hand cell whoever
    // the owner is. A border of 3 thus splits 1 : 2: a left owner passes on 2 and keeps 1, giving
    // a minimum of 10 + 1 = 11, while a right owner passes on 1 and keeps 2, giving 12. A border
    // of 4 splits 2 : 2.
    struct Case {
        bool on_left_cell;
        int32_t left_cell_right, right_cell_left;
        int32_t width = 3;
        int32_t owner_min = 10 + 3 - 2;  // its own border, then half each side's
    } cases[] = {{true, 2, -2}, {false, -1, 1, 3, 10 + 3 - 1}, {true, 2, -2, 4, 10 + 4 - 2}, {false, -2, 2, 4, 10 + 4 - 2}};
    for (const Case& c : cases) {
        // The loser's own border on that side is 1 pixel.
        const int32_t right_width = c.on_left_cell ? c.width : 1;
        const int32_t left_width = c.on_left_cell ? 1 : c.width;
        const Body left_cell = [&](TElementStyleEdit* e) {
            Enum(e, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, right_width);
        };
        const Body right_cell = [&](TElementStyleEdit* e) {
            Enum(e, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, left_width);
        };
        // The wider of the two borders wins, so on_left_cell decides the owner through the widths
        // alone.
        const Built b = Build([](TElementStyleEdit* e) { Enum(e, TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE); },
                              {{{1, 1, 10, 1, left_cell}, {1, 1, 10, 1, right_cell}}});
        ASSERT_TRUE(Measure(b));
        EXPECT_EQ(CellRecord(b, 0, 0).fCollapse[TOVA_STYLE_RIGHT], c.left_cell_right) << c.on_left_cell;
        EXPECT_EQ(CellRecord(b, 0, 1).fCollapse[TOVA_STYLE_LEFT], c.right_cell_left) << c.on_left_cell;
        EXPECT_EQ(CellRecord(b, 0, c.on_left_cell ? 0 : 1).fMinWidthBP, c.owner_min) << c.on_left_cell << c.width;
        // The loser's own border on that side is dropped.
        const tova_pix loser = b.fCells[c.on_left_cell ? 1 : 0];
        const auto box = Ex<TEditorCellBoxStyle>(Read<TEditorCellItem>(loser).fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX);
        // Keeping it would count the shared border twice, once in each cell.
        EXPECT_EQ(box.fBorderWidth[c.on_left_cell ? TOVA_STYLE_LEFT : TOVA_STYLE_RIGHT], 0);
        Across(b);
        Place(b);
    }
}

TEST_F(EditorTableGridTest, ATableTooWideForAFoldingPaneFoldsIntoCentredBands)
{
    fPane->fSettings.fTableLayout = 2;
    // The cells need 400 side by side but the pane has 300, so each one gets a band of its own.
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 0); }, {{{1, 1, 200, 10}, {1, 1, 200, 20}}});
    ASSERT_TRUE(Measure(b));
    Across(b);
    EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fWidth, 300);
    // A cell of 200 centred in 300 leaves (300 - 200) / 2 = 50 on its left.
    EXPECT_EQ(Cells(b, &TEditorCellItem::fX), (V{50, 50}));
    EXPECT_EQ(Cells(b, &TEditorCellItem::fWidth), (V{200, 200}));
    EXPECT_TRUE(CellRecord(b, 0, 1).fCellFlag & TOVA_EDITOR_CELL_BAND);
    Place(b);
    // The bands lie below one another: the second starts after the first one's 10, and the height
    // is 10 + 20 = 30 instead of the 20 that a single row would have.
    EXPECT_EQ(Cells(b, &TEditorCellItem::fY), (V{0, 10}));
    EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fHeight, 30);
}

TEST_F(EditorTableGridTest, ATableWiderThanAFittingScreenIsSqueezedToIt)
{
    fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
    const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 2); }, {{{1, 1, 200, 10}, {1, 1, 200, 10}}});
    ASSERT_TRUE(Measure(b));
    Across(b);
    // 300 less the spacing 3 x 2 shared by the minima 200 : 200.
    EXPECT_EQ(Cells(b, &TEditorCellItem::fWidth), (V{147, 147}));
    // The second cell starts at 2 + 147 + 2 = 151 and ends at 298; the last spacing of 2 brings
    // the table to exactly 300.
    EXPECT_EQ(Cells(b, &TEditorCellItem::fX), (V{2, 151}));
    EXPECT_EQ(Read<TEditorTableItem>(b.fTable).fWidth, 300);
    Place(b);
}

TEST_F(EditorTableGridTest, TheFormattingPassLaysATableOutAcrossAndDown)
{
    // The row is 20 high and the first cell's content 12, so 8 remain. In the middle the content
    // starts at 4, at the top at 0 and at the bottom at 8.
    struct Case {
        const char* name;
        int32_t align;  // of the first cell; 0 none
        int32_t content_y;
    } cases[] = {{"middle by default", 0, 4}, {"top", TOVA_STYLE_ENUM_TOP, 0}, {"bottom", TOVA_STYLE_ENUM_BOTTOM, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t align = c.align;
        const Body first = [align](TElementStyleEdit* e) {
            // An align of 0 leaves the property out altogether, which is how the default gets
            // tested.
            if (align)
                Enum(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, align);
        };
        const Built b = Build([](TElementStyleEdit* e) { Spacing(e, 1); }, {{{1, 1, 0, 0, first}, {1, 1, 0, 0}}});
        // Content of fixed widths whose top paddings give their heights.
        const int32_t widths[2] = {50, 30};
        const int32_t heights[2] = {12, 20};
        for (int32_t i = 0; i < 2; ++i) {
            const tova_pix block = FixedBlock(ContentBlockOf(b.fCells[size_t(i)]), widths[i]);
            TEditorBlockBoxStyle box;
            // Copying with no reference gives a record to start from, in which only the top
            // padding is changed. It is then stored as a new style record and attached to the
            // block.
            TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
            box.fPadding[TOVA_STYLE_TOP] = heights[i];
            tova_pix ref = tova_pix_nil;
            TPageEditor_StoreStyleEx(&fEditor, &ref, &box);
            Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) { r->fBoxStyle = ref; });
        }
        TEditorFormatRequest request{};
        // This one call replaces Measure, Across and Place, and it formats the contents as well.
        // The heights therefore come from the blocks and not from b.fHeights.
        ASSERT_TRUE(TPageEditor_FormatTableOrMarquee(&fEditor, b.fTable, &request));
        EXPECT_EQ(Cells(b, &TEditorCellItem::fX), (V{1, 52}));
        EXPECT_EQ(Cells(b, &TEditorCellItem::fWidth), (V{50, 30}));
        EXPECT_EQ(Cells(b, &TEditorCellItem::fY), (V{1, 1}));
        EXPECT_EQ(Cells(b, &TEditorCellItem::fHeight), (V{20, 20}));
        EXPECT_EQ(Read<TEditorFloatBaseItem>(TTree_FirstChild(&fEditor.fTree, b.fCells[0])).fY, c.content_y);
        const auto t = Read<TEditorTableItem>(b.fTable);
        // Across: 1 + 50 + 1 + 30 + 1 = 83. Down: 1 + 20 + 1 = 22.
        EXPECT_EQ(t.fWidth, 83);
        EXPECT_EQ(t.fHeight, 22);
        EXPECT_EQ(Read<TEditorTableInfo>(t.fTableInfo).fCells.fId, 0u);
    }
}

TEST_F(EditorTableGridTest, ACollapsedBorderBetweenRowsIsSharedLikewise)
{
    // The split follows the rule for columns, with the odd pixel going to the lower cell. A border
    // of 3 puts 1 in the upper cell and 2 in the lower, whichever of them owns it.
    struct Case {
        bool on_top_cell;
        int32_t width;
        int32_t top_cell_bottom, bottom_cell_top;
    } cases[] = {{true, 3, 2, -2}, {false, 3, -1, 1}, {true, 4, 2, -2}, {false, 4, -2, 2}};
    for (const Case& c : cases) {
        const int32_t top_width = c.on_top_cell ? c.width : 1;
        const int32_t bottom_width = c.on_top_cell ? 1 : c.width;
        const Body top_cell = [&](TElementStyleEdit* e) {
            Enum(e, TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, top_width);
            // A left border on the upper cell alone shows whether a border on another side spills
            // over into the row below.
            Enum(e, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 4);
        };
        const Body bottom_cell = [&](TElementStyleEdit* e) {
            Enum(e, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, bottom_width);
        };
        const Built b = Build([](TElementStyleEdit* e) { Enum(e, TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE); },
                              {{{1, 1, 10, 1, top_cell}}, {{1, 1, 10, 1, bottom_cell}}});
        ASSERT_TRUE(Measure(b));
        EXPECT_EQ(CellRecord(b, 0, 0).fCollapse[TOVA_STYLE_BOTTOM], c.top_cell_bottom) << c.on_top_cell << c.width;
        EXPECT_EQ(CellRecord(b, 1, 0).fCollapse[TOVA_STYLE_TOP], c.bottom_cell_top) << c.on_top_cell << c.width;
        // The top cell's left border stays its own row's.
        EXPECT_EQ(CellRecord(b, 0, 0).fCollapse[TOVA_STYLE_LEFT], 2);
        EXPECT_EQ(CellRecord(b, 1, 0).fCollapse[TOVA_STYLE_LEFT], 0);
        Across(b);
        Place(b);
    }
}

TEST_F(EditorTableGridTest, ACollapsedTableKeepsTheOuterBordersItOwns)
{
    // The table's border of 3 meets a wider top of 5 and a narrower right of 2 on the only cell,
    // so both outcomes occur in one table.
    const Built b = Build([](TElementStyleEdit* e) {
        Enum(e, TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE);
        Borders(e, 3);
    }, {{{1, 1, 10, 1, [](TElementStyleEdit* e) {
            Enum(e, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 5);
            Enum(e, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_ENUM_SOLID);
            Px(e, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, 2);
        }}}});
    ASSERT_TRUE(Measure(b));
    TEditorTableView view;
    const tova_pix info = Read<TEditorTableItem>(b.fTable).fTableInfo;
    // The checks up to the unlock use EXPECT: a failing ASSERT would leave the test with the table
    // info still locked.
    ASSERT_TRUE(TPageEditor_LockTableInfo(&fEditor, info, &view));
    // The cell's wider top wins there; the table keeps right, bottom and left.
    EXPECT_EQ(std::vector<int32_t>(view.fInfo->fOuterEdge, view.fInfo->fOuterEdge + 4), (V{0, 2, 2, 1}));
    EXPECT_EQ(std::vector<int32_t>(view.fInfo->fInnerEdge, view.fInfo->fInnerEdge + 4), (V{2, 2, 2, 1}));
    // The cell holds its top; its other sides give way to the table's 3.
    EXPECT_EQ(std::vector<int32_t>(view.fCells[0].fCollapse, view.fCells[0].fCollapse + 4), (V{2, -1, -1, -2}));
    // 10 of content with its own right border 2 becomes 10 + 3 / 2 + (3 + 1) / 2.
    EXPECT_EQ(view.fCells[0].fMinWidthBP, 10 + 1 + 2);
    TPageEditor_UnlockTableInfo(&fEditor, info, &view);
    const auto t = Read<TEditorTableItem>(b.fTable);
    // The top border lost to the cell, so the table's own one drops to 0, while the right one
    // keeps its full 3.
    EXPECT_EQ(t.fBorderWidth[TOVA_STYLE_TOP], 0);
    EXPECT_EQ(t.fBorderWidth[TOVA_STYLE_RIGHT], 3);
    Across(b);
    Place(b);
}

TEST_F(EditorTableGridTest, ACellTakesItsColumnsBackgroundAndAlignment)
{
    const Built b = Build([](TElementStyleEdit*) {}, {});
    TEditorColGroupItem group{};
    // The group covers a single column, so the second cell of the row falls outside it.
    group.fSpan = 1;
    group.fRelative = -1;
    const tova_pix cols = TPageEditor_BuildColumnGroup(&fEditor, b.fElement, tova_pix_nil, &group);
    TEditorColItem column{};
    column.fSpan = 1;
    column.fRelative = -1;
    ASSERT_NE(TPageEditor_BuildColumn(&fEditor, cols, Style([](TElementStyleEdit* e) {
                                          TElementStyle_SetColor(e, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0,
                                                                 TOVA_STYLE_ENUM_ANON, 0x123456);
                                          Enum(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_BOTTOM);
                                      }),
                                      &column),
              tova_pix_nil);
    const tova_pix group_element = TPageEditor_BuildRowGroup(&fEditor, b.fElement, tova_pix_nil, 3);
    const tova_pix row = TPageEditor_BuildRow(&fEditor, group_element, tova_pix_nil);
    const int32_t params[3] = {1, 1, 0};
    const tova_pix plain = TPageEditor_BuildCell(&fEditor, row, tova_pix_nil, params);
    const tova_pix own = TPageEditor_BuildCell(&fEditor, row, Style([](TElementStyleEdit* e) {
                                                   TElementStyle_SetColor(e, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0,
                                                                          TOVA_STYLE_ENUM_ANON, 0x00FF00);
                                                   Enum(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_TOP);
                                               }),
                                               params);
    ASSERT_TRUE(plain && own);
    Built grid = b;
    // The cells were built directly, so the lists that Place and the checks rely on are filled in
    // here.
    grid.fCells = {Up(Box(plain), 2), Up(Box(own), 2)};
    grid.fHeights = {1, 1};
    ASSERT_TRUE(Measure(grid));
    const auto first = Read<TEditorCellItem>(grid.fCells[0]);
    // The first cell has no style at all; both its colour and its alignment can only come from the
    // column.
    EXPECT_EQ(Ex<TEditorCellExStyle>(first.fExStyle, TOVA_EDITOR_STYLEEX_CELLEX).fBack.fBackgroundColor, 0x123456u);
    EXPECT_EQ(Ex<TEditorCellBoxStyle>(first.fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX).fVerticalAlign,
              TOVA_STYLE_ENUM_BOTTOM);
    const auto second = Read<TEditorCellItem>(grid.fCells[1]);
    EXPECT_EQ(second.fColumnItem, tova_pix_nil) << "the column group describes one column only";
    // No column stands behind this cell, and the values of its own style are used.
    EXPECT_EQ(Ex<TEditorCellExStyle>(second.fExStyle, TOVA_EDITOR_STYLEEX_CELLEX).fBack.fBackgroundColor, 0x00FF00u);
    EXPECT_EQ(Ex<TEditorCellBoxStyle>(second.fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX).fVerticalAlign, TOVA_STYLE_ENUM_TOP);
    Across(grid);
    Place(grid);
}

TEST_F(EditorTableGridTest, MeasuringWithoutMemoryLeavesNothingBehind)
{
    // Collapsed borders and a cell across two columns take the measuring through more of its steps
    // than a plain grid would.
    const Built b = Build([](TElementStyleEdit* e) { Enum(e, TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE); },
                          {{{2, 1, 30, 1}}, {{1, 1, 10, 1}, {1, 1, 10, 1}}});
    // The first run has all the memory it needs and provides the table info item that the later
    // attempts and checks go on using.
    ASSERT_TRUE(Measure(b));
    const tova_pix info = Read<TEditorTableItem>(b.fTable).fTableInfo;
    // Frees the records of that first run, so that each attempt below starts without any.
    TPageEditor_FreeTableInfo(&fEditor, info);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      const bool ok = Measure(b);
                      // The release runs after failed attempts too, so it has to cope with a grid
                      // that is only partly filled in.
                      TPageEditor_FreeTableInfo(&fEditor, info);
                      return ok;
                  },
                  [&] { EXPECT_EQ(Read<TEditorTableInfo>(info).fCells.fId, 0u); }),
              0);
}

}  // namespace
