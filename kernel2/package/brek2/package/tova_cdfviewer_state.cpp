// The card-page states: freeing what they keep, and finding them by their content.
#include "package/brek2/package/tova_cdfviewer_state.h"

#include <cstddef>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

void TCDFViewerContent_ClearXtvxca(TXtvxcaInfo* info, tova_bool keep)
{
    if (!keep) {
        if (info->fAction)
            tova_std_vhandle_free(info->fAction);
        if (info->fPKIMethods)
            tova_std_vhandle_free(info->fPKIMethods);
    }
    info->fAction = tova_vhandle_nil;
    info->fPKIMethods = tova_vhandle_nil;
}

void TCDFViewerState_Register(TCDFViewerState* state, const void* owner)
{
    TBrek2ContentState_Register(&state->fHead, owner, TOVA_CDF_PAGE_MIME);
}

void TCDFViewerState_Unregister(TCDFViewerState* state) { TBrek2ContentState_Unregister(&state->fHead); }

TCDFViewerState* TCDFViewerContent_StateOf(const void* multi)
{
    static_assert(offsetof(TCDFViewerState, fHead) == 0);
    return reinterpret_cast<TCDFViewerState*>(TBrek2ContentState_Of(multi, TOVA_CDF_PAGE_MIME));
}

}  // namespace tova2
