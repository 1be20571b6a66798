// The oldest build's pane local parameters: records with their references
// and tidy procedures, the pane's current and loading lists, and the
// history's chains that give a page its records again.
#include <vector>

#include "kernel/generation.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"
#include "tova/libwww/browser/tova_pane_localparam.h"

using namespace browser_pane_test;

namespace {

// Shared by all tests through a plain function pointer, because a tidy procedure gets only the
// record and has no fixture to write to. Tests compare the whole vector, so a leftover id from an
// earlier test or loop pass would fail the next comparison.
std::vector<int32_t> gTidied;  // the ids whose last reference went, in order

// Reads the id while the record can still be read, and field 0 leaves out the flag bits: a record
// made as 1003 | 0x1000 is logged as 1003.
void NoteTidy(TPaneLocalParam* record) { gTidied.push_back(int32_t(TPaneLocalParam_Field(record, 0))); }

class PaneLocalParamTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        gTidied.clear();
        // Setting the switches here changes nothing yet: they count only in a test that builds a
        // TKernelGenerationStandIn from fOldest. The other tests call the list functions directly.
        fOldest.fPaneParamLists = true;
        fOldest.fPaneLimitOnly32 = true;
    }
    void TearDown() override
    {
        // The panes' contents are only marks here: none is released.
        for (TBrowserPane* pane : {fRoot}) {
            // The marks point at an int32_t, not at a TContent, so they must be gone before the
            // base class takes the panes down.
            pane->fContent = nullptr;
            pane->fNextContent = nullptr;
        }
        PaneTest::TearDown();
    }
    // The pane shows a document and loads another (marks only).
    void ShowAndLoad(tova_bool shows, tova_bool loads)
    {
        // A non-null pointer is all the list functions need here: fContent opens the current list
        // to adds and fNextContent opens the loading list.
        fRoot->fContent = shows ? reinterpret_cast<TContent*>(&fMark) : nullptr;
        fRoot->fNextContent = loads ? reinterpret_cast<TContent*>(&fMark) : nullptr;
    }
    // The record comes back with one reference, owned by the caller. A successful add takes that
    // reference over, which is why tests can pass Make(...) straight into the add; after a refused
    // add the caller must still release it.
    static TPaneLocalParam* Make(int32_t id, int32_t size = 36)
    {
        TPaneLocalParam* record = TPaneLocalParam_New(size, id, NoteTidy);
        EXPECT_NE(record, nullptr);
        return record;
    }
    // Walks the items from the head, so the result shows the list's order as well as its contents.
    // It reads fRoot only.
    std::vector<int32_t> Ids(int32_t list)
    {
        std::vector<int32_t> ids;
        for (TPaneLocalParamItem* item = fRoot->fParamLists[list]; item; item = item->fNext)
            ids.push_back(int32_t(TPaneLocalParam_Field(item->fRecord, 0)));
        return ids;
    }
    TKernelGeneration fOldest{};
    int32_t fMark = 0;
};

TEST_F(PaneLocalParamTest, ARecordKeepsItsIdFlagsAndReferences)
{
    // The low twelve bits are the id and the three above them the flags. 4096 + 5 is 0x1005,
    // giving id 5 and flag 0x1000; 0xF123 first loses its top bit to become 0x7123, giving id
    // 0x123 and flags 0x7000.
    const struct {
        int32_t id;
        intptr_t field_id, field_flags;
    } cases[] = {
        {1002, 1002, 0}, {1003 | 0x1000, 1003, 0x1000}, {4096 + 5, 5, 0x1000}, {0x7FFF, 0xFFF, 0x7000},
        {0xF123, 0x123, 0x7000},  // masked to 15 bits
    };
    for (const auto& c : cases) {
        TPaneLocalParam* record = Make(c.id);
        EXPECT_EQ(TPaneLocalParam_Field(record, 0), c.field_id) << c.id;
        EXPECT_EQ(TPaneLocalParam_Field(record, 1), c.field_flags) << c.id;
        // Field 7 answers with the record's own address, so the fields have to be as wide as a
        // pointer.
        EXPECT_EQ(TPaneLocalParam_Field(record, 7), reinterpret_cast<intptr_t>(record));
        // This takes the count from 1 to 2, so the first release below must not run the tidy
        // procedure and the second must. After the second the record may not be read again, so the
        // check uses the table's id.
        EXPECT_EQ(TPaneLocalParam_AddRef(record), record);
        TPaneLocalParam_Release(record);
        EXPECT_TRUE(gTidied.empty()) << "one reference is left";
        TPaneLocalParam_Release(record);
        EXPECT_EQ(gTidied, std::vector<int32_t>{int32_t(c.field_id)});
        gTidied.clear();
    }
    // A size one byte below the record's own structure is refused with null.
    EXPECT_EQ(TPaneLocalParam_New(int32_t(sizeof(TPaneLocalParam)) - 1, 1, nullptr), nullptr);
}

TEST_F(PaneLocalParamTest, AddingReplacesTheRecordOfTheSameIdInOrder)
{
    ShowAndLoad(1, 0);
    TPaneLocalParam* first = Make(1002);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, first, TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(1003), TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(7), TOVA_PANEPARAM_CURRENT));
    // The add unlinks the old 1002 and puts the new one at the tail, so 1002, 1003, 7 becomes
    // 1003, 7, 1002. The list held the only reference to the old record, so first dangles from
    // here on.
    TPaneLocalParam* second = Make(1002);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, second, TOVA_PANEPARAM_CURRENT));
    EXPECT_EQ(gTidied, std::vector<int32_t>{1002}) << "the old record's last reference went";
    EXPECT_EQ(Ids(TOVA_PANEPARAM_CURRENT), (std::vector<int32_t>{1003, 7, 1002}));
    TPaneLocalParamItem* item = nullptr;
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 1002, TOVA_PANEPARAM_CURRENT, &item), second);
    EXPECT_EQ(item->fRecord, second);
    // item still points at the entry found above, so this also proves that a miss overwrites it
    // with null.
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 1002, TOVA_PANEPARAM_LOADING, &item), nullptr);
    EXPECT_EQ(item, nullptr);

    // 1003 is the head at this point, and so is 7 in the next drop; both times the list's head
    // pointer has to move on to the following item.
    TBrowserPane_DropLocalParam(fRoot, 1003, TOVA_PANEPARAM_CURRENT);
    EXPECT_EQ(Ids(TOVA_PANEPARAM_CURRENT), (std::vector<int32_t>{7, 1002}));
    TBrowserPane_DropLocalParam(fRoot, 7, TOVA_PANEPARAM_CURRENT);
    EXPECT_EQ(Ids(TOVA_PANEPARAM_CURRENT), (std::vector<int32_t>{1002})) << "the next item became the head";
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
    // The log has run since the start of the test: 1002 from the replacement, 1003 and 7 from the
    // drops, and the second 1002 from the clear.
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1002, 1003, 7, 1002}));
    EXPECT_EQ(fRoot->fParamLists[TOVA_PANEPARAM_CURRENT], nullptr);
    EXPECT_NE(fBrowser.fFreeParamItems, nullptr) << "the unlinked items wait for the next adds";
}

// Without an item to hold it the record stays the caller's; an item
// unlinked before is taken again without allocating.
TEST_F(PaneLocalParamTest, AnAddWithoutAnItemChangesNothingAndFreedItemsAreTakenAgain)
{
    ShowAndLoad(1, 0);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(1), TOVA_PANEPARAM_CURRENT));
    // Made before the failure is armed, so that the allocation that fails is the add's item and
    // not the record.
    TPaneLocalParam* record = Make(1);
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TBrowserPane_AddLocalParam(fRoot, record, TOVA_PANEPARAM_CURRENT));
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
    EXPECT_TRUE(gTidied.empty()) << "the listed record of the same id stays";
    // The item has to be secured before the old record of the same id is removed; otherwise a
    // failed add would lose the listed record as well.
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 1, TOVA_PANEPARAM_CURRENT, nullptr)->fRefCount, 1);
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
    // Armed again although the add should succeed: the clear has just freed an item, and an add
    // that allocated anyway would meet the failure.
    TovaFailAllocationAt(1);
    EXPECT_TRUE(TBrowserPane_AddLocalParam(fRoot, record, TOVA_PANEPARAM_CURRENT));
    EXPECT_FALSE(TovaAllocationFailureDelivered()) << "the freed item held it";
    TovaFailAllocationAt(0);
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
    // The same id twice, but two records: the one listed first, then the one whose first add
    // failed.
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1, 1}));
}

TEST_F(PaneLocalParamTest, AHighIdIsFoundByItsLowTwelveBitsOnly)
{
    ShowAndLoad(1, 0);
    TPaneLocalParam* record = Make(4096 + 5);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, record, TOVA_PANEPARAM_CURRENT));
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 5, TOVA_PANEPARAM_CURRENT, nullptr), record);
    // The id asked for is masked like the stored one, so 4101 finds id 5. In the next check 4096
    // masks to 0, which no listed record has.
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 4096 + 5, TOVA_PANEPARAM_CURRENT, nullptr), record);
    EXPECT_EQ(TBrowserPane_GetLocalParam(fRoot, 4096, TOVA_PANEPARAM_CURRENT, nullptr), nullptr);
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
}

TEST_F(PaneLocalParamTest, AListOfNothingTakesNoRecord)
{
    // Each list depends on its own document: the other one being present does not help, as the
    // first two rows show.
    const struct {
        tova_bool shows, loads;
        int32_t list;
        tova_bool taken;
    } cases[] = {
        {1, 0, TOVA_PANEPARAM_LOADING, 0},
        {0, 1, TOVA_PANEPARAM_CURRENT, 0},
        {0, 1, TOVA_PANEPARAM_LOADING, 1},
        {1, 0, TOVA_PANEPARAM_CURRENT, 1},
    };
    for (const auto& c : cases) {
        ShowAndLoad(c.shows, c.loads);
        TPaneLocalParam* record = Make(1002);
        EXPECT_EQ(TBrowserPane_AddLocalParam(fRoot, record, c.list), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(gTidied.empty()) << "the reference stays the caller's";
            TPaneLocalParam_Release(record);
        }
        // After a refusal this clears an empty list, which does nothing, so both paths end with
        // exactly one tidy.
        TBrowserPane_ClearLocalParams(fRoot, c.list);
        EXPECT_EQ(gTidied, std::vector<int32_t>{1002});
        gTidied.clear();
    }
}

TEST_F(PaneLocalParamTest, ALoadFromTheShownDocumentCarriesItsRecords)
{
    ShowAndLoad(1, 1);
    TPaneLocalParam* a = Make(1002);
    TPaneLocalParam* b = Make(1003);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, a, TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, b, TOVA_PANEPARAM_CURRENT));
    // The loading list gets the same records, not copies, each with a reference of its own.
    // Clearing one list therefore tidies nothing until the other is cleared too.
    TBrowserPane_CarryLocalParams(fRoot);
    EXPECT_EQ(Ids(TOVA_PANEPARAM_LOADING), (std::vector<int32_t>{1002, 1003}));
    EXPECT_EQ(a->fRefCount, 2);
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
    EXPECT_TRUE(gTidied.empty());
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_LOADING);
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1002, 1003}));
}

// A record marked not to be kept stays while its page is shown but does not
// come back when the page is reached again through the history.
TEST_F(PaneLocalParamTest, ARecordNotKeptInTheHistoryIsNotRestored)
{
    TBrowserHistory* history = &fWindow->fHistory;
    ShowAndLoad(1, 0);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(1002), TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(1003 | TOVA_PANEPARAM_NOT_KEPT), TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(9), TOVA_PANEPARAM_CURRENT));
    // The chain takes its own reference to 1002 and 9 and passes over 1003, so 1003 alone reaches
    // zero when the list is cleared below.
    const tova_pix chain = TBrowserPane_SaveLocalParams(fRoot, history);
    ASSERT_NE(chain, tova_pix_nil);
    const tova_pix node = TVarBag_AddItem(&history->fVarBag, int32_t(sizeof(THistoryPaneNode)));
    ASSERT_NE(node, tova_pix_nil);
    {
        // The node names both the pane and the chain, which is all the restore is given to work
        // from. The braces end the pin before later calls use the bag.
        THistoryPin<THistoryPaneNode> n(&history->fVarBag, node);
        *n = THistoryPaneNode{};
        n->fPane = fRoot;
        n->fLocalParams = chain;
    }
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);  // the page goes
    EXPECT_EQ(gTidied, std::vector<int32_t>{1003}) << "only the history keeps the others";

    // Restored records go to the loading list, so a loading document must be marked first or the
    // adds would be refused.
    ShowAndLoad(0, 1);  // the page is reached again
    EXPECT_TRUE(TBrowserHistory_RestoreLocalParams(history, node));
    EXPECT_EQ(Ids(TOVA_PANEPARAM_LOADING), (std::vector<int32_t>{1002, 9}));
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_LOADING);
    EXPECT_EQ(gTidied.size(), 1u) << "the chain still holds its references";
    // Restoring added references without using up the chain's. 1002 and 9 went from 1 to 2 and
    // back to 1 with the clear, and reach zero only here.
    TBrowserHistory_FreeLocalParams(history, chain);
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1003, 1002, 9}));
    TVarBag_RemoveItem(&history->fVarBag, node);
}

TEST_F(PaneLocalParamTest, RestoringStopsAtTheFirstRecordTheListCannotTake)
{
    TBrowserHistory* history = &fWindow->fHistory;
    ShowAndLoad(1, 0);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(1002), TOVA_PANEPARAM_CURRENT));
    const tova_pix chain = TBrowserPane_SaveLocalParams(fRoot, history);
    const tova_pix node = TVarBag_AddItem(&history->fVarBag, int32_t(sizeof(THistoryPaneNode)));
    ASSERT_TRUE(chain && node);
    {
        THistoryPin<THistoryPaneNode> n(&history->fVarBag, node);
        *n = THistoryPaneNode{};
        n->fPane = fRoot;
        n->fLocalParams = chain;
    }
    ShowAndLoad(1, 0);  // nothing loads: the loading list takes nothing
    EXPECT_FALSE(TBrowserHistory_RestoreLocalParams(history, node));
    TPaneLocalParam* record = TBrowserPane_GetLocalParam(fRoot, 1002, TOVA_PANEPARAM_CURRENT, nullptr);
    ASSERT_NE(record, nullptr);
    // The two are the current list's and the chain's; a third would mean that the restore kept the
    // reference it took for the refused add.
    EXPECT_EQ(record->fRefCount, 2) << "the failed add gave its reference back";
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
    TBrowserHistory_FreeLocalParams(history, chain);
    EXPECT_EQ(gTidied, std::vector<int32_t>{1002});
    TVarBag_RemoveItem(&history->fVarBag, node);
}

TEST_F(PaneLocalParamTest, ASaveThatRunsOutOfMemoryKeepsNothing)
{
    TBrowserHistory* history = &fWindow->fHistory;
    ShowAndLoad(1, 0);
    // Three records let an allocation fail when part of the chain is already built, not just at
    // its start.
    for (int32_t id : {1, 2, 3})
        ASSERT_TRUE(TBrowserPane_AddLocalParam(fRoot, Make(id), TOVA_PANEPARAM_CURRENT));
    tova_pix chain = tova_pix_nil;
    Tova2FailEachAllocation([&] { return (chain = TBrowserPane_SaveLocalParams(fRoot, history)) != tova_pix_nil; },
                            [&] {
                                // A count of 1 is the list's own reference. A 2 after a failed
                                // save would be one left behind by the partly built chain.
                                for (TPaneLocalParamItem* item = fRoot->fParamLists[0]; item; item = item->fNext)
                                    EXPECT_EQ(item->fRecord->fRefCount, 1);
                            });
    ASSERT_NE(chain, tova_pix_nil);
    TBrowserHistory_FreeLocalParams(history, chain);
    TBrowserPane_ClearLocalParams(fRoot, TOVA_PANEPARAM_CURRENT);
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1, 2, 3}));
}

// A page that arrives takes the loading list's records as its current
// ones, and a deleted pane leaves no record behind.
TEST_F(PaneLocalParamTest, AnArrivingPageTakesTheLoadingRecordsAndADeletedPaneDropsAll)
{
    TKernelGenerationStandIn as_oldest(fOldest);
    TBrowserPane* frame = Child(fRoot);
    ASSERT_NE(frame, nullptr);
    // Does for the child pane what Ids does for fRoot.
    auto list = [&](int32_t which) {
        std::vector<int32_t> ids;
        for (TPaneLocalParamItem* item = frame->fParamLists[which]; item; item = item->fNext)
            ids.push_back(int32_t(TPaneLocalParam_Field(item->fRecord, 0)));
        return ids;
    };
    frame->fContent = frame->fNextContent = reinterpret_cast<TContent*>(&fMark);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(frame, Make(1), TOVA_PANEPARAM_CURRENT));
    ASSERT_TRUE(TBrowserPane_AddLocalParam(frame, Make(2), TOVA_PANEPARAM_LOADING));
    frame->fContent = frame->fNextContent = nullptr;  // marks only: not the reset's to read
    // The current list's record is released and the loading list moves over whole, so 2 changes
    // lists without being tidied. The pane itself survives this kind of reset and is used again
    // below.
    TBrowserPane_DeleteTree(frame, TOVA_PANE_RESET_NEW_CONTENT);
    EXPECT_EQ(gTidied, std::vector<int32_t>{1});
    EXPECT_EQ(list(TOVA_PANEPARAM_CURRENT), std::vector<int32_t>{2});
    EXPECT_TRUE(list(TOVA_PANEPARAM_LOADING).empty());

    frame->fNextContent = reinterpret_cast<TContent*>(&fMark);
    ASSERT_TRUE(TBrowserPane_AddLocalParam(frame, Make(3), TOVA_PANEPARAM_LOADING));
    frame->fNextContent = nullptr;
    // Unhooks the frame by hand so that the root keeps no pointer to a pane that is about to be
    // deleted.
    fRoot->fFirstChild = nullptr;
    TBrowserPane_DeleteTree(frame, TOVA_PANE_RESET_DELETE);
    // Deleting clears both lists, the current one (2) before the loading one (3).
    EXPECT_EQ(gTidied, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(PaneLocalParamTest, TheOldestWindowRefusesAPaneOnlyAtThirtyTwo)
{
    TBrowserPane* deep = fRoot;
    // Twelve nested children below the root make thirteen panes, deep enough for the default rules
    // to refuse one more. The same question is asked again under fOldest, where depth no longer
    // counts.
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(deep = Child(deep), nullptr);
    EXPECT_FALSE(TBrowserPane_CanAddPanes(deep, 1)) << "the master: the browser's limit and the depth";
    TKernelGenerationStandIn as_oldest(fOldest);
    EXPECT_EQ(TBrowserPane_CanAddPanes(deep, 1), 1);
    // 13 panes and 19 more make exactly 32. They hang directly from the root, so only the count
    // can cause the refusal.
    for (int i = 0; i < 19; ++i)
        ASSERT_NE(Child(fRoot), nullptr);
    EXPECT_EQ(fWindow->fPaneCount, 32);
    EXPECT_FALSE(TBrowserPane_CanAddPanes(fRoot, 1));
    // Asking for no panes still succeeds in a full window, since 32 + 0 does not pass the limit.
    EXPECT_TRUE(TBrowserPane_CanAddPanes(fRoot, 0));
    EXPECT_EQ(Child(fRoot), nullptr) << "the 33rd pane is refused";
}

}  // namespace
