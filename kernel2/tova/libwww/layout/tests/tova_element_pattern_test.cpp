// Element patterns over a document tree, with the style test through the depot.
#include <memory>

#include "tova/libwww/css/tests/tova_css_test_support.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/layout/tova_element_pattern.h"

namespace tova2::css_test {
namespace {

class PatternTest : public CSSParserTest {
protected:
    void SetUp() override
    {
        CSSParserTest::SetUp();
        fTree = std::make_unique<TestTree>();
        fDepot = std::make_unique<TPageDepot>();
        fDepot->fCSSParser = &fParser;
    }
    void TearDown() override
    {
        fTree.reset();
        CSSParserTest::TearDown();
    }
    static const TElementInfo* E(const char* name) { return HTMLElementInfo_Find(name, int32_t(std::strlen(name))); }
    bool Match(const std::vector<TElementPatternItem>& items, tova_pix node)
    {
        const TElementPattern pattern{int32_t(items.size()), items.data()};
        TElementMatcher matcher;
        TElementMatcher_Init(&matcher, &pattern, &fTree->fOutline, fDepot.get());
        return TElementMatcher_Match(&matcher, node) != 0;
    }
    static TElementPatternItem Item(int32_t axis, const TElementInfo* element, int32_t next = -1, int32_t alt = -1,
                                    int32_t negate = 0)
    {
        TElementPatternItem item{axis, TOVA_PATTERN_TEST_ELEMENT, negate, {}, alt, next};
        item.uWanted.fElement = element;
        return item;
    }
    static TElementPatternItem Test(int32_t axis, int32_t test, int32_t next = -1)
    {
        return TElementPatternItem{axis, test, 0, {}, -1, next};
    }

    std::unique_ptr<TestTree> fTree;
    std::unique_ptr<TPageDepot> fDepot;
};

TEST_F(PatternTest, AxesAndTests)
{
    Parse("");
    fTree->Build("<div><p>text<b>x</b></p><ul></ul></div>");
    const tova_pix div = fTree->Nth("div");
    const tova_pix p = fTree->Nth("p");
    const tova_pix ul = fTree->Nth("ul");
    struct Case {
        const char* fName;
        std::vector<TElementPatternItem> fItems;
        tova_pix fAt;
        bool fMatch;
    } cases[] = {
        {"self", {Item(TOVA_PATTERN_AXIS_SELF, E("div"))}, div, true},
        {"self other", {Item(TOVA_PATTERN_AXIS_SELF, E("p"))}, div, false},
        {"negated", {Item(TOVA_PATTERN_AXIS_SELF, E("p"), -1, -1, 1)}, div, true},
        {"child", {Item(TOVA_PATTERN_AXIS_CHILD, E("ul"))}, div, true},
        {"grandchild is no child", {Item(TOVA_PATTERN_AXIS_CHILD, E("b"))}, div, false},
        {"descendant", {Item(TOVA_PATTERN_AXIS_DESCENDANT, E("b"))}, div, true},
        {"descendant excludes self", {Item(TOVA_PATTERN_AXIS_DESCENDANT, E("div"))}, div, false},
        {"text child", {Test(TOVA_PATTERN_AXIS_CHILD_WALK, TOVA_PATTERN_TEST_TEXT)}, p, true},
        {"no text child", {Test(TOVA_PATTERN_AXIS_CHILD, TOVA_PATTERN_TEST_TEXT)}, div, false},
        {"no child", {Test(TOVA_PATTERN_AXIS_NO_CHILD, TOVA_PATTERN_TEST_ANY)}, ul, true},
        {"some child", {Test(TOVA_PATTERN_AXIS_NO_CHILD, TOVA_PATTERN_TEST_ANY)}, p, false},
        {"parent", {Item(TOVA_PATTERN_AXIS_PARENT, E("div"))}, p, true},
        // div, whose child p has a child b.
        {"continuation",
         {Item(TOVA_PATTERN_AXIS_SELF, E("div"), 1), Item(TOVA_PATTERN_AXIS_CHILD, E("p"), 2),
          Item(TOVA_PATTERN_AXIS_CHILD, E("b"))},
         div, true},
        {"continuation fails",
         {Item(TOVA_PATTERN_AXIS_SELF, E("div"), 1), Item(TOVA_PATTERN_AXIS_CHILD, E("ul"), 2),
          Item(TOVA_PATTERN_AXIS_CHILD, E("b"))},
         div, false},
        {"second alternative", {Item(TOVA_PATTERN_AXIS_SELF, E("ul"), -1, 1), Item(TOVA_PATTERN_AXIS_SELF, E("p"))},
         p, true},
        // From a child back to the start node.
        {"start", {Item(TOVA_PATTERN_AXIS_CHILD, E("p"), 1), Item(TOVA_PATTERN_AXIS_START, E("div"))}, div, true},
        {"looping continuation ends", {Item(TOVA_PATTERN_AXIS_SELF, E("div"), 0)}, div, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Match(c.fItems, c.fAt), c.fMatch) << c.fName;
}

TEST_F(PatternTest, ParentAxisSkipsIgnoredElements)
{
    Parse("");
    fTree->Build("<div></div>");
    const tova_pix div = fTree->Nth("div");
    const tova_pix ignored = TPageOutline_AddHTMLElement(&fTree->fOutline, &cTova_IgnoredElementInfo, div, -1);
    const tova_pix p = TPageOutline_AddHTMLElement(&fTree->fOutline, E("p"), ignored, -1);
    EXPECT_TRUE(Match({Item(TOVA_PATTERN_AXIS_PARENT, E("div"))}, p));
}

TEST_F(PatternTest, StyleTestReadsTheCascadeOnce)
{
    Parse("p { display: -wap-marquee; text-decoration: underline blink }");
    fTree->Build("<div><p>x</p></div>");
    TStyleTuple marquee{};
    marquee.fName = TOVA_STYLE_NAME_DISPLAY;
    marquee.fType = TOVA_STYLE_TUPLE_ENUM;
    marquee.fEnum = TOVA_STYLE_ENUM_WAP_MARQUEE;
    TStyleTuple blink{};
    blink.fName = TOVA_STYLE_NAME_TEXT_DECORATION;
    blink.fType = TOVA_STYLE_TUPLE_BITFLAG;
    blink.uObject.fBits = TOVA_STYLE_TEXTDECOR_BLINK;
    TStyleTuple block = marquee;
    block.fEnum = TOVA_STYLE_ENUM_BLOCK;
    auto style = [](const TStyleTuple* t) {
        TElementPatternItem item{TOVA_PATTERN_AXIS_SELF, TOVA_PATTERN_TEST_STYLE, 0, {}, -1, -1};
        item.uWanted.fTuple = t;
        return std::vector<TElementPatternItem>{item};
    };
    const tova_pix p = fTree->Nth("p");
    EXPECT_TRUE(Match(style(&marquee), p));
    EXPECT_TRUE(Match(style(&blink), p));
    EXPECT_FALSE(Match(style(&block), p));
    EXPECT_FALSE(Match(style(&marquee), fTree->Nth("div")));
    std::vector<TElementPatternItem> of_text = style(&marquee);
    of_text[0].fAxis = TOVA_PATTERN_AXIS_CHILD;  // p's only child is its text
    EXPECT_FALSE(Match(of_text, p));
    auto* item = static_cast<TOutlineElement*>(TTree_LockItem(&fTree->fOutline.fTree, p));
    const tova_pix kept = item->fStyleResult;
    TTree_UnlockItem(&fTree->fOutline.fTree, p);
    EXPECT_NE(kept, 0u);
    tova_pix matched = tova_pix_nil;
    EXPECT_TRUE(TPageDepot_MatchStyleRules(fDepot.get(), &fTree->fOutline, p, 0, &matched));
    EXPECT_EQ(kept, matched);
}

}  // namespace
}  // namespace tova2::css_test
