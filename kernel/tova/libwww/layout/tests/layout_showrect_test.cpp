// The least move that shows a target in a view, and the view's size with
// the room automatic mode keeps for a bar not shown.
#include <gtest/gtest.h>

#include "tova/libwww/layout/tova_layout.h"

namespace {

// Checks the least move that brings a target into a view, first on bare rectangles and then
// through a layout's scroll place and view size, and the view sizes a layout reports for its bars
// and scrolling mode. The layout's fields are filled in by hand, so no page is formatted.
TEST(LayoutShowRectTest, TheLeastMoveShowsTheTargetAndNoneWhenItIsInsideOrOverBothEdges)
{
    // Place, then size: the view covers 100 to 150 across and 200 to 240 down.
    const TRect view{100, 200, 50, 40};
    struct Row {
        const char* fName;
        TRect fTarget;
        int32_t fDx, fDy;
    } rows[] = {
        {"inside", {110, 210, 10, 10}, 0, 0},
        {"at the view's very edges", {100, 200, 50, 40}, 0, 0},
        {"left and above, smaller than the view", {80, 150, 10, 10}, -20, -50},
        {"right and below, smaller than the view", {160, 250, 10, 10}, 20, 20},
        {"reaching into the view from the left: only as far as its start", {90, 210, 20, 10}, -10, 0},
        {"wider than the view, from its left: its end comes to the view's end", {60, 210, 80, 10}, -10, 0},
        {"over both edges", {90, 190, 70, 60}, 0, 0},
        {"taller than the view, below it: its start comes to the view's start", {110, 220, 10, 100}, 0, 20},
        {"one column right of the view", {150, 210, 1, 1}, 1, 0},
        {"one column left of the view", {99, 210, 1, 1}, -1, 0},
    };
    // Where a target lies past one edge only, the shorter of the two edge distances wins. The one
    // from 60 to 140 is 40 short at its start and 10 at its end, so it moves by -10.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // No row expects 99, so a delta left unwritten fails, also where 0 is due.
        int32_t dx = 99, dy = 99;
        TPageLayout_RectDelta(&view, &row.fTarget, &dx, &dy);
        EXPECT_EQ(dx, row.fDx);
        EXPECT_EQ(dy, row.fDy);
    }
    // From here to the view's start at 100 is more than an int32_t holds.
    const TRect far{INT32_MIN + 1, 0, 1, 1};
    int32_t dx = 0, dy = 0;
    TPageLayout_RectDelta(&view, &far, &dx, &dy);
    EXPECT_LT(dx, 0) << "a move too long for 32 bits is cut, not wrapped";
}

// The move that brings a selection or a focus into view: one far before the
// view is a move towards the start, however far.
TEST(LayoutShowRectTest, TheMoveToShowAnAreaFarBeforeTheViewGoesTowardsTheStart)
{
    static TPageLayout layout{};
    layout.fScrollX = 50;
    layout.fScrollY = 60;
    layout.fViewWidth = 200;
    layout.fViewHeight = 100;
    const TRect far{INT32_MIN + 1, INT32_MIN + 1, 1, 1};
    int32_t dx = 0, dy = 0;
    TPageLayout_VisibleArea(&layout, &far, &dx, &dy);
    EXPECT_LT(dx, 0);
    EXPECT_LT(dy, 0);
}

TEST(LayoutShowRectTest, InAutomaticModeTheViewKeepsRoomForABarNotShown)
{
    static TPageLayout layout{};
    TPageLayoutDisplay display{};
    display.fBarWidth = 6;
    display.fBarHeight = 5;
    layout.fDisplay = &display;
    layout.fViewWidth = 234;
    layout.fViewHeight = 315;
    // 234 + 6 and 315 + 5: the view's own size plus the bar's.
    EXPECT_EQ(TPageLayout_ViewWidth(&layout), 240);
    EXPECT_EQ(TPageLayout_ViewHeight(&layout), 320);
    // Only the vertical bar shows, so the height still gets its 5.
    layout.fFlags = TOVA_LAYOUT_VBAR_SHOWN;
    EXPECT_EQ(TPageLayout_ViewWidth(&layout), 234) << "the shown bar takes its room";
    EXPECT_EQ(TPageLayout_ViewHeight(&layout), 320);
    layout.fFlags = TOVA_LAYOUT_MODE_ALWAYS;
    EXPECT_EQ(TPageLayout_ViewWidth(&layout), 234) << "only automatic mode keeps the room";
    layout.fContentWidth = 200;
    // The canvas starts again at the content's width with no height, and is marked pending.
    TPageLayout_ResetCanvas(&layout);
    EXPECT_EQ(layout.fCanvasWidth, 200);
    EXPECT_EQ(layout.fCanvasHeight, 0);
    EXPECT_TRUE(layout.fFlags & TOVA_LAYOUT_CANVAS_PENDING);
}

}  // namespace
