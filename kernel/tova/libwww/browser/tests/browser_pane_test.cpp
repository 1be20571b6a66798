// The pane's own texts: title and requested location, set, replaced and tidied.
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"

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

// The display words are the browser's own: set, cleared and dropped when it
// ends. The host panes are rows beside the pane records, by address: a pane
// that goes must take its row along, or a later pane in the same memory
// inherits what was never its own.
TEST_F(BrowserPaneTest, BrowsersAndPanesThatGoLeaveNoRowsBehind)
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
    int host = 0;
    TBrowserPane_AttachHostPane(&browser, root, &host);
    TBrowserWindow_SetViewFlags(window, 4);
    EXPECT_EQ(TBrowser_WindowViewFlags(&browser, window), 4u);
    // A pane that has laid no page out has no element to tell of.
    TPageElementInfo info{};
    EXPECT_EQ(TBrowser_PanePageElementInfo(&browser, root, 1, 1, &info), 0);
    TBrowser_WindowDelete(&browser, window);
    EXPECT_EQ(TBrowserPane_HostPane(root), nullptr);
    // A browser that ends still holding its display lets it go.
    TBrowser_SetAWSInterfaceX(&browser, 0, display);
    TBrowser_StandardFinalize(&browser);
    EXPECT_EQ(TBrowser_AWSInterface(&browser), nullptr);
}

}  // namespace
