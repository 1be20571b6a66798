// The registered states of the package's multi-contents.
#include "package/brek2/package/tova_brek2_contentstate.h"

namespace tova2 {

namespace {

// Contents are made and freed on the kernel's one thread.
TBrek2ContentState* gLive = nullptr;

}  // namespace

void TBrek2ContentState_Register(TBrek2ContentState* state, const void* owner, int32_t kind)
{
    state->fOwner = owner;
    state->fKind = kind;
    state->fNextLive = gLive;
    gLive = state;
}

void TBrek2ContentState_Unregister(TBrek2ContentState* state)
{
    for (TBrek2ContentState** at = &gLive; *at; at = &(*at)->fNextLive)
        if (*at == state) {
            *at = state->fNextLive;
            break;
        }
    state->fOwner = nullptr;
    state->fNextLive = nullptr;
}

TBrek2ContentState* TBrek2ContentState_Of(const void* owner, int32_t kind)
{
    for (TBrek2ContentState* live = gLive; owner && live; live = live->fNextLive)
        if (live->fOwner == owner && live->fKind == kind)
            return live;
    return nullptr;
}

}  // namespace tova2
