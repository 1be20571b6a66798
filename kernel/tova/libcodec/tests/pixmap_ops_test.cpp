// The pixel-map record and its operations: types, sizes, buffers, copies,
// scaling bookkeeping and maps made from maps.
#include "pixmap_test_support.h"

namespace {

// ---- Routine records -------------------------------------------------------------------------
struct ClassRow {
    // The id asked for. It may lie outside the table of types, as -1 and 1000 do.
    int32_t type;
    int32_t recordType;  // the record's own type: ARGB32 for types without one
    int32_t bytesPerPixel;
};

// Ids without a record of their own, 0 and 7 among them, expect type 2 with 4 bytes a pixel, and
// so do ids below and above the range. A type that gains its own record needs its row changed
// here.
const ClassRow kClasses[] = {
    {0, 2, 4},   {1, 1, 4},   {2, 2, 4},   {3, 3, 4},   {4, 4, 2},   {5, 5, 2},   {6, 6, 2},  {7, 2, 4},
    {8, 8, 2},   {9, 9, 2},   {10, 10, 2}, {11, 11, 2}, {12, 2, 4},  {13, 13, 2}, {14, 14, 1}, {15, 2, 4},
    {16, 16, 1}, {17, 2, 4},  {18, 2, 4},  {19, 2, 4},  {20, 20, 1}, {21, 21, 1}, {22, 2, 4}, {23, 2, 4},
    {24, 2, 4},  {25, 25, 4}, {26, 26, 4}, {27, 27, 2}, {28, 28, 2}, {29, 29, 1}, {30, 30, 1}, {31, 2, 4},
    {-1, 2, 4},  {1000, 2, 4},
};

// PixelMapTest is already a gtest fixture and supplies fModule, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class PixmapClass : public PixelMapTest, public ::testing::WithParamInterface<ClassRow> {};

TEST_P(PixmapClass, EveryIdFindsItsRecordOrTheARGB32One)
{
    const ClassRow& row = GetParam();
    const TWWWPixelMapClass* record = WWWPixelMap_GetClass(&fModule, row.type);
    EXPECT_EQ(record->fPixelMapType, row.recordType);
    EXPECT_EQ(record->fBytesPerPixel, row.bytesPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Types, PixmapClass, ::testing::ValuesIn(kClasses),
                         [](const auto& test) {
                             // A gtest name cannot hold a minus sign, so -1 is shown as 9999.
                             // Names must be unique, which rules out a row for type 9999 itself.
                             return "type_" + std::to_string(test.param.type < 0 ? 9999 : test.param.type);
                         });

using PixmapOps = PixelMapTest;

TEST_F(PixmapOps, ModuleStartsWithoutSmoothingAndMapsStartEmpty)
{
    EXPECT_EQ(fModule.fSmoothResize, 0);
    TWWWPixelMap map;
    // Fills the record with a non-zero pattern first, so that a field Initialize forgot would show
    // up as 0xA5 bytes instead of passing as a lucky 0.
    std::memset(&map, 0xA5, sizeof map);
    EXPECT_EQ(TWWWPixelMap_Initialize(&map, &fModule), &map);
    EXPECT_EQ(map.fModule, &fModule);
    EXPECT_EQ(map.fPixelMapType, TOVA_WWWPIXMAP_TYPE_UNKNOWN);
    EXPECT_EQ(map.fPaletteType, 0);
    EXPECT_EQ(map.fPixelMapFlag, 0u);
    EXPECT_EQ(map.fValidRows, 0);
    EXPECT_EQ(map.fUpdateRows, 0);
    // The delay starts at -1, not 0, so clearing the record to zeros is not enough to initialise
    // it.
    EXPECT_EQ(map.fDelay, -1);
}

// ---- Sizes and buffers -----------------------------------------------------------------------
struct SizeRow {
    const char* name;
    int32_t type;
    int32_t width;
    int32_t rowBytes;
    int32_t maskRowBytes;
    bool mask;
    bool opaque;
};

// Pixel rows are padded to 4 bytes, mask rows are not: 3 pixels of RGB16 take 6 bytes, stored as
// 8, beside a 3 byte mask row. Types sized by the ARGB32 record count 4 bytes a pixel, so CLUT1 at
// 9 wide gives 36. Type 19 is sized that way too and yet has a mask, so the mask does not follow
// from the record's size.
const SizeRow kSizes[] = {
    {"RGB16_3_wide", TOVA_WWWPIXMAP_RGB16, 3, 8, 3, false, true},
    {"RGB8_3_wide", TOVA_WWWPIXMAP_RGB8, 3, 4, 3, false, true},
    {"RGB8MASK_3_wide", TOVA_WWWPIXMAP_RGB8MASK, 3, 4, 3, true, false},
    {"ARGB32_3_wide", TOVA_WWWPIXMAP_ARGB32, 3, 12, 3, false, false},
    {"SPECIAL16MASK_5_wide", TOVA_WWWPIXMAP_SPECIAL16MASK, 5, 12, 5, true, false},
    {"reserved_19_is_masked", 19, 2, 8, 2, true, false},
    {"CLUT1_sized_by_ARGB32", TOVA_WWWPIXMAP_CLUT1, 9, 36, 9, false, false},
};

class PixmapSize : public PixelMapTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(PixmapSize, RowsAndBuffersFollowTheType)
{
    const SizeRow& row = GetParam();
    OwnedMap map;
    TWWWPixelMap_Initialize(map, &fModule);
    // The type is set before the size because the row width depends on both.
    TWWWPixelMap_SetType(map, row.type);
    TWWWPixelMap_SetSize(map, row.width, 2);
    EXPECT_EQ(map->fRowBytes, row.rowBytes);
    EXPECT_EQ(map->fMaskRowBytes, row.maskRowBytes);
    EXPECT_EQ(TWWWPixelMap_IsAllOpaque(map), row.opaque ? 1 : 0);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(map));
    EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_ALLOCATED);
    // fPixels holds a handle number, not an address, and is wrapped again to ask for the block's
    // size. The block may be larger than the rows need, hence the lower bound.
    EXPECT_GE(tova_std_vhandle_size(tova_vhandle{static_cast<uint32_t>(map->fPixels)}), row.rowBytes * 2);
    EXPECT_EQ(map->fMask != 0, row.mask);
    if (row.mask) {
        EXPECT_GE(tova_std_vhandle_size(tova_vhandle{static_cast<uint32_t>(map->fMask)}), row.maskRowBytes * 2);
    }
    // No palette block comes with the pixels, not even for CLUT1.
    EXPECT_EQ(map->fPalette, 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, PixmapSize, ::testing::ValuesIn(kSizes),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PixmapOps, PackedIndexRowsArePaddedToFourBytes)
{
    // The arguments are the width in pixels and the bits per index. Bits are rounded up to bytes,
    // then bytes to a multiple of four: 9 indices of 2 bits are 18 bits, 3 bytes, 4 stored.
    EXPECT_EQ(WWWPixelMap_IndexRowBytes(9, 1), 4);   // 2 bytes of indices
    EXPECT_EQ(WWWPixelMap_IndexRowBytes(33, 1), 8);  // 5 bytes
    EXPECT_EQ(WWWPixelMap_IndexRowBytes(3, 4), 4);
    EXPECT_EQ(WWWPixelMap_IndexRowBytes(9, 2), 4);
    EXPECT_EQ(WWWPixelMap_IndexRowBytes(5, 8), 8);
    // A map of a packed type lays its rows out by its own width, not by the
    // four bytes a pixel of the record that sizes it.
    const struct {
        // Row bytes for a map 33 pixels wide. CLUT4 needs 132 bits, which is 17 bytes, padded to
        // 20; ARGB16_RE needs 66 bytes, padded to 68.
        int32_t type, rowBytes;
    } maps[] = {
        {TOVA_WWWPIXMAP_CLUT1, 8},       {TOVA_WWWPIXMAP_CLUT2, 12}, {TOVA_WWWPIXMAP_CLUT4, 20},
        {TOVA_WWWPIXMAP_ARGB16_RE, 68}, {TOVA_WWWPIXMAP_CLUT8, 36}, {TOVA_WWWPIXMAP_ARGB32, 132},
    };
    for (const auto& m : maps) {
        TWWWPixelMap map;
        TWWWPixelMap_Initialize(&map, &fModule);
        TWWWPixelMap_SetType(&map, m.type);
        TWWWPixelMap_SetSize(&map, 33, 2);
        EXPECT_EQ(TWWWPixelMap_DataRowBytes(&map), m.rowBytes) << m.type;
    }
}

TEST_F(PixmapOps, PaletteTypeOfAnOpaqueTypeMarksTheMap)
{
    for (int32_t type : {1, 4, 5, 11, 14, 2, 8}) {
        // A new map for each type, so that an opaque mark left by the type before cannot carry
        // over.
        TWWWPixelMap map;
        TWWWPixelMap_Initialize(&map, &fModule);
        TWWWPixelMap_SetType(&map, TOVA_WWWPIXMAP_CLUT8);
        TWWWPixelMap_SetPaletteType(&map, type);
        EXPECT_EQ(map.fPaletteType, type);
        // The map stays CLUT8 throughout, so the answer comes from the palette's type alone: 2 and
        // 8 can hold transparent entries and leave the map unmarked.
        EXPECT_EQ(TWWWPixelMap_IsAllOpaque(&map), (type == 2 || type == 8) ? 0 : 1) << type;
    }
}

// Sizes come from image headers; one whose buffer the record cannot hold is
// refused like a lack of memory, with nothing allocated.
TEST_F(PixmapOps, AllocationRefusesSizesPastTheRecord)
{
    const struct {
        // Each size breaks the 32-bit range or the sign: 70000 x 70000 is 4.9 billion pixels, and
        // 0x40000000 pixels of 4 bytes make exactly 2^32, which would wrap to 0 in 32 bits and
        // look like an empty buffer.
        int32_t width, height;
    } sizes[] = {{70000, 70000}, {-1, 4}, {4, -1}, {0x40000000, 1}};
    for (const auto& size : sizes) {
        OwnedMap map;
        TWWWPixelMap_Initialize(map, &fModule);
        TWWWPixelMap_SetType(map, TOVA_WWWPIXMAP_RGB32MASK);
        TWWWPixelMap_SetSize(map, size.width, size.height);
        // SetSize takes these values without complaint; the refusal comes from AllocPixels, so its
        // result has to be checked before any pixel is touched.
        EXPECT_FALSE(TWWWPixelMap_AllocPixels(map)) << size.width << " x " << size.height;
        EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_NODATA);
    }
}

// ---- Data modes ------------------------------------------------------------------------------
TEST_F(PixmapOps, StaticPixelsAreUsedInPlaceAndNeverFreed)
{
    uint16_t pixels[4] = {1, 2, 3, 4};
    uint8_t mask[4] = {0, 255, 0, 255};
    TWWWPixelMap map;
    TWWWPixelMap_Initialize(&map, &fModule);
    TWWWPixelMap_SetType(&map, TOVA_WWWPIXMAP_RGB16MASK);
    TWWWPixelMap_SetSize(&map, 2, 2);
    // The caller's memory counts as a finished picture: the map becomes decoded and all of its
    // rows valid at once. The arrays stay owned by the caller and must outlive the map's use of
    // them.
    TWWWPixelMap_SetStaticPixels(&map, pixels, mask, nullptr);
    EXPECT_TRUE(map.fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_EQ(map.fValidRows, 2);
    void* lockedMask = nullptr;
    EXPECT_EQ(TWWWPixelMap_LockPixel(&map, &lockedMask, nullptr), pixels);
    EXPECT_EQ(lockedMask, mask);
    TWWWPixelMap_UnlockPixel(&map);

    // The arrays are on the stack, so releasing them here would be an error. The map drops its
    // type and flags but keeps its module.
    TWWWPixelMap_FreePixels(&map);
    EXPECT_EQ(map.fPixelMapType, TOVA_WWWPIXMAP_TYPE_UNKNOWN);
    EXPECT_EQ(map.fPixelMapFlag, 0u);
    EXPECT_EQ(map.fModule, &fModule);
    EXPECT_EQ(pixels[3], 4);
}

struct ExternalLog {
    // One entry for each call: the caller's value, lock or unlock, then the names of the out
    // pointers that were not null.
    std::vector<std::string> calls;
    uint32_t pixels[2] = {7, 8};
    uint8_t mask[2] = {0, 0};
};
// The procedure is a plain function pointer and cannot carry a reference to the log, so it finds
// it here. A test sets this before the first lock.
ExternalLog* gExternal;

void* ExternalProc(uintptr_t value, void** mask, void** palette, tova_bool lock)
{
    gExternal->calls.push_back(std::to_string(value) + (lock ? " lock" : " unlock") +
                               (mask ? " mask" : "") + (palette ? " palette" : ""));
    if (!lock)
        return nullptr;
    // On a lock the procedure finds both slots already cleared, so it may leave alone what it does
    // not supply, as it does with the palette.
    EXPECT_EQ(*mask, nullptr);
    EXPECT_EQ(*palette, nullptr);
    *mask = gExternal->mask;
    return gExternal->pixels;
}

TEST_F(PixmapOps, ExternalizedPixelsComeFromTheCallersProcedure)
{
    ExternalLog log;
    gExternal = &log;
    TWWWPixelMap map;
    TWWWPixelMap_Initialize(&map, &fModule);
    TWWWPixelMap_SetType(&map, TOVA_WWWPIXMAP_RGB32MASK);
    TWWWPixelMap_SetSize(&map, 2, 1);
    // 42 is the caller's own value, handed back unchanged on each call. All rows count as valid at
    // once, without a call to the procedure.
    TWWWPixelMap_SetExternalizedPixels(&map, 42, ExternalProc);
    EXPECT_EQ(map.fValidRows, 1);
    void* mask = nullptr;
    EXPECT_EQ(TWWWPixelMap_LockPixel(&map, &mask, nullptr), log.pixels);
    EXPECT_EQ(mask, log.mask);
    TWWWPixelMap_UnlockPixel(&map);
    // The lock passes a palette slot even though the caller of LockPixel gave nullptr for it,
    // while the unlock passes neither slot.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"42 lock mask palette", "42 unlock"}));
    TWWWPixelMap_FreePixels(&map);
    // Freeing the map makes no further call, so the owner of external pixels has to release them
    // by itself.
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(PixmapOps, LockingAMapWithoutDataReportsAndGivesNil)
{
    TWWWPixelMap map;
    TWWWPixelMap_Initialize(&map, &fModule);
    TovaExpectAsserts asserts;
    // Starts as a non-null pointer to show that a failed lock clears the caller's mask instead of
    // leaving it stale.
    void* mask = &map;
    EXPECT_EQ(TWWWPixelMap_LockPixel(&map, &mask, nullptr), nullptr);
    EXPECT_EQ(mask, nullptr);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

// ---- Copies ----------------------------------------------------------------------------------
TEST_F(PixmapOps, WholeCopyAllowsRGB32IntoARGB32Unchanged)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB32, 3, 2, {0xFF000001, 2, 3, 4, 5, 0x80000006});
    Make(out, TOVA_WWWPIXMAP_ARGB32, 3, 2, {});
    // Set to 0 so that the 2 found afterwards must have been carried over by the copy.
    out->fValidRows = 0;
    TWWWPixelMap_Copy(source, out);
    // The top bytes FF and 80 arrive as they were: the copy moves whole words and does not clear
    // the byte RGB32 leaves unused.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{0xFF000001, 2, 3, 4, 5, 0x80000006}));
    EXPECT_EQ(out->fValidRows, 2);
}

// Caller memory (a style resource's picture) may pad its rows further than
// the map made from it: each row lands on its own row, and the copy never
// runs past the out map's block.
TEST_F(PixmapOps, MadeFromWiderCallerRowsKeepsEachRowOnItsRow)
{
    uint32_t pixels[2 * 4] = {1, 2, 0xEEEEEEEE, 0xEEEEEEEE, 3, 4, 0xEEEEEEEE, 0xEEEEEEEE};
    TWWWPixelMap source;
    TWWWPixelMap_Initialize(&source, &fModule);
    TWWWPixelMap_SetType(&source, TOVA_WWWPIXMAP_RGB32);
    TWWWPixelMap_SetSize(&source, 2, 2);
    // Set after SetSize, which works out 8 bytes for two pixels. The rows are 16 bytes apart, so
    // two source rows span 32 bytes while the out map needs only 16.
    source.fRowBytes = 16;
    TWWWPixelMap_SetStaticPixels(&source, pixels, nullptr, nullptr);
    OwnedMap neighbour, out;
    // A second live block filled with 9s, there to show a write that ran past the out map into it.
    Make(neighbour, TOVA_WWWPIXMAP_RGB32, 2, 2, {9, 9, 9, 9});
    ASSERT_TRUE(TWWWPixelMap_InitializePixelMap(out, TOVA_WWWPIXMAP_RGB32, 2, 2, &source));
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Pixels(neighbour), (std::vector<uint32_t>{9, 9, 9, 9}));
}

// A masked picture of caller memory may come without its mask: nothing of it
// is transparent, and every map made from it, copied or scaled by any
// filter, says so instead of keeping what its new blocks happened to hold.
struct NoMaskRow {
    const char* name;
    // The virtual size of the whole picture, which starts as 4 x 4. For a cut, the map made is
    // only half as wide and half as high.
    int32_t width, height;
    bool cut;  // the lower right quarter of the virtual size
};
const NoMaskRow kNoMask[] = {
    {"copied", 4, 4, false},      {"nearest", 8, 8, false}, {"interpolated", 3, 3, false},
    {"averaged", 1, 1, false},    {"cut_out", 4, 4, true},  {"cut_scaled", 8, 8, true},
};
class PixmapNoMask : public PixelMapTest, public ::testing::WithParamInterface<NoMaskRow> {};

TEST_P(PixmapNoMask, MadeMapsAreOpaque)
{
    // Smoothing is off by default. With it on, the enlarging, slightly reducing and strongly
    // reducing rows take different filters, each of which has to write the mask.
    fModule.fSmoothResize = 1;
    uint8_t pixels[4 * 8];
    // Every pixel is the bytes 12 34, so copying, averaging or interpolating gives 0x1234 again,
    // and one expected value serves all rows.
    for (int i = 0; i < 4 * 8; i += 2) {
        pixels[i] = 0x12;
        pixels[i + 1] = 0x34;
    }
    // Blocks of every size the maps take given back dirty, so that new ones
    // start with other bytes than 0.
    std::vector<tova_vhandle> dirty;
    for (const int32_t size : {1, 9, 16, 32, 64, 128})
        for (int i = 0; i < 8; ++i) {
            dirty.push_back(tova_std_vhandle_alloc(size));
            ASSERT_TRUE(dirty.back());
            std::memset(tova_std_vhandle_lock(dirty.back()), 0x5A, static_cast<size_t>(size));
            tova_std_vhandle_unlock(dirty.back());
        }
    // Freed only once all 48 blocks exist. Freeing each within the loop could dirty the same block
    // over and over.
    for (const tova_vhandle block : dirty)
        tova_std_vhandle_free(block);

    TWWWPixelMap source;
    TWWWPixelMap_Initialize(&source, &fModule);
    TWWWPixelMap_SetType(&source, TOVA_WWWPIXMAP_RGB16MASK_RE);
    TWWWPixelMap_SetSize(&source, 4, 4);
    TWWWPixelMap_SetStaticPixels(&source, pixels, nullptr, nullptr);
    const NoMaskRow& row = GetParam();
    OwnedMap out;
    // For an 8 x 8 virtual size this is {4, 4, 4, 4}: left, top, width, height, in virtual pixels
    // and not in source pixels.
    const TRect quarter{row.width / 2, row.height / 2, row.width / 2, row.height / 2};
    if (row.cut)
        ASSERT_TRUE(TWWWPixelMap_InitializePartialPixelMap(out, TOVA_WWWPIXMAP_RGB16MASK_RE, row.width, row.height,
                                                           &quarter, &source));
    else
        ASSERT_TRUE(
            TWWWPixelMap_InitializePixelMap(out, TOVA_WWWPIXMAP_RGB16MASK_RE, row.width, row.height, &source));
    // Counted from the made map, since a cut has fewer pixels than the row's size suggests:
    // cut_out gives 2 x 2, not 4 x 4.
    const size_t count = static_cast<size_t>(out->fWidth * out->fHeight);
    EXPECT_EQ(Pixels(out), std::vector<uint32_t>(count, 0x1234));
    // In the mask 0 means opaque, so a missing source mask must become written zeros, not an
    // untouched block.
    EXPECT_EQ(Mask(out), std::vector<uint8_t>(count, 0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixmapNoMask, ::testing::ValuesIn(kNoMask),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PixmapOps, CopiesBetweenMismatchedMapsReportAndCopyNothing)
{
    OwnedMap source, smaller, other;
    Make(source, TOVA_WWWPIXMAP_RGB16, 3, 2, {1, 2, 3, 4, 5, 6});
    Make(smaller, TOVA_WWWPIXMAP_RGB16, 2, 2, {9, 9, 9, 9});
    Make(other, TOVA_WWWPIXMAP_RGB8MASK, 3, 2, {9, 9, 9, 9, 9, 9});
    TovaExpectAsserts asserts;
    TWWWPixelMap_Copy(source, smaller);
    TWWWPixelMap_Copy(source, other);
    // Types match here, but two columns starting at 2 would end at 4 in a source 3 wide.
    TWWWPixelMap_CopyPartialToSameType(source, 2, 0, smaller);
    EXPECT_EQ(asserts.Count(), 3u);
    EXPECT_EQ(Pixels(smaller), (std::vector<uint32_t>{9, 9, 9, 9}));
    EXPECT_EQ(Pixels(other), (std::vector<uint32_t>{9, 9, 9, 9, 9, 9}));
}

TEST_F(PixmapOps, DrawingOutsideTheMapIsReportedAndDrawsNothing)
{
    OwnedMap map, out;
    Make(map, TOVA_WWWPIXMAP_RGB16, 3, 2, {1, 2, 3, 4, 5, 6});
    Make(out, TOVA_WWWPIXMAP_RGB16, 3, 2, {1, 2, 3, 4, 5, 6});
    // On a 3 x 2 map, past ends at column 4 and negative starts before column 0, while whole fits
    // exactly and goes wrong only with a source offset of 1.
    const TRect past{2, 0, 2, 2}, negative{-1, 0, 1, 1}, whole{0, 0, 3, 2};
    TovaExpectAsserts asserts;
    TWWWPixelMap_FillRect(map, &past, 0);
    TWWWPixelMap_ClearRect(map, &negative);
    TWWWPixelMap_BitBltToSameType(map, 1, 0, out, &whole);      // reads past the source
    TWWWPixelMap_BitBltToSameType(map, 0, 0, out, &past);       // writes past the out map
    TWWWPixelMap_StretchBltToSameType(map, out, &whole, &past);  // clip leaves the destination
    // This counts reports, not calls: the five calls above give six.
    EXPECT_EQ(asserts.Count(), 6u);
    EXPECT_EQ(Pixels(map), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

// ---- Scaling bookkeeping -----------------------------------------------------------------
struct BookRow {
    const char* name;
    // The source side: its height, how many rows from the top are valid, and the band of rows
    // changed last.
    int32_t sourceHeight, validRows, updateTop, updateRows;
    int32_t virtualHeight;
    // The part of the scaled picture to produce, in virtual pixels. The expected rows count from
    // its top, not from the top of the virtual picture.
    TRect dest;
    int32_t expectValid, expectTop, expectRows;
};

// The band's edges fit the same rounding up as the valid rows. In the first case 10 becomes 3.3,
// so 4, and 30 becomes 9.9, so 10, leaving 6 rows. With a rectangle starting at 10, the 17 valid
// rows become 7 and the band 4 to 10 ends where the rectangle begins, leaving 0 rows. In the
// third, the band 45 to 50 lies below a rectangle 40 high and is clamped to its end.
const BookRow kBooks[] = {
    // ceil(50 × 33 / 100) = 17
    {"half_valid_to_33_rows", 100, 50, 10, 20, 33, {0, 0, 1, 33}, 17, 4, 6},
    // Rows above the rectangle are cut off, and the band is clamped into it.
    {"rectangle_below_the_top", 100, 50, 10, 20, 33, {0, 10, 1, 20}, 7, 0, 0},
    {"band_past_the_rectangle", 100, 100, 90, 10, 50, {0, 0, 1, 40}, 40, 40, 0},
    {"enlarged", 10, 3, 1, 1, 25, {0, 0, 1, 25}, 8, 3, 2},
};

class PixmapResizeBooks : public PixelMapTest, public ::testing::WithParamInterface<BookRow> {};

TEST_P(PixmapResizeBooks, CarriesValidRowsAndTheBandIntoTheRectangle)
{
    const BookRow& row = GetParam();
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB8, 1, row.sourceHeight, {});
    source->fValidRows = row.validRows;
    source->fUpdateTop = row.updateTop;
    source->fUpdateRows = row.updateRows;
    source->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_OPTIMIZED;
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB8);
    // RGB8 marks the map opaque by itself, so the mark is taken off here to show that scaling sets
    // it again.
    out->fPixelMapFlag &= ~uint32_t{TOVA_WWWPIXMAP_FLAG_ALLOPAQUE};
    ASSERT_TRUE(TWWWPixelMap_ResizePartial(source, 1, row.virtualHeight, &row.dest, out));
    EXPECT_EQ(out->fValidRows, row.expectValid);
    EXPECT_EQ(out->fUpdateTop, row.expectTop);
    EXPECT_EQ(out->fUpdateRows, row.expectRows);
    EXPECT_EQ(out->fPixelMapFlag & (TOVA_WWWPIXMAP_FLAG_OPTIMIZED | TOVA_WWWPIXMAP_FLAG_ALLOPAQUE),
              uint32_t{TOVA_WWWPIXMAP_FLAG_OPTIMIZED | TOVA_WWWPIXMAP_FLAG_ALLOPAQUE});
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapResizeBooks, ::testing::ValuesIn(kBooks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PixmapOps, ScalingRefusesARectangleOutsideTheVirtualSize)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB8, 4, 4, {});
    // Against a virtual size of 8 x 8: the first is 9 wide, the second starts left of 0, and the
    // third ends at row 9.
    const TRect rects[] = {{0, 0, 9, 8}, {-1, 0, 2, 2}, {0, 7, 1, 2}};
    for (const TRect& rect : rects) {
        TWWWPixelMap_Initialize(out, &fModule);
        TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB8);
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TWWWPixelMap_ResizePartial(source, 8, 8, &rect, out));
        EXPECT_EQ(asserts.Count(), 1u);
        // A refusal must leave no block behind in the out map.
        EXPECT_EQ(out->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_NODATA);
    }
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB16);
    TovaExpectAsserts asserts;
    // A rectangle that fits, so that only the differing types can cause the refusal.
    const TRect fine{0, 0, 2, 2};
    EXPECT_FALSE(TWWWPixelMap_ResizePartial(source, 8, 8, &fine, out));
    EXPECT_TRUE(asserts.Saw("self->fPixelMapType == out_pixmap->fPixelMapType"));
}

// ---- Maps made from maps -----------------------------------------------------------------
TEST_F(PixmapOps, MadeAtTheSameSizeCopiesBookkeepingAndConverts)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_ARGB32, 3, 2, {0x80FF8040, 1, 2, 3, 4, 5});
    source->fValidRows = 1;
    source->fUpdateTop = 1;
    source->fUpdateRows = 1;
    ASSERT_TRUE(TWWWPixelMap_InitializePixelMap(out, TOVA_WWWPIXMAP_RGB16MASK, 3, 2, source));
    EXPECT_EQ(out->fPixelMapType, TOVA_WWWPIXMAP_RGB16MASK);
    // The colour becomes the 5-6-5 value and the top byte 0x80 goes to the separate mask, so no
    // part of the ARGB32 pixel is lost to the type change except the low colour bits.
    EXPECT_EQ(GetPixel(out, 0, 0), 0xFC08u);
    EXPECT_EQ(Mask(out)[0], 0x80);
    // One valid row out of two: a partly decoded source gives a partly valid copy, although the
    // copy is marked decoded.
    EXPECT_EQ(out->fValidRows, 1);
    EXPECT_EQ(out->fUpdateTop, 1);
    EXPECT_EQ(out->fUpdateRows, 1);
    EXPECT_EQ(out->fPixelMapFlag & (TOVA_WWWPIXMAP_FLAG_DECODED | TOVA_WWWPIXMAP_FLAG_OPTIMIZED),
              uint32_t{TOVA_WWWPIXMAP_FLAG_DECODED | TOVA_WWWPIXMAP_FLAG_OPTIMIZED});
}

TEST_F(PixmapOps, MadeAtAnotherSizeScalesAndTakesTheSourcesOpaqueFlag)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_ARGB32, 4, 4, {});
    // ARGB32 is not opaque by type, so the flag found on the result can only have come from this
    // source.
    source->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_OPTIMIZED | TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
    ASSERT_TRUE(TWWWPixelMap_InitializePixelMap(out, TOVA_WWWPIXMAP_RGB16MASK, 2, 2, source));
    // An optimised source's copy stays in its type.
    EXPECT_EQ(out->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(out->fWidth, 2);
    EXPECT_TRUE(TWWWPixelMap_IsAllOpaque(out));
}

TEST_F(PixmapOps, MakingAMapThatCannotConvertLeavesItEmpty)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB16, 2, 2, {});
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TWWWPixelMap_InitializePixelMap(out, TOVA_WWWPIXMAP_RGB8, 2, 2, source));
    // The out map goes back to the unknown type with no flags, so a caller sees an empty map and
    // not one of the requested type without pixels.
    EXPECT_EQ(out->fPixelMapType, TOVA_WWWPIXMAP_TYPE_UNKNOWN);
    EXPECT_EQ(out->fPixelMapFlag, 0u);
}

struct PartialRow {
    const char* name;
    // The cut, as left, top, width and height in rows of the source, since these tests keep the
    // virtual size equal to it.
    TRect rect;
    int32_t validRows, updateTop, updateRows;
    int32_t expectValid, expectTop, expectRows;
};

// The cut's top is subtracted, then the result is clamped to its height. With the top at 2, 6
// valid rows become 4, and the band from 1 to 5 becomes -1 to 3, so it starts at 0 with 3 rows. A
// band wholly below a cut 5 high ends up at 5 with no rows.
const PartialRow kPartials[] = {
    {"valid_rows_above_the_cut", {0, 10, 2, 5}, 4, 0, 4, 0, 0, 0},
    {"cut_through_the_band", {0, 2, 2, 5}, 6, 1, 4, 4, 0, 3},
    {"band_below_the_cut", {0, 0, 2, 5}, 20, 8, 4, 5, 5, 0},
};

class PixmapPartial : public PixelMapTest, public ::testing::WithParamInterface<PartialRow> {};

TEST_P(PixmapPartial, CutsTheSourceAndClampsItsRows)
{
    const PartialRow& row = GetParam();
    std::vector<uint32_t> pixels(2 * 20);
    for (uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i;
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB8, 2, 20, pixels);
    source->fValidRows = row.validRows;
    source->fUpdateTop = row.updateTop;
    source->fUpdateRows = row.updateRows;
    ASSERT_TRUE(TWWWPixelMap_InitializePartialPixelMap(out, TOVA_WWWPIXMAP_RGB8, 2, 20, &row.rect, source));
    EXPECT_EQ(out->fHeight, row.rect.fHeight);
    // Rows are 2 pixels wide, so a cut starting at row 2 must show 2 * 2 + 1 = 5 as its second
    // pixel.
    EXPECT_EQ(GetPixel(out, 1, 0), static_cast<uint32_t>(row.rect.fY * 2 + 1));
    EXPECT_EQ(out->fValidRows, row.expectValid);
    EXPECT_EQ(out->fUpdateTop, row.expectTop);
    EXPECT_EQ(out->fUpdateRows, row.expectRows);
    EXPECT_TRUE(out->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapPartial, ::testing::ValuesIn(kPartials),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PixmapOps, PartialMapAtAnotherSizeScalesThePart)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB16, 4, 1, {10, 11, 12, 13});
    const TRect rect{2, 0, 2, 1};
    ASSERT_TRUE(TWWWPixelMap_InitializePartialPixelMap(out, TOVA_WWWPIXMAP_RGB16, 8, 1, &rect, source));
    // The rectangle lies in the picture scaled to 8 wide, so columns 2 and 3 both map back to
    // source column 1. Taken as source columns they would give 12 and 13.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{11, 11}));

    OwnedMap outside;
    // Ends at column 5 of a virtual width of 4.
    const TRect beyond{3, 0, 2, 1};
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TWWWPixelMap_InitializePartialPixelMap(outside, TOVA_WWWPIXMAP_RGB16, 4, 1, &beyond, source));
    EXPECT_EQ(outside->fPixelMapType, TOVA_WWWPIXMAP_TYPE_UNKNOWN);
}

}  // namespace

namespace {

// Palette-index rows are packed; the ARGB32 record only sizes such a map.
TEST_F(PixmapOps, PackedMapsCopyTheirOwnRowsAndAreNotDrawnAsWords)
{
    // Three 4-bit indices need 2 bytes, stored as 4. The vector ends with the second row, so
    // reading 3 x 4 bytes a row, as the ARGB32 record suggests, would run past its 8 bytes.
    std::vector<uint8_t> packed = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};  // exactly the two rows
    TWWWPixelMap source;
    TWWWPixelMap_Initialize(&source, &fModule);
    TWWWPixelMap_SetType(&source, TOVA_WWWPIXMAP_CLUT4);
    TWWWPixelMap_SetSize(&source, 3, 2);
    TWWWPixelMap_SetStaticPixels(&source, packed.data(), nullptr, nullptr);

    OwnedMap copy, scaled;
    ASSERT_TRUE(TWWWPixelMap_InitializePixelMap(copy, TOVA_WWWPIXMAP_CLUT4, 3, 2, &source));
    const uint8_t* bytes = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(copy, nullptr, nullptr));
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), bytes));
    TWWWPixelMap_UnlockPixel(copy);

    TovaExpectAsserts asserts;
    // The same size can be copied byte for byte, but scaling would need single pixels, and the
    // record found for CLUT4 describes 4-byte ones. The type comparison stops this.
    EXPECT_FALSE(TWWWPixelMap_InitializePixelMap(scaled, TOVA_WWWPIXMAP_CLUT4, 6, 4, &source));
    const TRect all{0, 0, 3, 2};
    // The types of both maps and the rectangle agree, so the refusal is due to the packed type
    // alone. Together with the scaling above that makes two reports.
    TWWWPixelMap_BitBltToSameType(&source, 0, 0, copy, &all);
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_TRUE(asserts.Saw("record->fPixelMapType == self->fPixelMapType"));
}

}  // namespace
