// Stand-ins of neighbours the layout reads until their modules are built:
// the browser's three marquee speeds that the style-sheet parser reaches
// through its page depot, the page depot's background images,
// blinking elements and image records, the page layout view's canvas, the
// editor preferences' visibility and position hooks.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/guibase/tova_rect.h"

#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

struct TPageDepot;
struct TPageEditor;
struct TPageLayout;

struct TCSSParser;

inline constexpr int32_t TOVA_MARQUEE_SPEED_FAST = 0;
inline constexpr int32_t TOVA_MARQUEE_SPEED_NORMAL = 1;
inline constexpr int32_t TOVA_MARQUEE_SPEED_SLOW = 2;

// One of the browser's three marquee speeds (fast, normal, slow) as the
// parser's page depot gives them; the stand-in answers the browser's
// built-in 3, 6 and 12.
int32_t TCSSParser_MarqueeSpeed(const TCSSParser* parser, int32_t which);

// ---- Background images -----------------------------------------------------------------
// The depot's background image inclusion for a URL on behalf of a box; 0 or
// a negative error (-6 no memory). The stand-in names the image by its URL.
int32_t TPageDepot_NewBackgroundImage(TPageDepot* depot, uint32_t url, tova_pix item, uint32_t* out_image);

// ---- Editor preference hooks -----------------------------------------------------------
// The visibility the layout gives a style (the style's own until the
// browser's hooks are installed).
int32_t TPageEditor_VisibilityHook(TPageEditor* editor, const TElementStyleView* view);
// The position keyword the layout gives a style (the style's own until the
// browser's hooks are installed).
int32_t TPageEditor_PositionHook(TPageEditor* editor, const TElementStyleView* view);

// ---- The page depot's image records ------------------------------------------------------
// Records (nil: drops) the layout item that shows a depot image.
void TPageDepot_SetImageItem(TPageDepot* depot, uint32_t in_image, tova_pix in_item);


// ---- The page depot's images and the editor preferences' flags ---------------------------
// The depot image for a list-style image URL; 0 or a negative error (-6 no
// memory). The stand-in names the image by its URL.
int32_t TPageDepot_FindImage(TPageDepot* depot, uint32_t url, uint32_t* out_image);
// The editor preferences' flag word (0x40: no line for an empty list item).
uint32_t TPageEditor_PrefFlags(TPageEditor* editor);

// ---- What the page layout view reaches of the drawing, the events, the
// lines, the page depot and the pane's content ------------------------------------------------
struct TAWSEvent;
struct TBrowserPane;
// Hands a pane event to the layout tree's event handling; the stand-in
// counts it on the page layout view.
void TPageEditor_HandleEvent(TPageEditor* editor, const TAWSEvent* in_event);
// The page y of an INLINE's opening mark or of the line a LINEBREAK starts;
// the stand-in knows no lines and answers false.
tova_bool TPageEditor_LinePageY(TPageEditor* editor, tova_pix in_box, int32_t* out_y);

// The depot's drawing state reset before a full redraw; what depends on the
// visible area (page coordinates) after the view moved; the settling of its
// focus tracking. The stand-ins count.
void TPageDepot_ResetDrawState(TPageDepot* depot);
void TPageDepot_ViewMoved(TPageDepot* depot, const TRect* in_visible);
void TPageDepot_SettleFocus(TPageDepot* depot);
int32_t TPageDepot_StandInSettles();
// The largest image the depot scaled to the view (INT_MAX when none), whether
// it fits images to the view (its flag bit 0) and the clearing of the scaled
// mark of its image inclusions.
void TPageDepot_MaxImageSize(TPageDepot* depot, int32_t* out_width, int32_t* out_height);
tova_bool TPageDepot_FitsImages(TPageDepot* depot);
void TPageDepot_ClearImageScaling(TPageDepot* depot);

// A named item (kind 6) of the depot: its type flags (0x1 destination
// anchor), its element and the element's focus target (0 none).
struct TPageNamedItem {
    uint32_t fNamedItemType;
    tova_pix fElement;
    int32_t fFocusTarget;
};
// The stand-in holds one named item, set by TPageDepot_StandInSetNamedItem.
tova_bool TPageDepot_FindNamedItem(TPageDepot* depot, const char* in_name, int32_t in_length, TPageNamedItem* out_item);
void TPageDepot_StandInSetNamedItem(const char* in_name, const TPageNamedItem* in_item);


// False for a content type that the MIME table marks as not positionable;
// the stand-in answers true.
tova_bool TBrowserPane_ContentPositionable(TBrowserPane* pane);

}  // namespace tova2
