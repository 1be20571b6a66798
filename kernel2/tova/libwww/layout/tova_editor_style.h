// Style application of the layout tree: an element's computed style (its
// inheritance, font and lengths in pixels) and the style-extension records a
// block receives when it is appended or formatted again.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// The font metrics the conversions read (ascent, descent, height, x-height).
struct TEditorFontMetrics {
    int32_t fAscent;
    int32_t fDescent;
    int32_t fHeight;
    int32_t fXHeight;
};

tova_bool TPageEditor_PrepareElementStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_RecomputeElementStyle(TPageEditor* self, tova_pix in_element);
// The depot's font of a computed style (0 without a depot or memory).
uint32_t TPageEditor_FontOfStyle(TPageEditor* self, const TElementStyleView* view);
void TPageEditor_ResolveStyleLengths(TPageEditor* self, TElementStyleView* inout_copy, uint32_t in_font);
void TPageEditor_ResolveTupleLength(TPageEditor* self, TStyleTuple* inout_tuple, const TEditorFontMetrics* in_font);
// factor x value / 256, the tuple becoming an integer tuple in pixels.
void TPageEditor_FloatTupleToPixels(TPageEditor* self, TStyleTuple* inout_tuple, int32_t in_factor);
// factor x value / divisor in pixels; the new value.
int32_t TPageEditor_ScaleIntegerTuple(TPageEditor* self, TStyleTuple* inout_tuple, int32_t in_factor,
                                      int32_t in_divisor);

tova_bool TPageEditor_ApplyBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ApplyPositionedBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ApplyRootBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FillBlockEx(TPageEditor* self, tova_pix in_box, const TElementStyleView* in_view,
                                  TEditorBlockExStyle* inout_record);
tova_bool TPageEditor_FillBlockExOffsets(TPageEditor* self, tova_pix in_box, tova_pix in_block,
                                         const TElementStyleView* in_view, TEditorBlockExStyle* inout_record);
tova_bool TPageEditor_ApplyReplacedBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResetBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResetInlineBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResetOuterBlock(TPageEditor* self, tova_pix in_element);

}  // namespace tova2
