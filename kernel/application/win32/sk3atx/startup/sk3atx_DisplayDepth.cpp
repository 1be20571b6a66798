// The display depth and the off-screen bitmap header.
#include "application/win32/sk3atx/startup/sk3atx_DisplayDepth.h"

#include <cstring>

// DIB mode has to be switched on after the clearing: with 0 there, DisplayDepth_MakeHeader returns
// at once and sets neither a depth nor a header.
void DisplayDepth_Construct(TDisplayDepth* depth)
{
    std::memset(static_cast<void*>(depth), 0, sizeof(*depth));
    depth->fHeader = nullptr;
    depth->fDIBMode = 1;
}

// Mode 5 has no case of its own and gives 32, as does any number outside 0 to 6.
int32_t ColourModeToDepth(int32_t colourMode)
{
    switch (colourMode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 4: return 16;
    case 6: return 15;
    default: return 32;
    }
}

void DisplayDepth_MakeHeader(TDisplayDepth* depth, int32_t colourMode)
{
    if (!depth->fDIBMode)
        return;
    depth->fDepth = ColourModeToDepth(colourMode);
    // Cleared first, so that a depth of 1, 2, 4 or 8, which returns below without a header, leaves
    // no pointer to one made earlier.
    depth->fHeader = nullptr;
    TDisplayBitmapHeader header{};
    header.fSize = 40;
    header.fPlanes = 1;
    header.fCompression = 3;
    if (depth->fDepth == 32) {
        header.fBitCount = 32;
        header.fMasks[0] = 0xFF0000;
        header.fMasks[1] = 0xFF00;
        header.fMasks[2] = 0xFF;
    } else if (depth->fDepth == 15 || depth->fDepth == 16) {
        // 15-bit modes are drawn as 16-bit 565 pixels.
        header.fBitCount = 16;
        // Five bits of red, six of green and five of blue: 0xF800, 0x07E0 and 0x001F together fill
        // the 16 bits without overlap.
        header.fMasks[0] = 0xF800;
        header.fMasks[1] = 0x07E0;
        header.fMasks[2] = 0x001F;
    } else {
        return;
    }
    depth->fHeaderStore = header;
    // The pointer leads into the record itself, so a copied record would still point at the
    // storage of the one it was copied from.
    depth->fHeader = &depth->fHeaderStore;
}

void DisplayDepth_FreeHeader(TDisplayDepth* depth)
{
    depth->fHeader = nullptr;
}

void DisplayDepth_NativePixelMapTypes(int32_t depth, TNativePixelMapType out[2])
{
    // A 15-bit display names kind 1 twice: kind 2 keeps its default.
    if (depth == 15) {
        out[0] = {1, 10};
        out[1] = {1, 10};
    } else if (depth == 16) {
        out[0] = {1, 4};
        out[1] = {2, 8};
    } else {
        out[0] = {1, 1};
        out[1] = {2, 2};
    }
}
