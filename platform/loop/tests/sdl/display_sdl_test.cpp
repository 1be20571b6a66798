// The sdl display back end on a real X server: windows shown and presented, SDL input as the loop's messages.
//
// Runs under xvfb-run with NEXASIM_DISPLAY=sdl. SDL events are pushed into
// SDL's own queue, so they take the road that real input takes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/loop/display.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"

namespace {

// Drives the sdl back end from SDL's side and watches what arrives at the window procedure. The
// fixture creates a visible top-level window with one child, finds the matching SDL window by its
// title, and then empties the log. Input tests push SDL events, run the loop until it is idle, and
// pick the messages of one kind out of the log. The log is shared by all tests, so what a test
// finds there depends on it having been cleared first.
struct Seen {
    plat::WindowHandle window;
    plat::MessageId message;
    plat::WParam wParam;
    plat::LParam lParam;
};

// The window procedure is a plain function with no access to the fixture, so it reaches the log
// through this function.
std::vector<Seen>& Log()
{
    static std::vector<Seen> log;
    return log;
}

plat::LResult Recorder(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    // Paint and Timer are left out, so the log holds no traffic from drawing or timers.
    if (m != plat::msg::Paint && m != plat::msg::Timer)
        Log().push_back({w, m, wp, lp});
    // Close is answered here because the default procedure would destroy the window, and the tests
    // still use it afterwards.
    return m == plat::msg::Close ? 0 : plat::WindowDefaultProcedure(w, m, wp, lp);
}

SDL_Window* SdlWindowTitled(const char* title)
{
    // SDL numbers windows from 1 and gives null for an id not in use, so gaps left by destroyed
    // windows are passed over. The first match wins; ids from 64 on are not tried.
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == title)
            return w;
    return nullptr;
}

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(plat::Display().name(), "sdl") << "run under a display with NEXASIM_DISPLAY=sdl";
        // Registered once per process: the class stays after each test, and a second registration
        // under the same name would be refused.
        static const bool registered = plat::WindowClassAdd("SdlTestWindow", Recorder);
        (void)registered;
        plat::CreateInfo info;
        info.className = "SdlTestWindow";
        info.text = "sdl test";
        info.rect = {50, 60, 250, 210};
        info.visible = true;
        top_ = plat::WindowCreate(info);
        info.text = "";
        // The same info is reused, so the child keeps the class and is visible too. Its rectangle
        // is relative to the parent: 100 by 60, starting at (20, 30) in the parent's client.
        info.parent = top_;
        info.rect = {20, 30, 120, 90};
        child_ = plat::WindowCreate(info);
        plat::LoopRunUntilIdle(500);
        sdl_ = SdlWindowTitled("sdl test");
        ASSERT_NE(sdl_, nullptr);
        // Creation and the first run of the loop have logged messages of their own; they go, so
        // that a test sees what its input causes.
        Log().clear();
    }
    // The child is destroyed along with its parent.
    void TearDown() override { plat::WindowDestroy(top_); }

    // A key pressed in the test's SDL window.
    [[nodiscard]] SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode scancode) const
    {
        // Zeroed first, so the modifiers and the repeat count stay 0: a plain first press unless
        // the test sets more.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = SDL_GetWindowID(sdl_);
        key.key.state = SDL_PRESSED;
        key.key.keysym.sym = sym;
        key.key.keysym.scancode = scancode;
        return key;
    }
    // SDL_PushEvent copies the event and answers 1 when it is queued. The loop then runs, so the
    // resulting messages are in the log by the time this returns and the caller may change and
    // reuse its event.
    void Push(SDL_Event e)
    {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::LoopRunUntilIdle(500);
    }
    [[nodiscard]] std::vector<Seen> Of(plat::MessageId m) const
    {
        std::vector<Seen> found;
        for (const Seen& s : Log())
            if (s.message == m)
                found.push_back(s);
        return found;
    }

    plat::WindowHandle top_ = plat::kNoWindow;
    plat::WindowHandle child_ = plat::kNoWindow;
    // Looked up in SetUp and not owned: the fixture destroys only the platform window.
    SDL_Window* sdl_ = nullptr;
};

TEST_F(SdlDisplayTest, ShowsTopLevelWindowsAndPresentsTheirSurfaces)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    auto dc = plat::gfx::WindowDrawContext(top_);
    ASSERT_TRUE(dc);
    plat::gfx::FillRect(*dc, {0, 0, 200, 150}, 0x0000FF);  // red (0x00BBGGRR)
    plat::LoopRunFor(60);  // the loop waits, and presents before it does
    SDL_Surface* shown = SDL_GetWindowSurface(sdl_);
    ASSERT_NE(shown, nullptr);
    Uint32 pixel = 0;
    SDL_LockSurface(shown);
    // Pixel (10, 10) lies outside the child, so it shows the top-level window's own fill. The row
    // step uses the pitch, which can exceed the width in bytes; the factor 4 assumes 32-bit
    // pixels.
    std::memcpy(&pixel, static_cast<uint8_t*>(shown->pixels) + 10 * shown->pitch + 10 * 4, 4);
    SDL_UnlockSurface(shown);
    Uint8 r = 0, g = 0, b = 0;
    // Decoded through the surface's own format, so the check holds whatever order its channels
    // have.
    SDL_GetRGB(pixel, shown->format, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);

    // From 50 to 350 and from 60 to 160 makes 300 by 100. The loop does not run before the size is
    // read, so the change must reach SDL within the call.
    plat::WindowSetRect(top_, {50, 60, 350, 160});
    SDL_GetWindowSize(sdl_, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 100);
    plat::WindowSetText(top_, "sdl test");
}

TEST_F(SdlDisplayTest, MouseGoesToTheChildUnderThePointer)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(sdl_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    // (25, 40) falls inside the child's {20, 30, 120, 90}. The message carries the point relative
    // to the child, x in the low word and y in the high one: 25 - 20 = 5 and 40 - 30 = 10.
    e.button.x = 25;
    e.button.y = 40;
    Push(e);
    // (5, 5) is left of and above the child, so the parent gets this one. With clicks at 2 the
    // press arrives as a double click instead of a second LButtonDown, which is why each kind is
    // found once.
    e.button.x = 5;
    e.button.y = 5;
    e.button.clicks = 2;
    Push(e);
    const auto downs = Of(plat::msg::LButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, child_);
    EXPECT_EQ(plat::LowWord(static_cast<uintptr_t>(downs[0].lParam)), 5);
    EXPECT_EQ(plat::HighWord(static_cast<uintptr_t>(downs[0].lParam)), 10);
    const auto doubles = Of(plat::msg::LButtonDoubleClick);
    ASSERT_EQ(doubles.size(), 1u);
    EXPECT_EQ(doubles[0].window, top_);
}

TEST_F(SdlDisplayTest, KeysTextAndWheelGoToTheFocus)
{
    plat::WindowFocusSet(child_);
    Log().clear();
    SDL_Event key = KeyDown(SDLK_a, SDL_SCANCODE_A);
    Push(key);
    // The scancode still says A, so the expected 0x0D can only come from the key symbol.
    key.key.keysym.sym = SDLK_RETURN;
    Push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(sdl_);
    // SDL delivers text as UTF-8, here three bytes. The windows receive it in Shift-JIS, where the
    // character is 0x82 0xA0, as one Char message per byte.
    std::strcpy(text.text.text, "\xE3\x81\x82");  // "あ"
    Push(text);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(sdl_);
    // One notch towards the user; a notch counts 120 in the message, hence -120 in the high word.
    wheel.wheel.y = -1;
    Push(wheel);

    const auto downs = Of(plat::msg::KeyDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].window, child_);
    EXPECT_EQ(downs[0].wParam, plat::WParam{'A'});
    EXPECT_EQ(downs[1].wParam, plat::WParam{0x0D});
    const auto chars = Of(plat::msg::Char);
    ASSERT_EQ(chars.size(), 3u) << "Enter types a carriage return; the character comes as its two bytes";
    EXPECT_EQ(chars[0].wParam, plat::WParam{0x0D});
    EXPECT_EQ(chars[1].wParam, plat::WParam{0x82});
    EXPECT_EQ(chars[2].wParam, plat::WParam{0xA0});
    // The focus hears the wheel first; left to the default it climbs to the parent.
    const auto wheels = Of(plat::msg::MouseWheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].window, child_);
    EXPECT_EQ(wheels[1].window, top_);
    EXPECT_EQ(plat::HighWord(wheels[0].wParam), -120);
}

// Ctrl with a letter types its control character, as the system's key
// translation gives it: the edit fields' copy and paste keys live on it.
TEST_F(SdlDisplayTest, CtrlWithALetterTypesItsControlCharacter)
{
    plat::WindowFocusSet(child_);
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        plat::WParam typed;  // 0: no character
    };
    // The character is the letter's place in the alphabet: A gives 1, C 3, V 22 (0x16) and Z 26
    // (0x1A), with either Ctrl key. Without Ctrl no Char appears because plain text comes as
    // SDL_TEXTINPUT, which is not pushed here. A digit, or Ctrl together with Alt, types nothing.
    for (const Case c : {Case{SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, 0x01}, Case{SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, 0x03},
                         Case{SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL, 0x16}, Case{SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, 0x1A},
                         Case{SDLK_c, SDL_SCANCODE_C, KMOD_NONE, 0}, Case{SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, 0},
                         Case{SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LALT, 0}}) {
        Log().clear();
        SDL_Event key = KeyDown(c.sym, c.scancode);
        key.key.keysym.mod = c.mod;
        Push(key);
        const auto chars = Of(plat::msg::Char);
        if (c.typed == 0) {
            EXPECT_TRUE(chars.empty()) << c.sym;
            continue;
        }
        ASSERT_EQ(chars.size(), 1u) << c.sym;
        EXPECT_EQ(chars[0].window, child_);
        EXPECT_EQ(chars[0].wParam, c.typed);
    }
}

// A fast wheel reports many notches at once: their sum must keep its sign
// in the message's 16-bit word, not wrap to the other direction.
TEST_F(SdlDisplayTest, AWheelOfManyNotchesAtOnceKeepsItsDirection)
{
    plat::WindowFocusSet(child_);
    // A signed 16-bit word ends at 32767. 273 notches make 32760 and still fit; 300 make 36000,
    // which would wrap to -29536, and -274 make -32880, just below the lower end.
    for (const int notches : {300, -300, 273, -274}) {
        Log().clear();
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = SDL_GetWindowID(sdl_);
        wheel.wheel.y = notches;
        Push(wheel);
        const auto wheels = Of(plat::msg::MouseWheel);
        ASSERT_FALSE(wheels.empty()) << notches;
        const int delta = plat::HighWord(wheels[0].wParam);
        EXPECT_EQ(delta > 0, notches > 0) << notches;
        // 120 * 273 is the largest whole number of notches that fits, so the first message must
        // carry at least that much and not merely the right sign.
        EXPECT_GE(std::abs(delta), 120 * 273) << notches;
    }
}

TEST_F(SdlDisplayTest, F10IsASystemKeyThatAsksTheTopLevelWindowForItsMenu)
{
    plat::WindowFocusSet(child_);
    Log().clear();
    Push(KeyDown(SDLK_F10, SDL_SCANCODE_F10));
    EXPECT_TRUE(Of(plat::msg::KeyDown).empty());
    const auto system = Of(plat::msg::SysKeyDown);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].window, child_);
    EXPECT_EQ(system[0].wParam, plat::WParam{0x79});
    // The child with the focus hears the key, but the command that follows from it goes to the
    // top-level window.
    const auto commands = Of(plat::msg::SysCommand);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].window, top_);
    EXPECT_EQ(commands[0].wParam, plat::WParam{0xF100});
}

TEST_F(SdlDisplayTest, TheCloseBoxAsksTheWindowToClose)
{
    SDL_Event e{};
    // SDL uses one event type for all window changes; the kind is in window.event, set below.
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdl_);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(e);
    const auto closes = Of(plat::msg::Close);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].window, top_);
}

}  // namespace
