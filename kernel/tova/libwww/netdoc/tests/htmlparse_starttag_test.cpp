// HTML tree builder: the step of each element group at its start tag, for
// the groups whose steps search the open elements before they open one.
#include <gtest/gtest.h>

#include <string>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Parses short pieces of markup and compares the whole resulting tree, so an element that opens in
// the wrong place and one that should have been dropped both show up. Most cases go through
// ExpectBodies, which puts the expected children into a body; the frameset case compares the full
// tree.
class HTMLStartTagTest : public HTMLParseTest {};

TEST_F(HTMLStartTagTest, EachGroupOpensWhereItsStepPutsIt)
{
    // The trees are dumped without attributes, so src and href in the markup leave no trace in the
    // expected text. A dropped tag does not split the text around it: a, a stray frame and b give
    // the one text "ab".
    ExpectBodies({
        {"a legend in a fieldset opens there", "<fieldset><legend>l</legend>x</fieldset>",
         "fieldset(legend(\"l\"),\"x\")"},
        {"a legend outside a fieldset is dropped", "<legend>l</legend>", "\"l\""},
        {"a second legend closes the first", "<fieldset><legend>a<legend>b</fieldset>",
         "fieldset(legend(\"a\"),legend(\"b\"))"},
        {"a row in a written tbody stays in it", "<table><tbody><tr><td>c</table>", "table(tbody(tr(td(\"c\"))))"},
        {"a row in a written thead stays in it", "<table><thead><tr><td>h</table>", "table(thead(tr(td(\"h\"))))"},
        {"an iframe's elements are dropped", "<iframe><b>x</b></iframe>y", "iframe,\"y\""},
        {"a frame outside a frameset is dropped", "<p>a<frame src=f>b", "p(\"ab\")"},
        {"a frameset after text is dropped", "x<frameset><frame src=f></frameset>", "\"x\""},
        {"a button closes an open button", "<button>a<button>b", "button(\"a\"),button(\"b\")"},
        {"a map marks its areas", "<map><area href=a></map><area href=b>", "map(area)"},
        {"an option closes an open option", "<select><option>1<optgroup><option>2</select>",
         "select(option(\"1\"),optgroup(option(\"2\")))"},
        {"a dd closes an open dt", "<dl><dt>t<dd>d<dt>u</dl>", "dl(dt(\"t\"),dd(\"d\"),dt(\"u\"))"},
        {"a col outside a colgroup gets one", "<table><col><col><tr><td>c</table>",
         "table(colgroup(col,col),tbody(tr(td(\"c\"))))"},
        {"a caption takes its text", "<table><caption>c</caption><tr><td>d</table>",
         "table(caption(\"c\"),tbody(tr(td(\"d\"))))"},
    });
}

// In a frameset document only frames and framesets open, inside a frameset.
TEST_F(HTMLStartTagTest, AFrameOpensOnlyInAnOpenFrameset)
{
    // A frameset document has no body, so the full tree is written out here. The second frame
    // comes after the frameset has closed and is dropped.
    EXPECT_EQ(Tree("<frameset><frame src=a></frameset><frame src=b>"), "html(head,frameset(frame))");
}

}  // namespace
