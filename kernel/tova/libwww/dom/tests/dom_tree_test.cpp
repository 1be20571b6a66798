// A page's script changes its own tree: the changes reach the outline
// through the page maker, and what may not be done is refused with the
// DOM exception of its kind.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

namespace {

using DOMTreeTest = DOMScriptPageTest;

TEST_F(DOMTreeTest, BuildingMethodsChangeTheTreeAndRefuseWhatTheyMayNot)
{
    Open("http://a.example/t.html", "<div><p>a</p><p>b</p></div><span id=s>s</span>");
    Run("var div = document.getElementsByTagName('div')[0];"
        "var ps = div.getElementsByTagName('p'); var a = ps[0], b = ps[1];"
        "var span = document.getElementsByTagName('span')[0];");
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
        {"div.appendChild(null)", "undefined"},
        // A text is a node, not a document or an element.
        {"var t = document.createTextNode('x'); typeof t.appendChild + typeof t.createElement + typeof t.setAttribute",
         "functionundefinedundefined"},
        {"try { div.removeChild(span) } catch (e) { e.code }", "3"},
        {"try { div.insertBefore(span, span) } catch (e) { e.code }", "8"},
        {"try { div.appendChild({}) } catch (e) { e.code }", "3"},
        {"div.removeChild(a) === a", "true"},
        {"var c = document.createElement('em'); c.appendChild(document.createTextNode('c'));"
         "div.insertBefore(c, b) === c",
         "true"},
        {"document.getElementsByTagName('em')[0] === c", "true"},
        {"c.setAttribute('title', 't'); c.getAttribute('title')", "t"},
        {"typeof document.getElementsByTagName('p')[1]", "undefined"},
        {"document.getElementById('s') === span", "true"},
        {"document.getElementById('S')", "null"},
        {"document.getElementById('none')", "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
        RunWindow();
    }
}

}  // namespace
