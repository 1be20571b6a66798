// Arrays: strides, page layout, pops that drop pages, visits across pages.
#include <vector>

#include "tova/libtova/coll/tests/coll_test_support.h"
#include "tova/libtova/coll/tova_coll_array.h"

using namespace tova2;

namespace {

class ArrayTest : public Tova2MemoryTest {};

// A page holds as many whole strides as fit in 4096 bytes, and the rest stays unused. For 12-byte
// items that is 341 items (4092 bytes) with 4 bytes over, so index 340 lies at 4080 but index 341
// skips the remainder and starts the next page at 4096. For 1000-byte items index 5 is the second
// slot of the second page: 4096 + 1000 = 5096. A 1-byte item still takes a stride of 4.
TEST_F(ArrayTest, ItemsNeverStraddleAPage)
{
    const struct {
        int32_t size, stride, per_page, remainder;
        int32_t index, offset;
    } cases[] = {
        {12, 12, 341, 4, 341, 4096}, {12, 12, 341, 4, 682, 8192}, {12, 12, 341, 4, 340, 4080},
        {1, 4, 1024, 0, 1024, 4096}, {4096, 4096, 1, 0, 3, 12288}, {1000, 1000, 4, 96, 5, 5096},
    };
    for (const auto& c : cases) {
        TSpecArray a;
        ASSERT_TRUE(TSpecArray_Init(&a, c.size));
        EXPECT_EQ(a.fStride, c.stride) << c.size;
        EXPECT_EQ(a.fItemsPerPage, c.per_page) << c.size;
        EXPECT_EQ(a.fPageRemainder, c.remainder) << c.size;
        EXPECT_EQ(TSpecArray_OffsetOf(&a, c.index), c.offset) << c.size << " " << c.index;
        TSpecArray_Release(&a);
    }
    // Item sizes run from 1 to 4096. The sizes just outside are refused by both kinds of array,
    // and a refused array is not released.
    for (int32_t size : {0, 4097}) {
        TSpecArray a;
        EXPECT_FALSE(TSpecArray_Init(&a, size)) << size;
        TShiftArray s;
        EXPECT_FALSE(TShiftArray_Init(&s, size)) << size;
    }
}

// The category depends on the item size alone: up to 4 bytes counts as opaque, 5 bytes is the
// first size that does not. Both kinds of array follow the same limit.
TEST_F(ArrayTest, SmallItemsAreOpaqueArrays)
{
    const struct {
        int32_t size;
        uint32_t category;
    } cases[] = {{1, tova2::TOVA_MEMFROM_TOPAQUEARRAY}, {4, tova2::TOVA_MEMFROM_TOPAQUEARRAY}, {5, tova2::TOVA_MEMFROM_TSPECARRAY}};
    for (const auto& c : cases) {
        TSpecArray a;
        ASSERT_TRUE(TSpecArray_Init(&a, c.size));
        EXPECT_EQ(a.fNode.fFrom, c.category) << c.size;
        TShiftArray s;
        ASSERT_TRUE(TShiftArray_Init(&s, c.size));
        EXPECT_EQ(s.fNode.fFrom, c.category) << c.size;
        TSpecArray_Release(&a);
        // The shift array has no release of its own here; TSpecArray_Release serves both kinds.
        TSpecArray_Release(&s);
    }
}

TEST_F(ArrayTest, PoppingTheFirstItemOfAPageDropsThePage)
{
    TSpecArray a;
    ASSERT_TRUE(TSpecArray_Init(&a, 12));
    // 341 items fill the first page, so the 342nd push (index 341) is the one that makes the
    // second page.
    for (int32_t i = 0; i < 342; ++i) {
        const int32_t v[3] = {i, i + 1, i + 2};
        ASSERT_EQ(TSpecArray_Push(&a, v), i);
    }
    EXPECT_EQ(a.fNode.fUsedPages, 2);
    TSpecArray_Pop(&a);
    EXPECT_EQ(a.fNode.fUsedPages, 1);
    // The dropped page's slot in the handle table is cleared as well, so a later push cannot take
    // it for a live page.
    EXPECT_TRUE(a.fNode.fHandles[0] && !a.fNode.fHandles[1]);
    TSpecArray_Pop(&a);
    EXPECT_EQ(a.fNode.fUsedPages, 1);
    int32_t out[3];
    // After two pops 340 items remain, and index 339 is the last one. It was pushed as 339, 340,
    // 341.
    TSpecArray_CopyItem(&a, 339, out);
    EXPECT_TRUE(out[0] == 339 && out[1] == 340 && out[2] == 341);
    TSpecArray_Release(&a);

    // With 4096-byte items each page holds one item, so each pop empties and drops a page, down to
    // none.
    TSpecArray big;
    ASSERT_TRUE(TSpecArray_Init(&big, 4096));
    ASSERT_EQ(TSpecArray_Push(&big, nullptr), 0);
    ASSERT_EQ(TSpecArray_Push(&big, nullptr), 1);
    TSpecArray_Pop(&big);
    EXPECT_EQ(big.fNode.fUsedPages, 1);
    TSpecArray_Pop(&big);
    EXPECT_EQ(big.fNode.fUsedPages, 0);
    // Popping an empty array asserts and leaves the count at 0 instead of letting it go negative.
    TovaExpectAsserts asserts;
    TSpecArray_Pop(&big);
    EXPECT_TRUE(asserts.Saw("self->fItems > 0"));
    EXPECT_EQ(big.fItems, 0);
    TSpecArray_Release(&big);
}

// With 4096-byte items one push fills the page, so the second push must ask the memory manager for
// another. When that fails the push answers -1 and the count stays at 1.
TEST_F(ArrayTest, APushThatCannotMakeItsPageChangesNothing)
{
    TSpecArray a;
    ASSERT_TRUE(TSpecArray_Init(&a, 4096));
    ASSERT_EQ(TSpecArray_PushOpaque(&a, 5), 0);
    TShiftArray s;
    ASSERT_TRUE(TShiftArray_Init(&s, 4096));
    ASSERT_EQ(TShiftArray_Push(&s, nullptr), 0);
    {
        // The free blocks are held only for this scope; its end gives them back before the arrays
        // are read and released.
        AreaExhausted full;
        EXPECT_EQ(TSpecArray_PushOpaque(&a, 6), -1);
        EXPECT_EQ(a.fItems, 1);
        EXPECT_EQ(TShiftArray_Push(&s, nullptr), -1);
        EXPECT_EQ(s.fCount, 1);
    }
    EXPECT_EQ(TSpecArray_GetOpaque(&a, 0), 5u);
    TSpecArray_Release(&a);
    TSpecArray_Release(&s);
}

TEST_F(ArrayTest, OpaqueItemsSitSideBySide)
{
    // A byte too many would land in the next item.
    TSpecArray a;
    ASSERT_TRUE(TSpecArray_Init(&a, 4));
    for (uint32_t v : {0x11111111u, 0x22222222u, 0x33333333u})
        TSpecArray_PushOpaque(&a, v);
    TSpecArray_SetOpaque(&a, 0, 0xAAAAAAAAu);
    EXPECT_EQ(TSpecArray_GetOpaque(&a, 1), 0x22222222u);
    // StoreItem is held to the same rule as SetOpaque: it writes 4 bytes into item 1, and both
    // neighbours must keep theirs.
    const uint32_t stored = 0xBBBBBBBBu;
    TSpecArray_StoreItem(&a, 1, &stored);
    EXPECT_EQ(TSpecArray_GetOpaque(&a, 2), 0x33333333u);
    EXPECT_EQ(TSpecArray_GetOpaque(&a, 0), 0xAAAAAAAAu);

    TArrayVisit visit;
    // The result is the number of items in the array (3), not the number left from index 1 on.
    EXPECT_EQ(TSpecArray_OpenVisit(&a, 1, &visit), 3);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(visit.fItem), 0xBBBBBBBBu);
    // A move to an index outside 0..2 answers nil but leaves the visit open, so the moves that
    // follow still work.
    EXPECT_EQ(TSpecArray_MoveVisit(&a, 3, &visit), nullptr);
    EXPECT_EQ(TSpecArray_MoveVisit(&a, -1, &visit), nullptr);
    EXPECT_EQ(*static_cast<uint32_t*>(TSpecArray_MoveVisit(&a, 2, &visit)), 0x33333333u);
    EXPECT_EQ(*static_cast<uint32_t*>(TSpecArray_MoveVisit(&a, 0, &visit)), 0xAAAAAAAAu);
    TSpecArray_CloseVisit(&a, &visit);

    // The last item of a page stays in the page: the block made right after
    // the page keeps its bytes.
    const tova_handle after = tova2::tova_std_handle_alloc(tova2::TOVA_MEMORY_BSIZE);
    auto* bytes = static_cast<uint8_t*>(tova2::tova_std_handle_lock(after));
    for (int32_t i = 0; i < tova2::TOVA_MEMORY_BSIZE; ++i)
        bytes[i] = 0x5A;
    // 1024 items of 4 bytes fill the 4096-byte page exactly, so a write past the last item would
    // leave the page.
    while (a.fItems < a.fItemsPerPage)
        TSpecArray_PushOpaque(&a, 0xFFFFFFFFu);
    for (int32_t i = 0; i < tova2::TOVA_MEMORY_BSIZE; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << i;
    tova2::tova_std_handle_unlock(after);
    tova2::tova_std_handle_free(after);
    TSpecArray_Release(&a);
}

// The stride is the smallest power of two that holds the item, but at least 2 bytes: size 1 gives
// shift 1, size 5 gives shift 3 (8 bytes), and 2049 already takes the whole page with shift 12.
TEST_F(ArrayTest, ShiftStridesArePowersOfTwo)
{
    const struct {
        int32_t size, shift;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {2048, 11}, {2049, 12}, {4096, 12}};
    for (const auto& c : cases) {
        TShiftArray s;
        ASSERT_TRUE(TShiftArray_Init(&s, c.size));
        EXPECT_EQ(s.fShift, c.shift) << c.size;
        TSpecArray_Release(&s);
    }
}

TEST_F(ArrayTest, AVisitMovesAcrossPagesAndKeepsItsItemsAddress)
{
    TShiftArray s;
    ASSERT_TRUE(TShiftArray_Init(&s, 5));
    // Blocks between the pages, so that no page lies right after another.
    std::vector<tova_handle> spacers;
    // 5-byte items get a stride of 8, so 512 fit a page and 1100 items take three pages. A spacer
    // is allocated at 0, 512 and 1024, just before the push that makes each page.
    for (int32_t i = 0; i < 1100; ++i) {
        if (i % 512 == 0)
            spacers.push_back(tova2::tova_std_handle_alloc(tova2::TOVA_MEMORY_BSIZE));
        // The first two bytes carry the index, low byte first, so any item can be recognised: 513
        // is stored as 1, 2.
        const char item[5] = {char(i), char(i >> 8), 'x', 'y', 'z'};
        ASSERT_EQ(TShiftArray_Push(&s, item), i);
    }
    TArrayVisit visit;
    // A negative start index is raised to 0, and the result is again the item count.
    EXPECT_EQ(TShiftArray_OpenVisit(&s, -3, &visit), 1100);
    EXPECT_EQ(visit.fIndex, 0);
    auto* item = static_cast<uint8_t*>(TShiftArray_MoveVisit(&s, 513, &visit));
    ASSERT_TRUE(item);
    // The offset counts across pages: 513 * 8 = 4104, the second slot of the second page.
    EXPECT_EQ(visit.fOffset, 4104);
    EXPECT_TRUE(item[0] == (513 & 0xFF) && item[1] == 2 && item[4] == 'z');
    EXPECT_EQ(TShiftArray_MoveVisit(&s, 1100, &visit), nullptr);
    EXPECT_EQ(TShiftArray_MoveVisit(&s, -1, &visit), nullptr);
    // Failed moves leave the visit where it was.
    EXPECT_EQ(visit.fIndex, 513);
    // Going backward crosses the page borders at 1024 to 1023 and at 512 to 511, where the visit
    // has to change to another page.
    for (int32_t i = 1099; i >= 0; --i) {
        item = static_cast<uint8_t*>(TShiftArray_MoveVisit(&s, i, &visit));
        ASSERT_TRUE(item && item[0] == uint8_t(i) && item[1] == uint8_t(i >> 8)) << i;
    }
    TSpecArray_CloseVisit(&s, &visit);
    for (tova_handle h : spacers)
        tova2::tova_std_handle_free(h);

    TSpecArray empty;
    ASSERT_TRUE(TSpecArray_Init(&empty, 8));
    // An empty array opens with 0 items and no handle, and closing such a visit is allowed.
    EXPECT_EQ(TSpecArray_OpenVisit(&empty, 0, &visit), 0);
    EXPECT_FALSE(visit.fHandle);
    TSpecArray_CloseVisit(&empty, &visit);
    TSpecArray_Release(&empty);
    TSpecArray_Release(&s);
}

}  // namespace
