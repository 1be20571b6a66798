// A page rectangle brought into the view by the least move: down until its
// end shows, up until its start shows, and no move for one already shown.
#include <string>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class BrowserShowRectTest : public BrowserWithShownPageTest {};

TEST_F(BrowserShowRectTest, TheViewMovesByTheLeastThatShowsTheRectangle)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 200; ++i) page += "<p>line " + std::to_string(i) + "</p>";
    ASSERT_TRUE(Load(page + "</body></html>"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_GT(layout->fCanvasHeight, 2000);
    const int32_t view = layout->fViewHeight;
    const TRect below{0, 1000, 10, 20};
    EXPECT_EQ(TPageLayout_ShowRect(layout, &below), 1);
    EXPECT_EQ(layout->fScrollY, 1000 + 20 - view) << "its end at the view's end";
    EXPECT_EQ(TPageLayout_ShowRect(layout, &below), 0) << "shown now: no move";
    const TRect above{0, 300, 10, 20};
    EXPECT_EQ(TPageLayout_ShowRect(layout, &above), 1);
    EXPECT_EQ(layout->fScrollY, 300) << "its start at the view's start";
}

}  // namespace
