/*
 * Counts the drawing requests in fields of the viewer and reports the view as outside the
 * off-screen buffer.
 */
#include "tova_pdfutil_view_neighbours.h"

namespace tova2 {

void TPDFUtil_InvalidateLayout(TPDFUtil* self) { ++self->fLayoutInvalidations; }
void TPDFUtil_StartSettle(TPDFUtil* self) { ++self->fSettles; }
void TPDFUtil_RescaleOffScreen(TPDFUtil* self) { ++self->fRescales; }
tova_bool TPDFUtil_ViewInOffScreen(TPDFUtil*) { return tova_false; }

}  // namespace tova2
