// The page depot's focus targets: their rectangles and focus frames, when
// they are shown and in view, the four navigation chains the focus handler
// follows, the focus after a page was laid out, and the page's image maps
// with their areas and the hit test of a click on a client-side map.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"

namespace tova2 {

// A focus entry of the layout (type 0) or a plug-in stream entry (type 1),
// under the depot's focus-entry root.
struct TDepotFocusEntry {
    TDepotFocusCommon fCommon;
    tova_pix fItem;      // the layout item
    uintptr_t fElement;  // the document-tree element
    intptr_t fEmbed;     // a stream entry's embed value
};

// Frame kinds the layout reports, as target flags.
enum : uint32_t {
    TOVA_EVENTTARGET_FRAME_1 = 0x80000,
    TOVA_EVENTTARGET_FRAME_2 = 0x100000,
    TOVA_EVENTTARGET_FRAME_3 = 0x200000,
    TOVA_EVENTTARGET_FRAME_4 = 0x400000,
};

// Modes of TPageDepot_TargetBounds.
enum : int32_t {
    TOVA_TARGETBOUNDS_PANE = 0,
    TOVA_TARGETBOUNDS_PAGE = 1,
    TOVA_TARGETBOUNDS_FRAMED = 2,  // page coordinates with the focus frame
};

uintptr_t TPageDepot_TargetElement(TPageDepot* depot, tova_pix target);
tova_pix TPageDepot_FocusEntryItem(TPageDepot* depot, tova_pix entry, int32_t level);
// Mode 0 a type-0 entry of the item, 1 a type-1 entry of the item, 2 an entry
// of the element, 3 a type-1 entry of the embed value; none otherwise.
tova_pix TPageDepot_FindFocusEntry(TPageDepot* depot, intptr_t value, int32_t mode);
int32_t TPageDepot_FocusFrameWidth(TPageDepot* depot, const TDepotEventTarget* target);
// 1 when the target has a rectangle.
tova_bool TPageDepot_TargetBounds(TPageDepot* depot, const TDepotEventTarget* target, TRect* out_rect,
                                  int32_t* out_frame_width, int32_t mode);
tova_bool TPageDepot_TargetBoundsPix(TPageDepot* depot, tova_pix handle, TRect* out_rect, int32_t* out_frame_width,
                                     int32_t mode);
tova_bool TPageDepot_IsFocusTargetShown(TPageDepot* depot, const TDepotEventTarget* target);
tova_bool TPageDepot_TargetInView(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy, TRect* out_rect);

void TPageDepot_UpdateTargetBounds(TPageDepot* depot);
void TPageDepot_RefreshTargetBounds(TPageDepot* depot);
void TPageDepot_BuildFocusChains(TPageDepot* depot, tova_pix* out_head3, tova_pix* out_head2, tova_pix* out_head1,
                                 tova_pix* out_head0);
tova_pix TPageDepot_NextTargetInView(TPageDepot* depot, tova_pix from, int32_t direction, int32_t dx, int32_t dy,
                                     tova_bool* out_in_view, TRect* out_rect);
tova_pix TPageDepot_NextTargetFrom(TPageDepot* depot, tova_pix from, int32_t direction, int32_t dx, int32_t dy,
                                   const TRect* view, tova_bool* out_in_view, TRect* out_rect);
tova_pix TPageDepot_LowestTabIndexTarget(TPageDepot* depot, tova_bool* out_in_view, TRect* out_rect,
                                         tova_bool only_one);
void TPageDepot_InitialFocus(TPageDepot* depot);
void TPageDepot_RestoreFocus(TPageDepot* depot);
// The document positions around the target's element; both -1 for none.
void TPageDepot_TargetPositions(TPageDepot* depot, tova_pix target, int32_t* out_lower, int32_t* out_upper);
// The position of the target among the event targets, -1 for none; the
// history and the pane keep it to give the focus back.
int32_t TPageDepot_FocusedTargetIndex(TPageDepot* depot, int32_t target);
// The event target at the position TPageDepot_FocusedTargetIndex gives; none.
tova_pix TPageDepot_TargetByIndex(TPageDepot* depot, int32_t index);

// ---- Image maps -------------------------------------------------------------------------------
enum : int32_t {
    TOVA_MAPAREA_DEFAULT = 0,
    TOVA_MAPAREA_RECT = 1,
    TOVA_MAPAREA_CIRCLE = 2,
    TOVA_MAPAREA_POLY = 3,
};
inline constexpr int32_t TOVA_MAPAREA_MAX_COORDS = 50;
// The named anchors of MAP elements have this kind mask.
inline constexpr uint32_t TOVA_DEPOT_ANCHOR_MAP = 14;

// Children of the map anchor, in document order.
struct TDepotMapArea {
    int32_t fShape;
    tova_pix fAreaItem;  // the layout item of the AREA (or A) element
    int32_t fHasHref;
    int32_t fHasNoHref;
    int32_t fCoordsLen;
    int32_t fCoords[TOVA_MAPAREA_MAX_COORDS];
};

tova_pix TPageDepot_AddMapArea(TPageDepot* depot, tova_pix map, tova_pix area_item, const char* shape,
                               int32_t shape_length, const char* coords, int32_t coords_length, tova_bool has_href,
                               tova_bool has_nohref);
// 1, or 0 without memory.
tova_bool TPageDepot_MakeAreaTargets(TPageDepot* depot, tova_pix image_target, const TRect* image_rect);
// The area hit by a click at (x, y) of the shown image, 0 for none or one with "nohref".
tova_pix TPageDepot_FindMapArea(TPageDepot* depot, tova_pix map, int32_t x, int32_t y, tova_pix image_target);
TDepotMapArea TPageDepot_ReadMapArea(TPageDepot* depot, tova_pix area);

}  // namespace tova2
