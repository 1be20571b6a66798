// Pane geometry: where a pane lies in its parent, what of it shows through its ancestors, and its scroll origin.
//
// Rectangles are in the pane's own view coordinates unless said otherwise;
// positions between panes come from the display interface (slot 21).
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser.h"

struct TPageDepot;

// Position kinds of the display's relative-position slot.
enum : int32_t {
    kPanePosition_Parent = 0,
    kPanePosition_ContentOrigin = 4,
    kPanePosition_ContentExtent = 71,
};

// The pane's view rectangle: what its layout shows, the whole view when
// nothing set it.
void TBrowserPane_ViewRect(TBrowserPane* pane, TRect* out);
// Moves the rectangle from the pane's coordinates into its parent's; false
// when the display does not know where the pane lies.
tova_bool TBrowserPane_PositionInParent(TBrowserPane* pane, TRect* inOut);
// The part of the pane that shows through all its ancestors up to the root
// or the window's selected pane; false when something on the way hides it
// (a pane waiting for reuse, an unknown position, an empty overlap). The
// rectangle is given back also then.
tova_bool TBrowserPane_VisibleRect(TBrowserPane* pane, TRect* out);
// The pane's own content origin and extent from the display: x, y, width, height.
tova_bool TBrowserPane_InnerRect(TBrowserPane* pane, int32_t out[4]);
// The pane's scroll origin in page units (either out may be none).
void TBrowserPane_ScrollOrigin(const TBrowserPane* pane, int32_t* outX, int32_t* outY);
// A frame's margins (-1: the browser's canvas margins) and scrolling mode
// (the layout's pane modes), kept in the layout of its started page; without
// one nothing is kept and the margins read -1, the mode 0.
void TBrowserPane_SetFrameSpacing(TBrowserPane* pane, int32_t marginWidth, int32_t marginHeight, int32_t scrolling);
void TBrowserPane_GetFrameSpacing(TBrowserPane* pane, int32_t* outMarginWidth, int32_t* outMarginHeight,
                                  int32_t* outScrolling);

// Scrolling through the pane's layout, redrawn; 1 when the view moved, 0
// otherwise (also for a pane without a started page).
int32_t TBrowserPane_ScrollBy(TBrowserPane* pane, int32_t dx, int32_t dy);
int32_t TBrowserPane_ScrollTo(TBrowserPane* pane, int32_t x, int32_t y);
// The layout's first pending position (taken once the page is formatted)
// and its second one (kept for whoever restores the page): x, y and the
// focus index, -1 for a value not given. Nothing without a started page.
void TBrowserPane_SetPendingScroll(TBrowserPane* pane, int32_t x, int32_t y, int32_t value);
void TBrowserPane_SetPendingScroll2(TBrowserPane* pane, int32_t x, int32_t y, int32_t value);

// Window flag: the window asks its panes to redraw their layouts (after a resize).
enum : uint32_t { kBrowserWindow_RedrawAsked = 0x200 };
// Redraws the pane's view when its window asks for it; the root pane only
// while no pane of the window is selected. Always 1.
int32_t TBrowserPane_RedrawIfAsked(TBrowserPane* pane);

// How far the pane's view must move to show a rectangle of a descendant
// (its own coordinates; none: its whole view), both 0 when it shows or the
// pane is a frameset or waits for reuse (true). False for a pane without a
// started page, or when the descendant's place in the pane is not known.
tova_bool TBrowserPane_VisibleArea(TBrowserPane* pane, TBrowserPane* descendant, const TRect* rect, int32_t* outX,
                                   int32_t* outY);

// Inline frames. Their frame records live in the parent's depot while it
// holds a document; bit 0x4000 of a record marks it for re-sizing.
enum : uint32_t { TOVA_PAGEFRAME_FLAG_RESIZE = 0x4000 };
// Marks (or clears) the inline frame's record; only for an inline frame
// that is not the window's selected pane.
void TBrowserPane_MarkIFrameResize(TBrowserPane* pane, tova_bool on);
// Every marked inline frame of the pane's page with a pane and an element
// takes its element's size (hidden while the element shows no box; with an
// ancestor item only boxes inside it count); every mark is cleared.
void TBrowserPane_ResizeMarkedIFrames(TBrowserPane* pane, tova_pix ancestor);
// The size the inline frame's record fixes, -1 for a side it leaves open
// (and both for a pane that is no such frame).
void TBrowserPane_IFrameSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
// The frame record of an inline frame's pane in its parent page's depot
// (`*outDepot`); nil for any other pane and for the window's magnified pane.
tova_pix TBrowserPane_InlineFrameRecord(const TBrowserPane* pane, TPageDepot** outDepot);

// Restarts the animated images of a pane's page and repaints its view
// (nothing for a pane whose depot holds no document).
void TBrowserPane_RestartAnimations(TBrowserPane* pane);
