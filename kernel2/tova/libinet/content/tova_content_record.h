// The content record: one user's handle on a shared load of the hub, with
// the user's own fragment, referer, MIME type and decoded image. Its
// operations are tova_content.h's.
#pragma once

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/util/tova_content_imageinfo.h"

namespace tova2 {

struct TBrowserContentWords;
struct TMultiContent;

// The content has asked its load to stop (fFlags).
inline constexpr uint32_t TOVA_CONTENT_FLAG_ABORTED = 0x2;

struct TContent {
    TContentSpec* fSpec;
    uint32_t fBy;
    TURLString fReferer;
    TString fFragment;  // percent-escaped, nil none
    int32_t fFragmentCharset;
    int32_t fOwnType;  // -1: the load's
    int32_t fCharset;  // -2: not decided
    uint32_t fFlags;
    TMultiContent* fMultiContent;
    int32_t fLengthOverride;  // -1 none
    tova_bool fDoneOverride;
    TContentImageInfo* fImageInfo;  // nil none
    tova_handle fImage;             // the decoded image, nil none
    // What the browser keeps of its own beside the content (plain memory it
    // allocates, freed with the content, kept over a reset); nil none.
    TBrowserContentWords* fBrowserWords;
};

}  // namespace tova2
