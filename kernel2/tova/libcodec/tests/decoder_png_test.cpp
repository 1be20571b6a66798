// The PNG decoder: colour types, transparency, interlacing, pieces, failures.
#include "codec_test_support.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

using namespace tova2;

namespace {

// Tests a PNG decoder class with pictures that are described as packed rows, encoded in memory by
// libpng, and decoded whole or in pieces. A picture goes through MakePng into a byte vector, then
// to the decoder through Decode or repeated TImageDecoder_Progress calls, and its frame is
// compared with expected 32-bit words. Those words hold transparency in the top byte, the reverse
// of PNG's alpha. Other tests damage the encoded bytes or pass only the header to the size probe.
struct PngPicture {
    int32_t width = 2, height = 2;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // packed as the colour type has them, rows one after another
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;  // palette alphas, or empty
};

// libpng calls this for each piece of output it produces. The io pointer is the vector that
// MakePng registered, and the bytes are copied because the buffer belongs to libpng.
void Append(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Written by the library's writer, so that the reader gets well-formed files.
std::vector<uint8_t> MakePng(const PngPicture& s)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here, so this must be
    // set before the first call that can fail. The empty result then stands for the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(png, info);
    // The row length follows from the data, so rows must hold exactly height equal rows. The 9x11
    // RGB gradient has 297 bytes, which is 27 per row; three 1-bit pixels take one byte.
    const size_t rowBytes = s.rows.size() / static_cast<size_t>(s.height);
    std::vector<png_bytep> rows;
    for (int32_t y = 0; y < s.height; ++y)
        rows.push_back(const_cast<png_bytep>(s.rows.data() + rowBytes * static_cast<size_t>(y)));
    // png_write_image makes all the passes of an interlaced file itself, so the rows are given
    // once in normal order.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

class PNGTest : public CodecTest {
protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        LIBPNGDecoder_Initialize(&fClass);
    }
    TImageDecoderClass fClass{};
};

TEST_F(PNGTest, EveryColourTypeBecomesTransparencyAndRGB)
{
    PngPicture rgba;
    rgba.rows = {0x11, 0x22, 0x33, 255, 0x44, 0x55, 0x66, 0, 0x77, 0x88, 0x99, 128, 1, 2, 3, 255};
    PngPicture rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.rows = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 1, 2, 3};
    PngPicture gray;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.rows = {0x10, 0x20, 0x30, 0x40};
    PngPicture grayAlpha;
    grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha.rows = {0x10, 255, 0x20, 0, 0x30, 255, 0x40, 255};
    PngPicture palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{0xAA, 0xBB, 0xCC}, {1, 2, 3}};
    // The transparency list may be shorter than the palette: colour 0 becomes fully transparent
    // and colour 1, without an entry, stays opaque.
    palette.trns = {0};
    palette.rows = {0, 1, 1, 0};
    PngPicture deep;
    deep.colorType = PNG_COLOR_TYPE_RGB;
    deep.bitDepth = 16;
    deep.width = 1;
    deep.height = 1;
    // Samples of 16 bits are stored high byte first and the frame keeps that byte: 0x1234 becomes
    // 0x12.
    deep.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    PngPicture bits;
    bits.colorType = PNG_COLOR_TYPE_GRAY;
    bits.bitDepth = 1;
    bits.width = 3;
    bits.height = 1;
    // The leftmost pixel is in the highest bit, so 0xA0 gives 1, 0, 1. A set bit widens to 0xFF in
    // all three channels.
    bits.rows = {0xA0};
    struct Case {
        const char* name;
        PngPicture picture;
        // The top byte is 255 minus alpha: an alpha of 255 gives 0x00, 0 gives 0xFF and 128 gives
        // 0x7F. A fully transparent pixel still keeps its colour, as 0xFF445566 shows.
        std::vector<uint32_t> want;
    } cases[] = {
        {"RGBA", rgba, {0x00112233, 0xFF445566, 0x7F778899, 0x00010203}},
        {"RGB", rgb, {0x00112233, 0x00445566, 0x00778899, 0x00010203}},
        {"gray", gray, {0x00101010, 0x00202020, 0x00303030, 0x00404040}},
        {"gray and alpha", grayAlpha, {0x00101010, 0xFF202020, 0x00303030, 0x00404040}},
        {"palette with tRNS", palette, {0xFFAABBCC, 0x00010203, 0x00010203, 0xFFAABBCC}},
        {"16 bits", deep, {0x0012569A}},
        {"1 bit", bits, {0x00FFFFFF, 0x00000000, 0x00FFFFFF}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = MakePng(c.picture);
        ASSERT_FALSE(file.empty()) << c.name;
        const tova_handle image = NewImage();
        EXPECT_EQ(Decode(&fClass, image, file, file.size()), 5) << c.name;
        EXPECT_EQ(TWWWImage_Width(image), c.picture.width);
        EXPECT_EQ(TWWWImage_Loops(image), -1);
        EXPECT_EQ(FramePixels(image, 0), c.want) << c.name;
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        EXPECT_EQ(map->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
        EXPECT_EQ(map->fDecodedLines, c.picture.height);
        EXPECT_NE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
        TWWWImage_UnlockPixelMap(image, 0);
    }
}

PngPicture Gradient(bool interlaced)
{
    PngPicture s;
    s.width = 9;
    // Neither 9 nor 11 is a multiple of 8, so the interlacing pattern is cut off at the right and
    // bottom edges. The largest samples are 160, 200 and 80, so none wraps.
    s.height = 11;
    s.colorType = PNG_COLOR_TYPE_RGB;
    s.interlaced = interlaced;
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            s.rows.push_back(static_cast<uint8_t>(x * 20));
            s.rows.push_back(static_cast<uint8_t>(y * 20));
            s.rows.push_back(static_cast<uint8_t>(x * y));
        }
    return s;
}

TEST_F(PNGTest, PiecesGiveTheSameFrame)
{
    for (bool interlaced : {false, true}) {
        const std::vector<uint8_t> file = MakePng(Gradient(interlaced));
        const tova_handle whole = NewImage();
        ASSERT_EQ(Decode(&fClass, whole, file, file.size()), 5);
        const tova_handle bytes = NewImage();
        ASSERT_EQ(Decode(&fClass, bytes, file, 1), 5);
        EXPECT_EQ(FramePixels(bytes, 0), FramePixels(whole, 0)) << interlaced;
        // Comparing the two decodings would miss an error they share, so the last pixel is also
        // checked by value: x = 8 and y = 10 give 160, 200 and 80, or 0xA0, 0xC8 and 0x50.
        EXPECT_EQ(FramePixels(whole, 0)[static_cast<size_t>(10 * 9 + 8)], 0x00A0C850u);
    }
}

TEST_F(PNGTest, AnInterlacedImageIsWholeAfterItsFirstPass)
{
    const std::vector<uint8_t> file = MakePng(Gradient(true));
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    const auto n = static_cast<int32_t>(file.size());
    bool wholeEarly = false;
    // The data grows by one byte per call so that the state right after the first pass is seen. If
    // the decoder finished before showing a whole frame, wholeEarly would stay false and the test
    // would fail.
    for (int32_t have = 1; have <= n; ++have) {
        const int32_t answer = TImageDecoder_Progress(decoder, image, file.data(), have, n, -1, -1);
        if (answer & 1)
            break;
        if (TWWWImage_Frames(image) == 0)
            continue;
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
        // The first pass carries one pixel for each 8x8 block, yet all 11 lines must already count
        // as decoded, though the finished flag is still clear.
        wholeEarly = map->fDecodedLines == 11;
        TWWWImage_UnlockPixelMap(image, 0);
        if (wholeEarly)
            break;
    }
    EXPECT_TRUE(wholeEarly);
    TImageDecoder_Delete(decoder);
}

TEST_F(PNGTest, BrokenFilesFail)
{
    std::vector<uint8_t> good = MakePng(Gradient(false));
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> crc = good;
    // The signature takes 8 bytes and the header chunk 25, so the next chunk has its length at 33
    // and its type at 37 to 40. This changes the last letter of that type.
    crc[40] ^= 0x55;
    std::vector<uint8_t> signature = good;
    signature[1] = 'Q';
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {{"cut", cut}, {"damaged", crc}, {"signature", signature}};
    for (const Case& c : cases) {
        const tova_handle image = NewImage();
        EXPECT_EQ(Decode(&fClass, image, c.file, c.file.size()), 3) << c.name;
        // Once failed, every later call fails again.
        const tova_handle again = NewImage();
        const tova_handle decoder = ImageDecoder_New(&fClass);
        const auto n = static_cast<int32_t>(c.file.size());
        // A fresh decoder gets the whole file in one call and must fail at once; the second call
        // shows that the failure stays.
        EXPECT_EQ(TImageDecoder_Progress(decoder, again, c.file.data(), n, n, -1, -1), 3) << c.name;
        EXPECT_EQ(TImageDecoder_Progress(decoder, again, c.file.data(), n, n, -1, -1), 3) << c.name;
        TImageDecoder_Delete(decoder);
    }
    // The debug text must contain at least one error message with this prefix after the failures
    // above.
    EXPECT_NE(TovaDebugText().find("PNG Error : "), std::string::npos);
}

TEST_F(PNGTest, GetSizeReadsTheHeader)
{
    const std::vector<uint8_t> file = MakePng(Gradient(false));
    int32_t w = 0, h = 0;
    // The height ends at offset 23, so 24 bytes are needed. With 23 the probe waits if the length
    // is unknown, and fails if those bytes are the whole file. The request for 5x5 does not change
    // the reported 9x11.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 23, -1, 5, 5, &w, &h), 0);
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 23, 23, 5, 5, &w, &h), 3);
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 24, -1, 5, 5, &w, &h), 1);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 11);
    std::vector<uint8_t> top = file;
    // Byte 16 is the highest byte of the width. Its top bit is ignored, so the width still reads
    // as 9.
    top[16] |= 0x80;
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, top.data(), 24, -1, 5, 5, &w, &h), 1);
    EXPECT_EQ(w, 9);
    std::vector<uint8_t> zero = file;
    // The height is 11 and fits in its lowest byte, so clearing that byte makes it zero, which
    // must be refused.
    zero[23] = 0;
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, zero.data(), 24, -1, 5, 5, &w, &h), 3);
}

}  // namespace
