// Snippet cards: the built-in card pictures.
#include "package/brek/brek_clipaimages.h"

#include "platform/gfx/gfx.h"
#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kMemoryFrom_Cards = TOVA_MEMFROM_ANONYMOUS;

uint8_t* Alloc(int32_t size, bool zero)
{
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
constexpr TDecoration kDecorations[] = {
    {240, 101, 72776}, {240, 100, 72056}, {240, 101, 72776}, {240, 39, 28134}, {70, 22, 4720}};
constexpr int32_t kBmpHeaderSize = 54;

constexpr int32_t Stride(int32_t width) { return (width * 3 + 3) / 4 * 4; }
static_assert(kBmpHeaderSize + Stride(240) * 101 <= 72776 && kBmpHeaderSize + Stride(240) * 39 <= 28134 &&
              kBmpHeaderSize + Stride(70) * 22 <= 4720);

// The card colour sets: face colour 0x00RRGGBB.
constexpr uint32_t kColours[] = {0xFFFFFF, 0xDDEEFF, 0xFFE0E0, 0xE0FFE0, 0xFFFFD0,
                                 0xF0E0FF, 0xFFE8C8, 0xE0F8F8, 0xE8E8E8, 0xFFD8F0};

// The writer of the picture files: little-endian fields, explicit widths.
struct TByteWriter {
    uint8_t* fAt;
    void U8(uint32_t v) { *fAt++ = static_cast<uint8_t>(v); }
    void U16(uint32_t v)
    {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(const void* data, int32_t length)
    {
        std::memcpy(fAt, data, static_cast<size_t>(length));
        fAt += length;
    }
};

// ---- GIF pictures ------------------------------------------------------------------------

// Four colours: the smallest code size, two bits.
constexpr int32_t kGifCodeSize = 2;
constexpr int32_t kGifMaxCodes = 4096;
constexpr int32_t kIconPixels = kClipaIcon_Size * kClipaIcon_Size;
// Room for the coded pixels of one icon: at most one 12-bit code per pixel.
constexpr int32_t kLzwRoom = kIconPixels * 2 + 16;

// The LZW coder of GIF image data. `child` holds, per code and next pixel,
// the code of the longer string (0: none yet; new codes start above 5).
struct TLzwCoder {
    uint8_t* fOut;
    int32_t fLength;
    uint32_t fBits;
    int32_t fBitCount;
    int32_t fWidth;
    int32_t fNext;
    int16_t* fChild;

    void Put(int32_t code)
    {
        fBits |= static_cast<uint32_t>(code) << fBitCount;
        fBitCount += fWidth;
        while (fBitCount >= 8) {
            fOut[fLength++] = static_cast<uint8_t>(fBits);
            fBits >>= 8;
            fBitCount -= 8;
        }
    }
    void Reset()
    {
        std::memset(fChild, 0, sizeof(int16_t) * kGifMaxCodes * 4);
        fWidth = kGifCodeSize + 1;
        fNext = (1 << kGifCodeSize) + 2;
    }
    // After a code is written the next one is wider once the table has
    // outgrown the width (decoders widen as they add the same entry).
    void Widen()
    {
        if (fNext >= (1 << fWidth) && fWidth < 12)
            ++fWidth;
    }
};

// The coded pixels (values 0-3): their length in `out`.
int32_t LzwEncode(const uint8_t* pixels, int32_t count, uint8_t* out, int16_t* child)
{
    constexpr int32_t kClear = 1 << kGifCodeSize;
    TLzwCoder coder{out, 0, 0, 0, 0, 0, child};
    coder.Reset();
    coder.Put(kClear);
    int32_t current = pixels[0];
    for (int32_t i = 1; i < count; ++i) {
        const int32_t pixel = pixels[i];
        if (const int16_t longer = child[current * 4 + pixel]) {
            current = longer;
            continue;
        }
        coder.Put(current);
        coder.Widen();
        if (coder.fNext < kGifMaxCodes) {
            child[current * 4 + pixel] = static_cast<int16_t>(coder.fNext++);
        } else {
            coder.Put(kClear);
            coder.Reset();
        }
        current = pixel;
    }
    coder.Put(current);
    coder.Widen();
    coder.Put(kClear + 1);
    if (coder.fBitCount > 0)
        out[coder.fLength++] = static_cast<uint8_t>(coder.fBits);
    return coder.fLength;
}

// A GIF89a file of the coded pixels: its size; written when `out` is given.
int32_t WriteGif(int32_t width, int32_t height, const uint32_t (&palette)[4], const uint8_t* lzw, int32_t lzwLength,
                 uint8_t* out)
{
    const int32_t blocks = (lzwLength + 254) / 255;
    const int32_t size = 6 + 7 + 12 + 8 + 10 + 1 + lzwLength + blocks + 1 + 1;
    if (!out)
        return size;
    TByteWriter w{out};
    w.Bytes("GIF89a", 6);
    w.U16(static_cast<uint32_t>(width));
    w.U16(static_cast<uint32_t>(height));
    w.U8(0x80 | (1 << 4) | 1);  // a global table of four colours
    w.U8(0);
    w.U8(0);
    for (uint32_t c : palette) {
        w.U8(c >> 16);
        w.U8(c >> 8);
        w.U8(c);
    }
    w.Bytes("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);  // colour 0 is transparent
    w.U8(0x2C);
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<uint32_t>(width));
    w.U16(static_cast<uint32_t>(height));
    w.U8(0);
    w.U8(kGifCodeSize);
    for (int32_t at = 0; at < lzwLength; at += 255) {
        const int32_t n = lzwLength - at < 255 ? lzwLength - at : 255;
        w.U8(static_cast<uint32_t>(n));
        w.Bytes(lzw + at, n);
    }
    w.U8(0);
    w.U8(0x3B);
    return size;
}

// The face colours of the icons, by number.
constexpr uint32_t kIconFaces[] = {0x3C78D8, 0xE06666, 0x6AA84F, 0xF1C232, 0x8E7CC3, 0x45B0B0};

// Icon n: a framed face in one of six colours with the number's eight bits
// as dark squares, so that every icon differs from the others.
void DrawIcon(int32_t number, uint8_t* pixels)
{
    for (int32_t y = 0; y < kClipaIcon_Size; ++y) {
        for (int32_t x = 0; x < kClipaIcon_Size; ++x) {
            const bool edge = x == 0 || y == 0 || x == kClipaIcon_Size - 1 || y == kClipaIcon_Size - 1;
            uint8_t value = edge ? 1 : 2;
            const int32_t column = (x - 3) / 6, row = (y - 8) / 8;
            const bool inSquare = x >= 3 && y >= 8 && column < 4 && row < 2 && (x - 3) % 6 < 5 && (y - 8) % 8 < 5;
            if (!edge && inSquare && (number >> (row * 4 + column) & 1))
                value = 3;
            pixels[y * kClipaIcon_Size + x] = value;
        }
    }
}

// Icon n's GIF file: its size; written when `out` is given.
int32_t IconGif(int32_t number, uint8_t* scratch, int16_t* child, uint8_t* out)
{
    uint8_t pixels[kIconPixels];
    DrawIcon(number, pixels);
    const int32_t lzwLength = LzwEncode(pixels, kIconPixels, scratch, child);
    const uint32_t palette[4] = {0xFFFFFF, 0x404040, kIconFaces[number % 6], 0x000000};
    return WriteGif(kClipaIcon_Size, kClipaIcon_Size, palette, scratch, lzwLength, out);
}

void IconName(int32_t number, char (&name)[16])
{
    std::memcpy(name, "0000.gif", 9);
    for (int32_t i = 3, n = number; i >= 0; --i, n /= 10)
        name[i] = static_cast<char>('0' + n % 10);
}

// The packed block of the icon table, written once: per entry the name's
// length, the name, the data's size and the data.
uint8_t* PackIcons(int32_t* blockSize)
{
    uint8_t* scratch = Alloc(kLzwRoom, false);
    auto* child = reinterpret_cast<int16_t*>(Alloc(static_cast<int32_t>(sizeof(int16_t)) * kGifMaxCodes * 4, false));
    uint8_t* block = nullptr;
    if (scratch && child) {
        int32_t total = 8;  // the empty entry 0
        for (int32_t n = 1; n < kClipaImageTable_Count; ++n)
            total += 4 + 8 + 4 + IconGif(n, scratch, child, nullptr);
        block = Alloc(total, false);
        if (block) {
            TByteWriter w{block};
            w.U32(0);
            w.U32(0);
            for (int32_t n = 1; n < kClipaImageTable_Count; ++n) {
                char name[16];
                IconName(n, name);
                w.U32(8);
                w.Bytes(name, 8);
                uint8_t* sizeAt = w.fAt;
                w.U32(0);
                const int32_t size = IconGif(n, scratch, child, w.fAt);
                w.fAt += size;
                TByteWriter{sizeAt}.U32(static_cast<uint32_t>(size));
            }
            *blockSize = total;
        }
    }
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
        if (fEnd - fAt < 4) {
            fFailed = true;
            return 0;
        }
        const uint32_t v = fAt[0] | fAt[1] << 8 | fAt[2] << 16 | static_cast<uint32_t>(fAt[3]) << 24;
        fAt += 4;
        return v;
    }
    const uint8_t* Take(uint32_t n)
    {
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
    const uint32_t face = kind == kClipaDecoration_SnipHeader || kind == kClipaDecoration_SnipFooter
                              ? ((light >> 16 & 0xFF) * 13 / 16) << 16 | ((light >> 8 & 0xFF) * 13 / 16) << 8 |
                                    (light & 0xFF) * 13 / 16
                              : light;
    const int32_t stride = Stride(d.fWidth);
    const int32_t pixels = stride * d.fHeight;
    uint8_t* bmp = Alloc(d.fFileSize, true);
    if (!bmp)
        return 0;
    TByteWriter w{bmp};
    w.U16(0x4D42);  // "BM"
    w.U32(static_cast<uint32_t>(d.fFileSize));
    w.U32(0);
    w.U32(kBmpHeaderSize);
    w.U32(40);
    w.U32(static_cast<uint32_t>(d.fWidth));
    w.U32(static_cast<uint32_t>(d.fHeight));  // bottom-up rows
    w.U16(1);
    w.U16(24);
    w.U32(0);
    w.U32(static_cast<uint32_t>(pixels));
    w.U32(2835);
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    for (int32_t y = 0; y < d.fHeight; ++y) {
        uint8_t* row = bmp + kBmpHeaderSize + y * stride;
        for (int32_t x = 0; x < d.fWidth; ++x) {
            // A one-pixel darker frame round the face.
            const bool edge = x == 0 || y == 0 || x == d.fWidth - 1 || y == d.fHeight - 1;
            const uint32_t c = edge ? (face >> 1) & 0x7F7F7F : face;
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    *data = bmp;
    *size = d.fFileSize;
    return 1;
}

int32_t ClipaImageTable_Build(TClipaImageTable* table)
{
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
        if (r.fFailed || nameLength >= sizeof entry.fName)
            break;
        std::memcpy(entry.fName, name, nameLength);
        entry.fName[nameLength] = 0;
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

int32_t ClipaCat_Index(const char* cat, int32_t length)
{
    if (!cat || length != 4)
        return -1;
    int32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) {
        char c = cat[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        const int32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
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
        fDecoder = fImage ? ImageDecoder_New(decoderClass) : TImageDecoder{};
        // A call ends at a window of new bytes or at a frame, and every frame
        // takes bytes of its own, so the calls are bounded by the length; a
        // decoder that never ends is refused.
        const int32_t calls = length < INT32_MAX - 16 ? length + 16 : INT32_MAX;
        int32_t code = TOVA_POLL_CONTINUE;
        for (int32_t i = 0; fDecoder && i < calls && !(code & (TOVA_POLL_DONE | TOVA_POLL_ERROR)); ++i)
            code = TImageDecoder_Progress(fDecoder, fImage, data, length, length, -1, -1);
        fDecoded = (code & (TOVA_POLL_DONE | TOVA_POLL_ERROR)) == TOVA_POLL_DONE;
    }
    ~TWholeDecode() { Release(); }
    void Release()
    {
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
        if (pixels && map->fPixelMapType == TOVA_WWWPIXMAP_RGB32 && map->fWidth * 2 == kClipaButton_Width &&
            map->fHeight * 2 == kClipaButton_Height) {
            plat::gfx::DibHeader header;
            header.width = kClipaButton_Width;
            header.height = -kClipaButton_Height;
            header.bitsPerPixel = 32;
            surface = plat::gfx::SurfaceNew(header);
            for (int32_t y = 0; surface && y < kClipaButton_Height; ++y)
                for (int32_t x = 0; x < kClipaButton_Width; ++x) {
                    uint32_t word = 0;
                    std::memcpy(&word, pixels + static_cast<size_t>(y / 2) * map->fRowBytes + (x / 2) * 4, 4);
                    surface->setPixel(x, y, word & 0xFFFFFF);
                }
        }
        if (pixels)
            TWWWPixelMap_UnlockPixel(map);
        if (map)
            TWWWImage_UnlockPixelMap(image, 0);
    }
    decode.Release();
    BMPDecoder_Finalize(&bmpClass);
    return surface;
}

void ClipaPlaceholder_Get(uint8_t (&out)[kClipaPlaceholder_Size])
{
    std::memcpy(out, kPlaceholder, sizeof kPlaceholder);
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
