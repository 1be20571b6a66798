// The drawing pane: its canvas, flushes, scroll steps, mouse input and a drawn reference image.
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/tests/reference_picture_support.h"
#include "platform/text/text.h"
#include "platform/ui/ui.h"
#include "sk3atx_font_test_support.h"
#include "sk3atx_pane_test.h"
#include "tova/libtova/util/tova_www_frameset.h"

namespace {

namespace gfx = plat::gfx;

// What the pane asked of the core.
struct CoreCall {
    std::string what;
    int32_t a, b;
};
std::vector<CoreCall> gCalls;

const TPaneCoreProcs kRecordingCore = {
    .fPaint = [](CPane*, gfx::DrawContext* dc, const TRect* r) {
        gCalls.push_back({"paint", r->fX, r->fY});
        gfx::FillRect(*dc, {r->fX, r->fY, r->fX + r->fWidth, r->fY + r->fHeight}, 0x00FF00);  // green
    },
    .fScrollBy = [](CPane*, int32_t dx, int32_t dy) { gCalls.push_back({"by", dx, dy}); },
    .fScrollTo = [](CPane*, int32_t x, int32_t y) { gCalls.push_back({"to", x, y}); },
    .fScrollPosition =
        [](CPane*, int32_t* x, int32_t* y) {
            *x = 11;
            *y = 22;
        },
    .fPaneEvent = [](CPane*, int32_t kind, int32_t x, int32_t y, int32_t, int32_t, int32_t) {
        static const char* names[] = {"", "", "", "down", "up", "move", "", "click"};
        gCalls.push_back({names[kind], x, y});
    },
    .fInputPick = [](CPane*, uintptr_t input) { gCalls.push_back({"pick", static_cast<int32_t>(input), 0}); },
    .fInputMouse = [](CPane*, uintptr_t input, int32_t down) {
        gCalls.push_back({down ? "input down" : "input up", static_cast<int32_t>(input), 0});
    },
};

// A pixel map of a type and size over test-owned pixels, each word `fill`.
template <typename Word>
struct FilledMap {
    TWWWPixelMapModule module{};
    TWWWPixelMap map{};
    std::vector<Word> pixels;
    FilledMap(int32_t type, int32_t width, int32_t height, Word fill)
    {
        WWWPixelMap_Initialize(&module);
        TWWWPixelMap_Initialize(&map, &module);
        TWWWPixelMap_SetType(&map, type);
        TWWWPixelMap_SetSize(&map, width, height);
        pixels.assign(static_cast<size_t>(map.fRowBytes) * height / sizeof(Word), fill);
        TWWWPixelMap_SetStaticPixels(&map, pixels.data(), nullptr, nullptr);
    }
};

class DrawingPaneTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        gCalls.clear();
        previous_ = CPane_SetCoreProcs(&kRecordingCore);
    }
    void TearDown() override
    {
        CPane_SetCoreProcs(previous_);
        PaneTest::TearDown();
    }
    // A pane of 100 by 50 holding two frames side by side (two relative
    // columns, one row) `border` pixels apart, laid out once.
    struct TwoFrames {
        CPane* fParent = nullptr;
        CPane* fLeft = nullptr;
        CPane* fRight = nullptr;
    };
    TwoFrames LaidOutTwoFrames(int32_t border)
    {
        TwoFrames two{NewPane(100, 50), NewPane(10, 10), NewPane(10, 10)};
        if (!two.fParent || !two.fLeft || !two.fRight)
            return TwoFrames{};
        two.fLeft->fKind = two.fRight->fKind = kPaneKind_Top;
        TwoPartFrameSet schema = TwoEqualParts(2, 1, border, 1);
        CPane* children[2] = {two.fLeft, two.fRight};
        if (CPane_ApplyFrameSetSchema(two.fParent, &schema.header, children) != 1)
            return TwoFrames{};
        CPane_LayoutFrames(two.fParent, 100, 50, 1);
        return two;
    }
    static intptr_t Send(CPane* pane, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        return CPane_WindowProc(pane->fWindow, message, wParam, lParam);
    }

    const TPaneCoreProcs* previous_ = nullptr;
};

TEST_F(DrawingPaneTest, CanvasesAreAtLeastSixteenPixelsAndStartWhite)
{
    CPane* empty = NewPane(0, 0);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->fDIB, nullptr);
    EXPECT_EQ(empty->fDIB->width(), 16);
    EXPECT_EQ(empty->fDIB->height(), 16);
    EXPECT_EQ(empty->fDIB->pixel(15, 15), 0xFFFFFFu);
    CPane* rgb16 = NewPane(30, 20, 16);
    ASSERT_NE(rgb16, nullptr);
    EXPECT_EQ(rgb16->fDIB->bitsPerPixel(), 16);
    EXPECT_EQ(rgb16->fDIB->raw(29, 19), 0xFFFFu);
    // A resize to nothing also keeps 16 by 16.
    EXPECT_EQ(CPane_ResizeDIB(rgb16, -5, 0), 1);
    EXPECT_EQ(rgb16->fDIB->width(), 16);
    CPane_Delete(empty);
    CPane_Delete(rgb16);
}

// An inline frame is resized to its box again whenever the page that holds
// it is laid out anew; at an unchanged size its page is not drawn again, so
// its canvas must keep the picture (it showed as a blank frame).
TEST_F(DrawingPaneTest, AResizeToTheSameSizeKeepsTheCanvasPicture)
{
    for (const int32_t depth : {32, 16, 15}) {
        SCOPED_TRACE(depth);
        Display_SetMode(1, depth);
        CPane* pane = NewPane(30, 20, depth);
        ASSERT_NE(pane, nullptr);
        gfx::DrawContext* dc = Win32GUI_GetDC(pane);
        const TRect all{0, 0, 30, 20};
        Win32GUI_FillRect(pane, dc, &all, 0x123456);
        Win32GUI_ReleaseDC(pane, dc);
        const uint32_t drawn = pane->fDIB->raw(5, 5);
        EXPECT_EQ(CPane_ResizeDIB(pane, 30, 20), 1);
        EXPECT_EQ(pane->fDIB->raw(5, 5), drawn);
        // Another size is a new canvas, white.
        EXPECT_EQ(CPane_ResizeDIB(pane, 31, 20), 1);
        EXPECT_EQ(pane->fDIB->width(), 31);
        EXPECT_NE(pane->fDIB->raw(5, 5), drawn);
        CPane_Delete(pane);
    }
    Display_SetMode(1, 32);
}

TEST_F(DrawingPaneTest, AtFifteenBitsThePaneCanvasHasTheSixteenBitPixelsItsDrawingWrites)
{
    // Fifteen-bit colour modes draw 5-6-5 pixels: a 32-bit canvas took the
    // background under an image's transparent pixels through 5-6-5 and back,
    // so it showed a seam of another colour around the image.
    Display_SetMode(1, 15);
    CPane* pane = NewPane(8, 2, 15);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->fDIB->bitsPerPixel(), 16);
    gfx::DrawContext* dc = Win32GUI_GetDC(pane);
    const TRect all{0, 0, 8, 2};
    Win32GUI_FillRect(pane, dc, &all, 0x123456);
    FilledMap<uint16_t> transparent(TOVA_WWWPIXMAP_RGAB16, 4, 2, 0);
    const TRect spot{0, 0, 4, 2};
    Display_DrawPixelMapProc()(pane, dc, &transparent.map, &spot, 0, 0);
    EXPECT_EQ(pane->fDIB->pixel(1, 1), pane->fDIB->pixel(6, 1));
    Win32GUI_ReleaseDC(pane, dc);
    CPane_Delete(pane);
    Display_SetMode(1, 32);
}

struct ScrollRow {
    const char* name;
    uint32_t message;
    int32_t request;
    std::vector<CoreCall> expect;
};

TEST_F(DrawingPaneTest, ScrollBarSteps)
{
    const ScrollRow rows[] = {
        {"vertical line down does nothing", plat::msg::VScroll, plat::ui::sb::LineDown, {}},
        {"vertical page down by height - 12", plat::msg::VScroll, plat::ui::sb::PageDown, {{"by", 0, 308}}},
        {"vertical page up", plat::msg::VScroll, plat::ui::sb::PageUp, {{"by", 0, -308}}},
        {"vertical thumb keeps x", plat::msg::VScroll, plat::ui::sb::ThumbTrack | 77 << 16, {{"to", 11, 77}}},
        {"horizontal line right by a tenth", 0x0114, plat::ui::sb::LineDown, {{"by", 24, 0}}},
        {"horizontal line left", 0x0114, plat::ui::sb::LineUp, {{"by", -24, 0}}},
        {"horizontal page right by nine tenths", 0x0114, plat::ui::sb::PageDown, {{"by", 216, 0}}},
        {"horizontal thumb keeps y", 0x0114, plat::ui::sb::ThumbPosition | 5 << 16, {{"to", 5, 22}}},
        {"end of scroll does nothing", plat::msg::VScroll, plat::ui::sb::EndScroll, {}},
    };
    CPane* pane = NewPane(240, 320);
    ASSERT_NE(pane, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gCalls.clear();
        Send(pane, row.message, static_cast<uintptr_t>(row.request), 0);
        ASSERT_EQ(gCalls.size(), row.expect.size());
        for (size_t i = 0; i < gCalls.size(); ++i) {
            EXPECT_EQ(gCalls[i].what, row.expect[i].what);
            EXPECT_EQ(gCalls[i].a, row.expect[i].a);
            EXPECT_EQ(gCalls[i].b, row.expect[i].b);
        }
    }
    CPane_Delete(pane);
}

struct ClickRow {
    const char* name;
    int32_t upX;
    bool click;
};

TEST_F(DrawingPaneTest, ClicksNeedLessThanTenPixelsOfTravel)
{
    const ClickRow rows[] = {
        {"9 pixels apart is a click", 29, true},
        {"10 pixels apart is none", 30, false},
        {"in place", 20, true},
    };
    CPane* pane = NewPane(100, 100);
    ASSERT_NE(pane, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gCalls.clear();
        Send(pane, plat::msg::LButtonDown, kMK_LButton, At(20, 20));
        Send(pane, 0x0202, 0, At(row.upX, 20));
        ASSERT_EQ(gCalls.size(), row.click ? 3u : 2u);
        EXPECT_EQ(gCalls[0].what, "down");
        EXPECT_EQ(gCalls[1].what, "up");
        if (row.click) {
            EXPECT_EQ(gCalls[2].what, "click");
        }
    }
    // A double click: down, up and click for the first press, then the second
    // button-up is swallowed.
    gCalls.clear();
    Send(pane, plat::msg::LButtonDown, kMK_LButton, At(5, 5));
    Send(pane, 0x0202, 0, At(5, 5));
    Send(pane, 0x0203, kMK_LButton, At(5, 5));
    Send(pane, 0x0202, 0, At(5, 5));
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[2].what, "click");
    // Moves are reported only when the position changes.
    gCalls.clear();
    Send(pane, 0x0200, 0, At(7, 7));
    Send(pane, 0x0200, 0, At(7, 7));
    EXPECT_EQ(gCalls.size(), 1u);
    CPane_Delete(pane);
}

// The page under a press may take its pane away in the handler of the press
// itself (a frame set replaced by a click): the pane then sends nothing more
// and touches nothing of itself.
int32_t gDeleteOnKind;
constexpr int32_t kDeleteOnInputDown = -1;  // a form control's press (a submit that replaces the page)
const TPaneCoreProcs kDeletingCore = {
    .fPaint = kRecordingCore.fPaint,
    .fScrollBy = kRecordingCore.fScrollBy,
    .fScrollTo = kRecordingCore.fScrollTo,
    .fScrollPosition = kRecordingCore.fScrollPosition,
    .fPaneEvent =
        [](CPane* pane, int32_t kind, int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t clicks) {
            kRecordingCore.fPaneEvent(pane, kind, x, y, button, modifiers, clicks);
            if (kind == gDeleteOnKind)
                CPane_Delete(pane);
        },
    .fInputPick = kRecordingCore.fInputPick,
    .fInputMouse =
        [](CPane* pane, uintptr_t input, int32_t down) {
            kRecordingCore.fInputMouse(pane, input, down);
            if (down && gDeleteOnKind == kDeleteOnInputDown)
                CPane_Delete(pane);
        },
};

TEST_F(DrawingPaneTest, APaneTakenAwayByItsOwnMouseEventSendsNothingMore)
{
    const struct {
        const char* name;
        int32_t deleteOn;
        std::vector<std::string> expect;
    } rows[] = {
        {"taken by the press", kPaneEvent_MouseDown, {"down"}},
        {"taken by the release", kPaneEvent_MouseUp, {"down", "up"}},
        {"taken by a move", kPaneEvent_MouseMove, {"down", "up", "click", "move"}},
    };
    const TPaneCoreProcs* recording = CPane_SetCoreProcs(&kDeletingCore);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPane* pane = NewPane(100, 100);
        ASSERT_NE(pane, nullptr);
        const THostWindow window = pane->fWindow;
        gCalls.clear();
        gDeleteOnKind = row.deleteOn;
        const uint32_t messages[] = {plat::msg::LButtonDown, 0x0202, 0x0200};
        for (uint32_t message : messages)
            if (CPane_FromWindow(window) == pane)
                CPane_WindowProc(window, message, message == plat::msg::LButtonDown ? uintptr_t{kMK_LButton} : 0, At(20, 20));
        std::vector<std::string> got;
        for (const CoreCall& c : gCalls)
            got.push_back(c.what);
        EXPECT_EQ(got, row.expect);
        if (CPane_FromWindow(window) == pane)
            CPane_Delete(pane);
    }
    // A form control's click whose press takes the pane away sends no release.
    CPane* pane = NewPane(50, 50);
    CPane* control = NewPane(10, 10);
    ASSERT_TRUE(pane && control);
    HostWnd_SetUserData(control->fWindow, 7);
    gCalls.clear();
    gDeleteOnKind = kDeleteOnInputDown;
    CPane_WindowProc(pane->fWindow, 0x0111, 42, static_cast<intptr_t>(control->fWindow));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].what, "input down");
    CPane_Delete(control);
    gDeleteOnKind = 0;
    CPane_SetCoreProcs(recording);
}

struct CommandRow {
    const char* name;
    uint32_t code;
    uintptr_t input;  // the control's user word
    intptr_t result;
    std::vector<std::string> expect;
};

TEST_F(DrawingPaneTest, FormControlCommandsReachTheirInputs)
{
    const CommandRow rows[] = {
        {"selection change picks", 1, 7, 0, {"pick"}},
        {"edit focus picks", 0x100, 7, 0, {"pick"}},
        {"click sends down and up", 0, 7, 1, {"input down", "input up"}},
        {"click without an input is still handled", 0, 0, 1, {}},
        {"other notifications do nothing", 5, 7, 0, {}},
    };
    CPane* pane = NewPane(50, 50);
    CPane* control = NewPane(10, 10);
    ASSERT_TRUE(pane && control);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gCalls.clear();
        HostWnd_SetUserData(control->fWindow, row.input);
        EXPECT_EQ(Send(pane, 0x0111, static_cast<uintptr_t>(row.code) << 16 | 42, static_cast<intptr_t>(control->fWindow)),
                  row.result);
        ASSERT_EQ(gCalls.size(), row.expect.size());
        for (size_t i = 0; i < gCalls.size(); ++i) {
            EXPECT_EQ(gCalls[i].what, row.expect[i]);
            EXPECT_EQ(gCalls[i].a, 7);
        }
    }
    CPane_Delete(control);
    CPane_Delete(pane);
}

TEST_F(DrawingPaneTest, FlushRepaintsTheInvalidRegionElseTheDirtyRectangle)
{
    CPane* pane = NewPane(50, 50);
    ASSERT_NE(pane, nullptr);
    gfx::Surface* screen = gfx::WindowSurface(pane->fWindow);
    const plat::Rect at = gfx::WindowSurfaceRect(pane->fWindow);
    // An empty flush paints and copies nothing.
    Send(pane, 0x0400, 0, 0);
    EXPECT_TRUE(gCalls.empty());
    const TRect a{0, 0, 5, 5}, b{20, 20, 5, 5};
    CPane_Invalidate(pane, &a);
    CPane_Invalidate(pane, &b);
    Send(pane, 0x0400, 0, 0);
    ASSERT_EQ(gCalls.size(), 2u);  // each rectangle of the region, not their union
    EXPECT_EQ(screen->pixel(at.left + 22, at.top + 22), 0x00FF00u);
    EXPECT_NE(screen->pixel(at.left + 10, at.top + 10), 0x00FF00u);
    EXPECT_TRUE(TRect_IsEmpty(&pane->fDirty));
    EXPECT_TRUE(!pane->fInvalid || TRegion_IsEmpty(pane->fInvalid));
    // Without a region, the dirty rectangle alone.
    gCalls.clear();
    pane->fDirty = TRect{8, 8, 4, 4};
    Send(pane, 0x0400, 0, 0);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].a, 8);
    CPane_Delete(pane);
}

// A paint that asks for another (a control focused as it is shown draws
// itself again) has it painted by the same flush, not dropped with the region.
TEST_F(DrawingPaneTest, WhatAPaintInvalidatesIsPaintedByTheSameFlush)
{
    static CPane* painted = nullptr;
    static const TPaneCoreProcs reentering = {
        .fPaint = [](CPane* pane, gfx::DrawContext* dc, const TRect* r) {
            gCalls.push_back({"paint", r->fX, r->fY});
            gfx::FillRect(*dc, {r->fX, r->fY, r->fX + r->fWidth, r->fY + r->fHeight}, 0x00FF00);
            if (pane == painted && r->fX == 0) {
                const TRect again{30, 30, 5, 5};
                CPane_Invalidate(pane, &again);
            }
        },
    };
    CPane* pane = NewPane(50, 50);
    ASSERT_NE(pane, nullptr);
    painted = pane;
    const TPaneCoreProcs* before = CPane_SetCoreProcs(&reentering);
    const TRect a{0, 0, 5, 5}, b{20, 20, 5, 5};
    CPane_Invalidate(pane, &a);
    CPane_Invalidate(pane, &b);
    Send(pane, 0x0400, 0, 0);
    CPane_SetCoreProcs(before);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[2].a, 30);
    gfx::Surface* screen = gfx::WindowSurface(pane->fWindow);
    const plat::Rect at = gfx::WindowSurfaceRect(pane->fWindow);
    EXPECT_EQ(screen->pixel(at.left + 32, at.top + 32), 0x00FF00u) << "the second paint did not reach the screen";
    EXPECT_TRUE(!pane->fInvalid || TRegion_IsEmpty(pane->fInvalid));
    painted = nullptr;
    CPane_Delete(pane);
}

TEST_F(DrawingPaneTest, FrameSetsLayOutTheirChildrenAndBarsStopAtOnePixel)
{
    // Two relative columns and one row, with a 4-pixel border.
    const TwoFrames two = LaidOutTwoFrames(4);
    CPane *parent = two.fParent, *left = two.fLeft, *right = two.fRight;
    ASSERT_TRUE(parent && left && right);
    const plat::Rect l = plat::WindowGetRect(left->fWindow), r = plat::WindowGetRect(right->fWindow);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(r.left, l.width() + 4);
    EXPECT_EQ(l.width() + r.width(), 96);
    ASSERT_NE(left->fRightBar, nullptr);
    EXPECT_EQ(right->fRightBar, nullptr);  // the last column has no bar
    const THostWindow bar = left->fRightBar->fWindow;
    EXPECT_EQ(plat::WindowGetRect(bar).left, l.width());
    // Dragging the bar so far left that the left frame would vanish is ignored;
    // a drag to one pixel is taken.
    const int32_t leftWidth = l.width();
    CFrameBar_WindowProc(bar, plat::msg::LButtonDown, kMK_LButton, At(0, 0));
    CFrameBar_WindowProc(bar, 0x0200, kMK_LButton, At(-leftWidth, 0));
    EXPECT_EQ(plat::WindowGetRect(left->fWindow).width(), leftWidth);
    CFrameBar_WindowProc(bar, 0x0200, kMK_LButton, At(-(leftWidth - 1), 0));
    EXPECT_EQ(plat::WindowGetRect(left->fWindow).width(), 1);
    EXPECT_EQ(plat::WindowGetRect(right->fWindow).width(), 96 - 1);
    CFrameBar_WindowProc(bar, 0x0202, 0, At(0, 0));
    EXPECT_EQ(parent->fSchema->fResizing, 0);
    // A child that goes leaves the list (no layout walks a freed pane).
    CPane_Delete(right);
    EXPECT_EQ(parent->fFrameCount, 1);
    EXPECT_EQ(parent->fFrames[0], left);
    CPane_LayoutFrames(parent, 100, 50, 1);
    CPane_CancelFrameSetSchema(parent);
    EXPECT_EQ(left->fRightBar, nullptr);
    EXPECT_EQ(parent->fFrameCount, 0);
    CPane_Delete(left);
    CPane_Delete(parent);
}

// A frameset pane that goes without its frame set being ended first takes the
// bars it owns with it: a drag on one of them would reach the freed pane.
TEST_F(DrawingPaneTest, AFramesetPaneThatGoesTakesItsBarsAlong)
{
    const TwoFrames two = LaidOutTwoFrames(4);
    ASSERT_TRUE(two.fParent && two.fLeft && two.fRight);
    ASSERT_NE(two.fLeft->fRightBar, nullptr);
    const THostWindow bar = two.fLeft->fRightBar->fWindow;
    CPane_Delete(two.fParent);
    EXPECT_EQ(two.fLeft->fRightBar, nullptr);
    EXPECT_FALSE(plat::WindowExists(bar));
    const int32_t width = plat::WindowGetRect(two.fLeft->fWindow).width();
    CFrameBar_WindowProc(bar, plat::msg::LButtonDown, kMK_LButton, At(0, 0));
    CFrameBar_WindowProc(bar, 0x0200, kMK_LButton, At(-5, 0));
    CFrameBar_WindowProc(bar, 0x0202, 0, At(-5, 0));
    EXPECT_EQ(plat::WindowGetRect(two.fLeft->fWindow).width(), width);
    CPane_Delete(two.fRight);
    CPane_Delete(two.fLeft);
}

// A page may give its frameset a border as wide as a number holds: the
// columns then get nothing, and the frame and bar after that border are
// placed past the view's edge, not wrapped round to its far side.
TEST_F(DrawingPaneTest, AFramesetBorderOfTheLargestWidthPlacesNothingBeforeItsStart)
{
    const TwoFrames two = LaidOutTwoFrames(INT32_MAX);
    CPane *parent = two.fParent, *left = two.fLeft, *right = two.fRight;
    ASSERT_TRUE(parent && left && right);
    const plat::Rect l = plat::WindowGetRect(left->fWindow), r = plat::WindowGetRect(right->fWindow);
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.width(), 1) << "a column of nothing keeps a frame of one pixel";
    EXPECT_GE(r.left, 100) << "the right frame comes after the border";
    EXPECT_GE(r.width(), 0);
    ASSERT_NE(left->fRightBar, nullptr);
    const plat::Rect bar = plat::WindowGetRect(left->fRightBar->fWindow);
    EXPECT_EQ(bar.left, 0);
    EXPECT_GE(bar.height(), 50) << "the bar runs down the whole row";
    CPane_CancelFrameSetSchema(parent);
    CPane_Delete(right);
    CPane_Delete(left);
    CPane_Delete(parent);
}

// A schema whose cells would not fit a table of pane pointers in the host's
// 32-bit sizes is refused, not copied into a table of the wrapped size.
TEST_F(DrawingPaneTest, AFramesetOfMoreCellsThanThirtyTwoBitsAddressIsRefused)
{
    const struct {
        const char* name;
        int32_t cols, rows;
    } rows[] = {
        {"the table's bytes pass 32 bits", 32768, 16385},
        {"the cell count passes 32 bits", 65537, 32769},
    };
    CPane* pane = NewPane(100, 50);
    ASSERT_NE(pane, nullptr);
    for (const auto& row : rows) {
        const int32_t size = TFrameSetSchema_SizeFor(row.rows, row.cols);
        ASSERT_GT(size, 0) << row.name;
        std::vector<uint8_t> block(static_cast<size_t>(size), 0);
        auto* schema = reinterpret_cast<TFrameSetSchema*>(block.data());
        schema->fCols = row.cols;
        schema->fRows = row.rows;
        EXPECT_EQ(CPane_ApplyFrameSetSchema(pane, schema, nullptr), 0) << row.name;
        EXPECT_EQ(pane->fSchema, nullptr) << row.name;
        EXPECT_EQ(pane->fFrameCount, 0) << row.name;
    }
    CPane_Delete(pane);
}

// A drawn pane compared with the committed image, pixel for pixel.
TEST_F(DrawingPaneTest, DrawnPaneMatchesTheReferenceImage)
{
    CPane_SetCoreProcs(nullptr);
    plat::text::SetPictogramFontFile(std::string(NX_SOURCE_DIR) + "/skins/common/pictogram.bdf");
    CPane* pane = NewPane(120, 40);
    ASSERT_NE(pane, nullptr);
    gfx::DrawContext* dc = Win32GUI_GetDC(pane);

    const TRect box{84, 4, 32, 32};
    Win32GUI_FillRect(pane, dc, &box, 0x3366CC);

    CSK3Font* font = GothicFont(-16);
    ASSERT_NE(font, nullptr);
    // "日本語" and the pictogram F89F in pictogram colour mode (text black).
    const char text[] = "\x93\xfa\x96\x7b\x8c\xea\xf8\x9f";
    Win32GUI_DrawText(pane, dc, font, text, 8, 1, 4, 4, 70, 18, 0x01000000, 0);
    Win32GUI_DisposeFont(font);

    // A half-transparent black square over the blue box: its left half over white.
    FilledMap<uint32_t> half(TOVA_WWWPIXMAP_ARGB32, 16, 16, 0x80000000u);
    const TRect spot{76, 24, 16, 16};
    Display_DrawPixelMapProc()(pane, dc, &half.map, &spot, 0, 0);
    Win32GUI_ReleaseDC(pane, dc);
    // The window's other pixels may hold what earlier panes left there: show
    // the whole canvas.
    Send(pane, 0x000F, 0, 0);

    gfx::Surface* screen = gfx::WindowSurface(pane->fWindow);
    const plat::Rect at = gfx::WindowSurfaceRect(pane->fWindow);
    EXPECT_EQ(screen->pixel(at.left + 78, at.top + 38), 0x808080u);  // blended over white
    const std::string reference = std::string(NX_SOURCE_DIR) +
                                  "/kernel/application/win32/sk3atx/tests/display/sk3atx_DrawingPane_reference.png";
    EXPECT_EQ(gfxtest::DifferingFromReference(*screen, at, reference, "sk3atx_DrawingPane_drawn"), 0) << reference;
    CPane_Delete(pane);
}

}  // namespace
