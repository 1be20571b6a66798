// The viewer's drawing: pages are rendered by the glue, in time slices,
// into an off-screen buffer a margin larger than the window round the view;
// painting the window only copies from that buffer, from a window-sized
// snapshot of the last good picture while pages are drawn again, or from
// that snapshot stretched while a zoom waits for its new rendering.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova_pdfutil_notice.h"

namespace tova2 {

struct TPDFUtil;
struct TWWWPixelMap;

inline constexpr uint32_t TOVA_PDFUTIL_OFFSCREEN_READY = 0x1;
inline constexpr uint32_t TOVA_PDFUTIL_SCALE_CHANGED = 0x8;
inline constexpr uint32_t TOVA_PDFUTIL_START_DRAW = 0x10;
inline constexpr uint32_t TOVA_PDFUTIL_NEED_UPDATE = 0x20;
inline constexpr uint32_t TOVA_PDFUTIL_EXTERNAL_OFFSCREEN = 0x40;
inline constexpr uint32_t TOVA_PDFUTIL_SETTLING = 0x8000000;
inline constexpr uint32_t TOVA_PDFUTIL_FIRST_DRAWN = 0x10000000;
inline constexpr uint32_t TOVA_PDFUTIL_GREY = 0x808080;
inline constexpr uint32_t TOVA_PDFUTIL_RENDER_FLAG = 0x20;

// The drawing fields' first values (the viewer's creation).
void TPDFUtil_InitDrawing(TPDFUtil* self);

// 0, 0 without a window too, or -6 without memory (no buffers then).
int32_t TPDFUtil_AllocOffScreen(TPDFUtil* self);
void TPDFUtil_ReleaseOffScreen(TPDFUtil* self);
void TPDFUtil_AbortDraw(TPDFUtil* self);
// The draw step: 0 nothing to do (next may be lowered to the settle time),
// -2 more to draw or bytes awaited, -3, or an error.
int32_t TPDFUtil_Draw(TPDFUtil* self, int32_t* io_next);
// rect in pane coordinates; -1 without a window.
int32_t TPDFUtil_Paint(TPDFUtil* self, void* context, const TRect* rect);
// nil: the whole window.
void TPDFUtil_InvalidateWindow(TPDFUtil* self, const TRect* rect);
void TPDFUtil_UpdateWindow(TPDFUtil* self);

void TPDFUtil_AddDirty(TPDFUtil* self, const TRect* rect);
void TPDFUtil_RedrawPendingArea(TPDFUtil* self);
void TPDFUtil_InvalidateLayout(TPDFUtil* self);
void TPDFUtil_ClearPreview(TPDFUtil* self);
void TPDFUtil_StartSettle(TPDFUtil* self);
void TPDFUtil_RescaleOffScreen(TPDFUtil* self);

// -8 copying is not permitted, -2 no picture to copy yet, -6 memory, 0.
int32_t TPDFUtil_CopyView(TPDFUtil* self, TWWWPixelMap* pixmap);
int32_t TPDFUtil_CheckCopyPermission(TPDFUtil* self, tova_bool* out_permitted);
// 0 when not laid out, else 1 with the view, the reference page and the layout size.
int32_t TPDFUtil_ViewGeometry(TPDFUtil* self, TRect* out_view, TRect* out_page, int32_t* out_width,
                              int32_t* out_height);

void TPDFUtil_SetPixelType(TPDFUtil* self, int32_t type);
void TPDFUtil_SetMargin(TPDFUtil* self, int32_t margin);
void TPDFUtil_SetTimeSlice(TPDFUtil* self, int32_t milliseconds);
void TPDFUtil_SetSettleDelay(TPDFUtil* self, int32_t milliseconds);
void TPDFUtil_SetRenderFlag(TPDFUtil* self);
void TPDFUtil_SetRenderValue(TPDFUtil* self, int32_t value);

}  // namespace tova2
