// Second-line host core: start-up and teardown of the engine, the main
// browser window and the settings behind the exports.
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"

#include "application/win32/hostlayer_MemoryArea.h"
#include "application/win32/net/hostnet_Peers.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"

#include <new>

namespace tova2 {

namespace {

// The kernel character-set ids that SetCharcode's codes 1 to 7 force.
constexpr int32_t kForcedCharsets[] = {30, 1, 3, 2, 4, 7, 10};

// Numerators and denominators of the zoom indices 0 to 6.
constexpr int32_t kZoomNumerator[HOSTCORE_ZOOM_COUNT] = {8, 4, 2, 1, 3, 1, 1};

THostOwnClass gViewClass{"KernelBrowserView", {}, false};

intptr_t ViewProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

}  // namespace

void HostCore_UnregisterViewClass() { HostWnd_UnregisterOwnClass(gViewClass); }

CKernelHostCore::CKernelHostCore() = default;

CKernelHostCore::~CKernelHostCore() = default;

tova_bool CKernelHostCore::SetUpMainLoop()
{
    if (!TBrowserMain_Initialize(&fMain, fBrowser, &fTimerImpl, this))
        return tova_false;
    fMainLoop = true;
    return tova_true;
}

void CKernelHostCore::TearDownMainLoop()
{
    if (!fMainLoop)
        return;
    TBrowserMain_Finalize(&fMain);
    fMainLoop = false;
}

int32_t CKernelHostCore::Start(uint32_t kernel_window)
{
    if (fRunning)
        return HOSTCORE_BOOT_FAILED;
    fRunning = 1;
    fKernelWindow = kernel_window;
    // The area and the memory manager over it come up together: nothing of
    // the engine runs before the manager, so the order does not show.
    if (!HostMemory_Start()) {
        Stop();
        return HOSTCORE_NO_HEAP;
    }
    fHeap = true;
    // The platform's sockets need no start of their own; the listener
    // window is the peer's.
    (void)tovaNetInitializePeer();
    fNet = true;
    fDisplayHost.fHostWindow = kernel_window;
    Display_Initialize(&fDisplayHost, &fDisplay, &fEmbed);
    fDisplayUp = true;
    Tova_Initialize();
    fEngine = true;
    if (!TBrowser_StandardInitialize(fBrowser)) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    fBrowserUp = true;
    TBrowser_SetAWSInterface(fBrowser, &fDisplay, nullptr);
    TBrowser_SetAWSInterfaceX(fBrowser, 1, &fDisplay, &fEmbed);
    // A placeholder that cannot be made leaves the layout its empty box.
    (void)TBrowser_SetDefaultImage(fBrowser);
    if (!TBrowserTimerImpl_Initialize(&fTimerImpl, HostEngineTimer_Set, HostEngineTimer_Kill, this) ||
        !TBrowserCommandHandler_Initialize(&fCommandHandler, fBrowser, HostCore_HandleBrowserCommand, this) ||
        !SetUpMainLoop()) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    (void)TBrowserMain_SetDefaultCommandHandler(&fMain, &fCommandHandler);
    (void)TBrowser_SP_Initialize();
    return HOSTCORE_START_OK;
}

void CKernelHostCore::Stop()
{
    TearDownMainLoop();
    if (fBrowserUp)
        TBrowser_StandardFinalize(fBrowser);
    fBrowserUp = false;
    if (fEngine)
        Tova_Finalize();
    fEngine = false;
    if (fDisplayUp)
        Display_Finalize();
    fDisplayUp = false;
    if (fHeap)
        HostMemory_End();
    fHeap = false;
    if (fNet)
        (void)tovaNetFinalizePeer();
    fNet = false;
    fKernelWindow = 0;
    fRunning = 0;
}

CBrowserViewHolder* CKernelHostCore::NewMainView(TBrowserWindow* inherit)
{
    if (!fKernelWindow || !HostWnd_Exists(fKernelWindow) || !fBrowserUp)
        return nullptr;
    THostRect rect = HostWnd_ClientRect(fKernelWindow);
    int32_t width = rect.fRight - rect.fLeft;
    if (fZoom < HOSTCORE_ZOOM_NORMAL)
        width *= kZoomNumerator[fZoom];
    else if (fZoom > HOSTCORE_ZOOM_NORMAL)
        width = (7 - fZoom) * (width / 4);
    rect.fRight = rect.fLeft + width;
    if (!HostWnd_RegisterOwnClass(gViewClass, ViewProc))
        return nullptr;
    auto* holder = static_cast<CBrowserViewHolder*>(tova_std_memory_zeroalloc(int32_t(sizeof(CBrowserViewHolder))));
    if (!holder)
        return nullptr;
    const char* name = HostWnd_OwnClassName(gViewClass);
    holder->fFrame = HostWnd_CreateChild(name, fKernelWindow, &rect, true);
    const THostRect inner{0, 0, rect.fRight - rect.fLeft, rect.fBottom - rect.fTop};
    holder->fPane = holder->fFrame ? HostWnd_CreateChild(name, holder->fFrame, &inner, true) : 0;
    if (holder->fPane)
        holder->fWindow = TBrowser_WindowNewWithInherit(fBrowser, holder, holder->fFrame, holder->fPane, inherit);
    if (!holder->fWindow) {
        DeleteView(holder);
        return nullptr;
    }
    TBrowser_WindowSetProgressiveDisplayMode(fBrowser, holder->fWindow, 0);
    return holder;
}

void CKernelHostCore::DeleteView(CBrowserViewHolder* holder)
{
    if (!holder)
        return;
    if (holder->fWindow)
        TBrowser_WindowDelete(fBrowser, holder->fWindow);
    if (holder->fFrame)
        HostWnd_Destroy(holder->fFrame);
    tova_std_memory_free(holder);
}

int32_t CKernelHostCore::SetCharcode(int32_t code)
{
    if (code == 0) {
        fForcedCharset = -1;
        fDefaultCharset = fAppliedCharset;
        return -1;
    }
    if (code < 1 || code > 7)
        return code;
    fForcedCharset = kForcedCharsets[code - 1];
    return fForcedCharset;
}

int32_t CKernelHostCore::SetZoomRate(int32_t index)
{
    if (index >= 0 && index < HOSTCORE_ZOOM_COUNT)
        fZoom = index;
    return index;
}

}  // namespace tova2
