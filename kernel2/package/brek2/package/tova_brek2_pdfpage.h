// The generated page through which a PDF document is shown in a pane: one
// object that fills the pane, for the PDF viewer to attach to.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowserPane;

// Shows the PDF embedding page (type 10016) in the pane under `url` (a
// NUL-terminated text), "about:blank" when nil; 1, or 0 when memory runs out.
tova_bool TBrowser_BREK2_OpenPDFPage(TBrowserPane* pane, const char* url);

}  // namespace tova2
