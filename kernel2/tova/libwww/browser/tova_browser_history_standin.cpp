/*
 * Answers the history calls for a history without entries: moves and entry queries both ask
 * TBrowserHistory_CanBackForw, which finds nil, so they report failure, though a requested move is
 * still counted and its steps are kept.
 */
#include "tova/libwww/browser/tova_browser_history_standin.h"

namespace tova2 {

tova_bool TBrowserHistory_BackForw(TBrowserHistory* history, int32_t n, uint32_t, intptr_t, intptr_t)
{
    ++history->fMoveRequests;
    history->fLastMoveSteps = n;
    return TBrowserHistory_CanBackForw(history, n) != tova_pix_nil;
}

tova_pix TBrowserHistory_CanBackForw(TBrowserHistory*, int32_t) { return tova_pix_nil; }

tova_bool TBrowserHistory_EntryInfo(TBrowserHistory* history, int32_t n, TFixedString*, TFixedString*, int32_t*)
{
    return TBrowserHistory_CanBackForw(history, n) != tova_pix_nil;
}

int32_t TBrowserHistory_Clear(TBrowserHistory*, tova_bool, tova_bool) { return 0; }

tova_bool TBrowserHistory_UpdateCurrent(TBrowserHistory*) { return 1; }

}  // namespace tova2
