// Host layer: the settings that only the host layer and the operator glue
// read, and the scrolling of an enlarged page.
#pragma once

#include "sk3atx_BrowserGlue.h"

// The fraction of a zoom rate 0 to 6 (800% to 25%); 1/1 for another value.
void HostSettings_ZoomFraction(int32_t zoomRate, int32_t* numerator, int32_t* denominator);
// An enlarged page (zoom rate 0 to 2) scrolls its frame by -dx and its root
// pane by dy; at other rates nothing moves.
void HostSettings_SetScroll(CBrowserGlue* glue, int32_t dx, int32_t dy);
// The root pane's vertical scroll values while enlarged; the outputs are
// left alone otherwise.
void HostSettings_GetVScrollInfo(CBrowserGlue* glue, int32_t* position, int32_t* extent);
