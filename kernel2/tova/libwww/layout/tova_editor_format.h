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
void TPageEditor_FormatDone(TPageEditor* self);
tova_pix TPageEditor_TopFloatBase(TPageEditor* self);
void TPageEditor_UpdateDocumentExtent(TPageEditor* self);

// Adds the offsets of the item and its ancestors below the nearest float
// base; either pointer may be nil.
void TPageEditor_OffsetToFloatBase(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y);
// Adds the item's page position; 1 when it depends on the scroll position.
tova_bool TPageEditor_ItemPagePosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y);
// The same for exactly one axis (the other pointer nil).
tova_bool TPageEditor_ItemPageAxisPosition(TPageEditor* self, tova_pix in_pix, int32_t* inout_x, int32_t* inout_y);

}  // namespace tova2
