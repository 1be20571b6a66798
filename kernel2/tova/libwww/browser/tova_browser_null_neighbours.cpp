/*
 * Records in the pane the last request and referrer it was given, after dropping the pair held
 * before, while attaching a POST body reports success and stopping a pane does nothing.
 */
#include "tova/libwww/browser/tova_browser_null_neighbours.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

tova_bool TContentRequest_AttachPost(TContentRequest*, TString) { return 1; }

tova_bool TBrowserPane_LoadRequest(TBrowserPane* pane, const TContentRequest* request, TFixedString referrer)
{
    TContentRequest_Clear(&pane->fLastLoad);
    if (pane->fLastReferrer)
        TFixedString_Delete(pane->fLastReferrer);
    pane->fLastReferrer = referrer ? FixedString_NewFS(referrer) : tova_handle_nil;
    return TContentRequest_Copy(&pane->fLastLoad, request);
}

void TBrowserPane_Stop(TBrowserPane*, uint32_t) {}

}  // namespace tova2
