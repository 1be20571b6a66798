// Layout editor: scroll boxes, their scroll positions, bars, keys and pointer.
#include "tova/libwww/layout/tova_editor_scrollbox.h"

#include <climits>
#include <initializer_list>

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

constexpr int32_t kBar = TOVA_EDITOR_SCROLLBAR_WIDTH;
// A thumb never shrinks below this, so that the pointer can take it.
constexpr int32_t kMinThumb = 8;

using editorsteps::TypeOf;
using editorsteps::Max;
using editorsteps::Min;
// Both ends are included, and low must not exceed high. Callers see to that with bounds such as
// Max(0, ...) or Min(kMinThumb, track).
int32_t Within(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

int32_t OverflowOf(TPageEditor* e, tova_pix outer)
{
    // The value is copied out before the unlocate, so that no pointer into the style is used after
    // it.
    const int32_t overflow = TPageEditor_LocateBlockExStyle(e, outer)->fOverflow;
    TPageEditor_UnlocateBlockExStyle(e, outer);
    return overflow;
}

// The view rectangle of the outer block's border box.
bool OuterViewRect(TPageEditor* e, const TPageEditorScrollBox& box, TRect* out)
{
    // The position is the page's; taking off the layout's scroll below makes it the view's.
    // Without a page layout the scroll counts as 0.
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(e, box.fOuter, &x, &y);
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, box.fOuter);
    // INT_MIN marks a block that has not been placed. `out` is then left unwritten, so callers
    // must check the answer before using the rectangle.
    if (b.fY == INT_MIN) return false;
    const TPageLayout* layout = e->fPageLayout;
    *out = TRect{x - (layout ? layout->fScrollX : 0), y - (layout ? layout->fScrollY : 0), b.fWidth, b.fHeight};
    return true;
}

// All four rectangles are in the coordinates of the border box handed to BarsOf. One left zeroed
// means that its bar does not show, and both Holds and the drawing pass over it.
struct Bars {
    TRect fTrackY, fThumbY, fTrackX, fThumbX;
};

// The bars of a box whose border box stands at `at`.
Bars BarsOf(const TPageEditorScrollBox& box, const TRect& at)
{
    Bars bars{};
    const int32_t px = at.fX + box.fPadding.fX, py = at.fY + box.fPadding.fY;
    // The thumb's length shows how much of the content the view shows, its place how far it is scrolled.
    auto thumb = [](int32_t track, int32_t view, int32_t content, int32_t scroll, int32_t max) {
        // A track of 100 with a content of 400 gives a thumb of 25; a content of 2000 would give 5
        // and is raised to 8. On a track shorter than 8 the lower bound is the track itself, which
        // keeps the range valid. The upper bound serves content shorter than the view.
        const int32_t length = content > 0 ? Within(int32_t(int64_t(track) * view / content), Min(kMinThumb, track), track)
                                           : track;
        // The thumb travels over what it leaves free of the track: with track 100, length 25 and
        // scroll 150 of 300, the offset is 75 * 150 / 300 = 37. At the full scroll it is 75, so
        // the thumb ends just where the track does. The product is taken in 64 bits because two
        // large int32 values may overflow.
        const int32_t offset = max > 0 ? int32_t(int64_t(track - length) * scroll / max) : 0;
        // The offset is in fX and the length in fWidth for either axis; the vertical bar turns
        // them into a y and a height.
        return TRect{offset, 0, length, 0};
    };
    if (box.fBarY) {
        // The track stands beside the view and is as long as the view, so when both bars show, the
        // square where they would meet belongs to neither.
        bars.fTrackY = TRect{px + box.fViewWidth, py, kBar, box.fViewHeight};
        const TRect t = thumb(box.fViewHeight, box.fViewHeight, box.fContentHeight, box.fScrollY, box.fMaxY);
        bars.fThumbY = TRect{bars.fTrackY.fX, py + t.fX, kBar, t.fWidth};
    }
    if (box.fBarX) {
        bars.fTrackX = TRect{px, py + box.fViewHeight, box.fViewWidth, kBar};
        const TRect t = thumb(box.fViewWidth, box.fViewWidth, box.fContentWidth, box.fScrollX, box.fMaxX);
        bars.fThumbX = TRect{px + t.fX, bars.fTrackX.fY, t.fWidth, kBar};
    }
    return bars;
}

bool Holds(const TRect& r, int32_t x, int32_t y)
{
    // The right and bottom edges lie outside: a thumb at 10 of length 25 holds 10 to 34. An empty
    // rectangle holds no point, so a bar that does not show cannot be pressed.
    return r.fWidth > 0 && r.fHeight > 0 && x >= r.fX && x < r.fX + r.fWidth && y >= r.fY && y < r.fY + r.fHeight;
}

void Redraw(TPageEditor* e)
{
    if (e->fPageLayout) TPageLayout_RedrawView(e->fPageLayout);
}

}  // namespace

tova_bool TPageEditor_ScrollBoxScrolls(TPageEditor* editor, tova_pix outer)
{
    if (TypeOf(editor, outer) != TOVA_EDITOR_TYPEID_BLOCK) return tova_false;
    const int32_t overflow = OverflowOf(editor, outer);
    return overflow == TOVA_STYLE_ENUM_SCROLL || overflow == TOVA_STYLE_ENUM_AUTO ? tova_true : tova_false;
}

// Works everything out anew from the current layout and changes no item. `out` is cleared first,
// so a refusal before the sizes are read leaves it zeroed. The items must stand as outer BLOCK,
// SCROLL, FLOATBASE, inner BLOCK, each the first child from the SCROLL item down.
tova_bool TPageEditor_ScrollBoxOf(TPageEditor* editor, tova_pix scroll, TPageEditorScrollBox* out)
{
    TPageEditor* e = editor;
    *out = TPageEditorScrollBox{};
    if (TypeOf(e, scroll) != TOVA_EDITOR_TYPEID_SCROLL) return tova_false;
    const tova_pix outer = TTree_Parent(&e->fTree, scroll);
    const tova_pix base = TTree_FirstChild(&e->fTree, scroll);
    const tova_pix inner = base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
    if (TypeOf(e, outer) != TOVA_EDITOR_TYPEID_BLOCK || TypeOf(e, base) != TOVA_EDITOR_TYPEID_FLOATBASE ||
        TypeOf(e, inner) != TOVA_EDITOR_TYPEID_BLOCK)
        return tova_false;
    const TEditorBlock o = TPageEditor_CopyOf<TEditorBlock>(e, outer), i = TPageEditor_CopyOf<TEditorBlock>(e, inner);
    const TEditorBlockBoxStyle* style = TPageEditor_LocateBlockBoxStyle(e, outer);
    const int32_t* border = style->fBorderWidth;
    const int32_t* padding = style->fPadding;
    // The border widths are taken off the outer block: a width of 200 with borders of 1 gives an x
    // of 1 and a width of 198. Borders wider than the block give 0, not a negative size.
    out->fPadding = TRect{border[TOVA_EDITOR_SIDE_LEFT], border[TOVA_EDITOR_SIDE_TOP],
                          Max(0, o.fWidth - border[TOVA_EDITOR_SIDE_LEFT] - border[TOVA_EDITOR_SIDE_RIGHT]),
                          Max(0, o.fHeight - border[TOVA_EDITOR_SIDE_TOP] - border[TOVA_EDITOR_SIDE_BOTTOM])};
    // What hangs out of the inner block counts as content too, so that it can be scrolled to.
    TPageEditorBlockInfoEx hangs{};
    TPageEditor_ItemOverhangs(e, inner, &hangs);
    // Content of the largest size with padding round it holds at that size.
    out->fContentWidth = editorsteps::Clamp(int64_t(padding[TOVA_EDITOR_SIDE_LEFT]) + Max(0, i.fWidth) +
                                            Max(0, hangs.fOverhangWidth) + padding[TOVA_EDITOR_SIDE_RIGHT]);
    out->fContentHeight = editorsteps::Clamp(int64_t(padding[TOVA_EDITOR_SIDE_TOP]) + Max(0, i.fHeight) +
                                             Max(0, hangs.fOverhangHeight) + padding[TOVA_EDITOR_SIDE_BOTTOM]);
    // `border` and `padding` point into the located style, so this must stay after their last use.
    TPageEditor_UnlocateBlockBoxStyle(e, outer);
    out->fScroll = scroll;
    out->fOuter = outer;
    out->fBase = base;
    out->fInner = inner;
    // The vertical bar first: it narrows the view, which may call for the horizontal one, which lowers it.
    // A box whose overflow is hidden has no bars, and its content stays where it is laid out.
    const int32_t overflow = OverflowOf(e, outer);
    const bool scrolls = overflow == TOVA_STYLE_ENUM_SCROLL || overflow == TOVA_STYLE_ENUM_AUTO;
    // Take overflow auto, a padding box of 100 by 100 and a content of 120 by 97. No vertical bar
    // is needed at first, the view is 100 wide, and 120 calls for the horizontal bar. That lowers
    // the view to 94, and 97 no longer fits, so the vertical bar comes after all and the view
    // becomes 94 by 94, with fMaxX 26 and fMaxY 3.
    bool bar_y = scrolls && (overflow == TOVA_STYLE_ENUM_SCROLL || out->fContentHeight > out->fPadding.fHeight);
    int32_t view_w = Max(0, out->fPadding.fWidth - (bar_y ? kBar : 0));
    const bool bar_x = scrolls && out->fContentWidth > view_w;
    const int32_t view_h = Max(0, out->fPadding.fHeight - (bar_x ? kBar : 0));
    // This can hold only when the horizontal bar has taken room, so narrowing the view here cannot
    // change the answer for bar_x.
    if (scrolls && !bar_y && out->fContentHeight > view_h) {
        bar_y = true;
        view_w = Max(0, out->fPadding.fWidth - kBar);
    }
    out->fBarX = bar_x ? tova_true : tova_false;
    out->fBarY = bar_y ? tova_true : tova_false;
    out->fViewWidth = view_w;
    out->fViewHeight = view_h;
    // A clipping box gets bounds of 0, which also brings its scroll position to 0 below.
    out->fMaxX = scrolls ? Max(0, out->fContentWidth - view_w) : 0;
    out->fMaxY = scrolls ? Max(0, out->fContentHeight - view_h) : 0;
    const TEditorScroll s = TPageEditor_CopyOf<TEditorScroll>(e, scroll);
    // The kept position may date from a longer content: 300 kept with a bound of 120 now reads as
    // 120. The SCROLL item itself keeps the old value until the content is placed.
    out->fScrollX = Within(s.fScrollX, 0, out->fMaxX);
    out->fScrollY = Within(s.fScrollY, 0, out->fMaxY);
    return tova_true;
}

// Has to run after a layout or a change of the kept position, since the float base's place is what
// moves the content.
void TPageEditor_PlaceScrollBoxContent(TPageEditor* editor, tova_pix scroll)
{
    TPageEditor* e = editor;
    TPageEditorScrollBox box;
    if (!TPageEditor_ScrollBoxOf(e, scroll, &box)) return;
    const TEditorBlockBoxStyle* style = TPageEditor_LocateBlockBoxStyle(e, box.fOuter);
    const int32_t x = style->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + style->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t y = style->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + style->fPadding[TOVA_EDITOR_SIDE_TOP];
    TPageEditor_UnlocateBlockBoxStyle(e, box.fOuter);
    // The held position is written back, so a content that shrinks and grows again does not return
    // to its former place.
    TPageEditor_EditAs<TEditorScroll>(e, scroll, [&](TEditorScroll* s) {
        s->fScrollX = box.fScrollX;
        s->fScrollY = box.fScrollY;
    });
    // Scrolling down moves the base up: with a border of 1, a padding of 10 and a scroll of 40, fY
    // is 11 - 40 = -29.
    TPageEditor_EditAs<TEditorFloatBase>(e, box.fBase, [&](TEditorFloatBase* f) {
        f->fX = x - box.fScrollX;
        f->fY = y - box.fScrollY;
    });
}

// Callers may pass any position, such as one a page past the end. The answer compares the position
// after it is held within bounds, so a push against the end returns false and draws nothing.
tova_bool TPageEditor_ScrollBoxTo(TPageEditor* editor, tova_pix scroll, int32_t x, int32_t y, tova_bool redraw)
{
    TPageEditorScrollBox box;
    if (!TPageEditor_ScrollBoxOf(editor, scroll, &box)) return tova_false;
    x = Within(x, 0, box.fMaxX);
    y = Within(y, 0, box.fMaxY);
    if (x == box.fScrollX && y == box.fScrollY) return tova_false;
    // The position is stored first because the placing below reads it back from the SCROLL item.
    TPageEditor_EditAs<TEditorScroll>(editor, scroll, [&](TEditorScroll* s) {
        s->fScrollX = x;
        s->fScrollY = y;
    });
    TPageEditor_PlaceScrollBoxContent(editor, scroll);
    if (redraw) Redraw(editor);
    return tova_true;
}

// The visitor answers 0 throughout so that the walk goes through the whole tree, and `found` ends
// as the last box that holds the point.
tova_pix TPageEditor_ScrollBoxAt(TPageEditor* editor, int32_t x, int32_t y)
{
    TPageEditor* e = editor;
    tova_pix found = tova_pix_nil;
    // Document order: a box inside another comes after it and wins.
    (void)TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix item) {
        if (TypeOf(e, item) != TOVA_EDITOR_TYPEID_SCROLL) return 0;
        TPageEditorScrollBox box;
        TRect at;
        if (!TPageEditor_ScrollBoxOf(e, item, &box) || !OuterViewRect(e, box, &at)) return 0;
        // The padding box is tested, not the view, so that a press on a bar finds the box it
        // belongs to.
        const TRect padding{at.fX + box.fPadding.fX, at.fY + box.fPadding.fY, box.fPadding.fWidth, box.fPadding.fHeight};
        if (Holds(padding, x, y)) found = item;
        return 0;
    });
    return found;
}

void TPageEditor_ScrollBarRects(TPageEditor* editor, tova_pix scroll, TRect* out_track_y, TRect* out_thumb_y,
                                TRect* out_track_x, TRect* out_thumb_x)
{
    TPageEditorScrollBox box;
    TRect at{};
    Bars bars{};
    // When the box cannot be read or is not placed, `bars` stays zeroed and the caller gets empty
    // rectangles. Any of the four out pointers may be null.
    if (TPageEditor_ScrollBoxOf(editor, scroll, &box) && OuterViewRect(editor, box, &at)) bars = BarsOf(box, at);
    if (out_track_y) *out_track_y = bars.fTrackY;
    if (out_thumb_y) *out_thumb_y = bars.fThumbY;
    if (out_track_x) *out_track_x = bars.fTrackX;
    if (out_thumb_x) *out_thumb_x = bars.fThumbX;
}

void TPageEditor_DrawScrollBars(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix outer, const TRect* box_rect)
{
    TPageEditor* e = editor;
    tova_pix scroll = TTree_FirstChild(&e->fTree, outer);
    while (scroll && TypeOf(e, scroll) != TOVA_EDITOR_TYPEID_SCROLL) scroll = TTree_Next(&e->fTree, scroll);
    TPageEditorScrollBox box;
    if (!scroll || !TPageEditor_ScrollBoxOf(e, scroll, &box) || !e->fPane) return;
    // The border box is the caller's, so the bars fall where the box is being drawn.
    const Bars bars = BarsOf(box, *box_rect);
    // Tracks are filled before thumbs, since a thumb lies within its track and would be painted
    // over.
    for (const TRect* r : {&bars.fTrackY, &bars.fTrackX})
        if (r->fWidth > 0 && r->fHeight > 0)
            TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, r, TOVA_EDITOR_SCROLLBAR_TRACK_COLOR);
    for (const TRect* r : {&bars.fThumbY, &bars.fThumbX})
        if (r->fWidth > 0 && r->fHeight > 0)
            TBrowserPane_FillRect(e->fPane, cookie->fDrawHandle, r, TOVA_EDITOR_SCROLLBAR_THUMB_COLOR);
}

tova_bool TPageEditor_ScrollBoxKey(TPageEditor* editor, int32_t direction)
{
    TPageEditorScrollBox box;
    if (!editor->fActiveScroll || !TPageEditor_ScrollBoxOf(editor, editor->fActiveScroll, &box)) return tova_false;
    // At least 1, so that a view of 0 or 1 still moves; a view of 94 moves by 47.
    const int32_t step_y = Max(1, box.fViewHeight / 2), step_x = Max(1, box.fViewWidth / 2);
    int32_t x = box.fScrollX, y = box.fScrollY;
    switch (direction) {
    case 0: y -= step_y; break;
    case 1: y += step_y; break;
    case 2: x -= step_x; break;
    case 3: x += step_x; break;
    default: return tova_false;
    }
    // The target may lie outside the bounds here: up from 10 with a step of 47 asks for -37 and
    // lands on 0. Up again moves nothing and returns false.
    return TPageEditor_ScrollBoxTo(editor, box.fScroll, x, y, tova_true);
}

// Three editor fields carry a gesture from one event to the next: fActiveScroll is the box,
// fScrollDrag is 0 for no drag, 1 for the vertical thumb and 2 for the horizontal one, and
// fScrollDragGrab is where along the thumb it was taken.
tova_bool TPageEditor_ScrollBoxPointer(TPageEditor* editor, int32_t page_event_type, int32_t x, int32_t y,
                                       int32_t modifiers)
{
    TPageEditor* e = editor;
    switch (page_event_type) {
    case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN: {
        // A press ends a drag whose release never came.
        e->fScrollDrag = 0;
        // Set before any test of the bars, so a press on the content also chooses the box for the
        // keys, though the event is then answered false and goes on.
        e->fActiveScroll = TPageEditor_ScrollBoxAt(e, x, y);
        TPageEditorScrollBox box;
        TRect at;
        if (!e->fActiveScroll || !TPageEditor_ScrollBoxOf(e, e->fActiveScroll, &box) || !OuterViewRect(e, box, &at))
            return tova_false;
        const Bars bars = BarsOf(box, at);
        // The thumbs are tested before the tracks because they lie on them.
        if (Holds(bars.fThumbY, x, y) || Holds(bars.fThumbX, x, y)) {
            const bool vertical = Holds(bars.fThumbY, x, y);
            e->fScrollDrag = vertical ? 1 : 2;
            // The distance from the thumb's start to the pointer: a press at 60 on a thumb at 50
            // keeps 10, and without it the thumb would jump to start at the pointer.
            e->fScrollDragGrab = vertical ? y - bars.fThumbY.fY : x - bars.fThumbX.fX;
            return tova_true;
        }
        if (Holds(bars.fTrackY, x, y)) {
            // The thumb has been ruled out, so the press lies before or past it. The press is the
            // bar's even when the content already stands at its end, hence the ignored answer.
            const int32_t page = y < bars.fThumbY.fY ? -box.fViewHeight : box.fViewHeight;
            (void)TPageEditor_ScrollBoxTo(e, box.fScroll, box.fScrollX, box.fScrollY + page, tova_true);
            return tova_true;
        }
        if (Holds(bars.fTrackX, x, y)) {
            const int32_t page = x < bars.fThumbX.fX ? -box.fViewWidth : box.fViewWidth;
            (void)TPageEditor_ScrollBoxTo(e, box.fScroll, box.fScrollX + page, box.fScrollY, tova_true);
            return tova_true;
        }
        return tova_false;
    }
    case TOVA_PAGEEVENT_TYPEID_MOUSEMOVE: {
        TPageEditorScrollBox box;
        TRect at;
        // A move without the drag modifier is refused but leaves fScrollDrag set, so later moves
        // that carry it go on with the same drag.
        if (!e->fScrollDrag || !(modifiers & kTovaAWSModifierDrag) ||
            !TPageEditor_ScrollBoxOf(e, e->fActiveScroll, &box) || !OuterViewRect(e, box, &at))
            return tova_false;
        const Bars bars = BarsOf(box, at);
        // The thumb follows the pointer where it was taken; the content goes as far in proportion.
        if (e->fScrollDrag == 1) {
            // The reverse of the thumb's offset in BarsOf: with track 100, thumb 25 and fMaxY 300,
            // the room is 75, and a thumb 37 down the track scrolls to 37 * 300 / 75 = 148. A
            // thumb that fills its track leaves no room, and the test avoids a division by zero.
            const int32_t room = bars.fTrackY.fHeight - bars.fThumbY.fHeight;
            const int32_t top = Within(y - e->fScrollDragGrab - bars.fTrackY.fY, 0, Max(room, 0));
            const int32_t to = room > 0 ? int32_t(int64_t(top) * box.fMaxY / room) : 0;
            (void)TPageEditor_ScrollBoxTo(e, box.fScroll, box.fScrollX, to, tova_true);
        } else {
            const int32_t room = bars.fTrackX.fWidth - bars.fThumbX.fWidth;
            const int32_t left = Within(x - e->fScrollDragGrab - bars.fTrackX.fX, 0, Max(room, 0));
            const int32_t to = room > 0 ? int32_t(int64_t(left) * box.fMaxX / room) : 0;
            (void)TPageEditor_ScrollBoxTo(e, box.fScroll, to, box.fScrollY, tova_true);
        }
        return tova_true;
    }
    case TOVA_PAGEEVENT_TYPEID_MOUSEUP: {
        // A release is the bar's only if it ends a drag. fActiveScroll stays, so the arrow keys go
        // on scrolling this box.
        const bool dragged = e->fScrollDrag != 0;
        e->fScrollDrag = 0;
        return dragged ? tova_true : tova_false;
    }
    default: return tova_false;
    }
}
