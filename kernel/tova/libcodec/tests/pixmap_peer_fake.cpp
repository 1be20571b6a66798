// The host's pixel-order peer as the tests' host does it: red and blue change
// places, the top byte is cleared, and for ARGB32 it goes to the mask.
#include "pixmap_test_support.h"


PeerCall gPeerCall;

extern "C" int32_t tovaPixelMapOptimizePeer(int32_t in_src_type, int32_t in_width, int32_t in_height,
                                            void* io_pixels, uint8_t* out_mask, int32_t in_reserved,
                                            int32_t in_to_type)
{
    gPeerCall.calls++;
    gPeerCall.sourceType = in_src_type;
    gPeerCall.width = in_width;
    gPeerCall.height = in_height;
    gPeerCall.gotMask = out_mask != nullptr;
    gPeerCall.reserved = in_reserved;
    gPeerCall.targetType = in_to_type;
    if (in_src_type != TOVA_WWWPIXMAP_RGB32 && in_src_type != TOVA_WWWPIXMAP_ARGB32)
        return 0;
    uint8_t* row = static_cast<uint8_t*>(io_pixels);
    for (int32_t y = 0; y < in_height; ++y, row += in_width * 4) {
        for (int32_t x = 0; x < in_width; ++x) {
            uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            if (in_src_type == TOVA_WWWPIXMAP_ARGB32 && out_mask)
                *out_mask++ = static_cast<uint8_t>(p >> 24);
            p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
            std::memcpy(row + 4 * x, &p, 4);
        }
    }
    return 0;
}
