// Quoted-printable and encoded words.
#include <string>

#include "package/tova/package/mime/tova_mime_codec.h"
#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Measures, then decodes; -1 stays -1.
std::string QPDecoded(const std::string& in, int32_t* out_result)
{
    // A null buffer asks for the length only. The second call then gets exactly that capacity, so
    // a measured length that is too small would make it fail.
    const int32_t n = TMIMEQP_Decode(in.data(), int32_t(in.size()), nullptr, 0);
    *out_result = n;
    // A negative result must not reach the string's constructor, where the cast to size_t would
    // make it a huge length.
    if (n < 0) return {};
    std::string out(size_t(n), '\0');
    EXPECT_EQ(TMIMEQP_Decode(in.data(), int32_t(in.size()), out.data(), n), n);
    return out;
}

// A "=" before a line break joins the lines, and a lone "\r" counts as a break there. An escape
// cut off by the end of input fails with -1, while "=ZZ" has enough characters but no hexadecimal
// digits and is kept.
TEST(Tova2MimeCodecTest, QuotedPrintableDecodes)
{
    struct Case {
        std::string in;
        int32_t result;
        std::string out;
    } cases[] = {
        {"=41", 1, "A"},
        {"=4", -1, ""},
        {"a=", -1, ""},
        {"ab=\r\ncd", 4, "abcd"},
        {"ab=\rcd", 4, "abcd"},
        {"=20\r\nx", 2, " x"},        // an escaped blank before a break loses the break
        {"=41\r\nx", 4, "A\r\nx"},
        {"a\r\nb\rc\nd", 8, "a\r\nb\rc\nd"},
        {"a_b", 3, "a_b"},
        {"=3d=3D", 2, "=="},
        {"=ZZ", 3, "=ZZ"},             // no escape: kept as text
        {"=0A=00", 2, std::string("\n\0", 2)},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        const std::string out = QPDecoded(c.in, &result);
        EXPECT_EQ(result, c.result) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    char small[2];
    // Each of these inputs decodes to one byte more than the buffer holds: 3 bytes into 2 twice,
    // then 2 into 1. The answer is -1 and not a shortened result.
    EXPECT_EQ(TMIMEQP_Decode("abc", 3, small, 2), -1);
    EXPECT_EQ(TMIMEQP_Decode("a\r\n", 3, small, 2), -1);  // line breaks count towards the capacity
    EXPECT_EQ(TMIMEQP_Decode("=41=42", 6, small, 1), -1);
}

// Each call writes at most one line and reports how much input it used, so a caller goes on from
// there. The budget covers the closing "=" but not the line break: 100 letters at 76 give 75
// letters and "=". Only the given line ending counts as a break, so a lone "\n" under "\r\n" is
// written as "=0A".
TEST(Tova2MimeCodecTest, QuotedPrintableEncodesOneLine)
{
    struct Case {
        std::string in;
        int32_t budget;
        const char* eol;
        std::string out;
        int32_t consumed;
    } cases[] = {
        {"a\nb", 76, "\r\n", "a=0Ab", 3},
        {"a\r\nb", 76, "\r\n", "a\r\n", 3},
        {"a \r\nb", 76, "\r\n", "a=20\r\n", 4},
        {std::string(100, 'x'), 76, "\r\n", std::string(75, 'x') + "=\r\n", 75},
        {"abc=def", 5, "\r\n", "abc=\r\n", 3},  // an escape needs three characters
        {"a=b", 76, nullptr, "a=3Db", 3},
        {std::string(10, 'y'), 5, nullptr, "yyyy=", 4},
        {"\xE9 t", 76, "\n", "=E9 t", 3},
        {"\x01\x01\x01\x01", 12, "\r\n", "=01=01=01=01", 4},
    };
    for (const Case& c : cases) {
        int32_t consumed = -1;
        // The measuring pass must return the same length as the writing pass below, which fills a
        // string of exactly that size.
        const int32_t n = TMIMEQP_Encode(c.in.data(), int32_t(c.in.size()), nullptr, c.budget, c.eol, &consumed);
        std::string out(size_t(n), '\0');
        EXPECT_EQ(TMIMEQP_Encode(c.in.data(), int32_t(c.in.size()), out.data(), c.budget, c.eol, &consumed), n);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(consumed, c.consumed) << c.in;
    }
}

// The input must be one encoded word from end to end, so a tail or a second word gives -1. The
// character set's name is matched in any case, but the encoding letter is not: "shift_jis" with
// "B" decodes, while "Shift_JIS" with "b" does not.
TEST(Tova2MimeCodecTest, EncodedWordsDecodeOnlyWhole)
{
    struct Case {
        std::string in;
        int32_t result;
        std::string out;
        int32_t charset;
    } cases[] = {
        {"=?ISO-2022-JP?B?GyRCJDMbKEI=?=", 8, "\x1b$B$3\x1b(B", 3},
        {"=?Shift_JIS?Q?=82=A0a?=", 3, "\x82\xA0" "a", 1},
        {"=?shift_jis?B?gqA=?=", 2, "\x82\xA0", 1},
        {"=?Shift_JIS?b?gqA=?=", -1, "", -1},
        {"=?Shift_JIS?q?a?=", -1, "", -1},
        {"=?nowhere?B?gqA=?=", -1, "", -1},
        {"=?Shift_JIS?B?gqA=?= tail", -1, "", -1},
        {"=?Shift_JIS?B?gqA=?= =?Shift_JIS?B?gqA=?=", -1, "", -1},
        {"=?Shift_JIS?B?gq*A?=", -1, "", -1},
        {"=?Shift_JIS?BB?gqA=?=", -1, "", -1},
        {"plain", -1, "", -1},
        {"=?", -1, "", -1},
        {"=xShift_JIS?B?gqA=?=", -1, "", -1},
        {"=?Shift_JIS?B?gqA=??", -1, "", -1},
        {"=?Shift_JIS?B?" "?=", 0, "", -1},  // an empty word has no bytes and reports no set
        {"=?Shift_JIS?Q?" "?=", 0, "", -1},
    };
    for (const Case& c : cases) {
        int32_t charset = -1;
        const int32_t n = TMIMEWord_Decode(c.in.data(), int32_t(c.in.size()), nullptr, 0, &charset);
        EXPECT_EQ(n, c.result) << c.in;
        // An empty word succeeds with length 0 but leaves the set at the -1 it started with, so a
        // caller can't rely on getting one.
        if (n == 0) {
            EXPECT_EQ(charset, -1) << c.in;
        }
        if (n <= 0) continue;
        std::string out(size_t(n), '\0');
        // Reset so that the check below sees what the decoding call reports, not what the
        // measuring call left behind.
        charset = -1;
        EXPECT_EQ(TMIMEWord_Decode(c.in.data(), int32_t(c.in.size()), out.data(), n, &charset), n);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(charset, c.charset) << c.in;
    }
    char small[1];
    // The word is 20 characters long and holds two bytes, one more than the buffer. A null pointer
    // for the character set is accepted.
    EXPECT_EQ(TMIMEWord_Decode("=?Shift_JIS?B?gqA=?=", 20, small, 1, nullptr), -1);
}

// The frame around the data takes 16 characters for Shift_JIS. A budget of 19 leaves 3, too few
// for one base64 group of 4, so the answer is -1; a budget of 20 fits one group and uses three
// bytes. The appended text is part of the returned length: 20 characters and "\r\n" make 22. An
// encoding other than these two, or the set number 37, also gives -1.
TEST(Tova2MimeCodecTest, EncodedWordsEncodeWithinTheBudget)
{
    struct Case {
        std::string in;
        int32_t budget;
        int32_t encoding;
        int32_t charset;
        const char* append;
        int32_t result;
        std::string out;
        int32_t consumed;
    } cases[] = {
        // 7 + 9 for "Shift_JIS" leaves 8 characters: 6 bytes in base64.
        {"0123456789", 24, TOVA_MIMECODING_BASE64, 1, nullptr, 24, "=?Shift_JIS?B?MDEyMzQ1?=", 6},
        {"\x82\xA0", 76, TOVA_MIMECODING_BASE64, 1, "\r\n", 22, "=?Shift_JIS?B?gqA=?=\r\n", 2},
        {"a b?_=", 76, TOVA_MIMECODING_QP, 1, nullptr, 30, "=?Shift_JIS?Q?a=20b=3F=5F=3D?=", 6},
        {"abcdef", 20, TOVA_MIMECODING_QP, 1, nullptr, 19, "=?Shift_JIS?Q?abc?=", 3},
        {"ab", 16, TOVA_MIMECODING_QP, 1, nullptr, -1, "", 0},
        {"ab", 19, TOVA_MIMECODING_BASE64, 1, nullptr, -1, "", 0},
        {"abcd", 20, TOVA_MIMECODING_BASE64, 1, nullptr, 20, "=?Shift_JIS?B?YWJj?=", 3},
        {"ab", 76, TOVA_MIMECODING_8BIT, 1, nullptr, -1, "", 0},
        {"ab", 76, TOVA_MIMECODING_QP, 37, nullptr, -1, "", 0},
    };
    for (const Case& c : cases) {
        int32_t consumed = -1;
        const int32_t n = TMIMEWord_Encode(nullptr, c.budget, c.in.data(), int32_t(c.in.size()), c.encoding,
                                           c.charset, c.append, &consumed);
        EXPECT_EQ(n, c.result) << c.in;
        // The consumed count is compared only for words that were written; the table's 0 in the
        // failing rows is not checked.
        if (n < 0) continue;
        std::string out(size_t(n), '\0');
        EXPECT_EQ(TMIMEWord_Encode(out.data(), c.budget, c.in.data(), int32_t(c.in.size()), c.encoding, c.charset,
                                   c.append, &consumed),
                  n);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(consumed, c.consumed) << c.in;
    }
}

TEST(Tova2MimeCodecTest, AnEncodedWordDecodesToItsSource)
{
    // Holds bytes that are special inside a quoted word, namely the space, "?", "_" and "=", and
    // ends in a two-byte character whose second byte is the ASCII letter "A".
    const std::string text = "\x82\xA0 a?b_c=d\x83\x41";
    for (int32_t encoding : {TOVA_MIMECODING_QP, TOVA_MIMECODING_BASE64}) {
        int32_t consumed = 0;
        // The budget has to take the whole text in one word, or the check of the consumed count
        // fails. In base64 the 12 bytes become 16 characters, 32 with the frame.
        const int32_t n = TMIMEWord_Encode(nullptr, 200, text.data(), int32_t(text.size()), encoding, 1, nullptr,
                                           &consumed);
        std::string word(size_t(n), '\0');
        TMIMEWord_Encode(word.data(), 200, text.data(), int32_t(text.size()), encoding, 1, nullptr, &consumed);
        EXPECT_EQ(consumed, int32_t(text.size()));
        // Sized to the source exactly, so a decoder that gives more bytes than went in fails here.
        std::string back(text.size(), '\0');
        int32_t charset = -1;
        EXPECT_EQ(TMIMEWord_Decode(word.data(), n, back.data(), int32_t(back.size()), &charset),
                  int32_t(text.size()))
            << word;
        EXPECT_EQ(back, text);
        EXPECT_EQ(charset, 1);
    }
}

}  // namespace
}  // namespace tova2
