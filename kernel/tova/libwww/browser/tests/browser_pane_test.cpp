// The pane's own texts: title and requested location, set, replaced and tidied.
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <utility>
#include <vector>

namespace {

using BrowserPaneTest = TovaTankTest;

// A pane that never had a title or a location tidies without freeing nil,
// which the memory tank reports as a caller error on every browser end.
TEST_F(BrowserPaneTest, TextsAreFreedOnlyWhenThePaneHasThem)
{
    TBrowserPane pane{};
    TovaClearDebugText();
    TBrowserPane_Tidy(&pane);
    TBrowserPane_SetTitle(&pane, "first", 5, 0);
    TBrowserPane_SetTitle(&pane, "second", 6, 0);
    ASSERT_NE(pane.fTitle, nullptr);
    EXPECT_STREQ(pane.fTitle, "second");
    ASSERT_TRUE(TBrowserPane_RequestLocation(&pane, "http://h/a", 10));
    ASSERT_TRUE(TBrowserPane_RequestLocation(&pane, "http://h/b", 10));
    EXPECT_STREQ(pane.fRequestedURL, "http://h/b");
    TBrowserPane_Tidy(&pane);
    EXPECT_EQ(pane.fTitle, nullptr);
    EXPECT_EQ(pane.fRequestedURL, nullptr);
    TBrowserPane_Tidy(&pane);
    EXPECT_EQ(TovaDebugText(), "");
    // The tank's leak check at the end shows that every copy was freed.
}

// The host's attach procedure, as the display record's word: its calls in order.
std::vector<std::pair<void*, void*>> gAttached;
void RecordAttach(void* hostPane, void* pageWindow) { gAttached.emplace_back(hostPane, pageWindow); }

// The display words are the browser's own: set, cleared and dropped when it
// ends. A pane that goes lets its host pane go: the host's pane outlives the
// window, and an event of it must not reach the pane's record once that is
// back in its pool.
TEST_F(BrowserPaneTest, BrowsersAndPanesThatGoLetTheirHostPanesGo)
{
    std::vector<TBrowser> browsers(20);
    void* display[69] = {};  // a display interface with no procedures
    for (TBrowser& b : browsers) {
        TBrowser_SetAWSInterfaceX(&b, 0, display);
        EXPECT_EQ(TBrowser_AWSInterface(&b), display);
        TBrowser_SetAWSInterfaceX(&b, 0, static_cast<void* const*>(nullptr));
        EXPECT_EQ(TBrowser_AWSInterface(&b), nullptr);
    }
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&browser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    TBrowserPane* root = TBrowser_WindowRootPane(&browser, window);
    void* attaching[69] = {};
    attaching[kCoreAWS_AttachWindow] = reinterpret_cast<void*>(RecordAttach);
    TBrowser_SetAWSInterfaceX(&browser, 0, attaching);
    gAttached.clear();
    int host = 0;
    TBrowserPane_AttachHostPane(&browser, root, &host);
    EXPECT_EQ(TBrowserPane_HostPane(root), &host);
    ASSERT_EQ(gAttached.size(), 1u);
    EXPECT_EQ(gAttached[0], std::make_pair(static_cast<void*>(&host), static_cast<void*>(root)));
    TBrowserWindow_SetViewFlags(window, 4);
    EXPECT_EQ(TBrowser_WindowViewFlags(&browser, window), 4u);
    // A pane that has laid no page out has no element to tell of.
    TPageElementInfo info{};
    EXPECT_EQ(TBrowser_PanePageElementInfo(&browser, root, 1, 1, &info), 0);
    int other = 0;
    TBrowserPane_ForgetHostPane(root, &other);  // another host pane's going changes nothing here
    EXPECT_EQ(TBrowserPane_HostPane(root), &host);
    TBrowser_WindowDelete(&browser, window);
    ASSERT_EQ(gAttached.size(), 2u);
    EXPECT_EQ(gAttached[1], std::make_pair(static_cast<void*>(&host), static_cast<void*>(nullptr)));
    // A browser that ends still holding its display lets it go.
    TBrowser_SetAWSInterfaceX(&browser, 0, display);
    TBrowser_StandardFinalize(&browser);
    EXPECT_EQ(TBrowser_AWSInterface(&browser), nullptr);
}

// A host pane that went first is forgotten, with the resizes and frame
// scrolling the pane kept of it: the window that ends after it has nothing
// to let go, and does not reach the host pane that is gone.
TEST_F(BrowserPaneTest, AHostPaneThatWentIsNotToldAgainWhenItsPaneGoes)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    void* attaching[69] = {};
    attaching[kCoreAWS_AttachWindow] = reinterpret_cast<void*>(RecordAttach);
    TBrowser_SetAWSInterfaceX(&browser, 0, attaching);
    TBrowserWindow* window = TBrowser_WindowNewWithInherit(&browser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    TBrowserPane* root = TBrowser_WindowRootPane(&browser, window);
    gAttached.clear();
    int host = 0;
    TBrowserPane_AttachHostPane(&browser, root, &host);
    // What the pane keeps of its host pane goes with it.
    TBrowserPane_SetFramesScroll(root, tova_true);
    TBrowser_PaneResize(&browser, root);
    EXPECT_TRUE(TBrowser_PaneFramesScroll(&browser, root));
    EXPECT_EQ(TBrowserPane_ResizeCount(root), 1);
    TBrowserPane_ForgetHostPane(root, &host);
    EXPECT_EQ(TBrowserPane_HostPane(root), nullptr);
    EXPECT_FALSE(TBrowser_PaneFramesScroll(&browser, root));
    EXPECT_EQ(TBrowserPane_ResizeCount(root), 0);
    TBrowser_WindowDelete(&browser, window);
    EXPECT_EQ(gAttached.size(), 1u);
    TBrowser_StandardFinalize(&browser);
}

}  // namespace
