// The browser's MIME handler table: its built-in handlers and what the
// table asks of the browser's panes.
#pragma once

#include "tova/libwww/browser/tova_browser_mimetable.h"

// The documents the browser builds itself, named by the first evaluator word of their handlers.
enum : uintptr_t {
    TOVA_MIMEDOC_MARKUP = 1,
    TOVA_MIMEDOC_TEXT = 2,
    TOVA_MIMEDOC_VIEWERROOT = 3,
    TOVA_MIMEDOC_IMAGE = 4,
    TOVA_MIMEDOC_RDF = 5,
    TOVA_MIMEDOC_RSS = 6,
    TOVA_MIMEDOC_ATOM = 7,
};

// The root document of a viewer content.
inline constexpr int32_t TOVA_MIME_VIEWERROOT = 108;

// Makes the table with the built-in handlers; false when memory runs out.
tova_bool TBrowser_InitMIMEHandlerTable(TBrowser* browser);
void TBrowser_FinalizeMIMEHandlerTable(TBrowser* browser);
TMIMEHandlerTable* TBrowser_MIMEHandlerTable(TBrowser* browser);
