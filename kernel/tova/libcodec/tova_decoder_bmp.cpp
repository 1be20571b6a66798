// BMP decoder: header states, colour table and the scaling row reader.
#include "tova/libcodec/tova_decoder_bmp.h"

#include <cstring>

namespace {

// Turns uncompressed BMP data into one RGB32 frame, scaling while it reads. Progress runs Step
// until a nonzero code comes back: states 0 to 3 read the file header, the size, the format and
// the colour table, state 4 picks the depth, and the states after it go to ReadPixels. State,
// column and row live in the locked record, so a call that runs short answers wait and the next
// one repeats the same state with more data. The frame is made in state 1, before the format is
// checked, so Progress closes it when a later state refuses the file.
constexpr int32_t kFinished = 10;

// The block is allocated zeroed, and state 0, row 0 and the black unused table entries rest on
// that. It holds no pointer to the content or into itself, since both can move between calls.
struct TBMPDecoderRecord {
    TImageDecoderClass* fClass;
    TWWWImage fImage;
    int32_t fState;
    int32_t fFinalCode;  // what a finished decoder answers
    int32_t fAvail;      // the data end of the current call, as an offset
    tova_bool fAllData;
    int32_t fWidth, fHeight;
    // Here -2 means not asked for yet; Progress takes the first value of -1 or more and then keeps
    // it.
    int32_t fReqWidth, fReqHeight;
    int32_t fOutWidth, fOutHeight;
    // Offset in the content of the bottom row, with which the stored rows begin.
    int32_t fPixelOffset;
    int32_t fHeaderSize;
    int32_t fCompression;
    int32_t fBitCount;
    // State 2 uses 257 as a mark for a count too large, which it then refuses.
    int32_t fColourCount;
    uint32_t fColourTable[256];
    int32_t fColumn, fRow;  // resume position: source pixel and source row (bottom row 0)
    int32_t fRowsDone;      // destination rows finished, from the bottom
    int32_t fRowWritten;    // columns of the current destination row written so far (1 and 4 bits)
    tova_bool f565;
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned first, so that shifting the top one by 24 cannot run into a
    // sign bit.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

int32_t GetSize(const uint8_t* data, int32_t avail, int32_t total, int32_t max_w, int32_t max_h, int32_t* out_w,
                int32_t* out_h)
{
    // 26 bytes reach the end of both side forms: 16-bit sides end at 22, 32-bit ones at 26. A
    // total of -1 is an unknown length, so more data may still come.
    if (avail < 26)
        return total == -1 || total > avail ? TOVA_IMAGESIZE_NEEDDATA : TOVA_IMAGESIZE_BAD;
    if (data[0] != 'B' || data[1] != 'M')
        return TOVA_IMAGESIZE_BAD;
    int32_t w, h;
    if (Le32(data + 14) == 12) {
        w = Le16(data + 18);
        h = Le16(data + 20);
    } else {
        w = static_cast<int32_t>(Le32(data + 18));
        h = static_cast<int32_t>(Le32(data + 22));
    }
    ImageDecoder_FitSize(&w, &h, max_w, max_h);
    *out_w = w;
    *out_h = h;
    return TOVA_IMAGESIZE_KNOWN;
}

TImageDecoder New(TImageDecoderClass* cls)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_BMP);
    const tova_handle h = tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(TBMPDecoderRecord)));
    if (!h)
        return h;
    TovaLocked<TBMPDecoderRecord, tova_handle> d(h);
    d->fClass = cls;
    d->fWidth = d->fHeight = -1;
    // The -2 lets Progress tell an unset request from -1, which counts as a request.
    d->fReqWidth = d->fReqHeight = -2;
    d->fBitCount = 8;
    d->fColourCount = 256;
    return h;
}

void Delete(TImageDecoder self) { tova_std_handle_free(self); }
// Clipping is refused with -1 and the rectangle is not looked at; the whole frame is decoded.
int32_t SetClipRect(TImageDecoder, const TRect*) { return -1; }
void TidyFrame(TImageDecoder, TWWWImage image, int32_t frame) { TWWWImage_TidyFrame(image, frame); }

// Built anew by each Progress call, because the content pointer holds for that call alone. Has
// counts in 64 bits, so a far row of a large image cannot wrap round, and a negative offset from
// the file fails its test.
struct Call {
    TBMPDecoderRecord* d;
    const uint8_t* data;
    // True when bytes [at, at + n) have arrived.
    bool Has(int64_t at, int64_t n) const { return at >= 0 && at + n <= d->fAvail; }
    // Missing bytes are an error once the content is complete and a wait before that. Both codes
    // are nonzero, so they end the loop in Progress.
    int32_t Short() const { return d->fAllData ? TOVA_POLL_DONE | TOVA_POLL_ERROR : TOVA_POLL_WAIT; }
};

constexpr int32_t kError = TOVA_POLL_DONE | TOVA_POLL_ERROR;

// The top bits are repeated at the bottom so that full scale stays full: 31 gives 248 + 7 = 255,
// and 16 gives 128 + 4 = 132.
int32_t Widen5(uint32_t c) { return static_cast<int32_t>(c * 8 + c / 4); }
int32_t Widen6(uint32_t c) { return static_cast<int32_t>(c * 4 + c / 16); }

// In 5-6-5 the value 0xF800 has red 31 and becomes 0xFF0000; in 5-5-5 the same red is 0x7C00 and
// bit 15 is ignored.
uint32_t Pixel16(uint32_t v, bool is565)
{
    uint32_t r, g, b;
    if (is565) {
        r = static_cast<uint32_t>(Widen5((v >> 11) & 31));
        g = static_cast<uint32_t>(Widen6((v >> 5) & 63));
    } else {
        r = static_cast<uint32_t>(Widen5((v >> 10) & 31));
        g = static_cast<uint32_t>(Widen5((v >> 5) & 31));
    }
    b = static_cast<uint32_t>(Widen5(v & 31));
    return (r << 16) | (g << 8) | b;
}

// Rounds down, so neighbouring source pixels share a column. With 10 pixels shown in 4 columns,
// pixels 0 to 2 map to 0, 3 and 4 to 1, 5 to 7 to 2, and 8 and 9 to 3.
int32_t Col(const TBMPDecoderRecord* d, int32_t x)
{
    return d->fOutWidth == d->fWidth ? x : static_cast<int32_t>(int64_t{x} * d->fOutWidth / d->fWidth);
}
// Both indices count from the bottom row.
int32_t DestRow(const TBMPDecoderRecord* d, int32_t i)
{
    return d->fOutHeight == d->fHeight ? i : static_cast<int32_t>(int64_t{i} * d->fOutHeight / d->fHeight);
}

// The first source index (of `source` in all) that maps to a destination
// index after `dest` (of `out`): skipped sources are passed in one step, so
// that a huge image shown small costs its destination pixels, not its source.
int32_t FirstOfNext(int32_t dest, int32_t source, int32_t out)
{
    // A division rounded up: for 10 sources in 4 columns, the first one past column 0 is (10 + 3)
    // / 4 = 3. After the last column the result reaches the source count, so callers must cut it.
    return static_cast<int32_t>((int64_t{dest + 1} * source + out - 1) / out);
}

// Reads pixel rows from the saved position as far as the data goes.
int32_t ReadPixels(Call& c, TWWWImage image)
{
    // Missing data leaves the loops by break, not by return, so that the rows are reported and
    // both locks are released below.
    TBMPDecoderRecord* d = c.d;
    const int32_t W = d->fWidth, H = d->fHeight, w = d->fOutWidth, h = d->fOutHeight;
    const int32_t bits = d->fBitCount;
    // Stored rows are padded to 4 bytes: 10 pixels of 4 bits take 40 bits, so (40 + 31) / 32 * 4 =
    // 8 bytes.
    const int64_t rowBytes = (int64_t{W} * bits + 31) / 32 * 4;
    // A unit is the least that is read at once: one byte holding 8 or 2 pixels for 1 and 4 bits,
    // otherwise the 1, 2 or 3 bytes of one pixel.
    const int32_t unitBytes = bits < 8 ? 1 : bits / 8;
    const int32_t unitPixels = bits < 8 ? 8 / bits : 1;
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
    uint8_t* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    int32_t result = TOVA_POLL_DONE;
    while (pixels && d->fRow < H) {
        const int32_t i = d->fRow;
        const int32_t dest = DestRow(d, i);
        // The first source row of a destination row supplies it and the others are passed over.
        // With 10 rows shown in 4, rows 0, 3, 5 and 8 are read.
        const bool decodeRow = i == 0 || DestRow(d, i - 1) != dest;
        if (!decodeRow) {
            d->fColumn = 0;
            d->fRowWritten = 0;
            d->fRow = FirstOfNext(dest, H, h) < H ? FirstOfNext(dest, H, h) : H;
            continue;
        }
        const int64_t rowStart = int64_t{d->fPixelOffset} + i * rowBytes;
        // Row 0 is the bottom of the picture, so it goes to the last row of the map.
        uint32_t* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(h - 1 - dest) * map->fRowBytes);
        while (d->fColumn < W) {
            const int32_t x = d->fColumn;
            const int64_t at = rowStart + int64_t{x / unitPixels} * unitBytes;
            const int32_t col = Col(d, x);
            // True when this unit's first pixel is also the first to map to its column; for units
            // of one pixel, later ones sharing that column are not read.
            const bool fresh = x == 0 || Col(d, x - 1) != col;
            // A byte whose first pixel shares a column with the byte before
            // may still start a column that no byte before reached; such a
            // column is written from its first pixel on, or it would show
            // whatever the pixel block held.
            int32_t from = 0, fromCol = col;
            bool read = fresh;
            if (!fresh && unitPixels > 1) {
                // Looks for a column that starts inside this byte. With 4 bits, 10 pixels and 4
                // columns, the byte at pixel 0 wrote columns 0 and 1, so at pixel 4 the open
                // column is 2; its first pixel is 5, and the byte is read from there.
                const int32_t open = d->fRowWritten > col + 1 ? d->fRowWritten : col + 1;
                const int32_t first = open < w ? FirstOfNext(open - 1, W, w) : W;
                if (first < x + unitPixels && first < W) {
                    read = true;
                    from = first - x;
                    fromCol = open;
                }
            }
            if (read) {
                // Tested just for units that are used, so skipped pixels and row padding need not
                // have arrived. The column is not moved on, so the next call takes up this same
                // unit.
                if (!c.Has(at, unitBytes)) {
                    result = c.Short();
                    break;
                }
                const uint8_t* p = c.data + at;
                switch (bits) {
                case 1:
                case 4: {
                    int32_t k = from, to = fromCol;
                    // The second test drops the padding bits after the last pixel, the third keeps
                    // the write inside the row.
                    for (; k < unitPixels && x + k < W && to < w; ++k, ++to) {
                        // The leftmost pixel sits in the highest bits: pixel 0 is bit 7, or the
                        // upper four bits.
                        const int32_t index = bits == 1 ? (p[0] >> (7 - k)) & 1 : (p[0] >> (4 - 4 * k)) & 15;
                        out[to] = d->fColourTable[index];
                    }
                    // Kept as a maximum, because a later byte can rewrite columns an earlier one
                    // had already reached.
                    if (to > d->fRowWritten)
                        d->fRowWritten = to;
                    break;
                }
                case 8:
                    out[col] = d->fColourTable[p[0]];
                    break;
                case 16:
                    out[col] = Pixel16(Le16(p), d->f565);
                    break;
                default:  // 24: blue, green, red
                    out[col] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                    break;
                }
            }
            int32_t next = x + unitPixels;
            if (!fresh && col + 1 >= w) {
                next = W;  // the rest of the row maps to the last column
            } else if (!fresh) {
                // Straight to the unit of the next destination column.
                const int32_t first = FirstOfNext(col, W, w);
                // Goes back to the start of the unit holding that pixel, and never behind the next
                // unit. At 24 bits with 100 pixels in 10 columns, pixel 1 jumps straight to pixel
                // 10.
                if (first - first % unitPixels > next)
                    next = first - first % unitPixels;
            }
            d->fColumn = next < W ? next : W;
        }
        // The row is unfinished, so it is not counted and its column stays for the next call.
        if (d->fColumn < W)
            break;
        d->fRowsDone++;
        d->fColumn = 0;
        d->fRowWritten = 0;
        d->fRow++;
    }
    if (result == TOVA_POLL_DONE && d->fRow < H)
        result = c.Short();
    const int32_t r = d->fRowsDone;
    // The band grows upwards from the bottom and holds all finished rows, not just those of this
    // call.
    map->fUpdateTop = h - r;
    map->fUpdateRows = r;
    // The top row comes last, so the valid count stays 0 until the whole picture is there.
    if (d->fRow >= H)
        map->fValidRows = h;
    if (result != TOVA_POLL_WAIT)
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    if (pixels)
        TWWWPixelMap_UnlockPixel(map);
    TWWWImage_UnlockPixelMap(image, 0);
    return pixels ? result : kError;
}

// Returns 0 to go on with the next state; any other code leaves the loop in Progress. A state
// moves on only once its bytes are there, so running it again after a wait does no harm.
int32_t Step(Call& c, TWWWImage image)
{
    TBMPDecoderRecord* d = c.d;
    const uint8_t* p = c.data;
    switch (d->fState) {
    case 0:
        if (!c.Has(0, 14))
            return c.Short();
        if (p[0] != 'B' || p[1] != 'M')
            return kError;
        d->fPixelOffset = static_cast<int32_t>(Le32(p + 10));
        d->fState = 1;
        return 0;
    case 1: {
        if (!c.Has(14, 4))
            return c.Short();
        d->fHeaderSize = static_cast<int32_t>(Le32(p + 14));
        // The 12-byte header has 16-bit sides; the others start as the 40-byte one.
        if (d->fHeaderSize == 12) {
            // Reaches offset 26, which also covers the bit count that state 2 reads without a test
            // of its own.
            if (!c.Has(14, 12))
                return c.Short();
            d->fWidth = Le16(p + 18);
            d->fHeight = Le16(p + 20);
        } else if (d->fHeaderSize >= 40) {
            if (!c.Has(14, 14))
                return c.Short();
            d->fWidth = static_cast<int32_t>(Le32(p + 18));
            d->fHeight = static_cast<int32_t>(Le32(p + 22));
        } else {
            return kError;
        }
        // Both sides are divisors in Col and DestRow, so zero must not pass. A negative height,
        // which marks a top-down bitmap, is refused here too.
        if (d->fWidth <= 0 || d->fHeight <= 0)
            return kError;
        int32_t w = d->fWidth, h = d->fHeight;
        ImageDecoder_FitSize(&w, &h, d->fReqWidth, d->fReqHeight);
        d->fOutWidth = w;
        d->fOutHeight = h;
        if (!TWWWImage_AppendFirstFrameOfKind(image, TOVA_IMAGEKIND_RGB32, w, h))
            return kError;
        TWWWImageRecord* img = TWWWImage_Lock(image);
        img->fLoops = -2;
        // No row counts as shown until ReadPixels reports some.
        img->fFirstFrame.fValidRows = img->fFirstFrame.fUpdateTop = img->fFirstFrame.fUpdateRows = 0;
        TWWWImage_Unlock(image);
        d->fState = 2;
        return 0;
    }
    case 2: {
        if (d->fHeaderSize == 12) {
            d->fBitCount = Le16(p + 24);
            d->fCompression = 0;
            d->fColourCount = d->fBitCount <= 8 ? 1 << d->fBitCount : 0;
        } else {
            // Runs to offset 54, the end of a 40-byte header; the longer wait below adds the three
            // 4-byte masks after it.
            if (!c.Has(28, 26))
                return c.Short();
            d->fBitCount = Le16(p + 28);
            d->fCompression = static_cast<int32_t>(Le32(p + 30));
            if (d->fCompression == 3 && !c.Has(28, 38))
                return c.Short();
            const uint32_t count = Le32(p + 46);
            // Cut before the cast, since a huge count would turn negative and slip past the test
            // for more than 256.
            d->fColourCount = count > 256 ? 257 : static_cast<int32_t>(count);
        }
        const int32_t bits = d->fBitCount;
        const bool table = bits == 1 || bits == 2 || bits == 4 || bits == 8;
        if (!table && bits != 16 && bits != 24 && bits != 32)
            return kError;
        // False stands for 5-5-5, which is also how 16-bit data without masks is read.
        d->f565 = tova_false;
        if (d->fCompression == 3) {
            const uint32_t r = Le32(p + 54), g = Le32(p + 58), b = Le32(p + 62);
            if (bits == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F)
                d->f565 = tova_true;
            else if (bits == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F)
                d->f565 = tova_false;
            else
                return kError;
        } else if (d->fCompression != 0) {
            return kError;
        }
        // A count of 0 means a full table, such as 16 entries at 4 bits.
        if (table && d->fColourCount == 0)
            d->fColourCount = 1 << bits;
        if (d->fColourCount > 256)
            return kError;
        d->fState = table ? 3 : 4;
        return 0;
    }
    case 3: {
        // The table follows the header the file states (and the three masks
        // that follow a 40-byte header with compression 3).
        const bool core = d->fHeaderSize == 12;
        const int32_t entry = core ? 3 : 4;
        // With a 12-byte header the table starts at 26, with a plain 40-byte one at 54.
        const int64_t at = 14 + int64_t{d->fHeaderSize} + (d->fHeaderSize == 40 && d->fCompression == 3 ? 12 : 0);
        if (!c.Has(at, int64_t{entry} * d->fColourCount))
            return c.Short();
        for (int32_t i = 0; i < d->fColourCount; ++i) {
            const uint8_t* e = p + at + int64_t{i} * entry;
            // Entries are stored blue, green, red; the fourth byte of the longer form is ignored.
            d->fColourTable[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
        }
        d->fState = 4;
        return 0;
    }
    case 4:
        // The states set here all lead to ReadPixels, which goes by the bit count itself.
        switch (d->fBitCount) {
        case 1: d->fState = 5; break;
        case 4: d->fState = 6; break;
        case 8: d->fState = 7; break;
        case 16: d->fState = 8; break;
        case 24: d->fState = 9; break;
        default: return kError;  // 2 and 32 bits are not shown
        }
        d->fColumn = d->fRow = d->fRowWritten = 0;
        return 0;
    default:
        return ReadPixels(c, image);
    }
}

int32_t Progress(TImageDecoder self, TWWWImage image, const uint8_t* data, int32_t avail, int32_t total, int32_t out_w,
                 int32_t out_h)
{
    TovaLocked<TBMPDecoderRecord, tova_handle> locked(self);
    TBMPDecoderRecord* d = locked.get();
    // The content is not touched any more, so a finished decoder can be called again and repeats
    // its answer.
    if (d->fState == kFinished)
        return d->fFinalCode;
    d->fImage = image;
    d->fAvail = avail;
    // An unknown total of -1 never matches, so a shortage then stays a wait.
    d->fAllData = avail == total;
    // The first request holds, because the frame is made to that size and later calls write into
    // it.
    if (d->fReqWidth < -1 && out_w >= -1)
        d->fReqWidth = out_w;
    if (d->fReqHeight < -1 && out_h >= -1)
        d->fReqHeight = out_h;
    Call c{d, data};
    int32_t code;
    do
        code = Step(c, image);
    while (code == 0);
    if (code & TOVA_POLL_DONE) {
        // A refusal after the frame was made leaves it decoded with what it holds.
        if (TWWWImage_Frames(image) > 0) {
            TWWWImageRecord* img = TWWWImage_Lock(image);
            img->fFirstFrame.fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
            TWWWImage_Unlock(image);
        }
        d->fState = kFinished;
        // A failed decoder keeps saying so; a complete one answers plain done.
        d->fFinalCode = code;
        // The frame bit is added after the final code is stored, so it is reported once, by the
        // call that finishes.
        if (code == TOVA_POLL_DONE)
            code = TOVA_POLL_DONE | TOVA_POLL_FRAME;
    }
    return code;
}

}  // namespace

void BMPDecoder_Initialize(TImageDecoderClass* cls)
{
    *cls = TImageDecoderClass{GetSize, New, Delete, Progress, SetClipRect, TidyFrame};
}

// Leaves null in all six slots.
void BMPDecoder_Finalize(TImageDecoderClass* cls) { *cls = TImageDecoderClass{}; }
