// Optimising pixel maps: every pair of source and target type that converts.
#include "pixmap_test_support.h"

#include <algorithm>

namespace {

// A 3 × 2 frame: the words every 32-bit source starts from, and their
// transparency bytes.
const std::vector<uint32_t> kWords = {0x80FF8040, 0x00123456, 0xFF00FF00, 0x7F0000FF, 0xFEFFFFFF, 0x00000000};
// The top byte of each word above: 0x80FF8040 gives 0x80 and 0xFEFFFFFF gives 0xFE. A masked
// target must carry these bytes over unchanged.
const std::vector<uint8_t> kWordMask = {0x80, 0x00, 0xFF, 0x7F, 0xFE, 0x00};
// The 16-bit values of the ARGB16 and big-endian ARGB16 sources.
const std::vector<uint32_t> kHalves = {0x801F, 0x7FFF, 0x0000, 0x1234, 0xFFFF, 0x03E0};
// Expected where the target type has no mask; Mask then returns an empty vector.
const std::vector<uint8_t> kNoMask = {};
// One opaque byte per pixel, since 0 means opaque and 255 transparent in a mask.
const std::vector<uint8_t> kClearMask = {0, 0, 0, 0, 0, 0};

// Big-endian ARGB16 rows, each padded to 4 bytes.
std::vector<uint8_t> ReversedHalves()
{
    // Two rows of 8 bytes: three 2-byte pixels and 2 bytes of padding, which stay 0.
    std::vector<uint8_t> bytes(16, 0);
    for (int i = 0; i < 6; ++i) {
        // Pixel 4 lies in row 1, column 1, so its bytes start at 8 + 2 = 10.
        const int at = (i / 3) * 8 + (i % 3) * 2;
        // The high byte goes first: 0x801F is stored as 0x80, 0x1F.
        bytes[at] = static_cast<uint8_t>(kHalves[i] >> 8);
        bytes[at + 1] = static_cast<uint8_t>(kHalves[i]);
    }
    return bytes;
}

struct ConvertRow {
    const char* name;
    int32_t source;
    int32_t target;
    // An ARGB16_RE source widens each 5-bit channel by a shift of 3, without filling the low bits:
    // 0x1234 holds 4, 17 and 20 and becomes 0x002088A0. Its bit 15 becomes a top byte of 0xFF, so
    // 0x801F gives 0xFF0000F8.
    std::vector<uint32_t> expect;  // per pixel in the target's value; empty: host bits, not checked
    const std::vector<uint8_t>* mask;  // a pointer: GCC 12 drops rows whose aggregate holds a reference
    // Three pixels rounded up to 4 bytes: 3 becomes 4 for 8-bit types, 6 becomes 8 for 16-bit
    // types, and 32-bit types need 12.
    int32_t rowBytes;
    // Not simply twice rowBytes: ARGB16_from_ARGB16_RE has rows of 8 bytes but expects a block of
    // 24 for two rows.
    int32_t blockBytes;  // of the first two rows
};

// The first word, 0x80FF8040, shows the packing. RGB8 keeps 3, 3 and 2 bits of red, green and
// blue, giving 0xF1; RGB16 keeps 5, 6 and 5, giving 0xFC08; RGB12 keeps 4 of each, giving 0x0F84.
// Only a top byte of 0xFF counts as transparent in the types that hold transparency in the pixel:
// 0xFF00FF00 becomes 0x8000 in ARGB16 and 0 in RGAB16, both without its green, while 0xFEFFFFFF
// stays opaque.
const ConvertRow kConversions[] = {
    {"RGB8_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB8, {0xF1, 0x05, 0x1C, 0x03, 0xFF, 0x00}, &kNoMask, 4, 8},
    {"RGB8MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB8MASK, {0xF1, 0x05, 0x1C, 0x03, 0xFF, 0x00},
     &kWordMask, 4, 8},
    {"RGB16_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16, {0xFC08, 0x11AA, 0x07E0, 0x001F, 0xFFFF, 0},
     &kNoMask, 8, 16},
    {"RGB16MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16MASK,
     {0xFC08, 0x11AA, 0x07E0, 0x001F, 0xFFFF, 0}, &kWordMask, 8, 16},
    {"RGB16_RE_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16_RE, {0xFC08, 0x11AA, 0x07E0, 0x001F, 0xFFFF, 0},
     &kNoMask, 8, 16},
    {"RGB16MASK_RE_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16MASK_RE,
     {0xFC08, 0x11AA, 0x07E0, 0x001F, 0xFFFF, 0}, &kWordMask, 8, 16},
    {"RGB12_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB12, {0x0F84, 0x0135, 0x00F0, 0x000F, 0x0FFF, 0},
     &kNoMask, 8, 16},
    {"RGB12MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB12MASK,
     {0x0F84, 0x0135, 0x00F0, 0x000F, 0x0FFF, 0}, &kWordMask, 8, 16},
    {"ARGB16_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_ARGB16, {0x7E08, 0x08CA, 0x8000, 0x001F, 0x7FFF, 0},
     &kNoMask, 8, 16},
    {"ARGB16_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB16, {0x7E08, 0x08CA, 0x8000, 0x001F, 0x7FFF, 0},
     &kNoMask, 8, 16},
    {"RGAB16_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGAB16, {0xFC28, 0x11AA, 0x0000, 0x003F, 0xFFFF, 0x20},
     &kNoMask, 8, 16},
    {"RGAB16_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGAB16,
     {0xFC28, 0x11AA, 0x0000, 0x003F, 0xFFFF, 0x20}, &kNoMask, 8, 16},
    {"RGB32MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB32MASK, kWords, &kWordMask, 12, 24},
    {"ARGB16_from_ARGB16_RE", TOVA_WWWPIXMAP_ARGB16_RE, TOVA_WWWPIXMAP_ARGB16, kHalves, &kNoMask, 8, 24},
    {"RGB32_from_ARGB16_RE", TOVA_WWWPIXMAP_ARGB16_RE, TOVA_WWWPIXMAP_RGB32,
     {0xFF0000F8, 0x00F8F8F8, 0x00000000, 0x002088A0, 0xFFF8F8F8, 0x0000F800}, &kNoMask, 12, 24},
    {"ARGB32_from_ARGB16_RE", TOVA_WWWPIXMAP_ARGB16_RE, TOVA_WWWPIXMAP_ARGB32,
     {0xFF0000F8, 0x00F8F8F8, 0x00000000, 0x002088A0, 0xFFF8F8F8, 0x0000F800}, &kNoMask, 12, 24},
    {"RGAB16_from_ARGB16", TOVA_WWWPIXMAP_ARGB16, TOVA_WWWPIXMAP_RGAB16, {0x0000, 0xFFFF, 0x0020, 0x2474, 0x0000, 0x07E0},
     &kNoMask, 8, 16},
    {"SPECIAL32_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_SPECIAL32,
     {0x004080FF, 0x00563412, 0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0}, &kNoMask, 12, 24},
    {"SPECIAL32_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_SPECIAL32,
     {0x004080FF, 0x00563412, 0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0}, &kNoMask, 12, 24},
    {"SPECIAL32MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_SPECIAL32MASK,
     {0x004080FF, 0x00563412, 0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0}, &kWordMask, 12, 24},
    {"SPECIAL16_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_SPECIAL16, {}, &kNoMask, 8, 16},
    {"SPECIAL16_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_SPECIAL16, {}, &kNoMask, 8, 16},
    {"SPECIAL16MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_SPECIAL16MASK, {}, &kWordMask, 8, 16},
    {"SPECIAL8_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_SPECIAL8, {}, &kNoMask, 4, 8},
    {"SPECIAL8_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_SPECIAL8, {}, &kNoMask, 4, 8},
    // The masked 8-bit host type keeps the 32-bit block; words without
    // transparency bytes leave its mask opaque.
    {"SPECIAL8MASK_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_SPECIAL8MASK, {}, &kClearMask, 4, 24},
    {"SPECIAL8MASK_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_SPECIAL8MASK, {}, &kWordMask, 4, 24},
};

// Each row converts a map of 3 × kRows pixels; the expectations in the table cover the first two
// rows and are repeated to the same height.
class PixmapConvert : public PixelMapTest, public ::testing::WithParamInterface<ConvertRow> {
protected:
    // The 3 × 2 frame repeated down kRows rows, so that the blocks are large
    // enough for their sizes to tell a shrink.
    template <typename T>
    static std::vector<T> Repeat(const std::vector<T>& frame)
    {
        // Works on pixel values, mask bytes and packed row bytes alike. An empty frame stays
        // empty, which is what a target without a mask needs.
        std::vector<T> all;
        // Each frame covers two rows, so kRows has to be even; 64 rows take 32 copies.
        for (int i = 0; i < kRows / 2; ++i)
            all.insert(all.end(), frame.begin(), frame.end());
        return all;
    }
    // The big-endian source is given as raw bytes with its row padding, the others as pixel values
    // through Make. The order of the tests matters only in that ARGB16 must not get the 32-bit
    // words.
    void MakeSource(TWWWPixelMap* map, int32_t type)
    {
        if (type == TOVA_WWWPIXMAP_ARGB16_RE)
            MakeRaw(map, type, 3, kRows, Repeat(ReversedHalves()));
        else if (type == TOVA_WWWPIXMAP_ARGB16)
            Make(map, type, 3, kRows, Repeat(kHalves));
        else
            Make(map, type, 3, kRows, Repeat(kWords));
    }
    // What the tank gives for a block of that many bytes.
    static int32_t UsableOf(int32_t bytes)
    {
        // The block size reported for a request may differ from the request, so the expected size
        // is found by asking for a probe block of the same number of bytes.
        const tova_vhandle probe = tova_std_vhandle_alloc(bytes);
        const int32_t usable = tova_std_vhandle_size(probe);
        tova_std_vhandle_free(probe);
        return usable;
    }
    // With 64 rows a 32-bit block takes 768 bytes and an RGB8 block 256, far enough apart to tell
    // whether a block shrank.
    static constexpr int32_t kRows = 64;
};

TEST_P(PixmapConvert, GivesTheTargetPixelsInPlaceOrReplaced)
{
    const ConvertRow& row = GetParam();
    OwnedMap map;
    MakeSource(map, row.source);
    // Only one row is marked valid, yet the checks below read the whole map: the conversion must
    // cover the rows past fValidRows and leave the count as it was.
    map->fValidRows = 1;

    ASSERT_TRUE(TWWWPixelMap_Optimize(map, row.target));

    EXPECT_EQ(map->fPixelMapType, row.target);
    // The class is looked up separately, so it is checked as well as the type field; both must
    // name the new type.
    EXPECT_EQ(TWWWPixelMap_Class(map)->fPixelMapType, row.target);
    EXPECT_TRUE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED);
    EXPECT_EQ(map->fValidRows, 1);
    EXPECT_EQ(map->fRowBytes, row.rowBytes);
    // fPixels holds the bare number of the block, which is wrapped in a handle again to ask for
    // its size.
    const int32_t blockBytes = tova_std_vhandle_size(tova_vhandle{static_cast<uint32_t>(map->fPixels)});
    // Tells a shrunk block from one kept at its old size. SPECIAL8MASK has rows of 4 bytes but
    // must keep 24 × 32 = 768 bytes.
    EXPECT_EQ(blockBytes, UsableOf(row.blockBytes * kRows / 2));
    // An empty list marks a target whose pixel bits the host chooses; the size, mask and call
    // checks still apply.
    if (!row.expect.empty()) {
        EXPECT_EQ(Pixels(map), Repeat(row.expect));
    }
    EXPECT_EQ(Mask(map), Repeat(*row.mask));
    // Relies on the host types having the ids from SPECIAL32 upwards; a type added above them
    // would be taken for a host type too.
    const bool host = row.target >= TOVA_WWWPIXMAP_SPECIAL32;
    // One call has to cover the whole map, not one call per row, and the other targets must not
    // reach the peer at all.
    EXPECT_EQ(gPeerCall.calls, host ? 1 : 0);
    if (host) {
        EXPECT_EQ(gPeerCall.sourceType, row.source);
        EXPECT_EQ(gPeerCall.width, 3);
        EXPECT_EQ(gPeerCall.height, kRows);
        // A mask buffer is handed over exactly when the target has a mask, also for an RGB32
        // source, whose mask then comes out clear.
        EXPECT_EQ(gPeerCall.gotMask, !row.mask->empty());
        EXPECT_EQ(gPeerCall.reserved, 0);
        EXPECT_EQ(gPeerCall.targetType, row.target);
    }
}

// The row names become test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pairs, PixmapConvert, ::testing::ValuesIn(kConversions),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Palette sources -----------------------------------------------------------------------
struct PaletteSource {
    const char* name;
    int32_t type;
    std::vector<uint8_t> packed;  // both rows, each padded to 4 bytes
    std::vector<int> indices;     // what the packed rows hold, pixel by pixel
};

// Indices are packed from the high bits down. In CLUT2, 0x1B is 00 01 10 11 and gives 0, 1, 2; the
// fourth index lies past the width of 3 and must not be drawn. In CLUT1, 0x60 starts with 011 and
// gives 0, 1, 1.
const PaletteSource kPaletteSources[] = {
    {"CLUT8", TOVA_WWWPIXMAP_CLUT8, {5, 0, 3, 0, 1, 4, 2, 0}, {5, 0, 3, 1, 4, 2}},
    {"CLUT4", TOVA_WWWPIXMAP_CLUT4, {0x12, 0x30, 0, 0, 0xF0, 0xA0, 0, 0}, {1, 2, 3, 15, 0, 10}},
    {"CLUT2", TOVA_WWWPIXMAP_CLUT2, {0x1B, 0, 0, 0, 0xE4, 0, 0, 0}, {0, 1, 2, 3, 2, 1}},
    {"CLUT1", TOVA_WWWPIXMAP_CLUT1, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}, {1, 0, 1, 0, 1, 1}},
};

struct PaletteTarget {
    const char* name;
    int32_t type;
};
// Host types stand here beside the others, because palette entries in the target's own format need
// no conversion by the host.
const PaletteTarget kPaletteTargets[] = {
    {"RGB32", TOVA_WWWPIXMAP_RGB32},
    {"ARGB32", TOVA_WWWPIXMAP_ARGB32},
    {"RGB32MASK", TOVA_WWWPIXMAP_RGB32MASK},
    {"RGB16", TOVA_WWWPIXMAP_RGB16},
    {"RGB16_RE", TOVA_WWWPIXMAP_RGB16_RE},
    {"ARGB16", TOVA_WWWPIXMAP_ARGB16},
    {"RGB16MASK", TOVA_WWWPIXMAP_RGB16MASK},
    {"RGB16MASK_RE", TOVA_WWWPIXMAP_RGB16MASK_RE},
    {"RGAB16", TOVA_WWWPIXMAP_RGAB16},
    {"RGB8", TOVA_WWWPIXMAP_RGB8},
    {"RGB8MASK", TOVA_WWWPIXMAP_RGB8MASK},
    {"SPECIAL32", TOVA_WWWPIXMAP_SPECIAL32},
    {"SPECIAL32MASK", TOVA_WWWPIXMAP_SPECIAL32MASK},
    {"SPECIAL16", TOVA_WWWPIXMAP_SPECIAL16},
    {"SPECIAL16MASK", TOVA_WWWPIXMAP_SPECIAL16MASK},
    {"SPECIAL8", TOVA_WWWPIXMAP_SPECIAL8},
    {"SPECIAL8MASK", TOVA_WWWPIXMAP_SPECIAL8MASK},
};

class PixmapPaletteConvert : public PixelMapTest,
                             public ::testing::WithParamInterface<std::tuple<PaletteTarget, PaletteSource>> {
protected:
    // A palette map whose entries are already in the target's format: entry
    // k has the bytes 0x10 + k, 0x20 + k, ... up to the entry size.
    void MakePaletteMap(TWWWPixelMap* map, const PaletteSource& source, int32_t target)
    {
        MakeRaw(map, source.type, 3, 2, source.packed);
        // Must be the type the test converts to; Optimize refuses a palette of another type.
        TWWWPixelMap_SetPaletteType(map, target);
        const int32_t bpp = Bpp(target);
        // Sixteen entries reach the highest index the sources use, 15 in CLUT4. A 4-byte target
        // needs 64 bytes.
        fPalette.assign(static_cast<size_t>(16 * bpp), 0);
        // Entry 5 of a 2-byte type is 0x15, 0x25. The high digit tells the byte's place and the
        // low digit the entry, so a wrong index and a swapped byte both show in the comparison.
        for (int k = 0; k < 16; ++k)
            for (int b = 0; b < bpp; ++b)
                fPalette[static_cast<size_t>(k * bpp + b)] = static_cast<uint8_t>(0x10 * (b + 1) + k);
        const tova_vhandle palette = tova_std_vhandle_alloc(static_cast<int32_t>(fPalette.size()));
        ASSERT_TRUE(palette);
        std::memcpy(tova_std_vhandle_lock(palette), fPalette.data(), fPalette.size());
        tova_std_vhandle_unlock(palette);
        // The map holds the block from here on, so it is not freed in this function.
        map->fPalette = palette.fId;
        // The mask belongs to the pixels, not to the palette entries: 6 bytes for 3 × 2 pixels,
        // with no row padding.
        if (WWWPixelMap_IsMaskedType(target)) {
            const tova_vhandle mask = tova_std_vhandle_alloc(6);
            ASSERT_TRUE(mask);
            std::memcpy(tova_std_vhandle_lock(mask), kSourceMask, 6);
            tova_std_vhandle_unlock(mask);
            map->fMask = mask.fId;
        }
    }
    // Has values between 0 and 255 as well as both ends, so a conversion that reduced the mask to
    // on and off would be noticed.
    static constexpr uint8_t kSourceMask[6] = {0, 255, 7, 8, 255, 1};
    // A copy kept for the comparison, since the conversion takes the palette away from the map.
    std::vector<uint8_t> fPalette;
};

TEST_P(PixmapPaletteConvert, ExpandsEveryIndexToItsEntry)
{
    const auto& [target, source] = GetParam();
    OwnedMap map;
    MakePaletteMap(map, source, target.type);
    // The second row is not valid yet, but it must still be expanded.
    map->fValidRows = 1;

    ASSERT_TRUE(TWWWPixelMap_Optimize(map, target.type));

    EXPECT_EQ(map->fPixelMapType, target.type);
    EXPECT_EQ(map->fValidRows, 1);
    // The converted map no longer has a palette; a type or handle left behind would describe
    // indices that are gone.
    EXPECT_EQ(map->fPaletteType, 0);
    EXPECT_EQ(map->fPalette, 0u);
    EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_ALLOCATED);
    const int32_t bpp = Bpp(target.type);
    // Raw bytes are compared rather than pixel values, because the entries must arrive byte for
    // byte in any target type.
    const uint8_t* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    for (int i = 0; i < 6; ++i) {
        // Pixel 4 is at row 1, column 1: one fRowBytes and one pixel further on. The row step
        // comes from the map because rows are padded.
        const uint8_t* at = pixels + (i / 3) * map->fRowBytes + (i % 3) * bpp;
        const uint8_t* entry = fPalette.data() + source.indices[static_cast<size_t>(i)] * bpp;
        EXPECT_TRUE(std::equal(at, at + bpp, entry)) << "pixel " << i;
    }
    TWWWPixelMap_UnlockPixel(map);
    if (WWWPixelMap_IsMaskedType(target.type)) {
        EXPECT_EQ(Mask(map), std::vector<uint8_t>(kSourceMask, kSourceMask + 6));
    } else {
        EXPECT_TRUE(Mask(map).empty());
    }
    // Holds for the host types too: copying entries needs no call to the peer.
    EXPECT_EQ(gPeerCall.calls, 0);
}

// Pairs 17 targets with 4 sources, 68 tests in all; the name joins both parts to stay unique.
INSTANTIATE_TEST_SUITE_P(Pairs, PixmapPaletteConvert,
                         ::testing::Combine(::testing::ValuesIn(kPaletteTargets), ::testing::ValuesIn(kPaletteSources)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_from_" +
                                    std::get<1>(test.param).name;
                         });

// The 12-bit targets take CLUT8 only.
INSTANTIATE_TEST_SUITE_P(Twelve, PixmapPaletteConvert,
                         ::testing::Combine(::testing::Values(PaletteTarget{"RGB12", TOVA_WWWPIXMAP_RGB12},
                                                              PaletteTarget{"RGB12MASK", TOVA_WWWPIXMAP_RGB12MASK}),
                                            ::testing::Values(kPaletteSources[0])),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_from_" +
                                    std::get<1>(test.param).name;
                         });

// ---- Pairs that do not convert ---------------------------------------------------------------
struct RefusedRow {
    const char* name;
    int32_t source;
    int32_t target;
    const char* report;  // a part of the assertion reported
};

// A pair with no conversion reports tova_false; a palette in the wrong format reports the failed
// comparison instead. ARGB32 goes to RGB16MASK but not to RGB16, and RGB32 goes to RGB8 but not to
// RGB8MASK.
const RefusedRow kRefused[] = {
    {"RGB16_from_ARGB32", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16, "tova_false"},
    {"RGB8MASK_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB8MASK, "tova_false"},
    {"RGB32_from_RGB16", TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB32, "tova_false"},
    {"RGB12_from_CLUT4", TOVA_WWWPIXMAP_CLUT4, TOVA_WWWPIXMAP_RGB12, "tova_false"},
    {"SPECIAL8MASK_from_RGB16", TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_SPECIAL8MASK, "tova_false"},
    {"SPECIAL32MASK_from_RGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_SPECIAL32MASK, "tova_false"},
    {"CLUT8_is_no_target", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_CLUT8, "tova_false"},
    {"ARGB16_RE_is_no_target", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB16_RE, "tova_false"},
    {"reserved_12_is_no_target", TOVA_WWWPIXMAP_ARGB32, 12, "tova_false"},
    {"id_above_30_is_no_target", TOVA_WWWPIXMAP_ARGB32, 99, "tova_false"},
    {"palette_of_another_type", TOVA_WWWPIXMAP_CLUT8, TOVA_WWWPIXMAP_RGB16, "self->fPaletteType == in_to_type"},
};

class PixmapConvertRefused : public PixelMapTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(PixmapConvertRefused, LeavesTheMapUnconvertedAndUnmarked)
{
    const RefusedRow& row = GetParam();
    OwnedMap map;
    if (row.source == TOVA_WWWPIXMAP_CLUT8 || row.source == TOVA_WWWPIXMAP_CLUT4) {
        // Eight bytes are two rows of 4, enough for both index sizes at a width of 3.
        MakeRaw(map, row.source, 3, 2, std::vector<uint8_t>(8, 0));
        // No palette row here targets RGB32, so for the CLUT8 row the pair itself is good and only
        // the palette type is wrong.
        TWWWPixelMap_SetPaletteType(map, TOVA_WWWPIXMAP_RGB32);
    } else {
        Make(map, row.source, 3, 2, kWords);
    }
    const Snapshot before = Take(map);

    // Has to exist before the call, so that the assertion is collected by the test.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TWWWPixelMap_Optimize(map, row.target));
    EXPECT_TRUE(asserts.Saw(row.report));
    EXPECT_TRUE(Take(map) == before);
    // A mark left by a refused conversion would do harm: later calls would then return true
    // without converting, as the next test shows.
    EXPECT_FALSE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PixmapConvertRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Optimising, whatever the pair -----------------------------------------------------------
using PixmapOptimize = PixelMapTest;

TEST_F(PixmapOptimize, ToTheIndexTypeOrItsOwnTypeOnlyMarks)
{
    for (int32_t target : {TOVA_WWWPIXMAP_CLUTINDEX, TOVA_WWWPIXMAP_ARGB32}) {
        OwnedMap map;
        Make(map, TOVA_WWWPIXMAP_ARGB32, 3, 2, kWords);
        Snapshot before = Take(map);
        ASSERT_TRUE(TWWWPixelMap_Optimize(map, target));
        EXPECT_TRUE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED);
        // The mark is the one change allowed, so it is added to the old snapshot and the rest must
        // still be equal.
        before.record.fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_OPTIMIZED;
        EXPECT_TRUE(Take(map) == before) << "target " << target;

        // Once marked, another target converts nothing.
        EXPECT_TRUE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_RGB16MASK));
        // The call above returned true, so success does not mean that the map has the requested
        // type.
        EXPECT_EQ(map->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
        EXPECT_EQ(Pixels(map), kWords);
    }
}

TEST_F(PixmapOptimize, InPlaceWorkRefusesMemoryTheMapDoesNotOwn)
{
    // Declared before the map, so that the pixels outlive the map pointing at them.
    uint32_t words[6] = {0x80FF8040, 0, 0, 0, 0, 0};
    OwnedMap map;
    TWWWPixelMap_Initialize(map, &fModule);
    TWWWPixelMap_SetType(map, TOVA_WWWPIXMAP_ARGB32);
    TWWWPixelMap_SetSize(map, 3, 2);
    TWWWPixelMap_SetStaticPixels(map, words, nullptr, nullptr);

    TovaExpectAsserts asserts;
    EXPECT_FALSE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_RGB16MASK));
    // The map was given outside memory, so it lacks the flag that says it allocated its own block,
    // and the conversion stops before it writes.
    EXPECT_TRUE(asserts.Saw("TOVA_WWWPIXMAP_FLAG_ALLOCATED"));
    EXPECT_EQ(map->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
    // The outside memory must be untouched, not only the type field.
    EXPECT_EQ(words[0], 0x80FF8040u);
}

}  // namespace
