// Browser tests: a pane whose document has character sets, without a page being made.
#pragma once

#include <memory>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

// The pane's network document as it stands once its tree took the sets; the
// pane lets go of it when this goes.
class DocumentCharsets {
public:
    DocumentCharsets(TBrowserPane* pane, int32_t arrived, int32_t internal) : fPane(pane)
    {
        TNetDoc* doc = &fParts->fNetDocs.fFirst;
        doc->fOutline.fFlag = TOVA_OUTLINE_DOCTREEREADY;
        doc->fOutline.fCharSet = arrived;
        doc->fOutline.fArchCharSet = internal;
        fParts->fNetDocs.fCurrent = doc;
        pane->fParts = fParts.get();
    }
    ~DocumentCharsets() { fPane->fParts = nullptr; }
    DocumentCharsets(const DocumentCharsets&) = delete;
    DocumentCharsets& operator=(const DocumentCharsets&) = delete;

private:
    TBrowserPane* fPane;
    std::unique_ptr<TBrowserPageParts> fParts = std::make_unique<TBrowserPageParts>();
};
