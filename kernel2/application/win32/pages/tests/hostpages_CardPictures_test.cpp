// The card pictures decode as the pictures they say they are: the card
// body GIF (through the second line's GIF decoder, padded or not), the
// snip BMPs and the icons.
#include "tova/libcodec/tests/codec_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "application/win32/pages/hostpages_ClipaPage.h"
#include "kernel/package/brek/cardart/brek_cardart.h"

namespace {

using namespace tova2;

// Decodes the built-in card pictures with the GIF and BMP decoders and compares the pixels or
// their number with what is expected. Decoded runs one picture through a decoder and Face builds
// the expected framed rectangle. SetUp makes a folder for each test and sets it as the temporary
// path before ClipaPage_Initialize, and TearDown finalizes the page before it deletes that folder.
class CardPicturesTest : public CodecTest {
protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/k2artXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
        KernelHostCore_SetTemporaryPath(fFolder.c_str());
        ASSERT_EQ(ClipaPage_Initialize(), 1);
    }
    void TearDown() override
    {
        ClipaPage_Finalize();
        std::system(("rm -rf " + fFolder).c_str());
        CodecTest::TearDown();
    }
    // The decoded pixels of a whole picture, or none when it does not decode.
    std::vector<uint32_t> Decoded(void (*initialize)(TImageDecoderClass*), const uint8_t* data, int32_t size)
    {
        TImageDecoderClass decoderClass{};
        initialize(&decoderClass);
        const tova_handle image = NewImage();
        const int32_t answer = Decode(&decoderClass, image, std::vector<uint8_t>(data, data + size), size_t(size));
        // A failed decode gives an empty vector, so the callers' comparisons of size or pixels
        // fail without a separate check.
        if ((answer & TOVA_DECODER_FAILED) != TOVA_DECODER_ENDED || TWWWImage_Frames(image) < 1)
            return {};
        return FramePixels(image, 0);
    }
    static std::vector<uint32_t> Face(int32_t width, int32_t height, uint32_t edge, uint32_t face)
    {
        std::vector<uint32_t> pixels;
        // Pixels go row by row from the top; a 3 by 3 face has eight edge pixels around one face
        // pixel.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels.push_back(x == 0 || y == 0 || x == width - 1 || y == height - 1 ? edge : face);
        return pixels;
    }
    std::string fFolder;
};

TEST_F(CardPicturesTest, TheCardBodyIsAFramedFace)
{
    const TClipaImage* card = ClipaPage_Image(kClipaImage_CardBody);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Decoded(GIFDecoder_Initialize, card->fData, card->fSize), Face(240, 101, 0x806040, 0xFFF6E8));
}

TEST_F(CardPicturesTest, TheSnipPicturesDecodeAtTheirSizes)
{
    struct TRow {
        int32_t index;
        int32_t width;
        int32_t height;
    };
    static constexpr TRow kRows[] = {{1, 240, 100}, {2, 240, 101}, {3, 240, 77}, {4, 70, 20}};
    for (const TRow& row : kRows) {
        const TClipaImage* image = ClipaPage_Image(row.index);
        ASSERT_NE(image, nullptr);
        const std::vector<uint32_t> pixels = Decoded(BMPDecoder_Initialize, image->fData, image->fSize);
        // This must stop the test on a wrong size, because the next check indexes the middle
        // pixel; for the 70 by 20 picture that is 70 * 10 + 35 = 735.
        ASSERT_EQ(pixels.size(), size_t(row.width * row.height)) << image->fName;
        EXPECT_NE(pixels[0], pixels[size_t(row.width * (row.height / 2) + row.width / 2)]) << "a framed face";
    }
}

TEST_F(CardPicturesTest, EveryIconDecodesAtThirtyPixels)
{
    for (int32_t n = 1; n < kClipaIcon_Count; ++n) {
        char cat[8];
        // The category is four hexadecimal digits, so 252 is asked for as "00fc".
        std::snprintf(cat, sizeof cat, "%04x", n);
        const TClipaImage* icon = ClipaPage_Icon(cat, 4);
        ASSERT_NE(icon, nullptr) << n;
        // 900 is 30 * 30 pixels; an icon that does not decode gives 0.
        EXPECT_EQ(Decoded(GIFDecoder_Initialize, icon->fData, icon->fSize).size(), 900u) << n;
    }
}

TEST_F(CardPicturesTest, APaddedGifKeepsItsPicture)
{
    std::vector<uint8_t> scratch(10 * 10 * 3 + 16);
    std::vector<int16_t> child(kClipaIconChild_Count);
    const uint32_t palette[4] = {0xFFFFFF, 0x102030, 0x405060, 0};
    int32_t plain = 0;
    // Without an output buffer the call only tells whether a size works, so the first non-zero
    // answer is the smallest size that holds the picture.
    for (int32_t size = 1; size < 1000 && !plain; ++size)
        plain = ClipaGif_WriteFace(nullptr, 10, 10, size, palette, scratch.data(), child.data());
    ASSERT_GT(plain, 0);
    const std::vector<uint32_t> face = Face(10, 10, 0x102030, 0x405060);
    struct TRow {
        int32_t pad;
        bool fits;
    };
    // A GIF comment extension takes 3 bytes when empty, and each data sub-block adds 2 to 256,
    // which agrees with 1, 2 and 4 being refused. 260 needs two sub-blocks: 3 + 255 + 2.
    static constexpr TRow kRows[] = {{0, true},    {1, false},   {2, false},   {3, true},  {4, false},
                                     {5, true},    {6, true},    {258, true},  {259, true}, {260, true},
                                     {600, true}};
    for (const TRow& row : kRows) {
        std::vector<uint8_t> file(size_t(plain + row.pad));
        const int32_t written = ClipaGif_WriteFace(file.data(), 10, 10, plain + row.pad, palette, scratch.data(),
                                                   child.data());
        if (!row.fits) {
            EXPECT_EQ(written, 0) << row.pad;
            continue;
        }
        ASSERT_EQ(written, plain + row.pad) << row.pad;
        // 0x3B is the GIF trailer, so padding has to sit before it and not after the end of the
        // picture.
        EXPECT_EQ(file.back(), 0x3B) << row.pad;
        EXPECT_EQ(Decoded(GIFDecoder_Initialize, file.data(), written), face) << row.pad;
    }
}

}  // namespace
