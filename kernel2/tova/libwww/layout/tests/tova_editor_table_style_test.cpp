// Table, caption, cell, column and marquee styles: what the build, reset
// and format steps leave in the items and blocks, worked against a page
// 300 pixels wide.
#include "tova/libwww/layout/tova_editor_table_style.h"

#include "tova/libwww/layout/tests/tova_editor_table_fixture.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"

using namespace tova2;

namespace {

using namespace tova2::table_testing;

using EditorTableStyleTest = EditorTableTest;

// A percentage or auto width can't be settled when the table is built, because it depends on the
// parent, so the build leaves 0 with the auto flag set and the format step works out the number. A
// pixel width is final from the start. Against the 300 pixel page, 50% gives 150 and auto gives
// 300 - 10 - 20 = 270.
TEST_F(EditorTableStyleTest, AFlowTableTakesItsWidthAgainstItsParent)
{
    struct Case {
        // The two built_ columns are compared before formatting and the remaining four after it.
        // The percentage row loses its auto flag once it is resolved, while the auto row keeps the
        // flag beside its computed 270, so a width above zero does not by itself mean that the
        // width was given.
        const char* name;
        Body body;
        int32_t built_width, built_auto, width, automatic, margin_left, margin_right;
    } cases[] = {
        {"percent", [](TElementStyleEdit* e) { Percent(e, TOVA_STYLE_NAME_WIDTH, 50); }, 0, 1, 150, 0, 0, 0},
        {"pixels", [](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_WIDTH, 120); }, 120, 0, 120, 0, 0, 0},
        {"auto less margins",
         [](TElementStyleEdit* e) {
             Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 10);
             Px(e, TOVA_STYLE_NAME_MARGIN_RIGHT, 20);
         },
         0, 1, 270, 1, 10, 20},
    };
    for (const Case& c : cases) {
        const tova_pix table = Table(c.body);
        const tova_pix item = TableItem(table);
        EXPECT_EQ(Read<TEditorTableItem>(item).fGivenWidth, c.built_width) << c.name;
        EXPECT_EQ(Read<TEditorTableItem>(item).fWidthAuto, c.built_auto) << c.name;
        // The wrapper block stays at -1 until the format step, even for the pixel row, where the
        // table item already holds 120. Code that runs between build and format must not take the
        // wrapper's width as known.
        EXPECT_EQ(Read<TEditorBlockItem>(Box(table)).fContentWidth, -1) << c.name;
        ASSERT_TRUE(TPageEditor_FormatTableStyle(&fEditor, table));
        // Both items are copied out again here because the format step has changed them. The table
        // item and its wrapper must agree on the width, while the margins sit on the wrapper.
        const auto t = Read<TEditorTableItem>(item);
        const auto wrapper = Read<TEditorBlockItem>(Box(table));
        EXPECT_EQ(t.fGivenWidth, c.width) << c.name;
        EXPECT_EQ(t.fWidthAuto, c.automatic) << c.name;
        EXPECT_EQ(wrapper.fContentWidth, c.width) << c.name;
        EXPECT_EQ(wrapper.fMarginLeft, c.margin_left) << c.name;
        EXPECT_EQ(wrapper.fMarginRight, c.margin_right) << c.name;
    }
}

TEST_F(EditorTableStyleTest, AnAutoTableBesideAFloatTakesTheFreeSpanAtItsTop)
{
    const tova_pix base = TPageEditor_FindAncestorByType(&fEditor, Box(fBody), TOVA_EDITOR_TYPEID_FLOATBASE);
    // The occupied band has to be in the float base before the table is formatted, since the free
    // span is looked up during formatting. It takes 100 of the 300 pixels, and the left margin of
    // 5 comes off as well: 300 - 100 - 5 = 195.
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, base, 0, 0, 100, 500, 2));
    const tova_pix table = Table([](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 5); });
    ASSERT_TRUE(TPageEditor_FormatTableStyle(&fEditor, table));
    EXPECT_EQ(Read<TEditorTableItem>(TableItem(table)).fGivenWidth, 195);
}

TEST_F(EditorTableStyleTest, TheTableBordersPaddingsHeightAndSpacingComeFromTheStyle)
{
    // Edges, spacing and background position are pixel values, so the build can store them at
    // once. The height is a percentage and has to wait for the format step at the end of the test.
    const tova_pix table = Table([](TElementStyleEdit* e) {
        Borders(e, 2);
        Paddings(e, 3);
        Percent(e, TOVA_STYLE_NAME_HEIGHT, 25);
        TElementStyle_SetPair(e, TOVA_STYLE_NAME_BORDER_SPACING, 0, TOVA_STYLE_ENUM_ANON, 4, 6, TOVA_STYLE_UNIT_PX,
                              TOVA_STYLE_UNIT_PX);
        TElementStyle_SetPair(e, TOVA_STYLE_NAME_BACKGROUND_POSITION, 0, TOVA_STYLE_ENUM_ANON, 10, 20,
                              TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PX);
    });
    const auto built = Read<TEditorTableItem>(TableItem(table));
    EXPECT_EQ(built.fGivenHeight, -1) << "a percentage is no pixel height";
    EXPECT_EQ(built.fBorderWidth[TOVA_STYLE_LEFT], 2);
    EXPECT_EQ(built.fPadding[TOVA_STYLE_TOP], 3);
    EXPECT_EQ(built.fBack.fBackgroundPosition[TOVA_STYLE_X], 10);
    EXPECT_EQ(built.fBack.fBackgroundPosition[TOVA_STYLE_Y], 20);
    // No border-collapse is set in this style, so separate is what a table gets by default, and
    // the spacing pair then counts: 4 across and 6 down.
    EXPECT_EQ(built.fBorderCollapse, TOVA_STYLE_ENUM_SEPARATE);
    EXPECT_EQ(built.fSpacingX, 4);
    EXPECT_EQ(built.fSpacingY, 6);
    // Collapsed borders leave no spacing.
    const tova_pix collapsed = Table([](TElementStyleEdit* e) {
        // The same 4 and 6 spacing is given again, so the zero found below comes from the collapse
        // setting and not from a missing property.
        Enum(e, TOVA_STYLE_NAME_BORDER_COLLAPSE, TOVA_STYLE_ENUM_COLLAPSE);
        TElementStyle_SetPair(e, TOVA_STYLE_NAME_BORDER_SPACING, 0, TOVA_STYLE_ENUM_ANON, 4, 6, TOVA_STYLE_UNIT_PX,
                              TOVA_STYLE_UNIT_PX);
    });
    EXPECT_EQ(Read<TEditorTableItem>(TableItem(collapsed)).fBorderCollapse, TOVA_STYLE_ENUM_COLLAPSE);
    EXPECT_EQ(Read<TEditorTableItem>(TableItem(collapsed)).fSpacingX, 0);
    // This formats the first table, not the collapsed one. Its height goes from the -1 left by the
    // build to 100, which as a quarter corresponds to a layout height of 400.
    ASSERT_TRUE(TPageEditor_FormatTableStyle(&fEditor, table));
    // 25% of the layout height.
    EXPECT_EQ(Read<TEditorTableItem>(TableItem(table)).fGivenHeight, 100);
}

TEST_F(EditorTableStyleTest, TheWrapperAlignsAsTheTableSaysOrAsItsParent)
{
    // Both style bodies are empty, and the alignment is passed as a separate argument of Table().
    // The differing results therefore come from that argument, not from a style property.
    const tova_pix plain = Table([](TElementStyleEdit*) {});
    EXPECT_EQ(BoxStyle(Box(plain)).fTextAlign, TOVA_STYLE_ENUM_CENTER);
    const tova_pix right = Table([](TElementStyleEdit*) {}, TOVA_STYLE_ENUM_RIGHT);
    EXPECT_EQ(BoxStyle(Box(right)).fTextAlign, TOVA_STYLE_ENUM_RIGHT);
}

// A float table has one more block around its wrapper, and the style is shared out among the
// three. The outer block and the table item both get the width, 50% of 300 = 150, and the height
// of 40. The left margin stays on the wrapper and is 0 on the outer block, so it is not applied
// twice.
TEST_F(EditorTableStyleTest, AFloatTableGivesItsWidthToItsOuterBlock)
{
    const tova_pix table = Table([](TElementStyleEdit* e) {
        Enum(e, TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT);
        Percent(e, TOVA_STYLE_NAME_WIDTH, 50);
        Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 7);
        Px(e, TOVA_STYLE_NAME_HEIGHT, 40);
    });
    ASSERT_TRUE(TPageEditor_FormatOuterTableStyle(&fEditor, table));
    const tova_pix wrapper = Box(table);
    const tova_pix outer = TTree_Parent(&fEditor.fTree, wrapper);
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fContentWidth, 150);
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fMarginLeft, 0);
    EXPECT_EQ(Read<TEditorBlockItem>(wrapper).fMarginLeft, 7);
    EXPECT_EQ(BoxStyle(outer).fHeight, 40);
    const auto t = Read<TEditorTableItem>(TableItem(table));
    EXPECT_EQ(t.fGivenWidth, 150);
    EXPECT_EQ(t.fGivenHeight, 40);
}

TEST_F(EditorTableStyleTest, AFloatTableWiderThanAFittingScreenIsFittedToIt)
{
    // The flag is added with OR to keep the other settings, and it must be set before the format
    // step that reads it. The given 400 pixels are then cut to the 300 of the page, on the outer
    // block and the table item alike.
    fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
    const tova_pix table = Table([](TElementStyleEdit* e) {
        Enum(e, TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT);
        Px(e, TOVA_STYLE_NAME_WIDTH, 400);
    });
    ASSERT_TRUE(TPageEditor_FormatOuterTableStyle(&fEditor, table));
    EXPECT_EQ(Read<TEditorBlockItem>(TTree_Parent(&fEditor.fTree, Box(table))).fContentWidth, 300);
    EXPECT_EQ(Read<TEditorTableItem>(TableItem(table)).fGivenWidth, 300);
}

TEST_F(EditorTableStyleTest, APositionedTableMovesItsFloatBaseAndItsEdgesInward)
{
    // Each part of the style lands on a different level. Left and top become the float base's
    // position, the margin goes to the wrapper, and the width and borders go to the table item.
    // The outer block in between stays neutral, with no margin, no border and a width of -1, so no
    // edge is counted twice.
    const tova_pix table = Table([](TElementStyleEdit* e) {
        Enum(e, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE);
        Px(e, TOVA_STYLE_NAME_LEFT, 10);
        Px(e, TOVA_STYLE_NAME_TOP, 20);
        Px(e, TOVA_STYLE_NAME_WIDTH, 100);
        Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 3);
        Borders(e, 2);
    });
    const tova_pix wrapper = Box(table);
    const tova_pix outer = TTree_Parent(&fEditor.fTree, wrapper);
    // The levels run from wrapper to outer block to float base, each the tree parent of the one
    // before. The base is what moves when the table is positioned.
    const tova_pix base = TTree_Parent(&fEditor.fTree, outer);
    // Nothing positioned above: the page's own float base contains it.
    Edit<TEditorFloatBaseItem>(base, [](TEditorFloatBaseItem* r) { r->fCoordRelativeTo = tova_pix_nil; });
    ASSERT_TRUE(TPageEditor_FormatPositionedTableStyle(&fEditor, table));
    EXPECT_EQ(Read<TEditorFloatBaseItem>(base).fX, 10);
    EXPECT_EQ(Read<TEditorFloatBaseItem>(base).fY, 20);
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fContentWidth, -1);
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fMarginLeft, 0);
    EXPECT_EQ(BoxStyle(outer).fBorderWidth[TOVA_STYLE_LEFT], 0);
    EXPECT_EQ(Read<TEditorBlockItem>(wrapper).fMarginLeft, 3);
    const auto t = Read<TEditorTableItem>(TableItem(table));
    EXPECT_EQ(t.fGivenWidth, 100);
    EXPECT_EQ(t.fWidthAuto, 0);
    EXPECT_EQ(t.fBorderWidth[TOVA_STYLE_LEFT], 2);
}

TEST_F(EditorTableStyleTest, FittingATableToANarrowScreenShrinksItsEdgesFirst)
{
    struct Case {
        // The last row traces as follows: 40 + 40 = 80 is more than half of 150, so the margins
        // share what the table leaves, (150 - 100) / 2 = 25 each, and 25 + 100 + 25 fills the 150
        // exactly. In the second row the borders survive although margins and paddings drop to 0,
        // and the width itself is cut from 300 to 200.
        int32_t width, margin, border, padding, available;
        int32_t after_width, after_margin, after_border, after_padding;
    } cases[] = {
        {100, 10, 1, 1, 300, 100, 10, 1, 1},   // room enough: as it was
        {300, 10, 1, 1, 200, 200, 0, 1, 0},    // too wide: margins and paddings go
        {100, -5, 1, 1, -1, 100, 0, 1, 1},     // no width known: negative margins only
        {100, 40, 0, 0, 150, 100, 25, 0, 0},  // margins wider than half the screen
    };
    for (const Case& c : cases) {
        // The fitting step works on the two records handed to it, so plain local ones are enough
        // here and no table has to be built in the tree. Wrapper and table start with the same
        // width and must also end with the same one.
        TEditorBlockItem wrapper{};
        wrapper.fContentWidth = c.width;
        wrapper.fMarginLeft = wrapper.fMarginRight = c.margin;
        TEditorTableItem table{};
        table.fGivenWidth = c.width;
        for (int32_t side = 0; side < 4; ++side) {
            table.fBorderWidth[side] = c.border;
            table.fPadding[side] = c.padding;
        }
        TPageEditor_FitTableToWidth(&fEditor, &wrapper, &table, c.available);
        EXPECT_EQ(wrapper.fContentWidth, c.after_width) << c.width << " in " << c.available;
        EXPECT_EQ(table.fGivenWidth, c.after_width) << c.width << " in " << c.available;
        EXPECT_EQ(wrapper.fMarginLeft, c.after_margin) << c.width << " in " << c.available;
        EXPECT_EQ(table.fBorderWidth[TOVA_STYLE_LEFT], c.after_border) << c.width << " in " << c.available;
        EXPECT_EQ(table.fPadding[TOVA_STYLE_LEFT], c.after_padding) << c.width << " in " << c.available;
    }
}

// A cell keeps a percentage as its bare number and records the unit in fStyleFlag, so a height of
// 50 means 50% here. This differs from the table item, which holds -1 for a percentage height
// until it is formatted. Read fGivenWidth and fGivenHeight together with the flags.
TEST_F(EditorTableStyleTest, ACellResetsItsGivenSizesFlagsAndBorderColours)
{
    const tova_pix cell = Cell([](TElementStyleEdit* e) {
        Px(e, TOVA_STYLE_NAME_WIDTH, 40);
        Percent(e, TOVA_STYLE_NAME_HEIGHT, 50);
        Borders(e, 2);
        Paddings(e, 4);
        // Adding the side to the top colour's name relies on the four border colour names being
        // consecutive.
        for (int32_t side = 0; side < 4; ++side)
            TElementStyle_SetColor(e, TOVA_STYLE_NAME_BORDER_TOP_COLOR + side, 0, TOVA_STYLE_ENUM_ANON, 0xFF0000);
        Enum(e, TOVA_STYLE_NAME_EMPTY_CELLS, TOVA_STYLE_ENUM_HIDE);
    });
    const tova_pix block = Box(cell);
    // The cell item is two levels above the content block, with a float base between them.
    const tova_pix tcell = Up(block, 2);
    // The same cell is reset twice, first with content and then as empty, so the second pass must
    // replace the colours written by the first. With empty-cells set to hide, an empty cell loses
    // its border colours but keeps the solid border style.
    for (const bool empty : {false, true}) {
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
            r->fBlockFlag = empty ? r->fBlockFlag | 0x10 : r->fBlockFlag & ~0x10u;
            // A stray margin is planted before each reset, so the 0 expected below shows that the
            // reset clears it and not that it was never set.
            r->fMarginLeft = 9;
        });
        ASSERT_TRUE(TPageEditor_ResetCellStyle(&fEditor, cell));
        const auto c = Read<TEditorCellItem>(tcell);
        EXPECT_EQ(c.fGivenWidth, 40);
        EXPECT_EQ(c.fGivenHeight, 50);
        EXPECT_EQ(c.fStyleFlag, TOVA_EDITOR_CELL_WIDTH_PX | TOVA_EDITOR_CELL_HEIGHT_PERCENT);
        EXPECT_EQ(Read<TEditorBlockItem>(block).fMarginLeft, 0);
        const auto ex = Ex<TEditorCellExStyle>(c.fExStyle, TOVA_EDITOR_STYLEEX_CELLEX);
        for (const uint32_t colour : ex.fBack.fBorderColor)
            EXPECT_EQ(colour, empty ? TOVA_STYLE_NO_COLOR : 0xFF0000u) << (empty ? "empty" : "with content");
        EXPECT_EQ(ex.fBack.fBorderStyle[TOVA_STYLE_TOP], TOVA_STYLE_ENUM_SOLID);
    }
    // At format time the content takes the cell width less its edges.
    Edit<TEditorCellItem>(tcell, [](TEditorCellItem* r) { r->fWidth = 100; });
    // The cell's width has to be in place before this call, because the content width is derived
    // from it: 100 - 4 for the borders - 8 for the paddings = 88. The loop left the cell marked
    // empty, so hidden borders still take up their room.
    ASSERT_TRUE(TPageEditor_FormatCellStyle(&fEditor, cell));
    EXPECT_EQ(Read<TEditorBlockItem>(block).fContentWidth, 100 - 2 * 2 - 2 * 4);
}

TEST_F(EditorTableStyleTest, ANarrowCellOnAFittingScreenGivesUpItsEdges)
{
    fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
    const tova_pix cell = Cell([](TElementStyleEdit* e) {
        Borders(e, 3);
        Paddings(e, 4);
    });
    ASSERT_TRUE(TPageEditor_ResetCellStyle(&fEditor, cell));
    const tova_pix block = Box(cell);
    const tova_pix tcell = Up(block, 2);
    // Eight pixels can't hold the edges, which want 3 + 3 + 4 + 4 = 14. The borders are served
    // first and keep their 6, the paddings share the remaining 2, and the content is left with 0
    // rather than a negative width.
    Edit<TEditorCellItem>(tcell, [](TEditorCellItem* r) { r->fWidth = 8; });
    ASSERT_TRUE(TPageEditor_FormatCellStyle(&fEditor, cell));
    const auto box = Ex<TEditorCellBoxStyle>(Read<TEditorCellItem>(tcell).fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX);
    EXPECT_EQ(box.fBorderWidth[TOVA_STYLE_LEFT] + box.fBorderWidth[TOVA_STYLE_RIGHT], 6);
    EXPECT_EQ(box.fPadding[TOVA_STYLE_LEFT] + box.fPadding[TOVA_STYLE_RIGHT], 2);
    EXPECT_EQ(Read<TEditorBlockItem>(block).fContentWidth, 0);
    // The float base is placed past the left border and whatever left padding survived. How the 2
    // pixels are split between the sides is left open; the position just has to match the split.
    EXPECT_EQ(Read<TEditorFloatBaseItem>(TTree_Parent(&fEditor.fTree, block)).fX, 3 + box.fPadding[TOVA_STYLE_LEFT]);
}

// The two special widths must stay distinct: 0 stands for a percentage and -1 for no width at all.
// Pixel widths are kept as given.
TEST_F(EditorTableStyleTest, ACaptionResetsPercentagesToZeroAndAutoToMinusOne)
{
    const tova_pix table = Table([](TElementStyleEdit*) {});
    struct Case {
        Body body;
        int32_t width;
    } cases[] = {
        {[](TElementStyleEdit* e) { Percent(e, TOVA_STYLE_NAME_WIDTH, 50); }, 0},
        {[](TElementStyleEdit*) {}, -1},
        {[](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_WIDTH, 120); }, 120},
    };
    for (const Case& c : cases) {
        const tova_pix caption = TPageEditor_BuildCaption(&fEditor, table, Style([&](TElementStyleEdit* e) {
                                                              c.body(e);
                                                              Borders(e, 1);
                                                              Paddings(e, 2);
                                                              // This has to follow Paddings(), which sets all four
                                                              // sides to 2 and would otherwise overwrite the 6.
                                                              // The uneven bottom value makes the order of the
                                                              // edges visible in the check further down.
                                                              Px(e, TOVA_STYLE_NAME_PADDING_BOTTOM, 6);
                                                              Enum(e, TOVA_STYLE_NAME_CAPTION_SIDE,
                                                                   TOVA_STYLE_ENUM_BOTTOM);
                                                          }));
        ASSERT_NE(caption, tova_pix_nil);
        ASSERT_TRUE(TPageEditor_ResetCaptionStyle(&fEditor, caption));
        const tova_pix tcap = Up(Box(caption), 2);
        EXPECT_EQ(Read<TEditorCaptionItem>(tcap).fGivenWidth, c.width);
        EXPECT_EQ(Read<TEditorCaptionItem>(tcap).fCaptionSide, TOVA_STYLE_ENUM_BOTTOM);
        Edit<TEditorCaptionItem>(tcap, [](TEditorCaptionItem* r) { r->fWidth = 200; });
        ASSERT_TRUE(TPageEditor_FormatCaptionStyle(&fEditor, caption));
        // The caption's own width of 200 is set by hand first, and the content gets what the left
        // and right edges leave: 200 - 2 for the borders - 4 for the paddings = 194. The bottom
        // padding of 6 plays no part in the width.
        EXPECT_EQ(Read<TEditorBlockItem>(Box(caption)).fContentWidth, 200 - 2 - 4);
        // What its height is made of: top border, top and bottom padding, bottom border.
        const auto placed = Read<TEditorCaptionItem>(tcap);
        EXPECT_EQ(std::vector<int32_t>(placed.fEdge, placed.fEdge + 4), (std::vector<int32_t>{1, 2, 6, 1}));
        EXPECT_EQ(placed.fMinHeight, placed.fGivenHeight);
    }
}

// Columns and column groups store the number and its unit side by side when they are built,
// without converting a percentage to pixels. No format step is run here, so 30 is still 30%.
TEST_F(EditorTableStyleTest, ColumnsKeepTheirWidthAndUnit)
{
    const tova_pix table = Table([](TElementStyleEdit*) {});
    TEditorColGroupItem group{};
    group.fSpan = 1;
    group.fRelative = -1;
    const tova_pix cols = TPageEditor_BuildColumnGroup(
        &fEditor, table, Style([](TElementStyleEdit* e) { Percent(e, TOVA_STYLE_NAME_WIDTH, 30); }), &group);
    TEditorColItem column{};
    column.fSpan = 1;
    column.fRelative = -1;
    // The column is built under the group, so the group has to exist first.
    const tova_pix col = TPageEditor_BuildColumn(
        &fEditor, cols, Style([](TElementStyleEdit* e) { Px(e, TOVA_STYLE_NAME_WIDTH, 45); }), &column);
    ASSERT_TRUE(cols && col);
    EXPECT_EQ(Read<TEditorColGroupItem>(Box(cols)).fWidth, 30);
    EXPECT_EQ(Read<TEditorColGroupItem>(Box(cols)).fWUnit, TOVA_STYLE_UNIT_PERCENT);
    EXPECT_EQ(Read<TEditorColItem>(Box(col)).fWidth, 45);
    EXPECT_EQ(Read<TEditorColItem>(Box(col)).fWUnit, TOVA_STYLE_UNIT_PX);
}

TEST_F(EditorTableStyleTest, AMarqueeKeepsBordersOutsideAndPaddingsInside)
{
    // One word is set to a value other than zero, so that the last check can tell whether the
    // reset and format steps left the marquee's own words alone.
    const int32_t params[10] = {0, 0, 0, 0, 0, 0, 6, 0, 0, 0};
    const auto* focus = reinterpret_cast<const TEditorFocusInfo*>(this);
    const tova_pix marquee = TPageEditor_BuildMarquee(&fEditor, fBody, focus, Style([](TElementStyleEdit* e) {
                                                          Enum(e, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
                                                          Borders(e, 3);
                                                          Paddings(e, 5);
                                                      }),
                                                      params);
    ASSERT_NE(marquee, tova_pix_nil);
    const tova_pix inner = Box(marquee);
    // Going up from the inner block, the marquee item is two levels away and the outer block
    // three. The type check that follows guards the climb, since the item is then read as a block.
    const tova_pix outer = Up(inner, 3);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, outer), TOVA_EDITOR_TYPEID_BLOCK);
    EXPECT_TRUE(Read<TEditorBlockItem>(outer).fBlockFlag & 0x4);
    EXPECT_EQ(BoxStyle(outer).fBorderWidth[TOVA_STYLE_LEFT], 3);
    EXPECT_EQ(BoxStyle(inner).fBorderWidth[TOVA_STYLE_LEFT], 0);
    ASSERT_TRUE(TPageEditor_ResetMarqueeStyle(&fEditor, marquee));
    // The style's single set of edges is split: the borders of 3 belong to the outer block and the
    // paddings of 5 to the inner one. The same split is checked again after formatting, because
    // either step could put an edge on the wrong block.
    EXPECT_EQ(BoxStyle(outer).fPadding[TOVA_STYLE_LEFT], 0);
    EXPECT_EQ(BoxStyle(inner).fPadding[TOVA_STYLE_LEFT], 5);
    // This is the largest signed 32-bit value, so the inner block has in effect no maximum width
    // and its content may run wider than the outer block.
    EXPECT_EQ(BoxStyle(inner).fMaxWidth, 0x7FFFFFFF);
    ASSERT_TRUE(TPageEditor_FormatMarqueeStyle(&fEditor, marquee));
    EXPECT_EQ(BoxStyle(outer).fBorderWidth[TOVA_STYLE_LEFT], 3);
    EXPECT_EQ(BoxStyle(outer).fPadding[TOVA_STYLE_LEFT], 0);
    EXPECT_EQ(BoxStyle(inner).fBorderWidth[TOVA_STYLE_LEFT], 0);
    EXPECT_EQ(BoxStyle(inner).fPadding[TOVA_STYLE_LEFT], 5);
    // The inner block stays at automatic width even after formatting, while the outer one gets a
    // definite 300 - 6 - 10 = 284. The paddings come off the outer width although they are stored
    // on the inner block.
    EXPECT_EQ(Read<TEditorBlockItem>(inner).fContentWidth, -1);
    EXPECT_TRUE(Read<TEditorBlockItem>(inner).fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    // The flow width of the outer block: the parent's less borders and paddings.
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fContentWidth, 300 - 6 - 10);
    const auto words = Read<TEditorMarqueeItem>(Up(inner, 2));
    EXPECT_EQ(words.fWords[6], 6) << "the building operation's words stay";
}

}  // namespace
