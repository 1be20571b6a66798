// Internet utilities: header names and fields, directives, ranges, boundaries,
// addresses, paths, top-level domains and header dates.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tova/libinet/util/tova_inet_header_date.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libcrypt/tova_random.h"
#include "tova/libtova/testing/tova_testing.h"

// The time peers the date parser reads: Japan, in 2009.
extern "C" int32_t tovaGetTZOffsetPeer() { return -540; }
// Fixes the clock, so that what the date parser reads here does not depend on the day or the
// machine the test runs on.
extern "C" int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                          int32_t* second, int32_t* subsecond)
{
    *year = 2009;
    *month = 5;
    *day = 1;
    *hour = *minute = *second = *subsecond = 0;
    return 1;
}

namespace {

// A null slice becomes an empty string, as building a std::string from a null pointer is
// undefined. Null and empty therefore look alike here, and a test that cares must compare the
// pointer.
std::string S(TTextSlice s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }
// Borrows the characters without copying, so the string has to outlive the slice and anything
// parsed out of it.
TTextSlice Slice(const std::string& s) { return TTextSlice{s.data(), int32_t(s.size())}; }

// ---- Header names ----------------------------------------------------------------------
TEST(HTTPHeaderTokenTest, EveryRowFindsItselfIgnoringCase)
{
    for (int32_t id = 0; id < TOVA_TOKEN_HPHDR_ENUMS; ++id) {
        const THTTPHeaderToken* row = HTTPHeader_TokenOfID(id);
        ASSERT_NE(row, nullptr);
        std::string name = HTTPHeader_TokenName(row);
        ASSERT_EQ(int32_t(name.size()), row->fToken.fNameLength);
        // The colon is part of the stored name and of its length, so a search text must carry it
        // too.
        ASSERT_EQ(name.back(), ':');
        for (char& c : name) c = char(tolower(c));
        // Compares row addresses, so a second row with the same name would be noticed.
        EXPECT_EQ(HTTPHeader_FindToken(name.data(), int32_t(name.size())), row) << name;
        // The class follows from ranges of ids: 0 to 10, 11 to 30, 31 to 42 and the rest. A name
        // added in the middle of the table shifts these limits.
        const int32_t expected_class = id <= 10 ? 0 : id <= 30 ? 1 : id <= 42 ? 2 : 3;
        EXPECT_EQ(row->fClass, expected_class) << name;
    }
    // The first id past the table must give null and not a row.
    EXPECT_EQ(HTTPHeader_TokenOfID(54), nullptr);
}

TEST(HTTPHeaderTokenTest, Lookups)
{
    // The match ignores case but is otherwise exact: without the colon, or with a blank before it,
    // nothing is found.
    struct Row {
        const char* name;
        int32_t id;  // -1 none
    } rows[] = {
        {"Content-Type:", 51}, {"content-type:", 51}, {"CONTENT-TYPE:", 51},       {"Content-Type", -1},
        {"Content-Type :", -1}, {"X-Operator-Id:", -1}, {"TE:", 28},               {"Proxy-Authentication-Info:", 42},
        {"Cache-Control:", 0},  {"Last-Modified:", 53}, {"", -1},
    };
    for (const Row& r : rows) {
        const THTTPHeaderToken* row = HTTPHeader_FindToken(r.name, int32_t(strlen(r.name)));
        EXPECT_EQ(row ? row->fToken.fID : -1, r.id) << r.name;
    }
}

// ---- Header fields ---------------------------------------------------------------------
const std::string kResponse =
    "HTTP/1.1 200 OK\r\n"
    "Set-Cookie: a=1\r\n"
    "Content-Type:   text/html; charset=Shift_JIS  \r\n"
    "X-Folded: one\r\n\ttwo\r\n"
    "set-cookie: b=2\r\n"
    "\r\n"
    "Set-Cookie: in the body\r\n";

TEST(InetHeaderFieldTest, RepeatedFindsByNameColonAndId)
{
    // The number means two things: with a name it is the name's length, with or without the colon,
    // and with a null name it is the id of a known header.
    struct Way {
        const char* name;
        int32_t len_or_id;
    } ways[] = {{"Set-Cookie:", 11}, {"Set-Cookie", 10}, {nullptr, 40}};
    for (const Way& way : ways) {
        // Only the first slice is input. Each hit moves fRest past the field it found, so
        // repeating the same call on the same scan gives the next field of that name.
        TInetHeaderScan scan{Slice(kResponse), {}, {}};
        ASSERT_TRUE(tova_inet_find_http_headerX(&scan, way.name, way.len_or_id));
        EXPECT_EQ(S(scan.fValue), "a=1");
        ASSERT_TRUE(tova_inet_find_http_headerX(&scan, way.name, way.len_or_id));
        EXPECT_EQ(S(scan.fValue), "b=2");
        EXPECT_EQ(S(scan.fName), "set-cookie");
        EXPECT_FALSE(tova_inet_find_http_headerX(&scan, way.name, way.len_or_id)) << "the body is not searched";
        // A miss empties name and value, so an earlier hit cannot be taken for a new one. fRest is
        // left at the blank line that ends the header.
        EXPECT_EQ(scan.fValue.len, 0);
        EXPECT_EQ(scan.fName.len, 0);
        EXPECT_EQ(S(scan.fRest).substr(0, 2), "\r\n");
    }
}

TEST(InetHeaderFieldTest, ValuesAreTrimmedAndFoldsKept)
{
    TInetHeaderScan scan{Slice(kResponse), {}, {}};
    ASSERT_TRUE(tova_inet_find_http_headerX(&scan, nullptr, TOVA_HPHDR_CONTENT_TYPE));
    EXPECT_EQ(S(scan.fValue), "text/html; charset=Shift_JIS");
    // Goes on with the same scan, which works because X-Folded comes after Content-Type in the
    // header. The scan only moves forward.
    ASSERT_TRUE(tova_inet_find_header_field(&scan, "x-folded", 8));
    EXPECT_EQ(S(scan.fValue), "one\r\n\ttwo");
    // A fresh scan is needed, since the first one has already gone past the Set-Cookie field.
    TInetHeaderScan prefix{Slice(kResponse), {}, {}};
    EXPECT_FALSE(tova_inet_find_header_field(&prefix, "Set", 3)) << "names must be of the same length";

    // 40 is the exact length of the text without its terminator. The first call skips the media
    // type, and quotes and blanks around the values are not part of them.
    TInetHeaderScan params{{"text/html; charset=\"Shift_JIS\" ; q = 0.5", 40}, {}, {}};
    ASSERT_TRUE(tova_inet_next_header_param(&params));
    EXPECT_EQ(S(params.fName) + "=" + S(params.fValue), "charset=Shift_JIS");
    ASSERT_TRUE(tova_inet_next_header_param(&params));
    EXPECT_EQ(S(params.fName) + "=" + S(params.fValue), "q=0.5");
    EXPECT_FALSE(tova_inet_next_header_param(&params));
}

// ---- Directives and parameters ---------------------------------------------------------
TEST(InetCacheControlTest, Directives)
{
    // The count covers the directives recognised in a valid form. An absent max-age reads as -1,
    // and 99999999999 is held at INT32_MAX. A comma inside quotes does not split, so the max-age=5
    // within private is not seen. no-cache may carry a value, but no-store=1 is not counted.
    struct Row {
        const char* value;
        int32_t count, max_age, no_cache, no_store, must_revalidate;
    } rows[] = {
        {"max-age=0, no-cache", 2, 0, 1, 0, 0},
        {"MAX-AGE = 3600 , must-revalidate", 2, 3600, 0, 0, 1},
        {"max-age", 0, -1, 0, 0, 0},
        {"max-age=", 0, -1, 0, 0, 0},
        {"no-store=1", 0, -1, 0, 0, 0},
        {"no-store, private", 1, -1, 0, 1, 0},
        {"no-cache=\"Set-Cookie, X\", no-cachex", 1, -1, 1, 0, 0},
        {"private=\"a,max-age=5\", ,", 0, -1, 0, 0, 0},
        {"max-age=99999999999", 1, INT32_MAX, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // The outputs start at 7, a value no row expects, so the checks below show that each one
        // is written even when the count is 0.
        int32_t max_age = 7;
        tova_bool no_cache = 7, no_store = 7, must_revalidate = 7;
        EXPECT_EQ(tova_inet_parse_cache_control(r.value, int32_t(strlen(r.value)), &max_age, &no_cache, &no_store,
                                                &must_revalidate),
                  r.count)
            << r.value;
        EXPECT_EQ(max_age, r.max_age) << r.value;
        EXPECT_EQ(no_cache, r.no_cache) << r.value;
        EXPECT_EQ(no_store, r.no_store) << r.value;
        EXPECT_EQ(must_revalidate, r.must_revalidate) << r.value;
    }
    // Each output pointer may be null; the directive still counts.
    EXPECT_EQ(tova_inet_parse_cache_control("no-cache", 8, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(InetMultipartTypeTest, Parameters)
{
    // The type must be multipart and a boundary must be present, or the parse fails. Type and
    // parameter names ignore case, and a quoted boundary keeps its inner blank.
    struct Row {
        const char* value;
        bool ok;
        const char *boundary, *type, *start, *start_info;
    } rows[] = {
        {"multipart/related; boundary=\"=_b 1\"; type=\"text/html\"; start=<x@y>; START-INFO=-o", true, "=_b 1",
         "text/html", "<x@y>", "-o"},
        {"Multipart/Mixed ;boundary=abc", true, "abc", "", "", ""},
        {"multipart/related", false, "", "", "", ""},
        {"text/html; boundary=abc", false, "", "", "", ""},
    };
    for (const Row& r : rows) {
        // The record's slices point into this string, so it has to live until the last check of
        // the row.
        const std::string value = r.value;
        TInetMultipartType record{Slice(value), {}, {}, {}};
        EXPECT_EQ(bool(tova_inet_parse_multipart_type(&record)), r.ok) << r.value;
        EXPECT_EQ(S(record.fBoundary), r.boundary) << r.value;
        EXPECT_EQ(S(record.fType), r.type) << r.value;
        EXPECT_EQ(S(record.fStart), r.start) << r.value;
        EXPECT_EQ(S(record.fStartInfo), r.start_info) << r.value;
        if (!r.ok) {
            // Compares the address because S turns null and empty into the same text. On failure
            // the slice is not null but sits at the end of the value.
            EXPECT_EQ(record.fBoundary.s, value.data() + value.size()) << "empty at the end of the value";
        }
    }
}

TEST(InetDispositionTest, TypeAndFilename)
{
    // When a name is repeated the last one wins: FILENAME=x followed by filename=y gives y. An
    // empty value is a failure, while a type with no parameters is not.
    struct Row {
        const char* value;
        bool ok, attachment;
        const char* filename;
        const char* size;
    } rows[] = {
        {"attachment; filename=\"a b.txt\"; size=12", true, true, "a b.txt", "12"},
        {" Attachment ; FILENAME=x; filename=y", true, true, "y", ""},
        {"inline", true, false, "", ""},
        {"", false, false, "", ""},
    };
    for (const Row& r : rows) {
        const std::string value = r.value;
        TInetDisposition record{};
        record.fRest = Slice(value);
        ASSERT_EQ(bool(tova_inet_parse_disposition_params(&record)), r.ok) << r.value;
        EXPECT_EQ(S(record.fSize), r.size);
        // The span goes in as the whole value and comes back as the file name. The same rows run
        // through both parsers, which must agree on success.
        TTextSlice span = Slice(value);
        tova_bool attachment = tova_false;
        EXPECT_EQ(bool(tova_inet_parse_disposition(&span, &attachment)), r.ok);
        // After a failure nothing is checked about the span or the flag.
        if (!r.ok) continue;
        EXPECT_EQ(bool(attachment), r.attachment) << r.value;
        EXPECT_EQ(S(span), r.filename) << r.value;
    }
}

class InetStringTest : public TovaTankTest {
protected:
    TString New(const std::string& text) { return String_NewSS(text.data(), int32_t(text.size())); }
    static std::string Text(TString s)
    {
        TovaLocked<char, TString> t(s);
        return t.get();
    }
};

TEST_F(InetStringTest, StatusLine)
{
    // Offsets count from the start of the whole text. In the second row the line begins at 5,
    // after "junk\n", and its reason at 5 + 8 + 2 + 3 + 1 = 19. The line length includes the
    // break, and a line without one is not accepted. For 2x0 the code is -1 yet the line length is
    // 17, so the length tells a bad code from no status line.
    struct Row {
        const char* header;
        int32_t code, line_offset, line_length, reason_offset, reason_length;
    } rows[] = {
        {"HTTP/1.1 206 Partial Content\r\nA: b\r\n", 206, 0, 30, 13, 15},
        {"junk\nhttp/1.0  404 Not Found\n", 404, 5, 24, 19, 9},
        {"HTTP/1.1 200\r\n", 200, 0, 14, -1, 0},
        {"HTTP/1.1 200 OK", -1, 0, 0, -1, 0},
        {"HTTP/1.1 2x0 OK\r\n", -1, 0, 17, -1, 0},
        {"no status here\r\n", -1, 0, 0, -1, 0},
    };
    for (const Row& r : rows) {
        const TString header = New(r.header);
        int32_t lo = 9, ll = 9, ro = 9, rl = 9;
        EXPECT_EQ(tova_inet_parse_status_line(header, &lo, &ll, &ro, &rl), r.code) << r.header;
        EXPECT_EQ(lo, r.line_offset) << r.header;
        EXPECT_EQ(ll, r.line_length) << r.header;
        EXPECT_EQ(ro, r.reason_offset) << r.header;
        EXPECT_EQ(rl, r.reason_length) << r.header;
        tova_std_vhandle_free(header);
    }
}

TEST_F(InetStringTest, UnfoldHeader)
{
    // A break and the whole run of blanks after it become one space, whether the break is CRLF, LF
    // or CR. A break with no blank behind it separates fields and stays.
    struct Row {
        std::string in, out;
    } rows[] = {
        {"X: a\r\n\tb\r\n\r\n", "X: a b\r\n\r\n"},
        {"A: 1\r\n   2\n 3\r 4\r\nB: c\r\n", "A: 1 2 3 4\r\nB: c\r\n"},
        {"A: 1\r\nB: 2\r\n", "A: 1\r\nB: 2\r\n"},
        {"A: 1\r\n ", "A: 1 "},
    };
    for (const Row& r : rows) {
        TovaFailEachAllocation(
            [&] {
                const TString header = New(r.in);
                if (!header) return false;
                // Set again on every run, because the call takes the old length in and writes the
                // new one back.
                int32_t length = int32_t(r.in.size());
                const int32_t result = tova_inet_unfold_header(header, &length);
                // Checked before the result is looked at: a refused allocation can make the call
                // fail after the text and its length have already been changed.
                EXPECT_EQ(Text(header), r.out) << "unfolded in place whatever the result";
                EXPECT_EQ(length, int32_t(r.out.size()));
                tova_std_vhandle_free(header);
                return result == TOVA_E_OK;
            },
            [] {});
    }
}

// ---- Ranges ----------------------------------------------------------------------------
TEST(InetRangeTest, ContentRange)
{
    // A star reads as -1, and a failure sets all three numbers to -1. With a total of 100 a last
    // position of 100 is still taken and 101 is not. A number past 32 bits fails here, whereas
    // max-age is held at its maximum.
    struct Row {
        const char* value;
        bool ok;
        int32_t first, last, total;
    } rows[] = {
        {"bytes 0-99/100", true, 0, 99, 100},   {"bytes 0-100/100", true, 0, 100, 100},
        {"bytes 0-101/100", false, -1, -1, -1}, {"bytes */100", true, -1, -1, 100},
        {"bytes 10-5/100", false, -1, -1, -1},  {" BYTES 5-9/* ", true, 5, 9, -1},
        {"bytes 0-9/", false, -1, -1, -1},      {"bytes 0-9/0", false, -1, -1, -1},
        {"bytes 0-9/10x", false, -1, -1, -1},   {"items 0-9/10", false, -1, -1, -1},
        {"bytes 0-9", false, -1, -1, -1},       {"bytes -9/10", false, -1, -1, -1},
        {"bytes 0-99999999999/*", false, -1, -1, -1},
    };
    for (const Row& r : rows) {
        int32_t first = 7, last = 7, total = 7;
        EXPECT_EQ(bool(tova_inet_read_content_range(r.value, int32_t(strlen(r.value)), &first, &last, &total)), r.ok)
            << r.value;
        EXPECT_EQ(first, r.first) << r.value;
        EXPECT_EQ(last, r.last) << r.value;
        EXPECT_EQ(total, r.total) << r.value;
    }
}

TEST(InetRangeTest, Check206)
{
    const std::string header = "HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\nLast-Modified: Mon\r\n"
                               "Content-Range: bytes 100-199/1000\r\n\r\n";
    const std::string no_etag = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-199/1000\r\n\r\n";
    const std::string no_range = "HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\n\r\n";
    const std::string star = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes */1000\r\n\r\n";
    // A span of 2^31 bytes: its length fits no 32-bit count.
    const std::string widest = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2147483647/*\r\n\r\n";
    // In last, total and length, -1 means not checked, but the start is compared whenever the
    // range gives one. A missing ETag or range field is no mismatch. A wrong start, end or total
    // gives TOVA_E_INVAL, while another entity, another length or a range without positions gives
    // -1. The range 100-199 has 199 - 100 + 1 = 100 bytes.
    struct Row {
        const char* name;
        const std::string* header;
        const char* etag;
        const char* last_modified;
        int32_t first, last, total, length, result;
    } rows[] = {
        {"matches", &header, "\"v1\"", "Mon", 100, 199, 1000, 100, TOVA_E_OK},
        {"unchecked", &header, nullptr, nullptr, 100, -1, -1, -1, TOVA_E_OK},
        {"other entity", &header, "\"v2\"", nullptr, 100, -1, -1, -1, -1},
        {"other date", &header, nullptr, "Tue", 100, -1, -1, -1, -1},
        {"response without etag", &no_etag, "\"v1\"", nullptr, 100, 199, 1000, 100, TOVA_E_OK},
        {"no range field", &no_range, nullptr, nullptr, 0, -1, -1, -1, TOVA_E_OK},
        {"other start", &header, nullptr, nullptr, 0, -1, -1, -1, TOVA_E_INVAL},
        {"other end", &header, nullptr, nullptr, 100, 150, -1, -1, TOVA_E_INVAL},
        {"other total", &header, nullptr, nullptr, 100, -1, 999, -1, TOVA_E_INVAL},
        {"other length", &header, nullptr, nullptr, 100, -1, -1, 50, -1},
        {"no positions", &star, nullptr, nullptr, 0, -1, -1, -1, -1},
        {"length past 32 bits", &widest, nullptr, nullptr, 0, -1, -1, INT32_MIN, -1},
        {"no header", nullptr, nullptr, nullptr, 0, -1, -1, -1, -1},
    };
    for (const Row& r : rows) {
        // A null header is a case of its own and fails, while a header that merely lacks the range
        // field passes.
        const TTextSlice h = r.header ? Slice(*r.header) : TTextSlice{nullptr, 0};
        const TTextSlice etag{r.etag, r.etag ? int32_t(strlen(r.etag)) : 0};
        const TTextSlice lm{r.last_modified, r.last_modified ? int32_t(strlen(r.last_modified)) : 0};
        // A null pointer, not an empty slice, says that the tag or date is not to be compared.
        EXPECT_EQ(tova_inet_check_206_headers(&h, r.etag ? &etag : nullptr, r.last_modified ? &lm : nullptr, r.first,
                                              r.last, r.total, r.length),
                  r.result)
            << r.name;
    }
}

TEST(InetRangeTest, ReadRangeHeaders)
{
    // The status comes from the caller and is not read from the header, as the row with empty text
    // and 200 shows. On failure first is 0, and length and total take the fallback 77 passed in. A
    // 416 with a star succeeds with length 0. The range 0-2147483647 is one byte too long for the
    // count, while 1-2147483647 fits at exactly INT32_MAX.
    struct Row {
        const char* header;
        int32_t status, result, first, length, total;
    } rows[] = {
        {"HTTP/1.1 206 P\r\nContent-Range: bytes 10-19/50\r\n\r\n", 206, TOVA_E_OK, 10, 10, 50},
        {"HTTP/1.1 416 R\r\nContent-Range: bytes */50\r\n\r\n", 416, TOVA_E_OK, -1, 0, 50},
        {"HTTP/1.1 206 P\r\nContent-Range: bytes */50\r\n\r\n", 206, TOVA_E_INVAL, 0, 77, 77},
        {"HTTP/1.1 206 P\r\nContent-Range: pages 1-2/3\r\n\r\n", 206, TOVA_E_INVAL, 0, 77, 77},
        {"HTTP/1.1 206 P\r\nContent-Range: bytes 0-2147483647/*\r\n\r\n", 206, TOVA_E_INVAL, 0, 77, 77},
        {"HTTP/1.1 206 P\r\nContent-Range: bytes 1-2147483647/*\r\n\r\n", 206, TOVA_E_OK, 1, INT32_MAX, -1},
        {"HTTP/1.1 200 OK\r\n\r\n", 200, TOVA_E_NOTFOUND, 0, 77, 77},
        {"", 200, TOVA_E_NOTFOUND, 0, 77, 77},
    };
    for (const Row& r : rows) {
        const TTextSlice h{r.header, int32_t(strlen(r.header))};
        int32_t first = 5, length = 5, total = 5;
        EXPECT_EQ(tova_inet_read_range_headers(&h, r.status, 77, &first, &length, &total), r.result) << r.header;
        EXPECT_EQ(first, r.first) << r.header;
        EXPECT_EQ(length, r.length) << r.header;
        EXPECT_EQ(total, r.total) << r.header;
    }
}

// ---- Boundaries ------------------------------------------------------------------------
TEST_F(InetStringTest, Boundaries)
{
    // Both forms bring their own CRLF. The closing one differs only by the two dashes before it,
    // which mark the end of the parts.
    EXPECT_STREQ(tova_inet_fixed_boundary(tova_false), "-----------------------------3943144700513\r\n");
    EXPECT_STREQ(tova_inet_fixed_boundary(tova_true), "-----------------------------3943144700513--\r\n");
    EXPECT_EQ(std::string(tova_inet_fixed_boundary(tova_false)).find_first_not_of('-'), 29u);

    RandomLib_Initialize();  // as the library start does
    // A set keeps equal texts once, so its size is 3 only if all three boundaries differ.
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        const TString b = tova_inet_new_boundary();
        ASSERT_TRUE(b);
        const std::string text = Text(b);
        EXPECT_EQ(text.size(), 42u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                  std::string::npos);
        seen.insert(text);
        tova_std_vhandle_free(b);
    }
    EXPECT_EQ(seen.size(), 3u);
    // With an allocation refused, the call has to return a null handle, and only a real one is
    // freed.
    TovaFailEachAllocation(
        [&] {
            const TString b = tova_inet_new_boundary();
            if (b) tova_std_vhandle_free(b);
            return bool(b);
        },
        [] {});
}

// ---- Addresses, paths, names -----------------------------------------------------------
TEST(InetAddressTest, Parse)
{
    // Leading zeros are read as decimal, so 007 is 7. Cut to 32 bits, 4294967297 would turn into
    // 1. An IPv6 group has at most four digits, so 0000ffff is refused although its value would
    // fit. A double colon may appear once, and a single colon at the end leaves the eighth group
    // zero.
    struct Row {
        const char* text;
        bool ok;
        int32_t family;
        std::string bytes;  // hex of the 16 bytes
    } rows[] = {
        {"192.168.0.1", true, 4, "c0a80001000000000000000000000000"},
        {"255.0.00.007", true, 4, "ff000007000000000000000000000000"},
        // Cut to 8 bits or read in part, these would name another host.
        {"1.2.3.256", false, 0, ""},
        {"1.2.3.300", false, 0, ""},
        {"1.2.3.4294967297", false, 0, ""},
        {"1.2.3.4.5", false, 0, ""},
        {"1..3.4", false, 0, ""},
        {".1.2.3", false, 0, ""},
        {"1.2.3", false, 0, ""},
        {"1.2.3.", false, 0, ""},
        {"[::1]", true, 6, "00000000000000000000000000000001"},
        {"::", true, 6, "00000000000000000000000000000000"},
        {"2001:db8::8:800:200C:417a", true, 6, "20010db8000000000008080020 0c417a"},
        {"fe80::", true, 6, "fe800000000000000000000000000000"},
        {"1:2:3:4:5:6:7:8", true, 6, "00010002000300040005000600070008"},
        {"1:2:3:4:5:6:7:", true, 6, "00010002000300040005000600070000"},
        {"1:2:3:4:5:6:7", false, 0, ""},
        {"1::2::3", false, 0, ""},
        {":1::2", false, 0, ""},
        {"1:2:3:4:5:6:7:8:9", false, 0, ""},
        {"1::2:3:4:5:6:7:8:9", false, 0, ""},
        {"g::1", false, 0, ""},
        {"[0:FFFF::1]", true, 6, "0000ffff000000000000000000000001"},
        {"0000ffff::1", false, 0, ""},
        {"12345::1", false, 0, ""},
        {"1::00000000001", false, 0, ""},
        {"example.com", false, 0, ""},
    };
    for (const Row& r : rows) {
        TInetAddress a{};
        // A family that no row expects, so a parser that writes to the record before it has
        // accepted the text is caught.
        a.fFamily = -1;
        const bool ok = tova_inet_parse_address(r.text, int32_t(strlen(r.text)), &a);
        EXPECT_EQ(ok, r.ok) << r.text;
        if (!ok) {
            EXPECT_EQ(a.fFamily, -1) << "untouched on failure: " << r.text;
            continue;
        }
        EXPECT_EQ(a.fFamily, r.family) << r.text;
        std::string hex;
        char two[3];
        // Goes over all 16 bytes, so for IPv4 it also checks that the 12 bytes after the address
        // are zero.
        for (uint8_t b : a.fBytes) {
            snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        std::string want = r.bytes;
        // One expected value above is written with a blank inside, which has to go before the
        // comparison.
        want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
        EXPECT_EQ(hex, want) << r.text;
    }
}

TEST(InetPathTest, CompareAndTLD)
{
    // 0 means the same folder, 1 that the second path lies below the first, 2 the reverse and 3
    // unrelated. "/a/b" against "/a/" gives 0, as b lies directly in that folder, while "/a/b/c"
    // is one level deeper and gives 2. "/ab/c" shares letters with "/a" but no folder. A null path
    // is not an empty one: against "/a" they give 3 and 1.
    struct Row {
        const char *a, *b;
        int32_t result;
    } rows[] = {
        {nullptr, nullptr, 0}, {"/a", nullptr, 3},     {"", "", 0},          {"", "/a", 1},
        {"/a", "", 2},         {"/a/b", "/a/b", 0},    {"/a/b", "/a/c", 3},  {"/a/b/c", "/a/", 2},
        {"/a/b", "/a/", 0},    {"/a/", "/a/b/c", 1},   {"/ab/c", "/a", 3},   {"/a/b", "/x/", 3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tova_inet_compare_path(r.a, r.a ? int32_t(strlen(r.a)) : 0, r.b, r.b ? int32_t(strlen(r.b)) : 0),
                  r.result)
            << (r.a ? r.a : "nil") << " " << (r.b ? r.b : "nil");

    // The part after the last dot must equal a whole entry, ignoring case, so neither comx nor the
    // empty part after "a.com." matches com. Commas, blanks, tabs and line breaks all separate
    // entries. An empty list accepts the host, a null list does not.
    struct Tld {
        const char* host;
        const char* list;
        bool result;
    } tlds[] = {
        {"www.example.JP", "com, jp\tnet", true}, {"www.example.jp", "com,net", false},
        {"localhost", "com", false},              {"a.b", "", true},
        {"a.b", nullptr, false},                  {"a.com.", "com", false},
        {"a.comx", "com", false},                 {"x.net", "\ncom\rnet ", true},
    };
    for (const Tld& t : tlds)
        EXPECT_EQ(bool(tova_inet_match_tld(t.host, int32_t(strlen(t.host)), t.list)), t.result) << t.host;
}

// ---- Header dates ----------------------------------------------------------------------
TEST(InetHeaderDateTest, RealHeaderBlock)
{
    // The two dates use different forms, one with a short weekday and a four-digit year, the other
    // with a full weekday, dashes and a two-digit year. The Expires field is there but holds no
    // date.
    const std::string header = "HTTP/1.1 200 OK\r\n"
                               "Server: Apache/1.3.27\r\n"
                               "Date: Tue, 15 Nov 1994 08:12:31 GMT\r\n"
                               "Last-Modified: Sunday, 06-Nov-94 08:49:37 GMT\r\n"
                               "Expires: soon\r\n"
                               "\r\n";
    // Months count from 0, so November is 10, and weekdays from Sunday as 0. The year 94 becomes
    // 1994. The hours stay as written in GMT even though the zone peer reports Japan. A field
    // without a readable date gives TOVA_E_INVAL, an absent one TOVA_E_NOTFOUND.
    struct Row {
        const char* name;
        int32_t result;
        int32_t year, month, mday, wday, hour, minute, second;
    } rows[] = {
        {"date:", TOVA_E_OK, 1994, 10, 15, 2, 8, 12, 31},
        {"DATE", TOVA_E_OK, 1994, 10, 15, 2, 8, 12, 31},
        {"Last-Modified", TOVA_E_OK, 1994, 10, 6, 0, 8, 49, 37},
        {"Expires:", TOVA_E_INVAL, -1, 0, 0, 0, 0, 0, 0},
        {"Age:", TOVA_E_NOTFOUND, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        TDate date{};
        // Marks the record as unwritten. The year is compared before the failed rows are skipped,
        // so a failure that touches it is noticed.
        date.year = -1;
        EXPECT_EQ(tova_inet_header_date(header.data(), int32_t(header.size()), r.name, int32_t(strlen(r.name)), &date),
                  r.result)
            << r.name;
        EXPECT_EQ(date.year, r.year) << r.name;
        if (r.result != TOVA_E_OK) continue;
        EXPECT_EQ(date.month, r.month) << r.name;
        EXPECT_EQ(date.mday, r.mday) << r.name;
        EXPECT_EQ(date.wday, r.wday) << r.name;
        EXPECT_EQ(date.hour, r.hour) << r.name;
        EXPECT_EQ(date.minute, r.minute) << r.name;
        EXPECT_EQ(date.second, r.second) << r.name;
    }
}

}  // namespace
