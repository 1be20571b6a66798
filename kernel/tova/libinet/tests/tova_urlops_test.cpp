// URL string operations: comparisons, derived URL strings, escaping and mailto: fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/i18n/tova_charset.h"

namespace {

// The fixture adds nothing of its own and gives the tests their suite name. gtest builds a new one
// for each test, so flags that a test sets in fRegistry do not reach the next.
class URLOpsTest : public TovaURLTest {};

// The mask chooses the parts compared. 0x7D is 0x7F without 0x02, so the users u and v do not
// matter under it, while 0x02 alone tells them apart. An empty mask finds even identical URLs
// unequal.
TEST_F(URLOpsTest, Compare)
{
    struct Row {
        const char* a;
        const char* b;
        uint32_t mask;
        // This call gets no registry, yet must still know 80 and 443 as the ports of http and
        // https.
        int32_t plain;    // TURLString_CompareSS
        int32_t schemes;  // TURLString_CompareWithSchemesSS
    } rows[] = {
        {"http://a/", "HTTP://A:80/", 0x7F, 1, 1},
        {"https://a/", "https://a:443/", 0x08, 1, 1},
        {"http://a/", "http://a:8080/", 0x08, 0, 0},
        {"file:///x", "file://localhost/x", 0x04, 1, 1},
        {"file://user@/x", "file://localhost/x", 0x04, 0, 0},
        {"http://a/#x", "http://a/#X", 0x40, 0, 0},
        {"HTTP:", "http:", 0x01, 1, 1},
        {"http://a/", "http://a/", 0, 0, 0},
        {"pict:x", "pict:x", 0x7F, 1, 1},
        {"http://u@a/p?q", "http://v@a/p?q", 0x7D, 1, 1},
        {"http://u@a/p?q", "http://v@a/p?q", 0x02, 0, 0},
        {"file:///C:/d/a.html", "file:///C:/d/a.css", 0x7F, 0, 0},
        {"file:///d/a.html", "file:///d/a.css", 0x7F, 0, 0},
    };
    for (const Row& r : rows) {
        TURLString a = NewURL(r.a);
        const std::string b = r.b;
        EXPECT_EQ(TURLString_CompareSS(a, b.data(), int32_t(b.size()), r.mask), r.plain) << r.a << " " << r.b;
        EXPECT_EQ(TURLString_CompareWithSchemesSS(&fRegistry, a, b.data(), int32_t(b.size()), r.mask), r.schemes)
            << r.a << " " << r.b;
        TFixedString_AddRefCount(a, -1);
    }
    TURLString h = NewURL("http://h/");
    EXPECT_TRUE(TURLString_IsHTTP(h));
    EXPECT_FALSE(TURLString_IsHTTPS(h));
    TFixedString_AddRefCount(h, -1);
}

// The hash is an index's key for the comparison: URLs it finds the same hash
// alike under the same mask, and these others, differing in one part the
// mask names, apart.
TEST_F(URLOpsTest, TheHashAgreesWithTheComparison)
{
    struct Row {
        const char* a;
        const char* b;
        uint32_t mask;
    } rows[] = {
        {"http://a/", "HTTP://A:80/", 0x7F},
        {"https://a/", "https://a:443/", 0x7F},
        {"http://a/", "http://a:8080/", 0x7F},
        {"http://a:080/", "http://a:80/", 0x7F},
        {"file:///x", "file://localhost/x", 0x7F},
        {"file://user@/x", "file://localhost/x", 0x04},
        {"http://a/#x", "http://a/#X", 0x7F},
        {"http://a/#x", "http://a/#X", 0x3F},
        {"http://a/p?q", "http://a/p?Q", 0x7F},
        {"http://a/p", "http://a/P", 0x7F},
        {"http://u@a/p?q", "http://v@a/p?q", 0x7D},
        {"http://u@a/p?q", "http://v@a/p?q", 0x7F},
        {"http://a/", "https://a/", 0x76},
        {"http://a/", "https://a/", 0x01},
        {"http://a/", "http://b/", 0x7F},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " " + r.b);
        TURLString a = NewURL(r.a);
        TURLString b = NewURL(r.b);
        // Which rows match is asked of the comparison, not written in the table, so the test
        // checks agreement alone. Rows that differ must also hash differently, which a hash cannot
        // promise in general: a new row could fail by a chance collision.
        const bool same = TURLString_CompareUU(&fRegistry, a, b, r.mask) != 0;
        EXPECT_EQ(TURLString_HashUU(&fRegistry, a, r.mask) == TURLString_HashUU(&fRegistry, b, r.mask), same);
        TFixedString_AddRefCount(a, -1);
        TFixedString_AddRefCount(b, -1);
    }
}

TEST_F(URLOpsTest, DerivedURLs)
{
    struct Row {
        // Picks the call below. A name that fits no branch leaves out nil and result at TOVA_E_OK,
        // so the row fails with "<nil>" instead of being passed over.
        const char* op;
        const char* in;
        const char* out;
    } rows[] = {
        {"strip query", "http://a/p?x=1#f", "http://a/p#f"},
        {"strip query", "http://a/p#f?x", "http://a/p#f?x"},
        {"strip fragment", "http://a/p?x#f", "http://a/p?x"},
        {"scheme host", "http://user:pw@h:8080/x", "http://h:8080"},
        {"scheme host", "http://h/x", "http://h"},
        {"scheme host", "/x", "error -8"},
        {"strip user", "http://u@h/x", "http://h/x"},
        {"strip user", "http://@h/x", "http://h/x"},
        {"strip user", "mailto:a@b", "mailto:a@b"},
        {"query off", "http://a/p?x=1#f", "http://a/p?y=2#f"},
        {"query on", "http://a/p?x=1#f", "http://a/p?x=1&y=2#f"},
        {"query on", "http://a/p#f", "http://a/p?y=2#f"},
        {"query on", "tel:123", "tel:123"},
        {"fragment", "http://a/p#f", "#f"},
        {"fragment", "http://a/p", "error -5"},
    };
    for (const Row& r : rows) {
        const std::string op = r.op;
        TURLString url = NewURL(r.in);
        TURLString out = tova_handle_nil;
        int32_t result = TOVA_E_OK;
        std::string made;
        if (op == "strip query")
            result = TURLString_StripQuery(url, &fRegistry, &out);
        else if (op == "strip fragment")
            result = TURLString_StripFragment(url, &fRegistry, &out);
        else if (op == "scheme host")
            result = TURLString_GetSchemeHost(url, &fRegistry, &out);
        else if (op == "strip user")
            result = TURLString_StripUserInfo(url, &out);
        else if (op == "query off" || op == "query on")
            out = URLString_MakeURLWithQueryX(&fRegistry, url, "y=2", 3, op == "query on");
        // The fragment comes back as a TString, not a TURLString, so it needs a handle of its own
        // and the other overload of Take. The query call returns its URL directly and leaves
        // result at TOVA_E_OK.
        if (op == "fragment") {
            TString f = tova_vhandle_nil;
            result = TURLString_GetFragment(url, &fRegistry, &f);
            made = result == TOVA_E_OK ? Take(f) : "error " + std::to_string(result);
        } else {
            // Take drops one count of out, and url's own count is dropped below. Where the text
            // comes back unchanged, as with mailto:a@b, out must therefore carry a count of its
            // own even if both are the same string.
            made = result == TOVA_E_OK ? Take(out) : "error " + std::to_string(result);
        }
        EXPECT_EQ(made, r.out) << r.op << " " << r.in;
        TFixedString_AddRefCount(url, -1);
    }
}

// The BREK08-2nd handsets add a query by the scheme's text: only an exact
// "javascript:" URL keeps its own, so data: and tel: URLs take one, and a
// scheme in other letters is no exception.
TEST_F(URLOpsTest, OlderQueryGoesOnByTheSchemeText)
{
    struct Row {
        const char* in;
        tova_bool append;
        const char* master;
        const char* older;
    } rows[] = {
        {"http://a/p?b#f", tova_false, "http://a/p?a=1#f", "http://a/p?a=1#f"},
        {"http://a/p?b#f", tova_true, "http://a/p?b&a=1#f", "http://a/p?b&a=1#f"},
        {"  http://a/p  ", tova_false, "http://a/p?a=1", "http://a/p?a=1"},
        {"javascript:go()", tova_false, "javascript:go()", "javascript:go()"},
        {"JavaScript:go()#x", tova_false, "JavaScript:go()#x", "JavaScript:go()?a=1#x"},
        {"data:text/plain,x", tova_false, "data:text/plain,x", "data:text/plain,x?a=1"},
        {"tel:123", tova_true, "tel:123", "tel:123?a=1"},
    };
    for (const Row& r : rows) {
        TURLString url = NewURL(r.in);
        EXPECT_EQ(Take(URLString_MakeURLWithQueryX(&fRegistry, url, "a=1", 3, r.append)), r.master) << r.in;
        // Both calls share one registry, so the flag has to come off again before the next row,
        // whose first call expects it clear.
        fRegistry.fFlags |= TOVA_URLSCHEMEINFO_FLAG_OLDER;
        EXPECT_EQ(Take(URLString_MakeURLWithQueryX(&fRegistry, url, "a=1", 3, r.append)), r.older) << r.in;
        fRegistry.fFlags &= ~uint32_t(TOVA_URLSCHEMEINFO_FLAG_OLDER);
        TFixedString_AddRefCount(url, -1);
    }
}

TEST_F(URLOpsTest, OlderEffectivePort)
{
    struct Row {
        const char* url;
        // A negative value is an error code in place of a port: -8 when the written port is no
        // number or far too large, -5 for ftp, which has no default here. A written port wins over
        // the scheme's, and the colons inside [::1] do not start one.
        int32_t port;
    } rows[] = {
        {"https://h/x", 443},  {"HTTP://h/x", 80},           {"http://h:8080/x", 8080},
        {"http://h:8o/x", -8}, {"http://h:99999999999/", -8}, {"ftp://h/x", -5},
        {"http://[::1]:81/", 81},
    };
    for (const Row& r : rows) {
        TURLStringParts parts;
        URLString_Parse(r.url, int32_t(strlen(r.url)), &parts);
        // The call sees the parts alone, so 80 and 443 cannot come from the fixture's registry.
        EXPECT_EQ(URLString_EffectivePortOlder(&parts), r.port) << r.url;
    }
}

TEST_F(URLOpsTest, DisplayForm)
{
    // Path and fragment are treated differently: %20 stays in the path, while the fragment's %7E
    // becomes ~ and %E3%81%82 its three raw bytes. %2F stays escaped even there.
    TURLString url = NewURL("HTTP://user@xn--bcher-kva.example/a%20b#%7E%2F%E3%81%82");
    TString out = tova_vhandle_nil;
    ASSERT_EQ(TURLString_MakeDisplayString(&fRegistry, url, TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, tova_true, &out),
              TOVA_E_OK);
    // The literal is split because the c of "cher" is a hex digit and would otherwise be read as
    // part of \xBC.
    EXPECT_EQ(Take(out), "http://b\xC3\xBC" "cher.example/a%20b#~%2F\xE3\x81\x82");
    // The four bytes "%41x" replace the URL's own fragment and come out as "Ax". With tova_false
    // the host keeps its xn-- form. Take has already freed the first string, so out may be
    // overwritten.
    ASSERT_EQ(TURLString_MakeDisplayStringX(&fRegistry, url, TOVA_CHARSET_UTF_8, "%41x", 4, TOVA_CHARSET_UTF_8,
                                            TOVA_CHARSET_UTF_8, tova_false, &out),
              TOVA_E_OK);
    EXPECT_EQ(Take(out), "http://xn--bcher-kva.example/a%20b#Ax");
    TFixedString_AddRefCount(url, -1);
}

// A plain TEST, since these functions work on the caller's buffers without tank or registry. It
// has its own suite name because gtest does not let TEST and TEST_F share one.
TEST(URLOpsFormat, EscapeAndUnescape)
{
    struct Row {
        std::string in;
        // Backslashes before the query turn into slashes, the two bytes of \xC3\xA9 become %C3%A9,
        // and the control byte \x01 is dropped.
        const char* escaped;
        // A '%' without two hex digits after it is kept. In "%%41%g1" the first '%' is followed by
        // "%4" and stays, %41 gives A, and %g1 stays whole.
        const char* unescaped;
    } rows[] = {
        {"http://u s@h\\x:8/a b\\c?\xC3\xA9#\x01" "f", "http://u%20s@h/x:8/a%20b/c?%C3%A9#f", nullptr},
        {"a%2", nullptr, "a%2"},
        {"%41%4a", nullptr, "AJ"},
        {"%%41%g1", nullptr, "%A%g1"},
    };
    for (const Row& r : rows) {
        const int32_t n = int32_t(r.in.size());
        if (r.escaped) {
            // The call with nullptr writes nothing and gives the size to allocate. The second
            // call's return value is the length written, and the string is cut to it.
            std::string out(size_t(tova_url_format_escape_ss(nullptr, r.in.data(), n, TOVA_CHARSET_UTF_8)), '\0');
            out.resize(size_t(tova_url_format_escape_ss(out.data(), r.in.data(), n, TOVA_CHARSET_UTF_8)));
            EXPECT_EQ(out, r.escaped);
        }
        if (r.unescaped) {
            std::string out(size_t(tova_url_format_unescape_ss(nullptr, r.in.data(), n)), '\0');
            out.resize(size_t(tova_url_format_unescape_ss(out.data(), r.in.data(), n)));
            EXPECT_EQ(out, r.unescaped);
        }
    }
}

TEST_F(URLOpsTest, ContentID)
{
    // The first and last bytes are dropped without regard to what they are, which is why "abc"
    // below gives "cid:b".
    EXPECT_EQ(Take(URLString_NewFromContentID("<x@y>", 5)), "cid:x@y");
    // Set up after the well-formed call, so the count of 2 covers just the two malformed ones.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(URLString_NewFromContentID("<>", 2));
    EXPECT_EQ(Take(URLString_NewFromContentID("abc", 3)), "cid:b");
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST_F(URLOpsTest, MailToFields)
{
    struct Row {
        const char* name;
        // The low eight bits choose the fields: 0x20021 has bits 0 and 5 set, so fields 0 and 5
        // are made and the others stay nil.
        uint32_t flags;
        // Put between repeated values; nullptr leaves the default, a comma.
        const char* separator;
        std::string text;
        bool unescape;
        bool result;
        // An empty string means a field that was asked for but not found, which differs from nil.
        const char* fields[8];  // nullptr: none
    } rows[] = {
        {"repeated subject ends the query", 0x100FF, nullptr, "mailto:a@b?subject=x&subject=y&body=z", false, true,
         {"a@b", "", "", "", "", "x", "", ""}},
        {"repeated to joined", 0x100FF, nullptr, "mailto:?to=a&to=b", false, true, {"a,b", "", "", "", "", "", "", ""}},
        {"own separator, unescaped", 0x10003, "; ", " MAILTO:a%40b?CC=c&cc=d%20e&x=1 ", true, true,
         {"a@b", "c; d e", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"scheme required", 0x10001, nullptr, "a@b", false, false,
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"query not read", 0x20021, nullptr, "a@b?subject=x", false, true,
         {"a@b", nullptr, nullptr, nullptr, nullptr, "", nullptr, nullptr}},
        // A decoded line end would give a mail header a line of the page's own.
        {"line ends decoded in headers, kept in the body", 0x100FF, nullptr,
         "mailto:a@b%0D%0ABcc:%20x@y?subject=Hi%0D%0ABcc:%20c@d&cc=e%0af&comments=g%0dh&body=l1%0D%0Al2", true, true,
         {"a@b  Bcc: x@y", "e f", "", "", "", "Hi  Bcc: c@d", "g h", "l1\r\nl2"}},
    };
    for (const Row& r : rows) {
        TMailToInfo info;
        TMailToInfo_Initialize(&info, r.flags);
        if (r.separator) {
            ASSERT_TRUE(TMailToInfo_SetSeparator(&info, r.separator, int32_t(std::string(r.separator).size())));
        }
        EXPECT_EQ(bool(TMailToInfo_MakeInfo(&info, r.text.data(), int32_t(r.text.size()), r.unescape)), r.result)
            << r.name;
        for (int i = 0; i < 8; ++i) {
            // The two cases cannot be mixed up: Text gives "<nil>" for a nil handle, which does
            // not equal "".
            if (r.fields[i]) {
                EXPECT_EQ(Text(info.fField[i]), r.fields[i]) << r.name << " field " << i;
            } else {
                EXPECT_FALSE(info.fField[i]) << r.name << " field " << i;
            }
        }
        TMailToInfo_Finalize(&info);
    }
}

TEST_F(URLOpsTest, MailToNoMemoryLeavesNoHalfRecord)
{
    // The repeated cc makes the call join a second value to one already stored, so a failure can
    // also strike with fields partly filled.
    const std::string text = "mailto:a@b?cc=c&cc=d&subject=s&body=b";
    TMailToInfo info;
    TMailToInfo_Initialize(&info, 0x100FF);
    TovaFailEachAllocation([&] { return bool(TMailToInfo_MakeInfo(&info, text.data(), int32_t(text.size()), true)); },
                           [&] {
                               // The same record serves again for the next attempt, so a failed
                               // call must leave its fields nil.
                               for (TString field : info.fField)
                                   EXPECT_FALSE(field);
                           },
                           nullptr);
    // The attempt that succeeds must give the full joined value, with nothing doubled by the
    // failed ones before it.
    EXPECT_EQ(Text(info.fField[1]), "c,d");
    TMailToInfo_Finalize(&info);
}

}  // namespace
