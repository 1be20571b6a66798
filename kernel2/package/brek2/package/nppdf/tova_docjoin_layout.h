// The glue's layout: the pages of the open document placed in layout pixels
// at one scale, the zoom settings that choose the scale, and the mapping of
// points between page space and the layout. Scales and matrices are 16.16.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TDocJoin;

inline constexpr int32_t TOVA_DOCJOIN_MIN_SCALE = 1310;  // 0.02, truncated
inline constexpr int32_t TOVA_DOCJOIN_TOP_SCALE = 655360000;  // 10000.0

inline constexpr int32_t TOVA_DOCJOIN_ZOOM_FIXED = 0;
inline constexpr int32_t TOVA_DOCJOIN_ZOOM_FIT_WIDTH = 1;
inline constexpr int32_t TOVA_DOCJOIN_ZOOM_FIT_HEIGHT = 2;
inline constexpr int32_t TOVA_DOCJOIN_ZOOM_FIT_PAGE = 3;
inline constexpr int32_t TOVA_DOCJOIN_ZOOM_FIT_PAGE2 = 6;

// One laid-out page: its rectangle in layout pixels, the matrix from page
// space to layout pixels and its box after rotation at scale 1.
struct TDocJoinLayoutEntry {
    TRect fRect;
    int32_t fMatrix[6];
    int32_t fBox[4];
};

// ---- Settings -----------------------------------------------------------------------------
void TDocJoin_SetDeviceSize(TDocJoin* handle, int32_t width, int32_t height);
void TDocJoin_DeviceSize(TDocJoin* handle, int32_t* out_width, int32_t* out_height);
int32_t TDocJoin_GutterSize(TDocJoin* handle);
tova_bool TDocJoin_SetScale(TDocJoin* handle, int32_t percent);
int32_t TDocJoin_Scale(TDocJoin* handle);
void TDocJoin_SetMaxScale(TDocJoin* handle, int32_t percent);
void TDocJoin_SetZoomType(TDocJoin* handle, int32_t type);
void TDocJoin_SetZoom(TDocJoin* handle, int32_t type, int32_t scale16);
void TDocJoin_SetRotation(TDocJoin* handle, int32_t degrees);
int32_t TDocJoin_Rotation(TDocJoin* handle);
// The layout is made again at the next layout call (after the fetch mode or
// the document's bytes changed what the pages measure).
void TDocJoin_Refresh(TDocJoin* handle);

// ---- Layouts ------------------------------------------------------------------------------
// 0 with TOVA_DOCJOIN_FLAG_LAYOUT_VALID set, or -1 without pages or page
// entry, -6 without memory, -8 without document or with a negative page size.
int32_t TDocJoin_LayoutContinuous(TDocJoin* handle);
int32_t TDocJoin_LayoutFacing(TDocJoin* handle);
void TDocJoin_LayoutSinglePage(TDocJoin* handle);
// Frees the layout entries (the handle's deletion).
void TDocJoin_FreeLayout(TDocJoin* handle);

// ---- Queries ------------------------------------------------------------------------------
void TDocJoin_LayoutSize(TDocJoin* handle, int32_t* out_width, int32_t* out_height);
void TDocJoin_LayoutPageRange(TDocJoin* handle, int32_t* out_first, int32_t* out_end);
tova_bool TDocJoin_PageInLayout(TDocJoin* handle, int32_t page);
// The page's entry, nil when it is not laid out.
const TDocJoinLayoutEntry* TDocJoin_LayoutEntry(TDocJoin* handle, int32_t page);
void TDocJoin_ReferencePageRect(TDocJoin* handle, TRect* out_rect);
// (0, 0, 1, 1) for a page without entry.
void TDocJoin_PageRect(TDocJoin* handle, int32_t page, TRect* out_rect);
void TDocJoin_MapPagePointToPageViewPoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y);
void TDocJoin_MapPageViewPointToPagePoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y);
void TDocJoin_MapPageRectToPageViewRect(TDocJoin* handle, int32_t page, const TRect* in_rect, TRect* out_rect);

// ---- Drawing ------------------------------------------------------------------------------
inline constexpr int32_t TOVA_DOCJOIN_BAND = 10000;
inline constexpr int32_t TOVA_DOCJOIN_PIXEL_RGB32 = 8;  // 0x00RRGGBB words
inline constexpr int32_t TOVA_DOCJOIN_PIXEL_RGB565 = 0;
inline constexpr int32_t TOVA_DOCJOIN_PIXEL_RGB555 = 1;

// The viewer's pixels for one drawing: fPixels is the first pixel of the
// requested rectangle.
struct TDocJoinRaster {
    uint32_t fFlags;
    uint8_t* fPixels;
    int32_t fWidth, fHeight;
    int32_t fRowBytes;
    int32_t fFormat;
    int32_t fBitsPerPixel;
    int32_t fReserved;
};

// The pending drawing: the page, its matrix and rectangle moved up by the
// band, and the part of the raster that meets the page.
struct TDocJoinDrawJob {
    int32_t fPage;
    int32_t fBand;
    int32_t fX, fY;  // the raster's origin in banded layout pixels
    TRect fClip;     // banded layout pixels
    int32_t fMatrix[6];
    TDocJoinRaster fRaster;
    int32_t fSettings[8];
    int32_t fSmoothing;  // 0 off, else the level 1, 2 or 4
};

// -1 without document or entry; 0 when the rectangle misses the page; -2
// with the job set up (replacing a pending one).
int32_t TDocJoin_DrawPage(TDocJoin* handle, int32_t page, int32_t x, int32_t y, const int32_t settings[8],
                          const TDocJoinRaster* raster);
// -8 without job; -2 more time needed; 0 drawn (job released); -1 failed (dropped).
int32_t TDocJoin_ContinueDraw(TDocJoin* handle, uint32_t milliseconds);
void TDocJoin_AbortDraw(TDocJoin* handle);
// The progress monitor: the kit's report (phase, type, kind) to the notify
// procedure as (category, code); phase-1 reports other than type 1 are not passed on.
void TDocJoin_ReportProgress(TDocJoin* handle, int32_t phase, int32_t type, int32_t kind);

// ---- Device matrices (16.16), for the annotation walk ------------------------------------
void TDocJoin_MatrixApply(const int32_t matrix[6], double x, double y, double* out_x, double* out_y);
// Through the inverse, or unchanged when the matrix cannot be inverted.
void TDocJoin_MatrixApplyInverse(const int32_t matrix[6], double x, double y, double* out_x, double* out_y);
// The box (x0, y0, x1, y1) through the matrix, normalised and rounded to
// whole pixels as x, y, w, h.
void TDocJoin_MatrixMapRect(const int32_t matrix[6], const double box[4], TRect* out_rect);

}  // namespace tova2
