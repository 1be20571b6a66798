// Where the viewer's drawing goes: through the host's embed window when one
// was made for it, else straight into the page pane it is painted in.
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

namespace {

TBrowserPane* PaintPane(TPDFUtil* self)
{
    if (self->fWindow != &self->fPaintWindow || TNPNFunc_EmbedWindow(self->fNPP)) return nullptr;
    return TNPNFunc_InstancePane(self->fNPP);
}

}  // namespace

void TPDFUtil_FillRect(TPDFUtil* self, void* port, const TRect* rect, uint32_t color)
{
    if (TBrowserPane* pane = PaintPane(self))
        TBrowserPane_FillRect(pane, port, rect, color);
    else
        TNPNFunc_FillRect(self->fNPP, self->fWindow->window, port, rect, color);
}

void TPDFUtil_DrawText(TPDFUtil* self, void* port, int32_t font, const char* text, int32_t length, const TRect* rect,
                       uint32_t color)
{
    void* face = reinterpret_cast<void*>(intptr_t(font));
    if (TBrowserPane* pane = PaintPane(self))
        TBrowserPane_DrawText(pane, port, face, text, length, 0, rect->fX, rect->fY, rect->fWidth, rect->fHeight,
                              color, 0);
    else
        TNPNFunc_DrawText(self->fNPP, self->fWindow->window, port, face, text, length, 0, rect->fX, rect->fY,
                          rect->fWidth, rect->fHeight, color);
}

void TPDFUtil_DrawPixelMap(TPDFUtil* self, void* port, const void* map, const TRect* rect, int32_t source_x,
                           int32_t source_y)
{
    if (TBrowserPane* pane = PaintPane(self))
        TBrowserPane_DrawPixelMapAt(pane, port, static_cast<const TWWWPixelMap*>(map), rect, source_x, source_y, 0, 0);
    else
        TNPNFunc_DrawPixelMap(self->fNPP, self->fWindow->window, port, map, rect, source_x, source_y);
}

void TPDFUtil_Invalidate(TPDFUtil* self, const TRect* rect)
{
    if (!self->fWindow || !self->fWindow->window) return;
    const TRect whole{0, 0, int32_t(self->fWindow->width), int32_t(self->fWindow->height)};
    TRect part = whole;
    if (rect && !TRect_IntersectRect(&whole, rect, &part)) return;
    TPDFUtil_LockInstance(self);
    if (TBrowserPane* pane = PaintPane(self)) {
        // The pane's own coordinates: the box it last painted the viewer in.
        const TRect box{self->fPaintWindow.x + part.fX, self->fPaintWindow.y + part.fY, part.fWidth, part.fHeight};
        TBrowserPane_InvalidateRect(pane, &box);
    } else {
        TNPNFunc_InvalidateRect(self->fNPP, self->fWindow->window, &part);
    }
    TPDFUtil_UnlockInstance(self);
    self->fFlag |= TOVA_PDFUTIL_UPDATE_PENDING;
}

void TPDFUtil_UpdateWindow(TPDFUtil* self)
{
    if (!self->fWindow || !self->fWindow->window) return;
    TPDFUtil_LockInstance(self);
    if (TBrowserPane* pane = PaintPane(self))
        TBrowserPane_UpdateDisplay(pane);
    else
        TNPNFunc_UpdateWindow(self->fNPP, self->fWindow->window);
    TPDFUtil_UnlockInstance(self);
}

void TPDFUtil_InvalidateWindow(TPDFUtil* self)
{
    TPDFUtil_Invalidate(self, nullptr);
    if (!(self->fFlag & TOVA_PDFUTIL_UPDATE_PENDING)) return;
    TPDFUtil_UpdateWindow(self);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_UPDATE_PENDING);
}
