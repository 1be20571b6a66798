// Drawn controls: the tab control, a row (or rows) of captioned tabs of which one is selected.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui::detail {

namespace {

// Room around a tab's text, and the lift of the selected tab over the others.
constexpr int32_t kTextPad = 5;
// Counted twice in RowHeight, so the lowered tabs still have room for their text.
constexpr int32_t kLift = 2;

// The selection is -1 or an index into items, and each change to items has to keep it so. The
// rectangles match items one to one only straight after Layout: messages that change tabs, font or
// size merely invalidate, and Paint, HitTest and TcmGetItemRect each lay out again before reading
// them.
struct TabState {
    std::vector<TabItem> items;
    int32_t selected = -1;
    int32_t minWidth = 0;
    std::vector<Rect> rects;  // laid out for the current width and font
};

StateTable<TabState>& States()
{
    static StateTable<TabState> table;
    return table;
}

int32_t RowHeight(WindowHandle w) { return TextHeight(ControlFont(w)) + 2 * kLift + 2; }

// Places tabs left to right in item order, all rows equally high. The selected tab's row is not
// moved, so choosing a tab never changes the rectangles.
void Layout(WindowHandle w, TabState& s)
{
    s.rects.clear();
    const text::Font* font = ControlFont(w);
    const int32_t width = WindowClientRect(w).width();
    const int32_t height = RowHeight(w);
    int32_t x = 0, y = 0;
    for (const TabItem& item : s.items) {
        // Text 30 wide needs 30 + 2 * 5 = 40, unless the minimum width is larger.
        const int32_t tw = std::max(s.minWidth, TextWidth(font, item.text) + 2 * kTextPad);
        // A tab that does not fit where the row stands starts the next row;
        // one wider than the window stands alone in its row.
        if (x > 0 && x + tw > width) {
            // In a window 100 wide, tabs of 40 stand at 0 and 40; a third would end at 120 and so
            // starts the next row at 0.
            x = 0;
            y += height;
        }
        s.rects.push_back({x, y, x + tw, y + height});
        x += tw;
    }
}

void Paint(WindowHandle w, TabState& s)
{
    auto dc = gfx::WindowDrawContext(w);
    if (!dc)
        return;
    Layout(w, s);
    const Rect client = WindowClientRect(w);
    gfx::FillRect(*dc, client, SystemColor(SysColor::ButtonFace));
    const text::Font* font = ControlFont(w);
    const bool enabled = WindowIsEnabled(w);
    const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, SysColor c) {
        dc->pen = SystemColor(c);
        gfx::Line(*dc, x0, y0, x1, y1);
    };
    const auto drawTab = [&](size_t i) {
        const bool chosen = static_cast<int32_t>(i) == s.selected;
        Rect r = s.rects[i];
        // The others sit lower and in the face colour; the chosen one stands
        // up to the row's top in the window colour, so it reads as in front.
        if (!chosen)
            r.top += kLift;
        gfx::FillRect(*dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom},
                      SystemColor(chosen ? SysColor::Window : SysColor::ButtonFace));
        line(r.left, r.bottom - 1, r.left, r.top + 1, SysColor::ButtonHighlight);
        line(r.left + 1, r.top, r.right - 1, r.top, SysColor::ButtonHighlight);
        line(r.right - 2, r.top + 1, r.right - 2, r.bottom, SysColor::ButtonShadow);
        line(r.right - 1, r.top + 1, r.right - 1, r.bottom, SysColor::DarkShadow);
        // The chosen tab goes without this bottom line, so it opens into the page below.
        if (!chosen)
            line(r.left, r.bottom - 1, r.right, r.bottom - 1, SysColor::ButtonHighlight);
        const TabItem& item = s.items[i];
        const int32_t tw = TextWidth(font, item.text);
        // Centres the text when a minimum width leaves room: 30 in a tab of 60 starts 15 in. Text
        // that fills the tab starts at the padding.
        const int32_t tx = r.left + std::max(kTextPad, (r.width() - tw) / 2);
        const int32_t ty = r.top + (r.height() - TextHeight(font)) / 2;
        // The clip is narrowed to this tab for its text and must be put back, or the next tab
        // would be drawn inside the overlap of both and vanish.
        const std::optional<Rect> outer = dc->clip();
        dc->intersectClip({r.left + 2, r.top + 1, r.right - 2, r.bottom});
        TextDraw(*dc, font, tx, ty, item.text,
                 SystemColor(!enabled ? SysColor::GrayText : chosen ? SysColor::WindowText : SysColor::ButtonText));
        dc->setClip(outer);
    };
    // The chosen tab is left for last so that no neighbour is painted after it; with a selection
    // of -1 the loop draws them all.
    for (size_t i = 0; i < s.items.size(); ++i)
        if (static_cast<int32_t>(i) != s.selected)
            drawTab(i);
    if (s.selected >= 0 && s.selected < static_cast<int32_t>(s.items.size()))
        drawTab(static_cast<size_t>(s.selected));
}

int32_t HitTest(WindowHandle w, TabState& s, int32_t x, int32_t y)
{
    Layout(w, s);
    for (size_t i = 0; i < s.rects.size(); ++i) {
        const Rect& r = s.rects[i];
        // Right and bottom edges are excluded, so x = 40 between tabs 0..40 and 40..80 belongs to
        // the second alone. The space after a row's last tab hits nothing and gives -1.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

LResult TabControlProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    const auto step = ControlPrologue(States(), w, message, wParam, lParam);
    if (!step.state)
        return step.result;
    TabState& s = *step.state;
    const auto count = static_cast<int32_t>(s.items.size());
    // Read from wParam ahead of the switch for the messages that carry an item index; the others
    // ignore both it and inRange.
    const auto index = static_cast<int32_t>(wParam);
    const bool inRange = index >= 0 && index < count;
    switch (message) {
    case m::Paint:
        Paint(w, s);
        return 0;
    case m::Size:
    case m::Enable:
    case m::Show:
    case msg::SetFont:
        // The font must be remembered before the repaint, since row height and tab widths are
        // measured from it.
        if (message == msg::SetFont)
            FontRemember(w, reinterpret_cast<const text::Font*>(wParam));
        Invalidate(w);
        return 0;
    case m::LButtonDown: {
        if (!(WindowStyle(w) & tcs::FocusNever))
            FocusSet(w);
        const int32_t hit = HitTest(w, s, LowWord(static_cast<uintptr_t>(lParam)),
                                    HighWord(static_cast<uintptr_t>(lParam)));
        // Only a click that changes the tab notifies. The selection is stored first, so a parent
        // that asks with TcmGetCurSel while handling SelChange gets the new tab.
        if (hit >= 0 && hit != s.selected) {
            s.selected = hit;
            Invalidate(w);
            Notify(w, tcn::SelChange);
        }
        return 0;
    }
    case msg::TcmGetItemCount:
        return count;
    case msg::TcmGetItem:
        // lParam must point to a TabItem of the caller's, which is overwritten whole.
        if (!inRange || !lParam)
            return 0;
        *reinterpret_cast<TabItem*>(lParam) = s.items[static_cast<size_t>(index)];
        return 1;
    case msg::TcmSetItem:
        if (!inRange || !lParam)
            return 0;
        s.items[static_cast<size_t>(index)] = *reinterpret_cast<const TabItem*>(lParam);
        Invalidate(w);
        return 1;
    case msg::TcmInsertItem: {
        if (!lParam || index < 0)
            return -1;
        // An index past the end appends: 9 with three tabs inserts at 3, and the place actually
        // used is returned.
        const int32_t at = std::min(index, count);
        s.items.insert(s.items.begin() + at, *reinterpret_cast<const TabItem*>(lParam));
        // Keeps the same tab selected when it moves right: with 1 selected, inserting at 0 makes
        // it 2, while inserting at 2 leaves it. With no selection, -1 is below any place and
        // stays, so a first tab is not selected by itself.
        if (s.selected >= at)
            ++s.selected;
        Invalidate(w);
        return at;
    }
    case msg::TcmDeleteItem:
        if (!inRange)
            return 0;
        // Tabs after the removed one move down an index, so the selection is handed over to be
        // adjusted along with the erase.
        EraseKeepingSelection(s.items, index, s.selected);
        Invalidate(w);
        return 1;
    case msg::TcmDeleteAllItems:
        s.items.clear();
        s.selected = -1;
        Invalidate(w);
        return 1;
    case msg::TcmGetItemRect:
        if (!inRange || !lParam)
            return 0;
        // Needed before the lookup: after an insertion with no paint yet, rects can be shorter
        // than items and the index would run past its end.
        Layout(w, s);
        *reinterpret_cast<Rect*>(lParam) = s.rects[static_cast<size_t>(index)];
        return 1;
    case msg::TcmGetCurSel:
        return s.selected;
    case msg::TcmSetCurSel: {
        const int32_t before = s.selected;
        // An index out of range leaves the selection as it was, so this message cannot clear it.
        if (!inRange)
            return -1;
        // No SelChange goes out for a selection set by the program, so a parent may set one from
        // its own SelChange handler without starting a loop.
        s.selected = index;
        Invalidate(w);
        return before;
    }
    case msg::TcmHitTest:
        return HitTest(w, s, LowWord(static_cast<uintptr_t>(lParam)), HighWord(static_cast<uintptr_t>(lParam)));
    case msg::TcmSetMinTabWidth: {
        const int32_t before = s.minWidth;
        // The width comes in lParam, not wParam. Zero or less switches the minimum off, and each
        // tab is then as wide as its text and padding.
        s.minWidth = std::max<int32_t>(0, static_cast<int32_t>(lParam));
        Invalidate(w);
        return before;
    }
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
