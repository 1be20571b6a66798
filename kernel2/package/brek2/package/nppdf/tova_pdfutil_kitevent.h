// The procedure the viewer hands to the kit's document for its events:
// destinations to show and areas to repaint.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

// user: the viewer; event: a glue request (TOVA_DOCJOIN_REQUEST_*). The
// answer goes back to the kit: 0 lets it go on.
int32_t TPDFUtil_KitEventProc(void* user, int32_t* event);

}  // namespace tova2
