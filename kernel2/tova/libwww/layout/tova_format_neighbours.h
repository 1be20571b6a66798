// Stand-ins of what the formatting pass reaches of its neighbours until they
// are built: the inline-block widths, the marquee and block measurements,
// the table block's placement, the editor
// preferences' time budgets and the page depot's post-layout updates.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/guibase/tova_rect.h"

namespace tova2 {

struct TPageDepot;
struct TPageEditor;

// ---- Widths and measurements of inline blocks; each 0 without memory. The
// stand-ins succeed.
tova_bool TPageEditor_FormatInlineBlockStyle(TPageEditor* self, tova_pix in_element);

// ---- Marquees and the table's block ------------------------------------------------------
tova_bool TPageEditor_MeasureMarquee(TPageEditor* self, tova_pix in_marquee);
void TPageEditor_PlaceTableBlock(TPageEditor* self, tova_pix in_table);

// ---- Editor preferences ------------------------------------------------------------------
// The incremental step's budgets in ms while the requested point is in
// view and otherwise: the browser's editor preferences (the built-in 100
// and 100 for a tree without them).
void TPageEditor_StayTimes(TPageEditor* self, int32_t* out_foreground, int32_t* out_background);

// ---- The page depot after layout -----------------------------------------------------------
void TPageDepot_UpdateFocusTargetRects(TPageDepot* depot);
void TPageDepot_UpdateBlinkRects(TPageDepot* depot);
void TPageDepot_UpdateMarqueeTimers(TPageDepot* depot);
void TPageDepot_Refresh(TPageDepot* depot);
// Starts loading the images in the rect (page coordinates).
void TPageDepot_LoadImagesIn(TPageDepot* depot, const TRect* in_rect);
void TPageDepot_AdvanceMarqueeTimer(TPageDepot* depot, tova_pix in_marquee, tova_bool in_full_pass);
// How many times the stand-ins were asked to load images in view.
int32_t TPageDepot_StandInImageLoads();

}  // namespace tova2
