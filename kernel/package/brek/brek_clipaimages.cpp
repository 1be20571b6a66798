// Snippet cards: decoration bitmaps.
#include "package/brek/brek_clipaimages.h"

#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

namespace {

struct TSize {
    int32_t fWidth;
    int32_t fHeight;
};
constexpr TSize kSizes[] = {{240, 200}, {240, 120}, {240, 16}, {240, 16}, {kClipaButton_Width, kClipaButton_Height}};

// The card colour sets: face colour 0x00RRGGBB.
constexpr uint32_t kColours[] = {0xFFFFFF, 0xDDEEFF, 0xFFE0E0, 0xE0FFE0, 0xFFFFD0,
                                 0xF0E0FF, 0xFFE8C8, 0xE0F8F8, 0xE8E8E8, 0xFFD8F0};

// The writer of the bitmap file: little-endian fields, explicit widths.
struct TBmpWriter {
    uint8_t* fAt;
    void U16(uint32_t v)
    {
        fAt[0] = static_cast<uint8_t>(v);
        fAt[1] = static_cast<uint8_t>(v >> 8);
        fAt += 2;
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
};

}  // namespace

void ClipaDecoration_Size(int32_t kind, int32_t* width, int32_t* height)
{
    const TSize size = kind >= 0 && kind <= kClipaDecoration_Button ? kSizes[kind] : TSize{0, 0};
    *width = size.fWidth;
    *height = size.fHeight;
}

int32_t ClipaDecoration_Render(int32_t kind, int32_t colour, uint8_t** data, int32_t* length)
{
    if (kind < 0 || kind > kClipaDecoration_Button)
        return TOVA_E_INVAL;
    const TSize size = kSizes[kind];
    const uint32_t face = kind == kClipaDecoration_SnipHeader || kind == kClipaDecoration_SnipFooter
                              ? 0x808080
                              : kColours[colour >= 0 && colour <= 9 ? colour : 1];
    const int32_t stride = (size.fWidth * 3 + 3) / 4 * 4;
    const int32_t pixels = stride * size.fHeight;
    const int32_t total = 54 + pixels;
    uint8_t* bmp = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        bmp = static_cast<uint8_t*>(tova_std_memory_zeroalloc(total));
    }
    if (!bmp)
        return TOVA_E_NOMEM;
    TBmpWriter w{bmp};
    w.U16(0x4D42);  // "BM"
    w.U32(static_cast<uint32_t>(total));
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.U32(static_cast<uint32_t>(size.fWidth));
    w.U32(static_cast<uint32_t>(size.fHeight));  // bottom-up rows
    w.U16(1);
    w.U16(24);
    w.U32(0);
    w.U32(static_cast<uint32_t>(pixels));
    w.U32(2835);
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    for (int32_t y = 0; y < size.fHeight; ++y) {
        uint8_t* row = bmp + 54 + y * stride;
        for (int32_t x = 0; x < size.fWidth; ++x) {
            // A one-pixel darker frame round the face.
            const bool edge = x == 0 || y == 0 || x == size.fWidth - 1 || y == size.fHeight - 1;
            const uint32_t c = edge ? (face >> 1) & 0x7F7F7F : face;
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    *data = bmp;
    *length = total;
    return TOVA_E_OK;
}
