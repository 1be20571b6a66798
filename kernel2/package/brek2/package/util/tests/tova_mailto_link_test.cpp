// The oldest handsets' "mailto:" links: the full address of a link or form,
// its escaping, the field reader over it and the address check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/brek2/package/util/tova_mailto_link.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;
using Strings = std::vector<std::string>;

// Runs tables of addresses and requests through the escape, the address builder, the page code,
// the field reader and the address check, and compares the answers with written ones. Take turns a
// string handle into a std::string and frees it, while Fields drives the reader over a string it
// makes itself and flattens the values into a list. The builder's test feeds its result back into
// the reader, so the two must agree on what counts as a separator. The last test repeats a build
// and a full read under Tova2FailEachAllocation.
int32_t Len(const std::string& s) { return int32_t(s.size()); }

// Uses up the handle. The bytes are copied by length while it is locked, so a zero byte would not
// cut them short, and the lock is dropped before the free. A nil handle gives "<nil>", which no
// table row expects, so a failed call shows as a mismatch and not as an empty string.
std::string Take(TString text)
{
    if (!text)
        return "<nil>";
    std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
    tova2::tova_std_vhandle_unlock(text);
    tova2::tova_std_vhandle_free(text);
    return s;
}

// Each field as "kind:value", then "6" for the end.
Strings Fields(const std::string& escaped)
{
    const TString address = String_NewSS(escaped.data(), Len(escaped));
    EXPECT_TRUE(address);
    TMailToLinkFields fields;
    TMailToLinkFields_Initialize(&fields, address);
    Strings out;
    // The bound keeps a reader that never ends from hanging the test. If it runs out, the closing
    // kind is missing from the list and the comparison fails.
    for (int guard = 0; guard < 50; ++guard) {
        int32_t kind = -1;
        const TString value = TMailToLink_NextField(&fields, &kind);
        if (!value) {
            out.push_back(std::to_string(kind));
            break;
        }
        out.push_back(std::to_string(kind) + ":" + Take(value));
    }
    // The reader keeps using this handle between calls and does not free it, so it may go only
    // after the last call.
    tova2::tova_std_vhandle_free(address);
    return out;
}

using MailToLinkTest = Tova2MemoryTest;

// A "?" or "&" survives only in front of a known header name, in any case. In
// "?Subject=a&b&CC=c?d" the "&" before "b" becomes "%26", the one before "CC=" stays, and the "?"
// before "d" becomes "%3f". The "MAILTO:x" and "mail" rows show that the prefix is written anew
// and not copied.
TEST_F(MailToLinkTest, EscapingKeepsOnlyTheSeparatorsOfHeaderFields)
{
    const struct {
        std::string address, escaped;
    } rows[] = {
        {"mailto:a b", "mailto:a+b"},
        {"mailto:a+b", "mailto:a%2bb"},
        {"mailto:a@x?subject=hi&body=yo", "mailto:a@x?subject=hi&body=yo"},
        {"mailto:a@x?x=1", "mailto:a@x%3fx=1"},
        {"mailto:a@x?Subject=a&b&CC=c?d", "mailto:a@x?Subject=a%26b&CC=c%3fd"},
        {"mailto:a@x&to=b", "mailto:a@x%26to=b"},
        {"mailto:a@x?bcc=b?to=c&body=d", "mailto:a@x?bcc=b?to=c&body=d"},
        {"mailto:a,b=c", "mailto:a,b=c"},
        {"MAILTO:x", "mailto:x"},
        {"mail", "mailto:"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Take(TMailToLink_Escape(r.address.data(), Len(r.address))), r.escaped) << r.address;
}

// Empty recipients are skipped, so ",a@x,,?to=," gives one address, but an empty "Body=" is still
// given as an empty value. A field without "=" is given whole, and a cut-off "%2" at the end stays
// as text.
TEST_F(MailToLinkTest, TheReaderGivesRecipientsOneByOneThenTheFields)
{
    const struct {
        std::string escaped;
        Strings fields;
    } rows[] = {
        {"mailto:a@x?subject=S&body=B", {"0:a@x", "3:S", "4:B", "6"}},
        {"mailto:a@x,b@y", {"0:a@x", "0:b@y", "6"}},
        {"http://a.example/", {"6"}},
        {"mail", {"6"}},
        {"mailto:", {"6"}},
        {"mailto:a@x?to=b@y,c@z&cc=d@w,e@v&bcc=f@u", {"0:a@x", "0:b@y", "0:c@z", "1:d@w", "1:e@v", "2:f@u", "6"}},
        {"mailto:?cc=a@x&bcc=b@y", {"1:a@x", "2:b@y", "6"}},
        {"mailto:a+b%41?subject=x+y%2b%2", {"0:a bA", "3:x y+%2", "6"}},
        {"MailTo:a@x?SUBJECT=s&Body=", {"0:a@x", "3:s", "4:", "6"}},
        {"mailto:a@x?subject=s&other=o&plain", {"0:a@x", "3:s", "5:o", "5:plain", "6"}},
        {"mailto:,a@x,,?to=,", {"0:a@x", "6"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Fields(r.escaped), r.fields) << r.escaped;
}

TEST_F(MailToLinkTest, TheAddressOfALinkOrAFormIsItsTargetWithItsQuery)
{
    // The first listed code that names a page decides: 10005 is found before 7, so the query is
    // decoded before it is escaped. The second list has no such code, and the unknown page it
    // gives is decoded as well.
    const int32_t page_entries[] = {3, 10005, 7};
    const int32_t other_entries[] = {3, 4};
    const struct {
        TMailToLinkRequest request;
        const char* address;
        Strings fields;
    } rows[] = {
        // A space in a form value reads as a space, a plus sign as a plus sign.
        {{TOVA_MAILTOLINK_REQUEST_FORM, kMailToLink_MethodGet, "mailto:a@x", 10, "subject=a%20b%2Bc", 17, 1, nullptr, 0},
         "mailto:a@x?subject=a+b%2bc",
         {"0:a@x", "3:a b+c", "6"}},
        // A page of code 7 keeps its escapes until the reader decodes them.
        {{TOVA_MAILTOLINK_REQUEST_FORM, kMailToLink_MethodGet, "mailto:a@x", 10, "subject=a%20b%2Bc", 17, 7, nullptr, 0},
         "mailto:a@x?subject=a%20b%2Bc",
         {"0:a@x", "3:a b+c", "6"}},
        {{TOVA_MAILTOLINK_REQUEST_FORM, kMailToLink_MethodPost, "mailto:a@x", 10, "subject=s", 9, 1, nullptr, 0},
         "mailto:a@x",
         {"0:a@x", "6"}},
        {{TOVA_MAILTOLINK_REQUEST_LINK, kMailToLink_MethodGet, "mailto:a@x", 10, "", 0, 0, nullptr, 0},
         "mailto:a@x",
         {"0:a@x", "6"}},
        {{TOVA_MAILTOLINK_REQUEST_LINK, kMailToLink_MethodGet, "mailto:a@x", 10, "body=%3F", 8, 0, other_entries, 2},
         "mailto:a@x?body=%3f",
         {"0:a@x", "4:?", "6"}},
        {{TOVA_MAILTOLINK_REQUEST_LINK, kMailToLink_MethodGet, "mailto:a@x", 10, "body=%3F", 8, 0, page_entries, 3},
         "mailto:a@x?body=%3f",
         {"0:a@x", "4:?", "6"}},
        {{TOVA_MAILTOLINK_REQUEST_PAGE, kMailToLink_MethodPost, "mailto:a@x?", 11, "subject=s", 9, 7, nullptr, 0},
         "mailto:a@x?subject=s",
         {"0:a@x", "3:s", "6"}},
        {{TOVA_MAILTOLINK_REQUEST_PAGE, kMailToLink_MethodGet, "mailto:a@x", 10, "subject=s", 9, 7, nullptr, 0},
         "mailto:a@x",
         {"0:a@x", "6"}},
    };
    for (const auto& r : rows) {
        // Take has already freed the builder's string here, so Fields reads a fresh copy made from
        // the text.
        const std::string address = Take(TMailToLink_MakeAddress(&r.request));
        EXPECT_EQ(address, r.address) << r.request.fData;
        EXPECT_EQ(Fields(address), r.fields) << address;
    }
}

// The order of the page's entries decides, not the order of the codes looked for: {3, 10006, 7}
// gives 10006. Links ignore the page code in the request, which is why the 7 in those rows does
// not show up in the answers.
TEST_F(MailToLinkTest, ThePageCodeOfTheLinksPageComesFromItsEntries)
{
    const int32_t entries[] = {3, 10006, 7};
    const int32_t none[] = {3, 4, 10007};
    const struct {
        TMailToLinkRequest request;
        int32_t code;
    } rows[] = {
        {{TOVA_MAILTOLINK_REQUEST_LINK, 1, "", 0, "", 0, 7, entries, 3}, 10006},
        {{TOVA_MAILTOLINK_REQUEST_LINK, 1, "", 0, "", 0, 7, none, 3}, kMailToLink_PageUnknown},
        {{TOVA_MAILTOLINK_REQUEST_LINK, 1, "", 0, "", 0, 7, nullptr, 0}, kMailToLink_PageUnknown},
        // Only the entries the table counts.
        {{TOVA_MAILTOLINK_REQUEST_LINK, 1, "", 0, "", 0, 7, none + 1, 1}, kMailToLink_PageUnknown},
        {{TOVA_MAILTOLINK_REQUEST_LINK, 1, "", 0, "", 0, 7, entries, 1}, kMailToLink_PageUnknown},
        {{TOVA_MAILTOLINK_REQUEST_FORM, 1, "", 0, "", 0, 7, entries, 3}, 7},
        {{TOVA_MAILTOLINK_REQUEST_PAGE, 1, "", 0, "", 0, 10005, nullptr, 0}, 10005},
        {{5, 1, "", 0, "", 0, 7, entries, 3}, kMailToLink_PageUnknown},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TMailToLink_PageCode(&r.request), r.code) << r.request.fKind;
}

// The first rows hold bytes at the edges of the accepted ranges. The length limit is met exactly
// by 45 letters plus the five bytes of "@x.jp", and passed with 46. The row of 51 spaces shows
// that the bits add up.
TEST_F(MailToLinkTest, AddressCheck)
{
    const struct {
        std::string address;
        int32_t bits;
    } rows[] = {
        {"a@x.jp", 0},
        {"!#$%&'*+-./09=?@AZ^_`az{|}~@x", 0},
        {"a b@x", TOVA_MAILTOLINK_BAD_BYTE},
        {"ax.jp", TOVA_MAILTOLINK_NO_AT},
        {"", TOVA_MAILTOLINK_NO_AT},
        {std::string(46, 'a') + "@x.jp", TOVA_MAILTOLINK_TOO_LONG},
        {std::string(45, 'a') + "@x.jp", 0},
        {"\"a\"(b),c:d;e<f>g[h]i\\j@x", TOVA_MAILTOLINK_BAD_BYTE},
        {"a\x82\xA0@x", TOVA_MAILTOLINK_BAD_BYTE},
        {"a\x7F@x", TOVA_MAILTOLINK_BAD_BYTE},
        {std::string(51, ' '), TOVA_MAILTOLINK_BAD_BYTE | TOVA_MAILTOLINK_TOO_LONG | TOVA_MAILTOLINK_NO_AT},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TMailToLink_CheckAddress(r.address.data(), Len(r.address)), r.bits) << r.address;
    // A single byte that is not "@" also sets the missing "@" bit, so only the bad byte bit is
    // compared.
    for (const char c : std::string(" \"(),:;<>[\\]"))
        EXPECT_EQ(TMailToLink_CheckAddress(&c, 1) & TOVA_MAILTOLINK_BAD_BYTE, TOVA_MAILTOLINK_BAD_BYTE) << c;
}

TEST_F(MailToLinkTest, LackOfMemoryGivesNoAddressAndEndsTheReader)
{
    const TMailToLinkRequest form{TOVA_MAILTOLINK_REQUEST_FORM, kMailToLink_MethodGet, "mailto:a@x", 10,
                                  "subject=a%20b", 13, 1, nullptr, 0};
    (void)Tova2FailEachAllocation(
        [&] {
            const TString address = TMailToLink_MakeAddress(&form);
            if (!address)
                return false;
            TMailToLinkFields fields;
            TMailToLinkFields_Initialize(&fields, address);
            int32_t kind = -1, seen = 0;
            // Each value belongs to the caller and is freed before the next one is asked for. The
            // loop stops on nil, which means either the end or a lack of memory.
            for (TString value; (value = TMailToLink_NextField(&fields, &kind)) != tova_vhandle_nil; ++seen)
                tova2::tova_std_vhandle_free(value);
            tova2::tova_std_vhandle_free(address);
            // The end kind is also reported when memory runs out, so the count is needed to tell a
            // full read, one recipient and one subject, from one that was cut short.
            return kind == TOVA_MAILTOLINK_END && seen == 2;
        },
        [] {}, [] {});
}

}  // namespace
