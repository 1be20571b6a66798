// What the drawn controls share.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/ui/ui.h"

namespace plat::ui::detail {

LResult EditProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult ButtonProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult ListBoxProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult ComboBoxProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult ComboListProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult StaticProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult ScrollBarProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
LResult TabControlProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

// Command (id | code << 16, the control) to the parent.
void Notify(WindowHandle control, uint16_t code);
bool ButtonSetOval(WindowHandle window, bool oval);
// Owner draw and measure go to the parent; a parent that leaves them
// unanswered (0) has them reflected to the control itself, as a framework
// parent does for its child controls.
LResult SendToOwner(WindowHandle control, MessageId message, WParam wParam, LParam lParam);
// The font set on a window with SetFont (the attribute table keeps it).
void FontRemember(WindowHandle window, const text::Font* font);
[[nodiscard]] const text::Font* FontRemembered(WindowHandle window);
// SetFont and GetFont as the controls answer them: the font is remembered and
// a non-zero lParam repaints at once; GetFont answers the remembered one.
LResult FontMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
// Records the params of ControlCreate at a control's Create (lParam: CreateInfo*).
void AttributesFromCreate(WindowHandle window, LParam lParam);
// Drops a window's attributes (at NcDestroy of a control).
void AttributesForget(WindowHandle window);

// A picture centred in `into` (moved by `shift` both ways), cut at its edges.
void DrawImage(gfx::DrawContext& dc, const gfx::Surface& image, const Rect& into, int32_t shift);

using plat::ui::WithoutMnemonics;

// The sunken client edge (2 pixels) and the raised button edge.
void DrawSunkenEdge(gfx::DrawContext& dc, const Rect& r);
void DrawRaisedEdge(gfx::DrawContext& dc, const Rect& r, bool pushed);
// The frame a list or an edit control draws around its client area: the
// sunken edge, a one-pixel border or none, by its styles; and its width.
void DrawFrame(WindowHandle w, gfx::DrawContext& dc, const Rect& client);
int32_t FrameWidth(WindowHandle w);

// A thumb's travel: the offset along a track of `length` pixels at which a
// value of [first, last] lies (0 at first, length at last; values outside
// are held to the ends), and the value at an offset. The bars inside the
// controls and the scroll-bar control both place their thumbs so.
int32_t TrackOffset(int32_t length, int32_t value, int32_t first, int32_t last);
int32_t TrackValue(int32_t length, int32_t offset, int32_t first, int32_t last);

// The vertical scroll bar of a control over its rows (lines or items):
// where it lies, its thumb and what a click on it does. Lying `across`, it
// is the horizontal bar over a control's columns of dots, left to right.
struct VScrollBar {
    Rect bar;
    int32_t count = 0;    // rows in all
    int32_t visible = 0;  // rows that show at once
    int32_t first = 0;    // the first row shown
    bool across = false;

    [[nodiscard]] bool contains(int32_t x, int32_t y) const;
    // The thumb, while the rows do not all show.
    [[nodiscard]] std::optional<Rect> thumb() const;
    // The first row after a click at `at` on the bar (y, or x across): a
    // page of `page` rows back before the thumb, on after it (never past the
    // last page), the same on the thumb or without one.
    [[nodiscard]] int32_t afterPageClick(int32_t at, int32_t page) const;
    // Where on the thumb a press at `at` took hold of it, when it did.
    [[nodiscard]] std::optional<int32_t> grabAt(int32_t at) const;
    // The first row while the thumb, held `grab` into it, is dragged to `at`
    // (the capture brings points off the bar: they hold it to its ends).
    [[nodiscard]] int32_t firstWhileDragged(int32_t at, int32_t grab) const;
    // The first row after the wheel turned by `delta` (120 a notch, up when
    // positive), held to the first and the last page.
    [[nodiscard]] int32_t afterWheel(int32_t delta) const;
    // The bar's face and the thumb's raised edge.
    void paint(gfx::DrawContext& dc) const;
};

// Per-window state of one control class, owned by the class; UI thread only.
template <typename State>
class StateTable {
public:
    State* find(WindowHandle window)
    {
        auto it = states_.find(window);
        return it == states_.end() ? nullptr : it->second.get();
    }
    State& make(WindowHandle window)
    {
        auto& slot = states_[window];
        slot = std::make_unique<State>();
        return *slot;
    }
    void drop(WindowHandle window) { states_.erase(window); }

private:
    std::unordered_map<WindowHandle, std::unique_ptr<State>> states_;
};

// The start that every drawn control's procedure with a state shares. At
// Create it records the window's attributes and makes the state, which
// `made` fills; at NcDestroy `ending` runs on the state before the state and
// the attributes go. Those two, and any message of a window without a state
// (which goes to the default procedure), come back as the result to return;
// every other message comes back with the window's state.
template <typename State>
struct ControlStep {
    State* state = nullptr;
    LResult result = 0;  // what to return when there is no state
};
template <typename State, typename Made, typename Ending>
ControlStep<State> ControlPrologue(StateTable<State>& table, WindowHandle w, MessageId message, WParam wParam,
                                   LParam lParam, Made made, Ending ending)
{
    if (message == plat::msg::Create) {
        AttributesFromCreate(w, lParam);
        made(table.make(w));
        return {};
    }
    State* state = table.find(w);
    if (!state)
        return {nullptr, WindowDefaultProcedure(w, message, wParam, lParam)};
    if (message == plat::msg::NcDestroy) {
        ending(*state);
        table.drop(w);
        AttributesForget(w);
        return {};
    }
    return {state, 0};
}
template <typename State>
ControlStep<State> ControlPrologue(StateTable<State>& table, WindowHandle w, MessageId message, WParam wParam,
                                   LParam lParam)
{
    return ControlPrologue(table, w, message, wParam, lParam, [](State&) {}, [](State&) {});
}

// What a control's paint starts from: a context on its surface, its client
// rectangle and whether it is enabled; none while it has no surface.
struct Canvas {
    gfx::DrawContext dc;
    Rect client;
    bool enabled;
};
inline std::optional<Canvas> CanvasOf(WindowHandle w)
{
    auto dc = gfx::WindowDrawContext(w);
    if (!dc)
        return std::nullopt;
    return Canvas{std::move(*dc), WindowClientRect(w), WindowIsEnabled(w)};
}

// Takes item `index` out of a control's items; the selection stays with its
// item, and a taken selected item leaves none.
template <typename Items>
void EraseKeepingSelection(Items& items, int32_t index, int32_t& selected)
{
    items.erase(items.begin() + index);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

// The end of a press that was selecting or dragging the control's own bar:
// both stop, and the capture the press took goes, unless another window
// holds it by now.
inline void EndPress(WindowHandle w, bool& selecting, int32_t& grab)
{
    if (!selecting && grab < 0)
        return;
    selecting = false;
    grab = -1;
    if (CaptureGet() == w)
        CaptureRelease();
}

}  // namespace plat::ui::detail
