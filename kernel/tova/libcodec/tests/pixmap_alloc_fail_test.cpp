// Every allocating pixel-map operation under a failure of each of its
// allocations in turn: a failed run leaves the source as it was, the out map
// empty and nothing leaked; the run that succeeds gives the same map as a run
// without failures.
#include "pixmap_test_support.h"

namespace {

// Runs one pixel-map operation per table row with its allocations made to fail in turn, and
// compares what comes out with a run in which none fails. MakeSource builds the source map a row
// asks for, Run performs the operation, and Outcome copies the changed map into a Result that
// compares by value. Optimize changes the source itself, so there the source is the map compared;
// the other operations fill the out map. The reference result has to be taken before the failing
// runs begin, since those are judged against it.
enum class Op { Alloc, Optimize, Resize, Make, MakePartial };

struct AllocRow {
    const char* name;
    Op op;
    int32_t source;
    // Size of the source map; 0 for Alloc, which has no source.
    int32_t width, height;
    int32_t target;          // conversion target (Optimize, Make, MakePartial) or allocated type (Alloc)
    // Allocated size for Alloc, virtual size for the scaling operations, and 0 for Optimize, where
    // Run does not read it.
    int32_t toWidth, toHeight;
    TRect rect;              // ResizePartial and MakePartial
    // Goes into fModule.fSmoothResize before any map is made, so the reference and the failing
    // runs scale alike.
    int32_t smooth;
};

// Zeros stand in fields the operation does not read. Resize rows leave target at 0 because Run
// gives the out map the source's type.
const AllocRow kAllocRows[] = {
    {"alloc_masked_map", Op::Alloc, 0, 0, 0, TOVA_WWWPIXMAP_RGB16MASK, 9, 5, {}, 0},
    {"reduce_ARGB32_to_RGB16MASK", Op::Optimize, TOVA_WWWPIXMAP_ARGB32, 13, 7, TOVA_WWWPIXMAP_RGB16MASK, 0, 0, {}, 0},
    {"expand_ARGB16_RE_to_ARGB32", Op::Optimize, TOVA_WWWPIXMAP_ARGB16_RE, 13, 7, TOVA_WWWPIXMAP_ARGB32, 0, 0, {}, 0},
    {"expand_CLUT4_to_RGB16MASK", Op::Optimize, TOVA_WWWPIXMAP_CLUT4, 13, 7, TOVA_WWWPIXMAP_RGB16MASK, 0, 0, {}, 0},
    {"expand_CLUT8_to_RGB32", Op::Optimize, TOVA_WWWPIXMAP_CLUT8, 13, 7, TOVA_WWWPIXMAP_RGB32, 0, 0, {}, 0},
    {"host_ARGB32_to_SPECIAL16MASK", Op::Optimize, TOVA_WWWPIXMAP_ARGB32, 13, 7, TOVA_WWWPIXMAP_SPECIAL16MASK, 0, 0,
     {}, 0},
    {"scale_RGB16MASK_nearest", Op::Resize, TOVA_WWWPIXMAP_RGB16MASK, 16, 16, 0, 7, 5, {0, 0, 7, 5}, 0},
    {"scale_RGB16MASK_RE_box", Op::Resize, TOVA_WWWPIXMAP_RGB16MASK_RE, 20, 20, 0, 6, 6, {0, 0, 6, 6}, 1},
    {"scale_RGB16_RE_bilinear", Op::Resize, TOVA_WWWPIXMAP_RGB16_RE, 20, 20, 0, 15, 15, {1, 2, 13, 12}, 1},
    {"crop_CLUTINDEX", Op::Resize, TOVA_WWWPIXMAP_CLUTINDEX, 8, 8, 0, 10, 10, {2, 2, 5, 5}, 0},
    {"make_same_size_RGB16MASK", Op::Make, TOVA_WWWPIXMAP_ARGB32, 13, 7, TOVA_WWWPIXMAP_RGB16MASK, 13, 7, {}, 0},
    {"make_scaled_RGB8MASK", Op::Make, TOVA_WWWPIXMAP_ARGB32, 16, 16, TOVA_WWWPIXMAP_RGB8MASK, 8, 9, {}, 0},
    {"make_part_RGB16", Op::MakePartial, TOVA_WWWPIXMAP_RGB32, 16, 16, TOVA_WWWPIXMAP_RGB16, 16, 16, {3, 4, 9, 5}, 0},
    {"make_scaled_part_SPECIAL8MASK", Op::MakePartial, TOVA_WWWPIXMAP_ARGB32, 16, 16, TOVA_WWWPIXMAP_SPECIAL8MASK, 32,
     32, {3, 4, 9, 5}, 0},
};

class PixmapAllocFail : public PixelMapTest, public ::testing::WithParamInterface<AllocRow> {
protected:
    void MakeSource(TWWWPixelMap* map)
    {
        const AllocRow& row = GetParam();
        if (row.op == Op::Alloc)
            return;
        const int32_t w = row.width, h = row.height;
        if (row.source == TOVA_WWWPIXMAP_CLUT4 || row.source == TOVA_WWWPIXMAP_CLUT8) {
            // The palette is made for row.target, because a palette source converts only to the
            // type its palette is in.
            MakePaletteMap(map, row.source, w, h, row.target, WWWPixelMap_IsMaskedType(row.target));
        } else if (row.source == TOVA_WWWPIXMAP_ARGB16_RE) {
            // Rows are padded to 4 bytes: 13 pixels take 26 bytes, (26 + 3) & ~3 gives 28, and 7
            // rows make 196 bytes.
            std::vector<uint8_t> bytes(static_cast<size_t>(((w * 2 + 3) & ~3) * h));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(i * 29 + 5);
            MakeRaw(map, row.source, w, h, bytes);
        } else {
            std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
            std::vector<uint8_t> mask(pixels.size());
            for (size_t i = 0; i < pixels.size(); ++i) {
                // The product is cut to its low 32 bits, so neighbouring pixels differ widely: 1
                // gives 0x9E3779B1 and 2 gives 0x3C6EF362.
                pixels[i] = static_cast<uint32_t>(i * 2654435761u);
                // Mixes transparent bytes with others: indices 0 to 5 give 255, 1, 2, 3, 255, 5.
                mask[i] = static_cast<uint8_t>(i % 4 == 0 ? 255 : i);
            }
            // Cuts the pattern to what one pixel holds, 32, 16 or 8 bits.
            const uint32_t bits = Bpp(row.source) == 4 ? 0xFFFFFFFF : Bpp(row.source) == 2 ? 0xFFFF : 0xFF;
            for (uint32_t& p : pixels)
                p &= bits;
            Make(map, row.source, w, h, pixels, mask);
            // The row fields get values of their own, so an operation that loses or alters them
            // shows in the comparison; 7 rows give 6 valid ones.
            map->fValidRows = h - 1;
            map->fUpdateTop = 2;
            map->fUpdateRows = 3;
        }
    }

    // May run many times on the same out map. Initialising it again drops no block, because a
    // failed run is checked to leave it empty and a successful one is followed by Finalize before
    // the next attempt.
    bool Run(TWWWPixelMap* source, TWWWPixelMap* out)
    {
        const AllocRow& row = GetParam();
        switch (row.op) {
        case Op::Alloc:
            TWWWPixelMap_Initialize(out, &fModule);
            TWWWPixelMap_SetType(out, row.target);
            TWWWPixelMap_SetSize(out, row.toWidth, row.toHeight);
            return TWWWPixelMap_AllocPixels(out);
        case Op::Optimize:
            return TWWWPixelMap_Optimize(source, row.target);
        case Op::Resize:
            TWWWPixelMap_Initialize(out, &fModule);
            TWWWPixelMap_SetType(out, row.source);
            return TWWWPixelMap_ResizePartial(source, row.toWidth, row.toHeight, &row.rect, out);
        case Op::Make:
            return TWWWPixelMap_InitializePixelMap(out, row.target, row.toWidth, row.toHeight, source);
        case Op::MakePartial:
            return TWWWPixelMap_InitializePartialPixelMap(out, row.target, row.toWidth, row.toHeight, &row.rect,
                                                          source);
        }
        return false;
    }

    // What a run made: the map the operation changes or fills.
    struct Result {
        int32_t type, width, height, rowBytes, validRows, updateTop, updateRows;
        uint32_t flags;
        std::vector<uint32_t> pixels;
        std::vector<uint8_t> mask;
        // Compares member by member, so a field added to Result joins the comparison without
        // further work.
        bool operator==(const Result&) const = default;
    };
    static Result Outcome(const TWWWPixelMap* map)
    {
        // Pixels and mask are read only from a map that has data; otherwise both vectors stay
        // empty.
        const bool hasData = (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA;
        return Result{map->fPixelMapType, map->fWidth,      map->fHeight,     map->fRowBytes,
                      map->fValidRows,    map->fUpdateTop,  map->fUpdateRows, map->fPixelMapFlag,
                      hasData ? ValidPixels(map) : std::vector<uint32_t>{}, hasData ? Mask(map) : std::vector<uint8_t>{}};
    }
    // Rows a scaling has not written hold whatever the block held.
    static std::vector<uint32_t> ValidPixels(const TWWWPixelMap* map)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < map->fValidRows && y < map->fHeight; ++y)
            for (int32_t x = 0; x < map->fWidth; ++x)
                out.push_back(GetPixel(map, x, y));
        return out;
    }
};

TEST_P(PixmapAllocFail, FailureAtEachAllocationChangesNothing)
{
    const AllocRow& row = GetParam();
    fModule.fSmoothResize = row.smooth;
    const bool changesSource = row.op == Op::Optimize;

    // The result of a run without failures.
    Result reference;
    {
        // The inner scope ends the life of the reference maps before the failing runs start.
        OwnedMap source, out;
        MakeSource(source);
        ASSERT_TRUE(Run(source, out));
        reference = Outcome(changesSource ? &source.m : &out.m);
        if (row.op == Op::Alloc)  // a new block holds whatever it held
            reference.pixels.clear(), reference.mask.clear();
    }

    OwnedMap source, out;
    MakeSource(source);
    // Not const: the last callback below rebuilds the source and must take the snapshot again.
    Snapshot before = Take(source);
    const auto matchesReference = [&] {
        Result made = Outcome(changesSource ? &source.m : &out.m);
        if (row.op == Op::Alloc)
            made.pixels.clear(), made.mask.clear();
        EXPECT_TRUE(made == reference);
    };
    // The first callback is one attempt, the second checks an attempt that failed, and the third
    // handles one that succeeded although an allocation failed.
    const int failures = TovaFailEachAllocation(
        [&] { return Run(source, out) != 0; },
        [&] {
            EXPECT_TRUE(Take(source) == before) << "the source changed";
            EXPECT_EQ(out->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_NODATA);
        },
        [&] {
            // Only a shrinking resize may fail and still leave a good map.
            matchesReference();
            // Both maps are released before MakeSource fills the source anew, or their blocks
            // would be lost and count as leaks.
            TWWWPixelMap_Finalize(source);
            TWWWPixelMap_Finalize(out);
            MakeSource(source);
            before = Take(source);
        });
    // Without this check an operation that never allocates would pass with nothing tested.
    EXPECT_GE(failures, 1);
    matchesReference();
}

INSTANTIATE_TEST_SUITE_P(Operations, PixmapAllocFail, ::testing::ValuesIn(kAllocRows),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
