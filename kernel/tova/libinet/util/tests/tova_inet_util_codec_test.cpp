// Internet utilities: Base64 both ways, quoted-printable lines, first lines.
#include <cstring>
#include <string>

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Works in two passes: a null output pointer asks only for the room needed, then the same
// arguments write the text. The count may be an upper bound, so the string is cut to what was
// written.
std::string Encode(const std::string& in, int32_t line_len = 0, const char* line_break = nullptr,
                   const char* alphabet = nullptr)
{
    const int32_t needed = tova_format_base64(nullptr, in.data(), int32_t(in.size()), alphabet, line_len, line_break);
    std::string out(size_t(needed), '?');
    const int32_t written =
        tova_format_base64(out.data(), in.data(), int32_t(in.size()), alphabet, line_len, line_break);
    EXPECT_LE(written, needed);
    out.resize(size_t(written));
    return out;
}

// Runs the chosen decoder twice, first with no output to count and then with a buffer, so every
// row that uses this helper also checks that both passes agree. A capacity of 0 sets no limit.
std::string Decode(const std::string& in, int32_t capacity = 0, const char* separator = nullptr,
                   const uint8_t* table = nullptr, bool escaped = false)
{
    auto decode = escaped ? tova_base64_decode_escaped : tova_base64_decode;
    const int32_t counted = decode(in.data(), int32_t(in.size()), nullptr, capacity, separator, table);
    std::string out(size_t(counted) + 4, '?');
    const int32_t produced = decode(in.data(), int32_t(in.size()), out.data(), capacity, separator, table);
    EXPECT_EQ(produced, counted) << "counting and decoding agree";
    out.resize(size_t(produced));
    return out;
}

TEST(Base64Test, Encode)
{
    // A line break also follows the last line, full or not: "abcdef" at 4 per line gives 8
    // characters and 2 breaks, so 10. Empty input gets no break at all.
    struct Row {
        std::string in;
        int32_t line_len;
        const char* line_break;
        std::string out;
        int32_t needed;
    } rows[] = {
        {"abc", 0, nullptr, "YWJj", 4},
        {"ab", 0, nullptr, "YWI=", 4},
        {"a", 0, nullptr, "YQ==", 4},
        {"", 76, "\r\n", "", 0},
        {"abcdef", 4, "\n", "YWJj\nZGVm\n", 10},
        {"abcd", 8, "|", "YWJjZA==|", 9},
        {"\xfb\xff\xbf", 0, nullptr, "+/+/", 4},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Encode(r.in, r.line_len, r.line_break), r.out) << r.in;
        // Checks the counting pass on its own, because Encode accepts a count that is too large
        // and would hide it.
        EXPECT_EQ(tova_format_base64(nullptr, r.in.data(), int32_t(r.in.size()), nullptr, r.line_len, r.line_break),
                  r.needed)
            << r.in;
    }
    // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, so this input uses just the
    // two places where the alphabets differ.
    EXPECT_EQ(Encode("\xfb\xff\xbf", 0, nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              "-_-_");
}

TEST(Base64Test, MimeLines)
{
    // 57 bytes are 19 groups of three and encode to 19 * 4 = 76 characters, exactly one full line.
    // With its break that makes 78, and no empty second line may follow.
    const std::string bytes57(57, '\x5a');
    const std::string one = Encode(bytes57, 76, "\r\n");
    ASSERT_EQ(one.size(), 78u);
    EXPECT_EQ(one.substr(76), "\r\n");
    EXPECT_EQ(one.find("\r\n"), 76u);
    const std::string two = Encode(std::string(60, 'x'), 76, "\r\n");
    EXPECT_EQ(two.size(), 84u) << "76 characters, a break, the last 4 and a break";
    EXPECT_EQ(two.find("\r\n"), 76u);
    std::string decoded(60, '?');
    int32_t length = 0;
    // The return value counts the input characters consumed, breaks included, while length
    // receives the number of bytes produced.
    EXPECT_EQ(tova_base64_decode_text(two.data(), int32_t(two.size()), decoded.data(), &length), int32_t(two.size()));
    EXPECT_EQ(decoded.substr(0, size_t(length)), std::string(60, 'x'));
}

TEST(Base64Test, Decode)
{
    uint8_t url_table[256];
    tova_base64_make_table("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", url_table);
    // In "percent kept plain" the percent sign counts as 0xFF, not as an escape. The second byte
    // is then the low bits of 22 << 4 joined with 0xFF >> 2, or 0x60 | 0x3F = 0x7F. With escapes
    // on, %4A is read as J and the group is whole again.
    struct Row {
        const char* name;
        std::string in;
        int32_t capacity;
        const char* separator;
        const uint8_t* table;
        bool escaped;
        std::string out;
    } rows[] = {
        {"padded", "YWI=", 0, nullptr, nullptr, false, "ab"},
        {"capacity", "YWJj", 2, nullptr, nullptr, false, "ab"},
        {"groups", "YWJjZGVm", 0, nullptr, nullptr, false, "abcdef"},
        {"unpadded tail", "YWJjZA", 0, nullptr, nullptr, false, "abcd"},
        {"pad stops", "YQ==YWJj", 0, nullptr, nullptr, false, "a"},
        {"crlf separator", "YWJj\r\nZGVm\r\n", 0, "\r\n", nullptr, false, "abcdef"},
        {"separator inside group", "YW\nJj", 0, "\n", nullptr, false, "abc"},
        {"empty separator", "YWJj", 0, "", nullptr, false, "abc"},
        {"other alphabet", "-_-_", 0, nullptr, url_table, false, "\xfb\xff\xbf"},
        {"escaped", "YW%4Aj", 0, nullptr, nullptr, true, "abc"},
        {"escaped pad", "YQ%3D%3D", 0, nullptr, nullptr, true, "a"},
        {"percent kept plain", "YW%4AjA", 0, nullptr, nullptr, false, std::string("a\x7f\xf8\x02\x30", 5)},
        {"empty", "", 0, nullptr, nullptr, false, ""},
        // A pad where a group begins holds no byte.
        {"lone pad", "=", 0, nullptr, nullptr, false, ""},
        {"pad line after a group", "YWJj\r\n=\r\n", 0, "\r\n", nullptr, false, "abc"},
        {"pad group after a group", "YWJj====", 0, nullptr, nullptr, false, "abc"},
        {"escaped lone pad", "%3D", 0, nullptr, nullptr, true, ""},
        // One character holds six bits, no whole byte: a body cut one
        // character past a group gains no made-up byte.
        {"one character left", "YWJjZ", 0, nullptr, nullptr, false, "abc"},
        {"one character on the last line", "YWJj\r\nZ\r\n", 0, "\r\n", nullptr, false, "abc"},
        {"a pad second in a group", "YWJjZ===", 0, nullptr, nullptr, false, "abc"},
        {"one escaped character left", "YWJj%5A", 0, nullptr, nullptr, true, "abc"},
        // Blank lines carry no data: read as characters they would add a
        // made-up byte and shift every group after them.
        {"blank line at the end", "YWJj\r\n\r\n", 0, "\r\n", nullptr, false, "abc"},
        {"blank lines between groups", "YWJj\r\n\r\n\r\nZGVm\r\n", 0, "\r\n", nullptr, false, "abcdef"},
    };
    for (const Row& r : rows) EXPECT_EQ(Decode(r.in, r.capacity, r.separator, r.table, r.escaped), r.out) << r.name;

    // The text decoder is given no separator and must take LF, blank lines and a lone CR by
    // itself. The buffer is reused, so only the first length characters belong to the latest call.
    std::string out(8, '?');
    int32_t length = -1;
    const std::string lf = "YWJj\nZGVm\nZw==\n";
    EXPECT_EQ(tova_base64_decode_text(lf.data(), int32_t(lf.size()), out.data(), &length), int32_t(lf.size()));
    EXPECT_EQ(out.substr(0, size_t(length)), "abcdefg");
    const std::string blank = "YWJj\n\nZGVm\n\n";
    EXPECT_EQ(tova_base64_decode_text(blank.data(), int32_t(blank.size()), out.data(), &length), int32_t(blank.size()));
    EXPECT_EQ(out.substr(0, size_t(length)), "abcdef");
    const std::string cr = "YWJj\rZGVm";
    EXPECT_EQ(tova_base64_decode_text(cr.data(), int32_t(cr.size()), out.data(), &length), int32_t(cr.size()));
    EXPECT_EQ(out.substr(0, size_t(length)), "abcdef");
}

TEST(Base64Test, RoundTripsEveryByteAndLength)
{
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // Steps of 7 leave remainders 0, 1, 2 in turn when divided by 3 (0, 7, 14, 21), so inputs with
    // no pad, two pads and one pad all come up.
    for (size_t n = 0; n <= all.size(); n += 7) {
        const std::string in = all.substr(0, n);
        EXPECT_EQ(Decode(Encode(in)), in) << n;
        // The break used for encoding has to be passed again as the separator, since the decoder
        // would otherwise read it as data.
        EXPECT_EQ(Decode(Encode(in, 76, "\r\n"), 0, "\r\n"), in) << n;
    }
}

TEST(Base64Test, MakeTableAssertsOnNil)
{
    // Has to exist before the call below, so that the failed assertion is recorded here for Saw to
    // find.
    TovaExpectAsserts asserts;
    tova_base64_make_table(nullptr, nullptr);
    EXPECT_TRUE(asserts.Saw("out_table != tova_nil"));
    uint8_t table[256];
    // A null alphabet selects the standard one, where A is 0 and / is 63. The pad is not a member
    // and maps to 0xFF.
    tova_base64_make_table(nullptr, table);
    EXPECT_EQ(table['A'], 0);
    EXPECT_EQ(table['/'], 63);
    EXPECT_EQ(table['='], 0xFF);
}

class Base64StringTest : public TovaTankTest {
protected:
    static std::string Text(TString s)
    {
        // The lock lasts as long as t. The returned std::string is copied from the locked text
        // before t is destroyed, so no pointer into the handle escapes.
        TovaLocked<char, TString> t(s);
        return t.get();
    }
};

TEST_F(Base64StringTest, NewStringAndAppends)
{
    // The body reports false when a refused allocation stopped it and true when it ran to its end.
    // It frees what it made on each path.
    TovaFailEachAllocation(
        [&] {
            const TString s = tova_base64_new_string("abcd", 4);
            if (!s) return false;
            EXPECT_EQ(Text(s), "YWJjZA==");
            tova_std_vhandle_free(s);
            return true;
        },
        [] {});

    const TString source = String_NewCS("ab");
    ASSERT_TRUE(source);
    TovaFailEachAllocation(
        [&] {
            const TString s = String_NewCS("x:");
            if (!s) return false;
            TStringCookie cookie;
            TStringCookie_Open(s, &cookie);
            // The chain stops at the first append that fails. Each append encodes its own input
            // with its own padding, so "abc", "a" and "ab" give YWJj, YQ== and YWI= and not one
            // joined stream.
            const bool ok = tova_base64_append_cs(s, &cookie, "abc") && tova_base64_append_ss(s, &cookie, "a", 1) &&
                            tova_base64_append_ts(s, &cookie, source);
            // Closed on success and failure alike, and before Text reads the string or the handle
            // is freed.
            TStringCookie_Close(s, &cookie);
            EXPECT_EQ(Text(s), ok ? "x:YWJjYQ==YWI=" : Text(s)) << "a failed append keeps the text so far";
            tova_std_vhandle_free(s);
            return ok;
        },
        [] {});
    // Freed only here because each run of the body above reads it.
    tova_std_vhandle_free(source);

    // The string's own text encoded onto itself.
    const TString self = String_NewCS("ab");
    ASSERT_TRUE(self);
    TStringCookie cookie;
    TStringCookie_Open(self, &cookie);
    // Source and target are one handle. Only the two characters present at the call may be
    // encoded, although the text grows and may move during the append.
    ASSERT_TRUE(tova_base64_append_ts(self, &cookie, self));
    TStringCookie_Close(self, &cookie);
    EXPECT_EQ(Text(self), "abYWI=");
    tova_std_vhandle_free(self);
}

TEST(QuotedPrintableTest, DecodeLine)
{
    // The consumed count includes the CRLF, and 0 means no complete line: a lone CR at the end or
    // a bare LF before the CRLF gives 0. A trailing = joins lines and drops the break. One blank
    // before the break is removed, not two, and control characters such as 0x01 are dropped.
    struct Row {
        std::string in;
        int32_t consumed;
        std::string out;
    } rows[] = {
        {"a=3Db\r\nnext", 7, "a=b\r\n"},
        {"ab=\r\nnext", 5, "ab"},
        {"ab \r\n", 5, "ab\r\n"},
        {"ab  \r\n", 6, "ab \r\n"},
        {"a\tb=4a=ZZ\r\n", 11, "a\tbJ=ZZ\r\n"},
        {"=G\r\n", 4, "=G\r\n"},
        {"=3G=g3=\r\n", 9, "=3G=g3"},
        {"50=%\r\n", 6, "50=%\r\n"},
        {"x\x01y~\x7f\r\n", 7, "xy~\r\n"},
        {"abc", 0, ""},
        {"a\nb\r\n", 0, ""},
        {"ab\r", 0, ""},
    };
    for (const Row& r : rows) {
        std::string out(r.in.size() + 1, '?');
        int32_t length = -1;
        EXPECT_EQ(tova_qp_decode_line(r.in.data(), int32_t(r.in.size()), out.data(), &length), r.consumed) << r.in;
        // Stops the test if length was left at -1, which as a size_t would select the whole buffer
        // in the substr below.
        ASSERT_GE(length, 0);
        EXPECT_EQ(out.substr(0, size_t(length)), r.out) << r.in;
    }
}

TEST(QuotedPrintableTest, DecodeTextKeepsItsLineBreaks)
{
    // Unlike the line decoder, this one takes bare LF, removes the whole run of blanks at a line's
    // end and keeps raw control and high bytes. An = that starts no valid escape stays, even as
    // the last character.
    struct Row {
        std::string in;
        std::string out;
    } rows[] = {
        {"a=3Db=\r\nc=E3=81=82", "a=bc\xE3\x81\x82"},
        {"one=\ntwo\nthree\n", "onetwo\nthree\n"},
        {"a b  \r\nc\t\n d  ", "a b\r\nc\n d"},
        {"50=% =G1 =4 end=", "50=% =G1 =4 end="},
        {"raw\x01\xE9", "raw\x01\xE9"},
        {"", ""},
    };
    for (const Row& r : rows) {
        std::string out(r.in.size() + 1, '?');
        int32_t length = -1;
        EXPECT_EQ(tova_qp_decode_text(r.in.data(), int32_t(r.in.size()), out.data(), &length), int32_t(r.in.size()));
        EXPECT_EQ(out.substr(0, size_t(length)), r.out) << r.in;
    }
}

TEST(InetFirstLineTest, Lengths)
{
    // A CRLF is counted in the length, so "ab\r\ncd" gives 4, but a lone LF or CR is not and gives
    // 2. Text with no break is one line of its full length.
    struct Row {
        std::string text;
        int32_t length;
        bool crlf;
    } rows[] = {{"ab\r\ncd", 4, true}, {"ab\ncd", 2, false}, {"ab\rcd", 2, false}, {"abc", 3, false}, {"", 0, false}};
    for (const Row& r : rows) {
        // Starts as neither true nor false; since 7 converts to true, the rows that expect false
        // fail if the call leaves it unwritten.
        tova_bool crlf = 7;
        EXPECT_EQ(tova_inet_first_line(r.text.data(), int32_t(r.text.size()), &crlf), r.length) << r.text;
        EXPECT_EQ(bool(crlf), r.crlf) << r.text;
    }
}

}  // namespace
