// Layout editor: the page rectangles of an element's boxes.
#include "tova/libwww/layout/tova_editor_bounds.h"

#include <algorithm>
#include <climits>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_actions.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_loadevent.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;

// The style comes back by value, so callers such as CollectReplaced and ReplacedBounds can read
// margins, padding and ascent without keeping the inline's style located.
TEditorInlineStyle InlineStyleOf(TPageEditor* e, tova_pix inline_item)
{
    return TPageEditor_DrawStyleOf(e, inline_item, TPageEditor_LocateInlineStyle, TPageEditor_UnlocateInlineStyle);
}

// A page's huge sizes put together stop at the largest a position holds.
int32_t Saturated(int64_t v) { return v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : int32_t(v); }

// The bottom edge of a box, held at the largest a position holds.
int32_t BottomOf(const TRect& r) { return Saturated(int64_t(r.fY) + r.fHeight); }

// The sides array is read through the side constants, so the order it is stored in does not matter
// here. A place of 100 by 50 at (0, 0) with 5 above and below and 10 at the left and right leaves
// 80 by 40 at (10, 5).
TRect Inset(TRect r, const int32_t sides[4])
{
    TRect_InsetEdges(&r, sides[TOVA_EDITOR_SIDE_TOP], sides[TOVA_EDITOR_SIDE_RIGHT], sides[TOVA_EDITOR_SIDE_BOTTOM],
                     sides[TOVA_EDITOR_SIDE_LEFT]);
    return r;
}

// Negative insets push all four edges outward. A box of 100 by 20 at (10, 10) grown by 2 becomes
// 104 by 24 at (8, 8), so the size rises by twice the amount.
TRect Grown(TRect r, int32_t by)
{
    TRect_InsetEdges(&r, -by, -by, -by, -by);
    return r;
}

// Unions start out as an all-zero rectangle. The first box replaces that instead of being joined
// to it, otherwise the page's origin could become a corner of the result: a lone box at (200, 300)
// has to stay at (200, 300).
void Unite(TRect* into, const TRect& r)
{
    if (TRect_IsEmpty(into))
        *into = r;
    else
        TRect_BoundRect(into, &r, into);
}

// Counts one box: `first_x` is where the box's content starts, `line` the
// line it lowers the top line to (INT_MAX: none). With `to_region` the box
// also goes to the collector's region; -6 when the region cannot take it.
int32_t Count(TPageEditorBoundsCollector* c, const TRect& r, int32_t first_x, int32_t line, int32_t position_flags,
              bool visible_only, bool to_region)
{
    // An empty box returns before the collector is touched, so besides adding nothing to the union
    // it cannot claim the first x or lower the top line.
    if (r.fWidth <= 0 || r.fHeight <= 0)
        return 0;
    // Boxes wholly above or left of the page show nothing the keys could reach.
    if (visible_only && (int64_t(r.fX) + r.fWidth <= 0 || int64_t(r.fY) + r.fHeight <= 0))
        return 0;
    // The union grows in either mode; the mode decides only about the region below. It is also
    // changed before the region can fail, which is why TPageEditor_ElementBoundsRect resets the
    // collector after an error.
    Unite(&c->fRect, r);
    // A box in a fixed-position box stays in the view while the page scrolls.
    if (position_flags & TOVA_EDITOR_POSITION_FIXED)
        c->fFound |= TOVA_BOUNDS_FOUND_FIXED;
    // INT_MIN means that no box has been counted yet. The first box in walk order wins, not the
    // leftmost one: boxes that start at 120 and then at 40 leave 120 here.
    if (c->fFirstX == INT_MIN)
        c->fFirstX = first_x;
    // The smallest line wins. The field starts at INT_MAX and the comparison is strict, so a
    // caller that passes INT_MAX leaves the top line as it is.
    if (line < c->fTopLine)
        c->fTopLine = line;
    // The region needs both the mode bit and a region in the collector. With the bit set but no
    // region there, this step is passed over and the box still counts in the union.
    if (to_region && (c->fMode & TOVA_BOUNDS_MODE_REGION) && c->fRegion && !TRegion_AddRect(c->fRegion, &r))
        return TOVA_E_NOMEM;
    return 0;
}

}  // namespace

namespace {

// The inline whose box an item of a paragraph shows: a relative one moves
// the item by its offsets (and those of the relative inlines around it),
// which its paragraph, the item's tree parent, does not know.
tova_pix OwnInlineOf(TPageEditor* e, tova_pix item)
{
    // Text and the two inline marks each keep their inline in a field of their own type, while the
    // four replaced kinds are read through the one TEditorReplaced layout. An item of another type
    // is handed back as it came, and the move by inlines then starts from it.
    switch (TypeOf(e, item)) {
    case TOVA_EDITOR_TYPEID_TEXT: return TPageEditor_Read(e, item, &TEditorText::fInline);
    case TOVA_EDITOR_TYPEID_OPENINLINE: return TPageEditor_Read(e, item, &TEditorOpenInline::fInline);
    case TOVA_EDITOR_TYPEID_CLOSEINLINE: return TPageEditor_Read(e, item, &TEditorCloseInline::fInline);
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_EMBED: return TPageEditor_Read(e, item, &TEditorReplaced::fInline);
    default: return item;
    }
}

}  // namespace

// Gives the page origin that an item's line coordinates are relative to; the caller still adds the
// item's own place. With the paragraph at (20, 100), a relative inline moving it by (5, 0) and the
// item at (30, 12), this answers (25, 100) and the item stands at (55, 112). Without a paragraph
// above the item it returns false and leaves the outputs untouched.
tova_bool TPageEditor_LineItemOrigin(TPageEditor* editor, tova_pix item, int32_t* out_x, int32_t* out_y,
                                     int32_t* out_position_flags)
{
    TPageEditor* e = editor;
    tova_pix p = Parent(e, item);
    while (p && TypeOf(e, p) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        p = Parent(e, p);
    if (!p)
        return tova_false;
    *out_x = *out_y = 0;
    const int32_t flags = TPageEditor_ItemPosition(e, p, out_x, out_y);
    if (out_position_flags)
        *out_position_flags = flags;
    // This adjusts the two outputs in place, so it has to follow the call that writes the
    // paragraph's position into them.
    TPageEditor_MoveByInlines(e, OwnInlineOf(e, item), out_x, out_y);
    return tova_true;
}

namespace {

// Each fragment of a text with its page rectangle, in tree order, until the
// visit answers false; fragments with no text are passed over. False when
// the text lies in no paragraph.
template <typename Visit>
bool EachFragment(TPageEditor* e, tova_pix text, Visit visit, int32_t* out_position_flags = nullptr)
{
    const tova_pix owner = TPageEditor_Read(e, text, &TEditorText::fInline);
    const TPageEditorTextSource* source = e->fTextSource;
    // One height serves all fragments of the text, asked for by the inline that owns it. Without a
    // text source or its height function the height is 0, so each rectangle is empty and both
    // visits below pass it over.
    const int32_t height = source && source->fTextHeight ? source->fTextHeight(source->fUser, owner) : 0;
    int32_t px = 0, py = 0;
    if (!TPageEditor_LineItemOrigin(e, text, &px, &py, out_position_flags))
        return false;
    for (tova_pix f = TTree_FirstChild(&e->fTree, text); f; f = TTree_Next(&e->fTree, f)) {
        if (TypeOf(e, f) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
            continue;
        const TEditorTextFragment frag = TPageEditor_CopyOf<TEditorTextFragment>(e, f);
        if (frag.fLength <= 0)
            continue;
        // A fragment's fWord is used as its x within the paragraph and fLineY as its y. The y of
        // the rectangle means nothing while fLineY is INT_MIN, so a visit has to look at the
        // fragment before it trusts the rectangle.
        const TRect r{px + frag.fWord, py + frag.fLineY, frag.fWidth, height};
        if (!visit(frag, r))
            break;
    }
    // True says that the text has a paragraph, even when the visit stopped the loop early. A visit
    // reports its own failure through what it captures, as CollectText does with its result.
    return true;
}

// A text counts as the union of its line pieces, from where its first piece
// starts; each piece goes to the region on its own.
int32_t CollectText(TPageEditor* e, tova_pix text, TPageEditorBoundsCollector* c, bool visible_only)
{
    // These are filled by the visit and handed to the collector's union once, after the loop. A
    // text with one piece still unplaced therefore adds nothing to the union, the first x or the
    // top line.
    int32_t result = 0, flags = 0, first_x = INT_MIN, line = INT_MAX;
    TRect all{0, 0, 0, 0};
    (void)EachFragment(
        e, text,
        [&](const TEditorTextFragment& frag, const TRect& r) {
            // INT_MIN marks a piece whose line is not placed yet. The bounds would be wrong
            // without it, so the whole text answers would-block and the loop ends.
            if (frag.fLineY == INT_MIN) {
                result = TOVA_E_WOULDBLOCK;
                return false;
            }
            if (r.fWidth <= 0 || r.fHeight <= 0)
                return true;
            if (first_x == INT_MIN)
                first_x = r.fX;
            // The earliest bottom edge is the end of the first line: pieces at y 0 and y 18, both
            // 16 high, give 16. Several pieces on one line share the same bottom and change
            // nothing.
            line = std::min(line, BottomOf(r));
            Unite(&all, r);
            // The pieces enter the region one by one, because their union would also cover the
            // blank ends of short lines. For the same reason the final Count is told not to add
            // the union to the region.
            if ((c->fMode & TOVA_BOUNDS_MODE_REGION) && c->fRegion && !TRegion_AddRect(c->fRegion, &r)) {
                result = TOVA_E_NOMEM;
                return false;
            }
            return true;
        },
        &flags);
    // This also takes the text that lies in no paragraph: no visit ran, the union is still empty
    // and the result is 0, so the text counts as nothing and not as an error.
    if (result != 0 || TRect_IsEmpty(&all))
        return result;
    // The first line ends at its first piece's bottom, not at its baseline:
    // the pointer and the keys take a wrapped text's first line from it.
    return Count(c, all, first_x, line, flags, visible_only, false);
}

int32_t CollectReplaced(TPageEditor* e, tova_pix item, TPageEditorBoundsCollector* c, bool visible_only)
{
    const int32_t type = TypeOf(e, item);
    // The kind is noted before the placement and size tests, so an element whose picture has no
    // size, or lies off the page, still reports that it holds one.
    c->fFound |= type == TOVA_EDITOR_TYPEID_IMAGE   ? TOVA_BOUNDS_FOUND_IMAGE
                 : type == TOVA_EDITOR_TYPEID_INPUT ? TOVA_BOUNDS_FOUND_INPUT
                 : type == TOVA_EDITOR_TYPEID_IFRAME ? TOVA_BOUNDS_FOUND_FRAME
                                                     : TOVA_BOUNDS_FOUND_EMBED;
    const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, item);
    // The unplaced test comes before the size test. An item waiting for its line must answer
    // would-block, so the caller can ask again, and not be taken for an item that shows nothing.
    if (r.fRect.fY == INT_MIN)
        return TOVA_E_WOULDBLOCK;
    int32_t px = 0, py = 0, flags = 0;
    if (r.fRect.fWidth <= 0 || r.fRect.fHeight <= 0 || !TPageEditor_LineItemOrigin(e, item, &px, &py, &flags))
        return 0;
    // The item's place holds its margins; its box is what they leave.
    const TEditorInlineStyle is = InlineStyleOf(e, r.fInline);
    // The sums are made in 64 bits and then held: an origin of 2147483600 plus an offset of 100
    // gives INT_MAX, where a 32-bit sum would overflow.
    const TRect place{Saturated(int64_t(px) + r.fRect.fX), Saturated(int64_t(py) + r.fRect.fY), r.fRect.fWidth,
                      r.fRect.fHeight};
    const TRect rect = Inset(place, is.fMargin);
    if (type == TOVA_EDITOR_TYPEID_IMAGE) {
        // Too small for its mark inside: the ring goes round it instead.
        const TPageDepot* depot = e->fPageDepot;
        const int32_t ring = depot && depot->fClass ? depot->fClass->fFocusRingWidths[0] : 0;
        // The room for the ring is measured inside the padding, and the ring takes its width from
        // both sides. With a ring of 3, a picture 5 high is small because it is under 6, while one
        // 6 by 6 is not. Without a depot or its class the ring is 0 and the size test marks no
        // picture of normal size.
        const TRect inner = Inset(rect, is.fPadding);
        if (inner.fWidth < 2 * ring || inner.fHeight < 2 * ring) c->fFound |= TOVA_BOUNDS_FOUND_SMALLIMAGE;
    }
    // The line here is the inline's ascent measured from the top of the place, margins included,
    // and not the box's bottom edge as for text. A place at y 100 with an ascent of 40 gives 140.
    return Count(c, rect, rect.fX, Saturated(int64_t(place.fY) + is.fAscent), flags, visible_only, true);
}

int32_t CollectBlock(TPageEditor* e, tova_pix block, TPageEditorBoundsCollector* c, bool visible_only)
{
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    // A block not placed yet stops the collection with would-block, the same rule as for texts,
    // replaced items and inline marks.
    if (b.fY == INT_MIN)
        return TOVA_E_WOULDBLOCK;
    int32_t x = 0, y = 0;
    const int32_t flags = TPageEditor_ItemPosition(e, block, &x, &y);
    // The block's first x is its left edge and its line is its bottom edge. Blocks and the boxes
    // inside them are both counted, so a text within the block usually gives a smaller line, and
    // the collector keeps the smaller.
    const int32_t line = b.fWidth > 0 && b.fHeight > 0 ? BottomOf(TRect{x, y, b.fWidth, b.fHeight}) : INT_MAX;
    return Count(c, TRect{x, y, b.fWidth, b.fHeight}, x, line, flags, visible_only, true);
}

// The part on the line the inline closes on, when that is a line of its own
// (the wrapper set where the part starts): from there to the close mark.
// 0 with an empty part when it closes on its open line, -2 when not placed.
int32_t CloseLinePart(TPageEditor* e, tova_pix close, TRect* out_part)
{
    *out_part = TRect{0, 0, 0, 0};
    const TEditorCloseInline k = close ? TPageEditor_CopyOf<TEditorCloseInline>(e, close) : TEditorCloseInline{};
    // INT_MAX in fBackgroundStart says that the inline closes on the line it opens on. This is
    // tested before the placement, so such an inline, or one without a close mark, gives an empty
    // part and 0 even if the mark has no line yet.
    if (!close || k.fBackgroundStart == INT_MAX)
        return 0;
    if (k.fRect.fY == INT_MIN)
        return TOVA_E_WOULDBLOCK;
    int32_t px = 0, py = 0;
    // The part ends at the right edge of the close mark. A start of 0 and a mark at x 80 that is 4
    // wide give a part 84 wide. Without a paragraph the part stays empty, and the answer is still
    // 0.
    if (TPageEditor_LineItemOrigin(e, close, &px, &py))
        *out_part = TRect{px + k.fBackgroundStart, py + k.fRect.fY, k.fRect.fX + k.fRect.fWidth - k.fBackgroundStart,
                          k.fRect.fHeight};
    return 0;
}

// An inline's own line parts: the part on its close mark's line when that
// is a line of its own, and the part from where its box starts on its open
// mark's line (the open mark stands before its left margin) to its end on
// that line. -2 while a mark is not placed.
int32_t CollectOpenInline(TPageEditor* e, tova_pix open, TPageEditorBoundsCollector* c, bool visible_only)
{
    const TEditorOpenInline o = TPageEditor_CopyOf<TEditorOpenInline>(e, open);
    if (o.fRect.fY == INT_MIN)
        return TOVA_E_WOULDBLOCK;
    TRect close_part{};
    // Both marks are checked before anything is counted, so a would-block from the closing line
    // leaves the collector as it was.
    const int32_t closed = CloseLinePart(e, o.fCloseInline, &close_part);
    if (closed != 0)
        return closed;
    int32_t px = 0, py = 0, flags = 0;
    if (!TPageEditor_LineItemOrigin(e, open, &px, &py, &flags))
        return 0;
    const TEditorInlineStyle is = InlineStyleOf(e, o.fInline);
    const int32_t start = o.fRect.fX + is.fMargin[TOVA_EDITOR_SIDE_LEFT];
    // INT_MIN in fBackgroundEnd means that no end was set, and the open mark's own right edge
    // serves instead. With the mark at x 10, a left margin of 4 and an end of 90, the part starts
    // at 14 and is 76 wide.
    const int32_t end = o.fBackgroundEnd != INT_MIN ? o.fBackgroundEnd : o.fRect.fX + o.fRect.fWidth;
    const TRect open_part{px + start, py + o.fRect.fY, end - start, o.fRect.fHeight};
    if (const int32_t counted = Count(c, open_part, open_part.fX, BottomOf(open_part), flags,
                                      visible_only, true))
        return counted;
    // The close mark may lie in another paragraph, so its position flags are asked for again. Its
    // part is passed with INT_MAX as the line because the open mark's line is the first one. An
    // empty part is dropped by Count. Lines between the two marks are not added here; the walk in
    // TPageEditor_CollectBounds reaches their texts.
    int32_t close_flags = 0;
    if (!TRect_IsEmpty(&close_part) && o.fCloseInline)
        (void)TPageEditor_LineItemOrigin(e, o.fCloseInline, &px, &py, &close_flags);
    return Count(c, close_part, close_part.fX, INT_MAX, close_flags, visible_only, true);
}

// Only absolute and fixed positions count as out of the flow; a relative or floated block does
// not. The item must be a block, since its block type is read without a check.
bool IsOutOfFlow(TPageEditor* e, tova_pix block)
{
    const int32_t position = TPageEditor_Read(e, block, &TEditorBlock::fBlockType) & TOVA_EDITOR_BOX_POSITIONMASK;
    return position == TOVA_EDITOR_BOX_POSITION_ABSOLUTE || position == TOVA_EDITOR_BOX_POSITION_FIXED;
}

// The item after `at` in the document order of `root`'s subtree, past
// `at`'s children with skip_children; nil at the subtree's end.
tova_pix NextInSubtree(TPageEditor* e, tova_pix root, tova_pix at, bool skip_children)
{
    // With children allowed, the first child is next in document order. Otherwise the search
    // starts with the item's own following sibling.
    if (!skip_children)
        if (const tova_pix child = TTree_FirstChild(&e->fTree, at))
            return child;
    // The climb stops at the root before asking for its siblings, which keeps the walk inside the
    // subtree. With a root holding A and B, and A holding a1, the item after a1 is B, found
    // through A, and after B comes nil. Skipping the children of the root itself also ends the
    // walk.
    for (tova_pix p = at; p && p != root; p = Parent(e, p))
        if (const tova_pix next = TTree_Next(&e->fTree, p))
            return next;
    return tova_pix_nil;
}

}  // namespace

// Translates an element or text node into the laid-out item that carries its place, which is what
// TPageEditor_CollectItemBounds understands. A text node answers its text, a block element its
// block, and an inline element the inline's content, such as an open mark or an image. The answer
// is nil for other items and for an element without a box.
tova_pix TPageEditor_FocusTargetItem(TPageEditor* editor, tova_pix element_item)
{
    TPageEditor* e = editor;
    const int32_t type = element_item ? TypeOf(e, element_item) : -1;
    if (type == TOVA_EDITOR_TYPEID_TEXTNODE)
        return TPageEditor_Read(e, element_item, &TEditorTextNode::fBox);
    if (type != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    const tova_pix box = TPageEditor_Read(e, element_item, &TEditorElement::fBox);
    const int32_t box_type = box ? TypeOf(e, box) : -1;
    // The codes from the marquee one to the scroll one are compared as a range, here and in
    // TPageEditor_ElementBlockBounds. A code numbered between them would take this path too. For
    // these the block three levels above the element's own block is the answer.
    const int32_t code = TPageEditor_Read(e, element_item, &TEditorElement::fBindType);
    // A marquee's or scroll box's own block moves inside the block that shows it.
    if (box_type == TOVA_EDITOR_TYPEID_BLOCK && code >= TOVA_EDITOR_BIND_MARQUEE && code <= TOVA_EDITOR_BIND_SCROLL)
        return Parent(e, Parent(e, Parent(e, box)));
    if (box_type == TOVA_EDITOR_TYPEID_BLOCK)
        return box;
    return box_type == TOVA_EDITOR_TYPEID_INLINE ? TPageEditor_Read(e, box, &TEditorInline::fContent) : tova_pix_nil;
}

// Sends one item to the collector for its type and passes on its code: 0, would-block or out of
// memory. Nil and types without a case, such as a marker, add nothing and answer 0, so a walk can
// pass whatever it finds.
int32_t TPageEditor_CollectItemBounds(TPageEditor* editor, tova_pix item, TPageEditorBoundsCollector* collector,
                                      tova_bool visible_only)
{
    const bool visible = visible_only != tova_false;
    switch (item ? TypeOf(editor, item) : -1) {
    case TOVA_EDITOR_TYPEID_TEXT: return CollectText(editor, item, collector, visible);
    case TOVA_EDITOR_TYPEID_BLOCK: return CollectBlock(editor, item, collector, visible);
    case TOVA_EDITOR_TYPEID_OPENINLINE: return CollectOpenInline(editor, item, collector, visible);
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED: return CollectReplaced(editor, item, collector, visible);
    default: return 0;
    }
}

// Sets the start values that Count relies on: an empty union, INT_MIN for no first x and INT_MAX
// for no line. The region is cleared as well, so a caller that wants one has to put it in after
// this call. At least one mode bit must be given.
void TPageEditor_InitBoundsCollector(TPageEditorBoundsCollector* collector, uint32_t mode)
{
    TOVA_ASSERT_MSG(mode & (TOVA_BOUNDS_MODE_UNION | TOVA_BOUNDS_MODE_REGION), "a bounds collector without a mode");
    *collector = TPageEditorBoundsCollector{mode, TRect{0, 0, 0, 0}, INT_MIN, INT_MAX, 0, TRegion{}};
}

// Tells the walk whether to jump over an item's children. For nil the answer is false, so an
// element without a box of its own is still entered and its children are counted.
tova_bool TPageEditor_BoundsPassChildren(TPageEditor* editor, tova_pix item)
{
    // An out-of-flow block's box stands for what it holds.
    return item && TypeOf(editor, item) == TOVA_EDITOR_TYPEID_BLOCK && IsOutOfFlow(editor, item) ? tova_true
                                                                                                : tova_false;
}

// Walks the subtree in document order, feeding each node's item to the collector. Without
// include_self the walk starts at the first child but stays bounded by the element; an element
// with no children gives 0 and an untouched collector.
int32_t TPageEditor_CollectBounds(TPageEditor* editor, tova_pix element, tova_bool include_self,
                                  TPageEditorBoundsCollector* collector)
{
    if (!element)
        return 0;
    TPageEditor* e = editor;
    for (tova_pix p = include_self ? element : TTree_FirstChild(&e->fTree, element); p;) {
        const tova_pix item = TPageEditor_FocusTargetItem(e, p);
        const int32_t result = TPageEditor_CollectItemBounds(e, item, collector, tova_true);
        TOVA_ASSERT_MSG(result == 0 || result == TOVA_E_WOULDBLOCK || result == TOVA_E_NOMEM,
                        "an unexpected bounds collection code");
        // The first failure ends the walk with the boxes counted so far still in the collector. A
        // caller that wants all or nothing has to reset it, as TPageEditor_ElementBoundsRect does.
        if (result != 0)
            return result;
        // An in-flow block is counted and its children are visited as well, so content that
        // reaches out of the block widens the union.
        p = NextInSubtree(e, element, p, TPageEditor_BoundsPassChildren(e, item) != tova_false);
    }
    return 0;
}

namespace {

// ---- The tree as the depot sees it ------------------------------------------------------------

TPageEditor* EditorOf(void* user) { return static_cast<TPageEditor*>(user); }

uintptr_t TreeElementRoot(void* user) { return EditorOf(user)->fElementRoot; }

// The depot's side of the tree uses 0 for no node. The root test comes first, which keeps the
// layout items above the element root hidden from event bubbling.
uintptr_t TreeParent(void* user, uintptr_t node)
{
    TPageEditor* e = EditorOf(user);
    // Events bubble no further than the element root.
    return tova_pix(node) == e->fElementRoot ? 0 : Parent(e, tova_pix(node));
}

// The element root is an element like the others (the page's load and
// unload listeners are its own); the tree above it is out of the walks'
// reach, since its parent is none.
int32_t TreeKind(void* user, uintptr_t node)
{
    TPageEditor* e = EditorOf(user);
    return TypeOf(e, tova_pix(node)) == TOVA_EDITOR_TYPEID_ELEMENT ? TOVA_EVENTNODE_ELEMENT : TOVA_EVENTNODE_OTHER;
}

// Elements in document order: a walk of the element items only.
uintptr_t TreeNextElement(void* user, uintptr_t element)
{
    // An element of 0 asks for the first element below the root, and 0 comes back after the last
    // one. The root itself is not returned by this walk.
    TPageEditor* e = EditorOf(user);
    const tova_pix root = e->fElementRoot;
    if (!root) return 0;
    auto first_element = [&](tova_pix from) {
        for (tova_pix c = from; c; c = TTree_Next(&e->fTree, c))
            if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_ELEMENT) return c;
        return tova_pix_nil;
    };
    tova_pix at = tova_pix(element);
    if (!at) return first_element(TTree_FirstChild(&e->fTree, root));
    if (const tova_pix child = first_element(TTree_FirstChild(&e->fTree, at))) return child;
    // After the children come the following siblings of the element, then those of each ancestor
    // below the root. The loop ends at the root, so items beside it are not reached.
    for (; at && at != root; at = Parent(e, at))
        if (const tova_pix next = first_element(TTree_Next(&e->fTree, at))) return next;
    return 0;
}

tova_pix TreeEventTarget(void* user, uintptr_t element)
{
    return TPageEditor_Read(EditorOf(user), tova_pix(element), &TEditorElement::fEventTarget);
}

// Whether the page shows an element's box: a box it hides (visibility other
// than visible, its own or inherited) is passed over by the keys. An element
// without a box shows nothing; a box of another kind counts as shown.
tova_bool TreeVisible(void* user, uintptr_t element)
{
    TPageEditor* e = EditorOf(user);
    const tova_pix box = TPageEditor_Read(e, tova_pix(element), &TEditorElement::fBox);
    if (!box) return tova_false;
    // The start value is what a box that is neither a block nor an inline keeps, so it counts as
    // shown. Blocks and inlines replace it with the value of their own style.
    int32_t visibility = TOVA_STYLE_ENUM_VISIBLE;
    switch (TPageEditor_ItemTypeID(e, box)) {
    case TOVA_EDITOR_TYPEID_BLOCK: visibility = tova_editor_draw::BlockEx(e, box).fVisibility; break;
    case TOVA_EDITOR_TYPEID_INLINE:
        visibility = TPageEditor_DrawStyleOf(e, box, TPageEditor_LocateInlineBoxStyle, TPageEditor_UnlocateInlineBoxStyle)
                         .fVisibility;
        break;
    default: break;
    }
    return visibility == TOVA_STYLE_ENUM_VISIBLE ? tova_true : tova_false;
}

uintptr_t TreeDocElement(void* user, uintptr_t element)
{
    return uintptr_t(TPageEditor_Read(EditorOf(user), tova_pix(element), &TEditorElement::fDocNode));
}

tova_bool TreeFormsLayer(void* user, uintptr_t element)
{
    return TPageEditor_IsElementPositioned(EditorOf(user), tova_pix(element)) ? tova_true : tova_false;
}

int32_t TreeElementBounds(void* user, uintptr_t element, TRect* out_rect, int32_t* out_start_x, int32_t* out_start_y,
                          uint32_t* out_found)
{
    // A start x of INT_MIN is passed through when no box was counted. The start y instead falls
    // back to the bottom of the rectangle when no box set a line, so the caller does not see the
    // INT_MAX mark. The result is 1 on success and the error code otherwise.
    int32_t first_x = INT_MIN, top_line = INT_MAX;
    const int32_t result = TPageEditor_ElementBoundsRect(EditorOf(user), tova_pix(element), out_rect, &first_x,
                                                         &top_line, tova_true, out_found);
    *out_start_x = first_x;
    *out_start_y = top_line == INT_MAX ? BottomOf(*out_rect) : top_line;
    return result;
}

// An answer of 0 means no box at all: the node is no element, or its box is missing or of another
// type. An inline without content, or with an open mark as content, still reports that it has a
// box, but no kind.
uint32_t TreeBoxFlags(void* user, uintptr_t element)
{
    TPageEditor* e = EditorOf(user);
    if (TypeOf(e, tova_pix(element)) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
    const tova_pix box = TPageEditor_Read(e, tova_pix(element), &TEditorElement::fBox);
    const int32_t type = box ? TypeOf(e, box) : -1;
    if (type == TOVA_EDITOR_TYPEID_BLOCK) return TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BLOCKBOX;
    if (type != TOVA_EDITOR_TYPEID_INLINE) return 0;
    const tova_pix content = TPageEditor_Read(e, box, &TEditorInline::fContent);
    switch (content ? TypeOf(e, content) : -1) {
    case TOVA_EDITOR_TYPEID_IMAGE: {
        // An image input's picture is a control too.
        const tova_pix image = TPageEditor_Read(e, content, &TEditorImage::fPageImage);
        // The control bit needs both the page image and the depot, since the flag is kept with the
        // depot's image and not with the layout item.
        const bool button = image && e->fPageDepot &&
                            (TPageDepot_ReadPageImage(e->fPageDepot, image).fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT);
        return TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_IMAGE | (button ? uint32_t(TOVA_EVENTTARGET_CONTROL) : 0u);
    }
    case TOVA_EDITOR_TYPEID_INPUT: return TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_CONTROL;
    case TOVA_EDITOR_TYPEID_IFRAME: return TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_FRAME;
    case TOVA_EDITOR_TYPEID_EMBED: return TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_EMBED;
    default: return TOVA_EVENTTARGET_HASBOX;
    }
}

// Fills the picture's natural width and height first and the laid-out width and height after them.
// The natural pair stays 0 when no inclusion is found, and the call still answers true, so a
// caller has to expect zeros there. On false the array is not written.
tova_bool TreeImageSizes(void* user, uintptr_t element, int32_t out_sizes[4])
{
    TPageEditor* e = EditorOf(user);
    if (TypeOf(e, tova_pix(element)) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_false;
    const tova_pix box = TPageEditor_Read(e, tova_pix(element), &TEditorElement::fBox);
    if (!box || TypeOf(e, box) != TOVA_EDITOR_TYPEID_INLINE) return tova_false;
    const tova_pix content = TPageEditor_Read(e, box, &TEditorInline::fContent);
    if (!content || TypeOf(e, content) != TOVA_EDITOR_TYPEID_IMAGE) return tova_false;
    const TEditorImage image = TPageEditor_CopyOf<TEditorImage>(e, content);
    out_sizes[0] = out_sizes[1] = 0;
    // The page image is a place of its inclusion, which knows the picture's own size.
    TPageDepot* depot = e->fPageDepot;
    // This parent is looked up in the depot's tree, not in the editor's; the two hold different
    // items and their handles must not be mixed.
    const tova_pix inclusion = depot && image.fPageImage ? TTree_Parent(&depot->fTree, image.fPageImage) : tova_pix_nil;
    if (inclusion) {
        const TPageInclusionImagePart part = TPageDepot_ImagePart(depot, inclusion);
        out_sizes[0] = part.fNaturalWidth;
        out_sizes[1] = part.fNaturalHeight;
    }
    out_sizes[2] = image.fItem.fRect.fWidth;
    out_sizes[3] = image.fItem.fRect.fHeight;
    return tova_true;
}

tova_bool TreeBlockRect(void* user, uintptr_t element, TRect* out_rect)
{
    TPageEditor* e = EditorOf(user);
    if (TypeOf(e, tova_pix(element)) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_false;
    const tova_pix box = TPageEditor_Read(e, tova_pix(element), &TEditorElement::fBox);
    if (!box || TypeOf(e, box) != TOVA_EDITOR_TYPEID_BLOCK) return tova_false;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, box);
    // An unplaced block answers false and leaves the rectangle unwritten. Otherwise the rectangle
    // is in page coordinates, without the scroll taken off.
    if (b.fY == INT_MIN) return tova_false;
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(e, box, &x, &y);
    *out_rect = TRect{x, y, b.fWidth, b.fHeight};
    return tova_true;
}

// The union of an element's boxes in the pane's coordinates; false while it
// has none or is not placed yet.
bool ElementPaneRect(TPageEditor* e, tova_pix element, TRect* out_rect)
{
    int32_t first_x = INT_MIN, top_line = INT_MAX;
    TRect rect{};
    // Success is exactly 1 here, since the error codes are nonzero too. An element that shows
    // nothing also succeeds but with an empty rectangle, hence the second test.
    if (!e->fPageLayout || TPageEditor_ElementBoundsRect(e, element, &rect, &first_x, &top_line, tova_true) != 1 ||
        TRect_IsEmpty(&rect))
        return false;
    // Page coordinates become pane coordinates by taking off the scroll: a box at page y 500 with
    // the page scrolled by 300 lies at 200 in the pane.
    TRect_Offset(&rect, -e->fPageLayout->fScrollX, -e->fPageLayout->fScrollY);
    *out_rect = rect;
    return true;
}

// Where an element's page image lies in the pane: the element's boxes; a
// background the canvas paints covers the whole view.
tova_bool TreeImageRect(void* user, uintptr_t element, int32_t kind, TRect* out_rect)
{
    TPageEditor* e = EditorOf(user);
    const tova_pix pix = tova_pix(element);
    *out_rect = TRect{0, 0, 0, 0};
    if (TypeOf(e, pix) != TOVA_EDITOR_TYPEID_ELEMENT || !e->fPageLayout) return tova_false;
    const TPageLayout* layout = e->fPageLayout;
    const tova_pix box = TPageEditor_Read(e, pix, &TEditorElement::fBox);
    // The canvas case is settled before the element's boxes are asked for, so it gives the whole
    // view even when the element has no size or is not placed yet.
    if (kind == TOVA_PAGEIMAGE_BACKGROUND && box && TypeOf(e, box) == TOVA_EDITOR_TYPEID_BLOCK &&
        (TPageEditor_Read(e, box, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_BACKGROUND_ON_CANVAS)) {
        *out_rect = TRect{0, 0, layout->fViewWidth, layout->fViewHeight};
        return tova_true;
    }
    TRect rect{};
    if (!ElementPaneRect(e, pix, &rect)) return tova_false;
    // A list marker stands outside its item's boxes, in the margin beside them.
    if (kind == TOVA_PAGEIMAGE_LISTSTYLE) rect = TRect{0, rect.fY, layout->fViewWidth, rect.fHeight};
    *out_rect = rect;
    return tova_true;
}

// An inline image whose picture size came after its line was wrapped: the
// contexts above it format again from its line down (the lines above keep
// their places). A box the picture leaves as it was (its size given by the
// page, or the same as the one it had) keeps its lines: the picture is only
// drawn. A list-style image is shared by every marker of its URL: each of
// them takes the picture's size.
tova_bool TreeRelayoutImage(void* user, uintptr_t element, int32_t kind, int32_t mode)
{
    (void)mode;
    // For a list-style image the second argument is the page image and not an element, since
    // markers are found by their picture. For an inline image it is the element. The other kinds
    // change no layout and answer false.
    if (kind == TOVA_PAGEIMAGE_LISTSTYLE) return TPageEditor_RelayoutMarkerImage(EditorOf(user), tova_pix(element));
    if (kind != TOVA_PAGEIMAGE_INLINE) return tova_false;
    return TPageEditor_RelayoutImage(EditorOf(user), tova_pix(element));
}

void TreeInvalidate(void* user, const TRect* rect)
{
    TPageEditor* e = EditorOf(user);
    if (e->fPane) TBrowserPane_InvalidateRect(e->fPane, rect);
}

// These are the only element flags that TreeState reports and TreeSetState may change. The other
// bits of the same field pass through a state change untouched.
constexpr uint16_t kStateBits = TOVA_EDITOR_ELEM_FLAG_FOCUS | TOVA_EDITOR_ELEM_FLAG_HOVER |
                                 TOVA_EDITOR_ELEM_FLAG_PRESSED | TOVA_EDITOR_ELEM_FLAG_ACTIVE;

uint16_t TreeState(void* user, uintptr_t element)
{
    TPageEditor* e = EditorOf(user);
    if (TypeOf(e, tova_pix(element)) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
    return TPageEditor_Read(e, tova_pix(element), &TEditorElement::fElementFlag) & kStateBits;
}

// A change of focus shows: the element's text is drawn as focused or plain,
// and its place is redrawn at the pane's next update.
void TreeSetState(void* user, uintptr_t element, uint16_t state)
{
    TPageEditor* e = EditorOf(user);
    const tova_pix pix = tova_pix(element);
    if (TypeOf(e, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return;
    const uint16_t was = TPageEditor_Read(e, pix, &TEditorElement::fElementFlag);
    // The old state bits are cleared and the new ones put in, both through the mask. The new state
    // replaces the old one as a whole: a caller that passes only the focus bit also takes hover,
    // pressed and active away.
    const uint16_t now = uint16_t((was & ~kStateBits) | (state & kStateBits));
    TPageEditor_EditAs<TEditorElement>(e, pix, [&](TEditorElement* r) { r->fElementFlag = now; });
    // Rules of :focus, :hover and :active restyle the element; out of memory it keeps the style it has.
    constexpr uint16_t kDynamic = TOVA_EDITOR_ELEM_FLAG_FOCUS | TOVA_EDITOR_ELEM_FLAG_HOVER | TOVA_EDITOR_ELEM_FLAG_ACTIVE;
    // Pressed is missing from the restyling bits, so a change of that bit alone stores the flag
    // and asks for no new style. The comparison of old and new also keeps a repeated state from
    // restyling.
    if ((was ^ now) & kDynamic) {
        const uint32_t flags = (now & TOVA_EDITOR_ELEM_FLAG_FOCUS ? TOVA_EVENTTARGET_FOCUS : 0u) |
                               (now & TOVA_EDITOR_ELEM_FLAG_HOVER ? TOVA_EVENTTARGET_HOVER : 0u) |
                               (now & TOVA_EDITOR_ELEM_FLAG_ACTIVE ? TOVA_EVENTTARGET_ACTIVE : 0u);
        (void)TPageDepot_RestyleForState(e->fPageDepot, TPageEditor_Read(e, pix, &TEditorElement::fDocNode),
                                         TPageDepot_PseudoClassBits(flags));
    }
    // What follows is for focus alone, in either direction. A hover or active change returns here
    // after its restyle.
    if (!((was ^ now) & TOVA_EDITOR_ELEM_FLAG_FOCUS)) return;
    TPageEditor_MarkElementFocused(e, pix, (now & TOVA_EDITOR_ELEM_FLAG_FOCUS) ? tova_true : tova_false);
    TRect rect{};
    if (ElementPaneRect(e, pix, &rect)) TreeInvalidate(user, &rect);
    // The target's ring may reach past the element's boxes.
    const tova_pix target = TPageEditor_Read(e, pix, &TEditorElement::fEventTarget);
    int32_t width = 0;
    // The depot gives the ring's rectangle in page coordinates, so it is moved by the scroll
    // before the pane is told. A ring without width adds no second area.
    if (target && e->fPageLayout &&
        TPageDepot_FocusTargetBoundsPix(e->fPageDepot, target, &rect, &width, TOVA_FOCUSBOUNDS_RING) && width > 0) {
        TRect_Offset(&rect, -e->fPageLayout->fScrollX, -e->fPageLayout->fScrollY);
        TreeInvalidate(user, &rect);
    }
}

}  // namespace

tova_bool TPageEditor_RelayoutMarkerImage(TPageEditor* e, tova_pix page_image)
{
    if (!page_image || !e->fContextRoot) return tova_false;
    bool marked = false;
    // The walk covers the whole context tree because one picture may serve many markers. Each
    // visit answers 0, after a match too, so the remaining markers are still reached.
    TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) -> int32_t {
        if (TypeOf(e, pix) != TOVA_EDITOR_TYPEID_MARKER) return 0;
        const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(e, pix);
        if (m.fPageImage != page_image) return 0;
        // A line not wrapped yet takes the size when it is; one wrapped with the
        // picture keeps it. A glyph of the picture's very size stood elsewhere.
        const tova_pix para = Parent(e, pix);
        if (TypeOf(e, para) != TOVA_EDITOR_TYPEID_PARAGRAPH ||
            !(TPageEditor_Read(e, para, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED))
            return 0;
        int32_t w = 0, h = 0;
        // A marker is left alone only when its size matches and it was already laid out with a
        // picture. If a glyph of 12 by 12 stood there and the picture is also 12 by 12, the equal
        // size is not enough and the line is formatted again.
        if (!TPageEditor_MarkerImageSize(e, page_image, &w, &h) ||
            (w == m.fRect.fWidth && h == m.fRect.fHeight && (m.fWord & TOVA_EDITOR_MARKER_PICTURED)))
            return 0;
        (void)TPageEditor_RaiseMarkerMetrics(e, m.fInline);
        // The marker's y is relative to its paragraph, and the origin turns it into a page
        // position before the marking. With the marker at 12 and the paragraph at 100, formatting
        // starts again from 112.
        int32_t y = m.fRect.fY, px = 0, py = 0;
        if (TPageEditor_LineItemOrigin(e, pix, &px, &py)) y += py;
        TPageEditor_MarkDirty(e, pix, y);
        marked = true;
        return 0;
    });
    return marked ? tova_true : tova_false;
}

tova_bool TPageEditor_RelayoutImage(TPageEditor* e, tova_pix element)
{
    if (TypeOf(e, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_false;
    const tova_pix box = TPageEditor_Read(e, element, &TEditorElement::fBox);
    if (!box || TypeOf(e, box) != TOVA_EDITOR_TYPEID_INLINE) return tova_false;
    const tova_pix image = TPageEditor_Read(e, box, &TEditorInline::fContent);
    if (!image || TypeOf(e, image) != TOVA_EDITOR_TYPEID_IMAGE) return tova_false;
    // A line not wrapped yet takes the size when it is.
    tova_pix para = Parent(e, image);
    while (para && TypeOf(e, para) != TOVA_EDITOR_TYPEID_PARAGRAPH) para = Parent(e, para);
    if (!para || !(TPageEditor_Read(e, para, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED)) return tova_false;
    // The box is compared only for an image whose paragraph is already wrapped. False tells the
    // caller that the layout stays as it is, so it is no sign of an error.
    if (!TPageEditor_ImageBoxChanges(e, image, para)) return tova_false;
    int32_t y = TPageEditor_Read(e, image, &TEditorImage::fItem).fRect.fY;
    int32_t px = 0, py = 0;
    if (TPageEditor_LineItemOrigin(e, image, &px, &py)) y += py;
    TPageEditor_MarkDirty(e, image, y);
    return tova_true;
}

namespace {

}  // namespace

// Runs what the browser itself does for an event, chosen by type. The answer is 1 except for
// unload, where the pane's own answer is returned. An event without a type record is read as type
// none and does nothing.
int32_t TPageEditor_DefaultAction(void* editor, TPageDepot* depot, TPageEventRecord* event)
{
    const int32_t type = event->fEventType ? event->fEventType->fID : TOVA_PAGEEVENT_TYPEID_NONE;
    if (type == TOVA_PAGEEVENT_TYPEID_LOAD) {
        int32_t wake = INT_MAX;
        (void)TPageDepot_LoadDefaultAction(depot, event, &wake);
    } else if (type == TOVA_PAGEEVENT_TYPEID_UNLOAD) {
        return TBrowserPane_UnloadDefaultAction(depot->fPane);
    } else if (type == TOVA_PAGEEVENT_TYPEID_CLICK) {
        TPageEditor* e = EditorOf(editor);
        const tova_pix target = tova_pix(event->fTarget);
        // The target may be nil or an item that is no element. Only an element is searched for the
        // button input around it; in the other cases the click action gets nil for the button and
        // still runs.
        const bool element = target && TPageEditor_ItemTypeID(e, target) == TOVA_EDITOR_TYPEID_ELEMENT;
        TPageDepot_ClickDefaultAction(depot, event, element ? TPageEditor_EnclosingButtonInput(e, target) : tova_pix_nil);
    } else if (type == TOVA_PAGEEVENT_TYPEID_SUBMIT || type == TOVA_PAGEEVENT_TYPEID_RESET) {
        TPageDepot_FormDefaultAction(depot, event);
    } else if (type == TOVA_PAGEEVENT_TYPEID_MOUSEDOWN || type == TOVA_PAGEEVENT_TYPEID_MOUSEUP ||
               type == TOVA_PAGEEVENT_TYPEID_MOUSEMOVE) {
        TPageEditor_PointerDefaultAction(EditorOf(editor), event);
    } else if (type == TOVA_PAGEEVENT_TYPEID_CHANGE) {
        TPageEditor_ChangeDefaultAction(EditorOf(editor), event);
    } else if (type == TOVA_PAGEEVENT_TYPEID_KEYPRESS || type == TOVA_PAGEEVENT_TYPEID_KEYDOWN ||
               type == TOVA_PAGEEVENT_TYPEID_KEYUP) {
        // A key press first gets the editor's own action, and then all three key events go on to
        // the browser's key action. The order matters because both work on the same event record.
        if (type == TOVA_PAGEEVENT_TYPEID_KEYPRESS) TPageEditor_KeyPressDefaultAction(EditorOf(editor), event);
        TPageEditor_BrowserKeyAction(depot, event);
    }
    return 1;
}

namespace {

uintptr_t TreeLabelControl(void* user, TPageDepot* depot, tova_pix label)
{
    return uintptr_t(TPageEditor_LabelControl(EditorOf(user), depot, label));
}

void TreePrepare(void* user, TPageDepot*, TPageEventRecord* event, const TPageEvent* window_event, uintptr_t input)
{
    TPageEditor_PrepareWindowEvent(EditorOf(user), nullptr, window_event, input, event);
}

}  // namespace

tova_bool TPageEditor_BindEventTree(TPageEditor* editor, TPageDepot* depot)
{
    // The table is allocated once and kept by the editor. Binding again fills the same memory, so
    // a depot that already holds the pointer stays valid. On a failed allocation nothing is bound
    // and the answer is false.
    if (!editor->fEventTree) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        editor->fEventTree = static_cast<TPageEventTree*>(tova_std_memory_zeroalloc(sizeof(TPageEventTree)));
        if (!editor->fEventTree)
            return tova_false;
    }
    TPageEventTree* tree = editor->fEventTree;
    // Each callback that needs the editor turns this pointer back into a TPageEditor through
    // EditorOf, so nothing else may be stored here. The editor must outlive the depot's use of the
    // table.
    tree->fUser = editor;
    tree->fElementRoot = TreeElementRoot;
    tree->fParent = TreeParent;
    tree->fKind = TreeKind;
    tree->fEventTarget = TreeEventTarget;
    tree->fDocElement = TreeDocElement;
    tree->fVisible = TreeVisible;
    tree->fNextElement = TreeNextElement;
    tree->fElementBounds = TreeElementBounds;
    tree->fFormsLayer = TreeFormsLayer;
    tree->fBoxFlags = TreeBoxFlags;
    tree->fBlockRect = TreeBlockRect;
    tree->fImageSizes = TreeImageSizes;
    tree->fState = TreeState;
    tree->fImageRect = TreeImageRect;
    tree->fRelayoutImage = TreeRelayoutImage;
    tree->fInvalidate = TreeInvalidate;
    tree->fSetState = TreeSetState;
    tree->fDefaultAction = TPageEditor_DefaultAction;
    tree->fLabelControl = TreeLabelControl;
    tree->fPrepare = TreePrepare;
    // A depot is optional. Without one the table is still ready in the editor, and a later call
    // with a depot hands it over.
    if (depot)
        TPageDepot_SetEventTree(depot, tree);
    return tova_true;
}

void TPageEditor_UnbindEventTree(TPageEditor* editor, TPageDepot* depot)
{
    if (!editor->fEventTree)
        return;
    // The depot lets go of the table before the memory is freed, otherwise it would keep a pointer
    // to freed memory. The comparison leaves a depot alone that has meanwhile been given another
    // editor's table.
    if (depot && depot->fEventTree == editor->fEventTree)
        TPageDepot_SetEventTree(depot, nullptr);
    // Clearing the field after the free makes a second unbind return at once and lets a later bind
    // allocate a new table.
    tova_std_memory_free(editor->fEventTree);
    editor->fEventTree = nullptr;
}

tova_bool TPageEditor_ElementArea(TPageEditor* editor, tova_pix element, TRect* out_rect)
{
    *out_rect = TRect{0, 0, 0, 0};
    if (!editor->fPageLayout) return tova_false;
    // The element root stands for the page, so its area is the visible view and not the union of
    // its boxes.
    if (element && element == editor->fElementRoot) {
        TPageLayout_ViewRect(editor->fPageLayout, out_rect);
        return tova_true;
    }
    // The element's own box with its overhangs, outline and ring, and every
    // line piece and box of what it holds. A text inline's own box would be
    // the paragraphs it spans: its line pieces say where it shows.
    TRect own{};
    const int32_t code = TypeOf(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT
                             ? TPageEditor_Read(editor, element, &TEditorElement::fBindType)
                             : int32_t(TOVA_EDITOR_BIND_NONE);
    // The rectangle in own is used only when this whole chain holds. Elements without a bind code
    // and plain inlines are left out before TPageEditor_BindBounds is called, and their line
    // pieces alone make up the area.
    const bool bound = code != TOVA_EDITOR_BIND_NONE && code != TOVA_EDITOR_BIND_INLINE &&
                       TPageEditor_BindBounds(editor, element, code, &own) && !TRect_IsEmpty(&own);
    // TPageEditor_BindBounds answers in page coordinates and ElementPaneRect in pane coordinates,
    // so the scroll is taken off here before the two are united.
    if (bound) TRect_Offset(&own, -editor->fPageLayout->fScrollX, -editor->fPageLayout->fScrollY);
    if (!ElementPaneRect(editor, element, out_rect)) *out_rect = TRect{0, 0, 0, 0};
    if (bound) Unite(out_rect, own);
    return TRect_IsEmpty(out_rect) ? tova_false : tova_true;
}

int32_t TPageEditor_ElementBoundsRect(TPageEditor* editor, tova_pix element, TRect* out_rect, int32_t* out_first_x,
                                      int32_t* out_top_line, tova_bool include_self, uint32_t* out_found)
{
    TPageEditorBoundsCollector c;
    TPageEditor_InitBoundsCollector(&c);
    const int32_t result = TPageEditor_CollectBounds(editor, element, include_self, &c);
    // After a failure the half-filled collector is reset, so the outputs hold an empty rectangle,
    // INT_MIN, INT_MAX and no kinds found, instead of the bounds of some of the boxes.
    if (result != 0)
        TPageEditor_InitBoundsCollector(&c);
    *out_rect = c.fRect;
    if (out_first_x)
        *out_first_x = c.fFirstX;
    if (out_top_line)
        *out_top_line = c.fTopLine;
    if (out_found)
        *out_found = c.fFound;
    // The collector's 0 for success becomes 1 here, and error codes pass unchanged. A result of 1
    // does not promise a box: an element that shows nothing gives 1 with an empty rectangle.
    return result == 0 ? 1 : result;
}

tova_bool TPageEditor_LastFragmentMeeting(TPageEditor* editor, tova_pix element, const TRect* page_rect,
                                          TRect* out_fragment)
{
    // Only the element's first child is looked at, and it has to be a text node with a text box.
    // An element that starts with another element answers false even if text follows.
    const tova_pix first = element ? TTree_FirstChild(&editor->fTree, element) : tova_pix_nil;
    if (!first || TypeOf(editor, first) != TOVA_EDITOR_TYPEID_TEXTNODE)
        return tova_false;
    const tova_pix text = TPageEditor_Read(editor, first, &TEditorTextNode::fBox);
    if (!text || TypeOf(editor, text) != TOVA_EDITOR_TYPEID_TEXT)
        return tova_false;
    bool found = false;
    (void)EachFragment(editor, text, [&](const TEditorTextFragment& frag, const TRect& r) {
        TRect both{};
        // An unplaced fragment is passed over here and does not end the search as it does in
        // CollectText. The visit goes on after a match, so of several fragments that meet the
        // rectangle the last in tree order is kept.
        if (frag.fLineY != INT_MIN && r.fWidth > 0 && r.fHeight > 0 && TRect_IntersectRect(&r, page_rect, &both)) {
            *out_fragment = r;
            found = true;
        }
        return true;
    });
    return found ? tova_true : tova_false;
}

tova_bool TPageEditor_FocusTargetReplacedBounds(TPageEditor* editor, int32_t kind, tova_pix entry, TRect* out_rect,
                                                int32_t* out_ring_width, tova_bool inset)
{
    TPageEditor* e = editor;
    TPageDepot* depot = e->fPageDepot;
    *out_rect = TRect{0, 0, 0, 0};
    TPageEventTarget as_target{};
    // The ring width is asked for with a target that carries nothing but its kind. It is written
    // to the output before the tests below, so it is valid even when the answer is false.
    as_target.fType = kind;
    *out_ring_width = depot ? TPageDepot_FocusRingWidth(depot, as_target) : 0;
    if (!depot || !entry || !e->fElementRoot || !e->fContextRoot)
        return tova_false;
    const tova_pix item =
        kind == TOVA_REPLACEDTARGET_IMAGE   ? TPageEditor_FocusTargetItem(e, tova_pix(TPageDepot_ImageLayoutItem(depot, entry)))
        : kind == TOVA_REPLACEDTARGET_EMBED ? TPageDepot_EmbedLayoutItem(depot, entry)
                                            : tova_pix_nil;
    const int32_t type = item ? TypeOf(e, item) : -1;
    // The layout item may turn out to be something other than a replaced one, such as an open mark
    // or nil. Those have no single box to ring and answer false.
    if (type != TOVA_EDITOR_TYPEID_IMAGE && type != TOVA_EDITOR_TYPEID_INPUT && type != TOVA_EDITOR_TYPEID_EMBED &&
        type != TOVA_EDITOR_TYPEID_IFRAME)
        return tova_false;
    TPageEditorBoundsCollector c;
    TPageEditor_InitBoundsCollector(&c);
    if (TPageEditor_CollectItemBounds(e, item, &c, tova_true) != 0 || TRect_IsEmpty(&c.fRect))
        return tova_false;
    TRect rect = c.fRect;
    // The inside ring applies to pictures only. The padding comes off first, as the ring has to
    // lie within the picture itself; other kinds keep their whole box although inset was asked
    // for.
    if (inset && type == TOVA_EDITOR_TYPEID_IMAGE)
        rect = TPageDepot_RingInsideImage(Inset(rect, InlineStyleOf(e, TPageEditor_Read(e, item, &TEditorReplaced::fInline)).fPadding),
                                          *out_ring_width);
    *out_rect = rect;
    return tova_true;
}

tova_bool TPageEditor_IsRectInView(TPageEditor* editor, const TRect* page_rect, int32_t dx, int32_t dy)
{
    const TPageLayout* layout = editor ? editor->fPageLayout : nullptr;
    if (!layout || !page_rect)
        return tova_false;
    int32_t x = 0, y = 0;
    // The scroll is clamped first, so the test uses the view the page would really reach. At the
    // bottom of the page a further scroll of 100 down changes nothing, and the rectangle is
    // compared with the view as it stands.
    TPageLayout_ClampScrollBy(layout, dx, dy, &x, &y);
    const TRect view{x, y, layout->fViewWidth, layout->fViewHeight};
    TRect meet{};
    return TRect_IntersectRect(&view, page_rect, &meet);
}

tova_bool TPageEditor_IsInlineShownIn(TPageEditor* editor, tova_pix inline_item, const TRect* page_rect)
{
    TPageEditor* e = editor;
    if (TypeOf(e, inline_item) != TOVA_EDITOR_TYPEID_INLINE || !page_rect)
        return tova_false;
    const TEditorInlineBoxStyle box =
        TPageEditor_DrawStyleOf(e, inline_item, TPageEditor_LocateInlineBoxStyle, TPageEditor_UnlocateInlineBoxStyle);
    const tova_pix content = TPageEditor_Read(e, inline_item, &TEditorInline::fContent);
    if (box.fVisibility != TOVA_STYLE_ENUM_VISIBLE || !content)
        return tova_false;
    TRect rect{};
    // For a text inline only the open mark's own rectangle is tested, not all the lines the inline
    // spans. Content of a type without a case answers false.
    switch (TypeOf(e, content)) {
    case TOVA_EDITOR_TYPEID_OPENINLINE: {
        const TEditorOpenInline o = TPageEditor_CopyOf<TEditorOpenInline>(e, content);
        rect = o.fRect;
        break;
    }
    case TOVA_EDITOR_TYPEID_MARKER: rect = TPageEditor_Read(e, content, &TEditorMarker::fRect); break;
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED: rect = TPageEditor_Read(e, content, &TEditorReplaced::fRect); break;
    default: return tova_false;
    }
    int32_t px = 0, py = 0;
    // The unplaced test precedes the move, since INT_MIN is a mark and not a position to add an
    // origin to.
    if (rect.fY == INT_MIN || !TPageEditor_LineItemOrigin(e, content, &px, &py))
        return tova_false;
    TRect_Offset(&rect, px, py);
    TRect meet{};
    return TRect_IntersectRect(&rect, page_rect, &meet);
}

namespace {

TRect WithOverhangs(TPageEditor* e, tova_pix item, TRect r)
{
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(e, item, &hangs);
    // Insets are negated to grow the box: the underhangs reach past the top and left edges, the
    // overhangs past the bottom and right. A box 100 wide with an overhang width of 15 and no
    // underhang becomes 115 wide with its left edge unmoved.
    TRect_InsetEdges(&r, -hangs.fUnderhangHeight, -hangs.fOverhangWidth, -hangs.fOverhangHeight, -hangs.fUnderhangWidth);
    return r;
}

// A placed block's page box with its overhangs; false while not placed.
bool BlockBounds(TPageEditor* e, tova_pix block, TRect* out_rect)
{
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    if (b.fY == INT_MIN)
        return false;
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(e, block, &x, &y);
    *out_rect = WithOverhangs(e, block, TRect{x, y, b.fWidth, b.fHeight});
    return true;
}

// Finds the nearest paragraph above an item, at whatever depth, and nil when there is none. The
// item itself is not considered.
tova_pix ParagraphOf(TPageEditor* e, tova_pix item)
{
    tova_pix p = Parent(e, item);
    while (p && TypeOf(e, p) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        p = Parent(e, p);
    return p;
}

// How far an outline reaches past its box (drawn only with a width).
int32_t OutlineExtent(int32_t width, int32_t offset) { return width > 0 ? width + offset : 0; }

// A replaced inline's box: its item's box grown where the outline reaches
// past the inline's margins.
bool ReplacedBounds(TPageEditor* e, tova_pix inline_item, tova_pix item, TRect* out_rect)
{
    const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, item);
    int32_t px = 0, py = 0;
    if (r.fRect.fY == INT_MIN || !TPageEditor_LineItemOrigin(e, item, &px, &py))
        return false;
    // This rectangle is the item's place with its margins, unlike in CollectReplaced, where the
    // margins are taken off. That is why the outline below is compared with the margins.
    TRect rect{px + r.fRect.fX, py + r.fRect.fY, r.fRect.fWidth, r.fRect.fHeight};
    const TEditorInlineBoxStyle box =
        TPageEditor_DrawStyleOf(e, inline_item, TPageEditor_LocateInlineBoxStyle, TPageEditor_UnlocateInlineBoxStyle);
    const int32_t extent = OutlineExtent(box.fOutlineWidth, box.fOutlineOffset);
    if (extent > 0) {
        const TEditorInlineStyle is = InlineStyleOf(e, inline_item);
        // An outline lies in the margin first, and only what is left over widens the rectangle. An
        // extent of 6 with a margin of 4 adds 2 on that side; with a margin of 10 it adds nothing.
        auto past = [&](int32_t side) { return extent > is.fMargin[side] ? extent - is.fMargin[side] : 0; };
        TRect_InsetEdges(&rect, -past(TOVA_EDITOR_SIDE_TOP), -past(TOVA_EDITOR_SIDE_RIGHT),
                         -past(TOVA_EDITOR_SIDE_BOTTOM), -past(TOVA_EDITOR_SIDE_LEFT));
    }
    *out_rect = rect;
    return true;
}

// A text inline's box: from its open mark to its close mark when it closes
// on the line it opens on, else the paragraphs from its open mark's to its
// close mark's with their overhangs.
bool OpenInlineBounds(TPageEditor* e, tova_pix open, TRect* out_rect)
{
    const TEditorOpenInline o = TPageEditor_CopyOf<TEditorOpenInline>(e, open);
    if (o.fRect.fY == INT_MIN)
        return false;
    TRect close_part{};
    if (CloseLinePart(e, o.fCloseInline, &close_part) != 0)
        return false;
    // An empty closing part stands for an inline on one line, but also for one without a close
    // mark. The test for the mark below separates the two, and the second answers false.
    if (TRect_IsEmpty(&close_part)) {
        const TEditorCloseInline k =
            o.fCloseInline ? TPageEditor_CopyOf<TEditorCloseInline>(e, o.fCloseInline) : TEditorCloseInline{};
        int32_t px = 0, py = 0;
        if (!o.fCloseInline || k.fRect.fY == INT_MIN || !TPageEditor_LineItemOrigin(e, open, &px, &py))
            return false;
        *out_rect = TRect{px + o.fRect.fX, py + o.fRect.fY, k.fRect.fX + k.fRect.fWidth - o.fRect.fX, o.fRect.fHeight};
        return !TRect_IsEmpty(out_rect);
    }
    const tova_pix first = ParagraphOf(e, open);
    const tova_pix last = ParagraphOf(e, o.fCloseInline);
    TRect all{0, 0, 0, 0};
    // The walk goes over the siblings from the first paragraph and takes in the last one before it
    // stops. Siblings of other types and paragraphs not placed yet add nothing.
    for (tova_pix p = first; p; p = TTree_Next(&e->fTree, p)) {
        if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            const TEditorParagraph para = TPageEditor_CopyOf<TEditorParagraph>(e, p);
            int32_t x = 0, y = 0;
            (void)TPageEditor_ItemPosition(e, p, &x, &y);
            if (para.fY != INT_MIN) Unite(&all, WithOverhangs(e, p, TRect{x, y, para.fWidth, para.fHeight}));
        }
        if (p == last)
            break;
    }
    *out_rect = all;
    return !TRect_IsEmpty(&all);
}

// A cell's or caption's box with the outline its extended style gives it.
bool CellBounds(TPageEditor* e, tova_pix element, int32_t box_code, tova_pix box, TRect* out_rect)
{
    const int32_t part = box_code == TOVA_EDITOR_BIND_TCELL ? TOVA_EDITOR_TYPEID_TCELL : TOVA_EDITOR_TYPEID_TCAPTION;
    // The box must stand in a cell or caption of the table for the code to be honoured; otherwise
    // the bounds are refused.
    if (!TPageEditor_SelfOrAncestorOfType(e, box, part))
        return false;
    TRect rect{};
    if (TPageEditor_ElementBox(e, element, TOVA_ELEMENTBOX_PAGE, &rect) != 1 || TRect_IsEmpty(&rect))
        return false;
    int32_t extent = 0;
    if (TypeOf(e, box) == TOVA_EDITOR_TYPEID_BLOCK) {
        // The outline is read between locate and unlocate, and the pointer is not used afterwards.
        // A box that is no block has no such style here and keeps an extent of 0.
        const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(e, box);
        extent = OutlineExtent(ex->fOutlineWidth, ex->fOutlineOffset);
        TPageEditor_UnlocateBlockExStyle(e, box);
    }
    *out_rect = extent > 0 ? Grown(rect, extent) : rect;
    return true;
}

}  // namespace

tova_bool TPageEditor_BindBounds(TPageEditor* editor, tova_pix element, int32_t box_code, TRect* out_rect)
{
    TPageEditor* e = editor;
    *out_rect = TRect{0, 0, 0, 0};
    if (TypeOf(e, element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_false;
    tova_pix item = TPageEditor_Read(e, element, &TEditorElement::fBox);
    if (!item)
        return tova_false;
    bool placed = false;
    TRect rect{};
    switch (box_code) {
    case TOVA_EDITOR_BIND_TROW:
    case TOVA_EDITOR_BIND_TCOL:
    case TOVA_EDITOR_BIND_MARQUEE:
    case TOVA_EDITOR_BIND_POSITIONEDMARQUEE:
    // Falling through adds up the climbs: rows, columns, marquees and scroll boxes go up three
    // levels from the element's box, row groups and column groups two. What is reached must be a
    // block or an inline, or the switch below finds nothing to measure.
    case TOVA_EDITOR_BIND_SCROLL: item = Parent(e, item); [[fallthrough]];
    case TOVA_EDITOR_BIND_TROWGROUP:
    case TOVA_EDITOR_BIND_TCOLGROUP: item = Parent(e, Parent(e, item)); break;
    case TOVA_EDITOR_BIND_TCELL:
    // A cell or caption is measured at once and its item set to nil, so the second switch passes
    // it by and keeps the rectangle found here.
    case TOVA_EDITOR_BIND_TCAPTION: placed = CellBounds(e, element, box_code, item, &rect); item = tova_pix_nil; break;
    default: break;
    }
    switch (item ? TypeOf(e, item) : -1) {
    case TOVA_EDITOR_TYPEID_BLOCK: placed = BlockBounds(e, item, &rect); break;
    case TOVA_EDITOR_TYPEID_INLINE: {
        const tova_pix content = TPageEditor_Read(e, item, &TEditorInline::fContent);
        if (!content || !ParagraphOf(e, content))
            break;
        switch (TypeOf(e, content)) {
        case TOVA_EDITOR_TYPEID_IFRAME:
        case TOVA_EDITOR_TYPEID_IMAGE:
        case TOVA_EDITOR_TYPEID_INPUT:
        case TOVA_EDITOR_TYPEID_EMBED: placed = ReplacedBounds(e, item, content, &rect); break;
        case TOVA_EDITOR_TYPEID_OPENINLINE: placed = OpenInlineBounds(e, content, &rect); break;
        default: break;
        }
        break;
    }
    default: break;
    }
    if (!placed)
        return tova_false;
    const tova_pix target = TPageEditor_Read(e, element, &TEditorElement::fEventTarget);
    // The ring's width depends on the element's event target. Without a target or a depot it is 0,
    // and the bounds are the box with its outline or overhangs alone.
    const int32_t ring = target && e->fPageDepot
                             ? TPageDepot_FocusRingWidth(e->fPageDepot, TPageDepot_ReadEventTarget(e->fPageDepot, target))
                             : 0;
    *out_rect = ring > 0 ? Grown(rect, ring) : rect;
    return tova_true;
}

tova_bool TPageEditor_ElementBlockBounds(TPageEditor* editor, tova_pix element, TRect* out_rect)
{
    TPageEditor* e = editor;
    *out_rect = TRect{0, 0, 0, 0};
    if (!editor || TypeOf(e, element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_false;
    // Blinking text inside a marquee moves with it: the marquee's block bounds it.
    for (tova_pix p = Parent(e, TPageEditor_ElementBoxPix(e, element)); p; p = Parent(e, p)) {
        // The climb stops at the nearest marquee. Its block is the whole answer, and false is
        // returned when that block is not placed; the walk over the element's own boxes below is
        // then not tried.
        if (TypeOf(e, p) != TOVA_EDITOR_TYPEID_MARQUEE) continue;
        const tova_pix block = Parent(e, p);
        TOVA_ASSERT_MSG(TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK, "a MARQUEE without a BLOCK above it");
        return TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK && BlockBounds(e, block, out_rect) &&
                       !TRect_IsEmpty(out_rect)
                   ? tova_true
                   : tova_false;
    }
    TRect all{0, 0, 0, 0};
    for (tova_pix p = element; p;) {
        bool skip = false;
        tova_pix box = tova_pix_nil;
        if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_ELEMENT) {
            box = TPageEditor_Read(e, p, &TEditorElement::fBox);
            const int32_t code = TPageEditor_Read(e, p, &TEditorElement::fBindType);
            if (code >= TOVA_EDITOR_BIND_MARQUEE && code <= TOVA_EDITOR_BIND_SCROLL) {
                // Two levels above the element's own block is the marquee or scroll item, and the
                // case below takes the block above that. This ends at the same block as the three
                // steps in TPageEditor_FocusTargetItem. Its content is skipped because it moves
                // inside that block.
                box = Parent(e, Parent(e, box));
                skip = true;
            }
        } else if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_TEXTNODE) {
            box = TPageEditor_Read(e, p, &TEditorTextNode::fBox);
        }
        TRect rect{};
        switch (box ? TypeOf(e, box) : -1) {
        case TOVA_EDITOR_TYPEID_BLOCK:
            if (BlockBounds(e, box, &rect)) Unite(&all, rect);
            // A block stands for all it holds, so its subtree is not visited, even when the block
            // is not placed and added nothing.
            skip = true;
            break;
        case TOVA_EDITOR_TYPEID_TEXT: {
            TPageEditorBoundsCollector text;
            TPageEditor_InitBoundsCollector(&text);
            // The text gets a collector of its own, so its failure does not disturb the union.
            // Text above or left of the page counts here too, and a text not placed yet is left
            // out instead of ending the walk.
            if (CollectText(e, box, &text, false) == 0 && !TRect_IsEmpty(&text.fRect)) Unite(&all, text.fRect);
            break;
        }
        case TOVA_EDITOR_TYPEID_MARQUEE:
        case TOVA_EDITOR_TYPEID_SCROLL: {
            const tova_pix block = Parent(e, box);
            TOVA_ASSERT_MSG(TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK, "a MARQUEE without a BLOCK above it");
            if (TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK && BlockBounds(e, block, &rect)) Unite(&all, rect);
            break;
        }
        default: break;
        }
        // When the element's own box already covers its content, the walk ends with it. Otherwise
        // it goes on through the subtree, jumping over what a block or marquee covers.
        p = p == element && skip ? tova_pix_nil : NextInSubtree(e, element, p, skip);
    }
    *out_rect = all;
    return TRect_IsEmpty(&all) ? tova_false : tova_true;
}

int32_t TPageEditor_FocusRingExtent(TPageEditor* editor, tova_pix element)
{
    return TPageEditor_FocusRingExtentKnowing(editor, element, nullptr, nullptr);
}

// Finds how far the widest focus ring in the subtree reaches. A caller that has already worked out
// inner elements can pass a lookup: an answer of 0 or more is taken for that node and all below
// it, and a negative one means unknown. Without a depot, or for an item that is no element, the
// result is 0.
int32_t TPageEditor_FocusRingExtentKnowing(TPageEditor* editor, tova_pix element,
                                          int32_t (*known)(void* user, tova_pix inner), void* user)
{
    TPageEditor* e = editor;
    TPageDepot* depot = e ? e->fPageDepot : nullptr;
    if (!depot || TypeOf(e, element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return 0;
    const int32_t ring = depot->fClass ? depot->fClass->fFocusRingWidths[0] : 0;
    int32_t extent = 0;
    bool skip = false;
    for (tova_pix p = element; p; p = NextInSubtree(e, element, p, skip)) {
        // The lookup is not asked about the element itself, since that is the value being computed
        // here. The flag is set anew on each round, because the loop's step reads it to decide
        // whether to enter the children.
        const int32_t inner = known && p != element ? known(user, p) : -1;
        skip = inner >= 0;
        if (skip) {
            extent = std::max(extent, inner);
            continue;
        }
        const tova_pix target = TypeOf(e, p) == TOVA_EDITOR_TYPEID_ELEMENT
                                    ? TPageEditor_Read(e, p, &TEditorElement::fEventTarget)
                                    : tova_pix_nil;
        if (!target)
            continue;
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
        int32_t reach = TPageDepot_FocusRingWidth(depot, t);
        // An image whose map areas take its focus is ringed by its areas,
        // which may reach out of it: the areas are listed just before it.
        if ((t.fFlag & (uint32_t(TOVA_EVENTTARGET_USEMAP) | TOVA_EVENTTARGET_FOCUSABLE)) == TOVA_EVENTTARGET_USEMAP &&
            depot->fFocusTargetRoot) {
            TRect areas{0, 0, 0, 0};
            for (tova_pix a = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); a && a != target;
                 a = TTree_Next(&depot->fTree, a)) {
                const TPageEventTarget area = TPageDepot_ReadEventTarget(depot, a);
                // A target that is no map area throws away what was gathered, so only the unbroken
                // run of areas just before the image is left. In the order area A, link, area B,
                // area C, image, the union holds B and C.
                if (!(area.fFlag & TOVA_EVENTTARGET_MAPAREA))
                    areas = TRect{0, 0, 0, 0};
                else if (!TRect_IsEmpty(&area.fBoundRect))
                    Unite(&areas, area.fBoundRect);
            }
            TRect own{};
            if (!TRect_IsEmpty(&areas) && TPageEditor_ElementBoundsRect(e, p, &own, nullptr, nullptr, tova_true) == 1 &&
                !TRect_IsEmpty(&own)) {
                // The largest distance by which the areas pass the image on one side, with 0 as
                // the floor when they lie inside it. An image 50 by 50 at (100, 100) with areas 80
                // by 50 at (90, 100) is passed by 10 at the left and 20 at the right, so this
                // gives 20, and a ring of 3 makes the reach 23.
                const int32_t out = std::max({0, own.fY - areas.fY, areas.fX + areas.fWidth - own.fX - own.fWidth,
                                              areas.fY + areas.fHeight - own.fY - own.fHeight, own.fX - areas.fX});
                reach = out + ring;
            }
        }
        // The reaches are compared and not added up: an element with rings of 2 and 5 in its
        // subtree has an extent of 5.
        extent = std::max(extent, reach);
    }
    return extent;
}
