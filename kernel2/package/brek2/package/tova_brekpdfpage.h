// The PDF wrapper page, which starts the PDF plug-in inside an ordinary
// HTML page, and the lookup of the pay-per-view header names.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/token/tova_token.h"

namespace tova2 {

struct TBrowserPane;

inline constexpr uint32_t TOVA_BREKPDFPAGE_LOAD_FLAGS = 0x8000;

// Loads the wrapper page into the pane as a finished HTML document under
// `url` ("about:blank" when nil); nonzero when it was loaded.
tova_bool TBREKPDFPage_Load(void* unused, TBrowserPane* pane, TFixedString url);

// The token of a pay-per-view header name, any case; its id is the header's
// index ("X-ETRESULT" 0 ... "X-ETKIND" 8). Nil for any other name.
const TToken* TPPVHeaderName_Find(const char* name, int32_t length);

}  // namespace tova2
