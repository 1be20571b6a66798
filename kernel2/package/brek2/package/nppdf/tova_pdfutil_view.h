// The viewer's view over the glue's laid-out pages: its position with its
// clamping, positions waiting for the next layout, page moves and jumps,
// zoom, rotation and the single-page, continuous and facing layouts.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_pdfutil_draw.h"
#include "tova_pdfutil_standin.h"

namespace tova2 {

inline constexpr uint32_t TOVA_PDFUTIL_LAYOUT_CONTINUOUS = 0x100;
inline constexpr uint32_t TOVA_PDFUTIL_LAYOUT_FACING = 0x200;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_SEARCH = 0x40;

// Pending position kinds below the corner ones.
enum : int32_t {
    TOVA_PDFUTIL_PENDING_NONE = 0,
    TOVA_PDFUTIL_PENDING_OFFSET = 1,
};

// Bits of TPDFUtil_SetViewPosition's `which`.
inline constexpr int32_t TOVA_PDFUTIL_VIEW_X = 0x1;
inline constexpr int32_t TOVA_PDFUTIL_VIEW_Y = 0x2;

// ---- Queries ------------------------------------------------------------------------------
// The first laid-out page from `from` on meeting `rect`, -1 when none.
int32_t TPDFUtil_PageInRect(TPDFUtil* self, int32_t from, const TRect* rect);
int32_t TPDFUtil_FirstVisiblePage(TPDFUtil* self, int32_t from);
int32_t TPDFUtil_CurrentPage(TPDFUtil* self);
// The last laid-out page whose top-left corner is at or above-left of the
// point, the first laid-out page when none is, -1 without laid-out pages.
int32_t TPDFUtil_PageAtPoint(TPDFUtil* self, int32_t x, int32_t y);
// 0, or -5 when the pane point is outside the window or over no page.
int32_t TPDFUtil_ViewPointToPage(TPDFUtil* self, int32_t x, int32_t y, int32_t* out_page, int32_t* out_x,
                                 int32_t* out_y);
int32_t TPDFUtil_PageCount(TPDFUtil* self);
void TPDFUtil_PageSize(TPDFUtil* self, int32_t page, int32_t* out_width, int32_t* out_height);
int32_t TPDFUtil_ScalePercent(TPDFUtil* self);
int32_t TPDFUtil_Rotation(TPDFUtil* self);
void TPDFUtil_TotalPageHeight(TPDFUtil* self, int32_t* out_sum);

// ---- Position and page --------------------------------------------------------------------
void TPDFUtil_SetViewPosition(TPDFUtil* self, int32_t which, int32_t x, int32_t y);
void TPDFUtil_SetPendingPosition(TPDFUtil* self, int32_t page, int32_t kind, int32_t x, int32_t y);
void TPDFUtil_SetPendingPage(TPDFUtil* self, int32_t page);
void TPDFUtil_SetPendingOffset(TPDFUtil* self, int32_t x, int32_t y);
// 1 when the view moved, else 0.
int32_t TPDFUtil_JumpToPage(TPDFUtil* self, int32_t page);
int32_t TPDFUtil_GoRelative(TPDFUtil* self, int32_t delta);
int32_t TPDFUtil_GoFirstPage(TPDFUtil* self);
int32_t TPDFUtil_GoLastPage(TPDFUtil* self);
// Each answers 1 when the view moved, 0 at an edge.
int32_t TPDFUtil_MoveDown(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_MoveUp(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_MoveRight(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_MoveLeft(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_MoveVertical(TPDFUtil* self, int32_t dy);
void TPDFUtil_SetDeviceSize(TPDFUtil* self, int32_t width, int32_t height);
// -1 for an invalid document, 0 for one not open or laid out, else the
// glue's layout error.
int32_t TPDFUtil_ApplyLayout(TPDFUtil* self);

// ---- Zoom, rotation, layout ---------------------------------------------------------------
// The view centre becomes the pending position (kind 2), so that a change
// of scale, rotation or layout keeps what the user looked at in the middle.
void TPDFUtil_RememberCenter(TPDFUtil* self);
// The page (0-based) under the view's centre and the point on it; false
// while nothing is laid out.
tova_bool TPDFUtil_ViewCenter(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y);
int32_t TPDFUtil_ChangeScale(TPDFUtil* self, int32_t percent);
int32_t TPDFUtil_ChangeZoomType(TPDFUtil* self, int32_t type);
int32_t TPDFUtil_ChangeRotation(TPDFUtil* self, int32_t degrees);
int32_t TPDFUtil_RotateBy(TPDFUtil* self, int32_t degrees);
int32_t TPDFUtil_UseSinglePage(TPDFUtil* self);
int32_t TPDFUtil_UseContinuous(TPDFUtil* self);
int32_t TPDFUtil_UseFacing(TPDFUtil* self);
// Before a document is shown: no layout is applied.
void TPDFUtil_PresetScale(TPDFUtil* self, int32_t percent);
void TPDFUtil_PresetRotation(TPDFUtil* self, int32_t degrees);
void TPDFUtil_PresetSinglePage(TPDFUtil* self);

}  // namespace tova2
