// Element match programs over parsed pages: axes, tests, alternatives and
// continuations, with a stand-in for the page's style declarations.
#include <vector>

#include "htmlparse_support.h"
#include "tova/libwww/netdoc/tova_element_match.h"

namespace {

constexpr TElementMatchStyle kMoving = {7, 1, 0, 3, 0};

// The page's style sheets as far as the programs ask: an element of class
// "mv" has the one declaration the pattern kMoving looks for.
tova_bool ClassDeclares(TElementMatchStyles*, TPageOutline* outline, tova_pix element, const TElementMatchStyle* pattern)
{
    int32_t offset = 0, length = 0;
    if (!TPageOutline_GetAttribute(outline, element, "class", 5, TOVA_xxML_HTML, &offset, &length))
        return tova_false;
    const char* content = TPageOutline_LockContent(outline);
    const bool mv = length == 2 && std::memcmp(content + offset, "mv", 2) == 0;
    TPageOutline_UnlockContent(outline);
    TStyleTuple declaration{};
    declaration.fName = 7;
    declaration.fType = 1;
    declaration.fEnum = 3;
    return mv && TElementMatchStyle_Accepts(pattern, &declaration);
}

constexpr TElementMatchStylesProcs kStylesProcs = {ClassDeclares};

class ElementMatchTest : public HTMLParseTest {
protected:
    // Every item of the page in document order, with its dump.
    void Collect(tova_pix item)
    {
        for (tova_pix c = TTree_FirstChild(&Outline()->fTree, item); c; c = TTree_Next(&Outline()->fTree, c)) {
            fItems.push_back(c);
            Collect(c);
        }
    }
    TPageOutline* Outline() { return &fPage.Doc()->fOutline; }
    // The items of the page that the program matches, as their short dumps.
    std::string Matches(const std::vector<TElementMatchStep>& steps, const std::string& html)
    {
        Parse(html);
        fItems.clear();
        Collect(TPageOutline_Root(Outline()));
        const TElementMatchProgram program = {int32_t(steps.size()), steps.data()};
        TElementMatchStyles styles = {&kStylesProcs};
        TElementMatcher matcher;
        TElementMatcher_Init(&matcher, &program, Outline(), &styles);
        std::string out;
        for (tova_pix item : fItems) {
            if (!TElementMatcher_Match(&matcher, item))
                continue;
            std::string dump = fPage.DumpItem(item, false);
            out += (out.empty() ? "" : " ") + dump.substr(0, dump.find('('));
        }
        TElementMatcher_Tidy(&matcher);
        return out;
    }
    std::vector<tova_pix> fItems;
};

const THTMLElementInfo* Element(int32_t token) { return HTMLElement_Find(nullptr, token); }

TEST_F(ElementMatchTest, AMarqueeOrAMovingStyle)
{
    const std::string page = "<body><marquee>a<b>b</b></marquee><p class=mv>c</p><p>d</p></body>";
    // The item itself is a marquee, or has the declaration.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_CONTEXT, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_MARQUEE), 1, -1},
                       {TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_STYLE, 0, &kMoving, -1, -1}},
                      page),
              "marquee p");
    // The same tests on the ancestors: everything inside such elements.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_ANCESTOR, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_MARQUEE), 1, -1},
                       {TOVA_ELEMMATCH_AXIS_ANCESTOR, TOVA_ELEMMATCH_TEST_STYLE, 0, &kMoving, -1, -1}},
                      page),
              "\"a\" b \"b\" \"c\"");
}

TEST_F(ElementMatchTest, ImpliedElementsNeverMatchAName)
{
    const std::vector<TElementMatchStep> body = {
        {TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_BODY), -1, -1}};
    EXPECT_EQ(Matches(body, "<p>x</p>"), "");
    EXPECT_EQ(Matches(body, "<html><body><p>x</p></body></html>"), "body");
}

TEST_F(ElementMatchTest, AnAxisThatYieldsNothingFallsBackToItsAlternative)
{
    // Elements with a child, else texts.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_CHILD, TOVA_ELEMMATCH_TEST_TRUE, 0, nullptr, 1, -1},
                       {TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_TEXT, 0, nullptr, -1, -1}},
                      "<body><p>x</p><br></body>"),
              "html body p \"x\"");
}

TEST_F(ElementMatchTest, NoAncestorOfAName)
{
    // Texts outside every b element.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_NO_ANCESTOR, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_B), -1, 1},
                       {TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_TEXT, 0, nullptr, -1, -1}},
                      "<body>x<b>y<i>z</i></b>w</body>"),
              "\"x\" \"w\"");
}

TEST_F(ElementMatchTest, ContinuationsAreTriedOnEveryItemOfAWalk)
{
    // A p with a descendant b whose parent (past unknown elements) is an i:
    // the first b fails the continuation, the walk goes on to the second.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_P), -1, 1},
                       {TOVA_ELEMMATCH_AXIS_DESCENDANT, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_B), -1, 2},
                       {TOVA_ELEMMATCH_AXIS_PARENT, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_I), -1, -1}},
                      "<body><p><b>1</b><i><x-y><b>2</b></x-y></i></p><p><b>3</b></p></body>"),
              "p");
    // The descendants are the item's own: a b after the p is none of them.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_P), -1, 1},
                       {TOVA_ELEMMATCH_AXIS_DESCENDANT, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_B), -1, -1}},
                      "<body><p>x<i>y</i></p><b>z</b></body>"),
              "");
    // Negation: p elements without a b child.
    EXPECT_EQ(Matches({{TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_NAME, 0, Element(TOVA_HTML_TAG_P), -1, 1},
                       {TOVA_ELEMMATCH_AXIS_CHILD, TOVA_ELEMMATCH_TEST_NAME, 1, Element(TOVA_HTML_TAG_B), -1, -1}},
                      "<body><p><b>1</b></p><p>2</p></body>"),
              "p");
}

}  // namespace
