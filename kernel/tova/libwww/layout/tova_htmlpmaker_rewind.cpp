// HTML page maker: going back over what the walks made when the document
// changes behind them, and the flags a change carries (check the page's
// images and objects again, apply the page styles again).
//
// The parser re-reads from an earlier place after a speculative parse went
// wrong: the items after that place are about to be deleted, so the layout
// made from them must go first and the walks must not keep positions in
// them. The layout after the place is taken down walking back to it, item
// by item, and the boxes of the place's ancestors open again for the walk to
// add to; when what lies after it holds boxes not taken down one by one, the
// whole layout is taken down as a document change takes it down.
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_record.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

// The settings the pane's window changed that the page's objects follow.
constexpr uint32_t kImagesChanged = 0x1;
constexpr uint32_t kPluginsChanged = 0x2;

TTree* Doc(THTMLPageMaker* self) { return &THTMLPageMaker_Outline(self)->fTree; }

bool Before(TTree* tree, tova_pix a, int32_t a_side, tova_pix b, int32_t b_side)
{
    return TTree_CompareOrder(tree, a, a_side, b, b_side) == TOVA_TREE_ORDER_FIRST;
}

// The element ends after the position: its boxes hold what follows it.
bool EndsAfter(TTree* tree, tova_pix element, tova_pix item, int32_t side)
{
    return Before(tree, item, side, element, TOVA_UP);
}

// An element with its layout item, a text with its text node.
bool LaidOut(THTMLPageMaker* self, TPageOutline* outline, tova_pix item)
{
    switch (TPageOutline_ItemTypeID(outline, item)) {
    case TOVA_OUTLINE_TYPEID_ELEMENT: return THTMLPageMaker_LayoutItemOf(self, item) != tova_pix_nil;
    case TOVA_OUTLINE_TYPEID_TEXT:
    case TOVA_OUTLINE_TYPEID_CDATASECTION: return THTMLPageMaker_ElementWord(self, item, 0) != 0;
    default: return false;
    }
}

// The element word that holds an element's embed record (that of an object
// only while a plug-in shows it); -1 for any other element.
int32_t EmbedWord(THTMLPageMaker* self, TPageOutline* outline, tova_pix item)
{
    if (TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return -1;
    switch (TPageOutline_HTMLToken(outline, item)) {
        case TOVA_HTML_TAG_EMBED:
            return TOVA_HTML_WORD(uEmbedElement.fPageEmbed);
        case TOVA_HTML_TAG_APPLET:
            return TOVA_HTML_WORD(uAppletElement.fPageEmbed);
        case TOVA_HTML_TAG_OBJECT:
            return THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uObjectElement.fShownAs)) ==
                           uintptr_t(TOVA_HTMLOBJECT_EMBED)
                       ? TOVA_HTML_WORD(uObjectElement.fPageEmbed)
                       : -1;
        default:
            return -1;
    }
}

// Every plug-in instance goes, and the elements forget their embed records,
// which go too: the page's next make asks for them again as the settings allow.
void SweepEmbeds(THTMLPageMaker* self, TPageDepot* depot)
{
    TNSPlugin_DestroyAllInstances(depot);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr)
        return;
    TTree* tree = &outline->fTree;
    const tova_pix tops[3] = {TPageOutline_Root(outline), outline->fUnchainRoot, outline->fDeleteRoot};
    for (const tova_pix top : tops)
        for (tova_pix at = top; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, top)) {
            const int32_t word = EmbedWord(self, outline, at);
            const tova_pix embed = word < 0 ? tova_pix_nil : tova_pix(THTMLPageMaker_ElementWord(self, at, word));
            if (embed == tova_pix_nil)
                continue;
            THTMLPageMaker_SetElementWord(self, at, word, 0);
            TPageDepot_RemoveEmbed(depot, embed);
        }
}

}  // namespace

void THTMLPageMaker_PositionBefore(TTree* tree, tova_pix* io_item, int32_t* io_side)
{
    const tova_pix item = *io_item;
    if (*io_side == TOVA_UP) {
        const tova_pix last = TTree_LastChild(tree, item);
        *io_item = last != tova_pix_nil ? last : item;
        *io_side = last != tova_pix_nil ? TOVA_UP : TOVA_DOWN;
        return;
    }
    const tova_pix parent = TTree_Parent(tree, item);
    const tova_pix previous = parent != tova_pix_nil && TTree_FirstChild(tree, parent) != item ? TTree_Prev(tree, item)
                                                                                                 : tova_pix_nil;
    *io_item = previous != tova_pix_nil ? previous : parent;
    *io_side = previous != tova_pix_nil ? TOVA_UP : TOVA_DOWN;
}

tova_bool THTMLPageMaker_WalkPassed(TTree* tree, const TTreeTraverse* walk, tova_pix item, int32_t side)
{
    tova_pix at = tova_pix_nil;
    int32_t dir = TOVA_DOWN;
    TTreeTraverse_LastVisited(walk, &at, &dir);
    if (at == tova_pix_nil)
        return tova_false;
    const int32_t order = TTree_CompareOrder(tree, item, side, at, dir);
    return order == TOVA_TREE_ORDER_FIRST || order == TOVA_TREE_ORDER_SAME ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_ZapStyleMutations(THTMLPageMaker* self, tova_pix* io_item, int32_t* io_side,
                                           uint32_t* io_flags)
{
    TTree* tree = Doc(self);
    THTMLMutationManager* manager = &self->fMutations;
    tova_bool dropped = tova_false;
    if (manager->fUp) {
        TTree* queue = &manager->fQueue;
        tova_pix next = tova_pix_nil;
        for (tova_pix at = TTree_FirstChild(queue, TTree_Root(queue)); at != tova_pix_nil; at = next) {
            next = TTree_Next(queue, at);
            const THTMLMutateItem item = TTree_ReadItem<THTMLMutateItem>(queue, at);
            const tova_pix element = item.fChildStartPix;
            if (item.fType != TOVA_HTMLMUTATE_STYLE || element == tova_pix_nil ||
                !EndsAfter(tree, element, *io_item, *io_side))
                continue;
            // The walks make the element again from its start: the item's re-make is needless.
            if (Before(tree, element, TOVA_DOWN, *io_item, *io_side)) {
                *io_item = element;
                *io_side = TOVA_DOWN;
            }
            *io_flags |= item.fFlags;
            tovaDebugPrintfPeer("ZapMutation %x: rewind = %x %d %x\n", unsigned(at), unsigned(*io_item), int(*io_side),
                                unsigned(*io_flags));
            // Its boxes are coming down: what is down stays down for the walks to make again.
            if (item.fStage == 2 && self->fPrimaryState.fUnformatStartPix != tova_pix_nil) {
                THTMLPageMaker_AbortUnformat(self, &self->fPrimaryState);
                tovaDebugPrintfPeer("AbortUnformat\n");
            }
            TOVA_ASSERT_MSG(item.fStage != 3 || self->fPrimaryState.fUnformatStartPix == tova_pix_nil,
                            "a style item's removed range comes down");
            TTree_Remove(queue, at);
            dropped = tova_true;
        }
    }
    // A range being made again that the rewind reaches is made again by the primary walks.
    if (self->fCurrentState == &self->fPartialState && self->fPartialState.fPartialEndPix != tova_pix_nil &&
        Before(tree, *io_item, *io_side, self->fPartialState.fPartialEndPix, TOVA_UP)) {
        const tova_pix start = self->fPartialState.fPartialStartPix;
        if (start != tova_pix_nil && Before(tree, start, TOVA_DOWN, *io_item, *io_side)) {
            *io_item = start;
            *io_side = TOVA_DOWN;
        }
        tovaDebugPrintfPeer("AbortPartialFormat: rewind = %x %d %x\n", unsigned(*io_item), int(*io_side),
                            unsigned(*io_flags));
        THTMLPageMaker_AbortPartialFormat(self);
        dropped = tova_true;
    }
    return dropped;
}

void THTMLPageMaker_SweepDepotObjects(THTMLPageMaker* self, uint32_t changed)
{
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    if (depot == nullptr || !(depot->fFlag & TOVA_DEPOT_STARTED) || depot->fInclusionRoot == tova_pix_nil)
        return;
    TTree* tree = &depot->fTree;
    for (tova_pix inc = TTree_FirstChild(tree, depot->fInclusionRoot); inc != tova_pix_nil; inc = TTree_Next(tree, inc)) {
        const TPageInclusionImage image = depot_image::Read(depot, inc);
        if (!depot_image::IsImage(image) ||
            (!(changed & kImagesChanged) && image.fImage.fState != TOVA_IMAGEINC_NEEDOPEN))
            continue;
        // Every use goes; the prune that follows keeps an image with data for
        // decoding again and releases one without.
        for (tova_pix use = TTree_FirstChild(tree, inc); use != tova_pix_nil; use = TTree_Next(tree, use)) {
            TPageImage record = TTree_ReadItem<TPageImage>(tree, use);
            record.fPageImageFlag |= TOVA_PAGEIMAGE_DROPPED;
            TTree_WriteItem(tree, use, record);
        }
        depot_image::SetFlags(depot, inc, TOVA_IMAGEINC_PRUNE);
        depot->fFlag |= TOVA_DEPOT_PRUNE_IMAGES;
    }
    TPageDepot_PruneImages(depot);
    if (changed & kPluginsChanged)
        SweepEmbeds(self, depot);
}

tova_bool THTMLPageMaker_ApplyMutationFlags(THTMLPageMaker* self, uint32_t flags)
{
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    if (depot == nullptr)
        return tova_true;
    if (flags & TOVA_HTMLMUTATE_FLAG_OBJECTS) {
        const uint32_t changed = depot->fPane ? TBrowserPane_SyncSettings(depot->fPane) : 0;
        THTMLPageMaker_SweepDepotObjects(self, changed);
        TPageDepot_NoteSettingsChanged(depot, changed);
        // Only the loads that the changed settings no longer want stop: the
        // page's sheets and scripts go on.
        const uint32_t stop = ((changed & kImagesChanged) ? uint32_t(TOVA_PAGEINCL_MASK_IMAGE) : 0u) |
                              ((changed & kPluginsChanged)
                                   ? uint32_t(TOVA_PAGEINCL_MASK_NPSTREAM | TOVA_PAGEINCL_MASK_OBJECT)
                                   : 0u);
        if (stop != 0)
            TPageDepot_AbortInclusions(depot, stop);
    }
    if (flags & TOVA_HTMLMUTATE_FLAG_PAGESTYLES) {
        if (TPageDepot_ReevaluatePageStyles(depot) == TOVA_E_NOMEM)
            return tova_false;
        // The elements' matches point into the dictionary that was reset.
        depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
    }
    return tova_true;
}

tova_bool THTMLPageMaker_RewindState2(THTMLPageMaker* self, THTMLPageMakerState* state, uint32_t flags,
                                      tova_pix item, int32_t side)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr || item == tova_pix_nil)
        return tova_true;
    TTree* tree = &outline->fTree;
    // Walks begun on a tree that was not ready yet begin again with it.
    const bool again = (state->fStateFlag & TOVA_HTMLSTATE_BEGUN) && !(flags & TOVA_OUTLINE_DOCTREEREADY);
    if (again) {
        item = TPageOutline_Root(outline);
        side = TOVA_DOWN;
    }
    uint32_t extra = 0;
    (void)THTMLPageMaker_ZapStyleMutations(self, &item, &side, &extra);
    if (again) {
        tovaDebugPrintfPeer("THTMLPageMaker_RewindState2 %x %d\n", unsigned(item), int(side));
        if (!THTMLPageMaker_TakeDownLayout(self))
            return tova_false;
        const TRequestOrigin origin = state->fRequestOrigin;
        THTMLPageMaker_InitState(self, state);
        state->fRequestOrigin = origin;
        return THTMLPageMaker_ApplyMutationFlags(self, extra);
    }
    if (!THTMLPageMaker_WalkPassed(tree, &state->fScanWalk, item, side))
        return THTMLPageMaker_ApplyMutationFlags(self, extra);
    tovaDebugPrintfPeer("THTMLPageMaker_RewindState2 %x %d\n", unsigned(item), int(side));
    bool laid_after = false;
    if (THTMLPageMaker_WalkPassed(tree, &state->fLayoutWalk, item, side)) {
        // Back from the layout cursor to the position: what was laid out on
        // the way must go. The position lies behind the cursor.
        tova_pix at = tova_pix_nil;
        int32_t dir = TOVA_DOWN;
        TTreeTraverse_LastVisited(&state->fLayoutWalk, &at, &dir);
        while (at != tova_pix_nil && !(at == item && dir == side)) {
            if (dir == TOVA_DOWN && !laid_after)
                laid_after = LaidOut(self, outline, at);
            THTMLPageMaker_PositionBefore(tree, &at, &dir);
        }
        TOVA_ASSERT_MSG(at == item && dir == side, "the rewind position lies behind the layout walk");
        // The first item to go was entered too: an element without laid-out
        // children (an inline frame, a picture) has its box there alone.
        if (!laid_after && at == item && side == TOVA_DOWN)
            laid_after = LaidOut(self, outline, item);
    }
    if (laid_after && !THTMLPageMaker_UnformatBack(self, state, item, side)) {
        if (!THTMLPageMaker_TakeDownLayout(self))
            return tova_false;
        THTMLPageMaker_RewindToChange(self, item, side);
        return THTMLPageMaker_ApplyMutationFlags(self, extra);
    }
    if (laid_after)
        ++self->fInPlaceChanges;
    else
        state->fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_OPTIONS_OUT);
    // Only what lies after the position went, if anything: the walks go back to it.
    THTMLPageMaker_RewindState(self, state, item, side);
    state->fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_DONE);
    // The place's selects, cells and lists are put right for what left it.
    const tova_pix place = side == TOVA_DOWN ? TTree_Parent(tree, item) : item;
    if (!THTMLPageMaker_RefreshAround(self, place,
                                      (state->fStateFlag & TOVA_HTMLSTATE_OPTIONS_OUT) ? tova_true : tova_false,
                                      tova_pix_nil))
        return tova_false;
    THTMLPageMaker_RenumberLists(self, place, tova_true);
    return THTMLPageMaker_ApplyMutationFlags(self, extra);
}

int32_t THTMLPageMaker_RewindForReparse(TPageMaker* base, uint32_t tree_flags, tova_pix last_kept,
                                        tova_bool kept_is_parent)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    // Just after the last kept item, or at the start of the parent that keeps no child.
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr || last_kept == tova_pix_nil)
        return TOVA_E_OK;
    // The first item to go; the walks go back to just before it.
    TTree* tree = &outline->fTree;
    const tova_pix first_gone = kept_is_parent ? TTree_FirstChild(tree, last_kept) : TTree_Next(tree, last_kept);
    if (first_gone == tova_pix_nil)
        return TOVA_E_OK;
    return THTMLPageMaker_RewindState2(self, &self->fPrimaryState, tree_flags, first_gone, TOVA_DOWN) ? TOVA_E_OK
                                                                                                     : TOVA_E_NOMEM;
}
