// Layout editor: scroll boxes, the blocks whose overflow scrolls (an outer
// BLOCK, its SCROLL item, a float base and the content block): the scroll
// position kept in the SCROLL item across layouts, the room of the bars,
// the bars drawn over the box's padding box, and the content scrolled by the
// arrow keys and by the pointer on the bars.
//
// A box of overflow `scroll` always shows its vertical bar; one of `auto`
// only when its content is taller than the box. Either shows a horizontal
// bar when its content is wider. The content is laid out a bar's width
// narrower than the box in both, so that it keeps its lines whether or not
// the bar shows. A box of overflow `hidden` is made the same way but only
// clips: no bars, no scrolling. Points and positions are the view's
// (drawing coordinates).
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

struct TEditorDrawCookie;

inline constexpr int32_t TOVA_EDITOR_SCROLLBAR_WIDTH = 6;
inline constexpr uint32_t TOVA_EDITOR_SCROLLBAR_TRACK_COLOR = 0xE8E8E8;
inline constexpr uint32_t TOVA_EDITOR_SCROLLBAR_THUMB_COLOR = 0x808080;

// What a scroll box shows, from its SCROLL item's layout.
struct TPageEditorScrollBox {
    tova_pix fScroll, fOuter, fBase, fInner;
    TRect fPadding;                   // the outer block's padding box, relative to its border box
    int32_t fViewWidth, fViewHeight;  // of the padding box less the bars
    int32_t fContentWidth, fContentHeight;  // with the paddings
    int32_t fScrollX, fScrollY;       // within [0, fMaxX] and [0, fMaxY]
    int32_t fMaxX, fMaxY;
    tova_bool fBarX, fBarY;
};

// Whether the block around a SCROLL item scrolls (overflow scroll or auto) rather than only clipping.
tova_bool TPageEditor_ScrollBoxScrolls(TPageEditor* editor, tova_pix outer);
// The box of a SCROLL item; false for another item or one not laid out.
tova_bool TPageEditor_ScrollBoxOf(TPageEditor* editor, tova_pix scroll, TPageEditorScrollBox* out);
// Puts the content where the kept scroll position has it, the position held
// within what the laid-out content allows.
void TPageEditor_PlaceScrollBoxContent(TPageEditor* editor, tova_pix scroll);
// Scrolls the box's content to a position (held within its bounds); true
// when it moved (the view is drawn again with redraw).
tova_bool TPageEditor_ScrollBoxTo(TPageEditor* editor, tova_pix scroll, int32_t x, int32_t y, tova_bool redraw);
// The innermost scroll box whose padding box holds the view point; nil none.
tova_pix TPageEditor_ScrollBoxAt(TPageEditor* editor, int32_t x, int32_t y);
// The view rectangles of a box's bar tracks and thumbs (empty where a bar does not show).
void TPageEditor_ScrollBarRects(TPageEditor* editor, tova_pix scroll, TRect* out_track_y, TRect* out_thumb_y,
                                TRect* out_track_x, TRect* out_thumb_x);
// Draws the bars of the scroll box whose outer block is `outer`, its border box at `box`.
void TPageEditor_DrawScrollBars(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix outer, const TRect* box);
// An arrow key (direction 0 up, 1 down, 2 left, 3 right) scrolls the box the
// pointer last pressed in by half its view; true when it moved, false when
// there is none or it stands at its end that way (the key then goes on).
tova_bool TPageEditor_ScrollBoxKey(TPageEditor* editor, int32_t direction);
// A pointer event of the page (TOVA_PAGEEVENT_*): a press in a scroll box
// makes it the one the keys scroll (a press elsewhere leaves none); a press
// on a bar's track pages towards the press, one on its thumb drags it with
// the moves that follow, until the release. True when the event was the bar's.
tova_bool TPageEditor_ScrollBoxPointer(TPageEditor* editor, int32_t page_event_type, int32_t x, int32_t y,
                                       int32_t modifiers);
