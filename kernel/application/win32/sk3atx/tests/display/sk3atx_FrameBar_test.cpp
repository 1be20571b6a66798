// A frame border dragged and let go: the frames keep the sizes the drag gave
// them when the frame set is laid out again, in both directions.
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"

#include <gtest/gtest.h>

#include "sk3atx_pane_test.h"
#include "tova/libtova/util/tova_www_frameset.h"

namespace {

using FrameBarTest = PaneTest;

TEST_F(FrameBarTest, ADroppedBorderStaysWhereItWasDroppedWhenTheFramesAreLaidOutAgain)
{
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "columns" : "rows");
        CPane* parent = NewPane(100, 60);
        CPane* first = NewPane(10, 10);
        CPane* second = NewPane(10, 10);
        ASSERT_TRUE(parent && first && second);
        first->fKind = second->fKind = kPaneKind_Top;
        // Two equal relative parts with a 4-pixel border.
        TwoPartFrameSet schema = TwoEqualParts(columns ? 2 : 1, columns ? 1 : 2, 4, 1);
        CPane* children[2] = {first, second};
        ASSERT_EQ(CPane_ApplyFrameSetSchema(parent, &schema.header, children), 1);
        const int32_t width = 100, height = 60;
        CPane_LayoutFrames(parent, width, height, 1);
        auto size_of = [&](CPane* pane) {
            const plat::Rect r = plat::WindowGetRect(pane->fWindow);
            return columns ? r.width() : r.height();
        };
        const int32_t before = size_of(first);
        CFrameBar* bar = columns ? first->fRightBar : first->fLowerBar;
        ASSERT_NE(bar, nullptr);
        CFrameBar_WindowProc(bar->fWindow, plat::msg::LButtonDown, 1, At(0, 0));
        CFrameBar_WindowProc(bar->fWindow, 0x0200, 1, columns ? At(12, 0) : At(0, 12));
        CFrameBar_WindowProc(bar->fWindow, 0x0202, 0, columns ? At(12, 0) : At(0, 12));
        EXPECT_EQ(size_of(first), before + 12);
        // Laid out anew (the window resized to the same size), the border stays.
        CPane_LayoutFrames(parent, width, height, 1);
        EXPECT_EQ(size_of(first), before + 12);
        EXPECT_EQ(size_of(first) + size_of(second), (columns ? width : height) - 4);
        CPane_CancelFrameSetSchema(parent);
        CPane_Delete(first);
        CPane_Delete(second);
        CPane_Delete(parent);
    }
}

}  // namespace
