// Decoded images: settings, frames, reset, tiling and optimising.
#include "codec_test_support.h"

using namespace tova2;

namespace {

// Builds images through the tova_handle calls and checks what they answer about frames, loops,
// size and pixels. An image starts with no frames; the first frame gives it its size, and later
// frames are appended by kind and index. The fixture's fSettings decide which pixel type a kind is
// decoded into and which native type optimising or tiling turns it into, so a test that changes
// them does so before the call that reads them. Frame pixels are reached between a lock and an
// unlock with the same index.
class ImageTest : public CodecTest {};

TEST_F(ImageTest, SettingsDefaults)
{
    EXPECT_EQ(fSettings.fDecodedType[0], TOVA_WWWPIXMAP_RGB32);
    EXPECT_EQ(fSettings.fDecodedType[1], TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(fSettings.fDecodedType[6], TOVA_WWWPIXMAP_CLUTINDEX);
    // Opaque decoded types become RGB16, the others RGB16 with a mask; the
    // types the defaults leave alone map to themselves.
    const int32_t native[TOVA_WWWPIXMAP_TYPES] = {0,  4,  8,  8,  4,  5,  8,  9,  8,  9,  10, 11, 12, 13, 4, 8,
                                                  8,  4,  8,  8,  20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    // The index is the decoded type and the entry its native type: entry 1 holds 4, which the test
    // below names RGB16.
    for (int32_t t = 0; t < TOVA_WWWPIXMAP_TYPES; ++t)
        EXPECT_EQ(fSettings.fNativeType[t], native[t]) << t;
    EXPECT_EQ(fSettings.fMaxLoops, -1);
    TovaExpectAsserts asserts;
    // The bounds are half-open, so TOVA_WWWPIXMAP_TYPES itself is one too many. The second call
    // has a good decoded type but a bad native one, and entry 1 must still be RGB16 afterwards.
    WWWImage_SetNativePixelMapType(&fSettings, TOVA_WWWPIXMAP_TYPES, 4);
    WWWImage_SetNativePixelMapType(&fSettings, 1, -1);
    EXPECT_TRUE(asserts.Saw("in_org_type >= 0 && in_org_type < TOVA_WWWPIXMAP_TYPES"));
    EXPECT_TRUE(asserts.Saw("in_native_type >= 0 && in_native_type < TOVA_WWWPIXMAP_TYPES"));
    EXPECT_EQ(fSettings.fNativeType[1], TOVA_WWWPIXMAP_RGB16);
    WWWImage_SetNativePixelMapType(&fSettings, 1, TOVA_WWWPIXMAP_RGB8);
    EXPECT_EQ(fSettings.fNativeType[1], TOVA_WWWPIXMAP_RGB8);
}

TEST_F(ImageTest, FramesAreMadeInOrderAndLockedByIndex)
{
    const tova_handle image = NewImage();
    EXPECT_EQ(TWWWImage_Loops(image), -1);
    EXPECT_EQ(TWWWImage_Frames(image), 0);
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, 4, 3, 2));
    EXPECT_EQ(TWWWImage_Width(image), 3);
    EXPECT_EQ(TWWWImage_Height(image), 2);
    // One frame: every index is frame 0.
    TWWWPixelMap* first = TWWWImage_LockPixelMap(image, 0);
    EXPECT_EQ(first->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(TWWWImage_LockPixelMap(image, -1), first);
    EXPECT_EQ(TWWWImage_LockPixelMap(image, 5), first);
    // Three locks were taken on the same frame, so three unlocks follow, each with an index that
    // was used to lock.
    TWWWImage_UnlockPixelMap(image, 5);
    TWWWImage_UnlockPixelMap(image, -1);
    TWWWImage_UnlockPixelMap(image, 0);
    {
        TovaExpectAsserts asserts;
        // With one frame present the next index is 1, so index 2 would leave a gap. A second first
        // frame is refused too, and the count stays at 1.
        EXPECT_FALSE(TWWWImage_AppendFrame(image, 3, 2));
        EXPECT_FALSE(TWWWImage_AppendFirstFrame(image, 0, 3, 2));
        EXPECT_TRUE(asserts.Saw("tova_false"));
        EXPECT_FALSE(TWWWImage_AppendFrame(image, TOVA_WWWIMAGE_SOURCE_KINDS, 1));
        EXPECT_TRUE(asserts.Saw("in_kind >= 0 && in_kind < TOVA_WWWIMAGE_SOURCE_KINDS"));
        EXPECT_EQ(TWWWImage_Frames(image), 1);
    }
    ASSERT_TRUE(TWWWImage_AppendFrame(image, 3, 1));
    ASSERT_TRUE(TWWWImage_AppendFrame(image, 3, 2));
    EXPECT_EQ(TWWWImage_Frames(image), 3);
    TWWWPixelMap* second = TWWWImage_LockPixelMap(image, 2);
    EXPECT_EQ(second->fPixelMapType, TOVA_WWWPIXMAP_RGB32);
    EXPECT_EQ(second->fWidth, 3);
    SetPixel(second, 2, 1, 0x123456);
    TWWWImage_UnlockPixelMap(image, 2);
    TWWWImage_CopyFrame(image, 2, 0);
    EXPECT_EQ(FramePixels(image, 0)[5], 0x123456u);
    // A tidied frame keeps its place and may be made again.
    TWWWImage_TidyFrame(image, 1);
    EXPECT_EQ(TWWWImage_Frames(image), 3);
    ASSERT_TRUE(TWWWImage_AppendFrame(image, 4, 1));
    EXPECT_EQ(TWWWImage_Frames(image), 3);
    {
        TovaExpectAsserts asserts;
        // With three frames an index past the end is no longer taken as frame 0, as it was with a
        // single frame; it is reported.
        TWWWImage_LockPixelMap(image, 3);
        TWWWImage_UnlockPixelMap(image, 3);
        EXPECT_TRUE(asserts.Saw("TOVA_IF_THEN(in_frame >= 0, in_frame < img->fFrames)"));
    }
}

TEST_F(ImageTest, ResetImageCanBeDecodedAgain)
{
    const tova_handle image = NewImage();
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, 0, 2, 2));
    ASSERT_TRUE(TWWWImage_AppendFrame(image, 0, 1));
    TWWWImage_Lock(image)->fLoops = 3;
    TWWWImage_Unlock(image);
    TWWWImage_Reset(image);
    EXPECT_EQ(TWWWImage_Frames(image), 0);
    EXPECT_EQ(TWWWImage_Loops(image), -1);
    // Reset drops the frames and the loop count but leaves the old size standing until a new first
    // frame sets another.
    EXPECT_EQ(TWWWImage_Width(image), 2);
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, 0, 4, 1));
    EXPECT_EQ(TWWWImage_Frames(image), 1);
}

TEST_F(ImageTest, OptimizeConvertsDecodedFramesOnly)
{
    const tova_handle image = NewImage();
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, 0, 2, 1));
    ASSERT_TRUE(TWWWImage_AppendFrame(image, 4, 1));
    // Neither frame carries the DECODED flag yet, so the call succeeds without converting and
    // frame 0 is still RGB32.
    EXPECT_TRUE(TWWWImage_Optimize(image));
    EXPECT_EQ(TWWWImage_DecodedFrames(image), 0);
    EXPECT_EQ(TWWWImage_LockPixelMap(image, 0)->fPixelMapType, TOVA_WWWPIXMAP_RGB32);
    TWWWImage_UnlockPixelMap(image, 0);
    TWWWPixelMap* second = TWWWImage_LockPixelMap(image, 1);
    SetPixel(second, 0, 0, 0xFF000000);
    SetPixel(second, 1, 0, 0x00FFFFFF);
    // Setting the flag by hand makes frame 1 eligible. It then counts as decoded although frame 0
    // before it does not.
    second->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    TWWWImage_UnlockPixelMap(image, 1);
    EXPECT_TRUE(TWWWImage_Optimize(image));
    EXPECT_EQ(TWWWImage_DecodedFrames(image), 1);
    second = TWWWImage_LockPixelMap(image, 1);
    EXPECT_EQ(second->fPixelMapType, TOVA_WWWPIXMAP_RGB16MASK);
    // The top byte 0xFF means transparent and moves into the mask, while opaque white becomes
    // 0xFFFF in RGB16.
    EXPECT_EQ(GetMask(second, 0, 0), 0xFF);
    EXPECT_EQ(GetPixel(second, 1, 0), 0xFFFFu);
    TWWWImage_UnlockPixelMap(image, 1);
}

TEST_F(ImageTest, TilingRepeatsTheCurrentFrame)
{
    const tova_handle image = NewImage();
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, 4, 2, 2));
    TWWWPixelMap* tile = TWWWImage_LockPixelMap(image, 0);
    SetPixel(tile, 0, 0, 0x01);
    SetPixel(tile, 1, 0, 0x02);
    SetPixel(tile, 0, 1, 0x03);
    SetPixel(tile, 1, 1, 0xFF000004);
    tile->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    TWWWImage_UnlockPixelMap(image, 0);
    // ARGB32 would otherwise become RGB16MASK; mapping it to itself lets the result be compared as
    // 32-bit words, top byte included.
    WWWImage_SetNativePixelMapType(&fSettings, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB32);

    const tova_handle one = TWWWImage_NewTiled(image, 1, 1);
    ASSERT_TRUE(one);
    Keep(one);
    EXPECT_EQ(TWWWImage_Width(one), 2);
    EXPECT_EQ(TWWWImage_Height(one), 2);

    // The size asked for is rounded up to whole tiles: 5 x 3 with a 2 x 2 tile takes 3 by 2 tiles,
    // which is 6 x 4.
    const tova_handle tiled = TWWWImage_NewTiled(image, 5, 3);
    ASSERT_TRUE(tiled);
    Keep(tiled);
    EXPECT_EQ(TWWWImage_Width(tiled), 6);
    EXPECT_EQ(TWWWImage_Height(tiled), 4);
    const std::vector<uint32_t> row0 = {1, 2, 1, 2, 1, 2}, row1 = {3, 0xFF000004, 3, 0xFF000004, 3, 0xFF000004};
    std::vector<uint32_t> want;
    for (const auto* row : {&row0, &row1, &row0, &row1})
        want.insert(want.end(), row->begin(), row->end());
    EXPECT_EQ(FramePixels(tiled, 0), want);
    const TWWWPixelMap* out = TWWWImage_LockPixelMap(tiled, 0);
    EXPECT_EQ(out->fDecodedLines, 4);
    EXPECT_NE(out->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED, 0u);
    TWWWImage_UnlockPixelMap(tiled, 0);
}

}  // namespace
