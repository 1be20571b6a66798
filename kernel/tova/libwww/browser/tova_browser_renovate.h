// Browser pane: renovation, making the pages of a pane tree again from the
// contents they show (after a settings change, or in another character set).
//
// The least form: every started pane of the tree ends its page and makes it
// again from its current content; nothing is fetched again. With mode 2 the
// pages keep their scroll positions and read their documents in the
// character set the parameter names.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// The renovation parameter: mode (1 reload keeping the contents, 2 change
// the character set, others), a value, and for mode 2 the character-set
// pair handed to the documents' sniffers (the first is the set used).
struct TBrowserRenovateParam {
    int32_t fMode;
    int32_t fValue;
    int32_t fValues[2];
};
enum : int32_t { kBrowserCommand_Renovate = 18, kBrowserRenovate_Reload = 1, kBrowserRenovate_Charset = 2 };

// Asks for the window's pages to be made again (code 18); its answer renovates.
int32_t TBrowser_PostRenovate(TBrowser* browser, TBrowserPane* root, const TBrowserRenovateParam* param);
// Nothing while the pane's unload runs.
void TBrowserPane_Renovate(TBrowserPane* pane, const TBrowserRenovateParam* param);
void TBrowserPane_MarkRenovating(TBrowserPane* pane, int32_t mode);
// Makes the pane's page again (sniffer values: the first is the character
// set its document is read in; none: as the document decides); 1, or 0 when
// the page could not be started.
int32_t TBrowserPane_RestartRenovated(TBrowserPane* pane, const int32_t* snifferValues, tova_bool keep);
