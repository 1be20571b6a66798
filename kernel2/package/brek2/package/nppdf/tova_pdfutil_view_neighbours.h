// Stand-ins of the viewer's drawing steps that moving the view asks for,
// until the drawing side is built: each keeps the drawing operation's name
// in its simplest working form over the viewer's fields.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

// The off-screen rectangle is made again before the next drawing.
void TPDFUtil_InvalidateLayout(TPDFUtil* self);
// Drawing waits a moment after a scroll, so that a run of scrolls draws once.
void TPDFUtil_StartSettle(TPDFUtil* self);
// Stretches what the buffer holds to the new scale for immediate feedback.
void TPDFUtil_RescaleOffScreen(TPDFUtil* self);
// Whether the view lies inside the off-screen buffer's rectangle.
tova_bool TPDFUtil_ViewInOffScreen(TPDFUtil* self);

}  // namespace tova2
