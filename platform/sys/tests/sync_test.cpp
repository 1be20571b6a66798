// Critical sections, threads and debug output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

TEST(CriticalSectionTest, ContendedEntersLoseNoUpdateAndWakeEveryWaiter)
{
    plat::CriticalSection section;
    int64_t counter = 0;  // plain: only the section guards it
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                section.enter();
                section.enter();  // nested, as the tank's new handlers re-enter
                ++counter;
                section.leave();
                if (i % 64 == 0)
                    std::this_thread::yield();  // hold it across a reschedule now and then
                section.leave();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, int64_t(kThreads) * kRounds);
    EXPECT_TRUE(section.tryEnter());
    section.leave();
}

// Run as its own process (as ctest runs each test) the section is entered
// while the process still has one thread; the thread started after must
// find it held, wait, and be woken by the last leave.
TEST(CriticalSectionTest, ASectionEnteredBeforeTheSecondThreadStartsHoldsItOff)
{
    plat::CriticalSection section;
    section.enter();
    section.enter();
    std::atomic<int> stage{0};
    std::thread other([&] {
        EXPECT_FALSE(section.tryEnter());
        stage = 1;
        section.enter();
        stage = 2;
        section.leave();
    });
    while (stage.load() == 0)
        std::this_thread::yield();
    section.leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stage.load(), 1) << "one enter is still held";
    section.leave();
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_TRUE(section.tryEnter());
    section.leave();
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

// An owner freed by the work its thread runs (a callback letting go of
// it) takes its Thread down from that very thread.
TEST(ThreadTest, AThreadMayBeDestroyedFromItself)
{
    auto* owned = new plat::Thread;
    std::atomic<bool> started{false}, done{false};
    ASSERT_TRUE(owned->start([&] {
        while (!started)
            std::this_thread::yield();
        delete owned;
        done = true;
    }));
    started = true;
    for (int waited = 0; waited < 30000 && !done; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(done);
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
