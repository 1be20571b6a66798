// BMP decoder: uncompressed bitmaps of 1, 4, 8 and 24 bits per pixel into a
// one-frame RGB32 image, row by row as the rows arrive (bottom row first).
#include "tova/libcodec/tova_codec_impl.h"
#include "tova/libcodec/tova_decoder.h"

namespace tova2 {

using namespace codec;

namespace {

// The first three match the TOVA_DECODER bits, so Progress can return them directly; a step
// answers 0 to go on. kFinished is a value of fState, placed after the row states 5 to 8.
enum : int32_t { kDone = 1, kMoreData = 2, kFailed = 3, kFinished = 9 };

// Positions are offsets from the start of the content, so the content may
// move between calls without anything to rebase.
struct BMPDecoder {
    const TImageDecoderClass* fClass;
    tova_handle fImage;
    // 0 file header, 1 info header, 2 format, 3 palette, 4 choice of the row state, 5 to 8 rows of
    // 1, 4, 8 and 24 bits, then kFinished.
    int32_t fState;
    const uint8_t* fData;  // this call's content; not read after the call
    // Offset of the next unread byte; it persists between calls, while fEnd is the amount received
    // as of this call.
    int32_t fPos;
    int32_t fEnd;
    tova_bool fAllData;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fPixelOffset;
    int32_t fBits;
    int32_t fPaletteSize;
    // Entries are 0x00RRGGBB, ready to be stored as pixels.
    uint32_t fPalette[256];
    int32_t fColumn;  // bytes of the current row already read
    int32_t fRow;     // rows complete
};

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
int32_t S32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Whether `count` more bytes are there; else what the state answers.
bool Have(const BMPDecoder* d, int64_t count) { return d->fEnd - d->fPos >= count; }
// Each step tests Have before it moves fPos, so after kMoreData the same step starts again on the
// next call with nothing lost.
int32_t Lacking(const BMPDecoder* d) { return d->fAllData ? kFailed : kMoreData; }

int32_t FileHeader(BMPDecoder* d)
{
    if (!Have(d, 14))
        return Lacking(d);
    const uint8_t* p = d->fData + d->fPos;
    if (p[0] != 'B' || p[1] != 'M')
        return kFailed;
    d->fPixelOffset = S32(p + 10);
    d->fPos += 14;
    return 0;
}

int32_t InfoHeader(BMPDecoder* d)
{
    if (!Have(d, 14))
        return Lacking(d);
    const uint8_t* p = d->fData + d->fPos;
    // The width is at file offset 14 + 4 = 18 and the height at 22, the places GetSize reads.
    d->fWidth = S32(p + 4);
    d->fHeight = S32(p + 8);
    d->fPos += 14;
    // The frame is created as soon as the size is known, before the bit depth has been checked, so
    // a later failure can leave an image with a frame.
    if (!TWWWImage_AppendFirstFrame(d->fImage, 0, d->fWidth, d->fHeight))
        return kFailed;
    TWWWImage* img = TWWWImage_Lock(d->fImage);
    img->fLoops = -2;
    img->fFirstFrame.fDecodedLines = 0;
    img->fFirstFrame.fUpdateTop = 0;
    img->fFirstFrame.fUpdateLines = 0;
    TWWWImage_Unlock(d->fImage);
    return 0;
}

int32_t Format(BMPDecoder* d)
{
    if (!Have(d, 26))
        return Lacking(d);
    const uint8_t* p = d->fData + d->fPos;
    d->fBits = static_cast<int32_t>(U16(p));
    const int32_t compression = S32(p + 2);
    const int32_t colours = S32(p + 18);
    d->fPos += 26;
    // The upper bound of 256 keeps Palette inside fPalette.
    if (compression != 0 || colours < 0 || colours > 256)
        return kFailed;
    const bool indexed = d->fBits == 1 || d->fBits == 2 || d->fBits == 4 || d->fBits == 8;
    // A colour count of 0 stands for the full table of an indexed format: 4 bits give 1 << 4 = 16
    // entries.
    d->fPaletteSize = colours != 0 ? colours : indexed ? 1 << d->fBits : 0;
    // Sets the next state itself, because formats without an index skip the palette step.
    d->fState = indexed ? 3 : 4;
    return 0;
}

int32_t Palette(BMPDecoder* d)
{
    if (!Have(d, int64_t{4} * d->fPaletteSize))
        return Lacking(d);
    const uint8_t* p = d->fData + d->fPos;
    // File entries are blue, green, red and an unused byte: 00 80 FF 00 becomes 0xFF8000.
    for (int32_t i = 0; i < d->fPaletteSize; ++i, p += 4)
        d->fPalette[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    d->fPos += 4 * d->fPaletteSize;
    return 0;
}

int32_t PickRows(BMPDecoder* d)
{
    switch (d->fBits) {
    case 1: d->fState = 5; break;
    case 4: d->fState = 6; break;
    case 8: d->fState = 7; break;
    case 24: d->fState = 8; break;
    default: return kFailed;
    }
    // Jumps to the offset from the file header, passing over whatever lies between. It may be
    // beyond the data received; Have then fails until enough has arrived.
    d->fPos = d->fPixelOffset;
    return 0;
}

// Reads what has arrived of the rows straight into the frame.
int32_t Rows(BMPDecoder* d)
{
    // Bytes that carry pixels, rounded up: 10 pixels of 1 bit take (10 + 7) / 8 = 2. Rows in the
    // file are padded, so rowBytes can be larger.
    const int64_t dataBytes = (int64_t{d->fWidth} * d->fBits + 7) / 8;
    const int64_t rowBytes = AlignRow(dataBytes);
    TWWWPixelMap* map = TWWWImage_LockPixelMap(d->fImage, 0);
    int32_t answer = 0;
    {
        Locked frame(map);
        while (answer == 0) {
            if (d->fRow >= d->fHeight) {
                answer = kDone;
                break;
            }
            // A 24-bit pixel is taken whole, so one split between two calls waits for its last
            // byte. Padding and packed pixels go byte by byte.
            const int32_t need = d->fBits == 24 && d->fColumn < dataBytes ? 3 : 1;
            // The sign is tested first because the subtraction in Have could overflow with a
            // negative offset from the file.
            if (d->fPos < 0 || !Have(d, need)) {
                answer = Lacking(d);
                break;
            }
            const uint8_t* p = d->fData + d->fPos;
            d->fPos += need;
            if (d->fColumn < dataBytes && frame.Pixels()) {
                uint8_t* line = frame.Pixels() + int64_t{d->fHeight - 1 - d->fRow} * map->fRowBytes;
                if (d->fBits == 24) {
                    StorePixel(line + int64_t{d->fColumn / 3} * 4, 4,
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0]);
                } else {
                    const int32_t perByte = 8 / d->fBits;
                    const int64_t first = int64_t{d->fColumn} * perByte;
                    // The leftmost pixel is in the high bits: at 4 bits, 0xA7 gives index 10, then
                    // 7. The width test drops unused bits of the last byte, so with 5 pixels the
                    // third byte yields only one.
                    for (int32_t k = 0; k < perByte && first + k < d->fWidth; ++k) {
                        const int32_t shift = 8 - d->fBits * (k + 1);
                        const int32_t index = (p[0] >> shift) & ((1 << d->fBits) - 1);
                        StorePixel(line + (first + k) * 4, 4, d->fPalette[index]);
                    }
                }
            }
            d->fColumn += need;
            if (d->fColumn >= rowBytes) {
                d->fColumn = 0;
                d->fRow++;
            }
        }
    }
    // Finished rows lie at the bottom: 4 of 10 rows give top 6 and 4 lines. fDecodedLines stays 0
    // until the last row is in.
    map->fUpdateTop = d->fHeight - d->fRow;
    map->fUpdateLines = d->fRow;
    map->fDecodedLines = d->fRow >= d->fHeight ? d->fHeight : 0;
    TWWWImage_UnlockPixelMap(d->fImage, 0);
    return answer;
}

int32_t Step(BMPDecoder* d)
{
    switch (d->fState) {
    case 0: return FileHeader(d);
    case 1: return InfoHeader(d);
    case 2: return Format(d);
    case 3: return Palette(d);
    case 4: return PickRows(d);
    default: return Rows(d);
    }
}

// 26 bytes reach just past the height field at offset 22. Shorter content is refused only if it is
// already complete.
int32_t GetSize(const uint8_t* in_data, int32_t in_avail, int32_t in_total, int32_t, int32_t, int32_t* out_width,
                int32_t* out_height)
{
    // An unannounced length (-1) still has data to come.
    if (in_avail < 26)
        return in_avail != in_total ? TOVA_DECODER_SIZE_MOREDATA : TOVA_DECODER_SIZE_NOTMINE;
    if (in_data[0] != 'B' || in_data[1] != 'M')
        return TOVA_DECODER_SIZE_NOTMINE;
    *out_width = S32(in_data + 18);
    *out_height = S32(in_data + 22);
    return TOVA_DECODER_SIZE_KNOWN;
}

tova_handle New(const TImageDecoderClass* in_class)
{
    BMPDecoder* d = nullptr;
    const tova_handle h = NewDecoderObject(TOVA_MEMFROM_BMP, in_class, &d);
    if (!h)
        return tova_handle_nil;
    d->fWidth = -1;
    d->fHeight = -1;
    d->fBits = 8;
    d->fPaletteSize = 256;
    // NewDecoderObject hands the object back locked, so the fields can be filled before this.
    tova_std_handle_unlock(h);
    return h;
}

void Delete(tova_handle decoder) { tova_std_handle_free(decoder); }

int32_t Progress(tova_handle decoder, tova_handle image, const uint8_t* in_data, int32_t in_avail, int32_t in_total,
                 int32_t, int32_t)
{
    auto* d = static_cast<BMPDecoder*>(tova_std_handle_lock(decoder));
    if (d->fState == kFinished) {
        tova_std_handle_unlock(decoder);
        return TOVA_DECODER_ENDED;
    }
    d->fImage = image;
    d->fData = in_data;
    d->fEnd = in_avail;
    d->fAllData = in_avail == in_total ? tova_true : tova_false;
    int32_t answer = 0;
    while (answer == 0) {
        const int32_t state = d->fState;
        answer = Step(d);
        // Moves to the next state unless the step chose one itself, as Format and PickRows do.
        // Rows does not answer 0, so a row state is kept between calls.
        if (answer == 0 && d->fState == state)
            d->fState = state + 1;
    }
    // Also reached on failure, so a frame that exists is marked as decoded with the rows it got.
    if (answer != kMoreData && TWWWImage_Frames(image) > 0) {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        TWWWImage_UnlockPixelMap(image, 0);
    }
    // kFailed contains the ended bit too: success returns 1 | 4 = 5 and failure 3 | 4 = 7, so
    // callers must test bits and not compare values.
    if (answer & TOVA_DECODER_ENDED) {
        d->fState = kFinished;
        answer |= TOVA_DECODER_FRAME;
    }
    d->fData = nullptr;
    tova_std_handle_unlock(decoder);
    return answer;
}

}  // namespace

void BMPDecoder_Initialize(TImageDecoderClass* out_class)
{
    *out_class = TImageDecoderClass{GetSize, New, Delete, Progress, NoClipRect, TidyImageFrame, 0, 0};
}

void BMPDecoder_Finalize(TImageDecoderClass* io_class)
{
    // Live decoders are driven through this record, so delete them before it is cleared.
    io_class->fGetSizeProc = nullptr;
    io_class->fNewProc = nullptr;
    io_class->fDeleteProc = nullptr;
    io_class->fProgressProc = nullptr;
    io_class->fSetClipRectProc = nullptr;
}

}  // namespace tova2
