// Inline-level style: the font, line metrics, vertical alignment, edges and
// decorations of every INLINE (the block's own, inline elements, list
// markers, replaced objects and inline blocks), and the sizes of replaced
// content and list markers as line wrapping and formatting ask for them.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_styleex.h"

namespace tova2 {

// The IMAGE item's flag word (its fWord).
enum : int32_t {
    TOVA_EDITOR_IMAGE_SIZE_GIVEN = 0x1,      // width and height both given by the style
    TOVA_EDITOR_IMAGE_NATURAL_KNOWN = 0x2,  // the natural size is known
};

// The word of the pane's options that lets deferred images take the
// style's size.
inline constexpr uint32_t TOVA_PANE_OPTION_DEFERRED_SIZE = 0x2;

// The marker's inputs and outputs of TPageEditor_MeasureListMarker.
struct TEditorListMarker {
    int32_t fListStyleType;
    int32_t fOrdinal;
    uint32_t fFont;
    uint32_t fPageImage;  // 0 none
    int32_t fWidth;
    int32_t fAscent;
    int32_t fDescent;
    tova_bool fImageSizeKnown;
};

tova_bool TPageEditor_ApplyBlockInlineStyle(TPageEditor* self, tova_pix in_element, tova_pix in_inline);
tova_bool TPageEditor_ApplyInlineStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ApplyMarkerStyle(TPageEditor* self, tova_pix in_element, tova_pix in_marker_inline);
tova_bool TPageEditor_MeasureListMarker(TPageEditor* self, TEditorListMarker* inout_marker);
tova_bool TPageEditor_SetInlineEdges(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResolveInlineEdges(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ApplyReplacedInlineStyle(TPageEditor* self, tova_pix in_element, uint32_t in_type);
tova_bool TPageEditor_MeasureReplacedSize(TPageEditor* self, tova_pix in_element, uint32_t in_type);
tova_bool TPageEditor_ResolveReplacedSize(TPageEditor* self, tova_pix in_element, uint32_t in_type);
int32_t TPageEditor_ReplacedAvailWidth(TPageEditor* self, tova_pix in_block, tova_pix in_item);
tova_bool TPageEditor_ResolveImageSize(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatImageSize(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ApplyInlineBlockStyle(TPageEditor* self, tova_pix in_element);

// The image's build-time style (type 22) for the element bound to the inline.
tova_bool TPageEditor_ApplyInlineImageStyle(TPageEditor* self, tova_pix in_element, tova_pix in_inline);
// The three form-control wrappers (type 23).
tova_bool TPageEditor_ApplyInputStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_MeasureInput(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_LayoutInput(TPageEditor* self, tova_pix in_element);
// The object forwarders of inline frames and embedded objects.
tova_bool TPageEditor_StyleIFrame(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_MeasureIFrame(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_LayoutIFrame(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_StyleEmbed(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_MeasureEmbed(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_LayoutEmbed(TPageEditor* self, tova_pix in_element);

// What line wrapping asks of an object item (IFRAME, IMAGE, INPUT, EMBED):
// its size for a line, or for the table's measuring; an inline's edges on
// a line; a list marker's size again.
void TPageEditor_LayoutObject(TPageEditor* self, tova_pix in_pix);
void TPageEditor_MeasureObject(TPageEditor* self, tova_pix in_pix);
void TPageEditor_LayoutInlineBox(TPageEditor* self, tova_pix in_inline);
void TPageEditor_LayoutMarkerImage(TPageEditor* self, tova_pix in_marker);

}  // namespace tova2
