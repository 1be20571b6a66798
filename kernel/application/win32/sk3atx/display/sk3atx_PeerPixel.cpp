// Host layer: pixel-order conversion of 32-bit pixel rows for the display.
#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_Peer.h"

SK3ATX_EXPORT int32_t tovaPixelMapOptimizePeer(int32_t in_src_type, int32_t in_width, int32_t in_height,
                                               void* io_pixels, uint8_t* out_mask, int32_t, int32_t)
{
    if ((in_src_type != 1 && in_src_type != 2) || !io_pixels || in_width <= 0 || in_height <= 0)
        return 0;
    uint8_t* row = static_cast<uint8_t*>(io_pixels);
    uint8_t* alpha = out_mask;
    for (int32_t y = 0; y < in_height; ++y) {
        for (int32_t x = 0; x < in_width; ++x) {
            uint8_t* px = row + intptr_t(x) * 4;
            // Little-endian word: byte 0 is the lowest.
            uint32_t p = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
            // The mask is filled without row padding, one byte a pixel, and only for type 2. It
            // must be taken here, as the swap below drops the top byte.
            if (in_src_type == 2 && alpha)
                *alpha++ = uint8_t(p >> 24);
            // Bytes 0 and 2 change places and the top byte becomes 0: 0x80112233 turns into
            // 0x00332211.
            uint32_t q = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
            px[0] = uint8_t(q);
            px[1] = uint8_t(q >> 8);
            px[2] = uint8_t(q >> 16);
            px[3] = uint8_t(q >> 24);
        }
        // A row of 4-byte pixels is already a multiple of 4, so the rounding adds nothing.
        row += (intptr_t(in_width) * 4 + 3) & ~intptr_t(3);
    }
    return 0;
}
