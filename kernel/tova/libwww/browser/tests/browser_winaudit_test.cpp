// The public window and pane operations as a family: which of them wake the
// host, and what each answers when its window, pane or target is missing.
#include <cstring>
#include <functional>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/browser/tova_browser_winimage.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_winpage.h"
#include "tova/libwww/browser/tova_browser_winquery.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

// Checks the public window and pane calls as tables of rows, each row a call with its expected
// wake-ups, result or cache mode. The fixture registers a callback that counts wake-ups in
// fWakeUps, and the table loops zero it before a call so that rows do not add up. The reload tests
// first load a page and empty the command queue, then reload and look at the first command queued,
// so the queue has to be empty again before the next row. Other tests read the window's flags or a
// pane's source directly.
class BrowserWinAuditTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        // The base class sets up the browser first; the callback is registered on it afterwards.
        BrowserWithWindowTest::SetUp();
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
    }
    void TearDown() override
    {
        // Commands the test left in the queue are taken out while the browser and its window still
        // exist.
        TakeNotices();
        BrowserWithWindowTest::TearDown();
    }
    // Static, so that it can be passed as a plain function; the fixture comes back through the
    // argument given at registration.
    static void WakeUp(void* argument) { ++static_cast<BrowserWinAuditTest*>(argument)->fWakeUps; }
    // The page loaded into the pane as one its reload may take from the cache.
    void LoadReloadablePage(TBrowserPane* pane, const char* html, const char* url)
    {
        // An assertion in a helper leaves only the helper. The tests therefore wrap their calls in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(LoadPageText(pane, html, url));
        // Loading moves on only as the browser is driven. The bound of 200 rounds turns a page
        // that never arrives into a failure at the assertion below instead of an endless loop.
        for (int32_t i = 0; i < 200 && !pane->fPageContent; ++i)
            (void)TBrowser_AllProgress(&fBrowser);
        ASSERT_NE(pane->fPageContent, nullptr);
        pane->fPageContent->fRequestFlag &= ~uint32_t(TOVA_CONTENT_BY_NOSHARE);
        // Emptying the queue here makes the reload's command the one at position 0, where
        // ExpectReloadLoad looks.
        TakeNotices();
    }
    // The first command a reload queued: the pane's load in the cache mode.
    void ExpectReloadLoad(TBrowserPane* pane, uint32_t cacheMode)
    {
        TBrowserCommand load{};
        // Peeking copies the command and leaves it queued; the queue is emptied at the end of this
        // helper.
        ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load));
        EXPECT_EQ(load.fType, TOVA_BROWSER_CMD_LOAD);
        EXPECT_EQ(load.fPane, pane);
        // Only the cache mode bits are compared, so other request flags may differ.
        EXPECT_EQ(load.u.fLoad.fRequest.fFlag & TOVA_CONTENT_CACHEMODE_MASK, cacheMode);
        // Without this the next row would find this row's command at position 0 again.
        TakeNotices();
    }

    int32_t fWakeUps = 0;
};

TEST_F(BrowserWinAuditTest, AnOperationWakesTheHostOnlyWhenItMayChangeWhatIsShown)
{
    struct Row {
        const char* name;
        // The call is stored and not made while the table is built, so the counter can be zeroed
        // just before it runs.
        std::function<void()> call;
        int32_t wakes;
    };
    TBrowser* b = &fBrowser;
    const TRect rect{0, 0, 10, 10};
    // The rows share one window and run in order, so the state one call leaves is there for the
    // next: the automatic reload set with 500 is the one that -1 then stops. No page is loaded in
    // this test, so the plain reload acts on an empty pane.
    const Row rows[] = {
        {"animations restart", [&] { TBrowser_PaneResetAnimation(b, fRoot); }, 1},
        {"no selection to clear", [&] { (void)TBrowser_WindowSelectPane(b, fWindow, nullptr); }, 0},
        {"the window's loads aborted", [&] { TBrowser_WindowAbort(b, fWindow); }, 1},
        {"the window resized", [&] { TBrowser_WindowResize(b, fWindow); }, 1},
        {"a pane resized", [&] { TBrowser_PaneResize(b, fRoot); }, 1},
        {"a magnified size", [&] { TBrowser_WindowSetMagnifiedSize(b, fWindow, 120, 80); }, 1},
        {"an automatic reload set", [&] { TBrowser_PaneSetAutoReload(b, fRoot, 0, 500); }, 1},
        {"an automatic reload stopped", [&] { TBrowser_PaneSetAutoReload(b, fRoot, 0, -1); }, 0},
        {"a reload", [&] { (void)TBrowser_PaneReload(b, fRoot, 0); }, 0},
        {"progressive display", [&] { TBrowser_WindowSetProgressiveDisplayMode(b, fWindow, 0); }, 0},
        {"the inclusion-query mask", [&] { TBrowser_WindowSetQueryRequestInclMask(b, fWindow, 3); }, 0},
        {"the third window value", [&] { TBrowser_WindowSetValueC(b, fWindow, 4); }, 0},
        {"automatic mouse clicks", [&] { TBrowser_EnableAutomaticMouseClick(b, 1); }, 0},
        {"an embed's paint", [&] { TBrowser_EmbedNotifyPaint(b, fRoot, 0, &rect, this); }, 0},
        {"a form-change question", [&] { (void)TBrowser_WindowIsFormChanged(b, fWindow); }, 0},
        {"a frame move", [&] { TBrowser_WindowNextFrame(b, fWindow); }, 0},
        {"the focus set", [&] { (void)TBrowser_SetFocus(b, fWindow, fRoot, nullptr, 0, 0); }, 1},
        {"a scroll to a place", [&] { TBrowser_PaneScrollTo(b, fRoot, 0, 10); }, 1},
        {"a scroll by a step", [&] { TBrowser_PaneScrollBy(b, fRoot, 0, 10); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Whatever the earlier rows woke must not count for this one.
        fWakeUps = 0;
        row.call();
        EXPECT_EQ(fWakeUps, row.wakes);
    }
}

TEST_F(BrowserWinAuditTest, AMissingWindowPaneOrTargetGivesTheEmptyResultAndNoWake)
{
    struct Row {
        const char* name;
        // int64_t carries both plain results and pointer questions, which the rows turn into 0 or
        // 1 by comparing with null.
        std::function<int64_t()> call;
        int64_t expected;
    };
    TBrowser* b = &fBrowser;
    TURLString url{};
    int32_t x = 7, y = 7;
    // Most rows expect 0. The charset, the URL with fragment, the source and the state URL answer
    // -1 instead, so a caller cannot test all these calls for failure in one way. Reload mode 3
    // lies just past the modes 0 to 2 and is turned down like a missing pane.
    const Row rows[] = {
        {"reload without a pane", [&] { return TBrowser_PaneReload(b, nullptr, 0); }, 0},
        {"reload in mode 3", [&] { return TBrowser_PaneReload(b, fRoot, 3); }, 0},
        {"window reload without a window", [&] { return TBrowser_WindowReload(b, nullptr, 0); }, 0},
        {"window reload in mode 3", [&] { return TBrowser_WindowReload(b, fWindow, 3); }, 0},
        {"select without a window", [&] { return TBrowser_WindowSelectPane(b, nullptr, fRoot); }, 0},
        {"form change without a window", [&] { return TBrowser_WindowIsFormChanged(b, nullptr); }, 0},
        {"charset without a pane", [&] { return TBrowser_PaneOriginalCharset(b, nullptr); }, -1},
        {"secure without a pane", [&] { return TBrowser_IsPaneDocSecure(b, nullptr); }, 0},
        {"history step without a window", [&] { return TBrowser_WindowHistoryCanBackForw(b, nullptr, -1); }, 0},
        {"close without a display window", [&] { return TBrowser_WindowDeleteWithEvent(b, fWindow, 1); }, 0},
        {"re-make without a page", [&] { return TBrowser_WindowRenovate(b, fWindow, 1, 0); }, 0},
        {"images without a pane", [&] { return TBrowser_PaneImages(b, nullptr); }, 0},
        {"image data without a pane",
         [&] { return int64_t(TBrowser_PaneSelectedImageData(b, nullptr) != nullptr); }, 0},
        {"selection without a window", [&] { return TBrowser_WindowIsTextSelected(b, nullptr); }, 0},
        {"URL with fragment without a content",
         [&] { return TBrowser_PaneMakeURLWithFragment(b, fRoot, 0, 0, &url); }, -1},
        {"source without a window", [&] { return TBrowser_WindowGetPaneSource(b, nullptr, nullptr, nullptr, 0); },
         -1},
        {"state URL without a pane", [&] { return TBrowser_PaneSetStateURL(b, nullptr, 1, "a", 1); }, -1},
        {"access key without a window", [&] { return TBrowser_WindowNotifyAccessKey(b, nullptr, '1'); }, 0},
        {"tab indexes without a holder", [&] { return TBrowser_TabIndexEnabled(nullptr); }, 0},
        {"frame search without a window",
         [&] { return int64_t(TBrowser_WindowSearchNextFrame(b, nullptr, fRoot) != nullptr); }, 0},
        {"frame question without a window", [&] { return int64_t(TBrowser_WindowHasNextFrame(b, nullptr)); }, 0},
        {"focus offset without a record",
         [&] { return TBrowser_PaneFocusOffset(b, nullptr, 0, &x, &y) + x * 10 + y * 100; }, 0},
        {"a window without a host frame",
         [&] { return int64_t(TBrowser_WindowNew(b, this, nullptr, this) != nullptr); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fWakeUps = 0;
        // The result and the silence are checked together: a call that finds nothing to act on
        // must not wake the host either.
        EXPECT_EQ(row.call(), row.expected);
        EXPECT_EQ(fWakeUps, 0);
    }
}

TEST_F(BrowserWinAuditTest, ProgressiveDisplayTurnsTheWindowsSecondFlagAndNothingElse)
{
    // Every flag but 0x2 is remembered, to be compared after each call.
    const uint32_t others = fWindow->fWindowFlags & ~0x2u;
    // At least one other flag must be set, or the comparison below would only show that zero
    // stayed zero.
    ASSERT_NE(others & kBrowserWindow_Made, 0u);
    struct Row {
        int32_t on;
        uint32_t flag;
    };
    // The flag is the reverse of the argument: 0 sets 0x2 and any other value tried, 1 or 7,
    // clears it. The repeated 0 shows that the call sets a state and does not toggle it.
    const Row rows[] = {{0, 0x2}, {0, 0x2}, {1, 0}, {7, 0}, {0, 0x2}, {1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.on);
        fWakeUps = 0;
        TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, row.on);
        EXPECT_EQ(fWindow->fWindowFlags & 0x2u, row.flag);
        EXPECT_EQ(fWindow->fWindowFlags & ~0x2u, others);
        EXPECT_EQ(fWakeUps, 0);
    }
}

TEST_F(BrowserWinAuditTest, APanesSourceIsItsArrivedTextContentAndTheRootPaneIsTheDefault)
{
    const char* const html = "<p>source</p>";
    const int32_t length = int32_t(std::strlen(html));
    // A null pane with a window means the window's root pane, which has no content yet.
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, nullptr, fWindow, nullptr, 0), -1) << "nothing loaded";
    ASSERT_TRUE(LoadPageText(fRoot, html));
    // The body is empty because the condition does the work: the window is driven until it reports
    // something, for 200 rounds at most.
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
    }
    TContent* content = TBrowser_PaneContent(&fBrowser, fRoot);
    ASSERT_NE(content, nullptr);

    char buffer[32];
    // Filling the buffer first means that the terminator the comparison relies on can only come
    // from the call.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, nullptr, fWindow, buffer, sizeof(buffer)), length);
    EXPECT_STREQ(buffer, html);
    std::memset(buffer, 'x', sizeof(buffer));
    // A size of 4 leaves room for three characters and the terminator, yet the result is the full
    // 13. A caller can tell from it that the copy was cut and how much room it needs.
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fRoot, fWindow, buffer, 4), length) << "the whole length";
    EXPECT_STREQ(buffer, "<p>");

    // A picture is no text to show as source.
    TContent_SetContentType(content, TOVA_MIMEID_GIF, tova_true);
    // Only the content type was changed. The same bytes that were returned above now give -1.
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fRoot, fWindow, buffer, sizeof(buffer)), -1);
}

// A frame's reload asks for its content again in the cache mode of the reload mode.
TEST_F(BrowserWinAuditTest, AFramesReloadAsksForItsContentInTheModesCacheMode)
{
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_NE(frame, nullptr);
    // The fixture's address merely stands in for the host's own pane object.
    TBrowserPane_AttachHostPane(&fBrowser, frame, this);
    ASSERT_NO_FATAL_FAILURE(LoadReloadablePage(frame, "<p>frame</p>", "http://h/frame"));

    struct Row {
        int32_t mode;
        uint32_t cacheMode;
    };
    // Mode 0 asks with 0x900, mode 1 with 0x200 and mode 2 with 0x300.
    const Row rows[] = {{0, 0x900}, {1, 0x200}, {2, 0x300}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // 1 says that a reload was started. The same call gave 0 for a missing pane or for mode 3.
        ASSERT_EQ(TBrowser_PaneReload(&fBrowser, frame, row.mode), 1);
        ASSERT_NO_FATAL_FAILURE(ExpectReloadLoad(frame, row.cacheMode));
    }
    TPageDepot_ForgetFocusState(frame);
}

// The root pane reloads its tree the same way, by itself or through its window.
TEST_F(BrowserWinAuditTest, TheRootPanesReloadAsksForItsContentInTheModesCacheMode)
{
    ASSERT_NO_FATAL_FAILURE(LoadReloadablePage(fRoot, "<p>root</p>", "http://h/root"));

    struct Row {
        int32_t mode;
        bool byWindow;
        uint32_t cacheMode;
    };
    // The last row goes through the window. Its expected value is the one a frame's own reload
    // gives for mode 2, so both ways have to agree.
    const Row rows[] = {{0, false, 0x900}, {1, false, 0x200}, {2, true, 0x300}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Both calls answer 1 when the reload starts, so one assertion serves either.
        ASSERT_EQ(row.byWindow ? TBrowser_WindowReload(&fBrowser, fWindow, row.mode)
                               : TBrowser_PaneReload(&fBrowser, fRoot, row.mode),
                  1);
        ASSERT_NO_FATAL_FAILURE(ExpectReloadLoad(fRoot, row.cacheMode));
    }
    TPageDepot_ForgetFocusState(fRoot);
}

// The BREK08-2nd handsets reload a window by a flag: any flag set is a plain
// reload, none the reload that keeps the cache, and no flag is out of range.
TEST_F(BrowserWinAuditTest, AWindowReloadByFlagTakesTheFlagsCacheMode)
{
    ASSERT_NO_FATAL_FAILURE(LoadReloadablePage(fRoot, "<p>root</p>", "http://h/root"));
    // The switch is on the browser and changes how WindowReload reads its last argument.
    fBrowser.fWindowReloadByFlag = true;
    // Flag 0 gives 0x300, the cache mode of mode 2, and the others give 0x200, that of mode 1. The
    // 3 is worth its row: without the switch it is refused with 0, here it reloads.
    const struct {
        int32_t flag;
        uint32_t cacheMode;
    } rows[] = {{0, 0x300}, {1, 0x200}, {3, 0x200}, {-1, 0x200}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flag);
        ASSERT_EQ(TBrowser_WindowReload(&fBrowser, fWindow, row.flag), 1);
        ASSERT_NO_FATAL_FAILURE(ExpectReloadLoad(fRoot, row.cacheMode));
    }
    // The switch is put back before the fixture takes the browser down.
    fBrowser.fWindowReloadByFlag = false;
    TPageDepot_ForgetFocusState(fRoot);
}

}  // namespace
