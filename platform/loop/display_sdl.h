// The sdl display back end's factory, for the back-end selection.
#pragma once

#include "platform/loop/display.h"

namespace plat::detail {

// The SDL back end, or nullptr when SDL's video subsystem does not start.
DisplayBackend* MakeSdlDisplay();

}  // namespace plat::detail
