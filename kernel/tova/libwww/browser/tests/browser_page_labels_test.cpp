// A made page's layout items carry the names of their elements, which the
// layout's debug output prints (an open paragraph at the end of the page).
#include <string>

#include "tova/libwww/browser/tests/laid_out_support.h"
#include "tova/libwww/browser/tests/served_page_support.h"

namespace {

using PageLabelsTest = ServedPageTest;

TEST_F(PageLabelsTest, EveryElementAndItsBoxAreLabelledWithTheElementsName)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", "<html><body><p>a</p><div><b>x</b> <img alt=i></div></body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
    for (const int32_t tag : {TOVA_HTML_TAG_P, TOVA_HTML_TAG_DIV, TOVA_HTML_TAG_B, TOVA_HTML_TAG_IMG}) {
        const char* name = nullptr;
        int32_t length = 0;
        ASSERT_TRUE(HTMLElement_TokenName(tag, &name, &length));
        const std::string expected(name, size_t(length));
        SCOPED_TRACE(expected);
        const std::vector<tova_pix> elements = LaidOutElementsOf(fRoot, tag);
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(std::string(TPageEditor_ItemLabel(editor, elements[0])), expected);
        const tova_pix box = TPageEditor_CopyOf<TEditorElement>(editor, elements[0]).fBox;
        ASSERT_NE(box, tova_pix_nil);
        EXPECT_EQ(std::string(TPageEditor_ItemLabel(editor, box)), expected);
    }
}

}  // namespace
