// Page depot: load states and tidying of image inclusions (least form).
#include "tova/libwww/browser/tova_depot_image.h"

namespace {

// The cast happens before the kind is known, so a caller tests the pointer and fAllocKind before
// touching fImage, and unlocks the item when done.
TPageInclusionImage* LockImage(TPageDepot* depot, tova_pix pix)
{
    return static_cast<TPageInclusionImage*>(TTree_LockItem(&depot->fTree, pix));
}

}  // namespace

int32_t TPageDepot_ImageLoadState(TPageDepot* depot, tova_pix inclusion)
{
    TPageInclusionImage* image = LockImage(depot, inclusion);
    // An inclusion that is missing or of another kind has no image part to read and answers 0,
    // which is TOVA_IMAGEINC_NONE.
    const int32_t state = image && image->fBase.fAllocKind == TOVA_PAGEINCL_TYPE_IMAGE ? image->fImage.fState : 0;
    TTree_UnlockItem(&depot->fTree, inclusion);
    return state;
}

void TPageDepot_SetImageLoadState(TPageDepot* depot, tova_pix inclusion, int32_t state)
{
    TPageInclusionImage* image = LockImage(depot, inclusion);
    if (image && image->fBase.fAllocKind == TOVA_PAGEINCL_TYPE_IMAGE) image->fImage.fState = state;
    TTree_UnlockItem(&depot->fTree, inclusion);
}

// Because ImageLoadState answers 0 for them too, missing and non-image inclusions count as loaded;
// states 1 to 5 do not.
tova_bool TPageDepot_ImageInclusionLoaded(TPageDepot* depot, tova_pix inclusion)
{
    return TPageDepot_ImageLoadState(depot, inclusion) == TOVA_IMAGEINC_NONE ? tova_true : tova_false;
}

int32_t TPageDepot_TidyImageInclusion(TPageDepot* depot, tova_pix inclusion, int32_t keep, int32_t remove_entries)
{
    (void)TPageDepot_SetInclusionType(depot, inclusion, TOVA_PAGEINCL_UNTYPED);
    if (keep) return 0;
    if (!remove_entries) return 1;
    const TPageInclusion* record = static_cast<const TPageInclusion*>(TTree_LockItem(&depot->fTree, inclusion));
    // A record that cannot be locked counts as empty.
    const bool empty = !record || !record->fContent;
    TTree_UnlockItem(&depot->fTree, inclusion);
    return empty ? 1 : 0;
}
