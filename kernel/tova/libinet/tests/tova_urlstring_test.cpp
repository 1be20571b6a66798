// URL strings: scheme split, part split, normalizer, writer and dot segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Runs tables of literal texts through the URL string functions and compares results, lengths and
// output with the expected columns. The tables cover splitting and parsing first, then the
// normalizer, dot segments, the writer, escaping and the port. The writer and port cases start
// from URLString_Parse, so a parsing change can show up there too. Functions that fill a caller's
// buffer are called twice, with a null buffer to learn the room and then to write.
TEST(URLStringSplit, SchemeRules)
{
    struct Row {
        const char* text;
        int32_t result;
        const char* scheme;
    } rows[] = {
        {"mailto:x", TOVA_E_OK, "mailto:"}, {"1http:x", TOVA_E_INVAL, ""}, {"a/b:c", TOVA_E_NOTFOUND, ""},
        {"a+b-c.d:", TOVA_E_OK, "a+b-c.d:"}, {"a_b:c:d", TOVA_E_INVAL, ""}, {"", TOVA_E_NOTFOUND, ""},
        {"x?y:z", TOVA_E_NOTFOUND, ""},     {"h t:x", TOVA_E_INVAL, ""},
    };
    for (const Row& r : rows) {
        TURLRange scheme;
        const std::string text = r.text;
        EXPECT_EQ(URLString_SplitScheme(text.data(), int32_t(text.size()), &scheme), r.result) << r.text;
        EXPECT_EQ(std::string(scheme.fText, size_t(scheme.fLength)), r.scheme) << r.text;
    }
}

// The columns follow the part indices: scheme with its colon, authority with its slashes, user,
// host, port, path with query, path, query with "?", fragment with "#". The parts overlap on
// purpose, so "/a/b?q=1" appears whole and again as its two halves. An unclosed "[" leaves
// "[::1:8080" as the host with no port, and a "?" after "#" stays in the fragment.
TEST(URLStringSplit, PartsOfGeneralURLs)
{
    struct Row {
        const char* text;
        const char* parts[9];
    } rows[] = {
        {"http://host:/", {"http:", "//host:", "", "host:", "", "/", "/", "", ""}},
        {"http://[::1]:8080/", {"http:", "//[::1]:8080", "", "[::1]", "8080", "/", "/", "", ""}},
        {"http://[::1:8080/", {"http:", "//[::1:8080", "", "[::1:8080", "", "/", "/", "", ""}},
        {"http://u@h/", {"http:", "//u@h", "u", "h", "", "/", "/", "", ""}},
        {"http://@h/", {"http:", "//@h", "", "h", "", "/", "/", "", ""}},
        {"  https://u:p@h:81/a/b?q=1#f?g  ",
         {"https:", "//u:p@h:81", "u:p", "h", "81", "/a/b?q=1", "/a/b", "?q=1", "#f?g"}},
        {"//h?x", {"", "//h", "", "h", "", "?x", "", "?x", ""}},
        {"a/b#", {"", "", "", "", "", "a/b", "a/b", "", "#"}},
    };
    for (const Row& r : rows) {
        TURLStringParts parts;
        const std::string text = r.text;
        URLString_Parse(text.data(), int32_t(text.size()), &parts);
        for (int32_t i = 0; i < TOVA_URLPART_COUNT; ++i)
            EXPECT_EQ(Part(parts, i), r.parts[i]) << r.text << " part " << i;
    }
}

// A "%" counts as an escape when two hex digits follow. In "%%41" the first one is followed by
// "%4", so it stays and "%41" becomes "A". In "%Ag%" no escape exists, so the "A" is lower-cased
// like ordinary text.
TEST(URLStringNormalize, FlagWords)
{
    // The input is a std::string with an explicit length where needed. The literal "a\x01" "b" is
    // cut in two because a "b" directly after \x01 would be read as another hex digit.
    struct Row {
        const char* name;
        std::string in;
        uint32_t flags;
        std::string out;
    } rows[] = {
        {"escape space and high", "a b\xE3\x81\x82%2f%7e", 0x0A, "a%20b%E3%81%82%2f%7e"},
        {"line break becomes a plain space", "a\r\nb", 0x0A, "a  b"},
        {"control escaped", std::string("a\x01" "b", 3), 0x01, "a%01b"},
        {"decode high, space, other", "%E3%81%82%20%3C%2F%7E", 0x1C0, "\xE3\x81\x82 <%2F%7E"},
        {"decode unreserved and reserved", "%7e%41%2F%3a%25", 0x30, "~A/:%25"},
        {"control escape never decoded", "%0A%0d", 0x1F1, "%0A%0d"},
        {"lower case outside escapes", "HTTP://A/%2a", 0x800, "http://a/%2a"},
        {"upper hex of kept escapes", "%2a%e3", 0x200, "%2A%E3"},
        {"broken escape at the end", "x%4", 0x800, "x%4"},
        {"broken escape, lower-cased digit", "%Ag%", 0x800, "%ag%"},
        {"percent before percent", "%%41", 0x10, "%A"},
    };
    for (const Row& r : rows) {
        const int32_t need = tova_url_format_normalize_ss(nullptr, r.in.data(), int32_t(r.in.size()), r.flags);
        // The filler "?" makes a byte the second call leaves unwritten show up in the comparison.
        std::string out(size_t(need), '?');
        EXPECT_EQ(tova_url_format_normalize_ss(out.data(), r.in.data(), int32_t(r.in.size()), r.flags), need)
            << r.name;
        EXPECT_EQ(out, r.out) << r.name;
    }
}

class URLStringDotSegments : public TovaURLTest {};

// The path is resolved after the base: "/a/b/c/" with "../g" loses "c" and gives "/a/b/g". Surplus
// ".." segments stop at the root, "%2e" counts as a dot, and "..." or ".b" are ordinary names.
TEST_F(URLStringDotSegments, RemovedAsReferenceResolutionSays)
{
    struct Row {
        const char* base;
        const char* path;
        const char* out;
    } rows[] = {
        {"/a/b/c/", "../g", "/a/b/g"},  {"/a/b/c/", "../../../../g", "/g"}, {"", "/a//../b", "/a/b"},
        {"", "/a/b/%2e", "/a/b/"},      {"", "/a/%2E%2e/g", "/g"},          {"", "/a/...", "/a/..."},
        {"", "/a/.b/c./..", "/a/.b/"},  {"", ".", ""},                      {"", "..", ""},
        {"", "./a/../../b", "/b"},       {"", "/./", "/"},                   {"", "/..", "/"},
        {"/b/c/", "g;x=1/../y", "/b/c/y"}, {"", "mid/content=5/../6", "mid/6"},
    };
    for (const Row& r : rows) {
        const std::string base = r.base, path = r.path;
        TURLRange range{path.data(), int32_t(path.size())};
        // The range goes in as the path and comes back as the result, which may lie in the
        // returned block. It is therefore read before the block is released.
        char* block = URLString_RemoveDotSegments(base.data(), int32_t(base.size()), &range);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(range.fText, size_t(range.fLength)), r.out) << r.base << " + " << r.path;
        tova_std_memory_free(block);
    }
}

class URLStringWrite : public TovaURLTest {};

// The seven flag words belong to scheme, user, host, port, path, query and fragment. 0x4000 leaves
// a part out together with its delimiter; with user, host and port all left out the "//" goes too,
// giving "http:/p". An empty user loses its "@" even with zero flags.
TEST_F(URLStringWrite, PartsBackTogether)
{
    struct Row {
        const char* text;
        uint32_t flags[7];
        const char* out;
    } rows[] = {
        {"HTTP://@h/x", {0x800, 0, 0x800, 0, 0, 0, 0}, "http://h/x"},
        {"http://u@H:81/p?q#f", {0, 0x4000, 0x800, 0, 0, 0x4000, 0}, "http://h:81/p#f"},
        {"http://u@h:81/p", {0, 0x4000, 0x4000, 0x4000, 0, 0, 0}, "http:/p"},
        {"http://h/a b", {0, 0, 0, 0, 0x02, 0, 0}, "http://h/a%20b"},
    };
    for (const Row& r : rows) {
        TURLStringParts parts;
        const std::string text = r.text;
        URLString_Parse(text.data(), int32_t(text.size()), &parts);
        EXPECT_EQ(Take(URLString_WriteParts(&fRegistry, &parts, 0, r.flags)), r.out) << r.text;
    }
}

TEST_F(URLStringWrite, ISO2022JPPartsAreScanned)
{
    // "a b", a control byte and HIRAGANA A in ISO-2022-JP: the two-byte
    // character and the shift sequences around it are escaped byte by byte.
    const std::string text = "http://h/a b\x01\x1B$B$\"\x1B(B";
    TURLStringParts parts;
    URLString_Parse(text.data(), int32_t(text.size()), &parts);
    // With all flag words zero the path is still escaped. Of the shift sequence ESC $ B, the ESC
    // and "$" become %1B and %24 while the letter "B" stays.
    const uint32_t flags[7] = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Take(URLString_WriteParts(&fRegistry, &parts, 3, flags)), "http://h/a%20b%1B%24B%24%22%1B(B");
}

TEST_F(URLStringWrite, NoMemoryFreesThePartialString)
{
    TURLStringParts parts;
    const std::string text = "http://user@b\xC3\xBC" "cher.example:8080/some/long/path?query#fragment";
    URLString_Parse(text.data(), int32_t(text.size()), &parts);
    // The third word, for the host, is the one with 0x1000 set, and the host is the part that
    // comes out in its "xn--" form.
    const uint32_t flags[7] = {0x800, 0x0A, 0x1800 | 0x0A, 0, 0x0A, 0x0A, 0x0A};
    std::string made;
    TovaFailEachAllocation(
        [&] {
            TString s = URLString_WriteParts(&fRegistry, &parts, 32, flags);
            // A nil string is reported as a failed attempt; a successful one leaves its text in
            // made for the check below.
            if (!s)
                return false;
            made = Take(s);
            return true;
        },
        [] {});
    EXPECT_EQ(made, "http://user@xn--bcher-kva.example:8080/some/long/path?query#fragment");
}

TEST(URLStringEscape, SpacesAndBytesBeyondASCIIBecomeEscapes)
{
    struct Row {
        const char* text;
        int32_t charset;
        const char* escaped;
    } rows[] = {
        {"http://h/a b.pdf?x=%41", 1, "http://h/a%20b.pdf?x=%41"},  // an escape already there stays
        {"\x82\xa0\x82" "A.pdf", 1, "%82%A0%82A.pdf"},                // the second byte of a character kept when a letter
        {"a\tb\x7f", 1, "ab"},                                       // control characters dropped
        {"", 1, ""},
    };
    for (const Row& r : rows) {
        const std::string text = r.text;
        const int32_t room = URLString_EscapeURL(nullptr, text.data(), int32_t(text.size()), r.charset);
        // The room asked for is an upper bound, three output bytes for one input byte, so the text
        // is cut to the written length before comparing.
        EXPECT_EQ(room, int32_t(text.size()) * 3) << r.escaped;
        std::string out(size_t(room), '\0');
        const int32_t written = URLString_EscapeURL(out.data(), text.data(), int32_t(text.size()), r.charset);
        EXPECT_EQ(out.substr(0, size_t(written)), r.escaped);
    }
}

// Digits are read up to the first other character, so "8080x" gives 8080 with a count of 4.
// Without a leading digit the default 80 comes back with a count of 0.
TEST(URLStringPort, LeadingDigitsOrTheDefault)
{
    struct Row {
        const char* text;
        int32_t value;
        int32_t digits;
    } rows[] = {{"http://h:8080x/", 8080, 4}, {"http://h/", 80, 0}, {"http://h:x/", 80, 0},
                {"http://h:99999999999/", 100000000 * 10 + 9, 11}};
    for (const Row& r : rows) {
        TURLStringParts parts;
        const std::string text = r.text;
        URLString_Parse(text.data(), int32_t(text.size()), &parts);
        // Starts at a value no row expects, so a count that is never stored fails the check.
        int32_t digits = -1;
        const int32_t value = URLString_PortValue(&parts, 80, &digits);
        // Eleven digits do not fit an int32_t, so that row checks that the default was not used
        // and that the digits were counted; its value column is not compared.
        if (r.digits < 11)
            EXPECT_EQ(value, r.value) << r.text;
        else
            EXPECT_NE(value, 80) << r.text;
        EXPECT_EQ(digits, r.digits) << r.text;
    }
}

}  // namespace
