// Back and forward over a session of pages and framesets served on the
// loopback: each page and frame comes back where it was scrolled to, with its
// focus, and a step between two states of one frameset loads only the frame
// that changed.
#include <cstdlib>
#include <string>
#include <vector>

#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "history/history_pages.h"
#include "sk3atx_host_test.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class HistoryFramesTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
    }
    static TBrowser* Browser() { return GetGlueBrowser(); }
    static TBrowserPane* Root() { return GetGlueBrowserRootPane(); }
    static TBrowserWindow* Window() { return Root()->fWindow; }

    // Runs the loop until the window has nothing left to load or to ask.
    static bool Settle() { return SettleBrowser(); }
    static TBrowserPane* Frame(int index) { return RootFrame(index); }
    static int32_t ScrollY(TBrowserPane* pane)
    {
        const TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
        return layout ? layout->fScrollY : -1;
    }
    static void ScrollTo(TBrowserPane* pane, int32_t y)
    {
        (void)TBrowserPane_ScrollTo(pane, 0, y);
        (void)plat::LoopRunFor(20);
    }
    static std::string Shown(TBrowserPane* pane)
    {
        if (!pane || !pane->fPageContent || !TContent_URL(pane->fPageContent))
            return "(none)";
        TURLStringText text(TContent_URL(pane->fPageContent));
        const std::string url(text.Text(), size_t(text.Length()));
        const size_t path = url.find('/', url.find("//") + 2);
        return path == std::string::npos ? url : url.substr(path);
    }
    static int32_t FocusIndex(TBrowserPane* pane)
    {
        TPageDepot* depot = TBrowserPane_PageDepot(pane);
        return depot ? TPageDepot_FocusTargetIndex(depot) : -2;
    }
    static bool Focus(TBrowserPane* pane, int32_t index)
    {
        TPageDepot* depot = TBrowserPane_PageDepot(pane);
        TPageFocusTarget* target =
            depot ? TPageDepot_TakenTargetOf(pane, TPageDepot_FocusTargetAt(depot, index), tova_false) : nullptr;
        return target && TBrowser_SetFocus(Browser(), Window(), pane, target, 0, 0) == 1;
    }
    bool Open(TovaTestPageServer& site, const std::string& path)
    {
        SetLocation(site.URL(path).c_str());
        return Settle();
    }
    bool OpenInFrame(TovaTestPageServer& site, TBrowserPane* frame, const std::string& path)
    {
        const TFixedString url = FixedString_NewCS(site.URL(path).c_str());
        const int32_t opened = TBrowser_WindowFrameLocation(Browser(), Window(), frame, url, Root()->fPageContent);
        (void)TFixedString_Delete(url);
        return opened == 1 && Settle();
    }
    static bool Step(int32_t offset) { return JumpHistory(offset) == 0 && Settle(); }
    // Ends the browser and starts the next one on the history it kept; the
    // paths the site read until then are passed over.
    bool Restart(TovaTestPageServer& site, size_t* seen)
    {
        EndBrowser();
        fStarted = StartRecordedBrowser() == 0;
        if (!fStarted || !Settle())
            return false;
        (void)NewPaths(site, seen);
        return true;
    }
    // The steps back and forward, as "back/forward".
    static std::string Counts()
    {
        int32_t back = 0, forward = 0;
        GetHistoryCount(&back, &forward);
        return std::to_string(back) + "/" + std::to_string(forward);
    }
    static TovaTestPageServer::Pages SessionPages()
    {
        return {
            {"/a", TallPage("a", 300)},
            {"/f", "<html><head><title>f</title></head><frameset rows=\"50%,50%\">"
                   "<frame name=\"L\" src=\"/l\"><frame name=\"R\" src=\"/r1\"></frameset></html>"},
            {"/l", TallPage("l", 300)},
            {"/r1", TallPage("r1", 300)},
            {"/r2", TallPage("r2", 300)},
            {"/b", TallPage("b", 300)},
            {"/c", TallPage("c", 10)},
        };
    }
    void BuildSession(TovaTestPageServer& site);
    void FiveStepSession();
};

// Five steps: a scrolled page, a frameset with both frames scrolled, the
// same frameset after its second frame followed a link (and was scrolled
// there), a page whose second link has the focus, a last page.
void HistoryFramesTest::BuildSession(TovaTestPageServer& site)
{
    site.NeverCache();
    ASSERT_TRUE(Open(site, "/a"));
    ScrollTo(Root(), 120);
    ASSERT_EQ(ScrollY(Root()), 120);
    ASSERT_TRUE(Open(site, "/f"));
    ASSERT_EQ(Shown(Frame(0)), "/l");
    ASSERT_EQ(Shown(Frame(1)), "/r1");
    ScrollTo(Frame(0), 30);
    ScrollTo(Frame(1), 50);
    ASSERT_EQ(ScrollY(Frame(1)), 50);
    ASSERT_TRUE(OpenInFrame(site, Frame(1), "/r2"));
    ASSERT_EQ(Shown(Frame(1)), "/r2");
    ScrollTo(Frame(1), 70);
    ASSERT_TRUE(Open(site, "/b"));
    ASSERT_TRUE(Focus(Root(), 1));
    ASSERT_EQ(FocusIndex(Root()), 1);
    ASSERT_TRUE(Open(site, "/c"));
    int32_t back = 0, forward = 0;
    GetHistoryCount(&back, &forward);
    ASSERT_EQ(back, 4);
}

// Five steps there and back, each page and frame where it was left, only
// what changed asked for again.
void HistoryFramesTest::FiveStepSession()
{
    TovaTestPageServer site(SessionPages());
    BuildSession(site);
    size_t seen = 0;
    (void)NewPaths(site, &seen);

    struct Shows {
        std::string root;
        int32_t rootY;
        std::string left;
        int32_t leftY;
        std::string right;
        int32_t rightY;
    };
    const struct {
        const char* name;
        int32_t offset;
        std::vector<std::string> asked;
        Shows shows;
        int32_t focus;  // of the root's page, -2 not looked at
    } steps[] = {
        {"back to the focused page", -1, {"/b"}, {"/b", 0, "", 0, "", 0}, 1},
        {"back to the frameset as it was left", -1, {"/f", "/l", "/r2"}, {"/f", 0, "/l", 30, "/r2", 70}, -2},
        {"back within the frameset: only the changed frame", -1, {"/r1"}, {"/f", 0, "/l", 30, "/r1", 50}, -2},
        {"back to the first page", -1, {"/a"}, {"/a", 120, "", 0, "", 0}, -2},
        {"forward to the frameset", 1, {"/f", "/l", "/r1"}, {"/f", 0, "/l", 30, "/r1", 50}, -2},
        {"forward within the frameset", 1, {"/r2"}, {"/f", 0, "/l", 30, "/r2", 70}, -2},
        {"forward to the focused page", 1, {"/b"}, {"/b", 0, "", 0, "", 0}, 1},
        {"forward to the last page", 1, {"/c"}, {"/c", 0, "", 0, "", 0}, -2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(Step(step.offset));
        EXPECT_EQ(NewPaths(site, &seen), step.asked);
        EXPECT_EQ(Shown(Root()), step.shows.root);
        if (step.shows.left.empty()) {
            EXPECT_EQ(Root()->fFirstChild, nullptr);
            EXPECT_EQ(ScrollY(Root()), step.shows.rootY);
        } else {
            EXPECT_EQ(Shown(Frame(0)), step.shows.left);
            EXPECT_EQ(ScrollY(Frame(0)), step.shows.leftY);
            EXPECT_EQ(Shown(Frame(1)), step.shows.right);
            EXPECT_EQ(ScrollY(Frame(1)), step.shows.rightY);
        }
        if (step.focus != -2) {
            EXPECT_EQ(FocusIndex(Root()), step.focus);
        }
    }
}

TEST_F(HistoryFramesTest, BackAndForwardRestoreEachPageAndFrameAndLoadOnlyTheChangedFrame)
{
    FiveStepSession();
}

// Steps of several entries at once land on the frameset as it was then.
TEST_F(HistoryFramesTest, AMoveOfSeveralStepsLandsOnTheFramesetAsItWas)
{
    TovaTestPageServer site(SessionPages());
    BuildSession(site);
    size_t seen = 0;
    (void)NewPaths(site, &seen);
    const struct {
        const char* name;
        int32_t offset;
        std::vector<std::string> asked;
        std::string root, left, right;
        int32_t rightY;
    } steps[] = {
        {"from the last page back to the changed frameset", -2, {"/f", "/l", "/r2"}, "/f", "/l", "/r2", 70},
        {"to the first page", -2, {"/a"}, "/a", "", "", 0},
        {"over the frameset's first state to its second", 2, {"/f", "/l", "/r2"}, "/f", "/l", "/r2", 70},
        {"to the last page", 2, {"/c"}, "/c", "", "", 0},
        {"back to the frameset's first state", -3, {"/f", "/l", "/r1"}, "/f", "/l", "/r1", 50},
        {"to the last page again", 3, {"/c"}, "/c", "", "", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(Step(step.offset));
        EXPECT_EQ(NewPaths(site, &seen), step.asked);
        EXPECT_EQ(Shown(Root()), step.root);
        if (step.left.empty()) {
            EXPECT_EQ(Root()->fFirstChild, nullptr);
            continue;
        }
        EXPECT_EQ(Shown(Frame(0)), step.left);
        EXPECT_EQ(ScrollY(Frame(0)), 30);
        EXPECT_EQ(Shown(Frame(1)), step.right);
        EXPECT_EQ(ScrollY(Frame(1)), step.rightY);
    }
}

// A frameset whose frame followed a link comes back so after a restart of
// the browser, and a step back from there asks only for the frame's page.
TEST_F(HistoryFramesTest, AFramesetComesBackWithItsChangedFrameAfterARestart)
{
    TovaTestPageServer site(SessionPages());
    site.NeverCache();
    ASSERT_TRUE(Open(site, "/a"));
    ASSERT_TRUE(Open(site, "/f"));
    ASSERT_TRUE(OpenInFrame(site, Frame(1), "/r2"));
    ScrollTo(Frame(1), 70);
    size_t seen = 0;
    ASSERT_TRUE(Restart(site, &seen));
    EXPECT_EQ(Counts(), "2/0");
    EXPECT_EQ(Shown(Root()), "/f");
    EXPECT_EQ(Shown(Frame(0)), "/l");
    EXPECT_EQ(Shown(Frame(1)), "/r2");
    ASSERT_TRUE(Step(-1));
    EXPECT_EQ(NewPaths(site, &seen), std::vector<std::string>{"/r1"});
    EXPECT_EQ(Shown(Frame(1)), "/r1");
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(NewPaths(site, &seen), std::vector<std::string>{"/r2"});
    EXPECT_EQ(Shown(Frame(1)), "/r2");
    EXPECT_EQ(ScrollY(Frame(1)), 70);
}

// A session kept under a higher limit than the next browser's comes back on
// the frameset step it was on, its oldest steps cut, and its frame steps
// still load only the frame that changed.
TEST_F(HistoryFramesTest, AFramesetSessionKeptUnderAHigherLimitComesBackOnItsStep)
{
    TovaTestPageServer site(SessionPages());
    site.NeverCache();
    const int32_t twenty = 20;
    SetPrefMaxHistories(&twenty);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Open(site, i % 2 ? "/b" : "/a"));
    ASSERT_TRUE(Open(site, "/f"));
    for (const char* path : {"/r2", "/r1", "/r2"})
        ASSERT_TRUE(OpenInFrame(site, Frame(1), path));
    ASSERT_TRUE(Step(-1));
    ASSERT_EQ(Shown(Frame(1)), "/r1");
    // The next browser starts with the host's default limit of 10.
    size_t seen = 0;
    ASSERT_TRUE(Restart(site, &seen));
    EXPECT_EQ(Counts(), "8/1");
    EXPECT_EQ(Shown(Root()), "/f");
    EXPECT_EQ(Shown(Frame(0)), "/l");
    EXPECT_EQ(Shown(Frame(1)), "/r1");
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(NewPaths(site, &seen), std::vector<std::string>{"/r2"});
    EXPECT_EQ(Shown(Frame(1)), "/r2");
    ASSERT_TRUE(Step(-3));
    EXPECT_EQ(NewPaths(site, &seen), std::vector<std::string>{"/r1"});
    EXPECT_EQ(Shown(Frame(1)), "/r1");
    ASSERT_TRUE(Step(-1));
    EXPECT_EQ(Shown(Root()), "/b");
    EXPECT_EQ(Counts(), "5/4");
}

// The window's own pane hides while its frames show in its place, and shows
// again with the page that follows the frameset, however it came: else that
// page is drawn into a hidden window and the screen stays blank.
TEST_F(HistoryFramesTest, TheRootsWindowShowsAgainOnceItsFramesetIsLeft)
{
    TovaTestPageServer site(SessionPages());
    site.NeverCache();
    auto* root = static_cast<CPane*>(TBrowserPane_DisplayWord(Root()));
    ASSERT_NE(root, nullptr);
    const struct {
        const char* name;
        std::string open;  // else the history step
        int32_t offset;
        std::string shown;
        bool visible;
    } steps[] = {
        {"a page", "/a", 0, "/a", true},
        {"a frameset", "/f", 0, "/f", false},
        {"back to the page", "", -1, "/a", true},
        {"forward to the frameset", "", 1, "/f", false},
        {"a page asked for from the frameset", "/b", 0, "/b", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.open.empty() ? Step(step.offset) : Open(site, step.open));
        ASSERT_EQ(Shown(Root()), step.shown);
        EXPECT_EQ(HostWnd_IsVisible(root->fWindow), step.visible);
        EXPECT_EQ(root->fFrameCount, step.visible ? 0 : 2);
    }
}

// The history's records are reached only while pinned: with the tank
// compacting before every allocation, records left unpinned move at once,
// and the session comes back the same.
TEST_F(HistoryFramesTest, TheSessionComesBackTheSameWhileTheTankCompactsAtEveryAllocation)
{
    tova_std_memory_debug_set_compact_every_alloc(tova_true);
    FiveStepSession();
    const TBrowserHistory& history = Window()->fHistory;
    EXPECT_EQ(history.fLength, 5);
    EXPECT_GT(history.fVarBag.fItems, history.fLength) << "the entries and their nodes are the bag's items";
    const char* compact = std::getenv("TOVA_TEST_COMPACT_EVERY_ALLOC");
    tova_std_memory_debug_set_compact_every_alloc(compact && compact[0] == '1' ? tova_true : tova_false);
}

}  // namespace
