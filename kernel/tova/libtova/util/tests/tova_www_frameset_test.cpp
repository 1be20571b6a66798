// Framesets: building the layout record, sharing extents, moving borders,
// and the description's clear, move and copy.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/util/tova_www_frameset.h"

namespace {

// Frameset descriptions are built from comma-separated size texts, turned into one layout record,
// and that record is then given pixel sizes, dragged borders and new lengths. The order matters:
// ToPixelSizeX fills the sizes that RepartitionX moves, and ToAbstractSizeX turns the moved sizes
// back into lengths. Each test frees the record as a single block and clears the description
// separately, because the description holds references to its texts and owns its table. Column
// entries come first in the record, followed by the row entries.
class FrameSetTest : public TovaTankTest {
protected:
    // A description with the given texts and counts, no table.
    TFrameSetSpec Spec(const char* cols, int32_t ncols, const char* rows, int32_t nrows, int32_t border = 0)
    {
        TFrameSetSpec spec{};
        // Each text is a counted reference held by the description, so a test that calls Spec must
        // end with TFrameSetSpec_Clear.
        spec.fColsStr = FixedString_NewCS(cols);
        spec.fRowsStr = FixedString_NewCS(rows);
        spec.fCols = ncols;
        spec.fRows = nrows;
        spec.fBorder = border;
        return spec;
    }

    static std::vector<int32_t> Sizes(TFrameSetSchema* schema, bool columns)
    {
        std::vector<int32_t> sizes;
        // Rows start right after the last column, so with 3 columns the first row is entry 3.
        TFrameSetSchemaEntry* e = TFrameSetSchema_Entries(schema) + (columns ? 0 : schema->fCols);
        for (int32_t i = 0; i < (columns ? schema->fCols : schema->fRows); ++i)
            sizes.push_back(e[i].fSize);
        return sizes;
    }
};

TEST_F(FrameSetTest, SharesColumns)
{
    struct Row {
        const char* name;
        const char* cols;
        int32_t count;
        // The space is shared out over virt and the result is then scaled to real; the two differ
        // when the frameset is shown smaller or larger than it was laid out.
        int32_t real, virt;
        std::vector<int32_t> sizes;
    };
    // Pixels are served first and weights split what is left: "100,2*,*" over 400 leaves 300,
    // shared 2:1 as 200 and 100, but over 90 the pixel column is cut to 90 and the weights get 0.
    // Percents with no weight beside them grow in proportion, so two of 30% over 300 go from 90 to
    // 150 each. A pixel left by rounding goes to the front, as in 34, 33, 33.
    const Row rows[] = {
        {"percent and relatives", "50%,*,*", 3, 400, 400, {200, 100, 100}},
        {"pixels and weights", "100,2*,*", 3, 400, 400, {100, 200, 100}},
        {"pixels over too little", "100,2*,*", 3, 90, 90, {90, 0, 0}},
        {"percents grow to fill", "30%,30%", 2, 300, 300, {150, 150}},
        {"zero pixels share equally", "0,0", 2, 101, 101, {51, 50}},
        {"pixels exactly", "60,40", 2, 100, 100, {60, 40}},
        {"percents cut when pixels fill", "100,50%", 2, 80, 80, {80, 0}},
        {"scaled from virtual to real", "1*,1*,1*", 3, 100, 200, {34, 33, 33}},
        {"nothing virtual shares real equally", "50,50", 2, 5, 0, {3, 2}},
        {"fewer items than columns", "10", 3, 30, 30, {10, 10, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TFrameSetSpec spec = Spec(r.cols, r.count, "", 1);
        TFrameSetSchema* schema = TFrameSetSchema_New(&spec);
        ASSERT_NE(schema, nullptr);
        TFrameSetSchema_ToPixelSizeX(schema, r.real, 50, r.virt, 50);
        EXPECT_EQ(Sizes(schema, true), r.sizes);
        // The empty rows text still makes one entry, which takes the whole height of 50.
        EXPECT_EQ(Sizes(schema, false), std::vector<int32_t>{50});
        tova_std_memory_free(schema);
        TFrameSetSpec_Clear(&spec, tova_false);
    }
}

TEST_F(FrameSetTest, BuildsEntriesWithBordersTableAndScale)
{
    TFrameSetSpec spec = Spec("100,*", 2, ",,", 1, 4);
    spec.fScaleNumerator = 3;
    spec.fScaleDenominator = 2;
    // The table has one entry per column and then one per row, here 2 + 1, in the same order as
    // the record's entries.
    spec.fEntries = tova_std_handle_alloc(3 * sizeof(TFrameSetSpecEntry));
    ASSERT_TRUE(spec.fEntries);
    auto* table = static_cast<TFrameSetSpecEntry*>(tova_std_handle_lock(spec.fEntries));
    table[0] = {0x112233, 1, 0};
    table[1] = {0x445566, 0, 1};
    table[2] = {0x778899, 1, 1};
    tova_std_handle_unlock(spec.fEntries);

    TFrameSetSchema* schema = TFrameSetSchema_New(&spec);
    ASSERT_NE(schema, nullptr);
    // The record is a 16-byte head followed by 28 bytes for each of the three entries, 100 bytes
    // in all. A change to either structure shows up here.
    EXPECT_EQ(TFrameSetSchema_StructSize(schema), 16 + 28 * 3);
    TFrameSetSchemaEntry* e = TFrameSetSchema_Entries(schema);
    EXPECT_EQ(e[0].fLength, 150);  // 100 scaled by 3/2
    EXPECT_EQ(e[0].fKind, TOVA_FRAMESET_PIXELS);
    EXPECT_EQ(e[1].fKind, TOVA_FRAMESET_RELATIVE);
    EXPECT_EQ(e[2].fKind, TOVA_FRAMESET_RELATIVE);  // a text of only commas is one share
    EXPECT_EQ(e[0].fBorderColor, 0x112233);
    EXPECT_EQ(e[2].fBorderColor, 0x778899);
    EXPECT_EQ(e[2].fFrameBorder, 1);
    // 404 wide less one 4-pixel border leaves 400.
    TFrameSetSchema_ToPixelSizeX(schema, 404, 60, 404, 60);
    // The pixel column keeps its scaled 150 and the relative one takes the other 250 of the 400.
    EXPECT_EQ(Sizes(schema, true), (std::vector<int32_t>{150, 250}));
    // A single row has no border beside it, so the full 60 remains.
    EXPECT_EQ(Sizes(schema, false), std::vector<int32_t>{60});

    // While the host drags a border nothing is recomputed.
    schema->fResizing = 1;
    TFrameSetSchema_ToPixelSizeX(schema, 1000, 1000, 1000, 1000);
    EXPECT_EQ(Sizes(schema, true), (std::vector<int32_t>{150, 250}));
    tova_std_memory_free(schema);

    // A build that runs out of memory must return null; the callback reports that as false and
    // frees the record when the build succeeds.
    TovaFailEachAllocation(
        [&] {
            TFrameSetSchema* s = TFrameSetSchema_New(&spec);
            if (!s)
                return false;
            tova_std_memory_free(s);
            return true;
        },
        [] {});
    TFrameSetSpec_Clear(&spec, tova_false);
}

TEST_F(FrameSetTest, MovesBorders)
{
    TFrameSetSpec spec = Spec("100,100,100", 3, "", 1);
    TFrameSetSchema* schema = TFrameSetSchema_New(&spec);
    ASSERT_NE(schema, nullptr);
    TFrameSetSchema_ToPixelSizeX(schema, 300, 10, 300, 10);
    TFrameSetSchemaEntry* e = TFrameSetSchema_Entries(schema);

    // A move of 100 would leave the second column with nothing, and -100 would do the same to the
    // first. Both are refused, and the sizes checked below stay as they were.
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(schema, 0, 100, 300, 300, tova_true));
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(schema, 0, -100, 300, 300, tova_true));
    EXPECT_FALSE(TFrameSetSchema_RepartitionX(schema, 2, 5, 300, 300, tova_true));  // no entry after the last
    EXPECT_EQ(Sizes(schema, true), (std::vector<int32_t>{100, 100, 100}));

    // The 30 pixels are taken from the next entry, so the pair still adds up to 200 and the third
    // column is not touched.
    EXPECT_TRUE(TFrameSetSchema_RepartitionX(schema, 0, 30, 300, 300, tova_true));
    EXPECT_EQ(Sizes(schema, true), (std::vector<int32_t>{130, 70, 100}));
    EXPECT_EQ(e[0].fVirtualSize, 130);
    EXPECT_EQ(e[1].fVirtualSize, 70);

    // Real 300 showing a virtual 600: the first virtual size follows the drag scaled up.
    EXPECT_TRUE(TFrameSetSchema_RepartitionX(schema, 1, 10, 300, 600, tova_true));
    EXPECT_EQ(Sizes(schema, true), (std::vector<int32_t>{130, 80, 90}));
    // The new real size 80 scaled by 600/300 gives 160. The neighbour gets what remains of the
    // pair's earlier virtual total: 70 + 100 - 160 = 10.
    EXPECT_EQ(e[1].fVirtualSize, 160);
    EXPECT_EQ(e[2].fVirtualSize, 10);

    TFrameSetSchema_ToAbstractSizeX(schema, 0, 0, tova_true);
    // The length comes from the virtual size 160, not from the 80 pixels on screen, so a later
    // layout starts from the dragged position.
    EXPECT_EQ(e[1].fLength, 160);
    EXPECT_EQ(e[1].fKind, TOVA_FRAMESET_PIXELS);
    tova_std_memory_free(schema);
    TFrameSetSpec_Clear(&spec, tova_false);
}

TEST_F(FrameSetTest, ClearMoveCopy)
{
    TFrameSetSpec source = Spec("*,*", 2, "10%", 1, 2);
    source.fEntries = tova_std_handle_zeroalloc(3 * sizeof(TFrameSetSpecEntry));
    ASSERT_TRUE(source.fEntries);

    TFrameSetSpec copy{};
    ASSERT_TRUE(TFrameSetSpec_Copy(&copy, &source));
    EXPECT_EQ(copy.fColsStr, source.fColsStr);  // one more reference to the same text
    // The table is duplicated while the texts are shared, so clearing one description leaves the
    // other's table in place.
    EXPECT_NE(copy.fEntries, source.fEntries);
    EXPECT_EQ(copy.fBorder, 2);

    TFrameSetSpec moved{};
    TFrameSetSpec_Move(&moved, &copy);
    // The move empties its source, which is why copy needs no clearing at the end of the test.
    EXPECT_FALSE(copy.fColsStr);
    EXPECT_FALSE(copy.fEntries);
    EXPECT_EQ(moved.fCols, 2);

    // A failed table copy leaves the target cleared, its old contents released.
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TFrameSetSpec_Copy(&moved, &source));
    TovaFailAllocationAt(0);
    EXPECT_FALSE(moved.fColsStr);
    EXPECT_FALSE(moved.fEntries);
    // The target is already empty on the first round; after a failed round it must be empty again,
    // with no text reference left behind.
    TovaFailEachAllocation([&] { return TFrameSetSpec_Copy(&moved, &source) != 0; },
                           [&] { EXPECT_FALSE(moved.fColsStr); });

    TFrameSetSpec no_texts{};
    {
        // A description without its texts is refused with a single assert, which this object
        // collects and counts.
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TFrameSetSpec_Copy(&moved, &no_texts));
        EXPECT_EQ(asserts.Count(), 1u);
    }
    TFrameSetSpec_Clear(&moved, tova_false);
    TFrameSetSpec_Clear(&source, tova_false);
}

}  // namespace
