// A pointer event given at a point of a top-level window goes where the
// user's pointer would send it: the capturing window, else the shown window
// deepest under the point that takes input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/cursor.h"
#include "platform/loop/display.h"
#include "platform/loop/tests/loop_test_support.h"

namespace {

using looptest::TheRecorder;
using plat::WindowHandle;

class DisplayPointerTest : public looptest::LoopTest {
protected:
    WindowHandle Shown(WindowHandle parent, const plat::Rect& rect)
    {
        const WindowHandle w = make(parent);
        EXPECT_TRUE(plat::WindowSetRect(w, rect));
        (void)plat::WindowShow(w, true);
        return w;
    }
    // Where a press at the point of the top window went, and the point it carried.
    struct Delivered {
        WindowHandle window = plat::kNoWindow;
        int32_t x = -1, y = -1;
    };
    Delivered Press(WindowHandle top, int32_t x, int32_t y)
    {
        Delivered got;
        TheRecorder().hook = [&](WindowHandle w, plat::MessageId m, plat::WParam, plat::LParam l)
            -> std::optional<plat::LResult> {
            if (m == plat::msg::LButtonDown) got = {w, int16_t(l & 0xFFFF), int16_t((l >> 16) & 0xFFFF)};
            return std::nullopt;
        };
        plat::DisplayPostPointer(top, x, y, plat::msg::LButtonDown, 1);
        plat::Message m;
        while (plat::MessagePeek(m, true)) plat::MessageDispatch(m);
        TheRecorder().hook = nullptr;
        return got;
    }
};

// The deepest shown child under the point takes the press in its own
// coordinates; a hidden child is looked through; the pointer's capture takes
// it wherever it is, until released.
TEST_F(DisplayPointerTest, APressGoesToTheWindowUnderItOrToTheCapture)
{
    const WindowHandle top = Shown(plat::kNoWindow, {100, 50, 340, 370});
    const WindowHandle frame = Shown(top, {0, 0, 70, 320});
    const WindowHandle bar = Shown(top, {70, 0, 76, 320});
    const WindowHandle inner = Shown(frame, {10, 20, 40, 60});
    const WindowHandle hidden = make(top);
    ASSERT_TRUE(plat::WindowSetRect(hidden, {100, 0, 240, 320}));
    struct Row {
        const char* name;
        int32_t x, y;
        WindowHandle window;
        int32_t localX, localY;
    } rows[] = {
        {"a child", 72, 100, bar, 2, 100},
        {"a child's left edge is in it", 70, 0, bar, 0, 0},
        {"its right edge is not", 40, 30, frame, 40, 30},
        {"nor its bottom edge", 15, 60, frame, 15, 60},
        {"a child's child", 15, 30, inner, 5, 10},
        {"the child around it", 50, 100, frame, 50, 100},
        {"through a hidden child to the top", 150, 10, top, 150, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Delivered got = Press(top, row.x, row.y);
        EXPECT_EQ(got.window, row.window);
        EXPECT_EQ(got.x, row.localX);
        EXPECT_EQ(got.y, row.localY);
    }
    (void)plat::PointerCaptureSet(bar);
    const Delivered captured = Press(top, 150, 10);
    EXPECT_EQ(captured.window, bar) << "the capture takes it away from the bar";
    EXPECT_EQ(captured.x, 80);
    plat::PointerCaptureRelease();
    EXPECT_EQ(Press(top, 150, 10).window, top);
}

}  // namespace
