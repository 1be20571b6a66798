// The view's skin set-up and the frame: placement of a floating screen, hints, closing, hand-over receivers.
#include "app/views/tests/view_fixture.h"

#include <fstream>

#include <functional>

#include "app/shell/bars.h"
#include "app/shell/settings.h"
#include "platform/ui/dialog.h"
#include "app/shell/strings.h"
#include "platform/loop/cross_process.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

TEST_F(ViewTest, AFloatingScreenKeepsItsPlacePerSkinUnlessCtrlIsHeld)
{
    AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
    Start({}, "FLOAT");
    sk3::CSK3StdBrowserWnd& screen = View().GetBrowserWnd();
    ASSERT_EQ(screen.GetParentHandle(), plat::kNoWindow);  // a window of its own
    const plat::Rect frame = plat::ui::WindowScreenRect(app->mainWindow->GetSafeHandle());
    // Nothing stored yet: beside the frame, hiding none of the skin's keys.
    const plat::Rect first = screen.GetRect();
    EXPECT_TRUE(first.right <= frame.left || first.left >= frame.right || first.bottom <= frame.top ||
                first.top >= frame.bottom)
        << "screen " << first.left << "," << first.top << " frame " << frame.left << "," << frame.top;

    sk3::GetSettings()->SetBrowserPos("FLOAT", {100, 50});
    EXPECT_EQ(screen.GetFloatingPosition().x, 100);
    EXPECT_EQ(screen.GetFloatingPosition().y, 50);
    plat::ui::KeyStateSet(plat::ui::vk::Control, true);
    EXPECT_EQ(screen.GetFloatingPosition().x, first.left);
    EXPECT_EQ(screen.GetFloatingPosition().y, first.top);
    plat::ui::KeyStateSet(plat::ui::vk::Control, false);
    // A stored place off the screen becomes the screen's corner (the file may
    // have been edited by hand: a place above the screen hides the caption,
    // and one at the end of the number range must not wrap onto the screen).
    constexpr int32_t kFar = 2147483647;
    for (const sk3::CPoint stored : {sk3::CPoint{5000, 50}, sk3::CPoint{100, 5000}, sk3::CPoint{100, -4000},
                                     sk3::CPoint{kFar, 50}, sk3::CPoint{100, kFar}}) {
        sk3::GetSettings()->GetSettingsFile().SetPoint("System", "FLOAT-BrwPos", stored.x, stored.y);
        EXPECT_EQ(screen.GetFloatingPosition().x, 0) << stored.x << "," << stored.y;
        EXPECT_EQ(screen.GetFloatingPosition().y, 0) << stored.x << "," << stored.y;
    }
}

TEST(FloatingPlaceTest, TheScreenStandsAboveTheFrameElseBesideItElseAsNearAsTheScreenAllows)
{
    const sk3::CSize size{256, 496};
    const struct {
        const char* name;
        plat::Rect screen, frame;
        sk3::CPoint place;
    } cases[] = {
        {"room above", {0, 0, 1280, 1024}, {100, 550, 356, 1026}, {100, 54}},
        {"no room above: to the right", {0, 0, 1280, 1024}, {100, 100, 356, 576}, {356, 100}},
        {"nor to the right: to the left", {0, 0, 1280, 1024}, {1000, 100, 1256, 576}, {744, 100}},
        {"a screen on the left of the primary", {-1280, 0, 0, 1024}, {-1180, 100, -924, 576}, {-924, 100}},
        {"no room anywhere: inside the screen", {0, 0, 600, 500}, {100, 10, 356, 486}, {344, 4}},
        {"just room above, at the screen's corner", {0, 0, 1280, 1024}, {0, 496, 256, 972}, {0, 0}},
        {"just room above, at the screen's right edge", {0, 0, 1280, 1024}, {1024, 500, 1280, 976}, {1024, 4}},
        {"just room on the left, down to the screen's bottom", {0, 0, 1280, 596}, {1000, 100, 1256, 576}, {744, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sk3::CPoint at = sk3::FloatingPlaceBesideFrame(c.frame, size, c.screen);
        EXPECT_EQ(at.x, c.place.x);
        EXPECT_EQ(at.y, c.place.y);
    }
}

// A damaged handset folder is told once at the start, not once for each of
// the themes the handsets are read for.
TEST_F(ViewTest, ADamagedHandsetIsToldOnceAtTheStart)
{
    std::filesystem::create_directories(native_ + "/install/Terminals/BROKEN");
    std::ofstream(native_ + "/install/Terminals/BROKEN/" + sk3::kKeyFileName) << "garbage\n";
    Start({});
    ASSERT_FALSE(shown.empty());
    const std::string told = shown.front().text;
    EXPECT_NE(told.find("BROKEN"), std::string::npos) << told;
    std::vector<std::string> texts;
    for (const auto& box : shown)
        texts.push_back(box.text);
    EXPECT_EQ(texts, std::vector<std::string>{told});
}

TEST_F(ViewTest, AHandedOverLocationTheHandsetRefusesChangesNothing)
{
    Start({"http://example.test/first.html"});
    FakeKernel().calls.clear();
    std::string refused = "gopher://example.test/";
    app->mainWindow->GetActiveDocument()->UpdateAllViews(nullptr, sk3::kHintHandOverURL, &refused);
    Run();
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 0);
    EXPECT_EQ(View().GetCurrentURL(), "http://example.test/first.html");
    // Nor does it become the page of a start on its way.
    View().RestartBrowser("http://example.test/again.html");
    app->mainWindow->GetActiveDocument()->UpdateAllViews(nullptr, sk3::kHintHandOverURL, &refused);
    Run();
    ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/again.html");
}

// A location handed over while the browser is on its way up (a second copy
// started just after the first) is the page the start opens, once: before
// the browser runs (no step of the start has run yet), and once it runs
// with the start's last step still to come.
class HandOverDuringAStart : public ViewTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(HandOverDuringAStart, TheLocationIsThePageItOpens)
{
    StartRunning();
    View().RestartBrowser("http://example.test/first.html");
    if (GetParam() != 0)
        DispatchThroughCommand(GetParam());
    std::string handed = "http://example.test/handed.html";
    app->mainWindow->GetActiveDocument()->UpdateAllViews(nullptr, sk3::kHintHandOverURL, &handed);
    Run();
    ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, handed);
    EXPECT_EQ(View().GetCurrentURL(), handed);
    int opened = 0;
    for (const FakeKernelCall& call : FakeKernel().calls)
        opened += call.name == "SetLocation" && call.args[0].text == handed ? 1 : 0;
    EXPECT_EQ(opened, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, HandOverDuringAStart, ::testing::Values(0u, sk3::IDC_START_BROWSER2));

TEST_F(ViewTest, TheFrameRefusesToCloseWhileABoxForTheKernelIsUp)
{
    Start({});
    View().SetModalState(true);
    Frame().Send(plat::msg::Close);
    EXPECT_NE(Frame().GetSafeHandle(), plat::kNoWindow);
    View().SetModalState(false);
}

// A close request (a termination signal) that comes through the loop of a
// dialog the view runs would take the view down under the dialog's caller.
TEST_F(ViewTest, TheFrameRefusesToCloseWhileADialogOfTheViewIsUp)
{
    Start({});
    for (const uint32_t command : {sk3::ID_OPTIONS, plat::ui::ID_APP_ABOUT}) {
        SCOPED_TRACE(command);
        bool shown = false;
        (void)plat::ui::DialogSetShownHook([&](plat::ui::Dialog& dialog) {
            shown = true;
            (void)plat::MessagePost(Frame().GetSafeHandle(), plat::msg::Close, 0, 0);
            (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, plat::ui::IDCANCEL, 0);
        });
        View().SendCommand(command);
        (void)plat::ui::DialogSetShownHook(nullptr);
        EXPECT_TRUE(shown);
        ASSERT_NE(Frame().GetSafeHandle(), plat::kNoWindow);
    }
    // Once the dialogs are gone the window closes.
    const plat::WindowHandle frame = Frame().GetSafeHandle();
    Frame().Send(plat::msg::Close);
    EXPECT_FALSE(plat::WindowExists(frame));
}

// A box over a floating browser window leaves the main window's bars open
// to the user: the program finds the box by its titles, and closes it.
TEST_F(ViewTest, ABoxOverTheBrowserWindowIsFoundAndClosed)
{
    AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
    Start({}, "FLOAT");
    sk3::CSK3StdBrowserWnd& screen = View().GetBrowserWnd();
    ASSERT_EQ(screen.GetText(), sk3::LoadResString(sk3::ids::kBrowserWindowTitle));
    const std::string title = sk3::LoadResString(sk3::ids::kMessageBoxTitle);
    EXPECT_FALSE(app->HasForeignDialogs());
    plat::ui::Dialog other({0, title, 120, 60, {}}, &Frame());
    ASSERT_TRUE(other.Create(&Frame(), true));
    EXPECT_FALSE(app->HasForeignDialogs()) << "a box of another window";
    bool found = false, closed = false;
    (void)plat::ui::DialogSetShownHook([&](plat::ui::Dialog&) {
        found = app->HasForeignDialogs();
        closed = app->CloseForeignDialogs(false);
    });
    plat::ui::Dialog box({0, title, 120, 60, {}}, &screen);
    EXPECT_EQ(box.DoModal(), plat::ui::IDCANCEL);
    (void)plat::ui::DialogSetShownHook(nullptr);
    EXPECT_TRUE(found);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(other.IsVisible());
    EXPECT_FALSE(app->HasForeignDialogs());
    other.DestroyWindow();
}

TEST_F(ViewTest, TheFrameTakesHandOversAsHints)
{
    Start({"http://example.test/first.html"});
    FakeKernel().calls.clear();
    const plat::GlobalWindow frame = plat::GlobalWindowPublish(Frame().GetSafeHandle());
    const std::string url = "http://example.test/handed.html";
    const plat::GlobalAtom atom = plat::GlobalAtomAdd(url);
    ASSERT_TRUE(plat::GlobalWindowPost(frame, sk3::kSendURLMessage, atom,
                                       sk3::MakeURLMessageParam(url.size(), 0, 3, 1)));
    Run();
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, url);
    // The handed values act once, in the start they ask for: the handset
    // runs in mode 3 with Flash mode 1 (stored one up).
    EXPECT_EQ(sk3::GetSettings()->GetSimulationMode(), 3);
    EXPECT_EQ(sk3::GetSettings()->GetFlashDispMode(), 2);
    EXPECT_EQ(app->simulationMode, 0);
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    EXPECT_EQ(plat::GlobalAtomName(atom), "");  // the receiver released the atom

    // A skin file hands over as hint 5: the handset switches and reopens the page.
    AddHandset("OTHER", "fake_kernel_172.dll", 172, 0);
    const std::string file = SystemPath(std::string("install/Terminals/OTHER/") + sk3::kKeyFileName);
    ASSERT_TRUE(plat::GlobalWindowPost(frame, sk3::kSkinMessage, plat::GlobalAtomAdd(file), file.size()));
    FakeKernel().calls.clear();
    Run();
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, url);
}

TEST_F(ViewTest, TheStatusBarHasItsPanesAndTheSSLStateLeavesItsLockMark)
{
    Start({});
    sk3::CSK3StdStatusBar& bar = Frame().GetStatusBar();
    EXPECT_EQ(bar.GetCount(), 2u);  // the handset has no second pane
    Frame().SetStatusText2("dropped");
    bar.SetSecondPaneWidth(80);
    EXPECT_EQ(bar.GetCount(), 3u);
    Frame().SetStatusText("one");
    bar.SetSecondPaneWidth(80);  // the same width keeps the panes and their texts
    EXPECT_EQ(bar.GetPaneText(0), "one");
    Frame().SetStatusText2("two");
    EXPECT_EQ(bar.GetPaneText(1), "two");

    // The handset's header shows the SSL state instead: the mark stays as it was, now and after the base's delay.
    const FakeKernelState& k = FakeKernel();
    k.procs.NotifySSLState(k.user, 0);
    EXPECT_FALSE(Frame().GetStatusMark());
    Frame().SetStatusMark(true);
    k.procs.NotifySSLState(k.user, 1);
    plat::LoopRunFor(700);
    EXPECT_TRUE(Frame().GetStatusMark());
}

// The lock mark, the installation's picture, stands in the middle of the
// last pane while it is on, with a second pane or without; off, the pane is
// blank again.
TEST_F(ViewTest, TheLockMarkStandsInTheLastPaneWhileItIsOn)
{
    Start({});
    sk3::CSK3StdStatusBar& bar = Frame().GetStatusBar();
    if (!bar.IsVisible())
        Frame().SendCommand(sk3::ID_TOGGLE_STATUSBAR);
    ASSERT_TRUE(bar.IsVisible());
    const plat::gfx::Rgb face = plat::gfx::RgbFromColorRef(plat::ui::SystemColor(plat::ui::SysColor::ButtonFace));
    for (const int second : {0, 80}) {
        SCOPED_TRACE(second);
        bar.SetSecondPaneWidth(second);
        const plat::Rect pane = bar.GetItemRect(second ? 2 : 1);
        const plat::Rect at = plat::gfx::WindowSurfaceRect(bar.GetSafeHandle());
        const plat::gfx::Surface* pixels = plat::gfx::WindowSurface(bar.GetSafeHandle());
        ASSERT_NE(pixels, nullptr);
        const int cx = at.left + (pane.left + pane.right) / 2, cy = at.top + (pane.top + pane.bottom) / 2;
        const auto inked = [&](int x, int y) { return pixels->pixel(x, y) != face; };
        const auto anyInk = [&](int left, int top, int right, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    if (inked(x, y))
                        return true;
            return false;
        };
        Frame().SetStatusMark(true);
        const auto mark = plat::ui::LoadBitmapResource(sk3::IDB_LOCK_MARK);
        ASSERT_NE(mark, nullptr) << "the installation has the picture";
        ASSERT_EQ(mark->width(), sk3::kLockMarkSize);
        ASSERT_EQ(mark->height(), sk3::kLockMarkSize);
        const int mx = at.left + pane.left + (pane.width() - sk3::kLockMarkSize) / 2;
        const int my = at.top + pane.top + (pane.height() - sk3::kLockMarkSize) / 2;
        bool same = true;
        for (int y = 0; y < sk3::kLockMarkSize; ++y)
            for (int x = 0; x < sk3::kLockMarkSize; ++x)
                same = same && pixels->pixel(mx + x, my + y) == mark->pixel(x, y);
        EXPECT_TRUE(same) << "the picture in the middle";
        EXPECT_TRUE(anyInk(cx - 6, cy - 6, cx + 7, cy + 7)) << "a mark to see";
        // Inside the pane's sunken edge.
        const int left = at.left + pane.left + 2, top = at.top + pane.top + 2;
        const int right = at.left + pane.right - 1, bottom = at.top + pane.bottom - 1;
        EXPECT_FALSE(anyInk(left, top, cx - 7, bottom)) << "nothing left of it";
        EXPECT_FALSE(anyInk(cx + 7, top, right, bottom)) << "nor right of it";
        Frame().SetStatusMark(false);
        EXPECT_FALSE(anyInk(left, top, right, bottom)) << "blank when off";
    }
}

void SelectTerminalEntry(plat::WindowHandle box, const std::string& name)
{
    const auto count = plat::MessageSend(box, plat::ui::msg::CbGetCount, 0, 0);
    for (plat::LResult i = 0; i < count; ++i) {
        std::string text;
        plat::MessageSend(box, plat::ui::msg::CbGetLbText, static_cast<plat::WParam>(i), reinterpret_cast<plat::LParam>(&text));
        if (text == name)
            plat::MessageSend(box, plat::ui::msg::CbSetCurSel, static_cast<plat::WParam>(i), 0);
    }
}

TEST_F(ViewTest, TheTerminalBoxListsTheHandsetsAndSwitchesToTheChosenOne)
{
    AddHandset("OTHER", "fake_kernel_172.dll", 172, 0);
    Start({"http://example.test/page.html"});
    sk3::CSK3StdToolBar& bar = Frame().GetToolBar();
    // The box is as wide as the handset asks; the buttons start after it.
    const int asked = View().GetTerminalList().GetCurrentSkin()->GetSkinSelectSkinOnToolbar();
    EXPECT_EQ(bar.GetTerminalBoxWidth(), asked);
    bar.SetTerminalBoxWidth(0);
    EXPECT_EQ(bar.GetIndent(), 0);
    bar.SetTerminalBoxWidth(120);
    EXPECT_EQ(bar.GetIndent(), 126);
    // A key file's width at the end of the number range keeps the buttons after the box.
    bar.SetTerminalBoxWidth(2147483647);
    EXPECT_EQ(bar.GetIndent(), 2147483647);
    EXPECT_EQ(plat::WindowGetRect(bar.GetTerminalBox()).left, 4);
    bar.SetTerminalBoxWidth(120);
    std::string name;
    ASSERT_TRUE(bar.GetSelectedTerminal(name));
    EXPECT_EQ(name, "FAKE");

    // Choosing another entry restarts the browser with that handset on the current page.
    const plat::WindowHandle box = bar.GetTerminalBox();
    SelectTerminalEntry(box, "OTHER");
    FakeKernel().calls.clear();
    bar.Send(plat::msg::Command,
             static_cast<plat::WParam>(sk3::IDC_COMBO_TELEPHONE | (plat::ui::cbn::SelChange << 16)),
             static_cast<plat::LParam>(box));
    Run();
    EXPECT_EQ(View().GetTerminalList().GetCurrentSkin()->GetSkinName(), "OTHER");
    EXPECT_EQ(sk3::GetSettings()->GetSkinName(), "OTHER");
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/page.html");
}

// A handset whose browser cannot start leaves the box as the way out: the
// next choice there starts its handset on the page that was open.
TEST_F(ViewTest, AfterAHandsetThatCannotStartTheTerminalBoxStillSwitches)
{
    Start({"http://example.test/page.html"});
    sk3::CSK3StdToolBar& bar = Frame().GetToolBar();
    const plat::WindowHandle box = bar.GetTerminalBox();
    auto choose = [&](const std::string& name) {
        SelectTerminalEntry(box, name);
        bar.Send(plat::msg::Command,
                 static_cast<plat::WParam>(sk3::IDC_COMBO_TELEPHONE | (plat::ui::cbn::SelChange << 16)),
                 static_cast<plat::LParam>(box));
        Run();
    };
    choose("MISSING");
    ASSERT_FALSE(View().IsBrowserRunning());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(sk3::GetSettings()->GetSkinName(), "FAKE") << "a handset that cannot start is not kept";
    FakeKernel().calls.clear();
    choose("FAKE");
    EXPECT_TRUE(View().IsBrowserRunning());
    EXPECT_EQ(View().GetTerminalList().GetCurrentSkin()->GetSkinName(), "FAKE");
    EXPECT_EQ(sk3::GetSettings()->GetSkinName(), "FAKE");
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    ASSERT_GE(FakeKernel().Count("SetLocation"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/page.html");
}

// A stored handset that is no longer installed is as no handset stored: the
// start takes the newest generation's, whose browser starts, and keeps it,
// not whichever handset sorts first in the list (an old one that cannot start).
TEST_F(ViewTest, AStoredHandsetThatIsGoneFallsBackAsAFirstRunDoes)
{
    AddHandset("A-OLD", "missing_kernel.dll", 130, 0);
    AddHandset("ZNEW", "fake_kernel_172.dll", 172, 0);
    // Once its browser has started, the handset taken is kept, after a first
    // run too, so that the next run keeps the user's preferences.
    const std::pair<const char*, const char*> cases[] = {{"", "ZNEW"}, {"GONE", "ZNEW"}};
    for (const auto& [stored, kept] : cases) {
        SCOPED_TRACE(std::string("stored \"") + stored + "\"");
        shown.clear();
        Start({"http://example.test/page.html"}, stored);
        EXPECT_EQ(View().GetTerminalList().GetCurrentSkin()->GetSkinName(), "ZNEW");
        EXPECT_TRUE(View().IsBrowserRunning());
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(sk3::GetSettings()->GetSkinName(), kept);
        app.reset();
    }
}

// A skin button whose action is the terminal box's switches to the entry
// chosen there, as choosing it in the box would.
TEST_F(ViewTest, ASkinButtonSwitchesToTheHandsetChosenInTheTerminalBox)
{
    AddHandset("OTHER", "fake_kernel_172.dll", 172, 0);
    Start({"http://example.test/page.html"});
    SelectTerminalEntry(Frame().GetToolBar().GetTerminalBox(), "OTHER");
    const plat::gfx::Point at = SkinButtonPoint(View(), 12, -1);
    sk3::CSK3StdSkin* skin = View().GetTerminalList().GetCurrentSkin();
    for (int32_t i = 0; i < skin->GetButtonCount(); ++i)
        if (skin->Buttons()[i].action == 12)
            skin->Buttons()[i].action = 100028;
    FakeKernel().calls.clear();
    ASSERT_TRUE(View().CSK3StdView::OnSkinButtonDown(at.x, at.y));
    View().CSK3StdView::OnSkinButtonUp();
    Run();
    EXPECT_EQ(View().GetTerminalList().GetCurrentSkin()->GetSkinName(), "OTHER");
    EXPECT_EQ(sk3::GetSettings()->GetSkinName(), "OTHER");
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
}

// Starts the program once with a docked screen and once with a floating
// one, running `check` (told which) on each running browser.
class DockedAndFloatingTest : public ViewTest {
protected:
    void OnEach(const std::function<void(bool docked)>& check)
    {
        AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
        for (const bool docked : {true, false}) {
            SCOPED_TRACE(docked ? "docked" : "floating");
            app.reset();
            Start({}, docked ? "FAKE" : "FLOAT");
            ASSERT_TRUE(View().IsBrowserRunning());
            check(docked);
        }
    }
};

// The view that takes the focus over a docked screen hands it on to the
// browser, whose keys the page reads; over a floating one it keeps it.
TEST_F(DockedAndFloatingTest, TheFocusOnTheViewGoesOnToADockedBrowser)
{
    OnEach([this](bool docked) {
        plat::ui::FocusSet(plat::kNoWindow);
        plat::ui::FocusSet(View().GetSafeHandle());
        EXPECT_EQ(plat::ui::FocusGet(), docked ? View().GetControl().GetSafeHandle() : View().GetSafeHandle());
    });
}

// Opening a page brings the handset up over the program's other windows
// (here the log window): the floating screen when it floats, else the
// main window that holds the docked screen.
TEST_F(DockedAndFloatingTest, OpeningAPageBringsTheHandsetToTheTop)
{
    OnEach([this](bool docked) {
        ASSERT_NE(View().GetLogWindow(), nullptr);
        plat::WindowBringToTop(View().GetLogWindow()->GetSafeHandle());
        View().Navigate("http://example.test/other.html");
        EXPECT_EQ(plat::WindowChildrenTopFirst(plat::kNoWindow).front(),
                  docked ? app->mainWindow->GetSafeHandle() : View().GetBrowserWnd().GetSafeHandle());
    });
}

}  // namespace
// A user who never chose a handset still keeps the preferences of the
// Options sheet: only the very first run takes the skin's own.
TEST_F(ViewTest, PreferencesOfARunWithoutAChosenHandsetComeBackNextRun)
{
    AddHandset("NEWEST", "fake_kernel_172.dll", 172, 0);
    Start({"http://example.test/page.html"}, "");
    ASSERT_TRUE(View().IsBrowserRunning());
    ASSERT_EQ(View().GetTerminalList().GetCurrentSkin()->GetSkinName(), "NEWEST");
    ASSERT_EQ(sk3::GetSettings()->displayImages, 1) << "the skin's own value on the first run";
    sk3::GetSettings()->displayImages = 0;
    app.reset();
    Start({"http://example.test/page.html"}, "");
    ASSERT_TRUE(View().IsBrowserRunning());
    EXPECT_EQ(sk3::GetSettings()->displayImages, 0);
    EXPECT_EQ(sk3::GetSettings()->GetSkinName(), "NEWEST");
}

}  // namespace viewtest
