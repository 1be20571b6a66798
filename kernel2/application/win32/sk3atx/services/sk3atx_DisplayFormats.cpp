// The display's pixel formats: the depths and headers are the first line's
// (one implementation), under this host's names.
#include "application/win32/sk3atx/services/sk3atx_DisplayFormats.h"

namespace tova2 {

int32_t ColorModeDepth(int32_t colorMode) { return ColourModeToDepth(colorMode); }

int32_t ColorModeIndex(int32_t colorMode) { return colorMode >= 1 && colorMode <= 4 ? colorMode - 1 : -1; }

void BuildDisplayHeader(TDisplayDepth* display, int32_t colorMode) { DisplayDepth_MakeHeader(display, colorMode); }

}  // namespace tova2
