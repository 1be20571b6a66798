// GUI base: the engine's colour word and its hue, saturation and value.
//
// TColor is 0x00RRGGBB; the top byte is alpha and 0xFF000000 means no colour.
// Hue is in 1/256 degree (0 to 92,159; 15,360 is 60 degrees).
#pragma once

#include "tova/libtova/tova_base.h"

using TColor = uint32_t;
inline constexpr TColor kTColorNone = 0xFF000000u;

// Saturation and value on a 0 to 256 scale.
TColor Color_FromHSV(int32_t hue, int32_t saturation, int32_t value);
// Saturation and value on a 0 to 255 scale.
void TColor_ToHSV(TColor color, int32_t* hue, int32_t* saturation, int32_t* value);
