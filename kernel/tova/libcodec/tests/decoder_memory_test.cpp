// Every decoder under memory shortage: each allocation in turn fails, and
// nothing is left behind.
#include "decoder_test_support.h"
#include "libjpeg_support.h"

#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"
#include "tova/libcodec/tova_decoder_libpng.h"

namespace {

class DecoderMemoryTest : public DecoderTest {
protected:
    // Decodes the whole content; true when the image came out complete.
    bool DecodeOnce(TImageDecoderClass* cls, const Bytes& data)
    {
        const TWWWImage image = WWWImage_New(&fImages);
        if (!image)
            return false;
        const TImageDecoder decoder = ImageDecoder_New(cls);
        if (!decoder) {
            TWWWImage_Delete(image);
            return false;
        }
        const int32_t size = static_cast<int32_t>(data.size());
        int32_t code = 0;
        for (int i = 0; i < 1000 && !(code & TOVA_POLL_DONE) && code != TOVA_POLL_WAIT; ++i)
            code = TImageDecoder_Progress(decoder, image, data.data(), size, size, -1, -1);
        TImageDecoder_Delete(decoder);
        const bool ok = (code & TOVA_POLL_DONE) && !(code & TOVA_POLL_ERROR) && TWWWImage_Frames(image) > 0;
        TWWWImage_Delete(image);
        return ok;
    }
};

TEST_F(DecoderMemoryTest, EveryAllocationMayFail)
{
    TGIFDecoderClass gif{};
    GIFDecoder_Initialize(&gif);
    TImageDecoderClass bmp{}, png{};
    BMPDecoder_Initialize(&bmp);
    LIBPNGDecoder_Initialize(&png);
    TIJGJPEGDecoderClass jpeg{};
    IJGJPEGDecoder_Initialize(&jpeg);
    // Two frames, the second composed from the first.
    const Bytes twoFrames = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                             0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,
                             0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    // Given whole, a progressive picture is decoded in one pass; running
    // short of memory there is final, not a reason to start over.
    const Bytes progressive = CompressJpeg(48, 32, true, [](int32_t y, JSAMPLE* row) {
        for (int32_t x = 0; x < 48 * 3; ++x)
            row[x] = static_cast<JSAMPLE>(x * 5 + y * 7);
    });
    struct Case {
        const char* name;
        TImageDecoderClass* cls;
        const char* file;
        const Bytes* made;
    };
    const Case cases[] = {
        {"GIF", &gif.fBase, nullptr, &twoFrames},
        {"BMP", &bmp, "pngsuite-bmp24/basn3p04-pal.bmp", nullptr},
        {"PNG", &png, "pngsuite/basi3p08.png", nullptr},
        {"JPEG", &jpeg.fBase, "jpeg/testimgint.jpg", nullptr},
        {"progressive JPEG", &jpeg.fBase, nullptr, &progressive},
    };
    for (const Case& c : cases) {
        Bytes data = c.made ? *c.made : Bytes{};
        TOVA_SKIP_WITHOUT_DATA(c.file && !ReadFile(CorpusDir() + "/" + c.file, &data), c.file);
        const int runs = TovaFailEachAllocation([&] { return DecodeOnce(c.cls, data); }, [] {});
        EXPECT_GT(runs, 0) << c.name;
        EXPECT_TRUE(DecodeOnce(c.cls, data)) << c.name;
    }
}

}  // namespace
