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
    // The other types the browser shows itself (WML, XML, the other pictures, style and script texts).
    TOVA_MIMEDOC_OWN = 8,
    // A multipart content the pane takes to show one of its parts.
    TOVA_MIMEDOC_MULTIPART = 9,
    // A content a plug-in class shows as a document of its own.
    TOVA_MIMEDOC_PLUGIN = 10,
};

// Makes the table with the built-in handlers; false when memory runs out.
tova_bool TBrowser_InitMIMEHandlerTable(TBrowser* browser);
void TBrowser_FinalizeMIMEHandlerTable(TBrowser* browser);
TMIMEHandlerTable* TBrowser_MIMEHandlerTable(TBrowser* browser);

// The pane takes the content it is loading as its next page, the document
// to build named by the evaluator words. 0; -8 for a content the pane is
// not loading.
int32_t TBrowserPane_AcceptContent(TBrowserPane* pane, TContent* content, uintptr_t word1, uintptr_t word2);
// Hands the pane's next content to the handler of its type, once. True when
// the pane took it as its next page (then it switches to it); false while it
// has none or when the table gave it elsewhere or refused it.
tova_bool TBrowserPane_DispatchNextContent(TBrowserPane* pane);
// The MIME handlers' part of it, which a pane class's arrival procedure runs.
tova_bool TBrowserPane_HandleNextContent(TBrowserPane* pane);
