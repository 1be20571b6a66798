// Layout tree building: list markers, their numbers, texts and sizes.
#include <climits>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/util/ordinal/tova_ordinal_text.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

// Builds list markers and works out their text and size. TPageEditor_AppendListMarker puts an
// inline and a marker item into the layout tree, and TPageEditor_SetMarkerOrdinal later rewrites
// the number stored in that item. TPageEditor_MarkerSize reads the item back and tries its image
// first, then a glyph, then the numbered text. That text comes from TPageEditor_MarkerText, which
// adds a dot to the digits or letters chosen here by list style.
int32_t NumberText(int32_t type, int32_t number, char* out)
{
    switch (type) {
    case TOVA_STYLE_ENUM_DECIMAL_LEADING_ZERO:
        // Only one-digit numbers are padded: 7 gives "07", while 12 stays "12" and -3 stays "-3".
        if (number >= 0 && number <= 9) {
            out[0] = '0';
            return 1 + tova_format_int(out + 1, number);
        }
        return tova_format_int(out, number);
    case TOVA_STYLE_ENUM_LOWER_ALPHA:
    case TOVA_STYLE_ENUM_LOWER_LATIN: return TPageEditor_LowerAlphaText(out, number);
    case TOVA_STYLE_ENUM_UPPER_ALPHA:
    case TOVA_STYLE_ENUM_UPPER_LATIN: return TPageEditor_UpperAlphaText(out, number);
    case TOVA_STYLE_ENUM_LOWER_ROMAN: return TPageEditor_LowerRomanText(out, number);
    case TOVA_STYLE_ENUM_UPPER_ROMAN: return TPageEditor_UpperRomanText(out, number);
    default: return tova_format_int(out, number);
    }
}

}  // namespace

int32_t TPageEditor_LowerAlphaText(char* buffer, int32_t number) { return tova_format_lower_alpha(buffer, number); }
int32_t TPageEditor_UpperAlphaText(char* buffer, int32_t number) { return tova_format_upper_alpha(buffer, number); }
int32_t TPageEditor_LowerRomanText(char* buffer, int32_t number) { return tova_format_lower_roman(buffer, number); }
int32_t TPageEditor_UpperRomanText(char* buffer, int32_t number) { return tova_format_upper_roman(buffer, number); }

// No terminator is written, so callers must go by out_length. Decimal 12 gives "12." with length
// 3, or ".12" when the direction is right to left.
void TPageEditor_MarkerText(TPageEditor* editor, int32_t list_style_type, int32_t number, int32_t direction,
                            char* out_text, int32_t* out_length)
{
    (void)editor;
    char digits[TOVA_EDITOR_MARKER_TEXT_SIZE];
    const int32_t count = NumberText(list_style_type, number, digits);
    int32_t at = 0;
    if (direction == TOVA_STYLE_ENUM_RTL) out_text[at++] = '.';
    memcpy(out_text + at, digits, size_t(count));
    at += count;
    if (direction != TOVA_STYLE_ENUM_RTL) out_text[at++] = '.';
    *out_length = at;
}

// Both sizes stay 0 whenever this returns false, so a caller can go on to another kind of marker
// without clearing them.
tova_bool TPageEditor_MarkerImageSize(TPageEditor* editor, tova_pix page_image, int32_t* out_width,
                                      int32_t* out_height)
{
    *out_width = *out_height = 0;
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !page_image) return tova_false;
    // The failure flag is kept on the parent of the page image in the depot's tree, not on the
    // page image itself.
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    if (!inclusion || (TPageDepot_ImageFlags(depot, inclusion) & TOVA_IMAGEINC_FAILED)) return tova_false;
    int32_t w = 0, h = 0;
    const uint32_t flags = TPageDepot_ImagePlaceholderSize(depot, page_image, &w, &h, tova_false);
    // A size not flagged as natural is refused even if it is positive.
    if (!(flags & TOVA_PLACEHOLDER_NATURAL) || w <= 0 || h <= 0) return tova_false;
    *out_width = w;
    *out_height = h;
    return tova_true;
}

// The result tells only whether the size is the image's. Glyph and number sizes are filled in too
// but come with false, so false does not mean that there is no size.
tova_bool TPageEditor_MarkerSize(TPageEditor* editor, tova_pix marker, const TPageEditorTextSource* source,
                                 int32_t* out_width, int32_t* out_height)
{
    *out_width = *out_height = 0;
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(editor, marker);
    // Until its picture tells its size the glyph or the number stands in for it.
    if (TPageEditor_MarkerImageSize(editor, m.fPageImage, out_width, out_height)) return tova_true;
    if (m.fListStyleType == TOVA_STYLE_ENUM_NONE || !source) return tova_false;
    const int32_t text_height = source->fTextHeight(source->fUser, m.fInline);
    if (m.fListStyleType == TOVA_STYLE_ENUM_DISC || m.fListStyleType == TOVA_STYLE_ENUM_CIRCLE ||
        m.fListStyleType == TOVA_STYLE_ENUM_SQUARE) {
        TBrowser* browser = TBrowserPane_Browser(editor->fPane);
        int32_t baseline = 0;
        // A glyph procedure that succeeds has already set both sizes; its baseline is not used
        // here. Otherwise the glyph gets a square of half the text height, rounded down: 17 gives
        // 8 by 8.
        if (browser && browser->fMarkerGlyphProc &&
            browser->fMarkerGlyphProc(browser, TPageEditor_DrawFont(editor, m.fInline), m.fListStyleType, out_width,
                                      out_height, &baseline))
            return tova_false;
        *out_width = *out_height = text_height / 2;
        return tova_false;
    }
    char text[TOVA_EDITOR_MARKER_TEXT_SIZE];
    int32_t length = 0;
    // The direction only moves the dot to the other end, so left to right serves for measuring
    // either way.
    TPageEditor_MarkerText(editor, m.fListStyleType, m.fOrdinal, TOVA_STYLE_ENUM_LTR, text, &length);
    *out_width = source->fTextWidth(source->fUser, m.fInline, text, length);
    *out_height = text_height;
    return tova_false;
}

// Without an insertion reference the marker goes after what the container already holds, so it
// leads the item only if appended before the item's content.
tova_bool TPageEditor_AppendListMarker(TPageEditor* editor, tova_pix parent, tova_pix element, int32_t start_number)
{
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    tova_pix paragraph = tova_pix_nil, content = tova_pix_nil;
    // The search starts at the list item itself, not at its parent, and may create the paragraph
    // that takes the marker.
    if (!TPageEditor_InlineInsertPointIn(editor, element, nullptr, &paragraph, &content, nullptr, nullptr))
        return tova_false;
    const tova_pix marker_inline = TPageEditor_NewInline(editor, content, tova_pix_nil);
    if (!marker_inline) return tova_false;
    TPageEditor_EditAs<TEditorBlock>(editor, TTree_Parent(&editor->fTree, paragraph), [](TEditorBlock* b) {
        b->fBlockFlag |= TOVA_EDITOR_BLOCK_LISTITEM | TOVA_EDITOR_BLOCK_HAS_MARKER;
    });
    // The list-style image comes with the depot's page images; until then the
    // marker is a glyph or a number.
    const tova_pix marker =
        TPageEditor_NewMarker(editor, paragraph, tova_pix_nil, marker_inline, start_number, tova_pix_nil);
    if (!marker) return tova_false;
    // The marker needs its inline when it is made, so the inline's link back to the marker can
    // only be set now.
    TPageEditor_EditAs<TEditorInline>(editor, marker_inline, [&](TEditorInline* i) {
        i->fElement = element;
        i->fContent = marker;
    });
    return TPageEditor_ApplyMarkerStyle(editor, element, marker_inline);
}

// True means that the stored number changed. A missing marker and an equal number both give false.
tova_bool TPageEditor_SetMarkerOrdinal(TPageEditor* editor, tova_pix element, int32_t number)
{
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    if (bind < TOVA_EDITOR_BIND_BLOCK || bind > TOVA_EDITOR_BIND_INLINEBLOCK) return tova_false;
    const tova_pix marker =
        TPageEditor_ListItemMarker(editor, TPageEditor_Read(editor, element, &TEditorElement::fBox), nullptr);
    if (!marker) return tova_false;
    TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(editor, marker) == TOVA_EDITOR_TYPEID_MARKER, "a list marker that is no MARKER");
    // The edit below treats the item as a TEditorMarker, so any other type must be turned away
    // first.
    if (TPageEditor_ItemTypeID(editor, marker) != TOVA_EDITOR_TYPEID_MARKER) return tova_false;
    bool changed = false;
    TPageEditor_EditAs<TEditorMarker>(editor, marker, [&](TEditorMarker* m) {
        // The comparison must come before the store, or no change would ever be seen.
        changed = m->fOrdinal != number;
        m->fOrdinal = number;
    });
    return changed ? tova_true : tova_false;
}
