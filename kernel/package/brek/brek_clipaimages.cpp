// Snippet cards: the built-in card pictures.
#include "package/brek/brek_clipaimages.h"

#include "kernel/package/brek/cardart/brek_cardart.h"
#include "platform/gfx/gfx.h"
#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdint>
#include <cstring>

namespace {

// Builds the card pictures in memory: decoration bitmaps tinted by colour set, the table of
// category icons, the placeholder icon and the doubled button surface. Bitmaps are written into
// tank blocks that pass to the caller, while the icon table keeps its packed block and its entries
// point into it. Foreign picture bytes go through TWholeDecode, which runs a decoder class to its
// end; the class must be initialized before it and finalized after its release.
constexpr uint32_t kMemoryFrom_Cards = TOVA_MEMFROM_ANONYMOUS;

uint8_t* Alloc(int32_t size, bool zero)
{
    // A size of zero or less still asks for one byte, so a nil result means that memory ran out.
    TovaMemoryFromScope from(kMemoryFrom_Cards);
    void* block = zero ? tova_std_memory_zeroalloc(size > 0 ? size : 1) : tova_std_memory_alloc(size > 0 ? size : 1);
    return static_cast<uint8_t*>(block);
}

// ---- Decoration bitmaps ----------------------------------------------------------------

// The picture sizes and the file sizes the pictures are stored at (some
// files carry two bytes after their rows).
struct TDecoration {
    int32_t fWidth;
    int32_t fHeight;
    int32_t fFileSize;
};
// Indexed by decoration kind. The 240 x 101 picture needs 54 + 720 * 101 = 72774 bytes and is
// stored at 72776; the 240 x 39 one fills its 28134 bytes exactly.
constexpr TDecoration kDecorations[] = {
    {240, 101, 72776}, {240, 100, 72056}, {240, 101, 72776}, {240, 39, 28134}, {70, 22, 4720}};
constexpr int32_t kBmpHeaderSize = 54;

// Bitmap rows are padded to a multiple of four bytes: 70 pixels take 210 bytes and are stored as
// 212.
constexpr int32_t Stride(int32_t width) { return (width * 3 + 3) / 4 * 4; }
static_assert(kBmpHeaderSize + Stride(240) * 101 <= 72776 && kBmpHeaderSize + Stride(240) * 39 <= 28134 &&
              kBmpHeaderSize + Stride(70) * 22 <= 4720);

// The card colour sets: face colour 0x00RRGGBB.
constexpr uint32_t kColours[] = {0xFFFFFF, 0xDDEEFF, 0xFFE0E0, 0xE0FFE0, 0xFFFFD0,
                                 0xF0E0FF, 0xFFE8C8, 0xE0F8F8, 0xE8E8E8, 0xFFD8F0};

// The packed block of the icon table, written once: per entry the name's
// length, the name, the data's size and the data.
uint8_t* PackIcons(int32_t* blockSize)
{
    uint8_t* scratch = Alloc(kClipaIconScratch_Bytes, false);
    auto* child = reinterpret_cast<int16_t*>(Alloc(static_cast<int32_t>(sizeof(int16_t)) * kClipaIconChild_Count, false));
    uint8_t* block = nullptr;
    if (scratch && child) {
        // Without a target block the packer only measures. The second call repeats the work into a
        // block of exactly that size.
        const int32_t total = ClipaIcons_Pack(nullptr, scratch, child);
        block = Alloc(total, false);
        if (block)
            *blockSize = ClipaIcons_Pack(block, scratch, child);
    }
    // Both work buffers are freed on each path, also when one of them could not be had; the packed
    // block passes to the caller.
    if (scratch)
        tova_std_memory_free(scratch);
    if (child)
        tova_std_memory_free(child);
    return block;
}

// The reader of the packed block: bounds-checked little-endian fields.
struct TByteReader {
    const uint8_t* fAt;
    const uint8_t* fEnd;
    bool fFailed;
    uint32_t U32()
    {
        // A failure sticks: after it Take returns nil, so a caller can read a whole entry and test
        // fFailed once.
        if (fEnd - fAt < 4) {
            fFailed = true;
            return 0;
        }
        // The top byte is made unsigned before its shift, as it could otherwise reach the sign bit
        // of an int. Bytes 04 01 00 00 read as 260.
        const uint32_t v = fAt[0] | fAt[1] << 8 | fAt[2] << 16 | static_cast<uint32_t>(fAt[3]) << 24;
        fAt += 4;
        return v;
    }
    const uint8_t* Take(uint32_t n)
    {
        // The lengths are compared unsigned, so a huge length from the block fails here instead of
        // turning negative and moving the pointer backwards.
        if (fFailed || static_cast<uint32_t>(fEnd - fAt) < n) {
            fFailed = true;
            return nullptr;
        }
        const uint8_t* at = fAt;
        fAt += n;
        return at;
    }
};

// The placeholder icon without its trailer byte: ten rows of colour 0.
constexpr uint8_t kPlaceholder[kClipaPlaceholder_Size - 1] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0A, 0x00, 0x0A, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
    0x0A, 0x00, 0x0A, 0x00, 0x00, 0x02, 0x08, 0x84, 0x8F, 0xA9, 0xCB, 0xED, 0x0F, 0x63, 0x2B, 0x00};

}  // namespace

void ClipaDecoration_Size(int32_t kind, int32_t* width, int32_t* height)
{
    const bool known = kind >= 0 && kind <= kClipaDecoration_Button;
    *width = known ? kDecorations[kind].fWidth : 0;
    *height = known ? kDecorations[kind].fHeight : 0;
}

void ClipaViewer_ButtonSize(int32_t* width, int32_t* height)
{
    *width = kClipaButton_Width;
    *height = kClipaButton_Height;
}

int32_t ClipaBitmaps_Get(int32_t kind, uint8_t** data, int32_t* size, int32_t colour)
{
    if (kind < 0 || kind > kClipaDecoration_Button)
        return 0;
    const TDecoration& d = kDecorations[kind];
    // A snip's header and footer take a deeper tone of its colour than its
    // body, so that its face stands out from the text below it.
    const uint32_t light = kColours[colour >= 0 && colour <= 9 ? colour : 1];
    // Each channel is scaled by 13/16 on its own so that none borrows from its neighbour: set 1,
    // 0xDDEEFF, becomes 0xB3C1CF for the header and footer.
    const uint32_t face = kind == kClipaDecoration_SnipHeader || kind == kClipaDecoration_SnipFooter
                              ? ((light >> 16 & 0xFF) * 13 / 16) << 16 | ((light >> 8 & 0xFF) * 13 / 16) << 8 |
                                    (light & 0xFF) * 13 / 16
                              : light;
    // Zeroed, so bytes of the file that lie behind the picture rows start out defined.
    uint8_t* bmp = Alloc(d.fFileSize, true);
    if (!bmp)
        return 0;
    (void)ClipaBitmap_Write(bmp, d.fWidth, d.fHeight, d.fFileSize, face);
    *data = bmp;
    *size = d.fFileSize;
    return 1;
}

int32_t ClipaImageTable_Build(TClipaImageTable* table)
{
    // The table must be zero-filled or built earlier, because clearing it frees whatever fBlock
    // holds.
    ClipaImageTable_Clear(table);
    int32_t blockSize = 0;
    uint8_t* block = PackIcons(&blockSize);
    if (!block)
        return 0;
    table->fBlock = block;
    table->fBlockSize = blockSize;
    TByteReader r{block, block + blockSize, false};
    for (TClipaImageEntry& entry : table->fEntries) {
        const uint32_t nameLength = r.U32();
        const uint8_t* name = r.Take(nameLength);
        const uint32_t size = r.U32();
        const uint8_t* data = r.Take(size);
        // The name has to leave room for its zero, so 15 bytes is the longest. A bad entry ends
        // the reading; entries before it stay usable and the rest keep the empty state from the
        // clearing.
        if (r.fFailed || nameLength >= sizeof entry.fName)
            break;
        std::memcpy(entry.fName, name, nameLength);
        entry.fName[nameLength] = 0;
        // Nil data is the mark of an empty entry, which both getters refuse.
        entry.fData = size > 0 ? data : nullptr;
        entry.fSize = static_cast<int32_t>(size);
    }
    return 1;
}

void ClipaImageTable_Clear(TClipaImageTable* table)
{
    if (table->fBlock)
        tova_std_memory_free(table->fBlock);
    std::memset(table, 0, sizeof *table);
}

int32_t ClipaImageTable_GetName(const TClipaImageTable* table, int32_t index, const char** name)
{
    if (!table || index < 0 || index >= kClipaImageTable_Count || !table->fEntries[index].fData)
        return 0;
    *name = table->fEntries[index].fName;
    return 1;
}

int32_t ClipaImageTable_GetData(const TClipaImageTable* table, int32_t index, const uint8_t** data, int32_t* size)
{
    if (!table || index < 0 || index >= kClipaImageTable_Count || !table->fEntries[index].fData)
        return 0;
    *data = table->fEntries[index].fData;
    *size = table->fEntries[index].fSize;
    return 1;
}

namespace {

// A picture held whole in memory, decoded by one decoder class: progress
// runs until the decoder says it is done, as the data will not grow.
struct TWholeDecode {
    TWWWPixelMapModule fPixmaps{};
    TWWWImageModule fImages{};
    TWWWImage fImage{};
    TImageDecoder fDecoder{};
    bool fDecoded = false;
    bool fReleased = false;

    TWholeDecode(TImageDecoderClass* decoderClass, const uint8_t* data, int32_t length)
    {
        WWWPixelMap_Initialize(&fPixmaps);
        WWWImage_Initialize(&fImages, &fPixmaps);
        fImage = WWWImage_New(&fImages);
        // Without an image or a decoder the loop below does not run, the code stays at "continue"
        // and fDecoded stays false.
        fDecoder = fImage ? ImageDecoder_New(decoderClass) : TImageDecoder{};
        // A call ends at a window of new bytes or at a frame, and every frame
        // takes bytes of its own, so the calls are bounded by the length; a
        // decoder that never ends is refused.
        const int32_t calls = length < INT32_MAX - 16 ? length + 16 : INT32_MAX;
        int32_t code = TOVA_POLL_CONTINUE;
        // A length of 100 allows at most 116 calls.
        for (int32_t i = 0; fDecoder && i < calls && !(code & (TOVA_POLL_DONE | TOVA_POLL_ERROR)); ++i)
            code = TImageDecoder_Progress(fDecoder, fImage, data, length, length, -1, -1);
        // An error outweighs an end: a code with both bits set counts as not decoded.
        fDecoded = (code & (TOVA_POLL_DONE | TOVA_POLL_ERROR)) == TOVA_POLL_DONE;
    }
    ~TWholeDecode() { Release(); }
    void Release()
    {
        // The destructor calls this too, so a second call must do nothing. The decoder and the
        // image go before the modules they were made from.
        if (fReleased)
            return;
        fReleased = true;
        if (fDecoder)
            TImageDecoder_Delete(fDecoder);
        if (fImage)
            TWWWImage_Delete(fImage);
        WWWImage_Finalize(&fImages);
        WWWPixelMap_Finalize(&fPixmaps);
    }
};

}  // namespace

plat::gfx::Surface* ClipaButton_NewSurface(const void* bmp, int32_t length)
{
    if (!bmp || length <= 0)
        return nullptr;
    TImageDecoderClass bmpClass{};
    BMPDecoder_Initialize(&bmpClass);
    TWholeDecode decode(&bmpClass, static_cast<const uint8_t*>(bmp), length);
    const TWWWImage image = decode.fImage;
    plat::gfx::Surface* surface = nullptr;
    if (decode.fDecoded && TWWWImage_Frames(image) > 0) {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        const auto* pixels = map ? static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr)) : nullptr;
        // Only a 32-bit picture of exactly half the button size, 70 x 22, is taken; this also
        // keeps the halved coordinates below inside the pixel map.
        if (pixels && map->fPixelMapType == TOVA_WWWPIXMAP_RGB32 && map->fWidth * 2 == kClipaButton_Width &&
            map->fHeight * 2 == kClipaButton_Height) {
            plat::gfx::DibHeader header;
            header.width = kClipaButton_Width;
            // A negative height asks for rows from the top down, as in a Windows bitmap header.
            header.height = -kClipaButton_Height;
            header.bitsPerPixel = 32;
            surface = plat::gfx::SurfaceNew(header);
            for (int32_t y = 0; surface && y < kClipaButton_Height; ++y)
                for (int32_t x = 0; x < kClipaButton_Width; ++x) {
                    uint32_t word = 0;
                    // Each source pixel fills a 2 x 2 square: targets (0,0) to (1,1) read source
                    // (0,0), and (139,43) reads (69,21). The mask drops the word's top byte.
                    std::memcpy(&word, pixels + static_cast<size_t>(y / 2) * map->fRowBytes + (x / 2) * 4, 4);
                    surface->setPixel(x, y, word & 0xFFFFFF);
                }
        }
        if (pixels)
            TWWWPixelMap_UnlockPixel(map);
        if (map)
            TWWWImage_UnlockPixelMap(image, 0);
    }
    // Released by hand because the destructor would run only after the decoder class below is
    // finalized.
    decode.Release();
    BMPDecoder_Finalize(&bmpClass);
    return surface;
}

void ClipaPlaceholder_Get(uint8_t (&out)[kClipaPlaceholder_Size])
{
    std::memcpy(out, kPlaceholder, sizeof kPlaceholder);
    // The constant holds the first 48 bytes; the GIF trailer completes the 49.
    out[kClipaPlaceholder_Size - 1] = 0x3B;
}

bool ClipaImage_IsDecodable(const void* data, int32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || length < 4)
        return false;
    // A header alone names a size; only the whole decode shows a picture.
    if (length >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0)) {
        TGIFDecoderClass gif{};
        GIFDecoder_Initialize(&gif);
        // The temporary is destroyed at the end of this statement, so its decoder is gone before
        // the class is finalized.
        const bool decoded = TWholeDecode(&gif.fBase, bytes, length).fDecoded;
        GIFDecoder_Finalize(&gif);
        return decoded;
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        TIJGJPEGDecoderClass jpeg{};
        IJGJPEGDecoder_Initialize(&jpeg);
        const bool decoded = TWholeDecode(&jpeg.fBase, bytes, length).fDecoded;
        IJGJPEGDecoder_Finalize(&jpeg);
        return decoded;
    }
    return false;
}
