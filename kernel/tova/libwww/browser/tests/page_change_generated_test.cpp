// Elements with content generated before and after them are taken down
// and made again in place: their generated items and texts go with them,
// and the page lays out as a fresh make of the changed document.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageChangeGeneratedTest : public PageMutationTest {
public:
    // The body has no id in these pages, so a case finds it as the parent of a block that has one.
    // Public, since the cases call it through a fixture pointer.
    tova_pix Parent(tova_pix item) { return TTree_Parent(&Outline()->fTree, item); }
};

// Class g generates text on both sides, so "one" shows as "[one]"; class i only after, so "two"
// shows as "two!".
const char* const kGeneratedSheet =
    "<style>.g:before{content:\"[\"} .g:after{content:\"]\"} .i:after{content:\"!\"}</style>";

TEST_F(PageChangeGeneratedTest, AnElementWithGeneratedContentChangesInPlace)
{
    struct Case {
        const char* fName;
        const char* fBody;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as
        // argument. Zero means the change was made.
        int32_t (*fChange)(PageChangeGeneratedTest*);
    };
    const Case cases[] = {
        {"removed", "<div id=a class=g>one</div><p>after</p>",
         [](PageChangeGeneratedTest* t) { return TNetDoc_RemoveNodes(t->Doc(), t->Parent(t->ById("a")), t->ById("a"), t->ById("a"), 0); }},
        {"moved into another block", "<div id=a class=g>one</div><div id=b>two</div>",
         [](PageChangeGeneratedTest* t) { return TNetDoc_InsertNodes(t->Doc(), t->ById("b"), tova_pix_nil, t->ById("a"), t->ById("a"), 0); }},
        {"an inline removed from a paragraph", "<p id=p>one <span id=a class=i>two</span> three</p>",
         [](PageChangeGeneratedTest* t) { return TNetDoc_RemoveNodes(t->Doc(), t->ById("p"), t->ById("a"), t->ById("a"), 0); }},
        {"added inside at the end", "<div id=a class=g>one</div><p>after</p>",
         [](PageChangeGeneratedTest* t) {
             // With nil as the node to insert before, the span goes last among the children, yet
             // the generated "]" must still follow it: "[one more]".
             const tova_pix span = t->NewElement("span", " more");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("a"), tova_pix_nil, span, span, 0);
         }},
        {"added inside an inline at its start", "<p>one <span id=a class=i>two</span> three</p>",
         [](PageChangeGeneratedTest* t) {
             // Goes before the text "two", the span's first child, while the generated "!" stays
             // at the end: "boldtwo!".
             const tova_pix b = t->NewElement("b", "bold");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("a"), TTree_FirstChild(&t->Outline()->fTree, t->ById("a")), b, b, 0);
         }},
        {"inserted", "<div id=b>two</div>",
         [](PageChangeGeneratedTest* t) {
             const tova_pix div = t->NewElement("div", "new");
             // The class is set while the div is still outside the document, so its insertion is
             // the only change to the page. The -1 fails the caller's assertion.
             if (t->SetAttr(div, "class", "g") != 0) return -1;
             return TNetDoc_InsertNodes(t->Doc(), t->Parent(t->ById("b")), t->ById("b"), div, div, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><head>") + kGeneratedSheet + "</head><body>" + c.fBody + "</body></html>"));
        Settle();
        // Read after the page has settled, so that only the case's own change can move the
        // counter.
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_NE(Maker(fRoot)->fInPlaceChanges, in_place);
        const std::string changed = Dump(fRoot);
        // Two dumps without any text would also compare equal; this makes sure the texts are in
        // the dump.
        EXPECT_NE(changed.find("TEXTFRAGMENT '"), std::string::npos);
        EXPECT_EQ(changed, WholeRemakeDump());
    }
}

}  // namespace
