// What an operator download content (a user content of kind 1000, through
// which the package recognises contents it fetches for itself) keeps where
// the panes find it.
#pragma once

#include "package/brek2/package/tova_brek2_contentstate.h"

namespace tova2 {

inline constexpr int32_t TOVA_BREK2_DOWNLOAD_CONTENT_KIND = 1000;

struct TBrek2DownloadContentState {
    TBrek2ContentState fHead;  // registered under the content's address, kind 1000
    int32_t fMode;             // 1 or 2
    uint8_t fFlags;            // bit 0 accepted; bit 1 only its own items answer
};

}  // namespace tova2
