// Markup attribute values of the second-line kernel.
#include "tova/libtova/util/tova_www_util.h"

#include <climits>
#include <string>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tests/tova_www_test_text.h"
#include "tova/libtova/token/tova_token_tables.h"

namespace tova2 {
namespace {

// Table-driven tests for the markup utilities: scaling, colours, attribute scanning, character
// references, URL resolution, keywords, input masks, refresh texts and script types. Texts are
// passed as a pointer and an explicit length, since the functions must not rely on a terminating
// zero. Tests that receive a handle or a block release it themselves. The fixture adds the Len
// helper to the memory test base it derives from.
class WWWUtil2Test : public Tova2MemoryTest {
protected:
    // Nil measures 0, so a table row can hold nullptr and go through the same loop as the others.
    static int32_t Len(const char* s) { return s ? int32_t(__builtin_strlen(s)) : 0; }
};

TEST_F(WWWUtil2Test, ScaleRatioNeverOverflows)
{
    // The first row's product is 6,000,000,000, past 32 bits, though its quotient fits. The second
    // pins rounding toward zero: -30 / 4 is -7.5 and answers -7. Results beyond the range stop at
    // INT_MAX or INT_MIN.
    const struct {
        int32_t a, b, x, expected;
    } cases[] = {
        {2000000000, 3, 4, 1500000000},
        {-10, 3, 4, -7},
        {10, -3, -4, 7},
        {7, 5, 5, 7},
        {5, 7, 5, 7},
        {0, 9, 3, 0},
        {INT_MAX, INT_MAX, 1, INT_MAX},
        {-INT_MAX, INT_MAX, 1, INT_MIN},
        {INT_MIN, 2, 3, -1431655764},
        // Past 32 bits the handset's approximation: 60000 x (50000 / 40000).
        {60000, 50000, 40000, 50000},
        {100000, 100000, 3, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WWWUtil_ScaleRatio(c.a, c.b, c.x), c.expected) << c.a << " " << c.b << " " << c.x;

    TovaExpectAsserts asserts;
    // A zero divisor must do both: raise the assert and still answer 0.
    EXPECT_EQ(WWWUtil_ScaleRatio(5, 6, 0), 0);
    EXPECT_TRUE(asserts.Saw("in_x != 0"));
}

TEST_F(WWWUtil2Test, ColorFromTextReadsNamesAndDigits)
{
    // The longer rows agree with splitting the digits into three equal groups, padded with zeros,
    // and keeping two digits of each. "1234567" becomes 123 456 700, hence 12 45 70. A character
    // that is no hex digit counts as 0, so "FG" gives F0, and "notacolour" splits into nota, colo
    // and ur00, hence 00 C0 00.
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"#FF8000", 0xFF8000}, {"FF8000", 0xFF8000}, {"#F80", 0},          {"", TOVA_NO_COLOR},
        {"   ", TOVA_NO_COLOR}, {" Red ", 0xFF0000}, {"navy", 0x000080},   {"#FG8000", 0xF08000},
        {"#1234567", 0x124570}, {"notacolour", 0x00C000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WWWUtil_ColorFromText(c.text, Len(c.text)), c.expected) << c.text;
    EXPECT_EQ(WWWUtil_ColorFromText(nullptr, 0), TOVA_NO_COLOR);
    EXPECT_EQ(WWWUtil_ColorFromText("ABCDE", 4), 0xABCD00u);  // nothing read past the length
}

TEST_F(WWWUtil2Test, AttrScanWalksNamesAndValues)
{
    // One tag gathers the awkward forms: both kinds of quotes, spaces around the equals sign, a
    // slash that ends a name, an equals sign with no name before it, and a ">" that ends the scan,
    // so rest=1 is not reported.
    const char* tag = "  href=\"a b\" name = x checked/ value='q' =stray>rest=1";
    TWWWAttrScan scan;
    WWWUtil_AttrScanBegin(tag, Len(tag), &scan);
    std::string seen;
    while (WWWUtil_AttrScanNext(&scan)) {
        seen += std::string(scan.fName, size_t(scan.fNameLength));
        // A nil fValue marks an attribute without a value, so "checked" and "stray" appear without
        // brackets.
        seen += scan.fValue ? "=[" + std::string(scan.fValue, size_t(scan.fValueLength)) + "]" : "";
        seen += ";";
    }
    EXPECT_EQ(seen, "href=[a b];name=[x];checked;value=[q];stray;");
    // Asking again after the end must keep answering 0.
    EXPECT_EQ(WWWUtil_AttrScanNext(&scan), 0);

    // The scan answers 1 an attribute and stays at the end of the given length.
    WWWUtil_AttrScanBegin("a=1 b", 3, &scan);
    EXPECT_EQ(WWWUtil_AttrScanNext(&scan), 1);
    EXPECT_EQ(std::string(scan.fValue, size_t(scan.fValueLength)), "1");
    EXPECT_EQ(WWWUtil_AttrScanNext(&scan), 0);
    // With 3 of the 5 bytes given, the scan uses up "a=1" and must not reach the "b" behind it.
    EXPECT_EQ(scan.fRestLength, 0);

    TovaExpectAsserts asserts;
    WWWUtil_AttrScanBegin(tag, -1, &scan);
    // A negative length asserts, and the scan is then an empty one: the next call answers 0.
    EXPECT_TRUE(asserts.Saw("in_len >= 0"));
    EXPECT_EQ(WWWUtil_AttrScanNext(&scan), 0);
}

TEST_F(WWWUtil2Test, DecodesCharacterReferences)
{
    // The numeric references cover each UTF-8 length: 65 takes one byte, 233 two (C3 A9), 800 hex
    // three (E0 A0 80) and 1F600 hex four. The named reference &copy; is expected to come through
    // undecoded.
    const char* text = "a&amp;b&#65;&#x42;&copy;&#233;&#x800;&#x1F600;";
    TString decoded = WWWUtil_DecodeAttrTS(text, Len(text), nullptr, TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, 0);
    EXPECT_EQ(TextOf(decoded), "a&bAB&copy;\xC3\xA9\xE0\xA0\x80\xF0\x9F\x98\x80");
    tova2::tova_std_vhandle_free(decoded);

    char* block = WWWUtil_DecodeAttrCS(text, Len(text), nullptr, TOVA_CHARSET_UTF_8, TOVA_CHARSET_US_ASCII, 0);
    ASSERT_NE(block, nullptr);
    // US-ASCII cannot hold the last three numeric references, so they drop out and the decoding
    // still succeeds.
    EXPECT_STREQ(block, "a&bAB&copy;");
    tova2::tova_std_memory_free(block);

    // An empty text yields an allocated empty string that the caller must free, which keeps
    // nullptr free to mean failure.
    block = WWWUtil_DecodeAttrCS("", 0, nullptr, 0, 0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "");
    tova2::tova_std_memory_free(block);

    // A numeric reference cut off before its semicolon, or one without digits, fails the whole
    // text, even though "x" before it was fine.
    EXPECT_FALSE(WWWUtil_DecodeAttrTS("x&#12", 5, nullptr, 0, 0, 0));
    EXPECT_EQ(WWWUtil_DecodeAttrCS("&#zz;", 5, nullptr, 0, 0, 0), nullptr);
}

TEST_F(WWWUtil2Test, ResolvesURLsAgainstTheBase)
{
    TURLString base = FixedString_NewCS("http://h/d/p.html?q#f");
    TURLString host = FixedString_NewCS("http://h");
    TURLString file = FixedString_NewCS("file:///d/x");
    const URLSchemeInfo schemes{};
    const struct {
        TURLString base;
        const char* text;
        const char* expected;
    } cases[] = {
        {base, "x.html", "http://h/d/x.html"}, {base, "/r", "http://h/r"},
        {base, "//o/p", "http://o/p"},         {base, "?z", "http://h/d/p.html?z"},
        {base, "#g", "http://h/d/p.html?q#g"}, {base, "mailto:a@b", "mailto:a@b"},
        {base, "a b\xE9\x7F", "http://h/d/a%20b%E9"}, {host, "x", "http://h/x"},
        {file, "/r", "file:///r"},
    };
    for (const auto& c : cases) {
        TURLString url = tova_handle_nil;
        // The starting -9 is no expected answer, so a call that fails to write the set shows up.
        int32_t used = -9;
        EXPECT_EQ(WWWUtil_ResolveURL(c.base, c.text, Len(c.text), TOVA_CHARSET_SHIFT_JIS, &schemes, nullptr, &url,
                                     &used),
                  TOVA_E_OK);
        EXPECT_EQ(TextOf(url), c.expected) << c.text;
        EXPECT_EQ(used, TOVA_CHARSET_SHIFT_JIS);
        TFixedString_Delete(url);
    }
    TURLString url = tova_handle_nil;
    EXPECT_EQ(WWWUtil_ResolveURL(base, "a:b", 1, 0, &schemes, nullptr, &url, nullptr), TOVA_E_OK);
    EXPECT_EQ(TextOf(url), "http://h/d/a");  // no scheme within the length
    TFixedString_Delete(url);
    // A relative text needs a base to stand on.
    EXPECT_EQ(WWWUtil_ResolveURL(tova_handle_nil, "x", 1, 0, &schemes, nullptr, &url, nullptr), TOVA_E_INVAL);
    // The failed call must leave no URL for the caller to delete.
    EXPECT_FALSE(url);
    TFixedString_Delete(base);
    TFixedString_Delete(host);
    TFixedString_Delete(file);
}

TEST_F(WWWUtil2Test, QueryCharSetComesFromThePaneDocument)
{
    const URLSchemeInfo schemes{};
    const TURLString kBase = FixedString_NewCS("http://h/");
    // The two sets differ so that the result shows which one was used: UTF-16BE leads to a UTF-8
    // query, while the other would have given Shift_JIS.
    TBrowserDocument document{tova_vhandle_nil, TOVA_CHARSET_UTF_16BE, TOVA_CHARSET_SHIFT_JIS};
    TBrowserPane pane{.fCharset = TOVA_CHARSET_EUC_JP, .fDocument = &document};
    TBrowserPane empty{.fCharset = TOVA_CHARSET_EUC_JP};
    // When a pane is given, its document decides and the caller's set is passed over: the pane
    // without a document answers US-ASCII although EUC-JP is both given and stored in the pane.
    // Without a pane the given set holds, and -1 falls back to US-ASCII.
    const struct {
        const TBrowserPane* pane;
        int32_t given;
        int32_t expected;
    } cases[] = {
        {&pane, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_UTF_8},  // the document's own set, a Unicode one
        {&empty, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_US_ASCII},
        {nullptr, -1, TOVA_CHARSET_US_ASCII},
        {nullptr, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_EUC_JP},
    };
    for (const auto& c : cases) {
        TURLString url = tova_handle_nil;
        int32_t used = -9;
        EXPECT_EQ(WWWUtil_ResolveURL(kBase, "a", 1, c.given, &schemes, c.pane, &url, &used), TOVA_E_OK);
        EXPECT_EQ(used, c.expected) << c.given;
        TFixedString_Delete(url);
    }
    document.fCharSet = TOVA_CHARSET_SHIFT_JIS;  // the internal set is never the query's
    document.fInternalCharSet = TOVA_CHARSET_UTF_8;
    TURLString url = tova_handle_nil;
    int32_t used = -9;
    EXPECT_EQ(WWWUtil_ResolveURL(kBase, "a", 1, 0, &schemes, &pane, &url, &used), TOVA_E_OK);
    EXPECT_EQ(used, TOVA_CHARSET_SHIFT_JIS);
    TFixedString_Delete(url);
    TFixedString_Delete(kBase);
}

TEST_F(WWWUtil2Test, ResolvesLinkTextsOfPanes)
{
    TBrowser browser{};
    TBrowserDocument document{String_NewCS("http://doc/dir/"), TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS};
    TBrowserPane pane{.fCharset = TOVA_CHARSET_SHIFT_JIS, .fBrowser = &browser, .fDocument = &document};

    // The text is decoded before it is resolved, so the 7 bytes "a&amp;b" become "a&b" in the URL.
    // The pane has no base of its own yet, so the document's applies.
    TURLString url = WWWUtil_ResolvePaneURLText(&pane, "a&amp;b", 7);
    EXPECT_EQ(TextOf(url), "http://doc/dir/a&b");
    TFixedString_Delete(url);

    // Once the pane has its own base, that one wins over the document's.
    pane.fBaseURL = String_NewCS("http://own/x/");
    url = WWWUtil_ResolvePaneURLText(&pane, "c", 1);
    EXPECT_EQ(TextOf(url), "http://own/x/c");
    TFixedString_Delete(url);

    // A reference that cannot be decoded stops the resolving: the pane call answers nil, and the
    // call with an explicit base reports TOVA_E_INVAL.
    EXPECT_FALSE(WWWUtil_ResolvePaneURLText(&pane, "&#9", 3));
    const TURLString own = FixedString_NewTS(pane.fBaseURL);
    TURLString out = tova_handle_nil;
    EXPECT_EQ(WWWUtil_ResolveURLText(own, "&#9", 3, 0, &browser.fSchemes, nullptr, &out, nullptr), TOVA_E_INVAL);
    EXPECT_FALSE(out);
    TFixedString_Delete(own);
    tova2::tova_std_vhandle_free(pane.fBaseURL);
    tova2::tova_std_vhandle_free(document.fBaseURL);
}

TEST_F(WWWUtil2Test, KeywordValues)
{
    // The yes/no column tells yes (2), no (4) and anything else (0) apart. The last column is 0
    // only for "no" and for texts whose leading digits read as zero, such as "0a"; nil and unknown
    // words give 1.
    const struct {
        const char* text;
        int32_t input_type, yes_no, yes_no_number;
    } cases[] = {
        {"CHECKBOX", 2, 0, 1}, {" radio ", 3, 0, 1}, {"button", 9, 0, 1}, {"image", 8, 0, 1},
        {"other", 0, 0, 1},    {"YES", 0, 2, 1},     {"no", 0, 4, 0},     {"0", 0, 0, 0},
        {"12", 0, 0, 1},       {"0a", 0, 0, 0},      {nullptr, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // Building a std::string from a null pointer is undefined, so the nil row gets a printable
        // label.
        const std::string label = c.text ? c.text : "<nil>";
        EXPECT_EQ(WWWUtil_InputTypeFromName(c.text, Len(c.text)), c.input_type) << label;
        EXPECT_EQ(WWWUtil_YesNo(c.text, Len(c.text)), c.yes_no) << label;
        EXPECT_EQ(WWWUtil_YesNoOrNumber(c.text, Len(c.text)), c.yes_no_number) << label;
    }
}

TEST_F(WWWUtil2Test, AlignAndStyleKeywords)
{
    // The same word depends on the direction: "left" is 63 horizontally but 158 vertically, and
    // "middle" is 74 vertically but 158 horizontally. Nil also gives 158.
    const struct {
        const char* text;
        tova_bool vertical;
        int32_t expected;
    } cases[] = {
        {"middle", 1, 74},  {"AbsMiddle", 1, 74}, {"top", 1, 131},   {"texttop", 1, 128}, {"bottom", 1, 18},
        {"absbottom", 1, 127}, {"baseline", 1, 13}, {"left", 1, 158}, {"left", 0, 63},    {"RIGHT", 0, 97},
        {"center", 0, 20},  {"middle", 0, 158},   {nullptr, 0, 158},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WWWUtil_AlignFromName(c.text, Len(c.text), c.vertical), c.expected) << (c.text ? c.text : "nil");

    // The two arguments add separate bits: (99, 0) gives 1 and (0, 14) gives 4, so (99, 14) gives
    // 5.
    EXPECT_EQ(WWWUtil_StyleFlags(99, 14), 5);
    EXPECT_EQ(WWWUtil_StyleFlags(98, 37), 2);
    EXPECT_EQ(WWWUtil_StyleFlags(99, 0), 1);
    EXPECT_EQ(WWWUtil_StyleFlags(0, 14), 4);
}

TEST_F(WWWUtil2Test, MediaFlagsOfAList)
{
    // The expected bit comes from the table's own id, reduced modulo 32 to keep the shift within
    // the word. The lookup is dereferenced unchecked, so pass only names the table knows.
    auto bit = [](const char* name) { return 1u << (CSSMedia_LookupName(name, Len(name))->fID % 32); };
    EXPECT_EQ(WWWUtil_MediaFlags("screen, PRINT", 13), bit("screen") | bit("print"));
    // Only the first word of an entry counts, and unknown or empty entries add nothing.
    EXPECT_EQ(WWWUtil_MediaFlags(" handheld extra ,bogus,", 23), bit("handheld"));
    EXPECT_EQ(WWWUtil_MediaFlags("print,tv", 8), bit("print") | bit("tv"));
    EXPECT_EQ(WWWUtil_MediaFlags("bogus", 5), 0u);
    EXPECT_EQ(WWWUtil_MediaFlags(nullptr, 0), 0u);
}

TEST_F(WWWUtil2Test, InputFormatMasks)
{
    // An escaped character counts as one place, and a number repeats the class after it: "A12x" is
    // 1 + 12 = 13. A star adds nothing to the length. A counted or starred class must come last,
    // so "4NN" and "*mN" are invalid and answer -1.
    const struct {
        const char* mask;
        int32_t length;
    } lengths[] = {{"NNN", 3}, {"\\-NN", 3}, {"A12x", 13}, {"*m", 0}, {"N*N", 1},
                   {"N4N", 5}, {"4NN", -1}, {"*mN", -1}, {"Q", -1}, {"\\", -1}};
    for (const auto& c : lengths)
        EXPECT_EQ(WWWUtil_InputFormatLength(c.mask, Len(c.mask)), c.length) << c.mask;

    // Plain places must all be filled, so "12" fails "NNN", while a count is an upper limit: "123"
    // fits "4N" but "abcd" does not fit "2N". A star accepts the empty text as well. An invalid
    // mask such as "Q" lets any text through.
    const struct {
        const char* text;
        const char* mask;
        tova_bool fits;
    } checks[] = {
        {"AB1", "AAN", 1},  {"ab1", "AAN", 0},     {"A 1", "AAN", 1},   {"a!1", "aaN", 1},  {"12 ", "NNN", 0},
        {"1 ,", "nnn", 1},  {"9Z", "XX", 1},       {"9z", "XX", 0},     {"9z", "xx", 1},    {"Az9", "MMm", 1},
        {"A!", "MM", 0},    {"123-45", "NNN\\-NN", 1}, {"123+45", "NNN\\-NN", 0},
        {"1234", "NNN", 0}, {"12", "NNN", 0},      {"123", "4N", 1},    {"", "N", 0},       {"abcd", "2N", 0},
        {"x!", "*m", 1},    {"anything", "Q", 1},  {"ABC9", "*X", 1},   {"ABc", "*X", 0},   {"", "*N", 1},
    };
    for (const auto& c : checks) {
        TString text = String_NewCS(c.text);
        EXPECT_EQ(WWWUtil_CheckInputFormat(text, c.mask, Len(c.mask)), c.fits) << c.text << " ~ " << c.mask;
        tova2::tova_std_vhandle_free(text);
    }
}

TEST_F(WWWUtil2Test, RefreshDelayAndTarget)
{
    // Fractions of a second are dropped, so "3.7" gives 3000. The longest delay is 2,147,483 whole
    // seconds, the most whose milliseconds fit in 32 bits.
    const struct {
        const char* text;
        int32_t result, milliseconds;
        const char* url;
    } cases[] = {
        {"5; URL='next.html'", 1, 5000, "next.html"},
        {"0;url=a.html", 1, 0, "a.html"},
        {"3.7", 1, 3000, nullptr},
        // Milliseconds of a long delay stay within 32 bits.
        {"9999999999", 1, 2147483000, nullptr},
        {"x; url=a", 0, -1, nullptr},
    };
    for (const auto& c : cases) {
        // Both outputs start with junk to prove they are written even when parsing fails, as -1
        // and a nil slice.
        int32_t ms = 12345;
        tova_slice url{"junk", 4};
        EXPECT_EQ(WWWUtil_ParseRefresh(c.text, Len(c.text), &ms, &url), c.result) << c.text;
        EXPECT_EQ(ms, c.milliseconds) << c.text;
        EXPECT_EQ(url.s ? std::string(url.s, size_t(url.len)) : "<nil>", c.url ? c.url : "<nil>") << c.text;
    }
}

TEST_F(WWWUtil2Test, ScriptTypes)
{
    // With the mime flag set, a bare language name is refused; with it clear, a name with a
    // version suffix is accepted.
    const struct {
        const char* text;
        tova_bool mime, expected;
    } cases[] = {
        {"text/javascript", 1, 1}, {"text/x-JScript", 1, 1}, {"application/x-javascript", 1, 1},
        {"javascript", 1, 0},      {"JavaScript1.2", 0, 1},  {"text/vbscript", 1, 0},
        {"application/javascript", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WWWUtil_IsScriptType(c.text, Len(c.text), c.mime), c.expected) << c.text;
}

}  // namespace
}  // namespace tova2
