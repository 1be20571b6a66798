// Layout styles: the box basics of an absolutely or fixed positioned block.
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"

namespace {

class EditorPositionedStyleTest : public EditorTest {
protected:
    void TearDown() override
    {
        ReleaseElementStyles();
        EditorTest::TearDown();
    }
    TEditorBlockBoxStyle BoxOf(tova_pix block)
    {
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(block).fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        return box;
    }
};

TEST_F(EditorPositionedStyleTest, APositionedBlockClearsNothingButKeepsItsBordersAndAlignment)
{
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
    Change<TEditorElement>(element, [&](TEditorElement* e) {
        TElementStyleRef_Assign(&e->fComputedStyle, &style, &fDepot.fElementStyle);
    });
    // In the flow the same style clears both sides.
    ASSERT_TRUE(TPageEditor_ApplyBlockStyle(&fEditor, element, block));
    EXPECT_EQ(BoxOf(block).fClear, TOVA_STYLE_ENUM_BOTH);
    ASSERT_TRUE(TPageEditor_ApplyPositionedStyle(&fEditor, element, block));
    const TEditorBlockBoxStyle box = BoxOf(block);
    EXPECT_EQ(box.fClear, TOVA_STYLE_ENUM_NONE);
    EXPECT_EQ(box.fTextAlign, TOVA_STYLE_ENUM_CENTER);
    EXPECT_EQ(box.fBorderWidth[TOVA_EDITOR_SIDE_TOP], 3);
    EXPECT_EQ(box.fOffsetX, 0);
    // Restyling it by its kind goes the same way.
    ASSERT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, element, TOVA_EDITOR_APPLY_POSITIONED, block));
    EXPECT_EQ(BoxOf(block).fClear, TOVA_STYLE_ENUM_NONE);
}

}  // namespace
