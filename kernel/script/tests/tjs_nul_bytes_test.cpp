// Script strings that hold NUL bytes: comparisons, sorting and "+" go by the
// whole text, not by the text up to its first NUL.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class NulBytesTest : public BuiltinRunTest {};

TEST_F(NulBytesTest, ComparisonsSeeTheBytesAfterANul)
{
    ExpectRuns({
        {"var a = 'a\\0a', b = 'a\\0'; (a > b) + ',' + (a < b)", "true,false"},
        {"var a = 'a\\0b', b = 'a\\0a'; (a > b) + ',' + (b < a) + ',' + (a <= b)", "true,true,false"},
        {"var a = 'x\\0a', b = 'x\\0b', c = 'x\\0c'; (a < b) && (b < c)", "true"},
        {"var a = 'a\\0b', b = 'a\\0b'; (a < b) + ',' + (a <= b) + ',' + (a > b)", "false,true,false"},
        {"['a\\0b', 'a\\0a', 'a'].sort()[2] === 'a\\0b'", "true"},
        {"('a\\0b' + 'x').length + ',' + ('x' + 'a\\0b').length", "4,4"},
        {"var s = 'a\\0b'; s += 'c'; s.length + ',' + (s === 'a\\0bc')", "4,true"},
        {"('a\\0b' === 'a\\0c') + ',' + ('a\\0b' == 'a\\0c') + ',' + ('a\\0b' !== 'a\\0c')", "false,false,true"},
        {"var r; switch ('a\\0b') { case 'a\\0c': r = 'c'; break; case 'a\\0b': r = 'b'; } r", "b"},
    });
}

// The global functions that read their argument as text read all of it.
TEST_F(NulBytesTest, GlobalFunctionsReadTheWholeText)
{
    EXPECT_EQ(Run("encodeURI(String.fromCharCode(0))"), "%00");
    EXPECT_EQ(Run("encodeURIComponent('a\\0b')"), "a%00b");
    EXPECT_EQ(Run("escape('a\\0b')"), "a%00b");
}

// A lone Date argument keeps its milliseconds; a date's text does not have them.
TEST_F(NulBytesTest, DateOfADateKeepsItsTime)
{
    EXPECT_EQ(Run("new Date(new Date(1234)).getTime()"), "1234");
}

}  // namespace

namespace {

// On the BREK06-2nd handsets a script string is its text up to a NUL byte:
// a literal or a built-in's text that holds one ends there, and what is
// made of them has nothing after it. The master keeps the whole text.
TEST_F(NulBytesTest, TheHandsetsStringsEndAtTheirFirstNul)
{
    fThread.fClass->fFlags |= kTJSClass_TextEndsAtNul;
    ExpectRuns({
        {"'a\\0b'.length + ',' + ('a\\0b' === 'a') + ',' + '\\0'.length", "1,true,0"},
        {"('a\\0b' + 'x').length + ',' + ('a' + '\\0' + 'b')", "2,ab"},
        {"String.fromCharCode(97, 0, 98).length + ',' + unescape('a%00b').length", "1,1"},
        {"decodeURIComponent('a%00b') + ',' + 'x\\0y'.charAt(0) + ',' + escape('a\\0b')", "a,x,a"},
        {"'a\\u0000b'.split('').length + ',' + 'a\\x00b'.indexOf('b')", "1,-1"},
    });
    fThread.fClass->fFlags &= ~uint32_t(kTJSClass_TextEndsAtNul);
    ExpectRuns({
        {"'a\\0b'.length + ',' + String.fromCharCode(97, 0, 98).length + ',' + unescape('a%00b').length", "3,3,3"},
    });
}

}  // namespace
