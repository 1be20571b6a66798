// Layout styles: the inline style record of inline items, what line wrapping and line placement read.
#include <climits>
#include <initializer_list>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"

namespace {

// The element's font size in whole pixels (a keyword by the pane's table).
int32_t FontPixels(TPageEditor* editor, const TStyleReader* reader)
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

// One side group of pixel lengths (percentages of `base`, 0 without one).
void Sides(const TStyleReader* reader, int32_t first_name, int32_t base, int32_t out[4])
{
    for (int32_t side = 0; side < 4; ++side) {
        out[side] = 0;
        const TStyleTuple* t = TStyleReader_FindTuple(reader, first_name + side);
        if (!t || t->fEnum != TOVA_STYLE_ENUM_ANON) continue;
        const int32_t v = TStyleTuple_Word(t, 0);
        if ((t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT) {
            const int64_t thousandths = t->fType == TOVA_STYLE_TUPLE_FLOAT ? v : int64_t(v) * 1000;
            out[side] = base > 0 ? int32_t(base * thousandths / 100000) : 0;
        } else {
            out[side] = t->fType == TOVA_STYLE_TUPLE_FLOAT ? v / 1000 : v;
        }
    }
}

}  // namespace

int32_t TPageEditor_LineHeight(const TStyleReader* reader, int32_t font_size, int32_t em_height)
{
    int32_t pixels = -1, num = 0, den = 0;
    TStyleReader_LineHeight(reader, -1, &pixels, &num, &den);
    if (pixels >= 0) return pixels;
    const int32_t base = em_height >= 0 ? em_height : font_size;
    return den > 0 ? WWWUtil_MulDiv(base, num, den) : base;
}

tova_bool TPageEditor_ComputeInlineStyle(TPageEditor* editor, tova_pix element, tova_pix inline_item)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !element || !inline_item) return tova_false;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    // A block's own inline carries its text's style; the box edges are the block's.
    const bool root_inline = box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_BLOCK;
    const tova_pix block = root_inline ? box : TPageEditor_SelfOrAncestorOfType(editor, box, TOVA_EDITOR_TYPEID_BLOCK);
    const int32_t base_width = block ? TPageEditor_Read(editor, block, &TEditorBlock::fSpecifiedWidth) : -1;

    TEditorInlineStyle s;
    const tova_pix held = TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle);
    TPageEditor_CopyStyleEx(editor, held, &s, TOVA_EDITOR_STYLEEX_INLINE);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const int32_t size = FontPixels(editor, &reader);
    s.fLineHeight = TPageEditor_LineHeight(&reader, size, -1);
    // The em box stands for the font's metrics until the depot's font records are read here.
    s.fAscent = size;
    s.fDescent = 0;
    s.fBaselineOffset = -s.fAscent - (s.fLineHeight - size) / 2;
    int32_t length = 0, unit = TOVA_STYLE_UNIT_PX;
    s.fVerticalAlign = TStyleReader_VerticalAlign(&reader, &length, &unit);
    s.fVerticalAlignLength =
        unit == TOVA_STYLE_UNIT_PERCENT ? int32_t(int64_t(s.fLineHeight) * length / 100000) : length;
    if (!root_inline) {
        Sides(&reader, TOVA_STYLE_NAME_MARGIN_TOP, base_width, s.fMargin);
        Sides(&reader, TOVA_STYLE_NAME_PADDING_TOP, base_width, s.fPadding);
        TStyleReader_BorderWidths(&reader, s.fBorderWidth, 256);
        const uint32_t options = editor->fPane ? editor->fPane->fOptionWords[1] : 0;
        if (options & 0x2)
            for (int32_t side : {TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT})
                if (s.fMargin[side] < 0) s.fMargin[side] = 0;
        if (options & 0x4) s.fPadding[TOVA_EDITOR_SIDE_TOP] = s.fPadding[TOVA_EDITOR_SIDE_BOTTOM] = 0;
    }
    s.fWhiteSpace = TStyleReader_WhiteSpace(&reader);
    s.fLetterSpacing = TStyleReader_LetterSpacing(&reader);
    s.fWordSpacing = TStyleReader_WordSpacing(&reader);
    s.fDirection = TStyleReader_Direction(&reader);
    s.fUnicodeBidi = root_inline ? TOVA_STYLE_ENUM_NORMAL : TStyleReader_UnicodeBidi(&reader);
    s.fOffsetX = s.fOffsetY = 0;
    if (TPageEditor_ItemVariantFlag(editor, inline_item) & TOVA_EDITOR_INLINEVARIANT_RELATIVE) {
        int32_t offset_unit = TOVA_STYLE_UNIT_PX;
        const int32_t x = TStyleReader_HorizontalOffset(&reader, &offset_unit);
        s.fOffsetX = offset_unit == TOVA_STYLE_UNIT_PERCENT ? (base_width >= 0 ? int32_t(int64_t(base_width) * x / 100000) : 0) : x;
        const int32_t y = TStyleReader_VerticalOffset(&reader, &offset_unit);
        s.fOffsetY = offset_unit == TOVA_STYLE_UNIT_PERCENT ? 0 : y;
    }
    const uint32_t color = TStyleReader_Color(&reader);
    const uint32_t decoration = TStyleReader_DecorationFlags(&reader);
    TStyleReader_Close(&reader);

    tova_pix field = held;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &s);
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) {
        i->fInlineStyle = field;
        i->fTextColor = color;
        // Blink and the states are the element's own; the blink phase stays.
        i->fTextDecor = decoration | (i->fTextDecor & TOVA_EDITOR_TEXTDECOR_BLINKPHASE);
        i->fUnderlineColor = (decoration & TOVA_STYLE_TEXTDECOR_UNDERLINE) ? color : TOVA_STYLE_COLOR_TRANSPARENT;
    });
    return stored;
}
