// JPEG decoder: scaling, progressive display and start-over, failures, and the
// outside images against libjpeg's own full decode with the same settings.
#include "decoder_test_support.h"

#include "libjpeg_support.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"

#include <csetjmp>

#include <jpeglib.h>

namespace {

// libjpeg's own decode of a whole file, as RGB32 words; false when it refuses.
bool ReferenceDecode(const Bytes& data, int32_t denom, bool fastDct, bool fancy, Frame* out)
{
    jpeg_decompress_struct cinfo{};
    JumpErr err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOut;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = fastDct ? JDCT_IFAST : JDCT_ISLOW;
    cinfo.do_fancy_upsampling = fancy ? TRUE : FALSE;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denom);
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int32_t>(cinfo.output_width);
    out->height = static_cast<int32_t>(cinfo.output_height);
    out->pixels.clear();
    std::vector<JSAMPLE> row(cinfo.output_width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&cinfo, &p, 1);
        for (size_t x = 0; x < cinfo.output_width; ++x)
            out->pixels.push_back((uint32_t{row[3 * x]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// A test picture: gradients and a checkerboard.
Bytes MakeJpeg(int32_t w, int32_t h, bool progressive)
{
    return CompressJpeg(w, h, progressive, [w, h](int32_t y, JSAMPLE* row) {
        for (int32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<JSAMPLE>((x * 255) / w);
            row[3 * x + 1] = static_cast<JSAMPLE>((y * 255) / h);
            row[3 * x + 2] = static_cast<JSAMPLE>(((x / 16 + y / 16) % 2) * 200);
        }
    });
}

class JPEGDecoderTest : public DecoderTest {
protected:
    void SetUp() override
    {
        DecoderTest::SetUp();
        IJGJPEGDecoder_Initialize(&fClass);
    }
    TImageDecoderClass* Cls() { return &fClass.fBase; }
    TIJGJPEGDecoderClass fClass{};
};

TEST(IJGJPEGScale, DenominatorKeepsAtLeastTheRequestedSize)
{
    struct Case {
        int32_t rw, rh, d;
    };
    const Case cases[] = {{100, 100, 4}, {-1, -1, 1}, {80, 60, 8}, {-1, 60, 8}, {320, -1, 2}, {321, 240, 1}, {0, 0, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(IJGJPEGDecoder_ScaleDenominator(c.rw, c.rh, 640, 480), c.d) << c.rw << "x" << c.rh;
}

TEST_F(JPEGDecoderTest, ScaledDecodesMatchLibjpeg)
{
    const Bytes jpeg = MakeJpeg(640, 480, false);
    struct Case {
        int32_t rw, rh, w, h, denom;
    };
    const Case cases[] = {{100, 100, 160, 120, 4}, {-1, -1, 640, 480, 1}, {80, 60, 80, 60, 8}};
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        ASSERT_EQ(ImageDecoder_GetSize(Cls(), jpeg.data(), static_cast<int32_t>(jpeg.size()), -1, c.rw, c.rh, &w, &h),
                  TOVA_IMAGESIZE_KNOWN);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        TovaClearDebugText();
        const Decoded d = Run(Cls(), jpeg, 0, c.rw, c.rh);
        EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME) << TovaDebugText();
        ASSERT_EQ(d.frames.size(), 1u);
        EXPECT_EQ(d.loops, -2);
        EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
        EXPECT_EQ(d.frames[0].validRows, c.h);
        Frame reference;
        ASSERT_TRUE(ReferenceDecode(jpeg, c.denom, true, false, &reference));
        ExpectSamePixels(d.frames[0], reference, std::to_string(c.rw) + "x" + std::to_string(c.rh));
        EXPECT_EQ(fAgain, TOVA_POLL_DONE);
    }
}

TEST_F(JPEGDecoderTest, ProgressiveInChunksRefinesAndEndsAsLibjpeg)
{
    const Bytes jpeg = MakeJpeg(96, 64, true);
    Frame reference;
    ASSERT_TRUE(ReferenceDecode(jpeg, 1, true, false, &reference));
    const Decoded whole = Run(Cls(), jpeg, 0);
    ASSERT_EQ(whole.frames.size(), 1u);
    ExpectSamePixels(whole.frames[0], reference, "one pass");
    // In chunks: a complete coarse picture well before the end.
    bool coarse = false;
    const Decoded chunks = Run(Cls(), jpeg, 97, -1, -1, -2, [&](TWWWImage image, int32_t code) {
        if (!(code & TOVA_POLL_DONE) && TWWWImage_Frames(image) == 1 && ReadFrame(image, 0).validRows == 64)
            coarse = true;
    });
    EXPECT_TRUE(coarse);
    EXPECT_EQ(chunks.code, TOVA_POLL_DONE | TOVA_POLL_FRAME);
    ASSERT_EQ(chunks.frames.size(), 1u);
    ExpectSamePixels(chunks.frames[0], reference, "buffered");
}

TEST_F(JPEGDecoderTest, WithoutATotalTheDecodeEnds)
{
    // In-memory pictures are decoded with the total -1, "until done".
    for (bool progressive : {false, true}) {
        const Bytes jpeg = MakeJpeg(48, 40, progressive);
        Frame reference;
        ASSERT_TRUE(ReferenceDecode(jpeg, 1, true, false, &reference));
        for (int32_t step : {0, 61}) {
            SCOPED_TRACE(std::string(progressive ? "progressive" : "baseline") + " step " + std::to_string(step));
            const Decoded d = Run(Cls(), jpeg, step, -1, -1, -1);
            EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME);
            ASSERT_EQ(d.frames.size(), 1u);
            ExpectSamePixels(d.frames[0], reference, "until done");
            EXPECT_EQ(fAgain, TOVA_POLL_DONE);
        }
    }
}

TEST_F(JPEGDecoderTest, ProgressiveBandHoldsEveryRowOfEveryScan)
{
    // Small pieces make output passes begin and end inside one call.
    const Bytes jpeg = MakeJpeg(40, 200, true);
    for (bool take : {true, false})
        for (int32_t step : {211, 1500}) {
            SCOPED_TRACE(std::string(take ? "band taken" : "band kept") + " step " + std::to_string(step));
            int32_t faults = 0;
            const Decoded d = Run(Cls(), jpeg, step, -1, -1, -2, BandWatcher(&faults, take));
            EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME);
            EXPECT_EQ(faults, 0);
        }
}

TEST_F(JPEGDecoderTest, TruncatedProgressiveStartsOverOnce)
{
    const Bytes jpeg = MakeJpeg(96, 64, true);
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3));
    TovaClearDebugText();
    const Decoded d = Run(Cls(), cut, 0);
    EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_EQ(d.frames[0].validRows, 64);  // the complete scans show over the whole frame
    EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    // The picture is the coarse one, not garbage: close to the full decode.
    Frame reference;
    ASSERT_TRUE(ReferenceDecode(jpeg, 1, true, false, &reference));
    int32_t far = 0;
    for (size_t i = 0; i < reference.pixels.size(); ++i) {
        const int g0 = (reference.pixels[i] >> 8) & 0xFF, g1 = (d.frames[0].pixels[i] >> 8) & 0xFF;
        if (g0 - g1 > 40 || g1 - g0 > 40)
            far++;
    }
    EXPECT_LT(far, static_cast<int32_t>(reference.pixels.size() / 20));
}

TEST_F(JPEGDecoderTest, FailuresAndPixelTypes)
{
    const Bytes eoi = {0xFF, 0xD9, 0xFF, 0xD8};
    int32_t w = 0, h = 0;
    EXPECT_EQ(ImageDecoder_GetSize(Cls(), eoi.data(), 4, 4, -1, -1, &w, &h), TOVA_IMAGESIZE_BAD);
    EXPECT_EQ(Run(Cls(), eoi, 0).code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    const Bytes jpeg = MakeJpeg(32, 16, false);
    EXPECT_EQ(ImageDecoder_GetSize(Cls(), jpeg.data(), 1, -1, -1, -1, &w, &h), TOVA_IMAGESIZE_NEEDDATA);
    EXPECT_EQ(ImageDecoder_GetSize(Cls(), jpeg.data(), 40, -1, -1, -1, &w, &h), TOVA_IMAGESIZE_NEEDDATA);
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    EXPECT_EQ(Run(Cls(), cut, 0, -1, -1, static_cast<int32_t>(jpeg.size())).code, TOVA_POLL_WAIT);
    Frame reference;
    ASSERT_TRUE(ReferenceDecode(jpeg, 1, true, false, &reference));
    // Every pixel of the 16-bit frame types, packed from libjpeg's colours.
    struct Packing {
        int32_t type;
        uint32_t (*pack)(uint32_t);
    };
    const Packing packings[] = {
        {TOVA_WWWPIXMAP_RGB16,
         [](uint32_t p) { return (((p >> 19) & 31) << 11) | (((p >> 10) & 63) << 5) | ((p >> 3) & 31); }},
        {TOVA_WWWPIXMAP_ARGB16,
         [](uint32_t p) { return (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31); }},
    };
    for (const Packing& packing : packings) {
        fClass.fPixelType = packing.type;
        const Decoded packed = Run(Cls(), jpeg, 0);
        ASSERT_EQ(packed.frames.size(), 1u);
        EXPECT_EQ(packed.frames[0].type, packing.type);
        Frame expected = reference;
        for (uint32_t& p : expected.pixels)
            p = packing.pack(p);
        ExpectSamePixels(packed.frames[0], expected, "type " + std::to_string(packing.type));
    }
}

TEST_F(JPEGDecoderTest, OutsideImagesMatchLibjpegWholeAndBytewise)
{
    const std::string dir = CorpusDir() + "/jpeg";
    Bytes probe;
    TOVA_SKIP_WITHOUT_DATA(!ReadFile(dir + "/testorig.jpg", &probe), dir);
    struct Case {
        const char* file;
        int32_t fastDct, fancy, rw, denom;
        bool bytewise;
    };
    const Case cases[] = {
        {"testorig.jpg", 1, 0, -1, 1, true},
        {"testorig.jpg", 0, 1, -1, 1, false},
        {"testorig.jpg", 1, 0, 50, 4, false},
        {"testimgint.jpg", 1, 0, -1, 1, true},
        // Arithmetic decoding cannot suspend: it fails cleanly where the
        // buffer first runs dry, with the rows before that shown.
        {"testimgari.jpg", 0, 1, -1, 1, false},
    };
    for (const Case& c : cases) {
        Bytes data;
        ASSERT_TRUE(ReadFile(dir + "/" + c.file, &data)) << c.file;
        IJGJPEGDecoder_SetFastDCT(&fClass, c.fastDct);
        IJGJPEGDecoder_SetFancyUpsampling(&fClass, c.fancy);
        Frame reference;
        ASSERT_TRUE(ReferenceDecode(data, c.denom, c.fastDct == 1, c.fancy != 0, &reference)) << c.file;
        const std::string what = std::string(c.file) + " dct " + std::to_string(c.fastDct);
        const Decoded whole = Run(Cls(), data, 0, c.rw, -1);
        const bool arithmetic = std::string(c.file) == "testimgari.jpg";
        EXPECT_EQ(whole.code, arithmetic ? TOVA_POLL_DONE | TOVA_POLL_ERROR : TOVA_POLL_DONE | TOVA_POLL_FRAME) << what;
        ASSERT_EQ(whole.frames.size(), 1u) << what;
        EXPECT_TRUE(whole.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << what;
        Frame shown = whole.frames[0];
        if (arithmetic) {
            EXPECT_GT(shown.validRows, 0) << what;
            shown.height = shown.validRows;
            shown.pixels.resize(static_cast<size_t>(shown.width * shown.height));
            reference.height = shown.height;
            reference.pixels.resize(shown.pixels.size());
        }
        ExpectSamePixels(shown, reference, what);
        if (c.bytewise) {
            const Decoded bytewise = Run(Cls(), data, 1, c.rw, -1);
            ASSERT_EQ(bytewise.frames.size(), 1u) << what;
            ExpectSamePixels(bytewise.frames[0], reference, what + " bytewise");
        }
    }
}

}  // namespace
