// Stand-in of the browser core's pane reload, which the browsing modes call
// when a mode change is applied, until the core has its own: the pane's
// content is asked for again, in full, as the window's reload asks for it.
// The panes reloaded are noted for the tests.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowserPane;

// `mode` 1 reads the content again, `flags` 0.
void TBrowserPane_Reload(TBrowserPane* pane, int32_t mode, uint32_t flags);

inline constexpr int32_t TOVA_BROWSING_MODE_STANDIN_NOTES = 8;
struct TBrowsingModeStandin {
    int32_t fReloads;
    TBrowserPane* fReloaded[TOVA_BROWSING_MODE_STANDIN_NOTES];
};
TBrowsingModeStandin* TBrowsingModeStandin_Get();

}  // namespace tova2
