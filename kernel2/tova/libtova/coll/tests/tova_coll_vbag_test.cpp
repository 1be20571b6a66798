// Variable bags: holder sizes, first fit with cutting, merging on free,
// dropped pages and holes, the statistics line.
#include <vector>

#include "tova/libtova/coll/tests/coll_test_support.h"
#include "tova/libtova/coll/tova_coll_vbag.h"

using namespace tova2;

namespace {

// Each test gets a fresh bag without an item header. A test that makes a second bag has to release
// that bag's node itself, since TearDown knows only fBag.
class VarBagTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use fBag
        // without checking it.
        ASSERT_TRUE(TVarBag_Init(&fBag));
    }
    void TearDown() override
    {
        TSpecArray_Release(&fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // Returns a copy of the page's bookkeeping, so the page is unlocked again before the caller
    // looks at it. page_offset counts bytes, not pages: page 1 is 4096.
    TVarBagPage Page(int32_t page_offset)
    {
        const TVarBagPage page = *static_cast<TVarBagPage*>(TMemNode_LocateOffset(&fBag.fNode, page_offset));
        TMemNode_UnlocateOffset(&fBag.fNode, page_offset);
        return page;
    }
    TVarBag fBag;
};

// A page has 4092 bytes for holders after its first 4. A holder is the item plus the bag's header,
// rounded up to 4, so 1 byte takes 4. When the rest of the block would be too small to stand as a
// free block, the holder takes it as well, and the pix carries 4092 for an item of 4088.
TEST_F(VarBagTest, HolderSizesRideInThePix)
{
    // item size, header, holder size in the pix, free blocks left on the page
    const struct {
        int32_t size, header, holder, free;
    } cases[] = {
        {1, 0, 4, 1},         {4092, 0, 4092, 0},  // a whole fresh page
        {4084, 0, 4084, 1},                       // 8 bytes are left: cut
        {4088, 0, 4092, 0},                       // 4 would be left: the whole block
        {4068, 16, 4092, 0},                      // a tree's header: 8 left is too few
        {4060, 16, 4092, 0},                      // and so is 16
        {4056, 16, 4072, 1},                      // 20 can be left
    };
    for (const auto& c : cases) {
        TVarBag bag;
        ASSERT_TRUE(TVarBag_InitWithHeader(&bag, c.header));
        const tova_pix pix = TVarBag_AddItem(&bag, c.size);
        ASSERT_TRUE(pix) << c.size;
        EXPECT_EQ(TOVA_PACKED_PIX_SIZE(pix), c.holder) << c.size;
        // Cutting takes the tail of the free block, so the holder ends where the page ends: 4072
        // bytes start at 24.
        EXPECT_EQ(TOVA_PACKED_PIX_OFFSET(pix) + c.holder, TOVA_MEMNODE_PAGE_SIZE) << c.size;
        auto* page = static_cast<TVarBagPage*>(TMemNode_LocateOffset(&bag.fNode, 0));
        EXPECT_EQ(page->fFree, c.free) << c.size;
        TMemNode_UnlocateOffset(&bag.fNode, 0);
        // fBytes counts whole holders, with header and any uncut rest, not the sizes asked for.
        EXPECT_EQ(bag.fBytes, c.holder);
        TVarBag_RemoveItem(&bag, pix);
        // Removing the page's one holder has to give the page back, whether or not a free block
        // was left beside it.
        EXPECT_EQ(bag.fNode.fUsedPages, 0) << c.size;
        TSpecArray_Release(&bag.fNode);
    }
}

TEST_F(VarBagTest, AnItemTooBigForAPageIsRefused)
{
    TovaExpectAsserts asserts;
    // The limit is 4092. The refusal must leave no item counted and no page made.
    EXPECT_EQ(TVarBag_AddItem(&fBag, 4093), tova_pix_nil);
    EXPECT_TRUE(asserts.Saw("TVarBag_AllocHolder(): Item size is too big."));
    EXPECT_EQ(fBag.fItems, 0);
    EXPECT_EQ(fBag.fNode.fUsedPages, 0);
}

TEST_F(VarBagTest, TheHolderAtOffset8196OfSize16)
{
    // Page 2, four bytes in: the pix of the Memory nodes example.
    ASSERT_TRUE(TVarBag_AddItem(&fBag, 4092));
    ASSERT_TRUE(TVarBag_AddItem(&fBag, 4092));
    // Cutting 4076 bytes from the end of page 2 leaves 16 at 8196, which the next item fills
    // exactly.
    const tova_pix big = TVarBag_AddItem(&fBag, 4076);
    const tova_pix pix = TVarBag_AddItem(&fBag, 16);
    EXPECT_EQ(TOVA_PACKED_PIX_OFFSET(big), 8196 + 16);
    // The pix packs size and place into one number: 16 * 1048576 for the size plus 8196 / 4 = 2049
    // for the offset.
    EXPECT_EQ(pix, 16779265u);
    EXPECT_EQ(TOVA_PACKED_PIX_PAGE(pix), 2);
    // fLastPage is a byte offset, 2 * 4096, while fStartPage is a page number.
    EXPECT_EQ(fBag.fLastPage, 8192);
    TVarBag_Reset(&fBag);
}

TEST_F(VarBagTest, FreeingBetweenTwoFreeBlocksMergesAllThree)
{
    // Holders are cut from the end: the page reads free, d, c, b, a.
    const tova_pix a = TVarBag_AddItem(&fBag, 100);
    const tova_pix b = TVarBag_AddItem(&fBag, 100);
    const tova_pix c = TVarBag_AddItem(&fBag, 100);
    const tova_pix d = TVarBag_AddItem(&fBag, 100);
    EXPECT_EQ(TOVA_PACKED_PIX_OFFSET(d) + 100, TOVA_PACKED_PIX_OFFSET(c));
    TVarBag_RemoveItem(&fBag, c);
    TVarBag_RemoveItem(&fBag, a);
    // c lies between d and b, and a between b and the page's end, so neither touches another free
    // block yet.
    EXPECT_EQ(Page(0).fFree, 3);
    TVarBag_RemoveItem(&fBag, b);
    // b closes the gap between c and a, which leaves the front block and one of 300 bytes.
    EXPECT_EQ(Page(0).fFree, 2);
    // d joins the block before it and the merged one after it: the page is empty.
    TVarBag_RemoveItem(&fBag, d);
    EXPECT_EQ(fBag.fNode.fUsedPages, 0);
    EXPECT_EQ(fBag.fStartPage, 0);
}

TEST_F(VarBagTest, TheFirstHoleIsFilledBeforeANewPage)
{
    std::vector<tova_pix> pages;
    for (int32_t i = 0; i < 3; ++i)
        pages.push_back(TVarBag_AddItem(&fBag, 4092));
    TVarBag_RemoveItem(&fBag, pages[1]);
    EXPECT_EQ(fBag.fNode.fUsedPages, 2);
    EXPECT_EQ(fBag.fStartPage, 0);
    const tova_pix again = TVarBag_AddItem(&fBag, 4092);
    // The dropped page's place in the table is used again, so the holder starts at 4100 and no
    // page 3 is made.
    EXPECT_EQ(TOVA_PACKED_PIX_OFFSET(again), 4096 + 4);
    EXPECT_EQ(fBag.fLastPage, 8192);
    TVarBag_Reset(&fBag);
    EXPECT_TRUE(TVarBag_IsEmpty(&fBag));
    EXPECT_EQ(fBag.fLastPage, 0);
}

TEST_F(VarBagTest, FreeingOnALowerPageMovesTheSearchThere)
{
    // Two items a page on pages 0 to 3.
    std::vector<tova_pix> items;
    for (int32_t i = 0; i < 8; ++i)
        items.push_back(TVarBag_AddItem(&fBag, 2000));
    // Two items of 2000 leave 92 bytes on a page, so item n lies on page n / 2, and item 4 on page
    // 2.
    EXPECT_EQ(fBag.fStartPage, 3);
    TVarBag_RemoveItem(&fBag, items[4]);
    EXPECT_EQ(fBag.fStartPage, 2);
    // This opens room on page 3, above the start page. The start must not rise to it, or the hole
    // on page 2 would be passed over.
    TVarBag_RemoveItem(&fBag, items[7]);
    EXPECT_EQ(fBag.fStartPage, 2);
    EXPECT_EQ(TOVA_PACKED_PIX_PAGE(TVarBag_AddItem(&fBag, 2000)), 2);
    TVarBag_Reset(&fBag);
}

TEST_F(VarBagTest, ABrokenFreeChainIsReportedAndNotFollowed)
{
    const tova_pix pix = TVarBag_AddItem(&fBag, 100);
    auto* page = static_cast<TVarBagPage*>(TMemNode_LocateOffset(&fBag.fNode, 0));
    // Points the chain far past the 4096 bytes of the page. The bag has to assert, give up on page
    // 0 and serve the item from page 1.
    page->fFirstFree = 30000;
    TMemNode_UnlocateOffset(&fBag.fNode, 0);
    {
        TovaExpectAsserts asserts;
        const tova_pix other = TVarBag_AddItem(&fBag, 100);
        EXPECT_TRUE(asserts.Saw("*pOffset < NEXT_FREE_NONE"));
        EXPECT_EQ(TOVA_PACKED_PIX_PAGE(other), 1);
    }
    page = static_cast<TVarBagPage*>(TMemNode_LocateOffset(&fBag.fNode, 0));
    // The holder was cut from the end, so the free block still starts at 4. The chain must be
    // whole again before pix is removed, because merging on free relies on it.
    page->fFirstFree = 4;
    TMemNode_UnlocateOffset(&fBag.fNode, 0);
    TVarBag_RemoveItem(&fBag, pix);
    TVarBag_Reset(&fBag);
}

TEST_F(VarBagTest, AnEmptiedBagIsEmptyWhileItsLastPageStaysHigh)
{
    std::vector<tova_pix> items;
    for (int32_t i = 0; i < 3; ++i)
        items.push_back(TVarBag_AddItem(&fBag, 4000));
    for (tova_pix p : items)
        TVarBag_RemoveItem(&fBag, p);
    EXPECT_TRUE(TVarBag_IsEmpty(&fBag));
    // RemoveItem drops the pages without lowering fLastPage, unlike TVarBag_Reset, so this field
    // does not tell whether the bag is empty.
    EXPECT_EQ(fBag.fLastPage, 8192);
    EXPECT_EQ(TOVA_PACKED_PIX_OFFSET(TVarBag_AddItem(&fBag, 8)), 4092 - 8 + 4);
    TVarBag_Reset(&fBag);
}

// Many items of many sizes made and freed in a fixed pseudo-random order:
// every item keeps its bytes, holders never overlap, and freeing them all
// gives every page back.
TEST_F(VarBagTest, ItemsOfAllSizesKeepTheirBytesThroughFreesAndCompaction)
{
    struct Live {
        tova_pix pix;
        int32_t size;
        uint8_t seed;
    };
    std::vector<Live> live;
    uint32_t rng = 12345;
    // Unsigned arithmetic wraps by definition, so each run draws the same sequence, with values
    // from 0 to 32767.
    auto next = [&rng] { return rng = rng * 1103515245u + 12345u, (rng >> 16) & 0x7FFF; };
    auto fill = [this](const Live& l) {
        std::vector<uint8_t> bytes(size_t(l.size));
        // The cast wraps at 256: with seed 250, byte 10 is 4.
        for (int32_t i = 0; i < l.size; ++i)
            bytes[size_t(i)] = uint8_t(l.seed + i);
        TVarBag_CopyIn(&fBag, l.pix, 0, l.size, bytes.data());
    };
    auto intact = [this](const Live& l) {
        std::vector<uint8_t> bytes(size_t(l.size));
        TVarBag_CopyOut(&fBag, l.pix, 0, l.size, bytes.data());
        for (int32_t i = 0; i < l.size; ++i)
            if (bytes[size_t(i)] != uint8_t(l.seed + i))
                return false;
        return true;
    };
    for (int32_t round = 0; round < 3000; ++round) {
        // About one round in three frees an item, so the bag keeps growing while holes open up in
        // it.
        if (!live.empty() && next() % 3 == 0) {
            const size_t k = next() % live.size();
            ASSERT_TRUE(intact(live[k])) << round;
            TVarBag_RemoveItem(&fBag, live[k].pix);
            live.erase(live.begin() + ptrdiff_t(k));
            continue;
        }
        const int32_t size = next() % 8 == 0 ? 1 + int32_t(next() % 4092) : 1 + int32_t(next() % 200);
        Live l{TVarBag_AddItem(&fBag, size), size, uint8_t(next())};
        ASSERT_TRUE(l.pix) << round;
        fill(l);
        live.push_back(l);
    }
    // Compaction may move the pages in memory. A pix is an offset and not an address, so it must
    // still lead to the same bytes.
    tova2::tova_std_memory_compact();
    int32_t bytes = 0;
    for (const Live& l : live) {
        ASSERT_TRUE(intact(l));
        bytes += TOVA_PACKED_PIX_SIZE(l.pix);
    }
    EXPECT_EQ(fBag.fBytes, bytes);
    EXPECT_EQ(fBag.fItems, int32_t(live.size()));
    for (const Live& l : live)
        TVarBag_RemoveItem(&fBag, l.pix);
    EXPECT_EQ(fBag.fNode.fUsedPages, 0);
    EXPECT_EQ(fBag.fBytes, 0);
}

TEST_F(VarBagTest, TheStatisticsLine)
{
    TovaClearDebugText();
    TVarBag_PrintStats(&fBag, tova_false, 0);
    EXPECT_EQ(TovaDebugText(), "Allocated: 0/0 (--%); Nodes: 0 (-- bytes per node); Overhead: --%");

    TVarBag tree_like;
    ASSERT_TRUE(TVarBag_InitWithHeader(&tree_like, 16));
    TVarBag_AddItem(&tree_like, 24);
    TVarBag_AddItem(&tree_like, 24);
    TovaClearDebugText();
    TVarBag_PrintStats(&tree_like, tova_false, 16);
    // Each 24-byte item has a 16-byte header: 2 * 40 = 80 of 4096 is 1.95%, cut to 1%. The headers
    // are 32 of the 80, or 40%.
    EXPECT_EQ(TovaDebugText(), "Allocated: 80/4096 (1%); Nodes: 2 (40 bytes per node); Overhead: 40%");
    TSpecArray_Release(&tree_like.fNode);
}

TEST_F(VarBagTest, NilHandlesAreReportedAndNotFollowed)
{
    const tova_pix pix = TVarBag_AddItem(&fBag, 8);
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Known bytes go in first, so that reading them back shows the nil calls left the item alone.
    TVarBag_CopyIn(&fBag, pix, 0, 8, bytes);
    TovaExpectAsserts asserts;
    EXPECT_EQ(TVarBag_Locate(&fBag, tova_pix_nil), nullptr);
    EXPECT_EQ(TVarBag_LockItem(&fBag, tova_pix_nil), nullptr);
    TVarBag_CopyIn(&fBag, tova_pix_nil, 0, 8, bytes);
    TVarBag_FreeHolder(&fBag, tova_pix_nil);
    for (const char* message : {"TVarBag_Locate(): Invalid pix.", "TVarBag_LockItem(): Invalid pix.",
                                "TVarBag_CopyIn(): Invalid pix.", "TVarBag_FreeHolder(): Invalid pix.",
                                "TOVA_MEMNODE_DEBUG_VALID_PIX(self, in_pix)"})
        EXPECT_TRUE(asserts.Saw(message)) << message;
    EXPECT_EQ(fBag.fItems, 1);
    uint8_t out[8] = {};
    TVarBag_CopyOut(&fBag, pix, 0, 8, out);
    EXPECT_EQ(out[7], 8);
    EXPECT_EQ(Page(0).fFree, 1);
    TVarBag_RemoveItem(&fBag, pix);
}

}  // namespace
