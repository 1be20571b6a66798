// The sdl display back end: top-level windows in SDL windows, SDL input as the loop's messages.
//
// Every call into SDL happens on the display thread, except SDL_PushEvent,
// which wake() uses from any thread. SDL windows are made when a top-level
// window is first shown (its styles are known by then) and are reconciled
// with the window tree before each present, so that a window that becomes
// a child or a top-level window again is followed.
#include "platform/loop/display_sdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/loop/keys.h"
#include "platform/loop/loop.h"
#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"
#include "platform/sys/thread.h"

namespace plat::detail {

namespace {

// The most wheel notches a message's 16-bit delta holds (120 a notch).
constexpr int32_t kWheelNotchesHeld = 32767 / 120;

// Virtual keys of the system for SDL's key symbols.
struct KeyRow {
    SDL_Keycode sym;
    uint32_t key;
};
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, vk::Back},      {SDLK_TAB, vk::Tab},          {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return},     {SDLK_LSHIFT, vk::Shift},     {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},       {SDLK_RCTRL, vk::Control},    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},           {SDLK_PAUSE, vk::Pause},      {SDLK_CAPSLOCK, vk::Capital},
    {SDLK_ESCAPE, vk::Escape},       {SDLK_SPACE, vk::Space},      {SDLK_PAGEUP, vk::Prior},
    {SDLK_PAGEDOWN, vk::Next},       {SDLK_END, vk::End},          {SDLK_HOME, vk::Home},
    {SDLK_LEFT, vk::Left},           {SDLK_UP, vk::Up},            {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},           {SDLK_INSERT, vk::Insert},    {SDLK_DELETE, vk::Delete},
    {SDLK_KP_MULTIPLY, vk::Multiply}, {SDLK_KP_PLUS, vk::Add},     {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},   {SDLK_KP_DIVIDE, vk::Divide}, {SDLK_SEMICOLON, vk::Oem1},
    {SDLK_EQUALS, vk::OemPlus},      {SDLK_COMMA, vk::OemComma},   {SDLK_MINUS, vk::OemMinus},
    {SDLK_PERIOD, vk::OemPeriod},    {SDLK_SLASH, vk::Oem2},       {SDLK_BACKQUOTE, vk::Oem3},
    {SDLK_LEFTBRACKET, vk::Oem4},    {SDLK_BACKSLASH, vk::Oem5},   {SDLK_RIGHTBRACKET, vk::Oem6},
    {SDLK_QUOTE, vk::Oem7},
};

uint32_t VirtualKey(SDL_Keycode sym)
{
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<uint32_t>(vk::A + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<uint32_t>(vk::Digit0 + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<uint32_t>(vk::F1 + (sym - SDLK_F1));
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<uint32_t>(vk::Numpad1 + (sym - SDLK_KP_1));
    if (sym == SDLK_KP_0)
        return vk::Numpad0;
    for (const KeyRow& row : kKeys)
        if (row.sym == sym)
            return row.key;
    return 0;
}

// Mouse key flags of the system.
constexpr WParam kLeftDown = 0x01, kRightDown = 0x02, kShiftDown = 0x04, kControlDown = 0x08, kMiddleDown = 0x10;

struct Shown {
    SDL_Window* window = nullptr;
    bool visible = false;
};

class SdlDisplay final : public DisplayBackend {
public:
    SdlDisplay() { wakeEvent_ = SDL_RegisterEvents(1); }
    ~SdlDisplay() override = default;

    std::string_view name() const override { return "sdl"; }

    void pumpEvents() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPresent_ >= std::chrono::milliseconds(16))
            presentAll();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
    }

    void waitEvents(uint32_t timeoutMs) override
    {
        // Whatever was drawn shows before the thread sleeps.
        presentAll();
        if (woken_.exchange(false))
            return;
        SDL_Event e;
        const int got = timeoutMs == 0xFFFFFFFF ? SDL_WaitEvent(&e)
                                                : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
        woken_.store(false);
        if (got)
            handle(e);
    }

    void wake() override
    {
        woken_.store(true);
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    void windowCreated(WindowHandle) override {}

    void windowDestroyed(WindowHandle window) override
    {
        if (!onDisplayThread())
            return;
        auto it = windows_.find(window);
        if (it == windows_.end())
            return;
        keepKeyboard(it->second.window);
        SDL_DestroyWindow(it->second.window);
        windows_.erase(it);
    }

    void windowShown(WindowHandle window, bool shown) override
    {
        if (!onDisplayThread() || WindowParent(window) != kNoWindow)
            return;
        Shown* s = ensure(window, shown);
        if (!s)
            return;
        s->visible = shown;
        if (shown) {
            SDL_ShowWindow(s->window);
            present(window, *s);
        } else {
            keepKeyboard(s->window);
            SDL_HideWindow(s->window);
        }
    }

    void windowMoved(WindowHandle window, const Rect& rect) override
    {
        if (!onDisplayThread())
            return;
        auto it = windows_.find(window);
        if (it == windows_.end() || WindowParent(window) != kNoWindow)
            return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(it->second.window, &x, &y);
        SDL_GetWindowSize(it->second.window, &w, &h);
        if (x != rect.left || y != rect.top)
            SDL_SetWindowPosition(it->second.window, rect.left, rect.top);
        if (w != rect.width() || h != rect.height())
            SDL_SetWindowSize(it->second.window, std::max(1, rect.width()), std::max(1, rect.height()));
    }

    void windowTextChanged(WindowHandle window) override
    {
        if (!onDisplayThread())
            return;
        if (auto it = windows_.find(window); it != windows_.end())
            SDL_SetWindowTitle(it->second.window, AnsiToUtf8Lossy(WindowGetText(window)).c_str());
    }

    Rect screenRect() const override
    {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(0, &bounds) != 0)
            return DisplayBackend::screenRect();
        return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    }

private:
    [[nodiscard]] static bool onDisplayThread() { return CurrentThreadId() == DisplayThreadId(); }

    Shown* ensure(WindowHandle window, bool create)
    {
        auto it = windows_.find(window);
        if (it != windows_.end())
            return &it->second;
        if (!create)
            return nullptr;
        const Rect r = WindowGetRect(window);
        const DisplayInputHooks hooks = DisplayGetInputHooks();
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (hooks.borderless && hooks.borderless(window))
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        SDL_Window* w = SDL_CreateWindow(AnsiToUtf8Lossy(WindowGetText(window)).c_str(), r.left, r.top,
                                         std::max(1, r.width()), std::max(1, r.height()), flags);
        if (!w) {
            DebugPrintf("display: SDL_CreateWindow failed: %s\n", SDL_GetError());
            return nullptr;
        }
        return &windows_.emplace(window, Shown{w, false}).first->second;
    }

    // A window that goes while it has the keyboard would leave it with no
    // window at all (without a window manager nothing takes it back): the
    // window that holds the focus gets it at the next reconcile.
    void keepKeyboard(SDL_Window* going)
    {
        if (SDL_GetKeyboardFocus() == going)
            refocus_ = true;
    }

    void giveKeyboardBack()
    {
        refocus_ = false;
        const DisplayInputHooks hooks = DisplayGetInputHooks();
        WindowHandle top = hooks.focus ? hooks.focus() : kNoWindow;
        if (top == kNoWindow || !WindowExists(top))
            top = WindowFocusGet();
        for (WindowHandle w = top; w != kNoWindow; w = WindowParent(w))
            top = w;
        auto it = windows_.find(top);
        if (it == windows_.end() || !it->second.visible)
            it = std::find_if(windows_.begin(), windows_.end(), [](const auto& entry) { return entry.second.visible; });
        if (it != windows_.end())
            SDL_SetWindowInputFocus(it->second.window);
    }

    WindowHandle handleOf(Uint32 sdlId) const
    {
        for (const auto& [handle, s] : windows_)
            if (SDL_GetWindowID(s.window) == sdlId)
                return handle;
        return kNoWindow;
    }

    // Follows the tree: top-level windows shown without an SDL window get
    // one; SDL windows of windows that are no longer shown top-level hide.
    void reconcile()
    {
        for (WindowHandle top : WindowChildren(kNoWindow))
            if (WindowIsShown(top) && !windows_.count(top))
                windowShown(top, true);
        for (auto& [handle, s] : windows_) {
            const bool show = WindowExists(handle) && WindowParent(handle) == kNoWindow && WindowIsShown(handle);
            if (show != s.visible) {
                s.visible = show;
                if (show) {
                    SDL_ShowWindow(s.window);
                } else {
                    keepKeyboard(s.window);
                    SDL_HideWindow(s.window);
                }
            }
        }
        if (refocus_)
            giveKeyboardBack();
    }

    void present(WindowHandle handle, Shown& s)
    {
        DisplayPixelSource source = DisplayGetPixelSource();
        DisplayPixels pixels;
        if (!source || !source(handle, pixels) || !pixels.bits)
            return;
        SDL_Surface* target = SDL_GetWindowSurface(s.window);
        if (!target)
            return;
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels.bits), pixels.width,
                                                               pixels.height, 32, pixels.stride, SDL_PIXELFORMAT_RGB888);
        if (!from)
            return;
        SDL_BlitSurface(from, nullptr, target, nullptr);
        SDL_FreeSurface(from);
        SDL_UpdateWindowSurface(s.window);
    }

    void presentAll()
    {
        lastPresent_ = std::chrono::steady_clock::now();
        reconcile();
        for (auto& [handle, s] : windows_)
            if (s.visible)
                present(handle, s);
    }

    WParam keyFlags() const
    {
        const SDL_Keymod mod = SDL_GetModState();
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        WParam flags = 0;
        if (buttons & SDL_BUTTON_LMASK)
            flags |= kLeftDown;
        if (buttons & SDL_BUTTON_RMASK)
            flags |= kRightDown;
        if (buttons & SDL_BUTTON_MMASK)
            flags |= kMiddleDown;
        if (mod & KMOD_SHIFT)
            flags |= kShiftDown;
        if (mod & KMOD_CTRL)
            flags |= kControlDown;
        return flags;
    }

    void mouse(Uint32 sdlWindow, int32_t x, int32_t y, MessageId message, WParam extra = 0)
    {
        const WindowHandle top = handleOf(sdlWindow);
        if (top == kNoWindow)
            return;
        const WParam flags = keyFlags() | extra;
        if (message == msg::MouseWheel) {
            const Rect topRect = WindowGetRect(top);
            MessagePost(keyTarget(DisplayGetInputHooks(), top), message, flags,
                        MakeLParam(topRect.left + x, topRect.top + y));
            return;
        }
        DisplayPostPointer(top, x, y, message, flags);
    }

    WindowHandle keyTarget(const DisplayInputHooks& hooks, WindowHandle fallback) const
    {
        WindowHandle target = hooks.focus ? hooks.focus() : kNoWindow;
        if (target == kNoWindow || !WindowExists(target))
            target = WindowFocusGet();
        if (target == kNoWindow || !WindowExists(target))
            target = fallback;
        return target;
    }

    void key(const SDL_KeyboardEvent& k, bool down)
    {
        const DisplayInputHooks hooks = DisplayGetInputHooks();
        const uint32_t key = VirtualKey(k.keysym.sym);
        if (key == vk::Shift || key == vk::Control) {
            if (hooks.keyState)
                hooks.keyState(key, down);
        }
        const WindowHandle active = handleOf(k.windowID);
        const WindowHandle target = keyTarget(hooks, active);
        if (target == kNoWindow || key == 0 || !DisplayTakesInput(target))
            return;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (down && alt && key == vk::F4) {  // Alt+F4 closes the window
            if (active != kNoWindow)
                MessagePost(active, msg::Close, 0, 0);
            return;
        }
        const LParam info = 1 | (static_cast<LParam>(k.keysym.scancode & 0xFF) << 16) |
                            (k.repeat ? (1 << 30) : 0) | (down ? 0 : (LParam{3} << 30));
        // F10 is a system key with or without Alt: it asks for the menu.
        const bool system = alt || key == vk::F10;
        const MessageId message = system ? (down ? msg::SysKeyDown : msg::SysKeyUp) : (down ? msg::KeyDown : msg::KeyUp);
        MessagePost(target, message, key, info);
        // Keys that type a control character, as the system's key translation gives them.
        if (down && !alt && (key == vk::Back || key == vk::Tab || key == vk::Return || key == vk::Escape))
            MessagePost(target, msg::Char, key, info);
        // Ctrl with a letter types its control character (Ctrl+A is 1): SDL
        // sends no text for it, and the edit fields' copy and paste are these.
        else if (down && !alt && (k.keysym.mod & KMOD_CTRL) && key >= 'A' && key <= 'Z')
            MessagePost(target, msg::Char, key - 'A' + 1, info);
    }

    void text(const SDL_TextInputEvent& t)
    {
        const DisplayInputHooks hooks = DisplayGetInputHooks();
        const WindowHandle target = keyTarget(hooks, handleOf(t.windowID));
        if (target == kNoWindow || !DisplayTakesInput(target))
            return;
        const auto ansi = Utf8ToAnsi(t.text);
        if (!ansi)
            return;
        // A double-byte character arrives as its two bytes, lead byte first.
        for (unsigned char c : *ansi)
            MessagePost(target, msg::Char, c, 1);
    }

    void handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_WINDOWEVENT: {
            const WindowHandle window = handleOf(e.window.windowID);
            if (window == kNoWindow)
                return;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                MessagePost(window, msg::Close, 0, 0);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                if (auto it = windows_.find(window); it != windows_.end())
                    present(window, it->second);
            } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                // Keep the window's screen place where the window manager put it.
                const Rect r = WindowGetRect(window);
                if (r.left != e.window.data1 || r.top != e.window.data2)
                    WindowSetRect(window, {e.window.data1, e.window.data2, e.window.data1 + r.width(),
                                           e.window.data2 + r.height()});
            }
            return;
        }
        case SDL_MOUSEMOTION:
            mouse(e.motion.windowID, e.motion.x, e.motion.y, msg::MouseMove);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            MessageId message = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                message = down ? (e.button.clicks == 2 ? msg::LButtonDoubleClick : msg::LButtonDown) : msg::LButtonUp;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                message = down ? msg::RButtonDown : msg::RButtonUp;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                message = down ? msg::MButtonDown : msg::MButtonUp;
            if (message)
                mouse(e.button.windowID, e.button.x, e.button.y, message);
            return;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // The message carries a 16-bit delta: many notches at once are
            // cut to the most it holds rather than wrapped to the other way.
            const int32_t notches = std::clamp(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y,
                                               -kWheelNotchesHeld, kWheelNotchesHeld);
            const int32_t delta = notches * 120;
            mouse(e.wheel.windowID, x, y, msg::MouseWheel, static_cast<WParam>(static_cast<uint16_t>(delta)) << 16);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(e.key, e.type == SDL_KEYDOWN);
            return;
        case SDL_TEXTINPUT:
            text(e.text);
            return;
        default:
            return;
        }
    }

    std::map<WindowHandle, Shown> windows_;
    Uint32 wakeEvent_ = 0;
    bool refocus_ = false;
    std::atomic<bool> woken_{false};
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace

DisplayBackend* MakeSdlDisplay()
{
    // The program handles its own signals (a close request, not SDL's quit event).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        DebugPrintf("display: SDL_Init failed: %s\n", SDL_GetError());
        return nullptr;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11")
        PassOverWakesToGoneWindows();
    return new SdlDisplay;
}

}  // namespace plat::detail
