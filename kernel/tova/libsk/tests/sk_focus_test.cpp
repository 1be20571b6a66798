// Tests of focus navigation: the scrolling move's steps, reveals and row-end jumps, the page end, and the fixed-step move.
#include <gtest/gtest.h>

#include <vector>

#include "tova/libsk/sk_browser_focus.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// A page of focus targets in one pane: a 240 × 100 view over the page.
class FocusTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane.fWindow = &fWindow;
        // The host's key handler.
        TFocusHandler_Initialize(&fHandler, &fBrowser);
        fHandler.fType = 1;
        for (int32_t axis = 0; axis < 2; ++axis) {
            TFocusHandler_SetBasicScrollAmount(&fHandler, axis, 30, kFocusUnit_Pixels);
            TFocusHandler_SetAdjustScrollAmount(&fHandler, axis, 10, kFocusUnit_Pixels);
        }
    }
    void TearDown() override
    {
        TPageDepot_ForgetFocusState(Pane());
        TBrowser_StandardFinalize(&fBrowser);
        TovaTankTest::TearDown();
    }
    TBrowserPane* Pane() { return &fWindow.fRootPane; }
    // Targets in document order, each anchored at its rectangle's left and bottom.
    void Page(int32_t width, int32_t height, const std::vector<TRect>& rects)
    {
        TBrowserPane_SetPageGeometry(Pane(), 240, 100, width, height);
        fTargets.assign(rects.size(), TPageFocusTarget{});
        for (size_t i = 0; i < rects.size(); ++i) {
            TPageFocusTarget& t = fTargets[i];
            t.fStateFlags = kPageFocusTarget_Participates;
            t.fRect = rects[i];
            t.fAnchorX = rects[i].fX;
            t.fAnchorY = rects[i].fY + rects[i].fHeight;
            t.fInputType = -1;
            t.fNeighbor[TOVA_EVT_PREV] = i > 0 ? &fTargets[i - 1] : nullptr;
            t.fNeighbor[TOVA_EVT_NEXT] = i + 1 < rects.size() ? &fTargets[i + 1] : nullptr;
        }
        TPageFocusState* state = TPageDepot_FocusState(Pane());
        state->fHead[TOVA_EVT_NEXT] = &fTargets.front();
        state->fHead[TOVA_EVT_PREV] = &fTargets.back();
    }
    void Focus(int32_t index, int32_t scrollX, int32_t scrollY)
    {
        Pane()->fScrollX = scrollX;
        Pane()->fScrollY = scrollY;
        TPageDepot_FocusState(Pane())->fFocused = &fTargets[index];
    }
    TPageFocusTarget* Move(int32_t direction, TFocusHandler* handler)
    {
        int32_t value = -1;
        TPageFocusTarget* result = TBrowser_WindowMoveFocus(&fBrowser, &fWindow, handler, direction, &value);
        EXPECT_EQ(value, 0);
        return result;
    }
    TPageFocusTarget* Focused() { return TBrowserPane_FocusedTarget(Pane()); }

    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TFocusHandler fHandler{};
    std::vector<TPageFocusTarget> fTargets;
};

TEST_F(FocusTest, ATallTargetScrollsInStepsUntilItsBottomShowsThenTheNextOneTakesTheFocus)
{
    Page(240, 1000, {{0, 0, 240, 200}, {0, 220, 240, 20}});
    Focus(0, 0, 0);
    std::vector<int32_t> scrolls;
    for (int32_t press = 0; press < 4; ++press) {
        EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[0]);
        scrolls.push_back(Pane()->fScrollY);
    }
    EXPECT_EQ(scrolls, (std::vector<int32_t>{30, 60, 90, 120}));
    // The tall target's bottom shows; the next one lies beyond the view and
    // is revealed by at most the step and its allowance.
    EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[1]);
    EXPECT_EQ(Focused(), &fTargets[1]);
    EXPECT_EQ(Pane()->fScrollY, 160);
}

TEST_F(FocusTest, ATargetJustBelowTheViewIsRevealedByAtMostFortyPixels)
{
    Page(240, 1000, {{0, 10, 100, 20}, {0, 105, 100, 20}});
    Focus(0, 0, 0);
    EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[1]);
    EXPECT_EQ(Pane()->fScrollY, 40);
    // Up again: the first one lies above the view and is revealed the same way.
    EXPECT_EQ(Move(kFocusMove_Up, &fHandler), &fTargets[0]);
    EXPECT_EQ(Pane()->fScrollY, 0);
}

TEST_F(FocusTest, RightOnTheLastTargetOfARowAtTheRightEdgeJumpsToTheStartOfTheNextRow)
{
    Page(480, 1000, {{0, 10, 100, 20}, {360, 10, 100, 20}, {0, 50, 100, 20}});
    Focus(1, 240, 0);
    EXPECT_EQ(Move(kFocusMove_Right, &fHandler), &fTargets[2]);
    EXPECT_EQ(Pane()->fScrollX, 0);
    EXPECT_EQ(Pane()->fScrollY, 0);
    // Away from the right edge the view moves right by at most forty pixels
    // to reveal the target at the view's edge, which keeps the focus.
    Focus(1, 120, 0);
    EXPECT_EQ(Move(kFocusMove_Right, &fHandler), &fTargets[1]);
    EXPECT_EQ(Pane()->fScrollX, 160);
}

TEST_F(FocusTest, DownAtTheBottomWithoutWrapKeepsTheFocusAndTheView)
{
    Page(240, 300, {{0, 10, 100, 20}, {0, 250, 100, 20}});
    Focus(1, 0, 200);
    EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[1]);
    EXPECT_EQ(Pane()->fScrollY, 200);
    EXPECT_EQ(Focused(), &fTargets[1]);
    // With wrap the view jumps to the top and the first target takes the focus.
    fHandler.fFlags = kFocusHandler_Wrap;
    EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[0]);
    EXPECT_EQ(Pane()->fScrollY, 0);
}

// The first Down on a page just shown, with nothing focused: the reference is
// the view itself, so a row's target nearest the view's middle wins, and a
// target not yet shown is still the candidate the view is moved towards.
TEST_F(FocusTest, TheFirstDownWithNothingFocusedStartsFromTheView)
{
    struct Row {
        const char* what;
        std::vector<TRect> rects;
        int32_t focused;  // index, or -1 for none
        int32_t scrollY;
    };
    const Row rows[] = {
        {"row of two links", {{4, 28, 36, 12}, {45, 28, 36, 12}, {0, 56, 54, 12}}, 1, 0},
        {"first link just below the view", {{0, 105, 60, 12}, {0, 300, 60, 12}}, 0, 40},
        {"first link far below the view", {{0, 300, 60, 12}}, -1, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page(240, 1000, row.rects);
        Pane()->fScrollX = Pane()->fScrollY = 0;
        TPageDepot_FocusState(Pane())->fFocused = nullptr;
        TPageFocusTarget* const want = row.focused < 0 ? nullptr : &fTargets[size_t(row.focused)];
        EXPECT_EQ(Move(kFocusMove_Down, &fHandler), want);
        EXPECT_EQ(Focused(), want);
        EXPECT_EQ(Pane()->fScrollY, row.scrollY);
    }
}

TEST_F(FocusTest, WithoutHorizontalScrollingTheViewStaysAtTheLeft)
{
    fHandler.fFlags = kFocusHandler_NoHorizontalScroll;
    Page(480, 1000, {{0, 10, 100, 20}, {400, 10, 60, 20}});
    Focus(0, 0, 0);
    (void)Move(kFocusMove_Right, &fHandler);
    EXPECT_EQ(Pane()->fScrollX, 0);
}

TEST_F(FocusTest, HiddenAndNonParticipatingTargetsAreSkipped)
{
    Page(240, 1000, {{0, 10, 100, 20}, {0, 40, 100, 20}, {0, 70, 100, 20}});
    fTargets[1].fHidden = tova_true;
    Focus(0, 0, 0);
    EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[2]);
    fTargets[1].fHidden = tova_false;
    fTargets[1].fStateFlags |= 0x2;  // outside the participation mask's value
    EXPECT_EQ(Move(kFocusMove_Up, &fHandler), &fTargets[0]);
}

TEST_F(FocusTest, TheFixedStepMoveTakesTheNextTargetOnceItIsWithinThirtyPixels)
{
    Page(240, 1000, {{0, 10, 100, 20}, {0, 120, 100, 20}, {0, 400, 100, 20}});
    Focus(0, 0, 0);
    EXPECT_EQ(Move(kFocusMove_Down, nullptr), &fTargets[1]);
    EXPECT_EQ(Pane()->fScrollY, 30);
    // The next one is far below: the focus is cleared and the view steps on.
    EXPECT_EQ(Move(kFocusMove_Down, nullptr), nullptr);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(Pane()->fScrollY, 60);
}

TEST_F(FocusTest, AHandlerOfAnotherBrowserIsReportedAndOtherTypesKeepTheFocus)
{
    Page(240, 1000, {{0, 10, 100, 20}});
    Focus(0, 0, 0);
    TBrowser other{};
    fHandler.fBrowser = &other;
    fHandler.fType = 7;
    TovaExpectAsserts asserts;
    EXPECT_EQ(Move(kFocusMove_Down, &fHandler), &fTargets[0]);
    EXPECT_TRUE(asserts.Saw("self == in_handler->fBrowser"));
    EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, nullptr, &fHandler, kFocusMove_Down, nullptr), nullptr);
}

}  // namespace
