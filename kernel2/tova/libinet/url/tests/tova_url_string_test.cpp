// URL strings: spans, comparing, resolving, document text, queries,
// fragments, the scheme registry and mailto: texts.
#include <string>

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Checks the URL string functions and the mailto: parser, mostly by running tables of literal
// input and comparing the results as text. The URL fixture builds the scheme class on a tree of
// its own and expects that tree to be empty again at teardown. Handles belong to the test that
// made them, which deletes them before it ends. Tests of memory shortage pass the call to
// Tova2FailEachAllocation together with the checks for a failed attempt and, where the call can do
// without some allocation, for a degraded success.
std::string Text(TURLString url)
{
    const TURLStringText text(url);
    return std::string(text.Text(), size_t(text.Length()));
}

// The characters are copied while the handle is locked, and the pointer is not used after the
// unlock. The copy stops at the first zero byte.
std::string Text(TString string)
{
    const char* p = static_cast<const char*>(tova2::tova_std_vhandle_lock(string));
    std::string s(p);
    tova2::tova_std_vhandle_unlock(string);
    return s;
}

// A span is a pointer and a length into the URL text without a terminator of its own, so the
// length has to bound the copy.
std::string Span(const URLStringSpans& spans, int32_t i)
{
    return std::string(spans.fSpan[i].fText, size_t(spans.fSpan[i].fLength));
}

// The scheme class keeps its items in fTree, so the tree is initialized before it and released
// after it.
class Tova2URLStringTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TTree_Init(&fTree));
        ASSERT_TRUE(URLSchemeInfo_Init(&fSchemes, &fTree));
    }
    void TearDown() override
    {
        // Finalizing has to come before the item count, since it is what takes the entries out of
        // the tree. The node array is then released by hand, ahead of the base class teardown.
        URLSchemeInfo_Finalize(&fSchemes);
        EXPECT_EQ(fTree.fBag.fItems, 0) << "the scheme class left items in its tree";
        TSpecArray_Release(&fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // The caller owns the handle and deletes it with TFixedString_Delete. The text is kept as
    // given, capitals included; lowering the scheme and host is left to the resolving functions.
    TURLString URL(const char* text)
    {
        TURLString url = FixedString_NewCS(text);
        EXPECT_TRUE(url);
        return url;
    }
    // The resolved text, or "error N".
    std::string Resolve(const char* base, const char* ref, int32_t* out_scheme = nullptr)
    {
        const TURLString b = base ? URL(base) : tova_handle_nil;
        TURLString out = tova_handle_nil;
        const int32_t rc = URLString_MakeAbsoluteURL(b, ref, int32_t(std::char_traits<char>::length(ref)), &fSchemes,
                                                     &out, out_scheme);
        // The text is copied into s before the handle is deleted below. A failure shows up as text
        // too, such as "error -8", so one string column in a table can cover both outcomes.
        std::string s = rc == TOVA_E_OK ? Text(out) : "error " + std::to_string(rc);
        if (out)
            TFixedString_Delete(out);
        if (b)
            TFixedString_Delete(b);
        return s;
    }
    TTree fTree{};
    URLSchemeInfo fSchemes{};
};

TEST_F(Tova2URLStringTest, SplitsIntoSevenSpans)
{
    struct Row {
        const char* fURL;
        const char* fSpans[7];
        bool fEmptyAuthority;
    };
    const Row rows[] = {
        {"HTTP://user@Host:8080/a/b?x=1#f", {"HTTP:", "user@Host", "8080", "/a/b?x=1", "/a/b", "?x=1", "#f"}, false},
        {"http://[::1]:81/", {"http:", "[::1]", "81", "/", "/", "", ""}, false},
        {"http://[::1]/x", {"http:", "[::1]", "", "/x", "/x", "", ""}, false},
        {"file:///c/x", {"file:", "", "", "/c/x", "/c/x", "", ""}, true},
        {"http://?q", {"http:", "", "", "?q", "", "?q", ""}, true},
        {"http://a:b@h:1", {"http:", "a:b@h", "1", "", "", "", ""}, false},
        {"http://h:/p", {"http:", "h:", "", "/p", "/p", "", ""}, false},
        {"http://h:8x/", {"http:", "h", "8x", "/", "/", "", ""}, false},
        {"mailto:a@b?x#y?z", {"mailto:", "", "", "a@b?x", "a@b", "?x", "#y?z"}, false},
        {":x/y", {"", "", "", ":x/y", ":x/y", "", ""}, false},
        {"a b:c", {"", "", "", "a b:c", "a b:c", "", ""}, false},
        {"../g?q#", {"", "", "", "../g?q", "../g", "?q", "#"}, false},
        {"", {"", "", "", "", "", "", ""}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fURL);
        URLStringSpans spans;
        const int32_t length = int32_t(std::char_traits<char>::length(row.fURL));
        EXPECT_EQ(URLString_SplitParts(row.fURL, length, &spans), row.fEmptyAuthority);
        for (int32_t i = 0; i < TOVA_URLSPAN_COUNT; ++i) {
            EXPECT_EQ(Span(spans, i), row.fSpans[i]) << "span " << i;
            // Empty spans have to point into the input as well. A pointer to its very end is
            // allowed, which is why the upper bound includes length.
            EXPECT_GE(spans.fSpan[i].fText, row.fURL);
            EXPECT_LE(spans.fSpan[i].fText + spans.fSpan[i].fLength, row.fURL + length);
        }
    }
}

TEST_F(Tova2URLStringTest, ComparesTheMaskedParts)
{
    struct Row {
        const char* fA;
        const char* fB;
        uint32_t fMask;
        bool fEqual;
    };
    const Row rows[] = {
        {"http://a/", "http://a:80/", TOVA_URLMASK_PORT, true},
        {"https://a/", "https://a:443/", TOVA_URLMASK_ALL, true},
        {"https://a/", "https://a:444/", TOVA_URLMASK_PORT, false},
        {"http://a:8x/", "http://a:8x/", TOVA_URLMASK_PORT, false},
        {"ftp://a/", "ftp://a/", TOVA_URLMASK_PORT, true},
        {"ftp://a/", "ftp://a:21/", TOVA_URLMASK_PORT, false},
        {"HTTP://A/p?Q#F", "http://a/p?q#f", TOVA_URLMASK_ALL, true},
        {"http://a/P", "http://a/p", TOVA_URLMASK_PATH, false},
        {"http://a/P", "http://a/p", TOVA_URLMASK_ALL & ~TOVA_URLMASK_PATH, true},
        {"http://a/p#x", "http://a/p", TOVA_URLMASK_ALL, false},
        {"http://a/p#x", "http://a/p", TOVA_URLMASK_ALL & ~TOVA_URLMASK_FRAGMENT, true},
        {"http://a/p?x", "http://a/p", TOVA_URLMASK_QUERY, false},
        {"http://a/", "http://b/", TOVA_URLMASK_AUTHORITY, false},
        {"http://a/", "https://a/", TOVA_URLMASK_SCHEME, false},
        {"http://a:0080/", "http://a/", TOVA_URLMASK_PORT, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fA) + " vs " + row.fB);
        const TURLString a = URL(row.fA);
        const TURLString b = URL(row.fB);
        // Each pair is compared twice, once as two handles and once as a handle against plain text
        // with the sides exchanged, so the result must not depend on the order.
        EXPECT_EQ(TURLString_CompareUS(a, b, row.fMask), row.fEqual);
        EXPECT_EQ(TURLString_CompareSS(b, row.fA, int32_t(std::char_traits<char>::length(row.fA)), row.fMask),
                  row.fEqual);
        TFixedString_Delete(a);
        TFixedString_Delete(b);
    }
}

TEST_F(Tova2URLStringTest, TellsHTTPAndHTTPSByPrefix)
{
    const TURLString http = URL("HTTP://a/");
    const TURLString https = URL("Https://a/");
    // The prefix has to include the colon: "httpx" begins with the right four letters and is still
    // not HTTP.
    const TURLString other = URL("httpx");
    EXPECT_TRUE(TURLString_IsHTTP(http));
    EXPECT_FALSE(TURLString_IsHTTPS(http));
    EXPECT_TRUE(TURLString_IsHTTPS(https));
    EXPECT_FALSE(TURLString_IsHTTP(https));
    EXPECT_FALSE(TURLString_IsHTTP(other));
    TFixedString_Delete(http);
    TFixedString_Delete(https);
    TFixedString_Delete(other);
}

// The normal examples of RFC 3986 section 5.4.1 and the abnormal ones of
// 5.4.2 that keep to paths beginning with "/", then this system's own rows.
TEST_F(Tova2URLStringTest, ResolvesReferences)
{
    struct Row {
        const char* fBase;
        const char* fRef;
        const char* fResult;
    };
    const char* rfc = "http://a/b/c/d;p?q";
    const Row rows[] = {
        {rfc, "g:h", "g:h"},
        {rfc, "g", "http://a/b/c/g"},
        {rfc, "./g", "http://a/b/c/g"},
        {rfc, "g/", "http://a/b/c/g/"},
        {rfc, "/g", "http://a/g"},
        {rfc, "//g", "http://g/"},
        {rfc, "?y", "http://a/b/c/d;p?y"},
        {rfc, "g?y", "http://a/b/c/g?y"},
        {rfc, "#s", "http://a/b/c/d;p?q#s"},
        {rfc, "g#s", "http://a/b/c/g#s"},
        {rfc, "g?y#s", "http://a/b/c/g?y#s"},
        {rfc, ";x", "http://a/b/c/;x"},
        {rfc, "g;x", "http://a/b/c/g;x"},
        {rfc, "g;x?y#s", "http://a/b/c/g;x?y#s"},
        {rfc, "", "http://a/b/c/d;p?q"},
        {rfc, ".", "http://a/b/c/"},
        {rfc, "./", "http://a/b/c/"},
        {rfc, "..", "http://a/b/"},
        {rfc, "../", "http://a/b/"},
        {rfc, "../g", "http://a/b/g"},
        {rfc, "../..", "http://a/"},
        {rfc, "../../", "http://a/"},
        {rfc, "../../g", "http://a/g"},
        {rfc, "../../../g", "http://a/g"},
        {rfc, "../../../../g", "http://a/g"},
        {rfc, "/./g", "http://a/g"},
        {rfc, "/../g", "http://a/g"},
        {rfc, "g.", "http://a/b/c/g."},
        {rfc, ".g", "http://a/b/c/.g"},
        {rfc, "g..", "http://a/b/c/g.."},
        {rfc, "..g", "http://a/b/c/..g"},
        {rfc, "./../g", "http://a/b/g"},
        {rfc, "./g/.", "http://a/b/c/g/"},
        {rfc, "g/./h", "http://a/b/c/g/h"},
        {rfc, "g/../h", "http://a/b/c/h"},
        {rfc, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {rfc, "g;x=1/../y", "http://a/b/c/y"},
        {rfc, "g?y/./x", "http://a/b/c/g?y/./x"},
        {rfc, "g#s/../x", "http://a/b/c/g#s/../x"},
        {nullptr, "HTTP://user@Host:8080/a/b?x=1#f", "http://user@host:8080/a/b?x=1#f"},
        {nullptr, "file:///c/x", "file:///c/x"},
        {nullptr, "http://a", "http://a/"},
        {nullptr, "http://[::1]:81", "http://[::1]:81/"},
        {nullptr, "  \t http://a/b \r\n", "http://a/b"},
        {"http://a/b/c/e", "../d", "http://a/b/d"},
        {"http://a/b/c", ".", "http://a/b/"},
        {"http://a/b?q#f", "", "http://a/b?q"},
        {"http://a", "x", "http://a/x"},
        {"file:///c/x", "y", "file:///c/y"},
        {"file:///c/x", "//h/y", "file://h/y"},
        {"javascript:x()", "foo", "javascript:x()"},
        {"http://a/", "JavaScript:Go()", "javascript:Go()"},
        {"About:blank", "#x", "about:blank"},
        {nullptr, "x/y", "error -8"},
        {nullptr, "", "error -8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fBase ? row.fBase : "(none)") + " + " + row.fRef);
        EXPECT_EQ(Resolve(row.fBase, row.fRef), row.fResult);
    }
}

TEST_F(Tova2URLStringTest, ResolvingReportsTheSchemeID)
{
    // The value 99 is no expected ID, so the checks below prove that the call wrote one.
    int32_t id = 99;
    EXPECT_EQ(Resolve("https://a/", "x", &id), "https://a/x");
    EXPECT_EQ(id, TOVA_URLSCHEME_HTTPS);
    // An unregistered scheme is no error: the URL resolves to its own text and only the ID says
    // that the scheme is unknown.
    EXPECT_EQ(Resolve(nullptr, "gopher://a/", &id), "gopher://a/");
    EXPECT_EQ(id, TOVA_URLSCHEME_NONE);
    // Without a scheme class every scheme is opaque and unknown.
    const TURLString base = URL("http://a/b");
    TURLString out = tova_handle_nil;
    id = 99;
    // With a nil scheme class even http: has no hierarchy, so the reference "c" is dropped and the
    // base text is returned.
    ASSERT_EQ(URLString_MakeAbsoluteURL(base, "c", 1, nullptr, &out, &id), TOVA_E_OK);
    EXPECT_EQ(Text(out), "http://a/b");
    EXPECT_EQ(id, TOVA_URLSCHEME_NONE);
    TFixedString_Delete(out);
    TFixedString_Delete(base);
}

TEST_F(Tova2URLStringTest, ResolvedURLsAreInterned)
{
    const TURLString a = URL("http://a/x");
    TURLString b = tova_handle_nil;
    ASSERT_EQ(URLString_MakeAbsoluteURL(tova_handle_nil, "HTTP://A/x", 10, &fSchemes, &b, nullptr), TOVA_E_OK);
    EXPECT_EQ(a, b);
    TFixedString_Delete(a);
    TFixedString_Delete(b);
}

int32_t gResolverCalls = 0;
// The resolver receives the text with outer blanks removed but its capitals intact: " Tel:123 "
// arrives as "Tel:123". The URL it stores passes to the caller, who deletes it.
int32_t ResolveToFixed(TURLString, const char* text, int32_t length, TURLString* out_url)
{
    ++gResolverCalls;
    EXPECT_EQ(std::string(text, size_t(length)), "Tel:123");
    *out_url = FixedString_NewCS("tel:resolved");
    return 7;
}

TEST_F(Tova2URLStringTest, RegisteredSchemesGetIDsFromSeven)
{
    // Built-in schemes hold the IDs below 7, and registered ones are numbered on from there in the
    // order of registration. Names are given with their colon and are looked up without regard to
    // case.
    EXPECT_EQ(URLSchemeInfo_Register(&fSchemes, "ftp:", TOVA_URLSCHEME_HIERARCHICAL, nullptr), 7);
    EXPECT_EQ(URLSchemeInfo_Register(&fSchemes, "tel:", 0, ResolveToFixed), 8);
    EXPECT_EQ(URLSchemeInfo_IDByName(&fSchemes, "FTP:", 4), 7);
    EXPECT_EQ(URLSchemeInfo_IDByName(&fSchemes, "tel:", 4), 8);
    EXPECT_EQ(URLSchemeInfo_IDByName(&fSchemes, "Data:", 5), TOVA_URLSCHEME_DATA);
    EXPECT_EQ(URLSchemeInfo_IDByName(&fSchemes, "news:", 5), -1);
    // A nil scheme class still knows the built-in names; only registered ones need the class.
    EXPECT_EQ(URLSchemeInfo_IDByName(nullptr, "ftp:", 4), -1);
    EXPECT_EQ(URLSchemeInfo_IDByName(nullptr, "pict:", 5), TOVA_URLSCHEME_PICT);
    // This lookup covers registered entries alone, so a built-in ID finds nothing here although
    // URLSchemeInfo_Entry accepts it.
    EXPECT_FALSE(URLSchemeInfo_FindRegistered(&fSchemes, TOVA_URLSCHEME_HTTP));
    EXPECT_TRUE(URLSchemeInfo_FindRegistered(&fSchemes, 8));
    EXPECT_FALSE(URLSchemeInfo_FindRegistered(&fSchemes, 9));

    URLSchemeEntry entry{};
    ASSERT_TRUE(URLSchemeInfo_Entry(&fSchemes, TOVA_URLSCHEME_JAVASCRIPT, &entry));
    EXPECT_STREQ(entry.fName, "javascript:");
    // The length counts the colon: ten letters and one more make 11.
    EXPECT_EQ(entry.fNameLength, 11);
    EXPECT_EQ(entry.fFlags, 0u);
    ASSERT_TRUE(URLSchemeInfo_Entry(&fSchemes, TOVA_URLSCHEME_PICT, &entry));
    EXPECT_EQ(entry.fFlags, TOVA_URLSCHEME_HIERARCHICAL);
    ASSERT_TRUE(URLSchemeInfo_Entry(&fSchemes, 8, &entry));
    EXPECT_EQ(entry.fID, 8);
    EXPECT_EQ(entry.fResolve, &ResolveToFixed);
    EXPECT_FALSE(URLSchemeInfo_Entry(&fSchemes, 9, &entry));
    {
        // A name of 32767 characters is refused with -1 and exactly one assert. The braces limit
        // the time in which asserts are expected to this one call.
        TovaExpectAsserts asserts;
        const std::string long_name(32767, 'x');
        EXPECT_EQ(URLSchemeInfo_Register(&fSchemes, long_name.c_str(), 0, nullptr), -1);
        EXPECT_EQ(asserts.Count(), 1u);
    }

    // A registered hierarchical scheme resolves like http:.
    EXPECT_EQ(Resolve("ftp://h/a/b", "../c"), "ftp://h/c");
    // A resolver answers for its scheme, its result passed through.
    gResolverCalls = 0;
    TURLString out = tova_handle_nil;
    // The 7 returned by ResolveToFixed comes back unchanged as the result of the whole call, so
    // callers can see values from a resolver that are not this library's own codes.
    EXPECT_EQ(URLString_MakeAbsoluteURL(tova_handle_nil, " Tel:123 ", 9, &fSchemes, &out, nullptr), 7);
    EXPECT_EQ(gResolverCalls, 1);
    EXPECT_EQ(Text(out), "tel:resolved");
    TFixedString_Delete(out);
}

TEST_F(Tova2URLStringTest, ASchemeClassThatCouldNotStartEndsQuietly)
{
    TTree tree{};
    ASSERT_TRUE(TTree_Init(&tree));
    URLSchemeInfo info{};
    // After a failed start the root is nil, registering returns -1 and finalizing is still
    // allowed. The same info is then initialized again by the next attempt, so a failure must
    // leave nothing behind in it or in the tree.
    Tova2FailEachAllocation([&] { return URLSchemeInfo_Init(&info, &tree) != 0; }, [&] {
        EXPECT_FALSE(info.fRoot);
        EXPECT_EQ(URLSchemeInfo_Register(&info, "ftp:", 0, nullptr), -1);
        URLSchemeInfo_Finalize(&info);
    });
    // This one belongs to the attempt that succeeded.
    URLSchemeInfo_Finalize(&info);
    EXPECT_EQ(tree.fBag.fItems, 0);
    TSpecArray_Release(&tree.fBag.fNode);
}

TEST_F(Tova2URLStringTest, MakesURLsFromDocumentText)
{
    struct Row {
        const char* fBase;
        const char* fText;
        int32_t fDocument;
        int32_t fTarget;
        const char* fResult;
    };
    // Text is converted from the document's set to the target set, then escaped byte by byte. With
    // Shift_JIS as the target both bytes of "ア" are escaped, so the second one gives %41 although
    // alone it would be the letter A. Hierarchical URLs also turn backslashes into slashes and
    // escape blanks. The opaque ones keep their blanks; line breaks inside vanish from about: and
    // news: but stay in data:. The last row shows that characters outside US-ASCII fall back to
    // their UTF-8 bytes.
    const Row rows[] = {
        // Shift_JIS "ア" (83 41) as UTF-8 is E3 82 A2.
        {"http://a/", "d i\x83\x41r/x\\y", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8,
         "http://a/d%20i%E3%82%A2r/x/y"},
        {"http://a/", "\x83\x41", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, "http://a/%83%41"},
        {nullptr, "javascript:a(\"b c\")\r\n", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8, "javascript:a(\"b c\")"},
        {nullptr, "data:x,\r\ny z", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, "data:x,\r\ny z"},
        {nullptr, "about:a\r\nb c", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, "about:ab c"},
        {nullptr, "news:a\r\nb c", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, "news:ab c"},
        {"http://a/b", "?q=\x01x", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, "http://a/b?q=x"},
        {nullptr, "x", TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, "error -8"},
        {"http://a/", "\xE3\x82\xA2", TOVA_CHARSET_UTF_8, TOVA_CHARSET_US_ASCII, "http://a/%E3%82%A2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        const TURLString base = row.fBase ? URL(row.fBase) : tova_handle_nil;
        TURLString out = tova_handle_nil;
        const int32_t rc = URLString_MakeEscapedAbsoluteURL(base, row.fText,
                                                            int32_t(std::char_traits<char>::length(row.fText)),
                                                            row.fDocument, row.fTarget, &fSchemes, &out);
        EXPECT_EQ(rc == TOVA_E_OK ? Text(out) : "error " + std::to_string(rc), row.fResult);
        if (out)
            TFixedString_Delete(out);
        if (base)
            TFixedString_Delete(base);
    }
}

TEST_F(Tova2URLStringTest, TheUTF8FlagOverridesTheTargetSet)
{
    fSchemes.fFlags |= TOVA_URLSCHEMEINFO_UTF8;
    const TURLString base = URL("http://a/");
    TURLString out = tova_handle_nil;
    ASSERT_EQ(URLString_MakeEscapedAbsoluteURL(base, "\x83\x41", 2, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS,
                                               &fSchemes, &out),
              TOVA_E_OK);
    EXPECT_EQ(Text(out), "http://a/%E3%82%A2");
    TFixedString_Delete(out);
    TFixedString_Delete(base);
}

TEST_F(Tova2URLStringTest, ReplacesQueriesAndTakesFragmentsApart)
{
    struct Row {
        const char* fURL;
        const char* fWithQuery;
        const char* fFragment;  // nil: none
        const char* fWithoutFragment;
    };
    // The new query goes between the path and the fragment, replacing an old one. A javascript:
    // URL that already has a query is returned as it was, while one without gets the new query. A
    // lone "#" counts as a fragment, and no slash is added after a bare host.
    const Row rows[] = {
        {"http://a/b?old#f", "http://a/b?n=1#f", "#f", "http://a/b?old"},
        {"http://a/b", "http://a/b?n=1", nullptr, "http://a/b"},
        {"http://a", "http://a?n=1", nullptr, "http://a"},
        {"javascript:go()?x#y", "javascript:go()?x#y", "#y", "javascript:go()?x"},
        {"JavaScript:go()", "JavaScript:go()?n=1", nullptr, "JavaScript:go()"},
        {"http://a/#", "http://a/?n=1#", "#", "http://a/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fURL);
        const TURLString url = URL(row.fURL);
        const TURLString with_query = URLString_MakeURLWithQuery(url, "n=1", 3);
        ASSERT_TRUE(with_query);
        EXPECT_EQ(Text(with_query), row.fWithQuery);
        // It starts as nil so that the branch without a fragment can show that the call left it
        // alone. When there is one, the text includes its "#" and the caller frees it.
        TString fragment = tova_vhandle_nil;
        const int32_t rc = TURLString_FragmentText(url, &fragment);
        if (row.fFragment) {
            ASSERT_EQ(rc, TOVA_E_OK);
            EXPECT_EQ(Text(fragment), row.fFragment);
            tova2::tova_std_vhandle_free(fragment);
        } else {
            EXPECT_EQ(rc, TOVA_E_NOTFOUND);
            EXPECT_FALSE(fragment);
        }
        TURLString without = tova_handle_nil;
        ASSERT_EQ(TURLString_WithoutFragment(url, &without), TOVA_E_OK);
        EXPECT_EQ(Text(without), row.fWithoutFragment);
        // A URL without a fragment yields the same handle again rather than a new text. It is
        // still a reference of its own, hence the separate delete below.
        EXPECT_EQ(without == url, row.fFragment == nullptr);
        TFixedString_Delete(without);
        TFixedString_Delete(with_query);
        TFixedString_Delete(url);
    }
}

TEST_F(Tova2URLStringTest, MergesPathsRemovingDotSegments)
{
    struct Row {
        const char* fPath;
        const char* fRef;
        const char* fResult;
    };
    // The merge keeps the path up to its last slash and appends the reference, unless that begins
    // with a slash. An empty reference therefore turns "/a/b" into "/a/". With an empty path,
    // "../a/." becomes "a/": the leading step up has nothing to remove, and the closing dot leaves
    // its slash.
    const Row rows[] = {
        {"/a/b", "c", "/a/c"},      {"/a/b", "/x/./y", "/x/y"}, {"/a/b/", "..", "/a/"},
        {"/a/b", "../../../c", "/c"}, {"/a/b", "", "/a/"},      {"", "a/./b/../c", "a/c"},
        {"/a", "./", "/"},          {"/a/b", "//x", "//x"},      {"", "./a", "a"},
        {"", "../a/.", "a/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fPath) + " + " + row.fRef);
        URLStringSpan path = {row.fPath, int32_t(std::char_traits<char>::length(row.fPath))};
        const URLStringSpan ref = {row.fRef, int32_t(std::char_traits<char>::length(row.fRef))};
        char* buffer = URLString_MergePaths(&path, &ref);
        ASSERT_TRUE(buffer);
        // The path span is both input and output: afterwards it points to the start of the
        // returned buffer. The caller frees that buffer, and the span must not be used any longer
        // then.
        EXPECT_EQ(path.fText, buffer);
        EXPECT_EQ(std::string(path.fText, size_t(path.fLength)), row.fResult);
        tova2::tova_std_memory_free(buffer);
    }
}

TEST_F(Tova2URLStringTest, MakingURLsFailsWholeWhenMemoryRunsOut)
{
    const TURLString base = URL("http://a/b/c");
    TURLString out = tova_handle_nil;
    // Without room for the converted copy the text goes on as it is.
    Tova2FailEachAllocation(
        [&] {
            // The 9 counts bytes: four for "../d", a blank, the two bytes of one Shift_JIS
            // character, and "#f".
            return URLString_MakeEscapedAbsoluteURL(base, "../d \x83\x41#f", 9, TOVA_CHARSET_SHIFT_JIS,
                                                    TOVA_CHARSET_UTF_8, &fSchemes, &out) == TOVA_E_OK;
        },
        [&] { EXPECT_FALSE(out); },
        [&] {
            // This runs when the call succeeded in spite of a failed allocation. The unconverted
            // bytes are escaped singly, so 83 becomes %83 and 41 is taken for a plain "A". The URL
            // is deleted here because the next attempt overwrites the handle.
            EXPECT_EQ(Text(out), "http://a/d%20%83A#f");
            TFixedString_Delete(out);
        });
    ASSERT_TRUE(out);
    EXPECT_EQ(Text(out), "http://a/d%20%E3%82%A2#f");
    TFixedString_Delete(out);
    TURLString with_query = tova_handle_nil;
    // The assignment inside the condition keeps the handle of the successful attempt for the
    // delete below, while a failed attempt has to return nil.
    Tova2FailEachAllocation([&] { return bool(with_query = URLString_MakeURLWithQuery(base, "q", 1)); },
                            [&] { EXPECT_FALSE(with_query); });
    TFixedString_Delete(with_query);
    TFixedString_Delete(base);
}

class Tova2MailToTest : public Tova2MemoryTest {
protected:
    static std::string Field(const TMailToInfo& info, int32_t i)
    {
        // Tells a nil field, which was not selected or belongs to a failed parse, from a selected
        // one that is merely empty and gives "".
        return info.fField[i] ? Text(info.fField[i]) : "(none)";
    }
};

TEST_F(Tova2MailToTest, CollectsTheSelectedFields)
{
    struct Row {
        const char* fText;
        uint32_t fFlags;
        bool fDecode;
        bool fResult;
        const char* fFields[8];
    };
    constexpr uint32_t kAll = 0xFF;
    const char* none = "(none)";
    // Bit i of the flags selects field i, in the order to, cc, bcc, from, keywords, subject,
    // comments, body; 0x80 is thus the body alone. Repeated addresses and keywords are joined, but
    // the first subject wins over a second. Names match in any case and unknown ones are passed
    // over. Empty values add no separator, so "cc=&cc=x" gives "x". When the prefix is required it
    // is removed, and its absence fails the parse; otherwise "mailto:a" is taken whole as the
    // address.
    const Row rows[] = {
        {"mailto:a@b?cc=c&subject=s&subject=t&body=z", kAll | TOVA_MAILTO_NEED_PREFIX, false, true,
         {"a@b", "c", "", "", "", "s", "", ""}},
        {"a@b?TO=c&to=d&Bcc=e&cc=f&x=y&from=g&keywords=k1&keywords=k2&comments=m", kAll, false, true,
         {"a@b,c,d", "f", "e", "g", "k1,k2", "", "m", ""}},
        {"a%40b?subject=x%20y", kAll, true, true, {"a@b", "", "", "", "", "x y", "", ""}},
        {"a%40b?subject=x%20y", kAll, false, true, {"a%40b", "", "", "", "", "x%20y", "", ""}},
        {"a@b?cc=c", 0x1 | TOVA_MAILTO_NO_PARAMS, false, true, {"a@b", none, none, none, none, none, none, none}},
        {"a@b?cc=c&body=z", 0x80, false, true, {none, none, none, none, none, none, none, "z"}},
        {"MAILTO:a", 0x1 | TOVA_MAILTO_NEED_PREFIX, false, true, {"a", none, none, none, none, none, none, none}},
        {"mailto:a", 0x1, false, true, {"mailto:a", none, none, none, none, none, none, none}},
        {"a@b", 0x1 | TOVA_MAILTO_NEED_PREFIX, false, false, {none, none, none, none, none, none, none, none}},
        {"?&&cc=&cc=x&", 0x3, false, true, {"", "x", none, none, none, none, none, none}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        TMailToInfo info;
        TMailToInfo_Initialize(&info, row.fFlags);
        EXPECT_EQ(TMailToInfo_MakeInfo(&info, row.fText, int32_t(std::char_traits<char>::length(row.fText)),
                                       row.fDecode),
                  row.fResult);
        // The fields are checked after a failed parse too, where all eight have to be nil.
        for (int32_t i = 0; i < TOVA_MAILTO_FIELDS; ++i)
            EXPECT_EQ(Field(info, i), row.fFields[i]) << "field " << i;
        TMailToInfo_Finalize(&info);
    }
}

TEST_F(Tova2MailToTest, JoinsRepeatedAddressesWithTheSeparator)
{
    TMailToInfo info;
    TMailToInfo_Initialize(&info, 0x1);
    // The separator is set before parsing because the fields are joined during the parse.
    ASSERT_TRUE(TMailToInfo_SetSeparator(&info, "; ", 2));
    ASSERT_TRUE(TMailToInfo_MakeInfo(&info, "a?to=b&to=c", 11, tova_false));
    EXPECT_EQ(Field(info, TOVA_MAILTO_TO), "a; b; c");
    // A second parse starts afresh.
    ASSERT_TRUE(TMailToInfo_MakeInfo(&info, "d", 1, tova_false));
    EXPECT_EQ(Field(info, TOVA_MAILTO_TO), "d");
    // A nil separator brings back the default comma.
    ASSERT_TRUE(TMailToInfo_SetSeparator(&info, nullptr, 0));
    ASSERT_TRUE(TMailToInfo_MakeInfo(&info, "a?to=b", 6, tova_false));
    EXPECT_EQ(Field(info, TOVA_MAILTO_TO), "a,b");
    TMailToInfo_Finalize(&info);
}

TEST_F(Tova2MailToTest, AFailedParseLeavesNoField)
{
    TMailToInfo info;
    TMailToInfo_Initialize(&info, 0xFF);
    // The check is shared by attempts that succeed despite a failed allocation and by the final
    // one, so both must give the same text. The two addresses are joined although a cc field
    // stands between them.
    auto check = [&] {
        EXPECT_EQ(Field(info, TOVA_MAILTO_TO), "a,c");
        EXPECT_EQ(Field(info, TOVA_MAILTO_CC), "b");
        EXPECT_EQ(Field(info, TOVA_MAILTO_BODY), "d d");
    };
    // A string that cannot shrink to its text keeps its room and its text.
    Tova2FailEachAllocation([&] { return TMailToInfo_MakeInfo(&info, "a?cc=b&to=c&body=d%20d", 22, tova_true) != 0; },
                            [&] {
                                for (TString field : info.fField)
                                    EXPECT_FALSE(field);
                            },
                            check);
    check();
    TMailToInfo_Finalize(&info);
}

}  // namespace
