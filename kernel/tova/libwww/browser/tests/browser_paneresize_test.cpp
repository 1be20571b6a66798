// A pane whose host pane changed size lays its page out again at the new
// size and paints it again (a frame whose border was dragged, a window
// resized); a resize that changes nothing the page depends on keeps it.
#include <string>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

int32_t gWidth = 240, gHeight = 320;
void HostPaneSize(void*, int32_t* width, int32_t* height)
{
    *width = gWidth;
    *height = gHeight;
}

// The widest rectangle the page asked the host to paint again.
int32_t gWidestPaint = 0;
void Invalidate(void*, const TRect* rect)
{
    if (rect && rect->fWidth > gWidestPaint) gWidestPaint = rect->fWidth;
}

class PaneResizeTest : public ServedPageTest {
protected:
    void SetUp() override
    {
        ServedPageTest::SetUp();
        // The core's display words answer the host pane's size from the test's.
        fWords = const_cast<void**>(TBrowser_AWSInterface(&fBrowser));
        ASSERT_NE(fWords, nullptr);
        fKept = fWords[kCoreAWS_GetPaneSize];
        fWords[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(HostPaneSize);
    }
    void TearDown() override
    {
        if (fWords) fWords[kCoreAWS_GetPaneSize] = fKept;
        ServedPageTest::TearDown();
    }
    TPageLayout* Layout() { return TBrowserPane_PageLayout(fRoot); }
    void** fWords = nullptr;
    void* fKept = nullptr;
};

// The page is formatted at the host pane's new width, wider or narrower,
// and painted once more when formatted; the same size again formats nothing.
TEST_F(PaneResizeTest, ThePageIsLaidOutAgainAtTheHostPanesNewSize)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/p", "<html><body><p>Words enough to wrap at every width this test gives the pane.</p></body></html>"}});
    gWidth = 240;
    gHeight = 320;
    DisplayWords display(&fBrowser, {{kAWSSlot_InvalidateRect, reinterpret_cast<void*>(Invalidate)}});
    ASSERT_TRUE(Show(server, "/p"));
    ASSERT_NE(Layout(), nullptr);
    const int32_t first = Layout()->fFormatWidth;
    EXPECT_GT(first, 100);
    const int32_t bars = 240 - first;  // what the host keeps for its bars
    for (const int32_t width : {120, 200}) {
        SCOPED_TRACE(width);
        gWidth = width;
        gWidestPaint = 0;
        TBrowser_PaneResize(&fBrowser, fRoot);
        EXPECT_TRUE(Layout()->fFlags & TOVA_LAYOUT_FORMAT_PENDING) << "marked for formatting";
        Run();
        EXPECT_EQ(Layout()->fFormatWidth, width - bars);
        EXPECT_FALSE(Layout()->fFlags & TOVA_LAYOUT_FORMAT_PENDING) << "formatted";
        EXPECT_EQ(gWidestPaint, width - bars) << "the whole view painted again";
    }
    TBrowser_PaneResize(&fBrowser, fRoot);
    EXPECT_FALSE(Layout()->fFlags & TOVA_LAYOUT_FORMAT_PENDING) << "nothing changed";
    gWidth = 240;
}

}  // namespace
