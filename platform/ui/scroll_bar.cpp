// Drawn controls: the scroll bar, horizontal or vertical, with two arrows and a thumb.
#include <algorithm>

#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui::detail {

namespace {

// Turns clicks, drags and keys on a drawn bar into scroll messages for the parent window. The bar
// does not move its own thumb on input: position changes only through SbmSetPos and SbmSetRange,
// so the parent must answer a report with SbmSetPos for the thumb to follow. Painting and mouse
// handling both take their geometry from Measure, computed anew from the client size and the
// state, so what is drawn and what is hit agree. A drag lives in the state from button-down until
// button-up or loss of capture.
struct ScrollState {
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t position = 0;
    bool dragging = false;
    int32_t grab = 0;  // where on the thumb the drag took it, along the bar
};

StateTable<ScrollState>& States()
{
    static StateTable<ScrollState> table;
    return table;
}

bool Vertical(WindowHandle w) { return (WindowStyle(w) & sbs::Vert) != 0; }

// The parts along the bar, in pixels from its start: the arrows are as long as the bar is thick.
struct Parts {
    int32_t length = 0;  // of the whole bar
    int32_t arrow = 0;
    int32_t thumb = 0;   // the thumb's length
    int32_t thumbAt = 0; // its start
    // The pixels the thumb's start can travel. A bar 200 long and 16 thick has arrows and thumb of
    // 16 each, which leaves 200 - 32 - 16 = 152.
    [[nodiscard]] int32_t track() const { return std::max(0, length - 2 * arrow - thumb); }
};

Parts Measure(WindowHandle w, const ScrollState& s)
{
    const Rect r = WindowClientRect(w);
    Parts p;
    p.length = Vertical(w) ? r.height() : r.width();
    const int32_t thickness = Vertical(w) ? r.width() : r.height();
    // On a short bar the arrows share the length and the thumb gives way: 20 long and 16 thick
    // gives arrows of 10, a thumb of 0 and no track.
    p.arrow = std::min(thickness, p.length / 2);
    p.thumb = std::min(thickness, std::max(0, p.length - 2 * p.arrow));
    p.thumbAt = p.arrow + TrackOffset(p.track(), s.position, s.minimum, s.maximum);
    return p;
}

// A rectangle at [from, to) along the bar, across its whole thickness.
Rect Along(WindowHandle w, int32_t from, int32_t to)
{
    const Rect r = WindowClientRect(w);
    return Vertical(w) ? Rect{r.left, r.top + from, r.right, r.top + to} : Rect{r.left + from, r.top, r.left + to, r.bottom};
}

void DrawArrow(gfx::DrawContext& dc, const Rect& box, bool vertical, bool forward, bool enabled)
{
    gfx::FillRect(dc, box, SystemColor(SysColor::ButtonFace));
    DrawRaisedEdge(dc, box, false);
    const gfx::ColorRef ink = SystemColor(enabled ? SysColor::ButtonText : SysColor::GrayText);
    const int32_t cx = box.left + box.width() / 2, cy = box.top + box.height() / 2;
    // Four strips build a triangle from its tip, 1, 3, 5 and 7 pixels wide. Forward, the tip lies
    // at +2 and the base at -1 from the centre; backward, the tip is at -1 and the base at +2.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t tip = forward ? 2 - i : i - 1;
        if (vertical)
            gfx::FillRect(dc, {cx - i, cy + tip, cx + i + 1, cy + tip + 1}, ink);
        else
            gfx::FillRect(dc, {cx + tip, cy - i, cx + tip + 1, cy + i + 1}, ink);
    }
}

void Paint(WindowHandle w, const ScrollState& s)
{
    auto dc = gfx::WindowDrawContext(w);
    if (!dc)
        return;
    const Parts p = Measure(w, s);
    const bool vertical = Vertical(w), enabled = WindowIsEnabled(w);
    gfx::FillRect(*dc, WindowClientRect(w), SystemColor(SysColor::ButtonHighlight));
    DrawArrow(*dc, Along(w, 0, p.arrow), vertical, false, enabled);
    DrawArrow(*dc, Along(w, p.length - p.arrow, p.length), vertical, true, enabled);
    // With a single possible value, or no room between the arrows, there is nothing to drag and
    // only the arrows are drawn.
    if (enabled && p.thumb > 0 && s.maximum > s.minimum) {
        const Rect thumb = Along(w, p.thumbAt, p.thumbAt + p.thumb);
        gfx::FillRect(*dc, thumb, SystemColor(SysColor::ButtonFace));
        DrawRaisedEdge(*dc, thumb, false);
    }
}

void Report(WindowHandle w, uint16_t code, int32_t position = 0)
{
    const WindowHandle parent = WindowParent(w);
    if (parent == kNoWindow)
        return;
    // The code goes in the low word and the low 16 bits of the position in the high word. The cast
    // to uint16_t keeps a negative position from spreading its sign into the bits above.
    const WParam wParam = code | (static_cast<WParam>(static_cast<uint16_t>(position)) << 16);
    MessageSend(parent, Vertical(w) ? plat::msg::VScroll : plat::msg::HScroll, wParam, static_cast<LParam>(w));
}

int32_t Offset(WindowHandle w, LParam lParam)
{
    return Vertical(w) ? HighWord(static_cast<uintptr_t>(lParam)) : LowWord(static_cast<uintptr_t>(lParam));
}

// The position of a thumb whose start is at `at` along the bar.
int32_t PositionAt(const Parts& p, const ScrollState& s, int32_t at)
{
    // Taking off the arrow turns an offset along the bar into one along the track: with arrows of
    // 16, a thumb starting at 92 is 76 pixels into its travel.
    return TrackValue(p.track(), at - p.arrow, s.minimum, s.maximum);
}

}  // namespace

LResult ScrollBarProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    const auto step = ControlPrologue(States(), w, message, wParam, lParam);
    ScrollState* s = step.state;
    // No state means the prologue has settled the message, and its result is the answer.
    if (!s)
        return step.result;
    switch (message) {
    case m::Paint:
        Paint(w, *s);
        return 0;
    case m::Enable:
    case m::Size:
    case m::Show:
        Invalidate(w);
        return 0;
    case msg::SbmSetPos: {
        const int32_t old = s->position;
        // Out-of-range positions are pulled to the nearest end. A caller that passes 0 in lParam
        // gets no repaint, and the old thumb stays on screen until something else causes one.
        s->position = std::clamp(static_cast<int32_t>(wParam), s->minimum, s->maximum);
        if (lParam)
            Invalidate(w);
        return old;
    }
    case msg::SbmGetPos:
        return s->position;
    case msg::SbmSetRange:
        s->minimum = static_cast<int32_t>(wParam);
        // Keeps maximum from falling below minimum, which std::clamp requires here and in
        // SbmSetPos. A range of 10 to 5 becomes 10 to 10, and the position becomes 10.
        s->maximum = std::max(s->minimum, static_cast<int32_t>(lParam));
        s->position = std::clamp(s->position, s->minimum, s->maximum);
        Invalidate(w);
        return 0;
    case msg::SbmGetRange:
        // Either pointer may be null when the caller wants just one end.
        if (auto* low = reinterpret_cast<int32_t*>(wParam))
            *low = s->minimum;
        if (auto* high = reinterpret_cast<int32_t*>(lParam))
            *high = s->maximum;
        return 0;
    case m::LButtonDown:
    // The second press of a quick pair arrives as a double click; handling it as a press lets fast
    // clicking scroll at each click.
    case m::LButtonDoubleClick: {
        if (!WindowIsEnabled(w))
            return 0;
        const Parts p = Measure(w, *s);
        const int32_t at = Offset(w, lParam);
        // The arrows are tested first, then the track on either side of the thumb. With length
        // 200, arrows and thumb of 16 and the thumb at 92, a press at 10 is LineUp, 190 LineDown,
        // 50 PageUp and 120 PageDown; 100 starts a drag with a grab of 8.
        if (at < p.arrow)
            Report(w, sb::LineUp);
        else if (at >= p.length - p.arrow)
            Report(w, sb::LineDown);
        else if (at < p.thumbAt)
            Report(w, sb::PageUp);
        else if (at >= p.thumbAt + p.thumb)
            Report(w, sb::PageDown);
        else {
            s->dragging = true;
            s->grab = at - p.thumbAt;
            CaptureSet(w);
            // EndScroll waits for the button to come up, unlike the clicks above, which end at
            // once.
            return 0;
        }
        Report(w, sb::EndScroll);
        return 0;
    }
    case m::MouseMove:
        // Subtracting the grab keeps the same point of the thumb under the pointer; without it the
        // thumb would jump at the first move.
        if (s->dragging)
            Report(w, sb::ThumbTrack, PositionAt(Measure(w, *s), *s, Offset(w, lParam) - s->grab));
        return 0;
    case m::LButtonUp:
        if (s->dragging) {
            // Cleared before the capture is released and the parent is told, so messages that
            // arrive during those calls find no drag in progress.
            s->dragging = false;
            if (CaptureGet() == w)
                CaptureRelease();
            Report(w, sb::ThumbPosition, PositionAt(Measure(w, *s), *s, Offset(w, lParam) - s->grab));
            Report(w, sb::EndScroll);
        }
        return 0;
    case msg::CaptureChanged:
        // A drag that loses the capture ends without a final position; the later button-up finds
        // dragging false and reports nothing.
        s->dragging = false;
        return 0;
    case m::KeyDown:
        if (wParam == vk::Home)
            Report(w, sb::Top);
        else if (wParam == vk::End)
            Report(w, sb::Bottom);
        else if (wParam == (Vertical(w) ? vk::Up : vk::Left))
            Report(w, sb::LineUp);
        else if (wParam == (Vertical(w) ? vk::Down : vk::Right))
            Report(w, sb::LineDown);
        else if (wParam == vk::Prior)
            Report(w, sb::PageUp);
        else if (wParam == vk::Next)
            Report(w, sb::PageDown);
        else
            return 0;
        // Reached only by keys that scrolled; arrow keys across the bar's direction have already
        // returned.
        Report(w, sb::EndScroll);
        return 0;
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
