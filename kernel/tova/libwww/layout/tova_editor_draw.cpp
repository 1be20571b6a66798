// Layout drawing: the pass over a pane, the stacking order of contexts, the three passes over a block
// subtree, the coordinate origin, clipping, culling and the selection state at the start of a pass.
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_scrollbox.h"

#include <climits>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

int32_t TypeOf(TPageEditor* e, tova_pix pix) { return TPageEditor_DrawTypeOf(e, pix); }
tova_pix Parent(TPageEditor* e, tova_pix pix) { return TTree_Parent(&e->fTree, pix); }
#define Report(condition, text, line) TPageEditor_DrawReport((condition), (text), __FILE__, (line))

// An item handle of the ancestor chain lives in fixed memory, which never moves.
constexpr int32_t kChainCapacity = 256;

}  // namespace

// Shared with the hit search, which walks the tree in the reverse of this order.
namespace tova_editor_draw {

bool IsContext(int32_t type)
{
    return type == TOVA_EDITOR_TYPEID_CONTEXT || type == TOVA_EDITOR_TYPEID_FLOATCONTEXT ||
           type == TOVA_EDITOR_TYPEID_BLOCKCONTEXT || type == TOVA_EDITOR_TYPEID_INLINECONTEXT;
}

TEditorContextHead ContextHead(TPageEditor* e, tova_pix context)
{
    return TPageEditor_CopyOf<TEditorContextHead>(e, context);
}

// The stacking level: a z-index, or 0 for auto and for float layers.
int32_t StackingLevel(TPageEditor* e, tova_pix context)
{
    const TEditorContextHead head = ContextHead(e, context);
    return head.fZKind == TOVA_EDITOR_ZKIND_INDEX ? head.fZIndex : 0;
}

// A float or inline block painted inside its parent's stacking level.
bool IsFloatLayer(TPageEditor* e, tova_pix context)
{
    return TypeOf(e, context) == TOVA_EDITOR_TYPEID_FLOATCONTEXT &&
           ContextHead(e, context).fZKind == TOVA_EDITOR_ZKIND_FLOAT;
}

uint32_t FloatBaseKind(TPageEditor* e, tova_pix base)
{
    return TPageEditor_Read(e, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
}

// A float layer of an inline block's, painted over its parent's content.
bool IsInlineBlockLayer(TPageEditor* e, tova_pix layer)
{
    const tova_pix base = TPageEditor_Read(e, layer, &TEditorFloatContext::fFloatBase);
    return FloatBaseKind(e, base) == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK;
}

bool UnplacedFloat(TPageEditor* e, tova_pix base)
{
    if (!base || FloatBaseKind(e, base) != TOVA_EDITOR_FLOATBASE_ISFLOAT) return false;
    const tova_pix mark = TPageEditor_Read(e, base, &TEditorFloatBase::fMark);
    return !mark || !(TPageEditor_Read(e, mark, &TEditorFloatMark::fWord) & TOVA_EDITOR_FLOATMARK_ADDED);
}

ContextParts PartsOf(TPageEditor* e, int32_t type, tova_pix context)
{
    ContextParts parts;
    switch (type) {
    case TOVA_EDITOR_TYPEID_CONTEXT: parts.base = TPageEditor_Read(e, context, &TEditorContext::fFloatBase); break;
    case TOVA_EDITOR_TYPEID_FLOATCONTEXT:
        parts.base = TPageEditor_Read(e, context, &TEditorFloatContext::fFloatBase);
        break;
    case TOVA_EDITOR_TYPEID_BLOCKCONTEXT:
        parts.block = TPageEditor_Read(e, context, &TEditorBlockContext::fBlock);
        break;
    case TOVA_EDITOR_TYPEID_INLINECONTEXT:
        parts.block = TPageEditor_Read(e, context, &TEditorInlineContext::fBlock);
        parts.inline_context = context;
        break;
    default: parts.known = false; break;
    }
    return parts;
}

bool IsNormalFlow(TPageEditor* e, tova_pix base)
{
    return (TPageEditor_Read(e, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_ISNORMALFLOW) != 0;
}

// The offsets of a float base, table, caption or cell in its parent.
void OwnOffsets(TPageEditor* e, tova_pix pix, int32_t* out_x, int32_t* out_y)
{
    *out_x = *out_y = 0;
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_FLOATBASE: {
        const TEditorFloatBase f = TPageEditor_CopyOf<TEditorFloatBase>(e, pix);
        *out_x = f.fX;
        *out_y = f.fY;
        break;
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        // Its cells and captions lie in its drawn box, below its top captions.
        const TEditorTable t = TPageEditor_CopyOf<TEditorTable>(e, pix);
        // Each word may be near the largest: the sum stops there.
        *out_x = editorsteps::Clamp(int64_t(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_X)) +
                                    TEditorTable_Word(&t, TOVA_EDITOR_TABLE_GRIDX));
        *out_y = editorsteps::Clamp(int64_t(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_Y)) +
                                    TEditorTable_Word(&t, TOVA_EDITOR_TABLE_GRIDY));
        break;
    }
    case TOVA_EDITOR_TYPEID_TCAPTION: {
        const TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(e, pix);
        *out_x = c.fX;
        *out_y = c.fY;
        break;
    }
    case TOVA_EDITOR_TYPEID_TCELL: {
        const TEditorTCell c = TPageEditor_CopyOf<TEditorTCell>(e, pix);
        *out_x = TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_X);
        *out_y = TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_Y);
        break;
    }
    case TOVA_EDITOR_TYPEID_PARAGRAPH: {
        const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(e, pix);
        *out_x = p.fX;
        *out_y = p.fY;
        break;
    }
    default: break;
    }
    if (*out_y == INT_MIN) *out_y = 0;  // not placed yet
}

// The origin moves there and back in pairs: a move past the 32-bit range
// wraps round and the move back undoes it exactly, where a clamp would not.
void MoveOrigin(TEditorDrawCookie* c, int32_t dx, int32_t dy, int32_t sign)
{
    c->fOriginX = int32_t(uint32_t(int64_t(c->fOriginX) + int64_t(sign) * dx));
    c->fOriginY = int32_t(uint32_t(int64_t(c->fOriginY) + int64_t(sign) * dy));
}

// Whether the origin moved by (dx, dy) stays within the 32-bit range. A box
// whose place passes it lies below (or beside) every view: it is not drawn,
// nor anything inside it, where the wrapped origin would put it over the
// page's top. Moved back by a box's offsets, the origin a box entered at
// stays in the range exactly when that entry did.
bool OriginStays(const TEditorDrawCookie* c, int64_t dx, int64_t dy)
{
    const int64_t x = int64_t(c->fOriginX) + dx, y = int64_t(c->fOriginY) + dy;
    return x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX;
}

// The block's relative offsets, or none.
void RelativeOffsets(TPageEditor* e, tova_pix block, const TEditorBlock* b, int32_t* out_x, int32_t* out_y)
{
    *out_x = *out_y = 0;
    if (!(b->fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE)) return;
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    *out_x = box->fOffsetX;
    *out_y = box->fOffsetY;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
}

// Where the block moves the origin to: its place (a block not placed yet
// lies at its parent's origin) and its relative offsets.
void BlockOffsets(TPageEditor* e, tova_pix block, const TEditorBlock* b, int32_t* out_x, int32_t* out_y)
{
    RelativeOffsets(e, block, b, out_x, out_y);
    *out_x += b->fX == INT_MIN ? 0 : b->fX;
    *out_y += b->fY == INT_MIN ? 0 : b->fY;
}

TEditorBlockExStyle BlockEx(TPageEditor* e, tova_pix block)
{
    return TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle);
}

// The rectangle less the block's border widths.
TRect PaddingBox(TPageEditor* e, tova_pix block, TRect r)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    TRect_InsetEdges(&r, box->fBorderWidth[TOVA_EDITOR_SIDE_TOP], box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT],
                     box->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT]);
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    if (r.fWidth < 0) r.fWidth = 0;
    if (r.fHeight < 0) r.fHeight = 0;
    return r;
}

bool HasCSSClip(const TEditorBlock* b)
{
    constexpr uint32_t kClip = TOVA_EDITOR_BLOCK_BFCROOT | TOVA_EDITOR_BLOCK_HAS_CLIP;
    return (b->fBlockFlag & kClip) == kClip;
}

bool ClipsOverflow(const TPageEditor* e, const TEditorBlock* b)
{
    const int32_t display = b->fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
    const bool by_overflow = !TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_DRAW) &&
                             (b->fBlockFlag & TOVA_EDITOR_BLOCK_OVERFLOWMASK) == TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED;
    return by_overflow || display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE || display == TOVA_EDITOR_BOX_DISPLAY_SCROLL;
}

}  // namespace tova_editor_draw

using namespace tova_editor_draw;

namespace {

TRect Intersection(const TRect& a, const TRect& b)
{
    TRect out;
    (void)TRect_IntersectRect(&a, &b, &out);
    return out;
}

bool Meets(const TRect& a, const TRect* b) { return TRect_IntersectRect(&a, b, nullptr) != tova_false; }

TBrowserPane* PaneOf(TPageEditor* e) { return e->fPane; }

bool BoxPassMatches(const TEditorDrawCookie* c)
{
    return c->fBoxPassBlock ? (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_PASS_BLOCKBOX) != 0
                            : (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_PASS_CONTEXTBOX) != 0;
}

bool InContentPass(const TEditorDrawCookie* c) { return (c->fDrawFlag & TOVA_EDITORDRAW_FLAG_PASS_CONTENT) != 0; }

// A block reached at one of its edges: offset 0 before its subtree, 1 after it.
void MarkBlockEdge(TEditorDrawCookie* c, tova_pix block, int32_t offset)
{
    if (block == c->fSelStartPix && c->fSelStartOffset == offset) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION;
    if (block == c->fSelEndPix && c->fSelEndOffset == offset) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
}

// The pane clip narrowed to the block's CSS clip, in the coordinates the origin stands for.
TRect NarrowToCSSClip(TPageEditor* e, const TEditorDrawCookie* c, tova_pix block, const TEditorBlock* b, TRect clip)
{
    const int32_t dx = c->fOriginX + b->fX, dy = c->fOriginY + b->fY;
    TRect_Offset(&clip, -dx, -dy);
    const TEditorBlockExStyle ex = BlockEx(e, block);
    TPageEditor_ApplyBlockClip(&clip, b, &ex, tova_false);
    TRect_Offset(&clip, dx, dy);
    return clip;
}

// ---- Ancestor chain --------------------------------------------------------------------------------

// The items stand in the caller's room until they outgrow it: a pass over
// a page that took the whole tank (one cut for memory) still finds them.
struct Chain {
    tova_pix* fItems;
    int32_t fCount;
    tova_pix fRoom[kChainCapacity];
};

void FreeChain(Chain* chain)
{
    if (chain->fItems != chain->fRoom) tova_std_memory_free(chain->fItems);
    chain->fItems = nullptr;
}

// Stops at the root context (not stored) or at a float base out of the flow (stored).
bool StopsChain(TPageEditor* e, tova_pix pix, bool* out_store)
{
    const int32_t type = TypeOf(e, pix);
    *out_store = type != TOVA_EDITOR_TYPEID_CONTEXT;
    return type == TOVA_EDITOR_TYPEID_CONTEXT || (type == TOVA_EDITOR_TYPEID_FLOATBASE && !IsNormalFlow(e, pix));
}

bool CollectChain(TPageEditor* e, tova_pix from, Chain* chain)
{
    chain->fCount = 0;
    chain->fItems = chain->fRoom;
    int32_t capacity = kChainCapacity;
    for (tova_pix p = from; p; p = Parent(e, p)) {
        bool store = true;
        const bool stop = StopsChain(e, p, &store);
        if (store) {
            if (chain->fCount == capacity) {
                // Longer than the common case: grow to the exact length once.
                int32_t rest = 0;
                for (tova_pix q = p; q; q = Parent(e, q)) {
                    bool s = true;
                    const bool end = StopsChain(e, q, &s);
                    rest += s ? 1 : 0;
                    if (end) break;
                }
                auto* grown = static_cast<tova_pix*>(
                    tova_std_memory_alloc((chain->fCount + rest) * int32_t(sizeof(tova_pix))));
                if (!grown) {
                    FreeChain(chain);
                    return false;
                }
                std::memcpy(grown, chain->fItems, size_t(chain->fCount) * sizeof(tova_pix));
                FreeChain(chain);
                chain->fItems = grown;
                capacity = chain->fCount + rest;
            }
            chain->fItems[chain->fCount++] = p;
        }
        if (stop) break;
    }
    return true;
}

void SetPaneClip(TPageEditor* e, TEditorDrawCookie* c, const TRect& clip)
{
    TBrowserPane_SetClipRect(PaneOf(e), c->fDrawHandle, &clip);
}

TRect PaneClip(TPageEditor* e, TEditorDrawCookie* c)
{
    TRect clip{};
    TBrowserPane_GetClipRect(PaneOf(e), c->fDrawHandle, &clip);
    return clip;
}

const TPageEditorTextSource* SourceOf(TPageEditor* e) { return e->fTextSource; }

void ScrollPosition(TPageEditor* e, int32_t* out_x, int32_t* out_y)
{
    *out_x = e->fPageLayout ? e->fPageLayout->fScrollX : 0;
    *out_y = e->fPageLayout ? e->fPageLayout->fScrollY : 0;
}

TRect ViewRect(TPageEditor* e)
{
    if (e->fPageLayout) return TRect{0, 0, e->fPageLayout->fViewWidth, e->fPageLayout->fViewHeight};
    return e->fPane ? e->fPane->fViewRect : TRect{};
}

// From below the chain's top item down to its first: the ancestors' offsets
// and, for painting, their clips and the selection edges they hold.
void DescendChain(TPageEditor* e, const Chain& chain, TEditorDrawCookie* c, bool paint)
{
    for (int32_t i = chain.fCount - 2; i >= 0; --i) {
        const tova_pix p = chain.fItems[i];
        switch (TypeOf(e, p)) {
        case TOVA_EDITOR_TYPEID_FLOATBASE:
            if (IsNormalFlow(e, p)) {
                int32_t x, y;
                OwnOffsets(e, p, &x, &y);
                MoveOrigin(c, x, y, 1);
            }
            break;
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, p);
            if (paint) MarkBlockEdge(c, p, 0);
            if (paint && HasCSSClip(&b)) SetPaneClip(e, c, NarrowToCSSClip(e, c, p, &b, PaneClip(e, c)));
            int32_t bx = 0, by = 0;
            BlockOffsets(e, p, &b, &bx, &by);
            MoveOrigin(c, bx, by, 1);
            if (paint && ClipsOverflow(e, &b)) {
                const TRect box = PaddingBox(e, p, TRect{c->fOriginX, c->fOriginY, b.fWidth, b.fHeight});
                SetPaneClip(e, c, Intersection(box, PaneClip(e, c)));
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_TABLE:
        case TOVA_EDITOR_TYPEID_TCAPTION:
        case TOVA_EDITOR_TYPEID_TCELL: {
            int32_t x, y;
            OwnOffsets(e, p, &x, &y);
            MoveOrigin(c, x, y, 1);
            break;
        }
        default: break;
        }
    }
}

// The walk over a block subtree: origin, clips and the passes' boxes.
void EnterBlock(TPageEditor* e, const TRect* rect, TTreeTraverse* walk, tova_pix block, const TEditorBlock* b,
                TEditorDrawCookie* c, bool* out_skipped)
{
    int32_t bx = 0, by = 0;
    BlockOffsets(e, block, b, &bx, &by);
    const bool in_range = OriginStays(c, bx, by);
    TRect r{TPageEditor_DrawPlace(c->fOriginX, bx), TPageEditor_DrawPlace(c->fOriginY, by), b->fWidth, b->fHeight};
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(e, block, &hangs);
    TRect_InsetEdges(&r, -hangs.fUnderhangHeight, -hangs.fOverhangWidth, -hangs.fOverhangHeight,
                     -hangs.fUnderhangWidth);

    TRect clip;
    if (HasCSSClip(b) && TPageEditor_PushClip(e, c, block, &clip)) SetPaneClip(e, c, NarrowToCSSClip(e, c, block, b, clip));

    const uint32_t flags = b->fBlockFlag;
    const bool painted = in_range && (!(flags & TOVA_EDITOR_BLOCK_HASCONTEXT) || block == c->fStartBlock) &&
                         (flags & TOVA_EDITOR_BLOCK_FORMATTED) &&
                         ((flags & TOVA_EDITOR_BLOCK_HEIGHTPENDING) || Meets(r, rect));
    *out_skipped = false;
    if (painted) {
        if (BoxPassMatches(c)) TPageEditor_DrawBlockBox(e, rect, block, c);
    } else {
        TTreeTraverse_SkipChildren(walk);
        *out_skipped = true;
        if (InContentPass(c)) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
    }

    MoveOrigin(c, bx, by, 1);
    if (ClipsOverflow(e, b) && TPageEditor_PushClip(e, c, block, &clip)) {
        const TRect box = PaddingBox(e, block, TRect{c->fOriginX, c->fOriginY, b->fWidth, b->fHeight});
        SetPaneClip(e, c, Intersection(box, clip));
    }
}

void LeaveBlock(TPageEditor* e, tova_pix block, const TEditorBlock* b, TEditorDrawCookie* c)
{
    // A block pushes at most two clips: its CSS clip and its overflow clip.
    for (int32_t i = 0; i < 2 && TPageEditor_TopClipBlock(e, c, nullptr) == block; ++i) TPageEditor_PopClip(e, c);
    int32_t bx = 0, by = 0;
    BlockOffsets(e, block, b, &bx, &by);
    if (InContentPass(c) && OriginStays(c, -int64_t(bx), -int64_t(by))) {
        const TEditorBlockExStyle ex = BlockEx(e, block);
        const TRect box{c->fOriginX, c->fOriginY, b->fWidth, b->fHeight};
        // A scroll box's bars stand over its content, inside its borders.
        if ((b->fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_SCROLL)
            TPageEditor_DrawScrollBars(e, c, block, &box);
        // The older handsets paint no outlines.
        if (!TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_DRAW))
            TPageEditor_DrawOutline(e, c, &box, ex.fOutlineWidth, ex.fOutlineColor, ex.fOutlineStyle, ex.fOutlineOffset);
    }
    MoveOrigin(c, bx, by, -1);
}

void EnterParagraph(TPageEditor* e, tova_pix paragraph, int32_t x, int32_t y, const TRect* rect, TEditorDrawCookie* c,
                    const TRect* within = nullptr, const TEditorContextLines* lines = nullptr)
{
    c->fParaPix = paragraph;
    c->fPara = TPageEditor_CopyOf<TEditorParagraph>(e, paragraph);
    c->fParaX = TPageEditor_DrawPlace(x, c->fPara.fX);
    c->fParaY = TPageEditor_DrawPlace(y, c->fPara.fY == INT_MIN ? 0 : c->fPara.fY);
    TPageEditor_DrawParagraphWithin(e, rect, within, lines, c);
}

// Where an inline context's painting starts and ends in its paragraph: the
// lines the wrap counted, from the inline's open item (or its replaced box)
// to its close item; without them the whole paragraph is gone through.
TEditorContextLines ContextLines(TPageEditor* e, const TEditorInlineContext& ctx, tova_pix paragraph)
{
    TEditorContextLines lines{paragraph, ctx.fFirstLine, ctx.fLastLine, tova_pix_nil, tova_pix_nil};
    const tova_pix first = ctx.fInline ? TPageEditor_Read(e, ctx.fInline, &TEditorInline::fContent) : tova_pix_nil;
    const int32_t type = TypeOf(e, first);
    if (type == TOVA_EDITOR_TYPEID_OPENINLINE) {
        lines.fFirstItem = first;
        lines.fLastItem = TPageEditor_Read(e, first, &TEditorOpenInline::fCloseInline);
    } else if (type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT ||
               type == TOVA_EDITOR_TYPEID_IFRAME || type == TOVA_EDITOR_TYPEID_EMBED) {
        lines.fFirstItem = lines.fLastItem = first;
    }
    return lines;
}

}  // namespace

// ---- A pass --------------------------------------------------------------------------------------------

namespace {

int32_t DrawInOwnHandle(TPageEditor* editor, const TRect* rect, bool afresh)
{
    TBrowserPane* pane = PaneOf(editor);
    if (!pane) return 0;
    const TRect r = rect ? *rect : ViewRect(editor);
    void* handle = TBrowserPane_BeginDraw(pane, &r);
    if (!handle) return 0;
    const TPageLayout* layout = editor->fPageLayout;
    if (afresh && layout && layout->fCanvasColor == TOVA_STYLE_COLOR_TRANSPARENT)
        TBrowserPane_FillRect(pane, handle, &r, TOVA_PANE_PAINT_COLOR);
    TPageEditor_DrawRect(editor, handle, &r);
    return TBrowserPane_EndDraw(pane, handle);
}

}  // namespace

int32_t TPageEditor_Draw(TPageEditor* editor, const TRect* rect) { return DrawInOwnHandle(editor, rect, false); }
int32_t TPageEditor_DrawAfresh(TPageEditor* editor) { return DrawInOwnHandle(editor, nullptr, true); }

void TPageEditor_DrawRect(TPageEditor* editor, void* handle, const TRect* rect)
{
    if (!editor->fContextRoot) return;
    Report(rect != nullptr, "in_r != tova_nil", __LINE__);
    if (!rect) return;
    if (TypeOf(editor, editor->fContextRoot) != TOVA_EDITOR_TYPEID_CONTEXT) return;
    // A frameset pane holds frames, which are panes of their own.
    if (editor->fPane && (TBrowserPane_Flags(editor->fPane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST))) return;
    const bool drawing = (editor->fEditorFlag & TOVA_EDITOR_DRAWING) != 0;
    Report(!drawing, "!(self->fEditorFlag & TOVA_EDITOR_DRAWING)", __LINE__);
    if (drawing) return;
    editor->fEditorFlag |= TOVA_EDITOR_DRAWING;
    TPageLayout* layout = editor->fPageLayout;
    if (layout) layout->fCurrentDraw[0] = layout->fCurrentDraw[1] = *rect;
    TPageEditor_DrawCanvas(editor, handle, rect);
    TPageEditor_DrawContext(editor, editor->fContextRoot, handle, rect);
    TPageEditor_DrawFocusTargetMark(editor, handle);
    TPageEditor_DrawAfterHook(editor, handle, rect);
    if (layout) layout->fCurrentDraw[0] = layout->fCurrentDraw[1] = TRect{0, 0, layout->fViewWidth, layout->fViewHeight};
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_DRAWING);
    if (void* control = editor->fFocusAfterDraw) {
        editor->fFocusAfterDraw = nullptr;
        TBrowserPane_AWSFocusControl(editor->fPane, control);
    }
}

void TPageEditor_DrawCanvas(TPageEditor* editor, void* handle, const TRect* rect)
{
    TPageEditor* e = editor;
    const TPageLayout* layout = e->fPageLayout;
    if (!layout) return;
    if (layout->fCanvasColor != TOVA_STYLE_COLOR_TRANSPARENT)
        TBrowserPane_FillRect(PaneOf(e), handle, rect, layout->fCanvasColor);
    TRect area;
    TEditorBackgroundStyle back{};
    if (!TPageEditor_CanvasBackground(e, &area, &back)) return;
    const TRect view = ViewRect(e);
    TPageEditor_DrawBackgroundImage(e, handle, &view, &area, &back);
}

tova_bool TPageEditor_CanvasBackground(TPageEditor* editor, TRect* out_area, TEditorBackgroundStyle* out_back)
{
    TPageEditor* e = editor;
    const TPageLayout* layout = e->fPageLayout;
    if (!layout || !layout->fCanvasBackgroundImage) return tova_false;
    // The image is placed in the root block's padding box and repeated over the whole view.
    TRect area = ViewRect(e);
    const tova_pix base = e->fContextRoot ? TPageEditor_Read(e, e->fContextRoot, &TEditorContext::fFloatBase) : tova_pix_nil;
    const tova_pix root = base ? TTree_LastChild(&e->fTree, base) : tova_pix_nil;
    TEditorBackgroundStyle back{};
    if (root && TypeOf(e, root) == TOVA_EDITOR_TYPEID_BLOCK) {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, root);
        area = TRect{b.fX, b.fY, b.fWidth, b.fHeight};
        if (b.fBoxStyle) {
            const TEditorBlockBoxStyle box =
                TPageEditor_DrawStyleOf(e, root, TPageEditor_LocateBlockBoxStyle, TPageEditor_UnlocateBlockBoxStyle);
            TRect_InsetEdges(&area, box.fBorderWidth[TOVA_EDITOR_SIDE_TOP], box.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT],
                             box.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], box.fBorderWidth[TOVA_EDITOR_SIDE_LEFT]);
        }
        back = TPageEditor_DrawStyleOf(e, root, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle).fBack;
    }
    int32_t sx = 0, sy = 0;
    ScrollPosition(e, &sx, &sy);
    TRect_Offset(&area, -sx, -sy);
    back.fImage = layout->fCanvasBackgroundImage;
    *out_area = area;
    *out_back = back;
    return tova_true;
}

tova_pix TPageEditor_FocusMarkTarget(TPageEditor* editor)
{
    TBrowserPane* pane = PaneOf(editor);
    TBrowserWindow* window = TBrowserPane_Window(pane);
    if (!window || TBrowserWindow_FocusedPane(window) != pane) return tova_pix_nil;
    // The pointer's target is followed by the pointer itself, not by a mark.
    if (editor->fEditorFlag & TOVA_EDITOR_POINTERFOCUS) return tova_pix_nil;
    return TPageDepot_TakenTargetPix(pane, TBrowserPane_FocusedTarget(pane));
}

void TPageEditor_DrawFocusTargetMark(TPageEditor* editor, void* handle)
{
    const tova_pix target = TPageEditor_FocusMarkTarget(editor);
    TRect rect{};
    int32_t width = 0;
    if (!target || !TPageDepot_FocusTargetBoundsPix(editor->fPageDepot, target, &rect, &width, TOVA_FOCUSBOUNDS_BOX) ||
        width <= 0)
        return;
    int32_t sx = 0, sy = 0;
    ScrollPosition(editor, &sx, &sy);
    TRect_Offset(&rect, -sx, -sy);
    TBrowserPane_DrawOutline(PaneOf(editor), handle, &rect, width);
}

void TPageEditor_DrawAfterHook(TPageEditor* editor, void* handle, const TRect* rect)
{
    TBrowserPane_CallAfterDraw(PaneOf(editor), handle, rect);
}

namespace {

// Where a cookie's top item stands and what clips it: an outer context's,
// handed to the contexts inside it, ends their climbs, which each would
// make to the root.
struct Placed {
    TEditorKnownPlace fPlace;
    TEditorKnownClip fClip;
};

tova_bool BeginCookie(TPageEditor* editor, tova_pix start, void* handle, tova_bool with_ancestors, tova_pix inline_context,
                      const Placed* known, Placed* out_placed, TEditorDrawCookie* cookie);

// A context being painted and how far its paint has come. Nested contexts
// are painted from a chain of these rather than by the call stack, which a
// page's nest of positioned boxes would overrun.
struct DrawFrame {
    DrawFrame* fOuter;
    tova_pix fBase, fBlock, fInlineContext;
    tova_pix fChild;         // the next child context to look at
    tova_pix fLayer;         // the next inline-block layer to look at
    tova_pix fInlineBlocks;  // the first inline-block layer, painted over the content
    int32_t fPhase;
    bool fOwnBox, fContextBoxDone;
    TEditorDrawCookie fCookie;
    Placed fPlaced;
    const DrawFrame* fPlacedFrame;  // the nearest frame out to this one (itself included) placed
    int32_t fDepth;                 // contexts out to the one painted first
    // The child context painted last: the boxes of a nest that stack in
    // one context are its children in turn, each placed from the one
    // before, whose answer ends the next one's climb.
    Placed fLastInner;
    bool fHasLastInner;
    // The drawing origin of the block of the inline context painted last:
    // its siblings in the same block stand on it, so one whose area misses
    // the rectangle is passed over without a cookie of its own.
    tova_pix fInlineBlock;
    int32_t fInlineOriginX, fInlineOriginY;
};

// The frames of the outermost contexts stand in the pass's own room, so that
// a page that took the whole tank (one cut for memory) still shows the outer
// boxes of its nest; deeper ones need memory of their own.
constexpr int32_t kFramesInRoom = 64;

enum : int32_t { kLowerContexts, kFloatLayers, kInlineBlockLayers, kUpperContexts };

void CloseDrawFrame(DrawFrame* f)
{
    if (f->fDepth >= kFramesInRoom) tova_std_memory_free(f);
}

// The frame of a context to paint, in `room` when the pass has a place
// there for its depth; nil when it shows nothing or memory ran out.
DrawFrame* OpenDrawFrame(TPageEditor* e, tova_pix context, void* handle, DrawFrame* outer, DrawFrame* room)
{
    const int32_t type = TypeOf(e, context);
    const ContextParts parts = PartsOf(e, type, context);
    if (!parts.known) {
        Report(false, "tova_false", __LINE__);
        return nullptr;
    }
    tova_pix base = parts.base, block = parts.block;
    if (type == TOVA_EDITOR_TYPEID_CONTEXT || type == TOVA_EDITOR_TYPEID_FLOATCONTEXT)
        Report(base != tova_pix_nil, "floatbase_pix != tova_pix_nil", __LINE__);
    if (type == TOVA_EDITOR_TYPEID_FLOATCONTEXT && UnplacedFloat(e, base)) return nullptr;
    if (base) block = TTree_FirstChild(&e->fTree, base);
    if (!block || !SourceOf(e) || !SourceOf(e)->fLockText) return nullptr;
    const int32_t depth = outer ? outer->fDepth + 1 : 0;
    auto* f = depth < kFramesInRoom ? &room[depth]
                                    : static_cast<DrawFrame*>(tova_std_memory_alloc(int32_t(sizeof(DrawFrame))));
    if (!f) return nullptr;
    std::memset(f, 0, sizeof(*f));
    f->fDepth = depth;
    const bool chain = type == TOVA_EDITOR_TYPEID_BLOCKCONTEXT || type == TOVA_EDITOR_TYPEID_INLINECONTEXT;
    const DrawFrame* placed = outer ? outer->fPlacedFrame : nullptr;
    const Placed* known = placed ? &placed->fPlaced : nullptr;
    Placed known_both{};
    if (outer && outer->fHasLastInner) {
        known_both = outer->fLastInner;
        known_both.fPlace.fAlso = known ? &known->fPlace : nullptr;
        known_both.fClip.fAlso = known ? &known->fClip : nullptr;
        known = &known_both;
    }
    if (!BeginCookie(e, chain ? block : base, handle, chain, parts.inline_context, known, &f->fPlaced, &f->fCookie)) {
        CloseDrawFrame(f);
        return nullptr;
    }
    f->fPlacedFrame = f;
    f->fOuter = outer;
    f->fBase = base;
    f->fBlock = block;
    f->fInlineContext = parts.inline_context;
    f->fOwnBox = type != TOVA_EDITOR_TYPEID_INLINECONTEXT;
    f->fChild = TTree_FirstChild(&e->fTree, context);
    f->fPhase = kLowerContexts;
    return f;
}

// Paints the frame's context until a child context is due (returned) or the
// context is done (nil).
tova_pix StepDrawFrame(TPageEditor* e, DrawFrame* f, const TRect* rect)
{
    TEditorDrawCookie* cookie = &f->fCookie;
    const auto next = [e](tova_pix pix) { return TTree_Next(&e->fTree, pix); };
    switch (f->fPhase) {
    case kLowerContexts:
        // Child contexts below this one, after the root block's own box.
        for (; f->fChild; f->fChild = next(f->fChild)) {
            const tova_pix child = f->fChild;
            if (child == f->fBase || !IsContext(TypeOf(e, child))) continue;
            if (IsFloatLayer(e, child) || StackingLevel(e, child) >= 0) break;
            if (!f->fContextBoxDone && f->fOwnBox) {
                cookie->fDrawFlag |= TOVA_EDITORDRAW_FLAG_PASS_CONTEXTBOX;
                TPageEditor_DrawBlockTree(e, f->fBlock, rect, cookie);
                cookie->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_PASS_CONTEXTBOX);
                f->fContextBoxDone = true;
            }
            f->fChild = next(child);
            return child;
        }
        if (f->fOwnBox) {
            cookie->fDrawFlag |=
                TOVA_EDITORDRAW_FLAG_PASS_BLOCKBOX | (f->fContextBoxDone ? 0u : TOVA_EDITORDRAW_FLAG_PASS_CONTEXTBOX);
            TPageEditor_DrawBlockTree(e, f->fBlock, rect, cookie);
            cookie->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_PASS_BLOCKBOX | TOVA_EDITORDRAW_FLAG_PASS_CONTEXTBOX);
        }
        f->fPhase = kFloatLayers;
        [[fallthrough]];
    case kFloatLayers:
        // The floats' layers; the inline blocks' wait for the content.
        while (f->fChild && IsFloatLayer(e, f->fChild)) {
            const tova_pix layer = f->fChild;
            f->fChild = next(layer);
            if (!IsInlineBlockLayer(e, layer)) return layer;
            if (!f->fInlineBlocks) f->fInlineBlocks = layer;
        }
        cookie->fDrawFlag |= TOVA_EDITORDRAW_FLAG_PASS_CONTENT;
        if (f->fInlineContext) TPageEditor_DrawInlineContext(e, f->fBlock, f->fInlineContext, rect, cookie);
        else TPageEditor_DrawBlockTree(e, f->fBlock, rect, cookie);
        cookie->fDrawFlag &= ~uint32_t(TOVA_EDITORDRAW_FLAG_PASS_CONTENT);
        f->fLayer = f->fInlineBlocks;
        f->fPhase = kInlineBlockLayers;
        [[fallthrough]];
    case kInlineBlockLayers:
        while (f->fLayer && IsFloatLayer(e, f->fLayer)) {
            const tova_pix layer = f->fLayer;
            f->fLayer = next(layer);
            if (IsInlineBlockLayer(e, layer)) return layer;
        }
        f->fPhase = kUpperContexts;
        [[fallthrough]];
    default:
        for (; f->fChild; f->fChild = next(f->fChild)) {
            const tova_pix child = f->fChild;
            if (child != f->fBase && IsContext(TypeOf(e, child))) {
                f->fChild = next(child);
                return child;
            }
        }
        return tova_pix_nil;
    }
}

}  // namespace

void TPageEditor_DrawContext(TPageEditor* editor, tova_pix context, void* handle, const TRect* rect)
{
    TPageEditor* e = editor;
    DrawFrame room[kFramesInRoom];
    for (DrawFrame* top = OpenDrawFrame(e, context, handle, nullptr, room); top;) {
        if (const tova_pix child = StepDrawFrame(e, top, rect)) {
            // Contexts inside it may be moved into the rectangle by offsets of their own.
            if (top->fInlineBlock && TypeOf(e, child) == TOVA_EDITOR_TYPEID_INLINECONTEXT &&
                !TTree_FirstChild(&e->fTree, child) &&
                TPageEditor_Read(e, child, &TEditorInlineContext::fBlock) == top->fInlineBlock &&
                TPageEditor_InlineContextMisses(e, child, top->fInlineOriginX, top->fInlineOriginY, rect))
                continue;
            if (DrawFrame* inner = OpenDrawFrame(e, child, handle, top, room)) {
                top->fLastInner = inner->fPlaced;
                top->fHasLastInner = true;
                top->fInlineBlock = inner->fInlineContext ? inner->fBlock : tova_pix_nil;
                top->fInlineOriginX = inner->fCookie.fOriginX;
                top->fInlineOriginY = inner->fCookie.fOriginY;
                top = inner;
            }
            continue;
        }
        DrawFrame* outer = top->fOuter;
        TPageEditor_EndDrawCookie(e, &top->fCookie);
        CloseDrawFrame(top);
        top = outer;
    }
}

// ---- Cookies ------------------------------------------------------------------------------------------

tova_bool TPageEditor_BeginDrawCookie(TPageEditor* editor, tova_pix start, void* handle, tova_bool with_ancestors,
                                      tova_pix inline_context, TEditorDrawCookie* cookie)
{
    return BeginCookie(editor, start, handle, with_ancestors, inline_context, nullptr, nullptr, cookie);
}

namespace {

tova_bool BeginCookie(TPageEditor* editor, tova_pix start, void* handle, tova_bool with_ancestors, tova_pix inline_context,
                      const Placed* known, Placed* out_placed, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    std::memset(c, 0, sizeof(*c));
    c->fDrawHandle = handle;
    c->fInlineContext = inline_context;
    const TPageEditorTextSource* source = SourceOf(e);
    if (!source || !source->fLockText) return tova_false;

    Chain chain;
    tova_pix top = start;
    if (with_ancestors) {
        c->fStartBlock = inline_context ? tova_pix_nil : start;
        const tova_pix from = inline_context ? start : Parent(e, start);
        if (!CollectChain(e, from, &chain)) return tova_false;
        if (chain.fCount > 0) top = chain.fItems[chain.fCount - 1];
    }

    c->fTextBuf = source->fLockText(source->fUser);
    c->fCharSet = source->fCharset;
    int32_t sx = 0, sy = 0;
    ScrollPosition(e, &sx, &sy);
    // A fixed box's page position already holds the scroll, so taking the
    // scroll off again leaves it where it stands in the view.
    int32_t px = 0, py = 0;
    TEditorKnownPlace place{};
    (void)TPageEditor_ItemPositionFrom(e, top, known ? &known->fPlace : nullptr, &place, &px, &py);
    c->fOriginX = px - sx;
    c->fOriginY = py - sy;
    TPageEditor_InitDrawSelection(e, start, c);

    TRect clip{};
    const tova_bool clipped = TPageEditor_AncestorClipRectFrom(e, top, known ? &known->fClip : nullptr, &clip);
    if (out_placed) *out_placed = Placed{place, TEditorKnownClip{top, px, py, clipped, clip}};
    if (clipped) {
        TRect_Offset(&clip, -sx, -sy);
        c->fSavedClip = PaneClip(e, c);
        SetPaneClip(e, c, Intersection(c->fSavedClip, clip));
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_CLIPSAVED;
    } else if (with_ancestors) {
        c->fSavedClip = PaneClip(e, c);
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_CLIPSAVED;
    }
    if (!with_ancestors) return tova_true;

    // From below the top item down to the start: the offsets and clips of the ancestors.
    DescendChain(e, chain, c, true);
    FreeChain(&chain);
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_ChainOrigin(TPageEditor* editor, tova_pix start, tova_pix inline_context, TEditorDrawCookie* cookie)
{
    return TPageEditor_ChainOriginFrom(editor, start, inline_context, nullptr, cookie);
}

tova_bool TPageEditor_ChainOriginFrom(TPageEditor* editor, tova_pix start, tova_pix inline_context,
                                      const TEditorKnownPlace* known, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    std::memset(c, 0, sizeof(*c));
    c->fInlineContext = inline_context;
    c->fStartBlock = inline_context ? tova_pix_nil : start;
    if (!e->fTextSource || !e->fTextSource->fLockText) return tova_false;
    Chain chain;
    if (!CollectChain(e, inline_context ? start : Parent(e, start), &chain)) return tova_false;
    const tova_pix top = chain.fCount > 0 ? chain.fItems[chain.fCount - 1] : start;
    int32_t sx = 0, sy = 0, px = 0, py = 0;
    ScrollPosition(e, &sx, &sy);
    (void)TPageEditor_ItemPositionFrom(e, top, known, nullptr, &px, &py);
    c->fOriginX = px - sx;
    c->fOriginY = py - sy;
    DescendChain(e, chain, c, false);
    FreeChain(&chain);
    return tova_true;
}

void TPageEditor_EndDrawCookie(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    const TPageEditorTextSource* source = SourceOf(editor);
    if (source && source->fUnlockText && cookie->fTextBuf) source->fUnlockText(source->fUser);
    cookie->fTextBuf = nullptr;
    // Entries of blocks whose walk was cut short go with the stack.
    if (cookie->fClipStack) tova_std_memory_free(cookie->fClipStack);
    cookie->fClipStack = nullptr;
    cookie->fClipCount = cookie->fClipCapacity = 0;
    if (cookie->fDrawFlag & TOVA_EDITORDRAW_FLAG_CLIPSAVED) SetPaneClip(editor, cookie, cookie->fSavedClip);
}

// ---- Selection ------------------------------------------------------------------------------------------

tova_bool TPageEditor_DrawPosAfter(TPageEditor* editor, const TEditorDrawPos* a, const TEditorDrawPos* b)
{
    if (a->fPix == b->fPix) {
        if (a->fOffset != b->fOffset) return a->fOffset > b->fOffset;
        // The same place: after the subtree lies after before it.
        return a->fDirection == TOVA_UP && b->fDirection == TOVA_DOWN;
    }
    const int32_t order = TTree_CompareOrder(&editor->fTree, a->fPix, a->fDirection, b->fPix, b->fDirection);
    Report(order != TOVA_TREE_ORDER_NONE, "positions of one tree", __LINE__);
    return order == TOVA_TREE_ORDER_SECOND;
}

void TPageEditor_InitDrawSelection(TPageEditor* editor, tova_pix start, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    c->fDrawFlag = 0;
    c->fSelStartPix = c->fSelEndPix = tova_pix_nil;
    c->fSelStartOffset = c->fSelEndOffset = 0;
    c->fSelStart = c->fSelEnd = TEditorDrawPos{tova_pix_nil, 0, 0};
    const TPageEditorSelectionEnd& anchor_end = e->fSelection[0];
    const TPageEditorSelectionEnd& focus_end = e->fSelection[1];
    if (!anchor_end.fItem || !focus_end.fItem) return;
    // The ends are node positions; the walk compares boxes.
    TEditorDrawPos anchor{}, focus{};
    TPageEditor_SelectionBoxPos(e, &anchor_end, &anchor);
    TPageEditor_SelectionBoxPos(e, &focus_end, &focus);
    if (!anchor.fPix || !focus.fPix) return;
    if (anchor.fPix == focus.fPix && anchor.fOffset == focus.fOffset && anchor.fDirection == focus.fDirection) return;
    const bool reversed = TPageEditor_DrawPosAfter(e, &anchor, &focus);
    c->fSelStart = reversed ? focus : anchor;
    c->fSelEnd = reversed ? anchor : focus;

    tova_pix block = start;
    if (TypeOf(e, block) == TOVA_EDITOR_TYPEID_FLOATBASE) block = TTree_FirstChild(&e->fTree, block);
    const bool is_block = TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK;
    Report(is_block, "TPageEditor_ItemTypeID(self, box_pos.fPix) == TOVA_EDITOR_TYPEID_BLOCK", __LINE__);
    if (!is_block) return;
    const TEditorDrawPos begin{block, TOVA_DOWN, 0};
    const TEditorDrawPos end{block, TOVA_UP, 0};

    if (!TPageEditor_DrawPosAfter(e, &c->fSelEnd, &begin)) {
        // The selection lies wholly before the pass.
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION | TOVA_EDITORDRAW_FLAG_SELECTIONDONE;
        return;
    }
    if (!TPageEditor_DrawPosAfter(e, &end, &c->fSelStart)) return;  // it starts after the block
    // A text position names its text and offset; an element position its box and 0 before or 1 after it.
    auto box_offset = [&](const TEditorDrawPos& p) {
        return TypeOf(e, p.fPix) == TOVA_EDITOR_TYPEID_TEXT ? p.fOffset : (p.fDirection == TOVA_DOWN ? 0 : 1);
    };
    if (TPageEditor_DrawPosAfter(e, &c->fSelStart, &begin)) {
        c->fSelStartPix = c->fSelStart.fPix;
        c->fSelStartOffset = box_offset(c->fSelStart);
    } else {
        c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_INSELECTION;
    }
    if (TPageEditor_DrawPosAfter(e, &end, &c->fSelEnd)) {
        c->fSelEndPix = c->fSelEnd.fPix;
        c->fSelEndOffset = box_offset(c->fSelEnd);
    }
}

// ---- Clips ----------------------------------------------------------------------------------------------

tova_bool TPageEditor_AncestorClipRect(TPageEditor* editor, tova_pix pix, TRect* out_rect)
{
    return TPageEditor_AncestorClipRectFrom(editor, pix, nullptr, out_rect);
}

tova_bool TPageEditor_AncestorClipRectFrom(TPageEditor* editor, tova_pix pix, const TEditorKnownClip* known,
                                           TRect* out_rect)
{
    TPageEditor* e = editor;
    bool have_result = false, have_pending = false;
    TRect result{}, pending{};
    auto merge = [&]() {
        result = have_result ? Intersection(result, pending) : pending;
        have_result = true;
        have_pending = false;
    };
    for (tova_pix p = pix; p;) {
        tova_pix next = Parent(e, p);
        switch (TypeOf(e, p)) {
        case TOVA_EDITOR_TYPEID_CONTEXT:
            Report(p == e->fContextRoot, "pix == self->fContextRoot", __LINE__);
            next = tova_pix_nil;
            break;
        case TOVA_EDITOR_TYPEID_FLOATBASE: {
            const TEditorKnownClip* at = known;
            while (at && (!at->fPix || at->fPix != p)) at = at->fAlso;
            const bool at_known = at != nullptr;
            if (have_pending) {
                int32_t x = 0, y = 0;
                if (at_known) {
                    x = at->fX;
                    y = at->fY;
                } else {
                    (void)TPageEditor_ItemPosition(e, p, &x, &y);
                }
                TRect_Offset(&pending, x, y);
                merge();
            }
            if (at_known) {
                // The rest of the climb is what the known answer holds.
                if (at->fClipped) {
                    pending = at->fRect;
                    merge();
                }
                next = tova_pix_nil;
                break;
            }
            const uint32_t kind = FloatBaseKind(e, p);
            if (kind == TOVA_EDITOR_FLOATBASE_ISABSOLUTE) {
                next = TPageEditor_Read(e, p, &TEditorFloatBase::fCoordRelativeTo);
                const bool ok = next != tova_pix_nil && TypeOf(e, next) == TOVA_EDITOR_TYPEID_BLOCK;
                Report(ok, "next_pix != tova_pix_nil && TPageEditor_ItemTypeID(self, next_pix) == TOVA_EDITOR_TYPEID_BLOCK",
                       __LINE__);
                if (!ok) next = tova_pix_nil;
            } else if (kind == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS) {
                next = e->fContextRoot;
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, p);
            if (HasCSSClip(&b)) {
                const TEditorBlockExStyle ex = BlockEx(e, p);
                TPageEditor_ApplyBlockClip(&pending, &b, &ex, have_pending ? tova_false : tova_true);
                have_pending = true;
            }
            if (have_pending) TRect_Offset(&pending, b.fX, b.fY);
            if (ClipsOverflow(e, &b)) {
                const TRect box = PaddingBox(e, p, TRect{b.fX, b.fY, b.fWidth, b.fHeight});
                pending = have_pending ? Intersection(pending, box) : box;
                have_pending = true;
            }
            int32_t rx = 0, ry = 0;
            RelativeOffsets(e, p, &b, &rx, &ry);
            if (have_pending) TRect_Offset(&pending, rx, ry);
            break;
        }
        case TOVA_EDITOR_TYPEID_TABLE:
        case TOVA_EDITOR_TYPEID_TCAPTION:
        case TOVA_EDITOR_TYPEID_TCELL:
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            if (have_pending) {
                int32_t x, y;
                OwnOffsets(e, p, &x, &y);
                TRect_Offset(&pending, x, y);
            }
            break;
        default: break;
        }
        p = next;
    }
    if (have_pending) merge();
    if (have_result && out_rect) *out_rect = result;
    return have_result ? tova_true : tova_false;
}

void TPageEditor_ApplyBlockClip(TRect* io_rect, const TEditorBlock* block, const TEditorBlockExStyle* style,
                                tova_bool initialise)
{
    const int32_t* clip = style->fClip;
    const int32_t left = clip[TOVA_EDITOR_SIDE_LEFT] == INT_MIN ? 0 : clip[TOVA_EDITOR_SIDE_LEFT];
    const int32_t top = clip[TOVA_EDITOR_SIDE_TOP] == INT_MIN ? 0 : clip[TOVA_EDITOR_SIDE_TOP];
    const int32_t right = clip[TOVA_EDITOR_SIDE_RIGHT] == INT_MAX ? block->fWidth : clip[TOVA_EDITOR_SIDE_RIGHT];
    const int32_t bottom = clip[TOVA_EDITOR_SIDE_BOTTOM] == INT_MAX ? block->fHeight : clip[TOVA_EDITOR_SIDE_BOTTOM];
    TRect* r = io_rect;
    if (initialise) {
        r->fX = left;
        r->fY = top;
    } else {
        if (r->fX < left) {
            r->fWidth -= left - r->fX;
            r->fX = left;
        }
        if (r->fY < top) {
            r->fHeight -= top - r->fY;
            r->fY = top;
        }
    }
    int64_t w = int64_t(right) - r->fX, h = int64_t(bottom) - r->fY;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    if (initialise || w < r->fWidth) r->fWidth = int32_t(w);
    if (initialise || h < r->fHeight) r->fHeight = int32_t(h);
    if (r->fWidth <= 0 || r->fHeight <= 0) *r = TRect{0, 0, 0, 0};
}

tova_bool TPageEditor_PushClip(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix block, TRect* out_clip)
{
    TEditorDrawCookie* c = cookie;
    if (c->fClipCount == c->fClipCapacity) {
        const int32_t capacity = c->fClipCapacity ? 2 * c->fClipCapacity : 8;
        auto* grown = static_cast<TEditorDrawClip*>(tova_std_memory_alloc(capacity * int32_t(sizeof(TEditorDrawClip))));
        if (!grown) return tova_false;  // this clip is not applied; painting goes on
        if (c->fClipStack) {
            std::memcpy(grown, c->fClipStack, size_t(c->fClipCount) * sizeof(TEditorDrawClip));
            tova_std_memory_free(c->fClipStack);
        }
        c->fClipStack = grown;
        c->fClipCapacity = capacity;
    }
    const TRect clip = PaneClip(editor, c);
    c->fClipStack[c->fClipCount++] = TEditorDrawClip{clip, block};
    if (out_clip) *out_clip = clip;
    return tova_true;
}

tova_pix TPageEditor_TopClipBlock(TPageEditor* editor, TEditorDrawCookie* cookie, TRect* out_rect)
{
    (void)editor;
    if (cookie->fClipCount == 0) return tova_pix_nil;
    const TEditorDrawClip& top = cookie->fClipStack[cookie->fClipCount - 1];
    if (out_rect) *out_rect = top.fRect;
    return top.fBlock;
}

void TPageEditor_PopClip(TPageEditor* editor, TEditorDrawCookie* cookie)
{
    if (cookie->fClipCount == 0) return;
    const TRect clip = cookie->fClipStack[--cookie->fClipCount].fRect;
    SetPaneClip(editor, cookie, clip);
}

// ---- Walks ------------------------------------------------------------------------------------------------

tova_bool TPageEditor_CellPlaced(TPageEditor* editor, tova_pix cell)
{
    const uint32_t flags = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD));
    return (flags & TOVA_EDITOR_TCELL_FLAG_PLACED) ? tova_true : tova_false;
}

tova_bool TPageEditor_CellEndsBody(TPageEditor* editor, tova_pix cell)
{
    const uint32_t flags = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_FLAGWORD));
    return (flags & (TOVA_EDITOR_TCELL_FLAG_PLACED | TOVA_EDITOR_TCELL_FLAG_NOSLOT)) ? tova_false : tova_true;
}

void TPageEditor_LeaveTableBody(TPageEditor* editor, TTreeTraverse* walk, tova_pix cell, int32_t* io_x,
                                int32_t* io_y)
{
    TPageEditor* e = editor;
    tova_pix pix = TTree_Parent(&e->fTree, cell);
    for (; pix; pix = TTree_Parent(&e->fTree, pix)) {
        int32_t x = 0, y = 0;
        switch (TypeOf(e, pix)) {
        case TOVA_EDITOR_TYPEID_FLOATBASE:
            Report(IsNormalFlow(e, pix), "TOVA_EDITOR_FLOATBASE_ISNORMALFLOW(&item->uFloatBase)", __LINE__);
            OwnOffsets(e, pix, &x, &y);
            break;
        case TOVA_EDITOR_TYPEID_TROW: break;
        case TOVA_EDITOR_TYPEID_TCELL: OwnOffsets(e, pix, &x, &y); break;
        case TOVA_EDITOR_TYPEID_TBODY:
            TTreeTraverse_ResumeAtParent(walk, pix);
            return;
        default: Report(false, "tova_false", __LINE__); return;
        }
        *io_x -= x;
        *io_y -= y;
    }
    Report(pix != tova_pix_nil, "pix != tova_pix_nil", __LINE__);
}

void TPageEditor_DrawBlockTree(TPageEditor* editor, tova_pix block, const TRect* rect, TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    TEditorDrawCookie* c = cookie;
    const bool is_block = TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK;
    Report(is_block, "TPageEditor_ItemTypeID(self, in_block_pix) == TOVA_EDITOR_TYPEID_BLOCK", __LINE__);
    if (!is_block) return;
    c->fBoxPassBlock = tova_pix_nil;
    const bool box_or_content =
        (c->fDrawFlag & (TOVA_EDITORDRAW_FLAG_PASS_BLOCKBOX | TOVA_EDITORDRAW_FLAG_PASS_CONTENT)) != 0;
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, block, TOVA_DOWN);
    while (!TTreeTraverse_IsDone(&walk, block, TOVA_UP)) {
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Next(&walk, &e->fTree, &item, &direction);
        if (!item) break;
        const bool entered = direction == TOVA_DOWN;
        switch (TypeOf(e, item)) {
        case TOVA_EDITOR_TYPEID_FLOATBASE:
            // Out-of-flow boxes belong to contexts of their own.
            if (IsNormalFlow(e, item)) {
                int32_t x, y;
                OwnOffsets(e, item, &x, &y);
                if (entered && !OriginStays(c, x, y)) TTreeTraverse_SkipChildren(&walk);
                MoveOrigin(c, x, y, entered ? 1 : -1);
            } else if (entered) {
                TTreeTraverse_SkipChildren(&walk);
            }
            break;
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, item);
            if (entered) {
                if (InContentPass(c)) MarkBlockEdge(c, item, 0);
                bool skipped = false;
                EnterBlock(e, rect, &walk, item, &b, c, &skipped);
                if (c->fBoxPassBlock) break;
                const int32_t display = b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
                if (display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE || display == TOVA_EDITOR_BOX_DISPLAY_SCROLL) break;
                if (box_or_content) c->fBoxPassBlock = item;
                else if (!skipped) TTreeTraverse_SkipChildren(&walk);
            } else {
                if (c->fBoxPassBlock == item) c->fBoxPassBlock = tova_pix_nil;
                LeaveBlock(e, item, &b, c);
                if (InContentPass(c)) MarkBlockEdge(c, item, 1);
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_TABLE: {
            int32_t x, y;
            OwnOffsets(e, item, &x, &y);
            if (entered) {
                const bool in_range = OriginStays(c, x, y);
                if (in_range && BoxPassMatches(c)) TPageEditor_DrawTableBoxes(e, rect, item, c);
                MoveOrigin(c, x, y, 1);
                if (!box_or_content || !in_range) TTreeTraverse_SkipChildren(&walk);
            } else {
                // The outline's place is summed within the range: one past it stays there.
                MoveOrigin(c, x, y, -1);
                if (InContentPass(c) && !TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_DRAW))
                    TPageEditor_DrawTableOutline(e, item, c);
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_TCAPTION:
        case TOVA_EDITOR_TYPEID_TCELL: {
            if (TypeOf(e, item) == TOVA_EDITOR_TYPEID_TCELL && !TPageEditor_CellPlaced(e, item) &&
                !TPageEditor_CellEndsBody(e, item)) {
                if (entered) TTreeTraverse_SkipChildren(&walk);
                break;
            }
            int32_t x, y;
            OwnOffsets(e, item, &x, &y);
            const bool in_range = entered ? OriginStays(c, x, y) : OriginStays(c, -int64_t(x), -int64_t(y));
            if (entered && !in_range) TTreeTraverse_SkipChildren(&walk);
            MoveOrigin(c, x, y, entered ? 1 : -1);
            if (!entered && in_range && InContentPass(c) && !TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_DRAW)) {
                if (TypeOf(e, item) == TOVA_EDITOR_TYPEID_TCAPTION) TPageEditor_DrawCaptionOutline(e, item, c);
                else TPageEditor_DrawCellOutline(e, item, c);
            }
            if (!entered && TypeOf(e, item) == TOVA_EDITOR_TYPEID_TCELL && !TPageEditor_CellPlaced(e, item)) {
                TPageEditor_LeaveTableBody(e, &walk, item, &c->fOriginX, &c->fOriginY);
                if (InContentPass(c)) c->fDrawFlag |= TOVA_EDITORDRAW_FLAG_SELDIRTY;
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            if (entered) {
                if (InContentPass(c)) EnterParagraph(e, item, c->fOriginX, c->fOriginY, rect, c);
                TTreeTraverse_SkipChildren(&walk);
            }
            break;
        default: break;
        }
    }
}

namespace {

// Where an inline context paints, in drawing coordinates from its block's
// origin: its area moved by its inline's offsets, grown by what the lines
// paint beyond their boxes (culled as a line is).
TRect InlineContextDrawArea(TPageEditor* e, tova_pix inline_context, const TEditorInlineContext& ctx,
                            tova_pix paragraph, int32_t* io_x, int32_t* io_y)
{
    TPageEditor_MoveByInlines(e, ctx.fInline, io_x, io_y);
    // Its lines in several paragraphs: no one area holds them all.
    if (ctx.fSpansParagraphs) return TRect{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};
    // The wrap put none of it on a line (yet): there is nothing to paint.
    if (ctx.fFirstLine == TOVA_EDITOR_LINES_NONE && ctx.fArea.fY == INT_MIN) return TRect{0, 0, 0, 0};
    TRect area = TPageEditor_InlineContextArea(e, inline_context);
    TRect_Offset(&area, *io_x, *io_y);
    if (paragraph) {
        int32_t hangs[4];
        TPageEditor_ParagraphLineHangs(e, paragraph, hangs);
        TRect_InsetEdges(&area, -hangs[2], -hangs[1], -hangs[3], -hangs[0]);
        if (area.fWidth < 0) area.fWidth = 0;
    }
    return area;
}

}  // namespace

tova_bool TPageEditor_InlineContextMisses(TPageEditor* editor, tova_pix inline_context, int32_t origin_x,
                                          int32_t origin_y, const TRect* rect)
{
    const TEditorInlineContext ctx = TPageEditor_CopyOf<TEditorInlineContext>(editor, inline_context);
    const tova_pix paragraph = TPageEditor_InlineContextParagraph(editor, inline_context);
    return Meets(InlineContextDrawArea(editor, inline_context, ctx, paragraph, &origin_x, &origin_y), rect)
               ? tova_false
               : tova_true;
}

void TPageEditor_DrawInlineContext(TPageEditor* editor, tova_pix block, tova_pix inline_context, const TRect* rect,
                                   TEditorDrawCookie* cookie)
{
    TPageEditor* e = editor;
    const TEditorInlineContext ctx = TPageEditor_CopyOf<TEditorInlineContext>(e, inline_context);
    int32_t ox = cookie->fOriginX, oy = cookie->fOriginY;
    const tova_pix paragraph = TPageEditor_InlineContextParagraph(e, inline_context);
    const TRect area = InlineContextDrawArea(e, inline_context, ctx, paragraph, &ox, &oy);
    if (!Meets(area, rect)) return;
    const TEditorContextLines lines = ContextLines(e, ctx, paragraph);
    TPageEditor_WalkDown(e, block, [&](tova_pix item) {
        if (TypeOf(e, item) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
        // Only the lines of the area hold what the context paints.
        EnterParagraph(e, item, ox, oy, rect, cookie, ctx.fSpansParagraphs ? nullptr : &area, &lines);
        return 2;
    });
}
