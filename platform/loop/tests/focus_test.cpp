// Keyboard focus, z-order among siblings and merged repainting.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/loop/tests/loop_test_support.h"

namespace {

using looptest::Event;
using looptest::TheRecorder;
using plat::WindowHandle;
namespace msg = plat::msg;

// Checks the thread's focus, the order of siblings and the merging of paints, by the values the
// calls return and by the messages recorded or peeked. The number 0x7777 serves as a handle that
// is no window, to show that a refused call changes nothing.
class FocusTest : public looptest::LoopTest {};

TEST_F(FocusTest, FocusMovesWithBothMessagesAndLeavesDestroyedWindows)
{
    const WindowHandle parent = make();
    const WindowHandle a = make(parent);
    const WindowHandle b = make(parent);

    // The call returns the window that had the focus before, here none.
    EXPECT_EQ(plat::WindowFocusSet(a), plat::kNoWindow);
    EXPECT_EQ(plat::WindowFocusSet(b), a);
    EXPECT_EQ(plat::WindowFocusSet(b), b);  // no change: nothing sent
    EXPECT_EQ(plat::WindowFocusGet(), b);
    // The old window loses the focus before the new one gains it, and each wParam names the other
    // window of the pair. The repeated call on b adds no event.
    EXPECT_EQ(TheRecorder().only({msg::SetFocus, msg::KillFocus}),
              (std::vector<Event>{{a, msg::SetFocus, plat::kNoWindow}, {a, msg::KillFocus, b}, {b, msg::SetFocus, a}}));
    TheRecorder().take();

    // Not a window: refused, focus kept.
    EXPECT_EQ(plat::WindowFocusSet(0x7777), plat::kNoWindow);
    EXPECT_EQ(plat::WindowFocusGet(), b);

    // Destroying an ancestor of the focus takes it away while b still exists.
    TheRecorder().hook = [](WindowHandle w, plat::MessageId m, plat::WParam, plat::LParam) -> std::optional<plat::LResult> {
        if (m == msg::KillFocus) {
            EXPECT_TRUE(plat::WindowExists(w));
        }
        return std::nullopt;
    };
    ASSERT_TRUE(plat::WindowDestroy(parent));
    EXPECT_EQ(plat::WindowFocusGet(), plat::kNoWindow);
    // Only the loss is sent, with no window named as the successor.
    EXPECT_EQ(TheRecorder().only({msg::SetFocus, msg::KillFocus}),
              (std::vector<Event>{{b, msg::KillFocus, plat::kNoWindow}}));
}

TEST_F(FocusTest, AnotherThreadsWindowCannotTakeTheFocus)
{
    const WindowHandle mine = make();
    ASSERT_EQ(plat::WindowFocusSet(mine), plat::kNoWindow);
    // Starts as a value that is not kNoWindow, so the check below proves that the refusal was
    // returned.
    WindowHandle result = 1;
    WindowHandle theirs = plat::kNoWindow;
    std::thread other([&] {
        // Focus belongs to a thread's own queue: this thread is refused the window, and its own
        // focus stays empty.
        result = plat::WindowFocusSet(mine);
        theirs = plat::WindowFocusGet();
    });
    other.join();
    EXPECT_EQ(result, plat::kNoWindow);
    EXPECT_EQ(theirs, plat::kNoWindow);
    EXPECT_EQ(plat::WindowFocusGet(), mine);
}

TEST_F(FocusTest, BringToTopReordersOnlyItsSiblings)
{
    const WindowHandle parent = make();
    const WindowHandle a = make(parent);
    const WindowHandle b = make(parent);
    const WindowHandle c = make(parent);
    const WindowHandle inner = make(a);
    // A new child starts on top of its siblings, so the order is the reverse of creation.
    EXPECT_EQ(plat::WindowChildrenTopFirst(parent), (std::vector<WindowHandle>{c, b, a}));
    ASSERT_TRUE(plat::WindowBringToTop(a));
    // Only a moves; c and b keep their order to each other.
    EXPECT_EQ(plat::WindowChildrenTopFirst(parent), (std::vector<WindowHandle>{a, c, b}));
    EXPECT_EQ(plat::WindowChildren(parent), (std::vector<WindowHandle>{a, b, c}));  // creation order kept
    EXPECT_EQ(plat::WindowChildrenTopFirst(a), (std::vector<WindowHandle>{inner}));
    EXPECT_FALSE(plat::WindowBringToTop(0x7777));
    EXPECT_TRUE(TheRecorder().take().empty());  // it sends nothing
}

TEST_F(FocusTest, InvalidateMergesAndPaintsAfterPostsBeforeTimers)
{
    const WindowHandle a = make();
    const WindowHandle b = make();
    ASSERT_TRUE(plat::WindowTimerSet(a, 5, 0));
    EXPECT_TRUE(plat::WindowInvalidate(a));
    EXPECT_TRUE(plat::WindowInvalidate(b));
    // Merges with the paint already pending for a, which keeps its place ahead of b.
    EXPECT_TRUE(plat::WindowInvalidate(a));
    ASSERT_TRUE(plat::MessagePost(b, msg::User, 1, 0));
    EXPECT_FALSE(plat::WindowInvalidate(0x7777));

    std::vector<Event> seen;
    plat::Message m;
    // The count ends this loop: a timer of period 0 is due again at once, so the queue would never
    // run empty.
    while (seen.size() < 4 && plat::MessagePeek(m, true))
        seen.push_back({m.window, m.message, m.wParam});
    // The post was made last yet comes first, and the timer was set first yet comes last.
    EXPECT_EQ(seen, (std::vector<Event>{{b, msg::User, 1}, {a, msg::Paint, 0}, {b, msg::Paint, 0}, {a, msg::Timer, 5}}));
    ASSERT_TRUE(plat::WindowTimerKill(a, 5));

    // A destroyed window's pending paint goes with it; another thread may invalidate.
    ASSERT_TRUE(plat::WindowInvalidate(b));
    ASSERT_TRUE(plat::WindowDestroy(b));
    std::thread([a] { EXPECT_TRUE(plat::WindowInvalidate(a)); }).join();
    ASSERT_TRUE(plat::MessagePeek(m, true));
    EXPECT_EQ(m.window, a);
    EXPECT_EQ(m.message, msg::Paint);
    // Neither the destroyed window's paint nor the killed timer is left.
    EXPECT_FALSE(plat::MessagePeek(m, true));
}

}  // namespace
