// The browser's side of the host's display: one wrapper per display
// operation. Each reaches the host's procedures through the pane's window
// and passes the pane's host handle first; those that draw clip what they
// draw to the pane first and ask the host nothing when nothing is left.
// A window without the host's procedures draws nothing.
#pragma once

#include "tova/libtova/guibase/tova_color.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_aws_display.h"

namespace tova2 {

struct TBrowserPane;
struct TDisplayFontDescriptor;
struct TDisplayFontStyle;
struct TDisplayFontMetrics;

// ---- Drawing ----------------------------------------------------------------------------
// Begins drawing: the host's context (nil without a display), with the
// visible rectangle worked out again and made the clip.
TDisplayContext* TBrowserPane_BeginDraw(TBrowserPane* pane);
void TBrowserPane_EndDraw(TBrowserPane* pane, TDisplayContext* dc);
// The host fills `out` with the context's clip; the pane's clip becomes its
// part inside the visible rectangle.
void TBrowserPane_QueryClip(TBrowserPane* pane, TDisplayContext* dc, TRect* out);
void TBrowserPane_ApplyClip(TBrowserPane* pane, TDisplayContext* dc, const TRect* rect);

void TBrowserPane_FillRect(TBrowserPane* pane, TColor color, const TRect* rect, TDisplayContext* dc);
void TBrowserPane_PaintText(TBrowserPane* pane, TDisplayContext* dc, CSK3Font* font, const char* text,
                            int32_t length, int32_t value, int32_t x, int32_t y, int32_t width, int32_t height,
                            TColor color);
// The source origin moves with what clipping cut off the destination.
void TBrowserPane_PaintImage(TBrowserPane* pane, const TWWWPixelMap* image, TDisplayContext* dc, const TRect* rect,
                             int32_t source_x, int32_t source_y);
// A tiled image keeps its pattern's phase however the destination is clipped.
void TBrowserPane_PaintImagePart(TBrowserPane* pane, tova_handle image, TDisplayContext* dc, const TRect* rect,
                                 int32_t source_x, int32_t source_y, tova_bool across, tova_bool down);
void TBrowserPane_PaintPolygon(TBrowserPane* pane, TDisplayContext* dc, const TRect* bounds, const TRect* inner,
                               const TColor colors[4], const int32_t styles[4]);
// Drawn only for a width above 0 and when the frame, widened by it, meets the clip.
void TBrowserPane_PaintFocusFrame(TBrowserPane* pane, TDisplayContext* dc, const TRect* rect, int32_t width);
void TBrowserPane_PaintShape(TBrowserPane* pane, TDisplayContext* dc, int32_t kind, const TRect* rect, TColor color);
void TBrowserPane_ScrollArea(TBrowserPane* pane, TDisplayContext* dc, const TRect* rect, int32_t dx, int32_t dy);
// Whether the pane's display moves pixels (else a move redraws).
tova_bool TBrowserPane_CanScrollArea(const TBrowserPane* pane);

// ---- Updates ----------------------------------------------------------------------------
// The rectangle's visible part is invalid and the pane due for a repaint.
void TBrowserPane_InvalidateVisible(TBrowserPane* pane, const TRect* rect);
// Nothing while painting is held (the progress step repaints after it);
// else the host repaints now and the pane is no longer due: 1.
int32_t TBrowserPane_RepaintNow(TBrowserPane* pane);

// ---- Fonts, sizes and texts of the host ---------------------------------------------------
CSK3Font* TBrowserPane_CreateFont(TBrowserPane* pane, const TDisplayFontDescriptor* descriptor, int32_t height,
                                  void* value, const TDisplayFontStyle* style, void* value2);
void TBrowserPane_ReleaseFont(TBrowserPane* pane, CSK3Font* font);
void TBrowserPane_FontMetrics(TBrowserPane* pane, CSK3Font* font, TDisplayFontMetrics* out);
int32_t TBrowserPane_TextExtentFit(TBrowserPane* pane, CSK3Font* font, void* value, int32_t* out_widths);
int32_t TBrowserPane_TextExtent(TBrowserPane* pane, CSK3Font* font, const char* text, int32_t length,
                                int32_t characters);
void TBrowserPane_ClientSize(TBrowserPane* pane, int32_t* out_width, int32_t* out_height);
// The host's text of the kind; 0 when the host has none to give.
int32_t TBrowserPane_HostText(TBrowserPane* pane, int32_t kind, int32_t value, const char** out_text,
                              int32_t* out_length);

// The size of the pane's host window as its display gives it; a display
// without the query leaves the size last known.
void TBrowserPane_HostSize(TBrowserPane* pane, int32_t* out_width, int32_t* out_height);
// The pane's visible rectangle in its own coordinates.
void TBrowserPane_VisibleRect(const TBrowserPane* pane, TRect* out);

// ---- Form controls' input focus -----------------------------------------------------------
// The host's control window takes the input focus (slot 48); the host hears
// that no control keeps it (slot 49).
void TBrowserPane_FocusInput(TBrowserPane* pane, void* widget);
void TBrowserPane_ClearFocusedControl(TBrowserPane* pane);

}  // namespace tova2
