// The queue and its loops: posted and sent messages, timers, modal loops, idle, waking.
#include "platform/loop/loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "loop_test_support.h"
#include "platform/loop/mmtimer.h"
#include "platform/sys/thread.h"

namespace {

using looptest::Event;
using looptest::TheRecorder;
namespace msg = plat::msg;

// Runs loops on the test's own thread and compares the recorded events with the expected order. A
// hook in the recorder lets a test act from inside the window procedure: answer, send again, run a
// modal loop or post a quit. Helper threads only send, post or tick, and what they leave behind is
// read through atomics or after a join. Waits have limits, so a lost wake-up shows as a failed
// check.
class QueueTest : public looptest::LoopTest {};

using Hook = std::function<std::optional<plat::LResult>(plat::WindowHandle, plat::MessageId, plat::WParam, plat::LParam)>;

// Runs the loop until `done`, with a limit so that a fault fails, not hangs.
// In short slices: `done` may be made true by another thread, which does not
// wake the loop.
bool RunUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < limit)
        plat::LoopRunFor(10);
    // Asked once more, since the last slice may have met the condition just as the limit passed.
    return done();
}

std::vector<plat::WParam> TimerIds()
{
    // Reading leaves the events in the recorder, so callers can poll this and see the list grow.
    std::vector<plat::WParam> ids;
    for (const Event& e : TheRecorder().only({msg::Timer}))
        ids.push_back(e.wParam);
    return ids;
}

TEST_F(QueueTest, TimersFireInDueOrderAndRepeatUntilKilled)
{
    const plat::WindowHandle window = make();
    // Each id follows its period and the slowest timer is set first, so firing in the order of
    // setting would fail the test.
    ASSERT_TRUE(plat::WindowTimerSet(window, 40, 40));
    ASSERT_TRUE(plat::WindowTimerSet(window, 20, 20));
    ASSERT_TRUE(plat::WindowTimerSet(window, 1, 0));
    EXPECT_FALSE(plat::WindowTimerSet(window, 0, 10)) << "0 is no timer id";
    auto count = [](plat::WParam id) {
        const auto ids = TimerIds();
        return std::count(ids.begin(), ids.end(), id);
    };
    // Waiting for the slowest timer gives the faster ones time for their own firings.
    ASSERT_TRUE(RunUntil([&] { return count(40) >= 3; }));
    EXPECT_GE(count(20), 3);

    // However late the loop ran, the first firings come in due order.
    std::vector<plat::WParam> firstSeen;
    // Keeps the first appearance of each id: 1, 1, 20, 1, 40 becomes 1, 20, 40.
    for (plat::WParam id : TimerIds())
        if (std::find(firstSeen.begin(), firstSeen.end(), id) == firstSeen.end())
            firstSeen.push_back(id);
    EXPECT_EQ(firstSeen, (std::vector<plat::WParam>{1, 20, 40}));

    for (uintptr_t id : {1, 20, 40})
        EXPECT_TRUE(plat::WindowTimerKill(window, id));
    EXPECT_FALSE(plat::WindowTimerKill(window, 40));
    TheRecorder().take();
    // Idle also shows that the period-0 timer is gone, as it would have kept the loop busy to the
    // deadline.
    EXPECT_EQ(plat::LoopRunUntilIdle(1000), plat::RunResult::Idle);
    EXPECT_TRUE(TheRecorder().take().empty()) << "nothing after kill";
}

TEST_F(QueueTest, ZeroPeriodTimersTakeTurnsAndResettingReplaces)
{
    const plat::WindowHandle window = make();
    ASSERT_TRUE(plat::WindowTimerSet(window, 7, 0));
    ASSERT_TRUE(plat::WindowTimerSet(window, 8, 0));
    ASSERT_TRUE(plat::WindowTimerSet(window, 9, 1000000));
    // Were the far timer still in force, 9 would not fire within the test and the ids would run 7,
    // 8, 7, 8.
    ASSERT_TRUE(plat::WindowTimerSet(window, 9, 0)) << "replaces the far one";
    ASSERT_TRUE(RunUntil([&] { return TimerIds().size() >= 6; }));
    auto ids = TimerIds();
    // A slice of the loop may have recorded far more than six firings; only the first two rounds
    // are compared.
    ids.resize(6);
    EXPECT_EQ(ids, (std::vector<plat::WParam>{7, 8, 9, 7, 8, 9}));
    EXPECT_EQ(plat::LoopRunUntilIdle(30), plat::RunResult::Deadline) << "a period-0 timer is never idle";
}

TEST_F(QueueTest, PostedMessagesKeepOrderAndComeBeforeQuitAndTimers)
{
    const plat::WindowHandle window = make();
    // Due from the start, so it is a real rival to the posts that follow.
    ASSERT_TRUE(plat::WindowTimerSet(window, 1, 0));
    for (plat::WParam i = 0; i < 50; ++i)
        ASSERT_TRUE(plat::MessagePost(window, msg::User, i, 0));
    plat::QuitPost(7);
    // Posted after the quit and still delivered before it: the quit waits until no posted message
    // is left.
    ASSERT_TRUE(plat::MessagePost(window, msg::User, 50, 0));
    int code = 0;
    EXPECT_EQ(plat::LoopRunFor(10000, &code), plat::RunResult::Quit) << "bounded, so that a lost quit fails";
    EXPECT_EQ(code, 7);
    std::vector<Event> expected;
    for (plat::WParam i = 0; i <= 50; ++i)
        expected.push_back({window, msg::User, i});
    // The whole record is compared, so a timer event slipping in before the quit would fail here.
    EXPECT_EQ(TheRecorder().take(), expected) << "every post before the quit, the timer after it";

    TheRecorder().hook = [](plat::WindowHandle w, plat::MessageId m, plat::WParam id, plat::LParam)
        -> std::optional<plat::LResult> {
        // Killing the timer on its first firing is what lets the next run become idle.
        if (m == msg::Timer)
            plat::WindowTimerKill(w, id);
        return std::nullopt;
    };
    // The first run used up the quit, so this one ends as idle and not as a quit.
    EXPECT_EQ(plat::LoopRunUntilIdle(1000), plat::RunResult::Idle);
    EXPECT_EQ(TheRecorder().take(), (std::vector<Event>{{window, msg::Timer, 1}}));
}

TEST_F(QueueTest, SentMessagesRunAtOnceAndNest)
{
    const plat::WindowHandle window = make();
    TheRecorder().hook = [](plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam)
        -> std::optional<plat::LResult> {
        if (m != msg::User)
            return std::nullopt;
        if (wp == 0)
            return 1;
        // Each level adds a digit: 0 gives 1, 1 gives 10 * 1 + 2 = 12, and 2 gives 10 * 12 + 3 =
        // 123. The result proves that each inner send had finished before the outer one went on.
        return 10 * plat::MessageSend(w, msg::User, wp - 1, 0) + static_cast<plat::LResult>(wp) + 1;
    };
    EXPECT_EQ(plat::MessageSend(window, msg::User, 2, 0), 123);
    EXPECT_EQ(TheRecorder().take(),
              (std::vector<Event>{{window, msg::User, 2}, {window, msg::User, 1}, {window, msg::User, 0}}));
    plat::Message m;
    EXPECT_FALSE(plat::MessagePeek(m)) << "nothing went through the queue";
    EXPECT_EQ(plat::MessageSend(0x4242, msg::User, 0, 0), 0) << "not a window";
}

TEST_F(QueueTest, SendFromAnotherThreadRunsOnTheOwnerThread)
{
    const plat::WindowHandle window = make();
    std::atomic<uint32_t> ranOn{0};
    TheRecorder().hook = [&](plat::WindowHandle, plat::MessageId m, plat::WParam wp, plat::LParam)
        -> std::optional<plat::LResult> {
        if (m != msg::User)
            return std::nullopt;
        ranOn = plat::CurrentThreadId();
        return static_cast<plat::LResult>(wp * 2);
    };
    std::optional<plat::LResult> answer;
    std::atomic<bool> finished{false};
    plat::Thread sender;
    ASSERT_TRUE(sender.start([&] {
        // Blocks the sender until the owner has answered, so the owner must be running its loop
        // meanwhile, as RunUntil does.
        answer = plat::MessageSendTimeout(window, msg::User, 21, 0, 20000);
        finished = true;
    }));
    EXPECT_TRUE(RunUntil([&] { return finished.load(); }));
    sender.join();
    // Read after the join, which makes the plain variable visible here; the hook doubled 21.
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn.load(), plat::CurrentThreadId());

    // An owner that does not look at its queue lets the sender time out, and
    // the withdrawn message never runs.
    TheRecorder().take();
    // The owner goes straight to the join and runs no loop, so nobody takes the message in the 50
    // ms.
    ASSERT_TRUE(sender.start([&] { answer = plat::MessageSendTimeout(window, msg::User, 1, 0, 50); }));
    sender.join();
    EXPECT_EQ(answer, std::nullopt);
    // A message still in the queue would run now and show up in the recorder.
    EXPECT_EQ(plat::LoopRunUntilIdle(1000), plat::RunResult::Idle);
    EXPECT_TRUE(TheRecorder().take().empty());
}

TEST_F(QueueTest, ModalLoopsNestAndTheOuterLoopGoesOn)
{
    const plat::WindowHandle window = make();
    plat::ModalLoop outer;
    plat::ModalLoop inner;
    std::vector<int> results;
    bool bothRunning = false;
    TheRecorder().hook = [&](plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam)
        -> std::optional<plat::LResult> {
        if (m != msg::User)
            return std::nullopt;
        // Message 1 runs the outer loop, which delivers 2; that runs the inner loop, which
        // delivers 3. Ending the inner loop resumes the handler of 2, which posts 4 for the outer
        // loop. Ending that resumes the handler of 1, whose 5 is left to LoopRunUntilIdle.
        switch (wp) {
        case 1:
            plat::MessagePost(w, msg::User, 2, 0);
            results.push_back(outer.run());
            plat::MessagePost(w, msg::User, 5, 0);
            break;
        case 2:
            plat::MessagePost(w, msg::User, 3, 0);
            results.push_back(inner.run());
            plat::MessagePost(w, msg::User, 4, 0);
            break;
        case 3:
            bothRunning = outer.running() && inner.running();
            inner.end(30);
            break;
        case 4: outer.end(40); break;
        }
        return 0;
    };
    ASSERT_TRUE(plat::MessagePost(window, msg::User, 1, 0));
    EXPECT_EQ(plat::LoopRunUntilIdle(5000), plat::RunResult::Idle);
    std::vector<plat::WParam> order;
    for (const Event& e : TheRecorder().only({msg::User}))
        order.push_back(e.wParam);
    EXPECT_EQ(order, (std::vector<plat::WParam>{1, 2, 3, 4, 5}));
    // The inner run returns first, so its 30 stands before the outer 40.
    EXPECT_EQ(results, (std::vector<int>{30, 40}));
    EXPECT_TRUE(bothRunning);
    EXPECT_FALSE(outer.running());
}

TEST_F(QueueTest, QuitEndsAModalLoopAndReachesTheOuterLoop)
{
    const plat::WindowHandle window = make();
    // The argument is what run() returns when a quit ends the loop, as nobody calls end() here.
    plat::ModalLoop modal(-5);
    int result = 0;
    TheRecorder().hook = [&](plat::WindowHandle, plat::MessageId m, plat::WParam, plat::LParam)
        -> std::optional<plat::LResult> {
        if (m == msg::User) {
            // The quit is already pending when the modal loop starts, so run() returns without any
            // other message.
            plat::QuitPost(9);
            result = modal.run();
        }
        return std::nullopt;
    };
    ASSERT_TRUE(plat::MessagePost(window, msg::User, 0, 0));
    int code = 0;
    // The modal loop has seen the quit but not used it up: the outer loop ends by it too, with the
    // same code.
    EXPECT_EQ(plat::LoopRunFor(5000, &code), plat::RunResult::Quit);
    EXPECT_EQ(code, 9);
    EXPECT_EQ(result, -5);
    EXPECT_TRUE(modal.quitSeen());
}

TEST_F(QueueTest, IdleHandlerRunsWhileTheQueueIsEmpty)
{
    const plat::WindowHandle window = make();
    std::vector<uint32_t> counts;
    plat::IdleHandlerSet([&](uint32_t count) {
        counts.push_back(count);
        if (counts.size() == 2)
            plat::MessagePost(window, msg::User, 0, 0);  // idle work that posts
        // True asks for another call while the queue stays empty; false ends the idle work.
        return count < 2;
    });
    EXPECT_EQ(plat::LoopRunUntilIdle(5000), plat::RunResult::Idle);
    // The call with 1 posts a message, so the count starts again from 0. Calls with 0 and 1 then
    // return true and the call with 2 returns false, after which the loop is idle.
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 1, 0, 1, 2})) << "a message starts the count again";
    EXPECT_EQ(TheRecorder().only({msg::User}).size(), 1u);
}

TEST_F(QueueTest, PostFromAnotherThreadWakesAWaitingLoop)
{
    const plat::WindowHandle window = make();
    TheRecorder().hook = [](plat::WindowHandle, plat::MessageId m, plat::WParam wp, plat::LParam)
        -> std::optional<plat::LResult> {
        // Turns the post into the end of the loop, with the wParam as exit code, so the run
        // returns as soon as the message is handled.
        if (m == msg::User)
            plat::QuitPost(static_cast<int>(wp));
        return std::nullopt;
    };
    plat::Thread poster;
    ASSERT_TRUE(poster.start([&] {
        plat::SleepMs(50);  // let the loop go to sleep first
        plat::MessagePost(window, msg::User, 3, 0);
    }));
    // Nothing else would end the wait before the limit.
    int code = 0;
    EXPECT_EQ(plat::LoopRunFor(10000, &code), plat::RunResult::Quit);
    EXPECT_EQ(code, 3);
    poster.join();

    // Taken here because inside the lambda the call would give the poster's own id.
    const uint32_t me = plat::CurrentThreadId();
    ASSERT_TRUE(poster.start([&] { plat::MessagePostToThread(me, msg::App + 1, 11, 22); }));
    poster.join();
    plat::Message m;
    // Peeked and not dispatched: a thread message has no window whose procedure could record it.
    ASSERT_TRUE(plat::MessagePeek(m));
    EXPECT_EQ(m.window, plat::kNoWindow);
    EXPECT_EQ(m.message, msg::App + 1);
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    EXPECT_FALSE(plat::MessagePostToThread(0x7FFFFFFF, msg::User, 0, 0)) << "no such thread";
}

// Filled on the timer's thread while the test reads it, hence the atomics. The window is set
// before the timer starts and does not change after that.
struct TickRecord {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> thread{0};
    plat::WindowHandle window = plat::kNoWindow;
};

void OnMultimediaTick(plat::MultimediaTimerId, uintptr_t user)
{
    auto* record = reinterpret_cast<TickRecord*>(user);
    record->thread = plat::CurrentThreadId();
    ++record->calls;
    plat::MessagePost(record->window, msg::User, 0, 0);
}

TEST_F(QueueTest, MultimediaTimerRunsOnItsOwnThreadAndStops)
{
    // Lives on the test's stack while the timer holds its address, so the timer must be killed
    // before the test returns.
    TickRecord record;
    record.window = make();
    const plat::MultimediaTimerId id = plat::MultimediaTimerStart(5, OnMultimediaTick, reinterpret_cast<uintptr_t>(&record));
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(RunUntil([&] { return TheRecorder().only({msg::User}).size() >= 3; })) << "its posts reach the loop";
    EXPECT_TRUE(plat::MultimediaTimerKill(id));
    // Read once the kill has returned, when no callback can still be running to raise it.
    const int calls = record.calls.load();
    EXPECT_NE(record.thread.load(), plat::CurrentThreadId());
    // Six periods of 5 ms, time enough for a stray call to show.
    plat::SleepMs(30);
    EXPECT_EQ(record.calls.load(), calls) << "no call after kill";
    EXPECT_FALSE(plat::MultimediaTimerKill(id));
    EXPECT_EQ(plat::MultimediaTimerStart(0, OnMultimediaTick, 0), 0u);
}

void KillSelf(plat::MultimediaTimerId id, uintptr_t user)
{
    plat::MultimediaTimerKill(id);
    // Counted after the kill, so a count of 1 tells the test that the kill has already returned
    // inside the callback.
    ++*reinterpret_cast<std::atomic<int>*>(user);
}

TEST(MultimediaTimerTest, KilledFromItsOwnCallback)
{
    std::atomic<int> calls{0};
    ASSERT_NE(plat::MultimediaTimerStart(1, KillSelf, reinterpret_cast<uintptr_t>(&calls)), 0u);
    // Gives the first call up to 2000 sleeps of 1 ms, so a timer that never fires fails the test
    // and does not hang it.
    for (int i = 0; i < 2000 && calls.load() == 0; ++i)
        plat::SleepMs(1);
    // Some twenty periods more, in which a timer that was still running would raise the count
    // above 1.
    plat::SleepMs(20);
    EXPECT_EQ(calls.load(), 1);
}

}  // namespace
