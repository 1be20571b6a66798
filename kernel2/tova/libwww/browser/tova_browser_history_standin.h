// Stand-in for the window history's entries and moves until they are built:
// a history that holds no entries, so no move is possible, nothing is there
// to describe or clear, and refreshing the current entry has nothing to do.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"

namespace tova2 {

// Starts a move n steps away; 0 when refused.
tova_bool TBrowserHistory_BackForw(TBrowserHistory* history, int32_t n, uint32_t options, intptr_t value1,
                                   intptr_t value2);
// The entry n steps away, nil when the step leaves the list.
tova_pix TBrowserHistory_CanBackForw(TBrowserHistory* history, int32_t n);
// Copies of the URL and title of the entry n steps away and its title's set.
tova_bool TBrowserHistory_EntryInfo(TBrowserHistory* history, int32_t n, TFixedString* out_url,
                                    TFixedString* out_title, int32_t* out_charset);
int32_t TBrowserHistory_Clear(TBrowserHistory* history, tova_bool back, tova_bool forw);
tova_bool TBrowserHistory_UpdateCurrent(TBrowserHistory* history);

}  // namespace tova2
