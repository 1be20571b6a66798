// What the operator's viewers share over a viewer slot (see tova_viewer_slot.h).
#include "package/brek2/package/tova_viewer_slot.h"

#include <cstring>

#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

// Texts under 260 characters get the full comparison with the mask; from 260 on, the first 260
// bytes must be identical. A 300-character text therefore matches a stored URL that was cut to
// 260, and also a longer one that differs only after that point.
tova_bool TViewerSlot_CompareURLCut(TURLString url, const char* text, int32_t length, uint32_t mask)
{
    if (length < TOVA_VIEWER_URL_COMPARE_MAX)
        return TURLString_CompareSS(url, text, length, mask);
    // Long part names are kept cut by the mail readers: the first characters decide.
    const TURLStringText stored(url);
    // The memcmp below reads 260 bytes from both sides, so a shorter stored URL has to be turned
    // away first.
    if (stored.Length() < TOVA_VIEWER_URL_COMPARE_MAX)
        return tova_false;
    return std::memcmp(stored.Text(), text, size_t(TOVA_VIEWER_URL_COMPARE_MAX)) == 0;
}

tova_bool TViewerSlot_PutTextItem(TViewerContent* viewer, int32_t* item_id, int32_t type, const char* bytes,
                                  int32_t length, uint32_t flags)
{
    TMultiContent* multi = &viewer->fBase.fBase;
    const tova_pix replace = *item_id >= 0 ? TMultiContent_ItemAt(multi, *item_id) : tova_pix_nil;
    const tova_pix item = TUserContent_AddDataX(&viewer->fBase, "", 0, type, bytes, length, replace);
    // A failed add leaves *item_id as it was; it changes only once the item and its flags are in
    // place.
    if (!item)
        return tova_false;
    const int32_t index = TMultiContent_ItemIndex(multi, item);
    // Clearing every bit first makes the word exactly the given flags; a replaced item could
    // otherwise keep older bits.
    TViewerContent_SetGetClearFlag(viewer, index, ~0u, TOVA_VIEWERCONTENT_FLAG_CLEAR);
    TViewerContent_SetGetClearFlag(viewer, index, flags, TOVA_VIEWERCONTENT_FLAG_SET);
    *item_id = index;
    return tova_true;
}

void TViewerSlot_RemoveItems(TViewerContent* viewer)
{
    TMultiContent* multi = &viewer->fBase.fBase;
    const tova_pix root = viewer->fBase.fRootItem;
    // Counting down keeps a deletion from shifting the positions still to be visited.
    for (int32_t index = TUserContent_ListLength(&viewer->fBase) - 1; index >= 0; --index) {
        const tova_pix item = TMultiContent_ItemAt(multi, index);
        if (item && item != root)
            TMultiContent_DeleteItem(multi, item);
    }
    TOVA_ASSERT_MSG(TUserContent_ListLength(&viewer->fBase) == (root ? 1 : 0),
                    "iTMultiContent_ListLength(imulcont) == 0");
}

tova_bool TViewerSlot_AppendTextItem(TViewerContent* viewer, int32_t item_id)
{
    return item_id >= 0 && TViewerContent_AppendTextItem(viewer, item_id, -1);
}

}  // namespace tova2
