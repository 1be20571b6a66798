// The tab control: its rows, the selection a click makes and what it tells the parent, and its picture.
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;
namespace msg = ui::msg;

// Drives a tab control through messages and simulated clicks, then reads back its rectangles,
// selection, items and pixels. Each test starts from makeTabs, which fills a control with the id
// 7; the parent's log from the support header shows which notifications that id sent. The tests
// share no control, but within a test the steps build on each other, as indices shift with each
// insertion and deletion.
class TabTest : public UiTest {
protected:
    // Index 1000 lies past the end, so each tab is appended and the indices follow the order of
    // the texts. The params count up from 10. The item is a local whose address is good only
    // during the send.
    plat::WindowHandle makeTabs(int32_t width, std::initializer_list<const char*> texts, int32_t minWidth = 60)
    {
        const auto tabs = make(ui::kTabControlClass, ui::tcs::FocusNever, {0, 0, width, 40}, "", 7);
        send(tabs, msg::TcmSetMinTabWidth, 0, minWidth);
        uintptr_t param = 10;
        for (const char* text : texts) {
            ui::TabItem item{text, param++};
            send(tabs, msg::TcmInsertItem, 1000, reinterpret_cast<plat::LParam>(&item));
        }
        return tabs;
    }
    static plat::Rect rectOf(plat::WindowHandle tabs, int index)
    {
        plat::Rect r;
        // EXPECT rather than ASSERT, since an ASSERT can only return from a void function; after a
        // failure the caller gets the rectangle as it stands.
        EXPECT_EQ(send(tabs, msg::TcmGetItemRect, index, reinterpret_cast<plat::LParam>(&r)), 1);
        return r;
    }
    static std::string textOf(plat::WindowHandle tabs, int index)
    {
        ui::TabItem item;
        // A refused index gives "(none)", which a failed comparison shows more plainly than an
        // empty text.
        return send(tabs, msg::TcmGetItem, index, reinterpret_cast<plat::LParam>(&item)) ? item.text : "(none)";
    }
};

TEST_F(TabTest, TabsStandInRowsAtLeastTheMinimumWideAndWrapAtTheWindowsWidth)
{
    // Three tabs of 60 take 180 of the 200 dots. The 20 left are less than the minimum width, so
    // the fourth tab wraps whatever its text measures.
    const auto tabs = makeTabs(200, {"a", "b", "c", "a much longer caption than the rest"});
    const plat::Rect a = rectOf(tabs, 0), b = rectOf(tabs, 1), c = rectOf(tabs, 2), d = rectOf(tabs, 3);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.width(), 60) << "a short text gets the minimum width";
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(c.left, b.right);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(c.top, 0);
    EXPECT_GT(d.width(), 60) << "a long text widens its tab";
    EXPECT_EQ(d.left, 0) << "the tab that does not fit starts the next row";
    EXPECT_EQ(d.top, a.bottom);
    EXPECT_EQ(d.height(), a.height());
    // Index 4 is one past the last tab and is answered with 0.
    EXPECT_EQ(send(tabs, msg::TcmGetItemRect, 4, reinterpret_cast<plat::LParam>(&d)), 0);
}

TEST_F(TabTest, AClickSelectsTheTabUnderItAndTellsTheParentOnce)
{
    const auto tabs = makeTabs(300, {"one", "two", "three"});
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), -1);
    // The answer is the selection before the call, still -1 here, and not the new index.
    EXPECT_EQ(send(tabs, msg::TcmSetCurSel, 0), -1);
    EXPECT_TRUE(Log().notes.empty()) << "a selection by message is not a user's choice";
    const plat::Rect two = rectOf(tabs, 1);
    click(tabs, two.left + 5, two.top + 5);
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), 1);
    ASSERT_EQ(Log().notes.size(), 1u);
    EXPECT_EQ(Log().notes[0], (Note{7, ui::tcn::SelChange}));
    click(tabs, two.left + 5, two.top + 5);
    EXPECT_EQ(Log().notes.size(), 1u) << "the selected tab again changes nothing";
    // The last dot of the 300 by 40 control, right of the three tabs and below their row.
    click(tabs, 299, 39);
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), 1) << "a click beside the tabs selects none";
    EXPECT_EQ(send(tabs, msg::TcmHitTest, 0, plat::MakeLParam(two.left + 1, two.top + 1)), 1);
    EXPECT_EQ(send(tabs, msg::TcmHitTest, 0, plat::MakeLParam(two.left, two.top + 1)), 1)
        << "a tab's right edge is its neighbour's left";
    EXPECT_EQ(send(tabs, msg::TcmHitTest, 0, plat::MakeLParam(two.left, two.bottom)), -1) << "below the row";
    EXPECT_EQ(send(tabs, msg::TcmHitTest, 0, plat::MakeLParam(299, 39)), -1);
    EXPECT_NE(ui::FocusGet(), tabs) << "a tab control that never takes the focus leaves it";
}

TEST_F(TabTest, TheSelectionStaysWithItsTabWhenOthersComeAndGo)
{
    const auto tabs = makeTabs(300, {"one", "two", "three"});
    send(tabs, msg::TcmSetCurSel, 1);
    ui::TabItem first{"zero", 9};
    // The answer is the new tab's index. "two" moves from 1 to 2, and the selection has to move
    // with it.
    EXPECT_EQ(send(tabs, msg::TcmInsertItem, 0, reinterpret_cast<plat::LParam>(&first)), 0);
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), 2);
    EXPECT_EQ(send(tabs, msg::TcmDeleteItem, 0), 1);
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), 1);
    EXPECT_EQ(textOf(tabs, 1), "two");
    // The tabs are "one", "two", "three" again, so this removes "three", behind the selected
    // "two".
    EXPECT_EQ(send(tabs, msg::TcmDeleteItem, 2), 1);
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), 1) << "a tab behind the selection goes without moving it";
    EXPECT_EQ(send(tabs, msg::TcmDeleteItem, 1), 1);
    EXPECT_EQ(send(tabs, msg::TcmGetCurSel), -1) << "the selected tab gone, none is selected";
    // Only "one" is left: an index past the end is refused with 0 and the count stays 1.
    EXPECT_EQ(send(tabs, msg::TcmDeleteItem, 5), 0);
    EXPECT_EQ(send(tabs, msg::TcmGetItemCount), 1);
    ui::TabItem renamed{"renamed", 3};
    EXPECT_EQ(send(tabs, msg::TcmSetItem, 0, reinterpret_cast<plat::LParam>(&renamed)), 1);
    ui::TabItem got;
    ASSERT_EQ(send(tabs, msg::TcmGetItem, 0, reinterpret_cast<plat::LParam>(&got)), 1);
    EXPECT_EQ(got.text, "renamed");
    EXPECT_EQ(got.param, 3u);
    EXPECT_EQ(send(tabs, msg::TcmDeleteAllItems), 1);
    EXPECT_EQ(send(tabs, msg::TcmGetItemCount), 0);
}

TEST_F(TabTest, TheSelectedTabIsDrawnInFrontInTheWindowColour)
{
    const auto tabs = makeTabs(300, {"one", "two"});
    send(tabs, msg::TcmSetCurSel, 1);
    plat::MessageSend(tabs, plat::msg::Paint, 0, 0);
    ASSERT_NE(plat::gfx::WindowSurface(tabs), nullptr);
    const plat::Rect one = rectOf(tabs, 0), two = rectOf(tabs, 1);
    const auto pixel = [tabs](int32_t x, int32_t y) { return ShownPixel(tabs, x, y); };
    const auto colour = [](ui::SysColor c) { return plat::gfx::RgbFromColorRef(ui::SystemColor(c)); };
    // The sample points lie 3 dots right of a tab's left edge, clear of its side line and near the
    // bottom, away from the caption.
    EXPECT_EQ(pixel(two.left + 3, two.bottom - 2), colour(ui::SysColor::Window));
    EXPECT_EQ(pixel(one.left + 3, one.bottom - 3), colour(ui::SysColor::ButtonFace));
    // The top row of an unselected tab's rectangle still has the face colour, while the selected
    // tab has its highlight line in that same row.
    EXPECT_EQ(pixel(one.left + 3, one.top), colour(ui::SysColor::ButtonFace))
        << "the others stand lower than the selected one";
    EXPECT_EQ(pixel(two.left + 3, two.top), colour(ui::SysColor::ButtonHighlight));
}

}  // namespace
