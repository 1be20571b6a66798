// The floating screen's status header, drawn right above the page and
// again whenever a mark changes, and the block that takes the screen's
// input while the view shows a box.
#include "app/views/tests/view_fixture.h"

#include "platform/gfx/gfx.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;
namespace gfx = plat::gfx;

class ScreenHeaderTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
        Start({}, "FLOAT");
        ASSERT_TRUE(View().IsBrowserRunning());
        shown.clear();
    }
    [[nodiscard]] sk3::CBrowserTabContainer& Screen() const { return View().GetTabContainer(); }
    [[nodiscard]] sk3::CStatusIndicator& Indicator() const
    {
        return dynamic_cast<sk3::CSK3CNTView&>(View()).GetStatusIndicator();
    }
    [[nodiscard]] sk3::CRect Area() const { return View().GetTerminalList().GetCurrentSkin()->GetSkinBrowserArea(); }
    [[nodiscard]] int Top() const { return Screen().GetTabCtrl().GetRowHeight(); }
    // The pixels of the screen's window in its own coordinates.
    [[nodiscard]] uint32_t At(int x, int y) const
    {
        const gfx::Surface* s = gfx::WindowSurface(Screen().GetSafeHandle());
        const plat::Rect r = gfx::WindowSurfaceRect(Screen().GetSafeHandle());
        return s->pixel(r.left + x, r.top + y);
    }
    // How many pixels of the header's place differ from the indicator's picture.
    [[nodiscard]] int HeaderDifferences() const
    {
        const gfx::Surface* picture = Indicator().GetPicture();
        int differing = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                differing += At(Area().left + x, Area().top + Top() - picture->height() + y) != picture->pixel(x, y);
        return differing;
    }
};

TEST_F(ScreenHeaderTest, TheHeaderStandsAboveThePageAndFollowsItsMarks)
{
    ASSERT_NE(Indicator().GetPicture(), nullptr);
    EXPECT_EQ(Indicator().GetWidth(), Area().width());
    EXPECT_EQ(HeaderDifferences(), 0);
    // The page's own pixels, as the kernel drew them, are left alone by a redraw.
    {
        auto dc = gfx::WindowDrawContext(View().GetControl().GetSafeHandle());
        ASSERT_TRUE(dc.has_value());
        gfx::FillRect(*dc, {0, 0, Area().width(), Area().height()}, 0x00123456);
    }
    const uint32_t page = At(Area().left + 5, Area().top + Top() + 5);
    const TCallbackProcs& k = FakeKernel().procs;
    k.NotifySSLState(FakeKernel().user, 0);  // a secure page: the SSL mark comes on
    EXPECT_EQ(HeaderDifferences(), 0) << "the header shows the mark at once";
    EXPECT_EQ(At(Area().left + 5, Area().top + Top() + 5), page);
    k.NXHTMLExt_NotifyVibrateMode(FakeKernel().user, 1);
    EXPECT_EQ(Indicator().GetVibrateMark(), 1);
    EXPECT_EQ(HeaderDifferences(), 0);
}

// The floating screen's header spans its window inside the 8-pixel border,
// also when the window grows (a vertical scroll bar's 12 pixels).
TEST_F(ScreenHeaderTest, TheHeaderFollowsTheFloatingWindowsWidth)
{
    plat::ui::Window& screen = View().GetBrowserWnd();
    const plat::Rect r = screen.GetRect();
    screen.Move({r.left, r.top, r.right + 12, r.bottom});
    EXPECT_EQ(Indicator().GetWidth(), screen.GetClientRect().width() - 16);
    EXPECT_EQ(Indicator().GetWidth(), Area().width() + 12);
}

TEST_F(ScreenHeaderTest, AScreenSizedFromTheDisplayHasABorderOfTheScreensColour)
{
    View().GetTerminalList().GetCurrentSkin()->SetSkinBrowserBaseColor(0x00204060);
    Screen().SetSizedScreen(true);
    Screen().RedrawScreen();
    const sk3::CSize size = View().GetTerminalList().GetCurrentSkin()->GetSkinBrowserWindowSize();
    const gfx::ColorRef want = 0x00204060;
    // The four strips, each 8 pixels wide, at the window's edges below the tab row.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {0, Top() + 100}, {7, Top() + 100}, {size.cx - 1, Top() + 100}, {size.cx - 8, Top() + 100},
             {100, Top()}, {100, Top() + 7}, {100, Top() + size.cy - 1}, {100, Top() + size.cy - 8}})
        EXPECT_EQ(gfx::ColorRefFromRgb(At(x, y) & 0xFFFFFF), want) << x << ", " << y;
    EXPECT_NE(gfx::ColorRefFromRgb(At(8, Top() + size.cy - 9) & 0xFFFFFF), want) << "inside the border it is not";
}

TEST_F(ScreenHeaderTest, TheBlockTakesTheScreensInputWhileABoxIsUp)
{
    KernelWindow kernel(View().GetControl().GetSafeHandle());
    plat::ui::FocusSet(kernel.Handle());
    const plat::WindowHandle control = View().GetControl().GetSafeHandle();
    const plat::WindowHandle row = Screen().GetTabCtrl().GetSafeHandle();
    Screen().EnableBrowserInput(false);
    const plat::WindowHandle block = Screen().GetInputBlock();
    ASSERT_NE(block, plat::kNoWindow);
    EXPECT_EQ(plat::WindowGetRect(block), plat::WindowGetRect(control)) << "over the whole control";
    EXPECT_EQ(plat::WindowChildrenTopFirst(Screen().GetSafeHandle()).front(), block) << "above it";
    const auto page = gfx::WindowDrawContext(control);
    ASSERT_TRUE(page);
    EXPECT_GT(page->clipBox().width(), 0) << "the page beneath goes on drawing, the box over it";
    EXPECT_EQ(plat::ui::FocusGet(), block) << "the kernel's keys come to the block";
    EXPECT_FALSE(plat::ui::WindowIsEnabled(row));
    for (const plat::MessageId m : {plat::msg::KeyDown, plat::msg::Char, plat::msg::KeyUp, plat::msg::LButtonDown})
        (void)plat::MessageSend(block, m, '5', 0);
    EXPECT_TRUE(KernelWindow::Keys().empty());
    EXPECT_TRUE(SentKeys().empty());
    Screen().EnableBrowserInput(false);
    EXPECT_EQ(Screen().GetInputBlock(), block) << "blocked twice, one block";
    Screen().EnableBrowserInput(true);
    EXPECT_EQ(Screen().GetInputBlock(), block) << "the outer hold still stands";
    EXPECT_FALSE(plat::ui::WindowIsEnabled(row));
    Screen().EnableBrowserInput(true);
    EXPECT_EQ(Screen().GetInputBlock(), plat::kNoWindow);
    EXPECT_EQ(plat::ui::FocusGet(), kernel.Handle()) << "the keys go back to the kernel";
    EXPECT_FALSE(plat::WindowExists(block));
    EXPECT_TRUE(plat::ui::WindowIsEnabled(row));
    Screen().EnableBrowserInput(true);
    EXPECT_TRUE(plat::ui::WindowIsEnabled(row));
    // An enable without a hold banks nothing: the next box blocks again.
    Screen().EnableBrowserInput(false);
    EXPECT_NE(Screen().GetInputBlock(), plat::kNoWindow);
    Screen().EnableBrowserInput(true);
}

}  // namespace
