// Visited-link store: the change procedure's say over additions and updates,
// titles set in place, deleting by position, iterating, and setting a store
// up again.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "visit_store_support.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"

namespace {

// Exercises the visited-link store through its own calls and checks both what it holds, newest
// first, and what it tells its change procedure. The fixture hands its listener to the store by a
// reset, notes each change in fChanges and answers -77 for one chosen URL and kind, so a test can
// compare the final order with the sequence of changes. Listened has to come before a test's
// visits, because the reset empties the store. Limits are set straight on fClass. The last two
// tests also walk the bucket chains of the URL index, one of them while chosen allocations fail.
struct Change {
    // The expected sequences below use 0 for an addition, 1 for an update and 2 for a deletion.
    int32_t kind;
    std::string url;
};

class VisitStoreTest : public VisitStoreFixture {
protected:
    static std::string Text(TFixedString url)
    {
        // The lock has to outlive the pointer taken from it. The returned string is built before
        // the lock's destructor runs, so the caller gets a copy that no longer needs the handle.
        TovaLocked<const char, TFixedString> text(url);
        return text.get() + TOVA_FIXEDSTRING_TEXT;
    }
    static std::string Title(const TBrowserVisitRecord* record)
    {
        // A missing record and a record without a title both read as "(none)", which keeps them
        // apart from a title of length 0.
        if (!record || !record->fTitle)
            return "(none)";
        TovaLocked<const char, TString> text(record->fTitle);
        // The length comes from the TString itself, so the copy does not depend on a terminator.
        return std::string(text.get(), size_t(TString_Length(record->fTitle)));
    }
    // Returns the store's own answer, so a refusal by Listen reaches the test as -77. A negative
    // days_ago makes a visit later than fNow: -3 gives fNow.day + 3.
    int32_t Visit(const std::string& url, const char* title = nullptr, int32_t days_ago = 0)
    {
        TBrowserVisitInfo info{0, URL(url), title, title ? int32_t(std::strlen(title)) : 0, 1, fNow};
        info.fTime.day -= days_ago;
        return TBrowserVisit_Add(&fStore, &info);
    }
    std::vector<std::string> Order()
    {
        std::vector<std::string> urls;
        TBrowserVisitIterator it;
        TBrowserVisit_NewIterator(&fStore, &it);
        // The iterator ends with null. It starts at the newest record, so visits to a and then b
        // come out as b, a.
        while (const TBrowserVisitRecord* record = TBrowserVisitIterator_Next(&it))
            urls.push_back(Text(record->fURL));
        return urls;
    }
    // Records what the store asks and told; refuses the URL named by fRefuse.
    static int32_t Listen(TBrowserVisit*, int32_t kind, const TBrowserVisitRecord* record,
                          const TBrowserVisitInfo*, void* user)
    {
        // The user pointer is the fixture that Listened passed to the reset.
        auto* self = static_cast<VisitStoreTest*>(user);
        const std::string url = Text(record->fURL);
        // The change is noted before the answer is chosen, so refused changes appear in Told as
        // well.
        self->fChanges.push_back({kind, url});
        // URL and kind must both match. A test can thus refuse the update of an address whose
        // addition was accepted.
        return url == self->fRefuse && kind == self->fRefuseKind ? -77 : 0;
    }
    // What the store told, in order: each change's kind and URL.
    std::vector<std::pair<int32_t, std::string>> Told() const
    {
        std::vector<std::pair<int32_t, std::string>> told;
        for (const Change& change : fChanges)
            told.emplace_back(change.kind, change.url);
        return told;
    }
    void Listened()
    {
        // The reset installs the listener and drops the records held so far. A failed assertion
        // here leaves only this helper, not the test that called it.
        ASSERT_EQ(TBrowserVisit_Reset(&fStore, 28, Listen, this, TBrowserVisit_WriterProcs, TBrowserVisit_ReaderProcs),
                  TOVA_E_OK);
    }

    std::vector<Change> fChanges;
    std::string fRefuse;
    // -1 is none of the kinds 0, 1 and 2, so nothing is refused until a test picks a kind.
    int32_t fRefuseKind = -1;
};

TEST_F(VisitStoreTest, TheChangeProcedureMayRefuseAnAdditionOrAnUpdate)
{
    Listened();
    ASSERT_EQ(Visit("http://h/a", "A"), 0);
    ASSERT_EQ(Visit("http://h/b", "B"), 0);
    fRefuse = "http://h/c";
    fRefuseKind = TOVA_BRVISIT_CHANGE_ADD;
    EXPECT_EQ(Visit("http://h/c", "C"), -77);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/b", "http://h/a"})) << "a refused addition leaves nothing";

    // A refused update keeps the old title and place but takes the new time.
    fRefuse = "http://h/a";
    fRefuseKind = TOVA_BRVISIT_CHANGE_UPDATE;
    // The visit is dated three days after fNow, which lets the new time be told from the old one
    // although title and place stay as they were.
    EXPECT_EQ(Visit("http://h/a", "A2", -3), -77);
    // The order is still b, a, so the second record is a.
    const TBrowserVisitRecord* a = fStore.fFirst->fNext;
    EXPECT_EQ(Title(a), "A");
    EXPECT_EQ(a->fTime.day, fNow.day + 3);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/b", "http://h/a"}));
    fRefuse.clear();
    // With the refusal lifted, the same call replaces the title and moves the record to the front.
    EXPECT_EQ(Visit("http://h/a", "A3"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/a", "http://h/b"}));
    EXPECT_EQ(Title(fStore.fFirst), "A3");

    // A deletion is told, without a say.
    fRefuse = "http://h/b";
    fRefuseKind = TOVA_BRVISIT_CHANGE_DELETE;
    // -1 is the oldest record. The accepted update left the order a, b, so b goes, and the
    // listener's -77 does not keep it.
    TBrowserVisit_DeleteNth(&fStore, -1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/a"}));
    // The refused addition of c and the refused update of a are both listed, since the store asks
    // before it changes anything the refusal could undo.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0, "http://h/a"}, {0, "http://h/b"}, {0, "http://h/c"}, {1, "http://h/a"}, {1, "http://h/a"}, {2, "http://h/b"}};
    EXPECT_EQ(Told(), expected);
}

// A full store adds its new record before the oldest goes, so a refused
// addition drops nothing.
TEST_F(VisitStoreTest, AFullStoreDropsItsOldestOnlyAfterTheNewRecordIsTaken)
{
    // The limit lives in the class, which the reset in Listened leaves attached to the store.
    fClass.fMaxRecords = 2;
    Listened();
    ASSERT_EQ(Visit("http://h/a", "A"), 0);
    ASSERT_EQ(Visit("http://h/b", "B"), 0);
    fRefuse = "http://h/c";
    fRefuseKind = TOVA_BRVISIT_CHANGE_ADD;
    EXPECT_EQ(Visit("http://h/c", "C"), -77);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/b", "http://h/a"})) << "nothing dropped";
    fRefuse.clear();
    EXPECT_EQ(Visit("http://h/d", "D"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/d", "http://h/b"}));
    // The addition of d stands before the deletion of a. The refused c has no deletion beside it,
    // which is how the list shows that nothing was dropped for it.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0, "http://h/a"}, {0, "http://h/b"}, {0, "http://h/c"}, {0, "http://h/d"}, {2, "http://h/a"}};
    EXPECT_EQ(Told(), expected);
}

// The older handsets' store hears no refusal, and a full one drops its
// oldest record before the new one is made, so it never holds more than its
// maximum; a maximum of 0 records nothing.
TEST_F(VisitStoreTest, TheOlderStoreTakesEveryChangeAndMakesRoomFirst)
{
    fClass.fOlderRules = tova_true;
    fClass.fMaxRecords = 2;
    Listened();
    ASSERT_EQ(Visit("http://h/a", "A"), 0);
    ASSERT_EQ(Visit("http://h/b", "B"), 0);
    fRefuse = "http://h/c";
    fRefuseKind = TOVA_BRVISIT_CHANGE_ADD;
    // The listener still answers -77 here, yet the visit returns 0 and c is kept.
    EXPECT_EQ(Visit("http://h/c", "C"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/c", "http://h/b"})) << "the refusal is not heard";
    EXPECT_EQ(fStore.fCount, 2);
    fRefuse = "http://h/b";
    fRefuseKind = TOVA_BRVISIT_CHANGE_UPDATE;
    // An update is deaf to the refusal too: b takes its new title and moves to the front.
    EXPECT_EQ(Visit("http://h/b", "B2"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/b", "http://h/c"}));
    EXPECT_EQ(Title(fStore.fFirst), "B2");
    // The deletion of a comes before the addition of c, the reverse of the order in the test
    // above.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0, "http://h/a"}, {0, "http://h/b"}, {2, "http://h/a"}, {0, "http://h/c"}, {1, "http://h/b"}};
    // This is an assertion, not an expectation, so the loop below cannot index past the end of
    // fChanges.
    ASSERT_EQ(fChanges.size(), expected.size()) << "the oldest goes before the new one is asked about";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fChanges[i].kind, expected[i].first) << i;
        EXPECT_EQ(fChanges[i].url, expected[i].second) << i;
    }

    // The new limit works without another reset. The visit still reports success, but the count
    // stays 0.
    fClass.fMaxRecords = 0;
    TBrowserVisit_ClearAll(&fStore);
    EXPECT_EQ(Visit("http://h/d", "D"), 0);
    EXPECT_EQ(fStore.fCount, 0);
}

TEST_F(VisitStoreTest, ATitleIsSetInPlaceWithoutAskingOrMoving)
{
    Listened();
    // The record starts two days old, so the later check on its day can only pass if setting the
    // title renewed the time.
    ASSERT_EQ(Visit("http://h/a", "A", 2), 0);
    ASSERT_EQ(Visit("http://h/b"), 0);
    // Forgets the two additions, so that the emptiness checked below speaks for SetTitle alone.
    fChanges.clear();
    EXPECT_EQ(TBrowserVisit_SetTitle(&fStore, URL("http://h/a"), "New", 3, 2), 0);
    const TBrowserVisitRecord* a = fStore.fFirst->fNext;
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/b", "http://h/a"})) << "not moved";
    EXPECT_EQ(Title(a), "New");
    EXPECT_EQ(a->fTitleCharset, 2);
    // The call is given no time, so the store supplies its own. The comparison allows for one
    // later than fNow.
    EXPECT_GE(a->fTime.day, fNow.day) << "the time is now";
    EXPECT_TRUE(fChanges.empty()) << "nobody is asked";
    // A null title removes the old one, and the charset becomes -1 although 2 was passed.
    EXPECT_EQ(TBrowserVisit_SetTitle(&fStore, URL("http://h/a"), nullptr, 0, 2), 0);
    EXPECT_EQ(Title(a), "(none)");
    EXPECT_EQ(a->fTitleCharset, -1);
    // An unknown URL is an error while the store keeps records, but counts as success once the
    // maximum is 0.
    EXPECT_EQ(TBrowserVisit_SetTitle(&fStore, URL("http://h/none"), "x", 1, 2), TOVA_E_NOTFOUND);
    fClass.fMaxRecords = 0;
    EXPECT_EQ(TBrowserVisit_SetTitle(&fStore, URL("http://h/none"), "x", 1, 2), 0) << "a store that keeps nothing";
}

TEST_F(VisitStoreTest, RecordsAreDeletedByPlaceFromEitherEnd)
{
    // Positions from 0 count from the newest record and negative ones from the oldest. With the
    // order d, c, b, a, 1 removes c and -2 removes b. 4 and -5 are the first positions beyond the
    // four records, and they remove nothing.
    const struct {
        const char* name;
        int32_t n;
        std::vector<std::string> left;
    } cases[] = {
        {"the newest", 0, {"http://h/c", "http://h/b", "http://h/a"}},
        {"the second", 1, {"http://h/d", "http://h/b", "http://h/a"}},
        {"the oldest", -1, {"http://h/d", "http://h/c", "http://h/b"}},
        {"the second oldest", -2, {"http://h/d", "http://h/c", "http://h/a"}},
        {"past the newest end", 4, {"http://h/d", "http://h/c", "http://h/b", "http://h/a"}},
        {"past the oldest end", -5, {"http://h/d", "http://h/c", "http://h/b", "http://h/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts again from the same four records, whatever the row before it removed.
        TBrowserVisit_ClearAll(&fStore);
        for (const char* url : {"http://h/a", "http://h/b", "http://h/c", "http://h/d"})
            ASSERT_EQ(Visit(url), 0);
        TBrowserVisit_DeleteNth(&fStore, c.n);
        EXPECT_EQ(Order(), c.left);
        EXPECT_EQ(fStore.fCount, int32_t(c.left.size()));
    }
}

TEST_F(VisitStoreTest, AResetEmptiesTheStoreAndABadOneChangesNothing)
{
    ASSERT_EQ(Visit("http://h/a"), 0);
    // Three resets fail in turn: 27 in place of 28, no writer procedures, no reader procedures.
    // The record visited first must survive them all.
    EXPECT_EQ(TBrowserVisit_Reset(&fStore, 27, nullptr, nullptr, TBrowserVisit_WriterProcs, TBrowserVisit_ReaderProcs),
              TOVA_E_INVAL);
    EXPECT_EQ(TBrowserVisit_Reset(&fStore, 28, nullptr, nullptr, nullptr, TBrowserVisit_ReaderProcs), TOVA_E_INVAL);
    EXPECT_EQ(TBrowserVisit_Reset(&fStore, 28, nullptr, nullptr, TBrowserVisit_WriterProcs, nullptr), TOVA_E_INVAL);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://h/a"}));
    Listened();
    EXPECT_TRUE(Order().empty());
    // The reset is not given the class, so it has to carry the pointer over.
    EXPECT_EQ(fStore.fClass, &fClass);
    EXPECT_EQ(fStore.fChangeUser, this);
}

}  // namespace

namespace {

// The URL index finds each record by its URL however many share a bucket,
// and forgets the ones that go, whichever way they go.
TEST_F(VisitStoreTest, TheIndexFindsEveryRecordAndForgetsTheOnesThatGo)
{
    // 50 visits against a maximum of 40 push out 0 to 9 and leave 10 to 49.
    fClass.fMaxRecords = 40;
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(Visit("http://h/" + std::to_string(i)), 0);
    EXPECT_EQ(fStore.fCount, 40) << "the ten oldest went past the maximum";
    TBrowserVisit_DeleteNth(&fStore, 0);   // 49
    TBrowserVisit_DeleteNth(&fStore, -1);  // 10
    // After 49 and 10 are gone the newest is 48, so position 5 is 48 - 5 = 43.
    TBrowserVisit_DeleteNth(&fStore, 5);   // 43
    ASSERT_EQ(Visit("http://h/20"), 0) << "a revisit moves its record, the index keeps it";
    for (int32_t i = 0; i < 50; ++i) {
        // 11 to 48 without 43 makes 37 records.
        const bool kept = i > 10 && i != 43 && i != 49;
        const TBrowserVisitRecord* record = TBrowserVisit_Find(&fStore, URL("http://h/" + std::to_string(i)));
        EXPECT_EQ(record != nullptr, kept) << i;
        if (record) {
            EXPECT_EQ(Text(record->fURL), "http://h/" + std::to_string(i));
        }
    }
    // Counting the entries of all chains finds what a lookup by URL would miss: a stale entry or
    // one record chained twice would make the sum differ from fCount.
    int32_t indexed = 0;
    for (const TBrowserVisitRecord* bucket : fStore.fIndex)
        for (const TBrowserVisitRecord* at = bucket; at; at = at->fIndexNext)
            ++indexed;
    EXPECT_EQ(indexed, fStore.fCount);
    TBrowserVisit_ClearAll(&fStore);
    for (const TBrowserVisitRecord* bucket : fStore.fIndex)
        EXPECT_EQ(bucket, nullptr);
}

// The index takes more buckets as the store grows; when memory for them runs
// out the records share the buckets there are, and a later growth moves them
// all over.
TEST_F(VisitStoreTest, AnIndexThatCannotGrowStillFindsEveryRecord)
{
    fClass.fMaxRecords = 1000;
    // The URLs are made beforehand so that their allocations do not shift the numbering used in
    // the loop.
    std::vector<TFixedString> urls;
    for (int32_t i = 0; i < 300; ++i)
        urls.push_back(URL("http://h/" + std::to_string(i)));
    bool refused = false;
    for (int32_t i = 0; i < 300; ++i) {
        // The record is the first allocation of a visit, more buckets the second.
        TovaFailAllocationAt(i < 150 ? 2 : 0);
        const TBrowserVisitInfo info{0, urls[size_t(i)], nullptr, 0, -1, fNow, 0};
        // The visit must succeed even when the memory for more buckets is refused. Only the index
        // stays crowded.
        ASSERT_EQ(TBrowserVisit_Add(&fStore, &info), 0) << i;
        // The result is gathered over many visits, because not every visit asks for more buckets.
        refused |= TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        // This is the last visit with failing growth, so all 150 records are looked up while they
        // share the buckets there are.
        if (i == 149) {
            EXPECT_TRUE(refused) << "the buckets never asked for more memory";
            for (int32_t j = 0; j <= i; ++j)
                EXPECT_NE(TBrowserVisit_Find(&fStore, urls[size_t(j)]), nullptr) << j;
        }
    }
    // The newest is 299, so position 7 is 299 - 7 = 292.
    TBrowserVisit_DeleteNth(&fStore, 7);  // 292
    for (int32_t i = 0; i < 300; ++i) {
        const TBrowserVisitRecord* record = TBrowserVisit_Find(&fStore, urls[size_t(i)]);
        EXPECT_EQ(record != nullptr, i != 292) << i;
        if (record) {
            // Compares the handles themselves, not the text behind them.
            EXPECT_EQ(record->fURL, urls[size_t(i)]) << i;
        }
    }
    int32_t indexed = 0;
    for (const TBrowserVisitRecord* bucket : fStore.fIndex)
        for (const TBrowserVisitRecord* at = bucket; at; at = at->fIndexNext)
            ++indexed;
    EXPECT_EQ(indexed, fStore.fCount);
}

}  // namespace
