// The pane's own texts: title and requested location, set, replaced and tidied.
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"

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

}  // namespace
