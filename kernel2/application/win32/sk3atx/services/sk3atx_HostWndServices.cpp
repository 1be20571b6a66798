// The host window's procedures for the host layer's modules.
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"

namespace tova2 {

namespace {
constexpr int32_t kBox_OK = 1;
const TKernelHostWndServices* gHostWndServices = nullptr;
}  // namespace

void KernelHostWnd_SetServices(const TKernelHostWndServices* services) { gHostWndServices = services; }

int32_t KernelHostWnd_MessageBox(const char* text, const char* caption, int32_t flags)
{
    const TKernelHostWndServices* s = gHostWndServices;
    return s && s->fMessageBox ? s->fMessageBox(s->fUser, text ? text : "", caption ? caption : "", flags) : kBox_OK;
}

void KernelHostWnd_NotifyAnchorEvent(int32_t type, const char* text)
{
    const TKernelHostWndServices* s = gHostWndServices;
    if (s && s->fAnchorEvent)
        s->fAnchorEvent(s->fUser, type, text ? text : "");
}

}  // namespace tova2
