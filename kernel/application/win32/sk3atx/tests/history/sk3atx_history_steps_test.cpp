// Steps back and forward asked for while an earlier step's page is still on
// its way: the window shows the page its history is on.
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserData.h"
#include "history/history_store_support.h"
#include "platform/sys/debug.h"

namespace {

// Opens /p1 to /p3, steps through them with JumpHistory and compares the history and the shown
// page with what is expected. A step's page arrives during Settle, so where Settle stands between
// two jumps decides whether the second one meets a running step. The fixture collects debug output
// in fLog from SetUp until TearDown puts the old sink back, and the tests find a refusal by its
// message there.
class HistoryStepsTest : public HistoryStoreTest {
protected:
    void SetUp() override
    {
        HistoryStoreTest::SetUp();
        fOldSink = plat::SetDebugSink([this](std::string_view text) { fLog += std::string(text); });
    }
    void TearDown() override
    {
        plat::SetDebugSink(fOldSink);
        HistoryStoreTest::TearDown();
    }
    std::string fLog;
    plat::DebugSink fOldSink;
};

TEST_F(HistoryStepsTest, AStepAskedForBeforeTheLastOnesPageCameIsRefused)
{
    const struct {
        const char* fName;
        int32_t fFirst, fSecond;
        // Counts of the steps back and forward, then the entries with the current one in brackets:
        // at the second of three pages that is 1/1.
        const char* fSteps;
        const char* fShown;
        const char* fThenForward;  // shown after one more step forward
    } cases[] = {
        {"back twice", -1, -1, "1/1: /p1 [/p2] /p3", "/p2", "/p3"},
        {"back, then two back", -1, -2, "1/1: /p1 [/p2] /p3", "/p2", "/p3"},
        {"two steps back, then one", -2, -1, "0/2: [/p1] /p2 /p3", "/p1", "/p2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        for (const char* path : {"/p1", "/p2", "/p3"})
            ASSERT_TRUE(Open(path));
        // Emptied once the pages are open, so the message looked for below comes from the two
        // steps.
        fLog.clear();
        // In the first case this step leads from /p3 to /p2. Had the second run as well, the
        // window would end on /p1, and the later step forward would show /p2 instead of /p3.
        ASSERT_EQ(JumpHistory(c.fFirst), 0);
        (void)JumpHistory(c.fSecond);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Steps(), c.fSteps);
        EXPECT_EQ(ShownPath(), c.fShown);
        EXPECT_NE(fLog.find("History transition is already running"), std::string::npos) << fLog;
        // Once its page came, the next step goes.
        ASSERT_EQ(JumpHistory(1), 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(ShownPath(), c.fThenForward);
        // The next case starts with an empty history.
        EndBrowser();
        // Without this the restart would bring the old history back, as the last refusal test
        // relies on.
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
    }
}

TEST_F(HistoryStepsTest, AStepStoppedOnItsWayLeavesTheNextOneFree)
{
    for (const char* path : {"/p1", "/p2", "/p3"})
        ASSERT_TRUE(Open(path));
    ASSERT_EQ(JumpHistory(-1), 0);
    AbortLoadingContents();
    ASSERT_TRUE(Settle());
    // The stopped step moved nothing: /p3 is still current, with two steps behind it.
    ASSERT_EQ(Steps(), "2/0: /p1 /p2 [/p3]");
    ASSERT_EQ(JumpHistory(-1), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Steps(), "1/1: /p1 [/p2] /p3");
    EXPECT_EQ(ShownPath(), "/p2");
}

TEST_F(HistoryStepsTest, AStepAskedForBeforeTheRestoredPageCameIsRefused)
{
    for (const char* path : {"/p1", "/p2", "/p3"})
        ASSERT_TRUE(Open(path));
    ASSERT_EQ(JumpHistory(-1), 0);
    ASSERT_TRUE(Settle());
    EndBrowser();
    fStarted = StartRecordedBrowser() == 0;
    // No Settle here, so the restored /p2 is still on its way when the next step is asked for.
    ASSERT_TRUE(fStarted);
    fLog.clear();
    // A refused step answers 0 too; the unchanged position and the log tell it apart.
    ASSERT_EQ(JumpHistory(-1), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Steps(), "1/1: /p1 [/p2] /p3");
    EXPECT_EQ(ShownPath(), "/p2");
    EXPECT_NE(fLog.find("History transition is already running"), std::string::npos) << fLog;
    ASSERT_EQ(JumpHistory(-1), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Steps(), "0/2: [/p1] /p2 /p3");
    EXPECT_EQ(ShownPath(), "/p1");
}

}  // namespace

namespace {

// The titles of the steps from `from` to `to`, as GetHistory answers them.
std::vector<std::string> Titles(int32_t from, int32_t to)
{
    std::vector<std::string> titles;
    for (int32_t offset = from; offset <= to; ++offset) {
        TAbiVariant url{}, title{};
        // A step that fails keeps its place in the list, so a mismatch shows which offset it was.
        titles.push_back(GetHistory(offset, &url, &title) == 0 ? VariantText(title) : "(missing)");
        (void)VariantText(url);
    }
    return titles;
}

TEST_F(HistoryStepsTest, EachStepAnswersWithItsPagesTitleTheShownOneToo)
{
    for (const char* path : {"/p1", "/p2", "/p3"})
        ASSERT_TRUE(Open(path));
    EXPECT_EQ(Titles(-2, 0), (std::vector<std::string>{"p1", "p2", "p3"}));
    ASSERT_EQ(JumpHistory(-1), 0);
    ASSERT_TRUE(Settle());
    // Offsets count from the current entry: with /p2 shown, -1 is /p1 and 1 is /p3.
    EXPECT_EQ(Titles(-1, 1), (std::vector<std::string>{"p1", "p2", "p3"}));
}

}  // namespace
