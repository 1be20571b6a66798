// JPEG decoder: scaling, progressive display and start-over, failures, and the
// outside images against libjpeg's own full decode with the same settings.
#include "decoder_test_support.h"

#include "libjpeg_support.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"

#include <algorithm>
#include <cctype>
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

// Between two segments libjpeg passes over stray bytes, a stuffed pair FF 00
// and a marker without a length (here RST0), so the probe must pass them
// too: had it read a length behind them, the next two bytes would have
// skipped the frame header or run past the data.
TEST_F(JPEGDecoderTest, ProbePassesWhatLibjpegPassesBetweenSegments)
{
    const Bytes plain = MakeJpeg(40, 24, false);
    const size_t afterFirst = 4 + ((size_t{plain[4]} << 8) | plain[5]);  // behind SOI and the first segment
    for (const Bytes& run :
         {Bytes{0xFF, 0x00, 0x7F, 0xFF}, Bytes{0xFF, 0x00, 0x01, 0x00}, Bytes{0xFF, 0xD0, 0x7F, 0xFF}}) {
        Bytes jpeg = plain;
        jpeg.insert(jpeg.begin() + static_cast<long>(afterFirst), run.begin(), run.end());
        const int32_t size = static_cast<int32_t>(jpeg.size());
        int32_t w = 0, h = 0;
        EXPECT_EQ(ImageDecoder_GetSize(Cls(), jpeg.data(), size, size, -1, -1, &w, &h), TOVA_IMAGESIZE_KNOWN)
            << int{run[1]} << " " << int{run[2]};
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 24);
        Frame reference;
        ASSERT_TRUE(ReferenceDecode(jpeg, 1, true, false, &reference));
        const Decoded d = Run(Cls(), jpeg, 0);
        ASSERT_EQ(d.frames.size(), 1u);
        ExpectSamePixels(d.frames[0], reference, "marker " + std::to_string(run[1]));
    }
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
        // Arithmetic decoding cannot suspend: whole, it is decoded without
        // suspending; arriving byte by byte, it waits for the last one.
        {"testimgari.jpg", 0, 1, -1, 1, true},
        {"testimgari.jpg", 1, 0, 50, 4, false},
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
        EXPECT_EQ(whole.code, TOVA_POLL_DONE | TOVA_POLL_FRAME) << what;
        ASSERT_EQ(whole.frames.size(), 1u) << what;
        EXPECT_TRUE(whole.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << what;
        EXPECT_EQ(whole.frames[0].validRows, reference.height) << what;
        ExpectSamePixels(whole.frames[0], reference, what);
        if (c.bytewise) {
            const Decoded bytewise = Run(Cls(), data, 1, c.rw, -1);
            ASSERT_EQ(bytewise.frames.size(), 1u) << what;
            ExpectSamePixels(bytewise.frames[0], reference, what + " bytewise");
        }
    }
}

// The project's own decoding of its test picture (a binary PPM) as RGB32 words.
bool ReadPPM(const std::string& path, Frame* out)
{
    Bytes b;
    if (!ReadFile(path, &b) || b.size() < 2 || b[0] != 'P' || b[1] != '6')
        return false;
    int32_t values[3] = {0, 0, 0};
    size_t at = 2;
    for (int32_t& v : values) {
        while (at < b.size() && std::isspace(b[at]))
            ++at;
        while (at < b.size() && std::isdigit(b[at]))
            v = v * 10 + (b[at++] - '0');
    }
    ++at;
    out->width = values[0];
    out->height = values[1];
    if (values[2] != 255 || b.size() < at + size_t(values[0]) * values[1] * 3)
        return false;
    out->pixels.clear();
    for (size_t i = at; i + 2 < b.size(); i += 3)
        out->pixels.push_back((uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2]);
    return true;
}

// The arithmetic-coded copy of the test picture, decoded whole with the
// accurate IDCT and fancy upsampling, is the project's reference decoding of
// the picture within the loss of coding it again.
TEST_F(JPEGDecoderTest, ArithmeticCodedPictureIsTheReferenceDecoding)
{
    const std::string dir = CorpusDir() + "/jpeg";
    Bytes ari;
    Frame reference;
    TOVA_SKIP_WITHOUT_DATA(!ReadFile(dir + "/testimgari.jpg", &ari) || !ReadPPM(dir + "/testorig.ppm", &reference), dir);
    IJGJPEGDecoder_SetFastDCT(&fClass, 0);
    IJGJPEGDecoder_SetFancyUpsampling(&fClass, 1);
    const Decoded d = Run(Cls(), ari, 0);
    ASSERT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME);
    ASSERT_EQ(d.frames.size(), 1u);
    ASSERT_EQ(d.frames[0].width, reference.width);
    ASSERT_EQ(d.frames[0].height, reference.height);
    EXPECT_EQ(d.frames[0].validRows, reference.height);
    // Coded again from that decoding, the copy differs from it a little
    // everywhere and by up to 17 levels at a few edges.
    int32_t worst = 0;
    int64_t sum = 0;
    for (size_t i = 0; i < reference.pixels.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int32_t a = int32_t(d.frames[0].pixels[i] >> shift & 0xFF);
            const int32_t b = int32_t(reference.pixels[i] >> shift & 0xFF);
            worst = std::max(worst, a > b ? a - b : b - a);
            sum += a > b ? a - b : b - a;
        }
    EXPECT_LE(worst, 24);
    EXPECT_LT(double(sum) / double(reference.pixels.size() * 3), 1.0);
}

// Without a content length an arithmetic-coded picture, which is decoded only
// whole, starts once its data ends with the end-of-image marker; cut short it
// waits for more, as any picture without a length does. Past that marker
// nothing more comes: a picture that runs out before it ends there.
TEST_F(JPEGDecoderTest, AnArithmeticCodedPictureWithoutALengthIsDecodedOnceItsEndIsThere)
{
    const std::string dir = CorpusDir() + "/jpeg";
    Bytes ari;
    TOVA_SKIP_WITHOUT_DATA(!ReadFile(dir + "/testimgari.jpg", &ari), dir);
    const Bytes cut(ari.begin(), ari.begin() + static_cast<long>(ari.size() * 3 / 4));
    // After its samples a table that the end marker cuts short: all of it is
    // there, and libjpeg runs out inside the table.
    Bytes cutTable(ari.begin(), ari.end() - 2);
    for (const uint8_t b : {0xFF, 0xC4, 0x00, 0xB5, 0x11, 0x00, 0x01, 0x02, 0xFF, 0xD9})
        cutTable.push_back(b);
    const Decoded known = Run(Cls(), ari, 0);
    ASSERT_EQ(known.frames.size(), 1u);
    struct Case {
        const char* name;
        const Bytes& data;
        int32_t step;
        int32_t code;
    } cases[] = {
        {"whole", ari, 0, TOVA_POLL_DONE | TOVA_POLL_FRAME},
        {"in pieces", ari, 501, TOVA_POLL_DONE | TOVA_POLL_FRAME},
        {"cut short", cut, 0, TOVA_POLL_WAIT},
        {"cut short, in pieces", cut, 501, TOVA_POLL_WAIT},
        {"a table cut short by the end marker", cutTable, 0, TOVA_POLL_DONE | TOVA_POLL_ERROR},
        {"a table cut short by the end marker, in pieces", cutTable, 501, TOVA_POLL_DONE | TOVA_POLL_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Run(Cls(), c.data, c.step, -1, -1, -1);
        EXPECT_EQ(d.code, c.code);
        if (c.code & TOVA_POLL_DONE) {
            ASSERT_EQ(d.frames.size(), 1u);
            EXPECT_EQ(d.frames[0].validRows, known.frames[0].validRows);
            EXPECT_EQ(d.frames[0].pixels, known.frames[0].pixels);
        }
    }
}

// A picture whose header reads but whose samples libjpeg cannot decode (12
// bits) fails cleanly, whole or arriving, with no frame and no crash; a cut
// arithmetic-coded one fails too, once all of it is there.
TEST_F(JPEGDecoderTest, OutsideImagesLibjpegCannotFinishFailCleanly)
{
    const std::string dir = CorpusDir() + "/jpeg";
    Bytes twelve, ari;
    TOVA_SKIP_WITHOUT_DATA(!ReadFile(dir + "/monkey12.jpg", &twelve) || !ReadFile(dir + "/testimgari.jpg", &ari), dir);
    int32_t w = 0, h = 0;
    ASSERT_EQ(ImageDecoder_GetSize(Cls(), twelve.data(), static_cast<int32_t>(twelve.size()),
                                   static_cast<int32_t>(twelve.size()), -1, -1, &w, &h),
              TOVA_IMAGESIZE_KNOWN)
        << "its header reads";
    const Bytes cut(ari.begin(), ari.begin() + static_cast<long>(ari.size() * 3 / 4));
    struct Case {
        const char* name;
        const Bytes& data;
        int32_t step;
    };
    const Case cases[] = {{"12-bit whole", twelve, 0}, {"12-bit in pieces", twelve, 997}, {"arithmetic cut", cut, 0},
                          {"arithmetic cut, in pieces", cut, 501}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Run(Cls(), c.data, c.step);
        EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
        EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_ERROR);
        for (const Frame& f : d.frames)
            EXPECT_TRUE(f.flag & TOVA_WWWPIXMAP_FLAG_DECODED) << "what was decoded is shown";
    }
}

}  // namespace
