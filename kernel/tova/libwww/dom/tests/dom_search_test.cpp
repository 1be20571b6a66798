// A page's script searches its document by name and asks whether it has
// the focus.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

namespace {

using DOMSearchTest = DOMScriptPageTest;

TEST_F(DOMSearchTest, NamedElementsAreALiveListOfTheDocument)
{
    Open("http://a.example/n.html",
         "<form><input name=q><input name=Q><input id=q></form><p name=q>p</p><a name=other>o</a>");
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
        // By the name attribute alone, as it is spelt, in document order.
        {"var q = document.getElementsByName('q'); q.length + ',' + q[0].nodeName + ',' + q[1].nodeName",
         "2,INPUT,P"},
        {"document.getElementsByName('q') === q", "true"},
        {"document.getElementsByName('none').length", "0"},
        {"document.getElementsByName()", "undefined"},
        {"typeof document.getElementsByTagName('p')[0].getElementsByName", "undefined"},
        // The only window's only pane has the focus.
        {"document.hasFocus()", "true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
        RunWindow();
    }
}

TEST_F(DOMSearchTest, ListsAndMapsGiveTheirItemsByPosition)
{
    Open("http://a.example/i.html",
         "<p title=t lang=l>p</p><input name=c>");
    Run("var ps = document.getElementsByTagName('p'); var p = ps[0];"
        "var inputs = document.getElementsByTagName('input');");
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
        {"ps.item(0) === p", "true"},
        {"ps.item(1) + ',' + ps.item(-1)", "null,null"},
        {"ps.item()", "undefined"},
        {"document.getElementsByTagName('em').item(0)", "null"},
        // A map by the order of its attributes.
        {"p.attributes.item(0).name + p.attributes.item(1).name + ',' + p.attributes.item(2)", "titlelang,null"},
        {"typeof inputs.namedItem + ',' + typeof p.item", "undefined,undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
        RunWindow();
    }
}

}  // namespace
