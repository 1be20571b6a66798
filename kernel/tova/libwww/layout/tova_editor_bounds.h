// Where an element's boxes lie on the formatted page: the union of the
// boxes of its subtree, for the page depot's focus targets.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/guibase/tova_region.h"
#include "tova/libwww/layout/tova_editor.h"

// The union of the boxes of the element's subtree (the element's own block
// only with include_self) in page coordinates, the left of the first box
// collected (INT_MIN when none) and the first line collected (INT_MAX when
// none; see the collector). 1 with an empty rectangle when the subtree shows
// nothing, -2 while an item of it is not placed yet (the results are then
// empty). What the boxes hold (TOVA_BOUNDS_FOUND_*) goes to out_found when given.
int32_t TPageEditor_ElementBoundsRect(TPageEditor* editor, tova_pix element, TRect* out_rect, int32_t* out_first_x,
                                      int32_t* out_top_line, tova_bool include_self, uint32_t* out_found = nullptr);

// What the boxes of an element cover, gathered box by box: the union in
// page coordinates, the left of the first box (INT_MIN until one), the
// first line (INT_MAX until one: the smallest of a text piece's bottom, a
// replaced item's top plus its inline's ascent and a block's bottom)
// and what the boxes held
// (TOVA_BOUNDS_FOUND_*). With
// TOVA_BOUNDS_MODE_REGION and a region, each box (each line piece of a text)
// is also added to the region, which the caller owns.
enum : uint32_t {
    TOVA_BOUNDS_MODE_UNION = 0x20,
    TOVA_BOUNDS_MODE_REGION = 0x40,
};
struct TPageEditorBoundsCollector {
    uint32_t fMode;
    TRect fRect;
    int32_t fFirstX;
    int32_t fTopLine;
    uint32_t fFound;
    TRegion fRegion;
};
void TPageEditor_InitBoundsCollector(TPageEditorBoundsCollector* collector, uint32_t mode = TOVA_BOUNDS_MODE_UNION);
// The item that stands for an element item in the bounds: an element's
// block, the content of its inline, a text node's text; nil otherwise.
tova_pix TPageEditor_FocusTargetItem(TPageEditor* editor, tova_pix element_item);
// Adds one standing item's boxes (a text's fragments, a replaced item less
// its margins, a block). With visible_only, boxes wholly above or
// left of the page are not counted. 0, -2 while the item is not placed yet,
// -6 when the region cannot take a box.
int32_t TPageEditor_CollectItemBounds(TPageEditor* editor, tova_pix item, TPageEditorBoundsCollector* collector,
                                      tova_bool visible_only);
// Whether an element's bounds leave out what the item (as
// TPageEditor_FocusTargetItem gives it) holds: an out-of-flow block's box
// stands for its content.
tova_bool TPageEditor_BoundsPassChildren(TPageEditor* editor, tova_pix item);
// Adds the boxes of the element's subtree in document order (the element's
// own only with include_self), visible ones only; 0, or the first error of
// TPageEditor_CollectItemBounds.
int32_t TPageEditor_CollectBounds(TPageEditor* editor, tova_pix element, tova_bool include_self,
                                  TPageEditorBoundsCollector* collector);

// Whether the page rectangle meets the view once the view scrolled by (dx,
// dy), as far as the page lets it scroll.
tova_bool TPageEditor_IsRectInView(TPageEditor* editor, const TRect* page_rect, int32_t dx, int32_t dy);
// Whether the inline is visible and its content's box, on the page, meets
// the page rectangle.
tova_bool TPageEditor_IsInlineShownIn(TPageEditor* editor, tova_pix inline_item, const TRect* page_rect);
// The page rectangle of the element's own box by its box code: a block with
// its overhangs (a table part's, marquee's or scroll box's shown block), a
// replaced inline with the outline reaching past its margins, a wrapping
// inline's last line part or else the paragraphs it spans, a cell or caption
// with its outline; grown by its event target's ring width. False when the
// element has no such box or it is not placed yet.
tova_bool TPageEditor_BindBounds(TPageEditor* editor, tova_pix element, int32_t box_code, TRect* out_rect);

// The page bounds of the blocks and texts of an element's subtree: a block
// with its overhangs, a text's line pieces, a marquee's or scroll box's
// block. Text inside a marquee is bounded by the marquee's block, since the
// content moves inside it. Empty (false) when nothing is placed.
tova_bool TPageEditor_ElementBlockBounds(TPageEditor* editor, tova_pix element, TRect* out_rect);
// How far the focus rings of the subtree's targets reach past their
// elements: a target's ring width, or for an image whose map areas take its
// focus, how far the areas reach out of the image plus the ring width.
int32_t TPageEditor_FocusRingExtent(TPageEditor* editor, tova_pix element);
// The same, taking known(user, inner) for the extent of an element inside
// without walking it, where that answers 0 or more: the extents of a nest
// of marquees, found innermost first, cost one walk of the nest.
int32_t TPageEditor_FocusRingExtentKnowing(TPageEditor* editor, tova_pix element,
                                          int32_t (*known)(void* user, tova_pix inner), void* user);

// The page position a paragraph's line item is placed from (its own x and
// line y count from here): the paragraph's place and the offsets of the
// inlines around the item; false outside a paragraph. The paragraph's
// position flags (TOVA_EDITOR_POSITION_*) go to out_position_flags when given.
tova_bool TPageEditor_LineItemOrigin(TPageEditor* editor, tova_pix item, int32_t* out_x, int32_t* out_y,
                                     int32_t* out_position_flags = nullptr);

// The line pieces of a wrapped text: among the placed fragments (with text,
// width and height) of the text that the element's first child shows, the
// last in tree order that meets the page rectangle, in page coordinates;
// false when none does.
tova_bool TPageEditor_LastFragmentMeeting(TPageEditor* editor, tova_pix element, const TRect* page_rect,
                                          TRect* out_fragment);

// The rectangle of an element and its descendants in view coordinates (the
// root element's is the view); false while it shows nothing or is not placed.
tova_bool TPageEditor_ElementArea(TPageEditor* editor, tova_pix element, TRect* out_rect);

// The page rectangle of a picture's or a plug-in's target of the pointer:
// the item that its entry (kind 0: a page image entry; 1: a page embed)
// lays out, collected alone, less its margins, and the depot's ring width
// for such a target. With inset, a picture's rectangle is moved in by its
// paddings, then by the ring width (never more than half its size). False
// (an empty rectangle) while the page has no layout, the item is none of
// the replaced kinds, is not placed yet or shows nothing.
enum : int32_t { TOVA_REPLACEDTARGET_IMAGE = 0, TOVA_REPLACEDTARGET_EMBED = 1 };
tova_bool TPageEditor_FocusTargetReplacedBounds(TPageEditor* editor, int32_t kind, tova_pix entry, TRect* out_rect,
                                                int32_t* out_ring_width, tova_bool inset);

// The depot's events and focus targets reach the editor's element tree and
// element bounds through a tree record the editor owns. False without memory.
// The picture of an element's inline image came after its line was wrapped:
// true when its box changed and its paragraph is marked to be wrapped again.
tova_bool TPageEditor_RelayoutImage(TPageEditor* editor, tova_pix element);
// The markers that show the list-style page image and whose lines were
// wrapped at another size format again from their lines; whether any did.
tova_bool TPageEditor_RelayoutMarkerImage(TPageEditor* editor, tova_pix page_image);
// The default action of a page event the depot dispatched and no listener
// prevented, for the editor (`editor`, the event tree's user): a page's or
// a frame's "load" goes on to its holder, an "unload" tells the pane its
// handlers are through, a click presses or activates, a submit or reset
// goes to its form, a key reaches the browser. 0 only for an unload that
// ends the dispatch step.
int32_t TPageEditor_DefaultAction(void* editor, TPageDepot* depot, struct TPageEventRecord* event);
tova_bool TPageEditor_BindEventTree(TPageEditor* editor, TPageDepot* depot);
void TPageEditor_UnbindEventTree(TPageEditor* editor, TPageDepot* depot);
