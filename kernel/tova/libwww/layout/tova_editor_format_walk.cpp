// Formatting walk: the resumable walk over a float base with the steps of blocks, paragraphs,
// floats and width passes, and what keeps a laid-out float as it is.
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <vector>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_scrollbox.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_format_table.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

#include "tova/libwww/layout/tova_editor_format_walk.h"

using namespace formatwalk;

namespace formatwalk {

bool IsContext(int32_t id) { return id >= TOVA_EDITOR_TYPEID_CONTEXT && id <= TOVA_EDITOR_TYPEID_INLINECONTEXT; }

tova_pix FloatBaseOfContext(TPageEditor* e, tova_pix context)
{
    return TPageEditor_Read(e, context, &TEditorContext::fFloatBase);
}

// The float base back to one band without floats.
void ResetBands(TPageEditor* e, tova_pix base)
{
    const tova_pix root = TPageEditor_Read(e, base, &TEditorFloatBase::fFloatRoot);
    if (!root) return;
    tova_pix band;
    while ((band = TTree_FirstChild(&e->fTree, root)) && TTree_Next(&e->fTree, band)) {
        TPageEditor_UncountItem(e, band);
        TTree_Remove(&e->fTree, band);
    }
    TPageEditor_EditAs<TEditorFloatBand>(e, band, [](TEditorFloatBand* b) {
        b->fBandFlag = 0;
        b->fLeft = INT_MIN;
        b->fRight = INT_MAX;
        b->fTop = INT_MIN;
        b->fHeight = -1;
    });
}

uint32_t KindOf(TPageEditor* e, tova_pix base)
{
    return TPageEditor_Read(e, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
}

// A float of a paragraph's float base `c` at the first y from `y` (in the
// outer float base) where it fits beside what stands there already: its
// margin box and side; false when the base holds no floated block.
bool FloatSpot(TPageEditor* e, tova_pix paragraph, tova_pix c, int32_t y, TRect* out_rect, int32_t* out_side)
{
    const tova_pix block = Parent(e, paragraph);
    const tova_pix outer = TPageEditor_AncestorOfType(e, paragraph, TOVA_EDITOR_TYPEID_FLOATBASE);
    const tova_pix floated = TTree_FirstChild(&e->fTree, c);
    if (!outer || TypeOf(e, floated) != TOVA_EDITOR_TYPEID_BLOCK) return false;
    int32_t bx = 0;
    TPageEditor_OffsetInFloatBase(e, block, &bx, nullptr);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    // Wide: a page's edges and margins may each be near the largest length.
    const int32_t left =
        Clamp(int64_t(bx) + box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT]);
    const int32_t right = Clamp(int64_t(bx) + TPageEditor_Read(e, block, &TEditorBlock::fWidth) -
                                  box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] - box->fPadding[TOVA_EDITOR_SIDE_RIGHT]);
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    const TEditorBlock fb = TPageEditor_CopyOf<TEditorBlock>(e, floated);
    const int32_t outer_w =
        Clamp(int64_t(fb.fWidth) + fb.fMargin[TOVA_EDITOR_SIDE_LEFT] + fb.fMargin[TOVA_EDITOR_SIDE_RIGHT]);
    const int32_t outer_h =
        Clamp(int64_t(fb.fHeight) + fb.fMargin[TOVA_EDITOR_SIDE_TOP] + fb.fMargin[TOVA_EDITOR_SIDE_BOTTOM]);
    *out_side = (fb.fBlockType & TOVA_EDITOR_BOX_FLOATMASK) == TOVA_EDITOR_BOX_FLOAT_LEFT ? 2 : 3;
    const TEditorBlockBoxStyle* fbox = TPageEditor_LocateBlockBoxStyle(e, floated);
    const int32_t clear = fbox->fClear;
    TPageEditor_UnlocateBlockBoxStyle(e, floated);
    *out_rect = TRect{0, y, outer_w, outer_h};
    TPageEditor_FindFloatPosition(e, outer, left, right, out_rect, *out_side, clear, nullptr);
    return true;
}

// Whether `c` is the float base of a float anchored at the paragraph.
bool AnchoredFloat(TPageEditor* e, tova_pix paragraph, tova_pix c)
{
    return TypeOf(e, c) == TOVA_EDITOR_TYPEID_FLOATBASE && KindOf(e, c) == TOVA_EDITOR_FLOATBASE_ISFLOAT &&
           TPageEditor_Read(e, c, &TEditorFloatBase::fCoordRelativeTo) == paragraph;
}

void MarkFloatPlaced(TPageEditor* e, tova_pix c, bool placed)
{
    const tova_pix mark = TPageEditor_Read(e, c, &TEditorFloatBase::fMark);
    if (TypeOf(e, mark) != TOVA_EDITOR_TYPEID_FLOATMARK) return;
    TPageEditor_EditAs<TEditorFloatMark>(e, mark, [&](TEditorFloatMark* m) {
        m->fWord = placed ? m->fWord | TOVA_EDITOR_FLOATMARK_ADDED : m->fWord & ~TOVA_EDITOR_FLOATMARK_ADDED;
    });
}

// The floats anchored at a paragraph take their place where the lines meet
// their marks; without lines to make, at its top.
bool PlaceFloats(TPageEditor* e, tova_pix paragraph)
{
    const tova_pix block = Parent(e, paragraph);
    // Where the paragraph stands in its float base is asked of the first
    // float anchored at it: both walks go up the whole depth, and most
    // paragraphs of a deeply nested page anchor none.
    bool found = false;
    int32_t py = 0;
    for (tova_pix c = TTree_FirstChild(&e->fTree, block); c && c != paragraph; c = TTree_Next(&e->fTree, c)) {
        if (!AnchoredFloat(e, paragraph, c)) continue;
        if (!found) {
            if (!TPageEditor_AncestorOfType(e, paragraph, TOVA_EDITOR_TYPEID_FLOATBASE)) return true;
            TPageEditor_OffsetInFloatBase(e, paragraph, nullptr, &py);
            found = true;
        }
        if (e->fTextSource) {
            MarkFloatPlaced(e, c, false);
            continue;
        }
        TRect rect;
        int32_t side = 0;
        if (FloatSpot(e, paragraph, c, py, &rect, &side) && !TPageEditor_PlaceFloat(e, paragraph, c, &rect, side))
            return false;
    }
    return true;
}

// The two width words of a float base's mark (a FLOATMARK, INLINEBLOCKMARK or ABSOLUTEMARK).
template <typename Edit>
bool EditMarkWidths(TPageEditor* e, tova_pix base, Edit edit)
{
    const tova_pix mark = TPageEditor_Read(e, base, &TEditorFloatBase::fMark);
    switch (TypeOf(e, mark)) {
    case TOVA_EDITOR_TYPEID_FLOATMARK:
        TPageEditor_EditAs<TEditorFloatMark>(e, mark, [&](TEditorFloatMark* m) { edit(m->fWidths); });
        return true;
    case TOVA_EDITOR_TYPEID_INLINEBLOCKMARK:
        TPageEditor_EditAs<TEditorInlineBlockMark>(e, mark, [&](TEditorInlineBlockMark* m) { edit(m->fWidths); });
        return true;
    case TOVA_EDITOR_TYPEID_ABSOLUTEMARK:
        TPageEditor_EditAs<TEditorAbsoluteMark>(e, mark,
                                                [&](TEditorAbsoluteMark* m) { edit(m->fFormat + TOVA_EDITOR_ABSMARK_MINWIDTH); });
        return true;
    default: return false;
    }
}

void RaiseMarkWidths(TPageEditor* e, tova_pix base, int32_t minimum, int32_t maximum)
{
    EditMarkWidths(e, base, [&](int32_t* w) {
        w[0] = Max(w[0], minimum);
        w[1] = Max(w[1], maximum);
    });
}

// The preferred width of a float's content (its paragraphs' widest lines),
// within the room its own margins, borders and paddings leave in the content
// box of the block that holds its float base, then held to its own minimum and
// maximum width (of its border box under border-box sizing).
int32_t ShrinkToFit(TPageEditor* e, tova_pix block, tova_pix base)
{
    // The sliced width pass of the float base's entry has measured it already.
    if (e->fFormatCtx.fSizedFloatBase != base) {
        TTreeTraverse walk{tova_pix_nil, 0, 0};
        (void)TPageEditor_SizeSubtree(e, &walk, base, -1);
    }
    int32_t minimum = 0, preferred = 0;
    (void)TPageEditor_FloatWidths(e, base, &minimum, &preferred);
    const TEditorBlock own = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const TEditorBlockBoxStyle* own_box = TPageEditor_LocateBlockBoxStyle(e, block);
    const int64_t spacing = int64_t(own_box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT]) +
                            own_box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] + own_box->fPadding[TOVA_EDITOR_SIDE_LEFT] +
                            own_box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
    const int32_t min_width = own_box->fMinWidth, max_width = own_box->fMaxWidth;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    int64_t width = Max(preferred, minimum);
    const tova_pix holder = Parent(e, base);
    if (TypeOf(e, holder) == TOVA_EDITOR_TYPEID_BLOCK) {
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, holder);
        const int32_t inset = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                              box->fPadding[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
        TPageEditor_UnlocateBlockBoxStyle(e, holder);
        const int64_t room = int64_t(TPageEditor_Read(e, holder, &TEditorBlock::fWidth)) - inset -
                             own.fMargin[TOVA_EDITOR_SIDE_LEFT] - own.fMargin[TOVA_EDITOR_SIDE_RIGHT] - spacing;
        width = Max(minimum, int32_t(std::min<int64_t>(preferred, std::max<int64_t>(room, INT32_MIN))));
    }
    const int64_t edges = (own.fBlockFlag & TOVA_EDITOR_BLOCK_BORDERBOX) ? spacing : 0;
    if (max_width != INT_MAX) width = std::min<int64_t>(width, max_width - edges);
    width = std::max<int64_t>(width, min_width - edges);
    return int32_t(std::clamp<int64_t>(width, 0, INT32_MAX));
}

bool HasBottomEdge(TPageEditor* e, tova_pix block)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const bool edge = box->fHeight < 0 &&
                      (box->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] > 0 || box->fPadding[TOVA_EDITOR_SIDE_BOTTOM] > 0);
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    return edge;
}

// Box codes as a set: bit n for code n.
constexpr uint64_t Codes(std::initializer_list<int32_t> codes)
{
    uint64_t set = 0;
    for (int32_t code : codes) set |= uint64_t(1) << code;
    return set;
}
constexpr uint64_t CodeBit(int32_t code) { return code >= 0 && code < 64 ? uint64_t(1) << code : 0; }
inline constexpr uint64_t kAnyCode = ~uint64_t(0);
// The atomic inlines (images, form controls, embedded objects, inline frames)
// floated, positioned, and in a block of their own.
inline constexpr uint64_t kFloatedAtomic = Codes({8, 22, 26, 30, 34});
inline constexpr uint64_t kPositionedAtomic = Codes({9, 23, 27, 31, 35});
inline constexpr uint64_t kOwnBlockAtomic = Codes({10, 24, 28, 32, 36});

bool IsPositioned(uint32_t kind)
{
    return kind == TOVA_EDITOR_FLOATBASE_ISABSOLUTE || kind == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS;
}

// In-flow blocks, marquees and scroll boxes, the root and cell content.
bool HasFinalHeightOnLeave(int32_t block_type)
{
    if (block_type & (TOVA_EDITOR_BOX_FLOATMASK | TOVA_EDITOR_BOX_POSITION_ABSOLUTE)) return false;
    const int32_t display = block_type & TOVA_EDITOR_BOX_DISPLAYMASK;
    return display == TOVA_EDITOR_BOX_DISPLAY_BLOCK || display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE ||
           display == TOVA_EDITOR_BOX_DISPLAY_SCROLL || display == TOVA_EDITOR_BOX_DISPLAY_ROOT ||
           display == TOVA_EDITOR_BOX_DISPLAY_TCELL;
}

// Whether leaving a block collapses its bottom margins into its height. A
// block in the flow does so only through a bottom edge; the roots of their
// own formatting (floats, positioned boxes, the root, table cells, scrolling content)
// whose height follows their content hold their children's margins. A
// carried atomic inline's block is sized by its object.
bool CollapsesOnLeave(TPageEditor* e, tova_pix block)
{
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const int32_t display = b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
    const int32_t position = b.fBlockType & TOVA_EDITOR_BOX_POSITIONMASK;
    const bool floated = (b.fBlockType & TOVA_EDITOR_BOX_FLOATMASK) != 0;
    const bool out_of_flow = position == TOVA_EDITOR_BOX_POSITION_ABSOLUTE || position == TOVA_EDITOR_BOX_POSITION_FIXED;
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const bool auto_height = box->fHeight < 0;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    const int32_t code = b.fElement ? TPageEditor_ElementBindType(e, b.fElement) : 0;
    if (display == TOVA_EDITOR_BOX_DISPLAY_BLOCK && floated) return auto_height || code == TOVA_EDITOR_BIND_FLOATTABLE;
    if ((display == TOVA_EDITOR_BOX_DISPLAY_BLOCK || display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE) && out_of_flow)
        return !(b.fBlockFlag & TOVA_EDITOR_BLOCK_REPEATBOX) && auto_height;
    if (display == TOVA_EDITOR_BOX_DISPLAY_ROOT || display == TOVA_EDITOR_BOX_DISPLAY_TCELL ||
        display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER || display == TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER)
        return true;
    return HasBottomEdge(e, block);
}

// A paragraph measured for a width pass is measured as one run of its
// content, not as the lines of its last layout.
// A paragraph that a time slice left wrapped in part counts too: its text is
// already cut at the breaks of the lines it has.

// Whether the float base's box follows the widths of its content, which are
// then measured before it is laid out: a positioned box of automatic width
// (flagged so), a float and an inline block.
bool MeasuresContent(TPageEditor* e, tova_pix base)
{
    const uint32_t kind = KindOf(e, base);
    if (kind == TOVA_EDITOR_FLOATBASE_ISFLOAT || kind == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK) return true;
    if (!IsPositioned(kind)) return false;
    return TPageEditor_FloatBaseSizesItself(e, base) != 0;
}

// The width pass of a marquee's float base: the widest line of its
// scrolling content, a paragraph a step, kept in the format state while the
// walk goes on. 1 when the walk has finished, 0 when the limit stopped it, -1 on failure.
// The pass also keeps the widest line under each marquee nested in this one
// (in fNestMeasures: the width before it while the walk is inside it, then
// its own), which that marquee's pass takes instead of walking its content
// again: a nest of marquees is walked once, not once per level.
constexpr uint32_t kWidthOpen = UINT32_MAX;
// A float's slot once its mark holds the widths the pass around it found.
constexpr uint32_t kMeasured = UINT32_MAX;

bool IsMarqueeBase(TPageEditor* e, tova_pix pix)
{
    return TypeOf(e, pix) == TOVA_EDITOR_TYPEID_FLOATBASE && KindOf(e, pix) == TOVA_EDITOR_FLOATBASE_ISMARQUEE;
}

int32_t MarqueeWidthPass(TPageEditor* e, TTreeTraverse* io_walk, tova_pix base, int32_t limit_ms)
{
    const uint32_t started = tovaGetTickCountPeer();
    if (!io_walk->fPix) {
        const TPixSlot* found = TPixTable_Find(&e->fNestMeasures, base);
        if (found && found->fA == kWidthOpen) {
            e->fFormatCtx.fSizedWidth = int32_t(found->fB);
            return 1;
        }
        *io_walk = {base, kEnter, 0};
        e->fFormatCtx.fSizedWidth = 0;
    }
    while (io_walk->fPix) {
        const tova_pix pix = io_walk->fPix;
        if (io_walk->fDirection == kEnter) {
            if (pix != base && IsMarqueeBase(e, pix)) {
                if (TPixSlot* slot = TPixTable_Put(&e->fNestMeasures, pix)) {
                    slot->fA = uint32_t(e->fFormatCtx.fSizedWidth);
                    slot->fB = kWidthOpen;
                    e->fFormatCtx.fSizedWidth = 0;
                }
            }
            const bool paragraph = TypeOf(e, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH;
            if (paragraph) {
                TPageEditor_UnwrapForMeasure(e, pix);
                int32_t maximum = 0;
                if (e->fTextSource && !TPageEditor_MeasureParagraphWidths(e, pix, nullptr, nullptr, &maximum, nullptr)) {
                    *io_walk = {tova_pix_nil, kEnter, 0};
                    return -1;
                }
                e->fFormatCtx.fSizedWidth = Max(e->fFormatCtx.fSizedWidth, maximum);
            }
            const tova_pix first = paragraph ? tova_pix_nil : TTree_FirstChild(&e->fTree, pix);
            if (first) *io_walk = {first, kEnter, 0};
            else io_walk->fDirection = kLeave;
        } else if (pix == base) {
            *io_walk = {tova_pix_nil, kEnter, 0};
        } else {
            TPixSlot* slot = IsMarqueeBase(e, pix) ? TPixTable_Find(&e->fNestMeasures, pix) : nullptr;
            if (slot && slot->fB == kWidthOpen && slot->fA != kWidthOpen) {
                const int32_t before = int32_t(slot->fA), inside = e->fFormatCtx.fSizedWidth;
                slot->fA = kWidthOpen;
                slot->fB = uint32_t(inside);
                e->fFormatCtx.fSizedWidth = Max(before, inside);
            }
            const tova_pix next = TTree_Next(&e->fTree, pix);
            *io_walk = next ? TTreeTraverse{next, kEnter, 0} : TTreeTraverse{Parent(e, pix), kLeave, 0};
        }
        if (io_walk->fPix && limit_ms >= 0 && int32_t(tovaGetTickCountPeer() - started) >= limit_ms) return 0;
    }
    return 1;
}

// The widest line of the scrolling content under a marquee's float base, at once.
int32_t ContentWidth(TPageEditor* e, tova_pix base)
{
    TTreeTraverse walk{tova_pix_nil, kEnter, 0};
    (void)MarqueeWidthPass(e, &walk, base, -1);
    return e->fFormatCtx.fSizedWidth;
}

// Content measures taken before no longer stand.
void NewMeasurePass(TPageEditor* e)
{
    if (++e->fMeasurePass == 0) e->fMeasurePass = 1;
    TPixTable_Clear(&e->fContentBottoms);
    TPixTable_Clear(&e->fNestMeasures);
}

void EndTopTable(TPageEditor* e)
{
    e->fFormatCtx.fTopTablePix = tova_pix_nil;
    e->fFormatCtx.fWidthWalk = {tova_pix_nil, kEnter, 0};
    e->fEditorFlag &= ~uint32_t(TOVA_EDITOR_TOPTABLE_WIDTHPASS);
}

// The width pass of a float base that measures its content, in slices: it
// becomes the top table while its walk is unfinished, and the format walk
// comes back to it (kSuspend while the pass goes on). A pass gives 1
// finished, 0 more to do, -1 failed.

Step SizeTopTable(TPageEditor* e, tova_pix base, int32_t budget, WidthPass pass)
{
    TPageEditorFormatCtx& s = e->fFormatCtx;
    if (s.fTopTablePix && s.fTopTablePix != base) EndTopTable(e);  // left behind by a walk that moved on
    if (!s.fTopTablePix) {
        s.fTopTablePix = base;
        s.fWidthWalk = {tova_pix_nil, kEnter, 0};
        s.fFlag &= ~uint32_t(TOVA_EDITOR_FORMATCTX_ROWMARK | TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE);
        s.fRowMarks[0] = s.fRowMarks[1] = -1;
        e->fEditorFlag |= TOVA_EDITOR_TOPTABLE_WIDTHPASS;
    }
    const int32_t result = pass(e, &s.fWidthWalk, base, budget);
    if (result < 0) {
        EndTopTable(e);
        return Step::kFailed;
    }
    // A pass that goes on is work for the next step as much as a slice
    // out of time: unlike a paragraph waiting open for content, it needs no data.
    if (result == 0) {
        e->fSliceOutOfTime = tova_true;
        return Step::kSuspend;
    }
    if (s.fFlag & TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE) {
        // Content came in behind the measure: it is measured again.
        s.fFlag &= ~uint32_t(TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE);
        s.fWidthWalk = {tova_pix_nil, kEnter, 0};
        NewMeasurePass(e);
        e->fSliceOutOfTime = tova_true;
        return Step::kSuspend;
    }
    EndTopTable(e);
    s.fSizedFloatBase = base;
    return Step::kGoOn;
}

// The width pass an item takes before its layout; nil when it takes none: a
// table in its wrapper block, a marquee's float base, and a float base whose
// box follows the widths of its content.
WidthPass WidthPassOf(TPageEditor* e, tova_pix pix)
{
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_TABLE:
        return TypeOf(e, Parent(e, pix)) == TOVA_EDITOR_TYPEID_BLOCK ? TPageEditor_SizeSubtree : nullptr;
    case TOVA_EDITOR_TYPEID_FLOATBASE:
        if (MeasuresContent(e, pix)) return TPageEditor_SizeSubtree;
        return KindOf(e, pix) == TOVA_EDITOR_FLOATBASE_ISMARQUEE ? MarqueeWidthPass : nullptr;
    default: return nullptr;
    }
}

// The width pass of an item at once, without a top table; a table takes its
// own style first. False on failure, the tables of the item reset.
bool SizeAtOnce(TPageEditor* e, tova_pix pix, WidthPass pass)
{
    TPageEditorFormatCtx& s = e->fFormatCtx;
    s.fFlag &= ~uint32_t(TOVA_EDITOR_FORMATCTX_ROWMARK);
    s.fRowMarks[0] = s.fRowMarks[1] = -1;
    if (!pass) return true;
    if (TypeOf(e, pix) == TOVA_EDITOR_TYPEID_TABLE && !TPageEditor_ApplyTableEntryStyle(e, pix)) {
        TPageEditor_ResetTableState(e, pix, nullptr);
        return false;
    }
    // Blocks that the pass finds shorter keep their height pending, as under a top table.
    const uint32_t measuring = e->fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS;
    e->fEditorFlag |= TOVA_EDITOR_TOPTABLE_WIDTHPASS;
    TTreeTraverse walk{tova_pix_nil, kEnter, 0};
    const int32_t finished = pass(e, &walk, pix, -1);
    e->fEditorFlag = (e->fEditorFlag & ~uint32_t(TOVA_EDITOR_TOPTABLE_WIDTHPASS)) | measuring;
    if (finished < 0) return false;
    TOVA_ASSERT_MSG(finished > 0 && !walk.fPix, "a width pass without limit left unfinished");
    s.fSizedFloatBase = pix;
    return true;
}

// The content block of a marquee or scroll box takes its width and box from
// the block around its item; a marquee's content waits off the box's edge,
// a scroll box's keeps the place it was scrolled to.
bool PlaceScrollingContent(TPageEditor* e, tova_pix inner, tova_pix base)
{
    const tova_pix item = Parent(e, base);
    const tova_pix outer = Parent(e, item);
    const tova_pix element = TPageEditor_Read(e, inner, &TEditorBlock::fElement);
    if (TypeOf(e, outer) != TOVA_EDITOR_TYPEID_BLOCK || !element) return true;
    const bool marquee = TypeOf(e, item) == TOVA_EDITOR_TYPEID_MARQUEE;
    if (marquee) {
        // The sliced width pass of the float base's entry has measured it already.
        const int32_t content = e->fFormatCtx.fSizedFloatBase == base ? e->fFormatCtx.fSizedWidth : ContentWidth(e, base);
        TPageEditor_EditAs<TEditorMarquee>(
            e, item, [&](TEditorMarquee* m) { m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_CONTENTWIDTH] = content; });
    }
    if (!TPageEditor_ApplyMarqueeOuterBox(e, element)) return false;
    // The depot's marquee update, run once its height is known, gives a marquee's content its start.
    if (marquee) {
        TPageEditor_EditAs<TEditorFloatBase>(e, base, [](TEditorFloatBase* f) { f->fX = TOVA_MARQUEE_CONTENT_PARKED_X; });
        return true;
    }
    // Its leaving holds the scrolled place within the content laid out. One
    // that scrolls is laid out a bar's width narrower than the box.
    const TEditorScroll scrolled = TPageEditor_CopyOf<TEditorScroll>(e, item);
    if (TPageEditor_ScrollBoxScrolls(e, outer))
        TPageEditor_EditAs<TEditorBlock>(
            e, inner, [](TEditorBlock* b) { b->fSpecifiedWidth = Max(b->fSpecifiedWidth - TOVA_EDITOR_SCROLLBAR_WIDTH, 0); });
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, outer);
    const int32_t x = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t y = box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + box->fPadding[TOVA_EDITOR_SIDE_TOP];
    TPageEditor_UnlocateBlockBoxStyle(e, outer);
    TPageEditor_EditAs<TEditorFloatBase>(e, base, [&](TEditorFloatBase* f) {
        f->fX = x - scrolled.fScrollX;
        f->fY = y - scrolled.fScrollY;
    });
    return true;
}

// A block that holds positioned boxes has them formatted again in their own
// contexts after it, when their place depends on its size.
void MarkDelayedContexts(TPageEditor* e, tova_pix block)
{
    for (tova_pix c = TTree_FirstChild(&e->fTree, block); TypeOf(e, c) == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK;
         c = TTree_Next(&e->fTree, c)) {
        const tova_pix context = TPageEditor_Read(e, c, &TEditorDelayedFormatMark::fContext);
        TOVA_ASSERT_MSG(context != tova_pix_nil, "a delayed format mark without its context");
        if (TypeOf(e, context) != TOVA_EDITOR_TYPEID_CONTEXT) continue;
        const tova_pix base = FloatBaseOfContext(e, context);
        const uint32_t flag = TPageEditor_Read(e, base, &TEditorFloatBase::fFlag);
        TOVA_ASSERT_MSG((flag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISABSOLUTE,
                        "a delayed context without an absolute float base");
        if (!(flag & TOVA_EDITOR_FLOATBASE_DEPENDSONCONTAINING) || context == e->fFormattingContext) continue;
        TPageEditor_EditAs<TEditorContext>(e, context,
                                           [](TEditorContext* r) { r->fFormatCtx.fFlag |= TOVA_EDITOR_FORMATCTX_NEEDFORMAT; });
        if (e->fPageLayout) e->fPageLayout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING;
    }
}

// The principal block of a float base of automatic height reaches down past
// the floats inside it; a float's or inline block's height stays within its
// limits.
void EncloseFloats(TPageEditor* e, tova_pix base, uint32_t kind)
{
    const tova_pix block = TTree_FirstChild(&e->fTree, base);
    if (TypeOf(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const TEditorBlockBoxStyle style = *box;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    const int64_t bottom_inset = int64_t(style.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM]) + style.fPadding[TOVA_EDITOR_SIDE_BOTTOM];
    const int64_t inset = bottom_inset + style.fBorderWidth[TOVA_EDITOR_SIDE_TOP] + style.fPadding[TOVA_EDITOR_SIDE_TOP];
    int64_t height = b.fHeight;
    if (style.fHeight < 0) {
        const int64_t content_bottom = int64_t(b.fY == INT_MIN ? 0 : b.fY) + b.fHeight - bottom_inset;
        height += TPageEditor_Clearance(e, base, Clamp(content_bottom), TOVA_STYLE_ENUM_BOTH);
    }
    if (kind == TOVA_EDITOR_FLOATBASE_ISFLOAT || kind == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK) {
        if (style.fMaxHeight != INT_MAX && height > style.fMaxHeight + inset) height = style.fMaxHeight + inset;
        if (height < style.fMinHeight + inset) height = style.fMinHeight + inset;
    }
    if (height != b.fHeight)
        TPageEditor_EditAs<TEditorBlock>(e, block, [&](TEditorBlock* r) { r->fHeight = Clamp(height); });
}

// Where the positioned boxes of a paragraph would have stood in its flow:
// the lines that hold their marks have placed them where the marks stand
// (without lines made, at the left of the line); below the last line when
// no line holds them.
void SetStaticPositions(TPageEditor* e, tova_pix paragraph)
{
    const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(e, paragraph);
    for (tova_pix c = TTree_FirstChild(&e->fTree, paragraph); c; c = TTree_Next(&e->fTree, c)) {
        if (TypeOf(e, c) != TOVA_EDITOR_TYPEID_ABSOLUTEMARK) continue;
        int32_t x = 0, y = p.fHeight;
        bool in_line = false;
        for (tova_pix l = p.fLineRoot ? TTree_FirstChild(&e->fTree, p.fLineRoot) : tova_pix_nil; l;
             l = TTree_Next(&e->fTree, l)) {
            const TEditorLineRecord line = TPageEditor_Read(e, l, &TEditorLine::fLine);
            if (!line.fLast) continue;
            const int32_t order = TTree_CompareOrder(&e->fTree, c, TOVA_DOWN, line.fLast, TOVA_DOWN);
            if (order != TOVA_TREE_ORDER_FIRST && order != TOVA_TREE_ORDER_SAME) continue;
            x = line.fX;
            y = line.fY;
            in_line = true;
            break;
        }
        if (in_line && e->fTextSource) continue;
        TPageEditor_EditAs<TEditorAbsoluteMark>(e, c, [&](TEditorAbsoluteMark* m) {
            m->fFormat[TOVA_EDITOR_ABSMARK_STATICX] = x;
            m->fFormat[TOVA_EDITOR_ABSMARK_STATICY] = y;
        });
    }
}

// The replaced items of a paragraph take their size before its lines are
// made. A wrap that goes on in an open paragraph sizes only those from its
// open last line on: the lines before are made and keep their items' sizes,
// and a page of many pictures in one paragraph would size them all again
// each time one more is appended.
bool SizeImages(TPageEditor* e, tova_pix paragraph, bool resumed)
{
    return TPageEditor_ApplyParagraphObjects(e, paragraph, TPageEditor_Read(e, paragraph, &TEditorParagraph::fWidth),
                                             resumed ? TPageEditor_WrapResumeItem(e, paragraph) : tova_pix_nil);
}

// The box computation a block runs when the walk enters it, chosen by its
// block type (box kind with its float and position bits) and its element's
// box code; the first row that matches decides.
using EntryBox = TPageEditorEntryBox;
inline constexpr int32_t kAny = -1;
struct EntryRow {
    int32_t fDisplay;   // the box kind, kAny
    int32_t fFloat;     // float bits, kAny
    int32_t fPosition;  // position bits, kAny; relative counts as in flow
    uint64_t fBoxCodes;
    EntryBox fBox;
};
constexpr EntryRow kEntryRows[] = {
    // Out of flow first: absolutely and fixed positioned marquees, atomic inlines, tables and blocks.
    {kAny, kAny, TOVA_EDITOR_BOX_POSITION_ABSOLUTE, kPositionedAtomic, EntryBox::kPositionedAtomic},
    {kAny, kAny, TOVA_EDITOR_BOX_POSITION_FIXED, kPositionedAtomic, EntryBox::kPositionedAtomic},
    {kAny, kAny, TOVA_EDITOR_BOX_POSITION_ABSOLUTE, Codes({TOVA_EDITOR_BIND_POSITIONEDTABLE}), EntryBox::kPositionedTable},
    {kAny, kAny, TOVA_EDITOR_BOX_POSITION_FIXED, Codes({TOVA_EDITOR_BIND_POSITIONEDTABLE}), EntryBox::kPositionedTable},
    {TOVA_EDITOR_BOX_DISPLAY_MARQUEE, kAny, TOVA_EDITOR_BOX_POSITION_ABSOLUTE, Codes({TOVA_EDITOR_BIND_POSITIONEDMARQUEE}), EntryBox::kPositionedMarquee},
    {TOVA_EDITOR_BOX_DISPLAY_MARQUEE, kAny, TOVA_EDITOR_BOX_POSITION_FIXED, Codes({TOVA_EDITOR_BIND_POSITIONEDMARQUEE}), EntryBox::kPositionedMarquee},
    {kAny, kAny, TOVA_EDITOR_BOX_POSITION_ABSOLUTE, kAnyCode, EntryBox::kPositioned},
    {kAny, kAny, TOVA_EDITOR_BOX_POSITION_FIXED, kAnyCode, EntryBox::kPositioned},
    // Floats: a floated block sizes as a float, the block of a floated atomic
    // inline as its object. The block of a floated or inline table follows
    // its table: the table's entry step sizes it when the walk enters the table.
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_LEFT, kAny, Codes({TOVA_EDITOR_BIND_FLOATBLOCK}), EntryBox::kFloatWidth},
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_RIGHT, kAny, Codes({TOVA_EDITOR_BIND_FLOATBLOCK}), EntryBox::kFloatWidth},
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_LEFT, kAny, kFloatedAtomic, EntryBox::kCarrierWidth},
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_RIGHT, kAny, kFloatedAtomic, EntryBox::kCarrierWidth},
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_LEFT, kAny, Codes({TOVA_EDITOR_BIND_FLOATTABLE}), EntryBox::kTableStep},
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_RIGHT, kAny, Codes({TOVA_EDITOR_BIND_FLOATTABLE}), EntryBox::kTableStep},
    {TOVA_EDITOR_BOX_DISPLAY_INLINEBLOCK, kAny, kAny, Codes({TOVA_EDITOR_BIND_INLINEBLOCK}), EntryBox::kFloatWidth},
    {TOVA_EDITOR_BOX_DISPLAY_INLINEBLOCK, kAny, kAny, Codes({TOVA_EDITOR_BIND_INLINETABLE}), EntryBox::kTableStep},
    // In flow: a block of any kind (the body's among them), the block around
    // a marquee's or scroll box's item, and the block of an atomic inline of its own.
    {kAny, TOVA_EDITOR_BOX_FLOAT_NONE, kAny, Codes({TOVA_EDITOR_BIND_BLOCK}), EntryBox::kBlockWidth},
    {TOVA_EDITOR_BOX_DISPLAY_MARQUEE, TOVA_EDITOR_BOX_FLOAT_NONE, kAny, Codes({TOVA_EDITOR_BIND_MARQUEE}), EntryBox::kMarqueeWidth},
    {TOVA_EDITOR_BOX_DISPLAY_SCROLL, TOVA_EDITOR_BOX_FLOAT_NONE, kAny, Codes({TOVA_EDITOR_BIND_SCROLL}), EntryBox::kMarqueeWidth},
    {TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BOX_FLOAT_NONE, kAny, kOwnBlockAtomic, EntryBox::kCarrierWidth},
    // The content a marquee or scroll box moves: placed inside the block around its item.
    {TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER, kAny, kAny, kAnyCode, EntryBox::kScrollingContent},
    {TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER, kAny, kAny, kAnyCode, EntryBox::kScrollingContent},
};

}  // namespace formatwalk

TPageEditorEntryBox TPageEditor_EntryBoxOf(int32_t block_type, int32_t box_code)
{
    const int32_t display = block_type & TOVA_EDITOR_BOX_DISPLAYMASK;
    const int32_t floating = block_type & TOVA_EDITOR_BOX_FLOATMASK;
    int32_t position = block_type & TOVA_EDITOR_BOX_POSITIONMASK;
    if (position == TOVA_EDITOR_BOX_POSITION_RELATIVE) position = 0;
    auto matches = [](int32_t want, int32_t have) { return want == kAny || want == have; };
    const uint64_t code = CodeBit(box_code);
    for (const EntryRow& row : kEntryRows)
        if (matches(row.fDisplay, display) && matches(row.fFloat, floating) && matches(row.fPosition, position) &&
            (row.fBoxCodes & code))
            return row.fBox;
    return EntryBox::kNone;
}

namespace formatwalk {

// The block an atomic inline stands in: the block of its item's paragraph.
tova_pix CarrierOf(TPageEditor* e, tova_pix element)
{
    const tova_pix box = TPageEditor_ElementBoxPix(e, element);
    if (TypeOf(e, box) != TOVA_EDITOR_TYPEID_INLINE) return tova_pix_nil;
    return Parent(e, Parent(e, TPageEditor_Read(e, box, &TEditorInline::fContent)));
}

// A block made for an element whose box is another block (the content block
// of a marquee or scroll box is the element's box, the block around the item
// takes its widths too; an atomic inline's box is its inline, whose block
// carries it) still runs its element's computation; any other block of an
// element runs it only as that element's box.
bool ComputeEntryBox(TPageEditor* e, tova_pix block, const TEditorBlock& b)
{
    if (!b.fElement) return true;
    const int32_t code = TPageEditor_ElementBindType(e, b.fElement);
    const EntryBox box = TPageEditor_EntryBoxOf(b.fBlockType, code);
    const bool scrolling = code == TOVA_EDITOR_BIND_MARQUEE || code == TOVA_EDITOR_BIND_SCROLL;
    if (box == EntryBox::kCarrierWidth)
        return CarrierOf(e, b.fElement) != block || TPageEditor_ApplyFloatBaseWidth(e, b.fElement, block) != 0;
    const bool positioned = box == EntryBox::kPositioned || box == EntryBox::kPositionedTable ||
                            box == EntryBox::kPositionedMarquee || box == EntryBox::kPositionedAtomic;
    if (!scrolling && !positioned && TPageEditor_ElementBoxPix(e, b.fElement) != block) return true;
    // The positioned box's principal block, not the blocks inside it.
    if (positioned &&
        (TypeOf(e, Parent(e, block)) != TOVA_EDITOR_TYPEID_FLOATBASE || !IsPositioned(KindOf(e, Parent(e, block)))))
        return true;
    switch (box) {
    case EntryBox::kBlockWidth: return TPageEditor_ApplyBlockWidth(e, b.fElement, block) != 0;
    case EntryBox::kFloatWidth: return TPageEditor_ApplyFloatWidth(e, b.fElement, block) != 0;
    // A positioned table's block is placed and sized here, once; the table's
    // entry step leaves the block's width to it.
    case EntryBox::kPositioned:
    case EntryBox::kPositionedTable: return TPageEditor_ApplyPositionedBox(e, b.fElement, block) != 0;
    case EntryBox::kPositionedAtomic: return TPageEditor_ApplyInlinePositionedBox(e, b.fElement, block) != 0;
    case EntryBox::kPositionedMarquee: return TPageEditor_ApplyMarqueeWidth(e, b.fElement) != 0;
    case EntryBox::kMarqueeWidth: return TPageEditor_ApplyMarqueeInnerWidth(e, b.fElement) != 0;
    case EntryBox::kScrollingContent: {
        const tova_pix base = Parent(e, block);
        const uint32_t kind = KindOf(e, base);
        if (kind == TOVA_EDITOR_FLOATBASE_ISMARQUEE || kind == TOVA_EDITOR_FLOATBASE_ISSCROLL)
            return PlaceScrollingContent(e, block, base);
        return true;
    }
    case EntryBox::kCarrierWidth:
    case EntryBox::kTableStep:
    case EntryBox::kNone: break;
    }
    return true;
}

// Entering an item; `skip` leaves its children out. `sized` is the item
// whose width pass has just run at once: it is entered without the reuse test.
Step Enter(TPageEditor* e, tova_pix pix, int32_t budget, bool* skip, tova_pix sized)
{
    *skip = false;
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_FLOATBASE:
        if (pix != sized) {
            if (TPageEditor_CanKeepFloatBase(e, pix)) {
                // Its layout stays; the grids of its tables are not walked.
                *skip = true;
                TPageEditor_ResetTableState(e, pix, nullptr);
                return Step::kGoOn;
            }
            e->fFormatCtx.fSizedFloatBase = tova_pix_nil;
            if (const WidthPass pass = WidthPassOf(e, pix)) {
                if (budget < 0) return Step::kAtOnce;
                if (const Step sized_now = SizeTopTable(e, pix, budget, pass); sized_now != Step::kGoOn) return sized_now;
            }
        }
        ResetBands(e, pix);
        TPageEditor_EditAs<TEditorFloatBase>(e, pix, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_LAYOUTBEGUN; });
        return Step::kGoOn;
    case TOVA_EDITOR_TYPEID_BLOCK: {
        TPageEditor_EditAs<TEditorBlock>(e, pix, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_FORMATTED; });
        const TEditorBlock entered = TPageEditor_CopyOf<TEditorBlock>(e, pix);
        const int32_t display = entered.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
        if (display == TOVA_EDITOR_BOX_DISPLAY_ROOT && e->fPageLayout && e->fPageLayout->fFormatWidth > 0)
            TPageEditor_EditAs<TEditorBlock>(e, pix, [&](TEditorBlock* r) { r->fSpecifiedWidth = e->fPageLayout->fFormatWidth; });
        // The containing width is known now: the block's box follows it.
        if (!ComputeEntryBox(e, pix, entered)) return Step::kFailed;
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, pix);
        if (TypeOf(e, Parent(e, pix)) == TOVA_EDITOR_TYPEID_BLOCK) {
            const bool scrolling = b.fElement && (display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE ||
                                                  display == TOVA_EDITOR_BOX_DISPLAY_SCROLL);
            if (!TPageEditor_PlaceBlock(e, pix)) return Step::kFailed;
            // An anonymous table has no style to bound its automatic width:
            // the room its wrapper has beside floats does.
            TPageEditor_FitAnonymousBlockBesideFloats(e, pix);
            // Beside floats a scrolling box takes the room they leave.
            return !scrolling || TPageEditor_RefreshBlockWidth(e, b.fElement, pix) ? Step::kGoOn : Step::kFailed;
        }
        // The principal block of a float base stands at its margins; a float or
        // inline block of automatic width shrinks to its content.
        const tova_pix base = Parent(e, pix);
        const uint32_t kind = KindOf(e, base);
        if (b.fSpecifiedWidth < 0 && (kind == TOVA_EDITOR_FLOATBASE_ISFLOAT || kind == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK))
            TPageEditor_EditAs<TEditorBlock>(e, pix, [&](TEditorBlock* r) { r->fSpecifiedWidth = ShrinkToFit(e, pix, base); });
        TPageEditor_InitBlockGeometry(e, pix);
        return Step::kGoOn;
    }
    case TOVA_EDITOR_TYPEID_PARAGRAPH: {
        *skip = true;
        const bool resumed = e->fFormatCtx.fNextPixInParagraph == pix;
        if (!resumed && (!TPageEditor_PlaceParagraph(e, pix) || !PlaceFloats(e, pix)))
            return Step::kFailed;
        // A paragraph resumed after the page maker appended to it may hold new images.
        if (!SizeImages(e, pix, resumed)) return Step::kFailed;
        const int32_t old = TPageEditor_Read(e, pix, &TEditorParagraph::fHeight);
        TPageEditorWrapRequest request{0, 0, budget, tova_false, 0, 0};
        // Lines wrapped before the memory ran out stand: their height reaches
        // the blocks above, or the page shows nothing of what was laid out.
        const bool whole = !e->fTextSource || TPageEditor_WrapParagraph(e, pix, &request);
        const TEditorParagraph wrapped = TPageEditor_CopyOf<TEditorParagraph>(e, pix);
        // The lines reach their block as far as their box and their ink go:
        // a block of set height or width that they stand out of shows them
        // there, and the page is as large as what they take.
        const int32_t y = wrapped.fY == INT_MIN ? 0 : wrapped.fY;
        const bool wrapped_here = e->fTextSource != nullptr;
        const int32_t top = wrapped_here && request.fTop < y ? request.fTop : TOVA_EDITOR_REACH_NONE_LEFT;
        const int32_t right =
            wrapped_here ? Clamp(std::max(int64_t(request.fRight), int64_t(wrapped.fX) + std::max(wrapped.fWidth, 0)))
                         : TOVA_EDITOR_REACH_NONE_RIGHT;
        const int32_t bottom =
            wrapped_here ? Clamp(std::max(int64_t(request.fBottom), int64_t(y) + wrapped.fHeight))
                         : TOVA_EDITOR_REACH_NONE_RIGHT;
        const int32_t left = wrapped_here && request.fLeft < wrapped.fX ? request.fLeft : TOVA_EDITOR_REACH_NONE_LEFT;
        if (!TPageEditor_PropagateOverhang(e, pix, Clamp(int64_t(wrapped.fHeight) - old + 1), left, right, 0, top,
                                           bottom) ||
            !whole)
            return Step::kFailed;
        if (request.fSuspended) {
            e->fFormatCtx.fNextPixInParagraph = pix;
            return Step::kSuspend;
        }
        e->fFormatCtx.fNextPixInParagraph = tova_pix_nil;
        SetStaticPositions(e, pix);
        return Step::kGoOn;
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        // The cells are measured in slices first, the table being the top
        // table; its own style comes before, once per pass.
        if (pix != sized && TypeOf(e, Parent(e, pix)) == TOVA_EDITOR_TYPEID_BLOCK) {
            if (budget < 0) return Step::kAtOnce;
            if (e->fFormatCtx.fTopTablePix != pix && !TPageEditor_ApplyTableEntryStyle(e, pix)) return Step::kFailed;
            if (const Step sized_now = SizeTopTable(e, pix, budget, TPageEditor_SizeSubtree); sized_now != Step::kGoOn)
                return sized_now;
        }
        tova_bool skip_rows = tova_true;
        if (!TPageEditor_EnterTable(e, pix, &skip_rows)) return Step::kFailed;
        *skip = skip_rows != 0;
        return Step::kGoOn;
    }
    default: return Step::kGoOn;
    }
}

Step Leave(TPageEditor* e, tova_pix pix)
{
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        if (CollapsesOnLeave(e, pix) && !TPageEditor_CollapseMargins(e, pix, tova_true)) return Step::kFailed;
        // Its height is final now: a height that a top table's width pass lowered is no longer pending.
        if (HasFinalHeightOnLeave(TPageEditor_Read(e, pix, &TEditorBlock::fBlockType)))
            TPageEditor_EditAs<TEditorBlock>(e, pix, [](TEditorBlock* b) { b->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_HEIGHTPENDING); });
        if (TPageEditor_Read(e, pix, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE)
            MarkDelayedContexts(e, pix);
        return Step::kGoOn;
    }
    case TOVA_EDITOR_TYPEID_FLOATBASE: {
        const uint32_t kind = KindOf(e, pix);
        const uint32_t flag = TPageEditor_Read(e, pix, &TEditorFloatBase::fFlag);
        const bool reusable_kind = kind == TOVA_EDITOR_FLOATBASE_ISFLOAT || kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL;
        if (reusable_kind && e->fFormatCtx.fPendingFloatBase == pix) e->fFormatCtx.fPendingFloatBase = tova_pix_nil;
        // Cells and captions that only their table lays out.
        if ((kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL || kind == TOVA_EDITOR_FLOATBASE_ISTABLECAPTION) &&
            !(flag & TOVA_EDITOR_FLOATBASE_WALKED))
            return Step::kGoOn;
        if (e->fEditorFlag & TOVA_EDITOR_FULL_RELAYOUT) {
            TPageEditor_EditAs<TEditorFloatBase>(e, pix, [](TEditorFloatBase* f) { f->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_REUSABLE); });
        } else if (reusable_kind) {
            if (flag & TOVA_EDITOR_FLOATBASE_REUSABLE) return Step::kGoOn;  // its layout was kept
            if (flag & TOVA_EDITOR_FLOATBASE_LAYOUTBEGUN)
                TPageEditor_EditAs<TEditorFloatBase>(e, pix, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_REUSABLE; });
        }
        EncloseFloats(e, pix, kind);
        // A box anchored at its bottom stands where its laid-out height puts it.
        if (IsPositioned(kind)) TPageEditor_ResolveBottomAnchor(e, pix);
        if (kind == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK) {
            const tova_pix block = TTree_FirstChild(&e->fTree, pix);
            const tova_pix element = TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK
                                         ? TPageEditor_Read(e, block, &TEditorBlock::fElement)
                                         : tova_pix_nil;
            if (element && !TPageEditor_ApplyInlineBlockMarkSize(e, element)) return Step::kFailed;
        }
        return Step::kGoOn;
    }
    case TOVA_EDITOR_TYPEID_MARQUEE:
    case TOVA_EDITOR_TYPEID_SCROLL:
        // The block around the item is as high as the content it scrolls.
        if (!TPageEditor_PropagateOverhang(e, pix, 1, TOVA_EDITOR_REACH_NONE_LEFT, TOVA_EDITOR_REACH_NONE_RIGHT, 0,
                                           TOVA_EDITOR_REACH_NONE_LEFT, TOVA_EDITOR_REACH_NONE_RIGHT))
            return Step::kFailed;
        if (TypeOf(e, pix) == TOVA_EDITOR_TYPEID_MARQUEE && e->fPageDepot) {
            // Its height is known now: the depot puts the content where its timer has it.
            const tova_pix record =
                tova_pix(TPageEditor_Read(e, pix, &TEditorMarquee::fMarquee).fWords[TOVA_EDITOR_MARQUEE_RECORD]);
            if (record) TPageDepot_UpdateMarquee(e->fPageDepot, record, TOVA_MARQUEE_UPDATE_FORMAT);
        }
        // A marquee that no timer moves stands at its natural place.
        if (TypeOf(e, pix) == TOVA_EDITOR_TYPEID_MARQUEE) TPageEditor_PlaceParkedMarquee(e, pix);
        else TPageEditor_PlaceScrollBoxContent(e, pix);
        return Step::kGoOn;
    case TOVA_EDITOR_TYPEID_TABLE: return TPageEditor_LeaveTable(e, pix) ? Step::kGoOn : Step::kFailed;
    default: return Step::kGoOn;
    }
}

// Past an item whose subtree is done: its next sibling, else its parent's leaving.
void Past(TPageEditor* e, TTreeTraverse* io_walk, tova_pix pix, tova_pix root)
{
    if (pix == root) {
        *io_walk = {tova_pix_nil, kEnter, 0};
        return;
    }
    const tova_pix next = TTree_Next(&e->fTree, pix);
    *io_walk = next ? TTreeTraverse{next, kEnter, 0} : TTreeTraverse{Parent(e, pix), kLeave, 0};
}

// One step of a walk over `root`; false when the walk had ended. An item
// that takes its width pass at once is formatted as a whole by
// TPageEditor_FormatSubtreeNow when `io_sized` is nil; otherwise (the walk
// of such a subtree) it is sized where it stands and entered, and becomes
// `*io_sized`: subtrees nested to any depth need no deeper call.
bool WalkStep(TPageEditor* e, TTreeTraverse* io_walk, tova_pix root, int32_t budget, tova_pix* io_sized, Step* out)
{
    const tova_pix pix = io_walk->fPix;
    if (!pix) return false;
    if (io_walk->fDirection == kEnter) {
        bool skip = false;
        *out = Enter(e, pix, budget, &skip, io_sized ? *io_sized : tova_pix_nil);
        if (*out == Step::kAtOnce && !io_sized) {
            *out = TPageEditor_FormatSubtreeNow(e, pix) ? Step::kGoOn : Step::kFailed;
            Past(e, io_walk, pix, root);
            return true;
        }
        if (*out == Step::kAtOnce) {
            *io_sized = pix;
            *out = SizeAtOnce(e, pix, WidthPassOf(e, pix)) ? Enter(e, pix, budget, &skip, pix) : Step::kFailed;
        }
        if (*out == Step::kSuspend || *out == Step::kFailed) return true;  // a paragraph goes on next time
        const tova_pix first = skip ? tova_pix_nil : TTree_FirstChild(&e->fTree, pix);
        if (first) *io_walk = {first, kEnter, 0};
        else io_walk->fDirection = kLeave;
        return true;
    }
    *out = Leave(e, pix);
    Past(e, io_walk, pix, root);
    return true;
}

void BeginContext(TPageEditor* e, tova_pix context)
{
    TOVA_ASSERT_MSG(!e->fFormattingContext, "a second context begun");
    e->fFormattingContext = context;
    ++e->fFormatsBegun;  // what the last append mark knew may change now
    e->fFormatCtx = TPageEditor_Read(e, context, &TEditorContext::fFormatCtx);
}

void EndContext(TPageEditor* e, tova_pix context)
{
    TOVA_ASSERT_MSG(e->fFormattingContext == context, "another context ended");
    const TPageEditorFormatCtx state = e->fFormatCtx;
    TPageEditor_EditAs<TEditorContext>(e, context, [&](TEditorContext* c) { c->fFormatCtx = state; });
    e->fFormatCtx = TPageEditorFormatCtx{};
    e->fFormatCtx.fDirtyFromY = INT_MAX;
    e->fFormattingContext = tova_pix_nil;
}

// What a context's walk starts from: nothing done, nothing counted as waiting.
void ResetWalk(TPageEditor* e)
{
    TPageEditorFormatCtx& s = e->fFormatCtx;
    if (s.fFlag & TOVA_EDITOR_FORMATCTX_APPENDED) {
        TOVA_ASSERT_MSG(e->fDirtyContexts > 0, "fDirtyContexts below 0");
        if (e->fDirtyContexts > 0) --e->fDirtyContexts;
    }
    s.fFlag &= ~uint32_t(TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT | TOVA_EDITOR_FORMATCTX_APPENDED |
                         TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE);
    s.fWalk = {tova_pix_nil, kEnter, 0};
    NewMeasurePass(e);
    if (s.fTopTablePix) EndTopTable(e);
    s.fWidthWalk = {tova_pix_nil, kEnter, 0};
    s.fSizedFloatBase = tova_pix_nil;
    s.fNextPixInParagraph = tova_pix_nil;
    s.fPendingFloatBase = tova_pix_nil;
}

// Starts the walk again at the float base; what was appended now counts as taken.
// The grids of the tables it holds are made anew by the walk.
void Restart(TPageEditor* e, tova_pix context)
{
    ResetWalk(e);
    e->fFormatCtx.fDirtyFromY = INT_MAX;
    e->fFormatCtx.fWalk = {FloatBaseOfContext(e, context), kEnter, 0};
    TPageEditor_FreeTableInfos(e, e->fFormatCtx.fWalk.fPix);
}

// A walk that failed stays where it got; the table grids it left are dropped.
void Abandon(TPageEditor* e, tova_pix context)
{
    e->fFormatCtx.fWalk = {tova_pix_nil, kEnter, 0};
    TPageEditor_ResetTableState(e, FloatBaseOfContext(e, context), nullptr);
}

// Boxes whose layout depends on all of their content: a change inside one
// formats it again as a whole.
bool IsRestartCandidate(TPageEditor* e, tova_pix pix, int32_t id)
{
    switch (id) {
    case TOVA_EDITOR_TYPEID_FLOATBASE: {
        const uint32_t flag = TPageEditor_Read(e, pix, &TEditorFloatBase::fFlag);
        const uint32_t kind = flag & TOVA_EDITOR_FLOATBASE_KINDMASK;
        // Floats and inline blocks shrink to their content here too.
        return (flag & TOVA_EDITOR_FLOATBASE_SIZESITSELF) || kind == TOVA_EDITOR_FLOATBASE_ISFLOAT ||
               kind == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK;
    }
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const uint32_t flag = TPageEditor_Read(e, pix, &TEditorBlock::fBlockFlag);
        return (flag & TOVA_EDITOR_BLOCK_FORMATTED) && (flag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    }
    case TOVA_EDITOR_TYPEID_TABLE:
    case TOVA_EDITOR_TYPEID_MARQUEE: return true;
    default: return false;
    }
}

// The floats anchored in the flow of a float base before `below` take their
// place in its bands again.
bool ReplaceFloatsBefore(TPageEditor* e, tova_pix base, tova_pix below)
{
    bool ok = true;
    bool done = false;
    // Walked in document order, a base that holds `below` meets every item
    // before it first: what the walk meets is before it unless it is one of
    // its ancestors, and those come from the top down. (Comparing each item
    // with `below` went through the siblings between them, which over
    // thousands of paragraphs side by side costs the square of their number.)
    const bool held = TPageEditor_IsAncestorOf(e, base, below);
    std::vector<tova_pix> ancestors;  // below's under the base, the nearest first
    if (held)
        for (tova_pix p = Parent(e, below); p && p != base; p = Parent(e, p)) ancestors.push_back(p);
    TPageEditor_WalkDown(e, base, [&](tova_pix pix) -> int32_t {
        if (done || pix == below) {
            done = true;
            return 1;
        }
        if (pix == base) return 0;
        const int32_t id = TypeOf(e, pix);
        if (held) {
            if (!ancestors.empty() && pix == ancestors.back()) {
                ancestors.pop_back();
                return 0;
            }
        } else if (TPageEditor_IsAncestorOf(e, pix, below)) {
            return 0;
        } else if (TTree_CompareOrder(&e->fTree, pix, TOVA_DOWN, below, TOVA_DOWN) != TOVA_TREE_ORDER_FIRST) {
            done = true;
            return 1;
        }
        if (id == TOVA_EDITOR_TYPEID_BLOCK || id == TOVA_EDITOR_TYPEID_SCROLL) return 0;
        if (id == TOVA_EDITOR_TYPEID_PARAGRAPH)
            return (TPageEditor_Read(e, pix, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_HOLDS_FLOATS) ? 0 : 2;
        if (id != TOVA_EDITOR_TYPEID_FLOATMARK) return 2;
        const TEditorFloatMark mark = TPageEditor_CopyOf<TEditorFloatMark>(e, pix);
        const tova_pix floated = TTree_FirstChild(&e->fTree, mark.fFloatBase);
        if (!mark.fFloatBase || !(TPageEditor_Read(e, mark.fFloatBase, &TEditorFloatBase::fFlag) &
                                  TOVA_EDITOR_FLOATBASE_LAYOUTBEGUN) ||
            TypeOf(e, floated) != TOVA_EDITOR_TYPEID_BLOCK) {
            tovaDebugPrintfPeer("[Trace] %s:%d\n", __FILE__, __LINE__);
            return 2;
        }
        const tova_pix paragraph = Parent(e, pix);
        int32_t px = 0, py = 0;
        TPageEditor_OffsetInFloatBase(e, paragraph, &px, &py);
        const TEditorFloatBase f = TPageEditor_CopyOf<TEditorFloatBase>(e, mark.fFloatBase);
        const TEditorBlock fb = TPageEditor_CopyOf<TEditorBlock>(e, floated);
        const TRect rect{f.fX + px, f.fY + py,
                         fb.fWidth + fb.fMargin[TOVA_EDITOR_SIDE_LEFT] + fb.fMargin[TOVA_EDITOR_SIDE_RIGHT],
                         fb.fHeight + fb.fMargin[TOVA_EDITOR_SIDE_TOP] + fb.fMargin[TOVA_EDITOR_SIDE_BOTTOM]};
        const int32_t side = (fb.fBlockType & TOVA_EDITOR_BOX_FLOATMASK) == TOVA_EDITOR_BOX_FLOAT_LEFT ? 2 : 3;
        if (!TPageEditor_AddFloat(e, base, &rect, side)) {
            ok = false;
            done = true;
            return 1;
        }
        return 2;
    });
    return ok;
}

// Whether `ancestor` is `item` or holds it.
bool Holds(TPageEditor* e, tova_pix ancestor, tova_pix item)
{
    for (tova_pix p = item; p; p = Parent(e, p))
        if (p == ancestor) return true;
    return false;
}

// Whether a float anchored in `level` before `item` has its place in the bands.
bool HoldsPlacedFloatBefore(TPageEditor* e, tova_pix level, tova_pix item)
{
    // The level is the box a collapse moves: it holds the item, and no float
    // base lies between them (a collapse stops at one). Walked in document
    // order, the item is met before anything after it, and a float base met
    // on the way is one before it. (Comparing every step with the item walks
    // the ancestors of both, which in blocks nested thousands deep, all
    // collapsing into one level, costs the depth's cube.)
    TOVA_ASSERT_MSG(Holds(e, level, item), "floats moved for a block outside the box that moves");
    bool found = false;
    TPageEditor_WalkDown(e, level, [&](tova_pix pix) -> int32_t {
        if (found || pix == item) return 1;
        if (TypeOf(e, pix) != TOVA_EDITOR_TYPEID_FLOATBASE) return 0;
        if (KindOf(e, pix) == TOVA_EDITOR_FLOATBASE_ISFLOAT) {
            const tova_pix mark = TPageEditor_Read(e, pix, &TEditorFloatBase::fMark);
            found = TypeOf(e, mark) == TOVA_EDITOR_TYPEID_FLOATMARK &&
                    (TPageEditor_Read(e, mark, &TEditorFloatMark::fWord) & TOVA_EDITOR_FLOATMARK_ADDED);
        }
        return found ? 1 : 2;  // a float base's own floats keep to its own bands
    });
    return found;
}

}  // namespace formatwalk

tova_bool TPageEditor_MoveFloatsBefore(TPageEditor* editor, tova_pix level, tova_pix item)
{
    const tova_pix base = TPageEditor_AncestorOfType(editor, item, TOVA_EDITOR_TYPEID_FLOATBASE);
    if (!base || !HoldsPlacedFloatBefore(editor, level, item)) return tova_true;
    ResetBands(editor, base);
    return ReplaceFloatsBefore(editor, base, item) ? tova_true : tova_false;
}

tova_bool TPageEditor_FloatWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_minimum, int32_t* out_maximum)
{
    int32_t minimum = 0, maximum = 0;
    const bool found = EditMarkWidths(editor, float_base, [&](int32_t* w) {
        minimum = w[0];
        maximum = w[1];
    });
    if (out_minimum) *out_minimum = minimum;
    if (out_maximum) *out_maximum = maximum;
    return found ? tova_true : tova_false;
}

tova_bool TPageEditor_FloatBoxWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_minimum,
                                     int32_t* out_maximum)
{
    int32_t minimum = 0, maximum = 0;
    if (!TPageEditor_FloatWidths(editor, float_base, &minimum, &maximum)) return tova_false;
    // Beside the lines around it a float takes the room of its margin box.
    int64_t around = 0;
    const tova_pix block = TTree_FirstChild(&editor->fTree, float_base);
    if (TypeOf(editor, block) == TOVA_EDITOR_TYPEID_BLOCK) {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, block);
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, block);
        around = int64_t(box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT]) + box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                 box->fPadding[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT] +
                 b.fMargin[TOVA_EDITOR_SIDE_LEFT] + b.fMargin[TOVA_EDITOR_SIDE_RIGHT];
        TPageEditor_UnlocateBlockBoxStyle(editor, block);
    }
    const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    if (out_minimum) *out_minimum = clamp(around + minimum);
    if (out_maximum) *out_maximum = clamp(around + maximum);
    return tova_true;
}

namespace {

bool IsHolderKind(uint32_t kind)
{
    return kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL || kind == TOVA_EDITOR_FLOATBASE_ISTABLECAPTION;
}

// The float base of the cell or caption around an item, below the root of a
// width pass; nil when the item lies in the root's own flow.
tova_pix HolderBaseOf(TPageEditor* e, tova_pix pix, tova_pix root)
{
    for (tova_pix p = Parent(e, pix); p && p != root; p = Parent(e, p))
        if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_FLOATBASE) return IsHolderKind(KindOf(e, p)) ? p : tova_pix_nil;
    return tova_pix_nil;
}

bool InFixedTable(TPageEditor* e, tova_pix cell)
{
    const tova_pix table = Parent(e, Parent(e, Parent(e, cell)));
    return TypeOf(e, table) == TOVA_EDITOR_TYPEID_TABLE &&
           TPageEditor_TableLayout(e, table) == TOVA_STYLE_ENUM_FIXED;
}

}  // namespace

void TPageEditor_ResetTableState(TPageEditor* editor, tova_pix pix, int32_t* io_visited)
{
    if (pix) {
        TPageEditor_WalkDown(editor, pix, [&](tova_pix item) {
            if (io_visited) ++*io_visited;
            const int32_t id = TypeOf(editor, item);
            if (id == TOVA_EDITOR_TYPEID_TABLE) TPageEditor_FreeTableInfo(editor, TPageEditor_TableInfoOf(editor, item));
            return id == TOVA_EDITOR_TYPEID_PARAGRAPH ? 2 : 0;
        });
    }
    TPageEditorFormatCtx& s = editor->fFormatCtx;
    s.fFlag &= ~uint32_t(TOVA_EDITOR_FORMATCTX_ROWMARK);
    s.fRowMarks[0] = s.fRowMarks[1] = -1;
}

tova_bool TPageEditor_InlineBlockMeasuredOnItsLine(TPageEditor* editor, tova_pix float_base)
{
    if (TypeOf(editor, float_base) != TOVA_EDITOR_TYPEID_FLOATBASE ||
        KindOf(editor, float_base) != TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK)
        return tova_false;
    const tova_pix block = TTree_FirstChild(&editor->fTree, float_base);
    return TypeOf(editor, block) == TOVA_EDITOR_TYPEID_BLOCK && TPageEditor_StyledBlockWidth(editor, block) < 0
               ? tova_true
               : tova_false;
}

int32_t TPageEditor_SizeSubtree(TPageEditor* editor, TTreeTraverse* io_walk, tova_pix float_base, int32_t limit_ms)
{
    const uint32_t started = tovaGetTickCountPeer();
    if (!io_walk->fPix) {
        // A float the pass of a float around it measured keeps that measure
        // in its mark: walking it again would walk a nest of floats once per level.
        const TPixSlot* found = TPixTable_Find(&editor->fNestMeasures, float_base);
        if (found && found->fA == kMeasured) return 1;
        *io_walk = {float_base, kEnter, 0};
    }
    bool ok = true;
    while (io_walk->fPix && ok) {
        const tova_pix pix = io_walk->fPix;
        const int32_t id = TypeOf(editor, pix);
        // Inside a cell or caption the content is measured as the table
        // measures it, the whole holder at once when the walk leaves it; the
        // walk goes in only for the tables nested there, measured first.
        const tova_pix holder_base = pix == float_base ? tova_pix_nil : HolderBaseOf(editor, pix, float_base);
        if (io_walk->fDirection == kEnter) {
            bool skip = false;
            if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
                const uint32_t kind = KindOf(editor, pix);
                if (IsHolderKind(kind)) {
                    const tova_pix holder = Parent(editor, pix);
                    skip = TPageEditor_HolderMeasured(editor, pix) ||
                           (TypeOf(editor, holder) == TOVA_EDITOR_TYPEID_TCELL && InFixedTable(editor, holder));
                    TPageEditor_EditAs<TEditorFloatBase>(editor, pix, [](TEditorFloatBase* f) { f->fFlag |= 0x80; });
                } else if (holder_base) {
                    // The holder's measure passes over floats and positioned boxes in it.
                    skip = kind != TOVA_EDITOR_FLOATBASE_ISMARQUEE && kind != TOVA_EDITOR_FLOATBASE_ISSCROLL;
                } else if (pix != float_base && TPageEditor_InlineBlockMeasuredOnItsLine(editor, pix)) {
                    // Measured again in its line, which holds the next one
                    // nested in it: counted here too, every level of nesting
                    // would double the measure.
                    skip = true;
                } else {
                    TPageEditor_EditAs<TEditorFloatBase>(editor, pix, [](TEditorFloatBase* f) { f->fFlag |= 0x80; });
                    EditMarkWidths(editor, pix, [](int32_t* w) { w[0] = w[1] = 0; });
                }
            } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
                skip = true;
                if (!holder_base) {
                    // The lines of an earlier layout would count in the measure; the
                    // layout after this pass wraps the paragraph anew anyway.
                    TPageEditor_UnwrapForMeasure(editor, pix);
                    int32_t minimum = 0, maximum = 0;
                    // Without a text source there is no text to measure.
                    ok = TPageEditor_MeasureParagraphObjects(editor, pix) &&
                         (!editor->fTextSource || TPageEditor_MeasureParagraphWidths(editor, pix, nullptr, &minimum, &maximum, nullptr));
                    if (ok)
                        RaiseMarkWidths(editor, TPageEditor_AncestorOfType(editor, pix, TOVA_EDITOR_TYPEID_FLOATBASE),
                                        minimum, maximum);
                }
            } else if (id == TOVA_EDITOR_TYPEID_MARQUEE) {
                skip = true;  // its own width pass
            }
            const tova_pix first = skip ? tova_pix_nil : TTree_FirstChild(&editor->fTree, pix);
            if (first) *io_walk = {first, kEnter, 0};
            else io_walk->fDirection = kLeave;
        } else {
            if (id == TOVA_EDITOR_TYPEID_FLOATBASE && pix != float_base) {
                const tova_pix holder = Parent(editor, pix);
                if (IsHolderKind(KindOf(editor, pix))) {
                    if (!(TypeOf(editor, holder) == TOVA_EDITOR_TYPEID_TCELL && InFixedTable(editor, holder)))
                        ok = TPageEditor_MeasureHolderContent(editor, holder) != 0;
                } else if (!holder_base && !TPageEditor_InlineBlockMeasuredOnItsLine(editor, pix)) {
                    // A nested float's widths count for the one around it.
                    int32_t minimum = 0, maximum = 0;
                    if (TPixSlot* slot = TPixTable_Put(&editor->fNestMeasures, pix)) slot->fA = kMeasured;
                    if (TPageEditor_FloatBoxWidths(editor, pix, &minimum, &maximum))
                        RaiseMarkWidths(editor, TPageEditor_AncestorOfType(editor, pix, TOVA_EDITOR_TYPEID_FLOATBASE),
                                        minimum, maximum);
                }
            } else if (id == TOVA_EDITOR_TYPEID_TABLE && pix != float_base) {
                // Measured after its cells, before the box around it counts it:
                // afresh, as a measure an earlier walk left may be stale.
                ok = TPageEditor_MeasureTable(editor, pix) != 0;
                int32_t minimum = 0, maximum = 0;
                if (ok && !holder_base) {
                    ok = TPageEditor_TableWidths(editor, pix, &minimum, &maximum) != 0;
                    if (ok)
                        RaiseMarkWidths(editor, TPageEditor_AncestorOfType(editor, pix, TOVA_EDITOR_TYPEID_FLOATBASE),
                                        minimum, maximum);
                }
            }
            if (!ok) break;
            if (pix == float_base) {
                *io_walk = {tova_pix_nil, kEnter, 0};
                return 1;
            }
            const tova_pix next = TTree_Next(&editor->fTree, pix);
            if (next) *io_walk = {next, kEnter, 0};
            else *io_walk = {Parent(editor, pix), kLeave, 0};
        }
        if (ok && limit_ms >= 0 && int32_t(tovaGetTickCountPeer() - started) >= limit_ms) return 0;
    }
    if (ok) return 1;
    // Grids half measured no longer match their tables.
    *io_walk = {tova_pix_nil, kEnter, 0};
    TPageEditor_ResetTableState(editor, float_base, nullptr);
    return -1;
}

namespace {

tova_pix Up(TPageEditor* e, tova_pix pix, int32_t levels)
{
    for (; pix && levels > 0; --levels) pix = Parent(e, pix);
    return pix;
}

void ForgetLayout(TPageEditor* e, tova_pix base)
{
    if (!base) return;
    TOVA_ASSERT_MSG(TypeOf(e, base) == TOVA_EDITOR_TYPEID_FLOATBASE, "the float base of a box is no FLOATBASE");
    if (TypeOf(e, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return;
    TPageEditor_EditAs<TEditorFloatBase>(e, base,
                                         [](TEditorFloatBase* f) { f->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT); });
}

// 2 when what lies below the element holds no float base of its own to forget.
int32_t ForgetFloatBaseOf(TPageEditor* editor, tova_pix e)
{
    if (TypeOf(editor, e) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
    const tova_pix box = TPageEditor_ElementBoxPix(editor, e);
    switch (TPageEditor_ElementBindType(editor, e)) {
    case TOVA_EDITOR_BIND_FLOATBLOCK:
    case TOVA_EDITOR_BIND_POSITIONEDBLOCK:
    case TOVA_EDITOR_BIND_INLINEBLOCK:
    case TOVA_EDITOR_BIND_TCAPTION:
    case TOVA_EDITOR_BIND_TCELL:
    case TOVA_EDITOR_BIND_MARQUEE:
    case TOVA_EDITOR_BIND_SCROLL: ForgetLayout(editor, Parent(editor, box)); return 0;
    case TOVA_EDITOR_BIND_INLINETABLE:
    case TOVA_EDITOR_BIND_FLOATTABLE:
    case TOVA_EDITOR_BIND_POSITIONEDTABLE: ForgetLayout(editor, Up(editor, box, 2)); return 0;
    // The floated and positioned forms of the replaced inlines.
    case 8: case 9: case 22: case 23: case 26: case 27: case 30: case 31: case 34: case 35: {
        // An inline's boxes lie in the paragraph of its content.
        const tova_pix content = TypeOf(editor, box) == TOVA_EDITOR_TYPEID_INLINE
                                     ? TPageEditor_Read(editor, box, &TEditorInline::fContent)
                                     : tova_pix_nil;
        if (content) ForgetLayout(editor, Up(editor, content, 3));
        return 2;
    }
    case TOVA_EDITOR_BIND_POSITIONEDMARQUEE: {
        const tova_pix base = Parent(editor, box);
        ForgetLayout(editor, base);
        ForgetLayout(editor, Up(editor, base, 3));
        return 0;
    }
    case TOVA_EDITOR_BIND_NONE:
    case TOVA_EDITOR_BIND_INPUT: return 2;
    default: return 0;
    }
}

// The cells a table part made for content it cannot hold stand for no
// element: the walk over the elements never reaches their float bases.
void ForgetMadeCells(TPageEditor* editor, tova_pix box)
{
    for (tova_pix at = box ? TTree_FirstChild(&editor->fTree, box) : tova_pix_nil; at; at = TTree_Next(&editor->fTree, at)) {
        const int32_t type = TypeOf(editor, at);
        if (!(TPageEditor_ItemVariantFlag(editor, at) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) && type != TOVA_EDITOR_TYPEID_TABLE)
            continue;
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE)
            ForgetLayout(editor, at);
        else
            ForgetMadeCells(editor, at);
    }
}

}  // namespace

void TPageEditor_ResetFloatBaseStates(TPageEditor* editor, tova_pix subtree)
{
    TPageEditor_WalkDown(editor, subtree,
                         [&](tova_pix e) -> int32_t { return e == subtree ? 0 : ForgetFloatBaseOf(editor, e); });
    ForgetMadeCells(editor, TPageEditor_ElementBoxPix(editor, subtree));
}

void TPageEditor_ResetFloatBaseStatesFrom(TPageEditor* editor, tova_pix subtree, tova_pix from, tova_bool from_only)
{
    bool below = from != subtree;
    for (tova_pix up = Parent(editor, from); below && up != subtree; up = Parent(editor, up))
        below = up != tova_pix_nil;
    if (!below) {
        TPageEditor_ResetFloatBaseStates(editor, subtree);
        return;
    }
    // The elements before `from` keep their float bases: a cell or float whose
    // width changes is laid out again by its own checks.
    ForgetMadeCells(editor, TPageEditor_ElementBoxPix(editor, subtree));
    for (tova_pix at = from; at != tova_pix_nil;) {
        TPageEditor_WalkDown(editor, at, [&](tova_pix e) { return ForgetFloatBaseOf(editor, e); });
        if (from_only) break;
        tova_pix next = TTree_Next(&editor->fTree, at);
        while (next == tova_pix_nil && (at = Parent(editor, at)) != subtree && at != tova_pix_nil)
            next = TTree_Next(&editor->fTree, at);
        at = next;
    }
}

namespace {

// Content appended to a float after its layout is not formatted yet: such a
// float is never kept as it is.
bool HoldsUnformatted(TPageEditor* e, tova_pix root)
{
    const tova_pix found = TPageEditor_WalkDown(e, root, [&](tova_pix pix) -> int32_t {
        switch (TypeOf(e, pix)) {
        case TOVA_EDITOR_TYPEID_BLOCK:
            return (TPageEditor_Read(e, pix, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_FORMATTED) ? 0 : 1;
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            return (TPageEditor_Read(e, pix, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED) ? 2 : 1;
        case TOVA_EDITOR_TYPEID_TABLE: return TPageEditor_TableRowsWalked(e, pix) ? 0 : 2;
        default: return 0;
        }
    });
    return found != tova_pix_nil;
}

// Under fit-to-width a block wider than the fit width makes the floats and
// cells around it be laid out again, however little else changed. Only the
// root context's full format of a page of no fixed width is fitted, and one
// float base at a time. False when `float_base` itself turned out too wide.
bool FitsWidth(TPageEditor* e, tova_pix float_base)
{
    const int32_t fit = e->fFitWidth;
    if (!TPageEditor_FitToWidth(e) || fit == -1 || e->fFormattingContext != e->fContextRoot ||
        e->fFormatCtx.fPendingFloatBase)
        return true;
    TPageEditor_WalkDown(e, float_base, [&](tova_pix pix) {
        const int32_t id = TypeOf(e, pix);
        if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) return 2;
        if (id != TOVA_EDITOR_TYPEID_BLOCK) return 0;
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, pix);
        if (b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) return 0;
        int64_t content = int64_t(b.fWidth) - b.fMargin[TOVA_EDITOR_SIDE_LEFT] - b.fMargin[TOVA_EDITOR_SIDE_RIGHT];
        if (b.fBoxStyle) {
            const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, pix);
            content -= int64_t(box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT]) + box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                       box->fPadding[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
            TPageEditor_UnlocateBlockBoxStyle(e, pix);
        }
        if (content <= fit) return 0;
        for (tova_pix up = pix; up; up = up == float_base ? tova_pix_nil : Parent(e, up)) {
            const uint32_t kind = TypeOf(e, up) == TOVA_EDITOR_TYPEID_FLOATBASE ? KindOf(e, up) : 0;
            if (kind == TOVA_EDITOR_FLOATBASE_ISFLOAT || kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL)
                TPageEditor_EditAs<TEditorFloatBase>(e, up, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_TOOWIDE; });
        }
        return 0;
    });
    if (!(TPageEditor_Read(e, float_base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_TOOWIDE)) return true;
    e->fFormatCtx.fPendingFloatBase = float_base;
    return false;
}

bool LaidOutAsBefore(uint32_t flag)
{
    return (flag & TOVA_EDITOR_FLOATBASE_REUSABLE) && !(flag & TOVA_EDITOR_FLOATBASE_TOOWIDE);
}

}  // namespace

tova_bool TPageEditor_CellLayoutStands(TPageEditor* editor, tova_pix float_base)
{
    const TEditorFloatBase f = TPageEditor_CopyOf<TEditorFloatBase>(editor, float_base);
    const bool cell = (f.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISTABLECELL &&
                      (f.fFlag & TOVA_EDITOR_FLOATBASE_WALKED);
    return cell && f.fMeasuredPass != 0 && LaidOutAsBefore(f.fFlag) && !(editor->fEditorFlag & TOVA_EDITOR_FULL_RELAYOUT) &&
                   !HoldsUnformatted(editor, float_base)
               ? tova_true
               : tova_false;
}

tova_bool TPageEditor_CanKeepFloatBase(TPageEditor* editor, tova_pix float_base)
{
    const TEditorFloatBase f = TPageEditor_CopyOf<TEditorFloatBase>(editor, float_base);
    const uint32_t kind = f.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK;
    if ((kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL || kind == TOVA_EDITOR_FLOATBASE_ISTABLECAPTION) &&
        !(f.fFlag & TOVA_EDITOR_FLOATBASE_WALKED))
        return tova_true;
    auto forget = [&] {
        TPageEditor_EditAs<TEditorFloatBase>(editor, float_base, [](TEditorFloatBase* r) {
            r->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_REUSABLE | TOVA_EDITOR_FLOATBASE_TOOWIDE);
        });
    };
    if (editor->fEditorFlag & TOVA_EDITOR_FULL_RELAYOUT) {
        forget();
        return tova_false;
    }
    if (kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL) {
        // A cell's layout depends on the width its table gives it.
        const tova_pix cell = Parent(editor, float_base);
        if (TypeOf(editor, cell) != TOVA_EDITOR_TYPEID_TCELL) return tova_false;
        const int32_t width = TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_WIDTH);
        if (LaidOutAsBefore(f.fFlag) && TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_LAIDOUTWIDTH) == width &&
            !HoldsUnformatted(editor, float_base) && FitsWidth(editor, float_base))
            return tova_true;
        TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_LAIDOUTWIDTH, width);
        forget();
        return tova_false;
    }
    if (kind != TOVA_EDITOR_FLOATBASE_ISFLOAT || TypeOf(editor, f.fMark) != TOVA_EDITOR_TYPEID_FLOATMARK) return tova_false;
    // What a float's layout depends on: its containing block's width and computed height.
    int32_t width = INT_MIN, height = INT_MIN;
    const tova_pix floated = TTree_FirstChild(&editor->fTree, float_base);
    const tova_pix element = TypeOf(editor, floated) == TOVA_EDITOR_TYPEID_BLOCK
                                 ? TPageEditor_Read(editor, floated, &TEditorBlock::fElement)
                                 : tova_pix_nil;
    const tova_pix holder = Parent(editor, float_base);
    if (element && TPageEditor_ElementBindType(editor, element) == TOVA_EDITOR_BIND_FLOATBLOCK &&
        TypeOf(editor, holder) == TOVA_EDITOR_TYPEID_BLOCK) {
        width = TPageEditor_Read(editor, holder, &TEditorBlock::fSpecifiedWidth);
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, holder);
        height = box->fHeight;
        TPageEditor_UnlocateBlockBoxStyle(editor, holder);
    }
    const TEditorFloatMark mark = TPageEditor_CopyOf<TEditorFloatMark>(editor, f.fMark);
    if (LaidOutAsBefore(f.fFlag) && width != INT_MIN && mark.fWidths[2] == width && mark.fWidths[3] == height &&
        !HoldsUnformatted(editor, float_base) && FitsWidth(editor, float_base))
        return tova_true;
    TPageEditor_EditAs<TEditorFloatMark>(editor, f.fMark, [&](TEditorFloatMark* m) {
        m->fWidths[2] = width;
        m->fWidths[3] = height;
    });
    forget();
    return tova_false;
}

tova_bool TPageEditor_FloatSpot(TPageEditor* editor, tova_pix paragraph, tova_pix float_base, int32_t line_y,
                                TRect* out_rect, int32_t* out_side)
{
    int32_t py = 0;
    TPageEditor_OffsetInFloatBase(editor, paragraph, nullptr, &py);
    return FloatSpot(editor, paragraph, float_base, Clamp(int64_t(py) + line_y), out_rect, out_side) ? tova_true
                                                                                                       : tova_false;
}

tova_bool TPageEditor_PlaceFloat(TPageEditor* editor, tova_pix paragraph, tova_pix float_base, const TRect* rect,
                                 int32_t side)
{
    const tova_pix outer = TPageEditor_AncestorOfType(editor, paragraph, TOVA_EDITOR_TYPEID_FLOATBASE);
    if (!outer || !TPageEditor_AddFloat(editor, outer, rect, side)) return tova_false;
    int32_t px = 0, py = 0;
    TPageEditor_OffsetInFloatBase(editor, paragraph, &px, &py);
    // The float base lies relative to its paragraph.
    TPageEditor_EditAs<TEditorFloatBase>(editor, float_base, [&](TEditorFloatBase* f) {
        f->fX = rect->fX - px;
        f->fY = rect->fY - py;
    });
    MarkFloatPlaced(editor, float_base, true);
    return tova_true;
}
