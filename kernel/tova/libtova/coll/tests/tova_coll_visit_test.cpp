// Visits report every item they hold and leave to the memory-node instrument.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Runs a tree, a list and two paged arrays through a full visit and compares the lock events told
// on the way with the positions the visit held. Each row function builds its collection first,
// then installs the recorder, visits, ends the visit and takes the recorder out again, so building
// and finalizing leave no events. The recorder appends to one global vector, which the test
// empties before each row. Only events with this number are kept.
constexpr int32_t kItemLockEvent = 4;

// The defaulted equality lets whole event vectors be compared, so position, amount and order must
// all match.
struct Event {
    tova_pix pix;
    int32_t amount;
    bool operator==(const Event&) const = default;
};

std::vector<Event> gLockEvents;
void RecordLock(int32_t event, TMemNode*, tova_pix pix, int32_t amount)
{
    if (event == kItemLockEvent) gLockEvents.push_back({pix, amount});
}

// One row builds its collection (enough items for several pages), then visits
// the items in order through the recorder and answers the positions held, as
// the visit record named them.
struct Row {
    const char* name;
    std::function<std::vector<tova_pix>(int32_t items)> visitAll;
};

std::vector<tova_pix> VisitTree(int32_t items)
{
    TTree tree;
    EXPECT_TRUE(TTree_Initialize(&tree));
    const tova_pix root = TTree_NewZeroItem(&tree, 40);
    TTree_SetRoot(&tree, root);
    tova_pix after = tova_pix_nil;
    for (int32_t i = 1; i < items; ++i) {
        const tova_pix child = TTree_NewZeroItem(&tree, 40);
        TTree_ChainChildAfter(&tree, root, after, child);
        after = child;
    }
    std::vector<tova_pix> held;
    TMemNode_SetDebugNotifyProc(RecordLock);
    TTreeVisit visit;
    EXPECT_TRUE(TTree_BeginVisit(&tree, root, &visit));
    // The root is the first held item, which is why the loop above chains one child fewer: 90
    // items make one root and 89 children.
    held.push_back(visit.fIndex);
    for (void* data = TTree_VisitFirstChild(&tree, &visit); data; data = TTree_VisitNext(&tree, &visit))
        held.push_back(visit.fIndex);
    TTree_EndVisit(&tree, &visit);
    TMemNode_SetDebugNotifyProc(nullptr);
    TTree_Finalize(&tree);
    return held;
}

std::vector<tova_pix> VisitList(int32_t items)
{
    TList list;
    EXPECT_TRUE(TSpecList_Initialize(&list, 40));
    char record[40] = {};
    tova_pix last = tova_pix_nil;
    for (int32_t i = 0; i < items; ++i) last = TSpecList_AppendAfter(&list, last, record);
    std::vector<tova_pix> held;
    TMemNode_SetDebugNotifyProc(RecordLock);
    TListVisit visit;
    // A nil position opens the visit at the first item.
    EXPECT_TRUE(TList_BeginVisit(&list, tova_pix_nil, &visit));
    held.push_back(visit.fIndex);
    while (TList_VisitNext(&list, &visit)) held.push_back(visit.fIndex);
    // Back one step: a move to the previous item is reported like any other.
    if (TList_VisitPrev(&list, &visit)) held.push_back(visit.fIndex);
    TList_EndVisit(&list, &visit);
    TMemNode_SetDebugNotifyProc(nullptr);
    TList_Finalize(&list);
    return held;
}

template <typename Array, auto Init, auto Append, auto Begin, auto At, auto End, auto Fini>
std::vector<tova_pix> VisitArray(int32_t items)
{
    Array array;
    // Records of 28 bytes give 36 items a page in TSpecArray and 32 in TFastArray, so 90 items
    // spread over three pages in either.
    EXPECT_TRUE(Init(&array, 28));
    char record[28] = {};
    for (int32_t i = 0; i < items; ++i) EXPECT_EQ(Append(&array, record), i);
    std::vector<tova_pix> held;
    TMemNode_SetDebugNotifyProc(RecordLock);
    TArrayVisit visit;
    // The answer is the count of the whole array, not of the items still ahead.
    EXPECT_EQ(Begin(&array, 0, &visit), items);
    // Array items have no pix of their own; their events carry the byte offset in its place.
    held.push_back(tova_pix(visit.fOffset));
    for (int32_t i = 1; i < items; ++i) {
        EXPECT_NE(At(&array, i, &visit), nullptr);
        held.push_back(tova_pix(visit.fOffset));
    }
    EXPECT_EQ(At(&array, items, &visit), nullptr);  // refused: nothing reported, the visit stays
    End(&array, &visit);
    TMemNode_SetDebugNotifyProc(nullptr);
    Fini(&array);
    return held;
}

const Row kRows[] = {
    {"tree", VisitTree},
    {"list", VisitList},
    {"TSpecArray", VisitArray<TSpecArray, TSpecArray_Initialize, TSpecArray_Append, TSpecArray_BeginVisit,
                              TSpecArray_VisitAt, TSpecArray_EndVisit, TSpecArray_Finalize>},
    {"TFastArray", VisitArray<TFastArray, TFastArray_Initialize, TFastArray_Append, TFastArray_BeginVisit,
                              TFastArray_VisitAt, TFastArray_EndVisit, TFastArray_Finalize>},
};

class VisitEventTest : public TovaTankTest {};

TEST_F(VisitEventTest, EveryHeldItemIsReportedAndReleased)
{
    constexpr int32_t kItems = 90;  // several pages: moves within a page and across pages
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        gLockEvents.clear();
        const std::vector<tova_pix> held = row.visitAll(kItems);
        // The list row holds 91 positions because of its step back, hence at least and not equal.
        ASSERT_GE(held.size(), size_t(kItems));
        // A move must tell the release of the old position before the hold on the new one, so 90
        // positions give 180 events and the list's 91 give 182.
        std::vector<Event> expected = {{held[0], +1}};
        for (size_t i = 1; i < held.size(); ++i) {
            expected.push_back({held[i - 1], -1});
            expected.push_back({held[i], +1});
        }
        // The last release comes from ending the visit.
        expected.push_back({held.back(), -1});
        EXPECT_EQ(gLockEvents, expected);
    }
}

}  // namespace
