// The viewer's step: what one wake-up of the plug-in's timer advances, in a
// fixed order, so that bytes arrive before the structures that need them are
// read and the page is drawn only over what is open.
#pragma once

#include "kernel/tova/libwww/nsplugin/tova_npapi.h"
#include "tova/libtova/tova_base.h"
#include "tova_pdfutil_notice.h"

namespace tova2 {

struct TPDFUtil;


// True while a page is being drawn or a drawing waits to start.
tova_bool TPDFUtil_CheckDrawing(TPDFUtil* self);
// `io_next`: milliseconds until the next step, lowered to 0 while work
// remains. The result is that of the last stage reached.
int32_t TPDFUtil_Step(TPDFUtil* self, int32_t* io_next);
// The plug-in instance's timer: one step, the window shown, the timer
// armed again for the step's next or cleared when nothing waits.
void TPDFUtil_TimerProc(::NPP npp);

}  // namespace tova2
