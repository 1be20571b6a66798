// Drawn controls: the list box and the drop-down list combo box, owner-drawn or not.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui::detail {

namespace {

struct Item {
    std::string text;
    // The owner's word for the item. In an owner-drawn list without strings it is filled from the
    // message that adds the item, and the text stays empty.
    uintptr_t data = 0;
    // Counts in a multiple-selection list; a single-selection list goes by ListState::current
    // instead.
    bool selected = false;
    int32_t height = 0;  // variable heights only
};

// ---- the items, shared by both classes ---------------------------------------------------

bool OwnerDraws(uint32_t style) { return (style & (lbs::OwnerDrawFixed | lbs::OwnerDrawVariable)) != 0; }
bool Variable(uint32_t style) { return (style & lbs::OwnerDrawVariable) != 0; }

// Owner-drawn items without strings carry their data word where others carry text.
Item MakeItem(uint32_t style, bool hasStrings, LParam lParam)
{
    Item item;
    // The characters are copied into the item, so the caller's buffer may go away after the call.
    // A zero lParam leaves the text empty instead of reading through a null pointer.
    if (OwnerDraws(style) && !hasStrings)
        item.data = static_cast<uintptr_t>(lParam);
    else if (lParam)
        item.text = reinterpret_cast<const char*>(lParam);
    return item;
}

int32_t Measure(WindowHandle control, ItemKind kind, int32_t index, const Item& item, int32_t fallback)
{
    MeasureItemInfo info;
    info.kind = kind;
    info.controlId = WindowControlId(control);
    info.item = index;
    // The fallback is put in before asking, so an owner that does not answer leaves it standing.
    // An answer of zero or less is replaced too: with a fallback of 16, an answer of 0 gives 16
    // and one of 24 gives 24. Layout and scrolling rely on rows having a height.
    info.height = fallback;
    info.width = WindowClientRect(control).width();
    info.itemData = item.data;
    (void)SendToOwner(control, msg::MeasureItem, info.controlId, reinterpret_cast<LParam>(&info));
    return info.height > 0 ? info.height : fallback;
}

// Draws one item: through the owner, or plainly.
void DrawOne(WindowHandle control, ItemKind kind, gfx::DrawContext& dc, const Rect& r, int32_t index,
             const Item* item, uint32_t state, uint32_t action, bool ownerDraws)
{
    if (ownerDraws) {
        // The owner draws the whole item: this branch returns before the background, the text and
        // the focus rectangle below. A null item, for an empty field or list, reaches the owner as
        // index -1 with a data word of 0.
        DrawItemInfo info;
        info.kind = kind;
        info.controlId = WindowControlId(control);
        info.item = index;
        info.action = action;
        info.state = state | (WindowIsEnabled(control) ? 0 : ods::Disabled);
        info.window = control;
        info.dc = &dc;
        info.rect = r;
        info.itemData = item ? item->data : 0;
        (void)SendToOwner(control, msg::DrawItem, info.controlId, reinterpret_cast<LParam>(&info));
        return;
    }
    const bool selected = (state & ods::Selected) != 0;
    gfx::FillRect(dc, r, SystemColor(selected ? SysColor::Highlight : SysColor::Window));
    if (item) {
        const text::Font* font = ControlFont(control);
        const gfx::ColorRef ink = !WindowIsEnabled(control) ? SystemColor(SysColor::GrayText)
                                  : selected                ? SystemColor(SysColor::HighlightText)
                                                            : SystemColor(SysColor::WindowText);
        // The text is centred in the height of the row: in a row of 20 a font 14 high starts 3
        // below the top.
        TextDraw(dc, font, r.left + 2, r.top + (r.height() - TextHeight(font)) / 2, item->text, ink);
    }
    if (state & ods::Focus)
        gfx::DrawFocusRect(dc, r);
}

// ---- list box ----------------------------------------------------------------------------

struct ListState {
    std::vector<Item> items;
    // Either -1 or a valid index. Code that takes items in or out must keep it so, because
    // ComboPaint indexes the items with it after testing only for a negative value.
    int32_t current = -1;  // single selection
    // The item the keys move from. In a multiple-selection list it moves apart from the selection,
    // and there it is what LbGetCurSel answers.
    int32_t caret = 0;
    int32_t anchor = 0;
    // The item at the upper edge of the list. Row positions, hit tests and the count of visible
    // items all start from it.
    int32_t top = 0;
    int32_t itemHeight = 16;
    bool focused = false;
    // Set while the button is held after a press on an item of a single-selection list; pointer
    // moves then carry the selection along.
    bool tracking = false;
    int32_t extent = 0;  // the items' width in dots, set by the owner
    int32_t left = 0;    // the first column of dots shown
    int32_t grab = -1;   // where on a thumb being dragged the press took it
    bool grabAcross = false;  // the thumb dragged is the columns' one
};

StateTable<ListState>& Lists()
{
    static StateTable<ListState> table;
    return table;
}

bool Multi(WindowHandle w) { return (WindowStyle(w) & lbs::MultipleSel) != 0; }
bool Notifies(WindowHandle w) { return (WindowStyle(w) & lbs::Notify) != 0; }

// Whether the items are wider than the area beside the vertical bar: a
// list of the horizontal-scroll style then has a bar along its bottom.
bool Across(WindowHandle w, const ListState& s, const Rect& beside)
{
    return (WindowStyle(w) & ws::HScroll) && s.extent > beside.width();
}

Rect ListArea(WindowHandle w)
{
    // The order matters: frame and vertical bar come off first, because the columns' bar is needed
    // only if the items are wider than what is left. With a client of 100 by 80, a frame of 2 and
    // bars of, say, 16, both bars leave 80 by 60. A window that has no state yet counts as having
    // no columns' bar.
    Rect r = WindowClientRect(w);
    const int32_t f = FrameWidth(w);
    r = Rect{r.left + f, r.top + f, r.right - f, r.bottom - f};
    if (WindowStyle(w) & ws::VScroll)
        r.right -= kVScrollWidth;
    if (const ListState* s = Lists().find(w); s && Across(w, *s, r))
        r.bottom -= kVScrollWidth;
    return r;
}

int32_t HeightOf(WindowHandle w, const ListState& s, int32_t index)
{
    // An index outside the items gets the common height, so callers can ask for the row of an
    // empty list.
    if (Variable(WindowStyle(w)) && index >= 0 && index < static_cast<int32_t>(s.items.size()))
        return s.items[static_cast<size_t>(index)].height;
    return s.itemHeight;
}

Rect ItemRect(WindowHandle w, const ListState& s, int32_t index)
{
    const Rect area = ListArea(w);
    int32_t y = area.top;
    // Heights are added up from the top item, so the result holds for items at or after it; an
    // earlier index would get the place of the top row. With the area starting at 2, top 3 and
    // rows of 16, item 5 covers 34 to 50.
    for (int32_t i = s.top; i < index; ++i)
        y += HeightOf(w, s, i);
    return Rect{area.left, y, area.right, y + HeightOf(w, s, index)};
}

int32_t ItemAt(WindowHandle w, const ListState& s, int32_t y)
{
    const Rect area = ListArea(w);
    int32_t top = area.top;
    for (int32_t i = s.top; i < static_cast<int32_t>(s.items.size()); ++i) {
        const int32_t h = HeightOf(w, s, i);
        // There is no test against the upper edge, so a point above the list gives the top item,
        // and the return below gives the last item for a point under the rows. A drag that leaves
        // the window thus still finds an item, and -1 means an empty list. With the area at 2 and
        // rows of 16, y 40 falls on item 2, which ends at 50.
        if (y < top + h)
            return i;
        top += h;
    }
    return s.items.empty() ? -1 : static_cast<int32_t>(s.items.size()) - 1;
}

int32_t VisibleCount(WindowHandle w, const ListState& s)
{
    const Rect area = ListArea(w);
    int32_t used = 0, count = 0;
    for (int32_t i = s.top; i < static_cast<int32_t>(s.items.size()); ++i) {
        used += HeightOf(w, s, i);
        // A row that is cut off does not count: an area 50 high holds three rows of 16, as the
        // fourth would need 64. The result is at least 1, even for an empty list or a row taller
        // than the area, which gives page steps and the bar a usable size.
        if (used > area.height())
            break;
        ++count;
    }
    return std::max(1, count);
}

bool IsSelected(WindowHandle w, const ListState& s, int32_t i)
{
    // Turning away negative indexes first keeps -1 from matching a current of -1, which stands for
    // no selection.
    if (i < 0 || i >= static_cast<int32_t>(s.items.size()))
        return false;
    return Multi(w) ? s.items[static_cast<size_t>(i)].selected : s.current == i;
}

Rect ListBar(WindowHandle w)
{
    // The bar lies just outside ListArea, in the strip that function cut off at the right, so it
    // has a place only in a window with the vertical-scroll style.
    const Rect area = ListArea(w);
    return Rect{area.right, area.top, area.right + kVScrollWidth, area.bottom};
}

// The vertical bar over the items.
VScrollBar ItemBar(WindowHandle w, const ListState& s)
{
    // The bar is rebuilt from the list's state for each use, so there is no second copy of the
    // position to keep in step.
    return VScrollBar{ListBar(w), static_cast<int32_t>(s.items.size()), VisibleCount(w, s), s.top};
}

// The horizontal bar under the items, while they are wider than the list.
std::optional<VScrollBar> ColumnBar(WindowHandle w, const ListState& s)
{
    const Rect area = ListArea(w);
    // ListArea has already taken the bar's strip off the bottom. That leaves the width as it was,
    // so this test gives the same answer as the one made there.
    if (!Across(w, s, area))
        return std::nullopt;
    // Here the bar counts in dots: the extent stands for the number of items, the width for the
    // visible ones and the left column for the first.
    return VScrollBar{Rect{area.left, area.bottom, area.right, area.bottom + kVScrollWidth}, s.extent, area.width(),
                      s.left, true};
}

// The first column shown, kept inside the extent.
void ClampLeft(WindowHandle w, ListState& s)
{
    const std::optional<VScrollBar> bar = ColumnBar(w, s);
    // A bar exists only when the extent exceeds the width, so the upper limit is above zero and
    // the clamp is valid. An extent of 300 in a width of 200 lets left run from 0 to 100; without
    // a bar the list goes back to its first column.
    s.left = bar ? std::clamp(s.left, 0, bar->count - bar->visible) : 0;
}

// A click on a bar beside the thumb scrolls by a page of items, or of the
// list's width; on the thumb it takes hold of it for a drag. True when the
// click was on a bar.
bool ListClickBar(WindowHandle w, ListState& s, int32_t x, int32_t y)
{
    // Serves both bars: `at` is the pointer's place along the bar, and `first` refers to the field
    // that bar scrolls, left for the columns and top for the items.
    const auto press = [&](const VScrollBar& bar, int32_t at, int32_t& first) {
        if (const std::optional<int32_t> grab = bar.grabAt(at)) {
            s.grab = *grab;
            s.grabAcross = bar.across;
            // The capture keeps the moves coming when the pointer leaves the window during the
            // drag. The grab is given up when the capture changes.
            CaptureSet(w);
            return;
        }
        first = bar.afterPageClick(at, std::max(1, bar.visible));
        Invalidate(w);
    };
    if (const std::optional<VScrollBar> columns = ColumnBar(w, s); columns && columns->contains(x, y)) {
        press(*columns, x, s.left);
        return true;
    }
    const VScrollBar bar = ItemBar(w, s);
    if (!(WindowStyle(w) & ws::VScroll) || !bar.contains(x, y))
        return false;
    press(bar, y, s.top);
    return true;
}

// The thumb held by a press follows the pointer.
void ListDragThumb(WindowHandle w, ListState& s, int32_t x, int32_t y)
{
    if (s.grabAcross) {
        // The bar can vanish during a drag, for instance when the owner sets a smaller extent;
        // left then stays as it is. The grab offset keeps the point of the thumb that was pressed
        // under the pointer.
        if (const std::optional<VScrollBar> columns = ColumnBar(w, s))
            s.left = columns->firstWhileDragged(x, s.grab);
    } else {
        s.top = ItemBar(w, s).firstWhileDragged(y, s.grab);
    }
    Invalidate(w);
}

void ListPaint(WindowHandle w, ListState& s)
{
    auto dcOpt = gfx::WindowDrawContext(w);
    if (!dcOpt)
        return;
    gfx::DrawContext& dc = *dcOpt;
    const Rect client = WindowClientRect(w);
    gfx::FillRect(dc, client, SystemColor(SysColor::Window));
    DrawFrame(w, dc, client);
    ClampLeft(w, s);  // the list may have been made wider since
    const Rect area = ListArea(w);
    if (WindowStyle(w) & ws::VScroll)
        ItemBar(w, s).paint(dc);
    const std::optional<VScrollBar> columns = ColumnBar(w, s);
    if (columns)
        columns->paint(dc);
    // Where the two bars meet is neither's: it has the bars' face.
    if (columns && (WindowStyle(w) & ws::VScroll))
        gfx::FillRect(dc, Rect{area.right, area.bottom, area.right + kVScrollWidth, area.bottom + kVScrollWidth},
                      SystemColor(SysColor::ButtonFace));
    // The clip is set after the frame and the bars are drawn, since they lie outside the area.
    // From here on, a row cut off at the bottom or moved sideways cannot paint over them.
    dc.intersectClip(area);
    const bool owner = OwnerDraws(WindowStyle(w));
    if (s.items.empty()) {
        // An empty list shows where the focus is on its first line.
        if (s.focused) {
            const Rect r{area.left, area.top, area.right, area.top + s.itemHeight};
            DrawOne(w, ItemKind::ListBox, dc, r, -1, nullptr, ods::Focus, oda::Focus, owner);
        }
        return;
    }
    for (int32_t i = s.top; i < static_cast<int32_t>(s.items.size()); ++i) {
        // The rectangle starts as wide as the area. Under a columns' bar it is widened to the
        // extent and shifted: an area from 0 to 200, an extent of 300 and 40 columns scrolled away
        // give -40 to 260.
        Rect r = ItemRect(w, s, i);
        // The test is on the top edge, so a last row that fits only in part is still drawn and the
        // clip cuts it.
        if (r.top >= area.bottom)
            break;
        // Wider than the list, an item is drawn whole, moved by the columns scrolled away.
        if (columns)
            r = Rect{r.left - s.left, r.top, r.left + s.extent - s.left, r.bottom};
        uint32_t state = IsSelected(w, s, i) ? ods::Selected : 0;
        if (s.focused && i == s.caret)
            state |= ods::Focus;
        DrawOne(w, ItemKind::ListBox, dc, r, i, &s.items[static_cast<size_t>(i)], state, oda::DrawEntire, owner);
    }
}

void ListScrollTo(WindowHandle w, ListState& s, int32_t index)
{
    if (index < s.top)
        s.top = index;
    // Scrolls by the least that brings the item fully into sight. The count is taken anew at each
    // step because rows may differ in height, and the second test stops at an item taller than the
    // area. With three rows visible and top 0, going to item 4 ends with top 2.
    while (index >= s.top + VisibleCount(w, s) && s.top < index)
        ++s.top;
}

// Moves the caret (and, in a single list, the selection) to an item.
void ListGoTo(WindowHandle w, ListState& s, int32_t index, bool byUser)
{
    const int32_t n = static_cast<int32_t>(s.items.size());
    if (n == 0)
        return;
    // Callers may pass an index past either end, as the arrow and page keys do at the edges of the
    // list.
    index = std::clamp(index, 0, n - 1);
    // Must be worked out before current is overwritten below.
    const bool changed = !Multi(w) && s.current != index;
    s.caret = index;
    if (!Multi(w)) {
        s.current = index;
        s.anchor = index;
    }
    ListScrollTo(w, s, index);
    Invalidate(w);
    // The notification comes last, when caret, selection and scroll position agree, as the owner
    // may read them while handling it. LbSetCurSel passes byUser as false, so a selection made by
    // the program is not reported.
    if (changed && byUser && Notifies(w))
        Notify(w, lbn::SelChange);
}

void ListToggle(WindowHandle w, ListState& s, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s.items.size()))
        return;
    Item& item = s.items[static_cast<size_t>(index)];
    item.selected = !item.selected;
    // The item toggled becomes both caret and anchor. There is no byUser flag as in ListGoTo,
    // because the calls come from the space key and from a click.
    s.caret = s.anchor = index;
    Invalidate(w);
    if (Notifies(w))
        Notify(w, lbn::SelChange);
}

// ---- the items of a list box and of a combo box ------------------------------------------
// Both hold their items in a list state and answer the item messages alike.

// Puts an item at `index` (out of range: at the end); the selection stays on its item.
int32_t InsertItem(WindowHandle w, ListState& s, ItemKind kind, bool hasStrings, int32_t index, LParam lParam)
{
    const int32_t n = static_cast<int32_t>(s.items.size());
    // LbAddString and CbAddString pass -1 to get here. An index equal to the count is valid and
    // also appends.
    if (index < 0 || index > n)
        index = n;
    Item item = MakeItem(WindowStyle(w), hasStrings, lParam);
    // The item is measured before it goes in, with its final index and its data word, so the owner
    // can judge it by its content although the list does not hold it yet.
    if (Variable(WindowStyle(w)))
        item.height = Measure(w, kind, index, item, s.itemHeight);
    s.items.insert(s.items.begin() + index, std::move(item));
    // An item put at or before the selected one pushes it down: with item 1 selected, inserting at
    // 1 makes it 2, while inserting at 2 leaves it at 1. A current of -1 stays, since the index is
    // never negative here.
    if (s.current >= index)
        ++s.current;
    Invalidate(w);
    return index;
}

bool ValidItem(const ListState& s, int32_t index) { return index >= 0 && index < static_cast<int32_t>(s.items.size()); }

// Takes an item away; the selection stays on its item or goes with it. The
// count left, or kListError.
LResult EraseItem(WindowHandle w, ListState& s, int32_t index)
{
    if (!ValidItem(s, index))
        return kListError;
    EraseKeepingSelection(s.items, index, s.current);
    Invalidate(w);
    return static_cast<LResult>(s.items.size());
}

void ClearItems(WindowHandle w, ListState& s)
{
    s.items.clear();
    // Caret, anchor and top are left to the callers: LbResetContent sets them to zero itself, and
    // ComboOpen starts top afresh.
    s.current = -1;
    Invalidate(w);
}

// The item's text copied to the std::string at `out` (when given): its length, or kListError.
LResult ItemText(const ListState& s, int32_t index, LParam out)
{
    if (!ValidItem(s, index))
        return kListError;
    if (out)
        *reinterpret_cast<std::string*>(out) = s.items[static_cast<size_t>(index)].text;
    return static_cast<LResult>(s.items[static_cast<size_t>(index)].text.size());
}

LResult ItemTextLength(const ListState& s, int32_t index)
{
    return ValidItem(s, index) ? static_cast<LResult>(s.items[static_cast<size_t>(index)].text.size()) : kListError;
}

LResult ItemData(const ListState& s, int32_t index)
{
    return ValidItem(s, index) ? static_cast<LResult>(s.items[static_cast<size_t>(index)].data) : kListError;
}

LResult SetItemData(ListState& s, int32_t index, LParam data)
{
    if (!ValidItem(s, index))
        return kListError;
    s.items[static_cast<size_t>(index)].data = static_cast<uintptr_t>(data);
    return 0;
}

// A height of 1 to 255: the item's own in a list of variable heights, else every item's.
LResult SetItemHeight(WindowHandle w, ListState& s, int32_t index, LParam height)
{
    if (height <= 0 || height > 255)
        return kListError;
    // In a list of variable heights an index outside the items sets the common height, which is
    // the fallback offered when later items are measured. Items already there keep their own.
    if (Variable(WindowStyle(w)) && ValidItem(s, index))
        s.items[static_cast<size_t>(index)].height = static_cast<int32_t>(height);
    else
        s.itemHeight = static_cast<int32_t>(height);
    Invalidate(w);
    return 0;
}

int32_t ListInsert(WindowHandle w, ListState& s, int32_t index, LParam lParam)
{
    return InsertItem(w, s, ItemKind::ListBox, (WindowStyle(w) & lbs::HasStrings) != 0, index, lParam);
}

LResult ListMessage(WindowHandle w, ListState& s, MessageId message, WParam wParam, LParam lParam, bool& handled)
{
    // Set first and cleared in the default branch, so that a result of 0 can be told apart from a
    // message that was not an item message.
    handled = true;
    const int32_t n = static_cast<int32_t>(s.items.size());
    // The cast through the signed pointer-sized type brings a -1 passed in wParam back as -1,
    // where it means the end of the list or no selection.
    const auto index = static_cast<int32_t>(static_cast<intptr_t>(wParam));
    const auto valid = [&](int32_t i) { return i >= 0 && i < n; };
    switch (message) {
    case msg::LbAddString:
        return ListInsert(w, s, -1, lParam);
    case msg::LbInsertString:
        return ListInsert(w, s, index, lParam);
    case msg::LbDeleteString: {
        const LResult left = EraseItem(w, s, index);
        if (left != kListError) {
            // n is the count before the deletion, so the last index left is n - 2: with five items
            // and the caret on 4, deleting one moves the caret to 3. The inner max covers the
            // removal of the sole item, which would otherwise give the clamp an upper limit of -1.
            s.caret = std::clamp(s.caret, 0, std::max(0, n - 2));
            s.top = std::clamp(s.top, 0, std::max(0, n - 2));
        }
        return left;
    }
    case msg::LbResetContent:
        ClearItems(w, s);
        s.caret = s.anchor = s.top = 0;
        return 0;
    case msg::LbSetSel: {
        if (!Multi(w))
            return kListError;
        const auto at = static_cast<int32_t>(lParam);
        // An lParam of -1 means the whole list: wParam then selects or clears every item. The
        // owner gets no SelChange for this, unlike for a toggle by the user.
        if (at == -1) {
            for (Item& item : s.items)
                item.selected = wParam != 0;
        } else if (valid(at)) {
            s.items[static_cast<size_t>(at)].selected = wParam != 0;
        } else {
            return kListError;
        }
        Invalidate(w);
        return 0;
    }
    case msg::LbSetCurSel:
        if (Multi(w))
            return kListError;
        // An index outside the items takes the selection away in each case. For -1 that was the
        // request, so the answer is 0; another bad index is answered with kListError although the
        // selection is gone.
        if (!valid(index)) {
            s.current = -1;
            Invalidate(w);
            return index == -1 ? 0 : kListError;
        }
        ListGoTo(w, s, index, false);
        return index;
    case msg::LbGetSel:
        return valid(index) ? (IsSelected(w, s, index) ? 1 : 0) : kListError;
    case msg::LbGetCurSel:
        return Multi(w) ? s.caret : s.current;
    case msg::LbGetText:
        return ItemText(s, index, lParam);
    case msg::LbGetTextLen:
        return ItemTextLength(s, index);
    case msg::LbGetCount:
        return n;
    case msg::LbGetTopIndex:
        return s.top;
    case msg::LbSetTopIndex:
        // Index 0 is also taken for an empty list, where it is no valid item but is the resting
        // value of top.
        if (!valid(index) && !(n == 0 && index == 0))
            return kListError;
        s.top = index;
        Invalidate(w);
        return 0;
    case msg::LbGetSelCount:
        if (!Multi(w))
            return kListError;
        return static_cast<LResult>(std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; }));
    case msg::LbGetItemData:
        return ItemData(s, index);
    case msg::LbSetItemData:
        return SetItemData(s, index, lParam);
    case msg::LbGetAnchorIndex:
        return s.anchor;
    case msg::LbSetAnchorIndex:
        if (!valid(index))
            return kListError;
        s.anchor = index;
        return 0;
    case msg::LbSetCaretIndex:
        if (!valid(index))
            return kListError;
        s.caret = index;
        ListScrollTo(w, s, index);
        Invalidate(w);
        return 0;
    case msg::LbGetCaretIndex:
        return s.caret;
    case msg::LbSetItemHeight:
        return SetItemHeight(w, s, index, lParam);
    case msg::LbGetItemHeight:
        return HeightOf(w, s, index);
    case msg::LbGetHorizontalExtent:
        return s.extent;
    case msg::LbSetHorizontalExtent:
        // The limit is applied before narrowing, so a large value cannot turn negative: 0x80000000
        // becomes 0x7FFFFFFF. A smaller extent may leave the old first column out of range, hence
        // the clamp that follows.
        s.extent = static_cast<int32_t>(std::min<WParam>(wParam, INT32_MAX));
        ClampLeft(w, s);
        Invalidate(w);
        return 0;
    default:
        handled = false;
        return 0;
    }
}

// ---- combo box ---------------------------------------------------------------------------

// The items, the selection, the first item shown in the open list and the
// focus are a list state's; the combo box adds its field and open list.
struct ComboState : ListState {
    // Kept apart from current while the list is open, so that closing without accepting can drop
    // it and leave the selection untouched.
    int32_t hot = -1;  // the item under the pointer or the keys while dropped
    int32_t fieldHeight = 16;
    // The most the open list may take in height, worked out from the window height asked for at
    // creation: 122 with a field of 16 leaves 122 - 22 = 100.
    int32_t dropHeight = 100;
    // Zero means as wide as the box; ComboOpen uses the larger of the two widths.
    int32_t droppedWidth = 0;
    // Set while the list is open and kNoWindow otherwise. This is what the code tests to learn
    // whether the box is dropped.
    WindowHandle list = kNoWindow;
    WindowHandle edit = kNoWindow;  // the field of a cbs::DropDown box
    bool pressOpened = false;       // the press that opened the list is not yet released
};

StateTable<ComboState>& Combos()
{
    static StateTable<ComboState> table;
    return table;
}

constexpr int32_t kArrowWidth = 16;

Rect FieldRect(WindowHandle w)
{
    const Rect c = WindowClientRect(w);
    return Rect{c.left + 2, c.top + 2, c.right - 2 - kArrowWidth, c.bottom - 2};
}

constexpr uint32_t kEditFieldId = 1001;

// DropDownList serves as the mask. Comparing the masked value with DropDown, rather than testing
// for a bit, keeps a DropDownList box from passing as editable.
bool Editable(WindowHandle w) { return (WindowStyle(w) & cbs::DropDownList) == cbs::DropDown; }

// The field's height is the selection field's, whether or not the window is
// fitted to it yet (it is made as tall as the open list).
Rect EditRect(WindowHandle w, const ComboState& s)
{
    const Rect c = WindowClientRect(w);
    // The closed window is fieldHeight + 6 high: a field of 16 puts the edit at 2 to 20 in a
    // window of 22, leaving the two-dot edge free at top and bottom. A change to one of these sums
    // must be made in the others.
    return Rect{c.left + 2, c.top + 2, c.right - 2 - kArrowWidth, c.top + 2 + s.fieldHeight + 2};
}

void PlaceEdit(WindowHandle w, const ComboState& s)
{
    if (s.edit != kNoWindow)
        WindowSetRect(s.edit, EditRect(w, s));
}

// What is picked from the list stands in the edit field, all of it selected,
// and is the box's text.
void ShowPicked(WindowHandle w, const ComboState& s)
{
    if (s.edit == kNoWindow || !ValidItem(s, s.current))
        return;
    const std::string& text = s.items[static_cast<size_t>(s.current)].text;
    WindowSetText(w, text);
    ControlSetText(s.edit, text);
    MessageSend(s.edit, msg::EmSetSel, 0, static_cast<LParam>(-1));
}


void ComboPaint(WindowHandle w, ComboState& s)
{
    auto canvas = CanvasOf(w);
    if (!canvas)
        return;
    auto& [dc, client, enabled] = *canvas;
    gfx::FillRect(dc, client, SystemColor(enabled ? SysColor::Window : SysColor::ButtonFace));
    DrawSunkenEdge(dc, client);
    const Rect arrow{client.right - 2 - kArrowWidth, client.top + 2, client.right - 2, client.bottom - 2};
    gfx::FillRect(dc, arrow, SystemColor(SysColor::ButtonFace));
    DrawRaisedEdge(dc, arrow, s.list != kNoWindow);
    const gfx::ColorRef ink = SystemColor(enabled ? SysColor::ButtonText : SysColor::GrayText);
    const int32_t cx = arrow.left + arrow.width() / 2, cy = arrow.top + arrow.height() / 2 - 1;
    dc.pen = ink;
    // Four lines, each drawn in by one dot at both ends, form the arrow: they span 7, 5, 3 and 1
    // dots around cx.
    for (int32_t i = 0; i < 4; ++i)
        gfx::Line(dc, cx - 3 + i, cy + i - 1, cx + 4 - i, cy + i - 1);
    if (s.edit != kNoWindow)
        return;  // the edit field draws the selection field
    const Rect field = FieldRect(w);
    dc.intersectClip(field);
    const Item* item = s.current >= 0 ? &s.items[static_cast<size_t>(s.current)] : nullptr;
    // The field looks selected when it has the focus and the list is closed. While the list is
    // open the highlight belongs to the hot item there.
    const uint32_t state = ods::ComboBoxEdit | (s.focused && s.list == kNoWindow ? ods::Selected | ods::Focus : 0);
    if (OwnerDraws(WindowStyle(w))) {
        DrawOne(w, ItemKind::ComboBox, dc, field, s.current, item, state, oda::DrawEntire, true);
    } else {
        if (!enabled)
            gfx::FillRect(dc, field, SystemColor(SysColor::ButtonFace));
        DrawOne(w, ItemKind::ComboBox, dc, field, s.current, item, enabled ? state : 0, oda::DrawEntire, false);
    }
}

// The drop-down list is a top-level window below the combo box, in screen terms.
Rect ScreenRect(WindowHandle w)
{
    Rect r = WindowGetRect(w);
    // Each rectangle is relative to the window's parent, so the offsets of the whole chain are
    // added up. A box at (10, 20) in a child at (5, 30) of a top-level window at (100, 100) comes
    // out at (115, 150).
    for (WindowHandle p = WindowParent(w); p != kNoWindow; p = WindowParent(p)) {
        const Rect pr = WindowGetRect(p);
        r.left += pr.left;
        r.right += pr.left;
        r.top += pr.top;
        r.bottom += pr.top;
    }
    return r;
}

void ComboClose(WindowHandle w, ComboState& s, bool accept)
{
    s.pressOpened = false;
    if (s.list == kNoWindow)
        return;
    const WindowHandle list = s.list;
    // Cleared before the capture is released and the window destroyed. Messages caused by those
    // calls then no longer match this box in ComboListProcedure, and a nested close returns at
    // once.
    s.list = kNoWindow;
    if (CaptureGet() == list)
        CaptureRelease();
    WindowDestroy(list);
    // Picking the item that was already selected counts as no change: the owner hears CloseUp but
    // no SelChange.
    const bool changed = accept && s.hot >= 0 && s.hot != s.current;
    if (changed) {
        s.current = s.hot;
        ShowPicked(w, s);
    }
    Invalidate(w);
    // Both notifications are sent after the selection and the field's text are up to date, CloseUp
    // first.
    Notify(w, cbn::CloseUp);
    if (changed)
        Notify(w, cbn::SelChange);
}

void ComboOpen(WindowHandle w, ComboState& s)
{
    if (s.list != kNoWindow || !WindowIsEnabled(w))
        return;
    // Sent before the items are measured, so an owner can fill the list in answer to it and the
    // new items count towards the height below.
    Notify(w, cbn::DropDown);
    const Rect at = ScreenRect(w);
    const int32_t width = std::max(at.width(), s.droppedWidth);
    int32_t total = 2;
    for (int32_t i = 0; i < static_cast<int32_t>(s.items.size()); ++i)
        total += HeightOf(w, s, i);
    // The 2 stands for the one-dot border above and below. With rows of 16 and a dropHeight of
    // 100, three items give 50, ten give 100 instead of 162, and an empty list still shows one
    // row, 18. The inner max keeps the upper limit from falling below the lower one.
    const int32_t height = std::clamp(total, s.itemHeight + 2, std::max(s.itemHeight + 2, s.dropHeight));
    s.hot = s.current;
    s.grab = -1;
    // Start at the top unless the selected item would then be out of sight.
    s.top = 0;
    // Walks down to the selected item and drops rows from the top while the sum is too high. With
    // a height of 100, rows of 16 and item 9 selected, six rows fit in 98, so top ends at 4 and
    // items 4 to 9 show.
    for (int32_t used = 2, i = 0; s.current >= 0 && i <= s.current; ++i) {
        used += HeightOf(w, s, i);
        while (used > height && s.top < i)
            used -= HeightOf(w, s, s.top++);
    }
    ControlParams params;
    params.className = kComboListClass;
    params.style = ws::Border | ws::VScroll;
    params.rect = Rect{at.left, at.bottom, at.left + width, at.bottom + height};
    s.list = ControlCreate(params);
    if (s.list == kNoWindow)
        return;
    // The list window keeps the box's handle and finds the shared state through it. Messages that
    // arrive before this point match no box and get default handling.
    WindowSetUserData(s.list, w);
    WindowShow(s.list, true);
    // With the capture, presses anywhere reach the list window, which closes the box when one
    // falls outside it.
    CaptureSet(s.list);
    Invalidate(s.list);  // nothing else paints a window that has just come up
    Invalidate(w);
}

void ComboSetHot(WindowHandle w, ComboState& s, int32_t index)
{
    const int32_t n = static_cast<int32_t>(s.items.size());
    if (n == 0)
        return;
    index = std::clamp(index, 0, n - 1);
    if (s.list != kNoWindow) {
        // While the list is open, a move changes the highlight and the owner hears nothing until
        // the list closes with it accepted. With the list closed, the move below selects at once
        // and is reported.
        s.hot = index;
        if (index < s.top)
            s.top = index;
        Invalidate(s.list);
        return;
    }
    if (index != s.current) {
        s.current = index;
        ShowPicked(w, s);
        Invalidate(w);
        Notify(w, cbn::SelChange);
    }
}

int32_t ComboInsert(WindowHandle w, ComboState& s, int32_t index, LParam lParam)
{
    return InsertItem(w, s, ItemKind::ComboBox, (WindowStyle(w) & cbs::HasStrings) != 0, index, lParam);
}

}  // namespace

LResult ListBoxProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    const auto step = ControlPrologue(
        Lists(), w, message, wParam, lParam,
        [&](ListState& made) {
            made.itemHeight = TextHeight(ControlFont(w)) + 2;
            // Fixed owner-drawn rows are measured once, here, before there are items, so the owner
            // gets an empty one with index 0. Rows of variable height are measured one by one in
            // InsertItem.
            if (OwnerDraws(WindowStyle(w)) && !Variable(WindowStyle(w)))
                made.itemHeight = Measure(w, ItemKind::ListBox, 0, Item{}, made.itemHeight);
        },
        [](ListState&) {});
    ListState* s = step.state;
    if (!s)
        return step.result;
    bool handled = false;
    // Item messages are tried before the window messages; `handled` tells whether the result is an
    // answer or the switch below should go on.
    const LResult result = ListMessage(w, *s, message, wParam, lParam, handled);
    if (handled)
        return result;
    switch (message) {
    case m::Paint:
        ListPaint(w, *s);
        return 0;
    case m::Enable:
    case m::Size:
    case m::Show:
        Invalidate(w);
        return 0;
    case m::SetFocus:
        s->focused = true;
        Invalidate(w);
        if (Notifies(w))
            Notify(w, lbn::SetFocus);
        return 0;
    case m::KillFocus:
        s->focused = false;
        Invalidate(w);
        if (Notifies(w))
            Notify(w, lbn::KillFocus);
        return 0;
    case m::KeyDown: {
        if (!WindowIsEnabled(w))
            return 0;
        const int32_t page = VisibleCount(w, *s);
        switch (wParam) {
        case vk::Up: ListGoTo(w, *s, s->caret - 1, true); break;
        case vk::Down: ListGoTo(w, *s, s->caret + 1, true); break;
        case vk::Home: ListGoTo(w, *s, 0, true); break;
        case vk::End: ListGoTo(w, *s, static_cast<int32_t>(s->items.size()) - 1, true); break;
        case vk::Prior: ListGoTo(w, *s, s->caret - page + 1, true); break;
        case vk::Next: ListGoTo(w, *s, s->caret + page - 1, true); break;
        case vk::Space:
            if (Multi(w))
                ListToggle(w, *s, s->caret);
            break;
        case vk::Tab:
        case vk::Return:
        case vk::Escape:
            // The list itself has no use for these keys. Handing them to the parent lets a dialog
            // move on, accept or cancel while the list has the focus.
            if (const WindowHandle parent = WindowParent(w))
                MessageSend(parent, m::KeyDown, wParam, lParam);
            break;
        default: break;
        }
        return 0;
    }
    case m::LButtonDown:
    case m::LButtonDoubleClick: {
        if (!WindowIsEnabled(w))
            return 0;
        if (FocusGet() != w)
            FocusSet(w);
        // The bars come before the items because ItemAt looks at y alone: a press on the vertical
        // bar would otherwise select the row beside it.
        if (ListClickBar(w, *s, LowWord(lParam), HighWord(lParam)))
            return 0;
        const int32_t at = ItemAt(w, *s, HighWord(lParam));
        if (at < 0)
            return 0;
        // A double click reports and changes nothing; the selection was made by the first press of
        // the pair.
        if (message == m::LButtonDoubleClick) {
            if (Notifies(w))
                Notify(w, lbn::DoubleClick);
            return 0;
        }
        if (Multi(w)) {
            ListToggle(w, *s, at);
        } else {
            s->tracking = true;
            CaptureSet(w);
            ListGoTo(w, *s, at, true);
        }
        return 0;
    }
    case m::MouseMove:
        // A held thumb goes first, so a drag along a bar scrolls without moving the selection.
        if (s->grab >= 0)
            ListDragThumb(w, *s, LowWord(lParam), HighWord(lParam));
        else if (s->tracking)
            ListGoTo(w, *s, ItemAt(w, *s, HighWord(lParam)), true);
        return 0;
    case m::LButtonUp:
        EndPress(w, s->tracking, s->grab);
        return 0;
    case msg::CaptureChanged:
        // The capture may be taken away without a button release. Without this reset, later moves
        // of the pointer would go on selecting or scrolling.
        s->tracking = false;
        s->grab = -1;
        return 0;
    case m::MouseWheel:
        if (!(WindowStyle(w) & ws::VScroll))
            return WindowDefaultProcedure(w, message, wParam, lParam);
        s->top = ItemBar(w, *s).afterWheel(HighWord(wParam));
        Invalidate(w);
        return 0;
    case msg::SetFont:
        FontRemember(w, reinterpret_cast<const text::Font*>(wParam));
        // The height of owner-drawn rows was settled by the owner's answer, so a new font does not
        // alter it. A nonzero lParam asks for a redraw.
        if (!OwnerDraws(WindowStyle(w)))
            s->itemHeight = TextHeight(ControlFont(w)) + 2;
        if (lParam)
            Invalidate(w);
        return 0;
    case msg::GetFont:
        return FontMessage(w, message, wParam, lParam);
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

LResult ComboBoxProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    const auto step = ControlPrologue(
        Combos(), w, message, wParam, lParam,
        [&](ComboState& made) {
            const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
            made.itemHeight = TextHeight(ControlFont(w)) + 2;
            made.fieldHeight = made.itemHeight;
            if (OwnerDraws(WindowStyle(w))) {
                // Index -1 asks the owner about the selection field and index 0 about the rows of
                // the list, so the two may differ in height.
                made.fieldHeight = Measure(w, ItemKind::ComboBox, -1, Item{}, made.fieldHeight);
                if (!Variable(WindowStyle(w)))
                    made.itemHeight = Measure(w, ItemKind::ComboBox, 0, Item{}, made.itemHeight);
            }
            // The height asked for is that of the whole control with its list open.
            if (info)
                made.dropHeight = std::max(0, info->rect.height() - (made.fieldHeight + 6));
            if (Editable(w)) {
                ControlParams field;
                field.className = kEditClass;
                field.text = WindowGetText(w);
                field.style = ws::Child | ws::Visible | es::AutoHScroll;
                field.parent = w;
                field.rect = EditRect(w, made);
                field.id = kEditFieldId;
                made.edit = ControlCreate(field);
            }
        },
        [](ComboState& ending) {
            // The open list is a top-level window, not a child of the box, so it has to be ended
            // here explicitly.
            if (ending.list != kNoWindow)
                WindowDestroy(ending.list);
        });
    ComboState* s = step.state;
    if (!s)
        return step.result;
    const int32_t n = static_cast<int32_t>(s->items.size());
    const auto index = static_cast<int32_t>(static_cast<intptr_t>(wParam));
    const auto valid = [&](int32_t i) { return i >= 0 && i < n; };
    switch (message) {
    case m::Show:
        // The first showing fits the window to its selection field.
        if (const Rect r = WindowGetRect(w); r.height() != s->fieldHeight + 6)
            WindowSetRect(w, Rect{r.left, r.top, r.right, r.top + s->fieldHeight + 6});
        PlaceEdit(w, *s);
        if (wParam == 0)
            ComboClose(w, *s, false);
        Invalidate(w);
        return 0;
    case m::Paint:
        ComboPaint(w, *s);
        // The edit field lies in the box's pixels, just drawn over.
        return WindowDefaultProcedure(w, message, wParam, lParam);
    case m::Enable:
        if (wParam == 0)
            ComboClose(w, *s, false);
        if (s->edit != kNoWindow)
            WindowEnable(s->edit, wParam != 0);
        Invalidate(w);
        return 0;
    case m::Size:
        PlaceEdit(w, *s);
        Invalidate(w);
        return 0;
    case m::SetText:
        if (s->edit != kNoWindow)
            ControlSetText(s->edit, WindowGetText(w));
        return 1;
    case m::Command:
        // The edit field's news are the box's.
        if (s->edit != kNoWindow && static_cast<WindowHandle>(lParam) == s->edit) {
            switch (static_cast<uint16_t>(wParam >> 16)) {
            case en::Change:
                // The box takes over the edit's text before telling its owner, who can then read
                // the new text from the box.
                WindowSetText(w, WindowGetText(s->edit));
                Notify(w, cbn::EditChange);
                break;
            case en::SetFocus:
                s->focused = true;
                Notify(w, cbn::SetFocus);
                break;
            case en::KillFocus:
                s->focused = false;
                ComboClose(w, *s, false);
                Notify(w, cbn::KillFocus);
                break;
            default: break;
            }
        }
        return 0;
    case m::Char:
        if (s->edit != kNoWindow)
            return MessageSend(s->edit, message, wParam, lParam);
        return 0;
    case m::SetFocus:
        // The field takes the keys; its focus news stand for the box's.
        if (s->edit != kNoWindow) {
            FocusSet(s->edit);
            return 0;
        }
        s->focused = true;
        Invalidate(w);
        Notify(w, cbn::SetFocus);
        return 0;
    case m::KillFocus:
        if (s->edit != kNoWindow)
            return 0;  // the field, which holds the focus, reports its loss
        s->focused = false;
        ComboClose(w, *s, false);
        Invalidate(w);
        Notify(w, cbn::KillFocus);
        return 0;
    case m::LButtonDown:
    case m::LButtonDoubleClick:
        if (!WindowIsEnabled(w))
            return 0;
        // Focus on the edit field counts as the box's own. Setting it again would take it from the
        // edit and back, with KillFocus closing the list on the way.
        if (FocusGet() != w && (s->edit == kNoWindow || FocusGet() != s->edit))
            FocusSet(w);
        if (s->list != kNoWindow) {
            ComboClose(w, *s, false);
        } else {
            ComboOpen(w, *s);
            // The list has the capture, so the release of this press arrives there and is judged
            // by this flag. It stays false when no list could be opened.
            s->pressOpened = s->list != kNoWindow;
        }
        return 0;
    case m::MouseWheel:
        // The focus hears the wheel: while the list is open, it scrolls.
        if (s->list != kNoWindow)
            return MessageSend(s->list, message, wParam, lParam);
        return WindowDefaultProcedure(w, message, wParam, lParam);
    case m::KeyDown: {
        if (!WindowIsEnabled(w))
            return 0;
        const bool dropped = s->list != kNoWindow;
        // Keys step from the highlight while the list is open and from the selection while it is
        // closed. Either may be -1; ComboSetHot clamps what comes out.
        const int32_t from = dropped ? s->hot : s->current;
        // Besides the list's keys, a closed box's keys edit its field.
        const bool listKey = wParam == vk::F4 || wParam == vk::Up || wParam == vk::Down || wParam == vk::Return ||
                             wParam == vk::Escape || wParam == vk::Tab;
        if (s->edit != kNoWindow && !dropped && !listKey)
            return MessageSend(s->edit, message, wParam, lParam);
        switch (wParam) {
        case vk::F4:
            if (dropped)
                ComboClose(w, *s, true);
            else
                ComboOpen(w, *s);
            break;
        case vk::Up: ComboSetHot(w, *s, from - 1); break;
        case vk::Down:
            if (KeyIsDown(vk::Control) && !dropped)  // as Alt+Down on the desktop
                ComboOpen(w, *s);
            else
                ComboSetHot(w, *s, from < 0 ? 0 : from + 1);
            break;
        case vk::Home: ComboSetHot(w, *s, 0); break;
        case vk::End: ComboSetHot(w, *s, n - 1); break;
        case vk::Return:
        case vk::Escape:
        case vk::Tab:
            if (dropped) {
                // Return and Tab accept the highlighted item, Escape drops it. An open list uses
                // the key up, so the parent does not also act on it; a closed box passes it on.
                ComboClose(w, *s, wParam != vk::Escape);
            } else if (const WindowHandle parent = WindowParent(w)) {
                MessageSend(parent, m::KeyDown, wParam, lParam);
            }
            break;
        default: break;
        }
        return 0;
    }
    case msg::CbAddString:
        return ComboInsert(w, *s, -1, lParam);
    case msg::CbInsertString:
        return ComboInsert(w, *s, index, lParam);
    case msg::CbDeleteString:
        return EraseItem(w, *s, index);
    case msg::CbResetContent:
        ClearItems(w, *s);
        if (s->edit != kNoWindow) {
            WindowSetText(w, "");
            ControlSetText(s->edit, "");
        }
        return 0;
    case msg::CbGetCount:
        return n;
    case msg::CbGetCurSel:
        return s->current;
    case msg::CbSetCurSel:
        // An index outside the items clears the selection and is answered with kListError, and
        // here that includes -1, unlike in the list box. The edit field keeps its text then, as
        // ShowPicked does nothing without a selection. The owner is not notified.
        s->current = valid(index) ? index : -1;
        ShowPicked(w, *s);
        Invalidate(w);
        return valid(index) ? index : kListError;
    case msg::CbGetLbText:
        return ItemText(*s, index, lParam);
    case msg::CbGetLbTextLen:
        return ItemTextLength(*s, index);
    case msg::CbGetItemData:
        return ItemData(*s, index);
    case msg::CbSetItemData:
        return SetItemData(*s, index, lParam);
    case msg::CbSetItemHeight: {
        // -1 is the selection field, which the control's height follows.
        if (index != -1)
            return SetItemHeight(w, *s, index, lParam);
        if (lParam <= 0 || lParam > 255)
            return kListError;
        s->fieldHeight = static_cast<int32_t>(lParam);
        const Rect r = WindowGetRect(w);
        // The window keeps its top left corner and follows the field: a field height of 20 makes
        // it 26 high.
        WindowSetRect(w, Rect{r.left, r.top, r.right, r.top + s->fieldHeight + 6});
        PlaceEdit(w, *s);
        Invalidate(w);
        return 0;
    }
    case msg::CbGetItemHeight:
        return index == -1 ? s->fieldHeight : HeightOf(w, *s, index);
    case msg::CbShowDropDown:
        if (wParam)
            ComboOpen(w, *s);
        else
            ComboClose(w, *s, false);
        return 1;
    case msg::CbGetDroppedState:
        return s->list != kNoWindow ? 1 : 0;
    case msg::CbSetDroppedWidth:
        // A negative width becomes 0, which stands for the width of the box.
        s->droppedWidth = std::max(0, index);
        return s->droppedWidth;
    case msg::CbGetDroppedWidth:
        return std::max(s->droppedWidth, WindowGetRect(w).width());
    case msg::CbInitStorage:
        s->items.reserve(s->items.size() + wParam);
        return static_cast<LResult>(s->items.capacity());
    case msg::CbLimitText:
        if (s->edit == kNoWindow)
            return kListError;
        MessageSend(s->edit, msg::EmSetLimitText, wParam, 0);
        return 1;
    case msg::SetFont:
        if (s->edit != kNoWindow)
            MessageSend(s->edit, message, wParam, lParam);
        return FontMessage(w, message, wParam, lParam);
    case msg::GetFont:
        return FontMessage(w, message, wParam, lParam);
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

// The drop-down list: draws the combo box's items and picks one.
LResult ComboListProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    // Answered first because the box's handle is stored in the window only after ControlCreate has
    // returned.
    if (message == m::Create) {
        AttributesFromCreate(w, lParam);
        return 0;
    }
    const auto combo = static_cast<WindowHandle>(WindowGetUserData(w));
    ComboState* s = combo ? Combos().find(combo) : nullptr;
    // Must stay ahead of the test below: ComboClose has already cleared the box's list handle when
    // it destroys this window, so the attributes would otherwise not be dropped.
    if (message == m::NcDestroy) {
        AttributesForget(w);
        return 0;
    }
    if (!s || s->list != w)
        return WindowDefaultProcedure(w, message, wParam, lParam);
    const Rect client = WindowClientRect(w);
    const Rect inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    // Items that do not all fit leave room for the scroll bar at the right.
    const int32_t n = static_cast<int32_t>(s->items.size());
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i)
        total += HeightOf(combo, *s, i);
    // The inner height lacks the border's two dots that ComboOpen added. Three rows of 16 in a
    // window of 50 fill its 48 exactly and need no bar; ten rows in 100 have 98 for 160 and get
    // one.
    const bool scrolls = total > inner.height();
    const Rect bar{inner.right - kVScrollWidth, inner.top, inner.right, inner.bottom};
    const Rect area{inner.left, inner.top, scrolls ? bar.left : inner.right, inner.bottom};
    const auto visibleFromTop = [&] {
        int32_t count = 0;
        for (int32_t i = s->top, y = 0; i < n; ++i, ++count) {
            y += HeightOf(combo, *s, i);
            if (y > area.height())
                break;
        }
        // Rows that fit whole are counted, and at least one is reported so that a page click has a
        // step to take.
        return std::max(1, count);
    };
    const auto scrollBar = [&] { return VScrollBar{bar, n, visibleFromTop(), s->top}; };
    const auto onBar = [&](int32_t x, int32_t y) { return scrolls && scrollBar().contains(x, y); };
    const auto itemAt = [&](int32_t y) {
        int32_t top = area.top;
        for (int32_t i = s->top; i < static_cast<int32_t>(s->items.size()); ++i) {
            const int32_t h = HeightOf(combo, *s, i);
            // Unlike ItemAt for the list box, this gives -1 off the rows, so the empty part of the
            // list picks nothing. It does not look at x; callers rule out the scroll bar first.
            if (y >= top && y < top + h)
                return i;
            top += h;
        }
        return -1;
    };
    switch (message) {
    case m::Paint: {
        auto dcOpt = gfx::WindowDrawContext(w);
        if (!dcOpt)
            return 0;
        gfx::DrawContext& dc = *dcOpt;
        gfx::FillRect(dc, client, SystemColor(SysColor::Window));
        dc.pen = SystemColor(SysColor::WindowText);
        gfx::Line(dc, client.left, client.top, client.right - 1, client.top);
        gfx::Line(dc, client.left, client.top, client.left, client.bottom - 1);
        gfx::Line(dc, client.left, client.bottom - 1, client.right, client.bottom - 1);
        gfx::Line(dc, client.right - 1, client.top, client.right - 1, client.bottom);
        dc.intersectClip(area);
        int32_t y = area.top;
        for (int32_t i = s->top; i < static_cast<int32_t>(s->items.size()) && y < area.bottom; ++i) {
            const int32_t h = HeightOf(combo, *s, i);
            const Rect r{area.left, y, area.right, y + h};
            const uint32_t state = i == s->hot ? (ods::Selected | ods::Focus) : 0;
            // The box, not the list window, is passed as the control: the owner then gets the
            // box's id and handle, and style, font and enabled state are read from it.
            DrawOne(combo, ItemKind::ComboBox, dc, r, i, &s->items[static_cast<size_t>(i)], state, oda::DrawEntire,
                    OwnerDraws(WindowStyle(combo)));
            y += h;
        }
        if (scrolls) {
            // The bar lies beside the area, so the clip set for the rows would hide it.
            dc.removeClip();
            scrollBar().paint(dc);
        }
        return 0;
    }
    case m::MouseMove:
        if (s->grab >= 0) {
            s->top = scrollBar().firstWhileDragged(HighWord(lParam), s->grab);
            Invalidate(w);
            return 0;
        }
        if (onBar(LowWord(lParam), HighWord(lParam)))
            return 0;
        if (const int32_t at = itemAt(HighWord(lParam)); at >= 0 && at != s->hot) {
            s->hot = at;
            Invalidate(w);
        }
        return 0;
    case m::LButtonUp: {
        const int32_t x = LowWord(lParam), y = HighWord(lParam);
        // The release of a drag of the thumb, wherever it is, picks nothing.
        if (std::exchange(s->grab, -1) >= 0 || onBar(x, y))
            return 0;
        const bool inside = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
        // The release of the press that opened the list, off the list, leaves
        // it open for a pick; released over an item, that press picks it.
        const bool opening = std::exchange(s->pressOpened, false);
        if (!inside && opening)
            return 0;
        // A release inside but off the rows keeps the item highlighted before, and the close below
        // accepts that one.
        if (inside && itemAt(y) >= 0)
            s->hot = itemAt(y);
        // A release outside closes without a change. The call destroys this window, so nothing may
        // use it afterwards.
        ComboClose(combo, *s, inside);
        return 0;
    }
    case m::LButtonDown: {
        const int32_t x = LowWord(lParam), y = HighWord(lParam);
        // A press outside the list (seen through the capture) closes it unchanged.
        if (x < client.left || x >= client.right || y < client.top || y >= client.bottom) {
            ComboClose(combo, *s, false);
        } else if (onBar(x, y)) {
            // Above or below the thumb: a page of items up or down; on it, a drag.
            const VScrollBar items = scrollBar();
            if (const std::optional<int32_t> grab = items.grabAt(y)) {
                // No capture is set here as in ListClickBar: the list has held it since it was
                // opened.
                s->grab = *grab;
                return 0;
            }
            s->top = items.afterPageClick(y, items.visible);
            Invalidate(w);
        }
        return 0;
    }
    case m::MouseWheel:
        if (scrolls) {
            s->top = scrollBar().afterWheel(HighWord(wParam));
            Invalidate(w);
        }
        return 0;
    case msg::CaptureChanged:
        return 0;
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
