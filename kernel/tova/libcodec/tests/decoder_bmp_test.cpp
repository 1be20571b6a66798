// BMP decoder: pixel formats, header sizes, scaling, partial data and failures.
#include "decoder_test_support.h"

#include <algorithm>

#include "tova/libcodec/tova_decoder_bmp.h"

namespace {

// Test cases fill this struct by position, in the order headerSize, w, h, bits, compression,
// masks, palette, colourCount. A field added or moved in the middle would shift the values of the
// case tables below, so new fields belong at the end.
struct BmpLayout {
    // The value 12 selects the short header with 16-bit sides; any other value selects the 40-byte
    // field layout, zero-filled up to this size.
    int32_t headerSize = 40;
    int32_t w = 1, h = 1, bits = 24, compression = 0;
    std::vector<uint32_t> masks;    // written at 54 with compression 3
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    // Written as it stands and not tied to palette.size(), so a case can claim 257 colours with no
    // table, or 0 with a full one.
    int32_t colourCount = 0;
};

// Appends the low n bytes of v, lowest first, as BMP fields are stored: Put(b, 0x0102, 2) appends
// 02 01.
void Put(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// `rows` are the unpadded source rows, bottom row first.
Bytes MakeBmp(const BmpLayout& s, const std::vector<Bytes>& rows)
{
    // Header, colour table and pixels are built apart because the file header in front of them
    // holds the pixel offset and the file size, which depend on their lengths.
    Bytes info;
    // The 12-byte header has no room for compression, colour count or masks, so those layout
    // fields have no effect here.
    if (s.headerSize == 12) {
        Put(info, 12, 4);
        Put(info, static_cast<uint32_t>(s.w), 2);
        Put(info, static_cast<uint32_t>(s.h), 2);
        Put(info, 1, 2);
        Put(info, static_cast<uint32_t>(s.bits), 2);
    } else {
        Put(info, static_cast<uint32_t>(s.headerSize), 4);
        Put(info, static_cast<uint32_t>(s.w), 4);
        Put(info, static_cast<uint32_t>(s.h), 4);
        Put(info, 1, 2);
        Put(info, static_cast<uint32_t>(s.bits), 2);
        Put(info, static_cast<uint32_t>(s.compression), 4);
        Put(info, 0, 4);
        Put(info, 2835, 4);
        Put(info, 2835, 4);
        // In the format a count of 0 stands for the full table of 1 << bits colours.
        Put(info, static_cast<uint32_t>(s.colourCount), 4);
        Put(info, 0, 4);
        // The masks follow the first 40 bytes. With a 40-byte header they lie behind it and info
        // grows to 52 bytes; with a 124-byte header they are part of it and the padding below
        // starts after them.
        for (uint32_t m : s.masks)
            Put(info, m, 4);
        // Pads the longer headers: 108 bytes without masks take 68 zeros. A declared size of 20
        // adds nothing, since 40 bytes are already there, so that case differs only in the size it
        // states.
        while (static_cast<int32_t>(info.size()) < s.headerSize)
            info.push_back(0);
    }
    Bytes table;
    for (uint32_t c : s.palette) {
        // Table entries are stored blue, green, red, the reverse of how 0x00RRGGBB reads.
        table.insert(table.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
        // The 12-byte header goes with 3-byte entries, the others with 4-byte ones; a wrong stride
        // would shift the colours after the first and also the pixel offset.
        if (s.headerSize != 12)
            table.push_back(0);
    }
    Bytes pixels;
    for (const Bytes& r : rows) {
        pixels.insert(pixels.end(), r.begin(), r.end());
        // Padding the running total equals padding the row, because each row starts at a multiple
        // of four: a first 9-byte row ends at 12, a second grows from 21 to 24.
        while (pixels.size() % 4)
            pixels.push_back(0);
    }
    // 14 is the length of the file header. A 40-byte header with two colours gives 14 + 40 + 8 =
    // 62.
    const uint32_t offset = static_cast<uint32_t>(14 + info.size() + table.size());
    Bytes b = {'B', 'M'};
    Put(b, static_cast<uint32_t>(offset + pixels.size()), 4);
    Put(b, 0, 4);
    Put(b, offset, 4);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// SetUp lets BMPDecoder_Initialize fill fClass, and the tests hand that class to Run,
// ImageDecoder_GetSize or ImageDecoder_New.
class BMPDecoderTest : public DecoderTest {
protected:
    void SetUp() override
    {
        DecoderTest::SetUp();
        BMPDecoder_Initialize(&fClass);
    }
    TImageDecoderClass fClass{};
};

// The two lists run in opposite directions: rows is in file order, bottom row first, while
// expected starts at the top. In the 24-bit case the bytes 1 to 9 therefore give the last three
// expected pixels.
struct PixelCase {
    const char* name;
    BmpLayout layout;
    std::vector<Bytes> rows;
    std::vector<uint32_t> expected;  // top row first
};

TEST_F(BMPDecoderTest, PixelFormatsAndHeaderSizes)
{
    // For the 1-bit cases the highest bit is the leftmost pixel: 0xA5, 0x80 reads 1 0 1 0 0 1 0 1
    // 1, and each 1 selects the second colour.
    const std::vector<uint32_t> two = {0x112233, 0xAABBCC};
    // For the 4-bit case the high half of a byte comes first: 0x12, 0x30 gives entries 1, 2 and 3,
    // and the last half byte lies beyond the width of 3.
    const std::vector<uint32_t> four = {0x000001, 0x102030, 0x405060, 0x708090};
    // The 16-bit cases also pin how channels widen: five set bits must become 0xFF, not 0xF8. The
    // bytes 0x00, 0x7C are the value 0x7C00, full red in 5-5-5.
    const PixelCase cases[] = {
        {"1-bit with colour count 0", {40, 1, 1, 1, 0, {}, two, 0}, {{0x80}}, {0xAABBCC}},
        {"1-bit row of nine", {40, 9, 1, 1, 0, {}, two, 2}, {{0xA5, 0x80}},
         {0xAABBCC, 0x112233, 0xAABBCC, 0x112233, 0x112233, 0xAABBCC, 0x112233, 0xAABBCC, 0xAABBCC}},
        {"24-bit rows are padded", {40, 3, 2, 24, 0, {}, {}, 0},
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}},
         {0x0C0B0A, 0x0F0E0D, 0x121110, 0x030201, 0x060504, 0x090807}},
        {"16-bit 5-6-5 by masks", {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, 0}, {{0xFF, 0xFF, 0, 0}},
         {0xFFFFFF, 0}},
        {"16-bit 5-5-5", {40, 3, 1, 16, 0, {}, {}, 0}, {{0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C}},
         {0xFFFFFF, 0x0000FF, 0xFF0000}},
        {"16-bit 5-5-5 by masks", {40, 3, 1, 16, 3, {0x7C00, 0x03E0, 0x001F}, {}, 0},
         {{0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C}}, {0xFFFFFF, 0x0000FF, 0xFF0000}},
        {"4-bit after a 108-byte header", {108, 3, 1, 4, 0, {}, four, 4}, {{0x12, 0x30}}, {four[1], four[2], four[3]}},
        {"8-bit after a 124-byte header", {124, 2, 1, 8, 0, {}, four, 4}, {{3, 1}}, {four[3], four[1]}},
        {"8-bit after a 12-byte header", {12, 2, 1, 8, 0, {}, std::vector<uint32_t>(256, 0x445566), 0}, {{0, 255}},
         {0x445566, 0x445566}},
        {"4-bit after a 12-byte header", {12, 2, 1, 4, 0, {}, [] {
              // This header cannot state a colour count, so a 4-bit image needs all 16 entries.
              // Just the two used by 0x2F, 2 and 15, are not black, so a wrong index shows up as
              // 0.
              std::vector<uint32_t> p(16, 0);
              p[2] = 0x0A0B0C;
              p[15] = 0x0D0E0F;
              return p;
          }(), 0},
         {{0x2F}}, {0x0A0B0C, 0x0D0E0F}},
    };
    for (const PixelCase& c : cases) {
        const Bytes bmp = MakeBmp(c.layout, c.rows);
        // Step 0 offers the data whole and step 1 lets it grow byte by byte; both must end in the
        // same pixels.
        for (int32_t step : {0, 1}) {
            const Decoded d = Run(&fClass, bmp, step);
            EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME) << c.name;
            // An ASSERT, because frames[0] is read right after it.
            ASSERT_EQ(d.frames.size(), 1u) << c.name;
            const Frame& f = d.frames[0];
            EXPECT_EQ(f.type, TOVA_WWWPIXMAP_RGB32) << c.name;
            // The GIF loop test expects the same -2 for a still image.
            EXPECT_EQ(d.loops, -2) << c.name;
            EXPECT_TRUE(f.flag & TOVA_WWWPIXMAP_FLAG_DECODED) << c.name;
            EXPECT_EQ(f.validRows, f.height) << c.name;
            EXPECT_EQ(f.pixels, c.expected) << c.name << " step " << step;
            // One more call after the end still says DONE, but the FRAME bit is not given a second
            // time.
            EXPECT_EQ(fAgain, TOVA_POLL_DONE) << c.name;
        }
    }
}

TEST_F(BMPDecoderTest, Refusals)
{
    struct Refusal {
        const char* name;
        BmpLayout layout;
    };
    // Each layout departs from an accepted one in a single respect, such as 4-4-4 masks or 257
    // colours where 8 bits can address 256.
    const Refusal cases[] = {
        {"run-length", {40, 2, 2, 8, 1, {}, {0, 0}, 2}},
        {"2-bit", {40, 2, 2, 2, 0, {}, {0, 0, 0, 0}, 4}},
        {"other masks", {40, 2, 2, 16, 3, {0xF00, 0xF0, 0xF}, {}, 0}},
        {"too many colours", {40, 2, 2, 8, 0, {}, {}, 257}},
        {"short header", {20, 2, 2, 8, 0, {}, {}, 0}},
        {"32-bit", {40, 2, 2, 32, 0, {}, {}, 0}},
        {"32-bit by masks", {124, 2, 2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, {}, 0}},
    };
    for (const Refusal& c : cases) {
        // Two pixels take at most 8 bytes even at 32 bits, so both rows are complete and the error
        // has to come from the header, not from a lack of pixels.
        const Decoded d = Run(&fClass, MakeBmp(c.layout, {Bytes(8, 0), Bytes(8, 0)}), 0);
        EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_ERROR) << c.name;
        // The failure is not forgotten by the next call.
        EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_ERROR) << c.name;
        // A frame made before the refusal is left decoded with nothing valid in it.
        if (c.layout.headerSize >= 40) {
            ASSERT_EQ(d.frames.size(), 1u) << c.name;
            EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << c.name;
            EXPECT_EQ(d.frames[0].validRows, 0) << c.name;
        }
    }
    Bytes notBmp = MakeBmp({40, 2, 2, 24, 0, {}, {}, 0}, {{0}, {0}});
    notBmp[0] = 'X';
    int32_t w = 0, h = 0;
    // The arguments after the data are the bytes at hand and the total length, with -1 for a total
    // not known yet. 30 bytes are enough to judge the wrong first letter.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, notBmp.data(), 30, 30, -1, -1, &w, &h), TOVA_IMAGESIZE_BAD);
    // Below 26 bytes, the file header plus the smallest info header, nothing is judged yet, so
    // even this wrong signature yields NEEDDATA.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, notBmp.data(), 25, -1, -1, -1, &w, &h), TOVA_IMAGESIZE_NEEDDATA);
    // The same 25 bytes as the whole file can never become enough, so the answer changes to BAD.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, notBmp.data(), 25, 25, -1, -1, &w, &h), TOVA_IMAGESIZE_BAD);
}

TEST_F(BMPDecoderTest, RowsShowAsTheyArrive)
{
    const BmpLayout layout{40, 2, 4, 16, 0, {}, {}, 0};
    const std::vector<Bytes> rows(4, Bytes{0xFF, 0x7F, 0xFF, 0x7F});
    const Bytes bmp = MakeBmp(layout, rows);
    // Rows of two 16-bit pixels take 4 bytes without padding, so the four rows are the last 16
    // bytes and the rest is header.
    const int32_t header = static_cast<int32_t>(bmp.size()) - 16;
    std::vector<Frame> seen;
    const TWWWImage image = WWWImage_New(&fImages);
    const TImageDecoder dec = ImageDecoder_New(&fClass);
    const int32_t total = static_cast<int32_t>(bmp.size());
    int32_t codes[3];
    int32_t i = 0;
    // The three lengths end after two whole rows, after two and a half, and at the end of the
    // file.
    for (int32_t avail : {header + 8, header + 10, total}) {
        codes[i++] = TImageDecoder_Progress(dec, image, bmp.data(), avail, total, -1, -1);
        seen.push_back(ReadFrame(image, 0));
    }
    EXPECT_EQ(codes[0], TOVA_POLL_WAIT);
    // The file starts with the bottom row, so its first two rows are destination rows 3 and 2. The
    // update band covers them, while validRows counts from the top and stays 0 until the top is
    // reached.
    EXPECT_EQ(seen[0].updateTop, 2);
    EXPECT_EQ(seen[0].updateRows, 2);
    EXPECT_EQ(seen[0].validRows, 0);
    EXPECT_FALSE(seen[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_EQ(seen[0].At(0, 3), 0xFFFFFFu);
    EXPECT_EQ(codes[1], TOVA_POLL_WAIT);  // half a row more: nothing finished
    EXPECT_EQ(seen[1].updateRows, 2);
    EXPECT_EQ(codes[2], TOVA_POLL_DONE | TOVA_POLL_FRAME);
    EXPECT_EQ(seen[2].validRows, 4);
    // The band has grown upwards from rows 2 and 3 to the whole frame, as nothing in the loop
    // takes it between calls.
    EXPECT_EQ(seen[2].updateTop, 0);
    EXPECT_EQ(seen[2].updateRows, 4);
    TImageDecoder_Delete(dec);
    TWWWImage_Delete(image);

    // The same content cut short with nothing more to come fails and keeps its rows.
    const Bytes cut(bmp.begin(), bmp.begin() + header + 8);
    const Decoded failed = Run(&fClass, cut, 0);
    EXPECT_EQ(failed.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    EXPECT_TRUE(failed.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_EQ(failed.frames[0].At(1, 2), 0xFFFFFFu);
}

TEST_F(BMPDecoderTest, ScalingTakesTheFirstSourceOfEachDestination)
{
    // A grey ramp gives each index its own colour, so a pixel read back identifies the index it
    // came from.
    std::vector<uint32_t> palette(256);
    for (uint32_t k = 0; k < 256; ++k)
        palette[k] = k * 0x010101u;
    std::vector<Bytes> rows;
    for (int32_t i = 0; i < 100; ++i) {
        Bytes r;
        // The low half of the value holds the column and the high half the file row, both modulo
        // 16, so taking a neighbouring source pixel changes the colour.
        for (int32_t x = 0; x < 100; ++x)
            r.push_back(static_cast<uint8_t>((x % 16) + 16 * (i % 16)));
        rows.push_back(r);
    }
    const Bytes bmp = MakeBmp({40, 100, 100, 8, 0, {}, palette, 256}, rows);
    int32_t w = 0, h = 0;
    // The first 26 bytes are enough to know the size, already fitted to the 50 x 50 limit.
    ASSERT_EQ(ImageDecoder_GetSize(&fClass, bmp.data(), 26, -1, 50, 50, &w, &h), TOVA_IMAGESIZE_KNOWN);
    EXPECT_EQ(w, 50);
    // Pieces of 333 bytes end inside the 100-byte rows, so scaling must also resume in the middle
    // of a row.
    const Decoded d = Run(&fClass, bmp, 333, 50, 50);
    ASSERT_EQ(d.frames.size(), 1u);
    const Frame& f = d.frames[0];
    ASSERT_EQ(f.width, 50);
    ASSERT_EQ(f.height, 50);
    for (int32_t dy = 0; dy < 50; ++dy)
        for (int32_t dx = 0; dx < 50; dx += 7) {
            // Destination rows count from the top and file rows from the bottom: dy = 49 takes
            // file row 0, and dy = 0 takes row 98, not 99. With dx = 7 and dy = 0 the value is 14
            // + 16 * 2 = 46.
            const int32_t i = 2 * (49 - dy), x = 2 * dx;
            EXPECT_EQ(f.At(dx, dy), palette[static_cast<size_t>((x % 16) + 16 * (i % 16))]) << dx << "," << dy;
        }
}

// W is the source width and w the width shown. A source pixel x lands in column x * w / W, rounded
// down. For 4 bits, 32 to 25, pixel 10 starts a byte and lands in column 7, its partner 11 lands
// in 8 and pixel 12 already in 9, so column 8 depends on the second half of that byte.
struct FewBitScaleCase {
    int32_t bits, W, w;
    int32_t column, sourcePixel;  // a column that only a byte starting in the column before holds
};

TEST_F(BMPDecoderTest, ScaledFewBitRowsLeaveNoColumnUnwritten)
{
    const FewBitScaleCase cases[] = {{4, 32, 25, 8, 11}, {1, 14, 10, 8, 12}, {4, 60, 36, 5, 9}};
    for (const FewBitScaleCase& c : cases) {
        // The lowest byte of these colours is k + 1, at most 16, so none can equal the 0x565656
        // left by the earlier frame.
        std::vector<uint32_t> palette;
        for (uint32_t k = 0; k < (1u << c.bits); ++k)
            palette.push_back(0x100000u * k + 0x000101u * (k + 1));
        Bytes row;
        for (int32_t x = 0; x < c.W; x += 8 / c.bits) {
            uint8_t v = 0;
            // Packs the leftmost pixel into the highest bits, with pixel x holding x modulo the
            // palette size: 4-bit rows start 0x01, 0x23, and 1-bit rows are bytes of 0x55.
            for (int32_t k = 0; k < 8 / c.bits; ++k)
                v = static_cast<uint8_t>((v << c.bits) | ((x + k) % (1 << c.bits)));
            row.push_back(v);
        }
        // The frame's block first holds a colour of no palette, as a block used before does.
        const Bytes other(static_cast<size_t>(3 * c.w), 0x56);
        ASSERT_EQ(Run(&fClass, MakeBmp({40, c.w, 1, 24, 0, {}, {}, 0}, {other}), 0).frames.size(), 1u);
        for (int32_t step : {0, 1}) {
            const Decoded d = Run(&fClass, MakeBmp({40, c.W, 1, c.bits, 0, {}, palette, 0}, {row}), step, c.w, -1);
            ASSERT_EQ(d.frames.size(), 1u);
            const Frame& f = d.frames[0];
            ASSERT_EQ(f.width, c.w);
            // A column that was skipped can still hold the earlier 0x565656, which is not in the
            // palette.
            for (int32_t x = 0; x < c.w; ++x)
                EXPECT_TRUE(std::find(palette.begin(), palette.end(), f.At(x, 0)) != palette.end())
                    << c.bits << " bits, column " << x << " holds " << std::hex << f.At(x, 0);
            EXPECT_EQ(f.At(c.column, 0), palette[static_cast<size_t>(c.sourcePixel % (1 << c.bits))]) << c.bits;
        }
    }
}

TEST_F(BMPDecoderTest, HugeSidesShownSmallPassTheSkippedPixelsAtOnce)
{
    // A header of 2^30 columns or 2^31 - 1 rows shown at 4 x 1: only the
    // destination's pixels are visited, not every skipped source pixel.
    const Bytes row = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The four columns start 2^28 source pixels apart, so the 12 bytes given cover column 0 alone.
    const Decoded wide = Run(&fClass, MakeBmp({40, 1 << 30, 1, 24, 0, {}, {}, 0}, {row}), 0, 4, 1);
    EXPECT_EQ(wide.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);  // the later columns never come
    ASSERT_EQ(wide.frames.size(), 1u);
    EXPECT_EQ(wide.frames[0].width, 4);
    EXPECT_EQ(wide.frames[0].At(0, 0), 0x030201u);
    // The width of 4 is shown unscaled and the single destination row takes the first file row, so
    // the decoder finishes although the header claims far more data.
    const Decoded tall = Run(&fClass, MakeBmp({40, 4, 0x7FFFFFFF, 24, 0, {}, {}, 0}, {row}), 0, 4, 1);
    EXPECT_EQ(tall.code, TOVA_POLL_DONE | TOVA_POLL_FRAME);  // row 0 alone fills the frame
    ASSERT_EQ(tall.frames.size(), 1u);
    EXPECT_EQ(tall.frames[0].pixels, (std::vector<uint32_t>{0x030201, 0x060504, 0x090807, 0x0C0B0A}));
}

}  // namespace
