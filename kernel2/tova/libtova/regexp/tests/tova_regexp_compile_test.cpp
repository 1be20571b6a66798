// Compiling patterns: tree shapes, syntax errors, terminators and flags.
#include "tova_regexp_test_support.h"

#include <vector>

namespace {

using namespace tova2;

// Checks pattern compiling and flag reading, mostly through the fixture's Compile and Shape.
// Tables pair an input with the tree text, the error or the flags it must give, and SCOPED_TRACE
// names the row that broke. Expected shapes show the tree after folding, so a change to the
// folding rules breaks them just as a change to the grammar does. Some tests also run the compiled
// root through TRegExp_Exec and TRegExp_MayMatch, and one releases a tree that still holds
// expressions.
struct ShapeRow {
    std::string pattern;
    // A std::string because one expected literal holds a zero byte, at which a C string would end.
    std::string shape;
};

// Escapes that do not complete fall back to their letter: \c1 gives c1 and \x4g gives x4g, whereas
// \cJ is 4A & 1F, a line feed. Expected strings are split after a hex escape where the next letter
// would be read as one more hex digit.
TEST_F(Tova2RegExpTest, CompilesPatternsToTheirShapes)
{
    // In a quantifier's text a ? after the maximum means lazy, g gives the first capture inside
    // and their number, and w the body's width in bytes. So (a)* reads g0+1 w-1: capture 0 lies
    // inside, and a PAREN has no fixed width. The bound 010 is octal and gives 8, while \12 in a
    // class is decimal and gives the byte 0c.
    const std::vector<ShapeRow> rows = {
        {"a(b)c", "SEQ('a',SEQ(PAREN0('b'),'c'))"},
        {"abc", "'abc'"},
        {"", "EMPTY"},
        {"a|b|c", "OR('a',OR('b','c'))"},
        {"ab*c", "SEQ('a',SEQ(Q{0,2147483647 g-1+0 w1}('b',EMPTY),'c'))"},
        {"(?:ab)+?", "Q{1,2147483647? g-1+0 w2}('ab',EMPTY)"},
        {"(a)*", "Q{0,2147483647 g0+1 w-1}(PAREN0('a'),EMPTY)"},
        {"a{010}", "Q{8,8 g-1+0 w1}('a',EMPTY)"},
        {"a{2,}", "Q{2,2147483647 g-1+0 w1}('a',EMPTY)"},
        {"\\d{1,3}", "Q{1,3 g-1+0 w1}(DIGIT,EMPTY)"},
        {"a{x}", "'ax}'"},
        {"[]a]", "CLASS[]]aa]0/0"},
        {"[a-]", "CLASS[aa--]0/0"},
        {"[^a-c\\d\\W]", "CLASS^[ac]1/4"},
        {"[\\b\\x41\\12]", "CLASS[\x08\x08"
                           "AA\x0c\x0c]0/0"},
        {"(a)\\1", "SEQ(PAREN0('a'),BACKREF0)"},
        {"(?=a)(?!b)", "SEQ(PARENQ=('a'),PARENQ!('b'))"},
        {"^.$\\b\\B\\s\\S\\w\\W\\D", "SEQ(BOL,SEQ(ANY,SEQ(EOL,SEQ(WORDB,SEQ(NWORDB,SEQ(SPACE,SEQ(NSPACE,SEQ(WORD,"
                                     "SEQ(NWORD,NDIGIT)))))))))"},
        {"\\cJ\\cz\\c1\\x4g\\u0041\\n\\q", "'\n\x1a"
                                         "c1x4gA\nq'"},
        {"\\0", std::string("'") + '\0' + "'"},
        {"x(?:y|z)", "SEQ('x',OR('y','z'))"},
    };
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(Shape(row.pattern), row.shape);
    }
}

// Some of these fail for reasons that are easy to miss. \1(a) refers to a group not yet opened,
// ab) leaves a parenthesis unread when the parse stack is empty, and in [^] the bracket is the
// class's first character, so the class is never closed.
TEST_F(Tova2RegExpTest, RejectsBrokenPatterns)
{
    for (const char* pattern : {"a{2,1}", "a{1", "[z-a]", "\\1(a)", "ab)", "(a", "*a", "a**", "[ab", "a\\",
                                "(?x)", "[a-\\d]", "(?", "a|*", "[^]"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(Compile(pattern), tova_pix_nil);
        // Running out of memory answers nil too, so the code is what shows that the syntax was
        // refused.
        EXPECT_EQ(fError, TOVA_REGEXP_ERR_SYNTAX);
    }
}

TEST_F(Tova2RegExpTest, StopsAtTheTerminator)
{
    // The slash ends the pattern and is consumed, so the rest starts at the flags.
    ASSERT_NE(Compile("ab/g", TOVA_CHARSET_ISO_8859_1, '/'), tova_pix_nil);
    EXPECT_EQ(std::string(fRest, size_t(fRestLength)), "g");
    // Inside a class and after a backslash the terminator is a character.
    const tova_pix root = Compile("[/]\\//i", TOVA_CHARSET_ISO_8859_1, '/');
    ASSERT_NE(root, tova_pix_nil);
    // Of the three slashes the first is a class character, the second is escaped, and the third
    // ends the pattern.
    EXPECT_EQ(Describe(TTree_FirstChild(&fTree, root)), "SEQ(CLASS[//]0/0,'/')");
    EXPECT_EQ(std::string(fRest, size_t(fRestLength)), "i");
    // Once a terminator is asked for, reaching the end without it is a syntax error.
    EXPECT_EQ(Compile("ab", TOVA_CHARSET_ISO_8859_1, '/'), tova_pix_nil);
    EXPECT_EQ(fError, TOVA_REGEXP_ERR_SYNTAX);
}

// The bits add up: gim is 4 + 2 + 1 = 7. In gg the second g stops the reading because its bit is
// already set, and in igmi the fourth letter stays in the rest.
TEST_F(Tova2RegExpTest, ParsesFlags)
{
    struct Row {
        const char* text;
        int32_t flags;
        const char* rest;
    };
    for (const Row& row : {Row{"gim", 7, ""}, Row{"gg", 4, "g"}, Row{"mx", 1, "x"}, Row{"igmi", 7, "i"}}) {
        SCOPED_TRACE(row.text);
        const char* rest = nullptr;
        int32_t rest_length = -1;
        EXPECT_EQ(TRegExp_ParseFlags(row.text, tova_strlen(row.text), &rest, &rest_length), row.flags);
        EXPECT_EQ(std::string(rest, size_t(rest_length)), row.rest);
    }
    // Only the given length is read.
    const char* rest = nullptr;
    int32_t rest_length = -1;
    EXPECT_EQ(TRegExp_ParseFlags("gi", 1, &rest, &rest_length), 4);
    EXPECT_EQ(rest_length, 0);
}

// The star covers both bytes, hence w2, since widths count bytes and not characters. Class ends
// are ordered by their two-byte codes, here 82A0 up to 82A2.
TEST_F(Tova2RegExpTest, ReadsADoubleByteCharacterAsOneAtom)
{
    // 95 5C is one Shift_JIS character although its second byte is a backslash.
    EXPECT_EQ(Shape("\x95\x5c*", TOVA_CHARSET_SHIFT_JIS), "Q{0,2147483647 g-1+0 w2}('\x95\x5c',EMPTY)");
    EXPECT_EQ(Shape("[\x82\xa0-\x82\xa2]", TOVA_CHARSET_SHIFT_JIS), "CLASS[\x82\xa0\x82\xa2]0/0");
}

TEST_F(Tova2RegExpTest, KeepsRootFieldsAndAnswersTheAccessors)
{
    // A stale value that a successful compile has to overwrite with 0.
    fError = 5;
    const tova_pix root = Compile("(a)(?!b)c*");
    ASSERT_NE(root, tova_pix_nil);
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(TRegExp_TreeType(&fTree, root), TOVA_RETYPE_ROOT);
    // The lookahead is written as a group but takes no capture index.
    EXPECT_EQ(TRegExp_ParenCount(&fTree, root), 1);
    EXPECT_EQ(TRegExp_Flags(&fTree, root), 0);
    TRegExp_SetFlags(&fTree, root, 6);
    EXPECT_EQ(TRegExp_Flags(&fTree, root), 6);
    // The tree is SEQ(PAREN0('a'),SEQ(PARENQ!('b'),Q('c',EMPTY))). The steps below walk this shape
    // by first child and next sibling, so they depend on the folding that removed the last, empty
    // SEQ.
    const tova_pix seq = TTree_FirstChild(&fTree, root);
    const tova_pix rest = TTree_Next(&fTree, TTree_FirstChild(&fTree, seq));
    const tova_pix parenq = TTree_FirstChild(&fTree, rest);
    EXPECT_EQ(TRegExpParenQ_ParenQType(&fTree, parenq), '!');
    const tova_pix q = TTree_Next(&fTree, parenq);
    EXPECT_EQ(TRegExpQuantifier_Min(&fTree, q), 0);
    const TString c = TRegExpCharSeq_String(&fTree, TTree_FirstChild(&fTree, q));
    EXPECT_TRUE(TString_EqualsCS(c, "c"));
}

// Nesting deeper than any machine stack would take in recursion.
TEST_F(Tova2RegExpTest, CompilesAndRunsDeepNesting)
{
    // Folding drops the wrappers again, which leaves OR('a','b') right under the root.
    const int depth = 20000;
    std::string p;
    for (int i = 0; i < depth; ++i)
        p += "(?:";
    p += "a|b";
    for (int i = 0; i < depth; ++i)
        p += ")";
    // A worker thread's stack: recursion over the nesting would overflow it.
    RunOnSmallStack([&] {
        const tova_pix root = Compile(p);
        ASSERT_NE(root, tova_pix_nil);
        EXPECT_EQ(TRegExp_Exec(&fTree, root, "b", 1, 0, TOVA_CHARSET_ISO_8859_1, nullptr, 0), 1);
        // The text lacks a but has b, and one alternative is enough.
        EXPECT_TRUE(TRegExp_MayMatch(&fTree, root, "xb", 2, TOVA_CHARSET_ISO_8859_1));
    });
}

struct MayRow {
    const char* pattern;
    const char* text;
    // False where a literal that a match needs is missing. True promises no match, as a.b on ab
    // shows.
    bool may;
};

// Parts a match can do without are not held against the text: zz under a star or in a negative
// lookahead may be missing, but zz under a plus or in a positive lookahead may not.
TEST_F(Tova2RegExpTest, QuickTestRulesOutMissingLiterals)
{
    const std::vector<MayRow> rows = {
        {"abc", "xxabcx", true},  {"abc", "xxabx", false}, {"ab|cd", "cd", true},   {"ab|cd", "ac", false},
        {"a(?!zz)", "a", true},   {"(?=zz)a", "a", false}, {"x(zz)*", "x", true},   {"x(zz)+", "x", false},
        {"/ABC/i", "abc", true},  {"\\d", "", true},       {"a.b", "ab", true},
    };
    for (const MayRow& row : rows) {
        SCOPED_TRACE(row.pattern);
        std::string pattern = row.pattern;
        int32_t flags = 0;
        // A row written between slashes runs ignoring case: for /ABC/i the last slash is at 4, so
        // substr(1, 3) leaves ABC.
        if (pattern[0] == '/') {
            pattern = pattern.substr(1, pattern.rfind('/') - 1);
            flags = TOVA_REGEXP_IGNORECASE;
        }
        const tova_pix root = Compile(pattern);
        ASSERT_NE(root, tova_pix_nil);
        TRegExp_SetFlags(&fTree, root, flags);
        EXPECT_EQ(TRegExp_MayMatch(&fTree, root, row.text, tova_strlen(row.text), TOVA_CHARSET_ISO_8859_1) != 0,
                  row.may);
    }
}

// The fixture's tear-down finds any block the tree did not give back.
TEST_F(Tova2RegExpTest, ReleasesExpressionsLeftInTheTree)
{
    // A tree apart from the fixture's: its roots are not in fRoots, so nothing deletes them before
    // the release.
    TTree tree{};
    ASSERT_TRUE(TRegExp_PrepareTree(&tree));
    int32_t error = -1;
    // Both patterns own literal strings, and the first also a class's range string.
    for (const char* pattern : {"abc[de]", "x|(y)z"})
        EXPECT_NE(TRegExp_Compile(&tree, pattern, tova_strlen(pattern), TOVA_CHARSET_ISO_8859_1, -1, nullptr, nullptr,
                                  &error),
                  tova_pix_nil);
    TRegExp_ReleaseTree(&tree);
}

TEST_F(Tova2RegExpTest, QuickTestKeepsLiteralsOfInvalidBytes)
{
    // FF is no EUC-JP character, yet the matcher finds the bytes.
    const tova_pix root = Compile("\xff\xff", TOVA_CHARSET_EUC_JP);
    ASSERT_NE(root, tova_pix_nil);
    // The literal is two bytes long, so the match ends at 2 although a third FF follows.
    EXPECT_EQ(TRegExp_Exec(&fTree, root, "\xff\xff\xff", 3, 0, TOVA_CHARSET_EUC_JP, nullptr, 0), 2);
    EXPECT_TRUE(TRegExp_MayMatch(&fTree, root, "\xff\xff\xff", 3, TOVA_CHARSET_EUC_JP));
}

}  // namespace

TEST_F(Tova2RegExpTest, WritesHexEscapesInThePatternsSet)
{
    struct Row {
        std::string pattern;
        int32_t charset;
        std::string shape;
    };
    // U+3044 is 82 A2 in Shift_JIS, A4 A4 in EUC-JP, E3 81 84 in UTF-8.
    const std::vector<Row> rows = {
        {"\\u3044", TOVA_CHARSET_SHIFT_JIS, "'\x82\xa2'"},
        {"\\u3044", TOVA_CHARSET_EUC_JP, "'\xa4\xa4'"},
        {"\\u3044", TOVA_CHARSET_UTF_8, "'\xe3\x81\x84'"},
        {"[\\u3042-\\u3044]", TOVA_CHARSET_SHIFT_JIS, "CLASS[\x82\xa0\x82\xa2]0/0"},
        {"[\\u3044]", TOVA_CHARSET_UTF_8, "CLASS[\xe3\x81\x84\xe3\x81\x84]0/0"},
        {"\\xe9", TOVA_CHARSET_UTF_8, "'\xc3\xa9'"},
        {"[\\xe9]", TOVA_CHARSET_ISO_8859_1, "CLASS[\xe9\xe9]0/0"},
        {"a\\u0041", TOVA_CHARSET_EUC_JP, "'aA'"},
        // A character the set lacks matches nothing, in or out of a class.
        {"a\\u3044", TOVA_CHARSET_ISO_8859_1, "SEQ('a',CLASS[]0/0)"},
        {"\\u00e9", TOVA_CHARSET_SHIFT_JIS, "CLASS[]0/0"},
        {"[b\\u3044]", TOVA_CHARSET_ISO_8859_1, "CLASS[bb]0/0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern + " in " + std::to_string(row.charset));
        EXPECT_EQ(Shape(row.pattern, row.charset), row.shape);
    }
}
