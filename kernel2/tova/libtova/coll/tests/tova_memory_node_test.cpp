// Memory nodes: pages made on demand, the table grown to the page needed, and
// the categories the pages are recorded under.
#include "tova/libtova/coll/tests/coll_test_support.h"
#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/coll/tova_coll_tree.h"

using namespace tova2;

namespace {

class MemNodeTest : public Tova2MemoryTest {};

TEST_F(MemNodeTest, APageFarOutGrowsTheTableToItAndMakesOnlyIt)
{
    TMemNode node;
    ASSERT_TRUE(TMemNode_Init(&node));
    EXPECT_EQ(node.fHandleSize, 2);
    EXPECT_FALSE(node.fHandles[0] || node.fHandles[1]);

    const tova_handle page = TMemNode_PageAt(&node, 40960);
    ASSERT_TRUE(page);
    EXPECT_EQ(node.fHandleSize, 11);
    EXPECT_EQ(node.fUsedPages, 1);
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_FALSE(node.fHandles[n]) << n;
    EXPECT_TRUE(node.fHandles[10] == page);

    // The same page again allocates nothing.
    const int32_t used = UsedBlocks();
    EXPECT_TRUE(TMemNode_PageAt(&node, 40960 + 4095) == page);
    EXPECT_EQ(UsedBlocks(), used);

    // A new page is zero-filled, whatever the freed block held.
    auto* bytes = static_cast<uint8_t*>(TMemNode_LocateOffset(&node, 40960));
    for (int32_t i = 0; i < TOVA_MEMNODE_PAGE_SIZE; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    TMemNode_UnlocateOffset(&node, 40960);

    EXPECT_EQ(TMemNode_DropPage(&node, 40960), 0);
    TovaExpectAsserts asserts;
    TMemNode_ReleasePages(&node);
    EXPECT_EQ(asserts.Count(), 0u);
    // A page past the table is reported, not looked up.
    EXPECT_EQ(TMemNode_DropPage(&node, 11 * TOVA_MEMNODE_PAGE_SIZE), 0);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.Saw("n < self->fHandleSize"));
    EXPECT_EQ(node.fHandleSize, 11);
    TMemNode_Done(&node);
}

TEST_F(MemNodeTest, APageThatCannotBeMadeLeavesTheGrownTableAndNoPage)
{
    TMemNode node;
    ASSERT_TRUE(TMemNode_Init(&node));
    // Fragments beside the old and the grown table keep their fragment
    // blocks, so the table moves without a block coming free.
    void* room = tova2::tova_std_memory_alloc(40);
    void* beside = tova2::tova_std_memory_alloc(8);
    {
        AreaExhausted full;
        EXPECT_FALSE(TMemNode_PageAt(&node, 8 * TOVA_MEMNODE_PAGE_SIZE));
        EXPECT_EQ(node.fUsedPages, 0);
        EXPECT_EQ(node.fHandleSize, 9);
    }
    tova2::tova_std_memory_free(room);
    tova2::tova_std_memory_free(beside);
    EXPECT_TRUE(TMemNode_PageAt(&node, 8 * TOVA_MEMNODE_PAGE_SIZE));
    EXPECT_EQ(node.fUsedPages, 1);
    TMemNode_Done(&node);
}

TEST_F(MemNodeTest, EveryCollectionAnswersNilWhenNoPageCanBeMade)
{
    TBag bag;
    TList list;
    TVarBag vbag;
    TTree tree;
    ASSERT_TRUE(TBag_Init(&bag, 8) && TOpaqueList_Init(&list) && TVarBag_Init(&vbag) && TTree_Init(&tree));
    const tova_pix first = TOpaqueList_AddAfter(&list, tova_pix_nil, 1);
    // Fill the list's page so that the next item needs a new one.
    while (list.fBag.fNode.fUsedPages == 1 && list.fLength < list.fBag.fHoldersPerPage)
        TOpaqueList_AddBefore(&list, tova_pix_nil, 2);
    {
        AreaExhausted full;
        EXPECT_EQ(TBag_AddItem(&bag), tova_pix_nil);
        EXPECT_EQ(bag.fItems, 0);
        EXPECT_EQ(TOpaqueList_AddAfter(&list, first, 3), tova_pix_nil);
        EXPECT_EQ(list.fLength, list.fBag.fHoldersPerPage);
        EXPECT_EQ(TVarBag_AddItem(&vbag, 10), tova_pix_nil);
        EXPECT_TRUE(TVarBag_IsEmpty(&vbag));
        EXPECT_EQ(TTree_AddZeroNode(&tree, 10), tova_pix_nil);
        EXPECT_EQ(tree.fBag.fItems, 0);
    }
    EXPECT_EQ(TList_ItemAt(&list, 1), TList_Next(&list, first));
    for (TMemNode* node : {&bag.fNode, &list.fBag.fNode, &vbag.fNode, &tree.fBag.fNode})
        TSpecArray_Release(node);
}

TEST_F(MemNodeTest, PagesAreRecordedAsMemNodeOverTheCollectionsCategory)
{
    TBag bag;
    ASSERT_TRUE(TBag_Init(&bag, 12));
    EXPECT_EQ(bag.fNode.fFrom, tova2::TOVA_MEMFROM_TBAG);
    EXPECT_EQ(CategoryOfFragment(bag.fNode.fHandles), tova2::TOVA_MEMFROM_TBAG * 256 + tova2::TOVA_MEMFROM_TMEMNODE);

    // Whatever category is current when an item is added.
    tova_pix pix;
    {
        tova2::TovaMemoryFromScope other(60);
        pix = TBag_AddItem(&bag);
        EXPECT_EQ(tova2::gTova_MemoryFromStack, 60u);
    }
    ASSERT_TRUE(pix);
    EXPECT_EQ(CategoryOfPage(bag.fNode.fHandles[0]), tova2::TOVA_MEMFROM_TBAG * 256 + tova2::TOVA_MEMFROM_TMEMNODE);
    EXPECT_EQ(tova2::gTova_MemoryFromStack, 0u);
    TSpecArray_Release(&bag.fNode);
}

}  // namespace
