// The search's failure-table matcher: the table itself, fall backs that keep
// the matched text's length, matches across runs, whole words and case.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/layout/tova_editor_find.h"
#include "tova/libwww/layout/tova_editor_selection.h"

namespace {

constexpr int32_t kUtf8 = 32;

class EditorFindTest : public TovaTankTest {};

struct Outcome {
    int32_t fResult;
    int32_t fRun;  // index of the run the last result came from
    int32_t fEnd;
    int32_t fMatched;
};

// Feeds the runs in turn until a match is found (or the runs end).
Outcome MatchRuns(const std::string& pattern, const std::vector<std::string>& runs, uint32_t flags,
                  int32_t charset = -1)
{
    TPatternInfo p{};
    EXPECT_TRUE(TPatternInfo_Init(&p, pattern.data(), int32_t(pattern.size()), charset, flags));
    TMatchInfo m{};
    EXPECT_TRUE(TMatchInfo_Init(&m, &p));
    Outcome out{TOVA_MATCH_NOT_YET, -1, 0, 0};
    for (size_t i = 0; i < runs.size(); ++i) {
        out.fResult = TMatchInfo_MatchRun(&m, &p, runs[i].data(), int32_t(runs[i].size()));
        out.fRun = int32_t(i);
        if (out.fResult != TOVA_MATCH_NOT_YET) break;
    }
    // The end of the text stands for a block that follows: a match waiting
    // for its word check is taken.
    if (out.fResult == TOVA_MATCH_NOT_YET && (m.fMatchFlag & TOVA_EDITOR_MATCH_FLAG_WORD_CHECK))
        out.fResult = TOVA_MATCH_FOUND_BEFORE;
    out.fEnd = m.fEndOffset;
    out.fMatched = m.fMatchedLen;
    TMatchInfo_Finalize(&m);
    TPatternInfo_Finalize(&p);
    return out;
}

TEST_F(EditorFindTest, TheFailureTableHoldsTheLongestProperPrefixAndExistsOnlyWhenNeeded)
{
    struct Case {
        const char* fPattern;
        uint32_t fFlags;
        std::vector<int32_t> fTable;  // empty: no table
    } cases[] = {
        {"abab", 0, {0, 0, 0, 1, 2}},
        {"aabaaa", 0, {0, 0, 1, 0, 1, 2, 2}},
        {"abc", 0, {}},
        // Whole words: "ab" cannot restart right after the letter "b".
        {"abab", TOVA_EDITOR_FIND_WHOLEWORD, {}},
        {"a ab", TOVA_EDITOR_FIND_WHOLEWORD, {0, 0, 0, 1, 0}},
        {"aBAb", TOVA_EDITOR_FIND_IGNORECASE, {0, 0, 0, 1, 2}},
        {"aBAb", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPattern);
        TPatternInfo p{};
        const int32_t n = int32_t(std::string(c.fPattern).size());
        ASSERT_TRUE(TPatternInfo_Init(&p, c.fPattern, n, kUtf8, c.fFlags));
        if (c.fTable.empty()) {
            EXPECT_EQ(p.fFailure, nullptr);
            EXPECT_FALSE(p.fFlags & TOVA_PATTERN_HAS_TABLE);
        } else {
            ASSERT_NE(p.fFailure, nullptr);
            EXPECT_TRUE(p.fFlags & TOVA_PATTERN_HAS_TABLE);
            EXPECT_EQ(std::vector<int32_t>(p.fFailure, p.fFailure + n + 1), c.fTable);
        }
        TPatternInfo_Finalize(&p);
    }
}

TEST_F(EditorFindTest, TheWordFlagsFollowThePatternsEnds)
{
    TPatternInfo p{};
    ASSERT_TRUE(TPatternInfo_Init(&p, "a-", 2, -1, 0));
    EXPECT_EQ(p.fFlags, uint32_t(TOVA_PATTERN_FIRST_WORD));
    TPatternInfo_Finalize(&p);
    ASSERT_TRUE(TPatternInfo_Init(&p, " 9", 2, -1, 0));
    EXPECT_EQ(p.fFlags, uint32_t(TOVA_PATTERN_LAST_WORD));
    TPatternInfo_Finalize(&p);
}

TEST_F(EditorFindTest, MatchesFallBackAndCarryAcrossRuns)
{
    struct Case {
        const char* fName;
        std::string fPattern;
        std::vector<std::string> fRuns;
        uint32_t fFlags;
        int32_t fCharset;
        Outcome fWant;
    } cases[] = {
        {"fall back", "aab", {"aaab"}, 0, -1, {TOVA_MATCH_FOUND, 0, 4, 3}},
        {"fall back twice", "abac", {"ababac"}, 0, -1, {TOVA_MATCH_FOUND, 0, 6, 4}},
        {"across runs", "bc", {"ab", "cd"}, 0, -1, {TOVA_MATCH_FOUND, 1, 1, 2}},
        {"fall back across runs", "aab", {"xa", "a", "ab"}, 0, -1, {TOVA_MATCH_FOUND, 2, 2, 3}},
        {"none", "abc", {"ab", "d", "abd"}, 0, -1, {TOVA_MATCH_NOT_YET, 2, 0, 0}},
        {"case", "AbC", {"xaBc"}, TOVA_EDITOR_FIND_IGNORECASE, kUtf8, {TOVA_MATCH_FOUND, 0, 4, 3}},
        {"case kept", "AbC", {"xaBc"}, 0, kUtf8, {TOVA_MATCH_NOT_YET, 0, 0, 0}},
        // Two-byte characters: the fall back keeps the text length of the prefix left.
        {"multibyte", "\xC3\xA9\xC3\xA9x", {"\xC3\xA9\xC3\xA9\xC3\xA9x"}, 0, kUtf8, {TOVA_MATCH_FOUND, 0, 7, 5}},
        {"whole word inside a word", "cat", {"concatenate cats"}, TOVA_EDITOR_FIND_WHOLEWORD, -1,
         {TOVA_MATCH_NOT_YET, 0, 0, 0}},
        {"whole word", "cat", {"concatenate cat!"}, TOVA_EDITOR_FIND_WHOLEWORD, -1, {TOVA_MATCH_FOUND, 0, 15, 3}},
        {"word at the run's end, space next", "cat", {"a cat", " x"}, TOVA_EDITOR_FIND_WHOLEWORD, -1,
         {TOVA_MATCH_FOUND_BEFORE, 1, 5, 3}},
        {"word at the run's end, letter next", "cat", {"a cat", "s cat"}, TOVA_EDITOR_FIND_WHOLEWORD, -1,
         {TOVA_MATCH_FOUND_BEFORE, 1, 5, 3}},
        {"word at the text's end", "cat", {"a cat"}, TOVA_EDITOR_FIND_WHOLEWORD, -1, {TOVA_MATCH_FOUND_BEFORE, 0, 5, 3}},
        {"word start after a run", "cat", {"bob", "cat x"}, TOVA_EDITOR_FIND_WHOLEWORD, -1,
         {TOVA_MATCH_NOT_YET, 1, 0, 0}},
        {"word restart", "a ab", {"a a ab "}, TOVA_EDITOR_FIND_WHOLEWORD, -1, {TOVA_MATCH_FOUND, 0, 6, 4}},
        // A malformed sequence is read as its lead byte alone; the bytes after it are characters of their own.
        {"after a malformed sequence", "\xE3\x81\x82", {"\xE3\x53\x82 \xE3\x81\x82"}, 0, kUtf8, {TOVA_MATCH_FOUND, 0, 7, 3}},
        {"after a malformed sequence, ignoring case", "\xE3\x81\x82", {"\xE3\x53\x82 \xE3\x81\x82"},
         TOVA_EDITOR_FIND_IGNORECASE, kUtf8, {TOVA_MATCH_FOUND, 0, 7, 3}},
        {"inside a malformed sequence", "S", {"\xE3S"}, 0, kUtf8, {TOVA_MATCH_FOUND, 0, 2, 1}},
        // A character cut off at the run's end cannot be read: the search ends there.
        {"a character cut off", "x", {"a\xE3\x81"}, 0, kUtf8, {TOVA_MATCH_ERROR, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const Outcome got = MatchRuns(c.fPattern, c.fRuns, c.fFlags, c.fCharset);
        EXPECT_EQ(got.fResult, c.fWant.fResult);
        EXPECT_EQ(got.fRun, c.fWant.fRun);
        if (c.fWant.fResult != TOVA_MATCH_NOT_YET) {
            EXPECT_EQ(got.fEnd, c.fWant.fEnd);
            EXPECT_EQ(got.fMatched, c.fWant.fMatched);
        }
    }
}

TEST_F(EditorFindTest, TheSkippedFirstCharacterIsNotMatchedButCountsForWords)
{
    TPatternInfo p{};
    ASSERT_TRUE(TPatternInfo_Init(&p, "ab", 2, -1, TOVA_EDITOR_FIND_WHOLEWORD));
    TMatchInfo m{};
    ASSERT_TRUE(TMatchInfo_Init(&m, &p));
    m.fMatchFlag |= TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR;
    // "xab": the x is passed over yet still a letter before "ab".
    EXPECT_EQ(TMatchInfo_MatchRun(&m, &p, "xab ab.", 7), TOVA_MATCH_FOUND);
    EXPECT_EQ(m.fEndOffset, 6);
    EXPECT_FALSE(m.fMatchFlag & TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR);
    TMatchInfo_Finalize(&m);
    TPatternInfo_Finalize(&p);
}

TEST_F(EditorFindTest, NoMemoryFailsThePreparation)
{
    TovaFailEachAllocation(
        [&] {
            TPatternInfo p{};
            if (!TPatternInfo_Init(&p, "abab", 4, -1, 0)) return false;
            TMatchInfo m{};
            const bool ok = TMatchInfo_Init(&m, &p);
            TMatchInfo_Finalize(&m);
            TPatternInfo_Finalize(&p);
            return ok;
        },
        [] {});
}

}  // namespace
