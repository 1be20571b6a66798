// Host layer: the display interface, the record of procedures through which the core draws.
#include "application/win32/sk3atx/display/sk3atx_Display.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/gfx.h"
#include "platform/loop/cursor.h"
#include "platform/loop/window.h"
#include "platform/text/text.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "package/brek/brek_upload.h"
#include "tova/libplate/tova_plate_components.h"
#include "tova/libwww/browser/tova_browser_pane.h"

static_assert(kCursor_Arrow == plat::kCursorArrow && kCursor_Wait == plat::kCursorWait);

namespace {

using plat::gfx::DrawContext;

TDisplayArea& Area() { return HostAreas().fDisplay; }
TDisplayMode& Mode() { return Area().fMode; }

THostOwnClass gFrameClass{"SK3PaneFrame", {}, false};

// A desktop of this size stands in for the screen the headless back end lacks.
constexpr plat::Rect kDesktop{0, 0, 1024, 768};

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }


plat::gfx::ColorRef GdiColor(TColor c) { return Display_GdiColor(c); }

template <typename F>
void* Word(F* proc)
{
    return reinterpret_cast<void*>(proc);
}
void* Value(uintptr_t v) { return reinterpret_cast<void*>(v); }

plat::Rect ScreenRect(THostWindow window)
{
    if (!window)
        return kDesktop;
    const THostRect r = HostWnd_ScreenRect(window);
    return plat::Rect{r.fLeft, r.fTop, r.fRight, r.fBottom};
}

CPane* PaneOf(void* pane) { return static_cast<CPane*>(pane); }

void Line(DrawContext* dc, plat::gfx::ColorRef color, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const auto pen = dc->pen;
    dc->pen = color;
    plat::gfx::Line(*dc, x0, y0, x1, y1);
    dc->pen = pen;
}

intptr_t FrameProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

THostWindow NewFrame(THostWindow parent, const THostRect* rect, bool visible)
{
    (void)HostWnd_RegisterOwnClass(gFrameClass, FrameProc);
    return HostWnd_CreateChild(HostWnd_OwnClassName(gFrameClass), parent, rect, visible);
}

// Moves the pixels of `source` by (dx, dy), writing only inside `within`.
void MoveWithin(DrawContext* dc, const TRect* source, const TRect* within, int32_t dx, int32_t dy)
{
    DrawContext clipped = *dc;
    clipped.intersectClip(Display_PlatRect(*within));
    plat::gfx::BitBlt(clipped, source->fX + dx, source->fY + dy, source->fWidth, source->fHeight, *dc, source->fX,
                      source->fY);
}

void ScrollBoth(CPane* pane, const TRect* source, const TRect* within, int32_t dx, int32_t dy)
{
    if (!pane)
        return;
    if (DrawContext* w = plat::gfx::ContextNewForWindow(pane->fWindow)) {
        MoveWithin(w, source, within, dx, dy);
        plat::gfx::ContextDelete(w);
    }
    if (Mode().fOffscreen && pane->fMemoryDC)
        MoveWithin(pane->fMemoryDC, source, within, dx, dy);
}

}  // namespace

// Rectangles of the page may reach the largest position: their far edges
// stop at the 32-bit range instead of wrapping round to the other side.
plat::Rect Display_PlatRect(const TRect& r)
{
    return {r.fX, r.fY, Saturate(int64_t{r.fX} + r.fWidth), Saturate(int64_t{r.fY} + r.fHeight)};
}

// ---- Start and end ----------------------------------------------------------------------------

void Win32GUI_CreateSharedDIBHeader()
{
    TDisplayArea& area = Area();
    if (area.fSharedHeader)
        return;
    auto* h = static_cast<TSharedDIBHeader*>(HostMem_Alloc(sizeof(TSharedDIBHeader)));
    if (!h)
        return;
    std::memset(h, 0, sizeof(*h));
    h->fSize = 40;
    h->fPlanes = 1;
    h->fBitCount = 32;
    h->fCompression = 3;
    h->fMasks[0] = 0xFF0000;
    h->fMasks[1] = 0x00FF00;
    h->fMasks[2] = 0x0000FF;
    area.fSharedHeader = h;
}

const TSharedDIBHeader* Win32GUI_SharedDIBHeader() { return Area().fSharedHeader; }

void Win32GUI_Finalize()
{
    DisplayArea_Free(&Area());
    CPane_UnregisterClasses();
    EmbedWnd_UnregisterClasses();
    NativeControl_UnregisterClasses();
    HostWnd_UnregisterOwnClass(gFrameClass);
}

void DisplayArea_Free(TDisplayArea* area)
{
    FontRegistry_FreeIn(area);
    HostMem_Free(area->fSharedHeader);
    area->fSharedHeader = nullptr;
}

void Display_SetMode(int32_t offscreen, int32_t depth)
{
    Mode() = TDisplayMode{offscreen, depth, 1, PixelMap_ProcFor(offscreen, depth)};
}
int32_t Display_Offscreen() { return Mode().fOffscreen; }
int32_t Display_Depth() { return Mode().fDepth; }
TDrawPixelMapProc Display_DrawPixelMapProc() { return Mode().fDrawPixelMap; }
int32_t Display_CurrentCursor() { return Area().fCursor; }

void Display_AddDirty(void* pane, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!Mode().fOffscreen || !pane)
        return;
    const TRect r{x, y, width, height};
    CPane_AddDrawnRect(PaneOf(pane), &r);
}

void Win32GUI_InitAWSInterfaces(TAWSInterface* display, TAWSEmbedInterface* embed)
{
    std::memset(display, 0, sizeof(*display));
    std::memset(embed, 0, sizeof(*embed));
    CBrowserWnd* wnd = GetBrowserWnd();
    if (!Mode().fChosen) {
        // The browser window keeps its off-screen switch on; the depth comes
        // from the colour-mode preference.
        const int32_t depth = wnd && wnd->fDepth.fDepth ? wnd->fDepth.fDepth : 32;
        Mode() = TDisplayMode{1, depth, 0, PixelMap_ProcFor(1, depth)};
    }
    int32_t width = 0, height = 0;
    if (wnd && wnd->fWindow) {
        const THostRect c = HostWnd_ClientRect(wnd->fWindow);
        width = c.fRight - c.fLeft;
        height = c.fBottom - c.fTop;
    }
    void** w = display->fWords;
    w[kAWS_ScreenWidth] = Value(static_cast<uint32_t>(width));
    w[kAWS_ScreenHeight] = Value(static_cast<uint32_t>(height));
    w[kAWS_DisplayX] = Value(0);
    w[kAWS_DisplayY] = Value(0);
    w[kAWS_DisplayWidth] = Value(static_cast<uint32_t>(width));
    w[kAWS_DisplayHeight] = Value(static_cast<uint32_t>(height));
    w[kAWS_ColorDepth] = Value(32u | 32u << 8);
    w[kAWS_FontInfo] = TAWSFontInfo_Build();
    w[kAWS_GetDefaultLabelProc] = Word(Win32GUI_GetDefaultLabel);
    w[kAWS_CreateFontProc] = Word(Win32GUI_CreateFont);
    w[kAWS_DisposeFontProc] = Word(Win32GUI_DisposeFont);
    w[kAWS_GetFontMetricsProc] = Word(Win32GUI_GetFontMetrics);
    w[kAWS_GetCharWidthsProc] = Word(Win32GUI_GetCharWidths);
    w[kAWS_GetTextWidthProc] = Word(Win32GUI_GetTextWidth);
    w[kAWS_GetDCProc] = Word(Win32GUI_GetDC);
    w[kAWS_ReleaseDCProc] = Word(Win32GUI_ReleaseDC);
    w[kAWS_DrawTextProc] = Word(Win32GUI_DrawText);
    w[kAWS_AttachWindowProc] = Word(Win32GUI_AttachWindow);
    w[kAWS_GetPaneSizeProc] = Word(Win32GUI_GetPaneSize);
    w[kAWS_GetViewSizeProc] = Word(Win32GUI_GetViewSize);
    w[kAWS_GetOriginProc] = Word(Win32GUI_GetOrigin);
    w[kAWS_GetRelativePositionProc] = Word(Win32GUI_GetRelativePosition);
    w[kAWS_FillRectProc] = Word(Win32GUI_FillRect);
    w[kAWS_DrawPixelMapProc] = Word(Mode().fDrawPixelMap);
    w[kAWS_TilePixelMapProc] = Word(Win32GUI_TilePixelMap);
    w[kAWS_InvalidateRectProc] = Word(Win32GUI_InvalidateRect);
    w[kAWS_UpdateProc] = Word(Win32GUI_Update);
    w[kAWS_NewWindowProc] = Word(Win32GUI_NewWindow);
    w[kAWS_CloseWindowProc] = Word(Win32GUI_CloseWindow);
    w[kAWS_SetTitleProc] = Word(Win32GUI_SetTitle);
    w[kAWS_ShowScrollBarProc] = Word(Win32GUI_ShowScrollBar);
    w[kAWS_SetScrollBarProc] = Word(Win32GUI_SetScrollBar);
    w[kAWS_CreatePaneProc] = Word(Win32GUI_CreatePane);
    w[kAWS_ApplyFrameSetSchemaProc] = Word(Win32GUI_ApplyFrameSetSchema);
    w[kAWS_CancelFrameSetSchemaProc] = Word(Win32GUI_CancelFrameSetSchema);
    w[kAWS_DisposePaneProc] = Word(Win32GUI_DisposePane);
    w[kAWS_SelectPaneProc] = Word(Win32GUI_SelectPane);
    // The core names a frame's pane by the pane itself in these five.
    w[kAWS_CreateSubPaneProc] = Word(Win32GUI_CreateInlineFramePane);
    w[kAWS_DisposeSubPaneProc] = Word(Win32GUI_DestroyInlineFramePane);
    w[kAWS_ShowSubPaneProc] = Word(Win32GUI_ShowPane);
    w[kAWS_MoveSubPaneProc] = Word(Win32GUI_MovePane);
    w[kAWS_ResizeSubPaneProc] = Word(Win32GUI_ResizePane);
    w[kAWS_SetPaneParentProc] = Word(Win32GUI_SetPaneParent);
    w[kAWS_CreateControlProc] = Word(Win32GUI_CreateControl);
    w[kAWS_SetControlValueProc] = Word(Win32GUI_SetControlValue);
    w[kAWS_GetControlValueProc] = Word(Win32GUI_GetControlValue);
    w[kAWS_AddOptionProc] = Word(Win32GUI_AddOption);
    w[kAWS_RemoveOptionProc] = Word(Win32GUI_RemoveOption);
    w[kAWS_ShowControlProc] = Word(Win32GUI_ShowControl);
    w[kAWS_MoveControlProc] = Word(Win32GUI_MoveControl);
    w[kAWS_DisposeControlProc] = Word(Win32GUI_DisposeControl);
    w[kAWS_FocusControlProc] = Word(Win32GUI_FocusControl);
    // 48, 49 and 64-66 stay unset.
    w[kAWS_DrawBorderProc] = Word(Win32GUI_DrawBorder);
    w[kAWS_GetClipRectProc] = Word(Win32GUI_GetClipRect);
    w[kAWS_SetClipRectProc] = Word(Win32GUI_SetClipRect);
    w[kAWS_SetCursorProc] = Word(Win32GUI_SetCursor);
    w[kAWS_DrawFocusRectProc] = Word(Win32GUI_DrawFocusRect);
    w[kAWS_FocusChangedProc] = Word(Win32GUI_FocusChanged);
    w[kAWS_GetTextOffsetsProc] = Word(Win32GUI_GetTextOffsets);
    w[kAWS_DrawListMarkerProc] = Word(Win32GUI_DrawListMarker);
    w[kAWS_ScrollWindowProc] = Word(Win32GUI_ScrollWindow);
    w[kAWS_ScrollRectProc] = Word(Win32GUI_ScrollRect);
    w[kAWS_DrawFrameProc] = Word(Win32GUI_DrawFrame);
    w[kAWS_FlushProc] = Word(Win32GUI_Flush);
    // The embed record: the display record and its font information first.
    embed->fWords[0] = display;
    embed->fWords[1] = w[kAWS_FontInfo];
    embed->fWords[2] = Word(Win32GUI_EmbedCreateWindow);
    embed->fWords[3] = Word(Win32GUI_EmbedMoveWindow);
    embed->fWords[4] = Word(Win32GUI_EmbedShowWindow);
    embed->fWords[5] = Word(Win32GUI_EmbedResizeWindow);
    embed->fWords[6] = Word(Win32GUI_EmbedDisposeWindow);
    embed->fWords[7] = Word(Win32GUI_EmbedFocusWindow);
    embed->fWords[8] = w[kAWS_CreateFontProc];
    embed->fWords[9] = w[kAWS_DisposeFontProc];
    embed->fWords[10] = Word(Win32GUI_EmbedDrawText);
    embed->fWords[11] = Word(Win32GUI_EmbedFillRect);
    embed->fWords[12] = Word(Win32GUI_EmbedDrawPixelMap);
    embed->fWords[13] = Word(Win32GUI_EmbedInvalidateRect);
    embed->fWords[14] = w[kAWS_UpdateProc];
    embed->fWords[15] = Word(Embed_TempFileNameProc);
    embed->fWords[16] = Word(Embed_FreeProc);
}

// ---- Procedures ----------------------------------------------------------------------------------

DrawContext* Win32GUI_GetDC(CPane* pane)
{
    if (!pane)
        return nullptr;
    if (Mode().fOffscreen)
        return pane->fMemoryDC;
    // A hidden window (a frameset's, whose frames show in its place) draws
    // nothing: its pixels would cover the frames' borders.
    if (!HostWnd_IsVisible(pane->fWindow))
        return nullptr;
    return plat::gfx::ContextNewForWindow(pane->fWindow);
}

void Win32GUI_ReleaseDC(CPane* pane, DrawContext* dc)
{
    if (!pane)
        return;
    if (!Mode().fOffscreen) {
        if (dc != pane->fMemoryDC)
            plat::gfx::ContextDelete(dc);
        return;
    }
    const TRect dirty = pane->fDirty;
    CPane_Blit(pane, nullptr, &dirty);
    pane->fDirty = TRect{0, 0, 0, 0};
}

void Win32GUI_AttachWindow(CPane* pane, void* pageWindow)
{
    if (!pane)
        return;
    pane->fPageWindow = pageWindow;
    // The pane's input goes to the core pane it shows.
    if (!TAWSPaneEventListener_Initialize(&pane->fListener, static_cast<TBrowserPane*>(pageWindow)))
        pane->fListener = TAWSEventListener{};
    HostWnd_SetUserData(pane->fWindow, reinterpret_cast<uintptr_t>(&pane->fListener));
}

void Win32GUI_GetPaneSize(CPane* pane, int32_t* width, int32_t* height)
{
    if (!pane)
        return;
    if (pane->fPageWindow) {
        const THostRect c = HostWnd_ClientRect(pane->fWindow);
        *width = c.fRight - c.fLeft;
        *height = c.fBottom - c.fTop;
    } else {
        *width = pane->fClientWidth;
        *height = pane->fClientHeight;
    }
}

void Win32GUI_GetViewSize(CPane* pane, int32_t* width, int32_t* height)
{
    if (!pane)
        return;
    if (pane->fPageWindow) {
        // The toolkit's view size (the one recorded for the pane) stands only
        // when the owning window asks for it (flag 4); otherwise the client size.
        const auto* page = static_cast<const TBrowserPane*>(pane->fPageWindow);
        TBrowser* browser = GetGlueBrowser();
        const bool own = browser && (TBrowser_WindowViewFlags(browser, page->fWindow) & 4) != 0;
        const THostRect c = HostWnd_ClientRect(pane->fWindow);
        *width = own && pane->fViewWidth >= 0 ? pane->fViewWidth : c.fRight - c.fLeft;
        *height = own && pane->fViewHeight >= 0 ? pane->fViewHeight : c.fBottom - c.fTop;
    } else {
        *width = pane->fViewWidth;
        *height = pane->fViewHeight;
    }
}

void Win32GUI_GetOrigin(CPane* pane, int32_t* x, int32_t* y)
{
    (void)pane;
    *x = 0;
    *y = 0;
}

int32_t Win32GUI_GetRelativePosition(CPane* window, CPane* reference, int32_t flags, int32_t* dx, int32_t* dy)
{
    // The headless windows have no frame: window and client rectangles coincide.
    const plat::Rect a = ScreenRect(window ? window->fWindow : 0);
    const plat::Rect b = reference ? ScreenRect(reference->fWindow) : kDesktop;
    // 0x01 and 0x02 take the window's right and bottom edges; 0x04 (the
    // reference's whole rectangle) must not move its point: a pane asked
    // for its own content origin would put its frame a height too low.
    const int32_t pax = (flags & 1) ? a.right : a.left;
    const int32_t pay = (flags & 2) ? a.bottom : a.top;
    const int32_t pbx = (flags & 0x10) ? b.right : b.left;
    const int32_t pby = (flags & 0x20) ? b.bottom : b.top;
    *dx = pax - pbx;
    *dy = pay - pby;
    return 1;
}

void Win32GUI_FillRect(CPane* pane, DrawContext* dc, const TRect* rect, TColor color)
{
    if (!dc || !rect)
        return;
    plat::gfx::FillRect(*dc, Display_PlatRect(*rect), GdiColor(color));
    Display_AddDirty(pane, rect->fX, rect->fY, rect->fWidth, rect->fHeight);
}

void Win32GUI_InvalidateRect(CPane* pane, const TRect* rect)
{
    if (!pane || !rect)
        return;
    if (Mode().fOffscreen) {
        CPane_Invalidate(pane, rect);
        return;
    }
    // The window's paint comes by itself, as the invalid area's paint does:
    // a core that never asks for the update still gets the page drawn.
    if (rect->fWidth > 0 && rect->fHeight > 0)
        (void)plat::WindowInvalidateRect(pane->fWindow, Display_PlatRect(*rect));
}

void Win32GUI_Update(CPane* pane)
{
    if (!pane)
        return;
    HostWnd_Send(pane->fWindow, Mode().fOffscreen ? plat::msg::User : plat::msg::Paint, 0, 0);
}

CGlueWindow* Win32GUI_NewWindow(void* ignored, void* parameter)
{
    (void)ignored;
    CBrowserGlue* glue = GetBrowserGlue();
    if (!glue || glue->fWindowCount >= kGlueWindow_MaxListed)
        return nullptr;
    CGlueWindow* window = CBrowserGlue_CreatePageWindow(glue, static_cast<TBrowserWindow**>(parameter));
    if (!window)
        return nullptr;
    if (CBrowserGlue_AddWindow(glue, window) < 0) {
        CGlueWindow_Delete(glue, window);
        return nullptr;
    }
    return window;
}

void Win32GUI_CloseWindow(CGlueWindow* window)
{
    if (CBrowserGlue* glue = GetBrowserGlue(); glue && window)
        CBrowserGlue_CloseWindow(glue, window);
}

void Win32GUI_SetTitle(CPane* pane, const char* title)
{
    if (!pane || !title)
        return;
    CBrowserGlue* glue = GetBrowserGlue();
    CGlueWindow* current = glue ? glue->fActiveWindow : nullptr;
    if (!current || current->fPane != pane->fWindow)
        return;  // titles of other windows are dropped
    CBrowserWnd_NotifyPageTitle(title);
}

void Win32GUI_ShowScrollBar(CPane*, int32_t, int32_t) {}
void Win32GUI_SetScrollBar(CPane*, int32_t, int32_t, int32_t, int32_t) {}

// A frame's pane (the core's form of the slot): a window of its own beside
// the pane it is made for, in the window that holds that pane's place, where
// the frameset's layout moves it; the frameset's own window is hidden while
// its frames show.
int32_t Win32GUI_CreatePane(void* holder, CPane* parent, int32_t* outWord, void** outPane)
{
    (void)holder;
    if (outWord)
        *outWord = 0;
    if (outPane)
        *outPane = nullptr;
    if (!parent || !outPane)
        return 0;
    const THostWindow place = parent->fKind == kPaneKind_TopInFrame && parent->fOwner ? parent->fOwner : parent->fWindow;
    const THostWindow container = plat::WindowParent(place);
    const THostRect empty{0, 0, 0, 0};
    CPane* made = CPane_New(container ? container : place, &empty, true, Mode().fOffscreen, Mode().fDepth);
    if (!made)
        return 0;
    made->fOwner = 0;
    made->fKind = kPaneKind_Top;
    *outPane = made;
    return 1;
}

int32_t Win32GUI_ApplyFrameSetSchema(void* ignored, void* ignored2, CPane* pane, const void* schema, void* ignored3,
                                     CPane** children)
{
    (void)ignored;
    (void)ignored2;
    (void)ignored3;
    if (!pane || !schema)
        return 1;
    if (!CPane_ApplyFrameSetSchema(pane, static_cast<const TFrameSetSchema*>(schema), children))
        return 1;  // without the copy the pane goes on showing its own page
    const plat::Rect r = plat::WindowGetRect(pane->fWindow);
    // The frames and their borders show in the pane's place, over what its
    // window leaves when it hides: hidden first, so that nothing paints over them.
    if (HostWnd_IsVisible(pane->fWindow))
        HostWnd_Show(pane->fWindow, false);
    CPane_LayoutFrames(pane, r.width(), r.height(), 1);
    if (Mode().fOffscreen)
        (void)CPane_ResizeDIB(pane, r.width(), r.height());
    return 1;
}

void Win32GUI_CancelFrameSetSchema(void* ignored, void* ignored2, CPane* pane)
{
    (void)ignored;
    (void)ignored2;
    if (!pane)
        return;
    CPane_CancelFrameSetSchema(pane);
    if (!HostWnd_IsVisible(pane->fWindow))
        HostWnd_Show(pane->fWindow, true);
    // The pane's own page comes back through the core's drawing: no repaint is queued.
    (void)plat::WindowValidate(pane->fWindow);
}

void Win32GUI_DisposePane(THostWindow frame, CPane* pane)
{
    CPane_Delete(pane);
    if (frame)
        HostWnd_Destroy(frame);
}

// The core records a selection before it asks and drops one before it tells,
// so the window (through the root pane's host pane) says which frame it is; a
// frame has no host pane of its own to say it. The toolkit's select word hears
// of it for the operator extensions. The chosen frame is shown over the whole
// window until the selection is left, when the frame set comes back.
int32_t Win32GUI_SelectPane(void* rootView, void* parentView, void* view, int32_t select)
{
    (void)parentView;
    CPane* root = PaneOf(rootView);
    const auto* rootPage = root ? static_cast<const TBrowserPane*>(root->fPageWindow) : nullptr;
    TBrowserWindow* window = rootPage ? rootPage->fWindow : nullptr;
    if (!window)
        return 0;
    TBrowserPane* pane = select ? window->fSelectedPane : OperatorPane_Selected();
    if (!pane || pane->fWindow != window || pane == &window->fRootPane)
        return select ? 0 : 1;
    void** toolkit = TPWSToolkit_DisplayInterface(window->fBrowser);
    if (auto tell = toolkit ? reinterpret_cast<TPWSSelectPaneProc>(toolkit[kPWSDisplay_SelectPane]) : nullptr)
        (void)tell(window->fBrowser, pane, select);
    CPane_ShowFrameAlone(root, PaneOf(view), select != 0);
    return 1;
}

int32_t Win32GUI_CreateSubPane(CGlueWindow* glueWindow, void* ignored, THostWindow parent, const TRect* rect,
                               THostWindow* frame, CPane** pane)
{
    (void)glueWindow;
    (void)ignored;
    if (!rect || !frame || !pane)
        return 0;
    *frame = 0;
    *pane = nullptr;
    const THostRect at{rect->fX, rect->fY, rect->fX + rect->fWidth, rect->fY + rect->fHeight};
    const THostWindow frameWindow = NewFrame(parent, &at, false);
    if (!frameWindow)
        return 0;
    const THostRect inner{0, 0, rect->fWidth, rect->fHeight};
    CPane* made = CPane_New(frameWindow, &inner, true, Mode().fOffscreen, Mode().fDepth);
    if (!made) {
        HostWnd_Destroy(frameWindow);
        return 0;
    }
    made->fOwner = parent;
    made->fKind = kPaneKind_InlineFrame;
    made->fViewWidth = -1;
    made->fViewHeight = -1;
    // The pane that shows the inline frame keeps it in its inline list; without
    // memory for the list the frame is simply not listed.
    if (CPane* holder = CPane_FromWindow(parent))
        (void)CPane_AddInlineChild(holder, made);
    *frame = frameWindow;
    *pane = made;
    return 1;
}

void Win32GUI_DisposeSubPane(THostWindow frame, CPane* pane)
{
    Win32GUI_ShowSubPane(frame, pane, nullptr, 0);
    CPane_Delete(pane);
    HostWnd_Destroy(frame);
}

void Win32GUI_ShowSubPane(THostWindow frame, CPane* pane, void* ignored, int32_t show)
{
    (void)pane;
    (void)ignored;
    if (!frame)
        return;
    if (show) {
        if (!HostWnd_IsVisible(frame))
            HostWnd_Show(frame, true);
        return;
    }
    if (!HostWnd_IsVisible(frame)) {
        HostWnd_Show(frame, false);
        return;
    }
    // The owner does not repaint the vacated place: the core draws what
    // shows there next. Its other invalid areas keep their paint.
    const plat::Rect placed = plat::WindowGetRect(frame);
    HostWnd_Show(frame, false);
    if (const THostWindow owner = HostWnd_Parent(frame))
        (void)plat::WindowValidateRect(owner, placed);
}

void Win32GUI_MoveSubPane(THostWindow frame, void* ignored, int32_t x, int32_t y)
{
    (void)ignored;
    if (!frame)
        return;
    const plat::Rect r = plat::WindowGetRect(frame);
    const THostRect to{x, y, x + r.width(), y + r.height()};
    HostWnd_SetRect(frame, &to);
}

void Win32GUI_ResizeSubPane(THostWindow frame, THostWindow paneWindow, int32_t width, int32_t height)
{
    if (!frame)
        return;
    const plat::Rect r = plat::WindowGetRect(frame);
    const THostRect to{r.left, r.top, r.left + width, r.top + height};
    HostWnd_SetRect(frame, &to);
    const THostRect inner{0, 0, width, height};
    if (paneWindow)
        HostWnd_SetRect(paneWindow, &inner);
}

// ---- Inline frames in the core's form of the slots: the frame's pane is named by itself ----

namespace {

// The window an inline frame's pane is placed by: its frame window.
THostWindow PlaceOfInline(const CPane* pane)
{
    return pane && pane->fKind == kPaneKind_InlineFrame ? HostWnd_Parent(pane->fWindow) : 0;
}

}  // namespace

int32_t Win32GUI_CreateInlineFramePane(CPane* parent, void** outHolder, void** outPane)
{
    if (outHolder)
        *outHolder = nullptr;
    if (outPane)
        *outPane = nullptr;
    if (!parent || !outPane)
        return 0;
    // Made hidden and empty: the page's drawing places and shows it.
    const TRect none{0, 0, 0, 0};
    THostWindow frame = 0;
    CPane* made = nullptr;
    if (!Win32GUI_CreateSubPane(nullptr, nullptr, parent->fWindow, &none, &frame, &made) || !made)
        return 0;
    *outPane = made;
    return 1;
}

void Win32GUI_DestroyInlineFramePane(void* holder, CPane* pane)
{
    (void)holder;
    if (const THostWindow frame = PlaceOfInline(pane))
        Win32GUI_DisposeSubPane(frame, pane);
    else
        CPane_Delete(pane);
}

void Win32GUI_ShowPane(CPane* pane, void* dc, void* ignored, int32_t show)
{
    (void)dc;
    if (const THostWindow frame = PlaceOfInline(pane))
        Win32GUI_ShowSubPane(frame, pane, ignored, show);
    else if (pane)
        HostWnd_Show(pane->fWindow, show != 0);
}

void Win32GUI_MovePane(CPane* pane, void* ignored, int32_t x, int32_t y)
{
    if (const THostWindow frame = PlaceOfInline(pane))
        Win32GUI_MoveSubPane(frame, ignored, x, y);
}

void Win32GUI_ResizePane(CPane* pane, void* ignored, int32_t width, int32_t height)
{
    (void)ignored;
    if (const THostWindow frame = PlaceOfInline(pane)) {
        Win32GUI_ResizeSubPane(frame, pane->fWindow, width, height);
        if (Mode().fOffscreen)
            (void)CPane_ResizeDIB(pane, width, height);
    }
}

int32_t Win32GUI_SetPaneParent(THostWindow a, THostWindow b, THostWindow paneWindow, CPane* pane, int32_t toB)
{
    if (!pane)
        return 1;
    const THostWindow window = paneWindow ? paneWindow : pane->fWindow;
    if (toB) {
        pane->fKind = kPaneKind_InlineFrame;
        pane->fViewWidth = -1;
        pane->fViewHeight = -1;
        pane->fOwner = b;
        if (b)
            (void)plat::WindowSetParent(window, b);
    } else {
        pane->fKind = kPaneKind_TopInFrame;
        pane->fOwner = 0;
        if (a)
            (void)plat::WindowSetParent(window, a);
    }
    return 1;
}

TColor Display_BorderShade(TColor color, int32_t style, int32_t side)
{
    // Sides: 0 top, 1 right, 2 bottom, 3 left.
    if (style != 104 && style != 65)
        return color;
    const bool topLeft = side == 0 || side == 3;
    const bool lighter = style == 104 ? topLeft : !topLeft;
    int32_t h = 0, s = 0, v = 0;
    TColor_ToHSV(color, &h, &s, &v);
    if (lighter)
        return Color_FromHSV(h, s / 4, (v + 255) / 2);
    return Color_FromHSV(h, s, v / 2);
}

void Win32GUI_DrawBorder(CPane* pane, DrawContext* dc, const TRect* outer, const TRect* inner, const TColor colors[4],
                         const int32_t styles[4])
{
    if (!dc || !outer || !inner || !colors || !styles || !dc->rectVisible(Display_PlatRect(*outer)))
        return;
    const plat::Rect o = Display_PlatRect(*outer), in = Display_PlatRect(*inner);
    const int32_t ol = o.left, ot = o.top, orr = o.right, ob = o.bottom;
    const int32_t il = in.left, it = in.top, ir = in.right, ib = in.bottom;
    const plat::gfx::Point sides[4][4] = {
        {{ol, ot}, {orr, ot}, {ir, it}, {il, it}},
        {{orr, ot}, {orr, ob}, {ir, ib}, {ir, it}},
        {{orr, ob}, {ol, ob}, {il, ib}, {ir, ib}},
        {{ol, ob}, {ol, ot}, {il, it}, {il, ib}},
    };
    const auto pen = dc->pen;
    const auto brush = dc->brush;
    dc->pen.reset();
    for (int32_t i = 0; i < 4; ++i) {
        if (colors[i] == kTColorNone)
            continue;
        dc->brush = GdiColor(Display_BorderShade(colors[i], styles[i], i));
        plat::gfx::Polygon(*dc, sides[i], 4);
    }
    dc->pen = pen;
    dc->brush = brush;
    Display_AddDirty(pane, outer->fX, outer->fY, outer->fWidth, outer->fHeight);
}

void Win32GUI_GetClipRect(void* ignored, DrawContext* dc, TRect* rect)
{
    (void)ignored;
    if (!dc || !rect)
        return;
    const plat::Rect c = dc->clipBox();
    TRect_SetXYXY(rect, c.left, c.top, c.right, c.bottom);
}

void Win32GUI_SetClipRect(void* ignored, DrawContext* dc, const TRect* rect)
{
    (void)ignored;
    if (!dc || !rect)
        return;
    dc->removeClip();
    dc->intersectClip(Display_PlatRect(*rect));
}

int32_t Win32GUI_SetCursor(void* ignored, void* ignored2, const TAWSCursorRequest* request)
{
    (void)ignored;
    (void)ignored2;
    int32_t& cursor = Area().fCursor;
    const int32_t previous = cursor;
    if (!request)
        return previous;
    const int32_t shape = (request->fUseFallback != 0 || request->fShape == -1) ? request->fFallback : request->fShape;
    switch (shape) {
    case -2: return kCursor_Arrow;  // changes nothing
    case 2:
    case 31: cursor = kCursor_Link; break;
    case 13: cursor = kCursor_Wait; break;
    case 16: cursor = kCursor_Hidden; break;
    default: cursor = kCursor_Arrow; break;
    }
    // The host's cursor ids are the platform's (104 the library's hand).
    if (cursor == kCursor_Hidden) {
        (void)plat::CursorShow(false);
    } else {
        (void)plat::CursorSet(cursor);
        (void)plat::CursorShow(true);
    }
    return previous;
}

void Win32GUI_DrawFocusRect(void* ignored, DrawContext* dc, const TRect* rect)
{
    (void)ignored;
    if (!dc || !rect)
        return;
    const auto text = dc->textColor;
    const auto background = dc->backgroundColor;
    dc->textColor = 0x000000;
    dc->backgroundColor = 0xC0C0C0;
    const plat::Rect r = Display_PlatRect(*rect);
    plat::gfx::DrawFocusRect(*dc, {Saturate(int64_t{r.left} - 1), Saturate(int64_t{r.top} - 1),
                                   Saturate(int64_t{r.right} + 1), Saturate(int64_t{r.bottom} + 1)});
    dc->textColor = text;
    dc->backgroundColor = background;
}

void Win32GUI_FocusChanged() { CBrowserWnd_NotifyCurrentFocusedControl(0); }

void Win32GUI_GetTextOffsets(CPane* pane, void* ignored, void* ignored2, int32_t* first, int32_t* second,
                             int32_t* third)
{
    (void)ignored;
    (void)ignored2;
    CBrowserGlue* glue = GetBrowserGlue();
    const auto* page = pane ? static_cast<const TBrowserPane*>(pane->fPageWindow) : nullptr;
    const int32_t magnification =
        glue && glue->fBrowser && page ? TBrowser_WindowMagnification(glue->fBrowser, page->fWindow) : 256;
    // Wide: a large size preference, magnified, passes 32 bits before the division.
    const int32_t s = Saturate(int64_t{glue ? glue->fPrefs.fFontSize[3] : 0} * magnification / 256);
    const int32_t a = s / 3, c = -(s / 4);
    if (first)
        *first = a;
    if (third)
        *third = c;
    if (second)
        *second = a - c;
}

void Win32GUI_DrawListMarker(CPane* pane, DrawContext* dc, void* ignored, int32_t kind, const TRect* rect,
                             TColor color)
{
    (void)ignored;
    if (!dc || !rect)
        return;
    // Wide: an item at the ends of the page's range puts the marker's corners past 32 bits.
    const int64_t x0 = int64_t{rect->fX} + rect->fWidth / 2 - 2, y0 = int64_t{rect->fY} + rect->fHeight / 2 - 2;
    auto box = [&](int64_t grow) {
        return plat::Rect{Saturate(x0 - grow), Saturate(y0 - grow), Saturate(x0 + 5), Saturate(y0 + 5)};
    };
    const auto pen = dc->pen;
    const auto brush = dc->brush;
    if (kind == 26) {
        dc->pen = GdiColor(color);
        dc->brush.reset();
        plat::gfx::Ellipse(*dc, box(1));
    } else if (kind == 42) {
        dc->pen = GdiColor(color);
        dc->brush = GdiColor(color);
        plat::gfx::Ellipse(*dc, box(0));
    } else {
        plat::gfx::FillRect(*dc, box(0), GdiColor(color));
    }
    dc->pen = pen;
    dc->brush = brush;
    Display_AddDirty(pane, rect->fX, rect->fY, rect->fWidth, rect->fHeight);
}

void Win32GUI_ScrollWindow(CPane* pane, DrawContext* dc, const TRect* rect, int32_t dx, int32_t dy)
{
    (void)dc;
    if (!pane || !rect)
        return;
    const THostRect c = HostWnd_ClientRect(pane->fWindow);
    const TRect whole{0, 0, c.fRight - c.fLeft, c.fBottom - c.fTop};
    if (DrawContext* w = plat::gfx::ContextNewForWindow(pane->fWindow)) {
        plat::gfx::ScrollSurface(*w, Display_PlatRect(whole), dx, dy);
        plat::gfx::ContextDelete(w);
    }
    if (Mode().fOffscreen && pane->fMemoryDC)
        plat::gfx::ScrollSurface(*pane->fMemoryDC, Display_PlatRect(*rect), dx, dy);
}

TRect Display_ScrollSource(const TRect* rect, int32_t dx, int32_t dy)
{
    int32_t left = rect->fX, top = rect->fY, right = rect->fX + rect->fWidth, bottom = rect->fY + rect->fHeight;
    if (dx <= 0)
        left = rect->fX - dx;
    else
        right = rect->fX + rect->fWidth - dx;
    if (dy <= 0)
        top = rect->fY - dy;
    else
        bottom = rect->fY + rect->fHeight - dy;
    TRect r;
    TRect_SetXYXY(&r, left, top, right, bottom);
    return r;
}

void Win32GUI_ScrollRect(CPane* pane, DrawContext* dc, const TRect* rect, int32_t dx, int32_t dy)
{
    (void)dc;
    if (!pane || !rect)
        return;
    const TRect source = Display_ScrollSource(rect, dx, dy);
    if (source.fWidth <= 0 || source.fHeight <= 0)
        return;  // nothing stays visible
    ScrollBoth(pane, &source, rect, dx, dy);
}

void Win32GUI_DrawFrame(CPane* pane, DrawContext* dc, const TRect* rect)
{
    if (!dc || !rect)
        return;
    const plat::Rect edges = Display_PlatRect(*rect);
    const int32_t x = edges.left, y = edges.top, r = edges.right, b = edges.bottom;
    constexpr plat::gfx::ColorRef kRed = 0x020000FF, kBlue = 0x02FF0000;
    Line(dc, kRed, x, y, r, y);
    Line(dc, kRed, x, y + 1, x, b);
    Line(dc, kBlue, r - 1, y + 1, r - 1, b - 1);
    Line(dc, kBlue, x + 1, b - 1, r, b - 1);
    Display_AddDirty(pane, rect->fX, rect->fY, rect->fWidth, rect->fHeight);
}

void Win32GUI_Flush() {}

// ---- Native form controls ------------------------------------------------------------------------

NativeControlRecord Win32GUI_NativeRecordOf(const TPWSControlDesc* desc)
{
    NativeControlRecord r{};
    r.type = desc->fKind;
    r.value = desc->fValue;
    r.valueLength = desc->fValueLength;
    r.size = desc->fSize;
    r.maxLength = desc->fMaxLength;
    r.check = desc->fChecked;
    r.columns = desc->fColumns;
    r.rows = desc->fRows;
    r.multiple = desc->fMultiple;
    r.disabled = desc->fDisabled;
    r.readOnly = desc->fReadOnly;
    // The host hands the handle back with what the user does to the control.
    r.controlId = static_cast<int32_t>(desc->fPix);
    r.inputMode = desc->fInfoWord;
    r.format = desc->fInfoString;
    r.charsetId = desc->fCharset;
    r.font = static_cast<CSK3Font*>(desc->fFont);
    return r;
}

TNativeControl* Win32GUI_CreateControl(CPane* pane, const TPWSControlDesc* desc, int32_t fontHeight)
{
    if (!pane || !desc || !pane->fWindow)
        return nullptr;
    const plat::Rect c = plat::WindowClientRect(pane->fWindow);
    const TNativeCreate create{pane->fWindow, fontHeight, nullptr, c.width(), c.height()};
    const NativeControlRecord record = Win32GUI_NativeRecordOf(desc);
    return NativeControl_Create(&record, &create);
}

namespace {

bool IsTextProperty(int32_t code)
{
    return code == PWS_ATTR_VALUE || code == PWS_ATTR_OPTION_TEXT || code == PWS_ATTR_GROUP_LABEL ||
           code == PWS_ATTR_PATH || code == PWS_ATTR_SECOND_TEXT;
}

// The attribute's words as the native controls read them.
TNativeValue NativeValueOf(const TPWSAttribute* value)
{
    TNativeValue v{};
    v.property = value->fCode;
    if (IsTextProperty(value->fCode)) {
        v.text = TPWSAttribute_Text(value);
        v.textLength = v.text ? static_cast<int32_t>(std::strlen(v.text)) : 0;
    } else if (value->fCode != PWS_ATTR_MEASURE) {
        v.number = static_cast<int32_t>(value->fValue[0]);
    }
    v.index = static_cast<int32_t>(value->fValue[1]);
    v.secondIndex = static_cast<int32_t>(value->fValue[2]);
    return v;
}

}  // namespace

int32_t Win32GUI_SetControlValue(TNativeControl* control, const TPWSAttribute* value)
{
    if (!control || !value)
        return 0;
    TNativeValue v = NativeValueOf(value);
    return NativeControl_SetValue(control, &v);
}

int32_t Win32GUI_GetControlValue(TNativeControl* control, TPWSAttribute* value)
{
    if (!control || !value)
        return 0;
    TNativeValue v = NativeValueOf(value);
    v.text = nullptr;
    v.textLength = 0;
    const auto* desc = reinterpret_cast<const TPWSControlDesc*>(value->fValue[0]);
    NativeControlRecord record{};
    if (value->fCode == PWS_ATTR_MEASURE && desc) {
        record = Win32GUI_NativeRecordOf(desc);
        v.record = &record;
    }
    if (v.record && record.font) {
        // The preferred size is measured in the component's own font.
        if (const plat::text::Font* platform = Font_Platform(record.font)) {
            const plat::text::FontMetrics& m = platform->metrics();
            v.metrics = NativeFontMetrics{m.ascent, m.descent, m.averageCharWidth, m.maxCharWidth};
        }
        if (record.value)
            v.captionWidth =
                Win32GUI_GetTextWidth(nullptr, record.font, record.value, record.valueLength, record.charsetId);
    }
    const int32_t result = NativeControl_GetValue(control, &v);
    if (value->fCode == PWS_ATTR_FILE_DATA) {
        // The control's block is the core's: the tank allocated it and the core frees it.
        value->fValue[0] = reinterpret_cast<intptr_t>(v.outText);
        value->fValue[1] = v.number;
        return result;
    }
    // A property that makes no text leaves nil in the text word.
    value->fValue[0] = IsTextProperty(value->fCode) ? reinterpret_cast<intptr_t>(v.outText) : v.number;
    value->fValue[1] = v.index;
    value->fValue[2] = v.secondIndex;
    return result;
}

int32_t Win32GUI_AddOption(TNativeControl* control, const TAWSControlOption* option, int32_t position)
{
    if (!control || !option)
        return 0;
    const char* text = option->fText ? option->fText : "";
    return NativeControl_AddOption(control, text, static_cast<int32_t>(std::strlen(text)), option->fSelected,
                                   option->fData, position);
}

int32_t Win32GUI_RemoveOption(TNativeControl* control, void*, int32_t index)
{
    return control ? NativeControl_RemoveOption(control, index) : 0;
}

int32_t Win32GUI_ShowControl(void*, void*, TNativeControl* control, void*, int32_t show)
{
    return control ? NativeControl_Show(control, show ? 1 : 0) : 0;
}

void Win32GUI_MoveControl(void*, TNativeControl* control, int32_t type, int32_t x, int32_t y)
{
    if (control)
        NativeControl_Move(control, type, x, y);
}

void Win32GUI_DisposeControl(void*, TNativeControl* control, int32_t) { NativeControl_Dispose(control); }

void Win32GUI_FocusControl(void*, TNativeControl* control)
{
    // The core's page window is its pane record, not a host window; the
    // control finds its own windows.
    NativeControl_Focus(0, control);
}

// ---- Plug-in windows -----------------------------------------------------------------------------

// The core names the pane and its embedded object; the window goes into the
// pane's host window, hidden until the page shows it.
TEmbedWindow* Win32GUI_EmbedCreateWindow(TBrowserPane* pane, int32_t width, int32_t height, CPane* hostPane,
                                         uintptr_t object, TAWSEmbedWindowParams* params)
{
    if (!pane || !hostPane || !hostPane->fWindow || !params)
        return nullptr;
    TEmbedWindowRequest request{params->fWindowed, 0, 0, nullptr};
    TEmbedWindow* window =
        EmbedWnd_Create(hostPane->fWindow, width, height, pane, reinterpret_cast<void*>(object), &request);
    if (window)
        params->fNativeHandle =
            request.fWantsHandle ? reinterpret_cast<void*>(uintptr_t(request.fHandle)) : static_cast<void*>(window);
    return window;
}

void Win32GUI_EmbedMoveWindow(void*, TEmbedWindow* window, int32_t x, int32_t y) { EmbedWnd_Move(window, x, y); }

// The same procedure as the one patched into the core's embed record: the
// toolkit records the visibility and paints first.
void Win32GUI_EmbedShowWindow(void* pane, DrawContext* dc, TEmbedWindow* window, int32_t show)
{
    EmbedWnd_ShowProc(static_cast<TBrowserPane*>(pane), dc, window, show);
}

void Win32GUI_EmbedResizeWindow(THostWindow, TEmbedWindow* window, int32_t width, int32_t height)
{
    EmbedWnd_Resize(window, width, height);
}

void Win32GUI_EmbedDisposeWindow(TEmbedWindow* window) { EmbedWnd_Dispose(window); }

void Win32GUI_EmbedFocusWindow(void*, TEmbedWindow* window) { EmbedWnd_Focus(window); }

// A plug-in window is repainted whole by its own paint: there is no pane
// whose dirty rectangles would need the fill.
void Win32GUI_EmbedFillRect(void*, DrawContext* dc, const TRect* rect, TColor color)
{
    if (!dc || !rect)
        return;
    plat::gfx::FillRect(*dc, Display_PlatRect(*rect), GdiColor(color));
}

void Win32GUI_EmbedInvalidateRect(TEmbedWindow* window, const TRect*)
{
    // The whole window: a part of it would save little on a plug-in's frame.
    EmbedWnd_Invalidate(window);
}
