// Layout styles: block heights and the base their percentages take, from a
// cell's own height, an ancestor's known height or the view's.
#include <climits>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Checks how a block's height, minimum and maximum are worked out, and which height a percentage
// refers to. The fixture gives the view a fixed size and the body known margins, so each expected
// number can be worked out by hand. Tests write a computed height on an element, apply it to the
// block through the style code and read the result back, or ask for the percentage base directly.
// In the results, -1 stands for an auto or unknown height and INT_MAX for no maximum. The
// old-style mode bit decides whether a percentage may look further up than its given base, so
// tests set it before they query.
class EditorBlockHeightsTest : public EditorPageTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the host size and the page both need a working
        // layout and editor.
        EditorPageTest::SetUp();
        TPageLayout_SetHostSize(&fLayout, 240, 160);
        MakePage();
        Change<TEditorBlock>(fBodyBlock, [](TEditorBlock* b) {
            b->fBlockFlag |= TOVA_EDITOR_BLOCK_ROOTORBODY;
            // The two margins take 16 off the view's height of 160 wherever the view serves as the
            // base.
            b->fMargin[TOVA_EDITOR_SIDE_TOP] = b->fMargin[TOVA_EDITOR_SIDE_BOTTOM] = 8;
        });
    }
    void TearDown() override
    {
        // The styles go first, while the elements that hold them still exist.
        ReleaseElementStyles();
        EditorTest::TearDown();
    }
    void OldStyle(bool on)
    {
        // Changes this one bit and leaves the editor's other flags as they were.
        fEditor.fEditorFlag = on ? fEditor.fEditorFlag | TOVA_EDITOR_LAYOUTMODE_A
                                 : fEditor.fEditorFlag & ~uint32_t(TOVA_EDITOR_LAYOUTMODE_A);
    }
    // A block element under `parent_box` whose computed style has a height.
    tova_pix Sized(tova_pix parent_element, tova_pix parent_box, uint8_t unit, int32_t value, tova_pix* out_block,
                   int32_t type = 0x10)
    {
        // Percentages are written as floats in thousandths of a percent, so 50000 means 50
        // percent, while other units take a whole number.
        const TElementStyleRef style = Written([&](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
            if (unit == TOVA_STYLE_UNIT_PERCENT)
                TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_HEIGHT, unit, TOVA_STYLE_ENUM_ANON, value);
            else
                TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_HEIGHT, unit, TOVA_STYLE_ENUM_ANON, value);
        });
        const tova_pix element = BlockElement(parent_element, parent_box, out_block, type);
        // The style is set after the element has its box, and it does not reach the box until a
        // test applies it.
        SetComputedStyle(element, style);
        return element;
    }
    int32_t HeightOf(tova_pix block)
    {
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
        // The value is copied out while the style is located, so nothing refers to it after it is
        // unlocated.
        const int32_t h = box->fHeight;
        TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
        return h;
    }
};

TEST_F(EditorBlockHeightsTest, AnOldStylePageTakesAPercentageHeightOfTheViewLessTheBodysMargins)
{
    tova_pix div = tova_pix_nil;
    const tova_pix element = Sized(fBody, fBodyBlock, TOVA_STYLE_UNIT_PERCENT, 50000, &div);
    // A standards page: the body's height is not known, the height stays auto.
    ASSERT_TRUE(TPageEditor_ApplyBlockWidth(&fEditor, element, div));
    EXPECT_EQ(HeightOf(div), -1);
    OldStyle(true);
    ASSERT_TRUE(TPageEditor_ApplyBlockWidth(&fEditor, element, div));
    // The same element and block are applied again, and only the mode differs. The base is 160 -
    // 16 = 144, and half of it is 72.
    EXPECT_EQ(HeightOf(div), (160 - 16) / 2);
}

TEST_F(EditorBlockHeightsTest, TheBaseIsTheNearestAncestorOfAKnownHeightLessItsEdges)
{
    OldStyle(true);
    tova_pix outer = tova_pix_nil, middle = tova_pix_nil, inner = tova_pix_nil;
    const tova_pix outer_element = Sized(fBody, fBodyBlock, TOVA_STYLE_UNIT_PX, 100, &outer);
    ASSERT_TRUE(TPageEditor_ApplyBlockWidth(&fEditor, outer_element, outer));
    // Its laid-out height holds a padding of 5 on top and below.
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(outer).fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fPadding[TOVA_EDITOR_SIDE_TOP] = box.fPadding[TOVA_EDITOR_SIDE_BOTTOM] = 5;
    // Starts as the block's current style handle, so that storing replaces that style, and the new
    // handle is then written back to the block.
    tova_pix field = Get<TEditorBlock>(outer).fBoxStyle;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
    Change<TEditorBlock>(outer, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        // 110 is the 100 pixels of content plus the padding of 5 at each end. The base must take
        // the padding off again and come back to 100.
        b->fHeight = 110;
    });
    // This block has no height of its own, so the search has to pass through it to the outer one.
    const tova_pix middle_element = BlockElement(outer_element, outer, &middle);
    (void)middle_element;
    Sized(middle_element, middle, TOVA_STYLE_UNIT_PERCENT, 50000, &inner);
    EXPECT_EQ(TPageEditor_PercentHeightBase(&fEditor, inner, -1), 100);
    // A standards page keeps the given base.
    OldStyle(false);
    // The ancestors are the same as before, but outside the old-style mode they are not consulted.
    EXPECT_EQ(TPageEditor_PercentHeightBase(&fEditor, inner, 33), 33);
}

TEST_F(EditorBlockHeightsTest, AWalkEndsAtAPositionedOrFloatedBoxWithoutAHeight)
{
    OldStyle(true);
    const tova_pix base = TPageEditor_NewFloatBase(&fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true),
                                                   TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    tova_pix inner = tova_pix_nil;
    Sized(fBody, base, TOVA_STYLE_UNIT_PERCENT, 50000, &inner);
    // Neither the given 40 nor the view's height is used. A box of this kind without a height
    // makes the percentage unresolvable, which -1 reports.
    EXPECT_EQ(TPageEditor_PercentHeightBase(&fEditor, inner, 40), -1);
}

TEST_F(EditorBlockHeightsTest, ACellsContentTakesPercentagesOfTheCellsPixelHeight)
{
    tova_pix wrapper = tova_pix_nil;
    BlockElement(fBody, fBodyBlock, &wrapper, TOVA_EDITOR_BOX_DISPLAY_TABLE);
    const tova_pix table = TPageEditor_NewTable(&fEditor, wrapper, tova_pix_nil, 0);
    const tova_pix group = TPageEditor_NewTableBody(&fEditor, table, tova_pix_nil, 0);
    const tova_pix row = TPageEditor_NewTableRow(&fEditor, group, tova_pix_nil, 0);
    const tova_pix cell = TPageEditor_NewTableCell(&fEditor, row, tova_pix_nil, 0);
    ASSERT_NE(cell, tova_pix_nil);
    // The flag says that the cell's height word is in pixels. Without it the 90 set on the next
    // line is not used as a base.
    TPageEditor_SetCellWord(&fEditor, cell, TOVA_EDITOR_TCELL_FLAGWORD, TOVA_EDITOR_TCELL_FLAG_HEIGHTPX);
    TPageEditor_SetCellWord(&fEditor, cell, TOVA_EDITOR_TCELL_SPECHEIGHT, 90);
    const tova_pix content = TPageEditor_NewBlock(&fEditor, cell, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_TCELL);
    tova_pix div = tova_pix_nil;
    // The element hangs from the body, while its box lies in the cell's content block. The base is
    // therefore found through the boxes, not through the elements.
    const tova_pix element = Sized(fBody, content, TOVA_STYLE_UNIT_PERCENT, 50000, &div);
    ASSERT_TRUE(TPageEditor_ApplyBlockWidth(&fEditor, element, div));
    // Half of the cell's 90 pixels, and this needs no old-style mode.
    EXPECT_EQ(HeightOf(div), 45);
    // A cell without a pixel height leaves the content's percentage to its block.
    TPageEditor_SetCellWord(&fEditor, cell, TOVA_EDITOR_TCELL_FLAGWORD, 0);
    // The 90 is still stored, but with the flag cleared the given base of 12 comes back unchanged.
    EXPECT_EQ(TPageEditor_PercentHeightBase(&fEditor, div, 12), 12);
}

// One case: the three heights as given, the box sizing, the height mode and the base fH, where -1
// means none, followed by the three results expected.
struct HeightRow {
    const char* fName;
    TPageEditorBoxValue fHeight, fMin, fMax;
    tova_bool fBorderBox;
    int32_t fMode;
    int32_t fH;
    int32_t fHeightOut, fMinOut, fMaxOut;
};

TEST_F(EditorBlockHeightsTest, HeightsResolveTheirPercentagesBoxSizingAndHeightMode)
{
    // The third member marks the value as auto, so its number and unit do not count.
    const TPageEditorBoxValue kAuto{0, TOVA_STYLE_UNIT_PX, 1, 0, 0};
    auto px = [](int32_t v) { return TPageEditorBoxValue{v, TOVA_STYLE_UNIT_PX, 0, 0, 0}; };
    auto pc = [](int32_t v) { return TPageEditorBoxValue{v, TOVA_STYLE_UNIT_PERCENT, 0, 0, 0}; };
    // With a base of 80, the percentages 50, 25 and 75 give 40, 20 and 60. Without a base the
    // height turns auto, the minimum 0 and the maximum unlimited. In the border-box row the edges
    // are 2 + 12 = 14, so 30 becomes 16, 50 becomes 36, and 10 stops at 0 instead of going
    // negative.
    const HeightRow rows[] = {
        {"auto", kAuto, px(0), kAuto, tova_false, 0, 80, -1, 0, INT_MAX},
        {"pixels", px(30), px(10), px(50), tova_false, 0, -1, 30, 10, 50},
        {"percentages of a known base", pc(50000), pc(25000), pc(75000), tova_false, 0, 80, 40, 20, 60},
        {"percentages of no base", pc(50000), pc(25000), pc(75000), tova_false, 0, -1, -1, 0, INT_MAX},
        {"border-box takes the edges off", px(30), px(10), px(50), tova_true, 0, -1, 16, 0, 36},
        {"a max below the min rises to it", px(30), px(40), px(20), tova_false, 0, -1, 30, 40, 40},
        {"height mode 1 drops the height", px(30), px(0), px(50), tova_false, 1, -1, -1, 0, INT_MAX},
        {"height mode 2 keeps it as a minimum", px(30), px(0), px(50), tova_false, 2, -1, -1, 30, INT_MAX},
    };
    tova_pix block = tova_pix_nil;
    BlockElement(fBody, fBodyBlock, &block);
    for (const HeightRow& row : rows) {
        TPageEditorBoxDesc desc{};
        desc.fSlot[TOVA_EDITOR_BOXDESC_HEIGHT] = row.fHeight;
        desc.fSlot[TOVA_EDITOR_BOXDESC_MINHEIGHT] = row.fMin;
        desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT] = row.fMax;
        // Every row has these edges, but they change the result only where border-box is set.
        // Without it the heights already mean the content alone.
        desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER] = px(2);
        desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + 2] = px(12);
        desc.fBorderBox = row.fBorderBox;
        // The mode is read from the pane's options rather than passed in, so it has to be written
        // anew for each row.
        fPane.fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD] = uint32_t(row.fMode);
        TEditorBlockBoxStyle box{};
        TPageEditor_ResolveBlockHeights(&fEditor, block, tova_false, row.fH, &desc, &box);
        EXPECT_EQ(box.fHeight, row.fHeightOut) << row.fName;
        EXPECT_EQ(box.fMinHeight, row.fMinOut) << row.fName;
        EXPECT_EQ(box.fMaxHeight, row.fMaxOut) << row.fName;
    }
    // A scroll box keeps its heights under any mode.
    Change<TEditorBlock>(block, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_SCROLLBOX; });
    // Mode 1 dropped a height of 30 in the table above. With the scroll box flag set on the block,
    // the same height has to survive.
    fPane.fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD] = 1;
    TPageEditorBoxDesc desc{};
    desc.fSlot[TOVA_EDITOR_BOXDESC_HEIGHT] = px(30);
    desc.fSlot[TOVA_EDITOR_BOXDESC_MAXHEIGHT] = kAuto;
    TEditorBlockBoxStyle box{};
    TPageEditor_ResolveBlockHeights(&fEditor, block, tova_false, -1, &desc, &box);
    EXPECT_EQ(box.fHeight, 30);
}

}  // namespace
