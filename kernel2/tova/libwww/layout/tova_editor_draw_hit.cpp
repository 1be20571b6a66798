// The two point queries: the item under a view point, and the page-text
// offset under it. Both walk the contexts in the reverse of the paint
// order, so that what is painted last is found first.
#include "tova/libwww/layout/tova_draw_neighbours.h"
#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_lines_neighbours.h"

namespace tova2 {

namespace {

using Step = TEditorWalkStep;

// Walks a float base's subtree with its running origin; `visit` gets each
// block, paragraph and marquee on entering and on leaving with the origin
// of its parent. True when the visitor ended the walk.
template <typename Visit>
bool WalkFloatBase(TPageEditor* self, tova_pix in_pix, Visit& visit)
{
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_FLOATBASE);
    int32_t ox = 0, oy = 0;
    // The walk starts from the base's origin in view coordinates, the same system as the queried
    // point, so visitors can compare the two directly.
    TEditorDraw_Origin(self, in_pix, &ox, &oy);
    const auto move = [&](int32_t sign, int32_t dx, int32_t dy) {
        ox = TEditorDraw_Place(ox, sign * dx);
        oy = TEditorDraw_Place(oy, sign * dy);
    };
    return TEditorDraw_WalkFloatBase(self, in_pix, [&](tova_pix pix, uint32_t type, bool entering) {
        const int32_t sign = entering ? 1 : -1;
        int32_t dx = 0, dy = 0;
        bool elsewhere = false;
        // Tables, captions, cells and bases in the normal flow only shift the origin. The visitor
        // never sees them, so neither query can report them as hit.
        if (TEditorDraw_ContainerOffset(self, pix, type, &dx, &dy, &elsewhere)) {
            move(sign, dx, dy);
            return Step::kInto;
        }
        if (elsewhere)
            return Step::kSkip;
        switch (type) {
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlockItem block = TEditorDraw_ReadBlock(self, pix);
            TEditorDrawBlockParts parts;
            TEditorDraw_BlockParts(self, block, &parts);
            // The move back comes before the visitor on leaving, and the move in comes after it on
            // entering, so the visitor gets the parent's origin both times. For a block at x 30 in
            // a parent at 50 it sees 50 twice, while the children see 80.
            if (!entering)
                move(-1, block.fX + parts.fRelX, block.fY + parts.fRelY);
            const Step step = visit.Block(pix, block, parts, entering, ox, oy);
            // The origin moves only if the walk descends. A skipped block adds nothing that would
            // have to be taken off later.
            if (entering && step == Step::kInto)
                move(1, block.fX + parts.fRelX, block.fY + parts.fRelY);
            return step;
        }
        case TOVA_EDITOR_TYPEID_PARAGRAPH: {
            if (!entering)
                return Step::kInto;
            const auto para = TEditorDraw_Read<TEditorParagraphItem>(self, pix);
            // Unlike blocks, a paragraph is handed its own origin, because its lines and items are
            // placed relative to it.
            const Step step = visit.Paragraph(pix, para, TEditorDraw_Place(ox, para.fX), TEditorDraw_Place(oy, para.fY));
            // The visitor has gone through the lines itself, so the walker must not descend again.
            // Only a skip or an end is passed on.
            return step == Step::kInto ? Step::kSkip : step;
        }
        case TOVA_EDITOR_TYPEID_MARQUEE:
            // Asked on leaving only, so that whatever lies inside the marquee gets the point
            // first.
            return entering ? Step::kInto : visit.Marquee(pix);
        default:
            return Step::kInto;
        }
    });
}

bool Inside(const TRect& rect, int32_t x, int32_t y) { return TRect_IsPointIn(&rect, x, y); }

// A block without an extended style counts as visible, whatever the copied style record holds.
bool Visible(const TEditorDrawBlockParts& parts, const TEditorBlockItem& block)
{
    return !block.fExStyle || parts.fEx.fVisibility == TOVA_STYLE_ENUM_VISIBLE;
}

// A line item's rectangle at the paragraph origin and its inline; false for
// an item that is never hit or whose inline is hidden. `fRect` of IFRAME,
// INPUT and EMBED is used instead of their content when asked.
bool ItemRect(TPageEditor* self, tova_pix pix, int32_t px, int32_t py, bool whole_objects, uint32_t* out_type,
              TRect* out_rect, tova_pix* out_inline)
{
    const uint32_t type = TPageEditor_ItemTypeID(self, pix);
    *out_type = type;
    switch (type) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED: {
        // All four object kinds are read through the IFRAME item, which relies on their shared
        // words lying at the same place in each. Keep those layouts in step.
        const TEditorReplacedWords w = TEditorDraw_Read<TEditorIFrameItem>(self, pix).fReplaced;
        // With fRect at 10, 20 and edges of 5, the whole object starts at 10, 20 but its content
        // at 15, 25. An image is measured by its content in both queries.
        if (whole_objects && type != TOVA_EDITOR_TYPEID_IMAGE)
            *out_rect = TRect{w.fRect[0], w.fRect[1], w.fRect[2], w.fRect[3]};
        else
            *out_rect = TRect{w.fRect[0] + w.fEdgeLeft, w.fRect[1] + w.fEdgeTop, w.fContentWidth, w.fContentHeight};
        *out_inline = w.fInline;
        break;
    }
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        // A fragment holds no inline of its own, so the inline is taken from the text item above
        // it.
        const auto f = TEditorDraw_Read<TEditorFragmentItem>(self, pix);
        *out_rect = TRect{f.fX, f.fY, f.fWidth, f.fHeight};
        *out_inline = TEditorDraw_Read<TEditorTextItem>(self, TTree_Parent(&self->fTree, pix)).fInline;
        break;
    }
    default:
        return false;
    }
    TRect_Offset(out_rect, px, py);
    // An inline without a box style has nothing that could hide it, so the item can be hit.
    const tova_pix box_ref = TEditorDraw_Read<TEditorInlineItem>(self, *out_inline).fBoxStyle;
    if (box_ref) {
        TEditorInlineBoxStyle box;
        TPageEditor_CopyStyleEx(self, box_ref, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
        if (box.fVisibility != TOVA_STYLE_ENUM_VISIBLE)
            return false;
    }
    return true;
}

// Calls `visit` for the items of each line of a paragraph, in line order,
// with the line; stops when it answers true.
template <typename Visit>
bool ForEachLine(TPageEditor* self, const TEditorParagraphItem& para, Visit visit)
{
    // A paragraph that has no line root has no lines to visit.
    if (!para.fLineRoot)
        return false;
    for (tova_pix line = TTree_FirstChild(&self->fTree, para.fLineRoot); line; line = TTree_Next(&self->fTree, line))
        if (TPageEditor_ItemTypeID(self, line) == TOVA_EDITOR_TYPEID_LINE && visit(line, TPageEditor_ReadLine(self, line)))
            return true;
    return false;
}

template <typename Visit>
bool ForEachItem(TPageEditor* self, const TEditorLine& line, Visit visit)
{
    for (tova_pix item = line.fFirstItem; item; item = TPageEditor_NextLineItem(self, item)) {
        if (visit(item))
            return true;
        // Tested after the visit so that the last item is still seen. This is the same range that
        // TPageEditor_DrawLine paints.
        if (item == line.fLastItem)
            break;
    }
    return false;
}

// ---- Hit test ---------------------------------------------------------------------------------

struct HitTestState {
    TPageEditor* fSelf;
    int32_t fX, fY;
    // Stays nil until something takes the point, and the first taker ends the search.
    tova_pix fHit;
    TRect fRect;
    // Set only for line items. A hit on a block or marquee leaves the caller's rectangle
    // untouched.
    bool fRectSet;

    // Entering decides whether the contents can hold the point, and leaving offers the point to
    // the block itself. Inner blocks are left before outer ones, so the innermost block that
    // accepts wins.
    Step Block(tova_pix pix, const TEditorBlockItem& block, const TEditorDrawBlockParts& parts, bool entering,
               int32_t ox, int32_t oy)
    {
        TRect rect = TEditorDraw_BorderBox(block, ox, oy);
        TRect_Offset(&rect, parts.fRelX, parts.fRelY);
        if (entering) {
            // Only the entering test includes overflow. A point on overflowing content reaches
            // that content, but the block does not claim the overflow area for itself.
            TEditorDraw_GrowByOverflow(parts, &rect);
            if (!Inside(rect, fX, fY))
                return Step::kSkip;
            // A visible replaced block answers before its contents are looked at.
            if ((block.fBlockFlag & TOVA_EDITOR_BLOCK_INLINEREPLACED) && Visible(parts, block))
                return Hit(pix);
            return Step::kInto;
        }
        // Reached only after everything inside has passed on the point, so no rectangle or
        // visibility is tested.
        if (block.fBlockType == TOVA_EDITOR_BLOCK_PAGEROOT)
            return Hit(pix);
        // A hidden block lets the point through to the block around it. A replaced block had its
        // turn on entering.
        if (Inside(rect, fX, fY) && !(block.fBlockFlag & TOVA_EDITOR_BLOCK_INLINEREPLACED) && Visible(parts, block))
            return Hit(pix);
        return Step::kInto;
    }
    Step Paragraph(tova_pix pix, const TEditorParagraphItem& para, int32_t px, int32_t py);
    Step Marquee(tova_pix pix) { return Hit(pix); }
    Step Hit(tova_pix pix)
    {
        // Ending the walk here also ends the search through the contexts painted further below.
        fHit = pix;
        return Step::kEnd;
    }
};

// Objects are measured by their content box here, so a point on an object's edge misses the item
// and falls to the block around it.
bool TPageEditor_HitTestLineItem(HitTestState* h, tova_pix item, int32_t px, int32_t py)
{
    uint32_t type = 0;
    TRect rect;
    tova_pix inline_pix = tova_pix_nil;
    if (!ItemRect(h->fSelf, item, px, py, false, &type, &rect, &inline_pix) || !Inside(rect, h->fX, h->fY))
        return false;
    h->fHit = item;
    h->fRect = rect;
    h->fRectSet = true;
    return true;
}

bool TPageEditor_HitTestLine(HitTestState* h, const TEditorLine& line, int32_t px, int32_t py)
{
    return ForEachItem(h->fSelf, line, [&](tova_pix item) { return TPageEditor_HitTestLineItem(h, item, px, py); });
}

// An empty paragraph is passed over without reading its lines, as it is when drawing.
bool TPageEditor_HitTestParagraph(HitTestState* h, tova_pix pix, const TEditorParagraphItem& para, int32_t px, int32_t py)
{
    if (!TTree_FirstChild(&h->fSelf->fTree, pix))
        return false;
    return ForEachLine(h->fSelf, para, [&](tova_pix, const TEditorLine& line) { return TPageEditor_HitTestLine(h, line, px, py); });
}

Step HitTestState::Paragraph(tova_pix pix, const TEditorParagraphItem& para, int32_t px, int32_t py)
{
    // A miss skips rather than ends, so the following paragraphs and finally the enclosing blocks
    // still get their turn.
    return TPageEditor_HitTestParagraph(this, pix, para, px, py) ? Step::kEnd : Step::kSkip;
}

bool TPageEditor_HitTestFloatBase(HitTestState* h, tova_pix base) { return WalkFloatBase(h->fSelf, base, *h); }

bool TPageEditor_HitTestContext(HitTestState* h, tova_pix context)
{
    // Contexts are tried from the topmost down, and the first float base that reports a hit stops
    // the search.
    auto test = [h](tova_pix base) { return TPageEditor_HitTestFloatBase(h, base); };
    return TEditorDraw_ContextsBackwards(h->fSelf, context, test);
}

// ---- Text offsets -------------------------------------------------------------------------------

struct LocateState {
    TPageEditor* fSelf;
    int32_t fX, fY;
    // Results gather in the caller's record, which lives through all float bases, so a value noted
    // in one context is still there in the next.
    TEditorPointInfo* fInfo;

    // In neighbour mode no hit ends the walk, because the nearest fragments before and after the
    // point may lie in any block.
    bool Neighbours() const { return fInfo->fCollectNeighbours != 0; }

    Step Block(tova_pix pix, const TEditorBlockItem& block, const TEditorDrawBlockParts& parts, bool entering,
               int32_t ox, int32_t oy)
    {
        TRect rect = TEditorDraw_BorderBox(block, ox, oy);
        TEditorDraw_GrowByOverflow(parts, &rect);
        if (entering)
            return !Inside(rect, fX, fY) && !Neighbours() ? Step::kSkip : Step::kInto;
        TRect_Offset(&rect, parts.fRelX, parts.fRelY);
        // Blocks are recorded as hit only outside neighbour mode, where a recorded hit would cut
        // the collection short.
        if (Neighbours() || !Inside(rect, fX, fY))
            return Step::kInto;
        fInfo->fHitType = TOVA_EDITOR_TYPEID_BLOCK;
        fInfo->fHitBlock = pix;
        return Step::kEnd;
    }
    Step Paragraph(tova_pix pix, const TEditorParagraphItem& para, int32_t px, int32_t py);
    // A marquee takes no part in finding text offsets, unlike in the hit test.
    Step Marquee(tova_pix) { return Step::kInto; }
};

bool TPageEditor_LocatePointInLineItem(LocateState* l, tova_pix item, int32_t px, int32_t py)
{
    TEditorPointInfo* info = l->fInfo;
    uint32_t type = 0;
    TRect rect;
    tova_pix inline_pix = tova_pix_nil;
    // Asks for whole objects, so a point on the edge of an IFRAME, INPUT or EMBED counts as on the
    // object and not on the line.
    if (!ItemRect(l->fSelf, item, px, py, true, &type, &rect, &inline_pix))
        return false;
    if (Inside(rect, l->fX, l->fY)) {
        // The first item found is kept. In neighbour mode the walk goes on and may meet further
        // items under the point, which must not replace it.
        if (!info->fHitItem) {
            info->fHitType = int32_t(type);
            info->fHitRect = rect;
            info->fHitInline = inline_pix;
            info->fHitItem = item;
        }
        return true;
    }
    if (!l->Neighbours() || type != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
        return false;
    const auto fragment = TEditorDraw_Read<TEditorFragmentItem>(l->fSelf, item);
    // A fragment follows the point if it lies lower, or on the same height to the right. For a
    // fragment at 60, 20 of size 40 by 16, the point 50, 25 comes before it and the point 120, 25
    // comes after it.
    const bool after = l->fY < rect.fY || (l->fX < rect.fX && l->fY < rect.fY + rect.fHeight);
    if (after) {
        // Nearness is measured in text offsets, not in pixels: the smallest start wins among the
        // fragments after the point, and the largest end among those before it.
        if (!info->fAfterItem || fragment.fOffset < info->fAfterOffset) {
            info->fAfterItem = item;
            info->fAfterOffset = fragment.fOffset;
        }
    } else if (!info->fBeforeItem || fragment.fOffset + fragment.fLength > info->fBeforeOffset) {
        info->fBeforeItem = item;
        info->fBeforeOffset = fragment.fOffset + fragment.fLength;
    }
    return false;
}

// True when an item or the line itself was hit.
bool TPageEditor_LocatePointInLine(LocateState* l, tova_pix line_pix, const TEditorLine& line, int32_t px, int32_t py)
{
    TEditorPointInfo* info = l->fInfo;
    bool hit = false;
    ForEachItem(l->fSelf, line, [&](tova_pix item) {
        if (!TPageEditor_LocatePointInLineItem(l, item, px, py))
            return false;
        hit = true;
        info->fHitLine = line_pix;
        // Outside neighbour mode the first hit item ends the line. Otherwise the remaining items
        // are still needed as neighbours.
        return !l->Neighbours();
    });
    // In neighbour mode neither the line's own rectangle nor the line below is recorded.
    if (hit || l->Neighbours())
        return hit;
    const TRect rect{TEditorDraw_Place(px, line.fRect[0]), TEditorDraw_Place(py, line.fRect[1]), line.fRect[2],
                     line.fRect[3]};
    if (Inside(rect, l->fX, l->fY)) {
        info->fHitType = TOVA_EDITOR_TYPEID_LINE;
        info->fHitLine = line_pix;
        return true;
    }
    // Keeps the first line met whose top is at or below the point. With the point at y 50 and
    // lines at 30 and 60, the one at 60 is noted, and later lines do not replace it.
    if (!info->fBelowLine && rect.fY >= l->fY) {
        info->fBelowLine = line_pix;
        info->fBelowLineRect = rect;
    }
    return false;
}

// True when a line item or a line was hit.
bool TPageEditor_LocatePointInParagraph(LocateState* l, tova_pix pix, const TEditorParagraphItem& para, int32_t px, int32_t py)
{
    TEditorPointInfo* info = l->fInfo;
    bool hit = false;
    ForEachLine(l->fSelf, para, [&](tova_pix line_pix, const TEditorLine& line) {
        // Remembered so that fHitParagraph is set only by the paragraph that supplied the hit
        // item, not by a later one or by a hit on bare line area.
        const bool item_hit_before = info->fHitItem != tova_pix_nil;
        if (!TPageEditor_LocatePointInLine(l, line_pix, line, px, py))
            return false;
        hit = true;
        if (info->fHitItem && !item_hit_before)
            info->fHitParagraph = pix;
        return !l->Neighbours();
    });
    // A point inside the paragraph but on none of its lines is only noted. The answer stays false,
    // so the walk goes on and an enclosing block can still replace the hit type.
    if (!hit && !l->Neighbours()) {
        const TRect rect{px, py, para.fWidth, para.fHeight};
        if (Inside(rect, l->fX, l->fY)) {
            info->fHitType = TOVA_EDITOR_TYPEID_PARAGRAPH;
            info->fHitParagraph = pix;
        }
    }
    return hit;
}

Step LocateState::Paragraph(tova_pix pix, const TEditorParagraphItem& para, int32_t px, int32_t py)
{
    if (!TPageEditor_LocatePointInParagraph(this, pix, para, px, py))
        return Step::kSkip;
    // The paragraph's tree parent is stored as it is, without a test that it is a block.
    fInfo->fHitBlock = TTree_Parent(&fSelf->fTree, pix);
    return Neighbours() ? Step::kSkip : Step::kEnd;
}

bool TPageEditor_LocatePointInFloatBase(LocateState* l, tova_pix base) { return WalkFloatBase(l->fSelf, base, *l); }

bool TPageEditor_LocatePointInContext(LocateState* l, tova_pix context)
{
    // Refusing to stop in neighbour mode makes the search cover all the contexts.
    auto test = [l](tova_pix base) { return TPageEditor_LocatePointInFloatBase(l, base) && !l->Neighbours(); };
    return TEditorDraw_ContextsBackwards(l->fSelf, context, test);
}

// The offset in a hit fragment under x: after the character x lies in, or
// before it on its left half; -1 when x lies in none.
int32_t OffsetInFragment(TPageEditor* self, const TEditorPointInfo& info, int32_t x)
{
    // Measures the fragment character by character from its left edge, in the font of the hit
    // inline. Offsets count bytes of the page text, so a character of several bytes moves the
    // result by its full length.
    const auto fragment = TEditorDraw_Read<TEditorFragmentItem>(self, info.fHitItem);
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(self, TEditorDraw_Read<TEditorInlineItem>(self, info.fHitInline).fStyle, &style,
                            TOVA_EDITOR_STYLEEX_INLINE);
    const TEditorDocument* document = self->fDocument;
    if (!document || !document->fText)
        return -1;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(document->fText));
    int32_t result = -1;
    int32_t left = info.fHitRect.fX;
    for (int32_t at = 0; at < fragment.fLength;) {
        const char* p = text + fragment.fOffset + at;
        const int32_t length = TPageEditor_CharLength(document->fCharSet, p, fragment.fLength - at);
        // A length of zero would never advance the loop, so measuring stops and the result stays
        // -1.
        if (length <= 0)
            break;
        const int32_t width = TPageEditor_TextWidth(self, style.fFontHandle, p, length);
        // For a character at 100 with width 9, x from 100 to 103 gives the offset before it and x
        // from 104 to 108 the offset after it.
        if (x >= left && x < left + width) {
            result = fragment.fOffset + at + (x < left + width / 2 ? 0 : length);
            break;
        }
        left += width;
        at += length;
    }
    // The loop leaves by break, never by return, so this unlock is always reached once the text is
    // locked.
    tova_std_vhandle_unlock(document->fText);
    return result;
}

// The start of the line's first fragment, or the end of its last; -1 none.
int32_t LineEndOffset(TPageEditor* self, tova_pix line_pix, bool at_start)
{
    int32_t result = -1;
    ForEachItem(self, TPageEditor_ReadLine(self, line_pix), [&](tova_pix item) {
        if (TPageEditor_ItemTypeID(self, item) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
            return false;
        const auto fragment = TEditorDraw_Read<TEditorFragmentItem>(self, item);
        result = at_start ? fragment.fOffset : fragment.fOffset + fragment.fLength;
        // Answering true stops at the first fragment. When the end is wanted the loop runs on and
        // each fragment overwrites the result, leaving the last one's end.
        return at_start;
    });
    return result;
}

}  // namespace

tova_pix TPageEditor_HitTest(TPageEditor* self, int32_t x, int32_t y, TRect* out_rect)
{
    if (!self->fTopItem || TPageEditor_ItemTypeID(self, self->fTopItem) != TOVA_EDITOR_TYPEID_CONTEXT)
        return tova_pix_nil;
    // Starts with no hit, so a search that finds nothing returns nil.
    HitTestState h{self, x, y, tova_pix_nil, TRect{}, false};
    (void)TPageEditor_HitTestContext(&h, self->fTopItem);
    if (h.fRectSet && out_rect)
        *out_rect = h.fRect;
    return h.fHit;
}

int32_t TPageEditor_TextOffsetAtPoint(TPageEditor* self, int32_t x, int32_t y, tova_bool in_neighbours,
                                      int32_t* out_before, int32_t* out_after)
{
    if (in_neighbours) {
        TOVA_ASSERT(out_before);
        TOVA_ASSERT(out_after);
    }
    TEditorPointInfo info{};
    info.fCollectNeighbours = in_neighbours;
    info.fHitType = -1;
    if (!self->fTopItem)
        return -1;
    if (TPageEditor_ItemTypeID(self, self->fTopItem) == TOVA_EDITOR_TYPEID_CONTEXT) {
        LocateState l{self, x, y, &info};
        (void)TPageEditor_LocatePointInContext(&l, self->fTopItem);
    }
    int32_t result = -1;
    // Only text yields an offset. A hit on an image or another object leaves the result at -1.
    if (info.fHitItem && info.fHitType == int32_t(TOVA_EDITOR_TYPEID_TEXTFRAGMENT))
        result = OffsetInFragment(self, info, x);
    // Falls back to the line noted below the point: its start if x is left of the line, otherwise
    // its end. For a line at x 40, x 30 picks the start and x 200 the end. Neighbour mode notes no
    // such line, so there the result stays -1.
    if (result < 0 && info.fBelowLine)
        result = LineEndOffset(self, info.fBelowLine, x < info.fBelowLineRect.fX);
    if (in_neighbours) {
        // The item decides, not the offset, because 0 is a valid offset at the start of the text.
        if (out_before)
            *out_before = info.fBeforeItem ? info.fBeforeOffset : -1;
        if (out_after)
            *out_after = info.fAfterItem ? info.fAfterOffset : -1;
    }
    return result;
}

}  // namespace tova2
