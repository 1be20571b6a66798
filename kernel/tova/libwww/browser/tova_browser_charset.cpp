// The character sets of a pane's document, as its network document read them.
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

int32_t TBrowserPane_Charset(const TBrowserPane* pane, int32_t which)
{
    TOVA_ASSERT(which == 0 || which == 1);
    if (which != 0 && which != 1)
        return -1;
    // The record is read in place: the URL maker links this without the rest of the page machinery.
    const TBrowserPageParts* parts = pane ? pane->fParts : nullptr;
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    if (!doc)
        return -1;
    // Once the document tree took its sets they stand, whatever the parser reads later.
    const TPageOutline* outline = &doc->fOutline;
    if (outline->fFlag & TOVA_OUTLINE_DOCTREEREADY)
        return which == 0 ? outline->fCharSet : outline->fArchCharSet;
    const TContentParser* parser = TNetDoc_Parser(doc);
    if (!parser->fClass)
        return -1;
    return which == 0 ? parser->fCharSetState.fCharSet : TCharSetState_ArchCharSet(&parser->fCharSetState);
}
