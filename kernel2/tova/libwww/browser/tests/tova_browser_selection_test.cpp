// The text selection of a page layout: when a change repaints the pane, and
// what selecting by a rectangle leaves behind.
#include <gtest/gtest.h>

#include "tova/libwww/browser/tests/browser_display_test_support.h"
#include "tova/libwww/browser/tova_browser_selection.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace {

using namespace tova2;
using browser_display_test::gHostCalls;

// Positions are x + 100 * y inside a 100 x 100 page, none outside; the
// alternative of a point outside is the page's end when it is below the page.
int32_t Grid(TPageLayout*, int32_t x, int32_t y, int32_t* out_alternative)
{
    *out_alternative = (y >= 100 && x >= 0) ? 10000 : -1;
    return (x >= 0 && x < 100 && y >= 0 && y < 100) ? x + 100 * y : -1;
}

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest()
    {
        gHostCalls.clear();
        fWindow.fAWSDisplay = &browser_display_test::kHostDisplay;
        for (int i = 0; i < 2; ++i) {
            fPanes[i].fWindow = &fWindow;
            fPanes[i].fPageLayout.fPane = &fPanes[i];
            fPanes[i].fPageLayout.fViewWidth = 240;
            fPanes[i].fPageLayout.fViewHeight = 320;
            fPanes[i].fPageLayout.fFlag = TOVA_LAYOUT_VBAR | TOVA_LAYOUT_HBAR;
            fPanes[i].fDisplay.fLayout = &fLayouts[i];
            TPageLayout& layout = fLayouts[i];
            layout = TPageLayout{};
            layout.fSelStart = layout.fSelEnd = -1;
            layout.fPane = &fPanes[i];
            layout.fHasDocument = 1;
            layout.fTextLength = 57;
            layout.fHitTest = Grid;
        }
    }
    TBrowserWindow fWindow{};
    TBrowserPane fPanes[2]{};
    TPageLayout fLayouts[2]{};
    static int Repaints()
    {
        int n = 0;
        for (const auto& call : gHostCalls)
            n += call.fName == "repaint";
        return n;
    }
};

TEST_F(SelectionTest, RepaintsOnlyWhenTheRangeChanges)
{
    TPageLayout& layout = fLayouts[0];
    EXPECT_EQ(TPageLayout_ClearSelection(&layout, 1), 0);
    EXPECT_EQ(Repaints(), 0);

    layout.fState = 0x11;
    EXPECT_EQ(TPageLayout_SelectAll(&layout, 1), 1);
    EXPECT_EQ(layout.fState, 0x1u);
    EXPECT_EQ(layout.fSelStart, 0);
    EXPECT_EQ(layout.fSelEnd, 57);
    EXPECT_EQ(TPageLayout_SelectAll(&layout, 1), 0);
    EXPECT_EQ(Repaints(), 1);

    // An empty range set over another empty one changes nothing either.
    EXPECT_EQ(TPageLayout_SetSelection(&layout, TPageSelection{5, 5}, 1), 1);
    EXPECT_EQ(TPageLayout_SetSelection(&layout, TPageSelection{-1, 9}, 1), 0);
    EXPECT_EQ(Repaints(), 2);

    // Without repaint the range is stored and nothing is drawn.
    EXPECT_EQ(TPageLayout_SetSelection(&layout, TPageSelection{2, 4}, 0), 0);
    EXPECT_EQ(layout.fSelStart, 2);
    EXPECT_EQ(Repaints(), 2);
}

TEST_F(SelectionTest, RepaintCoversTheWholeVisibleArea)
{
    TPageLayout_SetSelection(&fLayouts[0], TPageSelection{1, 3}, 1);
    ASSERT_EQ(gHostCalls.size(), 2u);
    EXPECT_EQ(gHostCalls[0].fName, "invalidate");
    EXPECT_EQ(gHostCalls[1].fName, "repaint");
    const TRect& drawn = gHostCalls[0].fRect;
    EXPECT_EQ(drawn.fX, 0);
    EXPECT_EQ(drawn.fY, 0);
    EXPECT_EQ(drawn.fWidth, 240);
    EXPECT_EQ(drawn.fHeight, 320);
}

TEST_F(SelectionTest, PageWithoutDocumentSelectsNothing)
{
    fLayouts[0].fHasDocument = 0;
    EXPECT_EQ(TPageLayout_SelectAll(&fLayouts[0], 1), 0);
    EXPECT_LT(fLayouts[0].fSelStart, 0);
}

TEST_F(SelectionTest, SelectByRectangle)
{
    struct Case {
        TRect rect;
        int32_t start, end;  // start below 0: no selection
    } const cases[] = {
        {{2, 1, 10, 3}, 102, 412},       // both corners hit text
        {{2, 1, 10, 200}, 102, 10000},   // the bottom-right corner takes the alternative
        {{-5, 1, 10, 3}, -1, 0},         // the top-left corner finds nothing at all
        {{2, 1, 500, 3}, -1, 0},         // nor does the bottom-right
        {{0, 0, 1, 0}, 0, 1},            // position 0 is a position, at either corner
        {{5, 0, -5, 0}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.fX * 1000 + c.rect.fWidth);
        // The other pane held a selection: it goes when this pane takes over.
        fLayouts[1].fSelStart = 3, fLayouts[1].fSelEnd = 8;
        fLayouts[0].fSelStart = 1, fLayouts[0].fSelEnd = 2;
        fWindow.fSelectionPane = &fPanes[1];
        TPageLayout_SelectByRect(&fLayouts[0], &c.rect, 1);
        EXPECT_EQ(fWindow.fSelectionPane, &fPanes[0]);
        EXPECT_LT(fLayouts[1].fSelStart, 0);
        if (c.start < 0) {
            EXPECT_LT(fLayouts[0].fSelStart, 0);
        } else {
            EXPECT_EQ(fLayouts[0].fSelStart, c.start);
            EXPECT_EQ(fLayouts[0].fSelEnd, c.end);
        }
    }
}

}  // namespace

namespace {

TEST_F(SelectionTest, PaneOutsideAnyWindowSelectsByRectangle)
{
    fPanes[0].fWindow = nullptr;
    const TRect rect{1, 0, 2, 0};
    TPageLayout_SelectByRect(&fLayouts[0], &rect, 1);
    EXPECT_EQ(fLayouts[0].fSelStart, 1);
    EXPECT_EQ(fLayouts[0].fSelEnd, 3);
}

}  // namespace
