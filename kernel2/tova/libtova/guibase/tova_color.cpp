// Second-line GUI base: RGB to and from hue, saturation and value (0-255 scale).
#include "tova/libtova/guibase/tova_color.h"

namespace tova2 {

namespace {

// A component past a byte would spill into its neighbour's bits.
uint32_t Component(int64_t v) { return v > 255 ? 255u : v < 0 ? 0u : uint32_t(v); }

}  // namespace

TColor Color_FromHSV(int32_t hue, int32_t saturation, int32_t value)
{
    int64_t h = int64_t(hue) % TOVA_HUE_FULL_TURN;
    // The remainder keeps the sign of the hue, so -15360 becomes 76800, which is sector 5.
    if (h < 0)
        h += TOVA_HUE_FULL_TURN;
    const int64_t s = saturation, v = value;
    // Sixths of a turn, then the 0 to 255 place within one: hue 23040 gives 384, so sector 1 and f
    // 128.
    const int64_t sector = (h / 60) / 256;
    const int64_t f = (h / 60) % 256;
    const int64_t p = (256 - s) * v / 256;
    const int64_t q = (256 - s * f / 256) * v / 256;
    const int64_t t = (256 - (256 - f) * s / 256) * v / 256;
    int64_t r, g, b;
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    // A saturation over 256 makes p negative, and Component turns that to 0.
    return Component(r) << 16 | Component(g) << 8 | Component(b);
}

int32_t TColor_ToHSV(TColor color, int32_t* out_hue, int32_t* out_saturation, int32_t* out_value)
{
    const int32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const int32_t max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int32_t min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    int32_t hue = 0, saturation = 0;
    if (max != 0) {
        // Full red gives 255 * 256 / 255 = 256, one past the scale, hence the cut to 255.
        saturation = (max - min) * 256 / max;
        if (saturation > 255)
            saturation = 255;
    }
    // Saturation is 0 exactly when max equals min, so this test also keeps range from being 0 in
    // the divisions below.
    if (saturation != 0) {
        const int32_t range = max - min;
        if (r == max)
            hue = (g - b) * 15360 / range;
        else if (g == max)
            hue = (b - r) * 15360 / range + 30720;
        else
            hue = (r - g) * 15360 / range + 61440;
        // Magenta, 0xFF00FF, takes the red branch with -255 * 15360 / 255 = -15360 and ends at
        // 76800.
        if (hue < 0)
            hue += TOVA_HUE_FULL_TURN;
    }
    if (out_hue)
        *out_hue = hue;
    if (out_saturation)
        *out_saturation = saturation;
    if (out_value)
        *out_value = max;
    return saturation;
}

}  // namespace tova2
