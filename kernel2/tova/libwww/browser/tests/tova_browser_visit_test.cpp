// Visited links: the store's bounds and expiry, its packed form through the
// browser's visit calls, and the flat form older hosts kept.
#include "tova/libwww/browser/tova_browser_visit.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/browser_store_test_support.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_services.h"

using namespace tova2;

namespace {

// The tests compare whole lists of these, so order, URL and the top-level flag are checked in one
// step. Titles and times are left out, and a test that cares about them looks the record up
// instead.
struct Seen {
    std::string fURL;
    bool fTopLevel;
    bool operator==(const Seen&) const = default;
};

// The store is initialized over fClass, and the tests change fClass fields afterwards: a limit or
// switch set in mid-test governs the store's next call without another initialize.
class BrowserVisitTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // Expiry depends on the current date, so the clock is fixed before the store exists.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        ASSERT_TRUE(TBrowserVisit_Initialize(&fStore, TBrowserVisitClass_SetDefaults(&fClass)));
    }
    void TearDown() override
    {
        // The store goes first, while the URL strings handed to it still exist; then the fixture
        // deletes its own strings.
        TBrowserVisit_Finalize(&fStore);
        for (TFixedString url : fURLs)
            (void)TFixedString_Delete(url);
        // The test date is shared state that some tests move, so it is put back to the set-up
        // value.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        Tova2MemoryTest::TearDown();
    }
    // The fixture keeps each string it makes until TearDown, so a caller may use the result
    // throughout the test and must not delete it. Asking twice for the same text makes two
    // entries, each deleted once.
    TFixedString URL(const char* text)
    {
        fURLs.push_back(FixedString_NewCS(text));
        return fURLs.back();
    }
    void Visit(const char* url, bool top_level = true, const char* title = nullptr)
    {
        // Without a title the length is 0 and the character set -1; with one the set is 17, which
        // the first test reads back from the record.
        TBrowserVisit_Add(&fStore, URL(url), title, title ? int32_t(std::strlen(title)) : 0, title ? 17 : -1,
                          top_level ? tova_true : tova_false, TOVA_BRVISIT_ADD);
    }
    // Newest first, by the store's iterator.
    std::vector<Seen> Records(TBrowserVisit* store = nullptr)
    {
        // With no argument this walks the fixture's own store; the packed-form tests pass the
        // browser's store instead.
        store = store ? store : &fStore;
        std::vector<Seen> out;
        TObjectIterator itr;
        TBrowserVisit_GetIterator(store, &itr);
        // fFirst answers whether there is a record at all, so an empty store skips the body and
        // gives an empty list.
        for (bool more = itr.fFirst(&itr); more; more = TObjectIterator_Next(&itr)) {
            // The record pointer is used between Lock and Unlock, and the URL is copied into a
            // std::string before the unlock.
            const auto* record = static_cast<const TBrowserVisitRecord*>(TObjectIterator_Lock(&itr));
            out.push_back({StoreText(record->fURL), record->fTopLevel != 0});
            (void)TObjectIterator_Unlock(&itr);
        }
        (void)TObjectIterator_Finalize(&itr);
        // Every call also checks the store's own count against the number of records walked.
        EXPECT_EQ(int32_t(out.size()), store->fCount);
        return out;
    }

    TBrowserVisitClass fClass;
    TBrowserVisit fStore;
    std::vector<TFixedString> fURLs;
};

// The stores the changed procedure was told of, one entry per call.
std::vector<TBrowserVisit*> gChanged;

// With a maximum of 2, adding c pushes out a. Revisiting b then moves it ahead of c without adding
// a record.
TEST_F(BrowserVisitTest, AFullStoreDropsTheOldestAndARevisitMovesToTheFront)
{
    fClass.fMaxVisits = 2;
    // The list outlives a single test, so it is emptied before the callback is set.
    gChanged.clear();
    // The callback captures nothing and is handed just the store, so it reports through the
    // namespace-level list.
    fClass.fChangedProc = [](TBrowserVisit* store) { gChanged.push_back(store); };
    Visit("http://a/");
    Visit("http://b/");
    Visit("http://c/");
    EXPECT_EQ(Records(), (std::vector<Seen>{{"http://c/", true}, {"http://b/", true}}));
    EXPECT_EQ(gChanged, std::vector<TBrowserVisit*>(4, &fStore)) << "three additions and a removal";
    // This visit passes false for top level, yet the record keeps the true of its first visit; the
    // title is taken over.
    Visit("http://b/", false, "Bee");
    EXPECT_EQ(Records(), (std::vector<Seen>{{"http://b/", true}, {"http://c/", true}})) << "the flag is kept";
    TBrowserVisitRecord record;
    ASSERT_TRUE(TBrowserVisit_Lookup(&fStore, URL("http://b/"), &record));
    EXPECT_EQ(StoreText(record.fTitle), "Bee");
    EXPECT_EQ(record.fTitleCharset, 17);
    // With a null record pointer the look-up just answers whether the URL is known.
    EXPECT_FALSE(TBrowserVisit_Lookup(&fStore, URL("http://a/"), nullptr));
}

// Without add a known URL takes its new title in place and an unknown one is
// not recorded; the no-add switch and a maximum below one record nothing.
TEST_F(BrowserVisitTest, UpdatesWithoutAddAndTheSwitchesThatStopRecording)
{
    Visit("http://a/");
    Visit("http://b/");
    // The title of a changes but its place does not: b, visited later, is still in front.
    TBrowserVisit_Add(&fStore, URL("http://a/"), "Ay", 2, 1, tova_true, TOVA_BRVISIT_UPDATE);
    TBrowserVisit_Add(&fStore, URL("http://new/"), "New", 3, 1, tova_true, TOVA_BRVISIT_UPDATE);
    EXPECT_EQ(Records(), (std::vector<Seen>{{"http://b/", true}, {"http://a/", true}}));
    TBrowserVisitRecord record;
    ASSERT_TRUE(TBrowserVisit_Lookup(&fStore, URL("http://a/"), &record));
    EXPECT_EQ(StoreText(record.fTitle), "Ay");

    fClass.fNoAdd = 1;
    Visit("http://c/");
    // The switch also stops a known URL from moving to the front, so the order stays b, a.
    Visit("http://a/");
    EXPECT_EQ(Records(), (std::vector<Seen>{{"http://b/", true}, {"http://a/", true}}));
    fClass.fNoAdd = 0;
    fClass.fMaxVisits = 0;
    // A maximum of 0 refuses the new visit but does not by itself remove the two records already
    // held.
    Visit("http://c/");
    EXPECT_EQ(Records().size(), 2u);
    // Trim applies the maximum to what is stored, here taking two records down to none.
    TBrowserVisit_Trim(&fStore);
    EXPECT_EQ(Records().size(), 0u);
}

// Days to expire 1: yesterday 23:00 has expired at 23:00 today, not at
// 22:59; 0 expires everything at the next look-up; -1 nothing.
TEST_F(BrowserVisitTest, ExpiryCountsWholeDays)
{
    // Each case gives the days to expire, the time of the look-up on 2 April, and whether the
    // record of 1 April 23:00 is still found.
    struct Case {
        int32_t fDays;
        int fHour, fMinute;
        bool fFound;
    } cases[] = {{1, 22, 59, true}, {1, 23, 0, false}, {0, 0, 0, false}, {-1, 23, 0, true}, {2, 23, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fDays << " days, " << c.fHour << ":" << c.fMinute);
        (void)TBrowserVisit_ClearAll(&fStore);
        // Expiry is off while the two records are made, so the limit left by the previous case
        // cannot touch them.
        fClass.fDaysToExpire = -1;
        TovaTestDate::Set(2009, 4, 1, 23, 0, 0);
        Visit("http://old/");
        TovaTestDate::Set(2009, 4, 2, 0, 0, 0);
        Visit("http://new/");
        fClass.fDaysToExpire = c.fDays;
        TovaTestDate::Set(2009, 4, 2, c.fHour, c.fMinute, 0);
        EXPECT_EQ(bool(TBrowserVisit_Lookup(&fStore, URL("http://old/"), nullptr)), c.fFound);
        // With 0 days the record made at midnight goes as well, leaving none. Otherwise the new
        // record stays, alone when the old one has expired and beside it when not.
        EXPECT_EQ(Records().size(), c.fDays == 0 ? 0u : c.fFound ? 2u : 1u);
    }
}

// A shortage at any allocation drops the visit and leaves the store as it was.
TEST_F(BrowserVisitTest, AShortageDropsTheVisit)
{
    // The store starts full, so adding c also has to drop a. A failed add must therefore not have
    // removed a already.
    fClass.fMaxVisits = 2;
    Visit("http://a/");
    Visit("http://b/");
    // The URL is made outside the repeated step, so its allocation is not among those made to
    // fail.
    const TFixedString c = URL("http://c/");
    // The first function makes the visit and answers whether it was recorded; the second checks
    // that the store still holds b and a after a failure.
    const int failures = Tova2FailEachAllocation(
        [&] {
            TBrowserVisit_Add(&fStore, c, "Sea", 3, 1, tova_true, TOVA_BRVISIT_ADD);
            return TBrowserVisit_Lookup(&fStore, c, nullptr) != 0;
        },
        [&] { EXPECT_EQ(Records(), (std::vector<Seen>{{"http://b/", true}, {"http://a/", true}})); });
    // Without at least one failure the check above would have proved nothing.
    EXPECT_GE(failures, 1);
    EXPECT_EQ(Records(), (std::vector<Seen>{{"http://c/", true}, {"http://b/", true}}));
}

// ---- The flat form ------------------------------------------------------------------------
void Word(std::vector<uint8_t>* out, int32_t value)
{
    // Words are written low byte first: 9 becomes 09 00 00 00, and -1 becomes four FF bytes. The
    // unsigned cast keeps the sign out of the shift.
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(uint8_t(uint32_t(value) >> shift));
}

// One record: URL, title (nil: length -1), and the four words after them.
std::vector<uint8_t> Flat(const char* url, const char* title, int32_t day, bool top_level)
{
    std::vector<uint8_t> out;
    Word(&out, int32_t(std::strlen(url)));
    // A length of -1 says there is no title, which differs from an empty title of length 0.
    Word(&out, title ? int32_t(std::strlen(title)) : -1);
    out.insert(out.end(), url, url + std::strlen(url));
    if (title)
        out.insert(out.end(), title, title + std::strlen(title));
    for (int32_t word : {17, day, 3600000, top_level ? 1 : 0})
        Word(&out, word);
    return out;
}

// The left side is taken by value, so joining blocks leaves the originals usable in later cases.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(BrowserVisitTest, TheFlatFormReadsWholeRecordsOnly)
{
    // The records are dated by the test clock's current day, which keeps them inside the 30-day
    // limit set below.
    TTimeStamp now{};
    ASSERT_TRUE(tova_time_current(&now));
    const auto a = Flat("http://a/", "Ay", now.day, true);      // 24 + 9 + 2
    const auto b = Flat("http://b/", nullptr, now.day, false);  // 24 + 9
    std::vector<uint8_t> bad_url, bad_title;
    // The block is padded to a full 24-byte header, so the reader stops because of the negative
    // length and not for want of bytes.
    Word(&bad_url, -1);
    Word(&bad_url, 0);
    bad_url.resize(24);
    // Where -1 means no title, -2 has no meaning and ends the reading.
    Word(&bad_title, 0);
    Word(&bad_title, -2);
    bad_title.resize(24);
    const std::vector<uint8_t> two = a + b;
    // fConsumed counts the bytes of the whole records read. Reading stops at the first bad record
    // and does not search for the next: in the negative-length case b follows intact but is not
    // taken. An expired record is well formed, so its 33 bytes count although it is not stored.
    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;
        int32_t fConsumed;
        std::vector<Seen> fRecords;
    } cases[] = {
        {"23 bytes", std::vector<uint8_t>(23, 0), 0, {}},
        {"two records", two, 35 + 33, {{"http://a/", true}, {"http://b/", false}}},
        {"cut in the second", std::vector<uint8_t>(two.begin(), two.end() - 1), 35, {{"http://a/", true}}},
        {"negative URL length", a + bad_url + b, 35, {{"http://a/", true}}},
        {"title length -2", a + bad_title, 35, {{"http://a/", true}}},
        {"expired record", Flat("http://old/", nullptr, now.day - 40, true) + b, 35 + 33, {{"http://b/", false}}},
    };
    fClass.fDaysToExpire = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        (void)TBrowserVisit_ClearAll(&fStore);
        EXPECT_EQ(TBrowserVisit_ReadRaw(&fStore, c.fBytes.data(), int32_t(c.fBytes.size())), c.fConsumed);
        EXPECT_EQ(Records(), c.fRecords);
    }
    // The store still holds the result of the last case, so that case must keep b as a record
    // without a title.
    TBrowserVisitRecord record;
    ASSERT_TRUE(TBrowserVisit_Lookup(&fStore, URL("http://b/"), &record));
    EXPECT_EQ(record.fTitle, tova_vhandle_nil);
    EXPECT_EQ(record.fTime.msec, 3600000);
}

// Stored records come newest first: a store that fills up while reading
// keeps the newest ones rather than trade the last kept for an older one.
TEST_F(BrowserVisitTest, AFullStoreReadingKeepsTheNewestRecords)
{
    TTimeStamp now{};
    ASSERT_TRUE(tova_time_current(&now));
    // Three records of 33 bytes each make 99. All 99 are reported as consumed although the third
    // record finds no room.
    const auto bytes = Flat("http://c/", nullptr, now.day, true) + Flat("http://b/", nullptr, now.day, true) +
                       Flat("http://a/", nullptr, now.day, true);
    fClass.fMaxVisits = 2;
    EXPECT_EQ(TBrowserVisit_ReadRaw(&fStore, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    EXPECT_EQ(Records(), (std::vector<Seen>{{"http://c/", true}, {"http://b/", true}}));
}

// ---- The packed form through the browser ----------------------------------------------------
class BrowserVisitSaveTest : public BrowserVisitTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the browser is built under the fixed date; TearDown
        // undoes the two in reverse.
        BrowserVisitTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        BrowserVisitTest::TearDown();
    }
    void BrowserVisit(const char* url, bool top_level, const char* title)
    {
        // These visits go to the browser's own store, the one the serialize calls read; fStore of
        // the base fixture stays empty here.
        TBrowserVisit_Add(&fBrowser.fVisits, URL(url), title, title ? int32_t(std::strlen(title)) : 0, 17,
                          top_level ? tova_true : tova_false, TOVA_BRVISIT_ADD);
    }
    std::vector<uint8_t> Saved()
    {
        // A null buffer of length 0 asks for the size needed. The second call must then fill
        // exactly that many bytes, so no visit may come between the two.
        const int32_t size = TBrowser_VisitSerialize(&fBrowser, nullptr, 0);
        EXPECT_GT(size, 16);
        std::vector<uint8_t> bytes(size_t(size), 0xEE);
        EXPECT_EQ(TBrowser_VisitSerialize(&fBrowser, bytes.data(), size), size) << "the size asked fills";
        return bytes;
    }
    TBrowser fBrowser{};
};

TEST_F(BrowserVisitSaveTest, WritingThenReadingKeepsOrderFlagsAndTitles)
{
    // The first visit is dated a month before the others, 31 days, well past the 10-day limit set
    // before reading.
    TovaTestDate::Set(2009, 3, 1, 12, 0, 0);
    BrowserVisit("http://old/", true, nullptr);
    TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
    BrowserVisit("http://c/", true, nullptr);
    BrowserVisit("http://b/", false, "Bee");
    BrowserVisit("http://a/", true, "Ay");
    const std::vector<uint8_t> bytes = Saved();
    EXPECT_TRUE(PackedDataReader_IsPackedData(bytes.data(), int32_t(bytes.size())));

    fBrowser.fVisitClass.fDaysToExpire = 10;  // the record of a month ago expires in between
    // The block is read into the store it was written from. Three records afterwards, not six,
    // show that reading replaces the contents.
    EXPECT_EQ(TBrowser_VisitDeserialize(&fBrowser, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    EXPECT_EQ(Records(&fBrowser.fVisits),
              (std::vector<Seen>{{"http://a/", true}, {"http://b/", false}, {"http://c/", true}}));
    TBrowserVisitRecord record;
    ASSERT_TRUE(TBrowserVisit_Lookup(&fBrowser.fVisits, URL("http://b/"), &record));
    EXPECT_EQ(StoreText(record.fTitle), "Bee");
    ASSERT_TRUE(TBrowserVisit_Lookup(&fBrowser.fVisits, URL("http://c/"), &record));
    // A missing title comes back as nil and not as an empty string.
    EXPECT_EQ(record.fTitle, tova_vhandle_nil);
    EXPECT_EQ(fBrowser.fVisits.fSerializationCtx, nullptr);
}

// Texts come back from the packed form as UTF-8: a Shift_JIS title is
// stored converted and read back as the same text.
TEST_F(BrowserVisitSaveTest, ATitleInAnotherSetComesBackAsTheSameText)
{
    const char sjis[] = "\x93\xfa\x96\x7b";  // two kanji
    // The title is four bytes in Shift_JIS and six after conversion, so the length read back
    // differs from the one given.
    TBrowserVisit_Add(&fBrowser.fVisits, URL("http://a/"), sjis, 4, tova2::TOVA_CHARSET_SHIFT_JIS, tova_true,
                      TOVA_BRVISIT_ADD);
    const std::vector<uint8_t> bytes = Saved();
    EXPECT_EQ(TBrowser_VisitDeserialize(&fBrowser, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    TBrowserVisitRecord record;
    ASSERT_TRUE(TBrowserVisit_Lookup(&fBrowser.fVisits, URL("http://a/"), &record));
    EXPECT_EQ(StoreText(record.fTitle), "\xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(record.fTitleCharset, tova2::TOVA_CHARSET_UTF_8);
}

// A record without a URL cannot be found again: it is not read back.
TEST_F(BrowserVisitSaveTest, ARecordWithoutAURLIsNotReadBack)
{
    BrowserVisit("", true, "Nothing");
    BrowserVisit("http://a/", true, nullptr);
    const std::vector<uint8_t> bytes = Saved();
    // The whole block counts as read although one of its two records is left out.
    EXPECT_EQ(TBrowser_VisitDeserialize(&fBrowser, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    EXPECT_EQ(Records(&fBrowser.fVisits), (std::vector<Seen>{{"http://a/", true}}));
}

// A buffer short by a byte fails the write (0) and leaves the store free to
// be written again.
TEST_F(BrowserVisitSaveTest, ABufferTooSmallFailsTheWrite)
{
    BrowserVisit("http://a/", true, "Ay");
    const std::vector<uint8_t> bytes = Saved();
    std::vector<uint8_t> small(bytes.size() - 1);
    {
        // The block scope ends the assert capture before the store is written again below.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowser_VisitSerialize(&fBrowser, small.data(), int32_t(small.size())), 0);
        EXPECT_TRUE(asserts.Saw("buf->len >= in_buf_len"));
    }
    // Getting identical bytes shows that the failed write changed no record and left nothing half
    // open.
    EXPECT_EQ(Saved(), bytes);
}

// Another object, a later version, or data cut short leave the store empty;
// a later patch is reported and read.
TEST_F(BrowserVisitSaveTest, BlocksOfAnotherObjectOrVersionAreRefused)
{
    // The good block is saved first, since each refused read below empties the store.
    BrowserVisit("http://a/", true, nullptr);
    const std::vector<uint8_t> visits = Saved();
    TBrowserWindow* window = StoreWindowWithAPage(&fBrowser);
    ASSERT_NE(window, nullptr);
    // The history block comes from the same browser but names another object, which makes it a
    // well-formed block of the wrong kind.
    std::vector<uint8_t> history(size_t(TBrowser_WindowSerializeHistory(&fBrowser, window, nullptr, 0)));
    ASSERT_FALSE(history.empty());
    ASSERT_EQ(TBrowser_WindowSerializeHistory(&fBrowser, window, history.data(), int32_t(history.size())),
              int32_t(history.size()));
    TBrowserWindow_Delete(window);

    struct Version {
        int32_t fMinor, fPatch;
    };
    // The version function is a lambda without captures, so the numbers reach it through a static
    // variable.
    static Version version;
    auto written_as = [&](Version v) {
        version = v;
        TBrowserSerializerOps visit_ops{};
        // This fills in the regular visit source; just the version function is replaced
        // afterwards, so the records themselves are written as usual.
        TBrowserVisit_SerializerSource(&fBrowser.fVisits, &visit_ops.fSource);
        visit_ops.fSource.fGetVerInfo = [](TSerializerSource*, TSrlzVerInfo* info) -> tova_bool {
            *info = TSrlzVerInfo{TOVA_BRVISIT_OBJECT_NAME, 1, version.fMinor, version.fPatch, {}};
            return tova_true;
        };
        visit_ops.fEndUnits = [](void* store) { TBrowserVisit_EndUnits(static_cast<TBrowserVisit*>(store)); };
        visit_ops.fObject = &fBrowser.fVisits;
        // The buffer gets 64 spare bytes for writing and is then cut to the length the writer
        // reports.
        std::vector<uint8_t> out(visits.size() + 64);
        out.resize(size_t(TBrowser_SerializeWith(&fBrowser, &visit_ops, out.data(), int32_t(out.size()))));
        return out;
    };
    // Both altered blocks must be made before the loop, while the store still holds the record to
    // write.
    const std::vector<uint8_t> minor = written_as({1, 0});
    const std::vector<uint8_t> patch = written_as({0, 1});
    const std::vector<uint8_t> cut(visits.begin(), visits.end() - 1);
    const std::vector<uint8_t>* refused_blocks[] = {&history, &minor, &cut};
    for (const auto* refused : refused_blocks) {
        EXPECT_EQ(TBrowser_VisitDeserialize(&fBrowser, refused->data(), int32_t(refused->size())), 0);
        EXPECT_EQ(fBrowser.fVisits.fCount, 0);
        EXPECT_EQ(fBrowser.fVisits.fSerializationCtx, nullptr);
    }
    TovaExpectAsserts asserts;
    // The loop left the store empty, so the record found afterwards must come from this block.
    EXPECT_EQ(TBrowser_VisitDeserialize(&fBrowser, patch.data(), int32_t(patch.size())), int32_t(patch.size()));
    EXPECT_TRUE(asserts.Saw("TOVA_BRVISIT_VERSION_PATCH >= in_info->fPatch"));
    EXPECT_EQ(Records(&fBrowser.fVisits), (std::vector<Seen>{{"http://a/", true}}));
}

}  // namespace
