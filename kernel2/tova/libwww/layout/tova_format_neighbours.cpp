// Stand-ins of the formatting pass's neighbours (see the header).
#include "tova/libwww/layout/tova_format_neighbours.h"

#include "tova/libwww/browser/tova_depot_js.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

namespace {
// Shared by all depots in the process and never reset, so a caller should compare two readings
// instead of expecting a start from zero.
int32_t gImageLoads = 0;
}  // namespace

tova_bool TPageEditor_FormatInlineBlockStyle(TPageEditor*, tova_pix) { return tova_true; }


tova_bool TPageEditor_MeasureMarquee(TPageEditor*, tova_pix) { return tova_true; }
void TPageEditor_PlaceTableBlock(TPageEditor*, tova_pix) {}

// Without an editor, or with an editor that has no preferences, both budgets are the default stay
// time. Both out pointers are written without a check, so neither may be null.
void TPageEditor_StayTimes(TPageEditor* self, int32_t* out_foreground, int32_t* out_background)
{
    const auto* pref = self ? static_cast<const TPageEditorPref*>(self->fPref) : nullptr;
    *out_foreground = pref ? pref->fEditorMaxStayTimeFG : TOVA_EDITOR_DEFAULT_STAY_TIME;
    *out_background = pref ? pref->fEditorMaxStayTimeBG : TOVA_EDITOR_DEFAULT_STAY_TIME;
}

void TPageDepot_UpdateFocusTargetRects(TPageDepot*) {}
void TPageDepot_UpdateBlinkRects(TPageDepot*) {}
void TPageDepot_UpdateMarqueeTimers(TPageDepot*) {}
void TPageDepot_Refresh(TPageDepot*) {}
// Counts calls, not images: the rect is not looked at, so an empty one counts as well.
void TPageDepot_LoadImagesIn(TPageDepot*, const TRect*) { ++gImageLoads; }
void TPageDepot_AdvanceMarqueeTimer(TPageDepot*, tova_pix, tova_bool) {}
int32_t TPageDepot_StandInImageLoads() { return gImageLoads; }

}  // namespace tova2
