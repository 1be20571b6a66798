// Browser pane: renovation, making the pages of a pane tree again from the
// contents they show (after a settings change, or in another character set).
//
// Every started pane of the tree ends its page and makes it again from its
// current content; nothing is fetched again. With mode 2 the pages keep their
// scroll positions and read their documents in the character set the
// parameter names. The panes a frameset holds are kept (their records,
// places and contents) and renovated as its frames, after it.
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
enum : int32_t { kBrowserRenovate_Reload = 1, kBrowserRenovate_Charset = 2 };

// Asks for the window's pages to be made again (code 18); its answer renovates.
int32_t TBrowser_PostRenovate(TBrowser* browser, TBrowserPane* root, const TBrowserRenovateParam* param);
// Nothing while the pane's unload runs.
void TBrowserPane_Renovate(TBrowserPane* pane, const TBrowserRenovateParam* param);
void TBrowserPane_MarkRenovating(TBrowserPane* pane, int32_t mode);
// Makes the pane's page again (sniffer values: the first is the character
// set its document is read in; none: as the document decides); 1, or 0 when
// the page could not be started.
int32_t TBrowserPane_RestartRenovated(TBrowserPane* pane, const int32_t* snifferValues, tova_bool keep);
// The renovation of one frame of a renovated frameset (the pane class's
// frame-renovation hook; the two values are not used, the three frame
// values are the frame's margins and scrolling): a frame of a renovating
// holder restarts with it (-6 when it cannot); one of a holder that is not
// renovating is loaded again when the holder's content itself came by
// renovation (-1 on a failure other than -6), else -5. A new frame: -5.
int32_t TBrowserPane_RenovateFrame(TBrowserPane* holder, TBrowserPane* frame, uint32_t byFlags, int32_t unused1,
                                   int32_t unused2, int32_t marginWidth, int32_t marginHeight, int32_t scrolling);
// Loads a frame's tree again: a content that is not shared (by-flag
// 0x100000) is kept, cloned into the next content (mode 0) or its page made
// again in place (mode 1); any other is asked for again as a renovation
// load from the holding pane (by-flags | 0x20000). 0, -6 without memory,
// -8 when a request could not be made or posted. Each request says what
// caused it: `origin` (a script's reload), or none for what caused the
// pane's current content.
int32_t TBrowserPane_ReloadTree(TBrowserPane* pane, TBrowserPane* holder, uint32_t byFlags, void* item, int32_t mode,
                                const TRequestOrigin* origin);
