// Host layer: the platform windows, timers and messages the kernel window uses.
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"

#include <cstdio>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/time.h"

namespace {

// Forwards the host layer's window, timer, message and focus calls to the platform loop,
// translating between THostRect and the platform's rectangle on the way. Most calls are a single
// step; the exceptions are the screen rectangle pair, which convert between parent and screen
// coordinates, the class names private to one library copy, and the timer refusal for tests. The
// state held here is just the refused timer range, which HostWnd_SetTimer checks before it asks
// the platform.
uint32_t gRefuseFirst = 1;
// With the first id above the last the range is empty, so no timer is refused until a test sets
// one.
uint32_t gRefuseLast = 0;

plat::Rect ToRect(const THostRect& r) { return plat::Rect{r.fLeft, r.fTop, r.fRight, r.fBottom}; }

}  // namespace

bool HostWnd_RegisterClass(const char* name, THostWndProc proc)
{
    return plat::WindowClassAdd(name, proc);
}

void HostWnd_UnregisterClass(const char* name)
{
    (void)plat::WindowClassRemove(name);
}

// Builds the name on first use and keeps it from then on, even after the class is unregistered. As
// the buffer's address is part of the name, the record should stay where it is and not be copied.
const char* HostWnd_OwnClassName(THostOwnClass& c)
{
    if (!c.fName[0])
        std::snprintf(c.fName, sizeof c.fName, "%s:%p", c.fBase, static_cast<const void*>(c.fName));
    return c.fName;
}

bool HostWnd_RegisterOwnClass(THostOwnClass& c, THostWndProc proc)
{
    // The flag takes the platform's answer, so a refused registration is tried again with the next
    // window, while a successful one is not repeated.
    if (!c.fRegistered)
        c.fRegistered = HostWnd_RegisterClass(HostWnd_OwnClassName(c), proc);
    return c.fRegistered;
}

void HostWnd_UnregisterOwnClass(THostOwnClass& c)
{
    // Does nothing for a class that was never registered, and clearing the flag allows a later
    // registration under the same name.
    if (c.fRegistered) {
        HostWnd_UnregisterClass(HostWnd_OwnClassName(c));
        c.fRegistered = false;
    }
}

// `rect` must not be null; it is in the parent's coordinates.
THostWindow HostWnd_CreateChild(const char* className, THostWindow parent, const THostRect* rect, bool visible)
{
    plat::CreateInfo info;
    info.className = className;
    info.text = "";
    info.parent = parent;
    info.rect = ToRect(*rect);
    info.visible = visible;
    return plat::WindowCreate(info);
}

void HostWnd_Destroy(THostWindow window)
{
    // Zero is accepted and ignored, so cleanup code can pass a window that was never created.
    if (window)
        (void)plat::WindowDestroy(window);
}

bool HostWnd_Exists(THostWindow window)
{
    return window && plat::WindowExists(window);
}

THostRect HostWnd_ClientRect(THostWindow window)
{
    const plat::Rect r = plat::WindowClientRect(window);
    return THostRect{r.left, r.top, r.right, r.bottom};
}

void HostWnd_SetRect(THostWindow window, const THostRect* rect)
{
    (void)plat::WindowSetRect(window, ToRect(*rect));
}

void HostWnd_Show(THostWindow window, bool show)
{
    (void)plat::WindowShow(window, show);
}

bool HostWnd_IsVisible(THostWindow window)
{
    return window && plat::WindowIsVisible(window);
}

THostWindow HostWnd_Parent(THostWindow window)
{
    return plat::WindowParent(window);
}

// Differs from HostWnd_CreateChild in leaving the parent at its default.
THostWindow HostWnd_CreateTopLevel(const char* className, const THostRect* rect, bool visible)
{
    plat::CreateInfo info;
    info.className = className;
    info.text = "";
    info.rect = ToRect(*rect);
    info.visible = visible;
    return plat::WindowCreate(info);
}

THostRect HostWnd_ScreenRect(THostWindow window)
{
    const plat::Rect own = plat::WindowGetRect(window);
    THostRect rect{own.left, own.top, own.right, own.bottom};
    // Adds the position of each ancestor, leaving the size alone. A window at 10, 20, 110, 70
    // whose parent is at 5, 5 inside a top-level window at 100, 200 ends up at 115, 225, 215, 275.
    for (THostWindow up = plat::WindowParent(window); up != plat::kNoWindow; up = plat::WindowParent(up)) {
        const plat::Rect r = plat::WindowGetRect(up);
        rect.fLeft += r.left;
        rect.fRight += r.left;
        rect.fTop += r.top;
        rect.fBottom += r.top;
    }
    return rect;
}

// The reverse of HostWnd_ScreenRect: the parent's screen origin is subtracted, since the platform
// places a child relative to its parent. With the parent's origin at 105, 205, a screen position
// of 115, 225 becomes 10, 20. A window without a parent takes the rectangle as it is.
void HostWnd_SetScreenRect(THostWindow window, const THostRect* rect)
{
    THostRect local = *rect;
    const THostWindow parent = plat::WindowParent(window);
    if (parent != plat::kNoWindow) {
        const THostRect origin = HostWnd_ScreenRect(parent);
        local.fLeft -= origin.fLeft;
        local.fRight -= origin.fLeft;
        local.fTop -= origin.fTop;
        local.fBottom -= origin.fTop;
    }
    (void)plat::WindowSetRect(window, ToRect(local));
}

void HostWnd_SetText(THostWindow window, const char* text)
{
    (void)plat::WindowSetText(window, text ? text : "");
}

uintptr_t HostWnd_GetUserData(THostWindow window)
{
    return plat::WindowGetUserData(window);
}

void HostWnd_SetUserData(THostWindow window, uintptr_t value)
{
    (void)plat::WindowSetUserData(window, value);
}

intptr_t HostWnd_DefaultProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

bool HostWnd_SetTimer(THostWindow window, uint32_t id, uint32_t periodMs)
{
    // Both ends of the range count, and the caller sees the same false as for a refusal by the
    // platform.
    if (id >= gRefuseFirst && id <= gRefuseLast)
        return false;
    return plat::WindowTimerSet(window, id, periodMs);
}

void HostWnd_KillTimer(THostWindow window, uint32_t id)
{
    (void)plat::WindowTimerKill(window, id);
}

bool HostWnd_Post(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::MessagePost(window, message, wParam, lParam);
}

intptr_t HostWnd_Send(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::MessageSend(window, message, wParam, lParam);
}

THostWindow HostWnd_SetFocus(THostWindow window)
{
    return plat::WindowFocusSet(window);
}

THostWindow HostWnd_GetFocus()
{
    return plat::WindowFocusGet();
}

void HostWnd_BringToTop(THostWindow window)
{
    (void)plat::WindowBringToTop(window);
}

void HostWnd_Invalidate(THostWindow window)
{
    (void)plat::WindowInvalidate(window);
}

uint32_t HostWnd_TickCount()
{
    return plat::TickCount();
}

// Affects later HostWnd_SetTimer calls; timers already running go on. Passing a first id above the
// last, such as 1 and 0, ends the refusal.
void HostWnd_SetTimerRefusal(uint32_t first, uint32_t last)
{
    gRefuseFirst = first;
    gRefuseLast = last;
}
