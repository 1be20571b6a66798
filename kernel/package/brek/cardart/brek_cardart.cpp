// Snippet cards: the pictures and texts both kernel lines share.
#include "kernel/package/brek/cardart/brek_cardart.h"

#include "platform/sys/codepage.h"

#include <cstring>

namespace {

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
constexpr int32_t kIconPixels = kClipaIconPicture_Size * kClipaIconPicture_Size;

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
    for (int32_t y = 0; y < kClipaIconPicture_Size; ++y) {
        for (int32_t x = 0; x < kClipaIconPicture_Size; ++x) {
            const bool edge = x == 0 || y == 0 || x == kClipaIconPicture_Size - 1 || y == kClipaIconPicture_Size - 1;
            uint8_t value = edge ? 1 : 2;
            const int32_t column = (x - 3) / 6, row = (y - 8) / 8;
            const bool inSquare = x >= 3 && y >= 8 && column < 4 && row < 2 && (x - 3) % 6 < 5 && (y - 8) % 8 < 5;
            if (!edge && inSquare && (number >> (row * 4 + column) & 1))
                value = 3;
            pixels[y * kClipaIconPicture_Size + x] = value;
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
    return WriteGif(kClipaIconPicture_Size, kClipaIconPicture_Size, palette, scratch, lzwLength, out);
}

void IconName(int32_t number, char (&name)[16])
{
    std::memcpy(name, "0000.gif", 9);
    for (int32_t i = 3, n = number; i >= 0; --i, n /= 10)
        name[i] = static_cast<char>('0' + n % 10);
}

// A framed face: colour 1 round the edge, colour 2 inside.
void DrawFace(int32_t width, int32_t height, uint8_t* pixels)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[y * width + x] = x == 0 || y == 0 || x == width - 1 || y == height - 1 ? 1 : 2;
}

}  // namespace

int32_t ClipaIcons_Pack(uint8_t* out, uint8_t* scratch, int16_t* child)
{
    int32_t total = 8;  // the empty entry 0
    TByteWriter w{out};
    if (out) {
        w.U32(0);
        w.U32(0);
    }
    for (int32_t n = 1; n < kClipaIconTable_Count; ++n) {
        if (!out) {
            total += 4 + 8 + 4 + IconGif(n, scratch, child, nullptr);
            continue;
        }
        char name[16];
        IconName(n, name);
        w.U32(8);
        w.Bytes(name, 8);
        uint8_t* sizeAt = w.fAt;
        w.U32(0);
        const int32_t size = IconGif(n, scratch, child, w.fAt);
        w.fAt += size;
        TByteWriter{sizeAt}.U32(static_cast<uint32_t>(size));
        total += 4 + 8 + 4 + size;
    }
    return total;
}

bool ClipaBitmap_Write(uint8_t* out, int32_t width, int32_t height, int32_t fileSize, uint32_t face)
{
    constexpr int32_t kBmpHeaderSize = 54;
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    const int32_t pixels = stride * height;
    if (width <= 0 || height <= 0 || fileSize < kBmpHeaderSize + pixels)
        return false;
    std::memset(out, 0, static_cast<size_t>(fileSize));
    TByteWriter w{out};
    w.U16(0x4D42);  // "BM"
    w.U32(static_cast<uint32_t>(fileSize));
    w.U32(0);
    w.U32(kBmpHeaderSize);
    w.U32(40);
    w.U32(static_cast<uint32_t>(width));
    w.U32(static_cast<uint32_t>(height));  // bottom-up rows
    w.U16(1);
    w.U16(24);
    w.U32(0);
    w.U32(static_cast<uint32_t>(pixels));
    w.U32(2835);
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = out + kBmpHeaderSize + y * stride;
        for (int32_t x = 0; x < width; ++x) {
            // A one-pixel darker frame round the face.
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const uint32_t c = edge ? (face >> 1) & 0x7F7F7F : face;
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return true;
}

int32_t ClipaGif_WriteFace(uint8_t* out, int32_t width, int32_t height, int32_t fileSize, const uint32_t (&palette)[4],
                           uint8_t* scratch, int16_t* child)
{
    const int32_t count = width * height;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return 0;
    // The codes first (at most one 12-bit code per pixel), the pixels after them.
    uint8_t* lzw = scratch;
    uint8_t* pixels = scratch + count * 2 + 16;
    DrawFace(width, height, pixels);
    const int32_t lzwLength = LzwEncode(pixels, count, lzw, child);
    const int32_t plain = WriteGif(width, height, palette, lzw, lzwLength, nullptr);
    // A comment block is 3 bytes and one length byte per run of at most 255.
    int32_t left = fileSize - plain;
    if (left != 0 && (left < 3 || left == 4))
        return 0;
    if (!out)
        return fileSize;
    WriteGif(width, height, palette, lzw, lzwLength, out);
    TByteWriter w{out + plain - 1};  // over the trailer
    if (left > 0) {
        w.U8(0x21);
        w.U8(0xFE);
        left -= 3;
        while (left > 0) {
            int32_t n = left - 1 < 255 ? left - 1 : 255;
            if (left - (n + 1) == 1)
                --n;
            w.U8(static_cast<uint32_t>(n));
            std::memset(w.fAt, ' ', static_cast<size_t>(n));
            w.fAt += n;
            left -= n + 1;
        }
        w.U8(0);
    }
    w.U8(0x3B);
    return fileSize;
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

bool ClipaText_IsTwoByte(const uint8_t* p, int32_t left)
{
    if (left < 2)
        return false;
    if (p[0] == 0xF8)
        return p[1] >= 0x9F && p[1] <= 0xFC;
    if (p[0] == 0xF9)
        return (p[1] >= 0x40 && p[1] <= 0x7E) || (p[1] >= 0x80 && p[1] <= 0xFC);
    return plat::IsAnsiLeadByte(p[0]);
}

int32_t ClipaViewer_DisplayCells(const char* text, int32_t length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t total = length;
    int32_t counter = 0;
    // The trail byte of a two-byte character starts none, though it may
    // read as a lead byte.
    bool trail = false;
    for (int32_t i = 0; p && i < length; ++i) {
        if (trail) {
            trail = false;
            if (counter == 19)
                counter = 0;
            else
                ++counter;
        } else if (p[i] == '\r' || p[i] == '\n') {
            total += 19 - counter;
            if (p[i] == '\r' && i + 1 < length && p[i + 1] == '\n') {
                --total;
                ++i;
            }
            counter = 0;
        } else if (counter == 19) {
            // A double-width character does not fit the line's last cell.
            if (ClipaText_IsTwoByte(p + i, length - i)) {
                ++total;
                ++i;
            }
            counter = 0;
        } else {
            trail = ClipaText_IsTwoByte(p + i, length - i) && p[i + 1] != '\r' && p[i + 1] != '\n';
            ++counter;
        }
    }
    return total;
}
