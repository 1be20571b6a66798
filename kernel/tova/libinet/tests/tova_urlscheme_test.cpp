// URL schemes and absolute URLs: the registry, reference resolution against a
// base, defaults, charsets and a comparison with Python's urljoin.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/i18n/tova_charset.h"

namespace {

class URLSchemeTest : public TovaURLTest {
protected:
    // The made URL, or "error N".
    std::string Make(const char* base, const std::string& text)
    {
        TURLString b = base ? NewURL(base) : tova_handle_nil;
        TURLString url = tova_handle_nil;
        int32_t id = -9;
        const int32_t r = URLString_MakeAbsoluteURL(b, text.data(), int32_t(text.size()), &fRegistry, &url, &id);
        if (b)
            TFixedString_AddRefCount(b, -1);
        if (r != TOVA_E_OK)
            return "error " + std::to_string(r);
        return Take(url);
    }
};

constexpr const char* kBase = "http://a/b/c/d;p?q";

// RFC 3986 section 5.4, normal and abnormal examples, with what this kernel makes.
const std::vector<std::pair<std::string, std::string>> kReferenceExamples = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g/"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http://a/b/c/g"},
};

TEST_F(URLSchemeTest, ReferenceResolutionExamples)
{
    for (const auto& [text, expected] : kReferenceExamples)
        EXPECT_EQ(Make(kBase, text), expected) << text;
}

// Python's urljoin over the same examples: the only difference is the one this
// kernel means to make (an empty path after an authority becomes "/").
TEST_F(URLSchemeTest, DiffersFromUrljoinOnlyWhereMeant)
{
    std::string script = "import sys, urllib.parse\nfor line in sys.stdin.read().split('\\n'):\n"
                         "    print(urllib.parse.urljoin('http://a/b/c/d;p?q', line))\n";
    std::string input;
    for (size_t i = 0; i < kReferenceExamples.size(); ++i)
        input += kReferenceExamples[i].first + (i + 1 < kReferenceExamples.size() ? "\n" : "");
    // Named after the process: another run of the program may write its own at once.
    const std::string stem = ::testing::TempDir() + "/urljoin-" + std::to_string(::getpid());
    const std::string in_path = stem + ".txt", py_path = stem + ".py";
    FILE* f = std::fopen(in_path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(input.c_str(), f);
    std::fclose(f);
    f = std::fopen(py_path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    FILE* p = popen(("python3 " + py_path + " < " + in_path + " 2>/dev/null").c_str(), "r");
    TOVA_SKIP_WITHOUT_DATA(!p, "python3, to run the comparison");
    std::vector<std::string> python;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        python.push_back(s);
    }
    const int closed = pclose(p);
    std::remove(in_path.c_str());
    std::remove(py_path.c_str());
    TOVA_SKIP_WITHOUT_DATA(closed != 0 || python.size() != kReferenceExamples.size(),
                           "python3, which could not run the comparison");
    std::map<std::string, std::string> differences;
    for (size_t i = 0; i < python.size(); ++i) {
        const std::string ours = Make(kBase, kReferenceExamples[i].first);
        if (ours != python[i])
            differences[kReferenceExamples[i].first] = python[i] + " -> " + ours;
    }
    const std::map<std::string, std::string> meant = {
        {"//g", "http://g -> http://g/"},
    };
    EXPECT_EQ(differences, meant);
}

TEST_F(URLSchemeTest, SchemesDefaultsAndErrors)
{
    struct Row {
        const char* base;
        std::string text;
        const char* out;
    } rows[] = {
        {kBase, "foo:bar", "foo:bar"},
        {kBase, "FOO:a/../b?c#d", "foo:a/../b?c#d"},
        {nullptr, "HTTP://Example.COM:80/a/./b/../c", "http://example.com/a/c"},
        {nullptr, "https://h:443/", "https://h/"},
        {nullptr, "http://h:8080x/", "http://h:8080/"},
        {nullptr, "http://h:443/", "http://h:443/"},
        {nullptr, "file://localhost/c:/x", "file:///c:/x"},
        {nullptr, "file://LOCALHOST/x", "file:///x"},
        {nullptr, "file://u@localhost/x", "file://u@localhost/x"},
        {nullptr, "file:///c:\\dir\\f.txt?a\\b#c\\d", "file:///c:/dir/f.txt?a\\b#c\\d"},
        {nullptr, "g", "error -8"},
        {"no-scheme/base", "g", "error -8"},
        {nullptr, "javascript:a b", "javascript:a%20b"},
        {nullptr, "javascript:a\r\nb", "javascript:a  b"},
        {nullptr, "http://h/a\r\nb", "http://h/a  b"},
        {nullptr, "mailto:a@b?subject=x y", "mailto:a@b?subject=x%20y"},
        {nullptr, "pict:x", "pict:x"},
        {"file:///a/b", "c", "file:///a/c"},
        {"mailto:x", "y", "mailto:y"},
        {nullptr, "  http://h  ", "http://h/"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Make(r.base, r.text), r.out) << r.text;
}

TEST_F(URLSchemeTest, ADotPathNeverBecomesAHost)
{
    // Without an authority, what dot removal leaves must stay a path when
    // the made URL is read again.
    struct Row {
        const char* base;
        std::string text;
        const char* out;
    } rows[] = {
        {nullptr, "http:/..//evil.example/x", "http:/.//evil.example/x"},
        {"file:/a/b.html", "..//evil/x", "file:/.//evil/x"},
        {"file:a/b", "..//", "file:/.//"},
        {kBase, "..//g", "http://a/b//g"},
    };
    for (const Row& r : rows) {
        const std::string made = Make(r.base, r.text);
        EXPECT_EQ(made, r.out) << r.text;
        EXPECT_EQ(Make(nullptr, made), made) << r.text;
    }
}

TEST_F(URLSchemeTest, HostsAndPortsOfBadAuthorities)
{
    // The host is never cut short to a piece of what was written, and a port
    // no server can listen on makes no URL, whether defaults are dropped or kept.
    const uint32_t keep = TOVA_URLMAKE_KEEP_CRLF | TOVA_URLMAKE_KEEP_DEFAULTS;
    struct Row {
        std::string text;
        uint32_t mode;
        const char* out;
    } rows[] = {
        {"http://[::1", TOVA_URLMAKE_KEEP_CRLF, "http://[::1/"},
        {"http://[::1:8080/x", TOVA_URLMAKE_KEEP_CRLF, "http://[::1:8080/x"},
        {"http://[::1]:8080/x", TOVA_URLMAKE_KEEP_CRLF, "http://[::1]:8080/x"},
        {"https://[::1]:443/", TOVA_URLMAKE_KEEP_CRLF, "https://[::1]/"},
        {"http://h:65535/", TOVA_URLMAKE_KEEP_CRLF, "http://h:65535/"},
        {"http://h:0000000000080/", TOVA_URLMAKE_KEEP_CRLF, "http://h/"},
        {"http://h:65536/", TOVA_URLMAKE_KEEP_CRLF, "error -8"},
        {"http://[::1]:99999/", TOVA_URLMAKE_KEEP_CRLF, "error -8"},
        {"http://h:655350x/", TOVA_URLMAKE_KEEP_CRLF, "error -8"},
        {"http://h:99999999999999999999/", TOVA_URLMAKE_KEEP_CRLF, "error -8"},
        {"http://h:4294967376/", TOVA_URLMAKE_KEEP_CRLF, "error -8"},
        {"http://h:65536/", keep, "error -8"},
        {"http://h:80/", keep, "http://h:80/"},
        {"foo://h:99999/", TOVA_URLMAKE_KEEP_CRLF, "foo://h:99999/"},
    };
    for (const Row& r : rows) {
        TURLString url = tova_handle_nil;
        const int32_t made = URLString_MakeAbsoluteURLX(&fRegistry, tova_handle_nil, r.text.data(),
                                                        int32_t(r.text.size()), 0, 0, 0x0A, r.mode, &url, nullptr,
                                                        nullptr);
        EXPECT_EQ(made == TOVA_E_OK ? Take(url) : "error " + std::to_string(made), r.out) << r.text;
    }
}

TEST_F(URLSchemeTest, AnEmptyUserPartKeepsItsAtBeforeAHostHoldingOne)
{
    // The user part runs to the first '@': left out when empty, a host
    // holding an '@' would lose what stands before it when read again.
    const struct {
        const char* text;
        uint32_t mode;
        const char* out;
        int32_t charset = 0;
    } rows[] = {
        {"http://@evil@good/x", 0, "http://@evil@good/x"},
        {"http://@@@nt", 0, "http://@@@nt/"},
        {"http://@good/x", 0, "http://good/x"},
        {"http://u@evil@good/", 0, "http://u@evil@good/"},
        // A scheme without a user part keeps the '@' in its host.
        {"file://u@localhost/x", 0, "file://u@localhost/x"},
        // An empty host leaves the rest, '@' and all, to a port that only
        // the defaults' removal drops.
        {"http://@:p@good/x", 0, "http:///x"},
        {"http://@:p@good/x", TOVA_URLMAKE_KEEP_DEFAULTS, "http://@:p@good/x"},
        // The host as written decides: converted to ASCII, a Shift_JIS
        // character whose second byte is '@' and that converts to nothing
        // leaves no '@' in it.
        {"http://@x\xF6@/", TOVA_URLMAKE_IDN, "http://x/", TOVA_CHARSET_SHIFT_JIS},
        {"http://@x\x81@.y/", TOVA_URLMAKE_IDN, "http://x.y/", TOVA_CHARSET_SHIFT_JIS},
    };
    const auto make = [this](const std::string& text, uint32_t mode, int32_t charset) {
        TURLString url = tova_handle_nil;
        if (URLString_MakeAbsoluteURLX(&fRegistry, tova_handle_nil, text.data(), int32_t(text.size()), charset,
                                       charset, 0x0E, mode, &url, nullptr, nullptr) != TOVA_E_OK)
            return std::string("error");
        return Take(url);
    };
    for (const auto& r : rows) {
        const std::string made = make(r.text, r.mode, r.charset);
        EXPECT_EQ(made, r.out) << r.text;
        EXPECT_EQ(make(made, r.mode, r.charset), made) << r.text;
    }
}

TEST_F(URLSchemeTest, FileBackslashesTurnInPlaceAfterABadByte)
{
    // A byte that is no character of the charset must not shift which
    // bytes are turned: every backslash becomes a slash and nothing else.
    const struct {
        std::string text;
        int32_t charset;
        const char* out;
    } rows[] = {
        {"file:///c:/\xFF" "a\\b\\c", TOVA_CHARSET_UTF_8, "file:///c:/%FFa/b/c"},
        {"file:///c:\\d\xE9\\menu.html", TOVA_CHARSET_UTF_8, "file:///c:/d%E9/menu.html"},
        // The second byte of a Shift_JIS character is no backslash.
        {"file:///c:/\xFF\x95\\\\x", TOVA_CHARSET_SHIFT_JIS, "file:///c:/%FF%95\\/x"},
    };
    for (const auto& r : rows) {
        TURLString url = tova_handle_nil;
        ASSERT_EQ(URLString_MakeAbsoluteURLX(&fRegistry, tova_handle_nil, r.text.data(), int32_t(r.text.size()),
                                             r.charset, r.charset, 0x0E, 0, &url, nullptr, nullptr),
                  TOVA_E_OK);
        EXPECT_EQ(Take(url), r.out);
    }
}

TEST_F(URLSchemeTest, LineBreaksOutWhenTheModeAsks)
{
    const std::string text = "javascript:a\r\nb";
    TURLString url = tova_handle_nil;
    ASSERT_EQ(URLString_MakeAbsoluteURLX(&fRegistry, tova_handle_nil, text.data(), int32_t(text.size()), 0, 0, 0x0A, 0, &url,
                                         nullptr, nullptr),
              TOVA_E_OK);
    EXPECT_EQ(Take(url), "javascript:ab");
}

TEST_F(URLSchemeTest, RegistryIdsAndProperties)
{
    struct Row {
        const char* scheme;
        int32_t id;
    } rows[] = {{"HTTP:", 0}, {"https:", 1}, {"file:", 2}, {"pict:", -1}, {"javascript:", 4}, {"data:", 5},
                {"about:", 6}, {"MailTo:", 7}, {"tel:", 8}, {"te:", -1}, {"telx:", -1}};
    for (const Row& r : rows)
        EXPECT_EQ(URLSchemeInfo_FindID(&fRegistry, r.scheme, int32_t(std::string(r.scheme).size())), r.id)
            << r.scheme;

    uint32_t properties = 1;
    const char* host = "x";
    int32_t port = 0, charset = 0;
    EXPECT_FALSE(URLSchemeInfo_GetProperties(&fRegistry, 9, &properties, &host, &port, &charset, nullptr));
    EXPECT_EQ(properties, 0u);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(port, -1);
    EXPECT_EQ(charset, -2);

    EXPECT_FALSE(URLSchemeInfo_SetDefaultPort(&fRegistry, 0, 81));
    EXPECT_FALSE(URLSchemeInfo_SetDefaultPort(&fRegistry, 9, 81));
    EXPECT_TRUE(URLSchemeInfo_SetDefaultPort(&fRegistry, 8, 81));
    EXPECT_TRUE(URLSchemeInfo_GetProperties(&fRegistry, 8, &properties, nullptr, &port, nullptr, nullptr));
    EXPECT_EQ(port, 81);

    fRegistry.fHTTPPort = 8000;
    EXPECT_EQ(Make(nullptr, "http://h:8000/"), "http://h/");
    EXPECT_EQ(Make(nullptr, "http://h:80/"), "http://h:80/");

    TURLString url = NewURL("tel:123");
    EXPECT_EQ(URLSchemeInfo_FindIDOfURL(&fRegistry, url), 8);
    TFixedString_AddRefCount(url, -1);
}

int32_t gProcCalls = 0;
std::string gProcText;

int32_t RecordingProc(TURLString, const char* text, int32_t length, TURLString* out_url)
{
    ++gProcCalls;
    gProcText.assign(text, size_t(length));
    *out_url = FixedString_NewSS("made:", 5);
    return TOVA_E_OK;
}

TEST_F(URLSchemeTest, SchemeProcedureMakesTheURL)
{
    const int32_t id = URLSchemeInfo_Register(&fRegistry, "x-own:", 0x02 | 0x10);
    ASSERT_EQ(id, 9);
    ASSERT_TRUE(URLSchemeInfo_SetMakeAbsoluteURLProc(&fRegistry, id, RecordingProc));
    gProcCalls = 0;
    EXPECT_EQ(Make(nullptr, "X-OWN:a b?c"), "made:");
    EXPECT_EQ(gProcCalls, 1);
    EXPECT_EQ(gProcText, "x-own:a%20b?c");
}

TEST_F(URLSchemeTest, CharSetOfTheURL)
{
    // "ab" and HIRAGANA A in Shift_JIS.
    const std::string sjis = "http://h/\x82\xA0";
    struct Row {
        uint32_t flags;
        const char* out;
        int32_t charset;
    } rows[] = {
        {TOVA_URLSCHEMEINFO_FLAG_UTF8, "http://h/%E3%81%82", TOVA_CHARSET_UTF_8},
        {0, "http://h/%82%A0", TOVA_CHARSET_SHIFT_JIS},
    };
    for (const Row& r : rows) {
        fRegistry.fFlags = r.flags;
        TURLString url = tova_handle_nil;
        int32_t charset = -9;
        ASSERT_EQ(URLString_MakeI18NAbsoluteURL(tova_handle_nil, sjis.data(), int32_t(sjis.size()), TOVA_CHARSET_SHIFT_JIS,
                                                TOVA_CHARSET_SHIFT_JIS, &fRegistry, &url, &charset),
                  TOVA_E_OK);
        EXPECT_EQ(Take(url), r.out);
        EXPECT_EQ(charset, r.charset);
    }
}

// A link of an ISO-2022-JP page is made from the page's text and, when it is
// followed, made again from itself in the page's charset: the second making
// must find the same URL, and the server must read the page's bytes out of
// its escapes. Raw shift sequences left in the URL put its escapes inside a
// two-byte run, where the second making escaped their "%" again.
TEST_F(URLSchemeTest, ALinkOfAnISO2022JPPageIsTheSameWhenMadeAgain)
{
    // "/j/" NIHON "?q=" HIRAGANA A "#" HIRAGANA I, in UTF-8 as the page's text is decoded.
    const std::string text = "/j/\xE6\x97\xA5\xE6\x9C\xAC?q=\xE3\x81\x82#\xE3\x81\x84";
    const auto make = [this](TURLString base, const std::string& t, int32_t source) {
        TURLString url = tova_handle_nil;
        EXPECT_EQ(URLString_MakeI18NAbsoluteURL(base, t.data(), int32_t(t.size()), source,
                                                TOVA_CHARSET_ISO_2022_JP, &fRegistry, &url, nullptr),
                  TOVA_E_OK);
        return Take(url);
    };
    TURLString base = NewURL("http://a/");
    const std::string once = make(base, text, TOVA_CHARSET_UTF_8);
    TFixedString_AddRefCount(base, -1);
    EXPECT_EQ(once, "http://a/j/%1B%24BF%7CK%5C%1B(B?q=%1B%24B%24%22%1B(B#%1B%24B%24%24%1B(B");
    EXPECT_EQ(make(tova_handle_nil, once, TOVA_CHARSET_ISO_2022_JP), once);
    const std::string path = "%1B%24BF%7CK%5C%1B(B";
    std::string bytes(path.size(), '\0');
    bytes.resize(size_t(tova_url_format_unescape_ss(bytes.data(), path.data(), int32_t(path.size()))));
    EXPECT_EQ(bytes, "\x1B$BF|K\\\x1B(B") << "the page's own bytes for NIHON";
}

TEST_F(URLSchemeTest, DocumentLinksWithAsciiHosts)
{
    fRegistry.fFlags = TOVA_URLSCHEMEINFO_FLAG_IDN;
    const std::string text = "http://B\xC3\xBC" "cher.example/x";
    TURLString url = tova_handle_nil;
    ASSERT_EQ(URLString_MakeI18NAbsoluteURL(tova_handle_nil, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8,
                                            TOVA_CHARSET_UTF_8, &fRegistry, &url, nullptr),
              TOVA_E_OK);
    EXPECT_EQ(Take(url), "http://xn--bcher-kva.example/x");
}

TEST_F(URLSchemeTest, DocumentLinkHostsKeepTheirShape)
{
    // A host converted for a document link must not gain a path, user, port
    // or line break out of its escapes or its raw bytes.
    fRegistry.fFlags = TOVA_URLSCHEMEINFO_FLAG_IDN;
    const struct {
        std::string text;
        const char* out;
    } rows[] = {
        {"http://a%2Fb.example/x", "http://a%2Fb.example/x"},
        {"http://a%40b.example/", "http://a%40b.example/"},
        {"http://a%3A99/", "http://a%3A99/"},
        {"http://a%0D%0Ab/", "http://a%0D%0Ab/"},
        {"http://a%00b/", "http://a%00b/"},
        {"http://a\r\nb/", "http://a  b/"},
        {"http://a b/", "http://a%20b/"},
        {"http://%E4%B8%AD.example/", "http://xn--fiq.example/"},
        // Its basic characters side by side, a "%" would begin an escape of
        // the ASCII form ("xn--u%57-...") that the next reading decodes.
        {"http://u\xE3\x81\x82%\xE3\x81\x82" "57/", "http://u%E3%81%82%%E3%81%8257/"},
    };
    const auto make = [this](const std::string& text) {
        TURLString url = tova_handle_nil;
        if (URLString_MakeI18NAbsoluteURL(tova_handle_nil, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8,
                                          TOVA_CHARSET_UTF_8, &fRegistry, &url, nullptr) != TOVA_E_OK)
            return std::string("error");
        return Take(url);
    };
    for (const auto& r : rows)
        EXPECT_EQ(make(r.text), r.out) << r.text;
    const std::string percent = rows[std::size(rows) - 1].out;
    EXPECT_EQ(make(percent), percent) << "read again";
}

TEST_F(URLSchemeTest, NoMemoryLeavesNothingBehind)
{
    const std::string text = "../g/./h?x y#z";
    TURLString base = NewURL(kBase);
    std::string made;
    TovaFailEachAllocation(
        [&] {
            TURLString url = tova_handle_nil;
            const int32_t r =
                URLString_MakeAbsoluteURL(base, text.data(), int32_t(text.size()), &fRegistry, &url, nullptr);
            if (r != TOVA_E_OK) {
                EXPECT_EQ(r, TOVA_E_NOMEM);
                EXPECT_FALSE(url);
                return false;
            }
            made = Take(url);
            return true;
        },
        [] {});
    TFixedString_AddRefCount(base, -1);
    EXPECT_EQ(made, "http://a/b/g/h?x%20y#z");
}

}  // namespace
