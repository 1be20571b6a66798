// Strings: creation, whole-text operations, cookies and their growth.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/string/tests/tova_string_test_support.h"
#include "tova/libtova/tank/tova_memory_debug.h"

namespace {

TEST_F(TovaStringTest, Creation)
{
    // The least capacity is the length asked for plus one byte for the end of the text. A null
    // text gives an empty string but keeps the room: 40 asked, 41 bytes, length 0. Lower-casing
    // leaves the byte 0xC0 alone.
    const struct {
        const char* name;
        std::function<TString()> make;
        std::string text;
        int32_t capacity;  // at least
    } rows[] = {
        {"SS", [] { return String_NewSS("abcdef", 3); }, "abc", 4},
        {"CS", [] { return String_NewCS("hello"); }, "hello", 6},
        {"lower", [] { return String_NewSSCase("MiXeD\xC0", 6, tova_true); }, "mixed\xC0", 7},
        {"nil text keeps the capacity", [] { return String_NewSS(nullptr, 40); }, "", 41},
        {"empty", [] { return String_NewCS(""); }, "", 1},
    };
    for (const auto& row : rows) {
        const TString s = row.make();
        ASSERT_TRUE(s) << row.name;
        EXPECT_EQ(Text(s), row.text) << row.name;
        EXPECT_EQ(TString_Length(s), int32_t(row.text.size())) << row.name;
        EXPECT_GE(tova_std_vhandle_size(s), row.capacity) << row.name;
        // The category is read from the block's address, so the string is locked for it. EXPECT
        // goes on after a failure, so the unlock below is reached either way.
        EXPECT_TRUE(tova_std_memory_debug_has_category(tova_std_memory_debug_from(tova_std_vhandle_lock(s)),
                                                       TOVA_MEMFROM_TSTRING))
            << row.name;
        tova_std_vhandle_unlock(s);
        // The copy has a block of its own and is freed apart from its source.
        const TString copy = String_NewTS(s);
        EXPECT_EQ(Text(copy), row.text) << row.name;
        tova_std_vhandle_free(copy);
        tova_std_vhandle_free(s);
    }
}

// The growth rule: a growing block gains at least 504 bytes, closing shrinks to fit.
TEST_F(TovaStringTest, CookieGrowsInStepsAndShrinksOnClose)
{
    const TString s = String_NewCS("");
    EXPECT_EQ(tova_std_vhandle_size(s), 8);  // a 16-byte fragment
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    // Ten letters and the end byte need 11 bytes, more than the 8 there are. The block gains 504
    // instead of 3, which makes the 512 asked for.
    ASSERT_TRUE(TStringCookie_AppendSS(s, &cookie, "0123456789", 10));
    EXPECT_EQ(tova_std_vhandle_size(s), 1024);  // 512 asked: a one-block run
    EXPECT_EQ(cookie.fOffset, 10);
    EXPECT_EQ(TStringCookie_Close(s, &cookie), 10);
    EXPECT_EQ(tova_std_vhandle_size(s), 24);  // 11 bytes: a 32-byte fragment
    EXPECT_EQ(Text(s), "0123456789");
    tova_std_vhandle_free(s);
}

// A global counter, because the notify procedure is a plain function and can capture nothing.
int gResizes = 0;
void CountResizes(int32_t event, uintptr_t, void*, intptr_t, int32_t, uint32_t, TTank*, TTank*)
{
    // Other memory events arrive here too, and only resizes of movable string blocks count.
    if (event == TOVA_MEMORY_EV_VHANDLE_REALLOC)
        ++gResizes;
}

TEST_F(TovaStringTest, ManySmallAppendsResizeRarely)
{
    const TString s = String_NewCS("");
    gResizes = 0;
    tova_std_memory_debug_set_notify_proc(CountResizes);
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(TStringCookie_AppendChar(s, &cookie, static_cast<uint8_t>('a' + i % 26)));
    // Read before closing, because closing shrinks the block and that resize is not part of the
    // growth.
    const int whileOpen = gResizes;
    EXPECT_EQ(TStringCookie_Close(s, &cookie), 3000);
    // Taken out before the checks, so later tests do not run with this counter installed.
    tova_std_memory_debug_set_notify_proc(nullptr);
    // The limit is 3000 / 504 + 1 = 6. Starting from 8 bytes, six steps of 504 reach 3032, enough
    // for 3000 letters and the end byte; five reach only 2528.
    EXPECT_LE(whileOpen, 3000 / 504 + 1);
    EXPECT_EQ(TString_Length(s), 3000);
    EXPECT_GE(tova_std_vhandle_size(s), 3001);
    // Closing may leave some slack from the block sizes, but less than 1024 bytes.
    EXPECT_LT(tova_std_vhandle_size(s), 3001 + 1024);
    tova_std_vhandle_free(s);
}

// Works in two passes: without a buffer it only returns the length, with one it writes that many
// stars and no end byte. Both passes must give the same length, or the room reserved would not fit
// the text.
int32_t WriteStars(void* argument, char* buffer)
{
    const int32_t n = *static_cast<int32_t*>(argument);
    if (buffer)
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = '*';
    return n;
}

TEST_F(TovaStringTest, Appenders)
{
    // Holds a blank and a percent sequence, so one text serves both directions: escaping turns its
    // "%" into "%25", and unescaping turns "%41" into "A".
    const TString other = String_NewCS("a b%41");
    const TFixedString fixed = FixedString_NewCS("fixed");
    int32_t stars = 3;
    // Collapsing makes one blank of each run of blanks and tabs, and trimming drops it at the
    // ends; a text of blanks alone still leaves one. Strict escaping also takes "!", which the
    // plain form keeps. Unescaping copies an incomplete or invalid sequence such as "%4" or "%zz"
    // unchanged. The radix row pads FF with zeros to four digits.
    const struct {
        const char* name;
        std::function<tova_bool(TString, TStringCookie*)> append;
        std::string expected;  // after the initial "x"
    } rows[] = {
        {"int", [](TString s, TStringCookie* c) { return TStringCookie_AppendInt(s, c, -42); }, "-42"},
        {"char", [](TString s, TStringCookie* c) { return TStringCookie_AppendChar(s, c, '!'); }, "!"},
        {"ss", [](TString s, TStringCookie* c) { return TStringCookie_AppendSS(s, c, "abcdef", 2); }, "ab"},
        {"cs", [](TString s, TStringCookie* c) { return TStringCookie_AppendCS(s, c, "cs"); }, "cs"},
        {"ts", [&](TString s, TStringCookie* c) { return TStringCookie_AppendTS(s, c, other); }, "a b%41"},
        {"ts itself", [](TString s, TStringCookie* c) { return TStringCookie_AppendTS(s, c, s); }, "x"},
        {"fs", [&](TString s, TStringCookie* c) { return TStringCookie_AppendFS(s, c, fixed); }, "fixed"},
        {"formatted", [&](TString s, TStringCookie* c) { return TStringCookie_AppendFormatted(s, c, WriteStars, &stars); }, "***"},
        {"collapsed", [](TString s, TStringCookie* c) { return TStringCookie_AppendCollapsedSS(s, c, "  a \t b  ", 9, tova_false); }, " a b "},
        {"collapsed trimmed", [](TString s, TStringCookie* c) { return TStringCookie_AppendCollapsedSS(s, c, "  a \t b  ", 9, tova_true); }, "a b"},
        {"collapsed blanks trimmed", [](TString s, TStringCookie* c) { return TStringCookie_AppendCollapsedSS(s, c, "   ", 3, tova_true); }, " "},
        {"collapsed empty", [](TString s, TStringCookie* c) { return TStringCookie_AppendCollapsedSS(s, c, "", 0, tova_true); }, ""},
        {"radix", [](TString s, TStringCookie* c) { return TStringCookie_AppendRadix(s, c, 255, 16, '0', 4, tova_true); }, "00FF"},
        {"escaped", [](TString s, TStringCookie* c) { return TStringCookie_AppendEscapedSS(s, c, "a b!~", 5, tova_true); }, "a%20b!~"},
        {"strict escaped", [](TString s, TStringCookie* c) { return TStringCookie_AppendStrictEscapedSS(s, c, "a b!~", 5, tova_false); }, "a%20b%21~"},
        {"unescaped one digit at the end", [](TString s, TStringCookie* c) { return TStringCookie_AppendUnescapedSS(s, c, "%4", 2); }, "%4"},
        {"unescaped two letters", [](TString s, TStringCookie* c) { return TStringCookie_AppendUnescapedSS(s, c, "%zz", 3); }, "%zz"},
        {"unescaped 41", [](TString s, TStringCookie* c) { return TStringCookie_AppendUnescapedSS(s, c, "%41", 3); }, "A"},
        {"hex", [](TString s, TStringCookie* c) { return TStringCookie_AppendHexSS(s, c, "\x0F\xA0", 2, tova_false); }, "0fa0"},
        {"escaped ts", [&](TString s, TStringCookie* c) { return TStringCookie_AppendEscapedTS(s, c, other, tova_true); }, "a%20b%2541"},
        {"strict escaped ts", [&](TString s, TStringCookie* c) { return TStringCookie_AppendStrictEscapedTS(s, c, other, tova_true); }, "a%20b%2541"},
        {"unescaped ts", [&](TString s, TStringCookie* c) { return TStringCookie_AppendUnescapedTS(s, c, other); }, "a bA"},
    };
    // Each row starts from a fresh "x", so an appender that writes at the start instead of the end
    // is noticed. "ts itself" then reads the same string that it extends.
    for (const auto& row : rows) {
        const TString s = String_NewCS("x");
        TStringCookie cookie;
        TStringCookie_Open(s, &cookie);
        EXPECT_TRUE(row.append(s, &cookie)) << row.name;
        // Closing returns the length of the whole text, not of the appended part.
        EXPECT_EQ(TStringCookie_Close(s, &cookie), int32_t(1 + row.expected.size())) << row.name;
        EXPECT_EQ(Text(s), "x" + row.expected) << row.name;
        tova_std_vhandle_free(s);
    }
    TFixedString_Delete(fixed);
    tova_std_vhandle_free(other);
}

TEST_F(TovaStringTest, AppendingItsOwnTextWhileGrowing)
{
    const TString s = String_NewCS("abc");
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    // The source is the growing block itself. Its length has to be taken before the append and its
    // address after the block has moved.
    for (int i = 0; i < 9; ++i)  // 3 << 9 bytes: several moves of the block
        ASSERT_TRUE(TStringCookie_AppendTS(s, &cookie, s));
    // Letters need no escaping, so this append doubles the text once more, from 1536 to 3072
    // bytes.
    ASSERT_TRUE(TStringCookie_AppendEscapedTS(s, &cookie, s, tova_true));
    EXPECT_EQ(TStringCookie_Close(s, &cookie), 3 * 512 * 2);
    const std::string text = Text(s);
    EXPECT_EQ(text.size(), size_t(3 * 512 * 2));
    // Each copy starts at a multiple of 3, so the pattern runs through without a break; a read
    // from an old address would disturb it.
    for (size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(text[i], "abc"[i % 3]) << i;
    tova_std_vhandle_free(s);
}

TEST_F(TovaStringTest, AddressesSurviveCompactionBetweenAppends)
{
    // Other blocks come and go between the appends, so an address of the
    // string kept past a reserve would be caught at once.
    tova_std_memory_debug_set_compact_every_alloc(tova_true);
    const TString s = String_NewCS("start");
    // Starts with nil handles, so the clean-up loop skips places that were freed or never filled.
    tova_handle others[40] = {};
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    std::string expected = "start";
    for (int i = 0; i < 40; ++i) {
        others[i] = tova_std_handle_alloc(100 + 37 * i);
        ASSERT_TRUE(others[i]);
        // Rounds 0, 3, 6, 9 free places 0, 1, 3, 4 and so on, no place twice. This opens holes of
        // different sizes for the compaction to move blocks into.
        if (i % 3 == 0) {
            tova_std_handle_free(others[i / 2]);
            others[i / 2] = tova_handle_nil;
        }
        const std::string piece(size_t(50 + i), char('A' + i % 26));
        ASSERT_TRUE(TStringCookie_AppendSS(s, &cookie, piece.data(), int32_t(piece.size())));
        expected += piece;
    }
    TStringCookie_Close(s, &cookie);
    for (tova_handle h : others)
        if (h)
            tova_std_handle_free(h);
    // Goes back to the mode asked for at the start of the run, not simply to off, so a run that
    // compacts on each allocation goes on doing so.
    tova_std_memory_debug_set_compact_every_alloc(TovaCompactEveryAllocRequested() ? tova_true : tova_false);
    EXPECT_EQ(Text(s), expected);
    tova_std_vhandle_free(s);
}

TEST_F(TovaStringTest, Delete)
{
    // The result is the number of bytes really removed: from position 2 a count of 100 is cut to
    // the 4 that are there. A position at or behind the end removes nothing and is no error.
    const struct {
        const char* name;
        int32_t position, count;
        int32_t removed;
        const char* result;
    } rows[] = {
        {"middle", 1, 2, 2, "adef"},
        {"at the length", 6, 1, 0, "abcdef"},
        {"past the length", 9, 1, 0, "abcdef"},
        {"count to the end", 4, 2, 2, "abcd"},
        {"count beyond the end", 2, 100, 4, "ab"},
        {"from the start", 0, 6, 6, ""},
        {"zero", 2, 0, 0, "abcdef"},
    };
    for (const auto& row : rows) {
        const TString s = String_NewCS("abcdef");
        EXPECT_EQ(TString_Delete(s, row.position, row.count), row.removed) << row.name;
        EXPECT_EQ(Text(s), row.result) << row.name;
        // The block must still hold the shorter text and its end byte.
        EXPECT_GE(tova_std_vhandle_size(s), int32_t(strlen(row.result)) + 1) << row.name;
        tova_std_vhandle_free(s);
    }
    const TString s = String_NewCS("abcdef");
    // Each of the two calls must report once, return 0 and leave the text alone.
    TovaExpectAsserts asserts;  // a negative range would move bytes outside the text
    EXPECT_EQ(TString_Delete(s, 2, -3), 0);
    EXPECT_EQ(TString_Delete(s, -1, 2), 0);
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_EQ(Text(s), "abcdef");
    tova_std_vhandle_free(s);
}

TEST_F(TovaStringTest, InsertRemoveAndSet)
{
    // Positions 0 to the length are valid, so 3 in "abc" appends. -1 and 4 lie just outside and
    // must fail without changing the text.
    const struct {
        int32_t position;
        bool ok;
        const char* result;
    } inserts[] = {{0, true, "XYabc"}, {1, true, "aXYbc"}, {3, true, "abcXY"}, {-1, false, "abc"}, {4, false, "abc"}};
    for (const auto& row : inserts) {
        const TString s = String_NewCS("abc");
        EXPECT_EQ(TString_InsertSS(s, row.position, "XY", 2) != 0, row.ok) << row.position;
        EXPECT_EQ(Text(s), row.result) << row.position;
        tova_std_vhandle_free(s);
    }

    const TString s = String_NewCS("a-b--c-");
    EXPECT_EQ(TString_RemoveChar(s, '-'), 4);
    EXPECT_EQ(Text(s), "abc");
    EXPECT_EQ(TString_RemoveChar(s, 'z'), 0);

    // Setting returns the string itself when it succeeds, also when the text outgrows the old
    // block.
    EXPECT_EQ(TString_SetCS(s, "a much longer text than before"), s);
    EXPECT_EQ(Text(s), "a much longer text than before");
    // A null text empties the string even with a length of 3, as it does at creation.
    EXPECT_EQ(TString_SetSS(s, nullptr, 3), s);
    EXPECT_EQ(TString_Length(s), 0);
    const TString other = String_NewCS("other");
    EXPECT_EQ(TString_SetTS(s, other), s);
    // Source and target are the same string here, and its text must survive.
    EXPECT_EQ(TString_SetTS(s, s), s);
    EXPECT_EQ(Text(s), "other");
    EXPECT_TRUE(TString_AppendTS(s, s));
    EXPECT_EQ(Text(s), "otherother");
    tova_std_vhandle_free(other);
    tova_std_vhandle_free(s);
}

// A piece of the string's own text inserted into it: the part of the piece
// behind the insertion point moves up with the tail before it is copied.
TEST_F(TovaStringTest, InsertingItsOwnText)
{
    // In the first row "ab" stays in place while "cdefgh" moves up by 8, from index 2 to 10. The
    // piece must then be copied in two parts, 2 bytes from index 0 and 6 from index 10, which
    // gives "ab" + "abcdefgh" + "cdefgh".
    const struct {
        int32_t position, from, length;
        const char* result;
    } rows[] = {
        {2, 0, 8, "ababcdefghcdefgh"},  // the piece spans the insertion point
        {1, 6, 2, "aghbcdefgh"},        // the piece lies behind it
        {6, 0, 2, "abcdefabgh"},        // the piece lies before it
        {4, 4, 3, "abcdefgefgh"},       // the piece starts at it
    };
    for (const auto& row : rows) {
        const TString s = String_NewCS("abcdefgh");
        // The caller's lock keeps the text in place; the block must not need to grow.
        char* own = static_cast<char*>(tova_std_vhandle_lock(s));
        // Eight letters and the end byte take 9 bytes, so the longest piece needs 17. If the block
        // were smaller the insert would have to move it, and `own` would point to the old place.
        ASSERT_GE(tova_std_vhandle_size(s), 9 + row.length);
        EXPECT_TRUE(TString_InsertSS(s, row.position, own + row.from, row.length)) << row.result;
        // From here on the block may move, and `own` must not be used again.
        tova_std_vhandle_unlock(s);
        EXPECT_EQ(Text(s), row.result);
        tova_std_vhandle_free(s);
    }
}

TEST_F(TovaStringTest, ComparisonsHashAndBlank)
{
    const TString s = String_NewCS("us-ascii");
    const TString upper = String_NewCS("US-ASCII");
    // The same number that the fixed-string test reads from its block for this text, so both kinds
    // of string share one hash.
    EXPECT_EQ(TString_Hash(s), 429555987);
    EXPECT_TRUE(TString_IsEqualCS(s, "us-ascii"));
    EXPECT_FALSE(TString_IsEqualCS(s, "us-asci"));
    EXPECT_FALSE(TString_IsEqualTS(s, upper));
    EXPECT_TRUE(TString_IsIEqualTS(s, upper));
    EXPECT_TRUE(TString_IsIEqualCS(upper, "Us-Ascii"));
    // The length 8 cuts off "XX", so the text passed need not end where the comparison does.
    EXPECT_TRUE(TString_IsIEqualSS(upper, "us-asciiXX", 8));
    EXPECT_FALSE(TString_IsBlank(s));
    const TString blank = String_NewCS(" \t\r\n");
    EXPECT_TRUE(TString_IsBlank(blank));
    char buffer[16] = {};
    // A null buffer asks only for the length. The real buffer is zeroed, so the comparison below
    // finds an end in any case.
    EXPECT_EQ(tova_format_ts(nullptr, s), 8);
    EXPECT_EQ(tova_format_ts(buffer, s), 8);
    EXPECT_STREQ(buffer, "us-ascii");
    tova_std_vhandle_free(blank);
    tova_std_vhandle_free(upper);
    tova_std_vhandle_free(s);
}

// A tank small enough to fill: growing a string then fails for real.
class TovaStringFullTankTest : public TovaStringTest {
protected:
    // Small enough that a loop of allocations fills it quickly.
    int32_t TankBytes() const override { return 64 * 1024; }

    // Takes every free block; the string's own block stays where it is.
    void Fill()
    {
        // Stops at the first request for 1000 bytes that fails. Smaller gaps may remain, so an
        // operation that is meant to fail must need more than such a gap.
        for (void* p; (p = tova_std_memory_alloc(1000)) != nullptr;)
            fTaken.push_back(p);
    }
    void TearDown() override
    {
        // Still filled only when a test left early through an ASSERT; the blocks go back before
        // the base class finishes.
        for (void* p : fTaken)
            tova_std_memory_free(p);
        TovaStringTest::TearDown();
    }
    std::vector<void*> fTaken;
};

TEST_F(TovaStringFullTankTest, GrowingWithoutMemoryChangesNothing)
{
    // Far larger than the block of "start", so taking it in forces the string to grow.
    const std::string big(700, 'b');
    const struct {
        const char* name;
        std::function<bool(TString)> op;
    } rows[] = {
        {"append", [&](TString s) { return TString_AppendSS(s, big.data(), 700) != 0; }},
        {"append its own text", [&](TString s) { return TString_AppendTS(s, s) != 0; }},
        {"insert", [&](TString s) { return TString_InsertSS(s, 2, big.data(), 700) != 0; }},
        {"set", [&](TString s) { return TString_SetSS(s, big.data(), 700) == s; }},
        {"cookie appenders", [&](TString s) {
             TStringCookie c;
             TStringCookie_Open(s, &c);
             // With the tank full each appender returns false, so `||` goes on and tries all five.
             // Once memory is back the first succeeds and the others are skipped. Even the first
             // needs 14 bytes: 5 letters, the 8 of "%20~%20~" and the end byte.
             bool any = TStringCookie_AppendEscapedSS(s, &c, " ~ ~", 4, tova_true) ||
                        TStringCookie_AppendStrictEscapedSS(s, &c, big.data(), 700, tova_true) ||
                        TStringCookie_AppendHexSS(s, &c, big.data(), 10, tova_true) ||
                        TStringCookie_AppendRadix(s, &c, 0, 10, '0', 20, tova_false) ||
                        TStringCookie_AppendCollapsedSS(s, &c, big.data(), 700, tova_false);
             if (!any) {
                 EXPECT_EQ(c.fOffset, 5);  // the cookie is as it was
             }
             TStringCookie_Close(s, &c);
             return any;
         }},
    };
    // The string is made before the tank is filled, so only its growth can fail. The same
    // operation must work on the same string once memory is back, which shows that the failure
    // left it usable.
    for (const auto& row : rows) {
        const TString s = String_NewCS("start");
        ASSERT_TRUE(s);
        Fill();
        EXPECT_FALSE(row.op(s)) << row.name;
        EXPECT_EQ(Text(s), "start") << row.name;
        for (void* p : fTaken)
            tova_std_memory_free(p);
        // Needed before the next Fill and before TearDown, which would otherwise free these blocks
        // a second time.
        fTaken.clear();
        EXPECT_TRUE(row.op(s)) << row.name << " once memory is back";
        tova_std_vhandle_free(s);
    }
}

TEST_F(TovaStringTest, CreationOutOfMemoryLeavesNothing)
{
    const std::string big(3000, 'c');
    const TString source = String_NewCS("source text");
    const struct {
        const char* name;
        std::function<TString()> make;
        std::string text;
    } rows[] = {
        {"cs", [] { return String_NewCS("created"); }, "created"},
        {"lower", [&] { return String_NewSSCase(big.data(), 3000, tova_true); }, big},
        {"ts", [&] { return String_NewTS(source); }, "source text"},
    };
    // Each attempt assigns `made` anew and a failed one must leave it nil. Some failure has to be
    // delivered, or the row would have tested nothing; the string of the last attempt is checked
    // and freed here.
    for (const auto& row : rows) {
        TString made = tova_vhandle_nil;
        const int delivered = TovaFailEachAllocation([&] { return bool(made = row.make()); },
                                                     [&] { EXPECT_FALSE(made) << row.name; },
                                                     [&] { tova_std_vhandle_free(made); });
        EXPECT_GT(delivered, 0) << row.name;
        EXPECT_EQ(Text(made), row.text) << row.name;
        tova_std_vhandle_free(made);
    }
    // The failed copies must not have changed or freed their source.
    EXPECT_EQ(Text(source), "source text");
    tova_std_vhandle_free(source);
}

// The held views read a string's own text and length; a nil string reads as
// the caller's none, which may be no text at all.
TEST_F(TovaStringTest, HeldTextsReadTheirStringAndANilOneAsTheGivenNone)
{
    const TString string = String_NewCS("held");
    const TFixedString fixed = FixedString_NewSS("fixed one", 9);
    ASSERT_TRUE(string);
    ASSERT_TRUE(fixed);
    // The view is a temporary that lives until this call has returned, so its text is copied into
    // a new string in time. A null text is replaced first, since a std::string cannot be made from
    // null.
    const auto read = [](const auto& view) {
        return std::string(view.Text() ? view.Text() : "<no text>") + "/" + std::to_string(view.Length());
    };
    // Without a given none a nil string reads as "". The length is 0 for each nil string, also
    // with "none" as its text, so a caller must not take the length as that of the replacement.
    const struct {
        const char* fName;
        std::function<std::string()> fRead;
        const char* fWanted;
    } cases[] = {
        {"a string", [&] { return read(TStringText(string)); }, "held/4"},
        {"a nil string", [&] { return read(TStringText(tova_vhandle_nil)); }, "/0"},
        {"a nil string with a none", [&] { return read(TStringText(tova_vhandle_nil, "none")); }, "none/0"},
        {"a nil string without text", [&] { return read(TStringText(tova_vhandle_nil, nullptr)); }, "<no text>/0"},
        {"a fixed string", [&] { return read(TFixedStringText(fixed)); }, "fixed one/9"},
        {"a nil fixed string", [&] { return read(TFixedStringText(tova_handle_nil)); }, "/0"},
        {"a nil fixed string without text", [&] { return read(TFixedStringText(tova_handle_nil, nullptr)); },
         "<no text>/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(c.fRead(), c.fWanted);
    }
    // Each view let its string go: both can be resized and freed.
    const TString grown = TString_SetCS(string, "a text long enough to move the block somewhere else");
    ASSERT_TRUE(grown);
    EXPECT_EQ(Text(grown), "a text long enough to move the block somewhere else");
    // Setting returns the same string it was given, so this frees `string` as well and it must not
    // be freed again.
    tova_std_vhandle_free(grown);
    EXPECT_EQ(TFixedString_Delete(fixed), 0);
}

TEST_F(TovaStringTest, NilStringsAreReported)
{
    TovaExpectAsserts asserts;
    // A nil string gives length 0 and an assert, so the caller gets a usable number but the
    // mistake is seen.
    EXPECT_EQ(TString_Length(tova_vhandle_nil), 0);
    EXPECT_TRUE(asserts.Count() > 0);
}

}  // namespace
