// Second-line GUI base: colours and their hue, saturation and value.
//
// TColor is 0x00RRGGBB. Hue is in 1/256 degree (0 to 92159, 15360 is 60
// degrees); saturation and value are 0 to 255 (the first line's scale runs to
// 256, so the two lines' conversions differ).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

using TColor = uint32_t;

inline constexpr int32_t TOVA_HUE_FULL_TURN = 92160;

// A hue outside one turn is taken modulo the turn.
TColor Color_FromHSV(int32_t hue, int32_t saturation, int32_t value);
// Writes the three (each out may be nil) and returns the saturation.
int32_t TColor_ToHSV(TColor color, int32_t* out_hue, int32_t* out_saturation, int32_t* out_value);

}  // namespace tova2
