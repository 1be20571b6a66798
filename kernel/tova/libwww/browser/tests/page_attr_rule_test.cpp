// A script's attribute change that the page cannot apply is refused before
// it is made: an attribute the outline's rule leaves out changes nothing on
// an ordinary element, and on an element of a live object (a plug-in, a form
// control, an inline frame, an object in the document) only while that
// object is not made yet and its layout is not due.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageAttributeRuleTest : public PageMutationTest {
protected:
    bool Has(tova_pix element, const char* name)
    {
        int32_t offset = 0, length = 0;
        return TPageOutline_GetAttribute(Outline(), element, name, int32_t(strlen(name)), -1, &offset, &length) &&
               offset >= 0;
    }
};

TEST_F(PageAttributeRuleTest, AnAttributeTheRuleLeavesOutIsRefusedWhereTheObjectIsLive)
{
    ASSERT_TRUE(Load("<html><body><p><span id=s>text</span></p><marquee id=m>moving</marquee>"
                     "<form><input id=i name=i></form><iframe id=f src=\"about:blank\"></iframe>"
                     "<object id=o data=\"x.bin\" type=\"application/x-unknown\">fallback</object>"
                     "<table><tr><td id=c>cell</td></tr></table></body></html>"));
    Settle();
    const struct {
        const char* fId;  // nil: a new element of the tag, not in the document
        const char* fTag;
        const char* fName;
        bool fTaken;
    } rows[] = {
        {"s", "span", "ondblclick", false},
        {"s", "span", "oncontextmenu", false},
        {"s", "span", "onmousewheel", false},
        {"s", "span", "onabort", false},
        {"m", "marquee", "scrollamount", false},
        {"s", "span", "onclick", true},
        {"s", "span", "class", true},
        {"s", "span", "data-own", true},  // outside the HTML table: always applied
        {"i", "input", "tabindex", false},
        {"i", "input", "size", true},
        {nullptr, "input", "tabindex", true},
        {"f", "iframe", "scrolling", false},
        {nullptr, "iframe", "scrolling", true},
        {"o", "object", "standby", false},
        {nullptr, "object", "standby", true},
        {"c", "td", "colspan", true},
        {"c", "td", "abbr", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fId ? row.fId : "new") + " " + row.fName);
        const tova_pix element = row.fId ? ById(row.fId) : NewElement(row.fTag);
        ASSERT_NE(element, tova_pix_nil);
        const int32_t answer = SetAttr(element, row.fName, "1");
        Settle();
        EXPECT_EQ(answer == 0, row.fTaken) << answer;
        EXPECT_EQ(Has(element, row.fName), row.fTaken);
    }
}

}  // namespace
