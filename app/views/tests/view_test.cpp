// The browser view: the start sequence against a fake kernel, failed starts, events, result names.
#include "app/views/tests/view_fixture.h"

#include "app/views/event_sink.h"
#include "app/dialogs/kernel_dialogs.h"
#include "app/shell/work_folder.h"
#include "common/operator_style_sheet.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/sys/debug.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace viewtest {
namespace {

using sk3::CSK3StdView;

TEST_F(ViewTest, StartsTheSkinsKernelInThreeStepsAndOpensTheFirstPage)
{
    Start({"http://example.test/a%20b.html"});
    ASSERT_TRUE(View().IsBrowserRunning());
    const int load = FirstCall("GetActiveXVersion");
    const int firstPushed = LastCall("SetPrefFitIntoPane");
    const int lastPushed = LastCall("SetPrefSecondaryDNS");
    const int start = FirstCall("StartBrowser");
    const int open = FirstCall("SetLocation");
    // Loading (32827), then the preferences and the start (32828), then the page (32803).
    ASSERT_GE(load, 0);
    EXPECT_LT(load, firstPushed);
    EXPECT_LT(firstPushed, lastPushed);
    EXPECT_LT(lastPushed, start);
    EXPECT_LT(start, open);
    // The zoom bar's 100 %: a kernel never told its rate draws at 800 %.
    const int zoom = LastCall("SetZoomRate");
    ASSERT_GE(zoom, 0);
    EXPECT_LT(zoom, start);
    EXPECT_EQ(FakeKernel().Last("SetZoomRate")->args[0].Int(), 3);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/a%20b.html");
    // The handset's default style sheet reaches the kernel line by line (the
    // skin trims only the last line feed): links are underlined by it.
    std::string sheet = kOperatorDefaultStyleSheet;
    sheet.pop_back();
    EXPECT_EQ(FakeKernel().Last("SetPrefDefaultStyleSheet")->args[0].text, sheet);
    EXPECT_LT(LastCall("SetPrefDefaultStyleSheet"), start);
    EXPECT_EQ(View().GetKernelName(), "fake_kernel_172.dll");
    EXPECT_EQ(View().GetKernelVersion(), 172);
    EXPECT_TRUE(View().IsStarted());
    EXPECT_TRUE(shown.empty()) << shown.front().text;

    // The events of the page load reached the view: URL (as the kernel gave
    // it, what reopens the page), title in the frame's caption, history
    // state, progress ended.
    EXPECT_EQ(View().GetCurrentURL(), "http://example.test/a%20b.html");
    EXPECT_EQ(Frame().GetURLText(), "http://example.test/a%20b.html");
    EXPECT_EQ(View().GetPageTitle(), "Fake page");
    EXPECT_EQ(Frame().GetText(), "Fake page - Sim");
    EXPECT_FALSE(View().IsLoading());
    // The status indicator turned its progress frames while the page loaded and stopped at its end.
    auto& indicator = dynamic_cast<sk3::CSK3CNTView&>(View()).GetStatusIndicator();
    EXPECT_EQ(indicator.GetProgressFrame(), 0);
    EXPECT_EQ(indicator.GetWidth(), View().GetTerminalList().GetCurrentSkin()->GetSkinBrowserArea().width())
        << "as wide as the screen it stands on";
    const FakeKernelState& k = FakeKernel();
    k.procs.NotifyContentsProgressState(k.user, 0);
    EXPECT_EQ(indicator.GetProgressFrame(), 1);
    k.procs.NotifyContentsProgressState(k.user, 1);
    EXPECT_EQ(indicator.GetProgressFrame(), 0);
}

TEST_F(ViewTest, AStartLogsNoFailureOfAMemberThatAnswersNothing)
{
    std::string debug;
    plat::DebugSink before = plat::SetDebugSink([&debug](std::string_view text) { debug += text; });
    Start({"http://example.test/"});
    plat::SetDebugSink(std::move(before));
    ASSERT_GE(FirstCall("SetBrowserDataSaveDirectory"), 0);
    EXPECT_EQ(debug.find("failed"), std::string::npos) << debug;
}

TEST_F(ViewTest, TheBrowserWindowDocksIntoTheScreenAreaOfTheSkin)
{
    Start({});
    sk3::CSK3StdSkin* skin = View().GetTerminalList().GetCurrentSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetSkinName(), "FAKE");
    const sk3::CRect area = skin->GetSkinBrowserArea();
    EXPECT_EQ(View().GetBrowserWnd().GetRect(), (plat::Rect{area.left, area.top, area.right, area.bottom}));
    EXPECT_EQ(View().GetBrowserWnd().GetParentHandle(), View().GetSafeHandle());
    EXPECT_EQ(plat::WindowParent(View().GetControl().GetSafeHandle()), View().GetBrowserWnd().GetSafeHandle());
    EXPECT_EQ(View().GetClientRect().width(), skin->GetSkinSize().cx);
    EXPECT_EQ(View().GetClientRect().height(), skin->GetSkinSize().cy);
    // Without a URL the home page opens.
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, sk3::GetSettings()->GetHomePageURL());
}

TEST_F(ViewTest, AMissingKernelIsNamedWithItsVersionAndASecondStartStillWorks)
{
    Start({}, "MISSING");
    EXPECT_FALSE(View().IsBrowserRunning());
    EXPECT_EQ(sk3::GetSettings()->skinName, "") << "none started yet: the next start chooses again";
    EXPECT_FALSE(View().GetBrowserWnd().IsVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "It can't access DLL\n\"missing_kernel.dll   Ver.1.72\"");
    EXPECT_EQ(shown[0].style, 0x1030u);
    EXPECT_EQ(Frame().GetStatusBar().GetPaneText(0), "SK3ATX_ERROR_DLL_LOAD");
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 0);

    // The failed start leaves nothing behind: the next handset starts, and
    // the success clears the failure's name from the status bar.
    View().SelectTerminal("FAKE", "http://example.test/", false);
    Run();
    EXPECT_TRUE(View().IsBrowserRunning());
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/");
    EXPECT_EQ(Frame().GetStatusBar().GetPaneText(0), "");
    EXPECT_EQ(shown.size(), 1u);
    // A handset that cannot start is never kept as the one in use: the last one that started is.
    View().SelectTerminal("MISSING", "http://example.test/", false);
    Run();
    EXPECT_FALSE(View().IsBrowserRunning());
    EXPECT_EQ(sk3::GetSettings()->skinName, "FAKE");
}

TEST_F(ViewTest, ABrowserThatDoesNotStartIsReportedAndHidden)
{
    FakeKernel().startResult = 7;
    Start({"http://example.test/"});
    EXPECT_FALSE(View().IsBrowserRunning());
    EXPECT_FALSE(View().GetBrowserWnd().IsVisible());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"It can't start browser"});
    EXPECT_EQ(Frame().GetStatusBar().GetPaneText(0), "SK3ATX_ERROR_BROWSER_BOOT_FAILED");
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 0);
}

TEST_F(ViewTest, ASkinSwitchRestartsTheBrowserOnTheCurrentPage)
{
    AddHandset("OTHER", "fake_kernel_172.dll", 172, 0);
    Start({"http://example.test/page.html"});
    ASSERT_EQ(View().GetCurrentURL(), "http://example.test/page.html");
    FakeKernel().calls.clear();
    // A hand-over of a skin file selects it and reopens the current page.
    std::string file = SystemPath(std::string("install/Terminals/OTHER/") + sk3::kKeyFileName);
    app->mainWindow->GetActiveDocument()->UpdateAllViews(nullptr, sk3::kHintHandOverSkin, &file);
    Run();
    EXPECT_EQ(FakeKernel().Count("EndBrowser"), 1);
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/page.html");
}

// A handset chosen with a page opens that page when the list takes its
// address; with none, or one it refuses, the page that is open.
TEST_F(ViewTest, AHandsetChosenWithAPageOpensItOrElseTheCurrentOne)
{
    AddHandset("OTHER", "fake_kernel_172.dll", 172, 0);
    Start({"http://example.test/page.html"});
    const struct {
        const char* asked;
        const char* opened;
    } cases[] = {
        {"http://example.test/new.html", "http://example.test/new.html"},
        {"gopher://example.test/", "http://example.test/page.html"},
        {"", "http://example.test/page.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        View().SelectTerminal("FAKE", "http://example.test/page.html", false);
        Run();
        ASSERT_EQ(View().GetCurrentURL(), "http://example.test/page.html");
        View().SelectTerminal("OTHER", c.asked, false);
        Run();
        ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
        EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, c.opened);
    }
}

// The kernel is not ended or unloaded under a callback of its own: a
// restart asked for while one of its events is handled (the event itself, or
// a hand-over that comes through the loop of a box the event opened) follows
// once the event is over.
TEST_F(ViewTest, ARestartAskedDuringAKernelEventWaitsForItsEnd)
{
    AddHandset("OTHER", "fake_kernel_172.dll", 172, 0);
    Start({"http://example.test/page.html"});
    std::string file = SystemPath(std::string("install/Terminals/OTHER/") + sk3::kKeyFileName);
    const struct {
        const char* name;
        std::function<void()> event;
        const char* skin;
    } cases[] = {
        {"a hand-over while a box is up",
         [&] {
             plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
                 app->mainWindow->GetActiveDocument()->UpdateAllViews(nullptr, sk3::kHintHandOverSkin, &file);
                 plat::LoopRunUntilIdle(5000);
                 return plat::ui::IDOK;
             });
             EXPECT_EQ(Procs().NotifyShowMessageBox(User(), "Wait", "", 0), 0);
             plat::ui::MessageBoxSetHook(nullptr);
         },
         "OTHER"},
        // From a display of the user's own: on the default one already the browser is kept.
        {"the default display",
         [] {
             ASSERT_TRUE(sk3::GetSettings()->SetDispDotSize({250, 330}));
             Procs().NXHTMLExt_NotifyDefaultWindow(User());
         },
         "OTHER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel().calls.clear();
        c.event();
        EXPECT_EQ(FakeKernel().Count("EndBrowser"), 0);
        EXPECT_EQ(FakeKernel().Count("GetActiveXVersion"), 0);
        Run();
        EXPECT_EQ(FakeKernel().Count("EndBrowser"), 1);
        EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
        EXPECT_EQ(View().GetTerminalList().GetCurrentSkin()->GetSkinName(), c.skin);
        EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/page.html");
    }
}

// Ending a kernel serves the host's messages while the kernel's thread
// stops: a restart they ask for (new start values handed over with a skin,
// a start request) is kept for the start that follows the end, one start
// that opens the page the later request named.
TEST_F(ViewTest, ARestartAskedWhileTheKernelEndsIsKeptForTheStartThatFollows)
{
    const struct {
        const char* name;
        std::function<void()> ask;
        const char* page;
    } cases[] = {
        // Asked for at the page being left: the restart under way is that start.
        {"a start request", [this] { View().SendCommand(sk3::IDC_NOTIFY_START_BROWSER); },
         "http://example.test/next.html"},
        {"a restart with a page", [this] { View().RestartBrowser("http://example.test/asked.html"); },
         "http://example.test/asked.html"},
        {"a restart without a page", [this] { View().RestartBrowser(""); }, nullptr},
        {"a restart asked under a box of the end",
         [this] {
             plat::ui::MessageBoxSetHook([this](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
                 View().RestartBrowser("http://example.test/boxed.html");
                 return plat::ui::IDOK;
             });
             (void)Procs().NotifyShowMessageBox(User(), "Ending", "", 0);
             plat::ui::MessageBoxSetHook(nullptr);
         },
         "http://example.test/boxed.html"},
    };
    Start({"http://example.test/page.html"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel().calls.clear();
        FakeKernel().handlers["EndBrowser"] = [&c](FakeKernelCall&) {
            c.ask();
            return 0;
        };
        View().RestartBrowser("http://example.test/next.html");
        Run();
        FakeKernel().handlers.erase("EndBrowser");
        EXPECT_EQ(FakeKernel().Count("EndBrowser"), 1);
        EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
        EXPECT_TRUE(View().IsBrowserRunning());
        if (c.page) {
            ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
            EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, c.page);
        } else {
            EXPECT_EQ(FakeKernel().Last("SetLocation"), nullptr);
        }
    }
}

TEST_F(ViewTest, CommunicationLogLinesReachTheLogStore)
{
    Start({});
    const FakeKernelState& k = FakeKernel();
    k.procs.NotifyAddHTTPLog(k.user, "GET / HTTP/1.1\r\nHost: a.test\r\n", 0);
    k.procs.NotifyAddHTTPLog(k.user, "HTTP/1.1 200 OK", 1);
    k.procs.NXHTMLExt_NotifyAddLog(k.user, "http://a.test/", "script line");
    std::vector<std::string> lines;
    for (const auto& line : View().GetLogStore().Lines())
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"===== Request =====", "GET / HTTP/1.1", "Host: a.test",
                                               "===== Responce =====", "HTTP/1.1 200 OK", "script line"}));
    // The log window shows them as they come, and the Log Screen command shows and hides it.
    sk3::CDlgViewLog* window = View().GetLogWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetShownCount(), 6u);
    EXPECT_TRUE(window->IsVisible()) << "the first start shows it";
    View().SendCommand(sk3::ID_LOG_SCREEN);
    EXPECT_FALSE(window->IsVisible());
    View().SendCommand(sk3::ID_LOG_SCREEN);
    EXPECT_TRUE(window->IsVisible());
}

// A store held to a maximum drops its oldest line for each new one, so its
// count stops growing: the window still shows what the store holds.
TEST_F(ViewTest, TheLogWindowFollowsAStoreAtItsMaximum)
{
    Start({});
    const FakeKernelState& k = FakeKernel();
    sk3::CDlgViewLog* window = View().GetLogWindow();
    ASSERT_NE(window, nullptr);
    View().GetLogStore().SetMaxLines(3);
    for (const char* text : {"one", "two", "three", "four", "five\nsix"})
        k.procs.NXHTMLExt_NotifyAddLog(k.user, "http://a.test/", text);
    const plat::WindowHandle list = window->GetItem(sk3::IDC_LOG_LIST);
    std::vector<std::string> shown(size_t(plat::MessageSend(list, plat::ui::msg::LbGetCount, 0, 0)));
    for (size_t i = 0; i < shown.size(); ++i)
        plat::MessageSend(list, plat::ui::msg::LbGetText, static_cast<plat::WParam>(i),
                          reinterpret_cast<plat::LParam>(&shown[i]));
    EXPECT_EQ(shown, (std::vector<std::string>{"four", "five", "six"}));
    EXPECT_EQ(plat::MessageSend(list, plat::ui::msg::LbGetCurSel, 0, 0), 2) << "the latest line is selected";
    // Cleared, the store starts the list over, and its width with it.
    const auto wide = plat::MessageSend(list, plat::ui::msg::LbGetHorizontalExtent, 0, 0);
    View().GetLogStore().Clear();
    k.procs.NXHTMLExt_NotifyAddLog(k.user, "http://a.test/", "7");
    std::string only;
    plat::MessageSend(list, plat::ui::msg::LbGetText, 0, reinterpret_cast<plat::LParam>(&only));
    EXPECT_EQ(plat::MessageSend(list, plat::ui::msg::LbGetCount, 0, 0), 1);
    EXPECT_EQ(only, "7");
    EXPECT_LT(plat::MessageSend(list, plat::ui::msg::LbGetHorizontalExtent, 0, 0), wide);
}

TEST_F(ViewTest, KernelBoxesAreConvertedBothWays)
{
    Start({});
    const FakeKernelState& k = FakeKernel();
    answers = {plat::ui::IDNO};
    EXPECT_EQ(k.procs.NotifyShowMessageBox(k.user, "Go on?", "ignored", 0x204), 3);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, 0x34u);  // Yes/No with the exclamation mark
    EXPECT_EQ(shown[0].text, "Go on?");
    EXPECT_EQ(k.procs.NotifyShowMessageBox(k.user, std::string(600, 'x').c_str(), "", 0x300), 0);
    EXPECT_EQ(shown[1].style, 0x0u);  // OK only, no icon
    EXPECT_EQ(shown[1].text, std::string(500, 'x') + "...");
    // A double-byte character is not split at the limit.
    const std::string wide = std::string(499, 'x') + "\x82\xA0" + "yy";
    k.procs.NotifyShowMessageBox(k.user, wide.c_str(), "", 0);
    EXPECT_EQ(shown[2].text, std::string(499, 'x') + "...");

    const struct {
        long flags;
        int answer;
        int32_t kernel;
    } cases[] = {{0x2, plat::ui::IDCANCEL, 1}, {0x4, plat::ui::IDYES, 2}, {0x8, plat::ui::IDNO, 3}, {0x0, plat::ui::IDOK, 0}};
    for (const auto& c : cases) {
        answers = {c.answer};
        EXPECT_EQ(k.procs.NotifyShowMessageBox(k.user, "m", "", c.flags), c.kernel) << c.flags;
    }
}

TEST_F(ViewTest, AnInnerBoxClosingLeavesTheKernelsOuterBoxHoldingTheKeys)
{
    Start({});
    const FakeKernelState& k = FakeKernel();
    std::vector<int> keysUnderOuter{-1};
    bool usableUnderOuter = true;
    int boxes = 0;
    (void)plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        if (++boxes == 1) {
            // The kernel has more to say while its first box waits.
            k.procs.NotifyShowMessageBox(k.user, "inner", "", 0);
            FakeKernel().calls.clear();
            (void)View().CSK3StdView::TranslateChar('5');
            keysUnderOuter = SentKeys();
            usableUnderOuter = View().IsBrowserUsable();
        }
        return plat::ui::IDOK;
    });
    k.procs.NotifyShowMessageBox(k.user, "outer", "", 0);
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(keysUnderOuter.empty());
    EXPECT_FALSE(usableUnderOuter);
    EXPECT_TRUE(View().IsBrowserUsable());
    FakeKernel().calls.clear();
    (void)View().CSK3StdView::TranslateChar('5');
    EXPECT_EQ(SentKeys(), std::vector<int>{5});
}

TEST_F(ViewTest, ARestartAskedForUnderAKernelsBoxWaitsUntilTheBoxCloses)
{
    // A hand-over's new start values (or skin) come while the page's box
    // waits: the kernel that waits must not be ended under its own call.
    Start({"http://example.test/page.html"});
    const FakeKernelState& k = FakeKernel();
    FakeKernel().calls.clear();
    int endedUnderBox = -1;
    (void)plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        View().OnUpdate(nullptr, sk3::kHintStartValues, nullptr);
        Run();
        endedUnderBox = FakeKernel().Count("EndBrowser");
        return plat::ui::IDOK;
    });
    k.procs.NotifyShowMessageBox(k.user, "wait", "", 0);
    EXPECT_EQ(endedUnderBox, 0);
    Run();
    EXPECT_EQ(FakeKernel().Count("EndBrowser"), 1);
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 1);
    ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/page.html");

    // One still waiting when the program closes is dropped.
    FakeKernel().calls.clear();
    (void)plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        View().OnUpdate(nullptr, sk3::kHintStartValues, nullptr);
        Run();
        return plat::ui::IDOK;
    });
    k.procs.NotifyShowMessageBox(k.user, "wait", "", 0);
    View().ShutDownBrowser();
    Run();
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), 0);
}

TEST_F(ViewTest, ScriptAndAuthenticationDialogsAnswerTheKernel)
{
    Start({});
    const FakeKernelState& k = FakeKernel();
    TAbiBstr text = nullptr;
    {
        DialogAnswer typed("JavaScript Prompt", {{sk3::IDC_DIALOG_INPUT, "yes"}}, plat::ui::IDOK);
        EXPECT_EQ(k.procs.NotifyJavaScriptPrompt(k.user, "Name?", "it ", &text), 0);
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::WideToAnsi(plat::BstrView(text)), "yes");  // typing replaced the default
    plat::BstrFree(text);
    {
        DialogAnswer kept("JavaScript Prompt", {}, plat::ui::IDOK);
        text = nullptr;
        EXPECT_EQ(k.procs.NotifyJavaScriptPrompt(k.user, "Name?", "it", &text), 0);
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(plat::WideToAnsi(plat::BstrView(text)), "it");
    plat::BstrFree(text);
    {
        DialogAnswer cancelled("JavaScript Prompt", {}, plat::ui::IDCANCEL);
        text = nullptr;
        EXPECT_EQ(k.procs.NotifyJavaScriptPrompt(k.user, "Name?", "", &text), 1);
        EXPECT_EQ(text, nullptr);
    }
    {
        DialogAnswer accepted("JavaScript Confirm", {}, plat::ui::IDOK);
        EXPECT_EQ(k.procs.NotifyJavaScriptConfirm(k.user, "Sure?"), 0);
    }
    {
        DialogAnswer refused("JavaScript Confirm", {}, plat::ui::IDCANCEL);
        EXPECT_EQ(k.procs.NotifyJavaScriptConfirm(k.user, "Sure?"), 1);
    }
    TAbiBstr user = nullptr, password = nullptr;
    {
        DialogAnswer login("Authentication", {{sk3::IDC_DIALOG_USER, "ann"}, {sk3::IDC_DIALOG_PASSWORD, "pw"}},
                           plat::ui::IDOK);
        EXPECT_EQ(k.procs.NotifyHTTPAuthentication(k.user, &user, &password), 0);
    }
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(plat::WideToAnsi(plat::BstrView(user)), "ann");
    EXPECT_EQ(plat::WideToAnsi(plat::BstrView(password)), "pw");
    plat::BstrFree(user);
    plat::BstrFree(password);
    {
        DialogAnswer accepted("Server Certification Confirm", {}, plat::ui::IDOK);
        EXPECT_EQ(k.procs.NotifyServerCertificationConfirm(k.user, 7), 2);
    }
    {
        DialogAnswer refused("Server Certification Confirm", {}, plat::ui::IDCANCEL);
        EXPECT_EQ(k.procs.NotifyServerCertificationConfirm(k.user, 7), 3);
    }
    // Nothing went to the kernel as a handset key while the dialogs were up, and input is back.
    EXPECT_EQ(FakeKernel().Count("SendButtonAction"), 0);
    EXPECT_TRUE(View().IsIdle());
}

TEST_F(ViewTest, ErrorsAreNamedOnceAndAbortTheLoad)
{
    Start({"http://example.test/"});
    // The abort flag stops a load that failed, not the first page as it starts.
    EXPECT_EQ(FakeKernel().Count("AbortLoadingContents"), 0);
    const FakeKernelState& k = FakeKernel();
    k.procs.NotifyBrowserError(k.user, 1, 5, "");
    k.procs.NotifyBrowserError(k.user, 1, 6, "http://x/");
    Run();
    ASSERT_EQ(shown.size(), 1u);  // only the first error is shown
    EXPECT_EQ(shown[0].text, "SK3ATX_INTERNAL_ERR_HTTP_DNS_NOTFOUND\nurl: ");
    EXPECT_GE(FakeKernel().Count("AbortLoadingContents"), 1);
    EXPECT_EQ(View().GetBrowserErrorCount(), 2) << "a capture fails on a suppressed error too";
}

TEST_F(ViewTest, TheSuggestedDownloadNameStaysInTheWorkFolder)
{
    Start({});
    const std::string folder = sk3::GetWorkFolderPath();
    for (const char* suggested : {"../../x", "..\\..\\x", "/etc/x", "C:x", "/etc/C:x", "x"})
        EXPECT_EQ(View().GetDownloadPath(suggested), folder + "\\x") << suggested;
    EXPECT_EQ(View().GetDownloadPath(".."), folder + "\\download");
    // Double-byte names whose trail byte is the backslash's keep every character.
    struct Row {
        const char* suggested;
        const char* saved;
    };
    for (const Row& row : {Row{"\x95\x5c.pdf", "\x95\x5c.pdf"}, Row{"../\x83\x5c\x83\x74\x83\x67.zip", "\x83\x5c\x83\x74\x83\x67.zip"},
                           Row{"\x95\x5c\\x", "x"}})
        EXPECT_EQ(View().GetDownloadPath(row.suggested), folder + "\\" + row.saved) << row.saved;
    // Through the event: the kernel gets the path as its answer.
    const FakeKernelState& k = FakeKernel();
    TAbiBstr answer = nullptr;
    k.procs.NotifyFileDownload(k.user, "../../x", &answer);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(plat::WideToAnsi(plat::BstrView(answer)), folder + "\\x");
    plat::BstrFree(answer);
}

TEST_F(ViewTest, DownloadsShowNoDialogAndNoBoxAtTheEnd)
{
    Start({});
    const FakeKernelState& k = FakeKernel();
    shown.clear();
    k.procs.NotifyFileDownloadStatus(k.user, "C:\\dl\\f.bin", 10, 100);
    sk3::CDlgDownload* box = View().GetDownloadDialog();
    EXPECT_TRUE(box == nullptr || !box->IsVisible());
    for (const int32_t state : {0, 1, 2})
        k.procs.NotifyFileDownloadEnd(k.user, "C:\\dl\\f.bin", state);
    plat::LoopRunUntilIdle(1000);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(box == nullptr || !box->IsVisible());
}

TEST_F(ViewTest, TheVersionTextsNameTheControlAndTheKernel)
{
    Start({});
    std::string control, product, version, kernel, kernelVersion;
    View().GetVersionTexts(control, product, version, kernel, kernelVersion);
    EXPECT_NE(control.find("sk3atx"), std::string::npos) << control;
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(kernel, "fake_kernel_172.dll");
    EXPECT_EQ(kernelVersion, "1.72");
    DialogAnswer closed("Version Information", {}, plat::ui::IDOK);
    View().SendCommand(sk3::IDM_ACTIVEXINFO);
}

// A handset may name its kernel by a path: the version box reads the
// version of the very kernel that runs.
TEST_F(ViewTest, TheVersionTextsOfAKernelNamedByAPath)
{
    const std::string kernel = *plat::SystemPathFromNative(plat::ProgramFolder() + "/fake_kernel_172.dll");
    AddHandset("PATHED", kernel, 172, 0);
    Start({}, "PATHED");
    ASSERT_TRUE(View().IsBrowserRunning());
    std::string control, product, version, path, kernelVersion;
    View().GetVersionTexts(control, product, version, path, kernelVersion);
    EXPECT_EQ(path, kernel);
    EXPECT_EQ(kernelVersion, "1.72");
}

// A restart asked for while an earlier start is still on its way (a
// hand-over, a handset chosen meanwhile) is the start that counts: the steps
// left of the earlier one neither start the browser before the new kernel is
// loaded nor take the new page with them. The value is the step of the
// earlier start that has run when the restart comes.
class RestartDuringAStart : public ViewTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RestartDuringAStart, IsTheStartThatCounts)
{
    StartRunning();
    View().RestartBrowser("http://first.test/");
    DispatchThroughCommand(GetParam());
    View().RestartBrowser("http://second.test/");
    Run();
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    EXPECT_TRUE(View().IsBrowserRunning());
    ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://second.test/");
    EXPECT_EQ(View().GetCurrentURL(), "http://second.test/");
}

INSTANTIATE_TEST_SUITE_P(Steps, RestartDuringAStart,
                         ::testing::Values(sk3::IDC_START_BROWSER1, sk3::IDC_START_BROWSER2));

// A failing result shows in the status bar by its name, one outside the
// table (a kernel's own value) by its number; a success clears it.
TEST_F(ViewTest, AFailingResultShowsInTheStatusBarNamedOrNumbered)
{
    Start({"http://example.test/page.html"});
    long answer = 0;
    FakeKernel().handlers["JumpHistory"] = [&answer](FakeKernelCall&) { return static_cast<int32_t>(answer); };
    const struct {
        long result;
        const char* text;
    } cases[] = {{10, "SK3ATX_ERROR_HISTORY_NOT_FOUND"}, {27, "27"}, {-3, "-3"}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        answer = c.result;
        View().SendCommand(sk3::ID_HISTORY_BACK);
        EXPECT_EQ(Frame().GetStatusBar().GetPaneText(0), c.text);
    }
}

TEST(ResultNames, CodesHaveTheirNamesAndUnknownCodesNone)
{
    CSK3StdView view;
    EXPECT_EQ(view.GetResultName(0), "SK3ATX_S_OK");
    EXPECT_EQ(view.GetResultName(26), "SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE");
    EXPECT_EQ(view.GetResultName(27), "");
    EXPECT_EQ(view.GetResultName(-1), "");
    EXPECT_EQ(view.GetInternalErrorName(0), "SK3ATX_INTERNAL_ERR_GENERIC");
    EXPECT_EQ(view.GetInternalErrorName(49), "SK3ATX_INTERNAL_ERR_UNKNOWN");
    EXPECT_EQ(view.GetInternalErrorName(50), "");
    EXPECT_EQ(view.GetCommOverloadResultName(4), "SK3ATX_COMM_OVL_COM_ERROR");
    EXPECT_EQ(view.GetCommOverloadResultName(5), "");
    EXPECT_EQ(view.GetCommOverloadResultName(9), "SK3ATX_ERROR_BROWSER_NOT_STARTED");
    EXPECT_EQ(view.GetCaptureResultName(5), "SK3ATX_CAPTURE_UNKNOWN");
    EXPECT_EQ(view.GetProgressStateName(1), "SK3ATX_CONTENTS_PROGRESS_END");
    EXPECT_EQ(view.GetSSLStateName(0), "SK3ATX_SSL_START");
    EXPECT_EQ(view.GetDownloadResultName(2), "SK3ATX_FILE_DOWNLOAD_ABORTED");
    EXPECT_EQ(view.GetDownloadResultName(3), "");
}

TEST_F(ViewTest, TheStartHandsTheKernelTheHandsetsUserAgentAndHostSettings)
{
    sk3::CSK3CNTSettings* early = nullptr;
    Start({"http://example.test/"});
    early = sk3::GetSettings();
    ASSERT_NE(early, nullptr);
    early->SetSER(12345);
    early->SetICC(-7);
    early->SetDispMode(0);
    early->SetDispDotSize({240, 320});
    early->SetDispFontSize(16);
    early->displayImages = 0;
    early->SetUseHostsFile(1);
    early->SetStandByFlash(1);
    early->SetLogMode(0);
    FakeKernel().calls.clear();
    View().RestartBrowser("http://example.test/");
    Run();
    const FakeKernelCall* agent = FakeKernel().Last("SetPrefUserAgent");
    ASSERT_NE(agent, nullptr);
    // The first simulation mode's template: the program's major version, the
    // mode, no images, 240 / (16 / 2) by 320 / 16 characters, the last digits
    // of the serial and card numbers.
    const std::string& text = agent->args[0].text;
    ASSERT_GT(text.size(), 17u) << text;
    EXPECT_EQ(text.substr(0, 15), "Talvex/2.0 NXSM");
    EXPECT_EQ(text.substr(17), "01(c100;TC;W30H20;ser000000000000005;icc00000000000000000007)");
    const int start = LastCall("StartBrowser");
    struct Row {
        const char* name;
        long number;
        const char* text;
    };
    const Row rows[] = {
        {"SetFlashPhoneWaitMode", 1, nullptr},
        {"SetLogOutputMode", 0, nullptr},
        {"SetSimulateMode", 0, "BREK04 (oldest)"},
        {"SetUseHostsFile", 1, nullptr},
        {"SetHostsFilePath", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_GT(LastCall(row.name), start) << "after the start";
        const FakeKernelCall* call = FakeKernel().Last(row.name);
        ASSERT_NE(call, nullptr);
        if (!row.text)
            EXPECT_EQ(call->args[0].Int(), row.number);
        else if (*row.text)
            EXPECT_EQ(call->args[0].text, row.text);
        else
            EXPECT_EQ(call->args[0].text, early->GetHostsFilePath());
    }
    EXPECT_NE(early->GetHostsFilePath().find("hosts"), std::string::npos);
    // Handsets of mode 8 on draw at twice the font size.
    early->SetSimulationMode(8);
    const std::string eight = sk3::HandsetUserAgent(*early, 7);
    EXPECT_EQ(eight, "Talvex/2.0 NXSM0708(c100;TC;W15H10;ser000000000000005;icc00000000000000000007)");
    early->SetSimulationMode(1);
}

TEST(FillTemplateTest, FillsTheKnownConversionsAndCopiesTheRest)
{
    using sk3::TemplateValue;
    const std::vector<TemplateValue> values = {{false, 7, {}}, {true, 0, "TB"}, {false, -3, {}}};
    struct Row {
        const char* format;
        const char* expect;
    };
    const Row rows[] = {
        {"A%02dB%sC%03d", "A07BTBC-03"},
        {"%d|%4s|%-3d|", "7|  TB|-3 |"},
        {"100%% %d", "100% 7"},
        // A conversion the template has no business with is copied, never run.
        {"%n%p%x%f %d", "%n%p%x%f 7"},
        // More conversions than values: the rest gives nothing.
        {"%d%s%d%d%s", "7TB-3"},
        // A width is read to two digits at most.
        {"%999d", "%999d"},
        {"end%", "end%"},
        {"%5", "%5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(sk3::FillTemplate(row.format, values), row.expect);
    }
    // A template that ends inside a conversion is read no further than its end.
    EXPECT_EQ(sk3::FillTemplate(std::string_view("A%5d", 3), values), "A%5");
}

TEST_F(ViewTest, RootCertificatesAreReadFromTheFilesOfTheirFolderOnly)
{
    StartRunning();
    Write("certs/root.crt", "CERT");
    std::filesystem::create_directories(native_ + "/certs/sub");
    // A pipe has no end a read could wait for: it is no certificate file.
    ASSERT_EQ(mkfifo((native_ + "/certs/pipe").c_str(), 0600), 0);
    // A file longer than the control's 32-bit data length is left out, and
    // not read: its bytes are a hole of the file system here.
    Write("certs/long.crt", "");
    ASSERT_EQ(truncate((native_ + "/certs/long.crt").c_str(), off_t(INT32_MAX) + 1), 0);
    sk3::GetSettings()->certificateFolder = SystemPath("certs");
    FakeKernel().calls.clear();
    View().RestartBrowser("");
    Run();
    ASSERT_TRUE(View().IsBrowserRunning());
    std::vector<int32_t> lengths;
    for (const FakeKernelCall& call : FakeKernel().calls)
        if (call.name == "AppendRootCert")
            lengths.push_back(call.args[1].Int());
    EXPECT_EQ(lengths, std::vector<int32_t>{4});
}

}  // namespace
}  // namespace viewtest
