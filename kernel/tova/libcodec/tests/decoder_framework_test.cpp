// Decoder framework: size fitting, frames of the decoded image, tiling and reset.
#include "decoder_test_support.h"

#include "tova/libcodec/tova_decoder.h"

namespace {

// mw and mh are the limits, with -1 for none; ew and eh are the expected sides.
struct FitCase {
    const char* name;
    int32_t w, h, mw, mh, ew, eh;
};

TEST(ImageDecoderFitSize, FitsWithoutEnlarging)
{
    // With one limit the other side follows in proportion: 200 x 100 at width 50 gives 100 * 50 /
    // 200 = 25. With two limits each side is cut on its own, so 50 x 40 loses the proportion. For
    // 1 x 1000 at height 10 the width would come to 0 and is raised to 1.
    const FitCase cases[] = {
        {"width only, in proportion", 200, 100, 50, -1, 50, 25},
        {"both sides each on its own", 200, 100, 50, 40, 50, 40},
        {"height only", 200, 100, -1, 1, 2, 1},
        {"narrow width", 3, 300, 1, -1, 1, 100},
        {"width reduced to zero becomes one", 1, 1000, -1, 10, 1, 10},
        {"no limit", 200, 100, -1, -1, 200, 100},
        {"never enlarged", 20, 10, 400, 400, 20, 10},
    };
    for (const FitCase& c : cases) {
        // ImageDecoder_FitSize changes the sides in place, so it works on copies of the constant
        // case.
        int32_t w = c.w, h = c.h;
        ImageDecoder_FitSize(&w, &h, c.mw, c.mh);
        EXPECT_EQ(w, c.ew) << c.name;
        EXPECT_EQ(h, c.eh) << c.name;
    }
}

class WWWImageTest : public DecoderTest {};

TEST_F(WWWImageTest, FramesAreMadeTidiedAndRemade)
{
    const TWWWImage image = WWWImage_New(&fImages);
    ASSERT_TRUE(image);
    // An image that no decoder has touched reports -1 loops, which differs from the 0 for endless
    // and the -2 for a still image in the GIF tests.
    EXPECT_EQ(TWWWImage_Loops(image), -1);
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, TOVA_WWWPIXMAP_RGB32, 4, 3));
    {
        TovaExpectAsserts asserts;
        // While frame 0 has its pixels a second first frame is refused, with exactly one assert.
        EXPECT_FALSE(TWWWImage_AppendFirstFrame(image, TOVA_WWWPIXMAP_RGB32, 4, 3));
        EXPECT_EQ(asserts.Count(), 1u);
    }
    TWWWImage_TidyFrame(image, 0);
    // After tidying, the same call succeeds again; it refills frame 0, so the count below is 1 and
    // not 2.
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, TOVA_WWWPIXMAP_RGB32, 4, 3));
    EXPECT_EQ(TWWWImage_Frames(image), 1);
    // Later frames are named by index. An index equal to the present count, here 1, then 2 and 3,
    // appends a frame.
    ASSERT_TRUE(TWWWImage_AppendFrameOfKind(image, TOVA_IMAGEKIND_GIF_TRANSPARENT, 1));
    ASSERT_TRUE(TWWWImage_AppendFrame(image, TOVA_WWWPIXMAP_RGB32, 2));
    ASSERT_TRUE(TWWWImage_AppendFrame(image, TOVA_WWWPIXMAP_RGB32, 3));
    EXPECT_EQ(TWWWImage_Frames(image), 4);
    {
        TovaExpectAsserts asserts;
        // With four frames, index 4 would be the next to append; 6 would leave a gap and is
        // refused.
        EXPECT_FALSE(TWWWImage_AppendFrame(image, TOVA_WWWPIXMAP_RGB32, 6));
        EXPECT_TRUE(asserts.Saw("in_frame <= img->fFrames"));
    }
    // A tidied later frame is remade in place.
    TWWWImage_TidyFrame(image, 2);
    // Remaking may change the pixel type; the frame count stays at 4 because the index lies inside
    // the list.
    ASSERT_TRUE(TWWWImage_AppendFrame(image, TOVA_WWWPIXMAP_ARGB32, 2));
    EXPECT_EQ(TWWWImage_Frames(image), 4);
    TWWWPixelMap* f2 = TWWWImage_LockPixelMap(image, 2);
    EXPECT_EQ(f2->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
    // The call that made this frame passed no size: later frames take theirs from the image.
    EXPECT_EQ(f2->fWidth, 4);
    TWWWImage_UnlockPixelMap(image, 2);
    // Index -1 asks for the current frame, which here is still the first one, stored inside the
    // image record itself.
    TWWWPixelMap* first = TWWWImage_LockPixelMap(image, -1);
    TWWWImageRecord* img = TWWWImage_Lock(image);
    EXPECT_EQ(first, &img->fFirstFrame);
    TWWWImage_Unlock(image);
    TWWWImage_UnlockPixelMap(image, -1);
    // Frames were made but none was marked decoded, so the count of decoded frames differs from
    // TWWWImage_Frames.
    EXPECT_EQ(TWWWImage_DecodedFrames(image), 0);
    TWWWImage_Delete(image);
}

TEST_F(WWWImageTest, KindsMapToTypes)
{
    // Indexed by kind, 0 to 6. Kind 7 lies just outside and must give 0 together with one assert.
    const int32_t expected[] = {1, 2, 6, 1, 2, 2, 20};
    for (int32_t kind = 0; kind <= 6; ++kind)
        EXPECT_EQ(WWWImage_PixelMapTypeOfKind(kind), expected[kind]) << kind;
    TovaExpectAsserts asserts;
    EXPECT_EQ(WWWImage_PixelMapTypeOfKind(7), 0);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(WWWImageTest, NativeTypesStartAsTabledAndStayInTheirTable)
{
    // Pixel type -> the type its frames are optimised to; 0 for the rest.
    int32_t expected[TOVA_WWWPIXMAP_TYPES] = {};
    for (int32_t type : {1, 4, 14, 17})
        expected[type] = TOVA_WWWPIXMAP_RGB16;
    for (int32_t type : {2, 3, 6, 8, 15, 16, 18, 19})
        expected[type] = TOVA_WWWPIXMAP_RGB16MASK;
    expected[5] = 5;
    expected[7] = expected[9] = TOVA_WWWPIXMAP_RGB16MASK_RE;
    for (int32_t type : {10, 11, 12, 13})
        expected[type] = type;
    // Walks the whole table, so a newly added pixel type fails here until its expected entry is
    // filled in.
    for (int32_t type = 0; type < TOVA_WWWPIXMAP_TYPES; ++type)
        EXPECT_EQ(fImages.fNativePixelMapType[type], expected[type]) << type;
    EXPECT_EQ(fImages.fMaxLoops, -1);

    // The setter replaces a single entry, whatever the table held by default.
    WWWImage_SetNativePixelMapType(&fImages, TOVA_WWWPIXMAP_CLUTINDEX, TOVA_WWWPIXMAP_RGB16);
    EXPECT_EQ(fImages.fNativePixelMapType[TOVA_WWWPIXMAP_CLUTINDEX], TOVA_WWWPIXMAP_RGB16);
    // Ids outside the table are reported and write nothing, not even the
    // field behind the table.
    const struct {
        int32_t from, to;
    } outside[] = {{TOVA_WWWPIXMAP_TYPES, 4}, {-1, 4}, {4, TOVA_WWWPIXMAP_TYPES}, {4, -1}};
    for (const auto& c : outside) {
        TovaExpectAsserts asserts;
        WWWImage_SetNativePixelMapType(&fImages, c.from, c.to);
        EXPECT_EQ(asserts.Count(), 1u) << c.from << " -> " << c.to;
    }
    // A write one entry past the table would have changed this field, and a target accepted out of
    // range would have changed entry 4 below.
    EXPECT_EQ(fImages.fMaxLoops, -1);
    EXPECT_EQ(fImages.fNativePixelMapType[4], TOVA_WWWPIXMAP_RGB16);
}

TEST_F(WWWImageTest, TilingRepeatsTheCurrentFrame)
{
    const TWWWImage image = WWWImage_New(&fImages);
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, TOVA_WWWPIXMAP_RGB32, 10, 7));
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
    // The pixels are addressed as rows of 10 values without gaps, matching the width given above.
    auto* p = static_cast<uint32_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 10; ++x)
            p[y * 10 + x] = static_cast<uint32_t>(y * 100 + x);
    TWWWPixelMap_UnlockPixel(map);
    // Stands in for a decoder, which would set the flag and the row count as it finishes; tiling
    // looks at both.
    map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    map->fValidRows = 7;
    TWWWImage_UnlockPixelMap(image, 0);
    // Keep the tile in the source type so that its pixels can be read back.
    WWWImage_SetNativePixelMapType(&fImages, TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB32);
    // The tile is made of whole repetitions until it reaches the size asked for: three copies of
    // 10 are short of 32, so there are four and the width is 40.
    const TWWWImage tiled = TWWWImage_NewTiled(image, 32, 7);
    ASSERT_TRUE(tiled);
    const Frame f = ReadFrame(tiled, 0);
    EXPECT_EQ(f.width, 40);
    EXPECT_EQ(f.height, 7);
    EXPECT_EQ(f.validRows, 7);
    // Checks the first column of each repetition, where a wrong offset between copies would show.
    for (int32_t x : {0, 10, 20, 30})
        for (int32_t y = 0; y < 7; ++y)
            EXPECT_EQ(f.At(x, y), static_cast<uint32_t>(y * 100)) << x << "," << y;
    EXPECT_EQ(f.At(39, 6), 609u);
    TWWWImage_Delete(tiled);

    TWWWImageRecord* img = TWWWImage_Lock(image);
    // Both fields get values other than those of a new image, so the checks after the reset can
    // tell what was cleared from what was kept.
    img->fLoops = 3;
    img->fNextFrameExpire = 1234;
    TWWWImage_Unlock(image);
    TWWWImage_Reset(image);
    // Reset drops the frames and the loop count but keeps the size and the expiry time.
    EXPECT_EQ(TWWWImage_Frames(image), 0);
    EXPECT_EQ(TWWWImage_Loops(image), -1);
    EXPECT_EQ(TWWWImage_Width(image), 10);
    EXPECT_EQ(TWWWImage_Height(image), 7);
    EXPECT_EQ(TWWWImage_NextFrameExpire(image), 1234);
    TWWWImage_Delete(image);
}

// A frame still decoding (or stopped by an error) is tiled only as far as
// its rows were written: the tile holds that many rows of each repetition
// across, and the rows below, never written, are not valid.
TEST_F(WWWImageTest, TilingAPartlyDecodedFrameTakesOnlyItsWrittenRows)
{
    WWWImage_SetNativePixelMapType(&fImages, TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB32);
    const struct {
        const char* name;
        int32_t written;
        bool decoded;  // stopped by an error: what was decoded shows
        int32_t validRows;
        bool tileDecoded;
    } rows[] = {
        {"nothing yet", 0, false, 0, false},
        {"the top rows", 3, false, 3, false},
        {"stopped with an error", 5, true, 5, true},
        {"every row", 8, false, 32, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TWWWImage image = WWWImage_New(&fImages);
        ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, TOVA_WWWPIXMAP_RGB32, 4, 8));
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        auto* p = static_cast<uint32_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
        // The pattern written next is at most 73, so a marker copied into a valid row cannot pass
        // for a real pixel.
        for (int32_t i = 0; i < 4 * 8; ++i) p[i] = 0xDEAD;  // what an unwritten row may hold
        for (int32_t y = 0; y < row.written; ++y)
            for (int32_t x = 0; x < 4; ++x) p[y * 4 + x] = static_cast<uint32_t>(y * 10 + x);
        TWWWPixelMap_UnlockPixel(map);
        map->fValidRows = row.written;
        if (row.decoded) map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        TWWWImage_UnlockPixelMap(image, 0);
        const TWWWImage tiled = TWWWImage_NewTiled(image, 32, 32);
        ASSERT_TRUE(tiled);
        const Frame f = ReadFrame(tiled, 0);
        EXPECT_EQ(f.width, 32);
        EXPECT_EQ(f.height, 32);
        EXPECT_EQ(f.validRows, row.validRows);
        EXPECT_EQ((f.flag & TOVA_WWWPIXMAP_FLAG_DECODED) != 0, row.tileDecoded);
        // Stops at validRows because nothing is promised about the rows below. Expected values
        // wrap with the source size: x = 5, y = 9 gives 1 * 10 + 1 = 11.
        for (int32_t y = 0; y < f.validRows; ++y)
            for (int32_t x = 0; x < 32; ++x)
                ASSERT_EQ(f.At(x, y), static_cast<uint32_t>(y % 8 * 10 + x % 4)) << x << "," << y;
        TWWWImage_Delete(tiled);
        TWWWImage_Delete(image);
    }
}

}  // namespace
