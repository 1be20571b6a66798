// The pointer cursor: shape, visibility and screen position.
#include "platform/loop/cursor.h"

#include <mutex>
#include <utility>

#include "platform/loop/window.h"

namespace plat {
namespace {

struct CursorState {
    std::mutex mutex;
    CursorId shape = kCursorArrow;
    bool shown = true;
    CursorPoint position;
    WindowHandle capture = kNoWindow;
    uint32_t buttons = 0;
};

CursorState& State()
{
    static CursorState state;
    return state;
}

// Every reader and writer of the cursor's state holds its lock for the one step.
template <typename Step>
auto Locked(Step step)
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    return step(s);
}

}  // namespace

CursorId CursorSet(CursorId shape)
{
    return Locked([shape](CursorState& s) {
        const CursorId previous = s.shape;
        if (shape != kCursorNone)
            s.shape = shape;
        return previous;
    });
}

CursorId CursorGet()
{
    return Locked([](CursorState& s) { return s.shape; });
}

bool CursorShow(bool show)
{
    return Locked([show](CursorState& s) { return std::exchange(s.shown, show); });
}

bool CursorIsShown()
{
    return Locked([](CursorState& s) { return s.shown; });
}

void CursorMoveTo(CursorPoint point)
{
    Locked([point](CursorState& s) { s.position = point; });
}

CursorPoint CursorPosition()
{
    return Locked([](CursorState& s) { return s.position; });
}

WindowHandle PointerCaptureSet(WindowHandle window)
{
    const bool alive = window == kNoWindow || WindowExists(window);
    return Locked([window, alive](CursorState& s) {
        const WindowHandle previous = s.capture;
        if (alive)
            s.capture = window;
        return previous;
    });
}

WindowHandle PointerCaptureGet()
{
    const WindowHandle capture = Locked([](CursorState& s) { return s.capture; });
    // A captured window that ended holds the capture no longer.
    return capture != kNoWindow && WindowExists(capture) ? capture : kNoWindow;
}

void PointerCaptureRelease()
{
    Locked([](CursorState& s) { s.capture = kNoWindow; });
}

void PointerButtonSet(uint32_t button, bool down)
{
    Locked([button, down](CursorState& s) { s.buttons = down ? s.buttons | button : s.buttons & ~button; });
}

uint32_t PointerButtonsDown()
{
    return Locked([](CursorState& s) { return s.buttons; });
}

void CursorReset()
{
    Locked([](CursorState& s) {
        s.shape = kCursorArrow;
        s.shown = true;
        s.position = {};
        s.capture = kNoWindow;
        s.buttons = 0;
    });
}

}  // namespace plat
