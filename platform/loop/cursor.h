// The pointer cursor: its shape, whether it is shown and where it is on the screen.
//
// One cursor per process, as on the desktop. A back end that shows windows
// reads it when it presents; the headless back end only keeps it, so that
// tests can see where the system put the pointer. Safe from any thread.
#pragma once

#include <cstdint>

#include "platform/loop/messages.h"

namespace plat {

// A cursor shape. The system's shapes have the numbers below; a library's
// own cursor is named by its resource number (for example 104).
using CursorId = int32_t;
inline constexpr CursorId kCursorNone = 0;
inline constexpr CursorId kCursorArrow = 1;
inline constexpr CursorId kCursorWait = 2;
inline constexpr CursorId kCursorSizeWE = 3;
inline constexpr CursorId kCursorSizeNS = 4;

struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CursorPoint&, const CursorPoint&) = default;
};

// Sets the shape (kCursorNone is refused); returns the previous one. The
// shape starts as the arrow.
CursorId CursorSet(CursorId shape);
[[nodiscard]] CursorId CursorGet();
// Shows or hides the cursor; returns whether it was shown (it starts shown).
bool CursorShow(bool show);
[[nodiscard]] bool CursorIsShown();
// Moves the pointer to a screen point (it starts at 0, 0).
void CursorMoveTo(CursorPoint point);
[[nodiscard]] CursorPoint CursorPosition();
// The window that takes every mouse message while a button is held (a
// window of the calling process; kNoWindow: none). Setting returns the
// previous capture; a window that ends loses it.
WindowHandle PointerCaptureSet(WindowHandle window);
[[nodiscard]] WindowHandle PointerCaptureGet();
void PointerCaptureRelease();

// The pointer's buttons held down, as its presses and releases came: bit 0
// the left, bit 1 the right, bit 2 the middle button. The back ends record
// them as they route each press and release.
enum : uint32_t { kPointerButtonLeft = 1, kPointerButtonRight = 2, kPointerButtonMiddle = 4 };
void PointerButtonSet(uint32_t button, bool down);
[[nodiscard]] uint32_t PointerButtonsDown();

// Back to the starting state (tests).
void CursorReset();

}  // namespace plat
