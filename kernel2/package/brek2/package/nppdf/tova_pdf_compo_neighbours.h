// Stand-ins of what the viewer's components ask of the viewer's navigation
// before it is built: each keeps the name and answer of the operation it
// stands for in its simplest working form over the viewer stand-in's
// fields.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

// ---- Viewer navigation (view position, pages, device size) -----------------------------
// Stores the page view's size as the glue's view size.
void TPDFUtil_SetDeviceSize(TPDFUtil* self, int32_t width, int32_t height);
// The first visible page (0-based), -1 when none is.
int32_t TPDFUtil_CurrentPage(TPDFUtil* self);
// Each answers 1 when the view moved, 0 at an edge.
int32_t TPDFUtil_GoRelative(TPDFUtil* self, int32_t delta);
int32_t TPDFUtil_MoveVertical(TPDFUtil* self, int32_t dy);
int32_t TPDFUtil_MoveLeft(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_MoveRight(TPDFUtil* self, int32_t amount);

}  // namespace tova2
