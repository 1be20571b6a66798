// Byte ranges, range lists and the range headers of a response.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_content_standin.h"

#include "../tova_byterange.h"

namespace tova2 {
namespace {

// Keeps the contents made by a test and releases them before the base class's own teardown runs.
class ByteRangeTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        for (TContent* c : fContents) TContent_Release(c);
        Tova2MemoryTest::TearDown();
    }

    // A content whose response header is the given lines.
    TContent* WithHeader(const std::string& lines)
    {
        TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
        EXPECT_NE(content, nullptr);
        TContentCoreSpec_StoreHeader(content->fSpec->fCore, String_NewCS(lines.c_str()));
        fContents.push_back(content);
        return content;
    }

    // In order of creation; the validator test relies on the first entry being its first case.
    std::vector<TContent*> fContents;
};

// Copies the list out in its own order, so a test can check both the number of entries and their
// sequence.
std::vector<TByteRange> Entries(TByteRangeList* list)
{
    std::vector<TByteRange> out;
    for (tova_pix e = list->fHead; e; e = TList_Next(list, e)) out.push_back(TByteRangeList_Get(list, e));
    return out;
}

// Ranges are compared as text so that a failed check prints both offset and length.
std::string R(const TByteRange& r) { return "(" + std::to_string(r.off) + ", " + std::to_string(r.len) + ")"; }
std::string R(int32_t off, int32_t len) { return R(TByteRange{off, len}); }

TEST_F(ByteRangeTest, IntersectUnionAndSubtractOfTwoRanges)
{
    struct Case {
        TByteRange a, b;
        bool overlap;
        TByteRange common, both;
        std::vector<TByteRange> rest;
    };
    // The first case cuts 10 to 14 out of 0 to 99, leaving (0, 10) and (15, 85). In the last, 100
    // + TOVA_INT_MAX would overflow, so the end is held at TOVA_INT_MAX: the union is TOVA_INT_MAX
    // - 100 long and the rest after the cut starts at 160.
    const Case cases[] = {
        {{0, 100}, {10, 5}, true, {10, 5}, {0, 100}, {{0, 10}, {15, 85}}},
        {{0, 10}, {10, 5}, false, {0, 0}, {0, 15}, {{0, 10}}},  // touching is no overlap
        {{20, 10}, {0, 25}, true, {20, 5}, {0, 30}, {{25, 5}}},
        {{20, 10}, {0, 100}, true, {20, 10}, {0, 100}, {}},
        {{20, 10}, {25, 0}, true, {25, 0}, {25, 0}, {{20, 10}}},  // an empty b: union is b, a stays whole
        {{100, TOVA_INT_MAX}, {150, 10}, true, {150, 10}, {100, TOVA_INT_MAX - 100}, {{100, 50}, {160, TOVA_INT_MAX - 160}}},
    };
    for (const Case& c : cases) {
        // Preset to values no case expects, so the check below proves that the result is written
        // as (0, 0) even without an overlap.
        TByteRange common{-1, -1};
        EXPECT_EQ(bool(TByteRange_Intersect(&c.a, &c.b, &common)), c.overlap);
        EXPECT_EQ(R(common), R(c.common.off, c.common.len));
        // The result pointer may be null when only the answer is wanted.
        EXPECT_EQ(bool(TByteRange_Intersect(&c.a, &c.b, nullptr)), c.overlap);
        TByteRange both{};
        TByteRange_Union(&c.a, &c.b, &both);
        EXPECT_EQ(R(both), R(c.both.off, c.both.len));
        // Two pieces are the most a subtraction can leave: one before the cut and one after it.
        TByteRange pieces[2]{};
        const int32_t n = TByteRange_Subtract(&c.a, &c.b, pieces);
        // This has to stop the test on failure, as the loop below indexes the expected pieces by
        // n.
        ASSERT_EQ(n, int32_t(c.rest.size()));
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(R(pieces[i]), R(c.rest[i].off, c.rest[i].len));
    }
}

TEST_F(ByteRangeTest, InsertKeepsTheListInOrderAndMergesWhatItReaches)
{
    struct Case {
        std::vector<TByteRange> inserts;
        std::vector<TByteRange> want;
    };
    // In the last case (40, 15) ends at 55, inside (50, 10), which ends at 60, so the two become
    // (40, 20).
    const Case cases[] = {
        {{{0, 100}, {100, 50}}, {{0, 150}}},             // touching grows the entry
        {{{100, 50}, {0, 100}}, {{0, 150}}},             // from either side
        {{{0, 100}, {300, 10}}, {{0, 100}, {300, 10}}},  // a gap adds an entry after it
        {{{300, 10}, {0, 100}}, {{0, 100}, {300, 10}}},  // and before it
        {{{0, 10}, {50, 10}, {20, 10}}, {{0, 10}, {20, 10}, {50, 10}}},
        {{{0, 10}, {50, 10}, {40, 15}}, {{0, 10}, {40, 20}}},
    };
    for (const Case& c : cases) {
        TByteRangeList list;
        ASSERT_TRUE(TByteRangeList_Init(&list));
        // An insert answers with an entry even when the range was merged into an existing one.
        for (const TByteRange& r : c.inserts) EXPECT_NE(TByteRangeList_Insert(&list, &r), tova_pix_nil);
        const std::vector<TByteRange> got = Entries(&list);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(R(got[i]), R(c.want[i].off, c.want[i].len));
        TByteRangeList_Tidy(&list);
    }
}

TEST_F(ByteRangeTest, ClipSubtractAndTotalLeaveTheMissingRanges)
{
    TByteRangeList list;
    ASSERT_TRUE(TByteRangeList_Init(&list));
    for (const TByteRange r : {TByteRange{0, 100}, TByteRange{200, 100}, TByteRange{900, 300}})
        TByteRangeList_Insert(&list, &r);
    // The third range runs from 900 to 1200 and is cut at 1000, so the total is 100 + 100 + 100 =
    // 300.
    const TByteRange document{0, 1000};
    TByteRangeList_Clip(&list, &document);
    EXPECT_EQ(TByteRangeList_Total(&list), 300);
    // Lies inside (200, 100) and splits it into (200, 30) and (240, 60).
    const TByteRange middle{230, 10};
    ASSERT_TRUE(TByteRangeList_Subtract(&list, &middle));
    // Equals a whole entry, which is removed and leaves no empty one behind.
    const TByteRange head{0, 100};
    ASSERT_TRUE(TByteRangeList_Subtract(&list, &head));
    const std::vector<TByteRange> got = Entries(&list);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(R(got[0]), R(200, 30));
    EXPECT_EQ(R(got[1]), R(240, 60));
    EXPECT_EQ(R(got[2]), R(900, 100));
    // 30 + 60 + 100.
    EXPECT_EQ(TByteRangeList_Total(&list), 190);
    // Meets none of the entries, so clipping to it empties the list.
    const TByteRange outside{5000, 10};
    TByteRangeList_Clip(&list, &outside);
    EXPECT_TRUE(Entries(&list).empty());
    TByteRangeList_Tidy(&list);
}

TEST_F(ByteRangeTest, ASplitThatCannotBeStoredAnswersZero)
{
    Tova2FailEachAllocation(
        [&] {
            TByteRangeList list;
            if (!TByteRangeList_Init(&list)) return false;
            const TByteRange whole{0, 100};
            const TByteRange cut{10, 5};
            // Inserting takes storage for the entry, and cutting 5 out of the middle takes a
            // second one. If either fails the body answers false; otherwise 10 + 85 = 95 remain.
            const bool ok = TByteRangeList_Insert(&list, &whole) && TByteRangeList_Subtract(&list, &cut);
            if (ok) {
                EXPECT_EQ(TByteRangeList_Total(&list), 95);
            }
            // Reached on failure too, so the list must still be fit to tidy after a split that
            // could not be stored.
            TByteRangeList_Tidy(&list);
            return ok;
        },
        [] {});
}

TEST_F(ByteRangeTest, ContentRangeValues)
{
    struct Case {
        const char* text;
        int32_t result, first, last, total;
    };
    const Case cases[] = {
        {"bytes 0-1023/5000", 0, 0, 1023, 5000},
        {"BYTES 10-19/20", 0, 10, 19, 20},
        {" bytes  5 - 9 / 100 ", 0, 5, 9, 100},
        {"bytes 0-9/*", 0, 0, 9, -1},
        {"bytes */5000", -5, -1, -1, -1},
        {"bytes 0-1023", -5, -1, -1, -1},
        {"0-1023/5000", -5, -1, -1, -1},
        {"bytes x-1/5", -5, -1, -1, -1},
        {"", -5, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Preset to 7 so that the -1 expected after a refusal shows the outputs are written then
        // as well.
        int32_t first = 7, last = 7, total = 7;
        EXPECT_EQ(TContentRange_Parse(c.text, int32_t(std::string(c.text).size()), &first, &last, &total), c.result) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
        EXPECT_EQ(total, c.total) << c.text;
    }
}

TEST_F(ByteRangeTest, TheHeadersOfAResponse)
{
    // The Accept-Ranges value has spaces around it and a capital letter, yet has to be recognised
    // as none.
    TContent* ranged = WithHeader("HTTP/1.1 206 Partial\r\nContent-Range: bytes 100-199/1000\r\nContent-Length: 100\r\n"
                                  "Accept-Ranges:  None \r\n\r\n");
    int32_t first = 0, last = 0, total = 0;
    EXPECT_EQ(TContentRange_Read(ranged, &first, &last, &total), 0);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 199);
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(TContentLength_Read(ranged), 100);
    tova_bool none = tova_false;
    EXPECT_EQ(TAcceptRanges_IsNone(ranged, &none), 0);
    EXPECT_TRUE(none);

    // "12x" must be refused as a whole, not read as 12.
    TContent* plain = WithHeader("Content-Length: 12x\r\nAccept-Ranges: bytes\r\n");
    EXPECT_EQ(TContentRange_Read(plain, &first, &last, &total), -5);
    EXPECT_EQ(TContentLength_Read(plain), -1);
    EXPECT_EQ(TAcceptRanges_IsNone(plain, &none), 0);
    EXPECT_FALSE(none);

    TContent* bare = WithHeader("Server: x\r\n");
    EXPECT_EQ(TContentLength_Read(bare), -1);
    // A missing header is an error of its own, distinct from a header that names a unit.
    EXPECT_EQ(TAcceptRanges_IsNone(bare, &none), -5);
    // A header that is present but empty reads as -1, like a missing one.
    EXPECT_EQ(TContentLength_Read(WithHeader("Content-Length:\r\n")), -1);
}

TEST_F(ByteRangeTest, TheValidatorIsLastModifiedThenDateThenNow)
{
    // Too long to be taken as a validator, while the 128 characters used in the third case are
    // still accepted.
    const std::string long_date(200, 'x');
    struct Case {
        std::string header, want;
    };
    // The first case puts Date ahead of Last-Modified, which shows that the choice does not follow
    // header order. In the second, the overlong Last-Modified is passed over and Date is used.
    const Case cases[] = {
        {"Date: Mon, 04 Jan 2027 10:00:00 GMT\r\nLast-Modified: Sun, 03 Jan 2027 09:00:00 GMT\r\n",
         "Sun, 03 Jan 2027 09:00:00 GMT"},
        {"Last-Modified: " + long_date + "\r\nDate: Mon, 04 Jan 2027 10:00:00 GMT\r\n",
         "Mon, 04 Jan 2027 10:00:00 GMT"},
        {"Last-Modified: " + std::string(128, 'v') + "\r\nDate: Mon, 04 Jan 2027 10:00:00 GMT\r\n",
         std::string(128, 'v')},
    };
    for (const Case& c : cases) {
        TString value{};
        ASSERT_EQ(TValidatorDate_Read(WithHeader(c.header), &value), 0);
        EXPECT_TRUE(TString_EqualsCS(value, c.want.c_str()));
        // The caller owns the string it gets back.
        tova2::tova_std_vhandle_free(value);
    }
    // With an unusable Last-Modified and no Date, the value is made from the current time, so only
    // its form can be checked.
    TString now{};
    ASSERT_EQ(TValidatorDate_Read(WithHeader("Last-Modified: " + long_date + "\r\n"), &now), 0);
    const auto* text = static_cast<const char*>(tova2::tova_std_vhandle_lock(now));
    // Copied while the string is locked, as the pointer is not valid after the unlock below.
    const std::string made(text, size_t(TString_Length(now)));
    tova2::tova_std_vhandle_unlock(now);
    tova2::tova_std_vhandle_free(now);
    // The length of a date such as "Sun, 03 Jan 2027 09:00:00 GMT".
    EXPECT_EQ(made.size(), 29u) << made;
    EXPECT_EQ(made.substr(made.size() - 4), " GMT");

    Tova2FailEachAllocation(
        [&] {
            TString value{};
            // Uses the content of the first case, so no new content is built inside the body and
            // the allocations under test are those of the read itself.
            const int32_t r = TValidatorDate_Read(fContents[0], &value);
            if (r == 0) {
                tova2::tova_std_vhandle_free(value);
            } else {
                // Running out of memory must be reported as such, and there is then no string to
                // free.
                EXPECT_EQ(r, TOVA_E_NOMEM);
            }
            return r == 0;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
