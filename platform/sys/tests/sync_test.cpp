// Critical sections, threads and debug output.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/sys/debug.h"
#include "platform/sys/sync.h"
#include "platform/sys/thread.h"

namespace {

TEST(CriticalSectionTest, HolderMayReenterAndOthersWaitForTheLastLeave)
{
    plat::CriticalSection section;
    section.enter();
    section.enter();
    std::atomic<bool> entered{false};
    auto tryFromOtherThread = [&] {
        plat::Thread other;
        EXPECT_TRUE(other.start([&] {
            entered = section.tryEnter();
            if (entered)
                section.leave();
        }));
        other.join();
        return entered.load();
    };
    EXPECT_FALSE(tryFromOtherThread());
    section.leave();
    EXPECT_FALSE(tryFromOtherThread()) << "one enter is still held";
    section.leave();
    EXPECT_TRUE(tryFromOtherThread());
}

void CountUp(void* argument) { static_cast<std::atomic<int>*>(argument)->fetch_add(1); }

TEST(ThreadTest, RunsOnItsOwnThreadAndJoins)
{
    std::atomic<int> count{0};
    plat::Thread thread;
    ASSERT_TRUE(thread.start(CountUp, &count));
    EXPECT_FALSE(thread.start(CountUp, &count)) << "one thread per object";
    EXPECT_NE(thread.id(), 0u);
    EXPECT_NE(thread.id(), plat::CurrentThreadId());
    thread.join();
    EXPECT_EQ(count.load(), 1);
    EXPECT_FALSE(thread.running());

    uint32_t seen = 0;
    ASSERT_TRUE(thread.start([&] { seen = plat::CurrentThreadId(); }));
    const uint32_t id = thread.id();
    thread.join();
    EXPECT_EQ(seen, id);
}

TEST(DebugTest, SinkReceivesTextsWholeAndDefaultComesBack)
{
    std::string captured;
    EXPECT_FALSE(plat::SetDebugSink([&](std::string_view text) { captured += text; }));
    plat::DebugOutput("raw\n");
    plat::DebugPrintf("%s(%d): %s", "file.c", 12, "x == 0");
    const std::string longText(70000, 'a');
    plat::DebugPrintf("[%s]", longText.c_str());
    EXPECT_TRUE(plat::SetDebugSink({}));
    EXPECT_EQ(captured, "raw\nfile.c(12): x == 0[" + longText + "]");
}

}  // namespace
