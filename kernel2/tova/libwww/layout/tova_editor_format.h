// The formatting pass of the layout tree: the incremental step that the
// page layout view runs while the page loads, the full pass over the whole
// page, and the conversion of item coordinates to their float base and to
// the page.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// One pass's request, owned by its caller.
struct TEditorFormatRequest {
    int32_t fMode;  // 1 incremental (and the page maker's end of document), 0 full
    int32_t fReplaceFloats;
    int32_t fLeft;  // out: what the last wrapped paragraph reached
    int32_t fRight;
    int32_t fOverflowTop;
    int32_t fOverflowBottom;
    int32_t fTimeLeft;  // ms left for wrapping; negative: no budget
};

// 1 when there was nothing to format, else 0.
int32_t TPageEditor_FormatStep(TPageEditor* self);
// 1 on success, 0 on failure.
tova_bool TPageEditor_FormatAll(TPageEditor* self, TEditorFormatRequest* inout_request);
void TPageEditor_DocumentEnd(TPageEditor* self);
// The layout is out of date from the page position on: the next step
// formats the page again from its root content (with
// TOVA_EDITOR_RULE_REQUEST_BITS only a full request is recorded).
void TPageEditor_RequestFormatFrom(TPageEditor* self, int32_t in_page_y);
void TPageEditor_FormatDone(TPageEditor* self);
tova_pix TPageEditor_TopFloatBase(TPageEditor* self);
void TPageEditor_UpdateDocumentExtent(TPageEditor* self);

tova_pix TPageEditor_FindRestartPoint(TPageEditor* self);
// 1 when the traversal is finished or the budget (ms, INT_MAX none) spent,
// 0 on failure.
tova_bool TPageEditor_FormatRun(TPageEditor* self, TEditorFormatTrav* inout_trav, TEditorFormatRequest* inout_request,
                                int32_t in_budget);
// A full pass over one float base without budget.
tova_bool TPageEditor_FormatSubtree(TPageEditor* self, tova_pix in_float_base, TEditorFormatRequest* inout_request);
// The steps of the passes on entering and leaving an item; a step that moves
// the traversal itself reports it (*out_moved, or a changed traversal).
tova_bool TPageEditor_FormatEnterFloatBase(TPageEditor* self, tova_pix in_fb, TEditorFormatRequest* inout_request,
                                           tova_bool* out_skip);
tova_bool TPageEditor_FormatLeaveFloatBase(TPageEditor* self, tova_pix in_fb, TEditorFormatRequest* inout_request,
                                           tova_bool in_final, TEditorFormatTrav* inout_trav);
tova_bool TPageEditor_FormatEnterBlock(TPageEditor* self, tova_pix in_block, TEditorFormatRequest* inout_request,
                                       TEditorFormatTrav* inout_trav, tova_bool* out_moved);
tova_bool TPageEditor_FormatLeaveBlock(TPageEditor* self, tova_pix in_block, TEditorFormatTrav* inout_trav,
                                       tova_bool* out_moved);
tova_bool TPageEditor_FormatTableOrMarquee(TPageEditor* self, tova_pix in_pix, TEditorFormatRequest* inout_request);
tova_bool TPageEditor_MeasureBlock(TPageEditor* self, tova_pix in_block, TEditorBlockItem* in_record,
                                   TEditorFormatRequest* inout_request);
// Sets the traversal to enter the block's first ABSOLUTEMARK's block (the
// mark is removed), or to leave the block.
void TPageEditor_TakeAbsoluteMark(TPageEditor* self, TEditorFormatTrav* inout_trav, tova_pix in_block);

// Adds the offsets of the item and its ancestors below the nearest float
// base; either pointer may be nil.
void TPageEditor_OffsetToFloatBase(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y);
// Adds the item's page position; 1 when it depends on the scroll position.
tova_bool TPageEditor_ItemPagePosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y);
// The same for exactly one axis (the other pointer nil).
tova_bool TPageEditor_ItemPageAxisPosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y);

}  // namespace tova2
