// The generated page through which a PDF document is shown in a pane: one
// object that fills the pane, for the PDF viewer to attach to.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

struct TBrowserPane;

// Shows the PDF embedding page (type 10016) in the pane under `url` (a
// NUL-terminated text), "about:blank" when nil; 1, or 0 when memory runs out.
tova_bool TBrowser_BREK2_OpenPDFPage(TBrowserPane* pane, const char* url);

// The page's text, and its load into the pane as a new, finished document
// of the type (0: HTML) under `url` ("about:blank" when nil) with the load
// flags; 1, or 0 when memory runs out.
inline constexpr char TOVA_BREK2_PDF_PAGE_TEXT[] =
    "<body scroll=no marginwidth=0 marginheight=0><object width=100% height=100% type='application/pdf'></object>";
tova_bool TBrowser_BREK2_LoadPDFPageText(TBrowserPane* pane, TFixedString url, int32_t type, uint32_t flags);

}  // namespace tova2
