// Drawing of the older handsets' pages against a recording display: no
// outlines, no clipping by a block's overflow, and the stacking order of
// contexts below and above the flow; beside the master's drawing.
#include "tova/libwww/layout/tests/editor_draw_support.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class EditorOlderDrawTest : public EditorDrawTest {
protected:
    // The whole fOlderBoxes word is overwritten: on leaves just the draw bit set, off clears the
    // word. A test can therefore flip it between two draws of the same tree.
    void Older(bool on) { fClass.fOlderBoxes = on ? uint32_t(TOVA_EDITORCLASS_BOXES_DRAW) : 0u; }
};

TEST_F(EditorOlderDrawTest, ABlockPaintsNoOutline)
{
    const tova_pix block = Block(fRoot, {10, 10, 50, 20});
    // The block gets an outline but no border, so the one "border" call expected in the master's
    // pass can only be the outline.
    StyleBlock(block, [](TEditorBlockExStyle* ex) {
        ex->fOutlineWidth = 2;
        ex->fOutlineStyle = TOVA_STYLE_ENUM_SOLID;
        ex->fOutlineColor = 0x112233;
    });
    for (const bool older : {true, false}) {
        Older(older);
        Draw();
        EXPECT_EQ(fDisplay.Of("border").size(), older ? 0u : 1u) << (older ? "older" : "master");
    }
}

TEST_F(EditorOlderDrawTest, ATableAndItsCaptionPaintNoOutline)
{
    const tova_pix wrapper = Block(fRoot, {0, 0, 200, 100}, TOVA_EDITOR_BOX_DISPLAY_BLOCK);
    const tova_pix table = TPageEditor_NewTable(&fEditor, wrapper, tova_pix_nil, 0);
    ASSERT_NE(table, tova_pix_nil);
    // Place, drawn size and outline are written straight into the table's words, with no style
    // applied. Visibility is among them, so the missing outline of the older pass is not put down
    // to a hidden table.
    const int32_t words[][2] = {{TOVA_EDITOR_TABLE_X, 10}, {TOVA_EDITOR_TABLE_Y, 20}, {TOVA_EDITOR_TABLE_WIDTH, 100},
                                {TOVA_EDITOR_TABLE_HEIGHT, 40}, {TOVA_EDITOR_TABLE_DRAWNWIDTH, 100},
                                {TOVA_EDITOR_TABLE_DRAWNHEIGHT, 40}, {TOVA_EDITOR_TABLE_OUTLINEWIDTH, 2},
                                {TOVA_EDITOR_TABLE_OUTLINESTYLE, TOVA_STYLE_ENUM_SOLID},
                                {TOVA_EDITOR_TABLE_VISIBILITY, TOVA_STYLE_ENUM_VISIBLE}};
    for (const auto& w : words) TPageEditor_SetTableWord(&fEditor, table, w[0], w[1]);
    const tova_pix caption = TEditorItem_NewTCaption(&fEditor);
    ASSERT_NE(caption, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, table, tova_pix_nil, caption);
    // The caption is already chained, so the assignment carries its fHead over while the members
    // not listed go back to their initial values. The outline and visibility must therefore be set
    // after it. The box runs from y -12 to 0.
    Change<TEditorTCaption>(caption, [](TEditorTCaption* c) {
        *c = TEditorTCaption{c->fHead, 0, -12, 100, 12};
        c->fOutlineWidth = 1;
        c->fOutlineStyle = TOVA_STYLE_ENUM_SOLID;
        c->fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    });
    for (const bool older : {true, false}) {
        Older(older);
        Draw();
        // The master's two calls are one outline for the table and one for its caption; the older
        // drawing leaves out both.
        EXPECT_EQ(fDisplay.Of("border").size(), older ? 0u : 2u) << (older ? "older" : "master");
    }
}

TEST_F(EditorOlderDrawTest, HiddenOverflowIsPaintedOutsideItsBlock)
{
    const tova_pix clipped =
        Block(fRoot, {10, 20, 40, 20}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
    Paragraph(clipped, "abcdefghij", nullptr, 0, 200);
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older" : "master");
        Older(older);
        Draw();
        const auto texts = fDisplay.Of("text");
        // One text in each pass also relies on Draw starting the recording afresh; otherwise the
        // second pass would count two.
        ASSERT_EQ(texts.size(), 1u);
        const TRect whole{0, 0, 1000, 1000}, cut{10, 20, 40, 20};
        // The text is drawn in both passes and only its clip differs: the full 1000 by 1000 area
        // for the older drawing, the block's own box for the master's.
        EXPECT_TRUE(TRect_IsEqual(&texts[0].fClip, older ? &whole : &cut));
    }
}

TEST_F(EditorOlderDrawTest, ContextsBelowTheFlowPaintFirstAndAreFoundLast)
{
    Older(true);
    Background(fRoot, 0x111111);
    // The context above is made before the one below, so creation order cannot account for the
    // order expected later. In y they cover 40 to 60 and 40 to 80, and the flow's block 50 to 70:
    // y 55 hits all three, 65 the flow and the lower context, 75 the lower context alone.
    const tova_pix above = ContextBlock(1, {0, 40, 100, 20}, 0x666666);
    const tova_pix below = ContextBlock(-1, {0, 40, 100, 40}, 0x222222);
    const tova_pix flow = Block(fRoot, {0, 50, 100, 20});
    Background(flow, 0x333333);
    Draw();
    std::vector<uint32_t> fills;
    for (const DrawCall& c : fDisplay.Of("fill")) fills.push_back(c.fColor);
    EXPECT_EQ(fills, (std::vector<uint32_t>{0x111111, 0x222222, 0x333333, 0x666666}));
    // Where all three lie the one above the flow is found, then the flow's block, then the one below.
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 10, 55, nullptr), above);
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 10, 65, nullptr), flow);
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 10, 75, nullptr), below);
}

}  // namespace
