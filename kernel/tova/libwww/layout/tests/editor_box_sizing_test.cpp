// Layout styles: a block's box sizing, read into its border-box flag by its restyle.
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"

namespace {

// One block goes through each sizing in turn: a written style becomes the element's computed
// style, the block restyle reads it, and the flag is read back from the stored block.
class EditorBoxSizingTest : public EditorTest {
protected:
    void TearDown() override
    {
        // The styles go first, while the editor set up by the base fixture still stands; the base
        // teardown comes last.
        ReleaseElementStyles();
        EditorTest::TearDown();
    }
};

TEST_F(EditorBoxSizingTest, ABlocksBoxSizingSetsAndClearsItsBorderBoxFlag)
{
    tova_pix block = tova_pix_nil;
    const tova_pix base = TPageEditor_NewFloatBase(
        &fEditor, TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, 0, tova_pix_nil, tova_true), TOVA_EDITOR_FLOATBASE_ISROOTDOC);
    const tova_pix element = BlockElement(TTree_Root(&fEditor.fTree), base, &block);
    // Content-box stands between two border-boxes, so the same block sees its flag set, cleared
    // and set again. A restyle that could only set the bit would fail on the second value.
    const int32_t sizings[] = {TOVA_STYLE_ENUM_BORDER_BOX, TOVA_STYLE_ENUM_CONTENT_BOX, TOVA_STYLE_ENUM_BORDER_BOX};
    for (const int32_t sizing : sizings) {
        SCOPED_TRACE(sizing);
        const TElementStyleRef style =
            Written([&](TStyleWriter* w) { TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_BOX_SIZING, 0, sizing); });
        SetComputedStyle(element, style);
        ASSERT_TRUE(TPageEditor_ApplyBlockStyle(&fEditor, element, block));
        const bool border_box = Get<TEditorBlock>(block).fBlockFlag & TOVA_EDITOR_BLOCK_BORDERBOX;
        EXPECT_EQ(border_box, sizing == TOVA_STYLE_ENUM_BORDER_BOX);
    }
}

}  // namespace
