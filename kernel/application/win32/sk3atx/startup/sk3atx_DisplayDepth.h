// The display depth of the host's drawing panes and the bitmap header of
// their off-screen drawing, as both kernel lines' hosts make them at start.
#pragma once

#include <cstdint>

// The bitmap header of the panes' DIB sections: 40 bytes of header and the
// three bit-field masks, as the platform's DIB sections take it.
struct TDisplayBitmapHeader {
    uint32_t fSize;  // 40
    int32_t fWidth;
    int32_t fHeight;
    uint16_t fPlanes;
    uint16_t fBitCount;
    uint32_t fCompression;  // 3: bit fields
    uint32_t fSizeImage;
    int32_t fXPelsPerMeter;
    int32_t fYPelsPerMeter;
    uint32_t fClrUsed;
    uint32_t fClrImportant;
    uint32_t fMasks[3];  // red, green, blue
};

struct TDisplayDepth {
    // The header is made before the core's tank exists, so the record holds
    // its storage; fHeader points at it while a header is made.
    TDisplayBitmapHeader* fHeader;
    int32_t fDIBMode;
    int32_t fDepth;  // bits per pixel
    int32_t fReserved;
    TDisplayBitmapHeader fHeaderStore;
};

void DisplayDepth_Construct(TDisplayDepth* depth);
void DisplayDepth_MakeHeader(TDisplayDepth* depth, int32_t colourMode);
void DisplayDepth_FreeHeader(TDisplayDepth* depth);
int32_t ColourModeToDepth(int32_t colourMode);

// The native pixel-map types a browser of either line is told for a
// display depth, as (kind, type) pairs in the order they are given.
struct TNativePixelMapType {
    int32_t fKind;
    int32_t fType;
};
void DisplayDepth_NativePixelMapTypes(int32_t depth, TNativePixelMapType out[2]);
