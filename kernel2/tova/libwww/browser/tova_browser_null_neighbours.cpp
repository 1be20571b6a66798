#include "tova/libwww/browser/tova_browser_null_neighbours.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

int32_t TContentRequest_SchemeId(const TContentRequest* request)
{
    if (!request->fURL)
        return -1;
    const int32_t length = TFixedString_Length(request->fURL);
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(request->fURL));
    int32_t i = 0;
    while (i < length && ((block->fText[i] | 0x20) >= 'a' && (block->fText[i] | 0x20) <= 'z'))
        ++i;
    const int32_t id = i > 0 && i < length && block->fText[i] == ':' ? 0 : -1;
    tova_std_handle_unlock(request->fURL);
    return id;
}

tova_bool TContentRequest_AttachPost(TContentRequest*, TString) { return 1; }

tova_bool TBrowserPane_LoadRequest(TBrowserPane* pane, const TContentRequest* request, TFixedString referrer)
{
    TContentRequest_Finalize(&pane->fLastLoad);
    if (pane->fLastReferrer)
        TFixedString_Delete(pane->fLastReferrer);
    pane->fLastReferrer = referrer ? FixedString_NewFS(referrer) : tova_handle_nil;
    return TContentRequest_Copy(&pane->fLastLoad, request);
}

void TBrowserPane_Stop(TBrowserPane*, uint32_t) {}

}  // namespace tova2
