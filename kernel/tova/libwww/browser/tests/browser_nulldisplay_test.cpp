// The null device's answers, as a pane of a null window hears them through
// the display interface.
#include <vector>

#include "browser_test_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_null.h"

namespace {

class NullDisplayTest : public BrowserWithWindowTest {};

TEST_F(NullDisplayTest, APaneOfANullWindowHearsTheNullDevicesAnswers)
{
    TBrowserWindow* window = TBrowser_NewNullWindow(&fBrowser);
    ASSERT_NE(window, nullptr);
    TBrowserPane* pane = &window->fRootPane;
    int32_t width = 0, height = 0;
    TBrowserPane_ViewSize(pane, &width, &height);
    EXPECT_EQ(std::vector<int32_t>({width, height}), std::vector<int32_t>({640, 480}));
    int32_t metrics[5] = {9, 9, 9, 9, 9};
    TBrowserPane_AWSFontMetrics(pane, nullptr, metrics);
    EXPECT_EQ(std::vector<int32_t>(metrics, metrics + 5), std::vector<int32_t>({1, 0, 1, 1, 1}));
    EXPECT_EQ(TBrowserPane_TextWidth(pane, nullptr, "a wide text", 11, 0), 1) << "every text is one pixel";
    const TRect rect{0, 0, 10, 10};
    void* area = TBrowserPane_SaveArea(pane, &rect);
    EXPECT_NE(area, nullptr);
    EXPECT_EQ(TBrowserPane_SaveArea(pane, &rect), area) << "the one handle that is never a real area";
    TBrowser_DeleteNullWindow(&fBrowser, window);
}

}  // namespace
