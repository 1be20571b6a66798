// Page depot: what the listeners that act on their own do when their event
// reaches them: an anchor follows its link, a server-side image map follows
// its anchor's link with the point clicked, and a state observer keeps its
// element's hover, active, focus and pressed states and redraws it.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/string/tova_fixedstring.h"

struct TPageDepot;
struct TPageListener;
struct TPageEventRecord;

void TPageDepot_FollowAnchor(TPageDepot* depot, tova_pix target, tova_pix listener, TPageListener* record,
                             TPageEventRecord* event);
void TPageDepot_FollowIsmap(TPageDepot* depot, tova_pix target, tova_pix listener, TPageListener* record,
                            TPageEventRecord* event);
// The anchor's URL with "?x,y" (nil in *out_url when there is nothing to
// follow); 0 when memory ran out, else 1.
int32_t TPageDepot_IsmapURL(TPageDepot* depot, tova_pix listener, const TPageListener* record, int32_t x, int32_t y,
                            TFixedString* out_url);
// The point on the shown image scaled to the image's natural size, then out
// of the pane's magnification; 0, 0 when the element shows no laid-out image.
void TPageDepot_IsmapPoint(TPageDepot* depot, uintptr_t element, int32_t* io_x, int32_t* io_y);
// The natural and displayed sizes of the image the element shows; false when it shows none.
tova_bool TPageDepot_IsmapImageSizes(TPageDepot* depot, uintptr_t element, int32_t* out_natural_width,
                                     int32_t* out_natural_height, int32_t* out_width, int32_t* out_height);
// The target window name of the ISMAP listener's anchor (no reference of its own), or nil.
TFixedString TPageDepot_AnchorTargetName(TPageDepot* depot, const TPageListener* ismap);

void TPageDepot_ObserveState(TPageDepot* depot, tova_pix target, tova_pix listener, TPageListener* record,
                             TPageEventRecord* event);
// The target's state flags after the event; 1 when they changed. The
// pseudo-class set (0 without a listener value) and whether a redraw is due
// come out with the target's focus-ring rectangle.
int32_t TPageDepot_UpdateTargetState(TPageDepot* depot, tova_pix target, tova_pix listener,
                                     const TPageListener* record, TRect* out_ring, uint32_t* out_pseudo,
                                     tova_bool* out_redraw, int32_t event_type);
// The pseudo-class set of event-target flags: link 2, visited 4 (only when
// not a link), hover 8, active 0x10, focus 0x20.
uint32_t TPageDepot_PseudoClassBits(uint32_t flags);
// The :hover, :active and :focus rules of a document element whose state
// changed, applied again to it and what it holds through the pane's style
// hook; the pseudo-class set is TPageDepot_PseudoClassBits's, the link bits
// the hook's own to find. True without a hook; false when memory ran out,
// the elements then keeping their styles.
tova_bool TPageDepot_RestyleForState(TPageDepot* depot, tova_pix doc_element, uint32_t pseudo);
// Invalidates the rectangle (page coordinates, moved by the layout's canvas origin) when a redraw is due.
void TPageDepot_RedrawTarget(TPageDepot* depot, const TRect* rect, tova_bool redraw);
