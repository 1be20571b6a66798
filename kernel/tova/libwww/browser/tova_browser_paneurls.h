// Pane queries: the distinct URLs of what a pane's page includes.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser.h"

// The copies the list holds (tank memory) and the character set they are in.
struct TBrowserPaneURLs {
    TFixedString* fURLs;
    int32_t fCount;
    int32_t fCharset;
};

// Collects each URL of the pane's inclusions once, in their order: the count,
// or -6 without memory (nothing kept). A pane without a started page
// collects none.
int32_t TBrowserPane_CollectURLs(TBrowserPane* pane, TBrowserPaneURLs* out);
// The URL at the index (none outside the list, no reference taken) and the
// list's character set.
TFixedString TBrowserPane_URLAt(const TBrowserPaneURLs* list, int32_t index, int32_t* outCharset);
void TBrowserPane_FreeURLs(TBrowserPaneURLs* list);
