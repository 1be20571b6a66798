// The host window's procedures for the host layer's modules.
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"

#include <cstring>

namespace tova2 {

namespace {
// Holds the host window's procedure table as a borrowed pointer and the temporary folder as a copy
// of its own. Calls for the window go through the table when it and the wanted procedure are set;
// otherwise the box answers OK and the anchor event is dropped.
constexpr int32_t kBox_OK = 1;
const TKernelHostWndServices* gHostWndServices = nullptr;
char gTemporaryPath[260];
}  // namespace

void KernelHostWnd_SetServices(const TKernelHostWndServices* services) { gHostWndServices = services; }

int32_t KernelHostWnd_MessageBox(const char* text, const char* caption, int32_t flags)
{
    const TKernelHostWndServices* s = gHostWndServices;
    // The procedure gets "" in place of a null text or caption.
    return s && s->fMessageBox ? s->fMessageBox(s->fUser, text ? text : "", caption ? caption : "", flags) : kBox_OK;
}

void KernelHostWnd_NotifyAnchorEvent(int32_t type, const char* text)
{
    const TKernelHostWndServices* s = gHostWndServices;
    if (s && s->fAnchorEvent)
        s->fAnchorEvent(s->fUser, type, text ? text : "");
}

void KernelHostCore_SetTemporaryPath(const char* path)
{
    const size_t length = path ? std::strlen(path) : 0;
    // A folder that does not fit is no folder: a cut path would name another.
    if (length >= sizeof gTemporaryPath)
        gTemporaryPath[0] = 0;
    else
        std::memcpy(gTemporaryPath, path ? path : "", length + 1);
}

bool KernelHostCore_TemporaryPath(char* out, int32_t size)
{
    const size_t length = std::strlen(gTemporaryPath);
    // The terminator needs room too: a folder of 10 characters takes a size of 11. On false `out`
    // is left untouched.
    if (length == 0 || size <= 0 || length >= size_t(size))
        return false;
    std::memcpy(out, gTemporaryPath, length + 1);
    return true;
}

}  // namespace tova2
