// Moving a window under another parent, and the pointer cursor.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/cursor.h"
#include "platform/loop/tests/loop_test_support.h"

namespace {

using looptest::TheRecorder;
using plat::WindowHandle;

// Checks changes of parent, pointer capture, the dropping of pending paints, and the state of the
// cursor. The window tests share the recording fixture, which destroys leftover windows at
// teardown, so they may leave theirs standing. The cursor test needs no window and calls
// CursorReset itself, since it depends on starting from the default shape.
class ReparentTest : public looptest::LoopTest {};

TEST_F(ReparentTest, MovesTheSubtreeAndRefusesCycles)
{
    const WindowHandle a = make();
    const WindowHandle b = make();
    const WindowHandle pane = make(a);
    const WindowHandle inner = make(pane);
    const WindowHandle sibling = make(b);
    ASSERT_TRUE(plat::WindowSetRect(pane, {5, 6, 25, 36}));
    // Drops the Move and Size that setting the rectangle sent, so that the empty record checked
    // below speaks for WindowSetParent alone.
    TheRecorder().take();

    ASSERT_TRUE(plat::WindowSetParent(pane, b));
    EXPECT_EQ(plat::WindowParent(pane), b);
    EXPECT_EQ(plat::WindowParent(inner), pane);  // the subtree goes along
    EXPECT_TRUE(plat::WindowChildren(a).empty());
    // The moved window joins the end of the list although it was created before its new sibling,
    // and the same place makes it first in top-first order.
    EXPECT_EQ(plat::WindowChildren(b), (std::vector<WindowHandle>{sibling, pane}));
    EXPECT_EQ(plat::WindowChildrenTopFirst(b).front(), pane);  // on top of its new siblings
    EXPECT_EQ(plat::WindowGetRect(pane), (plat::Rect{5, 6, 25, 36}));
    EXPECT_TRUE(TheRecorder().take().empty());  // nothing is sent

    struct Row {
        const char* name;
        WindowHandle window;
        WindowHandle parent;
    };
    const Row refused[] = {
        {"under itself", pane, pane},
        {"under its own child", pane, inner},
        {"not a window", 0x7777, a},
        {"parent not a window", pane, 0x7777},
    };
    // Each refusal must also leave the tree as it was, so pane's parent is checked even in the row
    // that tries to move something else.
    for (const Row& row : refused) {
        EXPECT_FALSE(plat::WindowSetParent(row.window, row.parent)) << row.name;
        EXPECT_EQ(plat::WindowParent(pane), b) << row.name;
    }

    // To top level and back; destroying the old parent no longer reaches it.
    ASSERT_TRUE(plat::WindowSetParent(pane, plat::kNoWindow));
    EXPECT_EQ(plat::WindowParent(pane), plat::kNoWindow);
    // Pane passes through a once more before it returns to b. If a kept a stale entry for it,
    // destroying a would take pane and inner along.
    ASSERT_TRUE(plat::WindowSetParent(pane, a));
    ASSERT_TRUE(plat::WindowSetParent(pane, b));
    plat::WindowDestroy(a);
    EXPECT_TRUE(plat::WindowExists(pane));
    EXPECT_TRUE(plat::WindowExists(inner));
}

TEST_F(ReparentTest, PointerCaptureEndsWithItsWindow)
{
    const WindowHandle a = make();
    EXPECT_EQ(plat::PointerCaptureSet(a), plat::kNoWindow);
    EXPECT_EQ(plat::PointerCaptureGet(), a);
    // The call answers with the previous holder, so a refusal looks just like a successful change
    // from a; only the Get after it tells them apart.
    EXPECT_EQ(plat::PointerCaptureSet(0x7777), a);  // not a window: refused
    EXPECT_EQ(plat::PointerCaptureGet(), a);
    plat::WindowDestroy(a);
    EXPECT_EQ(plat::PointerCaptureGet(), plat::kNoWindow);
    plat::PointerCaptureRelease();
}

TEST_F(ReparentTest, ValidateDropsOnlyThatWindowsPendingPaint)
{
    const WindowHandle a = make();
    const WindowHandle b = make();
    ASSERT_TRUE(plat::WindowInvalidate(a));
    ASSERT_TRUE(plat::WindowInvalidate(b));
    EXPECT_TRUE(plat::WindowValidate(a));
    EXPECT_TRUE(plat::WindowValidate(a));  // nothing pending: still fine
    EXPECT_FALSE(plat::WindowValidate(0x7777));
    plat::Message m;
    // Two paints were pending and one was validated away: the first peek must find b's and the
    // second nothing.
    ASSERT_TRUE(plat::MessagePeek(m, true));
    EXPECT_EQ(m.window, b);
    EXPECT_EQ(m.message, plat::msg::Paint);
    EXPECT_FALSE(plat::MessagePeek(m, true));
}

TEST(CursorTest, KeepsShapeVisibilityAndPosition)
{
    plat::CursorReset();
    EXPECT_EQ(plat::CursorGet(), plat::kCursorArrow);
    EXPECT_EQ(plat::CursorSet(104), plat::kCursorArrow);
    // CursorSet answers with the shape in force before the call, whether or not it accepts the new
    // one.
    EXPECT_EQ(plat::CursorSet(plat::kCursorNone), 104);  // refused
    EXPECT_EQ(plat::CursorGet(), 104);
    // The answer is the visibility before the call: true while still shown, then false when
    // showing it again.
    EXPECT_TRUE(plat::CursorShow(false));
    EXPECT_FALSE(plat::CursorIsShown());
    EXPECT_FALSE(plat::CursorShow(true));
    plat::CursorMoveTo({120, -3});
    EXPECT_EQ(plat::CursorPosition(), (plat::CursorPoint{120, -3}));
    plat::CursorReset();
    EXPECT_EQ(plat::CursorPosition(), (plat::CursorPoint{}));
}

}  // namespace
