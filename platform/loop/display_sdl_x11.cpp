// X errors of the sdl back end: a wake sent to a window that is gone is passed over.
//
// A thread that posts to the display thread while it waits makes SDL send a
// client message to its newest window. When that window is a dialog or a
// menu closing at the same moment (the user's click woke the display thread,
// which destroyed the window before the sender's request reached the server),
// the server answers BadWindow, and Xlib's default handler ends the program.
// Kept apart from display_sdl.cpp: Xlib's headers define macros (None, Bool,
// Status) that would clash with the back end's own names.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/loop/display_sdl.h"
#include "platform/sys/debug.h"

namespace plat::detail {

namespace {

XErrorHandler gPrevious = nullptr;

int OnXError(::Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        DebugPrintf("display: a wake for window 0x%lx came after it had gone\n", error->resourceid);
        return 0;
    }
    return gPrevious ? gPrevious(display, error) : 0;
}

}  // namespace

void PassOverWakesToGoneWindows()
{
    if (gPrevious)
        return;
    gPrevious = XSetErrorHandler(OnXError);
}

}  // namespace plat::detail
