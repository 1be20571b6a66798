// What the package's own multi-contents (card pages, operator downloads)
// keep for the parser and the panes, which see a content's multi-content
// only as an address: each such content registers its state under its
// address and kind while it lives. Addresses are only compared, never read.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrek2ContentState {
    const void* fOwner;  // the multi-content's address
    int32_t fKind;
    TBrek2ContentState* fNextLive;
};

void TBrek2ContentState_Register(TBrek2ContentState* state, const void* owner, int32_t kind);
void TBrek2ContentState_Unregister(TBrek2ContentState* state);
// The state registered under the address and kind; nil when none.
TBrek2ContentState* TBrek2ContentState_Of(const void* owner, int32_t kind);

}  // namespace tova2
