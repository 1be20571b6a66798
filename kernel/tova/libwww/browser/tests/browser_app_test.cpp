// The browser's own step and its recovery from a memory shortage: what each
// part of a step asks for, and a window cleared of its page.
#include <climits>
#include <cstring>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace {

// A plug-in class that wants a step after a wait of its own, per pass.
struct SteppedPlugin {
    TNSPluginClass fClass{};
    int32_t fWaits[2] = {INT32_MAX, INT32_MAX};
    std::vector<int32_t> fPasses;
    static int32_t Progress(TNSPluginClass* cls, int32_t pass)
    {
        auto* self = static_cast<SteppedPlugin*>(cls->fUser);
        self->fPasses.push_back(pass);
        return self->fWaits[pass];
    }
    SteppedPlugin()
    {
        fClass.fMIMEType = 200;
        fClass.fUser = this;
        fClass.fProgressProc = Progress;
    }
};

int32_t gPageTimerWait = INT_MAX;
int32_t PageTimerWait() { return gPageTimerWait; }
tova_bool TakeEngine(const TPageDepotExtension*, void*) { return tova_true; }

class BrowserAppTest : public BrowserWithWindowTest {
protected:
    void RunWindow()
    {
        for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
};

tova_bool NeverMayProgress(TBrowserWindow*) { return tova_false; }

}  // namespace

// A step waits no longer than its plug-ins (asked before and after the
// windows) and the page timers ask; with nothing asking it waits for ever.
TEST_F(BrowserAppTest, AStepWaitsAsLittleAsThePlugInsAndThePageTimersAsk)
{
    ASSERT_EQ(TBrowser_AllProgress(&fBrowser), INT32_MAX) << "nothing asks";
    static const TPageDepotExtension engine = [] {
        TPageDepotExtension e{};
        e.fSetUp = TakeEngine;
        e.fNextWake = PageTimerWait;
        return e;
    }();
    ASSERT_EQ(TPageDepotClass_AddExtension(TBrowser_PageDepotClass(&fBrowser), &engine, nullptr), 1);
    SteppedPlugin plugin;
    ASSERT_TRUE(TNSPlugin_RegisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass));
    struct Row {
        const char* name;
        int32_t before, after, timers;
        int32_t wait;
    };
    const Row rows[] = {
        {"none asks", INT32_MAX, INT32_MAX, INT_MAX, INT32_MAX},
        {"the plug-in before the windows", 70, INT32_MAX, INT_MAX, 70},
        {"the plug-in after them", 70, 30, INT_MAX, 30},
        {"a page timer", 70, INT32_MAX, 40, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plugin.fWaits[0] = row.before;
        plugin.fWaits[1] = row.after;
        gPageTimerWait = row.timers;
        plugin.fPasses.clear();
        EXPECT_EQ(TBrowser_AllProgress(&fBrowser), row.wait);
        EXPECT_EQ(plugin.fPasses, (std::vector<int32_t>{0, 1}));
    }
    gPageTimerWait = INT_MAX;
    TNSPlugin_UnregisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass);
}

// A window cleared for want of memory lets its page and frames go at once,
// marks the page's history node, and shows an empty page once it steps.
TEST_F(BrowserAppTest, AClearedWindowLetsItsPageAndFramesGoAndMarksItsHistoryNode)
{
    const TFixedString url = FixedString_NewCS("http://a.example/page");
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, url, 0), 1);
    (void)TFixedString_Delete(url);
    RunWindow();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    constexpr char kPage[] = "http://a.example/page";
    char* entry = static_cast<char*>(tova_std_memory_alloc(sizeof(kPage)));
    ASSERT_NE(entry, nullptr);
    std::memcpy(entry, kPage, sizeof(kPage));
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, entry));
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    EXPECT_FALSE(TBrowserHistory_SetPaneNodeFlags(&fWindow->fHistory, frame, kBrowserHistoryNode_Cleared, tova_true))
        << "a frame has no node of its own here";

    fWindow->fMayProgress = NeverMayProgress;
    ASSERT_EQ(TBrowser_WindowClear(&fBrowser, fWindow), 1);
    EXPECT_EQ(fRoot->fFirstChild, nullptr) << "the frames went";
    EXPECT_EQ(fRoot->fPageContent, nullptr) << "the page's content went";
    EXPECT_NE(TBrowserPane_NextContent(fRoot), nullptr) << "the empty page waits for a step";
    EXPECT_EQ(fWindow->fHistory.fCurrentEntry->fNodeFlags & kBrowserHistoryNode_Cleared, kBrowserHistoryNode_Cleared);

    fWindow->fMayProgress = nullptr;
    RunWindow();
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
    EXPECT_NE(fRoot->fPageContent, nullptr) << "the empty page is shown";
    TakeNotices();
}
