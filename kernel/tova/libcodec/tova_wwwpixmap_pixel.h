// Pixel map: the exact channel formulas of the pixel types.
//
// Reductions keep the top bits of each 8-bit channel (truncation, no
// rounding); expansions put 5-bit channels into the top bits of a byte. p is a
// 32-bit word (transparency byte 24-31, red 16-23, green 8-15, blue 0-7), q a
// 16-bit value; every shift is logical.
#pragma once

#include <cstdint>

namespace wwwpixmap {

// ---- From a 32-bit word --------------------------------------------------------------------
constexpr uint8_t PixelRGB8(uint32_t p)
{
    return static_cast<uint8_t>(((p >> 16) & 0xE0) | ((p >> 11) & 0x1C) | ((p >> 6) & 0x03));
}
constexpr uint16_t PixelRGB16(uint32_t p)
{
    return static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}
// The RGB16 value as it lies in memory high byte first, read back as a
// little-endian word: first byte in bits 0-7, second in bits 8-15.
constexpr uint16_t PixelRGB16RE(uint32_t p)
{
    const uint32_t first = ((p >> 16) & 0xF8) | ((p >> 13) & 0x07);
    const uint32_t second = ((p >> 5) & 0xE0) | ((p >> 3) & 0x1F);
    return static_cast<uint16_t>(first | (second << 8));
}
constexpr uint16_t PixelRGB12(uint32_t p)
{
    return static_cast<uint16_t>((((p >> 20) & 0x0F) << 8) | (((p >> 12) & 0x0F) << 4) | ((p >> 4) & 0x0F));
}
constexpr uint16_t PixelARGB16(uint32_t p)
{
    if (p >= 0xFF000000u)
        return 0x8000;
    return static_cast<uint16_t>(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
}
constexpr uint16_t PixelRGAB16(uint32_t p)
{
    if (p >= 0xFF000000u)
        return 0;
    return static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07C0) | 0x0020 | ((p >> 3) & 0x001F));
}
constexpr uint32_t PixelSame32(uint32_t p) { return p; }
constexpr uint8_t MaskOf32(uint32_t p) { return static_cast<uint8_t>(p >> 24); }

// ---- From 16-bit values --------------------------------------------------------------------
// ARGB16 to RGAB16: transparent becomes 0; red and green move up one bit and
// bit 5 marks the pixel opaque.
constexpr uint16_t PixelRGAB16FromARGB16(uint16_t q)
{
    if (q & 0x8000)
        return 0;
    return static_cast<uint16_t>((q & 0x001F) | 0x0020 | ((q >> 5) << 6));
}
// ARGB16 (q already assembled from its two big-endian bytes) to a 32-bit word.
constexpr uint32_t PixelARGB32FromARGB16(uint16_t q)
{
    return ((q & 0x8000) ? 0xFF000000u : 0u) | (static_cast<uint32_t>((q & 0x7C00) >> 7) << 16) |
           (static_cast<uint32_t>((q & 0x03E0) >> 2) << 8) | (static_cast<uint32_t>(q & 0x001F) << 3);
}

// ---- RGB565 channels (the byte-reversed types' filters) ------------------------------------
constexpr int32_t Red565(uint16_t v) { return (v >> 11) & 0x1F; }
constexpr int32_t Green565(uint16_t v) { return (v >> 5) & 0x3F; }
constexpr int32_t Blue565(uint16_t v) { return v & 0x1F; }
constexpr uint16_t Pack565(int32_t red, int32_t green, int32_t blue)
{
    return static_cast<uint16_t>((red << 11) | (green << 5) | blue);
}

}  // namespace wwwpixmap
