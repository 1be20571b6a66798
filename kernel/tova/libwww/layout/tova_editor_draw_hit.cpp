// Hit search: the layout item under a view point. The walk is the reverse of
// the painting order (tova_editor_draw.cpp), so that what was painted last,
// and so lies on top, is found first; it applies the painting's clips and
// visibility, so that what is not seen is not hit either.
#include <climits>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

using namespace tova_editor_draw;

namespace {

int32_t TypeOf(TPageEditor* e, tova_pix pix) { return TPageEditor_DrawTypeOf(e, pix); }
tova_pix Parent(TPageEditor* e, tova_pix pix) { return TTree_Parent(&e->fTree, pix); }
// Places are summed as painting sums them: a box past the 32-bit range
// stays below every view instead of being hit at the view's top.
int32_t Place(int32_t at, int32_t offset) { return TPageEditor_DrawPlace(at, offset); }
TRect Moved(const TRect& r, int32_t dx, int32_t dy) { return TPageEditor_DrawMoved(r, dx, dy); }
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

// A cell whose table has not placed it yet (its rows are still arriving)
// stands at no place, so nothing in it is found.
bool CellPlaced(TPageEditor* e, tova_pix item)
{
    if (TypeOf(e, item) != TOVA_EDITOR_TYPEID_TCELL) return true;
    return (uint32_t(TPageEditor_CellWord(e, item, TOVA_EDITOR_TCELL_FLAGWORD)) & TOVA_EDITOR_TCELL_FLAG_PLACED) != 0;
}

bool CellVisible(TPageEditor* e, tova_pix cell)
{
    return TPageEditor_DrawStyleOf(e, cell, TPageEditor_LocateCellExStyle, TPageEditor_UnlocateCellExStyle)
               .fVisibility == TOVA_STYLE_ENUM_VISIBLE;
}

// A cell's content block: its float base's block.
tova_pix CellContentBlock(TPageEditor* e, tova_pix cell)
{
    const tova_pix base = TTree_LastChild(&e->fTree, cell);
    const tova_pix block = base && TypeOf(e, base) == TOVA_EDITOR_TYPEID_FLOATBASE ? TTree_LastChild(&e->fTree, base)
                                                                                   : tova_pix_nil;
    return block && TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK ? block : tova_pix_nil;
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
    r = Moved(r, c->fParaX, c->fParaY);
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

tova_pix TPageEditor_FindInParagraph(const Search& s, TEditorDrawCookie* c, tova_pix paragraph, int32_t x, int32_t y,
                                     bool as_painted = false)
{
    TPageEditor* e = s.fEditor;
    c->fParaPix = paragraph;
    c->fPara = TPageEditor_CopyOf<TEditorParagraph>(e, paragraph);
    c->fParaX = Place(x, c->fPara.fX);
    c->fParaY = Place(y, c->fPara.fY == INT_MIN ? 0 : c->fPara.fY);
    // An inline context is looked for in the lines that its painting would
    // reach at the point only: every one of a page's many relative inlines
    // going through all the items of its paragraph took seconds a search.
    int32_t hangs[4] = {};
    if (as_painted) TPageEditor_ParagraphLineHangs(e, paragraph, hangs);
    const tova_pix lines = c->fPara.fLineRoot;
    for (tova_pix line = lines ? TTree_LastChild(&e->fTree, lines) : tova_pix_nil; line;
         line = TTree_Prev(&e->fTree, line)) {
        c->fLinePix = line;
        c->fLine = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
        if (as_painted) {
            TRect r{c->fParaX, Place(c->fParaY, c->fLine.fY), c->fPara.fWidth < 0 ? 0 : c->fPara.fWidth,
                    c->fLine.fHeight};
            TRect_InsetEdges(&r, -hangs[2], -hangs[1], -hangs[3], -hangs[0]);
            if (r.fWidth < 0) r.fWidth = 0;
            if (!Holds(r, s.fX, s.fY)) continue;
        }
        if (const tova_pix item = TPageEditor_FindInLine(s, c)) return item;
    }
    return tova_pix_nil;
}

// ---- Block subtrees ----------------------------------------------------------------------------------

// One step of a walk over a block subtree from its last descendant to its
// first, as the walk meets it.
struct BackStep {
    tova_pix fItem;
    int32_t fType;
    bool fEntered;
    TEditorBlock fBlock;  // a BLOCK's record
    TRect fBox;           // a BLOCK's box at its place; a TCELL's rectangle
};

// The walk with painting's origin bookkeeping: normal-flow float bases,
// blocks with their relative offsets, tables, captions and cells move the
// origin; out-of-flow float bases (searched with their own contexts) and
// cells not placed yet are passed over. Blocks, cells, paragraphs and
// marquees go to `visit`(step, walk, origin x, origin y), which may skip an
// entered item's children and answers true to end the walk. A paragraph's
// children are always skipped.
template <typename Visit>
void WalkBackwards(TPageEditor* e, tova_pix root, int32_t* io_x, int32_t* io_y, Visit visit)
{
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, root, TOVA_DOWN);
    // Offsets near the largest a size holds add up past it: the origin is
    // kept wide and handed on at the nearest value a coordinate holds.
    int64_t ox = *io_x, oy = *io_y;
    auto held = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); };
    auto origin = [&]() {
        *io_x = held(ox);
        *io_y = held(oy);
    };
    while (!TTreeTraverse_IsDone(&walk, root, TOVA_UP)) {
        BackStep step{};
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Prev(&walk, &e->fTree, &step.fItem, &direction);
        if (!step.fItem) break;
        step.fEntered = direction == TOVA_DOWN;
        step.fType = TypeOf(e, step.fItem);
        const int64_t sign = step.fEntered ? 1 : -1;
        int32_t x = 0, y = 0;
        bool stop = false;
        switch (step.fType) {
        case TOVA_EDITOR_TYPEID_FLOATBASE:
            if (IsNormalFlow(e, step.fItem)) {
                OwnOffsets(e, step.fItem, &x, &y);
                ox += sign * x;
                oy += sign * y;
            } else if (step.fEntered) {
                TTreeTraverse_SkipChildren(&walk);
            }
            break;
        case TOVA_EDITOR_TYPEID_BLOCK:
            step.fBlock = TPageEditor_CopyOf<TEditorBlock>(e, step.fItem);
            BlockOffsets(e, step.fItem, &step.fBlock, &x, &y);
            if (!step.fEntered) {
                ox -= x;
                oy -= y;
            }
            step.fBox = TRect{held(ox + x), held(oy + y), step.fBlock.fWidth, step.fBlock.fHeight};
            if (step.fEntered) {
                ox += x;
                oy += y;
            }
            origin();
            stop = visit(step, &walk, *io_x, *io_y);
            break;
        case TOVA_EDITOR_TYPEID_TABLE:
        case TOVA_EDITOR_TYPEID_TCAPTION:
        case TOVA_EDITOR_TYPEID_TCELL: {
            OwnOffsets(e, step.fItem, &x, &y);
            const bool placed = CellPlaced(e, step.fItem);
            if (step.fEntered) {
                ox += x;
                oy += y;
                if (!placed) TTreeTraverse_SkipChildren(&walk);
            } else {
                if (step.fType == TOVA_EDITOR_TYPEID_TCELL && placed) {
                    origin();
                    step.fBox = TRect{*io_x, *io_y, TPageEditor_CellWord(e, step.fItem, TOVA_EDITOR_TCELL_WIDTH),
                                      TPageEditor_CellWord(e, step.fItem, TOVA_EDITOR_TCELL_HEIGHT)};
                    stop = visit(step, &walk, *io_x, *io_y);
                }
                ox -= x;
                oy -= y;
            }
            break;
        }
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            if (step.fEntered) {
                TTreeTraverse_SkipChildren(&walk);
                origin();
                stop = visit(step, &walk, *io_x, *io_y);
            }
            break;
        case TOVA_EDITOR_TYPEID_MARQUEE:
            origin();
            stop = visit(step, &walk, *io_x, *io_y);
            break;
        default: break;
        }
        if (stop) return;
    }
    origin();
}

TRect GrownByOverhangs(TPageEditor* e, tova_pix block, TRect r)
{
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(e, block, &hangs);
    TRect_InsetEdges(&r, -hangs.fUnderhangHeight, -hangs.fOverhangWidth, -hangs.fOverhangHeight, -hangs.fUnderhangWidth);
    return r;
}

// The subtree from its last descendant to its first. An item search finds
// line items; a block search the innermost block that holds the point.
tova_pix TPageEditor_FindInBlockTree(Search& s, tova_pix root, int32_t kind, TEditorDrawCookie* c)
{
    TPageEditor* e = s.fEditor;
    const bool block_search = kind == TOVA_EDITOR_FIND_TYPE_BLOCK;
    tova_pix found = tova_pix_nil;
    WalkBackwards(e, root, &c->fOriginX, &c->fOriginY, [&](const BackStep& step, TTreeTraverse* walk, int32_t ox,
                                                          int32_t oy) {
        const tova_pix item = step.fItem;
        switch (step.fType) {
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlock& b = step.fBlock;
            const TRect& q = step.fBox;
            const bool start = item == c->fStartBlock;
            if (step.fEntered) {
                // A block of a context of its own is searched with that context.
                bool skip = !Holds(GrownByOverhangs(e, item, q), s.fX, s.fY) ||
                            ((b.fBlockFlag & TOVA_EDITOR_BLOCK_HASCONTEXT) && !start);
                if (!skip && HasCSSClip(&b)) {
                    TRect clip{};
                    const TEditorBlockExStyle ex = BlockEx(e, item);
                    TPageEditor_ApplyBlockClip(&clip, &b, &ex, tova_true);
                    skip = !Holds(Moved(clip, q.fX, q.fY), s.fX, s.fY);
                }
                if (!skip && ClipsOverflow(e, &b) && !Holds(PaddingBox(e, item, q), s.fX, s.fY)) {
                    // A clipping box's borders hold none of its content, only the box itself.
                    skip = true;
                    if (block_search && Holds(q, s.fX, s.fY) && !start) found = item;
                }
                if (skip) TTreeTraverse_SkipChildren(walk);
            } else {
                const bool root_box = (b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_ROOT;
                if (block_search && !root_box && !start && !(b.fBlockFlag & TOVA_EDITOR_BLOCK_HASCONTEXT) &&
                    Holds(q, s.fX, s.fY) && BlockVisible(e, item))
                    found = item;
            }
            if (found) s.fRect = ContentRect(e, found, q);
            break;
        }
        case TOVA_EDITOR_TYPEID_TCELL: {
            // A point in the cell beside its content block (a short content in a tall row) is still the cell's.
            const tova_pix content = CellContentBlock(e, item);
            if (!block_search || !content || !CellVisible(e, item) || !Holds(step.fBox, s.fX, s.fY)) break;
            found = content;
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, content);
            int32_t fx = 0, fy = 0, bx = 0, by = 0;
            OwnOffsets(e, Parent(e, content), &fx, &fy);
            BlockOffsets(e, content, &b, &bx, &by);
            s.fRect = ContentRect(e, content, TRect{Place(Place(ox, fx), bx), Place(Place(oy, fy), by), b.fWidth, b.fHeight});
            break;
        }
        case TOVA_EDITOR_TYPEID_PARAGRAPH:
            if (block_search) break;
            found = TPageEditor_FindInParagraph(s, c, item, ox, oy);
            if (found) {
                s.fRect = c->fItemRect;
                s.fInline = c->fInlinePix;
            }
            break;
        case TOVA_EDITOR_TYPEID_MARQUEE:
            if (!step.fEntered && block_search) found = item;
            break;
        default: break;
        }
        return found != tova_pix_nil;
    });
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
    const TEditorInlineContext ctx = TPageEditor_CopyOf<TEditorInlineContext>(e, inline_context);
    // The wrap put none of it on a line (yet): there is nothing of it to find.
    if (!ctx.fSpansParagraphs && ctx.fFirstLine == TOVA_EDITOR_LINES_NONE && ctx.fArea.fY == INT_MIN) return tova_pix_nil;
    TEditorDrawCookie c;
    if (!TPageEditor_ChainOrigin(e, block, inline_context, &c)) return tova_pix_nil;
    int32_t ox = c.fOriginX, oy = c.fOriginY;
    TPageEditor_MoveByInlines(e, ctx.fInline, &ox, &oy);
    // Lines in several paragraphs: no one area holds them all.
    if (!ctx.fSpansParagraphs && !Holds(Moved(TPageEditor_InlineContextArea(e, inline_context), ox, oy), s.fX, s.fY))
        return tova_pix_nil;
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, block, TOVA_DOWN);
    while (!TTreeTraverse_IsDone(&walk, block, TOVA_UP)) {
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Prev(&walk, &e->fTree, &item, &direction);
        if (!item) break;
        if (direction != TOVA_DOWN || TypeOf(e, item) != TOVA_EDITOR_TYPEID_PARAGRAPH) continue;
        TTreeTraverse_SkipChildren(&walk);
        if (const tova_pix found = TPageEditor_FindInParagraph(s, &c, item, ox, oy, true)) {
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

// Where a float base stands and what clips it: `known`, an outer base's,
// ends the climbs of one inside it, which each would make to the root.
struct BasePlace {
    TEditorKnownPlace fPlace;
    TEditorKnownClip fClip;
};

BasePlace PlaceOfBase(TPageEditor* e, tova_pix base, const BasePlace* known)
{
    BasePlace out{};
    int32_t px = 0, py = 0;
    (void)TPageEditor_ItemPositionFrom(e, base, known ? &known->fPlace : nullptr, &out.fPlace, &px, &py);
    TRect clip{};
    const tova_bool clipped = TPageEditor_AncestorClipRectFrom(e, base, known ? &known->fClip : nullptr, &clip);
    out.fClip = TEditorKnownClip{base, px, py, clipped, clip};
    return out;
}

// A float base's block, with the origin of its subtree in the view; nil
// when an ancestor clips the point away or the base holds no block.
tova_pix FloatBaseBlockAt(TPageEditor* e, const TEditorKnownClip& base, int32_t x, int32_t y, int32_t* out_x,
                          int32_t* out_y)
{
    int32_t sx = 0, sy = 0;
    ScrollPosition(e, &sx, &sy);
    if (base.fClipped) {
        TRect clip = base.fRect;
        TRect_Offset(&clip, -sx, -sy);
        if (!Holds(clip, x, y)) return tova_pix_nil;
    }
    const tova_pix block = TTree_FirstChild(&e->fTree, base.fPix);
    if (TypeOf(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
    *out_x = base.fX - sx;
    *out_y = base.fY - sy;
    return block;
}

tova_pix FloatBaseBlock(TPageEditor* e, tova_pix base, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y)
{
    return FloatBaseBlockAt(e, PlaceOfBase(e, base, nullptr).fClip, x, y, out_x, out_y);
}

tova_pix TPageEditor_FindInFloatBase(Search& s, const BasePlace& base, int32_t kind)
{
    TEditorDrawCookie c;
    std::memset(&c, 0, sizeof(c));
    const tova_pix block = FloatBaseBlockAt(s.fEditor, base.fClip, s.fX, s.fY, &c.fOriginX, &c.fOriginY);
    return block ? TPageEditor_FindInBlockTree(s, block, kind, &c) : tova_pix_nil;
}

tova_pix TPageEditor_FindBlockInFloatBase(Search& s, const BasePlace& base)
{
    return TPageEditor_FindInFloatBase(s, base, TOVA_EDITOR_FIND_TYPE_BLOCK);
}

// ---- The context's own block -------------------------------------------------------------------------

// Where a pass places the block's box, overhangs included.
TRect TPageEditor_BlockDrawOrigin(TPageEditor* e, tova_pix block, const TEditorBlock& b, const BasePlace* base,
                                  bool* out_ok)
{
    TEditorDrawCookie c;
    *out_ok = TPageEditor_ChainOriginFrom(e, block, tova_pix_nil, base ? &base->fPlace : nullptr, &c) != tova_false;
    int32_t bx = 0, by = 0;
    BlockOffsets(e, block, &b, &bx, &by);
    TRect r{Place(c.fOriginX, bx), Place(c.fOriginY, by), b.fWidth, b.fHeight};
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

// `base`: the place of the context's float base (nil: none known).
tova_pix TPageEditor_FindContextBlock(Search& s, tova_pix context, const BasePlace* base)
{
    TPageEditor* e = s.fEditor;
    const tova_pix block = TPageEditor_ContextBaseBlock(e, context);
    if (!block || !BlockVisible(e, block)) return tova_pix_nil;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    int32_t sx = 0, sy = 0;
    ScrollPosition(e, &sx, &sy);
    TRect clip{};
    if (base && base->fClip.fPix != Parent(e, block)) base = nullptr;
    const bool bfc_root = (b.fBlockFlag & TOVA_EDITOR_BLOCK_BFCROOT) != 0;
    bool clipped = false;
    if (bfc_root && base) {
        clipped = base->fClip.fClipped != tova_false;
        clip = base->fClip.fRect;
    } else if (bfc_root) {
        clipped = TPageEditor_AncestorClipRect(e, Parent(e, block), &clip) != tova_false;
    }
    if (clipped) {
        TRect_Offset(&clip, -sx, -sy);
        if (!Holds(clip, s.fX, s.fY)) return tova_pix_nil;
    }
    bool ok = false;
    const TRect r = TPageEditor_BlockDrawOrigin(e, block, b, base, &ok);
    if (!ok) return tova_pix_nil;
    if (HasCSSClip(&b)) {
        TRect css{};
        const TEditorBlockExStyle ex = BlockEx(e, block);
        TPageEditor_ApplyBlockClip(&css, &b, &ex, tova_true);
        if (!Holds(Moved(css, r.fX, r.fY), s.fX, s.fY)) return tova_pix_nil;
    }
    if (!Holds(r, s.fX, s.fY)) return tova_pix_nil;
    s.fRect = ContentRect(e, block, r);
    return block;
}

// ---- Contexts ----------------------------------------------------------------------------------------

// A context being searched and how far the search has come. Nested contexts
// are searched from a chain of these rather than by the call stack, which a
// page's nest of positioned boxes would overrun.
struct FindFrame {
    FindFrame* fOuter;
    tova_pix fContext, fBase, fBlock, fInlineContext;
    tova_pix fChild;  // the next child context to look at, backwards
    tova_pix fBelow;  // the first child context painted below the content
    tova_pix fOther;  // the first float layer that is no inline block's
    int32_t fPhase;
    bool fFloats;
    BasePlace fPlace;            // of fBase, when fPlaced is this frame
    const FindFrame* fPlaced;    // the nearest frame out to this one with a base placed
};

enum : int32_t { kUpperContexts, kInlineBlockLayers, kFloatLayers, kLowerContexts };

// The frame of a context to search; nil when it holds nothing to find or memory ran out.
FindFrame* OpenFindFrame(TPageEditor* e, tova_pix context, FindFrame* outer)
{
    const int32_t type = TypeOf(e, context);
    const ContextParts parts = PartsOf(e, type, context);
    if (!parts.known) {
        Report(false, "tova_false", __LINE__);
        return nullptr;
    }
    if (type == TOVA_EDITOR_TYPEID_FLOATCONTEXT && UnplacedFloat(e, parts.base)) return nullptr;
    const bool floats = type == TOVA_EDITOR_TYPEID_CONTEXT || type == TOVA_EDITOR_TYPEID_FLOATCONTEXT;
    if (floats && !parts.base) return nullptr;
    auto* f = static_cast<FindFrame*>(tova_std_memory_alloc(int32_t(sizeof(FindFrame))));
    if (!f) return nullptr;
    *f = FindFrame{outer,        context, parts.base, parts.block, parts.inline_context, TTree_LastChild(&e->fTree, context),
                   tova_pix_nil, tova_pix_nil, kUpperContexts, floats, BasePlace{}, outer ? outer->fPlaced : nullptr};
    if (floats) {
        f->fPlace = PlaceOfBase(e, parts.base, f->fPlaced ? &f->fPlaced->fPlace : nullptr);
        f->fPlaced = f;
    }
    return f;
}

// The reverse of a pass over a context: child contexts above it, inline-block
// layers, the content, float layers, the blocks, child contexts below it and
// its own block. Searches the frame's context until a child context is due
// (out_child) or the search of the context ends (its find, or nil).
tova_pix StepFindFrame(Search& s, FindFrame* f, tova_pix* out_child)
{
    TPageEditor* e = s.fEditor;
    const auto prev = [e](tova_pix pix) { return TTree_Prev(&e->fTree, pix); };
    *out_child = tova_pix_nil;
    tova_pix found = tova_pix_nil;
    switch (f->fPhase) {
    case kUpperContexts:
        // Child contexts above this one, the last painted first.
        for (; f->fChild; f->fChild = prev(f->fChild)) {
            const tova_pix child = f->fChild;
            if (child == f->fBase) {
                f->fChild = prev(child);
                break;
            }
            if (!IsContext(TypeOf(e, child))) continue;
            if (StackingLevel(e, child) < 0) break;
            if (IsFloatLayer(e, child)) continue;
            f->fChild = prev(child);
            *out_child = child;
            return tova_pix_nil;
        }
        f->fBelow = f->fChild;
        f->fChild = TTree_LastChild(&e->fTree, f->fContext);
        f->fPhase = kInlineBlockLayers;
        [[fallthrough]];
    case kInlineBlockLayers:
        for (; f->fChild; f->fChild = prev(f->fChild)) {
            const tova_pix child = f->fChild;
            if (!IsFloatLayer(e, child)) continue;
            if (!IsInlineBlockLayer(e, child)) {
                if (!f->fOther) f->fOther = child;
                continue;
            }
            f->fChild = prev(child);
            *out_child = child;
            return tova_pix_nil;
        }
        if (f->fFloats) found = TPageEditor_FindInFloatBase(s, f->fPlace, TOVA_EDITOR_FIND_TYPE_ITEM);
        else if (f->fBlock) found = TPageEditor_FindInBlock(s, f->fBlock, f->fInlineContext, TOVA_EDITOR_FIND_TYPE_ITEM);
        if (found) return found;
        f->fChild = f->fOther;
        f->fPhase = kFloatLayers;
        [[fallthrough]];
    case kFloatLayers:
        for (; f->fChild; f->fChild = prev(f->fChild)) {
            const tova_pix child = f->fChild;
            if (!IsFloatLayer(e, child) || IsInlineBlockLayer(e, child)) continue;
            f->fChild = prev(child);
            *out_child = child;
            return tova_pix_nil;
        }
        if (f->fFloats) found = TPageEditor_FindBlockInFloatBase(s, f->fPlace);
        else if (f->fBlock && !f->fInlineContext) found = TPageEditor_FindBlockIn(s, f->fBlock, TOVA_EDITOR_FIND_TYPE_BLOCK);
        if (found) return found;
        f->fChild = f->fBelow;
        f->fPhase = kLowerContexts;
        [[fallthrough]];
    default:
        for (; f->fChild; f->fChild = prev(f->fChild)) {
            const tova_pix child = f->fChild;
            if (child == f->fBase || !IsContext(TypeOf(e, child)) || IsFloatLayer(e, child)) continue;
            f->fChild = prev(child);
            *out_child = child;
            return tova_pix_nil;
        }
        return TPageEditor_FindContextBlock(s, f->fContext, f->fFloats ? &f->fPlace : nullptr);
    }
}

// The item under the search's point in the context tree; a find in a child
// context ends the search of every context around it.
tova_pix TPageEditor_FindInContext(Search& s, tova_pix context)
{
    TPageEditor* e = s.fEditor;
    tova_pix found = tova_pix_nil;
    for (FindFrame* top = OpenFindFrame(e, context, nullptr); top;) {
        tova_pix child = tova_pix_nil;
        found = StepFindFrame(s, top, &child);
        if (child && !found) {
            if (FindFrame* inner = OpenFindFrame(e, child, top)) top = inner;
            continue;
        }
        // Done with this context: a find ends the search of those around it too.
        do {
            FindFrame* outer = top->fOuter;
            tova_std_memory_free(top);
            top = outer;
        } while (top && found);
    }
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

// ---- Lines at a point: what a text position is read from ---------------------------------------------
// Unlike the item search, this one looks past what lies on top: a point
// beside or below the text still has a line or an item above it to give a
// position, so it keeps the nearest of each while it walks.

namespace {

struct LineSearch {
    TPageEditor* fEditor;
    int32_t fX, fY;
    TEditorLineHit* fHit;
};

bool InBand(const TRect& r, int32_t y) { return y >= r.fY && int64_t(y) < int64_t(r.fY) + r.fHeight; }
bool WhollyAbove(const TRect& r, int32_t y) { return int64_t(r.fY) + r.fHeight <= y; }

void OfferAbove(const LineSearch& s, tova_pix item, const TRect& r)
{
    const int32_t d = TPageEditor_RectDistance(&r, s.fX, s.fY);
    if (s.fHit->fNearestAbove && d >= s.fHit->fNearestDistance) return;
    s.fHit->fNearestAbove = item;
    s.fHit->fNearestDistance = d;
}

// A line item's box in its paragraph and its inline; false for items no
// position is taken from. An image counts by its picture only.
bool PositionBox(TPageEditor* e, tova_pix item, int32_t type, int32_t line_height, TRect* out, tova_pix* out_inline)
{
    switch (type) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED:
    case TOVA_EDITOR_TYPEID_IMAGE: {
        const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, item);
        *out = r.fRect;
        *out_inline = r.fInline;
        if (type == TOVA_EDITOR_TYPEID_IMAGE && r.fInline) {
            const TEditorInlineStyle s =
                TPageEditor_DrawStyleOf(e, r.fInline, TPageEditor_LocateInlineStyle, TPageEditor_UnlocateInlineStyle);
            *out = Inset(Inset(Inset(*out, s.fMargin), s.fBorderWidth), s.fPadding);
        }
        return true;
    }
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, item);
        if (f.fLineY == INT_MIN || f.fLength <= 0) return false;
        *out_inline = TPageEditor_Read(e, Parent(e, item), &TEditorText::fInline);
        const TPageEditorTextSource* source = e->fTextSource;
        const int32_t h = source && source->fTextHeight ? source->fTextHeight(source->fUser, *out_inline) : 0;
        *out = TRect{f.fWord, f.fLineY, f.fWidth, h > 0 ? h : line_height};
        return true;
    }
    default: return false;
    }
}

// Where a line item's box stands in the view: at its paragraph's origin,
// moved by the offsets of the relative inlines it lies in.
TRect PlacedBox(TPageEditor* e, tova_pix item, int32_t type, TRect r, int32_t para_x, int32_t para_y)
{
    int32_t x = para_x, y = para_y;
    TPageEditor_MoveByInlines(e, type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT ? Parent(e, item) : item, &x, &y);
    return Moved(r, x, y);
}

bool TPageEditor_MatchLineItem(const LineSearch& s, tova_pix item, int32_t line_height, int32_t para_x, int32_t para_y)
{
    TPageEditor* e = s.fEditor;
    const int32_t type = TypeOf(e, item);
    TRect r{};
    tova_pix owner = tova_pix_nil;
    if (!PositionBox(e, item, type, line_height, &r, &owner)) return false;
    r = PlacedBox(e, item, type, r, para_x, para_y);
    if (owner && !InlineVisible(e, owner)) return false;
    if (Holds(r, s.fX, s.fY)) {
        s.fHit->fKind = type;
        s.fHit->fHitRect = r;
        s.fHit->fHitInline = owner;
        s.fHit->fHitItem = item;
        return true;
    }
    if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT && WhollyAbove(r, s.fY)) OfferAbove(s, item, r);
    return false;
}

enum class LineFound { kNothing, kBetweenItems, kItem };

LineFound TPageEditor_FindInLineBox(const LineSearch& s, tova_pix line, int32_t para_x, int32_t para_y)
{
    TPageEditor* e = s.fEditor;
    TEditorLineHit* hit = s.fHit;
    const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
    for (tova_pix item = l.fLast; item; item = TPageEditor_PrevFlowItem(e, item)) {
        if (TPageEditor_MatchLineItem(s, item, l.fHeight, para_x, para_y)) {
            hit->fHitLine = line;
            hit->fLineX = para_x;
            return LineFound::kItem;
        }
        if (item == l.fFirst) break;
    }
    const TRect r{Place(para_x, l.fX), Place(para_y, l.fY), l.fWidth, l.fHeight};
    if (Holds(r, s.fX, s.fY)) {
        hit->fKind = TOVA_EDITOR_TYPEID_LINE;
        hit->fHitLine = line;
        hit->fLineX = para_x;
        return LineFound::kBetweenItems;
    }
    if (WhollyAbove(r, s.fY)) {
        OfferAbove(s, line, r);
    } else if (InBand(r, s.fY)) {
        const int64_t d = s.fX < r.fX ? int64_t(r.fX) - s.fX : int64_t(s.fX) - r.fX - r.fWidth;
        const int32_t distance = d > INT_MAX ? INT_MAX : int32_t(d);
        if (!hit->fNearLine || distance < hit->fNearLineDistance) {
            hit->fNearLine = line;
            hit->fNearLineRect = r;
            hit->fNearLineDistance = distance;
            hit->fNearLineParaX = para_x;
        }
    }
    return LineFound::kNothing;
}

bool TPageEditor_FindLineInParagraph(const LineSearch& s, tova_pix paragraph, int32_t origin_x, int32_t origin_y)
{
    TPageEditor* e = s.fEditor;
    const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(e, paragraph);
    const int32_t para_x = Place(origin_x, p.fX), para_y = Place(origin_y, p.fY == INT_MIN ? 0 : p.fY);
    bool between = false;
    for (tova_pix line = p.fLineRoot ? TTree_LastChild(&e->fTree, p.fLineRoot) : tova_pix_nil; line;
         line = TTree_Prev(&e->fTree, line)) {
        const LineFound found = TPageEditor_FindInLineBox(s, line, para_x, para_y);
        if (found == LineFound::kItem) {
            s.fHit->fHitParagraph = paragraph;
            return true;
        }
        between = between || found == LineFound::kBetweenItems;
    }
    if (!between && !Holds(TRect{para_x, para_y, p.fWidth, p.fHeight}, s.fX, s.fY)) return false;
    // A line hit between its items may still have an item of another line over it, so it waits till the lines are done.
    if (!between) s.fHit->fKind = TOVA_EDITOR_TYPEID_PARAGRAPH;
    s.fHit->fHitParagraph = paragraph;
    return true;
}

// Whether the painting clips the point away from the block's content.
bool ClipsPointAway(TPageEditor* e, tova_pix block, const TEditorBlock& b, const TRect& q, int32_t x, int32_t y)
{
    if (HasCSSClip(&b)) {
        TRect clip{};
        const TEditorBlockExStyle ex = BlockEx(e, block);
        TPageEditor_ApplyBlockClip(&clip, &b, &ex, tova_true);
        if (!Holds(Moved(clip, q.fX, q.fY), x, y)) return true;
    }
    return ClipsOverflow(e, &b) && !Holds(PaddingBox(e, block, q), x, y);
}

// The float base's subtree from its last descendant. Blocks outside the
// point's height band are not entered (the nearest wholly above is kept);
// the outermost block of a float base other than the root's takes part only
// when it holds the point, so that a float beside the point lends it nothing.
bool TPageEditor_FindLineInFloatBase(const LineSearch& s, tova_pix base)
{
    TPageEditor* e = s.fEditor;
    TEditorLineHit* hit = s.fHit;
    int32_t ox = 0, oy = 0;
    const tova_pix first = FloatBaseBlock(e, base, s.fX, s.fY, &ox, &oy);
    if (!first) return false;
    const tova_pix root_box = e->fElementRoot ? TPageEditor_ElementBoxPix(e, e->fElementRoot) : tova_pix_nil;
    int32_t depth = first == root_box ? 1 : 0;
    bool ended = false;
    WalkBackwards(e, first, &ox, &oy, [&](const BackStep& step, TTreeTraverse* walk, int32_t origin_x,
                                          int32_t origin_y) {
        const tova_pix item = step.fItem;
        if (step.fType == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            if (!TPageEditor_FindLineInParagraph(s, item, origin_x, origin_y)) return false;
            hit->fHitBlock = TPageEditor_AncestorOfType(e, item, TOVA_EDITOR_TYPEID_BLOCK);
            return ended = true;
        }
        if (step.fType != TOVA_EDITOR_TYPEID_BLOCK) return false;
        const TRect r = GrownByOverhangs(e, item, step.fBox);
        if (!step.fEntered) {
            --depth;
            if (!Holds(r, s.fX, s.fY)) return false;
            hit->fKind = TOVA_EDITOR_TYPEID_BLOCK;
            hit->fHitBlock = item;
            return ended = true;
        }
        bool skip = false;
        if (depth != 0) {
            skip = !InBand(r, s.fY);
            if (skip && WhollyAbove(r, s.fY)) OfferAbove(s, item, r);
        } else if (Holds(r, s.fX, s.fY)) {
            hit->fNearestAbove = tova_pix_nil;
            hit->fNearestDistance = INT_MAX;
        } else {
            skip = true;
        }
        ++depth;
        if (skip || ClipsPointAway(e, item, step.fBlock, step.fBox, s.fX, s.fY)) TTreeTraverse_SkipChildren(walk);
        return false;
    });
    if (ended) return true;
    if (first != root_box) return false;
    hit->fKind = TOVA_EDITOR_TYPEID_BLOCK;
    hit->fHitBlock = root_box;
    return true;
}

bool HorizontalExtent(TPageEditor* e, tova_pix item, int32_t para_x, int32_t* out_left, int32_t* out_width,
                      tova_pix* out_inline)
{
    const int32_t type = TypeOf(e, item);
    TRect r{};
    if (!PositionBox(e, item, type, 0, &r, out_inline)) return false;
    // What is not painted gives no position either.
    if (*out_inline && !InlineVisible(e, *out_inline)) return false;
    r = PlacedBox(e, item, type, r, para_x, 0);
    *out_left = r.fX;
    *out_width = r.fWidth;
    return true;
}

bool TPageEditor_MatchLineItemX(TPageEditor* e, tova_pix item, int32_t x, TEditorLineHit* hit)
{
    int32_t left = 0, width = 0;
    tova_pix owner = tova_pix_nil;
    if (!HorizontalExtent(e, item, hit->fLineX, &left, &width, &owner)) return false;
    if (x < left || int64_t(x) >= int64_t(left) + width) return false;
    hit->fKind = TypeOf(e, item);
    hit->fHitItem = item;
    hit->fHitInline = owner;
    hit->fHitRect.fX = left;
    hit->fHitRect.fWidth = width;
    return true;
}

}  // namespace

tova_bool TPageEditor_FindLineAt(TPageEditor* editor, tova_pix context, int32_t x, int32_t y, TEditorLineHit* io_hit)
{
    TPageEditor* e = editor;
    tova_pix base = tova_pix_nil;
    switch (TypeOf(e, context)) {
    case TOVA_EDITOR_TYPEID_CONTEXT: base = TPageEditor_Read(e, context, &TEditorContext::fFloatBase); break;
    case TOVA_EDITOR_TYPEID_FLOATCONTEXT:
        base = TPageEditor_Read(e, context, &TEditorFloatContext::fFloatBase);
        if (UnplacedFloat(e, base)) return tova_false;
        break;
    default: return tova_false;
    }
    Report(base != tova_pix_nil, "floatbase_pix != tova_pix_nil", __LINE__);
    if (!base) return tova_false;
    const LineSearch s{e, x, y, io_hit};
    // Child contexts above the float base's own content first; a context
    // below it waits, unless it is a block's own context, which lies in the
    // float base's flow.
    tova_pix child = TTree_LastChild(&e->fTree, context);
    for (; child; child = TTree_Prev(&e->fTree, child)) {
        const int32_t type = TypeOf(e, child);
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE) break;
        if (!IsContext(type)) continue;
        if (type != TOVA_EDITOR_TYPEID_BLOCKCONTEXT && StackingLevel(e, child) < 0) break;
        if (TPageEditor_FindLineAt(e, child, x, y, io_hit)) return tova_true;
    }
    if (TPageEditor_FindLineInFloatBase(s, base)) return tova_true;
    for (; child; child = TTree_Prev(&e->fTree, child))
        if (child != base && IsContext(TypeOf(e, child)) && TPageEditor_FindLineAt(e, child, x, y, io_hit))
            return tova_true;
    return tova_false;
}

tova_bool TPageEditor_FindInLineColumn(TPageEditor* editor, int32_t x, TEditorLineHit* io_hit)
{
    TPageEditor* e = editor;
    if (!io_hit->fHitLine) return tova_false;
    const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(e, io_hit->fHitLine).fLine;
    for (tova_pix item = l.fFirst; item; item = TPageEditor_NextFlowItem(e, item)) {
        if (TPageEditor_MatchLineItemX(e, item, x, io_hit)) return tova_true;
        if (item == l.fLast) break;
    }
    return tova_false;
}

int32_t TPageEditor_RectDistance(const TRect* rect, int32_t x, int32_t y)
{
    const TRect& r = *rect;
    const int64_t right = int64_t(r.fX) + r.fWidth - 1, bottom = int64_t(r.fY) + r.fHeight - 1;
    const int64_t dx = x < r.fX ? int64_t(r.fX) - x : x > right ? x - right : 0;
    const int64_t dy = y < r.fY ? int64_t(r.fY) - y : y > bottom ? y - bottom : 0;
    const int64_t d = dx + dy;
    return d > INT_MAX ? INT_MAX : int32_t(d);
}

void TPageEditor_LineEndPosition(TPageEditor* editor, tova_pix line, tova_bool last, tova_pix* out_item,
                                 int32_t* out_offset)
{
    TPageEditor* e = editor;
    *out_item = tova_pix_nil;
    *out_offset = 0;
    const bool is_line = TypeOf(e, line) == TOVA_EDITOR_TYPEID_LINE;
    Report(is_line, "TPageEditor_ItemTypeID(self, in_line_pix) == TOVA_EDITOR_TYPEID_LINE", __LINE__);
    if (!is_line) return;
    const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
    for (tova_pix item = l.fFirst; item; item = TPageEditor_NextFlowItem(e, item)) {
        switch (TypeOf(e, item)) {
        case TOVA_EDITOR_TYPEID_IFRAME:
        case TOVA_EDITOR_TYPEID_IMAGE:
        case TOVA_EDITOR_TYPEID_INPUT:
        case TOVA_EDITOR_TYPEID_EMBED:
        case TOVA_EDITOR_TYPEID_LINEBREAK:
            *out_item = item;
            *out_offset = 0;
            break;
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
            const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, item);
            *out_item = Parent(e, item);
            *out_offset = last ? f.fStart + f.fLength : f.fStart;
            break;
        }
        default: break;
        }
        if ((*out_item && !last) || item == l.fLast) break;
    }
    if (!*out_item) tovaDebugPrintfPeer("no item in line\n");
}

void TPageEditor_LinePositionLeftOf(TPageEditor* editor, tova_pix line, int32_t line_x, int32_t x,
                                    tova_pix* out_item, int32_t* out_offset)
{
    TPageEditor* e = editor;
    TPageEditor_LineEndPosition(e, line, tova_false, out_item, out_offset);
    if (!*out_item) return;
    const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(e, line).fLine;
    for (tova_pix item = l.fFirst; item; item = TPageEditor_NextFlowItem(e, item)) {
        int32_t left = 0, width = 0;
        tova_pix owner = tova_pix_nil;
        if (HorizontalExtent(e, item, line_x, &left, &width, &owner) && left <= x) {
            const int32_t type = TypeOf(e, item);
            if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
                const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, item);
                *out_item = Parent(e, item);
                *out_offset = f.fStart + f.fLength;
            } else {
                *out_item = item;
                *out_offset = 0;
            }
        }
        if (item == l.fLast) break;
    }
}
