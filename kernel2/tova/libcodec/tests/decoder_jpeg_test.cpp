// The JPEG decoder: sizes and divisors, baseline and progressive files in
// pieces, scaling, failures. The library's own decoding of the same bytes is
// the reference.
#include "codec_test_support.h"

#include <cstdio>

#include <jpeglib.h>

using namespace tova2;

namespace {

// Tests a JPEG decoder class by building files in memory, passing them to the size probe or to the
// step-by-step decoder, and comparing sizes and pixels. Each fixture fills its own class table;
// tests then call ImageDecoder_GetSize, or drive TImageDecoder_Progress directly or through
// Decode, and read the frame between a lock and an unlock. The answer 0 means more data is wanted
// and 3 means failure; a finished decode answers 5 and a size that was found answers 1. The
// scaling and probe rules sit outside the class table, so the tests that change them must put them
// back.
std::vector<uint8_t> MakeJpeg(int32_t width, int32_t height, bool progressive)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Given a null buffer and size zero, jpeg_mem_dest allocates the output and grows it as
    // needed. The buffer is then the caller's, hence the free() below.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    // The scan script replaces what jpeg_set_defaults chose, so it must come after that call and
    // before compression starts.
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        for (int32_t x = 0; x < width; ++x) {
            // Each channel follows another formula, so swapped channels, shifted columns or lost
            // rows change the pixels. The cast wraps large values: x = 37 gives 259, stored as 3.
            row[3 * x] = static_cast<uint8_t>(x * 7);
            row[3 * x + 1] = static_cast<uint8_t>(c.next_scanline * 5);
            row[3 * x + 2] = static_cast<uint8_t>((x ^ c.next_scanline) * 3);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Finishing flushes the last bytes and sets the final out and size, so the copy may only be
    // taken after it.
    jpeg_finish_compress(&c);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&c);
    free(out);
    return file;
}

// The library's decoding of the whole file at 1/denom, as frame words.
std::vector<uint32_t> Reference(const std::vector<uint8_t>& file, unsigned denom)
{
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    // The source only points at the bytes of the file, which must stay alive until decompression
    // has finished.
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    // Reading the header sets default output parameters, so colour space and scale have to be set
    // after it and before jpeg_start_decompress, which works out the output size from them.
    d.out_color_space = JCS_RGB;
    d.scale_num = 1;
    d.scale_denom = denom;
    jpeg_start_decompress(&d);
    std::vector<uint32_t> out;
    std::vector<uint8_t> row(static_cast<size_t>(d.output_width) * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&d, &p, 1);
        // Red goes to bits 16 to 23, green to 8 to 15 and blue to the lowest byte. The top byte
        // stays 0, the value the decoder's frames hold for an opaque pixel.
        for (size_t x = 0; x < d.output_width; ++x)
            out.push_back(static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 |
                          row[3 * x + 2]);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// Start of image and a frame header of the given marker and size, then a scan.
std::vector<uint8_t> Header(uint8_t sof, int32_t width, int32_t height, uint8_t length = 11)
{
    // The start of image is followed by a four-byte application segment, so the probe has to step
    // over a segment. The second 0xFF before the frame marker is a fill byte, which may precede
    // any marker. Height comes before width, each with its high byte first.
    std::vector<uint8_t> v = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xFF, sof, 0x00, length, 8,
                              static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                              static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11};
    // This fits the bytes to the declared length: the 21 listed above grow to 23 for a length of
    // 11, and are cut to 19 for a length of 7.
    v.resize(10 + 2 + length, 0);
    v.insert(v.end(), {0xFF, 0xDA, 0x00, 0x02});
    return v;
}

// The test framework makes a new fixture for each test, so fClass starts zeroed and is filled
// again before every test body.
class JPEGTest : public CodecTest {
protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        IJGJPEGDecoder_Initialize(&fClass);
    }
    // Calls until the decoder ends: the first call hands the library nothing.
    int32_t DecodeAll(tova_handle image, const std::vector<uint8_t>& file, size_t chunk, int32_t w = -1, int32_t h = -1)
    {
        // A width or height of -1 makes no request for that side, so the defaults decode at full
        // size.
        return Decode(&fClass, image, file, chunk, w, h);
    }
    TImageDecoderClass fClass{};
};

TEST_F(JPEGTest, GetSizePicksTheLargestDivisorThatKeepsTheRequestedSize)
{
    const std::vector<uint8_t> file = Header(0xC0, 1000, 800);
    struct Case {
        // Both sides must stay at least as large as requested. For 200x200 a divisor of 8 would
        // give 125x100, so 4 is taken, giving 250x200. A height of 101 just misses the 100 lines
        // of 1/8 and also gets 1/4. A side of -1 sets no limit, while a request of 0 is met even
        // by the largest divisor, 8.
        int32_t rw, rh, w, h;
    } cases[] = {{100, 100, 125, 100}, {200, 200, 250, 200}, {-1, 300, 500, 400}, {-1, -1, 1000, 800},
                 {600, -1, 1000, 800}, {-1, 101, 250, 200}, {0, -1, 125, 100}};
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), static_cast<int32_t>(file.size()), -1, c.rw, c.rh, &w, &h),
                  1);
        EXPECT_EQ(w, c.w) << c.rw << "x" << c.rh;
        EXPECT_EQ(h, c.h) << c.rw << "x" << c.rh;
    }
    const std::vector<uint8_t> full = Header(0xC0, 10, 10);
    // Fourteen bytes end just after the sample precision, so the frame header has begun but its
    // height and width are absent.
    const std::vector<uint8_t> part(full.begin(), full.begin() + 14);
    struct Refused {
        const char* name;
        std::vector<uint8_t> file;
        // Only the sign of total matters: below 0 the probe is told that the length is unknown,
        // otherwise that the bytes given are the whole file. This turns the same 14 bytes from
        // "wait" (0) into "failed" (3). The two short headers mark the limit: a length of 7 is
        // refused and 8 is enough.
        int32_t total, want;
    } refused[] = {
        {"lossless only", Header(0xC3, 10, 10), -1, 3},
        {"short frame header", Header(0xC2, 10, 10, 7), -1, 3},
        {"shortest frame header", Header(0xCA, 10, 10, 8), -1, 1},
        {"one pixel", Header(0xC0, 1, 1), -1, 1},
        {"no size", Header(0xC1, 0, 10), -1, 3},
        {"segment not all there", part, -1, 0},
        {"segment cut off", part, 14, 3},
    };
    for (const Refused& c : refused) {
        int32_t w = 0, h = 0;
        const auto n = static_cast<int32_t>(c.file.size());
        EXPECT_EQ(ImageDecoder_GetSize(&fClass, c.file.data(), n, c.total < 0 ? -1 : n, -1, -1, &w, &h), c.want)
            << c.name;
    }
}

TEST_F(JPEGTest, BaselineAndProgressiveMatchTheLibraryInAnyPieces)
{
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> file = MakeJpeg(40, 30, progressive);
        const std::vector<uint32_t> want = Reference(file, 1);
        // The whole file at once, single bytes, and pieces of 97 bytes, which split markers and
        // segments at arbitrary places. The result must not depend on the split.
        for (size_t chunk : {file.size(), size_t{1}, size_t{97}}) {
            const tova_handle image = NewImage();
            EXPECT_EQ(DecodeAll(image, file, chunk), 5) << progressive << " " << chunk;
            EXPECT_EQ(TWWWImage_Width(image), 40);
            EXPECT_EQ(TWWWImage_Loops(image), -2);
            EXPECT_EQ(FramePixels(image, 0), want) << progressive << " " << chunk;
            const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
            EXPECT_EQ(map->fDecodedLines, 30);
            // The flag is a separate sign of completion: the progressive test below sees all lines
            // present while it is still clear.
            EXPECT_NE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
            TWWWImage_UnlockPixelMap(image, 0);
        }
    }
}

TEST_F(JPEGTest, AProgressiveFileShowsTheWholeFrameBeforeItEnds)
{
    const std::vector<uint8_t> file = MakeJpeg(48, 40, true);
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    const auto n = static_cast<int32_t>(file.size());
    bool wholeEarly = false;
    // The buffer always starts at the first byte of the file and only the count grows, one byte
    // per call, so the first moment with a complete frame is not missed.
    for (int32_t have = 1; have <= n && !wholeEarly; ++have) {
        const int32_t answer = TImageDecoder_Progress(decoder, image, file.data(), have, n, -1, -1);
        // Bit 1 of the answer (value 2) marks failure and bit 0 marks the end. A finished decode
        // gives 5 and a failed one 3.
        ASSERT_EQ(answer & 2, 0);
        if (answer & 1)
            break;
        if (TWWWImage_Frames(image) == 1) {
            const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
            // The first scans of a progressive file cover the whole picture coarsely, so all 40
            // lines must be there before half of the bytes are. The loop then stops, and the
            // decoder is deleted in the middle of its work.
            wholeEarly = map->fDecodedLines == 40 && have < n / 2;
            // Lines that can be shown are not yet final: later scans still refine them, so the
            // flag must be clear.
            EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
            TWWWImage_UnlockPixelMap(image, 0);
        }
    }
    EXPECT_TRUE(wholeEarly);
    TImageDecoder_Delete(decoder);
}

TEST_F(JPEGTest, ABaselineFileFillsFromTheTop)
{
    const std::vector<uint8_t> file = MakeJpeg(160, 64, false);
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    const auto n = static_cast<int32_t>(file.size());
    // Each call hands over at most a window of the half that has arrived.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), n / 2, n, -1, -1), 0);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
    const int32_t half = map->fDecodedLines;
    // A baseline file stores its rows in full from top to bottom, so half of the bytes must give
    // some of the 64 lines but not all of them.
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 64);
    EXPECT_EQ(map->fUpdateTop, 0);
    // The changed band must cover exactly the lines decoded so far, since nothing has taken it
    // yet.
    EXPECT_EQ(map->fUpdateLines, half);
    TWWWImage_UnlockPixelMap(image, 0);
    int32_t answer = 0;
    // One call need not use up everything that has arrived, so the same full buffer is offered
    // until an answer other than 0 comes.
    for (int i = 0; i < 8 && answer == 0; ++i)
        answer = TImageDecoder_Progress(decoder, image, file.data(), n, n, -1, -1);
    EXPECT_EQ(answer, 5);
    map = TWWWImage_LockPixelMap(image, 0);
    // The user had not taken the band: it now runs from the top to the end.
    EXPECT_EQ(map->fUpdateTop, 0);
    EXPECT_EQ(map->fUpdateLines, 64);
    TWWWImage_UnlockPixelMap(image, 0);
    TImageDecoder_Delete(decoder);
}

TEST_F(JPEGTest, LargeFilesAreScaledByTheLibrary)
{
    const std::vector<uint8_t> file = MakeJpeg(80, 64, false);
    const tova_handle image = NewImage();
    // 80x64 for a request of 10x8 is exactly 1/8, the largest divisor.
    EXPECT_EQ(DecodeAll(image, file, 200, 10, 8), 5);
    EXPECT_EQ(TWWWImage_Width(image), 10);
    EXPECT_EQ(TWWWImage_Height(image), 8);
    // The reference has to use the same divisor, because the library scales inside its inverse
    // transform and a full-size frame shrunk afterwards would give other pixels.
    EXPECT_EQ(FramePixels(image, 0), Reference(file, 8));
    const tova_handle half = NewImage();
    // Only the width limits the choice here: 1/2 gives 40 and 1/4 would give 20, which is too
    // small.
    EXPECT_EQ(DecodeAll(half, file, file.size(), 40, -1), 5);
    EXPECT_EQ(TWWWImage_Width(half), 40);
    EXPECT_EQ(FramePixels(half, 0), Reference(file, 2));
}

TEST_F(JPEGTest, SegmentsTheLibrarySkipsMayBeLargerThanTheWindow)
{
    const std::vector<uint8_t> good = MakeJpeg(16, 16, false);
    // The start-of-image marker has to stay first, so the extra segment goes in right after its
    // two bytes.
    std::vector<uint8_t> file(good.begin(), good.begin() + 2);
    // The length 0x1388 is 5000 and counts its own two bytes, so 4998 bytes of filler follow.
    file.insert(file.end(), {0xFF, 0xE1, 0x13, 0x88});
    file.resize(file.size() + 5000 - 2, 0x20);
    file.insert(file.end(), good.begin() + 2, good.end());
    for (size_t chunk : {size_t{700}, file.size()}) {
        const tova_handle image = NewImage();
        EXPECT_EQ(DecodeAll(image, file, chunk), 5) << chunk;
        // The inserted application segment carries no picture data, so the pixels must equal those
        // of the file without it.
        EXPECT_EQ(FramePixels(image, 0), Reference(good, 1)) << chunk;
    }
}

TEST_F(JPEGTest, BrokenFilesFailAndStayFailed)
{
    const std::vector<uint8_t> good = MakeJpeg(16, 16, false);
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    std::vector<uint8_t> notJpeg(40, 0x47);
    std::vector<uint8_t> badTables = good;
    // The search starts after the start of image and stops at the first quantisation table marker.
    // Offset 4 skips the marker and the two length bytes and reaches the byte that holds precision
    // and table number.
    for (size_t i = 2; i + 1 < badTables.size(); ++i)
        if (badTables[i] == 0xFF && badTables[i + 1] == 0xDB) {
            badTables[i + 4] = 0x7F;  // a quantisation table of another precision and id
            break;
        }
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {{"cut", cut}, {"not a JPEG", notJpeg}, {"bad tables", badTables}};
    for (const Case& c : cases) {
        const tova_handle image = NewImage();
        const tova_handle decoder = ImageDecoder_New(&fClass);
        const auto n = static_cast<int32_t>(c.file.size());
        int32_t answer = 0;
        // The first call may only answer 0, so a few are allowed. The total equals the bytes
        // given, which tells the decoder that nothing more will come and makes the cut file a
        // failure instead of a wait.
        for (int i = 0; i < 4 && answer == 0; ++i)
            answer = TImageDecoder_Progress(decoder, image, c.file.data(), n, n, -1, -1);
        EXPECT_EQ(answer, 3) << c.name;
        // A failed decoder must repeat its failure on another call with the same data.
        EXPECT_EQ(TImageDecoder_Progress(decoder, image, c.file.data(), n, n, -1, -1), 3) << c.name;
        TImageDecoder_Delete(decoder);
    }
    const TRect r{0, 0, 1, 1};
    const tova_handle decoder = ImageDecoder_New(&fClass);
    EXPECT_EQ(TImageDecoder_SetClipRect(decoder, &r), -1);
    TImageDecoder_Delete(decoder);
}

}  // namespace

namespace {

// The glue of the older builds: the rules are the kernel's, set at its start.
class JPEGRulesTest : public JPEGTest {
protected:
    void TearDown() override
    {
        // The rules are not part of fClass and would outlast this fixture. Resetting them here,
        // which also happens after a failed assertion, keeps them from changing the tests that run
        // later.
        IJGJPEGDecoder_SetRules(0);
        JPEGTest::TearDown();
    }
};

TEST_F(JPEGRulesTest, TheScaleRuleDecidesTheSizeByEitherProbeAndTheDecodedImage)
{
    const std::vector<uint8_t> f640 = MakeJpeg(640, 480, false);
    const std::vector<uint8_t> f641 = MakeJpeg(641, 480, false);
    const std::vector<uint8_t> f642 = MakeJpeg(642, 480, false);
    struct Row {
        const char* fName;
        const std::vector<uint8_t>* fFile;
        int32_t fReqW, fReqH;
        int32_t fMasterW, fMasterH;  // the master's divisor
        int32_t fRoundW, fRoundH;    // rounded-up sizes against the request
    };
    // At 1/8 a width of 641 is 80.125. The master's rule finds that below 81 and takes 1/4, which
    // is 161x120. The other rule compares the rounded-up 81 and accepts 81x60. A width of 640 is
    // exactly 80 at 1/8, so both rules go to 1/4 for 81. With only one side asked, the round-up
    // rule does not scale at all.
    const Row rows[] = {
        {"640x480 at 80x60", &f640, 80, 60, 80, 60, 80, 60},
        {"640x480 at 81x60", &f640, 81, 60, 160, 120, 160, 120},
        {"642x480 at 81x60", &f642, 81, 60, 161, 120, 81, 60},
        {"641x480 at 81x60, just rounded up to 648", &f641, 81, 60, 161, 120, 81, 60},
        {"only the width asked", &f640, 200, -1, 320, 240, 640, 480},
        {"only the height asked", &f640, -1, 60, 80, 60, 640, 480},
        {"nothing asked", &f640, -1, -1, 640, 480, 640, 480},
    };
    // The scale rule must give the same sizes whichever probe is chosen, so all four combinations
    // of the two bits run over every row.
    for (const uint32_t probe : {0u, uint32_t{TOVA_JPEG_RULE_HEADER_PROBE}}) {
        for (const bool roundUp : {false, true}) {
            IJGJPEGDecoder_SetRules(probe | (roundUp ? uint32_t{TOVA_JPEG_RULE_SCALE_ROUND_UP} : 0u));
            for (const Row& r : rows) {
                const std::string name = std::string(r.fName) + (probe ? ", header probe" : "") +
                                         (roundUp ? ", rounded up" : "");
                const auto n = static_cast<int32_t>(r.fFile->size());
                int32_t w = 0, h = 0;
                EXPECT_EQ(ImageDecoder_GetSize(&fClass, r.fFile->data(), n, n, r.fReqW, r.fReqH, &w, &h), 1) << name;
                EXPECT_EQ(w, roundUp ? r.fRoundW : r.fMasterW) << name;
                EXPECT_EQ(h, roundUp ? r.fRoundH : r.fMasterH) << name;
                // Made and deleted here: full-size frames of every row would not fit the area.
                const tova_handle image = WWWImage_New(&fSettings);
                EXPECT_EQ(DecodeAll(image, *r.fFile, 4096, r.fReqW, r.fReqH), 5) << name;
                // The frame must have the size the probe announced, so the probe and the decoder
                // have to choose the same divisor under each rule.
                EXPECT_EQ(TWWWImage_Width(image), w) << name;
                EXPECT_EQ(TWWWImage_Height(image), h) << name;
                TWWWImage_Delete(image);
            }
        }
    }
}

TEST_F(JPEGRulesTest, TheHeaderProbeWaitsForDataThatMayStillCome)
{
    IJGJPEGDecoder_SetRules(TOVA_JPEG_RULE_HEADER_PROBE);
    const std::vector<uint8_t> file = MakeJpeg(40, 30, false);
    const auto whole = static_cast<int32_t>(file.size());
    // Start of image and the quantisation tables alone: no frame, nothing more.
    std::vector<uint8_t> tablesOnly;
    // Everything before the baseline frame marker is kept. The end-of-image marker added below
    // closes the stream, so it is properly ended but has no frame.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            tablesOnly.assign(file.begin(), file.begin() + static_cast<long>(i));
            break;
        }
    tablesOnly.insert(tablesOnly.end(), {0xFF, 0xD9});
    const std::vector<uint8_t> notJpeg(100, 0x47);
    struct Row {
        const char* fName;
        const std::vector<uint8_t>* fData;
        int32_t fAvail, fTotal, fWant;
    };
    // The same 100 bytes answer 0 while more may come, with a total of 5000 or unknown, and 3 when
    // they are the whole file. Likewise an empty buffer waits if the total is 5000 and fails if it
    // is 0.
    const Row rows[] = {
        {"first 100 bytes of 5,000", &file, 100, 5000, 0},
        {"first 100 bytes, total unknown", &file, 100, -1, 0},
        {"100 bytes as the whole file", &file, 100, 100, 3},
        {"nothing yet", &file, 0, 5000, 0},
        {"nothing at all", &file, 0, 0, 3},
        {"the whole file, total unknown", &file, whole, -1, 1},
        {"the whole file", &file, whole, whole, 1},
        {"tables only", &tablesOnly, int32_t(tablesOnly.size()), int32_t(tablesOnly.size()), 3},
        {"not a JPEG", &notJpeg, 100, 100, 3},
    };
    for (const Row& r : rows) {
        // No real size is -7, so the checks below can tell that a probe without a result has left
        // the output alone.
        int32_t w = -7, h = -7;
        EXPECT_EQ(ImageDecoder_GetSize(&fClass, r.fData->data(), r.fAvail, r.fTotal, -1, -1, &w, &h), r.fWant)
            << r.fName;
        if (r.fWant == 1) {
            EXPECT_EQ(w, 40) << r.fName;
            EXPECT_EQ(h, 30) << r.fName;
        } else {
            EXPECT_EQ(w, -7) << r.fName;
        }
    }
}

}  // namespace
