// The page maker's reading of the table elements' attributes: the frame
// sides and rules of a TABLE, the spans and nowrap of a cell, the span and
// relative width of a column or column group, and what a cell holds.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

struct TPageOutline;

// Frame sides (8 top, 16 right, 32 bottom, 64 left) and rules (1 groups,
// 2 rows, 4 columns) of a TABLE element, from `frame`, `rules` and `border`.
void THTMLPageMaker_TableFrameRules(TPageOutline* outline, tova_pix element, int32_t* out_frame, int32_t* out_rules);

// The page maker flag under which every span below 1 counts 1 (its layout
// mode A, the document's quirks mode).
inline constexpr uint32_t TOVA_HTMLPMAKER_SPANS_AT_LEAST_ONE = 0x2000;

// Row span, column span (cut to what the grid may hold) and the
// nowrap-with-pixel-width flag of a TD or TH.
void THTMLPageMaker_CellAttributes(TPageOutline* outline, tova_pix element, uint32_t maker_flags, int32_t* out_rowspan,
                                   int32_t* out_colspan, int32_t* out_nowrap);

// Span and relative width (the n of "n*", -1 none) of a COL or COLGROUP; a COL
// without `width` takes the relative width of its group (nil: none).
void THTMLPageMaker_ColumnAttributes(TPageOutline* outline, tova_pix element, tova_pix group, int32_t* out_span,
                                     int32_t* out_relative);

// The cell content bits (0x80 empty, 0x100 text or a table, 0x200 an image,
// 0x400 a large image) of the document subtree of a TD or TH; images count
// only with the analysis on. `image_size` answers an IMG element's style
// width and height (-1 unset, or with a unit: any value above 14 there) and
// whether it has a layout element; nil counts no image.
using THTMLImageSizeProc = tova_bool (*)(void* user, tova_pix image, int32_t* out_width, int32_t* out_height);
uint32_t THTMLPageMaker_CellContentFlags(TPageOutline* outline, tova_pix element, tova_bool analysis,
                                         THTMLImageSizeProc image_size, void* user);
// The same as the BREK08-2nd handsets classify a cell: an image is large
// when a side is unset or has a unit, or both sides are at least 10 pixels,
// and no image is counted (no 0x200).
uint32_t THTMLPageMaker_EndTableCellFlags(TPageOutline* outline, tova_pix element, tova_bool analysis,
                                          THTMLImageSizeProc image_size, void* user);
