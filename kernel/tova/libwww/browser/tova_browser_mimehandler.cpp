// MIME handler table: the host's openers of documents by type.
#include "tova/libwww/browser/tova_browser_mimehandler.h"

#include "tova/libwww/browser/tova_browser.h"

// Keeps a pointer to the host's table on the browser, uncopied, and finds the opener for a type by
// walking its entries.
void TBrowser_SetMIMEHandlers(TBrowser* browser, const TDocOpenerTable* table)
{
    if (browser)
        browser->fMIMEHandlers = table;
}

int32_t TDocOpenerTable_Dispatch(const TDocOpenerTable* table, TBrowser* browser, TContentRequest* request,
                                   int32_t mime_type)
{
    if (table == nullptr || mime_type < 0)
        return TOVA_E_INVAL;
    // The first entry with this type and a procedure wins; one without a procedure is passed over
    // for a later one.
    for (int32_t i = 0; i < table->fCount; ++i) {
        const TDocOpenerEntry& entry = table->fEntries[i];
        if (entry.fMIMEType == mime_type && entry.fProc)
            return entry.fProc(entry.fUser, browser, request, mime_type);
    }
    return TOVA_E_INVAL;
}
