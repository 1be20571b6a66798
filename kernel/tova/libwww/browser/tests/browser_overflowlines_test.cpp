// Lines that stand out of a block of set height or width: they are drawn
// where they stand, also when the block's own box has no room at all or is
// out of the view, and the page is as large as they are, so that scrolling
// reaches them.
#include <cstring>
#include <string>

#include "common/operator_style_sheet.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class BrowserOverflowingLinesTest : public BrowserWithDrawnPageTest {
protected:
    void SetUp() override
    {
        BrowserWithDrawnPageTest::SetUp();
        // The handset's sheet gives the body no margin: the box stands at the page's corner.
        ASSERT_TRUE(TBrowser_SetStyleSheetText(&fBrowser, 1, kOperatorDefaultStyleSheet,
                                               int32_t(std::strlen(kOperatorDefaultStyleSheet))));
    }
};

TEST_F(BrowserOverflowingLinesTest, TheTextOfABoxWithoutRoomIsDrawn)
{
    struct Case {
        const char* fName;
        const char* fStyle;
    };
    for (const Case& c : {Case{"a pixel high", "height:1px"}, Case{"no height", "height:0px"},
                          Case{"no width", "width:0px"}, Case{"no height, moved in", "height:0px;margin-left:10px"}}) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body style=\"margin:0\"><div style=\"") + c.fStyle +
                         "\">first</div><p style=\"margin-top:40px\">below</p></body></html>"));
        DrawView();
        EXPECT_GE(DrawnText("first").fY, 0) << "the text of the box at the page's top is lost";
        EXPECT_GE(DrawnText("below").fY, 0);
    }
}

TEST_F(BrowserOverflowingLinesTest, ThePageReachesTheLinesBelowABoxOfSetHeightAndShowsThemThere)
{
    std::string held;
    for (int32_t i = 0; i < 40; ++i) held += (i ? "<br>held " : "held ") + std::to_string(i);
    ASSERT_TRUE(Load("<html><body><p>top</p><div style=\"height:12px\">" + held + "</div></body></html>"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    DrawView();
    const TRect first = DrawnText("held 0"), second = DrawnText("held 1");
    ASSERT_GE(first.fY, 0);
    ASSERT_GT(second.fY, first.fY);
    const int32_t last_bottom = first.fY + 40 * (second.fY - first.fY);
    EXPECT_GE(layout->fCanvasHeight, last_bottom) << "the page ends with the box, above its lines";

    ASSERT_EQ(TPageLayout_ScrollTo(layout, 0, layout->fCanvasHeight - layout->fViewHeight, tova_false), 1);
    DrawView();
    EXPECT_GE(DrawnText("held 39").fY, 0) << "the last line is out of reach or not drawn";
    EXPECT_LT(DrawnText("top").fY, 0);
}

}  // namespace
