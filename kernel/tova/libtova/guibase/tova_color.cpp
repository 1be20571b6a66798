// GUI base: colour conversions between RGB and HSV.
#include "tova/libtova/guibase/tova_color.h"

// Converts colours both ways in integer arithmetic and keeps no state. One direction splits the
// hue into a 60 degree sector and a fraction of 256, and the sector picks which channel is full,
// lowest or sloping; the other finds the sector from the largest channel. Hue 7680 with saturation
// and value 256 gives sector 0, fraction 128 and channels 256, 128, 0, packed as 0xFF8000.
TColor Color_FromHSV(int32_t hue, int32_t saturation, int32_t value)
{
    int64_t h = hue, s = saturation, v = value;
    int64_t q = h / 60;
    int64_t f = q % 256;
    int64_t sector = (q - f) / 256;
    int64_t p = v * (256 - s) / 256;
    int64_t r = v * (256 - s * f / 256) / 256;
    int64_t t = v * (256 - s * (256 - f) / 256) / 256;
    int64_t red = 0, green = 0, blue = 0;
    switch (sector) {
    case 0: red = v; green = t; blue = p; break;
    case 1: red = r; green = v; blue = p; break;
    case 2: red = p; green = v; blue = t; break;
    case 3: red = p; green = r; blue = v; break;
    case 4: red = t; green = p; blue = v; break;
    case 5: red = v; green = p; blue = r; break;
    default: TOVA_ASSERT(sector >= 0 && sector <= 5); break;
    }
    // A channel of 256 would carry into its neighbour when packed.
    if (red > 255) red = 255;
    if (green > 255) green = 255;
    if (blue > 255) blue = 255;
    return TColor(uint32_t(red * 65536 + green * 256 + blue));
}

void TColor_ToHSV(TColor color, int32_t* hue, int32_t* saturation, int32_t* value)
{
    int32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    int32_t max = red > green ? red : green;
    if (blue > max)
        max = blue;
    int32_t min = red < green ? red : green;
    if (blue < min)
        min = blue;
    *value = max;
    int32_t s = max == 0 ? 0 : (max - min) * 256 / max;
    if (s >= 256)
        s = 255;
    *saturation = s;
    // A channel difference of 1 already gives at least 256 / 255 = 1, so s is 0 only for greys,
    // and d below cannot be 0.
    if (s == 0) {
        *hue = 0;
        return;
    }
    int32_t d = max - min;
    int32_t h;
    if (red == max)
        h = (green - blue) * 15360 / d;
    else if (green == max)
        h = (blue - red) * 15360 / d + 30720;
    else
        h = (red - green) * 15360 / d + 61440;
    // Red 255, green 0, blue 128 gives -7710, which wraps to 84450.
    if (h < 0)
        h += 92160;
    *hue = h;
}
