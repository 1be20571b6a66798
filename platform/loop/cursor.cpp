// The pointer cursor: shape, visibility and screen position.
#include "platform/loop/cursor.h"

#include <mutex>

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

}  // namespace

CursorId CursorSet(CursorId shape)
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    const CursorId previous = s.shape;
    if (shape != kCursorNone)
        s.shape = shape;
    return previous;
}

CursorId CursorGet()
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    return s.shape;
}

bool CursorShow(bool show)
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    const bool was = s.shown;
    s.shown = show;
    return was;
}

bool CursorIsShown()
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    return s.shown;
}

void CursorMoveTo(CursorPoint point)
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    s.position = point;
}

CursorPoint CursorPosition()
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    return s.position;
}

WindowHandle PointerCaptureSet(WindowHandle window)
{
    const bool alive = window == kNoWindow || WindowExists(window);
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    const WindowHandle previous = s.capture;
    if (alive)
        s.capture = window;
    return previous;
}

WindowHandle PointerCaptureGet()
{
    WindowHandle capture;
    {
        CursorState& s = State();
        std::lock_guard lock(s.mutex);
        capture = s.capture;
    }
    // A captured window that ended holds the capture no longer.
    return capture != kNoWindow && WindowExists(capture) ? capture : kNoWindow;
}

void PointerCaptureRelease()
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    s.capture = kNoWindow;
}

void PointerButtonSet(uint32_t button, bool down)
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    s.buttons = down ? s.buttons | button : s.buttons & ~button;
}

uint32_t PointerButtonsDown()
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    return s.buttons;
}

void CursorReset()
{
    CursorState& s = State();
    std::lock_guard lock(s.mutex);
    s.shape = kCursorArrow;
    s.shown = true;
    s.position = {};
    s.capture = kNoWindow;
    s.buttons = 0;
}

}  // namespace plat
