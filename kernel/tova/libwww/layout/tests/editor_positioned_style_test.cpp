// Layout styles: the box basics of an absolutely or fixed positioned block.
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class EditorPositionedStyleTest : public EditorTest {
protected:
    // The element styles are released first, while what the base fixture set up still stands.
    void TearDown() override
    {
        ReleaseElementStyles();
        EditorTest::TearDown();
    }
    // The block's fBoxStyle handle is read anew on each call, so the copy follows a restyle even
    // if that gave the block another record.
    TEditorBlockBoxStyle BoxOf(tova_pix block)
    {
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(block).fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        return box;
    }
};

TEST_F(EditorPositionedStyleTest, APositionedBlockClearsNothingButKeepsItsBordersAndAlignment)
{
    // Clear is the one property here that positioning should drop. The alignment and the top
    // border are there to show that the rest of the style still gets through.
    const TElementStyleRef style = Written([](TStyleWriter* w) {
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_CLEAR, 0, TOVA_STYLE_ENUM_BOTH);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_TEXT_ALIGN, 0, TOVA_STYLE_ENUM_CENTER);
        TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_BORDER_TOP_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 3);
    });
    const tova_pix base = TPageEditor_NewFloatBase(
        &fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true), TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    tova_pix block = tova_pix_nil;
    const tova_pix element = BlockElement(TTree_Root(&fEditor.fTree), base, &block);
    SetComputedStyle(element, style);
    // In the flow the same style clears both sides.
    ASSERT_TRUE(TPageEditor_ApplyBlockStyle(&fEditor, element, block));
    // This is the control: it proves that the style does carry a clear. Without it, the NONE
    // expected below could also mean that the property was never read.
    EXPECT_EQ(BoxOf(block).fClear, TOVA_STYLE_ENUM_BOTH);
    ASSERT_TRUE(TPageEditor_ApplyPositionedStyle(&fEditor, element, block));
    const TEditorBlockBoxStyle box = BoxOf(block);
    // The block still held BOTH from the step before, so NONE shows that the positioned step
    // writes the field rather than leaving it alone.
    EXPECT_EQ(box.fClear, TOVA_STYLE_ENUM_NONE);
    EXPECT_EQ(box.fTextAlign, TOVA_STYLE_ENUM_CENTER);
    EXPECT_EQ(box.fBorderWidth[TOVA_EDITOR_SIDE_TOP], 3);
    EXPECT_EQ(box.fOffsetX, 0);
    // Restyling it by its kind goes the same way.
    ASSERT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, element, TOVA_EDITOR_APPLY_POSITIONED, block));
    EXPECT_EQ(BoxOf(block).fClear, TOVA_STYLE_ENUM_NONE);
}

// Whether the box takes the widths of its content is the style step's to
// say: the formatter measures them first only then.
TEST_F(EditorPositionedStyleTest, TheStyleStepSaysWhetherAFloatBaseSizesItself)
{
    // fWidth is in the scale of the setter used for its unit: whole pixels for the integer setter,
    // thousandths for the float one, so 50000 is 50 percent. fSizesItself is the answer for a
    // block in a float; the positioned pass adjusts it below.
    struct Row {
        const char* fName;
        int32_t fWidth, fUnit;  // fUnit -1: auto
        int32_t fWidthMode;
        bool fSizesItself;
    };
    const Row rows[] = {
        {"auto", 0, -1, 0, true},
        {"a length of its own", 80, TOVA_STYLE_UNIT_PX, 0, false},
        {"a percentage", 50000, TOVA_STYLE_UNIT_PERCENT, 0, true},
        {"a length under width mode 1", 80, TOVA_STYLE_UNIT_PX, 1, true},
    };
    const tova_pix context = TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true);
    const tova_pix base = TPageEditor_NewFloatBase(&fEditor, context, TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    tova_pix block = tova_pix_nil;
    const tova_pix element = BlockElement(TTree_Root(&fEditor.fTree), base, &block);
    // Both passes restyle the same base and block, so whatever one row leaves behind is what the
    // next row starts from.
    for (bool positioned : {true, false})
        for (const Row& row : rows) {
            SCOPED_TRACE(row.fName);
            SCOPED_TRACE(positioned ? "positioned" : "in a float");
            const TElementStyleRef style = Written([&](TStyleWriter* w) {
                // With fUnit at -1 neither branch writes anything, and the width stays auto
                // because the style does not mention it.
                if (row.fUnit == TOVA_STYLE_UNIT_PERCENT)
                    TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_WIDTH, row.fUnit, TOVA_STYLE_ENUM_ANON, row.fWidth);
                else if (row.fUnit >= 0)
                    TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, row.fUnit, TOVA_STYLE_ENUM_ANON, row.fWidth);
            });
            SetComputedStyle(element, style);
            // The option word is replaced as a whole, so a row with mode 0 also clears the mode 1
            // that the last row of the first pass left.
            fPane.fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD] = uint32_t(row.fWidthMode) << TOVA_PANE_WIDTH_MODE_SHIFT;
            // The flag is set and cleared again as the style changes.
            // The width mode is a block's: the equations of a positioned box keep its width.
            const bool expected = row.fSizesItself && !(positioned && row.fWidthMode == 1);
            // The flag is first forced to the opposite of the expected answer. A style step that
            // did not touch it would then fail in each row instead of passing on a leftover value.
            Change<TEditorFloatBase>(base, [&](TEditorFloatBase* f) {
                if (expected) f->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_SIZESITSELF);
                else f->fFlag |= TOVA_EDITOR_FLOATBASE_SIZESITSELF;
            });
            ASSERT_TRUE(positioned ? TPageEditor_ApplyPositionedStyle(&fEditor, element, block)
                                   : TPageEditor_ApplyBlockStyle(&fEditor, element, block));
            EXPECT_EQ((Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_SIZESITSELF) != 0, expected);
            // The kind shares the fFlag word with the flag under test, so this checks that
            // updating the one does not disturb the other.
            EXPECT_EQ(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK,
                      uint32_t(TOVA_EDITOR_FLOATBASE_ISABSOLUTE));
        }
    // The last row leaves width mode 1 in the pane's options; it is taken out again before the
    // fixture is torn down.
    fPane.fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD] = 0;
}

}  // namespace
