// Line wrapping: the line box of a line being closed (the metrics of its texts, the chain of
// inline boxes with their vertical alignment, top- and bottom-aligned subtrees) and where the
// inline boxes on it paint their backgrounds.
#include "tova/libwww/layout/tova_editor_wrap_state.h"

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"

namespace linewrap {

TextMetrics MetricsOf(Wrap* w, tova_pix inline_item, int32_t* out_line_height)
{
    TPageEditor* e = w->fEditor;
    TextMetrics m{0, 0};
    int32_t line_height = -1;
    if (inline_item && TPageEditor_Read(e, inline_item, &TEditorInline::fInlineStyle)) {
        const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, inline_item);
        if (s->fPageFont) m = {s->fAscent, s->fDescent};
        line_height = s->fLineHeight;
        TPageEditor_UnlocateInlineStyle(e, inline_item);
    }
    if (m.fAscent + m.fDescent <= 0) m = {Max(0, w->fSource->fTextHeight(w->fSource->fUser, inline_item)), 0};
    if (out_line_height) *out_line_height = line_height;
    return m;
}

// The box of a text's inline on its line, relative to the baseline: as tall as
// its line height (the font's own height when it has none), the difference
// shared above and below the glyphs.
struct TextBox {
    int32_t fTop, fHeight;
};

TextBox TextBoxOf(Wrap* w, tova_pix inline_item)
{
    int32_t line_height = -1;
    const TextMetrics m = MetricsOf(w, inline_item, &line_height);
    const int32_t glyphs = m.fAscent + m.fDescent;
    const int32_t baseline = BaselineOf(w, inline_item);
    if (line_height <= 0) return {baseline - m.fAscent, glyphs};
    return {baseline - m.fAscent - (line_height - glyphs) / 2, line_height};
}

// The top of a marker relative to its line's baseline: a number stands as
// its text does; a glyph is centred a little above the middle of the
// ascent, where the small letters of its text are.
int32_t MarkerTop(Wrap* w, tova_pix marker)
{
    TPageEditor* e = w->fEditor;
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(e, marker);
    // A picture stands on the baseline, as an image does.
    int32_t image_width = 0, image_height = 0;
    if (TPageEditor_MarkerImageSize(e, m.fPageImage, &image_width, &image_height)) return -m.fRect.fHeight;
    const TextMetrics metrics = MetricsOf(w, m.fInline);
    if (!IsGlyphMarker(m.fListStyleType)) return -metrics.fAscent;
    return -(metrics.fAscent * 2 / 5) - m.fRect.fHeight / 2;
}

bool IsReplaced(int32_t type)
{
    return type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT || type == TOVA_EDITOR_TYPEID_EMBED ||
           type == TOVA_EDITOR_TYPEID_IFRAME;
}

bool IsEdgeAligned(int32_t align) { return align == TOVA_STYLE_ENUM_TOP || align == TOVA_STYLE_ENUM_BOTTOM; }

// How far an inline's baseline lies below its parent's: their records' box
// tops are both relative to the line root's baseline, so the difference
// holds however the parent itself stands.
int32_t ShiftFromParent(TPageEditor* e, tova_pix inline_item, tova_pix parent)
{
    const TEditorAlignedBaseline own = TPageEditor_AlignedBaseline(e, inline_item);
    const TEditorAlignedBaseline above = TPageEditor_AlignedBaseline(e, parent);
    return own.fTop + own.fBelowTop - (above.fTop + above.fBelowTop);
}

int32_t VerticalAlignOf(TPageEditor* e, tova_pix inline_item)
{
    if (!inline_item || !TPageEditor_Read(e, inline_item, &TEditorInline::fInlineStyle)) return TOVA_STYLE_ENUM_BASELINE;
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, inline_item);
    const int32_t align = s->fVerticalAlign;
    TPageEditor_UnlocateInlineStyle(e, inline_item);
    return align;
}

// One inline box's own step in the chain under `parent`: how far its vertical
// alignment moves its baseline from its parent's (top and bottom alignment
// stay on the parent's), and whether that alignment is top or bottom.
ChainStep StepOf(Wrap* w, tova_pix inline_item, tova_pix parent)
{
    TPageEditor* e = w->fEditor;
    ChainStep step{inline_item, 0, false};
    if (!TPageEditor_Read(e, inline_item, &TEditorInline::fInlineStyle)) return step;
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, inline_item);
    const int32_t align = s->fVerticalAlign;
    TPageEditor_UnlocateInlineStyle(e, inline_item);
    step.fEdge = IsEdgeAligned(align);
    if (align == TOVA_STYLE_ENUM_BASELINE || step.fEdge) return step;
    step.fShift = ShiftFromParent(e, inline_item, parent);
    return step;
}

bool PushStep(Wrap* w, int32_t count, ChainStep step)
{
    if (count == w->fPathCapacity) {
        const int32_t capacity = w->fPathCapacity ? w->fPathCapacity * 2 : 64;
        if (capacity > INT32_MAX / int32_t(sizeof(ChainStep)) / 2) return false;
        auto* path = static_cast<ChainStep*>(tova_std_memory_alloc(capacity * int32_t(sizeof(ChainStep))));
        if (!path) return false;
        for (int32_t i = 0; i < count; ++i) path[i] = w->fPath[i];
        if (w->fPath) tova_std_memory_free(w->fPath);
        w->fPath = path;
        w->fPathCapacity = capacity;
    }
    w->fPath[count] = step;
    return true;
}

// How far an inline's text stands below the baseline of the line's root
// (negative: above it), each inline box in the chain moving its baseline from
// its parent's; and the innermost inline from it up (itself included, the
// block's own inline not) whose vertical-align is top or bottom: the subtree
// whose items stand against the line box's edge rather than on the root's
// baseline, nil when there is none. Every inline the walk passes is kept
// with its own answer, so that the next walk stops where this one went.
struct Chain {
    int32_t fBaseline;
    tova_pix fSubtree;
};

Chain ChainOf(Wrap* w, tova_pix inline_item)
{
    // A line the tank had no room for fails whatever the answers: without
    // the kept chains every walk would climb the whole chain again, and a
    // page of thousands of nested inlines would take minutes to fail.
    if (w->fNoRoom) return {0, tova_pix_nil};
    TPageEditor* e = w->fEditor;
    Chain above{0, tova_pix_nil};
    int32_t shift = 0, count = 0;
    tova_pix subtree = tova_pix_nil;
    bool keep = true;
    for (tova_pix i = inline_item; i;) {
        if (const TPixSlot* known = TPixTable_Find(&w->fChains, i)) {
            above = {int32_t(known->fA), tova_pix(known->fB)};
            break;
        }
        const tova_pix parent = TTree_Parent(&e->fTree, i);
        if (TypeOf(e, parent) != TOVA_EDITOR_TYPEID_INLINE) {
            TPixSlot* top = TPixTable_Put(&w->fChains, i);
            if (top) top->fA = top->fB = 0;
            else w->fNoRoom = true;
            break;
        }
        const ChainStep step = StepOf(w, i, parent);
        shift += step.fShift;
        if (step.fEdge && !subtree) subtree = i;
        keep = keep && PushStep(w, count, step);
        if (keep) ++count;
        i = parent;
    }
    if (!keep) w->fNoRoom = true;
    else {
        // From the outermost down: each inline's answer is its parent's moved by its own step.
        Chain at = above;
        for (int32_t k = count - 1; k >= 0; --k) {
            const ChainStep& step = w->fPath[k];
            at.fBaseline += step.fShift;
            if (step.fEdge) at.fSubtree = step.fInline;
            TPixSlot* slot = TPixTable_Put(&w->fChains, step.fInline);
            if (!slot) {
                w->fNoRoom = true;
                break;
            }
            slot->fA = uint32_t(at.fBaseline);
            slot->fB = at.fSubtree;
        }
    }
    return {above.fBaseline + shift, subtree ? subtree : above.fSubtree};
}

int32_t BaselineOf(Wrap* w, tova_pix inline_item) { return ChainOf(w, inline_item).fBaseline; }

tova_pix SubtreeOf(Wrap* w, tova_pix inline_item)
{
    if (TypeOf(w->fEditor, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return tova_pix_nil;
    return ChainOf(w, inline_item).fSubtree;
}

// The room an outline takes around an inline's boxes.
int32_t OutlineOf(TPageEditor* e, tova_pix inline_item)
{
    if (!inline_item || !TPageEditor_Read(e, inline_item, &TEditorInline::fInlineBoxStyle)) return 0;
    const TEditorInlineBoxStyle* b = TPageEditor_LocateInlineBoxStyle(e, inline_item);
    const int32_t outline = b->fOutlineStyle == TOVA_STYLE_ENUM_NONE ? 0 : b->fOutlineWidth + b->fOutlineOffset;
    TPageEditor_UnlocateInlineBoxStyle(e, inline_item);
    return Max(0, outline);
}

// With the pane's ink-extent option a line box grows to hold its glyphs
// where the line-height is smaller than the font.
bool InkExtents(const TPageEditor* e) { return e->fPane && (e->fPane->fOptionWords[4] & TOVA_EDITOR_WRAP_INKEXTENTS); }

// A replaced object, and an inline block, is all ascent: its baseline is its bottom.
ItemBox AtomicBox(Wrap* w, tova_pix item)
{
    TPageEditor* e = w->fEditor;
    const bool inline_block = TypeOf(e, item) == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK;
    const tova_pix own = inline_block ? TPageEditor_Read(e, item, &TEditorInlineBlockMark::fInline)
                                      : TPageEditor_Read(e, item, &TEditorReplaced::fInline);
    const int32_t h = Max(0, inline_block ? InlineBlockSize(e, item).fHeight
                                          : TPageEditor_Read(e, item, &TEditorReplaced::fRect).fHeight);
    ItemBox b{true, SubtreeOf(w, own), 0, h, 0, h};
    int32_t align = TOVA_STYLE_ENUM_BASELINE, margin_top = 0, margin_bottom = 0;
    if (own && TPageEditor_Read(e, own, &TEditorInline::fInlineStyle)) {
        const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, own);
        align = s->fVerticalAlign;
        margin_top = s->fMargin[TOVA_EDITOR_SIDE_TOP];
        margin_bottom = s->fMargin[TOVA_EDITOR_SIDE_BOTTOM];
        TPageEditor_UnlocateInlineStyle(e, own);
    }
    const tova_pix around = InlineOf(e, item);
    int64_t top = BaselineOf(w, around);
    // A replaced object is all ascent: its baseline is its bottom.
    if (!IsEdgeAligned(align)) top += int64_t(ShiftFromParent(e, own, around)) - h;
    const int64_t outline = OutlineOf(e, own);
    b.fTop = Saturated(top);
    b.fInkTop = Saturated(top - Max(0, Saturated(outline - margin_top)));
    b.fInkBottom = Saturated(top + h + Max(0, Saturated(outline - margin_bottom)));
    return b;
}

ItemBox TextItemBox(Wrap* w, tova_pix inline_item)
{
    const TextBox box = TextBoxOf(w, inline_item);
    const TextMetrics m = MetricsOf(w, inline_item);
    const int32_t glyph_top = BaselineOf(w, inline_item) - m.fAscent;
    const int32_t outline = OutlineOf(w->fEditor, inline_item);
    ItemBox b{true, SubtreeOf(w, inline_item), box.fTop, box.fHeight, glyph_top - outline,
              glyph_top + m.fAscent + m.fDescent + outline};
    if (InkExtents(w->fEditor)) {
        b.fInkTop = Min(b.fInkTop, box.fTop);
        b.fInkBottom = Max(b.fInkBottom, box.fTop + box.fHeight);
    }
    return b;
}

ItemBox WithinReach(ItemBox b)
{
    const int32_t bottom = WithinReach(Saturated(int64_t(b.fTop) + b.fHeight));
    b.fTop = WithinReach(b.fTop);
    b.fHeight = bottom - b.fTop;
    b.fInkTop = WithinReach(b.fInkTop);
    b.fInkBottom = WithinReach(b.fInkBottom);
    return b;
}

ItemBox UnreachedBoxOfItem(Wrap* w, tova_pix item)
{
    TPageEditor* e = w->fEditor;
    const int32_t type = TypeOf(e, item);
    if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT && TPageEditor_Read(e, item, &TEditorTextFragment::fWidth) > 0)
        return TextItemBox(w, InlineOf(e, item));
    if (IsReplaced(type) || type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) return AtomicBox(w, item);
    if (type == TOVA_EDITOR_TYPEID_MARKER) {
        const TRect r = TPageEditor_Read(e, item, &TEditorMarker::fRect);
        const int32_t top = MarkerTop(w, item);
        if (r.fWidth > 0) return {true, tova_pix_nil, top, r.fHeight, top, top + r.fHeight};
    }
    return {false, tova_pix_nil, 0, 0, 0, 0};
}

ItemBox BoxOfItem(Wrap* w, tova_pix item) { return WithinReach(UnreachedBoxOfItem(w, item)); }

LineLevel* LevelOf(LineBox* box, tova_pix inline_item)
{
    for (int32_t i = 1; i < box->fCount; ++i)
        if (box->fLevels[i].fInline == inline_item) return &box->fLevels[i];
    return &box->fLevels[0];
}

LineLevel* OpenLevel(Wrap* w, LineBox* box, tova_pix inline_item)
{
    if (!inline_item) return &box->fLevels[0];
    LineLevel* level = LevelOf(box, inline_item);
    if (level != &box->fLevels[0] || box->fCount == kLineLevels) return level;
    level = &box->fLevels[box->fCount++];
    *level = {inline_item, VerticalAlignOf(w->fEditor, inline_item), BaselineOf(w, inline_item), INT_MAX, INT_MIN,
              INT_MAX, INT_MIN};
    return level;
}

// The y in the paragraph of a box whose top stands `top` from the root's
// baseline, in the subtree `inline_item` (nil: the root).
int32_t LineYOf(Wrap* w, LineBox* box, tova_pix inline_item, int32_t top)
{
    const int64_t line_box_top = int64_t(w->fLineY) + box->fTop - box->fInkTop;
    const LineLevel* level = LevelOf(box, inline_item);
    if (!level->fInline) return Saturated(line_box_top + top - box->fTop);
    const int64_t own = int64_t(top) - level->fBaseline;
    if (level->fAlign == TOVA_STYLE_ENUM_BOTTOM) return Saturated(line_box_top + box->fHeight - (level->fBottom - own));
    return Saturated(line_box_top + own - level->fTop);
}

void MeasureLineBox(Wrap* w, tova_pix first, tova_pix last, LineBox* box)
{
    TPageEditor* e = w->fEditor;
    box->fCount = 1;
    box->fLevels[0] = {tova_pix_nil, TOVA_STYLE_ENUM_BASELINE, 0, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    tova_pix lone_break = tova_pix_nil;
    for (tova_pix i = first; i; i = TPageEditor_NextFlowItem(e, i)) {
        const ItemBox b = BoxOfItem(w, i);
        if (b.fCounts) {
            LineLevel* level = OpenLevel(w, box, b.fLevel);
            const int32_t shift = level->fBaseline;
            level->fTop = Min(level->fTop, b.fTop - shift);
            level->fBottom = Max(level->fBottom, b.fTop + b.fHeight - shift);
            level->fInkTop = Min(level->fInkTop, b.fInkTop - shift);
            level->fInkBottom = Max(level->fInkBottom, b.fInkBottom - shift);
        }
        if (TypeOf(e, i) == TOVA_EDITOR_TYPEID_LINEBREAK && i == last) lone_break = i;
        if (i == last) break;
    }
    LineLevel& root = box->fLevels[0];
    if (root.fTop == INT_MAX) {
        // A line of nothing but a line break is as high as the break's inline box;
        // one of nothing but marks keeps the height its text would have.
        TextBox b{-w->fLineHeight, w->fLineHeight};
        if (lone_break) b = TextBoxOf(w, TPageEditor_Read(e, lone_break, &TEditorLineBreak::fInline));
        root.fTop = root.fInkTop = WithinReach(b.fTop);
        root.fBottom = root.fInkBottom = WithinReach(Saturated(int64_t(b.fTop) + b.fHeight));
    }
    int32_t tallest = root.fBottom - root.fTop;
    for (int32_t i = 1; i < box->fCount; ++i) tallest = Max(tallest, box->fLevels[i].fBottom - box->fLevels[i].fTop);
    root.fBottom = root.fTop + tallest;
    // Ink of a subtree reaches past the line box where it reaches past the subtree.
    int32_t ink_top = Min(root.fInkTop, root.fTop), ink_bottom = Max(root.fInkBottom, root.fBottom);
    for (int32_t i = 1; i < box->fCount; ++i) {
        const LineLevel& l = box->fLevels[i];
        const int32_t edge = l.fAlign == TOVA_STYLE_ENUM_BOTTOM ? root.fBottom - l.fBottom : root.fTop - l.fTop;
        ink_top = Min(ink_top, edge + Min(l.fInkTop, l.fTop));
        ink_bottom = Max(ink_bottom, edge + Max(l.fInkBottom, l.fBottom));
    }
    box->fTop = root.fTop;
    box->fHeight = tallest;
    // Without the ink-extent option ink hangs out of the line and the line keeps its box.
    if (!InkExtents(e)) {
        ink_top = root.fTop;
        ink_bottom = root.fBottom;
    }
    box->fInkTop = ink_top;
    box->fExtent = ink_bottom - ink_top;
}

// ---- Inline box backgrounds on a line ----

// The item that holds where an inline box paints on this line: its OPENINLINE
// when it opens here, its LINEBGMARK when it goes on past the line, its
// CLOSEINLINE when it began earlier and ends here.
struct Span {
    int32_t fTop, fHeight;
};

Span HolderSpan(TPageEditor* e, tova_pix holder)
{
    switch (TypeOf(e, holder)) {
    case TOVA_EDITOR_TYPEID_OPENINLINE: {
        const TRect r = TPageEditor_Read(e, holder, &TEditorOpenInline::fRect);
        return {r.fY, r.fHeight};
    }
    case TOVA_EDITOR_TYPEID_CLOSEINLINE: {
        const TRect r = TPageEditor_Read(e, holder, &TEditorCloseInline::fRect);
        return {r.fY, r.fHeight};
    }
    default: {
        const TEditorLineBGMark m = TPageEditor_CopyOf<TEditorLineBGMark>(e, holder);
        return {m.fWords[1], m.fWords[2]};
    }
    }
}

void SetHolderSpan(TPageEditor* e, tova_pix holder, Span span)
{
    switch (TypeOf(e, holder)) {
    case TOVA_EDITOR_TYPEID_OPENINLINE:
        TPageEditor_EditAs<TEditorOpenInline>(e, holder, [&](TEditorOpenInline* m) {
            m->fRect.fY = span.fTop;
            m->fRect.fHeight = span.fHeight;
        });
        break;
    case TOVA_EDITOR_TYPEID_CLOSEINLINE:
        TPageEditor_EditAs<TEditorCloseInline>(e, holder, [&](TEditorCloseInline* m) {
            m->fRect.fY = span.fTop;
            m->fRect.fHeight = span.fHeight;
        });
        break;
    default:
        TPageEditor_EditAs<TEditorLineBGMark>(e, holder, [&](TEditorLineBGMark* m) {
            m->fWords[1] = span.fTop;
            m->fWords[2] = span.fHeight;
        });
        break;
    }
}

// An inline box's border box on the line: from its text's top less its top
// padding and border, down past its text by its bottom padding and border.
struct InlineEdges {
    int32_t fTop, fBottom;
    int32_t fAlign;
};

InlineEdges EdgesOf(Wrap* w, tova_pix inline_item, LineBox* box)
{
    TPageEditor* e = w->fEditor;
    const TextMetrics m = MetricsOf(w, inline_item);
    const int32_t text_top = LineYOf(w, box, SubtreeOf(w, inline_item), BaselineOf(w, inline_item) - m.fAscent);
    InlineEdges edges{text_top, text_top + m.fAscent + m.fDescent, TOVA_STYLE_ENUM_BASELINE};
    if (!TPageEditor_Read(e, inline_item, &TEditorInline::fInlineStyle)) return edges;
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(e, inline_item);
    edges.fTop -= s->fPadding[TOVA_EDITOR_SIDE_TOP] + s->fBorderWidth[TOVA_EDITOR_SIDE_TOP];
    edges.fBottom += s->fPadding[TOVA_EDITOR_SIDE_BOTTOM] + s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM];
    edges.fAlign = s->fVerticalAlign;
    TPageEditor_UnlocateInlineStyle(e, inline_item);
    return edges;
}

struct BackgroundLevel {
    tova_pix fInline, fHolder;
};
// Deeper nesting than this on one line keeps the backgrounds of its innermost boxes as they are.
inline constexpr int32_t kBackgroundLevels = 16;

// In quirks mode an inline box without vertical edges paints only behind its
// content: each item of positive size widens the backgrounds of the boxes
// around it, innermost first, by its own span within each box's border box.
void WidenBackgrounds(Wrap* w, const BackgroundLevel* levels, int32_t depth, Span item, LineBox* box)
{
    TPageEditor* e = w->fEditor;
    for (int32_t level = depth - 1; level >= 0; --level) {
        const Span held = HolderSpan(e, levels[level].fHolder);
        if (held.fHeight > 0 && item.fTop >= held.fTop && item.fTop + item.fHeight <= held.fTop + held.fHeight) return;
        const InlineEdges edges = EdgesOf(w, levels[level].fInline, box);
        const int32_t top = Max(item.fTop, edges.fTop), bottom = Min(item.fTop + item.fHeight, edges.fBottom);
        if (bottom > top) {
            const int32_t from = held.fHeight > 0 ? Min(held.fTop, top) : top;
            const int32_t to = held.fHeight > 0 ? Max(held.fTop + held.fHeight, bottom) : bottom;
            SetHolderSpan(e, levels[level].fHolder, {from, to - from});
        }
        if (edges.fAlign == TOVA_STYLE_ENUM_TOP || edges.fAlign == TOVA_STYLE_ENUM_BOTTOM) return;
    }
}

// Gives the inline boxes on a placed line the top of their border box and,
// in quirks mode, backgrounds that cover the content they hold.
void PlaceInlineBackgrounds(Wrap* w, tova_pix first, tova_pix last, LineBox* box)
{
    TPageEditor* e = w->fEditor;
    const bool quirks = !(e->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_B);
    BackgroundLevel levels[kBackgroundLevels];
    int32_t depth = 0;
    // A box with vertical edges, and every box in standards mode, paints its whole border box.
    auto open = [&](tova_pix inline_item, tova_pix holder) {
        const bool whole = HolderSpan(e, holder).fHeight > 0 || !quirks;
        const InlineEdges edges = EdgesOf(w, inline_item, box);
        SetHolderSpan(e, holder, {edges.fTop, whole ? edges.fBottom - edges.fTop : 0});
        if (depth < kBackgroundLevels) levels[depth++] = {inline_item, holder};
    };
    for (tova_pix i = first; i; i = TPageEditor_NextFlowItem(e, i)) {
        const int32_t type = TypeOf(e, i);
        switch (type) {
        case TOVA_EDITOR_TYPEID_LINEBGMARK: open(tova_pix(TPageEditor_Read(e, i, &TEditorLineBGMark::fRef)), i); break;
        case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK: {
            const tova_pix close = tova_pix(TPageEditor_Read(e, i, &TEditorRefItem::fRef));
            open(TPageEditor_Read(e, close, &TEditorCloseInline::fInline), close);
            break;
        }
        case TOVA_EDITOR_TYPEID_OPENINLINE: open(TPageEditor_Read(e, i, &TEditorOpenInline::fInline), i); break;
        case TOVA_EDITOR_TYPEID_CLOSEINLINE: {
            const tova_pix inline_item = TPageEditor_Read(e, i, &TEditorCloseInline::fInline);
            int32_t at = depth - 1;
            while (at >= 0 && levels[at].fInline != inline_item) --at;
            if (at < 0) break;
            // An inline that opened on this line ends with the same span as it began.
            if (levels[at].fHolder != i) SetHolderSpan(e, i, HolderSpan(e, levels[at].fHolder));
            depth = at;
            break;
        }
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
            const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, i);
            const TextMetrics m = MetricsOf(w, InlineOf(e, i));
            if (quirks && f.fWidth > 0 && m.fAscent + m.fDescent > 0)
                WidenBackgrounds(w, levels, depth, {f.fLineY, m.fAscent + m.fDescent}, box);
            break;
        }
        default:
            if (IsReplaced(type)) {
                const TRect r = TPageEditor_Read(e, i, &TEditorReplaced::fRect);
                if (quirks && r.fWidth > 0 && r.fHeight > 0)
                    WidenBackgrounds(w, levels, depth, {r.fY, r.fHeight}, box);
            }
            break;
        }
        if (i == last) break;
    }
}

}  // namespace linewrap
