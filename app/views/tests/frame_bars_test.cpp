// The main frame's system menu, help, bar switches and the application status bar with its mode and zoom bars; the communication-speed dialog.
#include "app/views/tests/view_fixture.h"

#include <algorithm>

#include "app/dialogs/mode_bars.h"
#include "app/dialogs/progress_dialogs.h"
#include "app/dialogs/scroll_bars.h"
#include "app/shell/bars.h"
#include "app/shell/main_menu.h"
#include "app/shell/settings.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace viewtest {
namespace {

using sk3::CIsmStatusBar;
using sk3::CMainFrame;

class FrameTest : public ViewTest {
protected:
    [[nodiscard]] CMainFrame& AppFrame() const { return dynamic_cast<CMainFrame&>(Frame()); }
    [[nodiscard]] CIsmStatusBar& Band() const { return *AppFrame().GetIsmStatusBar(); }
    [[nodiscard]] static sk3::CSK3CNTSettings& Settings() { return *sk3::GetSettings(); }
};

// The main menu, opened without a bar (F10, a right click), reaches the
// program's dialogs, and each of its items is a command someone takes.
TEST_F(FrameTest, EveryItemOfTheMainMenuIsACommandTheProgramTakes)
{
    Start({});
    EXPECT_EQ(Frame().GetMenuBar(), nullptr) << "the frame keeps the handset's size";
    plat::ui::Menu* menu = Frame().GetMainMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<uint32_t> ids;
    // Items of popups inside a popup count as theirs.
    const auto probe = [&](const plat::ui::Menu& popup, const auto& self) -> void {
        for (const plat::ui::MenuItem& item : popup.items) {
            if (item.popup) {
                self(*item.popup, self);
            } else if (!(item.flags & plat::ui::mf::Separator)) {
                ids.push_back(item.id);
                EXPECT_TRUE(Frame().OnCmdMsg(item.id, plat::ui::kProbeCommand, nullptr)) << item.text;
            }
        }
    };
    for (const plat::ui::MenuItem& top : menu->items) {
        ASSERT_TRUE(top.popup) << top.text;
        probe(*top.popup, probe);
    }
    for (const uint32_t wanted : {sk3::ID_APP_ABOUT, sk3::ID_HELP_TOPICS, sk3::ID_OPEN_FILE, sk3::ID_COMM_SPEED,
                                  sk3::ID_HISTORY_BACK, sk3::ID_JUMP_URL, sk3::ID_NEW_TAB_LINK,
                                  sk3::ID_SSL_CERTIFICATES, sk3::ID_VIRTUAL_POINTER})
        EXPECT_NE(std::find(ids.begin(), ids.end(), wanted), ids.end()) << wanted;
}

// In the Japanese interface every item of the main menu reads in Japanese;
// only the names of character sets and of the PDF format and the zoom steps
// stay as they are.
TEST(MainMenuTest, TheJapaneseMenuIsJapanese)
{
    const bool japanese = plat::ui::UiLanguageIsJapanese();
    plat::ui::UiLanguageSet(true);
    const std::unique_ptr<plat::ui::Menu> menu = sk3::BuildMainMenu();
    plat::ui::UiLanguageSet(japanese);
    const auto asIs = [](uint32_t id) {
        return (id > sk3::ID_ENCODING_FIRST && id <= sk3::ID_ENCODING_LAST) || id == sk3::ID_PDF_ZOOM_IN ||
               id == sk3::ID_PDF_ZOOM_OUT;
    };
    std::vector<std::string> english;
    const auto walk = [&](const plat::ui::Menu& popup, const auto& self) -> void {
        for (const plat::ui::MenuItem& item : popup.items) {
            if (item.popup)
                self(*item.popup, self);
            if ((item.flags & plat::ui::mf::Separator) || asIs(item.id) || item.text.starts_with("PDF"))
                continue;
            if (std::none_of(item.text.begin(), item.text.end(), [](char c) { return (c & 0x80) != 0; }))
                english.push_back(item.text);
        }
    };
    walk(*menu, walk);
    EXPECT_EQ(english, std::vector<std::string>{});
}

TEST_F(FrameTest, TheSystemMenuOffersTheControlInformationAndClose)
{
    Start({});
    const plat::ui::Menu& menu = Frame().GetSystemMenu();
    std::vector<std::pair<uint32_t, std::string>> items;
    for (const plat::ui::MenuItem& item : menu.items)
        items.emplace_back(item.id, item.text);
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {plat::ui::sc::Restore, "&Restore"},    {plat::ui::sc::Move, "&Move"},
        {plat::ui::sc::Minimize, "Mi&nimize"},  {0, ""},
        {sk3::IDM_ACTIVEXINFO, "Act&iveX..."},  {0, ""},
        {plat::ui::sc::Close, "&Close\tAlt+F4"}};
    EXPECT_EQ(items, expected);

    // Minimizing takes the browser window off the desktop; restoring brings it back.
    ASSERT_TRUE(View().GetBrowserWnd().IsVisible());
    Frame().Send(plat::msg::SysCommand, plat::ui::sc::Minimize, 0);
    EXPECT_FALSE(View().GetBrowserWnd().IsVisible());
    Frame().Send(plat::msg::SysCommand, plat::ui::sc::Restore, 0);
    EXPECT_TRUE(View().GetBrowserWnd().IsVisible());
}

TEST_F(FrameTest, HelpOpensTheInstallationsHelpFile)
{
    Start({});
    std::vector<std::string> opened;
    plat::ui::HelpSetHook([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    Frame().Send(plat::msg::Command, sk3::ID_HELP, 0);
    Frame().Send(plat::msg::Command, sk3::ID_HELP_TOPICS, 0);
    plat::ui::HelpSetHook(nullptr);
    const std::string expected = Settings().GetInstallFolder() + "\\nexasim_En.chm";
    EXPECT_EQ(opened, (std::vector<std::string>{expected, expected}));
    // Without a viewer or a file there is nothing to show, and no failure beyond that.
    EXPECT_FALSE(plat::ui::HelpDisplayTopic(expected));
}

// Sees the document's hints as another view of it would.
class HintSpy : public plat::ui::View {
public:
    void OnUpdate(plat::ui::View*, intptr_t hint, void* object) override
    {
        if (hint == sk3::kHintActivation)
            states.push_back(reinterpret_cast<intptr_t>(object));
    }
    std::vector<intptr_t> states;
};

TEST_F(FrameTest, ActivationIsToldToTheViewsWhileTheBrowserIsActive)
{
    Start({});
    ASSERT_TRUE(View().IsBrowserActive());
    HintSpy spy;
    spy.AttachDocument(Frame().GetActiveDocument());
    // The state travels as a number (the browser's own view must not take it for a text).
    Frame().Send(plat::msg::Activate, 1, 0);
    Frame().Send(plat::msg::Activate, 0x00010002, 0);
    Frame().Send(plat::msg::Activate, 0, 0);
    EXPECT_EQ(spy.states, (std::vector<intptr_t>{1, 2, 0}));

    View().ShutDownBrowser();
    spy.states.clear();
    Frame().Send(plat::msg::Activate, 1, 0);
    EXPECT_TRUE(spy.states.empty()) << "no hint once the browser has ended";
    spy.AttachDocument(nullptr);
}

TEST_F(FrameTest, TheURLBarSwitchKeepsTheSkinAreaAndIsRemembered)
{
    Start({});
    const plat::Rect before = Frame().GetRect();
    const plat::Rect view = View().GetClientRect();
    const int bar = Frame().GetURLBar().GetRect().height();
    ASSERT_GT(bar, 0);
    Frame().Send(plat::msg::Command, sk3::ID_TOGGLE_URLBAR, 0);
    EXPECT_EQ(Frame().GetRect().height(), before.height() - bar);
    EXPECT_EQ(View().GetClientRect(), view);
    EXPECT_EQ(Settings().urlBarVisible, 0);
    Frame().Send(plat::msg::Command, sk3::ID_TOGGLE_URLBAR, 0);
    EXPECT_EQ(Frame().GetRect(), before);
    EXPECT_EQ(Settings().urlBarVisible, 1);
}

// Back, forward, stop, reload, home and the terminal choice on the main
// tool bar (resource 128, 16 x 15 each), go on the URL bar (resource 264,
// 24 x 15): each button shows its own picture of the strip, centred, on its
// bar's face (the strip's grey is the face). A greyed button shows the same
// shape in paler colours.
TEST_F(FrameTest, EachButtonOfTheBarsShowsItsOwnPicture)
{
    Start({});
    Frame().Send(plat::msg::Command, sk3::ID_TOGGLE_TOOLBAR, 0);
    Run();
    const plat::gfx::Rgb face = plat::gfx::RgbFromColorRef(plat::ui::SystemColor(plat::ui::SysColor::ButtonFace));
    constexpr int32_t kHeight = 15;
    const struct {
        const char* name;
        const plat::ui::ToolBar& bar;
        uint32_t resource;
        int32_t width;
        size_t buttons;
    } rows[] = {{"tool bar", Frame().GetToolBar(), sk3::IDR_MAIN_TOOLBAR, 16, 6},
                {"URL bar", Frame().GetURLBar(), sk3::IDR_URL_TOOLBAR, 24, 1}};
    using Shape = std::vector<std::pair<int32_t, int32_t>>;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(plat::WindowIsShown(row.bar.GetSafeHandle()));
        ASSERT_EQ(row.bar.GetCount(), row.buttons);
        const auto strip = plat::ui::LoadBitmapResource(row.resource);
        ASSERT_NE(strip, nullptr);
        const plat::gfx::Surface* surface = plat::gfx::WindowSurface(row.bar.GetSafeHandle());
        ASSERT_NE(surface, nullptr);
        const plat::Rect at = plat::gfx::WindowSurfaceRect(row.bar.GetSafeHandle());
        std::vector<Shape> shapes;
        for (size_t i = 0; i < row.bar.GetCount(); ++i) {
            const plat::Rect button = row.bar.GetItemRect(i);
            // What the bar shows of the button: one may reach past a narrow bar's end.
            const plat::Rect shown = plat::gfx::Intersect(button, row.bar.GetClientRect());
            Shape drawn, expected;
            for (int32_t y = shown.top; y < shown.bottom; ++y)
                for (int32_t x = shown.left; x < shown.right; ++x)
                    if (surface->pixel(at.left + x, at.top + y) != face)
                        drawn.emplace_back(x, y);
            const int32_t left = button.left + (button.width() - row.width) / 2;
            const int32_t top = button.top + (button.height() - kHeight) / 2;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < row.width; ++x)
                    if (strip->pixel(static_cast<int32_t>(i) * row.width + x, y) != 0xC0C0C0 &&
                        left + x >= shown.left && left + x < shown.right && top + y >= shown.top &&
                        top + y < shown.bottom)
                        expected.emplace_back(left + x, top + y);
            std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
                return a.second != b.second ? a.second < b.second : a.first < b.first;
            });
            EXPECT_FALSE(expected.empty()) << "picture " << i << " is empty";
            EXPECT_TRUE(drawn == expected) << "button " << i << " does not show picture " << i;
            shapes.push_back(std::move(drawn));
        }
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j)
                EXPECT_TRUE(shapes[i] != shapes[j]) << "buttons " << i << " and " << j << " look the same";
    }
}

// A stored placement that is damaged (sides so far apart that their
// distance passes 32 bits, or a negative size) and off the screen is moved
// to the screen's corner, and the frame still takes the handset's size; a
// window left without height would keep none at every later start.
TEST_F(FrameTest, ADamagedStoredPlacementStillGivesTheHandsetsWindow)
{
    Start({});
    const plat::Rect sized = Frame().GetRect();
    app.reset();
    const struct {
        int32_t left, top, right, bottom;
    } rows[] = {
        {2000000000, -2000000000, -2000000000, 2000000000},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {0, 0, -100, -100},
        {0, 0, 256, -294963376},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.left);
        {
            sk3::CSK3SettingsFile store;
            store.OpenRegistry(sk3::HKEY_CURRENT_USER);
            store.SelectRoot("Software\\QarTalvex\\KobiII");
            store.SetRect("System", "WinRect", row.left, row.top, row.right, row.bottom);
        }
        Start({});
        EXPECT_EQ(Frame().GetRect(), plat::Rect(0, 0, sized.width(), sized.height()));
        app.reset();
    }
}

TEST_F(FrameTest, TheApplicationStatusBarHoldsTheModeAndZoomBarsBelowTheSkin)
{
    Start({});
    ASSERT_NE(AppFrame().GetIsmStatusBar(), nullptr);
    EXPECT_EQ(Band().GetRect().height(), CIsmStatusBar::kHeight);
    EXPECT_EQ(Band().GetRect().top, View().GetRect().bottom);

    sk3::CDlgZoomBar& zoom = *Band().GetZoomBar();
    ASSERT_EQ(zoom.GetCount(), 7);
    EXPECT_EQ(Band().GetZoom(), 3);
    // Each entry names the rate its position gives the kernel's zoom (0 is 800%, 6 is 25%).
    const char* const rates[] = {"800%", "400%", "200%", "100%", "75%", "50%", "25%"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(zoom.GetEntryText(i), rates[i]) << i;
    EXPECT_EQ(zoom.GetToolTip(), "Zoom 100%");
    Band().FillZoom(6);
    EXPECT_EQ(Band().GetZoom(), 6);
    EXPECT_EQ(zoom.GetToolTip(), "Zoom 25%");
    Band().ResetZoom();
    EXPECT_EQ(Band().GetZoom(), 3);

    // Every simulation mode by its number; a mode outside the list changes nothing.
    sk3::CDlgSimulateModeBar& modes = *Band().GetSimulateModeBar();
    ASSERT_EQ(modes.GetCount(), Settings().GetSimulationModeCount());
    ASSERT_GE(modes.GetCount(), 4);
    Band().SelectSimulateMode(4);
    EXPECT_EQ(Settings().GetSimulationMode(), 4);
    EXPECT_EQ(modes.GetCurSel(), 3);
    EXPECT_EQ(modes.GetToolTip(), Settings().GetSimulationModeName(3));
    Band().SelectSimulateMode(0);
    Band().SelectSimulateMode(modes.GetCount() + 1);
    EXPECT_EQ(Settings().GetSimulationMode(), 4);

    // The Flash display modes beyond the plain one need simulation mode 4 or later.
    sk3::CDlgFlashModeBar& flash = *Band().GetFlashModeBar();
    EXPECT_EQ(flash.GetCount(), Settings().GetFlashModeCount());
    Band().SelectSimulateMode(2);
    EXPECT_EQ(flash.GetCount(), 1);
    EXPECT_EQ(flash.GetEntryData(0), 1);

    // The kind of a Flash display becomes "FlashDispMode" 1 to 4, any other 0.
    for (const auto& [kind, stored] : std::vector<std::pair<int, int>>{{0, 1}, {3, 4}, {4, 0}, {-1, 0}}) {
        Band().SetFlashDispMode(kind, 5);
        EXPECT_EQ(Settings().GetFlashDispMode(), stored) << kind;
        EXPECT_EQ(Settings().GetSimulationMode(), 5);
    }

    // The band is made anew at every layout (its zoom back at entry 3), and the window keeps its size.
    Band().FillZoom(6);
    const plat::Rect frame = Frame().GetRect();
    View().LayoutFrame();
    ASSERT_NE(AppFrame().GetIsmStatusBar(), nullptr);
    EXPECT_EQ(Band().GetZoom(), 3);
    EXPECT_EQ(Frame().GetRect(), frame);
}

TEST_F(FrameTest, TheZoomBarFollowsTheSnippetCardAboveSimulationModeTwo)
{
    Start({});
    long clipa = 1;
    FakeKernel().handlers["Clipa_IsLoaded"] = [&clipa](FakeKernelCall&) { return static_cast<int32_t>(clipa); };
    Settings().SetSimulationMode(3);
    AppFrame().EnableInput(true);
    EXPECT_FALSE(Band().GetZoomBar()->IsEnabled());
    EXPECT_TRUE(Band().GetSimulateModeBar()->IsEnabled());
    clipa = 0;
    AppFrame().EnableInput(true);
    EXPECT_TRUE(Band().GetZoomBar()->IsEnabled());
    AppFrame().EnableInput(false);
    EXPECT_FALSE(Band().GetZoomBar()->IsEnabled());
    EXPECT_FALSE(Band().GetFlashModeBar()->IsEnabled());
    Settings().SetSimulationMode(2);
    AppFrame().EnableInput(true);
    EXPECT_TRUE(Band().GetZoomBar()->IsEnabled());
}

TEST_F(FrameTest, TheCommunicationSpeedDialogMeasuresAndSwitchesTheSpeed)
{
    Start({});
    sk3::CDlgCommSpeed dialog(&View());
    ASSERT_TRUE(dialog.Create(&View(), false));
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_SPEED_BITRATE), std::to_string(Settings().GetBitRate()));

    // A bit rate that is no number, or none the kernel takes, starts nothing.
    dialog.SetItemText(sk3::IDC_SPEED_URL, "http://example.test/big.html");
    for (const char* rate : {"fast", "0", "-5", "2147483648", "4294967295", "99999999999"}) {
        dialog.SetItemText(sk3::IDC_SPEED_BITRATE, rate);
        dialog.SendCommand(sk3::IDC_SPEED_START);
        EXPECT_EQ(FirstCall("AdjustCommOverload"), -1) << rate;
        EXPECT_FALSE(dialog.IsAdjusting()) << rate;
    }

    dialog.SetItemText(sk3::IDC_SPEED_BITRATE, "9600");
    dialog.SendCommand(sk3::IDC_SPEED_START);
    const FakeKernelCall* adjust = FakeKernel().Last("AdjustCommOverload");
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->args[0].text, "http://example.test/big.html");
    EXPECT_EQ(adjust->args[1].value, 9600);
    EXPECT_TRUE(dialog.IsAdjusting());
    EXPECT_EQ(Settings().GetOverloadAddress(), "http://example.test/big.html");
    EXPECT_EQ(Settings().GetBitRate(), 9600);
    EXPECT_FALSE(plat::ui::WindowIsEnabled(dialog.GetItem(sk3::IDC_SPEED_OVERLOAD)));

    View().OnAdjustCommOverloadEnd(0);
    dialog.OnAdjustEnd(0);
    EXPECT_FALSE(dialog.IsAdjusting());
    ASSERT_TRUE(plat::ui::WindowIsEnabled(dialog.GetItem(sk3::IDC_SPEED_OVERLOAD)));
    dialog.CheckButton(sk3::IDC_SPEED_OVERLOAD, true);
    dialog.SendCommand(sk3::IDC_SPEED_OVERLOAD);
    EXPECT_EQ(View().GetOverloadMode(), 1);
    EXPECT_EQ(FakeKernel().Last("SetCommOverloadMode")->args[0].value, 1);

    // Each simulated read waits on the program's own thread: a rate so slow
    // that one read would hold the program still for long (at 1 bit/s, a
    // day) is refused with the reason, and the setting keeps the last one.
    for (const char* rate : {"1", "9599"}) {
        dialog.SetItemText(sk3::IDC_SPEED_BITRATE, rate);
        dialog.SendCommand(sk3::IDC_SPEED_START);
        EXPECT_EQ(FakeKernel().Last("AdjustCommOverload")->args[1].value, 9600) << rate;
        EXPECT_FALSE(dialog.IsAdjusting()) << rate;
        EXPECT_EQ(Settings().GetBitRate(), 9600) << rate;
        EXPECT_EQ(dialog.GetItemText(sk3::IDC_SPEED_STATE), sk3::LoadResString(sk3::ids::kSpeedTooSlow)) << rate;
    }
}

// A rate the settings' 32 bits cannot hold is refused as any other bad one,
// not stored and measured cut to another number.
TEST_F(FrameTest, ABitRatePastThirtyTwoBitsStartsNothingAndKeepsTheSetting)
{
    Start({});
    ASSERT_TRUE(Settings().SetBitRate(9600));
    sk3::CDlgCommSpeed dialog(&View());
    ASSERT_TRUE(dialog.Create(&View(), false));
    dialog.SetItemText(sk3::IDC_SPEED_URL, "http://example.test/big.html");
    for (const char* rate : {"2147483648", "4294967296", "4294977296", "99999999999999999999", "-1"}) {
        dialog.SetItemText(sk3::IDC_SPEED_BITRATE, rate);
        dialog.SendCommand(sk3::IDC_SPEED_START);
        EXPECT_EQ(FirstCall("AdjustCommOverload"), -1) << rate;
        EXPECT_EQ(Settings().GetBitRate(), 9600) << rate;
        EXPECT_EQ(dialog.GetItemText(sk3::IDC_SPEED_STATE), sk3::LoadResString(sk3::ids::kSpeedGiveValues)) << rate;
    }
    dialog.SetItemText(sk3::IDC_SPEED_BITRATE, "2147483647");
    dialog.SendCommand(sk3::IDC_SPEED_START);
    ASSERT_NE(FakeKernel().Last("AdjustCommOverload"), nullptr);
    EXPECT_EQ(FakeKernel().Last("AdjustCommOverload")->args[1].value, 2147483647);
}

// A measurement that ends while it is being started (the kernel answers at
// once) is over: the dialog says so and nothing is left to abort.
TEST_F(FrameTest, AMeasurementEndedWhileItStartsIsOver)
{
    Start({});
    sk3::CDlgCommSpeed dialog(&View());
    ASSERT_TRUE(dialog.Create(&View(), false));
    FakeKernel().handlers["AdjustCommOverload"] = [&](FakeKernelCall&) {
        View().OnAdjustCommOverloadEnd(0);
        dialog.OnAdjustEnd(0);
        return 0;
    };
    dialog.SetItemText(sk3::IDC_SPEED_URL, "http://example.test/big.html");
    dialog.SetItemText(sk3::IDC_SPEED_BITRATE, "9600");
    dialog.SendCommand(sk3::IDC_SPEED_START);
    FakeKernel().handlers.erase("AdjustCommOverload");
    EXPECT_FALSE(dialog.IsAdjusting());
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_SPEED_STATE), sk3::LoadResString(sk3::ids::kSpeedMeasured));
    EXPECT_FALSE(plat::ui::WindowIsEnabled(dialog.GetItem(sk3::IDC_SPEED_ABORT)));
    View().AbortCommOverloadAdjust();
    EXPECT_EQ(FakeKernel().Count("AbortAdjustCommOverload"), 0);
}

TEST_F(FrameTest, TheScrollBarsScrollThePageByTheChangeOfTheirPosition)
{
    Start({});
    sk3::CHScrollDialogBar across(&View().GetBrowserWnd());
    sk3::CVScrollDialogBar down(&View().GetBrowserWnd());
    ASSERT_TRUE(across.CreateBar());
    ASSERT_TRUE(down.CreateBar());
    EXPECT_FALSE(across.IsVisible());
    across.Move({0, 100, 200, 100 + sk3::CScrollDialogBar::kThickness});
    across.Show(true);
    for (sk3::CScrollDialogBar* bar : {static_cast<sk3::CScrollDialogBar*>(&across), static_cast<sk3::CScrollDialogBar*>(&down)}) {
        bar->SetPageSize(10);
        bar->SetMaxPos(100);
    }

    // A press on the far arrow of the drawn bar moves it by one.
    const plat::WindowHandle control = across.GetItem(sk3::IDC_SCROLL_BAR);
    ASSERT_EQ(plat::WindowClientRect(control).width(), 200);
    plat::MessageSend(control, plat::msg::LButtonDown, 0, plat::MakeLParam(195, 5));
    EXPECT_EQ(across.GetPos(), 1);
    const FakeKernelCall* scroll = FakeKernel().Last("SetScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->args[0].Int(), 1);
    EXPECT_EQ(scroll->args[1].Int(), 0);

    struct Case {
        uint16_t code;
        int reported;
        int position;  // after the move
        int change;    // sent to the page; 0: nothing sent
    };
    const Case cases[] = {
        {plat::ui::sb::PageDown, 0, 10, 10}, {plat::ui::sb::LineUp, 0, 9, -1},    {plat::ui::sb::Bottom, 0, 100, 91},
        {plat::ui::sb::LineDown, 0, 100, 0}, {plat::ui::sb::ThumbTrack, 40, 40, -60}, {plat::ui::sb::Top, 0, 0, -40},
        {plat::ui::sb::PageUp, 0, 0, 0},     {plat::ui::sb::EndScroll, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int before = FakeKernel().Count("SetScroll");
        down.Send(plat::msg::VScroll, c.code | (static_cast<plat::WParam>(c.reported) << 16),
                  static_cast<plat::LParam>(down.GetItem(sk3::IDC_SCROLL_BAR)));
        EXPECT_EQ(down.GetPos(), c.position) << c.code;
        if (c.change == 0) {
            EXPECT_EQ(FakeKernel().Count("SetScroll"), before) << c.code;
            continue;
        }
        ASSERT_EQ(FakeKernel().Count("SetScroll"), before + 1) << c.code;
        EXPECT_EQ(FakeKernel().Last("SetScroll")->args[0].Int(), 0);
        EXPECT_EQ(FakeKernel().Last("SetScroll")->args[1].Int(), c.change) << c.code;
    }
}

}  // namespace
}  // namespace viewtest
