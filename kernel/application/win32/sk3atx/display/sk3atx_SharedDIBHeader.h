// Host layer: the bit-field description of 32-bit drawing that both kernel lines' hosts keep.
#pragma once

#include <cstdint>

// The bit-field header of 32-bit drawing, allocated once at start.
struct TSharedDIBHeader {
    int32_t fSize;  // 40
    int32_t fWidth;
    int32_t fHeight;  // negative: top-down rows
    int16_t fPlanes;
    int16_t fBitCount;
    int32_t fCompression;  // 3: bit fields
    int32_t fImageSize;
    int32_t fXPelsPerMeter;
    int32_t fYPelsPerMeter;
    int32_t fClrUsed;
    int32_t fClrImportant;
    uint32_t fMasks[3];
};
static_assert(sizeof(TSharedDIBHeader) == 52);
