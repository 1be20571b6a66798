// Element match programs asking the page depot's style store: the style test
// is true for an element whose rules give it the declaration.
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/depot/tova_depot_matchstyles.h"
#include "tova/libwww/layout/tests/htmlpmaker_editor_support.h"

namespace {

class MatchStylesTest : public HTMLPageMakerSheetsTest {
protected:
    void SetUp() override
    {
        HTMLPageMakerSheetsTest::SetUp();
        fDepot.fStyleSelection.fParser = &fParser;
    }
    void TearDown() override
    {
        fDepot.fStyleSelection.fParser = nullptr;
        HTMLPageMakerSheetsTest::TearDown();
    }
};

TEST_F(MatchStylesTest, TheStyleTestReadsTheRulesOfTheElement)
{
    Sheet(".mv { display: none } a:hover { display: none }");
    Parse("<body><p class=mv>x</p><p>y</p><a href=u>z</a><div style='display:none'>w</div></body>");
    static constexpr TElementMatchStyle kHidden = {TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_TUPLE_ENUM, 0,
                                                   TOVA_STYLE_ENUM_NONE, 0};
    static constexpr TElementMatchStep kSteps[] = {
        {TOVA_ELEMMATCH_AXIS_SELF, TOVA_ELEMMATCH_TEST_STYLE, 0, &kHidden, -1, -1}};
    const TElementMatchProgram program = {1, kSteps};
    TPageDepotMatchStyles styles;
    TPageDepotMatchStyles_Init(&styles, &fDepot, tova_handle_nil);
    TElementMatcher matcher;
    TElementMatcher_Init(&matcher, &program, Outline(), &styles.fBase);
    EXPECT_TRUE(TElementMatcher_Match(&matcher, Nth("p", 0)));
    EXPECT_FALSE(TElementMatcher_Match(&matcher, Nth("p", 1)));
    // A rule of a dynamic state is left aside; a style attribute counts.
    EXPECT_FALSE(TElementMatcher_Match(&matcher, Nth("a")));
    EXPECT_TRUE(TElementMatcher_Match(&matcher, Nth("div")));
    TElementMatcher_Tidy(&matcher);
}

}  // namespace
