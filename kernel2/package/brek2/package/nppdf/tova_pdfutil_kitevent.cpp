// Destinations become the view's pending position; repaints invalidate the
// part of the window that shows the page area.
#include "tova_pdfutil_kitevent.h"

#include "kernel/generation.h"
#include "tova/libtova/clib/tova_clib.h"

#include "tova_docjoin_dest.h"
#include "tova_docjoin_layout.h"
#include "tova_pdfutil_draw.h"
#include "tova_pdfutil_view.h"

namespace tova2 {

namespace {

// A destination that names a coordinate is centred on its point; one that
// names none keeps the view's offset. The master centres every destination
// while a search of its own is pending, the older handsets keep to the rule.
int32_t ShowDestination(TPDFUtil* self, const TDocJoinGoToRequest& request)
{
    const bool searching =
        !Kernel_Generation().fPDFViewerOlder && (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH) != 0;
    const bool given = request.fXFlag != TOVA_DOCJOIN_COORD_NONE || request.fYFlag != TOVA_DOCJOIN_COORD_NONE;
    const int32_t kind = searching || given ? int32_t(TOVA_PDFUTIL_PENDING_CENTER) : int32_t(TOVA_PDFUTIL_PENDING_NONE);
    TPDFUtil_SetPendingPosition(self, request.fPage, kind, request.fX, request.fY);
    TPDFUtil_InvalidateLayout(self);
    const int32_t applied = TPDFUtil_ApplyLayout(self);
    if (applied == TOVA_E_OK || applied == TOVA_E_WOULDBLOCK || applied == TOVA_E_IOSLEEP) {
        TPDFUtil_ScheduleRedraw(self);
        return 0;
    }
    return applied;
}

// The pixel on each side keeps the rounding of both mappings inside.
int32_t Repaint(TPDFUtil* self, int32_t page, TRect area)
{
    if (page < 0 || !self->fDoc) return 0;
    TRect_Inset(&area, -1, -1);
    TRect view{};
    TDocJoin_MapPageRectToPageViewRect(self->fDoc, page, &area, &view);
    TRect_Inset(&view, -1, -1);
    TRect_Offset(&view, self->fEmbedRect.fX - self->fPosX, self->fEmbedRect.fY - self->fPosY);
    TPDFUtil_InvalidateWindow(self, &view);
    return 0;
}

}  // namespace

int32_t TPDFUtil_KitEventProc(void* user, int32_t* event)
{
    auto* self = static_cast<TPDFUtil*>(user);
    if (!self || !event) return 0;
    switch (event[0]) {
    case TOVA_DOCJOIN_REQUEST_GOTO: {
        TDocJoinGoToRequest request{};
        tova_mem_copy(&request, event, int32_t(sizeof request));
        return ShowDestination(self, request);
    }
    case TOVA_DOCJOIN_REQUEST_AREA:
        return Repaint(self, event[1], TRect{event[2], event[3], event[4], event[5]});
    default:
        return 0;
    }
}

}  // namespace tova2
