// Host layer: how both code lines draw the bar between two frames of a frame
// set. Both kernels' frame bars compile this one source; it reads only the
// platform's windows.
#pragma once

#include <cstdint>

#include "platform/loop/messages.h"

// Fills the bar's window with the colour (0x00RRGGBB, taken as a
// palette-relative colour); with edges, a raised edge runs along it: light
// grey and white on its leading side, dark grey and black on its trailing one.
void FrameBarFace_Paint(plat::WindowHandle window, bool vertical, uint32_t rgb, bool edges);
