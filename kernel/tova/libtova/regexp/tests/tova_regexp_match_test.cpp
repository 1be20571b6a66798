// Regular-expression matcher: searches, anchored matches, the node differential table, limits.
#include <algorithm>
#include <string>

#include "regexp_test_support.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"

using namespace std::literals;

namespace {

constexpr int32_t kUTF8 = TOVA_CHARSET_UTF_8;
constexpr int32_t kSJIS = TOVA_CHARSET_SHIFT_JIS;
constexpr int32_t kLatin1 = TOVA_CHARSET_ISO_8859_1;
constexpr int32_t kEUCJP = TOVA_CHARSET_EUC_JP;
constexpr int32_t kSearch = -1;  // fStart of a row that searches

struct MatchRow {
    const char* fName;
    std::string_view fPattern;
    std::string_view fFlags;
    std::string_view fText;
    int32_t fCharSet;
    int32_t fStart;   // kSearch, or the offset of an anchored match
    int32_t fResult;  // start offset (search) or end offset (anchored), or the error
    std::vector<std::string_view> fGroups;
};

const MatchRow kMatchRows[] = {
    {"StarOnEmptyText", "a*"sv, ""sv, ""sv, kUTF8, kSearch, 0, {""sv}},
    {"EmptyIterationEndsLoop", "(a*)*"sv, ""sv, "b"sv, kUTF8, kSearch, 0, {""sv, kUnset}},
    {"LeftToRightAlternatives", "(a|ab)(c|bcd)(d*)"sv, ""sv, "abcd"sv, kUTF8, kSearch, 0,
     {"abcd"sv, "a"sv, "bcd"sv, ""sv}},
    {"LazyRange", "a{2,3}?"sv, ""sv, "aaaa"sv, kUTF8, kSearch, 0, {"aa"sv}},
    {"GreedyRange", "a{2,3}"sv, ""sv, "aaaa"sv, kUTF8, kSearch, 0, {"aaa"sv}},
    {"UnmatchedGroupSlot", "(a)|b"sv, ""sv, "b"sv, kUTF8, kSearch, 0, {"b"sv, kUnset}},
    {"LookaheadKeepsCapture", "(?=(a))a"sv, ""sv, "a"sv, kUTF8, kSearch, 0, {"a"sv, "a"sv}},
    {"NegativeLookahead", "(?!a)b"sv, ""sv, "ab"sv, kUTF8, kSearch, 1, {"b"sv}},
    {"NegativeLookaheadDropsCaptures", "(?!(a)c)(\\w)"sv, ""sv, "ab"sv, kUTF8, kSearch, 0, {"a"sv, kUnset, "a"sv}},
    {"MultilineLineStart", "^b"sv, "m"sv, "a\nb"sv, kUTF8, kSearch, 2, {"b"sv}},
    {"LineStartWithoutMultiline", "^b"sv, ""sv, "a\nb"sv, kUTF8, kSearch, TOVA_E_NOTFOUND, {}},
    {"MultilineAfterCR", "^b$"sv, "m"sv, "a\rb\r"sv, kUTF8, kSearch, 2, {"b"sv}},
    {"WordBoundaryAfterShiftJIS", "\\bx"sv, ""sv, "\x82\xa0x"sv, kSJIS, kSearch, 2, {"x"sv}},
    {"WordBoundaryAfterUTF8", "\\bx"sv, ""sv, "\xc3\xa9x"sv, kUTF8, kSearch, 2, {"x"sv}},
    {"NoBoundaryInsideWord", "\\bx"sv, ""sv, "ax"sv, kUTF8, kSearch, TOVA_E_NOTFOUND, {}},
    {"BoundaryAfterTrailThatLooksLikeLetter", "\\bx"sv, ""sv, "\x83\x41x"sv, kSJIS, kSearch, 2, {"x"sv}},
    {"NonWordShorthandInClassSkipsMultiByte", "[\\D]"sv, ""sv, "\x82\xa0"sv, kSJIS, 0, TOVA_E_NOTFOUND, {}},
    {"NonDigitMatchesMultiByte", "\\D"sv, ""sv, "\x82\xa0"sv, kSJIS, 0, 2, {"\x82\xa0"sv}},
    {"NegatedClassMatchesMultiByte", "[^\\d]"sv, ""sv, "\x82\xa0"sv, kSJIS, 0, 2, {"\x82\xa0"sv}},
    {"IgnoreCaseUpperRange", "[A-Z]"sv, "i"sv, "q"sv, kUTF8, kSearch, 0, {"q"sv}},
    {"IgnoreCaseLowerRange", "[a-z]"sv, "i"sv, "Q"sv, kUTF8, kSearch, 0, {"Q"sv}},
    {"IgnoreCaseFullWidthShiftJIS", "\x82\x60"sv, "i"sv, "x\x82\x81"sv, kSJIS, kSearch, 1, {"\x82\x81"sv}},
    {"IgnoreCaseFullWidthRange", "[\x82\x60-\x82\x79]"sv, "i"sv, "\x82\x81"sv, kSJIS, 0, 2, {"\x82\x81"sv}},
    {"IgnoreCaseLatin1UTF8", "\xc3\xa9t\xc3\xa9"sv, "i"sv, "\xc3\x89T\xc3\x89"sv, kUTF8, kSearch, 0,
     {"\xc3\x89T\xc3\x89"sv}},
    // Case forms of different byte lengths: a loop over such a literal has no fixed length.
    {"IgnoreCaseLoopLongerCaseForm", "\xc8\xba*"sv, "i"sv, "\xe2\xb1\xa5"sv, kUTF8, kSearch, 0,
     {"\xe2\xb1\xa5"sv}},
    {"IgnoreCaseLoopShorterCaseForm", "\xe2\xb1\xa5*"sv, "i"sv, "\xc8\xba"sv, kUTF8, kSearch, 0,
     {"\xc8\xba"sv}},
    {"IgnoreCaseLatin1SingleByte", "\xe9"sv, "i"sv, "\xc9"sv, kLatin1, kSearch, TOVA_E_NOTFOUND, {}},
    {"OverlongUTF8HasNoCaseForm", "\xe0\x80\x82"sv, "i"sv, "\xe0\x80\x83\xe0\x80\x82"sv, kUTF8, kSearch, 3,
     {"\xe0\x80\x82"sv}},
    {"IgnoreCaseBackref", "(a)\\1"sv, "i"sv, "aA"sv, kUTF8, kSearch, 0, {"aA"sv, "a"sv}},
    {"MultiByteCharQuantified", "\x82\xa0+x"sv, ""sv, "\x82\xa0\x82\xa0x"sv, kSJIS, kSearch, 0,
     {"\x82\xa0\x82\xa0x"sv}},
    {"SearchStepsOverWholeChars", "\xa0\x82"sv, ""sv, "\x82\xa0\x82\xa0"sv, kSJIS, kSearch, TOVA_E_NOTFOUND, {}},
    {"SameBytesMatchByteWise", "\xa0\x82"sv, ""sv, "\x82\xa0\x82\xa0"sv, kLatin1, kSearch, 1, {"\xa0\x82"sv}},
    {"DotAll", "a.b"sv, "s"sv, "a\nb"sv, kUTF8, kSearch, 0, {"a\nb"sv}},
    {"DotStopsAtLineBreak", "a.b"sv, ""sv, "a\rb"sv, kUTF8, kSearch, TOVA_E_NOTFOUND, {}},
    {"DotTakesWholeUTF8Char", "^.$"sv, ""sv, "\xe3\x81\x82"sv, kUTF8, kSearch, 0, {"\xe3\x81\x82"sv}},
    {"AnchoredEndOffset", "b+"sv, ""sv, "abbc"sv, kUTF8, 1, 3, {"bb"sv}},
    {"AnchoredDoesNotSearch", "b+"sv, ""sv, "abbc"sv, kUTF8, 0, TOVA_E_NOTFOUND, {}},
    {"AnchoredSeesCharBefore", "\\Bb"sv, ""sv, "abb"sv, kUTF8, 1, 2, {"b"sv}},
    {"AnchoredOutsideText", "a*"sv, ""sv, "aa"sv, kUTF8, 3, TOVA_E_NOTFOUND, {}},
    {"FixedLengthGivesBack", "(?:ab)*ab"sv, ""sv, "ababab"sv, kUTF8, kSearch, 0, {"ababab"sv}},
    {"FixedLengthGivesBackToMin", "\\d{2,}5"sv, ""sv, "12345"sv, kUTF8, kSearch, 0, {"12345"sv}},
    {"FixedLengthGiveBackUndoesLaterCaptures", "(a+\\1)a"sv, ""sv, "aa"sv, kUTF8, kSearch, 0, {"aa"sv, "a"sv}},
    {"FixedLengthGiveBackUndoesDigitCaptures", "(\\d+\\1)5"sv, ""sv, "12345"sv, kUTF8, kSearch, 0,
     {"12345"sv, "1234"sv}},
    {"FixedLengthLazy", "\\d*?5"sv, ""sv, "12345"sv, kUTF8, kSearch, 0, {"12345"sv}},
    {"FixedLengthBelowMin", "(?:ab){3}"sv, ""sv, "ababxababab"sv, kUTF8, kSearch, 5, {"ababab"sv}},
    {"FixedLengthZeroWidth", "(?:\\b)*a"sv, ""sv, "a"sv, kUTF8, kSearch, 0, {"a"sv}},
    {"NestedSequenceInLoop", "(?:(?:a\\d)b)+c"sv, ""sv, "a1ba2bc"sv, kUTF8, kSearch, 0, {"a1ba2bc"sv}},
    {"CountAboveMax", "a{3,2}"sv, ""sv, "aaaa"sv, kUTF8, kSearch, 0, {"aa"sv}},
    {"UnicodeEscapeMatchesShiftJIS", "\\u3042"sv, ""sv, "x\x82\xa0"sv, kSJIS, kSearch, 1, {"\x82\xa0"sv}},
    // Escapes and case forms reach every character the set converts, not only kana and full-width forms.
    {"UnicodeRangeOfIdeographsShiftJIS", "[\\u4e00-\\u9fa0]"sv, ""sv, "a\x93\xfa"sv, kSJIS, kSearch, 1, {"\x93\xfa"sv}},
    {"UnicodeRangeOfIdeographsEUCJP", "[\\u4e00-\\u9fa0]"sv, ""sv, "a\xc6\xfc"sv, kEUCJP, kSearch, 1, {"\xc6\xfc"sv}},
    {"UnicodeEscapeOfLongVowelMark", "\\u30fc"sv, ""sv, "\x81\x5b"sv, kSJIS, kSearch, 0, {"\x81\x5b"sv}},
    {"UnicodeEscapeWithoutCharacterIsLetter", "\\u00e9"sv, ""sv, "\x81\x40u00e9"sv, kSJIS, kSearch, 2, {"u00e9"sv}},
    {"IgnoreCaseAccentedGreek", "\xce\xac"sv, "i"sv, "\xce\x86"sv, kUTF8, kSearch, 0, {"\xce\x86"sv}},
    {"IgnoreCaseCyrillicPast45F", "\xd1\xa3"sv, "i"sv, "\xd1\xa2"sv, kUTF8, kSearch, 0, {"\xd1\xa2"sv}},
    {"IgnoreCaseLatinExtendedAdditional", "\xe1\xb8\x81"sv, "i"sv, "\xe1\xb8\x80"sv, kUTF8, kSearch, 0,
     {"\xe1\xb8\x80"sv}},
    {"IgnoreCaseJISGreekRow", "\x83\xbf"sv, "i"sv, "\x83\x9f"sv, kSJIS, kSearch, 0, {"\x83\x9f"sv}},
    {"IgnoreCaseJISCyrillicRow", "[\x84\x70-\x84\x71]"sv, "i"sv, "\x84\x40"sv, kSJIS, kSearch, 0, {"\x84\x40"sv}},
    {"ClassOfHalfWidthKana", "[\xb1-\xb3]+"sv, ""sv, "\x82\xa0\xb1\xb2"sv, kSJIS, kSearch, 2, {"\xb1\xb2"sv}},
};

class RegExpMatchTest : public RegExpTest, public ::testing::WithParamInterface<MatchRow> {};

TEST_P(RegExpMatchTest, Matches)
{
    const MatchRow& row = GetParam();
    bool count_above_max = row.fPattern == "a{3,2}"sv;
    TovaExpectAsserts asserts;
    tova_re_node root = Compile(row.fPattern, FlagsOf(row.fFlags), row.fCharSet);
    ASSERT_NE(root, nullptr);
    RegExpOutcome m = row.fStart == kSearch ? Search(root, row.fText, 0, row.fCharSet)
                                            : MatchAt(root, row.fText, row.fStart, row.fCharSet);
    EXPECT_EQ(m.fResult, row.fResult);
    if (row.fResult >= 0) {
        ASSERT_EQ(m.fGroups.size(), row.fGroups.size());
        for (size_t i = 0; i < row.fGroups.size(); ++i) {
            EXPECT_EQ(m.fGroups[i].data() == nullptr, row.fGroups[i].data() == nullptr) << "group " << i;
            EXPECT_EQ(m.fGroups[i], row.fGroups[i]) << "group " << i;
        }
        if (row.fStart == kSearch) {
            EXPECT_EQ(m.fLastIndex, row.fResult + int32_t(row.fGroups[0].size()));
        }
    } else if (row.fStart == kSearch) {
        EXPECT_EQ(m.fLastIndex, 0);
    }
    // A minimum above the maximum is reported; no other row may report anything.
    EXPECT_EQ(asserts.Count(), count_above_max ? 1u : 0u);
    TRegExp_Release(&fTree, root);
}

INSTANTIATE_TEST_SUITE_P(Rows, RegExpMatchTest, ::testing::ValuesIn(kMatchRows),
                         [](const auto& p) { return std::string(p.param.fName); });

// One matcher taken through every row's expression and text at every start (and outside the
// text) answers as a fresh anchored match does: what an attempt leaves behind, and a change of
// expression, character set or text, must not show in the next one.
TEST_F(RegExpTest, MatcherAttemptsAnswerAsFreshMatches)
{
    TovaExpectAsserts asserts;  // the a{3,2} row reports its range
    std::vector<tova_re_node> roots;
    for (const MatchRow& row : kMatchRows)
        roots.push_back(Compile(row.fPattern, FlagsOf(row.fFlags), row.fCharSet));
    TRegExpMatcher matcher{};
    int32_t matched = 0;
    for (size_t r = 0; r < roots.size(); ++r) {
        const MatchRow& row = kMatchRows[r];
        ASSERT_NE(roots[r], nullptr) << row.fName;
        for (int32_t start = -1; start <= Length(row.fText) + 1; ++start) {
            const RegExpOutcome fresh = MatchAt(roots[r], row.fText, start, row.fCharSet);
            const RegExpOutcome kept = Attempt(&matcher, roots[r], row.fText, start, row.fCharSet);
            EXPECT_EQ(kept.fResult, fresh.fResult) << row.fName << " at " << start;
            EXPECT_EQ(kept.fGroups, fresh.fGroups) << row.fName << " at " << start;
            for (size_t g = 0; g < kept.fGroups.size() && g < fresh.fGroups.size(); ++g)
                EXPECT_EQ(kept.fGroups[g].data(), fresh.fGroups[g].data()) << row.fName << " group " << g;
            matched += fresh.fResult >= 0;
        }
    }
    EXPECT_GT(matched, 50);
    TRegExp_MatcherEnd(&matcher);
    EXPECT_EQ(matcher.fState, nullptr);
    for (tova_re_node root : roots)
        TRegExp_Release(&fTree, root);
}

TEST_F(RegExpTest, MatcherGivesEachAttemptItsOwnTimeAndSurvivesMemoryFailures)
{
    tova_re_node root = Compile("(a*)*b$"sv);
    ASSERT_NE(root, nullptr);
    std::string text(40, 'a');
    text += "bx";
    TRegExpMatcher matcher{};
    for (int32_t start : {0, 1}) {
        RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);
        EXPECT_EQ(Attempt(&matcher, root, text, start).fResult, TOVA_REGEXP_TIMEOUT);
        EXPECT_EQ(RegExpTestClock::Reads(), 3u) << "attempt at " << start << " ran on the first one's time";
    }
    TRegExp_MatcherEnd(&matcher);
    RegExpTestClock::Set(0);

    tova_re_node groups = Compile("(a|b)+(c)\\2"sv);
    ASSERT_NE(groups, nullptr);
    const std::string abc = "xxabababcc";
    RegExpOutcome m;
    TovaFailEachAllocation([&] {
        // A state set up by the first attempt is reset, not made again, for the second.
        m = Attempt(&matcher, groups, abc, 0);
        if (m.fResult == TOVA_E_NOMEM)
            return false;
        m = Attempt(&matcher, groups, abc, 2);
        const bool ok = m.fResult >= 0;
        TRegExp_MatcherEnd(&matcher);
        return ok;
    }, [&] {
        EXPECT_EQ(m.fResult, TOVA_E_NOMEM);
        TRegExp_MatcherEnd(&matcher);
    });
    EXPECT_EQ(m.fResult, 10);
    EXPECT_EQ(m.fGroups[2], "c"sv);
    TRegExp_Release(&fTree, groups);
    TRegExp_Release(&fTree, root);
}

// ---- The same patterns through the script engine of the machine --------------------------------
// Rows made by tools/regexp_node_cases/gen_node_cases.js. The kernel's expressions differ from
// that engine, so those cases are left out of the table:
//  - a back-reference to a group not yet opened (\1(a)) is an octal escape here, an empty match there;
//  - a{2 and a{2,x} are syntax errors here, literals there; [] is a class of ']' here, empty there;
//  - counts read 0-prefixed numbers as octal or hexadecimal here (a{010} is 8 iterations);
//  - ., \s and \b know only ASCII line breaks, spaces and word characters here;
//  - ignoring case folds through the character set's case tables here, through Unicode there;
//  - an attempt gives up after its time limit here.
struct NodeRow {
    std::string_view fPattern;
    std::string_view fFlags;
    std::string_view fText;
    int32_t fIndex;
    int32_t fGroupCount;
    std::string_view fGroups[8];
};

const NodeRow kNodeRows[] = {
#include "regexp_node_cases.inc"
};

TEST_F(RegExpTest, AgreesWithScriptEngineOnAsciiPatterns)
{
    for (const NodeRow& row : kNodeRows) {
        SCOPED_TRACE(::testing::Message() << "/" << row.fPattern << "/" << row.fFlags << " on \"" << row.fText << "\"");
        tova_re_node root = Compile(row.fPattern, FlagsOf(row.fFlags));
        ASSERT_NE(root, nullptr);
        RegExpOutcome m = Search(root, row.fText);
        EXPECT_EQ(m.fResult, row.fIndex < 0 ? TOVA_E_NOTFOUND : row.fIndex);
        if (row.fIndex >= 0 && m.fResult >= 0) {
            ASSERT_EQ(int32_t(m.fGroups.size()), row.fGroupCount);
            for (int32_t i = 0; i < row.fGroupCount; ++i) {
                EXPECT_EQ(m.fGroups[size_t(i)].data() == nullptr, row.fGroups[i].data() == nullptr) << "group " << i;
                EXPECT_EQ(m.fGroups[size_t(i)], row.fGroups[i]) << "group " << i;
            }
        }
        TRegExp_Release(&fTree, root);
    }
}

// An attempt may be refused by the bytes a match can begin with: from every start, the first
// position where one matcher's attempts match is where a search from there (which tries every
// position in full) finds its match, with the same groups. The extra rows lie on the edges of
// the bytes known to begin a match: a loop or alternative that may match nothing, a count of
// zero, case folding, the shorthand classes, bytes above 0x7F and a wider character's first byte.
TEST_F(RegExpTest, AttemptsFindWhatAFullSearchFindsFromEveryStart)
{
    struct Row {
        std::string_view fPattern, fFlags, fText;
        int32_t fCharSet;
    };
    std::vector<Row> rows = {
        {"x{0}y"sv, ""sv, "ayb"sv, kUTF8},        {"(?:|a)b"sv, ""sv, "cab"sv, kUTF8},
        {"(?:a|\\d)z"sv, ""sv, "az5z"sv, kUTF8},  {"(a|b*)c"sv, ""sv, "xc"sv, kUTF8},
        {"ABC"sv, "i"sv, "xabc"sv, kUTF8},        {"\\s+x"sv, ""sv, "a\t\vx \x0b"sv, kUTF8},
        {"\\w\\d"sv, ""sv, "-_1\xe9" "2"sv, kLatin1}, {"\\d+?\\D"sv, ""sv, "a12b"sv, kUTF8},
        {"((a)+)?b"sv, ""sv, "ab b"sv, kUTF8},     {"\x93\xfa+"sv, ""sv, "a\x93\xfa\x93\xfa"sv, kSJIS},
        {"\\d\x94\x4e"sv, ""sv, "9\x94\x4e\xb1" "9\x94\x4e"sv, kSJIS},
        {"\\w"sv, ""sv, "\x82\x60\xb1_"sv, kSJIS}, {"$"sv, ""sv, "ab"sv, kUTF8},
        {"(?=a)\\w"sv, ""sv, "ba"sv, kUTF8},      {"\\bb"sv, ""sv, "ab b"sv, kUTF8},
    };
    for (const MatchRow& row : kMatchRows)
        if (row.fPattern != "a{3,2}"sv)  // reports its range at every compile
            rows.push_back({row.fPattern, row.fFlags, row.fText, row.fCharSet});
    for (const NodeRow& row : kNodeRows)
        rows.push_back({row.fPattern, row.fFlags, row.fText, kUTF8});
    int32_t matched = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "/" << row.fPattern << "/" << row.fFlags << " on \"" << row.fText << "\"");
        tova_re_node root = Compile(row.fPattern, FlagsOf(row.fFlags) | TOVA_REGEXP_GLOBAL, row.fCharSet);
        ASSERT_NE(root, nullptr);
        TRegExpMatcher matcher{};
        const int32_t length = Length(row.fText);
        for (int32_t from = 0; from <= length; from = TRegExp_NextCharOffset(Bytes(row.fText), length, from, row.fCharSet)) {
            const RegExpOutcome searched = Search(root, row.fText, from, row.fCharSet);
            RegExpOutcome attempted{TOVA_E_NOTFOUND, 0, {}};
            int32_t at = from;
            for (; at <= length; at = TRegExp_NextCharOffset(Bytes(row.fText), length, at, row.fCharSet)) {
                attempted = Attempt(&matcher, root, row.fText, at, row.fCharSet);
                if (attempted.fResult >= 0)
                    break;
            }
            EXPECT_EQ(attempted.fResult >= 0 ? at : TOVA_E_NOTFOUND, searched.fResult) << "from " << from;
            EXPECT_EQ(attempted.fGroups, searched.fGroups) << "from " << from;
            for (size_t g = 0; g < attempted.fGroups.size() && g < searched.fGroups.size(); ++g)
                EXPECT_EQ(attempted.fGroups[g].data(), searched.fGroups[g].data()) << "from " << from << " group " << g;
            matched += searched.fResult >= 0;
        }
        TRegExp_MatcherEnd(&matcher);
        TRegExp_Release(&fTree, root);
    }
    EXPECT_GT(matched, 300);
}

// The matcher's search from any byte, mid-character too, to the text end or a byte before it,
// answers what attempts at that byte and at each character after it up to that last byte
// answer, stepped as CharSet_StepLength steps: over cut, malformed
// and stray bytes of the multibyte sets, with expressions whose first bytes are known and not.
TEST_F(RegExpTest, MatcherSearchAnswersAsAttemptsStepByStep)
{
    const std::string_view patterns[] = {"a"sv, "\\d+"sv, "(?:x|\\d)(\\w?)"sv, "$"sv, "b*"sv, "\\s"sv};
    const std::pair<std::string_view, int32_t> texts[] = {
        {"a\x82\xa0" "1a\x82"sv, kSJIS},         {"\x82 a\x82" "a\x81\x40x5\xb1" "b\x82" "1"sv, kSJIS},
        {"\xe3\x81\x82" "a\xe3\x81"sv, kUTF8},   {"\xc3" "a1\xff" "1\xe3\x81\x82x"sv, kUTF8},
        {"\xa4\xa2" "1\x8e\xb1x\xa4" "1\xa4"sv, kEUCJP}, {"\xe9" "1 b\xa0x"sv, kLatin1},
    };
    int32_t matched = 0;
    for (std::string_view pattern : patterns) {
        for (const auto& [text, charset] : texts) {
            SCOPED_TRACE(::testing::Message() << "/" << pattern << "/ in set " << charset);
            tova_re_node root = Compile(pattern, 0, charset);
            ASSERT_NE(root, nullptr);
            const int32_t length = Length(text);
            TRegExpMatcher searcher{}, stepper{};
            for (int32_t from = -1; from <= length + 1; ++from) {
                for (const int32_t last : {length, length - 1, from + 2}) {
                    int32_t at = -7;
                    const RegExpOutcome searched = MatcherSearch(&searcher, root, text, from, last, charset, &at);
                    const int32_t bound = std::min(last, length);
                    RegExpOutcome attempted{TOVA_E_NOTFOUND, 0, {}};
                    int32_t p = from;
                    if (from >= 0 && from <= bound)
                        attempted = Attempt(&stepper, root, text, from, charset);
                    while (attempted.fResult < 0 && p >= 0 && p < bound) {
                        const char* c = text.data() + p;
                        p += uint8_t(*c) < 0x80 ? 1 : CharSet_StepLength(c, length - p, charset);
                        attempted = p <= bound ? Attempt(&stepper, root, text, p, charset)
                                               : RegExpOutcome{TOVA_E_NOTFOUND, 0, {}};
                    }
                    EXPECT_EQ(searched.fResult, attempted.fResult) << "from " << from << " to " << last;
                    EXPECT_EQ(at, p) << "from " << from << " to " << last;
                    EXPECT_EQ(searched.fGroups, attempted.fGroups) << "from " << from << " to " << last;
                    matched += searched.fResult >= 0;
                }
            }
            TRegExp_MatcherEnd(&searcher);
            TRegExp_MatcherEnd(&stepper);
            TRegExp_Release(&fTree, root);
        }
    }
    EXPECT_GT(matched, 100);
}

// A search attempts (reads the clock) only where the byte can begin a match, when the
// expression tells which bytes those are; one that may match nothing, or folds case, is
// attempted everywhere. The text's end is no start for the first kind.
TEST_F(RegExpTest, SearchAttemptsOnlyWhereAMatchCanBegin)
{
    struct Row {
        std::string_view fPattern, fFlags, fText;
        int32_t fCharSet;
        int32_t fResult;     // where the match begins
        uint32_t fAttempts;  // clock reads
    };
    const Row rows[] = {
        {"b"sv, ""sv, "aaab"sv, kUTF8, 3, 1},
        {"b"sv, ""sv, "aaaa"sv, kUTF8, TOVA_E_NOTFOUND, 0},
        {"(?:x|\\d)y"sv, ""sv, "ab1c9y"sv, kUTF8, 4, 2},
        {"(\\d+)\x94\x4e"sv, ""sv, "a\x94\x4e" "1\x82" "2\x94\x4e"sv, kSJIS, 5, 2},
        {"\\s+|\\w-"sv, ""sv, "%%_- "sv, kUTF8, 2, 1},
        {"(?:ab){1,2}c"sv, ""sv, "zzabac"sv, kUTF8, TOVA_E_NOTFOUND, 2},
        {"a"sv, ""sv, "\x82\x61" "a"sv, kSJIS, 2, 1},  // the trail byte is no start
        {"a*b"sv, ""sv, "xxb"sv, kUTF8, 2, 3},
        {"ABC"sv, "i"sv, "xyabc"sv, kUTF8, 2, 3},
        {"$"sv, ""sv, "ab"sv, kUTF8, 2, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "/" << row.fPattern << "/" << row.fFlags << " on \"" << row.fText << "\"");
        tova_re_node root = Compile(row.fPattern, FlagsOf(row.fFlags), row.fCharSet);
        ASSERT_NE(root, nullptr);
        TRegExpMatcher matcher{};
        int32_t at = -1;
        RegExpTestClock::Set(0);
        const RegExpOutcome found = MatcherSearch(&matcher, root, row.fText, 0, Length(row.fText), row.fCharSet, &at);
        EXPECT_EQ(found.fResult >= 0 ? at : found.fResult, row.fResult);
        EXPECT_EQ(RegExpTestClock::Reads(), row.fAttempts);
        TRegExp_MatcherEnd(&matcher);
        TRegExp_Release(&fTree, root);
    }
}

// Every pair of case forms of the character sets' case change folds, in UTF-8 and both ways.
TEST_F(RegExpTest, IgnoreCaseFoldsEveryPairOfTheCaseChange)
{
    auto utf8 = [](uint32_t u) {
        std::string s;
        if (u < 0x800) {
            s += char(0xC0 | (u >> 6));
        } else {
            s += char(0xE0 | (u >> 12));
            s += char(0x80 | ((u >> 6) & 0x3F));
        }
        s += char(0x80 | (u & 0x3F));
        return s;
    };
    int32_t pairs = 0, missed = 0;
    for (uint32_t u = 0x80; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        for (tova_bool upper : {tova_false, tova_true}) {
            const int32_t other = WChar_ChangeCaseUnicode(int32_t(u), upper);
            // A pair: each is the other's case form (not the one-way forms of µ or ς).
            if (other == int32_t(u) || other < 0x80 || WChar_ChangeCaseUnicode(other, !upper) != int32_t(u))
                continue;
            ++pairs;
            const std::string a = utf8(u), b = utf8(uint32_t(other));
            for (const auto& [pattern, text] : {std::pair{a, b}, std::pair{b, a}}) {
                tova_re_node root = Compile(pattern, TOVA_REGEXP_IGNORECASE);
                ASSERT_NE(root, nullptr);
                if (Search(root, text).fResult != 0 && missed++ < 5)
                    ADD_FAILURE() << std::hex << "U+" << u << " and U+" << other << " do not fold";
                TRegExp_Release(&fTree, root);
            }
        }
    }
    EXPECT_GT(pairs, 1500);
    EXPECT_EQ(missed, 0);
}

// ---- Limits -------------------------------------------------------------------------------------
TEST_F(RegExpTest, PathologicalPatternEndsAtTimeLimit)
{
    // Every way of splitting the a's is tried before the x fails the end anchor.
    tova_re_node root = Compile("(a*)*b$"sv);
    ASSERT_NE(root, nullptr);
    std::string text(40, 'a');
    text += "bx";
    RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);  // two clock reads pass the limit
    EXPECT_EQ(MatchAt(root, text, 0).fResult, TOVA_REGEXP_TIMEOUT);
    EXPECT_EQ(RegExpTestClock::Reads(), 3u) << "start, then every 1000 steps";

    RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);
    RegExpOutcome m = Search(root, text, 17);
    EXPECT_EQ(m.fResult, TOVA_E_NOTFOUND);
    EXPECT_EQ(m.fLastIndex, 0);
    EXPECT_EQ(RegExpTestClock::Reads(), 3u) << "the search stops after the first attempt that ran out";
    TRegExp_Release(&fTree, root);
}

TEST_F(RegExpTest, QuickRejectionEndsAtTimeLimit)
{
    // Looking for a long literal at every character of a long text that lacks it.
    std::string literal(8192, 'a');
    literal += 'b';
    const std::string text(size_t(4) << 20, 'a');
    for (int32_t flags : {int32_t(0), int32_t(TOVA_REGEXP_IGNORECASE)}) {
        tova_re_node root = Compile(literal, flags);
        ASSERT_NE(root, nullptr);
        RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);
        RegExpOutcome m = Search(root, text);
        EXPECT_EQ(m.fResult, TOVA_E_NOTFOUND) << flags;
        EXPECT_EQ(m.fLastIndex, 0);
        RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);
        EXPECT_TRUE(TRegExp_CanMatch(&fTree, root, Bytes(text), Length(text), kUTF8))
            << "out of time, the literal cannot be ruled out";
        RegExpTestClock::Set(kTovaRegExpTimeLimit / 2);
        EXPECT_TRUE(TRegExp_CanMatch(&fTree, root, Bytes(text), Length(text), kUTF8));
        EXPECT_EQ(RegExpTestClock::Reads(), 4u) << "the start, then reads until more than the limit has passed";
        RegExpTestClock::Set(0);
        EXPECT_FALSE(TRegExp_CanMatch(&fTree, root, Bytes(text), Length(literal), kUTF8)) << "a short look ends";
        TRegExp_Release(&fTree, root);
    }
}

TEST_F(RegExpTest, WholeSearchEndsAtTimeLimit)
{
    // Each attempt runs the text to its end and fails well inside the limit;
    // the search as a whole must not run one attempt per character.
    tova_re_node root = Compile("a.*x"sv);
    ASSERT_NE(root, nullptr);
    const std::string text = std::string(20000, 'a') + "\nx";
    RegExpTestClock::Set(1);
    RegExpOutcome m = Search(root, text);
    EXPECT_EQ(m.fResult, TOVA_E_NOTFOUND);
    EXPECT_EQ(m.fLastIndex, 0);
    EXPECT_LT(RegExpTestClock::Reads(), kTovaRegExpTimeLimit + 100) << "the search ran past its limit";
    TRegExp_Release(&fTree, root);

    // The quick rejection finds its literal only near the end, using half the limit on the way.
    const std::string literal = "x" + std::string(6400, 'y');
    root = Compile("(?:a|b)*" + literal);
    ASSERT_NE(root, nullptr);
    const std::string late = std::string(5000, 'a') + "c" + literal;
    RegExpTestClock::Set(1);
    EXPECT_EQ(Search(root, late).fResult, TOVA_E_NOTFOUND);
    EXPECT_LT(RegExpTestClock::Reads(), kTovaRegExpTimeLimit + 100) << "the attempts had a limit of their own";
    TRegExp_Release(&fTree, root);
}

TEST_F(RegExpTest, MatcherSearchKeepsOneLimitForAllItsAttempts)
{
    // Every start backtracks through all splittings of the a's after it: with
    // a limit per attempt the script's search ran about the limit per start.
    tova_re_node root = Compile("(a+)+b"sv);
    ASSERT_NE(root, nullptr);
    const std::string text(40, 'a');
    TRegExpMatcher matcher{};
    RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);
    int32_t at = -1;
    EXPECT_EQ(MatcherSearch(&matcher, root, text, 0, Length(text), kUTF8, &at).fResult, TOVA_REGEXP_TIMEOUT);
    EXPECT_EQ(at, 0) << "the first attempt used the search's time";
    EXPECT_EQ(RegExpTestClock::Reads(), 3u) << "start, then every 1000 steps";
    // The next search has its own limit again.
    RegExpTestClock::Set(kTovaRegExpTimeLimit / 2 + 1);
    EXPECT_EQ(MatcherSearch(&matcher, root, text, 5, Length(text), kUTF8, &at).fResult, TOVA_REGEXP_TIMEOUT);
    EXPECT_EQ(at, 5);
    RegExpTestClock::Set(0);
    TRegExp_MatcherEnd(&matcher);
    TRegExp_Release(&fTree, root);
}

TEST_F(RegExpTest, MissingLiteralRejectsWithoutAttempts)
{
    struct Row {
        std::string_view fPattern;
        std::string_view fFlags;
        std::string_view fText;
        bool fCanMatch;
    };
    const Row rows[] = {
        {"abc"sv, ""sv, "xxabxbcx"sv, false},
        {"abc"sv, "i"sv, "xxABCx"sv, true},
        {"x(?:ab|cd)y"sv, ""sv, "xcdy"sv, true},
        {"x(?:ab|cd)y"sv, ""sv, "xcdz"sv, false},
        {"q*z"sv, ""sv, "z"sv, true},
        {"(?:qq)+z"sv, ""sv, "z"sv, false},
        {"a(?!zz)"sv, ""sv, "a"sv, true},
        {"a(?=zz)"sv, ""sv, "a"sv, false},
        {"[q]\\d"sv, ""sv, "a"sv, true},
        {"\xa0"sv, ""sv, "\x82\xa0"sv, false},  // only as a trail byte
    };
    for (const Row& row : rows) {
        tova_re_node root = Compile(row.fPattern, FlagsOf(row.fFlags), kSJIS);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(TRegExp_CanMatch(&fTree, root, Bytes(row.fText), Length(row.fText), kSJIS) != 0, row.fCanMatch)
            << row.fPattern << " on " << row.fText;
        if (!row.fCanMatch) {
            RegExpTestClock::Set(0);
            EXPECT_EQ(Search(root, row.fText, 0, kSJIS).fResult, TOVA_E_NOTFOUND);
            EXPECT_EQ(RegExpTestClock::Reads(), 0u) << "no position was tried";
        }
        TRegExp_Release(&fTree, root);
    }
}

TEST_F(RegExpTest, GlobalSearchStartsAtLastIndex)
{
    tova_re_node root = Compile("a\\d"sv, TOVA_REGEXP_GLOBAL);
    ASSERT_NE(root, nullptr);
    std::string_view text = "a1xa2a3"sv;
    const int32_t expected[][2] = {{0, 2}, {3, 5}, {5, 7}, {TOVA_E_NOTFOUND, 0}};
    int32_t last_index = 0;
    for (const auto& step : expected) {
        RegExpOutcome m = Search(root, text, last_index);
        EXPECT_EQ(m.fResult, step[0]);
        EXPECT_EQ(m.fLastIndex, step[1]);
        last_index = m.fLastIndex;
    }
    for (int32_t beyond : {8, 100, -1}) {
        RegExpOutcome m = Search(root, text, beyond);
        EXPECT_EQ(m.fResult, TOVA_E_NOTFOUND) << beyond;
        EXPECT_EQ(m.fLastIndex, 0) << beyond;
    }
    // Without the flag the search starts at 0 whatever the last index says.
    TRegExp_SetFlags(&fTree, root, 0);
    EXPECT_EQ(Search(root, text, 5).fResult, 0);
    TRegExp_Release(&fTree, root);
}

TEST_F(RegExpTest, DeepPatternsAndLongTextsUseNoProcessorStack)
{
    // On a 256 KB stack: any recursion per nesting level would overflow it.
    RunOnSmallStack([&] {
        std::string nested;
        for (int i = 0; i < 5000; ++i)
            nested += "(?:";
        nested += 'a';
        for (int i = 0; i < 5000; ++i)
            nested += ")*";
        tova_re_node root = Compile(nested);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Search(root, "aaa"sv).fGroups[0], "aaa"sv);
        EXPECT_TRUE(TRegExp_CanMatch(&fTree, root, Bytes("b"sv), 1, kUTF8));
        TRegExp_Release(&fTree, root);

        std::string groups(300, '(');
        groups += 'a';
        groups.append(300, ')');
        root = Compile(groups);
        ASSERT_NE(root, nullptr);
        RegExpOutcome m = Search(root, "xa"sv);
        ASSERT_EQ(m.fResult, 1);
        ASSERT_EQ(m.fGroups.size(), 301u);
        EXPECT_EQ(m.fGroups[300], "a"sv);
        TRegExp_Release(&fTree, root);

        // A loop over a long text keeps its choices on the heap.
        root = Compile("(a|b)*c"sv);
        ASSERT_NE(root, nullptr);
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += (i % 3) ? 'a' : 'b';
        text += 'c';
        m = Search(root, text);
        EXPECT_EQ(m.fResult, 0);
        EXPECT_EQ(m.fGroups[0].size(), text.size());
        EXPECT_EQ(m.fGroups[1], "a"sv);
        TRegExp_Release(&fTree, root);
    });
}

TEST_F(RegExpTest, OutOfMemoryIsReportedNotTakenForNoMatch)
{
    tova_re_node root = Compile("(a|b)+(c)\\2"sv);
    ASSERT_NE(root, nullptr);
    // A failed push at start 2 must not let the search go on and report the match at 3.
    std::string text = "xxabababcc";
    RegExpOutcome m;
    TovaFailEachAllocation([&] {
        m = Search(root, text, 0);
        return m.fResult >= 0;
    }, [&] { EXPECT_EQ(m.fResult, TOVA_E_NOMEM); });
    EXPECT_EQ(m.fResult, 2);
    EXPECT_EQ(m.fGroups[2], "c"sv);
    TovaFailEachAllocation([&] {
        m = MatchAt(root, text, 2);
        return m.fResult >= 0;
    }, [&] { EXPECT_EQ(m.fResult, TOVA_E_NOMEM); });
    EXPECT_EQ(m.fResult, 10);
    TRegExp_Release(&fTree, root);
}

TEST(RegExpPositions, StepByWholeCharacters)
{
    struct Row {
        std::string_view fText;
        int32_t fCharSet;
        int32_t fOffset;
        int32_t fNext;
    };
    const Row rows[] = {
        {"\x82\xa0" "a"sv, kSJIS, 0, 2},
        {"\x82\xa0" "a"sv, kSJIS, 2, 3},
        {"\x82"sv, kSJIS, 0, 1},           // the last byte steps by one
        {"\x82\xa0"sv, kLatin1, 0, 1},
        {"\xe3\x81\x82" "a"sv, kUTF8, 0, 3},
        {"\xe3\x81"sv, kUTF8, 0, 2},       // cut short at the end: the rest of the text
        {"a\xe3\x81"sv, kUTF8, 1, 3},
        {"\xe3" "ab"sv, kUTF8, 0, 1},      // an invalid sequence counts its valid part
    };
    for (const Row& row : rows)
        EXPECT_EQ(TRegExp_NextCharOffset(Bytes(row.fText), Length(row.fText), row.fOffset, row.fCharSet), row.fNext)
            << row.fOffset;
    std::string_view text = "\x82\xa0" "a\x82\xa1"sv;
    EXPECT_EQ(TRegExp_CharsToBytes(Bytes(text), Length(text), 2, kSJIS), 3);
    EXPECT_EQ(TRegExp_CharsToBytes(Bytes(text), Length(text), 9, kSJIS), 5);
}

}  // namespace
