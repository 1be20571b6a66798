// Table boxes: a column group's and a column's width steps each take their own kind of box.
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class EditorColumnWidthTest : public EditorTest {
protected:
    void TearDown() override
    {
        ReleaseElementStyles();
        EditorTest::TearDown();
    }
    tova_pix Styled(tova_pix parent, tova_pix box, int32_t bind, uint8_t unit, int32_t value)
    {
        const TElementStyleRef style = Written([&](TStyleWriter* w) {
            if (unit == TOVA_STYLE_UNIT_PERCENT)
                TStyleWriter_SetFloat(w, TOVA_STYLE_NAME_WIDTH, unit, TOVA_STYLE_ENUM_ANON, value);
            else
                TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, unit, TOVA_STYLE_ENUM_ANON, value);
        });
        const tova_pix element = Element(parent, style);
        Change<TEditorElement>(element, [&](TEditorElement* e) {
            e->fBindType = uint8_t(bind);
            e->fBox = box;
        });
        return element;
    }
    TEditorColumnRecord Column(tova_pix box) { return Get<TEditorColumn>(box).fColumn; }
};

TEST_F(EditorColumnWidthTest, AGroupAndAColumnTakeTheirWidthsByTheirOwnSteps)
{
    const tova_pix root = TPageEditor_AppendRootElement(&fEditor, nullptr);
    tova_pix wrapper = tova_pix_nil;
    const tova_pix table_element = BlockElement(root, Get<TEditorElement>(root).fBox, &wrapper, TOVA_EDITOR_BOX_DISPLAY_TABLE);
    const tova_pix table = TPageEditor_NewTable(&fEditor, wrapper, tova_pix_nil, 0);
    const tova_pix group = TPageEditor_NewColumnGroup(&fEditor, table, tova_pix_nil, nullptr, 0);
    const tova_pix column = TPageEditor_NewColumn(&fEditor, group, tova_pix_nil, nullptr);
    const tova_pix group_element = Styled(table_element, group, TOVA_EDITOR_BIND_TCOLGROUP, TOVA_STYLE_UNIT_PERCENT, 30000);
    const tova_pix column_element = Styled(group_element, column, TOVA_EDITOR_BIND_TCOL, TOVA_STYLE_UNIT_PX, 44);

    ASSERT_TRUE(TPageEditor_ApplyColumnGroupWidth(&fEditor, group_element));
    EXPECT_EQ(Column(group).fWidth, 30000);
    EXPECT_EQ(Column(group).fWidthUnit, TOVA_STYLE_UNIT_PERCENT);
    ASSERT_TRUE(TPageEditor_ApplyColumnWidth(&fEditor, column_element));
    EXPECT_EQ(Column(column).fWidth, 44);
    EXPECT_EQ(Column(column).fWidthUnit, TOVA_STYLE_UNIT_PX);
    // By kind, the restyle of either goes to its own step.
    Change<TEditorColumn>(group, [](TEditorColumn* c) { c->fColumn.fWidth = -1; });
    ASSERT_TRUE(TPageEditor_ApplyBoxStyle(&fEditor, group_element, TOVA_EDITOR_APPLY_COLUMN, group));
    EXPECT_EQ(Column(group).fWidth, 30000);
}

}  // namespace
