/*
 * Lays out the item tree with a depth-first traversal whose position is an item and a direction:
 * styles are computed and blocks placed when an item is entered, heights, margins and overflow are
 * settled when it is left. Pass drives this in two ways: as a timed run whose position FormatStep
 * keeps in the editor between calls, or as one uninterrupted walk of a subtree for FormatAll. A
 * table or marquee met on the way is handed to FormatTableOrMarquee, which measures its subtree
 * and then lays it out. Absolute blocks may be put off until their containing block is left, and
 * then the enter and leave handlers move the traversal themselves and report it to the loop.
 * Editor flags, fFormatLimitY and fNextPixInParagraph carry requests and unfinished work from one
 * step to the next, and Refresh brings scroll bars, target rectangles and the screen up to date
 * after the geometry changed.
 */
#include "tova/libwww/layout/tova_editor_format.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_table_grid.h"
#include "tova/libwww/layout/tova_editor_table_style.h"
#include "tova/libwww/layout/tova_editor_width.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_format_neighbours.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <climits>

namespace tova2 {

namespace {

// The low four bits of a float base's flag word hold its kind. The word carries other flags too,
// so a kind is compared only after masking.
constexpr uint32_t kKindMask = 0xF;

// Works for each record type that has fX and fY. It returns true so that ItemOffset can hand the
// result on as "this type has an offset".
template <typename Record>
bool ReadXY(TPageEditor* self, tova_pix pix, int32_t* x, int32_t* y)
{
    const auto r = ReadItem<Record>(self, pix);
    *x = r.fX;
    *y = r.fY;
    return true;
}

// The x and y an item of the type adds to its children's coordinates.
bool ItemOffset(TPageEditor* self, tova_pix pix, int32_t* x, int32_t* y)
{
    switch (TPageEditor_ItemTypeID(self, pix)) {
    case TOVA_EDITOR_TYPEID_BLOCK:
        return ReadXY<TEditorBlockItem>(self, pix, x, y);
    case TOVA_EDITOR_TYPEID_TABLE:
        return ReadXY<TEditorTableItem>(self, pix, x, y);
    case TOVA_EDITOR_TYPEID_TCAPTION:
        return ReadXY<TEditorCaptionItem>(self, pix, x, y);
    case TOVA_EDITOR_TYPEID_PARAGRAPH:
        return ReadXY<TEditorParagraphItem>(self, pix, x, y);
    case TOVA_EDITOR_TYPEID_TCELL:
        return ReadXY<TEditorCellItem>(self, pix, x, y);
    case TOVA_EDITOR_TYPEID_FLOATBASE:
        return ReadXY<TEditorFloatBaseItem>(self, pix, x, y);
    case TOVA_EDITOR_TYPEID_CONTEXT:
        return ReadXY<TEditorContextItem>(self, pix, x, y);
    // Types without a coordinate of their own, table rows for instance, give 0, 0 and false. As
    // the outputs are set either way, PageWalk can add them without looking at the result.
    default:
        *x = *y = 0;
        return false;
    }
}

// A nil pointer drops its axis, which lets the same walk serve both axes or just one.
void Add(int32_t* inout_x, int32_t* inout_y, int32_t x, int32_t y)
{
    if (inout_x)
        *inout_x += x;
    if (inout_y)
        *inout_y += y;
}

// The page walk from an item upward, for both axes or one (a nil pointer
// leaves its axis out).
tova_bool PageWalk(TPageEditor* self, tova_pix pix, int32_t* inout_x, int32_t* inout_y)
{
    TTree* tree = &self->fTree;
    // The result tells where the walk ended: 1 when it met a fixed float base, 0 when it met a
    // context or ran out of parents. The values are added to what the caller passed in, not stored
    // over it.
    while (pix != tova_pix_nil) {
        const uint32_t type = TPageEditor_ItemTypeID(self, pix);
        int32_t x = 0;
        int32_t y = 0;
        (void)ItemOffset(self, pix, &x, &y);
        // A context's position counts as a page position, so the walk stops here and nothing above
        // it is added, not even an enclosing context.
        if (type == TOVA_EDITOR_TYPEID_CONTEXT) {
            Add(inout_x, inout_y, x, y);
            return 0;
        }
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE) {
            Add(inout_x, inout_y, x, y);
            const auto fb = ReadItem<TEditorFloatBaseItem>(self, pix);
            const bool fixed = (fb.fFlag & kKindMask) == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS;
            if (fixed) {
                TOVA_ASSERT_MSG(fb.fCoordRelativeTo == tova_pix_nil,
                                "TOVA_IF_THEN(TOVA_EDITOR_FLOATBASE_HASFIXEDPOS(&item->uFloatBase), "
                                "item->uFloatBase.fCoordRelativeTo == tova_pix_nil)");
                // A fixed float base stands relative to the view, so the scroll offset turns its
                // place into a page position: fX 10 with fScrollX 200 gives 210. Without a layout
                // no scroll is added, but the result is still 1.
                if (fb.fCoordRelativeTo == tova_pix_nil) {
                    const TPageLayout* layout = self->fPageLayout;
                    if (layout)
                        Add(inout_x, inout_y, layout->fScrollX, layout->fScrollY);
                    return 1;
                }
            }
            // The base's coordinates are measured from another item, so the walk goes on from that
            // item and not from the tree parent. Going through the parent would add offsets the
            // coordinates do not depend on.
            if (fb.fCoordRelativeTo != tova_pix_nil) {
                // Each axis may have its own reference item; an axis without one falls back to the
                // common fCoordRelativeTo.
                const tova_pix to_x = fb.fCoordRelativeToX != tova_pix_nil ? fb.fCoordRelativeToX : fb.fCoordRelativeTo;
                const tova_pix to_y = fb.fCoordRelativeToY != tova_pix_nil ? fb.fCoordRelativeToY : fb.fCoordRelativeTo;
                // With the same reference for both axes one walk is enough. Otherwise each axis is
                // walked separately below.
                if (to_x == to_y) {
                    pix = to_x;
                    continue;
                }
                // Each recursive walk gets a single pointer, so x and y climb different paths
                // without disturbing each other. The result is 1 as soon as one of the two paths
                // ends at a fixed float base.
                tova_bool result = 0;
                if (inout_x)
                    result |= PageWalk(self, to_x, inout_x, nullptr);
                if (inout_y)
                    result |= PageWalk(self, to_y, nullptr, inout_y);
                return result;
            }
            pix = TTree_Parent(tree, pix);
            continue;
        }
        Add(inout_x, inout_y, x, y);
        // A relatively positioned block is shifted by its style's left and top offsets on top of
        // fX and fY. The contents move with it, because the shift is added while climbing from
        // them.
        if (type == TOVA_EDITOR_TYPEID_BLOCK &&
            (ReadItem<TEditorBlockItem>(self, pix).fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE)) {
            TEditorBlockExStyle ex;
            TPageEditor_CopyStyleEx(self, ReadItem<TEditorBlockItem>(self, pix).fExStyle, &ex,
                                    TOVA_EDITOR_STYLEEX_BLOCKEX);
            Add(inout_x, inout_y, ex.fOffsetLeft, ex.fOffsetTop);
        }
        pix = TTree_Parent(tree, pix);
    }
    return 0;
}

}  // namespace

// Sums the offsets from the item up to the nearest float base, whose own offset is left out; an
// item that is itself a float base adds nothing. A paragraph at y 5 in a block at y 20 adds 25.
// Unlike the page walk it leaves out the shift of relative blocks and does not stop at a context.
// Either pointer may be nil.
void TPageEditor_OffsetToFloatBase(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y)
{
    for (tova_pix p = in_pix; p != tova_pix_nil; p = TTree_Parent(&self->fTree, p)) {
        if (TPageEditor_ItemTypeID(self, p) == TOVA_EDITOR_TYPEID_FLOATBASE)
            return;
        int32_t x = 0;
        int32_t y = 0;
        if (ItemOffset(self, p, &x, &y))
            Add(inout_x, inout_y, x, y);
    }
}

// Both axes are required. The caller may start from a point inside the item, since the item's
// position is added to the values passed in. The result is 1 for an item under a fixed float base.
tova_bool TPageEditor_ItemPagePosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y)
{
    TOVA_ASSERT_MSG(inout_x && inout_y, "inout_x && inout_y");
    return PageWalk(self, in_pix, inout_x, inout_y);
}

// The one-axis form: exactly one pointer is given and the other is nil. With separate reference
// items per axis this walks only the path that is needed.
tova_bool TPageEditor_ItemPageAxisPosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y)
{
    TOVA_ASSERT_MSG((inout_x && !inout_y) || (!inout_x && inout_y), "inout_x && !inout_y || !inout_x && inout_y");
    return PageWalk(self, in_pix, inout_x, inout_y);
}

// The top item is read as a context record without a check of its type, so a frameset has to be
// dealt with before this is called, as FormatAll does.
tova_pix TPageEditor_TopFloatBase(TPageEditor* self)
{
    if (self->fTopItem == tova_pix_nil)
        return tova_pix_nil;
    return ReadItem<TEditorContextItem>(self, self->fTopItem).fFloatBase;
}

// ---- The passes --------------------------------------------------------------------------

namespace {

constexpr int16_t kDown = 0;  // the item is entered next
constexpr int16_t kUp = 1;    // the item is left next
constexpr uint32_t kBlockBesideFloats = 0x4;
constexpr uint32_t kBlockReplaced = 0x2;
// Set when a block is entered and taken back if that first entry ends in a delay. FindRestartPoint
// looks for the first block without it to find where layout is still missing.
constexpr uint32_t kBlockEntered = 0x40;
constexpr uint32_t kBlockHasText = 0x80;
constexpr uint32_t kBlockLargeImage = 0x100;
// Set on a containing block from its first leave to its last, while the absolute blocks put off
// until then are formatted.
constexpr uint32_t kBlockDelayed = 0x800;
// Set once a paragraph has been wrapped to its end; one that was interrupted stays without it.
constexpr uint32_t kParaFormatted = 0x1;
constexpr int32_t kOverflowVisible = 138;
constexpr int32_t kClearBoth = 17;
constexpr uint32_t kWindowHold = 0x1;
constexpr uint32_t kWindowAtEnd = 0x2;

// False without a pane or a window. While it is true FormatStep starts no new traversal, though
// one under way goes on, and FormatAll computes the layout but leaves out the refresh.
bool Held(TPageEditor* self)
{
    return self->fPane && self->fPane->fWindow && (self->fPane->fWindow->fWindowFlag & kWindowHold);
}

bool FormatsAtEnd(TPageEditor* self)
{
    return self->fPane && self->fPane->fWindow && (self->fPane->fWindow->fWindowFlag & kWindowAtEnd);
}

TPageDepot* Depot(TPageEditor* self) { return self->fPageDepot; }

uint32_t FloatBaseKind(TPageEditor* self, tova_pix fb) { return ReadItem<TEditorFloatBaseItem>(self, fb).fFlag & kKindMask; }

bool BlockIsType(TPageEditor* self, tova_pix pix) { return IsType(self, pix, TOVA_EDITOR_TYPEID_BLOCK); }

// After a pix: its next sibling entered, or its parent left; stops at the top.
void StepPast(TPageEditor* self, TEditorFormatTrav* trav, tova_pix pix)
{
    // The last child leads to its parent's leave event: after the last child c of p comes p with
    // kUp. Past the root the parent is nil, which the loops take as the end.
    const tova_pix next = TTree_Next(&self->fTree, pix);
    if (next != tova_pix_nil) {
        *trav = TEditorFormatTrav{next, kDown, 0};
    } else {
        *trav = TEditorFormatTrav{TTree_Parent(&self->fTree, pix), kUp, 1};
    }
}

// The traversal's next position after the current event.
void Advance(TPageEditor* self, TEditorFormatTrav* trav, bool skip_contents)
{
    if (trav->fDirection == kDown) {
        // An item without children, or with contents to be skipped, is turned round in place, so
        // it still gets its leave event. A block holding one skipped paragraph gives: block down,
        // paragraph down, paragraph up, block up.
        const tova_pix child = skip_contents ? tova_pix_nil : TTree_FirstChild(&self->fTree, trav->fPix);
        if (child != tova_pix_nil)
            *trav = TEditorFormatTrav{child, kDown, 0};
        else
            *trav = TEditorFormatTrav{trav->fPix, kUp, 1};
        return;
    }
    StepPast(self, trav, trav->fPix);
}

// The containing block of an absolute float base, nil when none.
tova_pix ContainingBlock(TPageEditor* self, tova_pix fb)
{
    int32_t w = 0;
    int32_t h = 0;
    tova_pix cb = tova_pix_nil;
    TPageEditor_ContainingBlockSize(self, fb, &w, &h, &cb);
    return cb;
}

// True while FormatLeaveBlock keeps the containing block open to work through its absolute marks.
// No containing block counts as false.
bool InDelayedPhase(TPageEditor* self, tova_pix block)
{
    return block != tova_pix_nil && (ReadItem<TEditorBlockItem>(self, block).fBlockFlag & kBlockDelayed);
}

// The statistics are released first, because that needs the item still to be in the tree.
void RemoveItem(TPageEditor* self, tova_pix pix)
{
    TPageEditor_ReleaseItemStats(self, pix);
    TTree_Remove(&self->fTree, pix);
}

TEditorBlockBoxStyle BoxStyle(TPageEditor* self, tova_pix ref)
{
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(self, ref, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    return box;
}

// The refresh after a pass that changed geometry, from step `from` (1 to 6).
void Refresh(TPageEditor* self, int32_t from)
{
    // Each step builds on the ones before: document extent, target rectangles and timers, pending
    // scroll, depot, then scroll bars and drawing. FormatAll starts at 2 since it has updated the
    // extent itself. A refresh after a pending scroll starts at 4, so that the scroll is not
    // applied a second time.
    TPageLayout* layout = self->fPageLayout;
    TPageDepot* depot = Depot(self);
    if (from <= 1)
        TPageEditor_UpdateDocumentExtent(self);
    if (from <= 2 && depot) {
        TPageDepot_UpdateFocusTargetRects(depot);
        TPageDepot_UpdateBlinkRects(depot);
        TPageDepot_UpdateMarqueeTimers(depot);
    }
    if (from <= 3 && layout && layout->fPane)
        (void)TPageLayout_ApplyPendingScroll(layout, 1);
    if (depot)
        TPageDepot_Refresh(depot);
    // The depot is refreshed even without a pane; what follows needs a pane to show the page in.
    if (!layout || !layout->fPane)
        return;
    TPageLayout_UpdateScrollBars(layout);
    TPageLayout_UpdateScrollBarsH(layout);
    // Read after the scroll bars are updated, so that a change they make to the visible area is
    // taken into account when drawing.
    TRect visible;
    TPageLayout_VisibleRect(layout, &visible);
    TPageEditor_Draw(self, &visible);
    TPageLayout_NotifyViewMoved(layout);
}

// Refresh steps 3 to 6 when applying the pending position changed it.
void RefreshAfterPendingScroll(TPageEditor* self)
{
    TPageLayout* layout = self->fPageLayout;
    if (layout && layout->fPane && TPageLayout_ApplyPendingScroll(layout, 1))
        Refresh(self, 4);
}

// Wraps one paragraph and passes its growth on to the items around it. False means failure. When
// the time runs out in mid-paragraph the result is still true, *out_resume is set and
// fNextPixInParagraph says where to go on; otherwise the paragraph is marked as formatted.
bool ParagraphStep(TPageEditor* self, tova_pix para, TEditorFormatRequest* request, uint32_t start, int32_t budget,
                   bool* out_resume)
{
    // A paragraph being resumed already has its place and part of its height, so placing it again
    // would throw away what the earlier step did.
    const bool resuming = self->fNextPixInParagraph != tova_pix_nil;
    if (!resuming)
        TPageEditor_PlaceParagraph(self, para);
    // The budget counts from the start of the whole run, so the paragraph gets only what is left
    // of it. With start 1000 and budget 100, at tick 1070 there are 30 left; at tick 1120 the -20
    // becomes 0. The sum is done in 64 bits because start plus a budget of INT_MAX can exceed 32.
    if (budget >= 0) {
        const int64_t left = int64_t(start) + budget - int64_t(tovaGetTickCountPeer());
        request->fTimeLeft = left < 0 ? 0 : int32_t(left > INT_MAX ? INT_MAX : left);
    } else {
        // -1 stands for no time limit, unlike 0, which means the time is used up.
        request->fTimeLeft = -1;
    }
    // Read after the placement, so the difference of the bottoms is just what this call added.
    // With fY 10, a height growing from 20 to 50 passes on 60 - 30 = 30; on a resume the part
    // wrapped earlier is not counted twice.
    const auto before = ReadItem<TEditorParagraphItem>(self, para);
    request->fLeft = request->fRight = 0;
    if (!TPageEditor_WrapParagraph(self, para, request))
        return false;
    const auto after = ReadItem<TEditorParagraphItem>(self, para);
    TPageEditor_PropagateExtents(self, para, (after.fY + after.fHeight) - (before.fY + before.fHeight),
                                 request->fLeft, request->fRight);
    const tova_pix block = TTree_Parent(&self->fTree, para);
    if (request->fOverflowTop > 0 && !TPageEditor_ExtendOverflowTop(self, block, request->fOverflowTop))
        return false;
    if (request->fOverflowBottom > 0 && !TPageEditor_ExtendOverflowBottom(self, block, request->fOverflowBottom))
        return false;
    *out_resume = self->fNextPixInParagraph != tova_pix_nil;
    // Marking a half-wrapped paragraph would make FindRestartPoint take it for finished and pass
    // over it.
    if (!*out_resume)
        EditItem<TEditorParagraphItem>(self, para, [](TEditorParagraphItem* r) { r->fParaFlag |= kParaFormatted; });
    return true;
}

void LeaveMarquee(TPageEditor* self, tova_pix marquee, bool full)
{
    // The extents are passed on from the block around the marquee. A marquee without such a block
    // passes on nothing, but its timer is still advanced.
    const tova_pix block = TPageEditor_FindAncestorByType(self, marquee, TOVA_EDITOR_TYPEID_BLOCK);
    if (block != tova_pix_nil) {
        const auto r = ReadItem<TEditorBlockItem>(self, block);
        TPageEditor_PropagateExtents(self, block, r.fY + r.fHeight, 0, 0);
    }
    if (Depot(self))
        TPageDepot_AdvanceMarqueeTimer(Depot(self), marquee, full);
}

// The enter step of a BLOCK when it is delayed: the traversal goes on after
// it. 0 without memory.
tova_bool DelayBlock(TPageEditor* self, tova_pix block, bool entered_before, TEditorFormatTrav* trav)
{
    // A block that is put off has not been laid out yet, so a first entry does not count. If it
    // was entered in an earlier pass the flag stays.
    if (!entered_before)
        EditItem<TEditorBlockItem>(self, block, [](TEditorBlockItem* r) { r->fBlockFlag &= ~kBlockEntered; });
    const tova_pix fb = TTree_Parent(&self->fTree, block);
    const tova_pix cb = ContainingBlock(self, fb);
    // Without a containing block there is nowhere to leave the mark, and the delay fails just as
    // it does without memory.
    if (cb == tova_pix_nil)
        return tova_false;
    tova_pix after = tova_pix_nil;
    // Marks stand together at the front of the containing block's children. A new one goes behind
    // the last of them, so the blocks are later taken in the order they were put off: with marks A
    // and B present, C becomes the third.
    for (tova_pix p = TTree_FirstChild(&self->fTree, cb); IsType(self, p, TOVA_EDITOR_TYPEID_ABSOLUTEMARK);
         p = TTree_Next(&self->fTree, p))
        after = p;
    const tova_pix mark = TPageEditor_CreateAbsoluteMarkItem(self);
    if (mark == tova_pix_nil)
        return tova_false;
    EditItem<TEditorAbsoluteMarkItem>(self, mark, [&](TEditorAbsoluteMarkItem* r) { r->fBlock = block; });
    TTree_ChainChildAfter(&self->fTree, cb, after, mark);
    // Skips the block's contents and its leave event. With no sibling behind it, the next event is
    // the leave of its float base, which returns early because the delayed flag is set.
    StepPast(self, trav, block);
    return tova_true;
}

}  // namespace

// Sends the traversal to the next block that was put off, using up its mark. When no mark is left
// the containing block is left once more, and that second leave finishes it. The target goes
// straight to the block's enter event, so its float base is not entered again.
void TPageEditor_TakeAbsoluteMark(TPageEditor* self, TEditorFormatTrav* inout_trav, tova_pix in_block)
{
    const tova_pix first = TTree_FirstChild(&self->fTree, in_block);
    if (IsType(self, first, TOVA_EDITOR_TYPEID_ABSOLUTEMARK)) {
        // The target is read before the mark is removed, since the record goes with the item.
        const tova_pix target = ReadItem<TEditorAbsoluteMarkItem>(self, first).fBlock;
        RemoveItem(self, first);
        *inout_trav = TEditorFormatTrav{target, kDown, 0};
        return;
    }
    *inout_trav = TEditorFormatTrav{in_block, kUp, 1};
}

// Prepares a float base for a fresh layout of its contents: the delayed flag, the float bands and
// the float mode of the request. *out_skip is set to 0 on each path.
tova_bool TPageEditor_FormatEnterFloatBase(TPageEditor* self, tova_pix in_fb, TEditorFormatRequest* inout_request,
                                           tova_bool* out_skip)
{
    *out_skip = 0;
    const uint32_t kind = FloatBaseKind(self, in_fb);
    if (kind == TOVA_EDITOR_FLOATBASE_ABSOLUTE) {
        const tova_pix cb = ContainingBlock(self, in_fb);
        // While the containing block works through its marks, the delayed flag has to stay set
        // until the leave handler clears it.
        if (InDelayedPhase(self, cb)) {
            TOVA_ASSERT_MSG(ReadItem<TEditorFloatBaseItem>(self, in_fb).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT,
                            "in_fb->fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT");
            return tova_true;
        }
        // A flag left over from an earlier pass would make FormatEnterBlock believe that the block
        // had already been put off. Cleared here, the style step decides afresh.
        EditItem<TEditorFloatBaseItem>(self, in_fb,
                                       [](TEditorFloatBaseItem* r) { r->fFlag &= ~TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT; });
    }
    const tova_pix root = ReadItem<TEditorFloatBaseItem>(self, in_fb).fFloatRoot;
    if (root != tova_pix_nil) {
        // Bands from an earlier layout are dropped except the last, which is moved to top 0. Of
        // three bands the first two go, and floats are placed anew from the one that is left.
        tova_pix band = TTree_FirstChild(&self->fTree, root);
        while (band != tova_pix_nil && TTree_Next(&self->fTree, band) != tova_pix_nil) {
            const tova_pix next = TTree_Next(&self->fTree, band);
            RemoveItem(self, band);
            band = next;
        }
        if (band != tova_pix_nil)
            EditItem<TEditorFloatBandItem>(self, band, [](TEditorFloatBandItem* r) { r->fTop = 0; });
    }
    // In mode 1 a normal flow float base turns on fReplaceFloats for its contents.
    // FormatLeaveFloatBase turns it off again when called with in_final.
    if (inout_request->fMode == 1 && kind == TOVA_EDITOR_FLOATBASE_ISNORMALFLOW)
        inout_request->fReplaceFloats = 1;
    return tova_true;
}

// Settles a float base once its contents are laid out: the block grows around its floats, an
// absolute base is anchored, and in the delayed phase the traversal moves on to the next mark.
// There is no out flag for a moved traversal, so the callers compare the position before and
// after.
tova_bool TPageEditor_FormatLeaveFloatBase(TPageEditor* self, tova_pix in_fb, TEditorFormatRequest* inout_request,
                                           tova_bool in_final, TEditorFormatTrav* inout_trav)
{
    const uint32_t kind = FloatBaseKind(self, in_fb);
    tova_pix cb = tova_pix_nil;
    bool delayed_phase = false;
    if (kind == TOVA_EDITOR_FLOATBASE_ABSOLUTE) {
        cb = ContainingBlock(self, in_fb);
        delayed_phase = InDelayedPhase(self, cb);
        const uint32_t flag = ReadItem<TEditorFloatBaseItem>(self, in_fb).fFlag;
        // An absolute base is in one of three states here: its turn has come in the delayed phase,
        // it has just been put off, or it was not delayed at all. Only the second leaves without
        // doing the work below.
        if (delayed_phase) {
            TOVA_ASSERT_MSG(flag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT,
                            "in_fb->fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT");
            EditItem<TEditorFloatBaseItem>(self, in_fb, [](TEditorFloatBaseItem* r) {
                r->fFlag &= ~TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT;
            });
        } else if (flag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT) {
            // The block was put off a moment ago and its contents have no geometry yet, so there
            // is nothing to grow or anchor. The flag stays set for the later visit.
            return tova_true;
        }
    }
    const tova_pix first = TTree_FirstChild(&self->fTree, in_fb);
    if (BlockIsType(self, first)) {
        const auto block = ReadItem<TEditorBlockItem>(self, first);
        // The first block has to reach below the floats on both sides. With a height of 40 and a
        // clearance of 30 it becomes 70; a clearance of 0 or less changes nothing.
        const int32_t grow = TPageEditor_ClearanceBelow(self, in_fb, block.fY + block.fHeight, kClearBoth);
        if (grow > 0)
            EditItem<TEditorBlockItem>(self, first, [&](TEditorBlockItem* r) { r->fHeight += grow; });
    }
    // Comes after the block has grown, so that the anchoring sees its final height.
    if (kind == TOVA_EDITOR_FLOATBASE_ABSOLUTE)
        TPageEditor_AnchorPositionedBlock(self, in_fb);
    if (in_final && kind == TOVA_EDITOR_FLOATBASE_ISNORMALFLOW)
        inout_request->fReplaceFloats = 0;
    // Goes on with the containing block's next mark, or with its last leave when there is none.
    // Without this the walk would climb from the float base through its tree parents and the
    // remaining marks would not be taken.
    if (delayed_phase && inout_trav)
        TPageEditor_TakeAbsoluteMark(self, inout_trav, cb);
    return tova_true;
}

// Computes the style of a block by its type and element kind, then places it. The style step comes
// first because the placement works from the stored style. *out_moved becomes 1 only when the
// block was put off and the traversal already stands at its next position.
tova_bool TPageEditor_FormatEnterBlock(TPageEditor* self, tova_pix in_block, TEditorFormatRequest*,
                                       TEditorFormatTrav* inout_trav, tova_bool* out_moved)
{
    *out_moved = 0;
    TTree* tree = &self->fTree;
    auto block = ReadItem<TEditorBlockItem>(self, in_block);
    // A new visit starts without the phase and the marks of an earlier pass. Marks left behind
    // would send the traversal to their blocks a second time, along with the new marks.
    if (block.fBlockFlag & TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE) {
        EditItem<TEditorBlockItem>(self, in_block, [](TEditorBlockItem* r) { r->fBlockFlag &= ~kBlockDelayed; });
        while (IsType(self, TTree_FirstChild(tree, in_block), TOVA_EDITOR_TYPEID_ABSOLUTEMARK))
            RemoveItem(self, TTree_FirstChild(tree, in_block));
    }
    // Taken from the copy read before the flag is set below. DelayBlock needs to know whether this
    // is the first entry.
    const bool entered_before = (block.fBlockFlag & kBlockEntered) != 0;
    EditItem<TEditorBlockItem>(self, in_block, [](TEditorBlockItem* r) { r->fBlockFlag |= kBlockEntered; });
    // Overflow is gathered from the contents while they are laid out, so it starts from 0; old
    // values would keep the block's overflow too large after its contents shrank.
    if (block.fInfoEx != tova_pix_nil)
        EditItem<TEditorBlockInfoEx>(self, block.fInfoEx, [](TEditorBlockInfoEx* r) {
            r->fOverflowRight = r->fOverflowLeft = r->fOverflowBottom = r->fOverflowTop = 0;
        });
    const tova_pix element = block.fElement;
    const int32_t kind = element != tova_pix_nil ? TPageEditor_ElementKind(self, element) : 0;
    // Element kinds for which the flow style step is left out; their blocks are only placed.
    const auto replaced_block = [](int32_t k) { return k == 11 || k == 24 || k == 28 || k == 32; };
    switch (block.fBlockType) {
    case 0x10:
    case 0xA0:
        if (block.fBlockType == 0xA0) {
            if (!TPageEditor_FormatMarqueeStyle(self, element))
                return tova_false;
        } else if (!replaced_block(kind) && element != tova_pix_nil &&
                   !TPageEditor_FormatFlowBlockStyle(self, element)) {
            return tova_false;
        }
        TPageEditor_PlaceBlock(self, in_block);
        // The record is read again because placing the block may have changed its flags. A block
        // beside floats gets a second style step for the position it now has.
        if ((ReadItem<TEditorBlockItem>(self, in_block).fBlockFlag & kBlockBesideFloats) && element != tova_pix_nil &&
            !TPageEditor_FormatBesideFloatsStyle(self, element))
            return tova_false;
        return tova_true;
    case 0x11:
    case 0x12:
        // A replaced block needs no style step here and goes straight to its placement.
        if (block.fBlockFlag & kBlockReplaced) {
        } else if (kind == 4) {
            if (!TPageEditor_FormatFloatBlockStyle(self, element))
                return tova_false;
        } else if (kind == 13) {
            if (!TPageEditor_FormatOuterTableStyle(self, element))
                return tova_false;
        } else {
            TOVA_ASSERT_MSG(false, "tova_false");
        }
        TPageEditor_PlaceAtMargins(self, in_block);
        return tova_true;
    case 0xC0:
        if (element != tova_pix_nil && !TPageEditor_FormatFloatBlockStyle(self, element))
            return tova_false;
        TPageEditor_PlaceAtMargins(self, in_block);
        return tova_true;
    case 0x18:
    case 0x1C: {
        const tova_pix fb = TTree_Parent(tree, in_block);
        // The style step may set the delayed flag on the float base, so the flag is compared
        // before and after. Off and then on means the block is put off now; off both times means
        // it is placed at once; on beforehand means this is the later visit and it is placed.
        const bool delayed_before =
            (ReadItem<TEditorFloatBaseItem>(self, fb).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT) != 0;
        tova_bool ok = tova_true;
        if (element == tova_pix_nil)
            ok = tova_true;
        else if (block.fBlockFlag & kBlockReplaced)
            ok = TPageEditor_FormatPositionedReplacedStyle(self, element);
        else if (kind == 14)
            ok = TPageEditor_FormatPositionedTableStyle(self, element);
        else
            ok = TPageEditor_FormatPositionedBlockStyle(self, element);
        if (!ok)
            return tova_false;
        const bool delayed_now =
            (ReadItem<TEditorFloatBaseItem>(self, fb).fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT) != 0;
        if (delayed_before || !delayed_now) {
            TPageEditor_PlaceAtMargins(self, in_block);
            return tova_true;
        }
        if (!DelayBlock(self, in_block, entered_before, inout_trav))
            return tova_false;
        *out_moved = 1;
        return tova_true;
    }
    case 0x40:
        // This block type takes the canvas width as its content width; without a layout it keeps
        // the width it had.
        EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) {
            r->fContentWidth = self->fPageLayout ? self->fPageLayout->fCanvasWidth : r->fContentWidth;
        });
        TPageEditor_PlaceAtMargins(self, in_block);
        return tova_true;
    case 0x60:
        // Only the style is handled here, and only for element kind 12. The placement of the
        // table's block happens in the layout walk when the TABLE item is entered.
        return kind == 12 && element != tova_pix_nil ? TPageEditor_FormatTableStyle(self, element) : tova_true;
    case 0x70: {
        if (element != tova_pix_nil && !TPageEditor_FormatCellStyle(self, element))
            return tova_false;
        TPageEditor_PlaceCellBlock(self, in_block);
        const uint32_t flags = ReadItem<TEditorBlockItem>(self, in_block).fBlockFlag;
        // During a table retry, a cell block with a large image and no text marks the cell as
        // pending. The mark is cleared when the block is left.
        if ((self->fEditorFlag & TOVA_EDITOR_FLAG_TABLE_RETRY) && (flags & kBlockLargeImage) && !(flags & kBlockHasText))
            self->fEditorFlag |= TOVA_EDITOR_FLAG_CELL_PENDING;
        return tova_true;
    }
    case 0x80:
        if (element != tova_pix_nil && !TPageEditor_FormatCaptionStyle(self, element))
            return tova_false;
        TPageEditor_PlaceCaptionBlock(self, in_block);
        return tova_true;
    case 0xB0: {
        TPageEditor_PlaceAtMargins(self, in_block);
        const tova_pix fb = TTree_Parent(tree, in_block);
        if (IsType(self, fb, TOVA_EDITOR_TYPEID_FLOATBASE))
            EditItem<TEditorFloatBaseItem>(self, fb, [](TEditorFloatBaseItem* r) { r->fX = 0x7FFF; });
        return tova_true;
    }
    default:
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_true;
    }
}

// Finishes a block after its contents: margins, then overflow passed to the parent. A block that
// contains absolute blocks is left twice, first to start the delayed phase and again when its
// marks are used up.
tova_bool TPageEditor_FormatLeaveBlock(TPageEditor* self, tova_pix in_block, TEditorFormatTrav* inout_trav,
                                       tova_bool* out_moved)
{
    *out_moved = 0;
    const auto block = ReadItem<TEditorBlockItem>(self, in_block);
    if (block.fBlockFlag & TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE) {
        // The first leave only sets the phase and moves the traversal to the first mark. If there
        // are no marks the traversal comes straight back to this block, and that second leave does
        // the rest.
        if (!(block.fBlockFlag & kBlockDelayed)) {
            EditItem<TEditorBlockItem>(self, in_block, [](TEditorBlockItem* r) { r->fBlockFlag |= kBlockDelayed; });
            if (inout_trav) {
                TPageEditor_TakeAbsoluteMark(self, inout_trav, in_block);
                *out_moved = 1;
            }
            return tova_true;
        }
        EditItem<TEditorBlockItem>(self, in_block, [](TEditorBlockItem* r) { r->fBlockFlag &= ~kBlockDelayed; });
    }
    const TEditorBlockBoxStyle box = BoxStyle(self, block.fBoxStyle);
    const int32_t kind = block.fElement != tova_pix_nil ? TPageEditor_ElementKind(self, block.fElement) : 0;
    tova_bool result = tova_true;
    switch (block.fBlockType) {
    case 0x10:
    case 0xA0:
        // The margin step is made here only for a block with a bottom border or padding whose
        // style height is negative, that is, not fixed.
        if ((box.fBorderWidth[TOVA_STYLE_BOTTOM] > 0 || box.fPadding[TOVA_STYLE_BOTTOM] > 0) && box.fHeight < 0)
            TPageEditor_CollapseMargins(self, in_block, tova_true);
        break;
    case 0x11:
    case 0x12:
        if (kind == 13)
            TPageEditor_CollapseMargins(self, in_block, tova_true);
        break;
    case 0x18:
    case 0x1C:
        // A failure here is kept in result and returned at the end, so the overflow below is still
        // passed on.
        if ((block.fBlockFlag & kBlockReplaced) && block.fElement != tova_pix_nil)
            result = TPageEditor_FormatPositionedReplacedStyle(self, block.fElement);
        break;
    case 0x40:
    case 0x70:
        TPageEditor_CollapseMargins(self, in_block, tova_true);
        self->fEditorFlag &= ~TOVA_EDITOR_FLAG_CELL_PENDING;
        break;
    default:
        break;
    }
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(self, block.fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    if (box.fHeight > 0 && ex.fOverflow == kOverflowVisible)
        TPageEditor_PropagateOverflowBottom(self, in_block);
    // Read again, since the steps above can have changed the position or the height. Overflow is
    // passed on only to a parent that is itself a block; it does not go beyond a float base or a
    // cell here.
    const auto now = ReadItem<TEditorBlockItem>(self, in_block);
    const tova_pix parent = TTree_Parent(&self->fTree, in_block);
    if (now.fInfoEx != tova_pix_nil && BlockIsType(self, parent)) {
        const auto info = ReadItem<TEditorBlockInfoEx>(self, now.fInfoEx);
        // How far the overflow sticks out above the parent: a top overflow of 12 in a block at y 5
        // leaves 7.
        const int32_t above = info.fOverflowTop - now.fY;
        if (above > 0 && !TPageEditor_ExtendOverflowTop(self, parent, above))
            return tova_false;
        // How far it reaches below the parent: y 30, overflow 10 and height 50 end at 90, so a
        // parent of height 80 is exceeded by 10.
        const int32_t below = now.fY + info.fOverflowBottom + now.fHeight - ReadItem<TEditorBlockItem>(self, parent).fHeight;
        if (below > 0 && !TPageEditor_ExtendOverflowBottom(self, parent, below))
            return tova_false;
    }
    return result;
}

// The measuring walk's counterpart of FormatEnterBlock. It decides by the record the caller read,
// not by a fresh one, and it neither puts blocks off nor moves the traversal.
tova_bool TPageEditor_MeasureBlock(TPageEditor* self, tova_pix in_block, TEditorBlockItem* in_record,
                                   TEditorFormatRequest*)
{
    if (in_record->fInfoEx != tova_pix_nil)
        EditItem<TEditorBlockInfoEx>(self, in_record->fInfoEx, [](TEditorBlockInfoEx* r) {
            r->fOverflowRight = r->fOverflowLeft = r->fOverflowBottom = r->fOverflowTop = 0;
        });
    const tova_pix element = in_record->fElement;
    const int32_t kind = element != tova_pix_nil ? TPageEditor_ElementKind(self, element) : 0;
    switch (in_record->fBlockType) {
    case 0x10:
        if (!(kind == 11 || kind == 24 || kind == 28 || kind == 32) && element != tova_pix_nil &&
            !TPageEditor_FormatFlowBlockStyle(self, element))
            return tova_false;
        TPageEditor_PlaceBlock(self, in_block);
        return tova_true;
    case 0x11:
    case 0x12:
        if (in_record->fBlockFlag & kBlockReplaced)
            return tova_true;
        // Element kinds 4 and 13 are measured as block kinds 0xC0 and 0x11, whichever of the two
        // block types the record has.
        if (kind == 4 || kind == 13)
            return TPageEditor_MeasureBlockKind(self, in_block, kind == 4 ? 0xC0u : 0x11u);
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_true;
    case 0x18:
    case 0x1C:
        // Nothing is measured for a positioned block itself, but the walk still goes into its
        // contents.
        return tova_true;
    case 0x40:
        EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) {
            r->fContentWidth = self->fPageLayout ? self->fPageLayout->fCanvasWidth : r->fContentWidth;
        });
        return tova_true;
    case 0x60:
    case 0x70:
    case 0x80:
    case 0xA0:
    case 0xC0:
        return TPageEditor_MeasureBlockKind(self, in_block, in_record->fBlockType);
    case 0xB0:
        TPageEditor_PlaceAtMargins(self, in_block);
        return tova_true;
    default:
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_true;
    }
}

// Formats a table or marquee with its whole subtree in two walks. The first measures tables when
// they are left, so inner ones are known before outer ones. The second fixes widths when a table
// is entered, so outer ones come before inner ones, and places the table when it is left. On
// failure the grids of the tables in the subtree are given up and 0 is returned.
tova_bool TPageEditor_FormatTableOrMarquee(TPageEditor* self, tova_pix in_pix, TEditorFormatRequest* inout_request)
{
    TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_TABLE ||
                        TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_MARQUEE,
                    "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_TABLE || "
                    "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_MARQUEE");
    // Runs before and after the walks, so that neither old values get in nor the table state stays
    // behind for the rest of the page.
    const auto reset = [&] {
        self->fTablePass[0] = self->fTablePass[1] = self->fTablePass[2] = -1;
        self->fEditorFlag &= ~(TOVA_EDITOR_FLAG_TABLE_RETRY | TOVA_EDITOR_FLAG_CELL_PENDING);
    };
    reset();
    TTree* tree = &self->fTree;
    bool ok = true;
    // Measuring: every block entered, every table and marquee left.
    for (TEditorFormatTrav t{in_pix, kDown, 0}; ok && t.fPix != tova_pix_nil;) {
        const uint32_t type = TPageEditor_ItemTypeID(self, t.fPix);
        if (t.fDirection == kDown && type == TOVA_EDITOR_TYPEID_BLOCK) {
            auto record = ReadItem<TEditorBlockItem>(self, t.fPix);
            ok = TPageEditor_MeasureBlock(self, t.fPix, &record, inout_request);
        } else if (t.fDirection == kUp && type == TOVA_EDITOR_TYPEID_TABLE) {
            auto table = ReadItem<TEditorTableItem>(self, t.fPix);
            ok = TPageEditor_MeasureTable(self, t.fPix, &table);
        } else if (t.fDirection == kUp && type == TOVA_EDITOR_TYPEID_MARQUEE) {
            ok = TPageEditor_MeasureMarquee(self, t.fPix);
        }
        // Ends at the leave of the starting item; one more Advance would run on into its siblings.
        if (t.fDirection == kUp && t.fPix == in_pix)
            break;
        // A paragraph's contents are not visited while measuring.
        Advance(self, &t, type == TOVA_EDITOR_TYPEID_PARAGRAPH);
    }
    // Laying out.
    for (TEditorFormatTrav t{in_pix, kDown, 0}; ok && t.fPix != tova_pix_nil;) {
        const tova_pix pix = t.fPix;
        const uint32_t type = TPageEditor_ItemTypeID(self, pix);
        bool skip = false;
        tova_bool moved = 0;
        if (t.fDirection == kDown) {
            switch (type) {
            case TOVA_EDITOR_TYPEID_FLOATBASE: {
                tova_bool unused = 0;
                ok = TPageEditor_FormatEnterFloatBase(self, pix, inout_request, &unused);
                break;
            }
            case TOVA_EDITOR_TYPEID_BLOCK:
                ok = TPageEditor_FormatEnterBlock(self, pix, inout_request, &t, &moved);
                break;
            case TOVA_EDITOR_TYPEID_TABLE: {
                // A retry belongs to one table, so an inner table does not begin with the flag of
                // the one around it. The widths come before the placement of the table's block.
                self->fEditorFlag &= ~TOVA_EDITOR_FLAG_TABLE_RETRY;
                auto table = ReadItem<TEditorTableItem>(self, pix);
                ok = TPageEditor_LayoutTableWidths(self, pix, &table);
                TPageEditor_PlaceTableBlock(self, pix);
                break;
            }
            case TOVA_EDITOR_TYPEID_TROW:
                // Two of the three pass values start afresh for each row; the third is set for
                // each cell from its record.
                self->fTablePass[0] = self->fTablePass[1] = -1;
                break;
            case TOVA_EDITOR_TYPEID_TCELL:
                self->fTablePass[2] = ReadItem<TEditorCellItem>(self, pix).fLastWords[0];
                break;
            case TOVA_EDITOR_TYPEID_PARAGRAPH: {
                bool resume = false;
                // A budget of -1 means no time limit, so a table's paragraph is not cut short for
                // time, and the resume result is not looked at.
                ok = ParagraphStep(self, pix, inout_request, 0, -1, &resume);
                skip = true;
                break;
            }
            default:
                break;
            }
        } else {
            switch (type) {
            case TOVA_EDITOR_TYPEID_FLOATBASE:
                // in_final is 0, so the float mode of the request stays as it is for the pass
                // around the table.
                ok = TPageEditor_FormatLeaveFloatBase(self, pix, inout_request, 0, &t);
                moved = t.fPix != pix || t.fDirection != kUp;
                break;
            case TOVA_EDITOR_TYPEID_BLOCK:
                ok = TPageEditor_FormatLeaveBlock(self, pix, &t, &moved);
                break;
            case TOVA_EDITOR_TYPEID_TABLE: {
                auto placed = ReadItem<TEditorTableItem>(self, pix);
                TPageEditor_PlaceTable(self, pix, &placed);
                // Read again to use the position that placing the table has stored.
                const auto table = ReadItem<TEditorTableItem>(self, pix);
                TPageEditor_PropagateExtents(self, pix, TPageEditor_TableOuterBottom(self, pix), 0, table.fX);
                self->fEditorFlag &= ~(TOVA_EDITOR_FLAG_TABLE_RETRY | TOVA_EDITOR_FLAG_CELL_PENDING);
                break;
            }
            case TOVA_EDITOR_TYPEID_TCAPTION:
            case TOVA_EDITOR_TYPEID_TCELL: {
                // A cell's or caption's block stands in its float base.
                tova_pix block = TTree_FirstChild(tree, pix);
                if (IsType(self, block, TOVA_EDITOR_TYPEID_FLOATBASE))
                    block = TTree_FirstChild(tree, block);
                if (BlockIsType(self, block)) {
                    const auto b = ReadItem<TEditorBlockItem>(self, block);
                    if (type == TOVA_EDITOR_TYPEID_TCAPTION) {
                        EditItem<TEditorCaptionItem>(self, pix, [&](TEditorCaptionItem* r) {
                            // The minimum applies to the edges plus the block's height, and the
                            // block's y is added after that. Edges of 2 on four sides and a block
                            // of 20 make 28; a minimum of 40 raises it to 40, and y 3 gives 43.
                            int32_t h = r->fEdge[0] + r->fEdge[1] + r->fEdge[2] + r->fEdge[3] + b.fHeight;
                            if (h < r->fMinHeight)
                                h = r->fMinHeight;
                            r->fHeight = h + b.fY;
                        });
                    } else {
                        // The content height counts down to the lowest point of the block, plus
                        // borders, padding and overflow: y 2, height 30, borders 1 + 1, padding 3
                        // + 3 and overflow 4 give 44.
                        int32_t bottom = b.fY + b.fHeight;
                        const tova_pix box_ref = ReadItem<TEditorCellItem>(self, pix).fBoxStyle;
                        if (box_ref != tova_pix_nil) {
                            TEditorCellBoxStyle cbox;
                            TPageEditor_CopyStyleEx(self, box_ref, &cbox, TOVA_EDITOR_STYLEEX_CELLBOX);
                            bottom += cbox.fBorderWidth[TOVA_STYLE_TOP] + cbox.fBorderWidth[TOVA_STYLE_BOTTOM] +
                                      cbox.fPadding[TOVA_STYLE_TOP] + cbox.fPadding[TOVA_STYLE_BOTTOM];
                        }
                        if (b.fInfoEx != tova_pix_nil)
                            bottom += ReadItem<TEditorBlockInfoEx>(self, b.fInfoEx).fOverflowBottom;
                        EditItem<TEditorCellItem>(self, pix, [&](TEditorCellItem* r) { r->fContentHeight = bottom; });
                    }
                }
                break;
            }
            case TOVA_EDITOR_TYPEID_MARQUEE:
                LeaveMarquee(self, pix, inout_request->fMode != 1);
                break;
            default:
                break;
            }
            // The starting item may be left with the traversal sent elsewhere; only a leave that
            // did not move it is the end.
            if (!moved && pix == in_pix)
                break;
        }
        if (!moved)
            Advance(self, &t, skip);
    }
    if (!ok) {
        // Goes through the starting item's whole subtree, so tables that succeeded before the
        // failure lose their grids as well. The rule bit decides between releasing just the grid
        // and freeing the table information.
        for (tova_pix p = in_pix; p != tova_pix_nil; p = NextInSubtree(tree, p, in_pix))
            if (IsType(self, p, TOVA_EDITOR_TYPEID_TABLE)) {
                const tova_pix info = ReadItem<TEditorTableItem>(self, p).fTableInfo;
                if (self->fRules & TOVA_EDITOR_RULE_REQUEST_BITS)
                    TPageEditor_ReleaseTableGrid(self, info);
                else
                    TPageEditor_FreeTableInfo(self, info);
            }
    }
    reset();
    return ok ? tova_true : tova_false;
}

namespace {

// One pass over the traversal: a run with a budget, or the subtree pass
// without one. 1 when done or the budget is spent, 0 on failure.
tova_bool Pass(TPageEditor* self, TEditorFormatTrav* trav, tova_pix top, TEditorFormatRequest* request,
               int32_t budget, bool incremental)
{
    const uint32_t start = tovaGetTickCountPeer();
    TTree* tree = &self->fTree;
    for (;;) {
        // A paragraph cut short by time has precedence over the stored position. The kept item may
        // be the paragraph itself or something inside it, so its paragraph is looked up when
        // needed.
        if (incremental && self->fNextPixInParagraph != tova_pix_nil) {
            const tova_pix para =
                TPageEditor_ItemTypeID(self, self->fNextPixInParagraph) == TOVA_EDITOR_TYPEID_PARAGRAPH
                    ? self->fNextPixInParagraph
                    : TPageEditor_FindAncestorByType(self, self->fNextPixInParagraph, TOVA_EDITOR_TYPEID_PARAGRAPH);
            TOVA_ASSERT_MSG(para != tova_pix_nil,
                            "TOVA_IF_THEN(self->fNextPixInParagraph, item->uObject.fType->fID == "
                            "TOVA_EDITOR_TYPEID_PARAGRAPH)");
            if (para == tova_pix_nil)
                return tova_false;
            *trav = TEditorFormatTrav{para, kDown, 0};
        } else if (trav->fPix == tova_pix_nil || (incremental && trav->fPix == top && trav->fDirection == kUp)) {
            // A run ends on reaching the leave of the top float base and does not call its leave
            // handler; the subtree pass does call it. The nil position tells the caller that the
            // traversal is complete, not just out of time.
            trav->fPix = tova_pix_nil;
            return tova_true;
        }
        const tova_pix pix = trav->fPix;
        const uint32_t type = TPageEditor_ItemTypeID(self, pix);
        bool skip = false;
        tova_bool moved = 0;
        bool ok = true;
        bool spent = false;
        if (trav->fDirection == kDown) {
            switch (type) {
            case TOVA_EDITOR_TYPEID_FLOATBASE: {
                tova_bool unused = 0;
                ok = TPageEditor_FormatEnterFloatBase(self, pix, request, &unused);
                break;
            }
            case TOVA_EDITOR_TYPEID_BLOCK:
                ok = TPageEditor_FormatEnterBlock(self, pix, request, trav, &moved);
                break;
            case TOVA_EDITOR_TYPEID_TABLE:
            case TOVA_EDITOR_TYPEID_MARQUEE:
                (void)TPageEditor_FormatTableOrMarquee(self, pix, request);
                // The call has walked the whole subtree already, so the contents are skipped. Its
                // result is dropped, so that a table that failed does not stop the layout of the
                // page around it.
                skip = true;
                break;
            case TOVA_EDITOR_TYPEID_PARAGRAPH: {
                bool resume = false;
                ok = ParagraphStep(self, pix, request, start, incremental ? budget : -1, &resume);
                skip = true;
                if (ok && resume) {
                    // The position stays at the entered paragraph and the run ends at once; moved
                    // keeps Advance from stepping past the unfinished rest.
                    spent = true;
                    moved = 1;
                }
                break;
            }
            default:
                break;
            }
        } else {
            switch (type) {
            case TOVA_EDITOR_TYPEID_FLOATBASE:
                ok = TPageEditor_FormatLeaveFloatBase(self, pix, request, incremental, trav);
                // The leave handler moves the position itself in the delayed phase. Advancing as
                // well would skip the block it chose.
                moved = trav->fPix != pix || trav->fDirection != kUp;
                break;
            case TOVA_EDITOR_TYPEID_BLOCK:
                ok = TPageEditor_FormatLeaveBlock(self, pix, trav, &moved);
                break;
            case TOVA_EDITOR_TYPEID_MARQUEE:
                LeaveMarquee(self, pix, !incremental && request->fMode != 1);
                break;
            default:
                break;
            }
            if (!moved && pix == top) {
                trav->fPix = tova_pix_nil;
                return ok ? tova_true : tova_false;
            }
        }
        if (!ok)
            return tova_false;
        if (!moved)
            Advance(self, trav, skip);
        (void)tree;
        if (spent)
            return tova_true;
        // Checked after an event has been handled, so even a budget of 0 gets one item further. A
        // table is a single event and can overrun the budget. The unsigned difference survives a
        // wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32. INT_MAX and negative budgets
        // have no limit.
        if (budget >= 0 && budget != INT_MAX && int32_t(tovaGetTickCountPeer() - start) >= budget)
            return tova_true;
    }
}

}  // namespace

// A result of 1 covers both a finished traversal and a spent budget. The caller tells them apart
// by the position, which is nil only when the traversal is finished.
tova_bool TPageEditor_FormatRun(TPageEditor* self, TEditorFormatTrav* inout_trav, TEditorFormatRequest* inout_request,
                                int32_t in_budget)
{
    return Pass(self, inout_trav, TPageEditor_TopFloatBase(self), inout_request, in_budget, true);
}

// Formats everything below a float base in one go, with no time limit and no stops between.
tova_bool TPageEditor_FormatSubtree(TPageEditor* self, tova_pix in_float_base, TEditorFormatRequest* inout_request)
{
    TEditorFormatTrav trav{in_float_base, kDown, 0};
    inout_request->fTimeLeft = -1;
    const tova_bool ok = Pass(self, &trav, in_float_base, inout_request, -1, false);
    // The pass has covered the appended content too, so the pending append is dropped; FormatStep
    // would otherwise search for a restart point again.
    self->fFirstAppendedElement = tova_pix_nil;
    self->fEditorFlag &= ~TOVA_EDITOR_FLAG_APPENDED;
    // The older handsets drop a full request made while the pass ran.
    if (self->fRules & TOVA_EDITOR_RULE_REQUEST_BITS)
        self->fEditorFlag &= ~uint32_t(TOVA_EDITOR_FLAG_FULL_REQUEST);
    return ok;
}

// Finds the first block not yet entered or paragraph not yet wrapped, then widens it to a place
// from which the layout can be repeated as a whole. Nil means that nothing is left to format.
tova_pix TPageEditor_FindRestartPoint(TPageEditor* self)
{
    const tova_pix top = TPageEditor_TopFloatBase(self);
    if (top == tova_pix_nil)
        return tova_pix_nil;
    TTree* tree = &self->fTree;
    // Walks in document order keeping the outermost floating float base,
    // table and marquee around the item.
    tova_pix candidate = tova_pix_nil;
    for (tova_pix p = top; p != tova_pix_nil;) {
        const uint32_t type = TPageEditor_ItemTypeID(self, p);
        bool skip = false;
        if (type == TOVA_EDITOR_TYPEID_BLOCK && !(ReadItem<TEditorBlockItem>(self, p).fBlockFlag & kBlockEntered)) {
            candidate = p;
            break;
        }
        if (type == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            if (!(ReadItem<TEditorParagraphItem>(self, p).fParaFlag & kParaFormatted)) {
                candidate = p;
                break;
            }
            skip = true;
        }
        // A float root has only bands below it, which carry no formatting state, so it is passed
        // over.
        if (type == TOVA_EDITOR_TYPEID_FLOATROOT)
            skip = true;
        tova_pix next = skip ? tova_pix_nil : TTree_FirstChild(tree, p);
        // With no child to go to, climbs until an ancestor has a next sibling. Stopping at the top
        // keeps the search inside the page's float base.
        for (tova_pix q = p; next == tova_pix_nil && q != top && q != tova_pix_nil; q = TTree_Parent(tree, q))
            next = TTree_Next(tree, q);
        p = next;
    }
    if (candidate == tova_pix_nil)
        return tova_pix_nil;
    tova_pix table = tova_pix_nil;
    tova_pix marquee = tova_pix_nil;
    // The climb overwrites table and marquee at each one met, so the outermost remains. A table is
    // formatted as a whole, so starting within it would not do: a paragraph in an inner table of
    // an outer one restarts at the outer table's parent.
    for (tova_pix p = TTree_Parent(tree, candidate); p != tova_pix_nil && p != top; p = TTree_Parent(tree, p)) {
        const uint32_t type = TPageEditor_ItemTypeID(self, p);
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE && FloatBaseKind(self, p) == TOVA_EDITOR_FLOATBASE_FLOAT) {
            // A float directly in the page flow: the whole page again.
            const tova_pix outer = TPageEditor_FindAncestorByType(self, p, TOVA_EDITOR_TYPEID_FLOATBASE);
            // This takes precedence over a table or marquee found so far, because it returns at
            // once.
            if (outer == top)
                return top;
        }
        if (type == TOVA_EDITOR_TYPEID_TABLE)
            table = p;
        if (type == TOVA_EDITOR_TYPEID_MARQUEE)
            marquee = p;
    }
    if (table != tova_pix_nil)
        return TTree_Parent(tree, table);
    if (marquee != tova_pix_nil)
        return TTree_Parent(tree, marquee);
    return candidate;
}

// Several requests merge into one: without the rule bit the smallest position wins, so 300, then
// 120, then 500 leaves 120. INT_MAX stands for no request.
void TPageEditor_RequestFormatFrom(TPageEditor* self, int32_t in_page_y)
{
    if (self->fRules & TOVA_EDITOR_RULE_REQUEST_BITS)
        self->fEditorFlag |= TOVA_EDITOR_FLAG_FULL_REQUEST;
    else if (in_page_y < self->fFormatLimitY)
        self->fFormatLimitY = in_page_y;
}

// Records that the layout is complete and has the images in view loaded. The flag is set even
// without a pane, and FormatStep then stays idle until a full request comes.
void TPageEditor_FormatDone(TPageEditor* self)
{
    self->fEditorFlag |= TOVA_EDITOR_FLAG_FORMAT_DONE;
    TPageLayout* layout = self->fPageLayout;
    if (!Depot(self) || !layout || !layout->fPane)
        return;
    TRect view;
    TPageLayout_VisibleRectInset(layout, 0, &view);
    // The images are looked up by page position, so the view rectangle is moved by the scroll
    // offset: a top of 0 with fScrollY 400 becomes 400.
    TRect_Offset(&view, layout->fScrollX, layout->fScrollY);
    TPageDepot_LoadImagesIn(Depot(self), &view);
}

// Does one slice of incremental layout. It returns 1 when there is nothing to work on, because the
// page is done, held or has no context, and 0 when it did some work or waits for more content.
int32_t TPageEditor_FormatStep(TPageEditor* self)
{
    TEditorFormatTrav* trav = &self->fAppendedFormatTrav;
    TPageLayout* layout = self->fPageLayout;
    const bool done = (self->fEditorFlag & TOVA_EDITOR_FLAG_FORMAT_DONE) != 0;
    const bool ended = (self->fEditorFlag & TOVA_EDITOR_FLAG_DOCUMENT_END) != 0;
    // The older handsets keep a full request bit where the newer keep the
    // page position from which the layout is out of date.
    const bool by_bits = (self->fRules & TOVA_EDITOR_RULE_REQUEST_BITS) != 0;
    const bool full = by_bits ? (self->fEditorFlag & TOVA_EDITOR_FLAG_FULL_REQUEST) != 0 : self->fFormatLimitY != INT_MAX;
    // These checks apply only to starting a new traversal; one under way is carried on even if the
    // window has been held since.
    if (trav->fPix == tova_pix_nil) {
        if ((done && !full) || Held(self) || !self->fPane || !self->fPane->fContent)
            return 1;
        if (self->fTopItem == tova_pix_nil)
            return 0;
        if (!IsType(self, self->fTopItem, TOVA_EDITOR_TYPEID_CONTEXT))
            return 1;
        if (FormatsAtEnd(self) && !ended)
            return 0;
    }
    tova_pix start = tova_pix_nil;
    if (full) {
        // A full request drops a traversal that is still under way and begins again at the top
        // float base.
        self->fEditorFlag &= ~uint32_t(TOVA_EDITOR_FLAG_FULL_REQUEST);
        start = TPageEditor_TopFloatBase(self);
    } else if (trav->fPix == tova_pix_nil) {
        if (!(self->fEditorFlag & TOVA_EDITOR_FLAG_APPENDED))
            return 0;
        // Cleared before the search, so that content appended later sets it again and gets its own
        // restart.
        self->fEditorFlag &= ~TOVA_EDITOR_FLAG_APPENDED;
        start = TPageEditor_FindRestartPoint(self);
        if (start == tova_pix_nil) {
            // All content is formatted. That means done only if the document has ended; otherwise
            // more may come, and the step just waits.
            if (ended) {
                TPageEditor_FormatDone(self);
                RefreshAfterPendingScroll(self);
            }
            return 0;
        }
    }
    if (start != tova_pix_nil) {
        *trav = TEditorFormatTrav{start, kDown, 0};
        // A new start must also forget the interrupted paragraph, or Pass would jump to it instead
        // of the new position.
        self->fFirstAppendedElement = tova_pix_nil;
        self->fNextPixInParagraph = tova_pix_nil;
    }
    int32_t budget = INT_MAX;
    if (!FormatsAtEnd(self)) {
        int32_t foreground = 100;
        int32_t background = 100;
        TPageEditor_StayTimes(self, &foreground, &background);
        // The position from which layout is missing: the requested limit if there is one,
        // otherwise the document's present height.
        const int32_t y = !by_bits && self->fFormatLimitY != INT_MAX ? self->fFormatLimitY
                                                                     : (layout ? layout->fDocHeight : 0);
        // If the bottom of the view reaches that position the user is waiting for it, and the
        // foreground time applies. With a visible height of 600 and a scroll of 200, position 750
        // is in view and 900 is not.
        const bool in_view = layout && layout->fPane && TPageLayout_VisibleHeight(layout) + layout->fScrollY >= y;
        budget = in_view ? foreground : background;
    }
    // Taken back before the run but after its last use, so a request made during the run is kept
    // for the next step.
    self->fFormatLimitY = INT_MAX;
    TEditorFormatRequest request{};
    request.fMode = 1;
    // The request lives for one step only, so its float mode is kept in an editor flag between
    // steps. A run that stops inside a normal flow float base goes on in the same mode.
    request.fReplaceFloats = (self->fEditorFlag & TOVA_EDITOR_FLAG_REPLACE_FLOATS) ? 1 : 0;
    const tova_bool ok = TPageEditor_FormatRun(self, trav, &request, budget);
    if (request.fReplaceFloats)
        self->fEditorFlag |= TOVA_EDITOR_FLAG_REPLACE_FLOATS;
    else
        self->fEditorFlag &= ~TOVA_EDITOR_FLAG_REPLACE_FLOATS;
    // A failed traversal is not carried on from the middle; the page then counts as done.
    if (!ok)
        trav->fPix = tova_pix_nil;
    if (!ok || (ended && trav->fPix == tova_pix_nil && !(self->fEditorFlag & TOVA_EDITOR_FLAG_APPENDED)))
        TPageEditor_FormatDone(self);
    Refresh(self, 1);
    return 0;
}

// Formats the whole page at once, without a time limit. A frameset gets its frames set up instead,
// and a context in mode 1 is left to FormatStep.
tova_bool TPageEditor_FormatAll(TPageEditor* self, TEditorFormatRequest* inout_request)
{
    if (self->fTopItem == tova_pix_nil)
        return tova_true;
    const uint32_t type = TPageEditor_ItemTypeID(self, self->fTopItem);
    if (type == TOVA_EDITOR_TYPEID_FRAMESET)
        return Held(self) ? tova_true : TPageEditor_SetUpFrames(self, self->fTopItem);
    if (type == TOVA_EDITOR_TYPEID_CONTEXT && inout_request->fMode == 1)
        return tova_true;
    const tova_pix fb = TPageEditor_TopFloatBase(self);
    TOVA_ASSERT_MSG(fb != tova_pix_nil, "pix");
    if (fb == tova_pix_nil)
        return tova_false;
    const tova_bool ok = TPageEditor_FormatSubtree(self, fb, inout_request);
    TPageEditor_UpdateDocumentExtent(self);
    // While the window is held, the layout is computed but the traversal state and the screen are
    // left alone.
    if (!Held(self)) {
        TOVA_ASSERT_MSG(self->fAppendedFormatTrav.fPix == tova_pix_nil,
                        "self->fAppendedFormatTrav.fPix == tova_pix_nil");
        self->fAppendedFormatTrav.fPix = tova_pix_nil;
        self->fFormatLimitY = INT_MAX;
        // Starts at step 2, since the extent was updated above. This happens even if the pass
        // failed, so what was laid out is shown.
        Refresh(self, 2);
    }
    return ok;
}

// Notes that no more content will come. If no traversal is under way and nothing was appended the
// layout is done now; otherwise FormatStep reports it when it has caught up.
void TPageEditor_DocumentEnd(TPageEditor* self)
{
    self->fEditorFlag |= TOVA_EDITOR_FLAG_DOCUMENT_END;
    if (self->fAppendedFormatTrav.fPix == tova_pix_nil && !(self->fEditorFlag & TOVA_EDITOR_FLAG_APPENDED))
        TPageEditor_FormatDone(self);
    if (!Held(self))
        RefreshAfterPendingScroll(self);
    if (self->fTopItem == tova_pix_nil)
        return;
    TTree* tree = &self->fTree;
    // From here on this is only a check for paragraphs that were not closed; it prints and asserts
    // but changes no item.
    for (tova_pix p = self->fTopItem; p != tova_pix_nil; p = NextInSubtree(tree, p, self->fTopItem)) {
        if (!IsType(self, p, TOVA_EDITOR_TYPEID_PARAGRAPH) ||
            (ReadItem<TEditorParagraphItem>(self, p).fParaFlag & TOVA_EDITOR_PARA_CLOSED))
            continue;
        const tova_pix block = TTree_Parent(tree, p);
        const tova_pix element = BlockIsType(self, block) ? ReadItem<TEditorBlockItem>(self, block).fElement : tova_pix_nil;
        const int32_t kind = element != tova_pix_nil ? TPageEditor_ElementKind(self, element) : 0;
        if (kind == 15 || kind == 18 || kind == 33)
            continue;
        // The name belongs to the locked item, so the lock is held until it has been printed.
        const char* name = element != tova_pix_nil ? TEditorItem_Name(static_cast<const TEditorItemHeader*>(
                                                         TTree_LockItem(tree, element)))
                                                   : "";
        tovaDebugPrintfPeer("******* [%s] *******\n", name ? name : "");
        if (element != tova_pix_nil)
            TTree_UnlockItem(tree, element);
        TOVA_ASSERT_MSG(false, "tova_false");
    }
}

// Takes the document's size as the furthest right and bottom edge of the contexts' main blocks. It
// is rebuilt from 0, so the document can shrink, and a page without a context is 0 by 0.
void TPageEditor_UpdateDocumentExtent(TPageEditor* self)
{
    TPageLayout* layout = self->fPageLayout;
    if (!layout)
        return;
    layout->fDocWidth = 0;
    layout->fDocHeight = 0;
    if (self->fTopItem == tova_pix_nil || !IsType(self, self->fTopItem, TOVA_EDITOR_TYPEID_CONTEXT))
        return;
    TTree* tree = &self->fTree;
    // Contexts nest under contexts; float bases' contents are not visited.
    for (tova_pix p = self->fTopItem; p != tova_pix_nil;) {
        const auto context = ReadItem<TEditorContextItem>(self, p);
        TOVA_ASSERT_MSG(context.fFloatBase != tova_pix_nil, "item->uContext.fFloatBase");
        const tova_pix block = context.fFloatBase ? TTree_FirstChild(tree, context.fFloatBase) : tova_pix_nil;
        if (block != tova_pix_nil) {
            TOVA_ASSERT_MSG(BlockIsType(self, block), "block->fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
            if (BlockIsType(self, block)) {
                const auto b = ReadItem<TEditorBlockItem>(self, block);
                // The edge includes the margin and, if recorded, the overflow: x 0, width 780,
                // margin 10 and overflow 30 reach 820. The page position of the float base is then
                // added to both values.
                int32_t x = b.fX + b.fWidth + b.fMarginRight;
                int32_t y = b.fY + b.fHeight + b.fMarginBottom;
                if (b.fInfoEx != tova_pix_nil) {
                    const auto info = ReadItem<TEditorBlockInfoEx>(self, b.fInfoEx);
                    x += info.fOverflowRight;
                    y += info.fOverflowBottom;
                }
                (void)TPageEditor_ItemPagePosition(self, context.fFloatBase, &x, &y);
                if (x > layout->fDocWidth)
                    layout->fDocWidth = x;
                if (y > layout->fDocHeight)
                    layout->fDocHeight = y;
            }
        }
        tova_pix next = tova_pix_nil;
        // Only contexts are visited: first a context child, otherwise the next context sibling of
        // this item or of an ancestor, up to the top item.
        for (tova_pix c = TTree_FirstChild(tree, p); c != tova_pix_nil; c = TTree_Next(tree, c))
            if (IsType(self, c, TOVA_EDITOR_TYPEID_CONTEXT)) {
                next = c;
                break;
            }
        for (tova_pix q = p; next == tova_pix_nil && q != self->fTopItem && q != tova_pix_nil;
             q = TTree_Parent(tree, q)) {
            for (tova_pix s = TTree_Next(tree, q); s != tova_pix_nil; s = TTree_Next(tree, s))
                if (IsType(self, s, TOVA_EDITOR_TYPEID_CONTEXT)) {
                    next = s;
                    break;
                }
        }
        p = next;
    }
}

}  // namespace tova2
