// The card-page states the parser's handlers find their page's by.
#include "package/brek2/package/tova_cdfviewer_state.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Contents are made and freed on the kernel's one thread.
TCDFViewerState* gLive = nullptr;

}  // namespace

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
    state->fOwner = owner;
    state->fNextLive = gLive;
    gLive = state;
}

void TCDFViewerState_Unregister(TCDFViewerState* state)
{
    for (TCDFViewerState** at = &gLive; *at; at = &(*at)->fNextLive)
        if (*at == state) {
            *at = state->fNextLive;
            break;
        }
    state->fOwner = nullptr;
    state->fNextLive = nullptr;
}

TCDFViewerState* TCDFViewerContent_StateOf(const void* multi)
{
    for (TCDFViewerState* live = gLive; multi && live; live = live->fNextLive)
        if (live->fOwner == multi)
            return live;
    return nullptr;
}

}  // namespace tova2
