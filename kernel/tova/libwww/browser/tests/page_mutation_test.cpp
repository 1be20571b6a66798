// Document changes on a made page: after each change of the document tree
// the layout is the one a fresh make of the changed document gives, box for
// box, and each change took its own path (redraw, reposition, reformat or
// re-make), as the page maker counts them.
#include <functional>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

struct ChangeCase {
    const char* fName;
    const char* fBefore;
    std::function<int32_t(PageMutationTest*)> fChange;
    const char* fAfter;
    const char* fPaths;
};

const char* const kSheet =
    "<style>.red{color:red} .wide{width:120px} .gone{display:none}</style>";

std::string Page(const char* body) { return std::string("<html><head>") + kSheet + "</head><body>" + body + "</body></html>"; }

class PageChangeTableTest : public PageMutationTest {};

TEST_F(PageChangeTableTest, EachChangeLaysThePageOutAsAFreshMakeByItsOwnPath)
{
    const ChangeCase cases[] = {
        {"insert before", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "new");
             const tova_pix b = t->ById("b");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, b), b, p, p, 0);
         },
         "<div id=a>one</div><p>new</p><div id=b>two</div>", "remake"},
        {"insert after", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "new");
             const tova_pix b = t->ById("b");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, b), tova_pix_nil, p, p, 0);
         },
         "<div id=a>one</div><div id=b>two</div><p>new</p>", "remake"},
        {"insert inside", "<div id=a>one</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix span = t->NewElement("span", " more");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("a"), tova_pix_nil, span, span, 0);
         },
         "<div id=a>one<span> more</span></div><div id=b>two</div>", "remake"},
        {"remove an element with a float inside",
         "<div id=x><div style=\"float:left;width:40px\">float</div>beside it</div><p>after</p>",
         [](PageMutationTest* t) {
             const tova_pix x = t->ById("x");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, x), x, x, 0);
         },
         "<p>after</p>", "remake"},
        {"remove a table cell", "<table><tr><td id=c1>one</td><td id=c2>two</td></tr></table>",
         [](PageMutationTest* t) {
             const tova_pix c = t->ById("c2");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, c), c, c, 0);
         },
         "<table><tr><td id=c1>one</td></tr></table>", "remake"},
        {"move a subtree", "<div id=a>one <b>bold</b></div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix a = t->ById("a");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("b"), tova_pix_nil, a, a, 0);
         },
         "<div id=b>two<div id=a>one <b>bold</b></div></div>", "remake"},
        {"class that colours", "<div id=a>one</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "class", "red"); },
         "<div id=a class=red>one</div><div>two</div>", "redraw"},
        {"class that widens", "<div id=a>one two three four five six</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "class", "wide"); },
         "<div id=a class=wide>one two three four five six</div><div>two</div>", "reformat"},
        {"style that colours", "<div id=a>one</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "style", "color:blue"); },
         "<div id=a style=\"color:blue\">one</div>", "redraw"},
        {"style that indents", "<div id=a>one</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "style", "margin-left:30px"); },
         "<div id=a style=\"margin-left:30px\">one</div><div>two</div>", "reformat"},
        {"display none", "<div id=a>one</div><div>two</div>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("a"), "style", "display:none"); },
         "<div id=a style=\"display:none\">one</div><div>two</div>", "remake"},
        {"href", "<p><a id=l href=\"one.html\">link</a></p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("l"), "href", "two.html"); },
         "<p><a id=l href=\"two.html\">link</a></p>", "none"},
        {"src", "<p><img id=i src=\"one.gif\" width=20 height=10> text</p>",
         [](PageMutationTest* t) { return t->SetAttr(t->ById("i"), "src", "two.gif"); },
         "<p><img id=i src=\"two.gif\" width=20 height=10> text</p>", "remake"},
        {"text data", "<div id=a>short</div><div>two</div>",
         [](PageMutationTest* t) {
             const tova_pix text = TTree_FirstChild(&t->Outline()->fTree, t->ById("a"));
             const char* longer = "a longer text that wraps over the width of the view at least once";
             return TNetDoc_SetText(t->Doc(), text, longer, int32_t(strlen(longer)), 0);
         },
         "<div id=a>a longer text that wraps over the width of the view at least once</div><div>two</div>",
         "reformat"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(Page(c.fBefore)));
        Settle();
        (void)TakePaths();
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(TakePaths(), c.fPaths);
        EXPECT_EQ(Dump(fRoot), FreshDump(Page(c.fAfter)));
    }
}

}  // namespace
