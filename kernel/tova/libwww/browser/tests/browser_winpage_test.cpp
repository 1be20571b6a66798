// The window-wide page operations: the dispensable-image bound a window
// keeps and the tab-index switch reached through a pane.
#include <climits>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_winpage.h"

namespace {

class BrowserWinPageTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
    }
    static void WakeUp(void* argument) { ++static_cast<BrowserWinPageTest*>(argument)->fWakeUps; }

    int32_t fWakeUps = 0;
};

// Without a page there is nothing to give back, yet the bound is kept for
// the pages to come and the host is woken; no window: nothing at all.
TEST_F(BrowserWinPageTest, TheBoundIsKeptForPagesToComeAndTheHostWoken)
{
    struct Row {
        const char* name;
        int32_t before;
        int32_t bound;
    } rows[] = {
        {"a bound at the view", INT_MIN, 0},
        {"a wide bound", 0, 4000},
        {"a negative bound after none", INT_MIN, -1},
        {"back to none", 300, INT_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fWindow->fSettings.fDispensableImageBound = row.before;
        const int32_t wakes = fWakeUps;
        TBrowser_WindowDeleteDispensableImage(&fBrowser, fWindow, row.bound);
        EXPECT_EQ(fWindow->fSettings.fDispensableImageBound, row.bound);
        EXPECT_EQ(fWakeUps, wakes + 1);
    }
    const int32_t wakes = fWakeUps;
    TBrowser_WindowDeleteDispensableImage(&fBrowser, nullptr, 0);
    EXPECT_EQ(fWakeUps, wakes);
}

TEST_F(BrowserWinPageTest, TabIndexesFollowTheBrowsersPreferenceThroughThePane)
{
    struct Row {
        const char* name;
        int32_t pref;
        bool via_pane;
        int32_t expected;
    } rows[] = {
        {"preference off", 0, true, 0},
        {"preference on", 1, true, 1},
        {"any non-zero value is on", 7, true, 1},
        {"no holder", 1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fBrowser.fPrefs[kBrowserPref_TabIndex] = row.pref;
        EXPECT_EQ(TBrowser_TabIndexEnabled(row.via_pane ? fRoot : nullptr), row.expected);
    }
    TBrowserPane orphan{};
    EXPECT_EQ(TBrowser_TabIndexEnabled(&orphan), 0) << "a pane of no window reaches no browser";
    fBrowser.fPrefs[kBrowserPref_TabIndex] = 0;
}

}  // namespace
