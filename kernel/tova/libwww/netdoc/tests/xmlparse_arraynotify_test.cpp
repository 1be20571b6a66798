// The containers' change notification set through the document tree: a
// written fast-array item is told with code 5 once it is let go, a tree's item
// locks reach the procedure while it is set, and nothing does after.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

namespace {

struct Event {
    int32_t fEvent;
    TMemNode* fNode;
    tova_pix fPix;
    int32_t fAmount;
    uint32_t fSeen;  // code 5 on release: the item's word as the procedure reads it
};
std::vector<Event> gEvents;
void Record(int32_t event, TMemNode* node, tova_pix pix, int32_t amount)
{
    uint32_t seen = 0;
    if (event == 5 && amount < 0) {
        // The page is let go before the telling: the procedure locks it itself.
        tova_handle page = tova_handle_nil;
        const void* at = TMemNode_LocateHandle(node, pix, &page);
        std::memcpy(&seen, at, sizeof(seen));
        tova_std_handle_unlock(page);
    }
    gEvents.push_back({event, node, pix, amount, seen});
}

class ArrayNotifyTest : public TovaTankTest {};

TEST_F(ArrayNotifyTest, AWrittenFastArrayItemIsToldWithCode5)
{
    TFastArray array;
    ASSERT_TRUE(TFastArray_Initialize(&array, 8));
    gEvents.clear();
    TPageOutline_SetArrayNotify(Record);
    const uint32_t record[2] = {0xA5A5F00Du, 7};
    const int32_t first = TFastArray_Append(&array, record);
    const int32_t second = TFastArray_Append(&array, record);
    TPageOutline_SetArrayNotify(nullptr);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    std::vector<tova_pix> told;
    for (const Event& e : gEvents)
        if (e.fEvent == 5 && e.fAmount == -1 && e.fNode == &array.fNode) {
            EXPECT_EQ(e.fSeen, record[0]) << "told after the item was written";
            told.push_back(e.fPix);
        }
    EXPECT_EQ(told, (std::vector<tova_pix>{0, 8})) << "each item by its offset in the array";
    TFastArray_Finalize(&array);
}

TEST_F(ArrayNotifyTest, TheProcedureHearsTheContainersUntilItIsCleared)
{
    TTree tree;
    ASSERT_TRUE(TTree_Initialize(&tree));
    gEvents.clear();
    TPageOutline_SetArrayNotify(Record);
    const tova_pix item = TTree_NewZeroItem(&tree, 16);
    ASSERT_NE(item, tova_pix_nil);
    (void)TTree_LockItem(&tree, item);
    TTree_UnlockItem(&tree, item);
    TPageOutline_SetArrayNotify(nullptr);
    bool heard_item = false;
    for (const Event& e : gEvents)
        heard_item = heard_item || e.fPix == item;
    EXPECT_TRUE(heard_item);
    const size_t heard = gEvents.size();
    (void)TTree_LockItem(&tree, item);
    TTree_UnlockItem(&tree, item);
    EXPECT_EQ(gEvents.size(), heard) << "nothing is told once the procedure is cleared";
    TTree_Finalize(&tree);
}

}  // namespace
