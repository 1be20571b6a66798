// Bags, lists, list visits and the list iterator.
#include <string>
#include <vector>

#include "tova/libtova/coll/tests/coll_test_support.h"
#include "tova/libtova/coll/tova_coll_list.h"

using namespace tova2;

namespace {

class BagTest : public Tova2MemoryTest {};

// The header is copied out between locate and unlocate, so the caller holds no address into the
// page. There is one static copy: a reference kept from an earlier call shows the page asked for
// last.
const TBagPage& PageHeader(TBag* bag, int32_t page_offset)
{
    static TBagPage copy;
    copy = *static_cast<TBagPage*>(TMemNode_LocateOffset(&bag->fNode, page_offset));
    TMemNode_UnlocateOffset(&bag->fNode, page_offset);
    return copy;
}

// A holder is the 8-byte header plus the 12-byte item, 20 bytes. The page keeps its first 8 bytes
// for itself, so 4088 / 20 = 204 holders fit. A pix is the byte offset of the holder counted over
// all pages: the last one of page 0 is 8 + 20 * 203 = 4068, and the first one of page 1 is 4096 +
// 8.
TEST_F(BagTest, HoldersFillAPageThenTheNextPageIsMade)
{
    TBag bag;
    ASSERT_TRUE(TBag_InitializeX(&bag, 8, 12));
    EXPECT_EQ(bag.fHolderSize, 20);
    EXPECT_EQ(bag.fHoldersPerPage, 204);
    tova_pix last = tova_pix_nil;
    for (int32_t i = 0; i < 204; ++i) {
        last = TBag_AddItem(&bag);
        ASSERT_EQ(last, tova_pix(8 + 20 * i));
    }
    EXPECT_EQ(last, 4068u);
    EXPECT_EQ(PageHeader(&bag, 0).fFree, 0);
    EXPECT_EQ(TBag_AddItem(&bag), 4096u + 8);
    EXPECT_EQ(PageHeader(&bag, 0).fNeverUsed, 0);
    EXPECT_EQ(bag.fNode.fUsedPages, 2);

    // A freed holder of the full page is the one the next allocation takes.
    TBag_FreeHolder(&bag, 8 + 20 * 50);
    // Holder 50 sits at 8 + 1000 = 1008 on page 0. It is taken although page 1 still has room,
    // because freeing a holder on a full page makes that page available to the search again.
    EXPECT_EQ(TBag_AddItem(&bag), tova_pix(8 + 20 * 50));
    TSpecArray_Release(&bag.fNode);
}

TEST_F(BagTest, APageWhoseHoldersAreAllFreedIsDroppedAndTheSearchRestartsAtZero)
{
    TBag bag;
    // A 1-byte item takes a 4-byte holder, so 4088 / 4 = 1022 fit a page. The 1023rd item is alone
    // on the second page.
    ASSERT_TRUE(TBag_Init(&bag, 1));
    EXPECT_EQ(bag.fHolderSize, 4);
    EXPECT_EQ(bag.fHoldersPerPage, 1022);
    std::vector<tova_pix> items;
    for (int32_t i = 0; i < 1023; ++i)
        items.push_back(TBag_AddItem(&bag));
    EXPECT_EQ(items[1021], 4092u);
    EXPECT_EQ(items[1022], 4096u + 8);
    // Freeing the only item of page 1 drops that page, and the search offset goes back to 0, so
    // that it does not point into a page that is gone.
    TBag_FreeHolder(&bag, items[1022]);
    EXPECT_EQ(bag.fNode.fUsedPages, 1);
    EXPECT_EQ(bag.fSearchOffset, 0);
    for (int32_t i = 0; i < 1022; ++i)
        TBag_FreeHolder(&bag, items[i]);
    EXPECT_EQ(bag.fNode.fUsedPages, 0);
    EXPECT_EQ(bag.fItems, 0);
    // With no pages left the bag starts over: a new page 0, and its first holder at offset 8.
    EXPECT_EQ(TBag_AddItem(&bag), 8u);
    TBag_Reset(&bag);
    TSpecArray_Release(&bag.fNode);
}

TEST_F(BagTest, ItemsKeepTheirBytesWhilePagesMove)
{
    struct Rec {
        int32_t a, b, c;
    };
    TBag bag;
    ASSERT_TRUE(TBag_Init(&bag, int32_t(sizeof(Rec))));
    std::vector<tova_pix> items;
    // 340 records of 12 bytes fit a page, so 700 of them spread over three pages. The record's
    // fields all derive from i, so a record read from the wrong place shows up.
    for (int32_t i = 0; i < 700; ++i) {
        items.push_back(TBag_AddItem(&bag));
        const Rec r{i, -i, i * 7};
        TBag_SetSpec(&bag, items.back(), &r);
    }
    // Free space below the pages lets compaction move them.
    tova_handle spacer = tova2::tova_std_handle_alloc(3 * tova2::TOVA_MEMORY_BSIZE);
    tova2::tova_std_handle_free(spacer);
    // The test keeps only pix values across the compaction. They are offsets within the bag and
    // stay valid when a page changes its address, which a pointer to an item would not.
    tova2::tova_std_memory_compact();
    for (int32_t i = 0; i < 700; ++i) {
        Rec r{};
        TBag_GetSpec(&bag, items[i], &r);
        ASSERT_TRUE(r.a == i && r.b == -i && r.c == i * 7) << i;
    }
    TBag_SetOpaque(&bag, items[3], 0xCAFEF00Du);
    EXPECT_EQ(TBag_GetOpaque(&bag, items[3]), 0xCAFEF00Du);
    TSpecArray_Release(&bag.fNode);
}

TEST_F(BagTest, WritingOrFreeingAnItemLeavesItsNeighbours)
{
    // 4-byte holders side by side: a byte too many would land in the next.
    TBag bag;
    ASSERT_TRUE(TBag_Init(&bag, 4));
    const tova_pix a = TBag_AddItem(&bag);
    const tova_pix b = TBag_AddItem(&bag);
    const tova_pix c = TBag_AddItem(&bag);
    ASSERT_TRUE(b == a + 4 && c == b + 4);
    // The values are written from the highest holder down, so that a write running over its end
    // would damage a neighbour that is already set.
    TBag_SetOpaque(&bag, c, 0xC3C3C3C3u);
    TBag_SetOpaque(&bag, b, 0xB2B2B2B2u);
    TBag_SetOpaque(&bag, a, 0xA1A1A1A1u);
    EXPECT_EQ(TBag_GetOpaque(&bag, b), 0xB2B2B2B2u);
    TBag_FreeHolder(&bag, b);
    TBag_FreeHolder(&bag, a);
    // Freeing b and a must not touch c, which lies directly after them.
    EXPECT_EQ(TBag_GetOpaque(&bag, c), 0xC3C3C3C3u);
    TSpecArray_Release(&bag.fNode);
}

TEST_F(BagTest, ABagThatCouldHoldNothingIsRefused)
{
    TovaExpectAsserts asserts;
    TBag bag;
    // Header and item must fit the 4088 usable bytes of a page together. 8 + 4081 is one too many
    // and is refused; 8 + 4080 fits exactly and gives one holder per page.
    EXPECT_FALSE(TBag_InitializeX(&bag, 8, 4081));
    EXPECT_TRUE(asserts.Saw("TBag_InitializeX(): Item size is too big."));
    // An item size of 0 is refused by its own check, with a different assert text.
    EXPECT_FALSE(TBag_Init(&bag, 0));
    EXPECT_TRUE(asserts.Saw("in_itemsize > 0"));
    EXPECT_TRUE(TBag_InitializeX(&bag, 8, 4080));
    EXPECT_EQ(bag.fHoldersPerPage, 1);
    TSpecArray_Release(&bag.fNode);
}

// ---- Lists ----------------------------------------------------------------------------

class ListTest : public Tova2MemoryTest {
protected:
    // The base class is set up first and torn down last, so the list makes and releases its pages
    // while the base fixture is in force.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TOpaqueList_Init(&fList));
    }
    void TearDown() override
    {
        TSpecArray_Release(&fList.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // The values from the first item on.
    std::vector<uint32_t> Values()
    {
        std::vector<uint32_t> values;
        // The links form a ring, yet the loop ends: TList_Next answers nil after the last item
        // instead of going round to the head.
        for (tova_pix p = fList.fHead; p; p = TList_Next(&fList, p))
            values.push_back(TBag_GetOpaque(&fList.fBag, p));
        return values;
    }
    // Gives the links as stored at the start of the holder, where TList_Next and TList_PrevItem
    // turn the ends of the ring into nil. They are copied before the unlocate, since the address
    // is good only until then.
    TListLinks LinksOf(tova_pix pix)
    {
        const TListLinks links = *static_cast<TListLinks*>(TBag_Locate(&fList.fBag, pix));
        TBag_Unlocate(&fList.fBag, pix);
        return links;
    }
    TList fList;
};

// Nil stands for the end of the list in AddBefore and for its start in AddAfter. A and B are
// appended, then n goes to the front, which gives n A B.
TEST_F(ListTest, AddingAfterNilPrependsAndBeforeNilAppends)
{
    const tova_pix a = TOpaqueList_AddBefore(&fList, tova_pix_nil, 'A');
    TOpaqueList_AddBefore(&fList, tova_pix_nil, 'B');
    TOpaqueList_AddAfter(&fList, tova_pix_nil, 'n');
    EXPECT_EQ(Values(), (std::vector<uint32_t>{'n', 'A', 'B'}));
    TOpaqueList_AddBefore(&fList, tova_pix_nil, 'z');
    TOpaqueList_AddAfter(&fList, a, 'a');
    EXPECT_EQ(Values(), (std::vector<uint32_t>{'n', 'A', 'a', 'B', 'z'}));
    EXPECT_EQ(fList.fLength, 5);
    EXPECT_EQ(TBag_GetOpaque(&fList.fBag, TList_LastItem(&fList)), uint32_t('z'));
    // The head's stored fPrev leads round to the last item, but TList_PrevItem reports nil there.
    EXPECT_EQ(TList_PrevItem(&fList, fList.fHead), tova_pix_nil);
    EXPECT_EQ(TList_PrevItem(&fList, a), fList.fHead);

    struct Rec {
        char text[6];
    };
    TSpecList spec;
    ASSERT_TRUE(TSpecList_Init(&spec, int32_t(sizeof(Rec))));
    const Rec one{"one"};
    // The add call stores the record's bytes itself; nothing else writes them before they are read
    // back.
    const tova_pix p = TSpecList_AddAfter(&spec, tova_pix_nil, &one);
    Rec out{};
    TBag_GetSpec(&spec.fBag, p, &out);
    EXPECT_EQ(std::string(out.text), "one");
    TSpecArray_Release(&spec.fBag.fNode);
}

TEST_F(ListTest, TheOnlyItemIsItsOwnNeighbour)
{
    const tova_pix a = TOpaqueList_AddAfter(&fList, tova_pix_nil, 1);
    EXPECT_EQ(LinksOf(a).fPrev, a);
    EXPECT_EQ(LinksOf(a).fNext, a);
    EXPECT_EQ(TList_Next(&fList, a), tova_pix_nil);
    EXPECT_EQ(TList_LastItem(&fList), a);
    // Unchaining takes the item out of the ring but leaves it in the bag, so the pix stays usable.
    // Only TList_RemoveItem gives the holder back and brings fItems to 0.
    TList_Unchain(&fList, a);
    EXPECT_EQ(fList.fHead, tova_pix_nil);
    EXPECT_EQ(fList.fLength, 0);
    EXPECT_FALSE(TList_IsChained(&fList, a));
    TList_RemoveItem(&fList, a);
    EXPECT_EQ(fList.fBag.fItems, 0);
}

TEST_F(ListTest, UnchainingTheFirstItemMakesTheSecondFirst)
{
    const tova_pix a = TOpaqueList_AddBefore(&fList, tova_pix_nil, 'A');
    const tova_pix b = TOpaqueList_AddBefore(&fList, tova_pix_nil, 'B');
    const tova_pix c = TOpaqueList_AddBefore(&fList, tova_pix_nil, 'C');
    // Taking A out of the ring A B C needs three changes: the head moves to B, B's fPrev goes to
    // the last item C, and A's own fPrev becomes nil, which marks it as not chained.
    TList_Unchain(&fList, a);
    EXPECT_EQ(fList.fHead, b);
    EXPECT_EQ(LinksOf(a).fPrev, tova_pix_nil);
    EXPECT_EQ(LinksOf(b).fPrev, c);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{'B', 'C'}));
    // Unchaining twice changes nothing; removing an unlinked item only frees it.
    TList_Unchain(&fList, a);
    EXPECT_EQ(fList.fLength, 2);
    TList_RemoveItem(&fList, a);
    // The length was already reduced by the unchain, so this removal must lower only the bag's
    // item count, from 3 to 2.
    EXPECT_EQ(fList.fLength, 2);
    EXPECT_EQ(fList.fBag.fItems, 2);
    // Relinking moves a linked item.
    TList_RelinkBefore(&fList, b, c);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{'C', 'B'}));
    TList_RelinkAfter(&fList, b, c);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{'B', 'C'}));
    EXPECT_EQ(fList.fLength, 2);
}

TEST_F(ListTest, AReusedHolderLeavesItsNeighboursLinks)
{
    // A full page: the next item reuses the freed holder, between two live ones.
    EXPECT_EQ(fList.fBag.fHolderSize, 12);
    // 8 bytes of links and 4 of data make 12, and 4088 / 12 = 340 holders, so the loop below fills
    // the page to the last one.
    EXPECT_EQ(fList.fBag.fHoldersPerPage, 340);
    std::vector<uint32_t> expected;
    for (uint32_t v = 0; v < 340; ++v) {
        TOpaqueList_AddBefore(&fList, tova_pix_nil, v);
        expected.push_back(v);
    }
    const tova_pix freed = TList_ItemAt(&fList, 100);
    TList_RemoveItem(&fList, freed);
    expected.erase(expected.begin() + 100);
    // The new item lies between the holders of 99 and 101 in memory but comes last in the list.
    // Place in the page and place in the list are independent.
    EXPECT_EQ(TOpaqueList_AddBefore(&fList, tova_pix_nil, 1000), freed);
    expected.push_back(1000);
    EXPECT_EQ(Values(), expected);
    std::vector<uint32_t> backward;
    // The walk back checks the fPrev links, which the forward walk in Values() does not read.
    for (tova_pix p = TList_LastItem(&fList); p; p = TList_PrevItem(&fList, p))
        backward.insert(backward.begin(), TBag_GetOpaque(&fList.fBag, p));
    EXPECT_EQ(backward, expected);
}

// Negative indexes count from the tail: with 5 items -1 is the last and -5 the first. One step
// beyond either end, 5 or -6, answers nil.
TEST_F(ListTest, ItemAtCountsFromEitherEnd)
{
    for (uint32_t v = 0; v < 5; ++v)
        TOpaqueList_AddBefore(&fList, tova_pix_nil, v);
    const struct {
        int32_t index;
        int32_t value;  // -1: nil
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, -1}, {-1, 4}, {-2, 3}, {-3, 2}, {-5, 0}, {-6, -1}};
    for (const auto& c : cases) {
        const tova_pix p = TList_ItemAt(&fList, c.index);
        if (c.value < 0)
            EXPECT_EQ(p, tova_pix_nil) << c.index;
        else
            EXPECT_EQ(TBag_GetOpaque(&fList.fBag, p), uint32_t(c.value)) << c.index;
    }
}

TEST_F(ListTest, AVisitWalksBothWaysAndStopsAtTheEnds)
{
    TListVisit visit;
    // An empty list has nothing to visit, so the begin fails. Closing the visit afterwards is
    // still allowed.
    EXPECT_FALSE(TList_BeginVisit(&fList, tova_pix_nil, &visit));
    TList_CloseVisit(&fList, &visit);

    const tova_pix only = TOpaqueList_AddAfter(&fList, tova_pix_nil, 7);
    ASSERT_TRUE(TList_BeginVisit(&fList, tova_pix_nil, &visit));
    auto* data = static_cast<uint32_t*>(TList_VisitTail(&fList, &visit));
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, 7u);
    EXPECT_EQ(visit.fIndex, only);
    // Next at the tail answers nil and does not go round the ring, even though the only item's
    // stored fNext is itself.
    EXPECT_EQ(TList_VisitNextItem(&fList, &visit), nullptr);
    TList_CloseVisit(&fList, &visit);

    // Enough items for three pages: the visit crosses pages both ways.
    for (uint32_t v = 8; v < 1100; ++v)
        TOpaqueList_AddBefore(&fList, tova_pix_nil, v);
    // The list now holds the values 7 to 1099, 1093 items at 340 to a page.
    ASSERT_TRUE(TList_BeginVisit(&fList, tova_pix_nil, &visit));
    uint32_t expected = 7;
    for (void* d = TList_VisitHead(&fList, &visit); d; d = TList_VisitNextItem(&fList, &visit))
        ASSERT_EQ(*static_cast<uint32_t*>(d), expected++);
    EXPECT_EQ(expected, 1100u);
    // The last step answered nil but left the visit on the tail, not past it.
    EXPECT_EQ(visit.fIndex, TList_LastItem(&fList));
    // The forward walk left expected at 1100, so it is lowered before each comparison: the first
    // is 1099 and the last is 7.
    for (void* d = TList_VisitTail(&fList, &visit); d; d = TList_VisitPrevItem(&fList, &visit))
        ASSERT_EQ(*static_cast<uint32_t*>(d), --expected);
    EXPECT_EQ(expected, 7u);
    TList_CloseVisit(&fList, &visit);
}

TEST_F(ListTest, ALockingIteratorWalksTheItemsAndRefusesToMoveWhileLocked)
{
    for (uint32_t v = 1; v <= 3; ++v)
        TOpaqueList_AddBefore(&fList, tova_pix_nil, v * 10);
    TObjectIterator itr;
    EXPECT_EQ(TListIterator_InitializeLocking(&fList, &itr), 0);
    EXPECT_EQ(itr.fUnused, 0xA5A5A5A5u);
    // A new iterator stands on no item and counts as done until fFirst is called.
    EXPECT_TRUE(itr.fIsDone(&itr));
    std::vector<uint32_t> seen;
    // fFirst and Next both tell whether there is an item to look at, so an empty list would skip
    // the body.
    for (bool more = itr.fFirst(&itr); more; more = TObjectIterator_Next(&itr)) {
        seen.push_back(*static_cast<uint32_t*>(TObjectIterator_Lock(&itr)));
        // The lock must be given back before the loop calls Next, which asserts that the lock
        // count is 0.
        TObjectIterator_Unlock(&itr);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_TRUE(itr.fIsDone(&itr));
    EXPECT_FALSE(TObjectIterator_Next(&itr));

    itr.fFirst(&itr);
    TObjectIterator_Lock(&itr);
    {
        TovaExpectAsserts asserts;
        TObjectIterator_Next(&itr);
        EXPECT_TRUE(asserts.Saw("self->fLockCount == 0"));
    }
    itr.fFirst(&itr);
    // This pairs with the Lock made before the refused Next, so that the iterator is finalized
    // with nothing locked.
    TObjectIterator_Unlock(&itr);
    EXPECT_EQ(TObjectIterator_Finalize(&itr), 0);

    // The plain iterator has no Lock: nothing is locked, nil is answered.
    TListIterator_Initialize(&fList, &itr);
    itr.fFirst(&itr);
    EXPECT_EQ(TObjectIterator_Lock(&itr), nullptr);
    EXPECT_EQ(TObjectIterator_Unlock(&itr), 0);
}

}  // namespace
