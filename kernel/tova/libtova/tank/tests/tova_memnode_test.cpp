// Memory nodes: page tables grown on demand, located pages, the category of node memory.
#include <vector>

#include "tova/libtova/tank/tova_memnode.h"
#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_tank_check.h"

namespace {

// The tear-down checks the tank after each test, so a test that damages the heap fails even if its
// own expectations held.
class MemNodeTest : public TovaTankTest {
protected:
    void TearDown() override
    {
        // The procedure is set without naming a node, so it would outlast the test that installed
        // it.
        TMemNode_SetDebugNotifyProc(nullptr);
        EXPECT_EQ(TankCheck(), "");
        TovaTankTest::TearDown();
    }
};

struct NodeEvents {
    // The procedure gets no user argument, so the record has to be static, and a test must clear
    // it before use.
    static inline std::vector<std::pair<int32_t, int32_t>> seen;  // event, amount
    static void Proc(int32_t event, TMemNode*, tova_pix, int32_t amount) { seen.emplace_back(event, amount); }
};

TEST_F(MemNodeTest, NewPageGrowsTheTableToTheOffset)
{
    TMemNode node;
    uint32_t saved = gTova_MemoryFrom;
    // The category is in force only while the node is initialized. It is restored before any page
    // is made, so the page can get it only from the node's own fFrom.
    gTova_MemoryFrom = TOVA_MEMFROM_TVARBAG;
    ASSERT_TRUE(TMemNode_Initialize(&node));
    gTova_MemoryFrom = saved;
    EXPECT_EQ(node.fHandleSize, 2);
    EXPECT_EQ(node.fUsedPages, 0);
    EXPECT_EQ(node.fFrom, uint32_t(TOVA_MEMFROM_TVARBAG));
    // Multiplying by 256 moves the outer category one byte up and leaves the low byte for the
    // newest one.
    EXPECT_EQ(tova_std_memory_debug_from(node.fHandles), uint32_t(TOVA_MEMFROM_TVARBAG) * 256 + TOVA_MEMFROM_TMEMNODE);

    // Offset 5000 lies in page 4 (5000 / 1024), so the table grows from 2 slots to 5, just enough
    // for index 4. The slots below stay empty.
    tova_handle page = TMemNode_NewPage(&node, 5000);
    ASSERT_TRUE(page);
    EXPECT_EQ(node.fHandleSize, 5);
    EXPECT_EQ(node.fUsedPages, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(node.fHandles[i]) << "slot " << i;
    EXPECT_EQ(node.fHandles[4], page);
    EXPECT_EQ(TMemNode_NewPage(&node, 4096), page);  // the same page for every offset in it
    EXPECT_EQ(tova_std_handle_size(page), 1024);
    // Both allocations record the node's category under "[TMemNode]".
    void* block = tova_std_handle_lock(page);
    EXPECT_EQ(tova_std_memory_debug_from(block), uint32_t(TOVA_MEMFROM_TVARBAG) * 256 + TOVA_MEMFROM_TMEMNODE);
    EXPECT_EQ(tova_std_memory_debug_from(node.fHandles), uint32_t(TOVA_MEMFROM_TVARBAG) * 256 + TOVA_MEMFROM_TMEMNODE);
    EXPECT_EQ(static_cast<uint8_t*>(block)[100], 0);  // pages are zero-filled
    tova_std_handle_unlock(page);

    TMemNode_FreePage(&node, 5000);  // the last page takes the table with it
    EXPECT_EQ(node.fHandles, nullptr);
    EXPECT_EQ(node.fHandleSize, 0);
    EXPECT_EQ(node.fUsedPages, 0);
    // And the node grows again from nothing.
    ASSERT_TRUE(TMemNode_NewPage(&node, 10));
    // Offset 10 needs slot 0 only: a table regrown from nothing gets the size required, not the
    // initial two slots.
    EXPECT_EQ(node.fHandleSize, 1);
    TMemNode_Finalize(&node);
    EXPECT_EQ(node.fHandles, nullptr);
}

TEST_F(MemNodeTest, LocateAddressesByPix)
{
    NodeEvents::seen.clear();
    TMemNode_SetDebugNotifyProc(NodeEvents::Proc);
    TMemNode node;
    ASSERT_TRUE(TMemNode_Initialize(&node));
    tova_handle page = TMemNode_NewPage(&node, 3 * 1024);
    // This is page 3, byte 0x123 within the page.
    const tova_pix pix = 3 * 1024 + 0x123;
    tova_handle got = tova_handle_nil;
    // The located page comes back locked, and the caller must unlock it through the handle stored
    // in got.
    uint8_t* p = static_cast<uint8_t*>(TMemNode_LocateHandle(&node, pix, &got));
    EXPECT_EQ(got, page);
    uint8_t* base = static_cast<uint8_t*>(BlockOf(page.fId));
    EXPECT_EQ(p, base + 0x123);
    EXPECT_EQ(LockCountOf(page.fId), 1);
    tova_std_handle_unlock(got);
    EXPECT_EQ(TMemNode_Locate(&node, pix), base + 0x123);
    // TMemNode_Locate locks the page too but hands out no handle, so the lock is released through
    // the page's own.
    tova_std_handle_unlock(page);
    EXPECT_EQ(TMemNode_PageHandle(&node, pix), page);
    {
        TovaExpectAsserts asserts;
        // Page 3 gave the table four slots, so slot 1 exists but is empty: this tests a missing
        // page, not an index past the end.
        EXPECT_EQ(TMemNode_Locate(&node, 1024), nullptr);  // no page 1
        TMemNode_FreePage(&node, 1024);
        EXPECT_TRUE(asserts.Saw("self->fHandles[n]"));
        EXPECT_EQ(TMemNode_NewPage(&node, -1), tova_handle_nil);
        EXPECT_TRUE(asserts.Saw("in_offset >= 0"));
    }
    TMemNode_Finalize(&node);
    std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {4, 1}, {5, 1}, {5, 1}, {3, 0}, {6, 0}};
    // The whole list is compared, so an extra, missing or reordered event fails the test.
    EXPECT_EQ(NodeEvents::seen, expected);
}

TEST_F(MemNodeTest, OutOfMemoryLeavesTheNodeUsable)
{
    TMemNode node;
    ASSERT_TRUE(TMemNode_Initialize(&node));
    tova_handle first = TMemNode_NewPage(&node, 0);
    ASSERT_TRUE(first);
    // Page 20 needs 21 slots, so the table must grow as well as the page be allocated, and either
    // step can fail. After a failure the page count and the first page must be unchanged; the
    // table's size is left unchecked.
    int runs = TovaFailEachAllocation(
        [&] { return bool(TMemNode_NewPage(&node, 20 * 1024)); },
        [&] {
            EXPECT_EQ(node.fUsedPages, 1);
            EXPECT_EQ(node.fHandles[0], first);
        });
    EXPECT_GE(runs, 1);
    EXPECT_EQ(node.fUsedPages, 2);
    TMemNode_Finalize(&node);
}

}  // namespace
