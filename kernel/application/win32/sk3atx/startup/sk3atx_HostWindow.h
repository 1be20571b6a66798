// Host layer: the platform windows, timers and messages the kernel window uses.
//
// One narrow seam over the platform's loop so that the window logic reads as
// the kernel's own and the tests can refuse a platform timer.
#pragma once

#include <cstdint>

#include "platform/loop/messages.h"

using THostWindow = uint32_t;  // a platform window handle, 0 for none
using THostWndProc = intptr_t (*)(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct THostRect {
    int32_t fLeft;
    int32_t fTop;
    int32_t fRight;
    int32_t fBottom;
};

// The host layer's own window messages; the system's are plat::msg.
enum : uint32_t {
    kWM_BrowserMainWakeUp = 0x0373,
    kWM_FlashInputSJIS = plat::msg::User + 1,
    kWM_FlashInputUTF8 = plat::msg::User + 2,
};

// Registers a class once per library load; true when it is registered now.
bool HostWnd_RegisterClass(const char* name, THostWndProc proc);
void HostWnd_UnregisterClass(const char* name);

// A window class of this loaded copy of the library. The platform's classes
// are the process's, and a kernel switched away from stays loaded: each
// copy's classes have names of their own, the base name with the address of
// the name's buffer, so two kernels in one process never reach each other's
// procedures.
struct THostOwnClass {
    const char* fBase;
    char fName[48];
    bool fRegistered;
};
const char* HostWnd_OwnClassName(THostOwnClass& c);
// Registered with the first window; false when the platform refuses it.
bool HostWnd_RegisterOwnClass(THostOwnClass& c, THostWndProc proc);
void HostWnd_UnregisterOwnClass(THostOwnClass& c);
// Creates a child window; 0 when the platform refuses.
THostWindow HostWnd_CreateChild(const char* className, THostWindow parent, const THostRect* rect, bool visible);
void HostWnd_Destroy(THostWindow window);
bool HostWnd_Exists(THostWindow window);
THostRect HostWnd_ClientRect(THostWindow window);
void HostWnd_SetRect(THostWindow window, const THostRect* rect);
void HostWnd_Show(THostWindow window, bool show);
bool HostWnd_IsVisible(THostWindow window);
THostWindow HostWnd_Parent(THostWindow window);
// A window without a parent; 0 when the platform refuses.
THostWindow HostWnd_CreateTopLevel(const char* className, const THostRect* rect, bool visible);
// The window's rectangle on the screen (its parents' positions added up).
THostRect HostWnd_ScreenRect(THostWindow window);
// Moves a window to a rectangle of the screen, whatever its parent.
void HostWnd_SetScreenRect(THostWindow window, const THostRect* rect);
void HostWnd_SetText(THostWindow window, const char* text);
uintptr_t HostWnd_GetUserData(THostWindow window);
void HostWnd_SetUserData(THostWindow window, uintptr_t value);
intptr_t HostWnd_DefaultProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Window timers: false when the platform refuses.
bool HostWnd_SetTimer(THostWindow window, uint32_t id, uint32_t periodMs);
void HostWnd_KillTimer(THostWindow window, uint32_t id);
bool HostWnd_Post(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t HostWnd_Send(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The calling thread's keyboard focus: setting returns the previous one.
THostWindow HostWnd_SetFocus(THostWindow window);
THostWindow HostWnd_GetFocus();
// Puts a window above its siblings without moving or sizing it.
void HostWnd_BringToTop(THostWindow window);
// Asks for one repaint (erased first) once the queue is otherwise empty.
void HostWnd_Invalidate(THostWindow window);
// The platform's millisecond tick.
uint32_t HostWnd_TickCount();

// Test aid: while set, every window timer whose id is in [first, last] is
// refused as the platform would refuse it.
void HostWnd_SetTimerRefusal(uint32_t first, uint32_t last);
