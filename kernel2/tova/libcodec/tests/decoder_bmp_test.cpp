// The BMP decoder: depths, palettes, padding, pieces and failures.
#include "codec_test_support.h"

using namespace tova2;

namespace {

// Stores x least significant byte first over four bytes that v must already hold, since the vector
// is never grown here. 640 at offset 18 becomes 80 02 00 00.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
}

// A bitmap file of `bits` per pixel. `rows` are the file's rows as stored
// (bottom row first) without their padding, which is added as 0xAB bytes.
std::vector<uint8_t> Bitmap(int32_t bits, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                            const std::vector<std::vector<uint8_t>>& rows, uint32_t coloursUsed = 0,
                            uint32_t compression = 0)
{
    // 14 bytes of file header and 40 of info header, zeroed so that the fields not set below read
    // as 0.
    std::vector<uint8_t> v(54, 0);
    v[0] = 'B';
    v[1] = 'M';
    // The pixels start right behind the palette: at 54 without one, at 54 + 4 * 16 = 118 with 16
    // colours.
    Put32(v, 10, static_cast<uint32_t>(54 + 4 * palette.size()));
    Put32(v, 14, 40);
    Put32(v, 18, static_cast<uint32_t>(width));
    Put32(v, 22, static_cast<uint32_t>(height));
    v[26] = 1;
    v[28] = static_cast<uint8_t>(bits);
    Put32(v, 30, compression);
    // Taken from the caller and not from palette.size(), so that a test can announce 257 colours
    // without storing them.
    Put32(v, 46, coloursUsed);
    // An entry is stored as blue, green, red and a zero byte: 0x112233 becomes 33 22 11 00.
    for (uint32_t c : palette) {
        v.push_back(static_cast<uint8_t>(c));
        v.push_back(static_cast<uint8_t>(c >> 8));
        v.push_back(static_cast<uint8_t>(c >> 16));
        v.push_back(0);
    }
    for (const auto& row : rows) {
        v.insert(v.end(), row.begin(), row.end());
        // Rows end on a multiple of four bytes: a 3-byte row gets one pad byte, a 6-byte row two.
        // The padding is not zero, so taking it for pixels would show up as wrong colours.
        for (size_t pad = row.size(); pad % 4; ++pad)
            v.push_back(0xAB);
    }
    return v;
}

class BMPTest : public CodecTest {
protected:
    void SetUp() override
    {
        // The base comes first: it initialises the settings from which NewImage makes its images.
        CodecTest::SetUp();
        BMPDecoder_Initialize(&fClass);
    }
    TImageDecoderClass fClass{};
};

TEST_F(BMPTest, EachDepthDecodesBottomRowFirst)
{
    std::vector<uint32_t> pal16(16, 0);
    pal16[1] = 0x112233;
    pal16[2] = 0x445566;
    pal16[3] = 0x778899;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int32_t width, height;
        // Stored bytes run blue, green, red, so 01 02 03 reads back as 0x030201, and the first
        // stored row comes last here. In the 1-bit case the highest bit is the leftmost pixel: A0
        // 40 is 1010 0000 0100 0000, which sets pixels 0, 2 and 9.
        std::vector<uint32_t> want;  // top row first
    } cases[] = {
        {"24-bit 1x1", Bitmap(24, 1, 1, {}, {{0x01, 0x02, 0x03}}), 1, 1, {0x030201}},
        {"24-bit 2x2", Bitmap(24, 2, 2, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}), 2, 2,
         {0x090807, 0x0C0B0A, 0x030201, 0x060504}},
        // Three 4-bit pixels: the fourth nibble is not used.
        {"4-bit odd width", Bitmap(4, 3, 1, pal16, {{0x12, 0x3F}}, 16), 3, 1, {0x112233, 0x445566, 0x778899}},
        {"1-bit", Bitmap(1, 10, 1, {0x000000, 0xFFFFFF}, {{0xA0, 0x40}}, 2), 10, 1,
         {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF}},
        {"8-bit, 16 colours", Bitmap(8, 2, 1, pal16, {{3, 1}}, 16), 2, 1, {0x778899, 0x112233}},
        // Colours used 0: a 256-entry palette.
        {"8-bit, 256 colours", Bitmap(8, 2, 1, std::vector<uint32_t>(256, 0x0000FF), {{200, 0}}), 2, 1,
         {0x0000FF, 0x0000FF}},
    };
    for (const Case& c : cases) {
        const tova_handle image = NewImage();
        // A bitmap has a single frame, so the finished frame and the end come together in one
        // answer, 5.
        EXPECT_EQ(Decode(&fClass, image, c.file, c.file.size()), 5) << c.name;
        EXPECT_EQ(TWWWImage_Loops(image), -2);
        EXPECT_EQ(TWWWImage_Width(image), c.width);
        EXPECT_EQ(FramePixels(image, 0), c.want) << c.name;
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        EXPECT_EQ(map->fDecodedLines, c.height);
        EXPECT_NE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
        TWWWImage_UnlockPixelMap(image, 0);
    }
}

TEST_F(BMPTest, ByteByByteGivesTheSameFrameAndReportsBottomLinesFirst)
{
    // Nine pixel bytes and three of padding make each row 12 bytes, so one-byte pieces also break
    // off inside pixels and padding.
    const std::vector<uint8_t> file =
        Bitmap(24, 3, 3, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}, {19, 20, 21, 22, 23, 24, 25, 26, 27}});
    const tova_handle whole = NewImage();
    ASSERT_EQ(Decode(&fClass, whole, file, file.size()), 5);
    const tova_handle bytes = NewImage();
    ASSERT_EQ(Decode(&fClass, bytes, file, 1), 5);
    EXPECT_EQ(FramePixels(bytes, 0), FramePixels(whole, 0));

    // One row and a bit: the bottom line is reported, none decoded yet.
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    const int32_t part = 54 + 12 + 5;
    // 54 header bytes, the 12 of the first stored row and 5 of the next make 71 of 90: the decoder
    // has not ended and answers 2.
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), part, static_cast<int32_t>(file.size()), -1, -1), 2);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
    // The first stored row is the picture's last line, number 2 of 0 to 2.
    EXPECT_EQ(map->fUpdateTop, 2);
    EXPECT_EQ(map->fUpdateLines, 1);
    EXPECT_EQ(map->fDecodedLines, 0);
    EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
    TWWWImage_UnlockPixelMap(image, 0);
    TImageDecoder_Delete(decoder);
}

TEST_F(BMPTest, RefusedFilesFailWithTheFrameFlagged)
{
    const std::vector<uint8_t> good = Bitmap(24, 1, 1, {}, {{1, 2, 3}});
    std::vector<uint8_t> notBM = good;
    notBM[0] = 'X';
    std::vector<uint8_t> cut = good;
    // The good file has 54 + 3 + 1 = 58 bytes; 56 leave two of the pixel's three. Decode announces
    // the shortened length as the total, so the decoder knows that no more will come.
    cut.resize(good.size() - 2);
    std::vector<uint8_t> manyColours = Bitmap(8, 1, 1, {}, {{0}}, 257);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // Frames the image holds after the failure: none when the signature is refused, one when
        // the refusal comes later.
        int32_t frames;
    } cases[] = {
        {"not BM", notBM, 0},
        {"RLE", Bitmap(8, 1, 1, {}, {{0}}, 1, 1), 1},
        {"16 bits", Bitmap(16, 1, 1, {}, {{0, 0}}), 1},
        {"2 bits", Bitmap(2, 1, 1, {0, 0, 0, 0}, {{0}}), 1},
        {"257 colours", manyColours, 1},
        {"cut short", cut, 1},
    };
    for (const Case& c : cases) {
        const tova_handle image = NewImage();
        EXPECT_EQ(Decode(&fClass, image, c.file, c.file.size()), 7) << c.name;
        EXPECT_EQ(TWWWImage_Frames(image), c.frames) << c.name;
    }
    // Once ended, every later call answers 1.
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    const auto n = static_cast<int32_t>(good.size());
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, good.data(), n, n, -1, -1), 5);
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, good.data(), n, n, -1, -1), 1);
    TImageDecoder_Delete(decoder);
}

TEST_F(BMPTest, GetSizeWaitsForTheHeader)
{
    // Width lies at bytes 18 to 21 and height at 22 to 25, so 26 bytes are the least that give a
    // size and 25 are one too few.
    const std::vector<uint8_t> file = Bitmap(24, 640, 2, {}, {});
    int32_t w = 0, h = 0;
    // With 25 of 1000 bytes the rest can still come and the answer is 0; when the same 25 are the
    // whole file, it is 3.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 25, 1000, 10, 10, &w, &h), 0);
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 25, 25, 10, 10, &w, &h), 3);
    // No announced length: more may come.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 25, -1, 10, 10, &w, &h), 0);
    // The requested 10 x 10 has no effect: the file's own 640 x 2 comes back.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 26, -1, 10, 10, &w, &h), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 2);
    std::vector<uint8_t> other = file;
    other[1] = 'N';
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, other.data(), 26, 26, 10, 10, &w, &h), 3);
    const TRect r{0, 0, 1, 1};
    const tova_handle decoder = ImageDecoder_New(&fClass);
    // A BMP decoder takes no clip rectangle and answers -1.
    EXPECT_EQ(TImageDecoder_SetClipRect(decoder, &r), -1);
    TImageDecoder_Delete(decoder);
    BMPDecoder_Finalize(&fClass);
    // Finalising clears the progress procedure but leaves the tidy procedure set.
    EXPECT_EQ(fClass.fProgressProc, nullptr);
    EXPECT_NE(fClass.fTidyFrameProc, nullptr);
}

}  // namespace
