// Visited-link store: bounded, newest first, expiring by days; and the
// preferences that reach it, the page maker's style values and the depot class.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "visit_store_support.h"

namespace {

// Exercises a visit store directly, then a whole browser through its preferences. In the first
// part Visit adds records to the fixture's store, the tests change the limits in fClass between
// calls, and Order reads the list back from fFirst along fNext. The second part puts numbered
// preferences into a set, hands it to TBrowser_SetPref and reads the result from the fields of the
// browser's own classes. Navigator strings are also followed through an extension whose callback
// logs what it hears. Within a test the steps build on each other, so their order matters.
class BrowserVisitTest : public VisitStoreFixture {
protected:
    // Gives back the status of TBrowserVisit_Add, where 0 is success. A null title goes in with
    // length 0, since strlen must not see a null pointer.
    int32_t Visit(const std::string& url, int32_t daysAgo = 0, const char* title = nullptr)
    {
        TBrowserVisitInfo info{0, URL(url), title, title ? int32_t(std::strlen(title)) : 0, -1, fNow};
        // Only the copy in info is moved back, so fNow stays the same for later visits: with fNow
        // on day 100, daysAgo 5 records day 95 at the same time of day.
        info.fTime.day -= daysAgo;
        return TBrowserVisit_Add(&fStore, &info);
    }
    // The URLs newest first.
    std::vector<std::string> Order()
    {
        std::vector<std::string> urls;
        for (const TBrowserVisitRecord* r = fStore.fFirst; r; r = r->fNext) {
            TovaLocked<const char, TFixedString> text(r->fURL);
            // The characters begin TOVA_FIXEDSTRING_TEXT bytes into the locked block. They are
            // copied here because the pointer is good only while the lock of this loop step lasts.
            urls.emplace_back(text.get() + TOVA_FIXEDSTRING_TEXT);
        }
        return urls;
    }

};

TEST_F(BrowserVisitTest, TheStoreKeepsTheNewestVisitsUpToItsLimit)
{
    fClass.fMaxRecords = 3;
    for (const char* url : {"a", "b", "c"})
        ASSERT_EQ(Visit(url), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"c", "b", "a"}));
    // The store is full at this point, yet nothing is dropped: a known URL reuses its place in the
    // count, so c and b both survive.
    ASSERT_EQ(Visit("a", 0, "Again"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "c", "b"})) << "a revisit moves to the front";
    EXPECT_EQ(fStore.fCount, 3);
    ASSERT_EQ(Visit("d"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"d", "a", "c"})) << "the oldest goes";
    fClass.fMaxRecords = 1;
    // Of d, a, c the trim takes records from the old end until one is left.
    TBrowserVisit_TrimToMax(&fStore);
    EXPECT_EQ(Order(), std::vector<std::string>{"d"});
    fClass.fMaxRecords = 0;
    // Status 0 does not prove that a record was made: with a limit of 0 the call succeeds, e is
    // not stored and d stays.
    EXPECT_EQ(Visit("e"), 0);
    EXPECT_EQ(Order(), std::vector<std::string>{"d"}) << "a store of no records records nothing";
}

TEST_F(BrowserVisitTest, RecordsExpireAfterTheirDays)
{
    ASSERT_EQ(Visit("old", 5), 0);
    ASSERT_EQ(Visit("week", 2), 0);
    ASSERT_EQ(Visit("new"), 0);
    // Set only after the three visits, so the limit first applies at the lookup below.
    fClass.fDaysToExpire = 3;
    // The lookup itself does the expiring: no other call comes before Order, which no longer lists
    // the old record. The two-day-old one is within the limit and stays.
    EXPECT_EQ(TBrowserVisit_Find(&fStore, fURLs[0]), nullptr) << "five days is past three";
    EXPECT_EQ(Order(), (std::vector<std::string>{"new", "week"}));
    fClass.fDaysToExpire = 0;
    EXPECT_EQ(TBrowserVisit_Find(&fStore, fURLs[2]), nullptr) << "0 days: every lookup empties the store";
    EXPECT_EQ(fStore.fCount, 0);

    struct Row {
        int32_t days;
        TTime recorded;
        bool expired;
    };
    const TTime now{100, 5000};
    // At day 100, time 5000, a limit of 2 days puts the edge at day 98, time 5000. A record
    // exactly on the edge is expired, one from 98/6000 is not quite two days old and is kept, and
    // -1 keeps even a record of time zero.
    const Row rows[] = {
        {-1, {0, 0}, false}, {2, {98, 5000}, true}, {2, {98, 6000}, false}, {2, {99, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.days);
        fClass.fDaysToExpire = row.days;
        EXPECT_EQ(bool(TBrowserVisit_IsExpired(&fClass, &row.recorded, &now)), row.expired);
    }
}

// A title set in place renews a record's time without moving it, so the
// list is not always in time order: expiry goes from the oldest end and
// stops at the first record still fresh, never dropping that one.
TEST_F(BrowserVisitTest, ExpiryStopsAtTheFirstFreshRecordFromTheOldestEnd)
{
    ASSERT_EQ(Visit("renewed", 5), 0);
    ASSERT_EQ(Visit("stale", 5), 0);
    ASSERT_EQ(Visit("new"), 0);
    // The oldest record gets a fresh time but stays at the tail, behind the five-day-old one.
    ASSERT_EQ(TBrowserVisit_SetTitle(&fStore, fURLs[0], "Renewed", 7, -1), 0);
    fClass.fDaysToExpire = 3;
    // The walk meets the fresh tail record first and ends there, so the stale record survives
    // although it is past the three days.
    TBrowserVisit_DropExpired(&fStore);
    EXPECT_EQ(Order(), (std::vector<std::string>{"new", "stale", "renewed"}));
    EXPECT_NE(TBrowserVisit_Find(&fStore, fURLs[0]), nullptr) << "a record renewed today is no expired one";

    // The list is now renewed (5 days), new (0), stale (5). The walk drops stale and stops at new,
    // so renewed stays at the front in spite of its age.
    ASSERT_EQ(Visit("renewed", 5), 0);  // a revisit with its old time, now at the front
    TBrowserVisit_DropExpired(&fStore);
    EXPECT_EQ(Order(), (std::vector<std::string>{"renewed", "new"})) << "the stale tail goes up to the fresh one";
}

TEST_F(BrowserVisitTest, AVisitWithoutMemoryLeavesTheStoreAsItWas)
{
    ASSERT_EQ(Visit("kept", 0, "Kept"), 0);
    // Made outside the function under test, so that its own allocation is not among those that
    // fail.
    const TFixedString url = URL("new");
    TovaFailEachAllocation(
        [&] {
            TBrowserVisitInfo info{0, url, "Title", 5, -1, fNow};
            // True means the visit went in. After a failed attempt the second function checks that
            // no half-made record is left in the list.
            return TBrowserVisit_Add(&fStore, &info) == 0;
        },
        [&] { EXPECT_EQ(Order(), std::vector<std::string>{"kept"}); });
    EXPECT_EQ(Order(), (std::vector<std::string>{"new", "kept"}));
}

class BrowserPrefReachTest : public BrowserWithWindowTest {
protected:
    // Returns void because the ASSERT macros leave the function with a plain return.
    void Apply(std::initializer_list<std::pair<int32_t, int32_t>> values)
    {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        for (const auto& [id, value] : values)
            ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, id, value));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
    }
};

TEST_F(BrowserPrefReachTest, VisitLimitsPageMakerValuesAndDepotOptionsReachTheirParts)
{
    // These starting values matter below: room for 100 records and no expiry (-1), so both visits
    // are held until a preference changes that.
    EXPECT_EQ(fBrowser.fVisitClass.fMaxRecords, 100);
    EXPECT_EQ(fBrowser.fVisitClass.fDaysToExpire, -1);
    TBrowserVisit* store = &fBrowser.fBrowserWindowClass.fVisits;
    const TFixedString a = FixedString_NewCS("http://a/"), b = FixedString_NewCS("http://b/");
    TTime now{};
    (void)tova_time_now(&now);
    for (TFixedString url : {a, b}) {
        const TBrowserVisitInfo info{0, url, nullptr, 0, -1, now};
        ASSERT_EQ(TBrowserVisit_Add(store, &info), 0);
    }
    Apply({{107, 1}});
    EXPECT_EQ(store->fCount, 1) << "the store is trimmed at once";
    Apply({{30, 0}});
    EXPECT_EQ(store->fCount, 0) << "and expired at once";
    (void)TFixedString_Delete(a);
    (void)TFixedString_Delete(b);

    // The four style values go together, each only when 0 or more, clearing its companions.
    THTMLPageMakerClass* maker = &fBrowser.fPageClasses->fPageMaker;
    // The 9s are markers: entry 1 receives a value and must lose its marker, entry 2 receives none
    // and must keep it.
    maker->fStyleValues[1].fCompanion[0] = 9;
    maker->fStyleValues[2].fCompanion[1] = 9;
    Apply({{10, 4}, {11, 5}});
    EXPECT_EQ(maker->fStyleValues[0].fValue, 4);
    EXPECT_EQ(maker->fStyleValues[1].fValue, 5);
    EXPECT_EQ(maker->fStyleValues[1].fCompanion[0], 0);
    EXPECT_EQ(maker->fStyleValues[2].fValue, -1) << "-1 is not applied";
    EXPECT_EQ(maker->fStyleValues[2].fCompanion[1], 9);

    TPageDepotClass* depots = &fBrowser.fPageClasses->fDepotClass;
    EXPECT_FALSE(depots->fFlag & (TOVA_DEPOTCLASS_NO_AUTO_REFRESH | TOVA_DEPOTCLASS_NO_INPUT_RECALL)) << "defaults on";
    // The flags are the reverse of the preferences: a 0 sets the NO_ bit, a 1 clears it.
    Apply({{42, 0}, {145, 0}});
    EXPECT_TRUE(depots->fFlag & TOVA_DEPOTCLASS_NO_AUTO_REFRESH);
    EXPECT_TRUE(depots->fFlag & TOVA_DEPOTCLASS_NO_INPUT_RECALL);
    Apply({{42, 1}});
    EXPECT_FALSE(depots->fFlag & TOVA_DEPOTCLASS_NO_AUTO_REFRESH);
}

TEST_F(BrowserPrefReachTest, EachDepotWordTakesItsPreferenceFromCreationOn)
{
    struct Row {
        int32_t fPref;
        // A pointer to member lets one loop check words of different names.
        int32_t TPageDepotClassValues::*fWord;
        int32_t fDefault;
        int32_t fSet;
        int32_t fStored;
    };
    const Row rows[] = {
        {1, &TPageDepotClassValues::fOption, 0, 7, 7},      {53, &TPageDepotClassValues::fValueB, 1, 0, 0},
        {54, &TPageDepotClassValues::fValueC, 1, 2, 2},     {55, &TPageDepotClassValues::fValueD, 1, 3, 3},
        {56, &TPageDepotClassValues::fValueE, 1, 4, 4},     {69, &TPageDepotClassValues::fValueF, 150, 90, 90},
        {73, &TPageDepotClassValues::fMode, 0, 2, 1},       {89, &TPageDepotClassValues::fValueG, 3, 5, 5},
        {92, &TPageDepotClassValues::fValueH, -1, 6, 6},    {93, &TPageDepotClassValues::fValueI, 0, 8, 8},
        {94, &TPageDepotClassValues::fValueJ, 0, 9, 9},     {97, &TPageDepotClassValues::fValueK, -1, 10, 10},
        {98, &TPageDepotClassValues::fValueL, -1, 11, 11},  {108, &TPageDepotClassValues::fValueM, -1, 12, 12},
    };
    TPageDepotClassValues* values = &fBrowser.fPageClasses->fDepotClass.fValues;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fPref);
        // Read before this row's own preference is applied, so it also shows that the earlier rows
        // left this word alone.
        EXPECT_EQ(values->*row.fWord, row.fDefault);
        Apply({{row.fPref, row.fSet}});
        EXPECT_EQ(values->*row.fWord, row.fStored);
    }
    // The table left the mode at 1, so this shows that a 1 switches it off rather than leaving it
    // as it was.
    Apply({{73, 1}});
    EXPECT_EQ(values->fMode, 0) << "only 2 turns the mode on";
    Apply({{96, 5}});
    EXPECT_EQ(fBrowser.fNet.fContentValues[1], 5);
    EXPECT_EQ(fBrowser.fNet.fContentValues[0], 30);
}

// The navigator strings reach the pages' navigator values by their attribute,
// in attribute order, and the scripts' side hears each; none clears a value.
std::vector<std::string> gNavigatorHeard;
// The callback has no parameter for user data, so it logs to a global, which the test clears
// before each part. A null text is logged as "none" to make a cleared value visible.
tova_bool HearNavigator(int32_t attribute, const char* text)
{
    gNavigatorHeard.push_back(std::to_string(attribute) + "=" + (text ? text : "none"));
    return tova_true;
}
tova_bool TakeExtension(const TPageDepotExtension*, void*) { return tova_true; }

TEST_F(BrowserPrefReachTest, NavigatorStringsBecomeThePagesNavigatorValuesInAttributeOrder)
{
    TPageDepotClass* depots = &fBrowser.fPageClasses->fDepotClass;
    // The class keeps the record until the browser goes.
    static const TPageDepotExtension extension = [] {
        // Zeroed first, so that the callbacks not set below are null.
        TPageDepotExtension e{};
        e.fSetUp = TakeExtension;
        e.fSetNavigatorValue = HearNavigator;
        return e;
    }();
    ASSERT_EQ(depots->fExtensionCount, 0);
    ASSERT_EQ(TPageDepotClass_AddExtension(depots, &extension, nullptr), 1);
    // The return type is spelled out because the returns differ in type, a literal and a
    // std::string. The text is copied before the handle is unlocked.
    auto value = [&](int32_t attribute) -> std::string {
        const tova_vhandle v = depots->fNavigatorValues[attribute];
        if (!v) return "none";
        std::string text(static_cast<const char*>(tova_std_vhandle_lock(v)));
        tova_std_vhandle_unlock(v);
        return text;
    };
    struct Row {
        int32_t fPref;
        int32_t fAttribute;
        const char* fText;
    };
    // Deliberately out of order: the attributes are set as 15, 4, 1, 7 but must be heard as 1, 4,
    // 7, 15.
    const Row rows[] = {{123, 15, "fifteen"}, {113, 4, "four"}, {112, 1, "one"}, {121, 7, "seven"}};
    gNavigatorHeard.clear();
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    for (const Row& r : rows) ASSERT_TRUE(TBrowserPrefSet_SetText(&set, r.fPref, r.fText));
    TBrowser_SetPref(&fBrowser, &set);
    // The set is gone before the values are read, so the class must hold its own copies of the
    // strings.
    TBrowserPrefSet_Finalize(&set);
    for (const Row& r : rows) EXPECT_EQ(value(r.fAttribute), r.fText) << r.fPref;
    EXPECT_EQ(gNavigatorHeard, (std::vector<std::string>{"1=one", "4=four", "7=seven", "15=fifteen"}));

    gNavigatorHeard.clear();
    TBrowserPrefSet_Initialize(&set, 0);
    // A null text counts as a preference that is set and clears its value, unlike one left out of
    // the set.
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 113, nullptr));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(value(4), "none");
    EXPECT_EQ(value(1), "one") << "the others stay";
    // Attributes not in the set are not announced again.
    EXPECT_EQ(gNavigatorHeard, (std::vector<std::string>{"4=none"}));

    TovaFailEachAllocation([&] { return TBrowser_SetNavigatorString(&fBrowser, 1, "again") != 0; },
                           [&] { EXPECT_EQ(value(1), "one") << "a failed copy keeps the old value"; });
    EXPECT_EQ(value(1), "again");
    // Attribute 15 was accepted above; 16 is refused.
    EXPECT_FALSE(TBrowser_SetNavigatorString(&fBrowser, 16, "x"));
    TPageDepotClass_EnableExtension(depots, &extension, 0);
}

}  // namespace
