// The display back end, chosen once per process.
//
// NEXASIM_DISPLAY=headless|sdl selects it when the layer first needs it.
// "headless" keeps windows in memory and waits on a condition; it is the only
// back end built so far, so any other choice falls back to it with a debug
// note. A back end that shows windows turns its native input into posted
// messages in pumpEvents() and waits in waitEvents() on the display thread.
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
};

// The process's back end (selected on first use). The thread that first
// calls it, directly or by creating a window, is the display thread.
DisplayBackend& Display();
// The display thread's system id (0 before Display() was first called).
[[nodiscard]] uint32_t DisplayThreadId();

}  // namespace plat
