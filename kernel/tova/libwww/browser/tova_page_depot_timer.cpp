// Page depot: the records of blinking text (least form of the page timers).
#include "tova/libwww/browser/tova_page_depot_timer.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

// Items of the bag need not be aligned for a pointer-sized field: records are copied in and out whole.
void StoreTimedText(TPageDepot* depot, tova_pix record, const TPageTimedText& value)
{
    // The item's address is used only between the lock and the unlock. The whole record is
    // overwritten, so a caller first reads the old one and changes just the fields it means to.
    memcpy(TTree_LockItem(&depot->fTree, record), &value, sizeof(value));
    TTree_UnlockItem(&depot->fTree, record);
}

}  // namespace

// The result is a copy: a change to it reaches the depot only through StoreTimedText.
TPageTimedText TPageDepot_TimedText(TPageDepot* depot, tova_pix record)
{
    TPageTimedText copy{};
    if (!record) return copy;
    memcpy(&copy, TTree_LockItem(&depot->fTree, record), sizeof(copy));
    TTree_UnlockItem(&depot->fTree, record);
    return copy;
}

tova_pix TPageDepot_FindTimedText(TPageDepot* depot, uintptr_t element)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fTimedTextRoot) return tova_pix_nil;
    // A linear walk over the root's children; each step copies one record out to compare its
    // element.
    for (tova_pix item = TTree_FirstChild(&depot->fTree, depot->fTimedTextRoot); item;
         item = TTree_Next(&depot->fTree, item))
        if (TPageDepot_TimedText(depot, item).fElement == element) return item;
    return tova_pix_nil;
}

tova_pix TPageDepot_RegisterTimedText(TPageDepot* depot, uintptr_t element)
{
    // Tested here as well as in the search, whose nil would otherwise be taken for "no record yet"
    // and lead to a new item without a root to hang it on.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fTimedTextRoot) return tova_pix_nil;
    tova_pix item = TPageDepot_FindTimedText(depot, element);
    // For a nil item this is all zeros, so a new record starts with empty bounds and no flags.
    TPageTimedText record = TPageDepot_TimedText(depot, item);
    if (!item) {
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
            item = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageTimedText)));
        }
        // Nothing has been linked yet, so the depot's list is unchanged when no item could be
        // made.
        if (!item) return tova_pix_nil;
        record.fElement = element;
        TTree_ChainChildBefore(&depot->fTree, depot->fTimedTextRoot, tova_pix_nil, item);
    }
    // Only this bit goes: flags 0x3 become 0x1, and a show time that ran out stays so.
    record.fFlags &= ~uint32_t(TOVA_TIMEDTEXT_SUSPENDED);
    StoreTimedText(depot, item, record);
    return item;
}

void TPageDepot_SuspendTimedText(TPageDepot* depot, uintptr_t element)
{
    const tova_pix item = TPageDepot_FindTimedText(depot, element);
    // An element without a record is left without one; suspending never creates it.
    if (!item) return;
    TPageTimedText record = TPageDepot_TimedText(depot, item);
    record.fFlags |= TOVA_TIMEDTEXT_SUSPENDED;
    record.fBounds = TRect{0, 0, 0, 0};
    // The record stays in the list with its other flags and fShowEnd, so a later registration
    // finds and reuses it.
    StoreTimedText(depot, item, record);
}

void TPageDepot_UpdateMarquee(TPageDepot* depot, TPageEditor* editor, tova_pix marquee, int32_t mode)
{
    (void)depot;
    (void)mode;
    if (!editor || !marquee || TPageEditor_ItemTypeID(editor, marquee) != TOVA_EDITOR_TYPEID_MARQUEE) return;
    const tova_pix outer = TTree_Parent(&editor->fTree, marquee);
    const tova_pix content = TTree_FirstChild(&editor->fTree, marquee);
    if (!outer || TPageEditor_ItemTypeID(editor, outer) != TOVA_EDITOR_TYPEID_BLOCK || !content ||
        TPageEditor_ItemTypeID(editor, content) != TOVA_EDITOR_TYPEID_FLOATBASE)
        return;
    // Any other x means the content was placed before, so a second call changes nothing.
    if (TPageEditor_Read(editor, content, &TEditorFloatBase::fX) != TOVA_MARQUEE_CONTENT_PARKED_X) return;
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, outer);
    const int32_t left = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t top = box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + box->fPadding[TOVA_EDITOR_SIDE_TOP];
    // The insets are already in locals, so the style can be released before the edit. A left
    // border of 2 and a padding of 5 give x = 7.
    TPageEditor_UnlocateBlockBoxStyle(editor, outer);
    TPageEditor_EditAs<TEditorFloatBase>(editor, content, [&](TEditorFloatBase* f) {
        f->fX = left;
        f->fY = top;
    });
}
