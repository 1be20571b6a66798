// The containers' change notification set through the document tree: a
// tree's item locks reach the procedure while it is set and not after.
#include <gtest/gtest.h>

#include <vector>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

namespace {

struct Event {
    int32_t fEvent;
    TMemNode* fNode;
    tova_pix fPix;
};
std::vector<Event> gEvents;
void Record(int32_t event, TMemNode* node, tova_pix pix, int32_t) { gEvents.push_back({event, node, pix}); }

class ArrayNotifyTest : public TovaTankTest {};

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
