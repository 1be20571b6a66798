// Arrays: index layout, page release at the ends, visits, linear growth.
#include <vector>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Fills small arrays whose item sizes are picked so that page boundaries fall at known indexes,
// then compares page counts, returned indexes and item contents. The fixture adds nothing to its
// base, and each test initializes and finalizes its own arrays. Misuse is provoked while a
// TovaExpectAsserts object is alive, so that the text or the number of the reports can be checked.
// Memory failures go through TovaFailEachAllocation, which is given an operation and a check of
// what must stay unchanged.
class ArrayTest : public TovaTankTest {};

TEST_F(ArrayTest, ItemLayout)
{
    TSpecArray layout;
    ASSERT_TRUE(TSpecArray_Initialize(&layout, 12));
    // A 1024-byte page takes 85 items of 12 bytes (1020) and leaves 4 over. Item 85 therefore sits
    // at 85 * 12 + 4 = 1024, the first byte of page 1.
    EXPECT_EQ(layout.fItemsPerPage, 85);
    EXPECT_EQ(layout.fPageSlack, 4);
    EXPECT_EQ(TSpecArray_ItemOffset(&layout, 84), 1008);
    EXPECT_EQ(TSpecArray_ItemOffset(&layout, 85), 1024);
    TSpecArray_Finalize(&layout);

    struct Row {
        int32_t size;
        int32_t stride;
    };
    // The stride is the item size rounded up to a power of two: 9 becomes 16, and 513 already
    // takes a whole page of 1024.
    for (const Row& row : {Row{1, 2}, Row{2, 2}, Row{3, 4}, Row{5, 8}, Row{8, 8}, Row{9, 16}, Row{513, 1024}, Row{1024, 1024}}) {
        TFastArray fast;
        ASSERT_TRUE(TFastArray_Initialize(&fast, row.size));
        EXPECT_EQ(1 << fast.fShift, row.stride) << row.size;
        TFastArray_Finalize(&fast);
    }
    TFastArray fast;
    // One byte more than a page is refused by both kinds. A failed initialize is not followed by a
    // finalize.
    EXPECT_FALSE(TFastArray_Initialize(&fast, 1025));
    EXPECT_FALSE(TSpecArray_Initialize(&layout, 1025));
}

TEST_F(ArrayTest, RemovingTheLastItemReleasesOnlyAnEmptiedPage)
{
    TSpecArray a;
    ASSERT_TRUE(TSpecArray_Initialize(&a, 12));
    // 85 items fill page 0 and the 86th opens page 1. Append answers the index of the new item.
    for (int32_t i = 0; i < 86; ++i) EXPECT_EQ(TSpecArray_AppendOpaque(&a, uint32_t(i * 3)), i);
    EXPECT_EQ(a.fNode.fUsedPages, 2);
    EXPECT_EQ(TSpecArray_GetOpaque(&a, 85), 255u);
    TSpecArray_RemoveLast(&a);  // item 85 was alone on page 1
    EXPECT_EQ(a.fNode.fUsedPages, 1);
    // This takes item 84, but page 0 still holds 84 others and must stay.
    TSpecArray_RemoveLast(&a);
    EXPECT_EQ(a.fNode.fUsedPages, 1);
    while (a.fItems > 0) TSpecArray_RemoveLast(&a);
    EXPECT_EQ(a.fNode.fUsedPages, 0);
    TovaExpectAsserts asserts;
    TSpecArray_RemoveLast(&a);
    EXPECT_TRUE(asserts.Saw("self->fItems > 0"));
    // Without the clear, the count below would include the report of the empty removal.
    asserts.Clear();
    TSpecArray_GetOpaque(&a, 0);  // outside the array
    EXPECT_EQ(asserts.Count(), 1u);
    TSpecArray_Finalize(&a);
}

TEST_F(ArrayTest, RangedArrayReleasesPagesBehindItsStart)
{
    TRangedFastArray r;
    ASSERT_TRUE(TRangedFastArray_Initialize(&r, 512));
    // At 512 bytes two items share a page, so five items take three pages.
    for (int i = 0; i < 5; ++i) ASSERT_GE(TFastArray_AppendOpaque(&r.fArray, uint32_t(100 + i)), 0);
    EXPECT_EQ(r.fArray.fNode.fUsedPages, 3);
    // The start moves to 1, and item 1 still keeps page 0 in use.
    TRangedFastArray_RemoveFirst(&r);
    EXPECT_EQ(r.fArray.fNode.fUsedPages, 3);
    TRangedFastArray_RemoveFirst(&r);  // start 1 -> 2 passes page 0
    EXPECT_EQ(r.fArray.fNode.fUsedPages, 2);
    EXPECT_EQ(TRangedFastArray_StartIndex(&r), 2);
    TArrayVisit v;
    // Indexes are not renumbered after removals: the answer is the end index 5, not the 3 items
    // left, and the requested start 0 is raised to 2.
    EXPECT_EQ(TRangedFastArray_BeginVisit(&r, 0, &v), 5);
    EXPECT_EQ(v.fIndex, 2);
    EXPECT_EQ(*static_cast<uint32_t*>(TFastArray_VisitAt(&r.fArray, 4, &v)), 104u);
    TFastArray_EndVisit(&r.fArray, &v);
    TovaExpectAsserts asserts;
    TRangedFastArray_CheckIndex(&r, 1);
    EXPECT_TRUE(asserts.Saw("in_index >= TRangedFastArray_StartIndex(self)"));
    TRangedFastArray_CheckIndex(&r, 5);
    EXPECT_TRUE(asserts.Saw("in_index < TRangedFastArray_EndIndex(self)"));
    asserts.Clear();
    // The start reaches 5 and meets the end. A visit of the empty range answers 0 and is not
    // ended.
    for (int i = 0; i < 3; ++i) TRangedFastArray_RemoveFirst(&r);
    EXPECT_EQ(TRangedFastArray_BeginVisit(&r, 0, &v), 0);
    TRangedFastArray_RemoveFirst(&r);
    EXPECT_TRUE(asserts.Saw("TRangedFastArray_StartIndex(self) < TRangedFastArray_EndIndex(self)"));
    TRangedFastArray_Finalize(&r);
}

TEST_F(ArrayTest, VisitsMoveAcrossPagesAndStayInBounds)
{
    TFastArray a;
    ASSERT_TRUE(TFastArray_Initialize(&a, 24));  // stride 32: 32 per page
    for (uint32_t i = 0; i < 100; ++i) {
        uint8_t rec[24] = {};
        memcpy(rec, &i, 4);
        ASSERT_EQ(TFastArray_Append(&a, rec), int32_t(i));
        // The short-lived handle disturbs the heap between appends, before the compactions below.
        tova_std_handle_free(tova_std_handle_alloc(2000));
    }
    TArrayVisit v;
    // A negative start is raised to 0; the answer is the length.
    EXPECT_EQ(TFastArray_BeginVisit(&a, -3, &v), 100);
    EXPECT_EQ(v.fIndex, 0);
    // 1 and 31 stay on page 0, 32 steps to page 1, 99 jumps to page 3, then 40 and 0 go back.
    for (int32_t i : {1, 31, 32, 99, 40, 0}) {
        void* item = TFastArray_VisitAt(&a, i, &v);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(*static_cast<uint32_t*>(item), uint32_t(i));
        // Compaction may move blocks, so the next round asks for a new address instead of keeping
        // this one.
        tova_std_memory_compact();
    }
    EXPECT_EQ(TFastArray_VisitAt(&a, 100, &v), nullptr);
    EXPECT_EQ(TFastArray_VisitAt(&a, -1, &v), nullptr);
    // The two refused moves above do not close the visit; this call does, and the located count
    // must then be 0.
    TFastArray_EndVisit(&a, &v);
    EXPECT_EQ(TovaTankUsage().fLocated, 0);
    TFastArray_Finalize(&a);

    TSpecArray empty;
    ASSERT_TRUE(TSpecArray_Initialize(&empty, 8));
    EXPECT_EQ(TSpecArray_BeginVisit(&empty, 0, &v), 0);
    TSpecArray_Finalize(&empty);
}

TEST_F(ArrayTest, OutOfMemoryOnANewPageChangesNothing)
{
    TFastArray a;
    ASSERT_TRUE(TFastArray_Initialize(&a, 256));
    // Four items of 256 bytes fill page 0, so the append under test needs a new page.
    for (int i = 0; i < 4; ++i) ASSERT_GE(TFastArray_AppendOpaque(&a, 1), 0);
    TovaFailEachAllocation(
        [&] {
            if (TFastArray_AppendOpaque(&a, 9) < 0) return false;
            // Takes the count back to the four items that the check expects.
            TFastArray_RemoveLast(&a);
            return true;
        },
        [&] { EXPECT_EQ(a.fItems, 4); }, [&] { TFastArray_RemoveLast(&a); });
    TFastArray_Finalize(&a);
}

TEST_F(ArrayTest, LinearArrayGrowsByTheGranularityAndNeverShrinks)
{
    TLinearArray a;
    ASSERT_TRUE(TLinearArray_Initialize(&a, 8, 8));
    TLinearArray_SetRoundUp(&a, 16);
    // Starts as a non-null address to prove that locking an empty array writes nil to it.
    void* base = &a;
    EXPECT_EQ(TLinearArray_Lock(&a, 0, &base), 0);
    EXPECT_EQ(base, nullptr);
    const uint64_t three[3] = {1, 2, 3};
    EXPECT_EQ(TLinearArray_Append(&a, three, 3), 0);
    // Three items of 8 bytes need 24, rounded up to 32 by the granularity of 16. fMaxLength stays
    // at 3 although 32 bytes would hold four.
    EXPECT_GE(tova_std_vhandle_size(a.fHandle), 32);
    EXPECT_EQ(a.fMaxLength, 3);
    TLinearArray_Clear(&a);
    EXPECT_EQ(TLinearArray_Append(&a, three + 1, 2), 0);
    // The array now reads 2, 3, 1, 2, 3; the answer 2 is the index of the first item added.
    EXPECT_EQ(TLinearArray_Append(&a, three, 3), 2);
    uint64_t got = 0;
    TLinearArray_GetItem(&a, 4, &got);
    EXPECT_EQ(got, 3u);
    ASSERT_EQ(TLinearArray_Lock(&a, 0, &base), 5);
    EXPECT_EQ(*static_cast<uint64_t*>(TLinearArray_ItemAt(&a, 0, base)), 2u);
    // The lock is given back through the handle itself.
    tova_std_vhandle_unlock(a.fHandle);
    TovaExpectAsserts asserts;
    TLinearArray_GetItem(&a, 5, &got);
    EXPECT_TRUE(asserts.Saw("0 <= in_i && in_i < self->fLength"));
    TLinearArray_SetRoundUp(&a, 12);
    EXPECT_TRUE(asserts.Saw("TOVA_POWEROF2(in_roundup)"));
    EXPECT_EQ(TLinearArray_Append(&a, three, 0), -1);
    asserts.Clear();

    const int32_t length = TLinearArray_Length(&a);
    // 3000 items of 8 bytes take 24000 bytes, far beyond the few held so far, and a failure must
    // leave the length at 5.
    std::vector<uint64_t> many(3000, 7);
    TovaFailEachAllocation(
        [&] { return TLinearArray_Append(&a, many.data(), 3000) >= 0; },
        [&] { EXPECT_EQ(TLinearArray_Length(&a), length); },
        [&] { TLinearArray_SetLength(&a, length); });
    TLinearArray_Finalize(&a);
}

}  // namespace
