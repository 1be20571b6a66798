// The colour text both lines' DOM style reads give: "transparent" for
// 0xFF000000, else "#" and six upper-case hexadecimal digits. One library
// both lines link; it allocates nothing and names no peer.
#pragma once

#include <cstdint>

// The length written into `out` (room for 12).
int32_t TDOMStyle_ColorText(uint32_t colour, char* out);
