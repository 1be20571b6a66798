// What the application view hands the kernel around a start: the handset's
// terminal state, the operator extension's values and the preferences of the
// simulation mode, and the font sizes it works out from the display font.
#include <fstream>
#include <iterator>
#include <thread>

#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/view_log.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/loop/display.h"
#include "platform/loop/loop.h"
#include "platform/sys/files.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;

// SetUp has already started the browser when a test body begins, so a test changes the settings
// first and then calls Restart to see what a start hands over.
class StartSettingsTest : public ViewTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before Start can use it. A failed ASSERT in SetUp
        // makes the test framework skip the test body.
        ViewTest::SetUp();
        Start({});
        ASSERT_TRUE(View().IsBrowserRunning());
    }
    // A new start of the browser with the settings as they are now.
    void Restart()
    {
        // Cleared first, so that Count, Last and FirstCall afterwards speak of this one restart
        // and not of the start made in SetUp.
        FakeKernel().calls.clear();
        // The start goes on in steps through the message loop, so the kernel's calls are complete
        // only after Run.
        View().RestartBrowser("http://start/");
        Run();
        // A failure here leaves only this helper. The calling test goes on and reports its own
        // failures as well.
        ASSERT_TRUE(View().IsBrowserRunning());
    }
    // The values of the calls of the terminal state, in the order they came.
    static std::vector<std::pair<std::string, int32_t>> TerminalCalls()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        // rfind at position 0 matches a prefix only. A call without arguments is listed as -99, a
        // value no expected row holds, so it shows as a difference instead of reading an argument
        // that is not there.
        for (const FakeKernelCall& call : FakeKernel().calls)
            if (call.name == "SetUseTerminalInfo" || call.name.rfind("SetTerm", 0) == 0)
                out.emplace_back(call.name, call.args.empty() ? -99 : call.args[0].Int());
        return out;
    }
    static sk3::CSK3CNTSettings& Settings() { return *sk3::GetSettings(); }
    // Casting to a reference throws std::bad_cast if the view is of another class, so no test goes
    // on with a null pointer.
    sk3::CSK3CNTView& CntView() const { return dynamic_cast<sk3::CSK3CNTView&>(View()); }
};

// Fills in a whole terminal state and leaves only the battery level and the two flags to the
// caller. ExpectedTerminal repeats these fixed values, so the two functions must be changed
// together. It returns void because ASSERT_TRUE needs that.
void SetTerminal(sk3::CSK3CNTSettings& s, int32_t battery, int32_t language, int32_t timeSetup)
{
    // The && stops at the first setter that refuses its value, and the ASSERT then leaves the rest
    // of the state unset.
    ASSERT_TRUE(s.SetTermUseRegist(1) && s.SetLanguageJapan(language) && s.SetPowerBattery(1));
    ASSERT_TRUE(s.SetTermBatteryMax(5) && s.SetTermBatteryValue(battery));
    ASSERT_TRUE(s.SetTermElectricWaveMax(4) && s.SetTermElectricWaveValue(2));
    ASSERT_TRUE(s.SetTermVolumeMax(7) && s.SetTermVolumeValue(6));
    ASSERT_TRUE(s.SetTimeSetup(timeSetup));
    ASSERT_TRUE(s.SetTermTimeYear(2031) && s.SetTermTimeMonth(4) && s.SetTermTimeDay(9));
    ASSERT_TRUE(s.SetTermTimeHour(13) && s.SetTermTimeMinute(5) && s.SetTermTimeSecond(59));
}

// The calls that the state made by SetTerminal must lead to. The order of the rows counts, since
// the tests compare whole vectors.
std::vector<std::pair<std::string, int32_t>> ExpectedTerminal(int32_t battery, int32_t language, int32_t timeSetup)
{
    // Language, power and time setup reach the kernel inverted: a setting of 1 is handed over as
    // 0. ExpectedTerminal(3, 1, 1) therefore has SetTermLanguage 0 and SetTermTimeSetup 0, and
    // with both flags 0 the two rows hold 1. The other values pass unchanged.
    return {{"SetUseTerminalInfo", 1},
            {"SetTermLanguage", language != 0 ? 0 : 1},
            {"SetTermPowerMode", 0},
            {"SetTermBatteryMax", 5},
            {"SetTermBatteryCurrent", battery},
            {"SetTermSignalMax", 4},
            {"SetTermSignalCurrent", 2},
            {"SetTermVolumeMax", 7},
            {"SetTermVolumeCurrent", 6},
            {"SetTermTimeSetup", timeSetup != 0 ? 0 : 1},
            {"SetTermTimeYear", 2031},
            {"SetTermTimeMonth", 4},
            {"SetTermTimeDay", 9},
            {"SetTermTimeHour", 13},
            {"SetTermTimeMinute", 5},
            {"SetTermTimeSecond", 59}};
}

TEST_F(StartSettingsTest, EveryStartHandsTheKernelTheTerminalStateInItsOrder)
{
    struct Case {
        int32_t language;
        int32_t timeSetup;
    };
    // Both flags on, then both off, so that each inverted value is seen in both states.
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.language);
        SetTerminal(Settings(), 3, c.language, c.timeSetup);
        Restart();
        // Comparing the whole vectors checks names, values, order and number at once: one call too
        // many fails just as a wrong value does.
        EXPECT_EQ(TerminalCalls(), ExpectedTerminal(3, c.language, c.timeSetup));
        EXPECT_LT(FirstCall("SetLocation"), FirstCall("SetUseTerminalInfo")) << "after the first page is asked for";
    }
}

TEST_F(StartSettingsTest, TheTerminalInformationDialogsChangeReachesTheKernelAtOnce)
{
    SetTerminal(Settings(), 3, 1, 1);
    // The start in SetUp has made calls of its own. Without this the checks for no terminal calls
    // could not be about the dialog.
    FakeKernel().calls.clear();
    // The command returns with the dialog still open, which lets the test go on to fill it in from
    // the same thread.
    View().Send(plat::msg::Command, sk3::ID_TERMINAL_INFO, 0);
    const plat::WindowHandle dialog = plat::WindowFind("", sk3::LoadResString(sk3::ids::kTerminalCaption));
    ASSERT_NE(dialog, plat::kNoWindow);
    ASSERT_TRUE(plat::WindowIsVisible(dialog));
    // Finds a control among the dialog's children by its id, and gives kNoWindow when none has it.
    const auto item = [dialog](uint32_t id) {
        for (plat::WindowHandle child : plat::WindowChildren(dialog))
            if (plat::ui::WindowControlId(child) == id)
                return child;
        return plat::kNoWindow;
    };
    EXPECT_TRUE(TerminalCalls().empty()) << "showing the dialog changes nothing";

    // A value out of range keeps the dialog open and tells the kernel nothing.
    plat::ui::ControlSetText(item(sk3::IDC_TERM_BATTERY), "9");
    // SetTerminal has set a battery maximum of 5, and the 9 just typed lies above it.
    plat::MessageSend(item(plat::ui::IDOK), plat::ui::msg::BmClick, 0, 0);
    EXPECT_TRUE(plat::WindowIsVisible(dialog));
    EXPECT_TRUE(TerminalCalls().empty());

    plat::ui::ControlSetText(item(sk3::IDC_TERM_BATTERY), "1");
    plat::MessageSend(item(plat::ui::IDOK), plat::ui::msg::BmClick, 0, 0);
    EXPECT_FALSE(plat::WindowIsVisible(dialog));
    // One changed field sends the complete state again, all sixteen calls with the battery now 1,
    // and no restart is needed for it.
    EXPECT_EQ(TerminalCalls(), ExpectedTerminal(1, 1, 1));
}

// The operator values are set once and stay the same through all the modes. A count of 0 therefore
// comes from the simulation mode and not from a value that is lacking.
TEST_F(StartSettingsTest, TheOperatorValuesOfTheSimulationModeReachTheKernel)
{
    ASSERT_TRUE(Settings().SetGpsLocationData("lat=35.6&lon=139.7"));
    ASSERT_TRUE(Settings().SetMyProfileData("name=Tester"));
    ASSERT_TRUE(Settings().SetWorkMemorySize(4096));
    ASSERT_TRUE(Settings().SetPDFScrollbarSize(14));
    struct Case {
        int32_t mode;
        bool pdf, extension, mainWindow, pointer;
    };
    // Each row keeps what the row before it has and adds one group: PDF calls at mode 3, the
    // extension's at 4, the main window at 6, the pointer at 8.
    const Case cases[] = {
        {1, false, false, false, false},
        {3, true, false, false, false},
        {4, true, true, false, false},
        {6, true, true, true, false},
        {8, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(Settings().SetSimulationMode(c.mode));
        Restart();
        // Restart has emptied the list of calls, so a null here means that this very start did not
        // set the size.
        const FakeKernelCall* heap = FakeKernel().Last("SetPrefFlashHeapSize");
        ASSERT_NE(heap, nullptr);
        // The setting is multiplied by 1024 on its way: 4096 becomes 4194304.
        EXPECT_EQ(heap->args[0].Int(), 4096 * 1024);
        EXPECT_LT(FirstCall("SetPrefFlashHeapSize"), FirstCall("StartBrowser")) << "a preference of the start";
        ASSERT_NE(FakeKernel().Last("SetPrefOSLocale"), nullptr);
        EXPECT_EQ(FakeKernel().Last("SetPrefOSLocale")->args[0].Int(), 1) << "not a Japanese desktop";
        EXPECT_EQ(FakeKernel().Count("PDF_SetScrollbarSize"), c.pdf ? 1 : 0);
        if (c.pdf) {
            EXPECT_EQ(FakeKernel().Last("PDF_SetScrollbarSize")->args[0].Int(), 14);
            // No test step reports the splash as displayed, so each start from mode 3 on asks for
            // it again. ASplashShownOnceIsNotAskedForAgain covers the other case.
            EXPECT_EQ(FakeKernel().Count("PDF_SetShowSplashMode"), 1) << "until the splash has been shown";
        }
        EXPECT_EQ(FakeKernel().Count("SetFlashNum"), c.extension ? 1 : 0);
        EXPECT_EQ(FakeKernel().Count("SetGpsLocationData"), c.extension ? 1 : 0);
        EXPECT_EQ(FakeKernel().Count("SetMyProfileData"), c.extension ? 1 : 0);
        if (c.extension) {
            EXPECT_EQ(FakeKernel().Last("SetGpsLocationData")->args[0].text, "lat=35.6&lon=139.7");
            EXPECT_EQ(FakeKernel().Last("SetMyProfileData")->args[0].text, "name=Tester");
            EXPECT_EQ(FakeKernel().Count("PDF_SetPDFUIMode"), 1);
        }
        EXPECT_EQ(FakeKernel().Count("SetMainWnd"), c.mainWindow ? 1 : 0);
        EXPECT_EQ(FakeKernel().Count("SetVPMode"), c.pointer ? 1 : 0);
        // Unlike the groups above, this call belongs to every mode in the table.
        EXPECT_EQ(FakeKernel().Count("SetMoviePlay"), 1);
        EXPECT_GT(FirstCall("SetMoviePlay"), FirstCall("SetZoomRate")) << "the last of the preferences";
    }
}

// The Use script setting (on unless the user's settings turn it off) reaches
// the kernel before the start, which hands it to the browser with the other
// preferences.
TEST_F(StartSettingsTest, TheUseScriptSettingReachesTheKernelBeforeTheStart)
{
    // This call comes from the start in SetUp, before the test has touched the setting, and so
    // shows the default.
    const FakeKernelCall* first = FakeKernel().Last("SetUseScript");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->args[0].Int(), 1) << "on by default";
    // Off comes first, so that the second pass shows the setting being turned on again and not
    // merely the default left alone.
    for (const int32_t use : {0, 1}) {
        SCOPED_TRACE(use);
        ASSERT_TRUE(Settings().SetUseScript(use));
        Restart();
        const FakeKernelCall* call = FakeKernel().Last("SetUseScript");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->args[0].Int(), use);
        EXPECT_LT(FirstCall("SetUseScript"), FirstCall("StartBrowser"));
    }
}

TEST_F(StartSettingsTest, ASplashShownOnceIsNotAskedForAgain)
{
    // Mode 3 is one in which a start makes the PDF calls. The mode stays the same to the end, so
    // the later count of 0 can only come from the notification.
    ASSERT_TRUE(Settings().SetSimulationMode(3));
    Restart();
    EXPECT_EQ(FakeKernel().Count("PDF_SetShowSplashMode"), 1);
    // The test plays the kernel's part here and calls the view back with the user value the view
    // registered.
    FakeKernel().procs.PDF_NotifySplashDisplayed(FakeKernel().user);
    Run();
    Restart();
    EXPECT_EQ(FakeKernel().Count("PDF_SetShowSplashMode"), 0);
}

TEST_F(StartSettingsTest, TheFontSizeTableFollowsTheDisplayFont)
{
    struct Case {
        int32_t font;
        int32_t sizes[7];
    };
    // The fourth size is the display font itself in the first four rows, with one smaller size for
    // the three before it and one larger for the three after. A font of 18 gets the sizes of 20.
    const Case cases[] = {
        {16, {12, 12, 12, 16, 20, 20, 20}},
        {24, {20, 20, 20, 24, 30, 30, 30}},
        {30, {24, 24, 24, 30, 40, 40, 40}},
        {20, {16, 16, 16, 20, 24, 24, 24}},
        {18, {16, 16, 16, 20, 24, 24, 24}},
    };
    // A handset whose skin keeps the stock sizes gets the table's own.
    sk3::CSK3StdSkin& skin = *CntView().GetTerminalList().GetCurrentSkin();
    // These seven sizes equal the row for font 20. The rows for 16, 24 and 30 are thus the ones
    // that tell the table's sizes from the skin's.
    skin.SetPrefFontSize1(16);
    skin.SetPrefFontSize2(16);
    skin.SetPrefFontSize3(16);
    skin.SetPrefFontSize4(20);
    skin.SetPrefFontSize5(24);
    skin.SetPrefFontSize6(24);
    skin.SetPrefFontSize7(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        ASSERT_TRUE(Settings().SetDispFontSize(c.font));
        // Called directly after the setting changes, so the table is worked out without a new
        // start.
        CntView().ApplyFontSizeTable();
        // Font sizes count from 1 and the array from 0, hence the n - 1.
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(Settings().GetFontSize(n), c.sizes[n - 1]) << n;
    }
}

// "SkinID" chooses the built-in handset's colour at each start; handsets of
// simulation mode 8 on take the other picture of that colour.
TEST_F(StartSettingsTest, TheBuiltInHandsetsPictureFollowsTheSkinIDAndTheMode)
{
    // Reads the handset list anew at each call, because a restart may change the themes. Handsets
    // with theme 0 are left out, so an empty result means that all of them have 0.
    const auto themes = [this] {
        std::vector<int> found;
        for (int32_t i = 0; i < View().GetTerminalList().GetCount(); ++i)
            if (const int theme = View().GetTerminalList().GetTerminal(i)->GetThemeIndex())
                found.push_back(theme);
        return found;
    };
    // The rows fit theme = 2 * skinID, plus 1 from mode 8 on: 2 in mode 1 gives 4, and 3 in mode 8
    // gives 7. IDs outside 0 to 3 count as 0, so 4 in mode 8 gives 1. Twice 1 << 30 would not fit
    // an int32_t.
    struct Case {
        int32_t skinID, mode;
        std::vector<int> themes;  // the themes other than 0 among the handsets
    };
    // A kept value outside the colours shows the first, in the mode's own picture.
    for (const Case& c : {Case{2, 1, {4}}, Case{3, 8, {7}}, Case{0, 8, {1}}, Case{0, 5, {}}, Case{4, 8, {1}},
                          Case{-1, 8, {1}}, Case{1 << 30, 8, {1}}, Case{5, 1, {}}}) {
        SCOPED_TRACE(testing::Message() << c.skinID << " in mode " << c.mode);
        // The setter accepts even the IDs outside the colours; the fallback to the first colour
        // shows only in the themes after the restart.
        ASSERT_TRUE(Settings().SetSkinID(c.skinID));
        ASSERT_TRUE(Settings().SetSimulationMode(c.mode));
        Restart();
        EXPECT_EQ(themes(), c.themes);
    }
}

TEST_F(StartSettingsTest, AnEncodingChangeStartsTheBrowserAgain)
{
    // The calls are not cleared in this test, so the new start is measured against the count so
    // far.
    const int starts = FakeKernel().Count("StartBrowser");
    // The command's distance from ID_ENCODING_FIRST is the value that SetCharcode receives, here
    // 2.
    View().Send(plat::msg::Command, sk3::ID_ENCODING_FIRST + 2, 0);
    Run();
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), starts + 1);
    ASSERT_NE(FakeKernel().Last("SetCharcode"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetCharcode")->args[0].Int(), 2);
}

}  // namespace

namespace {

using namespace viewtest;

// Has no SetUp of its own, since its tests start the view with different arguments and handsets.
class LogTitleTest : public ViewTest {};

TEST_F(LogTitleTest, TheLogWindowIsNamedAfterTheModeOfEachStart)
{
    Start({});
    sk3::CDlgViewLog* log = View().GetLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->IsVisible()) << "the first start shows it";
    const plat::Rect frame = plat::WindowGetRect(Frame().GetSafeHandle());
    const plat::Rect own = plat::WindowGetRect(log->GetSafeHandle());
    EXPECT_TRUE(own.left >= frame.right || own.right <= frame.left) << "it stands beside the handset, not over it";
    // The view took the focus and handed it on to the docked browser.
    EXPECT_EQ(plat::ui::FocusGet(), View().GetControl().GetSafeHandle());
    // Hidden by hand, so that the end of the test can tell whether a later start shows it again.
    log->Show(false);
    // Builds the title from the settings at the moment of the call, so the same lambda gives the
    // new name once the mode has changed.
    const auto title = [] {
        return sk3::LoadResString(sk3::ids::kSimulateModeTitle) + sk3::GetSettings()->GetCurrentSimulationModeName();
    };
    EXPECT_EQ(plat::WindowGetText(log->GetSafeHandle()), title());
    ASSERT_TRUE(sk3::GetSettings()->SetSimulationMode(2));
    // Read after the mode is set but before the restart. If the setting alone renamed the window,
    // the last title comparison would find no difference and fail.
    const std::string before = plat::WindowGetText(log->GetSafeHandle());
    View().RestartBrowser("http://again/");
    Run();
    EXPECT_EQ(plat::WindowGetText(log->GetSafeHandle()), title());
    EXPECT_NE(plat::WindowGetText(log->GetSafeHandle()), before);
    EXPECT_FALSE(log->IsVisible()) << "later starts leave it as the user has it";
}

// Beside the main window and the screen window of a handset whose screen floats.
TEST_F(LogTitleTest, TheFirstLogWindowStandsBesideAFloatingScreenToo)
{
    // The handset has to be installed before Start can choose it by name.
    AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
    Start({}, "FLOAT");
    sk3::CDlgViewLog* log = View().GetLogWindow();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->IsVisible());
    const plat::Rect own = plat::WindowGetRect(log->GetSafeHandle());
    // Two rectangles are apart when one ends where the other begins or earlier, on either axis.
    // Edges that touch pass: a left of 300 against a right of 300 is no overlap.
    const auto apart = [&own](const plat::Rect& r) {
        return own.left >= r.right || own.right <= r.left || own.top >= r.bottom || own.bottom <= r.top;
    };
    EXPECT_TRUE(apart(plat::WindowGetRect(Frame().GetSafeHandle())));
    const plat::WindowHandle screen = View().GetBrowserWnd().GetSafeHandle();
    // If the screen were docked in the view, the check against it would say nothing about a
    // floating one.
    ASSERT_EQ(plat::WindowParent(screen), plat::kNoWindow) << "the screen floats";
    EXPECT_TRUE(apart(plat::WindowGetRect(screen)));
    EXPECT_LE(own.right, plat::Display().screenRect().right) << "on the screen";
}

TEST_F(LogTitleTest, APreviewStartLeavesTheLogWindowHidden)
{
    Start({"/preview"});
    // A preview start still creates the log window; it only keeps it hidden.
    ASSERT_NE(View().GetLogWindow(), nullptr);
    EXPECT_FALSE(View().GetLogWindow()->IsVisible());
}

}  // namespace

namespace {

using namespace viewtest;

class LogSaveTest : public ViewTest {};

// The list is as wide as its widest line, so that a long header can be
// scrolled to; it starts again from nothing with the lines.
TEST_F(LogSaveTest, TheListIsAsWideAsItsWidestLine)
{
    Start({});
    sk3::CDlgViewLog* log = View().GetLogWindow();
    ASSERT_NE(log, nullptr);
    // The start may have logged lines of its own, and the width must be measured from an empty
    // list.
    log->SendCommand(sk3::IDC_LOG_CLEAR);
    const plat::WindowHandle list = log->GetItem(sk3::IDC_LOG_LIST);
    const auto extent = [list] { return plat::MessageSend(list, plat::ui::msg::LbGetHorizontalExtent, 0, 0); };
    EXPECT_EQ(extent(), 0);
    const std::string wide = "User-Agent: " + std::string(200, 'W');
    // One call brings three lines with the widest in the middle, so a width taken from only the
    // first or the last line would be found out.
    View().OnAddLog({}, "short\r\n" + wide + "\r\nshort again");
    // Measured with the list's own font, as another font would give another width. The checks
    // allow up to 8 more for a margin.
    const int32_t widest = plat::ui::TextWidth(plat::ui::ControlFont(list), wide);
    EXPECT_GE(extent(), widest);
    EXPECT_LE(extent(), widest + 8);
    EXPECT_GT(extent(), plat::WindowClientRect(list).width()) << "wider than the list";
    View().OnAddLog({}, "x");
    EXPECT_GE(extent(), widest) << "a shorter line keeps it";
    log->SendCommand(sk3::IDC_LOG_CLEAR);
    EXPECT_EQ(extent(), 0);
}

// Save writes the lines the window lists, in their order, where the user
// names the file; the folder is where the next save opens.
TEST_F(LogSaveTest, SaveWritesTheListedLinesWhereTheUserNamesTheFile)
{
    Start({});
    sk3::CDlgViewLog* log = View().GetLogWindow();
    ASSERT_NE(log, nullptr);
    log->SendCommand(sk3::IDC_LOG_CLEAR);
    // Splits into four lines: the request, the host, the empty line and the four bytes after it.
    // Those bytes must come out of the file unchanged.
    View().OnAddLog({}, "GET / HTTP/1.1\r\nHost: page.example\r\n\r\n\x93\xfa\x96\x7b");
    ASSERT_EQ(log->GetShownCount(), 4u);
    std::filesystem::create_directories(native_ + "/logs");
    ASSERT_TRUE(sk3::GetSettings()->SetLogFilePath(SystemPath("logs") + "\\"));
    {
        // Has to stand ready before the command, which does not return until the save dialog is
        // closed.
        FileDialogAnswer answer("http");
        log->SendCommand(sk3::IDC_LOG_SAVE);
        (void)answer.Offered();
    }
    std::ifstream in(native_ + "/logs/http.txt", std::ios::binary);
    ASSERT_TRUE(in) << "the default extension is added";
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last line was logged without a line end and is saved with one, like the others.
    EXPECT_EQ(saved, "GET / HTTP/1.1\r\nHost: page.example\r\n\r\n\x93\xfa\x96\x7b\r\n");
    EXPECT_EQ(sk3::GetSettings()->GetLogFilePath(), SystemPath("logs") + "\\");
    EXPECT_TRUE(shown.empty());
}

// Asked to close while the save dialog is open, the program stays: the log
// window and its lines are still there when the user has chosen the file.
TEST_F(LogSaveTest, TheProgramDoesNotCloseUnderTheSaveDialog)
{
    Start({});
    sk3::CDlgViewLog* log = View().GetLogWindow();
    ASSERT_NE(log, nullptr);
    View().OnAddLog({}, "kept");
    std::filesystem::create_directories(native_ + "/logs");
    ASSERT_TRUE(sk3::GetSettings()->SetLogFilePath(SystemPath("logs") + "\\"));
    const plat::WindowHandle frame = Frame().GetSafeHandle();
    // The command below holds this thread until the dialog closes, so a second thread has to find
    // the dialog, send the close and answer it. It works with window handles only.
    std::thread closer([frame] {
        plat::WindowHandle dialog = plat::kNoWindow;
        // Waits until the dialog is not only found but visible, for up to 2000 passes of 10 ms,
        // about 20 seconds.
        for (int i = 0; i < 2000 && !(dialog != plat::kNoWindow && plat::WindowIsVisible(dialog)); ++i) {
            dialog = plat::WindowFind("NxOpenFileDialog", "");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Sent before the name is typed and OK is pressed, so the request to close meets the
        // dialog while it is open.
        plat::MessageSend(frame, plat::msg::Close, 0, 0);
        for (plat::WindowHandle child : plat::WindowChildren(dialog)) {
            if (plat::WindowClassOf(child) == plat::ui::kEditClass)
                plat::ui::ControlSetText(child, "after");
        }
        for (plat::WindowHandle child : plat::WindowChildren(dialog))
            if (plat::WindowClassOf(child) == plat::ui::kButtonClass && plat::WindowGetText(child) == "OK")
                plat::MessageSend(child, plat::ui::msg::BmClick, 0, 0);
    });
    log->SendCommand(sk3::IDC_LOG_SAVE);
    // Joined before the checks, and because destroying a thread that is still joinable ends the
    // program.
    closer.join();
    EXPECT_TRUE(plat::WindowExists(frame));
    // The file shows that the save ran to its end after the refused close, with the extension
    // added to the typed "after".
    EXPECT_TRUE(plat::ReadWholeFile(SystemPath("logs/after.txt")));
}

}  // namespace
