// Layout styles: the inline style record of inline items, what line wrapping and line placement read.
#include <algorithm>
#include <climits>
#include <initializer_list>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

// The element's own decoration bits. A style whose text state is marked (a
// focused link's restyle decided) shows the focus as it says, and only while
// the element is focused; any other focused element shows it.
uint32_t OwnDecoration(const TStyleReader* reader, bool focused)
{
    uint32_t state = 0;
    (void)TStyleReader_GetBitFlags(reader, TOVA_STYLE_NAME_X_TEXT_STATE, &state);
    const bool decided = (state & TOVA_STYLE_TEXTDECOR_MARKED) != 0;
    const bool shows = focused && (!decided || (state & TOVA_STYLE_TEXTDECOR_FOCUSED));
    return (TStyleReader_DecorationFlags(reader) & ~(decided ? uint32_t(TOVA_STYLE_TEXTDECOR_FOCUSED) : 0u)) |
           (shows ? TOVA_STYLE_TEXTDECOR_FOCUSED : 0u);
}


}  // namespace

int32_t TPageEditor_FontPixels(TPageEditor* editor, const TStyleReader* reader)
{
    const TStyleTuple* t = TStyleReader_FindTuple(reader, TOVA_STYLE_NAME_FONT_SIZE);
    TPageEditorLengthContext context;
    TPageEditor_LengthContext(editor, &context);
    int32_t size = reader->fStore->fDefaults.fFontSize;
    if (t && t->fEnum == TOVA_STYLE_ENUM_ANON)
        size = t->fType == TOVA_STYLE_TUPLE_FLOAT ? TStyleTuple_Word(t, 0) / 1000 : TStyleTuple_Word(t, 0);
    if (size < 0) {
        const int32_t index = -size - 1;
        size = index >= 0 && index < 8 ? context.fSizes[index] : context.fSizes[3];
    }
    return size;
}

namespace {

// The metrics line placement reads from the element's page font.
struct ElementFont {
    tova_pix fPix;
    int32_t fAscent, fDescent;
    int32_t fEmHeight;  // -1: the font size stands for it
    int32_t fLineHeight;  // the font's own, with its leading; -1 not known
};

// The element's page font, shared through the depot by family, size and
// style. A layout without a depot that keeps fonts (or a host that tells no
// metrics) places its text by the em box of the font size; a font the depot
// has no room for does the same, its text measured in the page's default font.
ElementFont FontOf(TPageEditor* editor, const TStyleReader* reader, int32_t size)
{
    ElementFont f{tova_pix_nil, size, 0, -1, -1};
    const tova_pix pix = TPageEditor_FindFont(editor, reader);
    if (!pix) return f;
    TPageDepot* depot = editor->fPageDepot;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    f.fPix = pix;
    if (font->fMetrics[0] > 0 || font->fMetrics[1] > 0) {
        f.fAscent = font->fMetrics[0];
        f.fDescent = font->fMetrics[1];
        f.fEmHeight = font->fMetrics[2] > 0 ? font->fMetrics[2] : f.fAscent + f.fDescent;
        if (font->fMetrics[4] > 0) f.fLineHeight = font->fMetrics[4];
    }
    TTree_UnlockItem(&depot->fTree, pix);
    return f;
}

bool Sets(uint32_t own, uint32_t bit) { return (own & bit) != 0; }

// Bind types whose root inline passes the text decorations of the element's
// ancestors on: a block, a table, a caption, a cell, a marquee and its block.
bool PassesDecorations(int32_t bind_type)
{
    for (int32_t t : {2, 11, 15, 18, 37, 39})
        if (bind_type == t) return true;
    return false;
}

// What drawing reads of an inline: its own background, borders and outline
// (not for a block's own inline, whose box draws those), the colours of the
// decorations it sets or inherits, the colour behind its text and its visibility.
struct DecorationParent {
    uint32_t fTextDecor = 0;
    uint32_t fUnderlineColor = TOVA_STYLE_COLOR_TRANSPARENT;
    TEditorInlineBoxStyle fBox;
    bool fFound = false;
};

// The inline the element's text continues: for a block's own inline, that of
// the block holding the element's parent, else the inline above it.
DecorationParent ParentOf(TPageEditor* editor, tova_pix element, tova_pix inline_item, bool root_inline)
{
    DecorationParent p;
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &p.fBox, TOVA_EDITOR_STYLEEX_INLINEBOX);
    tova_pix parent = tova_pix_nil;
    if (!root_inline) {
        parent = TPageEditor_AncestorOfType(editor, inline_item, TOVA_EDITOR_TYPEID_INLINE);
    } else if (const tova_pix parent_element = TTree_Parent(&editor->fTree, element)) {
        if (TPageEditor_ItemTypeID(editor, parent_element) == TOVA_EDITOR_TYPEID_ELEMENT)
            (void)TPageEditor_FindContainerBlock(editor, parent_element, &parent);
    }
    if (!parent) return p;
    p.fFound = true;
    p.fTextDecor = TPageEditor_Read(editor, parent, &TEditorInline::fTextDecor);
    p.fUnderlineColor = TPageEditor_Read(editor, parent, &TEditorInline::fUnderlineColor);
    TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, parent, &TEditorInline::fInlineBoxStyle), &p.fBox,
                            TOVA_EDITOR_STYLEEX_INLINEBOX);
    return p;
}

}  // namespace

tova_pix TPageEditor_InlinePageFont(TPageEditor* editor, tova_pix inline_item)
{
    if (!inline_item || TPageEditor_ItemTypeID(editor, inline_item) != TOVA_EDITOR_TYPEID_INLINE) return tova_pix_nil;
    const tova_pix field = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle);
    if (!field) return tova_pix_nil;
    TEditorInlineStyle s;
    TPageEditor_CopyStyleEx(editor, field, &s, TOVA_EDITOR_STYLEEX_INLINE);
    return s.fPageFont;
}

void TPageEditor_FixedLineHeight(const TElementStyleStore* store, int32_t font_line_height, int32_t* out_line_height,
                                 int32_t* out_num, int32_t* out_den)
{
    *out_line_height = font_line_height >= 0 ? font_line_height : -1;
    *out_num = font_line_height >= 0 ? -1 : store->fDefaults.fLineHeightNum;
    *out_den = font_line_height >= 0 ? -1 : store->fDefaults.fLineHeightDen;
}

int32_t TPageEditor_LineHeight(const TPageEditor* editor, const TStyleReader* reader, int32_t font_size,
                               int32_t em_height, int32_t font_line_height)
{
    int32_t pixels = -1, num = 0, den = 0;
    if (TPageEditor_PaneLineHeightMode(editor) == 1)
        TPageEditor_FixedLineHeight(reader->fStore, font_line_height, &pixels, &num, &den);
    else
        TStyleReader_LineHeight(reader, -1, &pixels, &num, &den);
    if (pixels >= 0) return pixels;
    const int32_t base = em_height >= 0 ? em_height : font_size;
    return den > 0 ? WWWUtil_MulDiv(base, num, den) : base;
}

namespace {

// An element's own inline is a block's root inline when the element's box is that block.
bool IsRootInlineOf(TPageEditor* editor, tova_pix element)
{
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    return box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_BLOCK;
}

// The content width of the block whose lines hold the element's inline; -1 while not known.
int32_t InlineBlockWidth(TPageEditor* editor, tova_pix element)
{
    int32_t width = -1, height = -1;
    tova_pix block = tova_pix_nil;
    (void)TPageEditor_ContainingBlockSize(editor, element, &width, &height, &block);
    return block ? TPageEditor_Read(editor, block, &TEditorBlock::fSpecifiedWidth) : -1;
}

// The inline style and box records of an inline from its element's computed
// style, but for its spacing: a block's root inline (whose box edges are the
// block's) or an inline element's own.
tova_bool FillInlineStyle(TPageEditor* editor, tova_pix element, tova_pix inline_item, bool root_inline)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !element || !inline_item) return tova_false;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);

    TEditorInlineStyle s;
    const tova_pix held = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle);
    TPageEditor_CopyStyleEx(editor, held, &s, TOVA_EDITOR_STYLEEX_INLINE);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const int32_t size = TPageEditor_FontPixels(editor, &reader);
    const ElementFont font = FontOf(editor, &reader, size);
    s.fPageFont = font.fPix;
    s.fLineHeight = TPageEditor_LineHeight(editor, &reader, size, font.fEmHeight, font.fLineHeight);
    // Without the font's metrics a normal line is as high as the text source measures its text.
    const TStyleTuple* line_height = TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_LINE_HEIGHT);
    const bool own_line_height = line_height && line_height->fEnum == TOVA_STYLE_ENUM_ANON &&
                                 TPageEditor_PaneLineHeightMode(editor) != 1;
    if (font.fEmHeight < 0 && !own_line_height) s.fLineHeight = -1;
    s.fAscent = font.fAscent;
    s.fDescent = font.fDescent;
    const int32_t em = font.fEmHeight >= 0 ? font.fEmHeight : size;
    const int32_t line_box = s.fLineHeight >= 0 ? s.fLineHeight : em;
    s.fBaselineOffset = -s.fAscent - (line_box - em) / 2;
    int32_t length = 0, unit = TOVA_STYLE_UNIT_PX;
    s.fVerticalAlign = TStyleReader_VerticalAlign(&reader, &length, &unit);
    s.fVerticalAlignLength = unit == TOVA_STYLE_UNIT_PERCENT ? TPageEditor_PercentOf(line_box, length) : length;
    if (!root_inline) TStyleReader_BorderWidths(&reader, s.fBorderWidth, 256);
    s.fWhiteSpace = TStyleReader_WhiteSpace(&reader);
    s.fLetterSpacing = TStyleReader_LetterSpacing(&reader);
    s.fWordSpacing = TStyleReader_WordSpacing(&reader);
    s.fDirection = TStyleReader_Direction(&reader);
    s.fUnicodeBidi = root_inline ? TOVA_STYLE_ENUM_NORMAL : TStyleReader_UnicodeBidi(&reader);
    if (root_inline) {
        int32_t width = -1, height = -1;
        (void)TPageEditor_ContainingBlockSize(editor, element, &width, &height, nullptr);
        TPageEditor_InlineRelativeOffsets(editor, &reader, inline_item, &s, width, height);
    }
    const uint32_t color = TStyleReader_Color(&reader);
    // The focused element's text shows it as focused, and so does the text inside it.
    const bool focused = TPageEditor_Read(editor, element, &TEditorElement::fElementFlag) & TOVA_EDITOR_ELEM_FLAG_FOCUS;
    const uint32_t own = OwnDecoration(&reader, focused);
    uint32_t line_color = 0;
    const bool has_line_color = TStyleReader_LineColor(&reader, &line_color);

    const DecorationParent parent = ParentOf(editor, element, inline_item, root_inline);
    const tova_pix held_box = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineBoxStyle);
    TEditorInlineBoxStyle b;
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &b, TOVA_EDITOR_STYLEEX_INLINEBOX);
    const uint32_t background = TStyleReader_BackgroundColor(&reader);
    int32_t image_code = TOVA_E_OK;
    if (!root_inline) {
        // The image the inline held so far is kept when the style names it still.
        if (held_box) {
            const TEditorInlineBoxStyle* kept = TPageEditor_LocateInlineBoxStyle(editor, inline_item);
            b.fBack.fImage = kept->fBack.fImage;
            TPageEditor_UnlocateInlineBoxStyle(editor, inline_item);
        }
        image_code = TPageEditor_UpdateBackgroundImage(editor, element, &reader, &b.fBack.fImage, &b.fBack.fAttachment);
        for (int32_t which = 0; which < 2; ++which)
            b.fBack.fPosition[which] = TStyleReader_BackgroundPosition(&reader, which, &b.fBack.fPositionUnit[which]);
        b.fBack.fRepeat = TStyleReader_BackgroundRepeat(&reader);
        b.fBack.fColor = background;
        TStyleReader_BorderColors(&reader, b.fBack.fBorderColor);
        TStyleReader_BorderStyles(&reader, b.fBack.fBorderStyle);
        const TEditorOutline outline = TPageEditor_ReadOutline(&reader);
        b.fOutlineColor = outline.fColor;
        b.fOutlineStyle = outline.fStyle;
        b.fOutlineWidth = outline.fWidth;
        b.fOutlineOffset = outline.fOffset;
    }
    const bool own_background = (background & 0xFF000000u) == 0;
    b.fBackdropColor = own_background ? background : parent.fFound ? parent.fBox.fBackdropColor : 0xFFFFFFu;
    b.fVisibility = editor->fClass && editor->fClass->fVisibilityOf
                        ? editor->fClass->fVisibilityOf(editor, inline_item, &reader)
                        : TStyleReader_Visibility(&reader);
    TStyleReader_Close(&reader);

    // A block's own inline takes the lines over its ancestors' text only
    // where its box continues their flow; a page in the quirks of its
    // makers' days lets them into every box but a table.
    uint32_t passed = 0xFFFFFFFFu;
    if (root_inline && (own & TOVA_STYLE_TEXTDECOR_MARKED) && editor->fClass &&
        (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_OWN_FOCUS_BITS))
        passed &= ~uint32_t(TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED);
    if (root_inline) {
        const int32_t bind = TPageEditor_ElementBindType(editor, element);
        const bool quirks = (editor->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_A) != 0;
        if (quirks ? bind >= TOVA_EDITOR_BIND_TABLE && bind <= TOVA_EDITOR_BIND_POSITIONEDTABLE : !PassesDecorations(bind))
            passed &= ~0xFu;
    }
    const uint32_t inherited = parent.fTextDecor & passed;
    // An inherited line the element does not set itself is drawn in its own line colour, else in the parent's.
    auto line = [&](uint32_t bit, uint32_t parent_color) {
        if (Sets(own, bit)) return color;
        if (Sets(inherited, bit)) return has_line_color ? line_color : parent_color;
        return TOVA_STYLE_COLOR_TRANSPARENT;
    };
    const uint32_t underline = line(TOVA_STYLE_TEXTDECOR_UNDERLINE, parent.fUnderlineColor);
    b.fOverlineColor = line(TOVA_STYLE_TEXTDECOR_OVERLINE, parent.fBox.fOverlineColor);
    b.fLineThroughColor = line(TOVA_STYLE_TEXTDECOR_LINETHROUGH, parent.fBox.fLineThroughColor);
    // Blink's phase is the item's own, never inherited.
    const uint32_t decoration = own | (inherited & ~TOVA_EDITOR_TEXTDECOR_BLINKPHASE);

    tova_pix field = held;
    tova_pix box_field = held_box;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s) && TPageEditor_StoreStyleEx(editor, &box_field, &b) &&
                             image_code != TOVA_E_NOMEM;
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) {
        i->fInlineStyle = field;
        i->fInlineBoxStyle = box_field;
        i->fTextColor = color;
        // Blink and the states are the element's own; the blink phase stays.
        i->fTextDecor = decoration | (i->fTextDecor & TOVA_EDITOR_TEXTDECOR_BLINKPHASE);
        i->fUnderlineColor = underline;
    });
    return stored;
}

}  // namespace

void TPageEditor_InlineRelativeOffsets(TPageEditor* editor, const TStyleReader* reader, tova_pix inline_item,
                                       TEditorInlineStyle* io_style, int32_t width, int32_t height)
{
    io_style->fOffsetX = io_style->fOffsetY = 0;
    if (!(TPageEditor_ItemVariantFlag(editor, inline_item) & TOVA_EDITOR_INLINEVARIANT_RELATIVE)) return;
    auto resolve = [](int32_t value, int32_t unit, int32_t base) {
        if (unit != TOVA_STYLE_UNIT_PERCENT) return value;
        return base >= 0 ? TPageEditor_PercentOf(base, value) : 0;
    };
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t x = TStyleReader_HorizontalOffset(reader, &unit);
    io_style->fOffsetX = resolve(x, unit, width);
    unit = TOVA_STYLE_UNIT_PX;
    const int32_t y = TStyleReader_VerticalOffset(reader, &unit);
    io_style->fOffsetY = resolve(y, unit, height);
}

namespace {

// An inline's metrics as its record holds them: ascent and descent of its
// font, or of the atomic box it stands for (none without either), and its
// box height, the line height or the font's when it has none.
struct RecordMetrics {
    int32_t fAscent, fDescent, fHeight, fTop;
};

RecordMetrics MetricsOfRecord(const TEditorInlineStyle& s)
{
    RecordMetrics m{0, 0, 0, s.fBaselineOffset};
    if (s.fPageFont || s.fAtomicHeight >= 0) m = {s.fAscent, s.fDescent, 0, s.fBaselineOffset};
    m.fHeight = s.fLineHeight > 0 ? s.fLineHeight : m.fAscent + m.fDescent;
    return m;
}

RecordMetrics MetricsOfInline(TPageEditor* editor, tova_pix inline_item)
{
    if (!inline_item || TPageEditor_ItemTypeID(editor, inline_item) != TOVA_EDITOR_TYPEID_INLINE ||
        !TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle))
        return {0, 0, 0, 0};
    const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(editor, inline_item);
    const RecordMetrics m = MetricsOfRecord(*s);
    TPageEditor_UnlocateInlineStyle(editor, inline_item);
    return m;
}

}  // namespace

void TPageEditor_ReplacedVerticalAlign(TPageEditor* editor, tova_pix inline_item, tova_pix parent,
                                       TEditorInlineStyle* io_style)
{
    (void)inline_item;
    const RecordMetrics own = MetricsOfRecord(*io_style), p = MetricsOfInline(editor, parent);
    const int32_t a = own.fAscent, d = own.fDescent, h = own.fHeight;
    const int32_t f = p.fAscent + p.fDescent, l = (p.fHeight - f) / 2, e = (h - a - d) / 2, pt = p.fTop;
    // Wide: a vertical-align length may be near the largest, and the parent's
    // baseline off the root's the other way; the offset stops at the largest.
    int64_t top = pt;
    switch (io_style->fVerticalAlign) {
    case TOVA_STYLE_ENUM_BASELINE: top = int64_t(pt) + p.fAscent + l - a - e; break;
    case TOVA_STYLE_ENUM_MIDDLE: top = int64_t(pt) + p.fAscent + l - f / 4 - h / 2; break;
    case TOVA_STYLE_ENUM_SUB: top = int64_t(pt) + l + f * 3 / 5 - e; break;
    case TOVA_STYLE_ENUM_SUPER: top = int64_t(pt) + l + f * 3 / 5 - a - d - e; break;
    case TOVA_STYLE_ENUM_TEXT_BOTTOM: top = int64_t(pt) + f + l - h; break;
    case TOVA_STYLE_ENUM_TEXT_TOP: top = int64_t(pt) + l; break;
    case TOVA_STYLE_ENUM_ANON: top = int64_t(pt) + p.fAscent + l - a - e - io_style->fVerticalAlignLength; break;
    case TOVA_STYLE_ENUM_TOP:
    case TOVA_STYLE_ENUM_BOTTOM: break;
    default: TOVA_ASSERT_MSG(false, "a vertical-align of no known kind"); break;
    }
    io_style->fBaselineOffset = int32_t(top > INT_MAX ? INT_MAX : top < -INT_MAX ? -INT_MAX : top);
}

TEditorAlignedBaseline TPageEditor_AlignedBaseline(TPageEditor* editor, tova_pix inline_item)
{
    const RecordMetrics m = MetricsOfInline(editor, inline_item);
    return {m.fTop, m.fAscent + (m.fHeight - m.fAscent - m.fDescent) / 2};
}

tova_bool TPageEditor_ApplyRootInlineStyle(TPageEditor* editor, tova_pix element, tova_pix root_inline)
{
    return FillInlineStyle(editor, element, root_inline, true) ? tova_true : tova_false;
}

tova_bool TPageEditor_ApplyInlineStyle(TPageEditor* editor, tova_pix element, tova_pix inline_item)
{
    return FillInlineStyle(editor, element, inline_item, false) ? tova_true : tova_false;
}

namespace {

// The margins and paddings of an inline element's box; a measure counts its
// percentages as 0 and leaves its offsets, the final spacing takes them of
// the width of the block whose lines hold it.
tova_bool InlineSpacing(TPageEditor* editor, tova_pix element, tova_pix inline_item, bool measuring)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !element || !inline_item) return tova_false;
    tova_pix field = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle);
    TEditorInlineStyle s;
    TPageEditor_CopyStyleEx(editor, field, &s, TOVA_EDITOR_STYLEEX_INLINE);
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    if (measuring) {
        TStyleReader_PixelSides(&reader, s.fMargin, TOVA_STYLE_NAME_MARGIN_TOP);
        TStyleReader_PixelSides(&reader, s.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
    } else {
        const int32_t base_width = InlineBlockWidth(editor, element);
        int32_t width = -1, height = -1;
        (void)TPageEditor_ContainingBlockSize(editor, element, &width, &height, nullptr);
        TStyleReader_ResolvedSides(&reader, s.fMargin, base_width, TOVA_STYLE_NAME_MARGIN_TOP);
        TStyleReader_ResolvedSides(&reader, s.fPadding, base_width, TOVA_STYLE_NAME_PADDING_TOP);
        TPageEditor_InlineRelativeOffsets(editor, &reader, inline_item, &s, width, height);
    }
    TStyleReader_Close(&reader);
    const uint32_t options = editor->fPane ? editor->fPane->fOptionWords[1] : 0;
    if (options & 0x2)
        for (int32_t side : {TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT})
            if (s.fMargin[side] < 0) s.fMargin[side] = 0;
    if (options & 0x4) s.fPadding[TOVA_EDITOR_SIDE_TOP] = s.fPadding[TOVA_EDITOR_SIDE_BOTTOM] = 0;
    if (!measuring) TPageEditor_ReplacedVerticalAlign(editor, inline_item, TTree_Parent(&editor->fTree, inline_item), &s);
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s);
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) { i->fInlineStyle = field; });
    return stored;
}

}  // namespace

tova_bool TPageEditor_ApplyInlineSpacing(TPageEditor* editor, tova_pix element, tova_pix inline_item)
{
    return InlineSpacing(editor, element, inline_item, false);
}

tova_bool TPageEditor_MeasureInlineSpacing(TPageEditor* editor, tova_pix element, tova_pix inline_item)
{
    return InlineSpacing(editor, element, inline_item, true);
}

tova_bool TPageEditor_ApplyMarkerStyle(TPageEditor* editor, tova_pix element, tova_pix marker_inline)
{
    if (!marker_inline) return tova_false;
    const tova_pix marker = TPageEditor_Read(editor, marker_inline, &TEditorInline::fContent);
    // The marker is measured and drawn in its list item's font and colour.
    return TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_MARKER, marker) &&
                   (!TPageEditor_StyleStore(editor) || (TPageEditor_ComputeInlineStyle(editor, element, marker_inline) &&
                                                        TPageEditor_RaiseMarkerMetrics(editor, marker_inline)))
               ? tova_true
               : tova_false;
}

tova_bool TPageEditor_RaiseMarkerMetrics(TPageEditor* editor, tova_pix marker_inline)
{
    const tova_pix marker = TPageEditor_Read(editor, marker_inline, &TEditorInline::fContent);
    if (!marker || TPageEditor_ItemTypeID(editor, marker) != TOVA_EDITOR_TYPEID_MARKER) return tova_true;
    int32_t width = 0, height = 0;
    // A picture stands on the baseline; a glyph or a number within the font.
    const bool picture = TPageEditor_MarkerSize(editor, marker, editor->fTextSource, &width, &height);
    tova_pix field = TPageEditor_Read(editor, marker_inline, &TEditorInline::fInlineStyle);
    TEditorInlineStyle s;
    TPageEditor_CopyStyleEx(editor, field, &s, TOVA_EDITOR_STYLEEX_INLINE);
    // The item's own vertical-align length is the item's, not its marker's:
    // the marker's length is its ascent, which a length token would read as
    // an offset.
    if (s.fVerticalAlign == TOVA_STYLE_ENUM_ANON) s.fVerticalAlign = TOVA_STYLE_ENUM_BASELINE;
    const int32_t ascent = std::max(picture ? height : 0, s.fAscent), descent = std::max(0, s.fDescent);
    s.fVerticalAlignLength = ascent;
    s.fLineHeight = std::max(s.fLineHeight, ascent + descent);
    s.fAscent = ascent;
    s.fDescent = descent;
    s.fBaselineOffset = -ascent - (s.fLineHeight - ascent - descent) / 2;
    TPageEditor_ReplacedVerticalAlign(editor, marker_inline, TTree_Parent(&editor->fTree, marker_inline), &s);
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s);
    TPageEditor_EditAs<TEditorInline>(editor, marker_inline, [&](TEditorInline* i) { i->fInlineStyle = field; });
    return stored;
}

tova_bool TPageEditor_ComputeInlineStyle(TPageEditor* editor, tova_pix element, tova_pix inline_item)
{
    if (!element || !inline_item) return tova_false;
    if (IsRootInlineOf(editor, element)) return TPageEditor_ApplyRootInlineStyle(editor, element, inline_item);
    return TPageEditor_ApplyInlineStyle(editor, element, inline_item) &&
                   TPageEditor_ApplyInlineSpacing(editor, element, inline_item)
               ? tova_true
               : tova_false;
}

namespace {

tova_pix ElementInline(TPageEditor* editor, tova_pix element)
{
    if (!element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_pix_nil;
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    if (!box) return tova_pix_nil;
    switch (TPageEditor_ItemTypeID(editor, box)) {
    case TOVA_EDITOR_TYPEID_INLINE: return box;
    case TOVA_EDITOR_TYPEID_BLOCK: return TPageEditor_Read(editor, box, &TEditorBlock::fInline);
    default: return tova_pix_nil;
    }
}

void EditDecoration(TPageEditor* editor, tova_pix inline_item, uint32_t bits, bool set)
{
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) {
        i->fTextDecor = set ? i->fTextDecor | bits : i->fTextDecor & ~bits;
    });
}

}  // namespace

uint32_t TPageEditor_ElementDecorationFlags(TPageEditor* editor, tova_pix element, uint32_t bits, tova_bool set)
{
    const tova_pix inline_item = ElementInline(editor, element);
    if (!inline_item) return 0;
    if (bits) EditDecoration(editor, inline_item, bits, set != tova_false);
    return TPageEditor_Read(editor, inline_item, &TEditorInline::fTextDecor);
}

void TPageEditor_MarkElementFocused(TPageEditor* editor, tova_pix element, tova_bool focused)
{
    const tova_pix root = ElementInline(editor, element);
    if (!root) return;
    const bool leaving = focused == tova_false;
    // A focused link whose page rules restyled it for the focus shows their style, not the kernel's focus.
    if (focused) {
        TStyleReader reader;
        const TElementStyleRef style = TPageEditor_Read(editor, element, &TEditorElement::fDeclaredStyle);
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
        focused = (OwnDecoration(&reader, true) & TOVA_STYLE_TEXTDECOR_FOCUSED) ? tova_true : tova_false;
        TStyleReader_Close(&reader);
    }
    // Inlines nest in the tree as their elements do. Leaving, the marked bit
    // goes too: a picture took it from the focused link's restyle and draws
    // its ring while it lasts (also where the page's rules show the focus).
    const uint32_t bits = leaving ? uint32_t(TOVA_STYLE_TEXTDECOR_FOCUSED | TOVA_STYLE_TEXTDECOR_MARKED)
                                  : uint32_t(TOVA_STYLE_TEXTDECOR_FOCUSED);
    TPageEditor_WalkDown(editor, root, [&](tova_pix pix) -> int32_t {
        if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_INLINE) return 2;
        EditDecoration(editor, pix, bits, focused != tova_false);
        return 0;
    });
}
