// Block widths and positions at format time: the used width, margins,
// borders, paddings and height of a block against its containing block,
// for flow blocks, floats and inline blocks, positioned blocks and
// positioned replaced items, blocks beside floats, and the fitting of
// boxes to a narrow screen.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// The box tuples of one computation: margins, border widths and paddings
// (top, right, bottom, left), the border style keywords, then the sizes and
// the offsets.
struct TEditorBoxFrame {
    TStyleTuple fMargin[4];
    TStyleTuple fBorderWidth[4];
    TStyleTuple fPadding[4];
    int32_t fBorderStyle[4];
    TStyleTuple fWidth;
    TStyleTuple fHeight;
    TStyleTuple fMaxWidth;
    TStyleTuple fMinWidth;
    TStyleTuple fMaxHeight;
    TStyleTuple fMinHeight;
    TStyleTuple fLeft;
    TStyleTuple fRight;
    TStyleTuple fTop;
    TStyleTuple fBottom;
};

// One axis of the positioned equations: near and far margin, size, near and
// far offset; fDepends when the result depends on the containing size.
struct TEditorPositionEquation {
    TStyleTuple* fNearMargin;
    TStyleTuple* fFarMargin;
    TStyleTuple* fSize;
    TStyleTuple* fNearOffset;
    TStyleTuple* fFarOffset;
    tova_bool fDepends;
};

// Defaults, then the element's computed tuples.
void TPageEditor_FillBoxFrame(TPageEditor* self, const TElementStyleView* in_view, TEditorBoxFrame* out_frame);
// Resolves borders, margins, paddings and the limits against the reference
// size; 1 when a percentage was resolved.
tova_bool TPageEditor_ResolveBoxFrame(TPageEditor* self, TEditorBoxFrame* inout_frame, int32_t in_width,
                                      int32_t in_height, const TEditorBlockItem* in_parent,
                                      const TEditorBlockBoxStyle* in_parent_box);

tova_bool TPageEditor_FormatFlowBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatFloatBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatPositionedBlockStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatPositionedReplacedStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatBesideFloatsStyle(TPageEditor* self, tova_pix in_element);
void TPageEditor_AnchorPositionedBlock(TPageEditor* self, tova_pix in_float_base);

// The flow width equation; 1 when the width is automatic.
tova_bool TPageEditor_ResolveFlowBox(TPageEditor* self, const TElementStyleView* in_view, TEditorBlockItem* inout_block,
                                     TEditorBlockBoxStyle* inout_box, const TEditorBlockItem* in_parent,
                                     const TEditorBlockBoxStyle* in_parent_box, tova_pix in_parent_pix);
void TPageEditor_ResolveFloatBox(TPageEditor* self, const TElementStyleView* in_view, TEditorBlockItem* inout_block,
                                 TEditorBlockBoxStyle* inout_box, const TEditorBlockItem* in_parent,
                                 const TEditorBlockBoxStyle* in_parent_box, tova_pix in_parent_pix,
                                 int32_t in_given_width, int32_t in_given_height);
void TPageEditor_ResolvePositionedBox(TPageEditor* self, const TElementStyleView* in_view,
                                      const TEditorBlockItem* in_parent, const TEditorBlockBoxStyle* in_parent_box,
                                      int32_t in_width, int32_t in_height, TEditorBoxFrame* out_frame,
                                      tova_bool* out_horizontal_auto, tova_bool* out_vertical_auto,
                                      tova_bool* out_depends);
void TPageEditor_SolvePositionEquation(int32_t in_available, int32_t in_reference, TEditorPositionEquation* inout_eq);

// 0 without memory for the block's extended info.
tova_bool TPageEditor_SetWidthLimit(TPageEditor* self, tova_pix in_block, const TEditorBlockItem* in_record,
                                    tova_pix in_parent, int32_t in_extra_left, int32_t in_extra_right);
int32_t TPageEditor_ParentAvailableWidth(TPageEditor* self, tova_pix in_parent);
void TPageEditor_FitBlockToWidth(TPageEditor* self, int32_t in_available, tova_bool in_automatic,
                                 TEditorBlockItem* inout_block, TEditorBlockBoxStyle* inout_box);
// Only the left and right values change; the content width.
int32_t TPageEditor_ShrinkEdges(TPageEditor* self, int32_t in_available, int32_t in_wanted, int32_t in_max_edges,
                                int32_t inout_borders[4], int32_t inout_paddings[4], int32_t inout_margins[4]);

void TPageEditor_ContainingBlockSize(TPageEditor* self, tova_pix in_float_base, int32_t* out_width,
                                     int32_t* out_height, tova_pix* out_block);
void TPageEditor_ElementContainingSize(TPageEditor* self, tova_pix in_element, int32_t* out_width,
                                       int32_t* out_height, tova_pix* out_item);
void TPageEditor_SetRelativeOffsets(TPageEditor* self, const TEditorBlockItem* in_block,
                                    const TElementStyleView* in_view, TEditorBlockExStyle* inout_record);

}  // namespace tova2
