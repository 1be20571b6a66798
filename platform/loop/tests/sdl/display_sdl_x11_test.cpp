// X errors under the sdl back end: a send to a window that is gone passes, any other error still ends the program.
//
// Its own file: Xlib's headers define macros (None, Bool, Status) that the
// other test file's names would meet.
#include <gtest/gtest.h>

#include "platform/loop/display.h"

#include <X11/Xlib.h>

namespace {

// A window of a connection of the test's own, already destroyed.
Window GoneWindow(::Display* x)
{
    const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, w);
    XSync(x, False);
    return w;
}

TEST(SdlDisplayXErrorTest, AWakeSentToAWindowThatIsGoneDoesNotEndTheProgram)
{
    ASSERT_EQ(plat::Display().name(), "sdl") << "run under a display with NEXASIM_DISPLAY=sdl";
    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = GoneWindow(x);
    wake.xclient.format = 32;
    XSendEvent(x, wake.xclient.window, False, NoEventMask, &wake);
    XSync(x, False);
    XCloseDisplay(x);
    SUCCEED() << "still running";
}

TEST(SdlDisplayXErrorDeathTest, AnyOtherErrorStillEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            (void)plat::Display();
            ::Display* x = XOpenDisplay(nullptr);
            if (!x)
                std::exit(0);
            XMapWindow(x, GoneWindow(x));
            XSync(x, False);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
