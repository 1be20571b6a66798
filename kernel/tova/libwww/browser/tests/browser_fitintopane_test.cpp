// Fit into pane switched on in the window: the pane's layout fits the page
// to the screen's width. A line that may not wrap wraps, and a table wider
// than the screen is squeezed to it.
#include <algorithm>
#include <string>

#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

class BrowserFitIntoPaneTest : public BrowserWithDrawnPageTest {
protected:
    int32_t RightmostEdge()
    {
        int32_t edge = 0;
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "text") edge = std::max(edge, d.fRect.fX + d.fRect.fWidth);
        return edge;
    }
};

TEST_F(BrowserFitIntoPaneTest, AWidePageIsFittedToTheScreenWhileTheWindowFitsIt)
{
    struct Row {
        const char* fName;
        const char* fPage;
        const char* fWhole;  // the text drawn as one line when nothing fits the page
    } rows[] = {
        {"a nowrap paragraph", "<p style='white-space:nowrap'>one two three four five six seven eight nine ten</p>",
         "one two three four five six seven eight nine ten"},
        {"a table of nowrap cells",
         "<table><tr><td style='white-space:nowrap'>Monday morning early</td>"
         "<td style='white-space:nowrap'>Tuesday morning early</td><td>x</td></tr></table>",
         "Tuesday morning early"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TBrowser_WindowSetFitIntoPane(&fBrowser, fWindow, 0);
        ASSERT_TRUE(Load(row.fPage));
        DrawView();
        ASSERT_GE(DrawnText(row.fWhole).fY, 0);
        EXPECT_GT(RightmostEdge(), 240) << "not fitted: the page is wider than the screen";

        TBrowser_WindowSetFitIntoPane(&fBrowser, fWindow, 1);
        ASSERT_TRUE(Load(row.fPage));
        DrawView();
        EXPECT_EQ(DrawnText(row.fWhole).fY, -1) << "the line wrapped";
        EXPECT_LE(RightmostEdge(), 240);
    }
}

}  // namespace
