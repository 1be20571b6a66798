// Formatting: page positions of items, the canvas size and the scroll position kept within it.
#include <climits>
#include <initializer_list>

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

namespace {

// The positions of the items a walk followed a reference to, the latest few:
// boxes nested at their static place on one axis only refer to two items each,
// whose walks meet again at every level above, and each is walked once.
struct PositionMemo {
    static constexpr int32_t kSize = 8;
    tova_pix fPix[kSize] = {};
    int32_t fX[kSize] = {}, fY[kSize] = {}, fFlags[kSize] = {};
    int32_t fNext = 0;
};

using KnownPlace = TEditorKnownPlace;

int32_t Position(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y, PositionMemo* memo);

int32_t ReferencedPosition(TPageEditor* editor, tova_pix ref, int32_t* out_x, int32_t* out_y, PositionMemo* memo)
{
    for (int32_t k = 0; k < PositionMemo::kSize; ++k)
        if (memo->fPix[k] == ref) {
            *out_x = memo->fX[k];
            *out_y = memo->fY[k];
            return memo->fFlags[k];
        }
    *out_x = *out_y = 0;
    const int32_t flags = Position(editor, ref, out_x, out_y, memo);
    const int32_t k = memo->fNext;
    memo->fPix[k] = ref;
    memo->fX[k] = *out_x;
    memo->fY[k] = *out_y;
    memo->fFlags[k] = flags;
    memo->fNext = (k + 1) % PositionMemo::kSize;
    return flags;
}

int32_t RawPosition(TPageEditor* editor, tova_pix pix, int64_t* out_x, int64_t* out_y, PositionMemo* memo,
                    const KnownPlace* known)
{
    int32_t flags = 0;
    int64_t x = 0, y = 0;
    for (tova_pix p = pix; p;) {
        const int32_t id = TypeOf(editor, p);
        tova_pix next = Parent(editor, p);
        if (id == TOVA_EDITOR_TYPEID_CONTEXT || id == TOVA_EDITOR_TYPEID_FLOATCONTEXT) break;
        const KnownPlace* at = known;
        while (at && at->fPix != p) at = at->fAlso;
        if (at) {
            x += at->fX;
            y += at->fY;
            flags |= at->fFlags;
            // A block climbed through rather than started from: its clip counts too.
            if (p != pix && id == TOVA_EDITOR_TYPEID_BLOCK &&
                (TPageEditor_CopyOf<TEditorBlock>(editor, p).fBlockFlag & TOVA_EDITOR_BLOCK_OVERFLOWMASK) ==
                    TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED)
                flags |= TOVA_EDITOR_POSITION_OUTOFFLOW;
            break;
        }
        if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, p);
            x += b.fX;
            y += b.fY == INT_MIN ? 0 : b.fY;
            if (b.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) {
                const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, p);
                x += box->fOffsetX;
                y += box->fOffsetY;
                TPageEditor_UnlocateBlockBoxStyle(editor, p);
            }
            if (p != pix && (b.fBlockFlag & TOVA_EDITOR_BLOCK_OVERFLOWMASK) == TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED)
                flags |= TOVA_EDITOR_POSITION_OUTOFFLOW;
        } else if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            const TEditorFloatBase f = TPageEditor_CopyOf<TEditorFloatBase>(editor, p);
            x += f.fX;
            y += f.fY;
            const uint32_t kind = f.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK;
            const bool fixed = kind == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS;
            if (fixed) flags |= TOVA_EDITOR_POSITION_FIXED | TOVA_EDITOR_POSITION_SCROLLX | TOVA_EDITOR_POSITION_SCROLLY;
            if (kind == TOVA_EDITOR_FLOATBASE_ISMARQUEE) flags |= TOVA_EDITOR_POSITION_OUTOFFLOW;
            const tova_pix ref_x = f.fCoordRelativeToX ? f.fCoordRelativeToX : f.fCoordRelativeTo;
            const tova_pix ref_y = f.fCoordRelativeToY ? f.fCoordRelativeToY : f.fCoordRelativeTo;
            if (ref_x != ref_y) {
                // A box at its static place on one axis only: each axis follows its own reference.
                int32_t ax = 0, ay = 0, unused = 0;
                if (ref_x) flags |= ReferencedPosition(editor, ref_x, &ax, &unused, memo) & ~TOVA_EDITOR_POSITION_SCROLLMASK;
                if (ref_y) flags |= ReferencedPosition(editor, ref_y, &unused, &ay, memo) & ~TOVA_EDITOR_POSITION_SCROLLMASK;
                x += ax;
                y += ay;
                break;
            }
            if (ref_x) next = ref_x;
            else if (fixed) break;  // fixed boxes stand in the view
        } else {
            int32_t ox = 0, oy = 0;
            if (id == TOVA_EDITOR_TYPEID_PARAGRAPH || id == TOVA_EDITOR_TYPEID_TABLE || id == TOVA_EDITOR_TYPEID_TCAPTION ||
                id == TOVA_EDITOR_TYPEID_TCELL) {
                // Their own offsets, as the offsets in a float base count them.
                TPageEditor_OffsetInFloatBase(editor, p, &ox, &oy);
                int32_t px = 0, py = 0;
                TPageEditor_OffsetInFloatBase(editor, Parent(editor, p), &px, &py);
                x += ox - px;
                y += oy - py;
            }
        }
        p = next;
    }
    *out_x = x;
    *out_y = y;
    return flags;
}

int32_t PlacedPosition(TPageEditor* editor, int64_t x, int64_t y, int32_t flags, int32_t* io_x, int32_t* io_y)
{
    const TPageLayout* layout = editor->fPageLayout;
    if (layout && (flags & TOVA_EDITOR_POSITION_SCROLLX)) x += layout->fScrollX;
    if (layout && (flags & TOVA_EDITOR_POSITION_SCROLLY)) y += layout->fScrollY;
    // Boxes nested far out stand at the edge of what a position holds, not
    // wrapped round to before the page.
    *io_x = Clamp(int64_t(*io_x) + x);
    *io_y = Clamp(int64_t(*io_y) + y);
    return flags;
}

int32_t Position(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y, PositionMemo* memo)
{
    int64_t x = 0, y = 0;
    const int32_t flags = RawPosition(editor, pix, &x, &y, memo, nullptr);
    return PlacedPosition(editor, x, y, flags, io_x, io_y);
}

}  // namespace

int32_t TPageEditor_ItemPosition(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y)
{
    PositionMemo memo;
    return Position(editor, pix, io_x, io_y, &memo);
}

int32_t TPageEditor_ItemPositionFrom(TPageEditor* editor, tova_pix pix, const TEditorKnownPlace* known,
                                     TEditorKnownPlace* out_place, int32_t* io_x, int32_t* io_y)
{
    PositionMemo memo;
    int64_t x = 0, y = 0;
    const int32_t flags = RawPosition(editor, pix, &x, &y, &memo, known);
    if (out_place) *out_place = TEditorKnownPlace{pix, x, y, flags};
    return PlacedPosition(editor, x, y, flags, io_x, io_y);
}

namespace {

struct SpanSearch {
    tova_pix fContext;
    bool fFound;
};

void NoteSpannedContext(void* user, tova_pix context)
{
    auto* s = static_cast<SpanSearch*>(user);
    if (context == s->fContext) s->fFound = true;
}

// Where the lines of an inline context that spans paragraphs lie, from its
// block's origin, before its inline's offsets: its recorded area holds only
// the paragraph wrapped last. Each paragraph is placed from the block, so
// one in a nested block counts where it stands. False when no line holds it.
bool SpannedArea(TPageEditor* e, tova_pix context, tova_pix block, TRect* out)
{
    PositionMemo memo;
    int64_t bx = 0, by = 0;
    (void)RawPosition(e, block, &bx, &by, &memo, nullptr);
    bool any = false;
    TPageEditor_WalkDown(e, block, [&](tova_pix pix) -> int32_t {
        if (TypeOf(e, pix) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
        const TEditorParagraph para = TPageEditor_CopyOf<TEditorParagraph>(e, pix);
        if (!para.fLineRoot || para.fY == INT_MIN) return 2;
        int64_t px = 0, py = 0;
        (void)RawPosition(e, pix, &px, &py, &memo, nullptr);
        for (tova_pix line = TTree_FirstChild(&e->fTree, para.fLineRoot); line; line = TTree_Next(&e->fTree, line)) {
            const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
            SpanSearch search{context, false};
            TPageEditor_VisitItemContexts(e, l.fFirst, l.fLast, NoteSpannedContext, &search);
            if (!search.fFound) continue;
            const TRect r{Clamp(px - bx), Clamp(py - by + l.fY), para.fWidth < 0 ? 0 : para.fWidth, l.fHeight};
            if (any) TRect_BoundRect(out, &r, out);
            else *out = r;
            any = true;
        }
        return 2;
    });
    return any;
}

// The extent of a context's block on the page, and its position flags; false
// when the context has no block yet.
// `io_known` is the block of the context before, whose place a context nested
// in it climbs to; it becomes this context's block.
bool ContextExtent(TPageEditor* e, tova_pix context, int32_t id, KnownPlace* io_known, int64_t* out_right,
                   int64_t* out_bottom, int32_t* out_flags)
{
    tova_pix block = tova_pix_nil;
    if (id == TOVA_EDITOR_TYPEID_CONTEXT || id == TOVA_EDITOR_TYPEID_FLOATCONTEXT) {
        const tova_pix base = id == TOVA_EDITOR_TYPEID_CONTEXT ? FloatBaseOfContext(e, context)
                                                                : TPageEditor_Read(e, context, &TEditorFloatContext::fFloatBase);
        block = base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
    } else if (id == TOVA_EDITOR_TYPEID_BLOCKCONTEXT) {
        block = TPageEditor_Read(e, context, &TEditorBlockContext::fBlock);
    } else {
        block = TPageEditor_Read(e, context, &TEditorInlineContext::fBlock);
    }
    if (TypeOf(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return false;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    int64_t right = 0, bottom = 0;
    if (id == TOVA_EDITOR_TYPEID_INLINECONTEXT) {
        // An inline's area lies where its line puts the inline.
        const TEditorInlineContext ctx = TPageEditor_CopyOf<TEditorInlineContext>(e, context);
        int32_t ox = 0, oy = 0;
        TPageEditor_InlineOffsets(e, ctx.fInline, &ox, &oy);
        TRect area = TPageEditor_InlineContextArea(e, context);
        if (ctx.fSpansParagraphs) (void)SpannedArea(e, context, block, &area);
        right = int64_t(ox) + area.fX + area.fWidth;
        bottom = int64_t(oy) + area.fY + area.fHeight;
    } else {
        TPageEditorBlockInfoEx hangs;
        TPageEditor_ItemOverhangs(e, block, &hangs);
        right = int64_t(b.fWidth) + hangs.fOverhangWidth;
        bottom = int64_t(b.fHeight) + hangs.fOverhangHeight;
    }
    int64_t raw_x = 0, raw_y = 0;
    PositionMemo memo;
    const int32_t raw_flags = RawPosition(e, block, &raw_x, &raw_y, &memo, io_known->fPix ? io_known : nullptr);
    *io_known = KnownPlace{block, raw_x, raw_y, raw_flags};
    int32_t x = 0, y = 0;
    int32_t flags = PlacedPosition(e, raw_x, raw_y, raw_flags, &x, &y);
    if (id == TOVA_EDITOR_TYPEID_INLINECONTEXT &&
        (b.fBlockFlag & TOVA_EDITOR_BLOCK_OVERFLOWMASK) == TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED)
        flags |= TOVA_EDITOR_POSITION_OUTOFFLOW;
    *out_right = right + x;
    *out_bottom = bottom + y;
    *out_flags = flags;
    return true;
}

}  // namespace

tova_bool TPageEditor_UpdateCanvasSize(TPageEditor* editor)
{
    TPageLayout* layout = editor->fPageLayout;
    if (!layout || !editor->fContextRoot) return tova_false;
    int32_t width = 0, height = 0;
    KnownPlace known{};
    auto visit = [&](tova_pix context, int32_t id) {
        int64_t right = 0, bottom = 0;
        int32_t flags = 0;
        if (!ContextExtent(editor, context, id, &known, &right, &bottom, &flags)) return true;
        if (flags & TOVA_EDITOR_POSITION_OUTOFFLOW) return true;
        if (flags & TOVA_EDITOR_POSITION_FIXED) {
            // A fixed box never widens the canvas past what the view shows.
            const int64_t view_w = Min(layout->fViewWidth, layout->fContentWidth);
            const int64_t view_h = Min(layout->fViewHeight, layout->fContentHeight);
            if (right > view_w) right = view_w;
            if (bottom > view_h) bottom = view_h;
        } else if (layout->fNoHorizontalScroll && right > layout->fContentWidth) {
            right = layout->fContentWidth;
        }
        width = Max(width, Clamp(right));
        height = Max(height, Clamp(bottom));
        return true;
    };
    TPageEditor_ForEachContextItem(editor, editor->fContextRoot, visit);
    const bool changed = (layout->fFlags & TOVA_LAYOUT_CANVAS_PENDING) || width != layout->fCanvasWidth ||
                         height != layout->fCanvasHeight;
    layout->fFlags &= ~TOVA_LAYOUT_CANVAS_PENDING;
    layout->fCanvasWidth = width;
    layout->fCanvasHeight = height;
    // An inline frame that may grow or shrink follows what its page needs.
    if (changed) TPageLayout_ReportFrameSize(layout);
    return changed ? tova_true : tova_false;
}

tova_bool TPageEditor_ClampScrollPosition(TPageEditor* editor, int32_t x, int32_t y)
{
    TPageLayout* layout = editor->fPageLayout;
    if (!layout) return tova_false;
    if (int64_t(x) + layout->fViewWidth > layout->fCanvasWidth) x = Max(layout->fCanvasWidth - layout->fViewWidth, 0);
    if (int64_t(y) + layout->fViewHeight > layout->fCanvasHeight) y = Max(layout->fCanvasHeight - layout->fViewHeight, 0);
    if (x == layout->fScrollX && y == layout->fScrollY) return tova_false;
    layout->fScrollX = x;
    layout->fScrollY = y;
    // The pane's words are where the next paint takes the view from.
    if (TBrowserPane* pane = editor->fPane) {
        pane->fScrollX = x;
        pane->fScrollY = y;
    }
    return tova_true;
}
