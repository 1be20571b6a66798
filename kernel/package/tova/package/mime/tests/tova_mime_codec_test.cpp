// Quoted-printable codec and encoded words.
#include <string>

#include "package/tova/package/mime/tova_mime_nparser.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Runs tables of inputs through the quoted-printable decoder and line encoder and through the
// reader and writer of encoded words. Most cases call twice, first without an output buffer to
// learn the length, then with one to get the bytes. Decode wraps this for the decoder and gives
// "-1" when either call refuses. A capacity that is not negative replaces the measured one, so a
// case can offer too little room.
std::string Decode(const std::string& src, int32_t capacity = -1)
{
    const int32_t n = MIME_DecodeQuotedPrintable(src.data(), int32_t(src.size()), nullptr, TOVA_INT_MAX);
    if (n < 0) return "-1";
    std::string out(size_t(n) + 1, '\0');
    const int32_t m = MIME_DecodeQuotedPrintable(src.data(), int32_t(src.size()), out.data(),
                                                 capacity < 0 ? (n > 0 ? n : 1) : capacity);
    if (m < 0) return "-1";
    out.resize(size_t(m));
    return out;
}

// The rows fix when an equals sign means something: before two hex digits of either case, or
// before a line break. Elsewhere it stays as text.
TEST(MimeCodecTest, QuotedPrintableDecoding)
{
    const struct {
        const char* name;
        std::string in, out;
    } rows[] = {
        {"escapes", "=41=42", "AB"},
        {"lower-case escapes", "=4a=4B", "JK"},
        {"soft break CR LF", "a=\r\nb", "ab"},
        {"soft break before a lone LF", "a=\nb", "ab"},
        {"soft break before a lone CR", "a=\rb", "ab"},
        {"encoded space keeps the hard break after it", "=20\r\nx", " \r\nx"},
        {"bare LF passes", "x\ny", "x\ny"},
        {"hard break passes", "x\r\ny", "x\r\ny"},
        {"an equals sign that starts no escape is text", "abc=4", "abc=4"},
        {"an equals sign before non-digits is text", "a=G1b", "a=G1b"},
        {"a last equals sign is text", "a=", "a="},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Decode(r.in), r.out);
    }
    // Three decoded bytes do not fit in two: the call fails instead of returning a shortened text.
    EXPECT_EQ(Decode("=41=42=43", 2), "-1");
}

// `consumed` is how many bytes of `in` went into this line; a caller would go on from there.
struct EncodeRow {
    const char* name;
    std::string in;
    const char* eol;
    std::string out;
    int32_t consumed;
};

TEST(MimeCodecTest, QuotedPrintableEncodingOfOneLine)
{
    // The limit of 76 counts the closing "=" but not the line break, hence 75 letters and "=".
    // After 73 letters an escape would end at 76 and leave no room for the "=", so it moves on;
    // after 72 it ends at 75 and fits.
    const std::string p80(80, 'p'), p73(73, 'p'), p72(72, 'p');
    const EncodeRow rows[] = {
        {"escape the equals sign", "a=b", "\r\n", "a=3Db", 3},
        {"tab before a hard break", "\t\r\nx", "\r\n", "=09\r\n", 3},
        {"last tab unchanged", "a\t", "\r\n", "a\t", 2},
        {"soft break at the line length", p80, "\r\n", std::string(75, 'p') + "=\r\n", 75},
        {"escape that would not fit moves on", p73 + "\x01zz", "\r\n", p73 + "=\r\n", 73},
        {"escape that fits", p72 + "\x01zz", "\r\n", p72 + "=01=\r\n", 73},
        {"soft break without eol", p80, nullptr, std::string(75, 'p') + "=", 75},
        {"lone LF is escaped", "a\nb", "\r\n", "a=0Ab", 3},
        {"lone CR ends the line", "a\rb", "\r\n", "a\r\n", 2},
        {"high bytes", "\xe9", "\r\n", "=E9", 1},
        {"a line of escapes", std::string(30, '\x01'), "\r\n", [] {
             std::string s;
             // 25 escapes of three characters make 75, and the "=" fills the line; 5 of the 30
             // bytes are left for the next one.
             for (int i = 0; i < 25; ++i) s += "=01";
             return s + "=\r\n";
         }(), 25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        int32_t consumed = -1;
        // The measuring call must foretell exactly what the writing call below returns.
        const int32_t n = MIME_EncodeQuotedPrintableLine(r.in.data(), int32_t(r.in.size()), nullptr, 76, r.eol,
                                                         &consumed);
        std::string out(size_t(n), '\0');
        EXPECT_EQ(MIME_EncodeQuotedPrintableLine(r.in.data(), int32_t(r.in.size()), out.data(), 76, r.eol, &consumed),
                  n);
        EXPECT_EQ(out, r.out);
        EXPECT_EQ(consumed, r.consumed);
    }
}

// Rows with length -1 are refused whole: an unknown charset, an encoding that is neither B nor Q,
// two words at once, or plain text.
TEST(MimeCodecTest, EncodedWords)
{
    const struct {
        const char* word;
        int32_t length;
        int32_t charset;
        const char* text;
    } rows[] = {
        {"=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=", 16, 3, "\x1b$B$3$s$K$A$O\x1b(B"},
        {"=?Shift_JIS?Q?=8ER=93c?=", 4, 1, "\x8eR\x93\x63"},
        {"=?utf-8?Q?a_b?=", 3, 32, "a_b"},
        {"=?ISO-2022-JP?b?GyRC?=", -1, -1, ""},
        {"=?nosuch?B?YQ==?=", -1, -1, ""},
        {"=?UTF-8?B?YQ==?= =?UTF-8?B?Yg==?=", -1, -1, ""},
        {"=?UTF-8?BQ?YQ==?=", -1, -1, ""},
        {"plain", -1, -1, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.word);
        const int32_t len = int32_t(strlen(r.word));
        const int32_t n = MIME_DecodeEncodedWord(r.word, len, nullptr, 0, nullptr);
        EXPECT_EQ(n, r.length);
        // A refused row has no text or charset to compare.
        if (n <= 0) continue;
        std::string out(size_t(n), '\0');
        int32_t cs = -1;
        EXPECT_EQ(MIME_DecodeEncodedWord(r.word, len, out.data(), n, &cs), n);
        EXPECT_EQ(out, r.text);
        EXPECT_EQ(cs, r.charset);
    }
    // Writing: Q for "hello" in Shift_JIS is 21 bytes, B is 24.
    int32_t used = 0;
    // "=?Shift_JIS?Q?" is 14 characters and "?=" is 2. Q adds the 5 letters as they are, 21 in
    // all; B turns 5 bytes into 8 digits, 24 in all.
    EXPECT_EQ(MIME_EncodeEncodedWord(nullptr, 100, "hello", 5, TOVA_MIMECODEC_QP, 1, nullptr, &used), 21);
    EXPECT_EQ(MIME_EncodeEncodedWord(nullptr, 100, "hello", 5, TOVA_MIMECODEC_BASE64, 1, nullptr, &used), 24);
    char buf[64] = {};
    const int32_t n = MIME_EncodeEncodedWord(buf, 100, "a b?_", 5, TOVA_MIMECODEC_QP, 32, "\r\n", &used);
    // A word may not hold its own delimiters: they are escaped.
    EXPECT_EQ(std::string(buf, size_t(n)), "=?UTF-8?Q?a=20b=3F=5F?=\r\n");
    // Counts source bytes, not the 25 written, which include the line break.
    EXPECT_EQ(used, 5);
    // Three refusals: a codec that is neither Q nor B, a charset number that is not accepted, and
    // a line too short. The smallest B word here takes 14 + 4 + 2 = 20 characters, one more than
    // the 19 allowed.
    EXPECT_EQ(MIME_EncodeEncodedWord(nullptr, 100, "x", 1, TOVA_MIMECODEC_7BIT, 1, nullptr, &used), -1);
    EXPECT_EQ(MIME_EncodeEncodedWord(nullptr, 100, "x", 1, TOVA_MIMECODEC_QP, 39, nullptr, &used), -1);
    EXPECT_EQ(MIME_EncodeEncodedWord(nullptr, 19, "x", 1, TOVA_MIMECODEC_BASE64, 1, nullptr, &used), -1);
    // A word cut by the line length takes what fits.
    const int32_t cut = MIME_EncodeEncodedWord(nullptr, 24, "abcdefgh", 8, TOVA_MIMECODEC_BASE64, 1, nullptr, &used);
    EXPECT_EQ(cut, 24);
    // Of 24 characters 16 go to the frame, leaving 8 digits, which hold 6 bytes; "gh" is left for
    // another word.
    EXPECT_EQ(used, 6);
}

}  // namespace
