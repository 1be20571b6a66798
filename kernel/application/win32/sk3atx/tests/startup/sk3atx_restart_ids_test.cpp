// A browser started again in the same process names its windows as a first start does.
#include "sk3atx_host_test.h"

#include <string>

namespace {

class RestartIdsTest : public ::testing::Test {
protected:
    void TearDown() override { EndBrowser(); }
    RecordingHost& host = RecordingHost::Get();
};

TEST_F(RestartIdsTest, EveryStartNamesItsFirstWindowOne)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        host.Clear();
        ASSERT_EQ(StartRecordedBrowser(), 0);
        const auto added = host.Of(29);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].args[0], "1");
        ASSERT_EQ(host.Of(31).size(), 1u);
        EXPECT_EQ(host.Of(31)[0].args[0], "1") << "the active window is the one reported";
        BrowserTest_RunUntilIdle();
        EndBrowser();
    }
}

}  // namespace
