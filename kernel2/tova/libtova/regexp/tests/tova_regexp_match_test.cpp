// Running patterns: ends, captures, lookaheads, quantifier give-back, anchors,
// classes and double-byte texts.
#include "tova_regexp_test_support.h"

#include <vector>

namespace {

using namespace tova2;

// Runs compiled patterns at a given offset and checks where the match ends and what the groups
// captured. ExpectRows takes the table rows down one path: compile in the row's character set, set
// the flags on the root, run TRegExp_Exec, then compare the end and the slots. This constant
// stands in the expected groups for a group that took no part, as opposed to one that captured an
// empty string. The last two tests call TRegExp_Exec directly on long texts to load the matcher's
// stack.
constexpr const char* kUnset = "<unset>";

struct ExecRow {
    std::string pattern;
    int32_t flags;
    std::string text;
    // The match is tried at this offset and nowhere later, so ^b on ab from 1 fails at once.
    int32_t start;
    // Counted from the beginning of the text, not from start; -1 for no match.
    int32_t end;
    // The number of entries also sets how many slots are asked for.
    std::vector<std::string> groups;  // slots 1 and up
    int32_t charset = TOVA_CHARSET_ISO_8859_1;
};

class Tova2RegExpExecTest : public Tova2RegExpTest {
protected:
    // A pattern that does not compile ends the whole table, because ASSERT_NE returns from this
    // function.
    void ExpectRows(const std::vector<ExecRow>& rows)
    {
        for (const ExecRow& row : rows) {
            SCOPED_TRACE(row.pattern + " on " + row.text);
            const tova_pix root = Compile(row.pattern, row.charset);
            ASSERT_NE(root, tova_pix_nil);
            TRegExp_SetFlags(&fTree, root, row.flags);
            // Room for the match and seven groups; a row with more groups needs a larger array.
            TRegExpSlot slots[8];
            // Junk that no match yields, so a slot the matcher leaves unwritten shows up as a
            // mismatch.
            for (TRegExpSlot& slot : slots)
                slot = TRegExpSlot{"x", -7};
            const int32_t end = TRegExp_Exec(&fTree, root, row.text.data(), int32_t(row.text.size()), row.start,
                                             row.charset, slots, 1 + int32_t(row.groups.size()));
            EXPECT_EQ(end, row.end);
            // After a failed match the slots are not looked at.
            if (end < 0)
                continue;
            EXPECT_EQ(slots[0].fText, row.text.data() + row.start);
            EXPECT_EQ(slots[0].fLength, end - row.start);
            for (size_t i = 0; i < row.groups.size(); ++i) {
                SCOPED_TRACE(i + 1);
                const TRegExpSlot& slot = slots[i + 1];
                // A null text means unset. (a*)* on b leaves its group unset, while (a*)+ captures
                // an empty string: non-null text, length 0.
                EXPECT_EQ(slot.fText ? std::string(slot.fText, size_t(slot.fLength)) : std::string(kUnset),
                          row.groups[i]);
            }
        }
    }
};

// Greedy bodies give text back: (?:ab)*ab on ababab takes three pairs, returns one and still ends
// at 6. Alternatives are tried in order, so a|ab stops at 1 although ab is longer. A start equal
// to the length is valid; one beyond it gives -1.
TEST_F(Tova2RegExpExecTest, FindsTheEndsOfQuantifiedMatches)
{
    ExpectRows({
        {"a*", 0, "aaa", 0, 3, {}},
        {"a*?", 0, "aaa", 0, 0, {}},
        {"a+?", 0, "aaa", 0, 1, {}},
        {"a{2}", 0, "aaa", 0, 2, {}},
        {"a{2,}b", 0, "aaab", 0, 4, {}},
        {"a{4}", 0, "aaa", 0, -1, {}},
        {"(?:ab)*ab", 0, "ababab", 0, 6, {}},   // fixed width gives back one iteration
        {"(?:ab)*?b", 0, "abab", 0, -1, {}},
        {"(?:ab)*?ab", 0, "ababx", 0, 2, {}},
        {"\\d+5", 0, "12345x", 0, 5, {}},
        {"\\w{2,3}c", 0, "abcc", 0, 4, {}},
        {"x*y", 0, "xxz", 0, -1, {}},
        {"a|ab", 0, "abc", 0, 1, {}},
        {"(?:a|ab)c", 0, "abc", 0, 3, {}},
        {"b", 0, "abc", 1, 2, {}},
        {"a*$", 0, "ab", 2, 2, {}},  // at the text's end
        {"a", 0, "ab", 3, -1, {}},   // past it
        {"(?:)*x", 0, "x", 0, 1, {}},
        {"^*a", 0, "a", 0, 1, {}},
    });
}

// Captures inside a quantifier are cleared when a new iteration begins. In the zaacbbbcac row the
// last round matches ac without a b, so the fourth group is unset although an earlier round
// captured bbb. A back reference to an unset group matches the empty string.
TEST_F(Tova2RegExpExecTest, FillsCaptureSlots)
{
    ExpectRows({
        {"(a|ab)(c|bcd)(d*)", 0, "abcd", 0, 4, {"a", "bcd", ""}},
        {"(a*)*", 0, "b", 0, 0, {kUnset}},
        {"(a*)+", 0, "b", 0, 0, {""}},
        {"(z)((a+)?(b+)?(c))*", 0, "zaacbbbcac", 0, 10, {"z", "ac", "a", kUnset, "c"}},
        {"(a)|(b)", 0, "b", 0, 1, {kUnset, "b"}},
        {"(a)\\1", 0, "aa", 0, 2, {"a"}},
        {"(a)\\1", 0, "ab", 0, -1, {}},
        {"(x)?\\1y", 0, "y", 0, 1, {kUnset}},
        {"((a)|b)+", 0, "ab", 0, 2, {"b", kUnset}},
        {"(a+)+b", 0, "aaab", 0, 4, {"aaa"}},
        {"(.*?)c", 0, "abcc", 0, 3, {"ab"}},
    });
}

// A lookahead that has succeeded is not tried again with a shorter capture. From 1 in baaabac the
// group holds aaa, a*b reaches 5, and \1 finds ac there, so the match fails. From 3 the group
// holds a and the match ends at 6.
TEST_F(Tova2RegExpExecTest, RunsLookaheads)
{
    ExpectRows({
        {"(?=(a+))", 0, "baaabac", 1, 1, {"aaa"}},
        {"(?!a)", 0, "ba", 1, -1, {}},
        {"(?!a)b", 0, "ba", 0, 1, {}},
        {"(?=(a+))a*b\\1", 0, "baaabac", 1, -1, {}},
        {"(?=(a+))a*b\\1", 0, "baaabac", 3, 6, {"a"}},
        {"(?!(a)b)(a)", 0, "ac", 0, 1, {kUnset, "a"}},
        {"a(?=b)", 0, "ac", 0, -1, {}},
    });
}

// Anchors and boundaries look at the character before the start offset: \bb fails on ab from 1
// because an a stands there. The vertical tab is kept in a string of its own, since a following a
// would be read as a hex digit.
TEST_F(Tova2RegExpExecTest, AnswersAnchorsAndBoundaries)
{
    ExpectRows({
        {"^b", 0, "ab", 1, -1, {}},
        {"^b", TOVA_REGEXP_MULTILINE, "a\nb", 2, 3, {}},
        {"a$", 0, "a\nb", 0, -1, {}},
        {"a$", TOVA_REGEXP_MULTILINE, "a\nb", 0, 1, {}},
        {"a$", 0, "ba", 1, 2, {}},
        {"\\bb", 0, "ab", 1, -1, {}},
        {"\\Bb", 0, "ab", 1, 2, {}},
        {"\\bb", 0, "a b", 2, 3, {}},
        {"b\\b", 0, "b", 0, 1, {}},
        {".", 0, "\n", 0, -1, {}},
        {".", TOVA_REGEXP_DOTALL, "\n", 0, 1, {}},
        {"\\s\\S", 0, "\x0b" "a", 0, 2, {}},
    });
}

// Class parts form a union, so [\D\S] takes the 1 through \S although \D refuses it.
TEST_F(Tova2RegExpExecTest, TestsClassesAndCase)
{
    ExpectRows({
        {"[a-z]", TOVA_REGEXP_IGNORECASE, "Q", 0, 1, {}},
        {"[a-z]", 0, "Q", 0, -1, {}},
        {"[^a-z]", 0, "Q", 0, 1, {}},
        {"[\\d\\D]", 0, "\n", 0, 1, {}},
        {"[\\W]", 0, "a", 0, -1, {}},
        {"[\\D\\S]", 0, "1", 0, 1, {}},
        {"[\\D\\S]+", 0, "a 1", 0, 3, {}},
        {"[\\W]", 0, "-", 0, 1, {}},
        {"[\\s_]+", 0, " _\t", 0, 3, {}},
        {"[]-]+", 0, "]-]a", 0, 3, {}},
        {"ABC", TOVA_REGEXP_IGNORECASE, "abc", 0, 3, {}},
        {"(a)\\1", TOVA_REGEXP_IGNORECASE, "aA", 0, 2, {"a"}},
        // A character Latin-1 lacks is in no Latin-1 text.
        {"a\\u3044", 0, "ab", 0, -1, {}},
        {"a\\u3044?b", 0, "ab", 0, 2, {}},
    });
}

// The matcher steps by whole characters: [^a]b on 82 62 62 takes two bytes for the class and then
// the real b, ending at 3.
TEST_F(Tova2RegExpExecTest, StepsOverDoubleByteCharacters)
{
    const int32_t sjis = TOVA_CHARSET_SHIFT_JIS;
    ExpectRows({
        {".", 0, "\x82\xa0", 0, 2, {}, sjis},
        {"\\W", 0, "\x82\xa0", 0, 2, {}, sjis},
        {"\\w", 0, "\x82\xa0", 0, -1, {}, sjis},
        {"[\x82\x9f-\x82\xa1]", 0, "\x82\xa0", 0, 2, {}, sjis},
        {"[^a]b", 0, "\x82\x62" "b", 0, 3, {}, sjis},  // the trail byte 62 is no letter b
        {"\\bb", 0, "\x82\x62" "b", 2, 3, {}, sjis},
        {"(.)\\1", 0, "\x82\xa0\x82\xa0", 0, 4, {"\x82\xa0"}, sjis},
        // Full-width a-z (82 81 - 82 9A) takes a full-width Q (82 70) ignoring case.
        {"[\x82\x81-\x82\x9a]", TOVA_REGEXP_IGNORECASE, "\x82\x70", 0, 2, {}, sjis},
        {"[\x82\x81-\x82\x9a]", 0, "\x82\x70", 0, -1, {}, sjis},
    });
}

// A long text through a quantifier whose every iteration leaves frames:
// the frames live on the paged stack, not the machine stack.
TEST_F(Tova2RegExpExecTest, MatchesALongTextWithoutDeepening)
{
    // The body holds alternatives and so has no fixed width, which keeps the matcher from giving
    // back iterations by arithmetic.
    const std::string text = std::string(40000, 'a') + "b";
    const tova_pix root = Compile("(?:a|c)*b");
    const tova_pix again = Compile("(?:a|c)*d");
    ASSERT_NE(root, tova_pix_nil);
    ASSERT_NE(again, tova_pix_nil);
    RunOnSmallStack([&] {
        EXPECT_EQ(TRegExp_Exec(&fTree, root, text.data(), int32_t(text.size()), 0, TOVA_CHARSET_ISO_8859_1, nullptr, 0),
                  int32_t(text.size()));
        // No d follows, so the iterations taken have to be undone before the match can fail.
        EXPECT_EQ(TRegExp_Exec(&fTree, again, text.data(), int32_t(text.size()), 0, TOVA_CHARSET_ISO_8859_1, nullptr, 0),
                  -1);
    });
}

TEST_F(Tova2RegExpExecTest, FailsWhenTheStackCannotGrow)
{
    // Every character leaves two frames of a group's captures: the area runs
    // out and the match ends as no match, with every block given back.
    std::string pattern;
    // A hundred optional groups make the saved captures large; with the last group there are 101.
    for (int i = 0; i < 100; ++i)
        pattern += "(a)?";
    pattern = "(?:" + pattern + "(b|a))*c";
    const std::string text(200000, 'a');
    const tova_pix root = Compile(pattern);
    ASSERT_NE(root, tova_pix_nil);
    EXPECT_EQ(TRegExp_Exec(&fTree, root, text.data(), int32_t(text.size()), 0, TOVA_CHARSET_ISO_8859_1, nullptr, 0),
              -1);
}

}  // namespace
