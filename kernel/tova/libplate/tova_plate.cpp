// Front end: the widget context, the plate viewport and the virtual pointer (least form).
#include "tova/libplate/tova_plate.h"

#include "tova/libplate/pltoolkit.h"
#include "tova/libplate/tova_plate_components.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"

#include <cstring>

namespace {
constexpr uint32_t kMemoryFrom_Plate = TOVA_MEMFROM_TIDE_WND;
}  // namespace

// ---- Widget global context -------------------------------------------------------------

TPWSGlobalContext* TPWSGlobalContext_New(TBrowser* browser)
{
    TovaMemoryFromScope from(kMemoryFrom_Plate);
    auto* context = static_cast<TPWSGlobalContext*>(tova_std_memory_zeroalloc(sizeof(TPWSGlobalContext)));
    if (!context)
        return nullptr;
    context->fBrowser = browser;
    if (!TPLToolkit_New(&context->fToolkit, browser)) {
        tova_std_memory_free(context);
        return nullptr;
    }
    TPLToolkit_MakeContextsOnly(browser);
    return context;
}

void TPWSGlobalContext_SetInterfaces(TPWSGlobalContext* context, void* display, void* embed)
{
    context->fDisplay = display;
    context->fEmbed = embed;
}

tova_bool TPWSGlobalContext_Setup(TPWSGlobalContext* context)
{
    context->fSetUp = 1;
    return tova_true;
}

void TPWSGlobalContext_SetHooks(TPWSGlobalContext* context, void* hooks, void* data)
{
    context->fHooks = hooks;
    context->fHookData = data;
}

void TPWSGlobalContext_SetDefaultStyle(TPWSGlobalContext* context)
{
    context->fDefaultStyle = 1;
}

void TPWSGlobalContext_SetNotifyProc(TPWSGlobalContext* context, TPWSNotifyProc proc, void* data)
{
    context->fNotify = proc;
    context->fNotifyData = data;
}

void TPWSGlobalContext_SetFileParam(TPWSGlobalContext* context, const TPWSFileParam* param)
{
    context->fFileParam = *param;
    context->fHasFileParam = 1;
}

void TPWSGlobalContext_Delete(TPWSGlobalContext* context)
{
    if (!context)
        return;
    TPLToolkit_Delete(&context->fToolkit);
    tova_std_memory_free(context);
}

void TPWSFileParam_Initialize(TPWSFileParam* param, int32_t a, int32_t b, int32_t c)
{
    std::memset(param, 0, sizeof(*param));
    param->fValues[0] = a;
    param->fValues[1] = b;
    param->fValues[2] = c;
}

// ---- Plate viewport and virtual pointer ------------------------------------------------

namespace {
// The viewport keeps no state of its own beyond the window modes and the
// option; one browser runs per library.
TBrowser* gViewportBrowser = nullptr;
int32_t gViewportOption = 0;
}  // namespace

tova_bool TBrowser_PlateVP_Start(TBrowser* browser, TUIEventHandler* router)
{
    (void)router;
    if (!browser)
        return tova_false;
    gViewportBrowser = browser;
    gViewportOption = 0;
    return tova_true;
}

void TBrowser_PlateVP_Stop(TBrowser* browser)
{
    if (browser != gViewportBrowser)
        return;
    gViewportBrowser = nullptr;
    // The pointer's procedures point into the host that is going.
    TVirtualPointer* pointer = VirtualPointer_Get(browser);
    if (pointer) {
        VirtualPointer_SetTimerProc(pointer, nullptr, nullptr);
        VirtualPointer_SetMoveProc(pointer, nullptr);
    }
}

void TBrowser_PlateVP_SetOption(TBrowser* browser, int32_t option)
{
    if (browser && browser == gViewportBrowser)
        gViewportOption = option;
}

int32_t TBrowser_PlateVP_Option(TBrowser* browser)
{
    return browser && browser == gViewportBrowser ? gViewportOption : 0;
}

void PlateVP_SetWindowMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    (void)browser;
    if (window)
        window->fVPMode = mode;
}

int32_t PlateVP_GetWindowMode(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return window ? window->fVPMode : 0;
}

TVirtualPointer* VirtualPointer_Get(TBrowser* browser)
{
    static TVirtualPointer pointer;
    if (!browser)
        return nullptr;
    // A new browser (a new start) gets a pointer at rest.
    if (pointer.fBrowser != browser) {
        pointer = TVirtualPointer{};
        pointer.fBrowser = browser;
        pointer.fVisible = 1;
    }
    return &pointer;
}

void VirtualPointer_SetTimerProc(TVirtualPointer* pointer, TVirtualPointerTimerProc proc, void* data)
{
    if (!pointer)
        return;
    pointer->fTimerProc = proc;
    pointer->fTimerData = data;
}

void VirtualPointer_SetMoveProc(TVirtualPointer* pointer, TVirtualPointerMoveProc proc)
{
    if (pointer)
        pointer->fMoveProc = proc;
}

namespace {

void StopPointerTimer(TVirtualPointer* pointer)
{
    if (pointer->fTimerRunning && pointer->fTimerProc)
        (void)pointer->fTimerProc(pointer, pointer->fTimerData, kVirtualPointer_StopTimer);
    pointer->fTimerRunning = 0;
}

void ShowPointer(TVirtualPointer* pointer)
{
    if (pointer->fMoveProc && pointer->fWindow)
        pointer->fMoveProc(pointer->fBrowser, pointer->fWindow, pointer->fX, pointer->fY, pointer->fShape,
                           pointer->fVisible);
}

}  // namespace

void VirtualPointer_Reset(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (!pointer)
        return;
    StopPointerTimer(pointer);
    pointer->fWindow = window;
    pointer->fX = window ? window->fRootPane.fScrollX : 0;
    pointer->fY = window ? window->fRootPane.fScrollY : 0;
    pointer->fDX = 0;
    pointer->fDY = 0;
    pointer->fEdges = 0;
}

tova_bool VirtualPointer_MoveToFocus(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (!pointer || !window)
        return tova_false;
    // The pointer walks the root pane's page; a frame's target lies on another.
    if (TBrowserWindow_FocusedPane(window) != &window->fRootPane)
        return tova_false;
    const TPageFocusTarget* focused = TBrowserPane_FocusedTarget(&window->fRootPane);
    if (!focused)
        return tova_false;
    pointer->fWindow = window;
    pointer->fX = focused->fRect.fX + focused->fRect.fWidth / 2;
    pointer->fY = focused->fRect.fY + focused->fRect.fHeight / 2;
    ShowPointer(pointer);
    return tova_true;
}

tova_bool VirtualPointer_FocusAtPointer(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (!pointer || !window)
        return tova_false;
    TBrowserPane* page = &window->fRootPane;
    TPageElementInfo info{};
    // The element lookup takes view coordinates; the pointer is in the page's.
    if (!TBrowser_PanePageElementInfo(pointer->fBrowser, page, pointer->fX - page->fScrollX,
                                      pointer->fY - page->fScrollY, &info))
        return tova_false;
    const tova_bool changed = TBrowser_SetFocus(pointer->fBrowser, page, &info) ? tova_true : tova_false;
    TPageElementInfo_Tidy(&info);
    return changed;
}

void VirtualPointer_Glide(TVirtualPointer* pointer, TBrowserWindow* window, int32_t dx, int32_t dy)
{
    if (!pointer)
        return;
    pointer->fWindow = window;
    pointer->fDX = dx;
    pointer->fDY = dy;
    if (dx == 0 && dy == 0) {
        StopPointerTimer(pointer);
        return;
    }
    if (!pointer->fTimerRunning && pointer->fTimerProc)
        pointer->fTimerRunning = pointer->fTimerProc(pointer, pointer->fTimerData, kVirtualPointer_StepMs) ? 1 : 0;
}

void VirtualPointer_TimerStep(TVirtualPointer* pointer, TBrowserWindow* window)
{
    if (!pointer)
        return;
    // The host's timer fired once: it runs again only when asked below.
    pointer->fTimerRunning = 0;
    if (!window || window != pointer->fWindow)
        return;
    ++pointer->fSteps;
    const int64_t x = static_cast<int64_t>(pointer->fX) + pointer->fDX;
    const int64_t y = static_cast<int64_t>(pointer->fY) + pointer->fDY;
    pointer->fX = x < 0 ? 0 : (x > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(x));
    pointer->fY = y < 0 ? 0 : (y > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(y));
    VirtualPointer_EdgeFlags(pointer, window, &pointer->fEdges);
    ShowPointer(pointer);
    // The move procedure may have reset the pointer or ended the glide.
    if ((pointer->fDX != 0 || pointer->fDY != 0) && pointer->fTimerProc && !pointer->fTimerRunning)
        pointer->fTimerRunning = pointer->fTimerProc(pointer, pointer->fTimerData, kVirtualPointer_StepMs) ? 1 : 0;
}

void VirtualPointer_EdgeFlags(TVirtualPointer* pointer, TBrowserWindow* window, uint32_t* flags)
{
    if (!flags)
        return;
    *flags = 0;
    if (!pointer || !window)
        return;
    const TBrowserPane& page = window->fRootPane;
    if (page.fScrollY > 0)
        *flags |= 2;
    if (page.fScrollExtentY > page.fScrollY + TBrowserPane_ViewHeight(pointer->fBrowser, &page))
        *flags |= 8;
    if (page.fScrollX > 0)
        *flags |= 1;
}

void* TPLPlate_GetHostWindow(TBrowserPane* pane)
{
    return pane ? pane->fHostWindow : nullptr;
}

void TPLPlate_SetHostWindow(TBrowserPane* pane, void* hostWindow)
{
    if (pane)
        pane->fHostWindow = hostWindow;
}
