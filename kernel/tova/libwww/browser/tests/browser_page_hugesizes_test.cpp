// Pages that give sizes near the largest number a size can hold: what is laid
// out keeps to that largest size instead of wrapping round to a negative one.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

class HugeSizesTest : public BrowserPageTest {};

TEST_F(HugeSizesTest, TheBoxOfAnElementOfHugeSizesIsNotMadeNegative)
{
    const struct {
        const char* html;
        int32_t tag;  // the element whose box is looked at
    } rows[] = {
        {"<html><body><hr size=2147483647>after</body></html>", TOVA_HTML_TAG_HR},
        {"<html><body><hr size=50000000>after</body></html>", TOVA_HTML_TAG_HR},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.html);
        TPageEditor* e = LaidOut(row.html);
        ASSERT_NE(e, nullptr);
        const std::vector<tova_pix> elements = ItemsOf(row.tag);
        ASSERT_EQ(elements.size(), 1u);
        const tova_pix box = TPageEditor_Read(e, elements[0], &TEditorElement::fBox);
        ASSERT_EQ(TPageEditor_ItemTypeID(e, box), TOVA_EDITOR_TYPEID_BLOCK);
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, box);
        EXPECT_GT(b.fHeight, 1000000);
        EXPECT_GE(b.fWidth, 0);
    }
}

TEST_F(HugeSizesTest, APictureOfHugeMarginsTakesTheLargestWidthOnItsLine)
{
    const char* const pages[] = {
        "<html><body><img hspace=2147483647 width=10 height=10>after</body></html>",
    };
    for (const char* html : pages) {
        SCOPED_TRACE(html);
        TPageEditor* e = LaidOut(html);
        ASSERT_NE(e, nullptr);
        const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
        ASSERT_EQ(images.size(), 1u);
        const tova_pix item = TPageEditor_Read(e, TPageEditor_Read(e, images[0], &TEditorElement::fBox),
                                               &TEditorInline::fContent);
        ASSERT_EQ(TPageEditor_ItemTypeID(e, item), TOVA_EDITOR_TYPEID_IMAGE);
        EXPECT_EQ(TPageEditor_CopyOf<TEditorReplaced>(e, item).fRect.fWidth, INT32_MAX);
    }
}

TEST_F(HugeSizesTest, ACellOfHugePaddingIsGivenTheLargestWidth)
{
    const char* const pages[] = {
        "<html><body><table cellpadding=1073741823><tr><td>x</td></tr></table></body></html>",
    };
    for (const char* html : pages) {
        SCOPED_TRACE(html);
        TPageEditor* e = LaidOut(html);
        ASSERT_NE(e, nullptr);
        const std::vector<tova_pix> cells = ItemsOf(TOVA_HTML_TAG_TD);
        ASSERT_EQ(cells.size(), 1u);
        const tova_pix cell = TPageEditor_AncestorOfType(e, TPageEditor_Read(e, cells[0], &TEditorElement::fBox),
                                                         TOVA_EDITOR_TYPEID_TCELL);
        ASSERT_EQ(TPageEditor_ItemTypeID(e, cell), TOVA_EDITOR_TYPEID_TCELL);
        EXPECT_GT(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_WIDTH), 1000000);
    }
}

}  // namespace
