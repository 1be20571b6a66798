// What the host layer's modules ask of the host window: the message box
// (callback slot 0) and the anchor event (slot 25). The host core hands the
// host window's procedures over at its start and takes them back at its end.
#pragma once

#include <cstdint>

namespace tova2 {

struct TKernelHostWndServices {
    void* fUser;
    // 1 OK, 2 cancel, 6 yes, 7 no.
    int32_t (*fMessageBox)(void* user, const char* text, const char* caption, int32_t flags);
    void (*fAnchorEvent)(void* user, int32_t type, const char* text);
};
// Nil: none (the procedures must outlive their use).
void KernelHostWnd_SetServices(const TKernelHostWndServices* services);

// Without a host window the box answers OK, which is no yes to a question.
int32_t KernelHostWnd_MessageBox(const char* text, const char* caption, int32_t flags);
void KernelHostWnd_NotifyAnchorEvent(int32_t type, const char* text);

// The main program's temporary folder as the host core asked it at the
// start (slot 42); false when it gave none or it does not fit `size`.
void KernelHostCore_SetTemporaryPath(const char* path);
bool KernelHostCore_TemporaryPath(char* out, int32_t size);

}  // namespace tova2
