// Hit search: the layout item under a view point. The walk is the reverse of
// the painting order (tova_editor_draw.cpp), so that what was painted last,
// and so lies on top, is found first; it applies the painting's clips and
// visibility, so that what is not seen is not hit either.
#include <climits>
#include <cstring>

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

using namespace tova_editor_draw;

namespace {

int32_t TypeOf(TPageEditor* e, tova_pix pix) { return TPageEditor_DrawTypeOf(e, pix); }
tova_pix Parent(TPageEditor* e, tova_pix pix) { return TTree_Parent(&e->fTree, pix); }
#define Report(condition, text, line) TPageEditor_DrawReport((condition), (text), __FILE__, (line))

bool Holds(const TRect& r, int32_t x, int32_t y)
{
    return x >= r.fX && y >= r.fY && int64_t(x) < int64_t(r.fX) + r.fWidth && int64_t(y) < int64_t(r.fY) + r.fHeight;
}

TRect Inset(TRect r, const int32_t sides[4])
{
    TRect_InsetEdges(&r, sides[TOVA_EDITOR_SIDE_TOP], sides[TOVA_EDITOR_SIDE_RIGHT], sides[TOVA_EDITOR_SIDE_BOTTOM],
                     sides[TOVA_EDITOR_SIDE_LEFT]);
    return r;
}

struct Search {
    TPageEditor* fEditor;
    int32_t fX, fY;
    TRect fRect;       // the found item's, in view coordinates
    tova_pix fInline;  // a line item's inline
};

void ScrollPosition(TPageEditor* e, int32_t* out_x, int32_t* out_y)
{
    *out_x = e->fPageLayout ? e->fPageLayout->fScrollX : 0;
    *out_y = e->fPageLayout ? e->fPageLayout->fScrollY : 0;
}

bool BlockVisible(TPageEditor* e, tova_pix block) { return BlockEx(e, block).fVisibility == TOVA_STYLE_ENUM_VISIBLE; }

bool InlineVisible(TPageEditor* e, tova_pix inline_item)
{
    if (!TPageEditor_Read(e, inline_item, &TEditorInline::fInlineBoxStyle)) return true;
    return TPageEditor_DrawStyleOf(e, inline_item, TPageEditor_LocateInlineBoxStyle, TPageEditor_UnlocateInlineBoxStyle)
               .fVisibility == TOVA_STYLE_ENUM_VISIBLE;
}

// A block's content box from its box at its place.
TRect ContentRect(TPageEditor* e, tova_pix block, const TRect& box)
{
    TRect r = PaddingBox(e, block, box);
    const TEditorBlockBoxStyle* style = TPageEditor_LocateBlockBoxStyle(e, block);
    r = Inset(r, style->fPadding);
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    return r;
}

// The rectangle a line item is hit by, in its paragraph; false for items never hit.
bool LineItemRect(TPageEditor* e, TEditorDrawCookie* c, tova_pix item, int32_t type, TRect* out)
{
    switch (type) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED:
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT:
    case TOVA_EDITOR_TYPEID_OPENINLINE:
    case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK:
    case TOVA_EDITOR_TYPEID_LINEBGMARK: break;
    default: return false;
    }
    if (!TPageEditor_LineItemGeometry(e, c, item)) return false;
    *out = c->fItemRect;
    if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) return true;
    const TEditorInlineStyle s =
        TPageEditor_DrawStyleOf(e, c->fInlinePix, TPageEditor_LocateInlineStyle, TPageEditor_UnlocateInlineStyle);
    if (type == TOVA_EDITOR_TYPEID_OPENINLINE) {
        out->fX += s.fMargin[TOVA_EDITOR_SIDE_LEFT];
        out->fWidth -= s.fMargin[TOVA_EDITOR_SIDE_LEFT];
    } else if (type == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK) {
        out->fWidth -= s.fMargin[TOVA_EDITOR_SIDE_RIGHT];
    } else if (type != TOVA_EDITOR_TYPEID_LINEBGMARK) {
        // A replaced item is hit in its content only, not in its margins, borders or paddings.
        *out = Inset(Inset(Inset(*out, s.fMargin), s.fBorderWidth), s.fPadding);
    }
    return true;
}


// ---- Lines and paragraphs ---------------------------------------------------------------------------

bool TPageEditor_FindLineItem(const Search& s, TEditorDrawCookie* c, tova_pix item)
{
    TPageEditor* e = s.fEditor;
    TRect r{};
    if (!LineItemRect(e, c, item, TypeOf(e, item), &r)) return false;
    TRect_Offset(&r, c->fParaX, c->fParaY);
    if (!InlineVisible(e, c->fInlinePix) || !Holds(r, s.fX, s.fY)) return false;
    c->fItemRect = r;
    return true;
}

// The items of a line from the last painted to the first.
tova_pix TPageEditor_FindInLine(const Search& s, TEditorDrawCookie* c)
{
    TPageEditor* e = s.fEditor;
    for (tova_pix item = c->fLine.fLast; item; item = TPageEditor_PrevFlowItem(e, item)) {
        if (TPageEditor_FindLineItem(s, c, item)) return item;
        if (item == c->fLine.fFirst) break;
    }
    return tova_pix_nil;
}

tova_pix TPageEditor_FindInParagraph(const Search& s, TEditorDrawCookie* c, tova_pix paragraph, int32_t x, int32_t y)
{
    TPageEditor* e = s.fEditor;
    c->fParaPix = paragraph;
    c->fPara = TPageEditor_CopyOf<TEditorParagraph>(e, paragraph);
    c->fParaX = x + c->fPara.fX;
    c->fParaY = y + (c->fPara.fY == INT_MIN ? 0 : c->fPara.fY);
    const tova_pix lines = c->fPara.fLineRoot;
    for (tova_pix line = lines ? TTree_LastChild(&e->fTree, lines) : tova_pix_nil; line;
         line = TTree_Prev(&e->fTree, line)) {
        c->fLinePix = line;
        c->fLine = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
        if (const tova_pix item = TPageEditor_FindInLine(s, c)) return item;
    }
    return tova_pix_nil;
}

// ---- Block subtrees ----------------------------------------------------------------------------------

// The subtree from its last descendant to its first. An item search finds
// line items; a block search the innermost block that holds the point.
tova_pix TPageEditor_FindInBlockTree(Search& s, tova_pix root, int32_t kind, TEditorDrawCookie* c)
{
    TPageEditor* e = s.fEditor;
    const bool block_search = kind == TOVA_EDITOR_FIND_TYPE_BLOCK;
    tova_pix found = tova_pix_nil;
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, root, TOVA_DOWN);
    while (!found && !TTreeTraverse_IsDone(&walk, root, TOVA_UP)) {
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Prev(&walk, &e->fTree, &item, &direction);
        if (!item) break;
        const bool entered = direction == TOVA_DOWN;
        const int32_t sign = entered ? 1 : -1;
        switch (TypeOf(e, item)) {
        case TOVA_EDITOR_TYPEID_FLOATBASE:
            if (IsNormalFlow(e, item)) {
                int32_t x, y;
                OwnOffsets(e, item, &x, &y);
                c->fOriginX += sign * x;
                c->fOriginY += sign * y;
            } else if (entered) {
                TTreeTraverse_SkipChildren(&walk);  // searched with its own context
            }
            break;
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, item);
            int32_t bx = 0, by = 0;
            BlockOffsets(e, item, &b, &bx, &by);
            if (!entered) {
                c->fOriginX -= bx;
                c->fOriginY -= by;
            }
            const TRect q{c->fOriginX + bx, c->fOriginY + by, b.fWidth, b.fHeight};
            const bool start = item == c->fStartBlock;
            if (entered) {
                TPageEditorBlockInfoEx hangs;
                TPageEditor_ItemOverhangs(e, item, &hangs);
                TRect grown = q;
                TRect_InsetEdges(&grown, -hangs.fUnderhangHeight, -hangs.fOverhangWidth, -hangs.fOverhangHeight,
                                 -hangs.fUnderhangWidth);
                // A block of a context of its own is searched with that context.
                bool skip = !Holds(grown, s.fX, s.fY) || ((b.fBlockFlag & TOVA_EDITOR_BLOCK_HASCONTEXT) && !start);
                if (!skip && HasCSSClip(&b)) {
                    TRect clip{};
                    const TEditorBlockExStyle ex = BlockEx(e, item);
                    TPageEditor_ApplyBlockClip(&clip, &b, &ex, tova_true);
                    TRect_Offset(&clip, q.fX, q.fY);
                    skip = !Holds(clip, s.fX, s.fY);
                }
                if (!skip && ClipsOverflow(&b) && !Holds(PaddingBox(e, item, q), s.fX, s.fY)) {
                    // A clipping box's borders hold none of its content, only the box itself.
                    skip = true;
                    if (block_search && Holds(q, s.fX, s.fY) && !start) found = item;
                }
                c->fOriginX += bx;
                c->fOriginY += by;
                if (skip) TTreeTraverse_SkipChildren(&walk);
            } else {
                const bool root_box = (b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_ROOT;
                if (block_search && !root_box && !start && !(b.fBlockFlag & TOVA_EDITOR_BLOCK_HASCONTEXT) &&
                    Holds(q, s.fX, s.fY) && BlockVisible(e, item))
                    found = item;
            }
            if (found) s.fRect = ContentRect(e, found, q);
            break;
        }
        case TOVA_EDITOR_TYPEID_TABLE:
        case TOVA_EDITOR_TYPEID_TCAPTION:
        case TOVA_EDITOR_TYPEID_TCELL: {
            int32_t x, y;
            OwnOffsets(e, item, &x, &y);
            c->fOriginX += sign * x;
            c->fOriginY += sign * y;
            break;
        }
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            if (entered) {
                if (!block_search) {
                    found = TPageEditor_FindInParagraph(s, c, item, c->fOriginX, c->fOriginY);
                    if (found) {
                        s.fRect = c->fItemRect;
                        s.fInline = c->fInlinePix;
                    }
                }
                TTreeTraverse_SkipChildren(&walk);
            }
            break;
        case TOVA_EDITOR_TYPEID_MARQUEE:
            if (!entered && block_search) found = item;
            break;
        default: break;
        }
    }
    return found;
}

// A block in the flow of its context, at the origin a pass would give it.
tova_pix TPageEditor_FindBlockIn(Search& s, tova_pix block, int32_t kind)
{
    TEditorDrawCookie c;
    if (!TPageEditor_ChainOrigin(s.fEditor, block, tova_pix_nil, &c)) return tova_pix_nil;
    return TPageEditor_FindInBlockTree(s, block, kind, &c);
}

tova_pix TPageEditor_FindInInlineContext(Search& s, tova_pix block, tova_pix inline_context)
{
    TPageEditor* e = s.fEditor;
    TEditorDrawCookie c;
    if (!TPageEditor_ChainOrigin(e, block, inline_context, &c)) return tova_pix_nil;
    const TEditorInlineContext ctx = TPageEditor_CopyOf<TEditorInlineContext>(e, inline_context);
    int32_t ox = 0, oy = 0;
    TPageEditor_InlineOffsets(e, ctx.fInline, &ox, &oy);
    ox += c.fOriginX;
    oy += c.fOriginY;
    TRect area = TPageEditor_InlineContextArea(e, inline_context);
    TRect_Offset(&area, ox, oy);
    if (!Holds(area, s.fX, s.fY)) return tova_pix_nil;
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, block, TOVA_DOWN);
    while (!TTreeTraverse_IsDone(&walk, block, TOVA_UP)) {
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Prev(&walk, &e->fTree, &item, &direction);
        if (!item) break;
        if (direction != TOVA_DOWN || TypeOf(e, item) != TOVA_EDITOR_TYPEID_PARAGRAPH) continue;
        TTreeTraverse_SkipChildren(&walk);
        if (const tova_pix found = TPageEditor_FindInParagraph(s, &c, item, ox, oy)) {
            s.fRect = c.fItemRect;
            s.fInline = c.fInlinePix;
            return found;
        }
    }
    return tova_pix_nil;
}

tova_pix TPageEditor_FindInBlock(Search& s, tova_pix block, tova_pix inline_context, int32_t kind)
{
    if (inline_context) return TPageEditor_FindInInlineContext(s, block, inline_context);
    return TPageEditor_FindBlockIn(s, block, kind);
}

// ---- Float bases -------------------------------------------------------------------------------------

tova_pix TPageEditor_FindInFloatBase(Search& s, tova_pix base, int32_t kind)
{
    TPageEditor* e = s.fEditor;
    int32_t sx = 0, sy = 0;
    ScrollPosition(e, &sx, &sy);
    TRect clip{};
    if (TPageEditor_AncestorClipRect(e, base, &clip)) {
        TRect_Offset(&clip, -sx, -sy);
        if (!Holds(clip, s.fX, s.fY)) return tova_pix_nil;
    }
    const tova_pix block = TTree_FirstChild(&e->fTree, base);
    if (TypeOf(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
    TEditorDrawCookie c;
    std::memset(&c, 0, sizeof(c));
    int32_t px = 0, py = 0;
    (void)TPageEditor_ItemPosition(e, base, &px, &py);
    c.fOriginX = px - sx;
    c.fOriginY = py - sy;
    return TPageEditor_FindInBlockTree(s, block, kind, &c);
}

tova_pix TPageEditor_FindBlockInFloatBase(Search& s, tova_pix base)
{
    return TPageEditor_FindInFloatBase(s, base, TOVA_EDITOR_FIND_TYPE_BLOCK);
}

tova_pix TPageEditor_FindInContext(Search& s, tova_pix context);

// From `from` backwards: the float layers of one group (inline blocks or the
// other floats); the first layer of the other group met goes out when asked.
tova_pix TPageEditor_FindInFloatLayers(Search& s, tova_pix context, tova_pix from, bool inline_blocks,
                                       tova_pix* out_other)
{
    TPageEditor* e = s.fEditor;
    (void)context;
    for (tova_pix child = from; child; child = TTree_Prev(&e->fTree, child)) {
        if (!IsFloatLayer(e, child)) continue;
        const tova_pix base = TPageEditor_Read(e, child, &TEditorFloatContext::fFloatBase);
        const bool inline_block = FloatBaseKind(e, base) == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK;
        if (inline_block != inline_blocks) {
            if (out_other && !*out_other) *out_other = child;
            continue;
        }
        if (const tova_pix found = TPageEditor_FindInContext(s, child)) return found;
    }
    return tova_pix_nil;
}

// ---- The context's own block -------------------------------------------------------------------------

// Where a pass places the block's box, overhangs included.
TRect TPageEditor_BlockDrawOrigin(TPageEditor* e, tova_pix block, const TEditorBlock& b, bool* out_ok)
{
    TEditorDrawCookie c;
    *out_ok = TPageEditor_ChainOrigin(e, block, tova_pix_nil, &c) != tova_false;
    int32_t bx = 0, by = 0;
    BlockOffsets(e, block, &b, &bx, &by);
    TRect r{c.fOriginX + bx, c.fOriginY + by, b.fWidth, b.fHeight};
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(e, block, &hangs);
    TRect_InsetEdges(&r, -hangs.fUnderhangHeight, -hangs.fOverhangWidth, -hangs.fOverhangHeight, -hangs.fUnderhangWidth);
    return r;
}

tova_pix TPageEditor_ContextBaseBlock(TPageEditor* e, tova_pix context)
{
    switch (TypeOf(e, context)) {
    case TOVA_EDITOR_TYPEID_BLOCKCONTEXT: return TPageEditor_Read(e, context, &TEditorBlockContext::fBlock);
    case TOVA_EDITOR_TYPEID_CONTEXT:
    case TOVA_EDITOR_TYPEID_FLOATCONTEXT: {
        const tova_pix base = TypeOf(e, context) == TOVA_EDITOR_TYPEID_CONTEXT
                                  ? TPageEditor_Read(e, context, &TEditorContext::fFloatBase)
                                  : TPageEditor_Read(e, context, &TEditorFloatContext::fFloatBase);
        const tova_pix block = base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
        const bool is_block = !block || TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK;
        Report(is_block, "TOVA_IF_THEN(base_block_pix, TPageEditor_ItemTypeID(self, base_block_pix) == TOVA_EDITOR_TYPEID_BLOCK)",
               __LINE__);
        return is_block ? block : tova_pix_nil;
    }
    default: return tova_pix_nil;
    }
}

tova_pix TPageEditor_FindContextBlock(Search& s, tova_pix context)
{
    TPageEditor* e = s.fEditor;
    const tova_pix block = TPageEditor_ContextBaseBlock(e, context);
    if (!block || !BlockVisible(e, block)) return tova_pix_nil;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    int32_t sx = 0, sy = 0;
    ScrollPosition(e, &sx, &sy);
    TRect clip{};
    if ((b.fBlockFlag & TOVA_EDITOR_BLOCK_BFCROOT) && TPageEditor_AncestorClipRect(e, Parent(e, block), &clip)) {
        TRect_Offset(&clip, -sx, -sy);
        if (!Holds(clip, s.fX, s.fY)) return tova_pix_nil;
    }
    bool ok = false;
    const TRect r = TPageEditor_BlockDrawOrigin(e, block, b, &ok);
    if (!ok) return tova_pix_nil;
    if (HasCSSClip(&b)) {
        TRect css{};
        const TEditorBlockExStyle ex = BlockEx(e, block);
        TPageEditor_ApplyBlockClip(&css, &b, &ex, tova_true);
        TRect_Offset(&css, r.fX, r.fY);
        if (!Holds(css, s.fX, s.fY)) return tova_pix_nil;
    }
    if (!Holds(r, s.fX, s.fY)) return tova_pix_nil;
    s.fRect = ContentRect(e, block, r);
    return block;
}

// ---- Contexts ----------------------------------------------------------------------------------------

// The reverse of a pass over a context: child contexts above it, inline-block
// layers, the content, float layers, the blocks, child contexts below it and
// its own block.
tova_pix TPageEditor_FindInContext(Search& s, tova_pix context)
{
    TPageEditor* e = s.fEditor;
    const int32_t type = TypeOf(e, context);
    tova_pix base = tova_pix_nil, block = tova_pix_nil, inline_context = tova_pix_nil;
    switch (type) {
    case TOVA_EDITOR_TYPEID_CONTEXT: base = TPageEditor_Read(e, context, &TEditorContext::fFloatBase); break;
    case TOVA_EDITOR_TYPEID_FLOATCONTEXT:
        base = TPageEditor_Read(e, context, &TEditorFloatContext::fFloatBase);
        if (base && FloatBaseKind(e, base) == TOVA_EDITOR_FLOATBASE_ISFLOAT) {
            const tova_pix mark = TPageEditor_Read(e, base, &TEditorFloatBase::fMark);
            if (!mark || !(TPageEditor_Read(e, mark, &TEditorFloatMark::fWord) & TOVA_EDITOR_FLOATMARK_ADDED))
                return tova_pix_nil;
        }
        break;
    case TOVA_EDITOR_TYPEID_BLOCKCONTEXT: block = TPageEditor_Read(e, context, &TEditorBlockContext::fBlock); break;
    case TOVA_EDITOR_TYPEID_INLINECONTEXT:
        block = TPageEditor_Read(e, context, &TEditorInlineContext::fBlock);
        inline_context = context;
        break;
    default: Report(false, "tova_false", __LINE__); return tova_pix_nil;
    }
    const bool floats = type == TOVA_EDITOR_TYPEID_CONTEXT || type == TOVA_EDITOR_TYPEID_FLOATCONTEXT;
    if (floats && !base) return tova_pix_nil;

    // Child contexts above this one, the last painted first.
    tova_pix child = TTree_LastChild(&e->fTree, context);
    for (; child; child = TTree_Prev(&e->fTree, child)) {
        if (child == base) {
            child = TTree_Prev(&e->fTree, child);
            break;
        }
        if (!IsContext(TypeOf(e, child))) continue;
        if (StackingLevel(e, child) < 0) break;
        if (IsFloatLayer(e, child)) continue;
        if (const tova_pix found = TPageEditor_FindInContext(s, child)) return found;
    }
    const tova_pix below = child;

    tova_pix other = tova_pix_nil;
    tova_pix found =
        TPageEditor_FindInFloatLayers(s, context, TTree_LastChild(&e->fTree, context), true, &other);
    if (!found) {
        if (floats) found = TPageEditor_FindInFloatBase(s, base, TOVA_EDITOR_FIND_TYPE_ITEM);
        else if (block) found = TPageEditor_FindInBlock(s, block, inline_context, TOVA_EDITOR_FIND_TYPE_ITEM);
    }
    if (!found && other) found = TPageEditor_FindInFloatLayers(s, context, other, false, nullptr);
    if (!found) {
        if (floats) found = TPageEditor_FindBlockInFloatBase(s, base);
        else if (block && !inline_context) found = TPageEditor_FindBlockIn(s, block, TOVA_EDITOR_FIND_TYPE_BLOCK);
    }
    for (child = below; !found && child; child = TTree_Prev(&e->fTree, child))
        if (child != base && IsContext(TypeOf(e, child)) && !IsFloatLayer(e, child))
            found = TPageEditor_FindInContext(s, child);
    if (!found) found = TPageEditor_FindContextBlock(s, context);
    return found;
}

}  // namespace

tova_pix TPageEditor_FindItemAt(TPageEditor* editor, int32_t x, int32_t y, TRect* out_rect)
{
    TEditorHit hit{};
    TPageEditor_FindHitAt(editor, x, y, out_rect != nullptr, &hit);
    if (out_rect && hit.fItem) *out_rect = hit.fRect;
    return hit.fItem;
}

void TPageEditor_FindHitAt(TPageEditor* editor, int32_t x, int32_t y, tova_bool with_rect, TEditorHit* out)
{
    TPageEditor* e = editor;
    *out = TEditorHit{};
    if (!e || !e->fContextRoot || TypeOf(e, e->fContextRoot) != TOVA_EDITOR_TYPEID_CONTEXT) return;
    Search s{e, x, y, TRect{}, tova_pix_nil};
    if (const tova_pix found = TPageEditor_FindInContext(s, e->fContextRoot)) {
        *out = TEditorHit{found, s.fRect, s.fInline};
        return;
    }
    // Nothing on top of the page's own box: the root element's.
    const tova_pix root = e->fElementRoot ? TPageEditor_ElementBoxPix(e, e->fElementRoot) : tova_pix_nil;
    if (!root || TypeOf(e, root) != TOVA_EDITOR_TYPEID_BLOCK) {
        if (!with_rect) out->fItem = root;
        return;
    }
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, root);
    int32_t px = 0, py = 0, sx = 0, sy = 0;
    (void)TPageEditor_ItemPosition(e, Parent(e, root), &px, &py);
    ScrollPosition(e, &sx, &sy);
    int32_t bx = 0, by = 0;
    BlockOffsets(e, root, &b, &bx, &by);
    out->fItem = root;
    out->fRect = ContentRect(e, root, TRect{px - sx + bx, py - sy + by, b.fWidth, b.fHeight});
}
