// The display interface: its record, borders, cursors, dirty rectangles, scrolling and windows.
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/gfx.h"
#include "sk3atx_display_test.h"

namespace {

namespace gfx = plat::gfx;

// Each row's request is filled by position: the shape asked for comes first, the fallback shape
// second, and a last word other than 0 makes the fallback win over a valid shape. {2, 16, {}, 1}
// therefore ends as the hidden cursor of shape 16, not as the link cursor of shape 2.
struct CursorRow {
    const char* name;
    TAWSCursorRequest request;
    int32_t expectCursor;
};

TEST(DisplayCursor, ShapeFallbackAndNoChange)
{
    const CursorRow rows[] = {
        {"link shape 2", {2, 0, {}, 0}, kCursor_Link},
        {"link shape 31", {31, 0, {}, 0}, kCursor_Link},
        {"wait", {13, 0, {}, 0}, kCursor_Wait},
        {"hidden", {16, 0, {}, 0}, kCursor_Hidden},
        {"other shapes are the arrow", {7, 0, {}, 0}, kCursor_Arrow},
        {"none: the fallback", {-1, 13, {}, 0}, kCursor_Wait},
        {"sixth word: the fallback wins", {2, 16, {}, 1}, kCursor_Hidden},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from shape 1, the arrow, because the call answers the cursor it
        // replaces. Without this reset the second row would be answered with the link cursor the
        // first row left behind.
        const TAWSCursorRequest reset{1, 0, {}, 0};
        (void)Win32GUI_SetCursor(nullptr, nullptr, &reset);
        EXPECT_EQ(Win32GUI_SetCursor(nullptr, nullptr, &row.request), kCursor_Arrow);  // the previous one
        EXPECT_EQ(Display_CurrentCursor(), row.expectCursor);
    }
    // -2 changes nothing and answers the arrow.
    const TAWSCursorRequest wait{13, 0, {}, 0}, keep{-2, 0, {}, 0};
    (void)Win32GUI_SetCursor(nullptr, nullptr, &wait);
    // The arrow is not the previous cursor here: the wait cursor was set just above and is still
    // current afterwards. A caller that puts this answer back as if it were the old cursor would
    // change what is shown.
    EXPECT_EQ(Win32GUI_SetCursor(nullptr, nullptr, &keep), kCursor_Arrow);
    EXPECT_EQ(Display_CurrentCursor(), kCursor_Wait);
}

// Positive dx moves right and positive dy moves down. The expected rectangle is the source in its
// place before the move, as position and size.
struct ScrollSourceRow {
    const char* name;
    int32_t dx, dy;
    TRect expect;
};

TEST(DisplayScroll, TheVisiblePartOfTheRectangleMoves)
{
    const TRect r{10, 20, 100, 50};
    // The source is the part of r that still lies inside r after the move. For (-7, 5), r spans x
    // 10 to 110 and y 20 to 70; the source spans x 17 to 110 and y 20 to 65, and lands on x 10 to
    // 103 and y 25 to 70.
    const ScrollSourceRow rows[] = {
        {"down: the upper part", 0, 5, {10, 20, 100, 45}},
        {"up: the lower part", 0, -5, {10, 25, 100, 45}},
        {"right: the left part", 7, 0, {10, 20, 93, 50}},
        {"left and down", -7, 5, {17, 20, 93, 45}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TRect s = Display_ScrollSource(&r, row.dx, row.dy);
        EXPECT_TRUE(TRect_IsEqual(&s, &row.expect)) << s.fX << "," << s.fY << " " << s.fWidth << "x" << s.fHeight;
    }
}

// The style goes to all four sides. When unchanged is set, the test compares with the plain colour
// and does not read topLighterThanBottom, so that field has no meaning in the solid row.
struct ShadeRow {
    const char* name;
    int32_t style;
    bool topLighterThanBottom;
    bool unchanged;
};

TEST(DisplayBorder, ThreeDimensionalStylesShadeTheSides)
{
    const ShadeRow rows[] = {
        {"outset: top and left lighter", 104, true, false},
        {"inset: top and left darker", 65, false, false},
        {"solid: the colour itself", 1, false, true},
    };
    // A middle grey leaves room to shade both ways, and its three components are equal, which lets
    // the test compare brightness by the low byte alone.
    const TColor grey = 0x808080;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WhiteCanvas c(20, 20);
        auto& [s, dc] = c;
        // Rectangles are position and size, so the inner one covers 4 to 15 and leaves a strip 4
        // pixels wide on each side. The sampled pixels lie in the middle of those strips, away
        // from the corners where two sides meet.
        const TRect outer{0, 0, 20, 20}, inner{4, 4, 12, 12};
        const TColor colors[4] = {grey, grey, grey, grey};
        const int32_t styles[4] = {row.style, row.style, row.style, row.style};
        Win32GUI_DrawBorder(nullptr, &dc, &outer, &inner, colors, styles);
        const gfx::Rgb top = s->pixel(10, 1), left = s->pixel(1, 10), bottom = s->pixel(10, 18), right = s->pixel(18, 10);
        EXPECT_EQ(top, left);
        EXPECT_EQ(bottom, right);
        EXPECT_EQ(s->pixel(10, 10), 0xFFFFFFu);  // the inner rectangle stays
        if (row.unchanged) {
            EXPECT_EQ(top, grey);
            EXPECT_EQ(bottom, grey);
        } else {
            EXPECT_EQ((top & 0xFF) > (bottom & 0xFF), row.topLighterThanBottom);
        }
    }
    // No colour on any side draws nothing.
    WhiteCanvas c(8, 8);
    auto& [s, dc] = c;
    const TRect outer{0, 0, 8, 8}, inner{2, 2, 4, 4};
    // The style stays 104, which draws in the rows above, so a blank canvas can be put down to the
    // missing colour and not to the style.
    const TColor none[4] = {kTColorNone, kTColorNone, kTColorNone, kTColorNone};
    const int32_t styles[4] = {104, 104, 104, 104};
    Win32GUI_DrawBorder(nullptr, &dc, &outer, &inner, none, styles);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(s->pixel(x, y), 0xFFFFFFu);
}

// The draw member is a plain function pointer, so a row's lambda cannot capture anything and must
// build its own rectangle. The pixel must lie within the 8 by 8 canvas.
struct FarEdgeRow {
    const char* name;
    void (*draw)(gfx::DrawContext* dc);
    int32_t x, y;  // a pixel the drawing must reach
};

TEST(DisplayDrawing, RectanglesReachingTheLargestPositionDrawWhatShows)
{
    // Far edges past the 32-bit range wrapped round: nothing, or the wrong part, was drawn.
    const FarEdgeRow rows[] = {
        {"fill", [](gfx::DrawContext* dc) {
             // The bottom edge is 1 + INT32_MAX, one more than a 32-bit integer holds. An edge
             // computed in 32 bits would turn negative and leave the rectangle upside down, with
             // row 6 unpainted.
             const TRect r{1, 1, 2, INT32_MAX};
             Win32GUI_FillRect(nullptr, dc, &r, 0x000000);
         }, 1, 6},
        {"frame: the left line", [](gfx::DrawContext* dc) {
             const TRect r{1, 1, 4, INT32_MAX};
             Win32GUI_DrawFrame(nullptr, dc, &r);
         }, 1, 6},
        {"focus frame: its left side", [](gfx::DrawContext* dc) {
             // The focus frame lies one pixel outside its rectangle, hence column 0. It is dotted,
             // so the pixel asked for must fall on a dot: 0 + 6 is even, like the coordinate sums
             // of the dots checked in the focus frame test.
             const TRect r{1, 1, 4, INT32_MAX};
             Win32GUI_DrawFocusRect(nullptr, dc, &r);
         }, 0, 6},
        {"border: the left side", [](gfx::DrawContext* dc) {
             // These edges still fit 32 bits: the outer bottom is INT32_MAX and the inner bottom
             // is 2 + INT32_MAX - 4, two pixels above it. That makes each side 2 pixels wide, and
             // the left one covers columns 0 and 1.
             const TRect outer{0, 0, 8, INT32_MAX}, inner{2, 2, 4, INT32_MAX - 4};
             const TColor colors[4] = {0, 0, 0, 0};
             const int32_t styles[4] = {1, 1, 1, 1};
             Win32GUI_DrawBorder(nullptr, dc, &outer, &inner, colors, styles);
         }, 0, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WhiteCanvas c(8, 8);
        auto& [s, dc] = c;
        row.draw(&dc);
        EXPECT_NE(s->pixel(row.x, row.y), 0xFFFFFFu);
    }
}

// Markers sit 2 pixels up and left of their item's centre: a circle's outline,
// a disc and a square of 5 pixels. Items at the ends of the 32-bit range draw
// nothing in view and compute their corners without wrapping round.
TEST(DisplayDrawing, ListMarkersByKind)
{
    // The centre is 10 + 20 / 2 = 20, and two pixels up and left of it gives 18. A marker of 5
    // pixels then covers 18 to 22.
    const TRect item{10, 10, 20, 20};  // corner (18, 18)
    const struct {
        const char* name;
        int32_t kind;
        // The points tell the kinds apart: the square inks its corner (18, 18) while the disc
        // leaves it blank, and the circle leaves the centre (20, 20) blank while the disc fills
        // it. The circle's outline reaches column and row 17, one pixel further out than the other
        // two.
        std::vector<std::pair<int32_t, int32_t>> ink, blank;
    } rows[] = {
        {"square", 7, {{18, 18}, {22, 22}}, {{17, 18}, {23, 22}, {18, 23}}},
        {"disc", 42, {{20, 20}, {20, 18}, {18, 20}}, {{18, 18}, {23, 20}, {20, 23}}},
        {"circle", 26, {{20, 17}, {17, 20}, {22, 20}}, {{20, 20}, {17, 17}, {24, 20}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WhiteCanvas c(40, 40);
        auto& [s, dc] = c;
        Win32GUI_DrawListMarker(nullptr, &dc, nullptr, row.kind, &item, 0x0000FF);
        for (const auto& [x, y] : row.ink)
            EXPECT_EQ(s->pixel(x, y), 0x0000FFu) << x << "," << y;
        for (const auto& [x, y] : row.blank)
            EXPECT_EQ(s->pixel(x, y), 0xFFFFFFu) << x << "," << y;
        // The first item's far edge is INT32_MAX + 1. The second item's centre is INT32_MIN + 1,
        // so stepping back 2 pixels passes the lower end of the range. Corners computed in 32 bits
        // would overflow in both cases.
        for (const TRect far : {TRect{INT32_MAX - 3, INT32_MAX - 3, 4, 4}, TRect{INT32_MIN, INT32_MIN, 2, 2}}) {
            WhiteCanvas e(8, 8);
            Win32GUI_DrawListMarker(nullptr, &e.dc, nullptr, row.kind, &far, 0x0000FF);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    EXPECT_EQ(e.surface->pixel(x, y), 0xFFFFFFu) << far.fX << ": " << x << "," << y;
        }
    }
}

TEST(DisplayDrawing, FocusFramesSurroundTheRectangleByOnePixel)
{
    WhiteCanvas c(8, 8);
    auto& [s, dc] = c;
    // The rectangle covers 1 to 4, so a frame one pixel outside it runs along 0 and 5. Dots
    // alternate with gaps, and the inked points checked are ones whose x + y is even.
    const TRect r{1, 1, 4, 4};
    Win32GUI_DrawFocusRect(nullptr, &dc, &r);
    // The frame's dots lie on (0..5, 0..5); its inside and what lies past it stay.
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {5, 1}, {5, 3}, {1, 5}, {3, 5}, {0, 4}})
        EXPECT_NE(s->pixel(x, y), 0xFFFFFFu) << x << "," << y;
    for (const auto& [x, y] : {std::pair{2, 2}, {6, 1}, {6, 3}, {1, 6}, {3, 6}})
        EXPECT_EQ(s->pixel(x, y), 0xFFFFFFu) << x << "," << y;
}

class DisplayTest : public BrowserTest {
protected:
    // The caller owns the pane and ends it with CPane_Delete. THostRect holds edges where TRect
    // holds a size; the two agree here because the pane starts at (0, 0).
    CPane* NewPane(int32_t width, int32_t height)
    {
        const THostRect r{0, 0, width, height};
        return CPane_New(GetBrowserWnd()->fWindow, &r, true, 1, 32);
    }
};

TEST_F(DisplayTest, TheRecordIsFilledWordByWord)
{
    const TAWSInterface& record = GetBrowserGlue()->fDisplayInterface;
    const THostRect c = HostWnd_ClientRect(GetBrowserWnd()->fWindow);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record.fWords[kAWS_ScreenWidth]), static_cast<uintptr_t>(c.fRight - c.fLeft));
    EXPECT_EQ(record.fWords[kAWS_DisplayWidth], record.fWords[kAWS_ScreenWidth]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record.fWords[kAWS_ColorDepth]), 0x2020u);
    EXPECT_NE(record.fWords[kAWS_FontInfo], nullptr);
    // Words 48 and 49 are missing from this list because they depend on whether the toolkit
    // supplies the controls; they are checked separately below.
    for (int32_t word : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                         32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 67, 68})
        EXPECT_NE(record.fWords[word], nullptr) << word;
    // These words must stay null, which also catches a filler that slips by one place and would
    // put a neighbour's pointer here.
    for (int32_t word : {64, 65, 66})
        EXPECT_EQ(record.fWords[word], nullptr) << word;
    // The option words are the toolkit's where its components are the page's controls.
    for (int32_t word : {48, 49})
        EXPECT_EQ(record.fWords[word] != nullptr, GetBrowserGlue()->fToolkitControls != 0) << word;
    const TAWSEmbedInterface& embed = GetBrowserGlue()->fEmbedInterface;
    // The embed record points at the display record itself instead of holding a copy, so a plug-in
    // sees later changes to that record. Both belong to the glue.
    EXPECT_EQ(embed.fWords[0], &record);
    EXPECT_EQ(embed.fWords[1], record.fWords[kAWS_FontInfo]);
    for (int32_t word : {2, 3, 4, 5, 6, 7, 10, 11, 12, 13})
        EXPECT_NE(embed.fWords[word], nullptr) << word;
}

// A plug-in that draws its own parts (a viewer's scroll bars and texts) into
// its window: the embed record's fill and text reach the window's context.
TEST_F(DisplayTest, ThePluginWindowsFillAndTextDrawIntoItsContext)
{
    const TAWSEmbedInterface& embed = GetBrowserGlue()->fEmbedInterface;
    // The record keeps untyped words, so the compiler cannot check these casts. A change to the
    // signature of either function must be repeated here, or the call passes wrong arguments.
    auto fill = reinterpret_cast<void (*)(void*, gfx::DrawContext*, const TRect*, TColor)>(embed.fWords[11]);
    auto text = reinterpret_cast<void (*)(void*, gfx::DrawContext*, CSK3Font*, const char*, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t, TColor)>(embed.fWords[10]);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(text, nullptr);
    WhiteCanvas c(40, 20);
    auto& [s, dc] = c;
    const TRect bar{30, 0, 10, 20};
    fill(nullptr, &dc, &bar, 0xE0E0E0);
    // The three bytes of this colour differ, so a conversion left out or done twice that swaps red
    // and blue would show as 0x563412. A grey such as the first fill's would hide it.
    fill(nullptr, &dc, &bar, 0x123456);  // the core's colour, turned into the host's form once
    EXPECT_EQ(s->pixel(35, 10), 0x123456u);
    EXPECT_EQ(s->pixel(29, 10), 0xFFFFFFu);
    fill(nullptr, nullptr, &bar, 0);  // no context: nothing, no crash
    text(nullptr, &dc, nullptr, "88", 2, 0, 2, 2, 20, 16, 0x000000);
    // Only fully black pixels count, and the scan stops at column 28, short of the bar that starts
    // at 30.
    int32_t dark = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 28; ++x)
            dark += s->pixel(x, y) == 0u;
    EXPECT_GT(dark, 0) << "the text is drawn without a pane or a visibility test";
}

TEST_F(DisplayTest, DrawingGrowsTheDirtyRectangleAndReleaseShowsExactlyIt)
{
    CPane* pane = NewPane(60, 40);
    ASSERT_NE(pane, nullptr);
    gfx::DrawContext* dc = Win32GUI_GetDC(pane);
    // Drawing goes to the pane's memory context, whose canvas is fDIB; the window gets nothing
    // until the release.
    ASSERT_EQ(dc, pane->fMemoryDC);
    const TRect a{2, 2, 4, 4}, b{10, 8, 5, 6};
    Win32GUI_FillRect(pane, dc, &a, 0xFF0000);
    Win32GUI_FillRect(pane, dc, &b, 0x0000FF);
    // The union of both fills: x runs from 2 to 10 + 5 = 15 and y from 2 to 8 + 6 = 14, giving 13
    // by 12. Its last pixel is (14, 13), which is checked on the screen after the release.
    const TRect expect{2, 2, 13, 12};
    EXPECT_TRUE(TRect_IsEqual(&pane->fDirty, &expect));
    // The window does not show it before the release.
    gfx::Surface* screen = gfx::WindowSurface(pane->fWindow);
    ASSERT_NE(screen, nullptr);
    // The screen surface is addressed in its own coordinates, so the pane's pixels must be offset
    // by where its window lies on it.
    const plat::Rect at = gfx::WindowSurfaceRect(pane->fWindow);
    EXPECT_NE(screen->pixel(at.left + 2, at.top + 2), 0xFF0000u);
    // Outside the dirty rectangle the canvas differs from the screen, and stays so.
    pane->fDIB->setPixel(40, 30, 0x00FF00);
    // The release copies the dirty rectangle and then empties it, so the next drawing starts
    // collecting afresh. The green pixel was written straight to the canvas, was never added to
    // the rectangle and so stays off the screen.
    Win32GUI_ReleaseDC(pane, dc);
    EXPECT_EQ(screen->pixel(at.left + 2, at.top + 2), 0xFF0000u);
    EXPECT_EQ(screen->pixel(at.left + 14, at.top + 13), 0x0000FFu);
    EXPECT_NE(screen->pixel(at.left + 40, at.top + 30), 0x00FF00u);
    EXPECT_TRUE(TRect_IsEmpty(&pane->fDirty));
    CPane_Delete(pane);
}

// Drawings far apart on a long page (one just above the view, one at the
// page's far end) span more than 32 bits: what shows of them still reaches
// the window.
TEST_F(DisplayTest, DrawingsMoreThanThirtyTwoBitsApartStillShow)
{
    const struct {
        const char* name;
        TRect far;
    } rows[] = {
        {"far to the right", {INT32_MAX - 10, 2, 50, 4}},
        {"far below", {2, INT32_MAX - 10, 4, 50}},
        {"far to the left and above", {INT32_MIN, INT32_MIN, 10, 10}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPane* pane = NewPane(60, 40);
        ASSERT_NE(pane, nullptr);
        gfx::Surface* screen = gfx::WindowSurface(pane->fWindow);
        ASSERT_NE(screen, nullptr);
        const plat::Rect at = gfx::WindowSurfaceRect(pane->fWindow);
        // White is put on the screen first, so that red left there by the pane of an earlier row
        // cannot pass for this row's drawing.
        screen->setPixel(at.left + 5, at.top + 5, 0xFFFFFF);
        gfx::DrawContext* dc = Win32GUI_GetDC(pane);
        // This covers -20 to 9 and so includes the checked pixel (5, 5). Joined with a far
        // rectangle that ends at INT32_MAX - 10 + 50, the width would exceed INT32_MAX.
        const TRect seen{-20, -20, 30, 30};
        Win32GUI_FillRect(pane, dc, &seen, 0xFF0000);
        Win32GUI_FillRect(pane, dc, &row.far, 0x0000FF);
        Win32GUI_ReleaseDC(pane, dc);
        EXPECT_EQ(screen->pixel(at.left + 5, at.top + 5), 0xFF0000u);
        CPane_Delete(pane);
    }
    // A union that just fits 32 bits stays whole.
    CPane* pane = NewPane(60, 40);
    ASSERT_NE(pane, nullptr);
    // The last rectangle ends at INT32_MAX - 1 + 1 = INT32_MAX, so the union from 0 has exactly
    // the largest width that fits and must not be cut down to the view.
    const TRect first{0, 0, 1, 1}, last{INT32_MAX - 1, 0, 1, 1}, both{0, 0, INT32_MAX, 1};
    CPane_AddDrawnRect(pane, &first);
    CPane_AddDrawnRect(pane, &last);
    EXPECT_TRUE(TRect_IsEqual(&pane->fDirty, &both));
    CPane_Delete(pane);
}

// Drawing straight into the window: an invalidated rectangle waits for the
// window's own paint, with or without the core's update.
TEST_F(DisplayTest, DirectModeInvalidatesInTheWindow)
{
    // The mode is shared by all panes, so it is put back before the assertion that can leave the
    // test early and again before the final checks. A failure then cannot leave direct mode on for
    // later tests.
    const TDisplayMode before = HostAreas().fDisplay.fMode;
    Display_SetMode(0, 32);
    const THostRect r{0, 0, 60, 40};
    CPane* pane = CPane_New(GetBrowserWnd()->fWindow, &r, true, 0, 32);
    HostAreas().fDisplay.fMode = before;
    ASSERT_NE(pane, nullptr);
    (void)plat::WindowValidate(pane->fWindow);
    Display_SetMode(0, 32);
    // The second rectangle has a height but no width, so it must add nothing. The first becomes
    // the edges 4, 6, 4 + 10 = 14 and 6 + 8 = 14 in the window's region.
    const TRect a{4, 6, 10, 8}, empty{20, 20, 0, 5};
    Win32GUI_InvalidateRect(pane, &a);
    Win32GUI_InvalidateRect(pane, &empty);
    const std::vector<plat::Rect> region = plat::WindowInvalidRegion(pane->fWindow);
    HostAreas().fDisplay.fMode = before;
    EXPECT_EQ(region, (std::vector<plat::Rect>{{4, 6, 14, 14}}));
    EXPECT_TRUE(TRect_IsEmpty(&pane->fDirty)) << "no canvas to collect it in";
    CPane_Delete(pane);
}

TEST_F(DisplayTest, ScrollRectMovesTheUpperPartDown)
{
    CPane* pane = NewPane(10, 10);
    ASSERT_NE(pane, nullptr);
    for (int32_t y = 0; y < 10; ++y)
        pane->fDIB->setPixel(0, y, static_cast<gfx::Rgb>(y + 1));
    // Rows 0 to 3 move to rows 2 to 5, while rows 0 and 1 keep their old pixels and rows from 6 on
    // lie outside. Source and target overlap: a plain copy from the top down would read rows
    // already overwritten and give 1, 2, 1, 2, 1, 2 instead of 1, 2, 1, 2, 3, 4.
    const TRect r{0, 0, 10, 6};
    Win32GUI_ScrollRect(pane, pane->fMemoryDC, &r, 0, 2);
    const gfx::Rgb expect[10] = {1, 2, 1, 2, 3, 4, 7, 8, 9, 10};
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_EQ(pane->fDIB->pixel(0, y), expect[y]) << y;
    CPane_Delete(pane);
}

// Names the reference by its role, because the panes do not exist when a row's type is declared;
// the loop turns kDesktop into null, kOther into b and kItself into a.
enum class Against { kDesktop, kOther, kItself };

struct RelativeRow {
    const char* name;
    Against reference;
    int32_t flags;
    int32_t dx, dy;
};

TEST_F(DisplayTest, RelativePositionsMeasureAgainstTheDesktopOrAReference)
{
    const THostRect r1{10, 20, 40, 60}, r2{5, 5, 15, 25};
    CPane* a = CPane_New(GetBrowserWnd()->fWindow, &r1, true, 1, 32);
    CPane* b = CPane_New(GetBrowserWnd()->fWindow, &r2, true, 1, 32);
    ASSERT_TRUE(a && b);
    const plat::Rect host = gfx::WindowSurfaceRect(GetBrowserWnd()->fWindow);
    // Flags 1 and 2 pick the right and bottom edges of the measured pane, 0x10 and 0x20 those of
    // the reference. Against b the top-left corners give 10 - 5 = 5 and 20 - 5 = 15; with b's far
    // corner it is 10 - 15 and 20 - 25, both -5. The pane's own extent is 40 - 10 = 30 by 60 - 20
    // = 40.
    const RelativeRow rows[] = {
        {"no reference: the desktop's corner", Against::kDesktop, 0, host.left + 10, host.top + 20},
        {"right and bottom edges of the window", Against::kDesktop, 1 | 2, host.left + 40, host.top + 60},
        {"its right edge alone", Against::kDesktop, 1, host.left + 40, host.top + 20},
        {"its bottom edge alone", Against::kDesktop, 2, host.left + 10, host.top + 60},
        {"against a reference's top-left", Against::kOther, 0, 5, 15},
        {"against a reference's bottom-right", Against::kOther, 0x10 | 0x20, -5, -5},
        // The core asks a pane about itself for where its content starts
        // (4) and how far it reaches (0x47): frames are placed by the first.
        {"its own content origin", Against::kItself, 4, 0, 0},
        {"its own extent", Against::kItself, 0x47, 30, 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t dx = 0, dy = 0;
        CPane* reference = row.reference == Against::kOther ? b : row.reference == Against::kItself ? a : nullptr;
        EXPECT_EQ(Win32GUI_GetRelativePosition(a, reference, row.flags, &dx, &dy), 1);
        EXPECT_EQ(dx, row.dx);
        EXPECT_EQ(dy, row.dy);
    }
    CPane_Delete(a);
    CPane_Delete(b);
}

TEST_F(DisplayTest, TheSixthBrowserWindowIsRefused)
{
    CBrowserGlue* glue = GetBrowserGlue();
    // Fills the list from whatever count the fixture left. The assertion ends the test if a window
    // is refused too early, where the loop would otherwise go on with a count that does not rise.
    while (glue->fWindowCount < kGlueWindow_MaxListed)
        ASSERT_NE(Win32GUI_NewWindow(nullptr, nullptr), nullptr);
    // Forgets the calls made for the windows just opened, so that any announcement found below
    // belongs to the refused one.
    host.Clear();
    EXPECT_EQ(Win32GUI_NewWindow(nullptr, nullptr), nullptr);
    EXPECT_EQ(glue->fWindowCount, kGlueWindow_MaxListed);
    EXPECT_TRUE(host.Of(29).empty());  // no new window was announced
}

TEST_F(DisplayTest, TitlesOfOtherPanesAreDropped)
{
    CPane* pane = NewPane(10, 10);
    ASSERT_NE(pane, nullptr);
    // Cleared after the pane is made, since the check below allows no host call of any kind, not
    // just no title.
    host.Clear();
    Win32GUI_SetTitle(pane, "title");
    Win32GUI_SetTitle(nullptr, "title");
    EXPECT_TRUE(host.calls.empty());
    CPane_Delete(pane);
}

}  // namespace
