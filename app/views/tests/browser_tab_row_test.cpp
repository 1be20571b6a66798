// The tab row above the floating screen: a tab per kernel window with its caption,
// the clicks and menu commands that go back to the kernel, and the window-limit question.
#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/views/browser_tabs.h"
#include "app/views/tests/view_fixture.h"
#include "platform/loop/loop.h"
#include "platform/sys/time.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;
namespace ui = plat::ui;

// Checks how tab captions are shortened and how the tab row works between the user and the kernel.
// The FitTabCaption tests call the function alone, without a view. The TabRowTest ones start a
// handset, report windows through the kernel's notification procedures, then click or send
// commands and read the result from the row's messages, the window rectangles and the fake
// kernel's record of calls. StartRunning has to come before OpenThree, which needs a running view
// to notify.
TEST(FitTabCaption, WholeCharactersGoFromTheEndUntilTheTextAndTheDotsFit)
{
    // Without a font every byte is 8 pixels wide: 102 pixels hold 12 bytes.
    struct Case {
        const char* text;
        const char* caption;
    };
    // The dots take 3 of the 12 bytes and leave 9 for the text, so 13 letters become 9 and the
    // dots. Seven kana are 14 bytes: four of them (8 bytes) fit, a fifth would need 10, and the
    // caption ends up 11 bytes long. With a leading letter, four kana make exactly 9.
    const Case cases[] = {
        {"", ""},
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklm", "abcdefghi..."},
        // Shift_JIS: each kana is two bytes and goes whole.
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9"},
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6..."},
        {"a\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9", "a\x82\xa0\x82\xa2\x82\xa4\x82\xa6..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sk3::FitTabCaption(c.text, 102, nullptr), c.caption) << c.text;
    // Ten pixels hold one byte, less than the 24 pixels of the dots, yet the dots are returned
    // whole.
    EXPECT_EQ(sk3::FitTabCaption("abcdef", 10, nullptr), "...") << "nothing of the text fits beside the dots";
}

// A page may name a URL of megabytes: its caption is cut as a short one is, at once.
TEST(FitTabCaption, AURLOfMegabytesIsCutAsAShortOne)
{
    // Dropping one character and measuring again each time would mean millions of passes over
    // megabytes of text. The two-byte character at the end makes the cut start on a character that
    // isn't ASCII.
    const std::string url = "http://a.jp/" + std::string(4'000'000, 'x') + "\x82\xa0";
    EXPECT_EQ(sk3::FitTabCaption(url, 102, nullptr), "http://a....");
}

class TabRowTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Only registers the floating handset. Each test starts one itself, so that the docked
        // case can choose "FAKE" instead.
        AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
    }
    [[nodiscard]] sk3::CBrowserTabContainer& Tabs() const { return View().GetTabContainer(); }
    [[nodiscard]] plat::WindowHandle Row() const { return Tabs().GetTabCtrl().GetSafeHandle(); }
    // Window 2 has no address and window 3 has one too long for a tab, which gives both caption
    // cases. Window ids count from 1 and tab indexes from 0, so the active window 2 is the tab at
    // index 1.
    void OpenThree()
    {
        Procs().NXHTMLExt_NotifyAddNewWindow(User(), 1, "First", "http://one.example/");
        Procs().NXHTMLExt_NotifyAddNewWindow(User(), 2, "Second", "");
        Procs().NXHTMLExt_NotifyAddNewWindow(User(), 3, "Third", "http://three.example/a/long/path/to/a/page.html");
        Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 2);
    }
    [[nodiscard]] plat::Rect TabRect(int index) const
    {
        plat::Rect r;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetItemRect, index, reinterpret_cast<plat::LParam>(&r)), 1);
        return r;
    }
};

TEST_F(TabRowTest, EachKernelWindowIsATabAboveTheScreenWithTheActiveOneSelected)
{
    StartRunning("FLOAT");
    // Both measures are taken before there are tabs, so the later differences are the height of
    // the row alone.
    const int32_t screenTop = plat::WindowGetRect(View().GetControl().GetSafeHandle()).top;
    const int32_t windowHeight = Tabs().GetRect().height();
    OpenThree();
    ASSERT_NE(Row(), plat::kNoWindow);
    EXPECT_TRUE(plat::WindowIsVisible(Row()));
    ASSERT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetItemCount, 0, 0), 3);
    EXPECT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetCurSel, 0, 0), 1);
    ui::TabItem item;
    ASSERT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetItem, 1, reinterpret_cast<plat::LParam>(&item)), 1);
    EXPECT_EQ(item.text, "Second") << "a window without an address shows its title";
    // The tab carries the kernel's window id, which a click must send back in place of the index.
    EXPECT_EQ(item.param, 2u);
    ASSERT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetItem, 2, reinterpret_cast<plat::LParam>(&item)), 1);
    // The caption comes from the address: the title "Third" would fit without dots.
    EXPECT_EQ(item.text.substr(item.text.size() - 3), "...") << item.text;
    EXPECT_EQ(TabRect(0).width(), sk3::CBrowserTabCtrl::kTabWidth);

    // The row is as high as its tabs and pushes the screen down by as much.
    const int32_t rowHeight = Tabs().GetTabCtrl().GetRowHeight();
    EXPECT_GT(rowHeight, 0);
    EXPECT_EQ(plat::WindowGetRect(Row()).height(), rowHeight);
    EXPECT_EQ(plat::WindowGetRect(Row()).width(), Tabs().GetClientRect().width());
    EXPECT_EQ(plat::WindowGetRect(View().GetControl().GetSafeHandle()).top, screenTop + rowHeight);
    EXPECT_EQ(Tabs().GetRect().height(), windowHeight + rowHeight);

    Procs().NXHTMLExt_NotifyDeleteWindow(User(), 2);
    EXPECT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetItemCount, 0, 0), 2);
    // Deleting the active window selects no neighbour; the row has no selection until another
    // window is activated.
    EXPECT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetCurSel, 0, 0), -1);
}

TEST_F(TabRowTest, AClickOnATabAsksTheKernelForThatWindow)
{
    StartRunning("FLOAT");
    OpenThree();
    // Opening the windows may already have caused calls, so the test counts from here.
    const int before = FakeKernel().Count("ActivateBrowserWindow");
    const plat::Rect third = TabRect(2);
    plat::MessageSend(Row(), plat::msg::LButtonDown, 1, plat::MakeLParam(third.left + 4, third.top + 4));
    plat::MessageSend(Row(), plat::msg::LButtonUp, 0, plat::MakeLParam(third.left + 4, third.top + 4));
    ASSERT_EQ(FakeKernel().Count("ActivateBrowserWindow"), before + 1);
    // The tab at index 2 stands for window 3.
    EXPECT_EQ(FakeKernel().Last("ActivateBrowserWindow")->args[0].Int(), 3);
    EXPECT_EQ(Tabs().GetTabCtrl().GetSelectedTab(), 2);
    // The selected tab again asks nothing.
    plat::MessageSend(Row(), plat::msg::LButtonDown, 1, plat::MakeLParam(third.left + 4, third.top + 4));
    EXPECT_EQ(FakeKernel().Count("ActivateBrowserWindow"), before + 1);
    const plat::Rect first = TabRect(0);
    plat::MessageSend(Row(), plat::msg::LButtonDown, 1, plat::MakeLParam(first.left + 4, first.top + 4));
    ASSERT_EQ(FakeKernel().Count("ActivateBrowserWindow"), before + 2);
    EXPECT_EQ(FakeKernel().Last("ActivateBrowserWindow")->args[0].Int(), 1) << "the first tab too";
    EXPECT_FALSE(Tabs().GetTabCtrl().Create(Tabs().GetSafeHandle())) << "the row is made once";
}

// The kernel tells of the activation and of the page's security from inside
// the activating call; the marks redrawn then must not call back into the
// kernel, whose call lock that call holds (such a call waits seconds for it
// and fails): the scroll bar asks once the call is over.
TEST_F(TabRowTest, ATabChosenAsksTheKernelNothingFromInsideItsActivation)
{
    StartRunning("FLOAT");
    OpenThree();
    // Static so that the GetVScrollInfo handler can use them without a capture. They are reset
    // because statics keep their values if the test is run again in the same process.
    static bool inside;
    static int askedInside;
    inside = false;
    askedInside = 0;
    // Plays the kernel's part: both notifications arrive while the activating call is still
    // running, and the flag marks that time.
    FakeKernel().handlers["ActivateBrowserWindow"] = [this](FakeKernelCall& call) {
        inside = true;
        Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), call.args[0].Int());
        Procs().NotifySSLState(User(), 0);
        inside = false;
        return 0;
    };
    FakeKernel().handlers["GetVScrollInfo"] = [](FakeKernelCall& call) {
        askedInside += inside ? 1 : 0;
        *call.args[0].As<int32_t>() = 0;
        *call.args[1].As<int32_t>() = 0;
        return 0;
    };
    const int before = FakeKernel().Count("GetVScrollInfo");
    // A call that waits for the lock reads the clock until 3000 ms have
    // passed: with a clock that moves on by a millisecond a read, the count
    // of reads tells whether any call waited.
    static uint32_t reads;
    reads = 0;
    // The clock reads 1001, 1002 and so on, so a wait of 3000 ms would take about 3000 reads and
    // break the limit below.
    plat::SetTickSource([] { return 1000 + ++reads; });
    const plat::Rect third = TabRect(2);
    plat::MessageSend(Row(), plat::msg::LButtonDown, 1, plat::MakeLParam(third.left + 4, third.top + 4));
    // The normal clock must be back before the loop runs, or its waiting would go by the counted
    // reads.
    plat::SetTickSource(nullptr);
    EXPECT_LT(reads, 3000u) << "a call back into the kernel waited for the lock";
    EXPECT_EQ(askedInside, 0);
    EXPECT_EQ(Tabs().GetTabCtrl().GetSelectedTab(), 2);
    // The refresh is put off to the message loop, so it shows only once the loop has run.
    plat::LoopRunUntilIdle(5000);
    EXPECT_GT(FakeKernel().Count("GetVScrollInfo"), before) << "the scroll bar is refreshed after the call";
}

TEST_F(TabRowTest, TheTabMenuClosesTheSelectedWindowOrTheOthersOnlyWhenThereAreTwo)
{
    StartRunning("FLOAT");
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 1, "First", "http://one.example/");
    Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 1);
    using C = sk3::CBrowserTabContainer;
    Tabs().OnTabMenuCommand(C::ID_TAB_CLOSE);
    Tabs().OnTabMenuCommand(C::ID_TAB_CLOSE_OTHER);
    EXPECT_EQ(FakeKernel().Count("CloseBrowserWindow"), 0) << "the last window stays";
    EXPECT_EQ(FakeKernel().Count("CloseAllInactiveBrowserWindow"), 0);
    // Window 1 is reported a second time and gets another tab, which makes four in all, with
    // window 2 active.
    OpenThree();
    Tabs().OnTabMenuCommand(C::ID_TAB_CLOSE);
    ASSERT_EQ(FakeKernel().Count("CloseBrowserWindow"), 1);
    // The argument is the window's id, 2, and not its tab index.
    EXPECT_EQ(FakeKernel().Last("CloseBrowserWindow")->args[0].Int(), 2);
    Tabs().OnTabMenuCommand(C::ID_TAB_CLOSE_OTHER);
    EXPECT_EQ(FakeKernel().Count("CloseAllInactiveBrowserWindow"), 1);
    EXPECT_EQ(plat::MessageSend(Row(), ui::msg::TcmGetItemCount, 0, 0), 4)
        << "the tabs go only when the kernel reports their windows' ends";
}

TEST_F(TabRowTest, DockedTheScreenKeepsTheWholeAreaAndTheRowIsHidden)
{
    StartRunning("FAKE");
    // With three windows open, the row can't be hidden merely for want of tabs.
    OpenThree();
    EXPECT_FALSE(plat::WindowIsVisible(Row()));
    EXPECT_EQ(plat::WindowGetRect(View().GetControl().GetSafeHandle()).top, 0);
}

TEST_F(TabRowTest, AtTheWindowLimitTheUserChoosesWhichWindowToClose)
{
    StartRunning("FLOAT");
    OpenThree();
    const plat::WindowHandle control = View().GetControl().GetSafeHandle();
    auto& tabs = View().GetTabContainer();
    std::vector<bool> blockedDuringBox;
    // The hook runs while the box is up, the only time the block can be seen. It records what it
    // finds and answers Yes, which leads on to the window list.
    plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        // The block lies over the whole control, and the tabs are off.
        const plat::WindowHandle block = tabs.GetInputBlock();
        blockedDuringBox.push_back(block != plat::kNoWindow && plat::WindowGetRect(block) == plat::WindowGetRect(control) &&
                                   !ui::WindowIsEnabled(Row()));
        return plat::ui::IDYES;
    });
    {
        // -2 and 0 are start values that differ from the expected answers, so a slot left
        // unwritten would show.
        int32_t action = -2, window = 0;
        DialogAnswer answer("Select Window", {}, plat::ui::IDOK);
        Procs().NXHTMLExt_NotifyWindowCountOver(User(), &action, &window);
        EXPECT_EQ(action, 1);
        EXPECT_EQ(window, 1) << "the first entry is the one chosen";
        EXPECT_EQ(View().GetTabContainer().m_nSelectedTabIndex, 0);
    }
    {
        // Cancelling writes action 0 but leaves the window slot alone, which the 77 proves.
        int32_t action = -2, window = 77;
        DialogAnswer answer("Select Window", {}, plat::ui::IDCANCEL);
        Procs().NXHTMLExt_NotifyWindowCountOver(User(), &action, &window);
        EXPECT_EQ(action, 0);
        EXPECT_EQ(window, 77);
    }
    // Two entries, one for each question: the box came up both times, and the input was blocked
    // again after the first release.
    EXPECT_EQ(blockedDuringBox, (std::vector<bool>{true, true})) << "the screen takes no input while asking";
    EXPECT_EQ(tabs.GetInputBlock(), plat::kNoWindow);
    EXPECT_TRUE(ui::WindowIsEnabled(control));
    EXPECT_TRUE(ui::WindowIsEnabled(Row()));
}

// Magnified (zoom entries 0 to 2) the floating screen gets its own scroll
// bars: across for the wider page, down while the page is taller.
TEST_F(TabRowTest, MagnifiedTheScreenScrollsWithBarsOfItsOwn)
{
    StartRunning("FLOAT");
    OpenThree();
    auto* frame = dynamic_cast<sk3::CMainFrame*>(sk3::GetMainFrame());
    ASSERT_NE(frame, nullptr);
    sk3::CIsmStatusBar* zoom = frame->GetIsmStatusBar();
    ASSERT_NE(zoom, nullptr);
    // The size before any magnification, against which each later growth is measured.
    const plat::Rect plain = Tabs().GetRect();
    const int screenWidth = plat::WindowGetRect(View().GetControl().GetSafeHandle()).width();
    const int screenHeight = plat::WindowGetRect(View().GetControl().GetSafeHandle()).height();
    struct Case {
        int zoom;
        int screens;  // the horizontal range in screen widths
    };
    // The zoom is never set back between cases, so the height check also shows that the bar's
    // thickness is added once and does not pile up. For a screen 240 wide, entry 1 gives a range
    // of 720. The loop ends at entry 0, which the vertical part below relies on.
    for (const Case& c : {Case{2, 1}, Case{1, 3}, Case{0, 7}}) {
        SCOPED_TRACE(c.zoom);
        zoom->FillZoom(c.zoom);
        Tabs().LayoutFloating();
        ASSERT_NE(Tabs().GetHScrollBar(), nullptr);
        EXPECT_EQ(Tabs().GetHScrollBar()->GetMaxPos(), c.screens * screenWidth);
        EXPECT_EQ(Tabs().GetHScrollBar()->GetPageSize(), screenWidth);
        EXPECT_EQ(Tabs().GetRect().height(), plain.height() + sk3::CScrollDialogBar::kThickness);
    }
    // The first value is the position and the second the page's full height. The range is what
    // lies beyond one screen: a screen 300 high would give 700.
    FakeKernel().handlers["GetVScrollInfo"] = [](FakeKernelCall& call) {
        *call.args[0].As<int32_t>() = 40;
        *call.args[1].As<int32_t>() = 1000;
        return 0;
    };
    Tabs().RefreshVScroll();
    ASSERT_NE(Tabs().GetVScrollBar(), nullptr);
    EXPECT_EQ(Tabs().GetVScrollBar()->GetMaxPos(), 1000 - screenHeight);
    EXPECT_EQ(Tabs().GetVScrollBar()->GetPos(), 40);
    EXPECT_EQ(Tabs().GetRect().width(), plain.width() + sk3::CScrollDialogBar::kThickness);
    // The thickness counts twice in the height, once from the bar across and once more now that
    // the vertical bar is up.
    EXPECT_EQ(Tabs().GetRect().height(), plain.height() + 2 * sk3::CScrollDialogBar::kThickness);

    // The fake kernel still reports a page 1000 high, so the vertical bar goes because of the zoom
    // and not because the page got shorter.
    zoom->FillZoom(3);
    Tabs().LayoutFloating();
    Tabs().RefreshVScroll();
    EXPECT_EQ(Tabs().GetHScrollBar(), nullptr) << "at 100 % the page fits across";
    EXPECT_EQ(Tabs().GetVScrollBar(), nullptr);
    EXPECT_EQ(Tabs().GetRect().width(), plain.width());
    EXPECT_EQ(Tabs().GetRect().height(), plain.height());
}

}  // namespace
