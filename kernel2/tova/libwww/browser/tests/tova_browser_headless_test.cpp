// A page through the whole road without a host window: a link to a file URL,
// the main loop's steps over the queued load and the window's panes, until
// the window's document is done.
#include <vector>

#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_main.h"

using namespace browser_pane_test;

namespace {

// The host side: every command answered with its default reply; the
// window's document states noted.
struct Host {
    TBrowserCommandHandler fHandler{};
    std::vector<int32_t> fDocStates;
    static int32_t Handle(TBrowserCommandHandler* h, TBrowserCommand* c, TBrowserReply* r)
    {
        auto* self = static_cast<Host*>(h->fParameter);
        if (c->fCode == TOVA_BROWSER_CMD_WINDOW_DOC_STATE)
            self->fDocStates.push_back(c->fWindow.fState);
        TBrowser_ReplyToCommand(h->fBrowser, c, r);
        return 0;
    }
};

int32_t SetTimer(TBrowserTimerImpl*, int32_t, TBrowserTimerProc, void*) { return 1; }
int32_t KillTimer(TBrowserTimerImpl*, int32_t) { return 1; }

class HeadlessTest : public PaneTest {};

TEST_F(HeadlessTest, AFileURLIsLoadedUntilTheWindowsDocumentIsDone)
{
    TBrowserTimerImpl timers{};
    ASSERT_TRUE(TBrowserTimerImpl_Initialize(&timers, SetTimer, KillTimer, nullptr));
    TBrowserMain main{};
    ASSERT_TRUE(TBrowserMain_Initialize(&main, &fBrowser, &timers, nullptr));
    Host host;
    ASSERT_TRUE(TBrowserCommandHandler_Initialize(&host.fHandler, &fBrowser, Host::Handle, &host));
    (void)TBrowserMain_SetDefaultCommandHandler(&main, &host.fHandler);

    TBrowserWindow* window = TBrowser_WindowNew(&fBrowser, this, 1, 2);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(fBrowser.fWindows.fFirst, window);
    TContentRequest request{};
    request.fURL = FixedString_NewCS("file:///pages/index.html");
    ASSERT_TRUE(TBrowserPane_LoadRequest(window->fRootPane, window->fRootPane, &request));
    TFixedString_Delete(request.fURL);

    int ticks = 0;
    while (ticks < 20 && (host.fDocStates.empty() || host.fDocStates.back() != 2)) {
        (void)TBrowserMain_Step(&main);
        ++ticks;
    }
    EXPECT_LT(ticks, 20);
    EXPECT_EQ(host.fDocStates, (std::vector<int32_t>{0, 2}));
    ASSERT_NE(window->fRootPane->fContent, nullptr);
    EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(window->fRootPane->fContent), "file:///pages/index.html", 24));
    EXPECT_EQ(window->fProgressInfo.fPercent, 100);
    EXPECT_EQ(window->fDocumentProgressCount, 0);

    TBrowser_WindowDelete(&fBrowser, window);
    EXPECT_EQ(fBrowser.fWindows.fFirst, nullptr);
    TBrowserMain_Finalize(&main);
}

}  // namespace
