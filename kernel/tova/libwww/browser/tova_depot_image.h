// Page depot: the image part of image inclusions.
//
// Least form: the page images, decoding and animation are not built yet, so
// an image inclusion keeps only its load state; these are the operations the
// inclusions call on it.
#pragma once

#include "tova/libwww/browser/tova_page_depot_inclusion.h"

enum : int32_t {
    TOVA_IMAGEINC_NONE = 0,
    TOVA_IMAGEINC_NEEDOPEN = 1,
    TOVA_IMAGEINC_OPEN = 2,
    TOVA_IMAGEINC_HEADER = 3,
    TOVA_IMAGEINC_READY = 4,
    TOVA_IMAGEINC_DECODING = 5,
};

int32_t TPageDepot_ImageLoadState(TPageDepot* depot, tova_pix inclusion);
void TPageDepot_SetImageLoadState(TPageDepot* depot, tova_pix inclusion, int32_t state);
// Loaded: its decoding has ended (finished, failed or never started).
tova_bool TPageDepot_ImageInclusionLoaded(TPageDepot* depot, tova_pix inclusion);
// Untypes the inclusion. With keep, 0; otherwise, with remove entries, whether
// the inclusion holds no content (the caller then removes it), else 1.
int32_t TPageDepot_TidyImageInclusion(TPageDepot* depot, tova_pix inclusion, int32_t keep, int32_t remove_entries);
