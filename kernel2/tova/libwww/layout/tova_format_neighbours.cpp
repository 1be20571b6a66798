// Stand-ins of the formatting pass's neighbours (see the header).
#include "tova/libwww/layout/tova_format_neighbours.h"

namespace tova2 {

namespace {
int32_t gImageLoads = 0;
}  // namespace

tova_bool TPageEditor_FormatInlineBlockStyle(TPageEditor*, tova_pix) { return tova_true; }


tova_bool TPageEditor_MeasureMarquee(TPageEditor*, tova_pix) { return tova_true; }
void TPageEditor_PlaceTableBlock(TPageEditor*, tova_pix) {}

void TPageEditor_StayTimes(TPageEditor*, int32_t* out_foreground, int32_t* out_background)
{
    *out_foreground = 100;
    *out_background = 100;
}

void TPageDepot_UpdateFocusTargetRects(TPageDepot*) {}
void TPageDepot_UpdateBlinkRects(TPageDepot*) {}
void TPageDepot_UpdateMarqueeTimers(TPageDepot*) {}
void TPageDepot_Refresh(TPageDepot*) {}
void TPageDepot_LoadImagesIn(TPageDepot*, const TRect*) { ++gImageLoads; }
void TPageDepot_AdvanceMarqueeTimer(TPageDepot*, tova_pix, tova_bool) {}
int32_t TPageDepot_StandInImageLoads() { return gImageLoads; }

}  // namespace tova2
