// The sdl display back end's factory, for the back-end selection.
#pragma once

#include "platform/loop/display.h"

namespace plat::detail {

// The SDL back end, or nullptr when SDL's video subsystem does not start.
DisplayBackend* MakeSdlDisplay();

// On an X server: a wake that SDL sends to a window destroyed meanwhile no
// longer ends the program (display_sdl_x11.cpp). Every other X error goes on
// to the handler that was in place.
void PassOverWakesToGoneWindows();

}  // namespace plat::detail
