// Text slices and splitting.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Copies by length, as a slice has no terminator of its own and is usually followed by more of the
// text it was cut from.
std::string Str(const TTextSlice& s) { return std::string(s.s, size_t(s.len)); }

TEST(TovaSlice, TrimAndSkip)
{
    // Trimming treats the control bytes 0x01 and 0x7F as white but leaves 0xA0 alone. The skip
    // operations work on the left end only and take the whole run there, so both opening quotes go
    // and the closing one stays.
    const struct {
        const char* name;
        std::string text;
        // The operation narrows the slice through the two pointers, moving the start and
        // shortening the length. The bytes themselves are const and stay where they are.
        void (*op)(const char**, int32_t*);
        std::string expected;
    } rows[] = {
        {"trim white", "\t x \r\n", tova_ss_trim, "x"},
        {"trim one space", " ", tova_ss_trim, ""},
        {"trim keeps inner", " a b ", tova_ss_trim, "a b"},
        {"trim control and delete", "\x01\x7F" "a\x7F", tova_ss_trim, "a"},
        {"trim keeps high bytes", "\xA0x\xA0", tova_ss_trim, "\xA0x\xA0"},
        {"skip space", "  a ", tova_ss_skip_space, "a "},
        {"skip quotes", "\"\"a\"", tova_ss_skip_quotes, "a\""},
        {"trim quotes", "\"a b\"", tova_ss_trim_quotes, "a b"},
        {"trim quotes only quotes", "\"\"", tova_ss_trim_quotes, ""},
    };
    for (const auto& row : rows) {
        const char* s = row.text.data();
        int32_t n = int32_t(row.text.size());
        row.op(&s, &n);
        EXPECT_EQ(std::string(s, size_t(n)), row.expected) << row.name;
        // The start must not move in front of the text, which matters most when everything is
        // trimmed away and the scan from the right meets the one from the left.
        EXPECT_GE(s, row.text.data()) << row.name;
    }
}

TEST(TovaSlice, EqualityAndPrefixes)
{
    // An empty prefix matches, while a prefix longer than the text does not, even when the text
    // agrees with it as far as it goes.
    EXPECT_TRUE(tova_ss_prefix_ss("abc", 3, "", 0));
    EXPECT_TRUE(tova_ss_prefix_cs("abc", 3, "ab"));
    EXPECT_FALSE(tova_ss_prefix_ss("ab", 2, "abc", 3));
    EXPECT_TRUE(tova_ss_iprefix_cs("Content-Type", 12, "content-"));
    // The same pair as above without case folding: 'C' and 'c' differ.
    EXPECT_FALSE(tova_ss_prefix_cs("Content-Type", 12, "content-"));
    // Different lengths answer false before any byte is read.
    EXPECT_FALSE(tova_ss_streq_ss("abc", 3, nullptr, 2));
    EXPECT_TRUE(tova_ss_streq_cs("ab", 2, "ab"));
    EXPECT_FALSE(tova_ss_streq_cs("ab", 2, "aB"));
    EXPECT_TRUE(tova_ss_istreq_cs("ab", 2, "aB"));
    // 0xC0 and 0xE0 lie 32 apart just as 'A' and 'a' do, so folding by that distance without a
    // check for letters would wrongly make them equal.
    EXPECT_FALSE(tova_ss_istreq_ss("\xC0", 1, "\xE0", 1));  // only A-Z fold
}

TEST(TovaSlice, Hash)
{
    // Four ways to the same number: with a length or a terminator, and exact or ignoring case. The
    // hash that ignores case equals the exact hash of the lower-case text, so lower-case keys
    // hashed exactly can be found from text in either case. Any change to the hash shows up here
    // as a different constant.
    EXPECT_EQ(tova_ss_hash("us-ascii", 8), 429555987);
    EXPECT_EQ(tova_ss_ihash("US-ASCII", 8), 429555987);
    EXPECT_EQ(tova_cs_ihash("US-ASCII"), 429555987);
    EXPECT_EQ(tova_cs_hash("us-ascii"), 429555987);
    EXPECT_NE(tova_cs_hash("US-ASCII"), 429555987);
    EXPECT_EQ(tova_ss_hash("", 0), 0);
    // Long runs of the largest byte stay inside the range.
    const std::string high(4096, '\xFF');
    const int32_t h = tova_ss_hash(high.data(), int32_t(high.size()));
    // Reading 0xFF as a signed char, or letting the sum overflow 32 bits, could make the result
    // negative.
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 516595003);
}

// One split: the text, the call to make on it, and the answer, token and rest that must follow.
struct SplitRow {
    const char* name;
    std::string text;
    std::function<tova_bool(TSplitCursor*)> split;
    bool found;
    std::string token;
    std::string rest;
};

// Takes a pointer and a count so that tables of different lengths share one set of checks.
void RunSplits(const SplitRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // A reference and not a copy, because the cursor's slices point into this row's text.
        const SplitRow& row = rows[i];
        // The cursor begins with the whole text as its rest, the first member, and with an empty
        // token, the second. A split moves bytes from the one to the other without copying them.
        TSplitCursor cursor{{row.text.data(), int32_t(row.text.size())}, {nullptr, 0}};
        EXPECT_EQ(row.split(&cursor) != 0, row.found) << row.name;
        EXPECT_EQ(Str(cursor.fToken), row.token) << row.name;
        EXPECT_EQ(Str(cursor.fRest), row.rest) << row.name;
        // The rest must stay inside the original text even when it is empty, so a further split
        // can start from it.
        EXPECT_GE(cursor.fRest.s, row.text.data()) << row.name;
        EXPECT_LE(cursor.fRest.s + cursor.fRest.len, row.text.data() + row.text.size()) << row.name;
    }
}

// Reduces the class test to 0 or 1 and gives it the signature that the function-based splits take.
tova_bool IsDigit(uint8_t c) { return tova_isdigit(c) != 0; }

// For "a,b" the three modes differ in where the comma goes: DROP loses it, WITH_TOKEN gives "a,"
// and WITH_REST gives ",b". Without a match the call returns false, yet the token takes the whole
// text and the rest becomes empty, so the last piece of a list is still delivered.
TEST(TovaSplit, ForwardCuts)
{
    // A CR LF pair counts as one line end, but LF CR is two: the cut falls at the LF and the CR
    // stays in the rest. The pattern rows guard against a search that skips too far: "abx" is
    // found in "abababx" at offset 4, after two partial matches, and "aab" in "aaab" at offset 1.
    const SplitRow rows[] = {
        {"char drop", "a,b", [](TSplitCursor* c) { return tova_split_at_char(c, ',', TOVA_SPLIT_DROP); }, true, "a", "b"},
        {"char with token", "a,b", [](TSplitCursor* c) { return tova_split_at_char(c, ',', TOVA_SPLIT_WITH_TOKEN); }, true, "a,", "b"},
        {"char with rest", "a,b", [](TSplitCursor* c) { return tova_split_at_char(c, ',', TOVA_SPLIT_WITH_REST); }, true, "a", ",b"},
        {"char not found", "ab", [](TSplitCursor* c) { return tova_split_at_char(c, ',', TOVA_SPLIT_DROP); }, false, "ab", ""},
        {"char not found with token", "ab", [](TSplitCursor* c) { return tova_split_at_char(c, ',', TOVA_SPLIT_WITH_TOKEN); }, false, "ab", ""},
        {"empty text", "", [](TSplitCursor* c) { return tova_split_at_char(c, ',', TOVA_SPLIT_DROP); }, false, "", ""},
        {"ichar", "abXc", [](TSplitCursor* c) { return tova_split_at_ichar(c, 'x', TOVA_SPLIT_DROP); }, true, "ab", "c"},
        {"chars", "ab;c,d", [](TSplitCursor* c) { return tova_split_at_chars(c, ",;", TOVA_SPLIT_DROP); }, true, "ab", "c,d"},
        {"not chars", "aab", [](TSplitCursor* c) { return tova_split_at_not_chars(c, "a", TOVA_SPLIT_WITH_REST); }, true, "aa", "b"},
        {"ctype", "ab 1", [](TSplitCursor* c) { return tova_split_at_ctype(c, TOVA_CTYPE_WHITE, TOVA_SPLIT_DROP); }, true, "ab", "1"},
        {"not ctype", "12a", [](TSplitCursor* c) { return tova_split_at_not_ctype(c, TOVA_CTYPE_DIGIT, TOVA_SPLIT_WITH_REST); }, true, "12", "a"},
        {"ctype or chars", "ab=c d", [](TSplitCursor* c) { return tova_split_at_ctype_or_chars(c, TOVA_CTYPE_WHITE, TOVA_SPLIT_DROP, "="); }, true, "ab", "c d"},
        {"ctype or no chars", "ab=c d", [](TSplitCursor* c) { return tova_split_at_ctype_or_chars(c, TOVA_CTYPE_WHITE, TOVA_SPLIT_DROP, nullptr); }, true, "ab=c", "d"},
        {"not ctype nor chars", "a_b-c", [](TSplitCursor* c) { return tova_split_at_not_ctype_nor_chars(c, TOVA_CTYPE_LOWER, TOVA_SPLIT_WITH_REST, "_"); }, true, "a_b", "-c"},
        {"fn", "ab7c", [](TSplitCursor* c) { return tova_split_at_fn(c, IsDigit, TOVA_SPLIT_WITH_TOKEN); }, true, "ab7", "c"},
        {"not fn", "12c3", [](TSplitCursor* c) { return tova_split_at_not_fn(c, IsDigit, TOVA_SPLIT_DROP); }, true, "12", "3"},
        {"eol crlf", "x\r\ny", [](TSplitCursor* c) { return tova_split_at_eol(c, TOVA_SPLIT_DROP); }, true, "x", "y"},
        {"eol lf cr", "x\n\ry", [](TSplitCursor* c) { return tova_split_at_eol(c, TOVA_SPLIT_DROP); }, true, "x", "\ry"},
        {"eol crlf with token", "x\r\ny", [](TSplitCursor* c) { return tova_split_at_eol(c, TOVA_SPLIT_WITH_TOKEN); }, true, "x\r\n", "y"},
        {"eol cr at the end", "x\r", [](TSplitCursor* c) { return tova_split_at_eol(c, TOVA_SPLIT_DROP); }, true, "x", ""},
        {"pattern", "a--b--c", [](TSplitCursor* c) { return tova_split_at_cs(c, "--", TOVA_SPLIT_DROP); }, true, "a", "b--c"},
        {"pattern case", "xcontenty", [](TSplitCursor* c) { return tova_split_at_cs(c, "Content", TOVA_SPLIT_DROP); }, false, "xcontenty", ""},
        {"ipattern", "xcontenty", [](TSplitCursor* c) { return tova_split_at_ics(c, "Content", TOVA_SPLIT_DROP); }, true, "x", "y"},
        {"ipattern with rest", "xcontenty", [](TSplitCursor* c) { return tova_split_at_ics(c, "Content", TOVA_SPLIT_WITH_REST); }, true, "x", "contenty"},
        {"pattern longer than text", "abc", [](TSplitCursor* c) { return tova_split_at_cs(c, "abcd", TOVA_SPLIT_DROP); }, false, "abc", ""},
        {"pattern leftmost", "abababx", [](TSplitCursor* c) { return tova_split_at_cs(c, "abx", TOVA_SPLIT_DROP); }, true, "abab", ""},
        {"pattern at the end", "hello world", [](TSplitCursor* c) { return tova_split_at_cs(c, "world", TOVA_SPLIT_WITH_TOKEN); }, true, "hello world", ""},
        {"pattern repeated bytes", "aaab", [](TSplitCursor* c) { return tova_split_at_cs(c, "aab", TOVA_SPLIT_DROP); }, true, "a", ""},
    };
    RunSplits(rows, std::size(rows));
}

TEST(TovaSplit, TokensSkipLeadingDelimiters)
{
    // In ", ,a b" the leading ", ," is skipped, the token is "a", and the blank that ended it
    // stays at the front of the rest, where the next call would skip it. The plain forms name the
    // delimiters, the not forms name the bytes of the token: with IsDigit, "12ab3" gives "ab",
    // while the not form takes "12" from "ab12c".
    const SplitRow rows[] = {
        {"set", ", ,a b", [](TSplitCursor* c) { return tova_split_token_cs(c, ", "); }, true, "a", " b"},
        {"set at the end", ", ,ab", [](TSplitCursor* c) { return tova_split_token_cs(c, ", "); }, true, "ab", ""},
        {"not set", "xx12yy", [](TSplitCursor* c) { return tova_split_token_not_cs(c, "0123456789"); }, true, "12", "yy"},
        {"ctype", "  ab cd", [](TSplitCursor* c) { return tova_split_token_ctype(c, TOVA_CTYPE_WHITE); }, true, "ab", " cd"},
        {"not ctype", "--42--", [](TSplitCursor* c) { return tova_split_token_not_ctype(c, TOVA_CTYPE_DIGIT); }, true, "42", "--"},
        {"fn", "12ab3", [](TSplitCursor* c) { return tova_split_token_fn(c, IsDigit); }, true, "ab", "3"},
        {"not fn", "ab12c", [](TSplitCursor* c) { return tova_split_token_not_fn(c, IsDigit); }, true, "12", "c"},
    };
    RunSplits(rows, std::size(rows));

    // Only delimiters: false, the rest emptied at its end, the token untouched.
    const std::string text = " ,, ";
    // A recognizable earlier token, compared below by address, so that even a rewrite with equal
    // text would be noticed.
    const char* keep = "kept";
    TSplitCursor cursor{{text.data(), int32_t(text.size())}, {keep, 4}};
    // Unlike the cuts above, a false answer here brings no token. The old one is still in the
    // cursor, so the return value must be tested before the token is used.
    EXPECT_FALSE(tova_split_token_cs(&cursor, ", "));
    EXPECT_EQ(cursor.fRest.len, 0);
    // The emptied rest points at the end of the text and not to null.
    EXPECT_EQ(cursor.fRest.s, text.data() + text.size());
    EXPECT_EQ(cursor.fToken.s, keep);
    EXPECT_EQ(cursor.fToken.len, 4);
}

// For the backward splits the row's `rest` is the head and `token` the tail.
TEST(TovaSplit, BackwardCuts)
{
    // The cut falls at the last match: "a.b.c" gives the tail "c" and the head "a.b". The
    // delimiter goes to the front of the tail with WITH_TOKEN and to the end of the head with
    // WITH_REST. Without a match the tail takes the whole text, in every mode tested. In "aXbxc"
    // the search for 'X' stops at the later 'x', since case is ignored.
    const SplitRow rows[] = {
        {"char drop", "a.b.c", [](TSplitCursor* c) { return tova_rsplit_at_char(c, '.', TOVA_SPLIT_DROP); }, true, "c", "a.b"},
        {"char with token", "a.b.c", [](TSplitCursor* c) { return tova_rsplit_at_char(c, '.', TOVA_SPLIT_WITH_TOKEN); }, true, ".c", "a.b"},
        {"char with rest", "a.b.c", [](TSplitCursor* c) { return tova_rsplit_at_char(c, '.', TOVA_SPLIT_WITH_REST); }, true, "c", "a.b."},
        {"char not found", "abc", [](TSplitCursor* c) { return tova_rsplit_at_char(c, '.', TOVA_SPLIT_DROP); }, false, "abc", ""},
        {"char not found with rest", "abc", [](TSplitCursor* c) { return tova_rsplit_at_char(c, '.', TOVA_SPLIT_WITH_REST); }, false, "abc", ""},
        {"ichar", "aXbxc", [](TSplitCursor* c) { return tova_rsplit_at_ichar(c, 'X', TOVA_SPLIT_DROP); }, true, "c", "aXb"},
        {"ctype", "a b c", [](TSplitCursor* c) { return tova_rsplit_at_ctype(c, TOVA_CTYPE_SP, TOVA_SPLIT_DROP); }, true, "c", "a b"},
        {"not ctype", "ab12", [](TSplitCursor* c) { return tova_rsplit_at_not_ctype(c, TOVA_CTYPE_DIGIT, TOVA_SPLIT_WITH_REST); }, true, "12", "ab"},
        {"fn", "a1b2c", [](TSplitCursor* c) { return tova_rsplit_at_fn(c, IsDigit, TOVA_SPLIT_DROP); }, true, "c", "a1b"},
        {"not fn", "1a23", [](TSplitCursor* c) { return tova_rsplit_at_not_fn(c, IsDigit, TOVA_SPLIT_DROP); }, true, "23", "1"},
    };
    RunSplits(rows, std::size(rows));
}

TEST(TovaSplit, BadModeAndLongPatternAreReported)
{
    const std::string text = "a,b";
    {
        // The inner block ends this collector's life before the second one is created below, so
        // each counts only its own asserts.
        TovaExpectAsserts asserts;
        TSplitCursor cursor{{text.data(), 3}, {nullptr, 0}};
        // An unknown mode is reported but the match still counts, so the call returns true. The
        // token comes out empty and the rest begins at the comma.
        EXPECT_TRUE(tova_split_at_char(&cursor, ',', 9));
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_EQ(Str(cursor.fToken), "");
        EXPECT_EQ(Str(cursor.fRest), ",b");

        // The cursor is set up again because the call above changed it. The assert count is not
        // reset, so it reaches 2 below.
        cursor = {{text.data(), 3}, {nullptr, 0}};
        EXPECT_TRUE(tova_rsplit_at_char(&cursor, ',', 0));
        EXPECT_EQ(asserts.Count(), 2u);
        // The mirror image of the forward case: the head is empty and the tail begins at the
        // comma.
        EXPECT_EQ(Str(cursor.fRest), "");
        EXPECT_EQ(Str(cursor.fToken), ",b");
    }
    // Longer than the 255 bytes that the assert checked below allows.
    const std::string pattern(300, 'p');
    const std::string haystack = "x" + pattern + "y";
    TovaExpectAsserts asserts;
    TSplitCursor cursor{{haystack.data(), int32_t(haystack.size())}, {nullptr, 0}};
    // The assert only reports. The search still matches all 300 bytes, and the cut leaves "x" and
    // "y" on its two sides.
    EXPECT_TRUE(tova_split_at_cs(&cursor, pattern.c_str(), TOVA_SPLIT_DROP));
    // Looks for the text of the asserted condition, so rewording that condition in the library
    // means changing this line too.
    EXPECT_TRUE(asserts.Saw("str_len < 256"));
    EXPECT_EQ(Str(cursor.fToken), "x");
    EXPECT_EQ(Str(cursor.fRest), "y");
}

}  // namespace
