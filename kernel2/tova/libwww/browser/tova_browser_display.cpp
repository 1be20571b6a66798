#include "tova/libwww/browser/tova_browser_display.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

namespace {

// The host's procedures by the arguments the host takes them with.
using TGetContextProc = TDisplayContext* (*)(CDisplayPane*);
using TReleaseContextProc = void (*)(CDisplayPane*, TDisplayContext*);
using TDrawTextProc = void (*)(CDisplayPane*, TDisplayContext*, CSK3Font*, const char*, int32_t, int32_t, int32_t,
                               int32_t, int32_t, int32_t, TColor);
using TFillRectProc = void (*)(CDisplayPane*, TDisplayContext*, const TRect*, TColor);
using TDrawPixelMapProc = void (*)(CDisplayPane*, TDisplayContext*, const TWWWPixelMap*, const TRect*, int32_t,
                                   int32_t);
using TTileImageProc = void (*)(CDisplayPane*, TDisplayContext*, tova_handle, const TRect*, int32_t, int32_t,
                                tova_bool, tova_bool);
using TInvalidateProc = void (*)(CDisplayPane*, const TRect*);
using TRepaintProc = void (*)(CDisplayPane*);
using TBordersProc = void (*)(CDisplayPane*, TDisplayContext*, const TRect*, const TRect*, const TColor*,
                              const int32_t*);
using TClipProc = void (*)(void*, TDisplayContext*, TRect*);
using TSetClipProc = void (*)(void*, TDisplayContext*, const TRect*);
using TFocusRectProc = void (*)(void*, TDisplayContext*, const TRect*);
using TShapeProc = void (*)(CDisplayPane*, TDisplayContext*, int32_t, const TRect*, TColor);
using TScrollProc = void (*)(CDisplayPane*, TDisplayContext*, const TRect*, int32_t, int32_t);
using TCreateFontProc = CSK3Font* (*)(void*, const TDisplayFontDescriptor*, int32_t, void*, const TDisplayFontStyle*,
                                      void*);
using TDeleteFontProc = void (*)(void*, CSK3Font*);
using TFontMetricsProc = void (*)(void*, CSK3Font*, TDisplayFontMetrics*);
using TCharWidthsProc = int32_t (*)(void*, CSK3Font*, void*, int32_t*);
using TTextWidthProc = int32_t (*)(void*, CSK3Font*, const char*, int32_t, int32_t);
using TClientSizeProc = void (*)(CDisplayPane*, int32_t*, int32_t*);
using THostTextProc = int32_t (*)(int32_t, int32_t, const char**, int32_t*);
using TFocusInputProc = int32_t (*)(void*);
using TClearFocusedControlProc = void (*)();

// The slot's procedure of the pane's window, nil when there is none.
template <typename Proc>
Proc Slot(const TBrowserPane* pane, int32_t slot)
{
    const TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window || !window->fAWSDisplay)
        return nullptr;
    return reinterpret_cast<Proc>(window->fAWSDisplay->fSlots[slot]);
}

CDisplayPane* HostPane(const TBrowserPane* pane) { return reinterpret_cast<CDisplayPane*>(pane->fPaneHandle); }

// The part of `rect` inside `area`; false when nothing of it is.
bool Clip(const TRect* rect, const TRect* area, TRect* out)
{
    return rect && TRect_IntersectRect(rect, area, out) && !TRect_IsEmpty(out);
}

bool MeetsClip(const TBrowserPane* pane, const TRect* rect)
{
    TRect part;
    return Clip(rect, &pane->fClipRect, &part);
}

}  // namespace

void TBrowserPane_HostSize(TBrowserPane* pane, int32_t* out_width, int32_t* out_height)
{
    if (const auto size = Slot<TClientSizeProc>(pane, kDisplay_ClientSize))
        size(HostPane(pane), &pane->fDisplay.fVisibleWidth, &pane->fDisplay.fVisibleHeight);
    *out_width = pane->fDisplay.fVisibleWidth;
    *out_height = pane->fDisplay.fVisibleHeight;
}

void TBrowserPane_VisibleRect(const TBrowserPane* pane, TRect* out)
{
    TPageLayout_VisibleRect(&pane->fPageLayout, out);
}

// ---- Drawing ----------------------------------------------------------------------------

TDisplayContext* TBrowserPane_BeginDraw(TBrowserPane* pane)
{
    const auto begin = Slot<TGetContextProc>(pane, kDisplay_GetContext);
    TDisplayContext* dc = begin ? begin(HostPane(pane)) : nullptr;
    if (pane) {
        TBrowserPane_VisibleRect(pane, &pane->fVisibleRect);
        pane->fClipRect = pane->fVisibleRect;
    }
    return dc;
}

void TBrowserPane_EndDraw(TBrowserPane* pane, TDisplayContext* dc)
{
    if (const auto end = Slot<TReleaseContextProc>(pane, kDisplay_ReleaseContext))
        end(HostPane(pane), dc);
}

void TBrowserPane_QueryClip(TBrowserPane* pane, TDisplayContext* dc, TRect* out)
{
    const auto query = Slot<TClipProc>(pane, kDisplay_GetClip);
    if (!query || !out)
        return;
    query(HostPane(pane), dc, out);
    (void)TRect_IntersectRect(out, &pane->fVisibleRect, &pane->fClipRect);
}

void TBrowserPane_ApplyClip(TBrowserPane* pane, TDisplayContext* dc, const TRect* rect)
{
    if (!pane || !rect)
        return;
    (void)TRect_IntersectRect(rect, &pane->fVisibleRect, &pane->fClipRect);
    if (const auto apply = Slot<TSetClipProc>(pane, kDisplay_SetClip))
        apply(HostPane(pane), dc, rect);
}

void TBrowserPane_FillRect(TBrowserPane* pane, TColor color, const TRect* rect, TDisplayContext* dc)
{
    const auto fill = Slot<TFillRectProc>(pane, kDisplay_FillRect);
    if (!fill)
        return;
    TRect visible, part;
    TBrowserPane_VisibleRect(pane, &visible);
    if (Clip(rect, &visible, &part))
        fill(HostPane(pane), dc, &part, color);
}

void TBrowserPane_PaintText(TBrowserPane* pane, TDisplayContext* dc, CSK3Font* font, const char* text,
                            int32_t length, int32_t value, int32_t x, int32_t y, int32_t width, int32_t height,
                            TColor color)
{
    const auto draw = Slot<TDrawTextProc>(pane, kDisplay_DrawText);
    const TRect box{x, y, width, height};
    if (draw && MeetsClip(pane, &box))
        draw(HostPane(pane), dc, font, text, length, value, x, y, width, height, color);
}

void TBrowserPane_PaintImage(TBrowserPane* pane, const TWWWPixelMap* image, TDisplayContext* dc, const TRect* rect,
                             int32_t source_x, int32_t source_y)
{
    const auto draw = Slot<TDrawPixelMapProc>(pane, kDisplay_DrawPixelMap);
    TRect part;
    if (draw && Clip(rect, &pane->fClipRect, &part))
        draw(HostPane(pane), dc, image, &part, part.fX + source_x - rect->fX, part.fY + source_y - rect->fY);
}

void TBrowserPane_PaintImagePart(TBrowserPane* pane, tova_handle image, TDisplayContext* dc, const TRect* rect,
                                 int32_t source_x, int32_t source_y, tova_bool across, tova_bool down)
{
    const auto draw = Slot<TTileImageProc>(pane, kDisplay_TilePixelMap);
    TRect part;
    if (draw && Clip(rect, &pane->fClipRect, &part))
        draw(HostPane(pane), dc, image, &part, rect->fX + source_x - part.fX, rect->fY + source_y - part.fY, across,
             down);
}

void TBrowserPane_PaintPolygon(TBrowserPane* pane, TDisplayContext* dc, const TRect* bounds, const TRect* inner,
                               const TColor colors[4], const int32_t styles[4])
{
    const auto draw = Slot<TBordersProc>(pane, kDisplay_DrawBorders);
    if (draw && MeetsClip(pane, bounds))
        draw(HostPane(pane), dc, bounds, inner, colors, styles);
}

void TBrowserPane_PaintFocusFrame(TBrowserPane* pane, TDisplayContext* dc, const TRect* rect, int32_t width)
{
    const auto draw = Slot<TFocusRectProc>(pane, kDisplay_FocusRect);
    if (!draw || !rect || width <= 0)
        return;
    TRect widened = *rect;
    TRect_Inset(&widened, -width, -width);
    if (MeetsClip(pane, &widened))
        draw(HostPane(pane), dc, rect);
}

void TBrowserPane_PaintShape(TBrowserPane* pane, TDisplayContext* dc, int32_t kind, const TRect* rect, TColor color)
{
    const auto draw = Slot<TShapeProc>(pane, kDisplay_DrawListMarker);
    if (draw && MeetsClip(pane, rect))
        draw(HostPane(pane), dc, kind, rect, color);
}

void TBrowserPane_ScrollArea(TBrowserPane* pane, TDisplayContext* dc, const TRect* rect, int32_t dx, int32_t dy)
{
    if (const auto scroll = Slot<TScrollProc>(pane, kDisplay_Scroll))
        scroll(HostPane(pane), dc, rect, dx, dy);
}

tova_bool TBrowserPane_CanScrollArea(const TBrowserPane* pane)
{
    return Slot<TScrollProc>(pane, kDisplay_Scroll) != nullptr;
}

// ---- Updates ----------------------------------------------------------------------------

void TBrowserPane_InvalidateVisible(TBrowserPane* pane, const TRect* rect)
{
    if (!pane)
        return;
    TRect visible, part;
    TBrowserPane_VisibleRect(pane, &visible);
    if (!Clip(rect, &visible, &part))
        return;
    if (const auto invalidate = Slot<TInvalidateProc>(pane, kDisplay_Invalidate))
        invalidate(HostPane(pane), &part);
    pane->fPaneFlag |= TOVA_PANE_NEEDS_UPDATE;
}

int32_t TBrowserPane_RepaintNow(TBrowserPane* pane)
{
    if (!pane || (pane->fPaneFlag & TOVA_PANE_PAINT_HOLD))
        return 0;
    if (const auto repaint = Slot<TRepaintProc>(pane, kDisplay_RepaintNow))
        repaint(HostPane(pane));
    pane->fPaneFlag &= ~TOVA_PANE_NEEDS_UPDATE;
    return 1;
}

// ---- Fonts, sizes and texts of the host ---------------------------------------------------

CSK3Font* TBrowserPane_CreateFont(TBrowserPane* pane, const TDisplayFontDescriptor* descriptor, int32_t height,
                                  void* value, const TDisplayFontStyle* style, void* value2)
{
    const auto create = Slot<TCreateFontProc>(pane, kDisplay_CreateFont);
    return create ? create(HostPane(pane), descriptor, height, value, style, value2) : nullptr;
}

void TBrowserPane_ReleaseFont(TBrowserPane* pane, CSK3Font* font)
{
    if (const auto release = Slot<TDeleteFontProc>(pane, kDisplay_DeleteFont))
        release(HostPane(pane), font);
}

void TBrowserPane_FontMetrics(TBrowserPane* pane, CSK3Font* font, TDisplayFontMetrics* out)
{
    if (const auto metrics = Slot<TFontMetricsProc>(pane, kDisplay_FontMetrics))
        metrics(HostPane(pane), font, out);
}

int32_t TBrowserPane_TextExtentFit(TBrowserPane* pane, CSK3Font* font, void* value, int32_t* out_widths)
{
    const auto extent = Slot<TCharWidthsProc>(pane, kDisplay_CharWidths);
    return extent ? extent(HostPane(pane), font, value, out_widths) : 0;
}

int32_t TBrowserPane_TextExtent(TBrowserPane* pane, CSK3Font* font, const char* text, int32_t length,
                                int32_t characters)
{
    const auto extent = Slot<TTextWidthProc>(pane, kDisplay_TextWidth);
    return extent ? extent(HostPane(pane), font, text, length, characters) : 0;
}

void TBrowserPane_ClientSize(TBrowserPane* pane, int32_t* out_width, int32_t* out_height)
{
    if (const auto size = Slot<TClientSizeProc>(pane, kDisplay_ClientSize))
        size(HostPane(pane), out_width, out_height);
}

int32_t TBrowserPane_HostText(TBrowserPane* pane, int32_t kind, int32_t value, const char** out_text,
                              int32_t* out_length)
{
    const auto text = Slot<THostTextProc>(pane, kDisplay_DefaultCaption);
    return text ? text(kind, value, out_text, out_length) : 0;
}

void TBrowserPane_FocusInput(TBrowserPane* pane, void* widget)
{
    if (auto proc = Slot<TFocusInputProc>(pane, kDisplay_FocusInput))
        (void)proc(widget);
}

void TBrowserPane_ClearFocusedControl(TBrowserPane* pane)
{
    if (auto proc = Slot<TClearFocusedControlProc>(pane, kDisplay_ClearFocusedControl))
        proc();
}

}  // namespace tova2
