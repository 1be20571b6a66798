// Embedded animations: the active one, and the background beneath a transparent one.
#include <gtest/gtest.h>

#include <vector>

#include "package/brek/tova_brekanim.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Checks how the background beneath a transparent animation is tiled, clipped, converted and
// composed, and how one animation out of several becomes the active one. The first tests call the
// pixel helpers directly on small maps whose expected values can be worked out by hand. The paint
// tests then run the whole path through TBrekAnim_PaintBackground, with Instance supplying a
// playing, transparent animation that each test alters in a field or two. The last test feeds
// lists of bare instances to TBrekAnim_ActivateCollected and reads back their state and active
// flag.
class BrekAnimTest : public TovaTankTest {};

TEST_F(BrekAnimTest, TilesStartOneImageBeforeTheWrappedOffset)
{
    // The start is the offset moved by whole image sizes into the range above -size up to 0, so
    // the first tile always reaches the map's edge. For 37 and size 16 the remainder is 5, and 5 -
    // 16 = -11; for -21 the result is -5, so negative offsets wrap the same way. A size of 0
    // yields 0 instead of a division.
    const struct {
        int32_t offset, size, start;
    } rows[] = {{-5, 16, -5}, {5, 16, -11}, {0, 16, 0}, {16, 16, 0}, {-21, 16, -5}, {37, 16, -11}, {3, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(TBrekAnim_TileStart(row.offset, row.size), row.start);
    }
}

TEST_F(BrekAnimTest, ATiledImageCoversTheMapFromItsWrappedOffset)
{
    // A 16x2 image whose pixel value is its column.
    std::vector<uint32_t> pixels(32);
    for (int i = 0; i < 32; ++i)
        pixels[size_t(i)] = 0xFF000000u | uint32_t(i % 16);
    // Repeats horizontally but not vertically. Being two rows high at offset 0, it leaves the
    // third row of the map at the zero it was initialized with.
    const TAnimBackgroundImage image{pixels.data(), 16, 2, -5, 0, tova_true, tova_false};
    TAnimPixelMap map;
    ASSERT_EQ(TAnimPixelMap_Initialize(&map, kAnimPixels_32, 40, 3), 0);
    const TAnimRect all{0, 0, 40, 3};
    TBrekAnim_TileImage(&map, &image, &all);
    const auto* p = static_cast<const uint32_t*>(map.fPixels);
    // Drawn from 11 - 16 = -5: column 0 of the map shows column 5 of the image.
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(p[x] & 0xFF, uint32_t((x + 5) % 16));
        EXPECT_EQ(p[40 + x] & 0xFF, uint32_t((x + 5) % 16));
        EXPECT_EQ(p[80 + x], 0u) << "no vertical repeat";
    }
    TAnimPixelMap_Finalize(&map);
}

TEST_F(BrekAnimTest, ABlitCopiesOnlyWhereItMeetsTheTarget)
{
    const std::vector<uint32_t> pixels(16, 0xFFFF0000u);
    const TAnimBackgroundImage image{pixels.data(), 4, 4, 0, 0, tova_false, tova_false};
    TAnimPixelMap map;
    ASSERT_EQ(TAnimPixelMap_Initialize(&map, kAnimPixels_565, 6, 6), 0);
    // The rectangle is left, top, right, bottom, with right and bottom exclusive. The 4x4 image
    // placed at 1,1 spans 1 to 4 both ways, so the target cuts it to columns 2 and 3, while the
    // image's own end cuts the rows to 2, 3 and 4: 2 * 3 = 6 pixels.
    const TAnimRect target{2, 2, 4, 6};
    TBrekAnim_BlitImage(&map, &image, 1, 1, &target);
    const auto* p = static_cast<const uint16_t*>(map.fPixels);
    int painted = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 2 && y < 5;
            EXPECT_EQ(p[y * 6 + x], inside ? 0xF800 : 0) << x << "," << y;
            painted += inside;
        }
    EXPECT_EQ(painted, 6);
    TAnimPixelMap_Finalize(&map);
}

TEST_F(BrekAnimTest, ColoursConvertForTheirPixelTypes)
{
    // Each channel keeps its high bits: 0x12 gives 2, 0x34 gives 13 and 0x56 gives 10, which pack
    // to 0x11AA.
    EXPECT_EQ(TBrekAnim_RGB565(0xFF123456u), ((0x12u >> 3) << 11) | ((0x34u >> 2) << 5) | (0x56u >> 3));
    uint32_t image = 0;
    uint16_t only = 0;
    ASSERT_TRUE(TBrekAnim_ConvertColourImageAndColour(0xFFFFFFFFu, kAnimPixels_32, &image));
    EXPECT_EQ(image, 0xFFFFFFFFu);
    ASSERT_TRUE(TBrekAnim_ConvertColourImageAndColour(0xFF00FF00u, kAnimPixels_565, &image));
    EXPECT_EQ(image, 0x07E0u);
    // The colour-only conversion yields a 16-bit 565 value even for the 32-bit page type, unlike
    // the image conversion above, which keeps the full word.
    ASSERT_TRUE(TBrekAnim_ConvertColourOnly(0xFF0000FFu, kAnimPixels_32, &only));
    EXPECT_EQ(only, 0x001F);
    // Emptied first so that the searches below can only match text from the two failing calls.
    TovaClearDebugText();
    EXPECT_FALSE(TBrekAnim_ConvertColourImageAndColour(0, 2, &image));
    EXPECT_FALSE(TBrekAnim_ConvertColourOnly(0, 3, &only));
    EXPECT_NE(TovaDebugText().find("<<BREK_CONVERT_COLOR_IMAGE_AND_COLOR>> : fNativePixelMapType = 0x00000002"),
              std::string::npos);
    EXPECT_NE(TovaDebugText().find("<<BREK_CONVERT_COLOR_ONLY_COLOR>> : fNativePixelMapType = 0x00000003"),
              std::string::npos);
}

// A playing, transparent animation that is its parent's only child, over a blue 32-bit page, with
// its own 8x4 surface in 565. The base is value-initialized, so background image and draw source
// start out null and a test sets only what it needs.
struct Instance : TBrekAnimInstance {
    Instance() : TBrekAnimInstance{}
    {
        fBackgroundFlags = kAnimBg_Transparent;
        fPageColour = 0xFF0000FFu;
        fPlayerState = kAnimState_Playing;
        fParentChildren = 1;
        fNativeType = kAnimPixels_32;
        EXPECT_EQ(TAnimPixelMap_Initialize(&fSurface, kAnimPixels_565, 8, 4), 0);
    }
    ~Instance() { TAnimPixelMap_Finalize(&fSurface); }
    // Valid only for the 565 surface of width 8 made by the constructor; tests that swap the
    // surface read fPixels themselves.
    uint16_t At(int x, int y) const { return static_cast<const uint16_t*>(fSurface.fPixels)[y * 8 + x]; }
};

TEST_F(BrekAnimTest, ATransparentAnimationGetsThePageBeneathIt)
{
    const std::vector<uint32_t> pixels(4, 0xFFFF0000u);
    Instance only;
    // Covers only 0,0 to 1,1 and does not repeat, so the rest of the dirty rectangle has to come
    // from the page colour.
    only.fBackground = {pixels.data(), 2, 2, 0, 0, tova_false, tova_false};
    const TAnimRect dirty{0, 0, 4, 4};
    ASSERT_EQ(TBrekAnim_PaintBackground(&only, &dirty, 1), 0);
    EXPECT_EQ(only.fBackgroundFlags, kAnimBg_Transparent | kAnimBg_Done);
    EXPECT_EQ(only.At(0, 0), 0xF800) << "the image";
    EXPECT_EQ(only.At(3, 3), 0x001F) << "the page colour";
    EXPECT_EQ(only.At(5, 0), 0) << "outside the dirty rectangle";

    // A parent with two children: never composed, the colour alone.
    Instance crowded;
    crowded.fParentChildren = 2;
    crowded.fBackground = only.fBackground;
    // The second rectangle lies beyond the count of 1 passed below, so column 5 must stay
    // untouched.
    const TAnimRect rects[] = {dirty, {4, 0, 8, 4}};
    ASSERT_EQ(TBrekAnim_PaintBackground(&crowded, rects, 1), 0);
    EXPECT_EQ(crowded.At(5, 0), 0) << "only the rectangles counted";
    // The flags record that the parent was examined and found to have several children; the done
    // flag is not set on this path.
    EXPECT_EQ(crowded.fBackgroundFlags, kAnimBg_Transparent | kAnimBg_Examined | kAnimBg_SeveralChildren);
    EXPECT_EQ(crowded.At(0, 0), 0x001F);
    EXPECT_EQ(crowded.At(3, 3), 0x001F);

    // Opaque, or not playing: only marked done.
    Instance opaque;
    opaque.fBackgroundFlags = 0;
    ASSERT_EQ(TBrekAnim_PaintBackground(&opaque, &dirty, 1), 0);
    EXPECT_EQ(opaque.fBackgroundFlags, kAnimBg_Done);
    EXPECT_EQ(opaque.At(0, 0), 0);
    Instance waiting;
    waiting.fPlayerState = kAnimState_Deferred;
    ASSERT_EQ(TBrekAnim_PaintBackground(&waiting, &dirty, 1), 0);
    EXPECT_EQ(waiting.At(0, 0), 0);

    // No source at all, and a page type without conversion.
    Instance bare;
    // With the image already null, removing the colour leaves nothing to paint from, which is an
    // error and not an empty success.
    bare.fPageColour = kAnim_NoColour;
    EXPECT_EQ(TBrekAnim_PaintBackground(&bare, &dirty, 1), -1);
    Instance odd;
    odd.fNativeType = 2;
    EXPECT_EQ(TBrekAnim_PaintBackground(&odd, &dirty, 1), -1);
    EXPECT_EQ(TBrekAnim_Status(nullptr), -1);
}

// The player's 32-bit surface takes opaque 0x00RRGGBB words, from a 32-bit
// or a 16-bit page; the page's own drawing replaces the image, and a drawing
// that finds no source ends the paint.
TEST_F(BrekAnimTest, ThePagesDrawingFillsA32BitSurface)
{
    const struct {
        // Through a 565 page the low bits are lost and refilled on widening: blue 0x56 becomes 10
        // of 31 and returns as 0x52, red 0x12 returns as 0x10. Full blue 0xFF survives both ways.
        // The top byte of the surface word is 0 in each case.
        int32_t fNative;
        uint32_t fImage, fColour;  // what the surface shows of each
    } rows[] = {{kAnimPixels_32, 0x123456u, 0x0000FFu}, {kAnimPixels_565, 0x103452u, 0x0000FFu}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fNative);
        Instance drawn;
        drawn.fNativeType = row.fNative;
        // The constructor's surface is released before its replacement is made; the destructor
        // then releases the new one.
        TAnimPixelMap_Finalize(&drawn.fSurface);
        ASSERT_EQ(TAnimPixelMap_Initialize(&drawn.fSurface, kAnimPixels_32, 4, 2), 0);
        // Draws a single pixel at 1,0. The neighbours still show the page colour afterwards, so
        // the drawing lies over a colour fill and does not have to cover the map.
        drawn.fDrawSource = [](void*, TAnimPixelMap* map) {
            const uint32_t pixel = 0xFF123456u;
            const TAnimBackgroundImage image{&pixel, 1, 1, 0, 0, tova_false, tova_false};
            const TAnimRect target{1, 0, 2, 1};
            TBrekAnim_BlitImage(map, &image, 1, 0, &target);
            return 0;
        };
        const TAnimRect dirty{0, 0, 4, 2};
        ASSERT_EQ(TBrekAnim_PaintBackground(&drawn, &dirty, 1), 0);
        const auto* p = static_cast<const uint32_t*>(drawn.fSurface.fPixels);
        EXPECT_EQ(p[1], row.fImage);
        EXPECT_EQ(p[0], row.fColour);
        EXPECT_EQ(p[7], row.fColour);
        // Several children: the colour alone, still opaque.
        Instance crowded;
        crowded.fParentChildren = 2;
        TAnimPixelMap_Finalize(&crowded.fSurface);
        ASSERT_EQ(TAnimPixelMap_Initialize(&crowded.fSurface, kAnimPixels_32, 4, 2), 0);
        ASSERT_EQ(TBrekAnim_PaintBackground(&crowded, &dirty, 1), 0);
        EXPECT_EQ(static_cast<const uint32_t*>(crowded.fSurface.fPixels)[5], 0x0000FFu);
    }
    Instance lost;
    // A page colour is available here, yet the failed drawing is not replaced by it: the paint
    // returns -1 with the surface untouched and the done flag clear.
    lost.fDrawSource = [](void*, TAnimPixelMap*) { return -1; };
    const TAnimRect dirty{0, 0, 8, 4};
    EXPECT_EQ(TBrekAnim_PaintBackground(&lost, &dirty, 1), -1);
    EXPECT_EQ(lost.At(0, 0), 0) << "nothing copied";
    EXPECT_EQ(lost.fBackgroundFlags & kAnimBg_Done, 0u);
}

TEST_F(BrekAnimTest, ComposingWithoutMemoryReportsIt)
{
    Instance only;
    const TAnimRect dirty{0, 0, 8, 4};
    // Armed only after the instance exists, because its constructor needs its surface. The checks
    // up to the reset are EXPECTs, so a failure cannot skip the call with 0 that ends the
    // simulated shortage.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TBrekAnim_PaintBackground(&only, &dirty, 1), -6);
    TovaFailAllocationAt(0);
    EXPECT_EQ(only.At(0, 0), 0);
}

TEST_F(BrekAnimTest, OneAnimationIsActiveUnlessAllAre)
{
    const auto make = [](int32_t state, bool deferred, int32_t kind) {
        TBrekAnimInstance i{};
        i.fPlayerState = state;
        i.fDeferredStart = deferred;
        i.fKind = kind;
        // Starts out active, so a false flag afterwards proves that the call cleared it.
        i.fActive = tova_true;
        return i;
    };
    int called = 0;
    const auto proc = [](void* user) { ++*static_cast<int*>(user); };

    // Two startable ones: only the last deferred one starts.
    TBrekAnimInstance a = make(kAnimState_Deferred, true, 1), b = make(kAnimState_Deferred, true, 1);
    TBrekAnimInstance* two[] = {&a, &b};
    TBrekAnimClassData data{};
    EXPECT_EQ(TBrekAnim_ActivateCollected(&data, two, 2, proc, &called), 0);
    EXPECT_FALSE(a.fActive);
    EXPECT_EQ(a.fPlayerState, kAnimState_Deferred);
    EXPECT_TRUE(b.fActive);
    EXPECT_EQ(b.fPlayerState, kAnimState_Playing);
    EXPECT_FALSE(b.fDeferredStart);
    // The callback runs for the one that was started, not for each one collected.
    EXPECT_EQ(called, 1);

    // One of a kind that may be active, beside one that never is.
    TBrekAnimInstance c = make(kAnimState_Startable, false, 1), d = make(kAnimState_Startable, false, kAnimKind_NeverActive);
    TBrekAnimInstance* pair[] = {&c, &d};
    EXPECT_EQ(TBrekAnim_ActivateCollected(&data, pair, 2, nullptr, nullptr), 0);
    EXPECT_TRUE(c.fActive);
    EXPECT_EQ(c.fPlayerState, kAnimState_Playing);
    EXPECT_FALSE(d.fActive);

    // Two without a deferred start in state 4: none.
    TBrekAnimInstance e = make(kAnimState_Startable, true, 1), f = make(kAnimState_Deferred, false, 1);
    TBrekAnimInstance* idle[] = {&e, &f};
    EXPECT_EQ(TBrekAnim_ActivateCollected(&data, idle, 2, nullptr, nullptr), -1);
    EXPECT_FALSE(e.fActive || f.fActive);

    // The last deferred one starts even when it is of the kind that is never active; it stays inactive.
    TBrekAnimInstance m = make(kAnimState_Deferred, true, 1), n = make(kAnimState_Startable, false, 1);
    TBrekAnimInstance o = make(kAnimState_Deferred, true, kAnimKind_NeverActive);
    TBrekAnimInstance* never[] = {&m, &n, &o};
    // Succeeds although no instance ends up active: starting one and marking it active are
    // separate outcomes.
    EXPECT_EQ(TBrekAnim_ActivateCollected(&data, never, 3, nullptr, nullptr), 0);
    EXPECT_FALSE(m.fActive || n.fActive || o.fActive);
    EXPECT_EQ(o.fPlayerState, kAnimState_Playing);
    EXPECT_EQ(m.fPlayerState, kAnimState_Deferred);

    // All active: every kind but 24, the startable ones started.
    data.fAllActive = tova_true;
    TBrekAnimInstance g = make(kAnimState_Startable, false, 1), h = make(kAnimState_Deferred, false, 1);
    TBrekAnimInstance k = make(kAnimState_Startable, false, kAnimKind_NeverActive);
    // Cleared beforehand, so the check below shows that the all-active mode does not switch this
    // kind on.
    k.fActive = tova_false;
    TBrekAnimInstance* all[] = {&g, &h, &k};
    EXPECT_EQ(TBrekAnim_ActivateCollected(&data, all, 3, nullptr, nullptr), 0);
    EXPECT_TRUE(g.fActive && h.fActive);
    EXPECT_FALSE(k.fActive);
    EXPECT_EQ(g.fPlayerState, kAnimState_Playing);
    EXPECT_EQ(h.fPlayerState, kAnimState_Deferred) << "not asked to start";

}

}  // namespace
