// Network: the content type ids the host layer reads.
#pragma once

#include "tova/libtova/tova_base.h"

// The operator's content type ids that the host layer tells apart; the
// package's own list of its ids names them from here.
enum : int32_t {
    TOVA_MIME_HTML_MAIL = 10008,
    TOVA_MIME_PDF_VIEWER_1 = 10012,
    TOVA_MIME_PDF_VIEWER_2 = 10013,
    TOVA_MIME_SNIPPET_CARD = 10015,
};
