// The display back end, chosen once per process.
//
// NEXASIM_DISPLAY=headless|sdl selects it when the layer first needs it;
// without the variable a program's default applies (headless unless the
// program asked for "sdl" with DisplaySetDefault), and "sdl" needs a display
// (DISPLAY or WAYLAND_DISPLAY) and a working SDL video subsystem, else the
// headless one serves with a debug note. "headless" keeps windows in memory
// and waits on a condition; "sdl" shows every top-level window in an SDL
// window, presents its surface, and turns SDL input into posted messages in
// pumpEvents() and waitEvents() on the display thread.
//
// The back end reads pixels and input state through hooks that the layers
// above register when they are loaded (the loop knows neither surfaces nor
// focus): the drawing layer hands out a top-level window's pixels, the
// control layer its focus, capture, key state and window styles.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/loop/window.h"

namespace plat {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    [[nodiscard]] virtual std::string_view name() const = 0;

    // Display thread only, with no lock of the layer held: turns pending
    // native events into messages (MessagePost) without waiting.
    virtual void pumpEvents() = 0;
    // Display thread only: blocks until native input may be pending, wake()
    // was called since the last return, or `timeoutMs` passed (0xFFFFFFFF: no limit).
    virtual void waitEvents(uint32_t timeoutMs) = 0;
    // Any thread: ends the current or next waitEvents().
    virtual void wake() = 0;

    // Window changes, on the owning thread after the change took place.
    virtual void windowCreated(WindowHandle window) = 0;
    virtual void windowDestroyed(WindowHandle window) = 0;
    virtual void windowShown(WindowHandle window, bool shown) = 0;
    virtual void windowMoved(WindowHandle window, const Rect& rect) = 0;
    virtual void windowTextChanged(WindowHandle window) = 0;

    // The size of the screen that top-level windows are placed on.
    [[nodiscard]] virtual Rect screenRect() const { return {0, 0, 1024, 768}; }
};

// Pixels of a top-level window's surface: 0x00RRGGBB, top-down rows.
struct DisplayPixels {
    const void* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};
using DisplayPixelSource = bool (*)(WindowHandle topLevel, DisplayPixels& out);
void DisplaySetPixelSource(DisplayPixelSource source);
[[nodiscard]] DisplayPixelSource DisplayGetPixelSource();

struct DisplayInputHooks {
    WindowHandle (*focus)() = nullptr;    // the window that takes keys
    WindowHandle (*capture)() = nullptr;  // the window that takes the mouse wherever it is
    void (*keyState)(uint32_t virtualKey, bool down) = nullptr;
    bool (*enabled)(WindowHandle window) = nullptr;     // a disabled window takes no input
    bool (*borderless)(WindowHandle window) = nullptr;  // a top-level window without a frame
};
void DisplaySetInputHooks(const DisplayInputHooks& hooks);
[[nodiscard]] DisplayInputHooks DisplayGetInputHooks();

// A pointer event (button down or up, move) at a point of a top-level
// window's client area, posted as the user's pointer gives it: to the window
// that captures the pointer (the controls' capture, else PointerCaptureSet's), else to the shown window deepest under the point
// when it and its parents take input; the point in the target's own client
// coordinates. A press or release also sets the button's state
// (PointerButtonsDown). The back ends route their pointers through it; a
// program without a pointer of its own may drive its windows with it.
void DisplayPostPointer(WindowHandle top, int32_t x, int32_t y, MessageId message, WParam flags);
// A window's place on the screen (top-level rectangles are screen ones).
[[nodiscard]] Rect DisplayScreenRect(WindowHandle window);
// Whether the window and each of its parents take input (none is disabled).
[[nodiscard]] bool DisplayTakesInput(WindowHandle window);

// The back end a program wants when NEXASIM_DISPLAY does not say: "sdl"
// for a program that users see. Effective only before the first Display().
void DisplaySetDefault(std::string_view name);

// The process's back end (selected on first use). The thread that first
// calls it, directly or by creating a window, is the display thread.
DisplayBackend& Display();
// The display thread's system id (0 before Display() was first called).
[[nodiscard]] uint32_t DisplayThreadId();

}  // namespace plat
