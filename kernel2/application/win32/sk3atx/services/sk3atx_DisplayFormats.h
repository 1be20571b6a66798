// The display's pixel formats as the host window and the host core take
// them at start-up from the preferences' colour mode.
#pragma once

#include <cstdint>

#include "kernel/application/win32/sk3atx/startup/sk3atx_DisplayDepth.h"

namespace tova2 {

// Bits per pixel of a colour mode: 0 1, 1 2, 2 4, 3 8, 4 16, 6 15, else 32.
int32_t ColorModeDepth(int32_t colorMode);
// Modes 1 to 4 as 0 to 3; -1 for the others.
int32_t ColorModeIndex(int32_t colorMode);
// The off-screen drawing's bitmap header for the mode, the depth stored
// beside it: 16 bits of 565 masks for depths 15 and 16, 32 bits of
// 0xFF0000/0xFF00/0xFF for depth 32, no header for the paletted depths or
// while off-screen drawing is off.
void BuildDisplayHeader(TDisplayDepth* display, int32_t colorMode);

}  // namespace tova2
