// What the page's events and the depot's focus targets ask of the layout:
// the element an event on an item is for, and where replaced objects and
// focus outlines lie on the page.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// An element's event target, made in the depot on first use (the document
// element's record stands for the element there); 0 when it cannot be made.
struct TEditorFocusInfo;
uint32_t TPageEditor_ElementFocusTarget(TPageEditor* self, tova_pix in_element, const TEditorFocusInfo* in_document);

// The element a hit item's event is for: IFRAME, INPUT, EMBED and IMAGE
// through their inline, a BLOCK its own, a TEXTFRAGMENT its TEXT's inline's,
// a MARQUEE its parent block's; nil for any other item.
tova_pix TPageEditor_HitTargetElement(TPageEditor* self, tova_pix in_hit, int32_t x, int32_t y, tova_bool in_areas);

// The focus target a pointer press on `in_box` at (x, y) activates, given
// the element the press resolved to (an image map's area, or the box's own
// element): an area's own target, else the nearest ancestor whose target can
// take the activation, searched from the image element, or from the area
// element with TOVA_EDITOR_RULE_AREA_ACTIVATION; none (0) when no box was hit
// or nothing can take it.
tova_pix TPageEditor_FindActivationTarget(TPageEditor* self, tova_pix in_resolved, tova_pix in_box, int32_t x,
                                          int32_t y);

// fFlag of the bounds collector: a mode, and what was met while collecting.
enum : uint32_t {
    TOVA_EDITOR_BOUNDS_IMAGE = 0x01,
    TOVA_EDITOR_BOUNDS_CONTROL = 0x02,
    TOVA_EDITOR_BOUNDS_IFRAME = 0x04,
    TOVA_EDITOR_BOUNDS_PLUGIN = 0x08,
    TOVA_EDITOR_BOUNDS_FIXED = 0x10,
    TOVA_EDITOR_BOUNDS_PLAIN = 0x20,
    TOVA_EDITOR_BOUNDS_OUTLINED = 0x40,
};
struct TEditorBoundsCollector {
    uint32_t fFlag;
    int32_t fFirstX;  // INT_MIN until a box is collected
    int32_t fMinTop;  // INT_MAX until then
    TRect fRect;      // page coordinates
};
void TPageEditor_ResetBounds(TEditorBoundsCollector* self, uint32_t in_mode);

// The item whose boxes stand for an element or a text node: a text node's
// TEXT, a marquee's block, a block that stands alone, an inline's paragraph
// item; nil otherwise.
tova_pix TPageEditor_BoundsItem(TPageEditor* self, tova_pix in_pix);
// Adds one item's boxes; -2 when a box is not laid out yet.
int32_t TPageEditor_CollectItemBounds(TPageEditor* self, tova_pix in_item, TEditorBoundsCollector* inout);
int32_t TPageEditor_CollectTextBounds(TPageEditor* self, tova_pix in_text, TEditorBoundsCollector* inout);
// The boxes of the element's subtree (the element's own with include-self);
// content clipped by a block's overflow does not count.
int32_t TPageEditor_CollectElementBounds(TPageEditor* self, tova_pix in_element, tova_bool in_self,
                                         TEditorBoundsCollector* inout);
// 1 when every box was laid out, else 0 with an empty rectangle. Any out
// pointer may be nil.
tova_bool TPageEditor_ElementBounds(TPageEditor* self, tova_pix in_element, TRect* out_rect, int32_t* out_first_x,
                                    int32_t* out_min_top, tova_bool* out_fixed, tova_bool in_self);

// Shrinks the rectangle by the image's borders and by the outline width (at
// most half the picture each way); *out_outline, when asked, the result
// grown back by the width.
void TPageEditor_ImageFocusRect(TPageEditor* self, tova_pix in_image, int32_t in_width, TRect* inout_rect,
                                TRect* out_outline);
// Whether the rectangle (page coordinates) meets the view scrolled by the
// deltas, the scroll held inside the page.
tova_bool TPageEditor_IsRectInScrolledView(TPageEditor* self, const TRect* in_rect, int32_t dx, int32_t dy);
// The page rectangle of an IMAGE, INPUT, EMBED or IFRAME; 0 before it is laid out.
tova_bool TPageEditor_ObjectBounds(TPageEditor* self, tova_pix in_item, TRect* out_rect);
// Whether the inline's replaced object is visible and its content meets the
// page rectangle.
// The element's box rectangle in view coordinates, grown by its target's
// outline width; empty for an element without a box or with an embed.
void TPageEditor_ElementViewRect(TPageEditor* self, tova_pix in_element, TRect* out_rect);
tova_bool TPageEditor_IsObjectInRect(TPageEditor* self, tova_pix in_inline, const TRect* in_rect);

}  // namespace tova2
