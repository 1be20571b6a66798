// A cell not yet placed ends its table body for painting: the rows after it
// are not laid out yet, so neither their cells nor their content are drawn,
// while the table's other bodies and what follows the table are.
#include <climits>

#include "tova/libwww/layout/tests/editor_draw_support.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class EditorDrawTableBodyTest : public EditorDrawTest {
protected:
    // A cell at (x, y) of the row holding a block with the background colour.
    void Cell(tova_pix row, int32_t x, int32_t y, uint32_t flags, uint32_t color)
    {
        const tova_pix c = TPageEditor_NewTableCell(&fEditor, row, tova_pix_nil, 0);
        ASSERT_NE(c, tova_pix_nil);
        const int32_t words[][2] = {{TOVA_EDITOR_TCELL_X, x},      {TOVA_EDITOR_TCELL_Y, y},
                                    {TOVA_EDITOR_TCELL_WIDTH, 40}, {TOVA_EDITOR_TCELL_HEIGHT, 20},
                                    {TOVA_EDITOR_TCELL_FLAGWORD, int32_t(flags)}};
        for (const auto& w : words) TPageEditor_SetCellWord(&fEditor, c, w[0], w[1]);
        Background(Block(c, {2, 2, 30, 10}), color);
    }
    // A table of 100 x height with the background colour 0x660000.
    tova_pix Table(tova_pix wrapper, int32_t height)
    {
        const tova_pix table = TPageEditor_NewTable(&fEditor, wrapper, tova_pix_nil, 0);
        if (!table) return table;
        const int32_t words[][2] = {{TOVA_EDITOR_TABLE_WIDTH, 100},      {TOVA_EDITOR_TABLE_HEIGHT, height},
                                    {TOVA_EDITOR_TABLE_DRAWNWIDTH, 100}, {TOVA_EDITOR_TABLE_DRAWNHEIGHT, height},
                                    {TOVA_EDITOR_TABLE_BGCOLOR, 0x660000},
                                    {TOVA_EDITOR_TABLE_VISIBILITY, TOVA_STYLE_ENUM_VISIBLE}};
        for (const auto& w : words) TPageEditor_SetTableWord(&fEditor, table, w[0], w[1]);
        return table;
    }
    tova_pix Body(tova_pix table) { return TPageEditor_NewTableBody(&fEditor, table, tova_pix_nil, 0); }
    tova_pix Row(tova_pix body) { return TPageEditor_NewTableRow(&fEditor, body, tova_pix_nil, 0); }
    // A table of that height in a block of 200 x 150, its first body of two rows.
    struct TwoRows {
        tova_pix fWrapper, fTable, fFirst, fSecond;
    };
    TwoRows TableOfTwoRows(int32_t height)
    {
        TwoRows t{};
        t.fWrapper = Block(fRoot, {0, 0, 200, 150}, TOVA_EDITOR_BOX_DISPLAY_BLOCK);
        t.fTable = Table(t.fWrapper, height);
        if (!t.fTable) return t;
        const tova_pix body = Body(t.fTable);
        t.fFirst = Row(body);
        t.fSecond = Row(body);
        return t;
    }
    std::vector<uint32_t> FillColours()
    {
        std::vector<uint32_t> out;
        for (const DrawCall& call : fDisplay.Of("fill")) out.push_back(call.fColor);
        return out;
    }
};

TEST_F(EditorDrawTableBodyTest, TheRowsAfterAnUnplacedCellAreNotPainted)
{
    const TwoRows t = TableOfTwoRows(90);
    ASSERT_NE(t.fTable, tova_pix_nil);
    const tova_pix other = Row(Body(t.fTable));
    Cell(t.fFirst, 0, 0, TOVA_EDITOR_TCELL_FLAG_PLACED, 0x110000);
    Cell(t.fFirst, 50, 0, 0, 0x220000);  // not placed yet: the body ends here
    Cell(t.fSecond, 0, 30, TOVA_EDITOR_TCELL_FLAG_PLACED, 0x330000);
    Cell(other, 0, 60, TOVA_EDITOR_TCELL_FLAG_PLACED, 0x440000);
    Background(Block(t.fWrapper, {0, 100, 100, 20}), 0x550000);  // after the table
    Draw();

    const std::vector<uint32_t> want{0x660000, 0x110000, 0x220000, 0x440000, 0x550000};
    EXPECT_EQ(FillColours(), want);
    // The origin is as it was before the body: the other body's cell block at its place.
    bool found = false;
    for (const DrawCall& call : fDisplay.Of("fill"))
        if (call.fColor == 0x440000) {
            found = true;
            const TRect at{2, 62, 30, 10};
            EXPECT_TRUE(TRect_IsEqual(&call.fRect, &at));
        }
    EXPECT_TRUE(found);
}

// A cell laid out at the largest place (a table of huge spacing puts its
// cells there) has its background kept there, below the view, instead of
// wrapping round to the top of the page.
TEST_F(EditorDrawTableBodyTest, ACellAtTheLargestPlaceIsNotPaintedAtTheTop)
{
    const tova_pix wrapper = Block(fRoot, {0, 10, 200, 150}, TOVA_EDITOR_BOX_DISPLAY_BLOCK);
    const tova_pix table = Table(wrapper, 90);
    ASSERT_NE(table, tova_pix_nil);
    const tova_pix c = TPageEditor_NewTableCell(&fEditor, Row(Body(table)), tova_pix_nil, 0);
    ASSERT_NE(c, tova_pix_nil);
    const int32_t words[][2] = {{TOVA_EDITOR_TCELL_X, 0},
                                {TOVA_EDITOR_TCELL_Y, INT_MAX},
                                {TOVA_EDITOR_TCELL_WIDTH, 40},
                                {TOVA_EDITOR_TCELL_HEIGHT, INT_MAX},
                                {TOVA_EDITOR_TCELL_FLAGWORD, int32_t(TOVA_EDITOR_TCELL_FLAG_PLACED)}};
    for (const auto& w : words) TPageEditor_SetCellWord(&fEditor, c, w[0], w[1]);
    TEditorCellExStyle ex;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
    ex.fBack.fColor = 0xFF0000;
    tova_pix field = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &ex));
    TPageEditor_SetCellWord(&fEditor, c, TOVA_EDITOR_TCELL_EXSTYLE, int32_t(uint32_t(field)));
    Draw();
    EXPECT_EQ(FillColours(), std::vector<uint32_t>{0x660000});
}

// A cell its row's grid had no column for is never placed: it is passed
// over alone, and the rows after it are painted.
TEST_F(EditorDrawTableBodyTest, ACellWithoutAColumnIsPassedOverAndTheRowsAfterItArePainted)
{
    const TwoRows t = TableOfTwoRows(60);
    ASSERT_NE(t.fTable, tova_pix_nil);
    Cell(t.fFirst, 0, 0, TOVA_EDITOR_TCELL_FLAG_PLACED, 0x110000);
    Cell(t.fFirst, 0, 0, TOVA_EDITOR_TCELL_FLAG_NOSLOT, 0x220000);
    Cell(t.fSecond, 0, 30, TOVA_EDITOR_TCELL_FLAG_PLACED, 0x330000);
    Background(Block(t.fWrapper, {0, 100, 100, 20}), 0x550000);
    Draw();

    const std::vector<uint32_t> want{0x660000, 0x110000, 0x330000, 0x550000};
    EXPECT_EQ(FillColours(), want);
    for (const DrawCall& call : fDisplay.Of("fill"))
        if (call.fColor == 0x330000) {
            const TRect at{2, 32, 30, 10};
            EXPECT_TRUE(TRect_IsEqual(&call.fRect, &at));
        }
}

}  // namespace
