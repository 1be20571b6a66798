// The character sets of a pane's document.
#include "tova/libwww/browser/tova_browser.h"

int32_t TBrowserPane_Charset(const TBrowserPane* pane, int32_t which)
{
    if (pane == nullptr || !pane->fHasCharset || which < 0 || which > 1)
        return -1;
    return pane->fCharset[which];
}

void TBrowserPane_SetCharset(TBrowserPane* pane, int32_t arrived, int32_t internal)
{
    if (pane == nullptr)
        return;
    pane->fHasCharset = arrived >= 0 ? 1 : 0;
    pane->fCharset[0] = arrived;
    pane->fCharset[1] = internal < 0 ? -1 : internal;
}
