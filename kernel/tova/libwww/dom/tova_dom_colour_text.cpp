/*
 * Writes one packed colour as style text into the caller's buffer with no terminating nul, so the
 * returned length marks its end.
 */
#include "kernel/tova/libwww/dom/tova_dom_colour_text.h"

#include <cstring>

namespace {

constexpr uint32_t kNoColour = 0xFF000000u;

}  // namespace

int32_t TDOMStyle_ColorText(uint32_t colour, char* out)
{
    if (colour == kNoColour) {
        std::memcpy(out, "transparent", 11);
        return 11;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = '#';
    for (int32_t i = 0; i < 3; ++i) {
        // Bits 16 to 23 come first: 0x12ABEF gives "#12ABEF".
        const uint32_t byte = (colour >> (16 - 8 * i)) & 0xFF;
        out[1 + 2 * i] = kDigits[byte >> 4];
        out[2 + 2 * i] = kDigits[byte & 0xF];
    }
    return 7;
}
