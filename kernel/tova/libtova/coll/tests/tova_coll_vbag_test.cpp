// Variable-size item bag: holder sizes, carving, merging, page release, reports.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/testing/tova_testing.h"
#include "coll_test_support.h"

namespace {

class VarBagTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TVarBag_Initialize(&bag));
    }
    void TearDown() override
    {
        TVarBag_Finalize(&bag);
        TovaTankTest::TearDown();
    }
    // Page header fields of the page holding `pix`.
    int32_t PageFreeCount(tova_pix pix)
    {
        const uint8_t* page = TovaColl_LockAt(&bag.fNode, pix & ~0x3FFu);
        const int32_t n = TovaColl_Get16(page);
        TovaColl_UnlockAt(&bag.fNode, pix & ~0x3FFu);
        return n;
    }
    TVarBag bag;
};

TEST_F(VarBagTest, ScanLevelsSkipOnlyPagesFirstFitWouldPass)
{
    // A random mix of sizes and frees, run once with every page examined and
    // once with the pages the scan levels skip: the same holders every time.
    auto run = [&](bool levels) {
        TVarBag_SetScanLevels(levels ? tova_true : tova_false);
        TVarBag_Clear(&bag);
        std::vector<tova_pix> live, chosen;
        uint32_t seed = 4242;
        auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int step = 0; step < 6000; ++step) {
            if (live.empty() || next(100) < 60) {
                const uint32_t r = next(100);
                const int32_t size = int32_t(r < 70 ? 1 + next(40) : r < 95 ? 40 + next(300) : 300 + next(700));
                const tova_pix pix = TVarBag_NewItem(&bag, size);
                chosen.push_back(pix);
                if (pix) live.push_back(pix);
            } else {
                const size_t i = next(uint32_t(live.size()));
                TVarBag_DeleteItem(&bag, live[i]);
                live[i] = live.back();
                live.pop_back();
            }
        }
        TVarBag_Clear(&bag);
        TVarBag_SetScanLevels(tova_true);
        return chosen;
    };
    const std::vector<tova_pix> everyPage = run(false);
    EXPECT_EQ(run(true), everyPage);
}

TEST_F(VarBagTest, HolderSizesAndLimits)
{
    struct Row {
        const char* name;
        int32_t header;
        int32_t size;
        int32_t holder;  // 0: refused as too big
    };
    const Row rows[] = {
        {"1 byte, no header", 0, 1, 8},
        {"largest without header", 0, 1016, 1020},
        {"one byte too many", 0, 1017, 0},
        {"largest with a 16-byte header", 16, 1000, 1020},
        {"one too many with a 16-byte header", 16, 1001, 0},
        {"odd header rounds up", 5, 3, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVarBag b;
        ASSERT_TRUE(TVarBag_InitializeX(&b, row.header));
        TovaExpectAsserts asserts;
        const tova_pix pix = TVarBag_NewItem(&b, row.size);
        if (row.holder == 0) {
            EXPECT_EQ(pix, tova_pix_nil);
            EXPECT_TRUE(asserts.Saw("TVarBag_AllocHolder(): Item size is too big."));
        } else {
            ASSERT_NE(pix, tova_pix_nil);
            EXPECT_EQ(TVarBag_HolderSize(&b, pix), row.holder);
            // The first item of an empty bag sits at the end of page 0.
            EXPECT_EQ(pix, tova_pix(1024 - row.holder));
            EXPECT_EQ(asserts.Count(), 0u);
            TVarBag_DeleteItem(&b, pix);
        }
        EXPECT_TRUE(TVarBag_IsEmpty(&b));
        TVarBag_Finalize(&b);
    }
}

TEST_F(VarBagTest, ItemsAreCarvedDownwardAndSlackStaysWithTheItem)
{
    const tova_pix a = TVarBag_NewItem(&bag, 8);  // n = 12
    const tova_pix b = TVarBag_NewItem(&bag, 8);
    EXPECT_EQ(a, 1012u);
    EXPECT_EQ(b, 1000u);
    // Leave a free holder of 1020 - 24 - 968 = 28 bytes, then ask for 20 (n = 24):
    // the 4 bytes left over do not make a holder of their own.
    const tova_pix c = TVarBag_NewItem(&bag, 964);
    EXPECT_EQ(TVarBag_HolderSize(&bag, c), 968);
    const tova_pix d = TVarBag_NewItem(&bag, 20);
    EXPECT_EQ(d, 4u);
    EXPECT_EQ(TVarBag_HolderSize(&bag, d), 28);
    EXPECT_EQ(PageFreeCount(a), 0);
    TVarBag_DeleteItem(&bag, d);
    EXPECT_EQ(PageFreeCount(a), 1);
    // The whole 28-byte holder came back: an item needing 28 fits again.
    EXPECT_EQ(TVarBag_NewItem(&bag, 24), 4u);
    EXPECT_EQ(bag.fAllocatedBytes, 12 + 12 + 968 + 28);
}

TEST_F(VarBagTest, FreeingEveryItemInAnyOrderReleasesThePageAndTheTable)
{
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}, {1, 3, 0, 2, 4}};
    for (const auto& order : orders) {
        std::vector<tova_pix> items;
        for (int i = 0; i < 5; ++i) items.push_back(TVarBag_NewItem(&bag, 10 + 30 * i));
        for (int k : order) TVarBag_DeleteItem(&bag, items[size_t(k)]);
        EXPECT_TRUE(TVarBag_IsEmpty(&bag));
        EXPECT_EQ(bag.fNode.fUsedPages, 0);
        EXPECT_EQ(bag.fNode.fHandles, nullptr);
        EXPECT_EQ(bag.fAllocatedBytes, 0);
    }
}

TEST_F(VarBagTest, FreeingTheMiddleOfThreeMergesWithBothNeighbours)
{
    std::vector<tova_pix> items;  // laid out downward: items[4] lowest
    for (int i = 0; i < 5; ++i) items.push_back(TVarBag_NewItem(&bag, 40));
    TVarBag_DeleteItem(&bag, items[1]);
    TVarBag_DeleteItem(&bag, items[3]);
    EXPECT_EQ(PageFreeCount(items[0]), 3);  // the big rest, items[3], items[1]
    TVarBag_DeleteItem(&bag, items[2]);
    EXPECT_EQ(PageFreeCount(items[0]), 2);
    // The free list: the rest below the items, then one holder of 3 x 44 bytes.
    const uint8_t* page = TovaColl_LockAt(&bag.fNode, 0);
    const int32_t first = TovaColl_Get16(page + 2);
    const int32_t second = TovaColl_Get16(page + first + 2);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(TovaColl_Get16(page + first), int32_t(items[4]) - 4);
    EXPECT_EQ(second, int32_t(items[3]));
    EXPECT_EQ(TovaColl_Get16(page + second), 3 * 44);
    EXPECT_EQ(TovaColl_Get16(page + second + 2), TOVA_VARBAG_NEXT_FREE_NONE);
    TovaColl_UnlockAt(&bag.fNode, 0);
}

// A page whose free list is damaged (a link that does not run upward inside
// the page, a count that disagrees with the list) is reported by the walk
// that meets it, which then stops instead of going round the list for ever
// or reading outside the page.
TEST_F(VarBagTest, ADamagedFreeListIsReportedAndEndsTheWalk)
{
    const struct {
        const char* name;
        int32_t at;  // page offset of the 16-bit word to damage
        int32_t value;
        bool allocate;  // else free the middle item
    } rows[] = {
        {"a link back to the first free holder", 1012 + 2, 4, true},
        {"a link to itself", 4 + 2, 4, false},
        {"no free holder counted but one listed", 0, 0, true},
        {"a first link out of the page", 2, 1100, true},
        {"a link out of the page", 1012 + 2, 1100, true},
        {"a link out of the page, met by a free", 4 + 2, 1100, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TVarBag_Clear(&bag);
        const tova_pix a = TVarBag_NewItem(&bag, 8);  // 1012
        const tova_pix b = TVarBag_NewItem(&bag, 8);  // 1000
        const tova_pix c = TVarBag_NewItem(&bag, 8);  // 988
        ASSERT_EQ(a, 1012u);
        TVarBag_DeleteItem(&bag, c);
        TVarBag_DeleteItem(&bag, a);  // free list: 4 (996 bytes), then 1012 (12 bytes)
        uint8_t* page = TovaColl_LockAt(&bag.fNode, 0);
        TovaColl_Put16(page + row.at, row.value);
        TovaColl_UnlockAt(&bag.fNode, 0);
        TovaExpectAsserts asserts;
        if (row.allocate)
            (void)TVarBag_NewItem(&bag, 1000);
        else
            TVarBag_DeleteItem(&bag, b);
        EXPECT_GE(asserts.Count(), 1u);
    }
    TVarBag_Clear(&bag);
}

TEST_F(VarBagTest, AFreedPageSlotIsReusedBeforeTheNodeGrows)
{
    const tova_pix p0 = TVarBag_NewItem(&bag, 1016);
    const tova_pix p1 = TVarBag_NewItem(&bag, 1016);
    const tova_pix p2 = TVarBag_NewItem(&bag, 1016);
    EXPECT_EQ(p0 >> 10, 0u);
    EXPECT_EQ(p1 >> 10, 1u);
    EXPECT_EQ(p2 >> 10, 2u);
    TVarBag_DeleteItem(&bag, p1);
    EXPECT_EQ(bag.fNode.fUsedPages, 2);
    EXPECT_EQ(TVarBag_NewItem(&bag, 1016), p1);
    EXPECT_EQ(bag.fLastPage, 2048);
}

TEST_F(VarBagTest, DataSurvivesCompactionAndDuplicatesCopyIt)
{
    std::vector<tova_pix> items;
    for (int i = 0; i < 200; ++i) {
        const std::string text = "item " + std::to_string(i);
        const tova_pix pix = TVarBag_NewZeroItem(&bag, 20 + i % 50);
        TVarBag_CopyIn(&bag, pix, 0, int32_t(text.size() + 1), text.c_str());
        items.push_back(pix);
        // Other blocks come and go so that the pages move.
        tova_handle h = tova_std_handle_alloc(700);
        if (i % 3) tova_std_handle_free(h);
        else tova_std_handle_free(h), tova_std_memory_compact();
    }
    tova_std_memory_compact();
    for (int i = 0; i < 200; i += 7) {
        char text[32] = {};
        TVarBag_CopyOut(&bag, items[size_t(i)], 0, 16, text);
        EXPECT_EQ(std::string(text), "item " + std::to_string(i));
    }
    const tova_pix copy = TVarBag_DuplicateItem(&bag, items[10]);
    ASSERT_NE(copy, tova_pix_nil);
    EXPECT_EQ(TVarBag_HolderSize(&bag, copy), TVarBag_HolderSize(&bag, items[10]));
    const char* data = static_cast<const char*>(TVarBag_LockItem(&bag, copy));
    EXPECT_STREQ(data, "item 10");
    TVarBag_UnlockItem(&bag, copy);
    EXPECT_EQ(TovaTankUsage().fLocated, 0);
}

TEST_F(VarBagTest, NilPixIsReportedByEveryOperation)
{
    char buf[4];
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"TVarBag_FreeHolder", [&] { TVarBag_FreeHolder(&bag, tova_pix_nil); }},
        {"TVarBag_Locate", [&] { EXPECT_EQ(TVarBag_Locate(&bag, tova_pix_nil), nullptr); }},
        {"TVarBag_Unlocate", [&] { TVarBag_Unlocate(&bag, tova_pix_nil); }},
        {"TVarBag_CopyOut",
         [&] {
             // Nothing was read: the caller gets zeros, not what its buffer held.
             memset(buf, 0x5A, sizeof(buf));
             TVarBag_CopyOut(&bag, tova_pix_nil, 0, 4, buf);
             EXPECT_EQ(std::string(buf, sizeof(buf)), std::string(sizeof(buf), '\0'));
         }},
        {"TVarBag_CopyIn", [&] { TVarBag_CopyIn(&bag, tova_pix_nil, 0, 4, buf); }},
        {"TVarBag_DuplicateItem", [&] { EXPECT_EQ(TVarBag_DuplicateItem(&bag, tova_pix_nil), tova_pix_nil); }},
        {"TVarBag_LockItem", [&] { EXPECT_EQ(TVarBag_LockItem(&bag, tova_pix_nil), nullptr); }},
        {"TVarBag_UnlockItem", [&] { TVarBag_UnlockItem(&bag, tova_pix_nil); }},
    };
    ExpectEachReportsAnInvalidPix(ops);
    TovaExpectAsserts asserts;
    // An item of a page that was never made reads as zeros too.
    memset(buf, 0x5A, sizeof(buf));
    TVarBag_CopyOut(&bag, 64 * 1024 + 8, 0, 4, buf);
    EXPECT_EQ(std::string(buf, sizeof(buf)), std::string(sizeof(buf), '\0'));
    TVarBag_FreeHolder(&bag, 5000);
    EXPECT_TRUE(asserts.Saw("TVarBag_FreeHolder(): Try to free the item that does not exist."));
    // Freeing an item twice is refused and leaves the page intact.
    const tova_pix keep = TVarBag_NewItem(&bag, 30);
    const tova_pix twice = TVarBag_NewItem(&bag, 30);
    TVarBag_DeleteItem(&bag, twice);
    asserts.Clear();
    TVarBag_DeleteItem(&bag, twice);
    EXPECT_TRUE(asserts.Saw("TVarBag_FreeHolder(): Try to free the item that does not exist."));
    EXPECT_EQ(bag.fItems, 1);
    TVarBag_DeleteItem(&bag, keep);
    EXPECT_EQ(bag.fNode.fUsedPages, 0);
}

std::vector<std::string> gEvents;
void RecordEvent(int32_t event, TMemNode*, tova_pix pix, int32_t amount)
{
    gEvents.push_back(std::to_string(event) + ":" + std::to_string(pix) + ":" + std::to_string(amount));
}

TEST_F(VarBagTest, DebugNotificationsPairEveryLock)
{
    TMemNode_SetDebugNotifyProc(RecordEvent);
    gEvents.clear();
    const tova_pix pix = TVarBag_NewItem(&bag, 10);  // n = 16
    TVarBag_LockItem(&bag, pix);
    TVarBag_UnlockItem(&bag, pix);
    TVarBag_DeleteItem(&bag, pix);
    TovaFailAllocationAt(1);
    EXPECT_EQ(TVarBag_NewItem(&bag, 10), tova_pix_nil);
    TovaFailAllocationAt(0);
    TMemNode_SetDebugNotifyProc(nullptr);
    const std::vector<std::string> expected = {"1:1008:16", "5:1008:1", "5:1008:-1", "4:1008:1", "4:1008:-1",
                                               "2:1008:0", "1:0:10"};
    EXPECT_EQ(gEvents, expected);
}

TEST_F(VarBagTest, StatisticsLine)
{
    TovaClearDebugText();
    TVarBag_PrintStatistics(&bag, tova_false, 8);
    EXPECT_EQ(TovaDebugText(), "Allocated: 0/0 (--%); Nodes: 0 (-- bytes per node); Overhead: --%");
    TVarBag_NewItem(&bag, 96);  // holder 100
    TVarBag_NewItem(&bag, 96);
    TovaClearDebugText();
    TVarBag_PrintStatistics(&bag, tova_true, 6);
    EXPECT_EQ(TovaDebugText(), "Allocated: 200/1024 (19%); Nodes: 2 (100 bytes per node); Overhead: 8%");
}

TEST_F(VarBagTest, OutOfMemoryChangesNothing)
{
    const tova_pix first = TVarBag_NewItem(&bag, 1000);
    TovaFailEachAllocation(
        [&] {
            const tova_pix pix = TVarBag_NewItem(&bag, 500);  // needs a second page
            if (!pix) return false;
            TVarBag_DeleteItem(&bag, pix);
            return true;
        },
        [&] {
            EXPECT_EQ(bag.fItems, 1);
            EXPECT_EQ(bag.fAllocatedBytes, TVarBag_HolderSize(&bag, first));
        });
}

}  // namespace

namespace {

// The lock balance of every handle, from the tank's lock events.
std::vector<std::pair<uintptr_t, intptr_t>> gLocks;
void CountLocks(int32_t event, uintptr_t handle, void*, intptr_t delta, int32_t, uint32_t, TTank*, TTank*)
{
    if (event != TOVA_MEMORY_EV_HANDLE_LOCK) return;
    for (auto& entry : gLocks)
        if (entry.first == handle) {
            entry.second += delta;
            return;
        }
    gLocks.emplace_back(handle, delta);
}
intptr_t LockBalance()
{
    intptr_t sum = 0;
    for (const auto& entry : gLocks) sum += entry.second;
    return sum;
}

}  // namespace

TEST_F(VarBagTest, AHoldLeavesEveryPageWithTheLocksItWouldHaveHad)
{
    // Two items a page over more pages than the hold has slots, so that slots
    // are taken over and pages are locked past a busy slot.
    std::vector<tova_pix> items;
    for (int i = 0; i < 120; ++i) {
        const tova_pix pix = TVarBag_NewZeroItem(&bag, 480);
        ASSERT_NE(pix, tova_pix_nil);
        TVarBag_CopyIn(&bag, pix, 0, sizeof(i), &i);
        items.push_back(pix);
    }
    tova_std_memory_debug_set_notify_proc(CountLocks);
    gLocks.clear();
    TVarBag_LockItem(&bag, items[3]);  // taken before the hold, given back in it
    TVarBagHold hold;
    TVarBag_BeginHold(&bag, &hold);
    TVarBagHold inner;
    TVarBag_BeginHold(&bag, &inner);  // an outer hold serves
    EXPECT_EQ(inner.fBag, nullptr);
    TVarBag_UnlockItem(&bag, items[3]);
    std::vector<int*> kept;
    for (size_t i = 0; i < items.size(); i += 5) {
        auto* data = static_cast<int*>(TVarBag_LockItem(&bag, items[i]));
        if (i % 10 == 0) kept.push_back(data);  // still locked when the hold ends
        else TVarBag_UnlockItem(&bag, items[i]);
    }
    // Allocations and a freed page during the hold; the kept addresses stay good.
    TVarBag_DeleteItem(&bag, items[118]);
    TVarBag_DeleteItem(&bag, items[119]);
    items.resize(118);
    for (int i = 0; i < 30; ++i) items.push_back(TVarBag_NewZeroItem(&bag, 300));
    tova_std_memory_compact();
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(*kept[k], int(k * 10));
    TVarBag_EndHold(&inner);
    EXPECT_EQ(bag.fHold, &hold);
    TVarBag_EndHold(&hold);
    EXPECT_EQ(bag.fHold, nullptr);
    EXPECT_EQ(LockBalance(), intptr_t(kept.size()));
    for (size_t k = 0; k < kept.size(); ++k) TVarBag_UnlockItem(&bag, items[k * 10]);
    EXPECT_EQ(LockBalance(), 0);
    for (const auto& entry : gLocks) EXPECT_EQ(entry.second, 0) << "handle " << entry.first;

    // A clear during a hold gives the hold's pages back; the hold ends empty.
    gLocks.clear();
    TVarBag_BeginHold(&bag, &hold);
    TVarBag_LockItem(&bag, items[0]);
    TVarBag_UnlockItem(&bag, items[0]);
    TVarBag_Clear(&bag);
    TVarBag_EndHold(&hold);
    tova_std_memory_debug_set_notify_proc(nullptr);
    EXPECT_EQ(LockBalance(), 0);
    for (int i = 0; i < 100; ++i) {
        const tova_pix pix = TVarBag_NewZeroItem(&bag, 480);
        ASSERT_NE(pix, tova_pix_nil);
        EXPECT_EQ(*static_cast<int*>(TVarBag_LockItem(&bag, pix)), 0);
        TVarBag_UnlockItem(&bag, pix);
    }
}
