// Host layer: the drawing pane, the host window of one pane of the core browser.
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_FrameBarFace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "generation.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/cursor.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libplate/tova_plate_drawmag.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

THostOwnClass gPaneClass{"CPane", {}, false};
constexpr int32_t kClickDistanceSquared = 100;  // under 10 pixels apart is a click

TDisplayArea& Area() { return HostAreas().fDisplay; }
void DeleteBar(CFrameBar** slot);

bool TableAdd(THostWindow window, CPane* pane)
{
    for (TPaneSlot& s : Area().fPanes)
        if (!s.fWindow) {
            s = {window, pane};
            return true;
        }
    return false;
}

// A pane that goes takes itself out of every frame list that holds it, so
// that no layout walks a freed pane; an emptied list frees its schema.
void DropOwnedBars(CPane* owner);

void UnlinkFromFrameLists(CPane* pane)
{
    if (pane->fNotInFrameList)
        return;
    for (TPaneSlot& s : Area().fPanes) {
        CPane* holder = s.fPane;
        if (!holder || holder == pane || !holder->fFrames)
            continue;
        int32_t kept = 0;
        for (int32_t i = 0; i < holder->fFrameCount; ++i)
            if (holder->fFrames[i] != pane)
                holder->fFrames[kept++] = holder->fFrames[i];
        if (kept == holder->fFrameCount)
            continue;
        holder->fFrameCount = kept;
        if (kept == 0) {
            HostMem_Free(holder->fFrames);
            holder->fFrames = nullptr;
            HostMem_Free(holder->fSchema);
            holder->fSchema = nullptr;
        }
    }
}

// An inline-frame pane that goes leaves every inline list that holds it
// (the pane two levels up, whether or not it shows a page), so that no list
// keeps a freed pane.
void UnlinkFromInlineList(CPane* pane)
{
    if (!pane->fInlineChild)
        return;
    for (TPaneSlot& s : Area().fPanes) {
        CPane* holder = s.fPane;
        if (!holder || holder == pane)
            continue;
        int32_t kept = 0;
        for (int32_t i = 0; i < holder->fInlineCount; ++i)
            if (holder->fInlines[i] != pane)
                holder->fInlines[kept++] = holder->fInlines[i];
        holder->fInlineCount = kept;
    }
}

void TableRemove(THostWindow window)
{
    for (TPaneSlot& s : Area().fPanes)
        if (s.fWindow == window)
            s = {0, nullptr};
}

// ---- The core's procedures ----------------------------------------------------------------------

TBrowserPane* PageOf(const CPane* pane) { return static_cast<TBrowserPane*>(pane->fPageWindow); }

void CorePaint(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect)
{
    if (TBrowser* browser = GetGlueBrowser(); browser && pane->fPageWindow) {
        TBrowser_PanePaint(browser, PageOf(pane), dc, rect);
        TPLToolkit_DrawHostOverlay(browser, pane, dc);
    }
}
void CoreScrollBy(CPane* pane, int32_t dx, int32_t dy)
{
    if (TBrowser* browser = GetGlueBrowser(); browser && pane->fPageWindow)
        TBrowser_PaneScrollBy(browser, PageOf(pane), dx, dy);
}
void CoreScrollTo(CPane* pane, int32_t x, int32_t y)
{
    if (TBrowser* browser = GetGlueBrowser(); browser && pane->fPageWindow)
        TBrowser_PaneScrollTo(browser, PageOf(pane), x, y);
}
void CoreScrollPosition(CPane* pane, int32_t* x, int32_t* y)
{
    const TBrowserPane* page = PageOf(pane);
    *x = page ? page->fScrollX : 0;
    *y = page ? page->fScrollY : 0;
}
// A release over a form control that is not a link is the control's own: the
// page hears only its press.
bool ReleaseIsTheControls(TBrowser* browser, TBrowserPane* page, int32_t x, int32_t y)
{
    TPageElementInfo info{};
    if (!TBrowser_PanePageElementInfo(browser, page, x, y, &info))
        return false;
    const bool control =
        (info.fFlags & kPageElementInfo_KindMask) == kPageElementInfo_Input && !(info.fFlags & kPageElementInfo_Link);
    TPageElementInfo_Tidy(&info);
    return control;
}

// The handsets without a widget toolkit hand the pointer straight to the
// pane's notifications; the layout makes the clicks of its releases itself.
void DirectPaneEvent(CBrowserGlue* glue, CPane* pane, TBrowserPane* page, int32_t kind, int32_t x, int32_t y,
                     int32_t button, int32_t modifiers, int32_t clicks)
{
    TBrowser* browser = glue->fBrowser;
    switch (kind) {
    case kPaneEvent_MouseDown:
        TBrowser_PaneNotifyMouseDown(browser, page, x, y, button, modifiers, 0, clicks, nullptr);
        break;
    case kPaneEvent_MouseUp:
        if (!ReleaseIsTheControls(browser, page, x, y))
            TBrowser_PaneNotifyMouseUp(browser, page, x, y, button, modifiers, 0, clicks, nullptr);
        break;
    case kPaneEvent_MouseMove:
        if (plat::PointerCaptureGet() == pane->fWindow)
            TBrowser_PaneNotifyMouseDrag(browser, page, x, y, modifiers, nullptr);
        else
            TBrowser_PaneNotifyMouseMove(browser, page, x, y, modifiers, nullptr);
        break;
    default:
        break;
    }
}

void CorePaneEvent(CPane* pane, int32_t kind, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                   int32_t clicks)
{
    TAWSEventListener* l = &pane->fListener;
    if (!TAWSEventListener_Pane(l))
        return;  // no page window attached yet
    if (CBrowserGlue* glue = GetBrowserGlue(); glue && glue->fBrowser && glue->fStarted &&
                                               Kernel_Generation().fHostInputDirect) {
        DirectPaneEvent(glue, pane, TAWSEventListener_Pane(l), kind, x, y, button, modifiers, clicks);
        return;
    }
    // The glue's dispatcher hands the pointer to the toolkit first, so a
    // control under it takes the press (a button drawn pressed while held)
    // before the page hears it; without a started glue the page hears it.
    if (CBrowserGlue* glue = GetBrowserGlue(); glue && glue->fBrowser) {
        TUIEventHandler* router = &glue->fUIEventHandler;
        switch (kind) {
        case kPaneEvent_MouseDown: (void)TUIEventHandler_PointerDown(router, l, x, y, button, modifiers, clicks); break;
        case kPaneEvent_MouseUp: (void)TUIEventHandler_PointerUp(router, l, x, y, button, modifiers, clicks); break;
        case kPaneEvent_MouseMove: (void)TUIEventHandler_PointerMove(router, l, x, y, modifiers); break;
        case kPaneEvent_Click: (void)TUIEventHandler_Click(router, l, x, y, button, modifiers, clicks); break;
        default: break;
        }
        return;
    }
    switch (kind) {
    case kPaneEvent_MouseDown: TAWSEventListener_OnMouseDown(l, x, y, button, modifiers, clicks, nullptr); break;
    case kPaneEvent_MouseUp: TAWSEventListener_OnMouseUp(l, x, y, button, modifiers, clicks, nullptr); break;
    case kPaneEvent_MouseMove: TAWSEventListener_OnMouseMove(l, x, y, modifiers, nullptr); break;
    case kPaneEvent_Click: TAWSEventListener_OnMouseType7(l, x, y, button, modifiers, clicks, nullptr); break;
    default: break;
    }
}

// A form input's control tells the page of the pane it stands in.
void CoreInputPick(CPane* pane, uintptr_t input)
{
    if (TBrowser* browser = GetGlueBrowser(); browser && pane)
        TBrowser_PageInputNotifyPick(browser, static_cast<TBrowserPane*>(pane->fPageWindow), input);
}
void CoreInputMouse(CPane* pane, uintptr_t input, int32_t down)
{
    TBrowser* browser = GetGlueBrowser();
    if (!browser || !pane)
        return;
    auto* page = static_cast<TBrowserPane*>(pane->fPageWindow);
    if (down)
        TBrowser_PageInputNotifyMouseDown(browser, page, input, 0x1000A, 10, 0, 0, 0, 0, nullptr);
    else
        TBrowser_PageInputNotifyMouseUp(browser, page, input, 0x1000A, 10, 0, 0, 0, 0, nullptr);
}

constexpr TPaneCoreProcs kCoreProcs = {
    .fPaint = CorePaint,
    .fScrollBy = CoreScrollBy,
    .fScrollTo = CoreScrollTo,
    .fScrollPosition = CoreScrollPosition,
    .fPaneEvent = CorePaneEvent,
    .fInputPick = CoreInputPick,
    .fInputMouse = CoreInputMouse,
};
const TPaneCoreProcs* gCore = &kCoreProcs;

TRect EmptyRect() { return TRect{0, 0, 0, 0}; }

// The bounding union, an empty side ignored. Drawings far apart on a long
// page may span more than 32 bits: the union is then cut to the canvas, the
// only place where any of it shows.
void Unite(const CPane* pane, TRect* into, const TRect* r)
{
    if (TRect_IsEmpty(r))
        return;
    if (TRect_IsEmpty(into)) {
        *into = *r;
        return;
    }
    int64_t left = std::min<int64_t>(into->fX, r->fX), top = std::min<int64_t>(into->fY, r->fY);
    int64_t right = std::max(int64_t{into->fX} + into->fWidth, int64_t{r->fX} + r->fWidth);
    int64_t bottom = std::max(int64_t{into->fY} + into->fHeight, int64_t{r->fY} + r->fHeight);
    if (right - left > INT32_MAX || bottom - top > INT32_MAX) {
        const plat::Rect canvas = pane->fDIB ? pane->fDIB->bounds() : plat::Rect{0, 0, pane->fClientWidth, pane->fClientHeight};
        left = std::max<int64_t>(left, canvas.left);
        top = std::max<int64_t>(top, canvas.top);
        right = std::max(left, std::min<int64_t>(right, canvas.right));
        bottom = std::max(top, std::min<int64_t>(bottom, canvas.bottom));
    }
    TRect_SetXYWH(into, static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                  static_cast<int32_t>(bottom - top));
}


void FreeDIB(CPane* pane)
{
    if (pane->fMemoryDC) {
        pane->fMemoryDC->select(nullptr);
        plat::gfx::ContextDelete(pane->fMemoryDC);
        pane->fMemoryDC = nullptr;
    }
    plat::gfx::SurfaceDelete(pane->fDIB);
    pane->fDIB = nullptr;
}

// The modifier word of pane events from the mouse message's key state.
int32_t Modifiers(uintptr_t keys)
{
    int32_t m = 0;
    if (keys & kMK_Shift)
        m |= 1;
    if (keys & kMK_Control)
        m |= 2;
    if (keys & kMK_LButton)
        m |= 0x10;
    if (keys & kMK_RButton)
        m |= 0x20;
    if (keys & kMK_MButton)
        m |= 0x40;
    // The mouse message carries no Alt: the held keys tell it.
    if (Glue_Modifiers() & kGlueModifier_Alt)
        m |= 0x08;
    return m;
}

// The focus frame's four sides inside the pane's client area, each as far
// as it lies in `rect`.
void DrawFocusFrame(const CPane* pane, plat::gfx::DrawContext& dc, const TRect& rect)
{
    const THostRect c = HostWnd_ClientRect(pane->fWindow);
    const int32_t width = c.fRight - c.fLeft, height = c.fBottom - c.fTop, w = kFocusFrame_Width;
    const TRect sides[4] = {{0, 0, width, w}, {0, height - w, width, w}, {0, 0, w, height}, {width - w, 0, w, height}};
    for (const TRect& side : sides) {
        TRect shown{};
        if (TRect_IntersectRect(&side, &rect, &shown))
            plat::gfx::FillRect(dc, Display_PlatRect(shown), Display_GdiColor(kFocusFrame_Color));
    }
}

// The passes a flush makes at most over what its own paints ask again; the
// rest waits for the next flush.
constexpr int32_t kFlushPasses = 4;

void PaintRect(CPane* pane, const TRect* r)
{
    if (TRect_IsEmpty(r))
        return;
    pane->fMemoryDC->setClip(Display_PlatRect(*r));
    pane->fRepainting = 1;
    gCore->fPaint(pane, pane->fMemoryDC, r);
    pane->fRepainting = 0;
    pane->fMemoryDC->removeClip();
    CPane_Blit(pane, nullptr, r);
}

void OnScroll(CPane* pane, bool vertical, uintptr_t wParam)
{
    const int32_t request = static_cast<int32_t>(wParam & 0xFFFF);
    const int32_t track = static_cast<int32_t>((wParam >> 16) & 0xFFFF);
    int32_t x = 0, y = 0;
    switch (request) {
    case plat::ui::sb::PageUp:
    case plat::ui::sb::PageDown: {
        const int32_t step = vertical ? pane->fClientHeight - 12 : pane->fClientWidth * 90 / 100;
        const int32_t by = request == plat::ui::sb::PageUp ? -step : step;
        gCore->fScrollBy(pane, vertical ? 0 : by, vertical ? by : 0);
        break;
    }
    case plat::ui::sb::LineUp:
    case plat::ui::sb::LineDown:
        if (!vertical) {
            const int32_t step = pane->fClientWidth * 10 / 100;
            gCore->fScrollBy(pane, request == plat::ui::sb::LineUp ? -step : step, 0);
        }
        break;  // vertical lines do nothing
    case plat::ui::sb::ThumbTrack:
    case plat::ui::sb::ThumbPosition:
        gCore->fScrollPosition(pane, &x, &y);
        if (vertical)
            gCore->fScrollTo(pane, x, track);
        else
            gCore->fScrollTo(pane, track, y);
        break;
    default: break;  // top, bottom, end of scroll
    }
}

// While a vector animation fills the page in display mode 2 the plug-in
// window has the mouse to itself.
bool IgnoresMouse(const CPane* pane)
{
    TBrowser* browser = GetGlueBrowser();
    TBrowserPane* page = PageOf(pane);
    if (!browser || !page)
        return false;
    const TContent* content = TBrowser_PaneContent(browser, page);
    return content && TContent_ContentType(content) == TOVA_MIMEID_FLASH && IsFlashDispMode2();
}

// True when closing `victim` would take this pane with it.
bool HoldsPane(const CGlueWindow* victim, const CPane* pane)
{
    for (THostWindow w = pane->fWindow; w; w = HostWnd_Parent(w))
        if (w == victim->fFrame || w == victim->fPane)
            return true;
    return false;
}

void OpenInNewWindow(CBrowserGlue* glue, const char* url)
{
    CGlueWindow* window = CBrowserGlue_CreatePageWindow(glue, nullptr);
    if (!window)
        return;
    if (CBrowserGlue_AddWindow(glue, window) < 0) {
        CGlueWindow_Delete(glue, window);
        return;
    }
    (void)CBrowserGlue_ActivateWindow(glue, window);
    CBrowserWnd_SetLocationInWindow(url, 0, window);
}

// Ctrl+click on a link opens it in a new browser window. True when the
// press was taken by that (or stopped by the host), false when it goes on
// as an ordinary press.
bool CtrlClick(CPane* pane, int32_t x, int32_t y)
{
    CBrowserGlue* glue = GetBrowserGlue();
    TBrowser* browser = GetGlueBrowser();
    TBrowserPane* page = PageOf(pane);
    if (!glue || !browser || !page)
        return false;
    int32_t action = -2, id = 0;
    const bool asked = glue->fWindowCount > 4;
    if (asked) {
        CBrowserWnd_NotifyWindowCountOver(&action, &id);
        if (action != 1)
            return true;
    }
    TPageElementInfo info{};
    if (!TBrowser_PanePageElementInfo(browser, page, x, y, &info) || !(info.fFlags & kPageElementInfo_Link) ||
        !info.fLinkValue || TFixedString_Length(info.fLinkValue) <= 0) {
        TPageElementInfo_Tidy(&info);
        return false;
    }
    // The link value is the page's: the focus change may run page code that
    // takes it away, so the press keeps a reference of its own.
    const TFixedString url = FixedString_NewFS(info.fLinkValue);
    (void)TBrowser_SetFocus(browser, page, &info);
    TPageElementInfo_Tidy(&info);
    if (asked) {
        // The host may name the window this pane belongs to: closing it
        // would free the pane inside its own handler, so that stops here.
        CGlueWindow* victim = CBrowserGlue_WindowFromId(glue, id);
        if (!victim || CBrowserGlue_ListIndexOf(glue, victim) < 0 || HoldsPane(victim, pane)) {
            (void)TFixedString_Delete(url);
            return true;
        }
        CBrowserGlue_CloseWindow(glue, victim);
    }
    {
        TovaLocked<const char, TFixedString> text(url);
        if (text.get())
            OpenInNewWindow(glue, text.get() + TOVA_FIXEDSTRING_TEXT);
    }
    (void)TFixedString_Delete(url);
    return true;
}

void OnButtonDown(CPane* pane, uintptr_t keys, int32_t x, int32_t y)
{
    (void)plat::PointerCaptureSet(pane->fWindow);
    if ((keys & kMK_Control) && CtrlClick(pane, x, y))
        return;
    // Remembered first: the page may take the pane away as it handles the press.
    pane->fDownX = x;
    pane->fDownY = y;
    gCore->fPaneEvent(pane, kPaneEvent_MouseDown, x, y, 0, Modifiers(keys), 1);
}

void OnButtonUp(CPane* pane, uintptr_t keys, int32_t x, int32_t y)
{
    if (plat::PointerCaptureGet() == pane->fWindow)
        plat::PointerCaptureRelease();
    if (pane->fDoubleClick) {
        pane->fDoubleClick = 0;  // the button-up of a double click is swallowed
        return;
    }
    const int64_t dx = int64_t{x} - pane->fDownX, dy = int64_t{y} - pane->fDownY;
    const bool click = dx * dx + dy * dy < kClickDistanceSquared;
    // The release may take the pane away (a click that replaces its frame
    // set): a pane that went gets no click.
    const THostWindow window = pane->fWindow;
    gCore->fPaneEvent(pane, kPaneEvent_MouseUp, x, y, 0, Modifiers(keys), 1);
    if (click && CPane_FromWindow(window) == pane)
        gCore->fPaneEvent(pane, kPaneEvent_Click, x, y, 0, Modifiers(keys), 1);
}

}  // namespace

const TPaneCoreProcs* CPane_SetCoreProcs(const TPaneCoreProcs* procs)
{
    const TPaneCoreProcs* previous = gCore;
    gCore = procs ? procs : &kCoreProcs;
    return previous;
}

CPane* CPane_FromWindow(THostWindow window)
{
    if (!window)
        return nullptr;
    for (const TPaneSlot& s : Area().fPanes)
        if (s.fWindow == window)
            return s.fPane;
    return nullptr;
}

CPane* CPane_New(THostWindow parent, const THostRect* rect, bool visible, int32_t dibMode, int32_t depth)
{
    HostWnd_RegisterOwnClass(gPaneClass, CPane_WindowProc);
    auto* pane = static_cast<CPane*>(HostMem_Alloc(sizeof(CPane)));
    if (!pane)
        return nullptr;
    std::memset(pane, 0, sizeof(*pane));
    pane->fDIBMode = dibMode;
    // Fifteen-bit modes draw 5-6-5 pixels, as sixteen-bit ones do.
    pane->fDepth = depth == 15 || depth == 16 ? 16 : 32;
    pane->fViewWidth = -1;
    pane->fViewHeight = -1;
    pane->fClientWidth = 240;
    pane->fClientHeight = 320;
    pane->fLastMoveX = -1;
    pane->fLastMoveY = -1;
    Area().fCreating = pane;
    const THostWindow window = HostWnd_CreateChild(HostWnd_OwnClassName(gPaneClass), parent, rect, visible);
    Area().fCreating = nullptr;
    if (!window) {
        HostMem_Free(pane);
        return nullptr;
    }
    return pane;
}

void CPane_Delete(CPane* pane)
{
    if (!pane)
        return;
    if (Area().fFramedPane == pane)
        Area().fFramedPane = nullptr;
    if (const THostWindow window = pane->fWindow) {
        HostWnd_Destroy(window);
        // A window whose procedure was replaced never told the pane it went:
        // nothing may keep reaching the pane through the tables.
        if (pane->fWindow) {
            UnlinkFromFrameLists(pane);
            UnlinkFromInlineList(pane);
            DropOwnedBars(pane);
            TBrowserPane_ForgetHostPane(PageOf(pane), pane);
            TableRemove(window);
            pane->fWindow = 0;
        }
    }
    FreeDIB(pane);  // in case the window was already gone
    if (pane->fInvalid)
        TRegion_Delete(pane->fInvalid);
    DeleteBar(&pane->fRightBar);
    DeleteBar(&pane->fLowerBar);
    PaneLog_Cancel(&pane->fCommLog);
    HostMem_Free(pane->fFrames);
    HostMem_Free(pane->fSchema);
    HostMem_Free(pane->fInlines);
    HostMem_Free(pane);
}

int32_t CPane_AddInlineChild(CPane* pane, CPane* child)
{
    if (!pane || !child)
        return 0;
    // The list grows ten entries at a time.
    if (pane->fInlineCount == pane->fInlineCapacity) {
        const int32_t capacity = pane->fInlineCapacity + 10;
        auto* grown = static_cast<CPane**>(HostMem_Realloc(pane->fInlines, capacity * static_cast<int32_t>(sizeof(CPane*))));
        if (!grown)
            return 0;
        pane->fInlines = grown;
        pane->fInlineCapacity = capacity;
    }
    pane->fInlines[pane->fInlineCount++] = child;
    child->fInlineChild = 1;
    return 1;
}

void CPane_ToPageCoordinates(const CPane* pane, int32_t* x, int32_t* y)
{
    const TBrowserPane* page = pane ? PageOf(pane) : nullptr;
    if (TBrowser* browser = GetGlueBrowser(); browser && page)
        PLDrawMag_ToPageCoordinates(browser, page->fWindow, x, y);
}


int32_t CPane_ResizeDIB(CPane* pane, int32_t width, int32_t height)
{
    if (!pane->fDIBMode)
        return 1;
    if (width <= 0)
        width = 16;
    if (height <= 0)
        height = 16;
    // The same size is no new canvas: nothing would draw the picture again.
    if (pane->fDIB && pane->fMemoryDC && pane->fDIB->width() == width && pane->fDIB->height() == height &&
        pane->fDIB->bitsPerPixel() == pane->fDepth)
        return 1;
    pane->fDirty = EmptyRect();
    pane->fDrawn = EmptyRect();
    FreeDIB(pane);
    plat::gfx::DibHeader header;
    header.width = width;
    header.height = -height;
    header.bitsPerPixel = pane->fDepth;
    if (pane->fDepth == 16) {
        header.redMask = 0xF800;
        header.greenMask = 0x07E0;
        header.blueMask = 0x001F;
    }
    pane->fDIB = plat::gfx::SurfaceNew(header);
    pane->fMemoryDC = pane->fDIB ? plat::gfx::ContextNew() : nullptr;
    if (!pane->fDIB || !pane->fMemoryDC) {
        FreeDIB(pane);
        return 0;
    }
    pane->fMemoryDC->select(pane->fDIB);
    plat::gfx::FillRect(*pane->fMemoryDC, pane->fDIB->bounds(), 0x02FFFFFF);
    return 1;
}

void CPane_Blit(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect)
{
    if (!pane->fMemoryDC || !rect || TRect_IsEmpty(rect))
        return;
    // A hidden window's canvas (a frameset's, whose frames show in its
    // place) stays off the screen.
    if (!dc && pane->fWindow && !plat::WindowIsVisible(pane->fWindow))
        return;
    plat::gfx::DrawContext* target = dc;
    plat::gfx::DrawContext* own = nullptr;
    if (!target) {
        own = plat::gfx::ContextNewForWindow(pane->fWindow);
        target = own;
    }
    if (target) {
        plat::gfx::BitBlt(*target, rect->fX, rect->fY, rect->fWidth, rect->fHeight, *pane->fMemoryDC, rect->fX,
                          rect->fY);
        // Over the page, not in its canvas: a move of the focus takes it off
        // by showing the canvas again.
        if (CPane_ShowsFocusFrame(pane))
            DrawFocusFrame(pane, *target, *rect);
    }
    plat::gfx::ContextDelete(own);
    // The page's form controls are windows over the pane: what came from
    // memory covered them, so they paint on top again, the topmost last.
    if (target && pane->fWindow) {
        const std::vector<plat::WindowHandle> children = plat::WindowChildrenTopFirst(pane->fWindow);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (plat::WindowIsVisible(*it))
                plat::MessageSend(*it, plat::msg::Paint, 0, 0);
    }
}

bool CPane_ShowsFocusFrame(const CPane* pane)
{
    TBrowserPane* page = pane ? PageOf(pane) : nullptr;
    TBrowserWindow* window = page ? page->fWindow : nullptr;
    if (!window || TBrowserWindow_FocusedPane(window) != page)
        return false;
    TBrowser* browser = TBrowserWindow_Browser(window);
    TBrowserPane* selected = TBrowser_WindowSelectedPane(browser, window);
    return page != (selected ? selected : TBrowser_WindowRootPane(browser, window));
}

void CPane_FollowFocusFrame(TBrowserWindow* window)
{
    TBrowserPane* focused = TBrowserWindow_FocusedPane(window);
    auto* now = focused ? static_cast<CPane*>(TBrowserPane_HostPane(focused)) : nullptr;
    if (now && !CPane_ShowsFocusFrame(now))
        now = nullptr;
    CPane* before = Area().fFramedPane;
    if (before == now)
        return;
    Area().fFramedPane = now;
    for (CPane* pane : {before, now}) {
        if (!pane || !pane->fWindow)
            continue;
        const THostRect c = HostWnd_ClientRect(pane->fWindow);
        const TRect all{0, 0, c.fRight - c.fLeft, c.fBottom - c.fTop};
        CPane_Blit(pane, nullptr, &all);
    }
}

void CPane_AddDrawnRect(CPane* pane, const TRect* rect)
{
    if (!pane || !rect || pane->fHold || pane->fRepainting)
        return;
    Unite(pane, &pane->fDirty, rect);
    Unite(pane, &pane->fDrawn, rect);
}

void CPane_Invalidate(CPane* pane, const TRect* rect)
{
    if (!pane || !rect)
        return;
    if (!pane->fInvalid)
        pane->fInvalid = Region_New();
    if (pane->fInvalid && !TRegion_AddRect(pane->fInvalid, rect)) {
        // Without memory for the region the flush falls back to the dirty rectangle.
        TRegion_Delete(pane->fInvalid);
        pane->fInvalid = tova_handle_nil;
    }
    Unite(pane, &pane->fDirty, rect);
}

void CPane_Flush(CPane* pane)
{
    if (!pane->fMemoryDC)
        return;
    // A paint may ask for another (a control focused as it is shown redraws
    // itself in its new state): the region being painted is taken out first,
    // so what the paint asks lands in a new one and gets its own pass.
    bool painted = false;
    for (int32_t pass = 0; pass < kFlushPasses && pane->fInvalid && !TRegion_IsEmpty(pane->fInvalid); ++pass) {
        const TRegion region = pane->fInvalid;
        pane->fInvalid = tova_handle_nil;
        pane->fDirty = EmptyRect();
        // Painting may allocate and move the region's block: the rectangles
        // are copied out in one walk before any is painted.
        std::vector<TRect> rects;
        rects.reserve(size_t(TRegion_Length(region)));
        TRegionVisit visit{};
        if (TRegion_BeginVisit(region, &visit)) {
            for (TRect* at = TRegion_VisitFirst(region, &visit); at; at = TRegion_VisitNext(region, &visit))
                rects.push_back(*at);
            TRegion_EndVisit(region, &visit);
        }
        TRegion_Delete(region);
        for (const TRect& r : rects)
            PaintRect(pane, &r);
        painted = true;
    }
    if (painted)
        return;
    const TRect r = pane->fDirty;
    pane->fDirty = EmptyRect();
    PaintRect(pane, &r);
}

void CPane_SetScrollIndicator(CPane* pane, int32_t kind, int32_t value)
{
    if (kind == 0 || kind == 1)
        pane->fScrollIndicators[kind] = value;
}

int32_t CPane_GetScrollIndicator(const CPane* pane, int32_t kind)
{
    return kind == 0 || kind == 1 ? pane->fScrollIndicators[kind] : 0;
}

bool CPane_TestWindowFlag0(const CPane* pane) { return pane && (pane->fWindowFlags & 1) != 0; }
void CPane_SetWindowRole(CPane* pane, int32_t role)
{
    if (pane)
        pane->fWindowRole = role;
}

intptr_t CPane_WindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == plat::msg::Create) {
        CPane* pane = Area().fCreating;
        if (!pane || !TableAdd(window, pane))
            return -1;
        pane->fWindow = window;
        const auto* info = reinterpret_cast<const plat::CreateInfo*>(lParam);
        const int32_t width = info ? info->rect.width() : 0, height = info ? info->rect.height() : 0;
        if (!CPane_ResizeDIB(pane, width, height)) {
            TableRemove(window);
            pane->fWindow = 0;
            return -1;  // without a canvas the window is not made
        }
        if (width > 0 && height > 0) {
            pane->fClientWidth = width;
            pane->fClientHeight = height;
        }
        return 0;
    }
    CPane* pane = CPane_FromWindow(window);
    if (!pane)
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    int32_t x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    const bool mouse = message == plat::msg::LButtonDown || message == plat::msg::LButtonUp ||
                       message == plat::msg::LButtonDoubleClick || message == plat::msg::MouseMove;
    if (mouse) {
        if (IgnoresMouse(pane))
            return 0;
        CPane_ToPageCoordinates(pane, &x, &y);
    }
    switch (message) {
    case plat::msg::Size: {
        const int32_t width = static_cast<int32_t>(lParam & 0xFFFF), height = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
        (void)CPane_ResizeDIB(pane, width, height);
        pane->fClientWidth = width;
        pane->fClientHeight = height;
        pane->fViewWidth = width;
        pane->fViewHeight = height;
        return 0;
    }
    case plat::msg::Paint: {
        const THostRect c = HostWnd_ClientRect(window);
        const TRect all{0, 0, c.fRight - c.fLeft, c.fBottom - c.fTop};
        if (pane->fMemoryDC)
            CPane_Blit(pane, nullptr, &all);
        else if (plat::gfx::DrawContext* dc = plat::gfx::ContextNewForWindow(window)) {
            gCore->fPaint(pane, dc, &all);
            plat::gfx::ContextDelete(dc);
        }
        return 0;
    }
    case plat::msg::User: CPane_Flush(pane); return 0;
    case plat::msg::Command: {
        // Native form controls keep the core's form-input object in their user word.
        const auto control = static_cast<THostWindow>(lParam);
        const uint32_t code = static_cast<uint32_t>((wParam >> 16) & 0xFFFF);
        const uintptr_t input = control ? HostWnd_GetUserData(control) : 0;
        if (control && (code == 1 || code == 0x100)) {
            if (input)
                gCore->fInputPick(pane, input);
            return HostWnd_DefaultProc(window, message, wParam, lParam);
        }
        if (control && code == 0) {
            if (input) {
                gCore->fInputMouse(pane, input, 1);
                // The press may take the pane away (a submit that replaces the page).
                if (CPane_FromWindow(window) == pane)
                    gCore->fInputMouse(pane, input, 0);
            }
            return 1;  // handled, with or without an object
        }
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
    case plat::msg::VScroll: OnScroll(pane, true, wParam); return 0;
    case plat::msg::HScroll: OnScroll(pane, false, wParam); return 0;
    case plat::msg::LButtonDown: OnButtonDown(pane, wParam, x, y); return 0;
    case plat::msg::LButtonUp: OnButtonUp(pane, wParam, x, y); return 0;
    case plat::msg::LButtonDoubleClick: pane->fDoubleClick = 1; return 0;
    case plat::msg::MouseMove:
        if (x != pane->fLastMoveX || y != pane->fLastMoveY) {
            pane->fLastMoveX = x;
            pane->fLastMoveY = y;
            gCore->fPaneEvent(pane, kPaneEvent_MouseMove, x, y, 0, Modifiers(wParam), 0);
        }
        return 0;
    case plat::msg::Destroy:
        if (plat::PointerCaptureGet() == window)
            plat::PointerCaptureRelease();
        UnlinkFromFrameLists(pane);
        UnlinkFromInlineList(pane);
        DropOwnedBars(pane);
        TBrowserPane_ForgetHostPane(PageOf(pane), pane);
        FreeDIB(pane);
        if (pane->fInvalid) {
            TRegion_Delete(pane->fInvalid);
            pane->fInvalid = tova_handle_nil;
        }
        TableRemove(window);
        pane->fWindow = 0;
        return 0;
    default: return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
}

// ---- Frame sets and splitter bars -----------------------------------------------------------

namespace {

THostOwnClass gFrameBarClass{"CFrameBar", {}, false};


CFrameBar* BarFromWindow(THostWindow window)
{
    for (const TBarSlot& s : Area().fBars)
        if (window && s.fWindow == window)
            return s.fBar;
    return nullptr;
}

TFrameSetSchemaEntry* EntryOf(CPane* pane, bool column, int32_t index)
{
    return TFrameSetSchema_Entries(pane->fSchema) + (column ? 0 : pane->fSchema->fCols) + index;
}

void PaintBar(CFrameBar* bar) { FrameBarFace_Paint(bar->fWindow, bar->fVertical != 0, bar->fColor, bar->fBorder != 0); }

CFrameBar* NewBar(THostWindow container, CPane* owner, bool vertical, int32_t index, const TFrameSetSchemaEntry* a,
                  const TFrameSetSchemaEntry* b)
{
    HostWnd_RegisterOwnClass(gFrameBarClass, CFrameBar_WindowProc);
    auto* bar = static_cast<CFrameBar*>(HostMem_Alloc(sizeof(CFrameBar)));
    if (!bar)
        return nullptr;
    std::memset(bar, 0, sizeof(*bar));
    bar->fVertical = vertical ? 1 : 0;
    bar->fIndex = index;
    bar->fBorder = (a->fFrameBorder || b->fFrameBorder) ? 1 : 0;
    bar->fColor = bar->fBorder ? static_cast<uint32_t>(a->fBorderColor) & 0xFFFFFF : 0xFFFFFF;
    bar->fNoResize = (a->fNoResize || b->fNoResize) ? 1 : 0;
    bar->fOwner = owner;
    const THostRect none{0, 0, 0, 0};
    bar->fWindow = HostWnd_CreateChild(HostWnd_OwnClassName(gFrameBarClass), container, &none, true);
    bool listed = false;
    for (TBarSlot& s : Area().fBars)
        if (!s.fWindow && bar->fWindow) {
            s = {bar->fWindow, bar};
            listed = true;
            break;
        }
    if (!listed) {
        HostWnd_Destroy(bar->fWindow);
        HostMem_Free(bar);
        return nullptr;
    }
    return bar;
}

void DeleteBar(CFrameBar** slot)
{
    CFrameBar* bar = *slot;
    if (!bar)
        return;
    for (TBarSlot& s : Area().fBars)
        if (s.fBar == bar)
            s = {0, nullptr};
    HostWnd_Destroy(bar->fWindow);
    HostMem_Free(bar);
    *slot = nullptr;
}

// The bars of the frames a pane lays out are its own: a pane that goes with
// its frame set still applied takes them along (also those of frames a later
// frame set left out), as nothing could drag them.
void DropOwnedBars(CPane* owner)
{
    for (TPaneSlot& s : Area().fPanes)
        if (CPane* frame = s.fPane) {
            if (frame->fRightBar && frame->fRightBar->fOwner == owner)
                DeleteBar(&frame->fRightBar);
            if (frame->fLowerBar && frame->fLowerBar->fOwner == owner)
                DeleteBar(&frame->fLowerBar);
        }
}

void MoveBar(CFrameBar* bar, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const THostRect r{x, y, TFrameSetSchema_Advance(x, w, 0), TFrameSetSchema_Advance(y, h, 0)};
    HostWnd_SetRect(bar->fWindow, &r);
    PaintBar(bar);
}

// The pane's place: its frame window for kind 2, else its own window.
THostWindow PlaceOf(const CPane* pane) { return pane->fKind == kPaneKind_TopInFrame && pane->fOwner ? pane->fOwner : pane->fWindow; }

// Puts the pane's place at the rectangle of its container; a pane in a frame
// window of its own fills that window.
void PlaceAt(CPane* pane, const THostRect& r)
{
    if (pane->fKind == kPaneKind_TopInFrame && pane->fOwner) {
        HostWnd_SetRect(pane->fOwner, &r);
        const THostRect inner{0, 0, r.fRight - r.fLeft, r.fBottom - r.fTop};
        HostWnd_SetRect(pane->fWindow, &inner);
    } else {
        HostWnd_SetRect(pane->fWindow, &r);
    }
}

// Shows or hides the frames under the pane and all their bars, but for the
// place of `keep`. A frame set's own window stays hidden: its frames show it.
void ShowFrames(const CPane* pane, const CPane* keep, bool show)
{
    for (int32_t i = 0; i < pane->fFrameCount; ++i) {
        const CPane* child = pane->fFrames[i];
        if (!child)
            continue;
        for (const CFrameBar* bar : {child->fRightBar, child->fLowerBar})
            if (bar)
                HostWnd_Show(bar->fWindow, show);
        const THostWindow place = PlaceOf(child);
        if (child != keep && (!show || !child->fSchema || place != child->fWindow)) {
            HostWnd_Show(place, show);
            // The frame shown alone drew over the others' place (its scroll
            // moved what it drew there): a frame shown again paints anew.
            if (show)
                HostWnd_Invalidate(place);
        }
        ShowFrames(child, keep, show);
    }
}

int32_t ScreenCoordinate(THostWindow window, bool x)
{
    int32_t v = 0;
    for (THostWindow w = window; w; w = plat::WindowParent(w)) {
        const plat::Rect r = plat::WindowGetRect(w);
        v += x ? r.left : r.top;
    }
    return v;
}

}  // namespace

int32_t CPane_ApplyFrameSetSchema(CPane* pane, const TFrameSetSchema* schema, CPane** children)
{
    if (!pane || !schema)
        return 0;
    const int32_t size = TFrameSetSchema_StructSize(schema);
    // Wide: a table the host's 32-bit sizes cannot give is as good as no memory.
    const int64_t cells = int64_t{schema->fCols} * schema->fRows;
    const int64_t tableBytes = cells * static_cast<int64_t>(sizeof(CPane*));
    if (size <= 0 || cells <= 0 || tableBytes > INT32_MAX)
        return 0;
    const auto count = static_cast<int32_t>(cells);
    auto* copy = static_cast<TFrameSetSchema*>(HostMem_Alloc(size));
    auto** frames = static_cast<CPane**>(HostMem_Alloc(static_cast<int32_t>(tableBytes)));
    if (!copy || !frames) {
        HostMem_Free(copy);
        HostMem_Free(frames);
        return 0;
    }
    std::memcpy(copy, schema, static_cast<size_t>(size));
    for (int32_t i = 0; i < count; ++i)
        frames[i] = children ? children[i] : nullptr;
    HostMem_Free(pane->fSchema);
    HostMem_Free(pane->fFrames);
    pane->fSchema = copy;
    pane->fFrames = frames;
    pane->fFrameCount = count;
    return 1;
}

void CPane_LayoutFrames(CPane* pane, int32_t width, int32_t height, int32_t full)
{
    if (!pane)
        return;
    TBrowser* browser = GetGlueBrowser();
    TBrowserPane* page = PageOf(pane);
    if (full != 1 && browser && page)
        TBrowser_PaneResize(browser, page);
    if (!pane->fSchema)
        return;
    TFrameSetSchema* schema = pane->fSchema;
    // Frames that scroll share the view, not the window.
    if (pane->fViewWidth >= 0 && pane->fViewHeight >= 0 && browser && page &&
        TBrowser_PaneFramesScroll(browser, page)) {
        width = pane->fViewWidth;
        height = pane->fViewHeight;
    }
    TFrameSetSchema_ToPixelSizeX(schema, width, height, width, height);
    const THostWindow place = PlaceOf(pane);
    const THostWindow container = plat::WindowParent(place);
    const plat::Rect at = plat::WindowGetRect(place);
    const TBrowserPane* current = browser && page ? TBrowser_WindowCurrentFrame(browser, page->fWindow) : nullptr;
    const int32_t border = schema->fBorder;
    int32_t y = at.top;
    int32_t k = 0;
    for (int32_t row = 0; row < schema->fRows; ++row) {
        const int32_t rowHeight = EntryOf(pane, false, row)->fSize;
        int32_t x = at.left;
        for (int32_t col = 0; col < schema->fCols; ++col, ++k) {
            const int32_t colWidth = EntryOf(pane, true, col)->fSize;
            CPane* child = k < pane->fFrameCount ? pane->fFrames[k] : nullptr;
            if (child) {
                // The current frame keeps its place unless all is laid out anew.
                const bool move = full != 0 || !current || PageOf(child) != current;
                if (move) {
                    // A frame that would start just past the edge is kept one pixel inside.
                    const int32_t cx = x == width ? x - 1 : x, cy = y == height ? y - 1 : y;
                    const THostRect r{cx, cy, TFrameSetSchema_Advance(cx, colWidth > 1 ? colWidth : 1, 0),
                                      TFrameSetSchema_Advance(cy, rowHeight > 1 ? rowHeight : 1, 0)};
                    PlaceAt(child, r);
                }
                if (border > 0 && col + 1 < schema->fCols) {
                    if (!child->fRightBar)
                        child->fRightBar = NewBar(container, pane, true, col, EntryOf(pane, true, col), EntryOf(pane, true, col + 1));
                    if (child->fRightBar)
                        MoveBar(child->fRightBar, TFrameSetSchema_Advance(x, colWidth, 0), y, border,
                                TFrameSetSchema_Advance(rowHeight, border, 0));
                }
                if (border > 0 && row + 1 < schema->fRows) {
                    if (!child->fLowerBar)
                        child->fLowerBar = NewBar(container, pane, false, row, EntryOf(pane, false, row), EntryOf(pane, false, row + 1));
                    if (child->fLowerBar)
                        MoveBar(child->fLowerBar, x, TFrameSetSchema_Advance(y, rowHeight, 0), colWidth, border);
                }
                if (move)
                    CPane_LayoutFrames(child, colWidth, rowHeight, full);
            }
            x = TFrameSetSchema_Advance(x, colWidth, border);
        }
        y = TFrameSetSchema_Advance(y, rowHeight, border);
    }
}

void CPane_ShowFrameAlone(CPane* holder, CPane* frame, bool alone)
{
    if (!holder || !frame)
        return;
    ShowFrames(holder, frame, !alone);
    TBrowser* browser = GetGlueBrowser();
    if (alone) {
        // The frames share the holder's container: the frame takes the
        // holder's place there, above the hidden others.
        const plat::Rect at = plat::WindowGetRect(PlaceOf(holder));
        PlaceAt(frame, THostRect{at.left, at.top, at.right, at.bottom});
        HostWnd_Show(PlaceOf(frame), true);
    } else {
        const plat::Rect at = plat::WindowGetRect(holder->fWindow);
        CPane_LayoutFrames(holder, at.width(), at.height(), 1);
    }
    // Its page is laid out again for the size it now has.
    if (TBrowserPane* page = PageOf(frame); browser && page)
        TBrowser_PaneResize(browser, page);
}

void CPane_CancelFrameSetSchema(CPane* pane)
{
    if (!pane)
        return;
    for (int32_t i = 0; i < pane->fFrameCount; ++i) {
        CPane* child = pane->fFrames[i];
        if (!child)
            continue;
        DeleteBar(&child->fRightBar);
        DeleteBar(&child->fLowerBar);
        HostWnd_Show(PlaceOf(child), false);
        child->fOwner = 0;
    }
    HostMem_Free(pane->fFrames);
    pane->fFrames = nullptr;
    pane->fFrameCount = 0;
    HostMem_Free(pane->fSchema);
    pane->fSchema = nullptr;
}

intptr_t CFrameBar_WindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CFrameBar* bar = BarFromWindow(window);
    if (!bar)
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    const int32_t local = bar->fVertical ? static_cast<int16_t>(lParam & 0xFFFF) : static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    const int32_t screen = local + ScreenCoordinate(window, bar->fVertical != 0);
    CPane* owner = bar->fOwner;
    switch (message) {
    case plat::msg::Paint: PaintBar(bar); return 0;
    case plat::msg::LButtonDown:
        if (bar->fNoResize || !owner || !owner->fSchema)
            return 0;
        bar->fDragging = 1;
        bar->fLastDrag = screen;
        owner->fSchema->fResizing = 1;
        // The pointer leaves the thin bar as soon as it moves: the bar keeps it until the release.
        (void)plat::PointerCaptureSet(window);
        return 0;
    case plat::msg::MouseMove: {
        if (!bar->fDragging || !owner || !owner->fSchema)
            return 0;
        const int32_t delta = screen - bar->fLastDrag;
        if (delta == 0)
            return 0;
        // Both frames keep at least one pixel; a move past that is ignored.
        // The frames were shared out over the client size as both their real
        // and their virtual extent, so the move is the same in both.
        const THostRect c = HostWnd_ClientRect(PlaceOf(owner));
        const int32_t extent = bar->fVertical ? c.fRight - c.fLeft : c.fBottom - c.fTop;
        if (TFrameSetSchema_RepartitionX(owner->fSchema, bar->fIndex, delta, extent, extent, bar->fVertical != 0)) {
            bar->fLastDrag = screen;
            // Both neighbours change size, the current frame too: every frame
            // takes its new place and its page is laid out at its new size.
            CPane_LayoutFrames(owner, c.fRight - c.fLeft, c.fBottom - c.fTop, kLayoutFrames_Dragged);
        }
        return 0;
    }
    case plat::msg::LButtonUp:
        if (!bar->fDragging || !owner || !owner->fSchema)
            return 0;
        bar->fDragging = 0;
        if (plat::PointerCaptureGet() == window)
            plat::PointerCaptureRelease();
        owner->fSchema->fResizing = 0;
        TFrameSetSchema_ToAbstractSizeX(owner->fSchema, owner->fClientWidth, owner->fClientHeight, bar->fVertical);
        // The frames drawn while the border moved are laid out and drawn again
        // whole at the sizes their windows took.
        for (int32_t i = 0; i < owner->fFrameCount; ++i)
            if (CPane* frame = owner->fFrames[i]) {
                if (TBrowserPane* page = GetGlueBrowser() ? PageOf(frame) : nullptr)
                    TBrowser_PaneResize(GetGlueBrowser(), page);
                const TRect all{0, 0, frame->fClientWidth, frame->fClientHeight};
                CPane_Invalidate(frame, &all);
                CPane_Flush(frame);
            }
        return 0;
    default: return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
}

void CPane_UnregisterClasses()
{
    HostWnd_UnregisterOwnClass(gPaneClass);
    HostWnd_UnregisterOwnClass(gFrameBarClass);
}
