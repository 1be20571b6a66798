// What a window leaves to the default procedure: where the wheel, a right
// click and the keyboard's menu keys go on to.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/keys.h"
#include "platform/loop/tests/loop_test_support.h"

namespace {

using looptest::Event;
using looptest::TheRecorder;
using plat::WindowHandle;
namespace msg = plat::msg;

// Sends wheel, right-button and key messages to the innermost of three nested windows and checks
// in the recorder which windows the follow-up messages reached. The hooks only note an lParam and
// give no answer of their own, so the default handling still takes place.
constexpr plat::WParam kKeyMenu = 0xF100;

class DefaultProcedureTest : public looptest::LoopTest {
protected:
    void SetUp() override
    {
        looptest::LoopTest::SetUp();
        top = make();
        middle = make(top);
        leaf = make(middle);
        ASSERT_TRUE(plat::WindowSetRect(top, {100, 50, 400, 450}));
        ASSERT_TRUE(plat::WindowSetRect(middle, {10, 20, 200, 300}));
        // Each rectangle is left, top, right, bottom in its parent's coordinates, so the leaf's
        // origin on the screen is 100 + 10 + 5 = 115 across and 50 + 20 + 6 = 76 down.
        ASSERT_TRUE(plat::WindowSetRect(leaf, {5, 6, 100, 100}));
        // Drops what creating and sizing the windows recorded, so that a test sees just its own
        // messages.
        TheRecorder().take();
    }
    WindowHandle top = plat::kNoWindow, middle = plat::kNoWindow, leaf = plat::kNoWindow;
};

TEST_F(DefaultProcedureTest, TheWheelAndTheContextMenuClimbToTheTopLevelWindow)
{
    for (const plat::MessageId message : {msg::MouseWheel, msg::ContextMenu}) {
        SCOPED_TRACE(message);
        plat::MessageSend(leaf, message, 0x00780000, 0);
        EXPECT_EQ(TheRecorder().only({message}), (std::vector<Event>{{leaf, message, 0x00780000},
                                                                     {middle, message, 0x00780000},
                                                                     {top, message, 0x00780000}}));
        TheRecorder().take();
    }
}

TEST_F(DefaultProcedureTest, ARightClickAsksForTheContextMenuAtItsScreenPoint)
{
    plat::LParam at = -1;
    TheRecorder().hook = [&](WindowHandle w, plat::MessageId m, plat::WParam, plat::LParam l) -> std::optional<plat::LResult> {
        // Read at the last stop of the climb, so the point must still be in screen coordinates
        // after passing through two parents.
        if (m == msg::ContextMenu && w == top)
            at = l;
        return std::nullopt;
    };
    plat::MessageSend(leaf, msg::RButtonUp, 0, plat::MakeLParam(3, 4));
    // The wParam stays the clicked leaf at each level, whichever window is handling the message.
    EXPECT_EQ(TheRecorder().only({msg::ContextMenu}),
              (std::vector<Event>{{leaf, msg::ContextMenu, leaf}, {middle, msg::ContextMenu, leaf},
                                  {top, msg::ContextMenu, leaf}}));
    EXPECT_EQ(plat::LowWord(static_cast<uintptr_t>(at)), 100 + 10 + 5 + 3);
    EXPECT_EQ(plat::HighWord(static_cast<uintptr_t>(at)), 50 + 20 + 6 + 4);
}

TEST_F(DefaultProcedureTest, F10AndAltSpaceAskTheTopLevelWindowForItsMenus)
{
    struct Row {
        const char* name;
        plat::WParam key;
        bool asks;
        plat::LParam which;
    } rows[] = {
        {"F10: the main menu", plat::vk::F10, true, 0},
        {"Alt+Space: the system menu", plat::vk::Space, true, ' '},
        {"Alt with another key", plat::vk::A, false, 0},
        {"Alt alone", plat::vk::Menu, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects -1, so a command that never came cannot pass for one with lParam 0.
        plat::LParam which = -1;
        TheRecorder().hook = [&](WindowHandle, plat::MessageId m, plat::WParam, plat::LParam l) -> std::optional<plat::LResult> {
            if (m == msg::SysCommand)
                which = l;
            return std::nullopt;
        };
        plat::MessageSend(leaf, msg::SysKeyDown, row.key, 0);
        // One event at the top window: the command goes straight there and does not climb through
        // leaf and middle.
        const std::vector<Event> expected =
            row.asks ? std::vector<Event>{{top, msg::SysCommand, kKeyMenu}} : std::vector<Event>{};
        EXPECT_EQ(TheRecorder().only({msg::SysCommand}), expected);
        if (row.asks) {
            EXPECT_EQ(which, row.which);
        }
        TheRecorder().take();
    }
}

}  // namespace
