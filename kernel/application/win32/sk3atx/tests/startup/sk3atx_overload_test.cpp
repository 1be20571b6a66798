// The speed adjustment as a host drives it: the exports reach the browser
// window's controller, and every end reaches the host through slot 14.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"

#include <cstring>
#include <string>

namespace {

int64_t gCounter = 0;
int64_t TestCounter() { return gCounter; }

// A timed read of `bytes` that took `seconds`, as the TCP read peer reports it.
void TimedRead(int32_t bytes, double seconds)
{
    gCounter = 0;
    CommOverload_NotifyReadStart();
    gCounter = static_cast<int64_t>(seconds * static_cast<double>(CommOverload_PerformanceFrequency()));
    CommOverload_CountBytes(bytes);
    CommOverload_NotifyReadEnd();
}

class OverloadTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        CommOverload_SetCounterProc(TestCounter);
        host.Clear();
    }
    void TearDown() override
    {
        AbortAdjustCommOverload();
        CommOverload_SetCounterProc(nullptr);
        BrowserTest::TearDown();
    }
    std::vector<std::string> Ends() const
    {
        std::vector<std::string> ends;
        for (const HostCall& call : host.Of(14))
            ends.push_back(call.args.at(0));
        return ends;
    }
};

// Measured once: the mode exports answer 24 before, 18 during, and then work.
// 1,000 bytes in 2 ms at 9,600 bit/s: 8000 / 9600 - 2 / 1000 ms per byte, so
// a later read of 10,240 bytes waits 8,512 ms.
TEST_F(OverloadTest, AdjustThenSwitchTheModeOn)
{
    int32_t mode = -1;
    const int32_t before = SetCommOverloadMode(1);
    const int32_t beforeGet = GetCommOverloadMode(&mode);
    // A controller adjusted by an earlier test in this program is adjusted for good.
    if (before != 0) {
        EXPECT_EQ(before, 24);
        EXPECT_EQ(beforeGet, 24);
    }
    (void)ResetCommOverload();

    ASSERT_EQ(AdjustCommOverload("http://example.test/", 9600), 0);
    EXPECT_EQ(AdjustCommOverload("http://example.test/", 9600), 18);
    EXPECT_EQ(SetCommOverloadMode(1), 18);
    EXPECT_EQ(GetCommOverloadMode(&mode), 18);
    EXPECT_EQ(ResetCommOverload(), 18);
    EXPECT_TRUE(Ends().empty());

    TimedRead(1000, 0.002);
    EXPECT_EQ(Ends(), std::vector<std::string>{"0"});
    EXPECT_NEAR(CommOverload_GetByteDelay(), 8000.0 / 9600.0 - 2.0 / 1000.0, 1e-9);
    EXPECT_EQ(GetCommOverloadMode(&mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(SetCommOverloadMode(5), 0);
    EXPECT_EQ(GetCommOverloadMode(&mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(CommOverload_ReadDelayMs(10240), 8512u);

    // A reset keeps the adjustment: the mode answers, off, with no delay.
    EXPECT_EQ(ResetCommOverload(), 0);
    EXPECT_EQ(GetCommOverloadMode(&mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(CommOverload_GetByteDelay(), 0.0);
}

// What ends a running adjustment, and the status the host is told.
TEST_F(OverloadTest, EveryEndIsReported)
{
    struct Row {
        const char* name;
        void (*end)();
        const char* status;
    };
    const Row rows[] = {
        {"host navigates", [] { SetLocation("http://other.test/"); }, "1"},
        {"host reloads", [] { ReloadContents(); }, "1"},
        {"host aborts", [] { AbortAdjustCommOverload(); }, "3"},
        {"read of nothing", [] { TimedRead(0, 0.001); }, "2"},
        {"browser error",
         [] {
             TBrowserCommand command{};
             command.fType = TOVA_BROWSER_CMD_ERRORNOTICE;
             command.fNoticeKind = 4;
             command.fWindow = GetGlueBrowserWindow()->fCoreWindow;
             ASSERT_TRUE(TBrowser_PostCommand(GetGlueBrowser(), &command));
             (void)TBrowserMain_WakeUp(GetGlueBrowserMain());
             BrowserTest_RunUntilIdle();
         },
         "4"},
        // Asked for, not only made: a step to no entry is still the host navigating.
        {"host jumps to no entry", [] { (void)JumpHistory(-7); }, "1"},
        {"host opens a window", [] { SetLocationWithNewWindow("http://other.test/"); }, "1"},
    };
    for (const Row& row : rows) {
        BrowserTest_RunUntilIdle();  // the last row's page is loaded
        host.Clear();
        ASSERT_EQ(AdjustCommOverload("http://example.test/", 9600), 0) << row.name;
        row.end();
        EXPECT_EQ(Ends(), std::vector<std::string>{row.status}) << row.name;
        EXPECT_EQ(CommOverload_IsActive(), 0) << row.name;
        // Once over, nothing more is reported.
        host.Clear();
        AbortAdjustCommOverload();
        SetLocation("http://third.test/");
        EXPECT_TRUE(Ends().empty()) << row.name;
    }
}

// The measuring page is the adjustment's own navigation: not even a local
// PDF, which the glue opens itself, ends the adjustment it is loaded for.
TEST_F(OverloadTest, TheMeasuringPageIsNoOtherNavigation)
{
    CBrowserGlue* glue = GetBrowserGlue();
    const int32_t mode = glue->fPDF.fMode;
    glue->fPDF.fMode = 1;
    ASSERT_EQ(AdjustCommOverload("file:///C:/sk3atx_overload_none.pdf", 9600), 0);
    BrowserTest_RunUntilIdle();
    glue->fPDF.fMode = mode;
    EXPECT_EQ(CommOverload_IsActive(), 1);
    EXPECT_TRUE(Ends().empty());
}

// The page shown is measured by loading it again in its place: the focus
// stays on the link the user had moved it to.
TEST_F(OverloadTest, TheMeasuringPageShownIsReloadedInPlace)
{
    TempPages pages("sk3atx_overload_");
    const std::string url =
        pages.Add("a.html", "<a href='x1.html'>one</a><br><a href='x2.html'>two</a><br><a href='x3.html'>three</a>");
    SetLocation(url.c_str());
    BrowserTest_RunUntilIdle();
    const auto focused = [] {
        int32_t isLink = 0;
        TAbiVariant text{};
        (void)GetCurrentFocusInfo(&isLink, &text);
        return isLink ? VariantText(text) : std::string();
    };
    for (int i = 0; i < 3 && focused().find("x2.html") == std::string::npos; ++i) {
        (void)SendButtonAction(15);
        BrowserTest_RunUntilIdle();
    }
    ASSERT_NE(focused().find("x2.html"), std::string::npos);
    ASSERT_EQ(AdjustCommOverload(url.c_str(), 9600), 0);
    BrowserTest_RunUntilIdle();
    EXPECT_NE(focused().find("x2.html"), std::string::npos);
}

// The browser's restart clears the simulation but not the adjustment.
TEST_F(OverloadTest, RestartKeepsTheAdjustedFlag)
{
    ASSERT_EQ(AdjustCommOverload("http://example.test/", 9600), 0);
    TimedRead(1000, 0.002);
    ASSERT_EQ(SetCommOverloadMode(1), 0);
    EndBrowser();
    ASSERT_EQ(StartRecordedBrowser(), 0);
    int32_t mode = -1;
    EXPECT_EQ(GetCommOverloadMode(&mode), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(CommOverload_GetByteDelay(), 0.0);
}

// The log peers find the pane shown in a core window, and the page notes
// reach the host through slot 46.
TEST_F(OverloadTest, CommLogReachesThePaneOfACoreWindow)
{
    CGlueWindow* window = GetGlueBrowserWindow();
    // The page's drawing pane in place of the glue window's pane window, as
    // the display makes it.
    const THostRect rect{0, 0, 240, 320};
    CPane* pane = CPane_New(window->fFrame, &rect, false, 0, 32);
    ASSERT_NE(pane, nullptr);
    const THostWindow saved = window->fPane;
    window->fPane = pane->fWindow;
    PaneLog_Begin(&pane->fCommLog, "http://a.test/", "", 1);
    ASSERT_NE(pane->fCommLog, nullptr);
    LogPeer_NotifyRequest(window->fCoreWindow, nullptr, 0, "http://a.test/x", 15);
    EXPECT_EQ(pane->fCommLog->fRequestCount, 1);
    EXPECT_STREQ(LogText_Get(&pane->fCommLog->fRequests[0].fURL), "http://a.test/x");
    BREK2HTMLDebugDumpPeer(window->fCoreWindow, 6, nullptr, nullptr, nullptr);
    ASSERT_EQ(host.Of(46).size(), 1u);
    EXPECT_EQ(host.Of(46)[0].args, (std::vector<std::string>{"0", "0", "6"}));
    // An anchor event writes the page's log out before it reaches the host.
    host.Clear();
    CBrowserWnd_NotifyAnchorEvent(&window->fCoreWindow->fRootPane, 3, "tel:0");
    EXPECT_EQ(pane->fCommLog, nullptr);
    EXPECT_EQ(host.Slots(), (std::vector<int>{26, 25}));
    PaneLog_Cancel(&pane->fCommLog);
    window->fPane = saved;
    CPane_Delete(pane);
    // Without a drawing pane the peers do nothing.
    LogPeer_NotifyRequest(window->fCoreWindow, nullptr, 0, "http://a.test/x", 15);
}

}  // namespace
