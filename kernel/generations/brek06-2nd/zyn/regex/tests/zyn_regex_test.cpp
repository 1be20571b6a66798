// Tests of the stored regular expressions: records assembled by hand, loaded and searched.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "zyn_alloc_standin.h"
#include "zyn_regex.h"
#include "zyn_regex_assembler.h"

namespace {

using A = ZynRegexAssembler;
using Code = std::vector<uint8_t>;

// What one search gave. A negative rc leaves pairs empty, so a row can compare both fields without
// a special case for failures.
struct Outcome {
    int32_t rc;
    std::vector<int32_t> pairs;  // the pairs the result names (the match alone for 0)
};

// Loads the record, runs one search and frees the pattern again, so that a test can state a whole
// case in one expression. The default vector of 48 slots has room for 16 pairs, the match and
// groups 1 to 15, because each pair takes two result slots and one working slot.
Outcome Search(const Code& record, std::string_view subject, uint32_t options = 0, int32_t vector_size = 48,
               int32_t start = 0)
{
    const char* error = nullptr;
    ZynRegex* pattern = ZynRegexLoad(record.data(), uint32_t(record.size()), &error);
    // An ASSERT macro can't be used in a function that returns a value, so the failure is recorded
    // here and the next line leaves by hand. No test expects -100, so the caller's comparison
    // fails too.
    EXPECT_NE(pattern, nullptr) << error;
    if (pattern == nullptr) return {-100, {}};
    // Subject and vector in blocks of their exact sizes, so that a sanitizer
    // build sees any access outside them.
    const std::vector<uint8_t> bytes(subject.begin(), subject.end());
    // The filler -7 is neither an offset nor the -1 of an unset group, so a slot that the search
    // should have written but did not shows up in the comparison.
    std::vector<int32_t> vector(size_t(vector_size > 0 ? vector_size : 0), -7);
    // A size of zero or less passes a null vector together with the size as given, which lets the
    // tests try negative sizes.
    Outcome outcome{ZynRegexExec(pattern, nullptr, bytes.data(), int32_t(bytes.size()), start, options,
                                 vector.empty() ? nullptr : vector.data(), vector_size),
                    {}};
    ZynFree(pattern);
    // A positive rc is the highest group set plus one, so it counts the pairs to read. An rc of 0
    // means a match whose groups did not all fit: only the pair of the match is read, and only if
    // the vector has two slots for it.
    const int32_t pairs = outcome.rc > 0 ? outcome.rc : (outcome.rc == 0 && vector_size >= 2 ? 1 : 0);
    outcome.pairs.assign(vector.begin(), vector.begin() + 2 * pairs);
    return outcome;
}

class ZynRegexTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The failure counter is global to the process. A test that leaves it at 0 would otherwise
        // make the next test's load fail.
        ZynAllocStandIn_FailAfter(-1);
        EXPECT_EQ(ZynAllocStandIn_Held(), 0) << "a block of the search was not freed";
    }
};

// ---- Loading -----------------------------------------------------------------------------

TEST_F(ZynRegexTest, LoadRefusesDamagedRecords)
{
    // An intact record, from which several of the damaged ones are made by changing single bytes
    // or cutting it short.
    const Code good = A().Chars("ab").Record();
    Code badMagic = good;
    // The magic is stored low byte first, so this changes its highest byte only.
    badMagic[3] = 0x51;
    Code shortCode = ZynRegexRecord(Code(10, ZYN_OP_END));
    shortCode.pop_back();  // code size 10, 27 bytes
    Code hugeSize = good;
    // A size of 0xFFFFFFFF plus the 18 bytes of the header wraps round to 17 in 32 bits. A loader
    // that compared such a sum with the record's length would let this record through.
    hugeSize[4] = hugeSize[5] = hugeSize[6] = hugeSize[7] = 0xFF;
    const struct {
        const char* name;
        Code record;
        const char* error;
    } rows[] = {
        {"bad magic", badMagic, "invalid magic number"},
        {"code longer than the record", shortCode, "invalid size"},
        {"header cut", Code(good.begin(), good.begin() + 17), "invalid size"},
        {"no room for the magic", Code(good.begin(), good.begin() + 3), "invalid size"},
        {"code size near 4 GB", hugeSize, "invalid size"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const char* error = nullptr;
        EXPECT_EQ(ZynRegexLoad(row.record.data(), uint32_t(row.record.size()), &error), nullptr);
        EXPECT_STREQ(error, row.error);
    }
    // Starts as another text, so the comparison below proves that the loader wrote the message.
    // The length of 40 would be enough for a header, which leaves the null pointer as the only
    // reason to refuse.
    const char* error = "unset";
    EXPECT_EQ(ZynRegexLoad(nullptr, 40, &error), nullptr);
    EXPECT_STREQ(error, "invalid size");
}

TEST_F(ZynRegexTest, LoadKeepsTheCodeOfALongerRecord)
{
    Code record = A().Chars("ab").Record();
    record.insert(record.end(), {ZYN_OP_CHARS, 200});  // bytes after the code are not the pattern's
    EXPECT_EQ(Search(record, "xab").pairs, (std::vector<int32_t>{1, 3}));
}

TEST_F(ZynRegexTest, LoadWithoutMemoryFails)
{
    const Code record = A().Chars("ab").Record();
    // Set after the record is built. The vectors of the test use the ordinary heap, so the load's
    // own request is the one that fails; TearDown turns the failure off again.
    ZynAllocStandIn_FailAfter(0);
    const char* error = nullptr;
    EXPECT_EQ(ZynRegexLoad(record.data(), uint32_t(record.size()), &error), nullptr);
    EXPECT_STREQ(error, "failed to get memory");
}

// ---- Classes -----------------------------------------------------------------------------

TEST_F(ZynRegexTest, ClassOfRangesAndClassBitmapHoldTheirBytesOnly)
{
    // The same set of sixteen bytes in both stored forms. Anchoring keeps each search to the
    // single byte of its subject.
    const Code ranges = A().Class({{0x30, 0x39}, {0x61, 0x66}}).Record(ZYN_REGEX_ANCHORED);
    const Code bitmap = A().ClassBitmap("0123456789abcdef").Record(ZYN_REGEX_ANCHORED);
    // Runs through all byte values, so that bytes from 128 up, which are negative where char is
    // signed, are looked up as well.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const std::string subject(1, char(c));
        const int32_t expected = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ? 1 : ZYN_REGEX_NOMATCH;
        EXPECT_EQ(Search(ranges, subject).rc, expected);
        EXPECT_EQ(Search(bitmap, subject).rc, expected);
    }
    // Repeated, lazily and within a range.
    EXPECT_EQ(Search(A().Class({{'0', '9'}}).Op(ZYN_OP_CRPLUS).Record(), "ab123c").pairs, (std::vector<int32_t>{2, 5}));
    // The lazy form stops after the one digit it must have, where the greedy form above takes all
    // three.
    EXPECT_EQ(Search(A().Class({{'0', '9'}}).Op(ZYN_OP_CRMINPLUS).Record(), "ab123c").pairs, (std::vector<int32_t>{2, 3}));
    // At offset 0 there is only one digit and the range asks for two, so the match starts at 2. It
    // takes three digits, the upper count, and leaves the 5.
    EXPECT_EQ(Search(A().Class({{'0', '9'}}).Op(ZYN_OP_CRRANGE).Count(2).Count(3).Record(), "1 2345").pairs,
              (std::vector<int32_t>{2, 5}));
    // A class with no repeat after it takes exactly one byte, and the code that follows is matched
    // as usual.
    EXPECT_EQ(Search(A().ClassBitmap("ab").Chars("c").Record(), "xbc").pairs, (std::vector<int32_t>{1, 3}));
}

// ---- Searches ----------------------------------------------------------------------------

struct Row {
    // Shown by SCOPED_TRACE when a row fails, as the line number alone would point into RunRows
    // for every row.
    const char* name;
    Code record;
    std::string subject;
    uint32_t options;
    int32_t rc;
    // Start and end offsets, the whole match first and then the groups in order of number, with
    // -1, -1 for a group that took no part. Ends are exclusive: "bc" in "abc" is {1, 3}.
    std::vector<int32_t> pairs;
};

// Uses EXPECT, so one wrong row does not hide the rows after it.
void RunRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = Search(row.record, row.subject, row.options);
        EXPECT_EQ(outcome.rc, row.rc);
        EXPECT_EQ(outcome.pairs, row.pairs);
    }
}

// A repeat code comes before the character or type it repeats, and a count stands between the two.
// In the row with EXACT and UPTO, the start at 0 takes "aabb" and then meets a third b instead of
// c, so the match is the later one from 8 to 13. The lazy count of two fails from offset 0 of
// "aaab" in the same way and succeeds from 1.
TEST_F(ZynRegexTest, SingleItemsAndRepeats)
{
    // The byte 0xE0 stands in the word rows to show that bytes above 127 are not word characters,
    // and the row of spaces holds 0x0B to show that it counts as a space.
    RunRows({
        {"literal", A().Chars("abc").Record(), "xxabcabc", 0, 1, {2, 5}},
        {"caseless literal", A().Chars("aBc").Record(ZYN_REGEX_CASELESS), "xABCx", 0, 1, {1, 4}},
        {"no match", A().Chars("abd").Record(), "abcabc", 0, -1, {}},
        {"anchored pattern", A().Chars("b").Record(ZYN_REGEX_ANCHORED), "ab", 0, -1, {}},
        {"anchored search", A().Chars("b").Record(), "ab", ZYN_REGEX_ANCHORED, -1, {}},
        {"greedy star", A().Op(ZYN_OP_STAR).Op('a').Chars("b").Record(), "caaab", 0, 1, {1, 5}},
        {"plus of one", A().Op(ZYN_OP_PLUS).Op('a').Record(), "bab", 0, 1, {1, 2}},
        {"lazy plus", A().Op(ZYN_OP_MINPLUS).Op('a').Record(), "aaa", 0, 1, {0, 1}},
        {"query", A().Chars("a").Op(ZYN_OP_QUERY).Op('b').Chars("c").Record(), "ac abc", 0, 1, {0, 2}},
        {"exact then up to", A().Op(ZYN_OP_EXACT).Count(2).Op('a').Op(ZYN_OP_UPTO).Count(2).Op('b').Chars("c").Record(),
         "aabbbc xaabbc", 0, 1, {8, 13}},
        {"caseless repeat", A().Op(ZYN_OP_PLUS).Op('a').Record(ZYN_REGEX_CASELESS), "bAaA", 0, 1, {1, 4}},
        {"not a character", A().Op(ZYN_OP_NOT).Op('a').Record(), "aab", 0, 1, {2, 3}},
        {"not a character, either case", A().Op(ZYN_OP_NOT).Op('a').Record(ZYN_REGEX_CASELESS), "Ab", 0, 1, {1, 2}},
        {"not a character, repeated", A().Op(ZYN_OP_NOTPLUS).Op('"').Record(), "\"ab\"", 0, 1, {1, 3}},
        {"not a character, caseless", A().Op(ZYN_OP_NOTSTAR).Op('a').Chars("b").Record(ZYN_REGEX_CASELESS), "xAb", 0, 1,
         {2, 3}},
        {"digits", A().Op(ZYN_OP_TYPEPLUS).Op(ZYN_OP_DIGIT).Record(), "ab123c", 0, 1, {2, 5}},
        {"spaces", A().Op(ZYN_OP_TYPEPLUS).Op(ZYN_OP_WHITESPACE).Record(), "a \t\n\x0b\rb", 0, 1, {1, 6}},
        {"word characters", A().Op(ZYN_OP_TYPEPLUS).Op(ZYN_OP_WORDCHAR).Record(), "--a_9\xe0-", 0, 1, {2, 5}},
        {"not word characters", A().Op(ZYN_OP_TYPEPLUS).Op(ZYN_OP_NOT_WORDCHAR).Record(), "ab-\xe0" "c", 0, 1, {2, 4}},
        {"not spaces", A().Op(ZYN_OP_TYPEPLUS).Op(ZYN_OP_NOT_WHITESPACE).Record(), " ab\t", 0, 1, {1, 3}},
        {"lazy up to a count", A().Op(ZYN_OP_MINUPTO).Count(2).Op('a').Chars("b").Record(), "aaab", 0, 1, {1, 4}},
        {"type up to", A().Op(ZYN_OP_TYPEUPTO).Count(2).Op(ZYN_OP_NOT_DIGIT).Record(), "abc", 0, 1, {0, 2}},
        {"dot stops at a newline", A().Op(ZYN_OP_TYPESTAR).Op(ZYN_OP_ANY).Record(), "ab\ncd", 0, 1, {0, 2}},
        {"dot matches newline", A().Op(ZYN_OP_TYPESTAR).Op(ZYN_OP_ANY).Record(ZYN_REGEX_DOTALL), "ab\ncd", 0, 1, {0, 5}},
        {"single dot", A().Op(ZYN_OP_ANY).Record(), "\nx", 0, 1, {1, 2}},
    });
}

// An assertion takes no characters, so the expected pairs cover only what stands beside it. The
// three end tests differ on a final newline: DOLL and EODN accept the place before it, while EOD,
// or DOLL with ZYN_REGEX_DOLLAR_ENDONLY, wants the true end.
TEST_F(ZynRegexTest, Assertions)
{
    const uint32_t multiline = ZYN_REGEX_MULTILINE;
    // A look-behind begins with ZYN_OP_REVERSE and the number of characters to step back before
    // its content is tried. For "bab" the step fails at offset 0, where nothing lies before, so
    // the b at 2 is found. ZYN_REGEX_NOTEMPTY refuses an empty match but not the search: in "baa"
    // it goes on from 0 and finds {1, 3}.
    RunRows({
        {"circumflex", A().Op(ZYN_OP_CIRC).Chars("b").Record(), "a\nb", 0, -1, {}},
        {"circumflex, multiline", A().Op(ZYN_OP_CIRC).Chars("b").Record(multiline), "a\nb", 0, 1, {2, 3}},
        {"circumflex, not a line start", A().Op(ZYN_OP_CIRC).Chars("a").Record(multiline), "ab", ZYN_REGEX_NOTBOL, -1, {}},
        {"circumflex after a newline, not a line start", A().Op(ZYN_OP_CIRC).Chars("b").Record(multiline), "a\nb",
         ZYN_REGEX_NOTBOL, 1, {2, 3}},
        {"dollar before a final newline", A().Chars("a").Op(ZYN_OP_DOLL).Record(), "ba\n", 0, 1, {1, 2}},
        {"dollar, not before another character", A().Chars("a").Op(ZYN_OP_DOLL).Record(), "ab", 0, -1, {}},
        {"dollar only at the end", A().Chars("a").Op(ZYN_OP_DOLL).Record(ZYN_REGEX_DOLLAR_ENDONLY), "ba\n", 0, -1, {}},
        {"dollar, not a line end", A().Chars("a").Op(ZYN_OP_DOLL).Record(), "ba", ZYN_REGEX_NOTEOL, -1, {}},
        {"dollar, multiline", A().Chars("a").Op(ZYN_OP_DOLL).Record(multiline), "a\nb", 0, 1, {0, 1}},
        {"end of subject", A().Chars("a").Op(ZYN_OP_EOD).Record(), "a\n", 0, -1, {}},
        {"end or final newline", A().Chars("a").Op(ZYN_OP_EODN).Record(), "a\n", 0, 1, {0, 1}},
        {"end or final newline, not before another character", A().Chars("a").Op(ZYN_OP_EODN).Record(), "ab", 0, -1, {}},
        {"start of subject", A().Op(ZYN_OP_SOD).Chars("a").Record(multiline), "b\na", 0, -1, {}},
        {"word boundary", A().Op(ZYN_OP_WORD_BOUNDARY).Chars("cat").Op(ZYN_OP_WORD_BOUNDARY).Record(), "concat cat", 0, 1,
         {7, 10}},
        {"no word boundary", A().Op(ZYN_OP_NOT_WORD_BOUNDARY).Chars("cat").Record(), "cat concat", 0, 1, {7, 10}},
        {"look-ahead", A().Chars("a").Open(ZYN_OP_ASSERT).Chars("b").Close().Record(), "acab", 0, 1, {2, 3}},
        {"negative look-ahead", A().Chars("a").Open(ZYN_OP_ASSERT_NOT).Chars("b").Close().Record(), "abac", 0, 1, {2, 3}},
        {"look-behind", A().Open(ZYN_OP_ASSERTBACK).Op(ZYN_OP_REVERSE).Count(1).Chars("a").Close().Chars("b").Record(),
         "bab", 0, 1, {2, 3}},
        {"negative look-behind",
         A().Open(ZYN_OP_ASSERTBACK_NOT).Op(ZYN_OP_REVERSE).Count(1).Chars("a").Close().Chars("b").Record(), "abb", 0, 1,
         {2, 3}},
        {"empty match", A().Op(ZYN_OP_STAR).Op('a').Record(), "bbb", 0, 1, {0, 0}},
        {"empty match refused", A().Op(ZYN_OP_STAR).Op('a').Record(), "bbb", ZYN_REGEX_NOTEMPTY, -1, {}},
        {"empty match refused, a longer one found", A().Op(ZYN_OP_STAR).Op('a').Record(), "baa", ZYN_REGEX_NOTEMPTY, 1,
         {1, 3}},
    });
}

// BRAZERO and BRAMINZERO stand before a bracket and let the group be skipped; the first tries the
// group before skipping it, the second skips first. For an optional (a) followed by a on "aa",
// that gives {0, 2} with the group set, or {0, 1} with it unset. KETRMAX and KETRMIN as the
// closing code make the group repeat, greedily or lazily.
TEST_F(ZynRegexTest, Groups)
{
    // (?:(x)|y)\1* : the group takes no part, so its reference matches only zero times.
    const Code unsetRef =
        A().Open(ZYN_OP_BRA).Group(1).Chars("x").Close().Alt().Chars("y").Close().Ref(1).Op(ZYN_OP_CRSTAR).Record();
    // (a)?(?(1)b|c)
    const Code condGroup = A().Op(ZYN_OP_BRAZERO).Group(1).Chars("a").Close()
                               .Open(ZYN_OP_COND).Op(ZYN_OP_CREF).Count(1).Chars("b").Alt().Chars("c").Close().Record();
    // (?(?=a)ab|cd)
    const Code condAssert =
        A().Open(ZYN_OP_COND).Open(ZYN_OP_ASSERT).Chars("a").Close().Chars("ab").Alt().Chars("cd").Close().Record();
    // \((?:[^()]|(?R))*\)
    const Code balanced = A().Chars("(").Op(ZYN_OP_BRAZERO).Open(ZYN_OP_BRA).Class({{0, '\''}, {'*', 0xFF}}).Alt()
                              .Op(ZYN_OP_RECURSE).Close(ZYN_OP_KETRMAX).Chars(")").Record();
    // The result is the highest group set plus one, so it shows whether a group took part: the
    // condition rows give 2 for "ab" and 1 for "ac", where the match starts at 1 without the
    // group. A condition picks one branch for good: on "ac" the assertion holds at 0, so "ab" must
    // follow and "cd" is not tried there. A once-only a+ takes all the a's and keeps them, which
    // leaves none for "ab". An option set inside a group ends with it, so "AB" fails and "Ab"
    // matches.
    RunRows({
        {"alternatives", A().Group(1).Chars("ab").Alt().Chars("c").Close().Record(), "xcab", 0, 2, {1, 2, 1, 2}},
        {"empty group", A().Group(1).Close().Chars("a").Record(), "ba", 0, 2, {1, 2, 1, 1}},
        {"lazy group content", A().Group(1).Op(ZYN_OP_TYPEMINSTAR).Op(ZYN_OP_ANY).Close().Chars("b").Record(), "aabab", 0,
         2, {0, 3, 0, 2}},
        {"greedy group content", A().Group(1).Op(ZYN_OP_TYPESTAR).Op(ZYN_OP_ANY).Close().Chars("b").Record(), "aabab", 0,
         2, {0, 5, 0, 4}},
        {"repeated group keeps the last pass", A().Op(ZYN_OP_BRAZERO).Group(1).Chars("a").Close(ZYN_OP_KETRMAX).Record(),
         "aaa", 0, 2, {0, 3, 2, 3}},
        {"lazily repeated group", A().Op(ZYN_OP_BRAMINZERO).Group(1).Chars("a").Close(ZYN_OP_KETRMIN).Chars("b").Record(),
         "aab", 0, 2, {0, 3, 1, 2}},
        {"optional group, lazy", A().Op(ZYN_OP_BRAMINZERO).Group(1).Chars("a").Close().Chars("a").Record(), "aa", 0, 1,
         {0, 1}},
        {"optional group, greedy", A().Op(ZYN_OP_BRAZERO).Group(1).Chars("a").Close().Chars("a").Record(), "aa", 0, 2,
         {0, 2, 0, 1}},
        {"back-reference", A().Group(1).Op(ZYN_OP_TYPEPLUS).Op(ZYN_OP_WORDCHAR).Close().Chars(" ").Ref(1).Record(),
         "ab abc ab", 0, 2, {0, 5, 0, 2}},
        {"caseless back-reference", A().Group(1).Chars("a").Close().Ref(1).Record(ZYN_REGEX_CASELESS), "aA", 0, 2,
         {0, 2, 0, 1}},
        {"repeated back-reference", A().Group(1).Chars("ab").Close().Ref(1).Op(ZYN_OP_CRPLUS).Record(), "ababab", 0, 2,
         {0, 6, 0, 2}},
        {"repeated back-reference needs one pass", A().Group(1).Chars("ab").Close().Ref(1).Op(ZYN_OP_CRPLUS).Record(),
         "abx", 0, -1, {}},
        {"back-reference in a range", A().Group(1).Chars("a").Close().Ref(1).Op(ZYN_OP_CRMINRANGE).Count(1).Count(3)
                                          .Chars("b").Record(), "aaab", 0, 2, {0, 4, 0, 1}},
        {"back-reference, greedy up to a count", A().Group(1).Chars("a").Close().Ref(1).Op(ZYN_OP_CRRANGE).Count(1).Count(2)
                                                     .Record(), "aaaa", 0, 2, {0, 3, 0, 1}},
        {"lazy back-reference stops where it fails", A().Group(1).Chars("a").Close().Ref(1).Op(ZYN_OP_CRMINSTAR).Chars("b")
                                                         .Record(), "axb", 0, -1, {}},
        // (?:(a)x|a(b)): group 1 ended in the branch that failed, so it is unset again.
        {"group of a failed branch", A().Open(ZYN_OP_BRA).Group(1).Chars("a").Close().Chars("x").Alt().Chars("a").Group(2)
                                         .Chars("b").Close().Close().Record(), "ab", 0, 3, {0, 2, -1, -1, 1, 2}},
        {"reference to a group that took no part", unsetRef, "y", 0, 1, {0, 1}},
        {"once-only group gives nothing back",
         A().Open(ZYN_OP_ONCE).Op(ZYN_OP_PLUS).Op('a').Close().Chars("ab").Record(), "aaab", 0, -1, {}},
        {"once-only group passes once", A().Open(ZYN_OP_ONCE).Chars("a").Close().Chars("b").Record(), "aab", 0, 1, {1, 3}},
        {"repeated once-only group", A().Op(ZYN_OP_BRAZERO).Open(ZYN_OP_ONCE).Chars("a").Close(ZYN_OP_KETRMAX).Chars("b")
                                         .Record(), "aab", 0, 1, {0, 3}},
        {"plain group gives back", A().Open(ZYN_OP_BRA).Op(ZYN_OP_PLUS).Op('a').Close().Chars("ab").Record(), "aaab", 0,
         1, {0, 4}},
        {"condition on a set group", condGroup, "ab", 0, 2, {0, 2, 0, 1}},
        {"condition on an unset group", condGroup, "ac", 0, 1, {1, 2}},
        {"condition on a true assertion", condAssert, "ab", 0, 1, {0, 2}},
        {"condition on a false assertion", condAssert, "cd", 0, 1, {0, 2}},
        {"conditions fail", condAssert, "ac", 0, -1, {}},
        {"recursion", balanced, "x(a(b)c)y", 0, 1, {1, 8}},
        {"options inside a group", A().Open(ZYN_OP_BRA).Op(ZYN_OP_OPT).Op(ZYN_REGEX_CASELESS).Chars("a").Close().Chars("b")
                                       .Record(), "AB Ab", 0, 1, {3, 5}},
    });
}

// The first and the required character are claims in the header that let the search skip starts or
// give up early. The rows check that true claims change no result, and that the search acts on
// them even where the code alone would decide otherwise.
TEST_F(ZynRegexTest, StartOptimisationsFindTheSameMatches)
{
    // In the line-start row the b at offset 1 must be passed over, as only the one after the
    // newline begins a line. In the last row the code alone would match "a", but the header asks
    // for a NUL that the subject does not hold, so the search gives no match.
    RunRows({
        {"first character", A().Chars("b").Record(0, 'b'), "aab", 0, 1, {2, 3}},
        {"caseless first character", A().Chars("b").Record(ZYN_REGEX_CASELESS, 'b'), "aaB", 0, 1, {2, 3}},
        {"line start", A().Op(ZYN_OP_CIRC).Chars("b").Record(ZYN_REGEX_MULTILINE | ZYN_REGEX_STARTLINE), "ab\nb", 0, 1,
         {3, 4}},
        {"required character present", A().Chars("a").Op(ZYN_OP_TYPESTAR).Op(ZYN_OP_ANY).Chars("z").Record(0, -1, 'z'),
         "abz", 0, 1, {0, 3}},
        {"required character absent", A().Chars("a").Op(ZYN_OP_TYPESTAR).Op(ZYN_OP_ANY).Chars("z").Record(0, -1, 'z'),
         "abc", 0, -1, {}},
        // With the case changing inside the pattern both cases of the required
        // character are looked for; without the flag only the stored one.
        {"required character in either case",
         A().Chars("a").Op(ZYN_OP_OPT).Op(ZYN_REGEX_CASELESS).Chars("z").Record(ZYN_REGEX_ICHANGED, -1, 'z'), "aZ", 0, 1,
         {0, 2}},
        {"required character in its stored case only",
         A().Chars("a").Op(ZYN_OP_OPT).Op(ZYN_REGEX_CASELESS).Chars("z").Record(0, -1, 'z'), "aZ", 0, -1, {}},
        {"required NUL trusted", A().Chars("a").Record(0, -1, 0), "a", 0, -1, {}},
    });
}

TEST_F(ZynRegexTest, StartOffset)
{
    const Code a = A().Chars("a").Record();
    // Offsets in the result count from the start of the subject, not from where the search began.
    EXPECT_EQ(Search(a, "aaa", 0, 48, 2).pairs, (std::vector<int32_t>{2, 3}));
    // The circumflex looks at the real start of the subject, so a search from offset 1 can't
    // satisfy it although an a stands there.
    EXPECT_EQ(Search(A().Op(ZYN_OP_CIRC).Chars("a").Record(), "aa", 0, 48, 1).rc, ZYN_REGEX_NOMATCH);
    // A start outside the subject finds nothing and reads nothing outside it.
    EXPECT_EQ(Search(a, "aaa", 0, 48, 4).rc, ZYN_REGEX_NOMATCH);
    EXPECT_EQ(Search(a, "aaa", 0, 48, -1).rc, ZYN_REGEX_NOMATCH);
}

// A group above 150 has its number in the code after the bracket rather than in the bracket code,
// and the result must use that number.
TEST_F(ZynRegexTest, GroupsAbove150UseTheirRealNumber)
{
    const Code record = A().Group(200).Chars("z").Close().Record();
    const Outcome small = Search(record, "az");
    EXPECT_EQ(small.rc, 0);  // the pair does not fit 48 slots
    EXPECT_EQ(small.pairs, (std::vector<int32_t>{1, 2}));
    // Three slots for each of the pairs 0 to 200, which is the smallest vector that holds group
    // 200 by this rule.
    const Outcome large = Search(record, "az", 0, 201 * 3);
    ASSERT_EQ(large.rc, 201);
    // The pair of group n starts at slot 2n, so 400 and 401 are group 200. Slot 398 belongs to
    // group 199, which is not in the pattern and must read as unset.
    EXPECT_EQ(large.pairs[400], 1);
    EXPECT_EQ(large.pairs[401], 2);
    EXPECT_EQ(large.pairs[398], -1);
}

// ---- Result vectors ----------------------------------------------------------------------

TEST_F(ZynRegexTest, VectorSizes)
{
    // These patterns have names because the rows below hold references to them, so they must live
    // as long as the table does.
    const Code group = A().Group(1).Chars("a").Close().Record();
    const Code backref = A().Group(1).Chars("a").Close().Ref(1).Record();
    // While the match is still running its own pair is not set, so a reference to number 0 fails.
    const Code refZero = A().Chars("a").Ref(0).Record();
    // Group 0 in the large-number form: it has no working slot, so it captures nothing.
    const Code groupZero = ZynRegexRecord({ZYN_OP_BRA, 0, 15, ZYN_OP_BRA + 151, 0, 9, ZYN_OP_BRANUMBER, 0, 0,
                                           ZYN_OP_CHARS, 1, 'a', ZYN_OP_KET, 0, 9, ZYN_OP_KET, 0, 15, ZYN_OP_END});
    // Each row searches "aa". Without a back-reference a group that does not fit is dropped and
    // the result is 0, still a match.
    const struct {
        const char* name;
        const Code& record;
        int32_t vectorSize;
        int32_t rc;
        std::vector<int32_t> pairs;
    } rows[] = {
        {"group does not fit", group, 3, 0, {0, 1}},
        {"no vector", group, 0, 0, {}},
        {"group fits", group, 6, 2, {0, 1, 0, 1}},
        // The back-reference needs the group's pair: the search works in a
        // vector of its own and copies back what fits.
        {"back-reference, pair copied back", backref, 5, 2, {0, 2, 0, 1}},
        {"back-reference, pair copied back into 4 slots", backref, 4, 2, {0, 2, 0, 1}},
        {"back-reference, pair does not fit", backref, 3, 0, {0, 2}},
        {"negative size", group, -3, 0, {}},
        {"reference to the whole match, no vector", refZero, 0, -1, {}},
        {"group number 0", groupZero, 3, 1, {0, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = Search(row.record, "aa", 0, row.vectorSize);
        EXPECT_EQ(outcome.rc, row.rc);
        EXPECT_EQ(outcome.pairs, row.pairs);
    }
}

// Makes the next allocation fail during the search, so a result of no memory proves that the
// search wanted a vector of its own, and a match proves that it did not.
TEST_F(ZynRegexTest, TemporaryVectorOnlyWhenTheVectorIsTooSmall)
{
    // (a)\1 and group 256 with \256: a vector of 3 or of 256 × 3 slots holds
    // no pair for the group and needs a vector of the search's own; one more
    // group's room needs none.
    const struct {
        const char* name;
        uint16_t group;
        int32_t vectorSize;
        int32_t rc;
    } rows[] = {
        {"group 1, 3 slots", 1, 3, ZYN_REGEX_ERROR_NOMEMORY},
        {"group 1, 6 slots", 1, 6, 2},
        {"group 256, 768 slots", 256, 768, ZYN_REGEX_ERROR_NOMEMORY},
        {"group 256, 771 slots", 256, 771, 257},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Code record = A().Group(row.group).Chars("a").Close().Ref(row.group).Record();
        const char* error = nullptr;
        ZynRegex* pattern = ZynRegexLoad(record.data(), uint32_t(record.size()), &error);
        ASSERT_NE(pattern, nullptr);
        std::vector<int32_t> vector(size_t(row.vectorSize));
        // Only now, since the load above needs memory itself.
        ZynAllocStandIn_FailAfter(0);
        EXPECT_EQ(ZynRegexExec(pattern, nullptr, reinterpret_cast<const uint8_t*>("aa"), 2, 0, 0, vector.data(),
                               row.vectorSize),
                  row.rc);
        // Restored inside the loop, because the next row loads a pattern again.
        ZynAllocStandIn_FailAfter(-1);
        ZynFree(pattern);
    }
}

// ---- Refusals and errors -----------------------------------------------------------------

TEST_F(ZynRegexTest, RefusesOptionsOtherThanTheFour)
{
    const Code record = A().Chars("a").Record();
    // One bit at a time, so that each is refused for itself and not because of another.
    for (uint32_t option : {0x200u, 0x1u, 0x2u, 0x40u, 0x800u, 0x80000000u})
        EXPECT_EQ(Search(record, "a", option).rc, ZYN_REGEX_ERROR_BADOPTION) << std::hex << option;
    EXPECT_EQ(Search(record, "a", ZYN_REGEX_ANCHORED | ZYN_REGEX_NOTBOL | ZYN_REGEX_NOTEOL | ZYN_REGEX_NOTEMPTY).rc, 1);
    // The options are refused before anything else is looked at.
    EXPECT_EQ(ZynRegexExec(nullptr, nullptr, nullptr, 0, 0, 0x200, nullptr, 0), ZYN_REGEX_ERROR_BADOPTION);
}

TEST_F(ZynRegexTest, NullArgumentsAndBadMagic)
{
    const Code record = A().Chars("a").Record();
    const char* error = nullptr;
    ZynRegex* pattern = ZynRegexLoad(record.data(), uint32_t(record.size()), &error);
    ASSERT_NE(pattern, nullptr);
    const uint8_t* subject = reinterpret_cast<const uint8_t*>("a");
    // Room for one pair and its working slot, which is enough for a pattern with no groups.
    int32_t vector[3];
    EXPECT_EQ(ZynRegexExec(nullptr, nullptr, subject, 1, 0, 0, vector, 3), ZYN_REGEX_ERROR_NULL);
    EXPECT_EQ(ZynRegexExec(pattern, nullptr, nullptr, 1, 0, 0, vector, 3), ZYN_REGEX_ERROR_NULL);
    // A null vector is an error only when its size claims slots. With size 0, as in the next
    // check, the search runs and returns 0 for a match with no room to report it.
    EXPECT_EQ(ZynRegexExec(pattern, nullptr, subject, 1, 0, 0, nullptr, 3), ZYN_REGEX_ERROR_NULL);
    EXPECT_EQ(ZynRegexExec(pattern, nullptr, subject, 1, 0, 0, nullptr, 0), 0);
    // Changes the loaded pattern, not the record, to show that the search checks the magic again
    // for itself.
    reinterpret_cast<uint8_t*>(pattern)[0] ^= 1;
    EXPECT_EQ(ZynRegexExec(pattern, nullptr, subject, 1, 0, 0, vector, 3), ZYN_REGEX_ERROR_BADMAGIC);
    ZynFree(pattern);
}

// The header of each record fits its code, so the load accepts it and the damage is met only by
// the search. Every row must end with ZYN_REGEX_ERROR_UNKNOWN_NODE, whichever code the matcher was
// reading when it left the pattern.
TEST_F(ZynRegexTest, DamagedCodeIsAnErrorNotAnOverrun)
{
    // Each code is a whole record's code; the subject is long enough to reach the damage.
    const uint8_t bra = ZYN_OP_BRA, ket = ZYN_OP_KET;
    // The two rows with a bad bracket link hold a b that the subject of a's can't match, so the
    // matcher must follow the link to look for another alternative. In the row with an end of
    // group before the code, the closing bracket at 3 points back by 9, to a place before the
    // first byte.
    const struct {
        const char* name;
        Code code;
    } rows[] = {
        {"no code", {}},
        {"no end of pattern", {bra, 0, 3, ket, 0, 3}},
        {"literal run past the end", {bra, 0, 8, ZYN_OP_CHARS, 5, 'a', 'b'}},
        {"link past the end", {bra, 0, 40, ZYN_OP_CHARS, 1, 'b', ket, 0, 6, ZYN_OP_END}},
        {"link of zero", {bra, 0, 0, ZYN_OP_CHARS, 1, 'b', ket, 0, 6, ZYN_OP_END}},
        {"end of group before the code", {bra, 0, 3, ket, 0, 9, ZYN_OP_END}},
        {"end of group outside any group", {bra, 0, 3, ket, 0, 3, ket, 0, 6, ket, 0, 9, ZYN_OP_END}},
        {"repeat of nothing", {bra, 0, 4, ZYN_OP_CRSTAR, ket, 0, 4, ZYN_OP_END}},
        {"repeat of no character type", {bra, 0, 5, ZYN_OP_TYPESTAR, ZYN_OP_OPT, ket, 0, 5, ZYN_OP_END}},
        {"class past the end", {bra, 0, 8, ZYN_OP_CLASS, 3, '0', '9', 'a', 'f'}},
        {"bitmap class past the end", {bra, 0, 8, ZYN_OP_CLASS, 0, 0xFF, 0xFF, 0xFF}},
        {"range repeat past the end", {bra, 0, 9, ZYN_OP_CLASS, 1, 'a', 'a', ZYN_OP_CRRANGE, 0}},
        {"reference without its number", {bra, 0, 5, ZYN_OP_REF, 0}},
        {"count past the end", {bra, 0, 5, ZYN_OP_EXACT, 0}},
        {"large group number past the end", {bra, 0, 6, 222, 0, 3, ZYN_OP_BRANUMBER}},
        {"condition past the end", {bra, 0, 5, ZYN_OP_COND, 0}},
        {"step back past the end", {bra, 0, 5, ZYN_OP_REVERSE, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Code record = ZynRegexRecord(row.code);
        EXPECT_EQ(Search(record, "aaaaaaaaaaaaaaaa").rc, ZYN_REGEX_ERROR_UNKNOWN_NODE);
    }
}

// ---- Limits ------------------------------------------------------------------------------

TEST_F(ZynRegexTest, DeepNestingEndsWithTheStackGuard)
{
    // The brackets are closed by hand as many times as they were opened; Record then closes the
    // outer group as well.
    auto nested = [](int depth) {
        A a;
        for (int i = 0; i < depth; ++i) a.Open(ZYN_OP_BRA);
        a.Chars("a");
        for (int i = 0; i < depth; ++i) a.Close();
        return a.Record();
    };
    // The limit lies somewhere between these depths. The subject is one character in both, so only
    // the nesting makes the difference.
    EXPECT_EQ(Search(nested(20), "a").rc, 1);
    EXPECT_EQ(Search(nested(60), "a").rc, ZYN_REGEX_ERROR_MATCHLIMIT);
    // Each pass of a repeated group goes one level deeper.
    const Code repeated = A().Op(ZYN_OP_BRAZERO).Group(1).Chars("a").Close(ZYN_OP_KETRMAX).Record();
    // Ten passes stay within the limit and set group 1, which gives 2. The pattern is the same for
    // 200 passes, so the depth depends on the subject as well as on the code.
    EXPECT_EQ(Search(repeated, std::string(10, 'a')).rc, 2);
    EXPECT_EQ(Search(repeated, std::string(200, 'a')).rc, ZYN_REGEX_ERROR_MATCHLIMIT);
}

// The work is limited as well as the depth, so a pattern that never nests deeply still can't run
// without end.
TEST_F(ZynRegexTest, BacktrackingEndsWithTheMatchLimit)
{
    // x*x*x*x*x*y: shallow, but a subject without y tries every split of the x's.
    A a;
    for (int i = 0; i < 5; ++i) a.Op(ZYN_OP_STAR).Op('x');
    // The record names no required character. With y given there, the search could see at once
    // that the subject lacks it and would never reach the limit.
    const Code record = a.Chars("y").Record();
    // The first star takes all twelve x's, the others match nothing and y follows, so no
    // backtracking is needed.
    EXPECT_EQ(Search(record, std::string(12, 'x') + "y").pairs, (std::vector<int32_t>{0, 13}));
    // From the first offset alone there are 1,221,759 ways to share at most 40 x's among five
    // stars, and each of them fails for want of a y.
    EXPECT_EQ(Search(record, std::string(40, 'x')).rc, ZYN_REGEX_ERROR_MATCHLIMIT);
}

}  // namespace
