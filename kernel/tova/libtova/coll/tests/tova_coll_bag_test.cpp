// Bags, lists and iterators: holder order, circular links, nth item, visits, compaction.
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/testing/tova_testing.h"
#include "coll_test_support.h"

namespace {

// Builds bags and linked lists on small pages, with item sizes chosen so that the place of each
// holder can be worked out by hand. A list keeps its items in a bag of its own (fBag) and names
// them by the same tova_pix, so the list tests read words and check leftovers through that bag.
// Visits and iterators walk the lists while the heap is compacted under them. A visit has to be
// begun before it moves and ended afterwards; an iterator needs its lock returned before it steps.
class BagTest : public TovaTankTest {};

TEST_F(BagTest, HolderLayoutAndLimits)
{
    TBag bag;
    ASSERT_TRUE(TBag_Initialize(&bag, 4));
    // Eight bytes of each 1024-byte page are not available to holders, which leaves 1016 / 4 =
    // 254.
    EXPECT_EQ(bag.fHoldersPerPage, 254);
    // A pix is the page number times 1024 plus the offset in the page. The first holder is at 8,
    // so no item gets the value 0, which loops over a list take as nil.
    EXPECT_EQ(TBag_NewItem(&bag), 8u);
    EXPECT_EQ(TBag_NewItem(&bag), 12u);
    // The last of these lands at 8 + 253 * 4 = 1020, still on page 0.
    for (int i = 2; i < 254; ++i) EXPECT_LT(TBag_NewItem(&bag), 1024u);
    EXPECT_EQ(TBag_NewItem(&bag), 1024u + 8);  // the 255th starts page 1
    TBag_Finalize(&bag);

    struct Row {
        const char* name;
        int32_t header, size;
        const char* report;
    };
    // Header and item together may take 1016 bytes: 1017 is one too many, and 8 + 1012 = 1020 is
    // too much as well.
    const Row rows[] = {
        {"too big", 0, 1017, "TBag_InitializeX(): Item size is too big."},
        {"too big with header", 8, 1012, "TBag_InitializeX(): Item size is too big."},
        {"empty item", 0, 0, "in_item_size > 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TovaExpectAsserts asserts;
        // The refused bag is not finalized; the same variable is initialized again in the next
        // round.
        EXPECT_FALSE(TBag_InitializeX(&bag, row.header, row.size));
        EXPECT_TRUE(asserts.Saw(row.report));
    }
    // 8 + 1008 = 1016 fills the page exactly.
    ASSERT_TRUE(TBag_InitializeX(&bag, 8, 1008));  // exactly one holder per page
    EXPECT_EQ(bag.fHoldersPerPage, 1);
    TBag_Finalize(&bag);
}

TEST_F(BagTest, FreedHoldersAreReusedLastFreedFirst)
{
    TBag bag;
    ASSERT_TRUE(TBag_Initialize(&bag, 100));  // 10 holders per page
    std::vector<tova_pix> items;
    for (int i = 0; i < 10; ++i) items.push_back(TBag_NewItem(&bag));
    const tova_pix a = items[3], b = items[7];
    // a is freed before b, so b must come back first. Once both are used again page 0 is full, and
    // the next item opens page 1.
    TBag_FreeHolder(&bag, a);
    TBag_FreeHolder(&bag, b);
    EXPECT_EQ(TBag_NewItem(&bag), b);
    EXPECT_EQ(TBag_NewItem(&bag), a);
    EXPECT_EQ(TBag_NewItem(&bag), 1024u + 8);
    // Freeing the only item of a page releases it and searches start over.
    TBag_FreeHolder(&bag, 1024u + 8);
    EXPECT_EQ(bag.fNode.fUsedPages, 1);
    EXPECT_EQ(bag.fSearchOffset, 0);
    // The pixes in this vector are all valid again, since the two freed ones were handed out a
    // second time above.
    for (tova_pix pix : items) TBag_FreeHolder(&bag, pix);
    EXPECT_TRUE(TBag_IsEmpty(&bag));
    EXPECT_EQ(bag.fNode.fUsedPages, 0);
    TBag_Finalize(&bag);
}

TEST_F(BagTest, NilPixIsReportedByEveryOperation)
{
    TList list;
    ASSERT_TRUE(TSpecList_Initialize(&list, 8));
    // Working on the bag inside a list lets one object serve both the bag and the list operations
    // of the table.
    TBag* bag = &list.fBag;
    char rec[8] = {};
    TListVisit visit{};
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"TBag_Locate", [&] { TBag_Locate(bag, tova_pix_nil); }},
        {"TBag_Unlocate", [&] { TBag_Unlocate(bag, tova_pix_nil); }},
        {"TBag_GetSpec", [&] { TBag_GetSpec(bag, tova_pix_nil, rec); }},
        {"TBag_SetSpec", [&] { TBag_SetSpec(bag, tova_pix_nil, rec); }},
        {"TBag_GetOpaque", [&] { TBag_GetOpaque(bag, tova_pix_nil); }},
        {"TBag_SetOpaque", [&] { TBag_SetOpaque(bag, tova_pix_nil, 1); }},
        {"TBag_LockItem", [&] { TBag_LockItem(bag, tova_pix_nil); }},
        {"TBag_UnlockItem", [&] { TBag_UnlockItem(bag, tova_pix_nil); }},
        {"TList_Next", [&] { TList_Next(&list, tova_pix_nil); }},
        {"TList_Unchain", [&] { TList_Unchain(&list, tova_pix_nil); }},
        {"TList_ChainAfterX", [&] { TList_ChainAfterX(&list, tova_pix_nil, tova_pix_nil, nullptr); }},
        {"TList_ChainBeforeX", [&] { TList_ChainBeforeX(&list, tova_pix_nil, tova_pix_nil, nullptr); }},
        {"TList_Order", [&] { TList_Order(&list, tova_pix_nil); }},
        {"TList_VisitAt", [&] { TList_VisitAt(&list, tova_pix_nil, &visit); }},
    };
    // The shared helper runs each closure and uses the name to tell which operation failed.
    ExpectEachReportsAnInvalidPix(ops);
    TovaExpectAsserts asserts;
    // Freeing is kept out of the table because it reports nil with a message of its own.
    TBag_FreeHolder(bag, tova_pix_nil);
    EXPECT_TRUE(asserts.Saw("TBag_FreeHolder(): pix unmatch."));
    // 5000 would lie on page 4 (4 * 1024 + 904), and this bag has no items at all.
    TBag_FreeHolder(bag, 5000);
    EXPECT_TRUE(asserts.Saw("TBag_FreeHolder(): Try to free the item that does not exist."));
    // The refused chain calls must not have counted an item.
    EXPECT_EQ(list.fLength, 0);
    TList_Finalize(&list);
}

// Gives each test an empty opaque list, whose items are plain 32-bit words, and a way to read its
// order as a string.
class ListTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The base is set up before the list and torn down after it, so the list is created and
        // finalized while the base fixture is in place.
        TovaTankTest::SetUp();
        ASSERT_TRUE(TOpaqueList_Initialize(&list));
    }
    void TearDown() override
    {
        TList_Finalize(&list);
        TovaTankTest::TearDown();
    }
    // The words in order, checked against the backward links.
    std::string Words()
    {
        std::string forward, backward;
        // The links are circular, yet TList_Next answers nil after the last item, which ends the
        // loop.
        for (tova_pix p = TList_First(&list); p; p = TList_Next(&list, p))
            forward += std::to_string(TBag_GetOpaque(&list.fBag, p));
        for (tova_pix p = TList_Last(&list); p; p = TList_Prev(&list, p))
            backward = std::to_string(TBag_GetOpaque(&list.fBag, p)) + backward;
        EXPECT_EQ(forward, backward);
        // Comparing the string size with the length works only for words of one digit, so tests
        // that call Words() must stick to 0 to 9.
        EXPECT_EQ(int32_t(forward.size()), list.fLength);
        return forward;
    }
    TList list;
};

TEST_F(ListTest, AppendAfterNilIsFirstAndInsertBeforeNilIsLast)
{
    // Nil stands for the position outside the list: after nil means the front, before nil means
    // the end.
    const tova_pix one = TOpaqueList_AppendAfter(&list, tova_pix_nil, 1);
    EXPECT_EQ(Words(), "1");
    const tova_pix two = TOpaqueList_AppendAfter(&list, tova_pix_nil, 2);
    EXPECT_EQ(Words(), "21");
    // Two items: the links are circular both ways.
    EXPECT_EQ(TList_Last(&list), one);
    // one is last and is linked on to two, but stepping from it must answer nil instead of going
    // round.
    EXPECT_EQ(TList_Next(&list, one), tova_pix_nil);
    TOpaqueList_InsertBefore(&list, tova_pix_nil, 3);
    EXPECT_EQ(Words(), "213");
    // Inserting before the first item has to make the new one the first.
    TOpaqueList_InsertBefore(&list, two, 4);
    EXPECT_EQ(Words(), "4213");
    TOpaqueList_AppendAfter(&list, one, 5);
    EXPECT_EQ(Words(), "42153");
    // A move takes the item out and chains it again with the same nil rule, here to the end and
    // below to the front.
    TList_MoveBefore(&list, tova_pix_nil, two);
    EXPECT_EQ(Words(), "41532");
    TList_MoveAfter(&list, tova_pix_nil, two);
    EXPECT_EQ(Words(), "24153");
}

TEST_F(ListTest, NthItemOrderAndUnchaining)
{
    std::vector<tova_pix> items;
    for (uint32_t w = 0; w < 5; ++w) items.push_back(TOpaqueList_InsertBefore(&list, tova_pix_nil, w));
    struct Row {
        int32_t n;
        int32_t index;  // -1: nil
    };
    // Negative numbers count from the end: with five items, -1 is index 4 and -5 is index 0. Both
    // 5 and -6 fall outside and give nil.
    const Row rows[] = {{0, 0}, {2, 2}, {3, 3}, {4, 4}, {5, -1}, {-1, 4}, {-2, 3}, {-3, 2}, {-5, 0}, {-6, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(TList_NthItem(&list, row.n), row.index < 0 ? tova_pix_nil : items[size_t(row.index)]) << row.n;
        if (row.index >= 0) {
            // TList_Order goes the opposite way, from an item to its index from the front.
            EXPECT_EQ(TList_Order(&list, items[size_t(row.index)]), row.index);
        }
    }
    // Unchaining takes the item out of the list but leaves its holder in the bag, so items[2]
    // stays a valid pix for the calls below.
    TList_Unchain(&list, items[2]);
    EXPECT_EQ(Words(), "0134");
    EXPECT_EQ(TList_Order(&list, items[2]), -1);
    EXPECT_FALSE(TList_IsChained(&list, items[2]));
    TList_Unchain(&list, items[2]);  // not linked: nothing changes
    EXPECT_EQ(Words(), "0134");
    // The order covers the first item, the last one, the first again and finally the only one
    // left.
    for (size_t i : {0u, 4u, 1u, 3u}) TList_DeleteItem(&list, items[i]);
    EXPECT_EQ(list.fFirst, tova_pix_nil);
    EXPECT_EQ(list.fLength, 0);
    EXPECT_EQ(TList_NthItem(&list, 0), tova_pix_nil);
    // This item was unchained earlier and can still be deleted. Its holder was the last one in the
    // bag, which the next check confirms.
    TList_DeleteItem(&list, items[2]);
    EXPECT_TRUE(TBag_IsEmpty(&list.fBag));
}

TEST_F(ListTest, VisitsAndIteratorsSurviveCompaction)
{
    TList records;
    ASSERT_TRUE(TSpecList_Initialize(&records, 40));  // 21 per page: 600 items span 29 pages
    char rec[40];
    for (int i = 0; i < 600; ++i) {
        snprintf(rec, sizeof rec, "r%d", i);
        ASSERT_NE(TSpecList_InsertBefore(&records, tova_pix_nil, rec), tova_pix_nil);
        // Handles of 300 to 899 bytes come and go between the inserts, so that the compaction has
        // a disturbed heap to work on.
        tova_std_handle_free(tova_std_handle_alloc(300 + i));
    }
    tova_std_memory_compact();

    TListVisit v;
    TList empty;
    ASSERT_TRUE(TOpaqueList_Initialize(&empty));
    // On an empty list the begin fails and sets the handle to nil, so there is nothing to end.
    EXPECT_FALSE(TList_BeginVisit(&empty, tova_pix_nil, &v));
    EXPECT_EQ(v.fHandle, tova_handle_nil);
    TList_Finalize(&empty);

    ASSERT_TRUE(TList_BeginVisit(&records, tova_pix_nil, &v));
    // Nothing comes before the first item. The refused step leaves the visit on r0, and the loop
    // below goes on with r1.
    EXPECT_EQ(TList_VisitPrev(&records, &v), nullptr);
    // Starts at 1 because the begin already stands on r0.
    int count = 1;
    for (char* data; (data = static_cast<char*>(TList_VisitNext(&records, &v))) != nullptr; ++count) {
        EXPECT_EQ(std::string(data), "r" + std::to_string(count));
        // data is not used after this point; the next step has to give an address that is right
        // after the compaction.
        if (count % 50 == 0) tova_std_memory_compact();
    }
    EXPECT_EQ(count, 600);
    // The failed step past the end leaves the visit on the last item.
    EXPECT_EQ(v.fIndex, TList_Last(&records));
    EXPECT_STREQ(static_cast<char*>(TList_VisitFirst(&records, &v)), "r0");
    EXPECT_STREQ(static_cast<char*>(TList_VisitLast(&records, &v)), "r599");
    EXPECT_STREQ(static_cast<char*>(TList_VisitPrev(&records, &v)), "r598");
    TList_EndVisit(&records, &v);
    // Ending the visit must leave no block located.
    EXPECT_EQ(TovaTankUsage().fLocated, 0);

    TObjectIterator it;
    TSpecListIterator_Initialize(&records, &it);
    int seen = 0;
    // The loop works through the generic iterator alone; apart from the initialize call it knows
    // nothing of lists.
    for (bool more = it.fFirst(&it); more; more = TObjectIterator_Next(&it), ++seen) {
        const char* data = static_cast<const char*>(TObjectIterator_Lock(&it));
        EXPECT_EQ(std::string(data), "r" + std::to_string(seen));
        // The lock has to be returned before the loop steps, because Next reports a lock count
        // that is not zero.
        TObjectIterator_Unlock(&it);
        if (seen % 100 == 0) tova_std_memory_compact();
    }
    EXPECT_EQ(seen, 600);
    EXPECT_TRUE(it.fIsDone(&it));
    {
        TovaExpectAsserts asserts;
        // A done iterator has no item to lock and answers nil. The attempt is still counted in
        // fLockCount, and fFirst does not reset it, which is what the later Next reports.
        EXPECT_EQ(TObjectIterator_Lock(&it), nullptr);
        EXPECT_TRUE(asserts.Saw("!TListIterator_IsDone(in_itr)"));
        it.fFirst(&it);
        asserts.Clear();
        TObjectIterator_Next(&it);  // with a lock still counted
        EXPECT_TRUE(asserts.Saw("self->fLockCount == 0"));
        // Puts the count back by hand, since the failed lock has no unlock to match it.
        it.fLockCount = 0;
    }
    TObjectIterator_Finalize(&it);
    TList_Finalize(&records);

    TOpaqueList_InsertBefore(&list, tova_pix_nil, 0xDEADBEEF);
    TOpaqueList_InsertBefore(&list, tova_pix_nil, 7);
    TOpaqueListIterator_Initialize(&list, &it);
    ASSERT_TRUE(it.fFirst(&it));
    // For an opaque list the lock answers the stored word itself, cast to a pointer. It is not an
    // address and must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(TObjectIterator_Lock(&it)), 0xDEADBEEFu);
    TObjectIterator_Unlock(&it);
    ASSERT_TRUE(TObjectIterator_Next(&it));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(TObjectIterator_Lock(&it)), 7u);
    TObjectIterator_Unlock(&it);
    EXPECT_FALSE(TObjectIterator_Next(&it));
    TObjectIterator_Finalize(&it);
}

// The list iterators are made of the named list steps, which callers also
// use on their own; a done iterator does not step on.
TEST_F(ListTest, ListIteratorsAreMadeOfTheNamedSteps)
{
    using Lock = void* (*)(TObjectIterator*);
    using Unlock = void (*)(TObjectIterator*);
    // The three kinds share their stepping functions and differ in lock and unlock. A nullptr here
    // means that the kind leaves that function unset.
    const struct {
        const char* name;
        void (*initialize)(TList*, TObjectIterator*);
        Lock lock;
        Unlock unlock;
    } rows[] = {
        {"TList", TListIterator_Initialize, nullptr, nullptr},
        {"TSpecList", TSpecListIterator_Initialize, TSpecListIterator_Lock, TSpecListIterator_Unlock},
        {"TOpaqueList", TOpaqueListIterator_Initialize, TOpaqueListIterator_Lock, nullptr},
    };
    // This local list hides the empty one of the fixture.
    TList list;
    ASSERT_TRUE(TOpaqueList_Initialize(&list));
    const tova_pix only = TOpaqueList_InsertBefore(&list, tova_pix_nil, 5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TObjectIterator it;
        row.initialize(&list, &it);
        EXPECT_EQ(it.fIsDone, TListIterator_IsDone);
        EXPECT_EQ(it.fFirst, TListIterator_First);
        EXPECT_EQ(it.fNext, TListIterator_Next);
        EXPECT_EQ(it.fLock, row.lock);
        EXPECT_EQ(it.fUnlock, row.unlock);
        EXPECT_EQ(it.fFinalize, nullptr);
        ASSERT_TRUE(TListIterator_First(&it));
        EXPECT_EQ(it.fCurrent, only);
        EXPECT_FALSE(TListIterator_Next(&it));
        EXPECT_TRUE(TListIterator_IsDone(&it));
        // The only item is linked to itself, so a step taken without looking at the done state
        // would come round to it again.
        EXPECT_FALSE(TListIterator_Next(&it));
    }
    TList_Finalize(&list);
}

// A position given for an empty list names no item of it: the report says
// which check failed, and the item becomes the list's only one.
TEST_F(ListTest, APositionInAnEmptyListIsReportedByItsCheck)
{
    const struct {
        const char* check;
        void (*chain)(TList*, tova_pix, tova_pix, void*);
    } rows[] = {
        {"in_after_this == tova_pix_nil", TList_ChainAfterX},
        {"in_before_this == tova_pix_nil", TList_ChainBeforeX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.check);
        TList list;
        ASSERT_TRUE(TSpecList_Initialize(&list, 4));
        // The stray item has a holder in the bag but is not chained, so its pix is valid and still
        // names no position in the list.
        const tova_pix stray = TBag_NewItem(&list.fBag);
        const tova_pix item = TBag_NewItem(&list.fBag);
        {
            TovaExpectAsserts asserts;
            row.chain(&list, stray, item, nullptr);
            // Exactly one report: the check on the position fails and nothing after it does.
            EXPECT_EQ(asserts.Count(), 1u);
            EXPECT_TRUE(asserts.Saw(row.check));
        }
        EXPECT_EQ(list.fFirst, item);
        EXPECT_EQ(list.fLength, 1);
        // With one item, first and last must be the same.
        EXPECT_EQ(TList_Last(&list), item);
        TList_Finalize(&list);
    }
}

// Every move of a visit that is not open (never begun, or ended) is a
// caller error that is reported; it answers nil and holds nothing.
TEST_F(ListTest, MovingAVisitThatIsNotOpenIsReported)
{
    TList list;
    ASSERT_TRUE(TOpaqueList_Initialize(&list));
    // Left uninitialized on purpose: the failed begin has to set its handle to nil before the
    // moves look at it.
    TListVisit never;
    EXPECT_FALSE(TList_BeginVisit(&list, tova_pix_nil, &never));
    // The items are added after the failed begin. With a filled list, a nil answer below cannot
    // come from the list being empty.
    ASSERT_TRUE(TOpaqueList_InsertBefore(&list, tova_pix_nil, 1));
    ASSERT_TRUE(TOpaqueList_InsertBefore(&list, tova_pix_nil, 2));
    TListVisit ended;
    // Opened and closed on a real item, so this visit once had a page and must have let go of it.
    ASSERT_TRUE(TList_BeginVisit(&list, TList_Last(&list), &ended));
    TList_EndVisit(&list, &ended);
    const struct {
        const char* name;
        void* (*move)(TList*, TListVisit*);
    } moves[] = {
        {"first", TList_VisitFirst},
        {"last", TList_VisitLast},
        {"next", TList_VisitNext},
        {"prev", TList_VisitPrev},
    };
    // Two visits times four moves, each with its own capture, so that one report is counted per
    // move.
    for (TListVisit* visit : {&never, &ended}) {
        for (const auto& move : moves) {
            SCOPED_TRACE(testing::Message() << (visit == &never ? "never begun, " : "ended, ") << move.name);
            TovaExpectAsserts asserts;
            EXPECT_EQ(move.move(&list, visit), nullptr);
            EXPECT_EQ(asserts.Count(), 1u);
            EXPECT_FALSE(visit->fHandle);
        }
    }
    TList_Finalize(&list);
}

TEST_F(ListTest, OutOfMemoryChangesNothing)
{
    TList records;
    ASSERT_TRUE(TSpecList_Initialize(&records, 500));  // 2 per page
    const char rec[500] = "x";
    // These two records fill page 0, so the insert under test has to get a new page.
    TSpecList_AppendAfter(&records, tova_pix_nil, rec);
    TSpecList_AppendAfter(&records, tova_pix_nil, rec);
    TovaFailEachAllocation(
        [&] {
            const tova_pix pix = TSpecList_InsertBefore(&records, tova_pix_nil, rec);
            if (!pix) return false;
            // Deleting the record brings both counts back to 2 after a successful run.
            TList_DeleteItem(&records, pix);
            return true;
        },
        [&] {
            EXPECT_EQ(records.fLength, 2);
            // The count of the bag is checked as well as the length, because a holder could be
            // taken and then not chained.
            EXPECT_EQ(records.fBag.fItems, 2);
        });
    TList_Finalize(&records);
}

}  // namespace
