// Regular-expression parser: tree shapes, errors, literals and flags.
#include <string>

#include "regexp_test_support.h"

using namespace std::literals;

namespace {

// Table-driven tests compile patterns in a shared fixture and compare the dumped tree, the status,
// the text left over and the container's node count. A successful compile hands back a root
// holding one use, which the test gives back with TRegExp_Release; a failed one must return null
// and leave fTree.fCount at zero. The flag-letter test works without a tree. The last two fixture
// tests stress the same paths with very deep nesting and with failing allocations.
struct TreeRow {
    // Becomes the last part of the test's name, so it has to be unique within the table and use
    // only letters, digits and underscores.
    const char* fName;
    std::string_view fPattern;
    int32_t fCharSet;
    const char* fTree;  // the root's child, as RegExpTest::Dump writes it
};

constexpr int32_t kUTF8 = TOVA_CHARSET_UTF_8;
constexpr int32_t kSJIS = TOVA_CHARSET_SHIFT_JIS;

// Expected strings show node kinds and derived values. After a quantifier, #n is the operand's
// fixed byte length: (?:ab\d)* gives #3, two literal bytes plus one digit, while (?:a.)* has no #
// because the dot varies. g1+1 says the operand holds one group, starting at group 1. In \400 the
// value would be 256, so the octal escape stops at 40, a space, and the 0 stays literal. A
// backreference counts only groups already opened, so \1(a) starts with byte 1.
const TreeRow kTreeRows[] = {
    {"EmptyPattern", ""sv, kUTF8, "EMPTY"},
    {"LiteralsJoin", "abc"sv, kUTF8, "'abc'"},
    {"StarTakesLastChar", "ab*"sv, kUTF8, "SEQ('a',Q{0,*}#1('b'))"},
    {"LiteralsJoinBeforeQuantifier", "abc*"sv, kUTF8, "SEQ('ab',Q{0,*}#1('c'))"},
    {"EmptyAlternative", "a|"sv, kUTF8, "ALT('a',EMPTY)"},
    {"AlternativesNest", "a|b|c"sv, kUTF8, "ALT('a',ALT('b','c'))"},
    {"EmptyGroup", "()"sv, kUTF8, "P0(EMPTY)"},
    {"GroupsInOpeningOrder", "((a)b)(c)"sv, kUTF8, "SEQ(P0(SEQ(P1('a'),'b')),P2('c'))"},
    {"BraceWithoutDigitIsLiteral", "a{x}"sv, kUTF8, "'a{x}'"},
    {"OpenRange", "a{2,}"sv, kUTF8, "Q{2,*}#1('a')"},
    {"OctalCount", "a{010}"sv, kUTF8, "Q{8,8}#1('a')"},
    {"HexCount", "a{0x10}"sv, kUTF8, "Q{16,16}#1('a')"},
    {"LazyRange", "a{2,3}?"sv, kUTF8, "Q{2,3}?#1('a')"},
    {"BraceAfterQuantifierIsLiteral", "a*{"sv, kUTF8, "SEQ(Q{0,*}#1('a'),'{')"},
    {"CloseBracketFirstInClass", "[]a]"sv, kUTF8, "[] a]"},
    {"DashBeforeCloseBracket", "[a-]"sv, kUTF8, "[a -]"},
    {"DashAfterShorthand", "[\\d-a]"sv, kUTF8, "[\\d - a]"},
    {"NegatedClass", "[^\\dx-z]"sv, kUTF8, "[^\\d x-z]"},
    {"BackspaceInClass", "[\\b]"sv, kUTF8, "[\\x{8}]"},
    {"BackrefBeforeGroupIsOctal", "\\1(a)"sv, kUTF8, "SEQ('\\x01',P0('a'))"},
    {"BackrefToOpenedGroup", "(a)\\1"sv, kUTF8, "SEQ(P0('a'),\\1)"},
    {"BackrefToGroupStillOpen", "(a\\1)"sv, kUTF8, "P0(SEQ('a',\\1))"},
    {"BackrefBeyondGroupsIsOctal", "(a)\\2"sv, kUTF8, "SEQ(P0('a'),'\\x02')"},
    {"EightIsItself", "\\8"sv, kUTF8, "'8'"},
    {"OctalStopsBelow256", "\\400"sv, kUTF8, "' 0'"},
    {"ControlLetter", "\\cA"sv, kUTF8, "'\\x01'"},
    {"ControlWithoutLetter", "\\c1"sv, kUTF8, "'c1'"},
    {"HexEscape", "\\x41"sv, kUTF8, "'A'"},
    {"ShortHexIsLetter", "\\x4"sv, kUTF8, "'x4'"},
    {"UnicodeEscapeToUTF8", "\\u00e9"sv, kUTF8, "'\\xc3\\xa9'"},
    {"UnicodeEscapeToShiftJIS", "\\uff21"sv, kSJIS, "'\\x82`'"},
    {"UnicodeEscapeWithoutMapping", "\\u00e9"sv, kSJIS, "'u00e9'"},
    {"OctalHighToUTF8", "\\351"sv, kUTF8, "'\\xc3\\xa9'"},
    {"LookaheadsAndNonCapture", "(?=a)(?!b)(?:c|d)"sv, kUTF8, "SEQ((?=('a'),SEQ((?!('b'),ALT('c','d')))"},
    {"Anchors", "^a$"sv, kUTF8, "SEQ(^,SEQ('a',$))"},
    {"FixedLengthSequence", "(?:ab\\d)*"sv, kUTF8, "Q{0,*}#3(SEQ('ab',\\d))"},
    {"AnyVariesInLength", "(?:a.)*"sv, kUTF8, "Q{0,*}(SEQ('a',.))"},
    {"NestedSequenceVaries", "(?:(?:a\\d)b)*"sv, kUTF8, "Q{0,*}(SEQ(SEQ('a',\\d),'b'))"},
    {"QuantifiedGroup", "(a)(b|c)*"sv, kUTF8, "SEQ(P0('a'),Q{0,*} g1+1(P1(ALT('b','c'))))"},
    {"MultiByteCharIsOneAtom", "\x82\xa0*"sv, kSJIS, "Q{0,*}#2('\\x82\\xa0')"},
    {"MultiByteRange", "[\x82\xa0-\x82\xf1]"sv, kSJIS, "[\\x{82a0}-\\x{82f1}]"},
    {"UTF8Range", "[\xc3\xa0-\xc3\xbf]"sv, kUTF8, "[\\x{c3a0}-\\x{c3bf}]"},
    {"EscapedSlashInWholeText", "a\\/b"sv, kUTF8, "'a/b'"},
};

// WithParamInterface is used instead of TestWithParam because RegExpTest already brings the test
// base class, and a second one would make it ambiguous.
class RegExpTreeTest : public RegExpTest, public ::testing::WithParamInterface<TreeRow> {};

TEST_P(RegExpTreeTest, CompilesToTree)
{
    const TreeRow& row = GetParam();
    int32_t status = -1;
    tova_re_node root = Compile(row.fPattern, 0, row.fCharSet, &status);
    // An assertion that stops the test, since the lines below read through root.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(status, TOVA_REGEXP_ERR_NONE);
    EXPECT_EQ(TRegExp_TreeType(&fTree, root), TOVA_RETYPE_ROOT);
    EXPECT_EQ(TRegExp_Flags(&fTree, root), 0);
    ASSERT_NE(root->fFirstChild, nullptr);
    // The root has exactly one child; sequences and alternatives are nested below it as SEQ and
    // ALT nodes, not laid out as siblings.
    EXPECT_EQ(root->fFirstChild->fNext, nullptr);
    EXPECT_EQ(Dump(root->fFirstChild), row.fTree);
    // The root's single use is given back here, which frees the root and everything under it.
    TRegExp_Release(&fTree, root);
}

// The lambda names each case after its row, so a failure reports StarTakesLastChar and not an
// index.
INSTANTIATE_TEST_SUITE_P(Patterns, RegExpTreeTest, ::testing::ValuesIn(kTreeRows),
                         [](const auto& p) { return std::string(p.param.fName); });

struct ErrorRow {
    const char* fName;
    std::string_view fPattern;
};

// Each row must fail on syntax alone. a{08} fails because the leading 0 selects octal: the number
// ends before the 8, where a comma or closing brace is needed. a{0x} has a digit after the brace,
// so it is taken as a count, yet no hexadecimal digit follows. In a*?+ the question mark belongs
// to the star, which leaves the plus without an operand. [a-\d] is refused although [\d-a] is
// accepted in the tree table.
const ErrorRow kErrorRows[] = {
    {"CloseParenAlone", ")"sv},   {"UnknownGroupKind", "(?x)"sv},  {"StarFirst", "*a"sv},
    {"DoubleStar", "a**"sv},      {"PlusAfterLazy", "a*?+"sv},     {"UnclosedCount", "a{2"sv},
    {"CountMaxNotDigit", "a{2,x}"sv}, {"OctalCountStopsAtEight", "a{08}"sv}, {"HexPrefixWithoutDigit", "a{0x}"sv},
    {"ReversedRange", "[z-a]"sv}, {"ShorthandEndsRange", "[a-\\d]"sv}, {"UnclosedClass", "[abc"sv},
    {"RangeAtEnd", "[a-"sv},      {"BackslashAtEnd", "a\\"sv},     {"BackslashAtEndOfClass", "[a\\"sv},
    {"UnclosedGroup", "(a"sv},    {"UnopenedGroup", "a)"sv},       {"QuantifierInGroupStart", "(*)"sv},
};

class RegExpErrorTest : public RegExpTest, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(RegExpErrorTest, IsSyntaxError)
{
    std::string_view pattern = GetParam().fPattern;
    const uint8_t* rest = Bytes("untouched");
    // An arbitrary value that the call has to leave alone when it fails.
    int32_t rest_length = 77;
    int32_t status = -1;
    // Calls the compiler directly to pass the rest outputs. The -1 means no closing character, so
    // the whole text is the pattern; the literal test below passes a slash there.
    tova_re_node root =
        TRegExp_Compile(&fTree, Bytes(pattern), Length(pattern), TOVA_CHARSET_UTF_8, -1, &rest, &rest_length, &status);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(status, TOVA_REGEXP_ERR_SYNTAX);
    EXPECT_EQ(rest_length, 77) << "the rest is written only on success";
    // The fixture is new for each case, so any node still counted here was made by this failed
    // compile.
    EXPECT_EQ(fTree.fCount, 0) << "every node made is freed";
}

INSTANTIATE_TEST_SUITE_P(Patterns, RegExpErrorTest, ::testing::ValuesIn(kErrorRows),
                         [](const auto& p) { return std::string(p.param.fName); });

// fRest is compared only for rows that compile; failing rows leave it empty.
struct LiteralRow {
    std::string_view fSource;  // the text after the opening slash
    bool fCompiles;
    std::string_view fRest;
};

// With a slash as the closing character, the pattern ends at the first slash that is neither
// escaped nor inside a class. For a\/b/gi; that is the second slash, leaving gi; for the caller to
// read as flags. Rows fail when the text runs out before a closing slash, as in abc, or when the
// pattern itself is wrong, as in a)/.
TEST_F(RegExpTest, ScriptLiteralEndsAtItsSlash)
{
    const LiteralRow rows[] = {
        {"a\\/b/gi;"sv, true, "gi;"sv},
        {"[/]/"sv, true, ""sv},
        {"a/"sv, true, ""sv},
        {"(a|b)/m"sv, true, "m"sv},
        {"a)/"sv, false, {}},
        {"abc"sv, false, {}},
        {"[/"sv, false, {}},
    };
    for (const LiteralRow& row : rows) {
        const uint8_t* rest = nullptr;
        int32_t rest_length = -1;
        int32_t status = -1;
        tova_re_node root = TRegExp_Compile(&fTree, Bytes(row.fSource), Length(row.fSource), TOVA_CHARSET_UTF_8, '/',
                                            &rest, &rest_length, &status);
        EXPECT_EQ(root != nullptr, row.fCompiles) << row.fSource;
        // A failed row has no rest to compare and no root to release.
        if (!root) {
            EXPECT_EQ(status, TOVA_REGEXP_ERR_SYNTAX) << row.fSource;
            continue;
        }
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(rest), size_t(rest_length)), row.fRest) << row.fSource;
        TRegExp_Release(&fTree, root);
    }
    // The slash inside a class and the escaped slash are part of the pattern.
    std::string_view source = "[/]x\\/y/"sv;
    // The three outputs are null here, so this call also requires that a caller may leave them
    // out.
    tova_re_node root = TRegExp_Compile(&fTree, Bytes(source), Length(source), TOVA_CHARSET_UTF_8, '/', nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Dump(root->fFirstChild), "SEQ([/],'x/y')");
    TRegExp_Release(&fTree, root);
}

// The expected values show the bits: i; gives 2 and gg gives 4, which leaves 1 for m, and all
// three together make 7 in either order. A repeated letter ends the reading just as a foreign one
// does, so gg reads one g and leaves the other in the rest.
TEST(RegExpFlags, ReadsUpToThreeDistinctLetters)
{
    struct Row {
        std::string_view fText;
        int32_t fFlags;
        std::string_view fRest;
    };
    const Row rows[] = {
        {"gim"sv, 7, ""sv}, {"mig"sv, 7, ""sv}, {"gg"sv, 4, "g"sv}, {"x"sv, 0, "x"sv},
        {"gimg"sv, 7, "g"sv}, {"i;"sv, 2, ";"sv}, {""sv, 0, ""sv},
    };
    for (const Row& row : rows) {
        const uint8_t* rest = nullptr;
        int32_t rest_length = -1;
        EXPECT_EQ(TRegExp_ParseFlags(Bytes(row.fText), Length(row.fText), &rest, &rest_length), row.fFlags)
            << row.fText;
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(rest), size_t(rest_length)), row.fRest) << row.fText;
    }
}

// Uses run 1 after compiling, 2 after AddRef, 1 after the first release and 0 after the second.
// Only the last step may free nodes.
TEST_F(RegExpTest, RootCountsItsUsers)
{
    tova_re_node root = Compile("(a)(b)"sv);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TRegExp_ParenCount(&fTree, root), 2);
    TRegExp_AddRef(&fTree, root);
    TRegExp_Release(&fTree, root);
    EXPECT_GT(fTree.fCount, 0) << "one user left";
    TRegExp_Release(&fTree, root);
    EXPECT_EQ(fTree.fCount, 0);
}

TEST_F(RegExpTest, DeepNestingCompilesWithoutRecursion)
{
    // The small stack makes recursion per nesting level fail visibly. It covers compiling and also
    // the release, which has to walk a tree 5000 groups deep.
    RunOnSmallStack([&] {
        std::string pattern(5000, '(');
        pattern += 'a';
        pattern.append(5000, ')');
        tova_re_node root = Compile(pattern);
        // Inside the lambda a failed assertion returns from the lambda only, not from the test
        // body.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(TRegExp_ParenCount(&fTree, root), 5000);
        TRegExp_Release(&fTree, root);

        // The error path gets the same depth: 5000 open groups and 100 alternatives are pending
        // when the unclosed class fails, and all of that has to be dropped on the small stack too.
        std::string unclosed(5000, '(');
        unclosed.append(100, '|');
        unclosed += "[a";
        int32_t status = 0;
        EXPECT_EQ(Compile(unclosed, 0, TOVA_CHARSET_UTF_8, &status), nullptr);
        EXPECT_EQ(status, TOVA_REGEXP_ERR_SYNTAX);
    });
}

TEST_F(RegExpTest, OutOfMemoryFreesThePartialTree)
{
    // One pattern mixes groups, alternatives, a class, a lazy range, a backreference, a lookahead
    // and literals, so the failing allocations fall in many different parts of the parser.
    const std::string_view pattern = "(a|bc)*[x-z\\d]{2,3}?\\1(?=q)abc|(?:de)+"sv;
    tova_re_node root = nullptr;
    int32_t status = -1;
    TovaFailEachAllocation(
        [&] {
            root = Compile(pattern, 0, TOVA_CHARSET_UTF_8, &status);
            return root != nullptr;
        },
        [&] {
            // The error has to be the memory one, not a syntax error, and the nodes made before
            // the failing allocation must be gone.
            EXPECT_EQ(status, TOVA_REGEXP_ERR_MEMORY);
            EXPECT_EQ(fTree.fCount, 0);
        },
        [&] {
            // A literal that could not be joined for memory stays split; the tree still matches.
            RegExpOutcome m = Search(root, "bcbcx1bcqabc"sv);
            EXPECT_EQ(m.fResult, 0);
            TRegExp_Release(&fTree, root);
            // Cleared because the tree was just freed; the root checked after the loop has to come
            // from a later attempt.
            root = nullptr;
        });
    ASSERT_NE(root, nullptr);
    // The tree with its literals fully joined, abc being one node. The dump writes \d ahead of x-z
    // although the pattern has them the other way round.
    EXPECT_EQ(Dump(root->fFirstChild),
              "ALT(SEQ(Q{0,*} g0+1(P0(ALT('a','bc'))),SEQ(Q{2,3}?([\\d x-z]),SEQ(\\1,SEQ((?=('q'),'abc')))),"
              "Q{1,*}#2('de'))");
    TRegExp_Release(&fTree, root);
}

}  // namespace
