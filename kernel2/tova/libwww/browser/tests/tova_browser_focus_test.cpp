// Focus handlers: their record and the geometry every mode is built from.
#include "tova/libwww/browser/tova_browser_focus.h"

#include <gtest/gtest.h>

#include <string>

using namespace tova2;

namespace {

// The host's linear handler: steps of 30 pixels, 10 pixels more to adjust.
TFocusHandler HostLinearHandler()
{
    TFocusHandler handler;
    TFocusHandler_Initialize(&handler, nullptr);
    // Both axes get the same amounts, so a step is 30 either way and an adjustment is 30 + 10 =
    // 40; the scroll tables further down rest on these two numbers.
    for (int32_t axis = 0; axis < 2; ++axis) {
        TFocusHandler_SetBasicScrollAmount(&handler, axis, 30, TOVA_FOCUS_AMOUNT_PIXELS);
        TFocusHandler_SetAdjustScrollAmount(&handler, axis, 10, TOVA_FOCUS_AMOUNT_PIXELS);
    }
    return handler;
}

TEST(FocusHandler, DefaultsAndAmounts)
{
    TFocusHandler handler;
    TFocusHandler_Initialize(&handler, nullptr);
    EXPECT_EQ(handler.fMode, 1);
    EXPECT_EQ(handler.fFlags, 0u);
    // Starts at a value that is no expected kind, so a getter that fails to write it is noticed.
    int32_t kind = -1;
    EXPECT_EQ(TFocusHandler_BasicScrollAmount(&handler, 1, &kind), 50);
    EXPECT_EQ(kind, TOVA_FOCUS_AMOUNT_PERCENT);
    EXPECT_EQ(TFocusHandler_AdjustScrollAmount(&handler, 0, &kind), 0);
    EXPECT_EQ(kind, TOVA_FOCUS_AMOUNT_PIXELS);
    EXPECT_EQ(TFocusHandler_Step(&handler, 1, 301), 150) << "half the view, truncated";
    // The adjustment is the step plus an extra amount, and that extra is 0 by default, so both
    // give 150.
    EXPECT_EQ(TFocusHandler_Adjust(&handler, 1, 301), 150);
    TFocusHandler_SetBasicScrollAmount(&handler, 0, 90, TOVA_FOCUS_AMOUNT_PERCENT);
    TFocusHandler_SetAdjustScrollAmount(&handler, 0, 5, TOVA_FOCUS_AMOUNT_PERCENT);
    EXPECT_EQ(TFocusHandler_BasicScrollAmount(&handler, 0, &kind), 90);
    EXPECT_EQ(TFocusHandler_Step(&handler, 0, 240), 216);
    // Both percentages are taken of the view: 216 for 90 percent of 240, plus 12 for 5 percent.
    EXPECT_EQ(TFocusHandler_Adjust(&handler, 0, 240), 228);
    EXPECT_EQ(TFocusHandler_Step(&handler, 1, 301), 150) << "the other axis keeps its amounts";
    // An axis beyond the two is ignored when set, and reading it gives 0 rather than the 7 passed
    // in.
    TFocusHandler_SetBasicScrollAmount(&handler, 2, 7, 0);
    EXPECT_EQ(TFocusHandler_BasicScrollAmount(&handler, 2, &kind), 0) << "no third axis";
}

// The view keeps inside the document: its far edge stops at the
// document's, then its near edge at 0.
TEST(FocusHandler, ShiftAndStepView)
{
    const TFocusHandler handler = HostLinearHandler();
    const TRect document{0, 0, 240, 1000};
    struct Row {
        // Below zero selects TFocusHandler_ShiftView and uses dx and dy; otherwise the row tests
        // TFocusHandler_StepView, which takes its distance from the handler.
        int32_t direction;  // -1: a shift by (dx, dy)
        int32_t dx, dy;
        TRect from;
        TRect to;
    };
    // Shifting by 900 from 100 would put the far edge at 1300, so the start is held at 1000 - 300
    // = 700. For the view of 1200 the far edge rule alone gives 1000 - 1200 = -200, and the near
    // edge rule, applied after it, brings that back to 0; in the other order the view would stay
    // at -200. Direction 7 is none of the four and moves nothing.
    const Row rows[] = {
        {-1, 0, 50, {0, 100, 240, 300}, {0, 150, 240, 300}},
        {-1, 0, 900, {0, 100, 240, 300}, {0, 700, 240, 300}},
        {-1, 0, -500, {0, 100, 240, 300}, {0, 0, 240, 300}},
        {-1, 30, 0, {0, 0, 240, 300}, {0, 0, 240, 300}},
        {-1, 0, 10, {0, 0, 240, 1200}, {0, 0, 240, 1200}},  // a view taller than the document stays at 0
        {TOVA_FOCUS_DOWN, 0, 0, {0, 100, 240, 300}, {0, 130, 240, 300}},
        {TOVA_FOCUS_UP, 0, 0, {0, 10, 240, 300}, {0, 0, 240, 300}},
        {TOVA_FOCUS_RIGHT, 0, 0, {0, 0, 100, 300}, {30, 0, 100, 300}},
        {TOVA_FOCUS_LEFT, 0, 0, {50, 0, 100, 300}, {20, 0, 100, 300}},
        {7, 0, 0, {50, 50, 100, 300}, {50, 50, 100, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.direction) + " " + std::to_string(row.dx) + "," + std::to_string(row.dy));
        TRect view = row.from;
        if (row.direction < 0)
            TFocusHandler_ShiftView(&handler, &document, row.dx, row.dy, &view);
        else
            TFocusHandler_StepView(&handler, &document, row.direction, &view);
        EXPECT_EQ(view.fX, row.to.fX);
        EXPECT_EQ(view.fY, row.to.fY);
        EXPECT_EQ(view.fWidth, row.to.fWidth);
    }
    // The default amounts depend on the view's size, unlike the fixed pixels used above.
    TFocusHandler percent;
    TFocusHandler_Initialize(&percent, nullptr);
    TRect view{0, 0, 240, 301};
    TFocusHandler_StepView(&percent, &document, TOVA_FOCUS_DOWN, &view);
    EXPECT_EQ(view.fY, 150) << "50 percent of the view's height";
}

// A view from 100 to 400, steps of 30 and adjustments of 40.
TEST(FocusHandler, ScrollToShowACandidate)
{
    const TFocusHandler handler = HostLinearHandler();
    struct Row {
        // Start and length of the candidate along the axis; a positive scroll moves the view
        // towards the document's end.
        int32_t a, b;
        // With keep set, a candidate sticking out at the end is brought in whole, by 50 where the
        // adjustment would stop at 40, and one larger than the view causes no scroll.
        bool forward, keep;
        int32_t scroll;
        const char* what;
    };
    // For a candidate wholly outside, the gap to the view decides. At 500 it is 500 - 400 = 100,
    // more than a step, so the view moves 30; at 410 it is 10, and the larger adjustment of 40 is
    // allowed so that the candidate can come into view. A gap of exactly 30, as for 40 to 70 going
    // backward, counts as a full step. Going forward, a candidate before the view has its start
    // brought to the view's start: 0 - 100 = -100.
    const Row rows[] = {
        {150, 50, true, false, 0, "inside"},
        {500, 20, true, false, 30, "after the view, farther than a step: one step"},
        {410, 20, true, false, 40, "after the view, near: at most the adjustment"},
        {405, 10, true, false, 40, "near but its distance from the view start is larger"},
        {410, 20, false, false, 30, "after the view, backward: its far edge in"},
        {50, 400, true, false, 0, "covering the view"},
        {350, 100, true, false, 40, "sticking out at the end, forward"},
        {350, 100, true, true, 50, "sticking out at the end, turned: in whole"},
        {350, 100, false, false, 50, "sticking out at the end, backward"},
        {80, 50, true, false, -20, "sticking out at the start, forward: its start in"},
        {80, 50, false, false, -40, "sticking out at the start, backward"},
        {150, 400, true, false, 40, "larger than the view, from inside"},
        {150, 400, true, true, 0, "larger than the view, turned"},
        {50, 320, true, false, -30, "larger than the view, from before"},
        {0, 50, true, false, -100, "before the view, forward"},
        {0, 50, false, false, -30, "before the view, backward, farther than a step"},
        {40, 50, false, false, -40, "before the view, backward, near"},
        {40, 30, false, false, -30, "before the view by exactly a step"},
        {150, 300, false, false, 50, "as tall as the view, out at the end, backward"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TFocusHandler_ScrollToShow(&handler, row.a, row.b, 100, 300, 1, row.forward, row.keep), row.scroll);
    }
}

// For the target that already has the focus, the scroll does not go against the direction of
// travel: no forward row is negative and no backward row positive. A candidate differs, as it can
// pull the view back on a forward move.
TEST(FocusHandler, ScrollToShowTheCurrentTarget)
{
    const TFocusHandler handler = HostLinearHandler();
    struct Row {
        int32_t a, b;
        bool forward;
        int32_t scroll;
        const char* what;
    };
    // A target covering the view, 50 to 450 against 100 to 400, scrolls by steps until its edge is
    // reached; at 50 to 400 the ends meet and forward gives 0. The larger target from 50 to 370
    // going backward moves by 370 - 400 = -30, which lines up the ends.
    const Row rows[] = {
        {150, 50, true, 0, "inside"},
        {50, 400, true, 30, "covering, forward: a step"},
        {50, 350, true, 0, "covering, ends together"},
        {50, 400, false, -30, "covering, backward"},
        {100, 400, false, 0, "covering, starts together"},
        {50, 320, false, -30, "larger, before the start, backward: its end in"},
        {150, 350, false, 0, "larger, inside at the start, backward"},
        {50, 320, true, 0, "larger, forward, starting before"},
        {150, 350, true, 40, "larger, forward, starting inside"},
        {80, 50, true, 0, "out at the start, forward"},
        {80, 50, false, -40, "out at the start, backward"},
        {380, 50, false, 0, "out at the end, backward"},
        {380, 50, true, 40, "out at the end, forward"},
        {400, 20, false, 0, "after the view, backward"},
        {430, 20, true, 30, "after the view by a step"},
        {410, 20, true, 40, "after the view, near"},
        {0, 50, true, 0, "before the view, forward"},
        {0, 50, false, -30, "before the view by more than a step"},
        {40, 50, false, -40, "before the view, near"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TFocusHandler_ScrollToShowCurrent(&handler, row.a, row.b, 100, 300, 1, row.forward), row.scroll);
    }
}

// From a link at (100, 100) of 50 x 20.
TEST(FocusHandler, WhereACandidateLies)
{
    const TFocusHandler handler = HostLinearHandler();
    const TRect cur{100, 100, 50, 20};
    const TRect view{0, 0, 240, 320};
    const TRect document{0, 0, 240, 1000};
    struct Row {
        TRect candidate;
        int32_t cx, cy;  // the candidate's anchor; the current one's is (100, 100) unless given
        int32_t ax, ay;
        // Gaps between facing edges where the rectangles lie apart, negative for up and left. The
        // misalignment is -1 for rectangles that intersect and TOVA_FOCUS_DIAGONAL where they are
        // apart on both axes.
        int32_t dx, dy, misalignment;
        bool up, down, left, right;
        const char* what;
    };
    const int32_t D = TOVA_FOCUS_DIAGONAL;
    // The link ends at x = 150 and y = 120, so a candidate at y = 200 is 200 - 120 = 80 below, and
    // one ending at y = 60 is 60 - 100 = -40 above. On a diagonal the larger gap picks the
    // direction, and equal gaps, 1 and 1, allow both. Touching edges give a gap of 0 and still
    // count as below. The row by the anchors has the first row's rectangle, yet gives 90 and 10 in
    // place of 80 and 0.
    const Row rows[] = {
        {{100, 200, 50, 20}, 100, 200, 100, 100, 0, 80, 0, false, true, false, false, "below"},
        {{110, 40, 30, 20}, 110, 40, 100, 100, 0, -40, 0, true, false, false, false, "above, centred"},
        {{300, 100, 50, 20}, 300, 100, 100, 100, 150, 0, 0, false, false, false, true, "right on the row"},
        {{10, 105, 50, 20}, 10, 105, 100, 100, -40, 0, 5, false, false, true, false, "left, a little lower"},
        {{300, 300, 50, 20}, 300, 300, 100, 100, 150, 180, D, false, true, false, false, "diagonal, more down"},
        {{300, 130, 50, 20}, 300, 130, 100, 100, 150, 10, D, false, false, false, true, "diagonal, more right"},
        {{120, 110, 50, 20}, 120, 110, 100, 100, 20, 10, -1, false, false, false, true, "intersecting"},
        {{100, 200, 50, 20}, 100, 210, 120, 110, 0, 90, 10, false, true, false, false, "by the anchors"},
        {{100, 120, 50, 20}, 100, 120, 100, 100, 0, 0, 0, false, true, false, false, "right below, touching"},
        {{151, 121, 50, 20}, 151, 121, 100, 100, 1, 1, D, false, true, false, true, "one pixel off both ways"},
        {{100, 100, 50, 20}, 100, 100, 100, 100, 0, 0, -1, false, false, false, false, "the same place"},
    };
    // A current target half out of view counts by its part in view.
    const TRect low_view{0, 110, 240, 320};
    int32_t ddx = 0, ddy = 0, mis = 0;
    // The view cuts the link to 110 to 120; its lower edge stays, so the distance down is still
    // 200 - 120.
    const TRect below{100, 200, 50, 20};
    EXPECT_TRUE(TFocusHandler_Relation(&handler, &cur, 100, 100, &below, 100, 200, &low_view, &document,
                                       TOVA_FOCUS_DOWN, &ddx, &ddy, &mis));
    EXPECT_EQ(ddy, 80);
    // The middle is at 114 against 115 for the part in view, so it counts as up; against the whole
    // link, whose middle is 110, it would lie lower.
    const TRect inside{100, 112, 50, 4};
    EXPECT_TRUE(TFocusHandler_Relation(&handler, &cur, 100, 100, &inside, 100, 112, &low_view, &document,
                                       TOVA_FOCUS_UP, &ddx, &ddy, &mis))
        << "its middle lies above the middle of the part in view";
    EXPECT_EQ(mis, -1);
    EXPECT_EQ(ddy, -1) << "measured from the clipped top at 110: 112 + (4 - 10) / 2 - 110";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Indexed by the direction number, so the order up, down, left, right has to match
        // directions 0 to 3.
        const bool holds[4] = {row.up, row.down, row.left, row.right};
        for (int32_t direction = 0; direction < 4; ++direction) {
            // No row expects -7, so an output left unwritten fails. The three values are checked
            // for all four directions, since they must be filled in, and be the same, even where
            // the relation does not hold.
            int32_t dx = -7, dy = -7, misalignment = -7;
            EXPECT_EQ(TFocusHandler_Relation(&handler, &cur, row.ax, row.ay, &row.candidate, row.cx, row.cy, &view,
                                             &document, direction, &dx, &dy, &misalignment) != 0,
                      holds[direction])
                << direction;
            EXPECT_EQ(dx, row.dx);
            EXPECT_EQ(dy, row.dy);
            EXPECT_EQ(misalignment, row.misalignment);
        }
    }
}

}  // namespace
