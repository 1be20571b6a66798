// Session history: the order of a window's steps, the limit the preferences set, and failure without memory.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

class BrowserHistoryTest : public BrowserWithWindowTest {
protected:
    bool Push(const std::string& url) { return PushHistoryURL(fWindow, url); }
    // The URLs from the oldest, the current one in brackets.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> steps;
        const TBrowserHistory& history = fWindow->fHistory;
        int32_t index = 0;
        for (const TBrowserHistoryEntry* e = history.fHeadEntry; e; e = e->fNext, ++index) {
            EXPECT_EQ(e == history.fCurrentEntry, index == history.fCurrentIndex);
            steps.push_back(e == history.fCurrentEntry ? "[" + std::string(e->fURL) + "]" : e->fURL);
        }
        EXPECT_EQ(int32_t(steps.size()), history.fLength);
        return steps;
    }
    void SetLimit(int32_t limit)
    {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 91, limit));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
    }
};

TEST_F(BrowserHistoryTest, TheLimitKeepsTheNewestStepsAndNeverTheCurrentOneOut)
{
    EXPECT_EQ(fBrowser.fHistoryClass.fMaxEntries, 10) << "the default";
    for (int32_t i = 0; i < 12; ++i)
        ASSERT_TRUE(Push("p" + std::to_string(i)));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "[p11]"}));

    // Back three steps, then a new page: the steps ahead go.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 6));
    ASSERT_TRUE(Push("n"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"p2", "p3", "p4", "p5", "p6", "p7", "p8", "[n]"}));

    // A lower limit takes the oldest at once; with the current one the oldest, the newest ahead go.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 1));
    SetLimit(3);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[p3]", "p4", "p5"}));
    SetLimit(0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[p3]"})) << "switched off, the page shown is still known";
    ASSERT_TRUE(Push("q"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[q]"}));
    EXPECT_STREQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), "q");
}

TEST_F(BrowserHistoryTest, AStepWithoutMemoryLeavesTheHistoryAsItWas)
{
    ASSERT_TRUE(Push("a"));
    ASSERT_TRUE(Push("b"));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 0));
    TovaFailEachAllocation([&] { return Push("c"); },
                           [&] { EXPECT_EQ(Steps(), (std::vector<std::string>{"[a]", "b"})); });
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "[c]"}));
}

}  // namespace
