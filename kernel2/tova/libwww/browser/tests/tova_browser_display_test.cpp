// The display wrappers: what reaches the host after clipping to the pane,
// and when a pane is due for a repaint.
#include "tova/libwww/browser/tests/browser_display_test_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_layout.h"

#include <functional>

namespace {

using namespace tova2;
using browser_display_test::gHostCalls;
using browser_display_test::gHostClip;
using browser_display_test::HostCall;

// A recognisable handle that the tests look for in the recorded calls, to show that the pane's own
// handle was passed to the host.
constexpr uintptr_t kHostPane = 0x5150;

// Wires a window and a pane to a recording host and starts drawing, so that each test can call one
// wrapper and see what the host received. The host's procedures come from kHostDisplay, their
// calls land in gHostCalls, and gHostClip is the clip the host reports when asked. The constructor
// sets up the layout before TBrowserPane_BeginDraw, because the visible rectangle is taken from
// it. Most expectations then follow from cutting a rectangle to the pane's 100 x 80 or to a
// narrower clip.
class DisplayWrapperTest : public ::testing::Test {
protected:
    DisplayWrapperTest()
    {
        gHostCalls.clear();
        // Smaller than the view on purpose: the first test finds a clip of 100 x 80 after the
        // start of drawing, so the host's 50 x 50 was not taken over.
        gHostClip = {0, 0, 50, 50};
        fWindow.fAWSDisplay = &browser_display_test::kHostDisplay;
        fPane.fWindow = &fWindow;
        fPane.fPaneHandle = kHostPane;
        // A view of 100 x 80 with both bars settled.
        fPane.fPageLayout.fPane = &fPane;
        fPane.fPageLayout.fViewWidth = 100;
        fPane.fPageLayout.fViewHeight = 80;
        fPane.fPageLayout.fFlag = TOVA_LAYOUT_VBAR | TOVA_LAYOUT_HBAR;
        fContext = TBrowserPane_BeginDraw(&fPane);
        // Drops the calls made while drawing began, so they are not counted with a test's own.
        gHostCalls.clear();
    }
    // The one call the host got, or an empty name.
    HostCall Only(const std::function<void()>& call)
    {
        gHostCalls.clear();
        call();
        // An EXPECT and not an ASSERT, since a fatal check cannot be used in a function that
        // returns a value.
        EXPECT_LE(gHostCalls.size(), 1u);
        return gHostCalls.empty() ? HostCall{} : gHostCalls.back();
    }
    TBrowserWindow fWindow{};
    TBrowserPane fPane{};
    TDisplayContext* fContext = nullptr;
};

void ExpectRect(const TRect& r, int32_t x, int32_t y, int32_t w, int32_t h)
{
    EXPECT_EQ(r.fX, x);
    EXPECT_EQ(r.fY, y);
    EXPECT_EQ(r.fWidth, w);
    EXPECT_EQ(r.fHeight, h);
}

TEST_F(DisplayWrapperTest, DrawingBeginsWithTheVisibleRectangleAsClip)
{
    EXPECT_NE(fContext, nullptr);
    ExpectRect(fPane.fVisibleRect, 0, 0, 100, 80);
    ExpectRect(fPane.fClipRect, 0, 0, 100, 80);
    const HostCall end = Only([&] { TBrowserPane_EndDraw(&fPane, fContext); });
    EXPECT_EQ(end.fName, "end");
    EXPECT_EQ(end.fPane, kHostPane);
}

TEST_F(DisplayWrapperTest, WhatLiesOutsideThePaneIsNotDrawn)
{
    const TColor colors[4] = {};
    const int32_t styles[4] = {};
    // The pane ends at x = 100, so a rectangle starting there is already outside; across runs from
    // -10 to 20 both ways, which leaves 0 to 20 in view.
    const TRect inside{10, 10, 5, 5}, outside{100, 0, 10, 10}, across{-10, -10, 30, 30};
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* host;  // nullptr: nothing asked of the host
        TRect drawn;
    };
    auto text = [&](const TRect& r) {
        // Copies r, as the closure runs after this helper has returned.
        return [&, r] { TBrowserPane_PaintText(&fPane, fContext, nullptr, "a", 1, 0, r.fX, r.fY, r.fWidth, r.fHeight, 0); };
    };
    // Three ways of clipping show here. A fill reaches the host cut to the clip; text, polygons
    // and shapes are dropped when wholly outside but otherwise passed with their full rectangle; a
    // scroll is passed on even for an area outside.
    const Row rows[] = {
        {"fill across", [&] { TBrowserPane_FillRect(&fPane, 0xFF, &across, fContext); }, "fill", {0, 0, 20, 20}},
        {"fill outside", [&] { TBrowserPane_FillRect(&fPane, 0xFF, &outside, fContext); }, nullptr, {}},
        {"text inside", text(inside), "text", inside},
        {"text across, unclipped", text(across), "text", across},
        {"text outside", text(outside), nullptr, {}},
        {"polygon across", [&] { TBrowserPane_PaintPolygon(&fPane, fContext, &across, &inside, colors, styles); },
         "polygon", across},
        {"polygon outside", [&] { TBrowserPane_PaintPolygon(&fPane, fContext, &outside, &inside, colors, styles); },
         nullptr, {}},
        {"shape inside", [&] { TBrowserPane_PaintShape(&fPane, fContext, 1, &inside, 0); }, "shape", inside},
        {"shape outside", [&] { TBrowserPane_PaintShape(&fPane, fContext, 1, &outside, 0); }, nullptr, {}},
        {"scroll", [&] { TBrowserPane_ScrollArea(&fPane, fContext, &outside, 0, -12); }, "scroll", outside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HostCall call = Only(row.call);
        EXPECT_EQ(call.fName, row.host ? row.host : "");
        // No call was made, so there is no pane or rectangle to compare.
        if (!row.host)
            continue;
        EXPECT_EQ(call.fPane, kHostPane);
        ExpectRect(call.fRect, row.drawn.fX, row.drawn.fY, row.drawn.fWidth, row.drawn.fHeight);
    }
}

TEST_F(DisplayWrapperTest, ClippedImagesKeepTheirSourceAndPatternInPlace)
{
    // Ten columns and five rows lie outside, which leaves 10 x 15 at the origin.
    const TRect dest{-10, -5, 20, 20};
    HostCall image = Only([&] { TBrowserPane_PaintImage(&fPane, nullptr, fContext, &dest, 3, 4); });
    EXPECT_EQ(image.fName, "image");
    ExpectRect(image.fRect, 0, 0, 10, 15);
    // The source offset grows by what was cut off: 3 + 10 = 13 across and 4 + 5 = 9 down.
    EXPECT_EQ(image.fX, 13) << "the source moves with the cut";
    EXPECT_EQ(image.fY, 9);
    HostCall tile = Only([&] { TBrowserPane_PaintImagePart(&fPane, tova_handle_nil, fContext, &dest, 3, 4, 1, 1); });
    EXPECT_EQ(tile.fName, "tile");
    ExpectRect(tile.fRect, 0, 0, 10, 15);
    // Here the offset is added to the uncut destination, -10 + 3 = -7 and -5 + 4 = -1, so the
    // pattern does not shift when the visible part changes.
    EXPECT_EQ(tile.fX, -7) << "the tiles' phase stays the destination's";
    EXPECT_EQ(tile.fY, -1);
    const TRect gone{120, 0, 5, 5};
    EXPECT_EQ(Only([&] { TBrowserPane_PaintImage(&fPane, nullptr, fContext, &gone, 0, 0); }).fName, "");
    EXPECT_EQ(Only([&] { TBrowserPane_PaintImagePart(&fPane, tova_handle_nil, fContext, &gone, 0, 0, 1, 1); }).fName,
              "");
}

TEST_F(DisplayWrapperTest, FocusFramesNeedAWidthAndMeetTheClipWhenWidened)
{
    const TRect near{100, 10, 5, 5};  // just right of the pane
    EXPECT_EQ(Only([&] { TBrowserPane_PaintFocusFrame(&fPane, fContext, &near, 0); }).fName, "");
    EXPECT_EQ(Only([&] { TBrowserPane_PaintFocusFrame(&fPane, fContext, &near, -1); }).fName, "");
    // Widened by 1 the frame starts at x = 99 and meets the pane, but the host is given the
    // target's rectangle without the widening.
    const HostCall frame = Only([&] { TBrowserPane_PaintFocusFrame(&fPane, fContext, &near, 1); });
    EXPECT_EQ(frame.fName, "focus");
    ExpectRect(frame.fRect, 100, 10, 5, 5);
    const TRect far{102, 10, 5, 5};
    // A width of 2 brings the left edge to 100, which touches the pane without overlapping it; a
    // width of 3 brings it to 99.
    EXPECT_EQ(Only([&] { TBrowserPane_PaintFocusFrame(&fPane, fContext, &far, 2); }).fName, "");
    EXPECT_EQ(Only([&] { TBrowserPane_PaintFocusFrame(&fPane, fContext, &far, 3); }).fName, "focus");
}

TEST_F(DisplayWrapperTest, TheClipStaysInsideTheVisibleRectangle)
{
    // Reaches past the pane on both sides: the caller gets the host's 30 x 30 unchanged, while the
    // pane keeps the 10 x 10 that lies within 100 x 80.
    gHostClip = {90, 70, 30, 30};
    TRect out{};
    const HostCall query = Only([&] { TBrowserPane_QueryClip(&fPane, fContext, &out); });
    EXPECT_EQ(query.fName, "query clip");
    ExpectRect(out, 90, 70, 30, 30);
    ExpectRect(fPane.fClipRect, 90, 70, 10, 10);
    // One rectangle inside each of the two clips used here, so swapping the clip must swap which
    // text is drawn. The origin is within the visible rectangle all along, so its refusal comes
    // from fClipRect.
    const TRect corner{95, 75, 2, 2}, origin{0, 0, 5, 5};
    auto text = [&](const TRect& r) {
        return Only([&] { TBrowserPane_PaintText(&fPane, fContext, nullptr, "a", 1, 0, r.fX, r.fY, r.fWidth, r.fHeight, 0); });
    };
    EXPECT_EQ(text(corner).fName, "text");
    EXPECT_EQ(text(origin).fName, "");

    const TRect set{-20, -20, 40, 40};
    const HostCall apply = Only([&] { TBrowserPane_ApplyClip(&fPane, fContext, &set); });
    EXPECT_EQ(apply.fName, "set clip");
    ExpectRect(apply.fRect, -20, -20, 40, 40);  // the host gets the rectangle as given
    ExpectRect(fPane.fClipRect, 0, 0, 20, 20);
    EXPECT_EQ(text(origin).fName, "text");
    EXPECT_EQ(text(corner).fName, "");
}

TEST_F(DisplayWrapperTest, InvalidationMarksThePaneUntilItsRepaint)
{
    // The first starts on the row just below the pane and must not mark it; the second is cut to
    // the 10 x 10 corner in view.
    const TRect outside{0, 80, 10, 10}, across{90, 70, 20, 20};
    EXPECT_EQ(Only([&] { TBrowserPane_InvalidateVisible(&fPane, &outside); }).fName, "");
    EXPECT_EQ(fPane.fPaneFlag & TOVA_PANE_NEEDS_UPDATE, 0u);
    const HostCall invalid = Only([&] { TBrowserPane_InvalidateVisible(&fPane, &across); });
    EXPECT_EQ(invalid.fName, "invalidate");
    ExpectRect(invalid.fRect, 90, 70, 10, 10);
    EXPECT_NE(fPane.fPaneFlag & TOVA_PANE_NEEDS_UPDATE, 0u);

    // Held during a progress step: the mark stays for the step's repaint.
    fPane.fPaneFlag |= TOVA_PANE_PAINT_HOLD;
    // A held repaint returns 0 and asks nothing of the host. Clearing the mark here would lose the
    // pending update, as the later call relies on it.
    EXPECT_EQ(Only([&] { EXPECT_EQ(TBrowserPane_RepaintNow(&fPane), 0); }).fName, "");
    EXPECT_NE(fPane.fPaneFlag & TOVA_PANE_NEEDS_UPDATE, 0u);
    fPane.fPaneFlag &= ~TOVA_PANE_PAINT_HOLD;
    const HostCall repaint = Only([&] { EXPECT_EQ(TBrowserPane_RepaintNow(&fPane), 1); });
    EXPECT_EQ(repaint.fName, "repaint");
    EXPECT_EQ(repaint.fPane, kHostPane);
    EXPECT_EQ(fPane.fPaneFlag & TOVA_PANE_NEEDS_UPDATE, 0u);
}

TEST_F(DisplayWrapperTest, AWindowWithoutTheHostsProceduresDrawsNothing)
{
    fWindow.fAWSDisplay = nullptr;
    const TRect r{0, 0, 10, 10};
    // Filled with ones so that a query that writes anything shows up below.
    TRect out{1, 1, 1, 1};
    // The length of the recorded call's name, which is 0 when no wrapper got through to the host.
    const int32_t none = Only([&] {
                             EXPECT_EQ(TBrowserPane_BeginDraw(&fPane), nullptr);
                             TBrowserPane_FillRect(&fPane, 0, &r, nullptr);
                             TBrowserPane_QueryClip(&fPane, nullptr, &out);
                             TBrowserPane_InvalidateVisible(&fPane, &r);
                             EXPECT_EQ(TBrowserPane_TextExtent(&fPane, nullptr, "ab", 2, 2), 0);
                             EXPECT_EQ(TBrowserPane_CreateFont(&fPane, nullptr, 12, nullptr, nullptr, nullptr), nullptr);
                             EXPECT_EQ(TBrowserPane_HostText(&fPane, 1, 0, nullptr, nullptr), 0);
                         }).fName.size();
    EXPECT_EQ(none, 0);
    ExpectRect(out, 1, 1, 1, 1);
    EXPECT_NE(fPane.fPaneFlag & TOVA_PANE_NEEDS_UPDATE, 0u) << "due, though nobody will repaint it";
    // Reports a repaint even with no host to do it, unlike the held case, which returns 0.
    EXPECT_EQ(TBrowserPane_RepaintNow(&fPane), 1);
}

}  // namespace

namespace {

TEST_F(DisplayWrapperTest, TheHostSizeComesFromTheHostWhenItTellsIt)
{
    int32_t w = 0, h = 0;
    // The shared host table does not supply a size, so these two fields are the answer.
    fPane.fDisplay.fVisibleWidth = 7;
    fPane.fDisplay.fVisibleHeight = 8;
    TBrowserPane_HostSize(&fPane, &w, &h);
    EXPECT_EQ(w, 7) << "the size last known";
    EXPECT_EQ(h, 8);
    // A copy, so that filling a slot leaves the table the other tests use as it was.
    TAWSDisplayProcs sized = browser_display_test::kHostDisplay;
    // The plus turns the lambda into a plain function pointer, which can then be stored in the
    // untyped slot.
    sized.fSlots[kDisplay_ClientSize] = reinterpret_cast<void*>(+[](CDisplayPane* p, int32_t* ow, int32_t* oh) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p), kHostPane);
        *ow = 176;
        *oh = 208;
    });
    fWindow.fAWSDisplay = &sized;
    TBrowserPane_HostSize(&fPane, &w, &h);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 208);
    EXPECT_EQ(fPane.fDisplay.fVisibleWidth, 176) << "kept for what reads it later";
    // The window outlives the local table, so it is pointed back before sized goes out of scope.
    fWindow.fAWSDisplay = &browser_display_test::kHostDisplay;
}

}  // namespace
