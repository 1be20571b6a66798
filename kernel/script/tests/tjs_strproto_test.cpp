// The String built-in through its native routines: character positions in
// multi-byte sets, searching, cutting, splitting, replacement patterns,
// regular-expression members, case and the HTML wrappers.
#include "script/tests/tjs_builtin_fixture.h"
#include "script/tjs_gc.h"

namespace {

class StringBuiltinTest : public BuiltinTest {};

// "あいう" in Shift_JIS and in UTF-8.
const char kKanaSJIS[] = "\x82\xA0\x82\xA2\x82\xA4";
const char kKanaUTF8[] = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";

TEST_F(StringBuiltinTest, ShiftJISPositionsCountCharacters)
{
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const TJSValue kana = S(kKanaSJIS);
    EXPECT_EQ(T(Call(kana, "charAt", {I(1)})), "\x82\xA2");
    EXPECT_EQ(T(Call(kana, "charAt", {I(3)})), "");
    EXPECT_EQ(T(Call(kana, "charCodeAt", {I(2)})), "12358");  // U+3046
    EXPECT_EQ(T(Call(kana, "indexOf", {S("\x82\xA4")})), "2");
    // The second byte of a kana is no position: "\xA2" never matches inside "い".
    EXPECT_EQ(T(Call(kana, "indexOf", {S("\xA2")})), "-1");
    EXPECT_EQ(T(Call(kana, "substring", {I(1), I(2)})), "\x82\xA2");
    EXPECT_EQ(Elements(Call(kana, "split", {S("")})), "\x82\xA0|\x82\xA2|\x82\xA4");
    // A trail byte below 0x80 ("\x81\x40", the wide space) belongs to its character.
    const TJSValue space = S("a\x81\x40@\x81\x40");
    EXPECT_EQ(T(Call(space, "indexOf", {S("@")})), "2");
    EXPECT_EQ(T(Call(space, "lastIndexOf", {S("@")})), "2");
    EXPECT_EQ(T(Call(space, "slice", {I(1), I(3)})), "\x81\x40@");
    EXPECT_EQ(Elements(Call(space, "split", {S("")})), "a|\x81\x40|@|\x81\x40");
    EXPECT_EQ(Elements(Call(space, "split", {S("@")})), "a\x81\x40|\x81\x40");

    const TJSValue wrapper = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &kana));
    TJSObject_AddGCLock(fThread.fClass, TJSObject(wrapper.fWord1), -1);
    EXPECT_EQ(T(Get(TJSObject(wrapper.fWord1), "length")), "3");
    EXPECT_EQ(T(Get(TJSObject(wrapper.fWord1), "-1")), "3");
    EXPECT_EQ(T(Get(TJSObject(wrapper.fWord1), "2")), "\x82\xA4");
    EXPECT_EQ(Get(TJSObject(wrapper.fWord1), "3").fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(Get(TJSObject(wrapper.fWord1), "01").fKind, JS_PRM_UNDEFINED);
    // A string value's length, read without a wrapper, counts the same; the prototype's does not show.
    EXPECT_EQ(Show(std::string("'") + kKanaSJIS + "'.length"), "3");
    EXPECT_EQ(Show("String.prototype.length = 9; String.prototype.size = 4; 'ab'.length + ':' + 'ab'.size"), "2:4");
    EXPECT_EQ(Show("(5).length + ':' + true.length"), "undefined:undefined");
}

// lastIndexOf over one-byte text and over text with multi-byte characters:
// the position argument in every form it comes in, and walks back from the end.
TEST_F(StringBuiltinTest, LastIndexOfTable)
{
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const std::string a = "\x82\xA0", i = "\x82\xA2";
    const struct {
        std::string fSource, fResult;
    } rows[] = {
        {"'abcabc'.lastIndexOf('')", "6"},
        {"'abcabc'.lastIndexOf('', 2)", "2"},
        {"'abcabc'.lastIndexOf('', 99)", "6"},
        {"'abcabc'.lastIndexOf('', -4)", "0"},
        {"'abcabc'.lastIndexOf('', 0 / 0)", "6"},
        {"''.lastIndexOf('')", "0"},
        {"''.lastIndexOf('a')", "-1"},
        {"'abcabc'.lastIndexOf('abc')", "3"},
        {"'abcabc'.lastIndexOf('abc', 2)", "0"},
        {"'abcabc'.lastIndexOf('abc', 3)", "3"},
        {"'abcabc'.lastIndexOf('bc', 99)", "4"},
        {"'abcabc'.lastIndexOf('bc', 1 / 0)", "4"},
        {"'abcabc'.lastIndexOf('ab', -1 / 0)", "0"},
        {"'abcabc'.lastIndexOf('bc', -1)", "-1"},
        {"'abcabc'.lastIndexOf('a', 0)", "0"},
        {"'abcabc'.lastIndexOf('c', 0 / 0)", "5"},
        {"'abcabc'.lastIndexOf('c', 'x')", "5"},
        {"'abcabc'.lastIndexOf('c', '4')", "2"},
        {"'abcabc'.lastIndexOf('c', 4.9)", "2"},
        {"'abcabc'.lastIndexOf('abcabcd')", "-1"},
        {"'aaaa'.lastIndexOf('aa')", "2"},
        {"'aaaa'.lastIndexOf('aa', 1)", "1"},
        {"'abc'.lastIndexOf('C')", "-1"},
        {"String.prototype.lastIndexOf.call(12312, 12)", "3"},
        {"var t = 'x;yy;z;'; var r = ''; for (var at = t.lastIndexOf(';'); at >= 0;"
         " at = at > 0 ? t.lastIndexOf(';', at - 1) : -1) r += at; r",
         "641"},
        {"'" + a + "b" + i + "b'.lastIndexOf('b')", "3"},
        {"'" + a + "b" + i + "b'.lastIndexOf('b', 2)", "1"},
        {"'" + a + "b" + i + "b'.lastIndexOf('" + i + "')", "2"},
        {"'" + a + "b" + i + "b'.lastIndexOf('\xA2')", "-1"},
        {"'" + a + "b" + i + "b'.lastIndexOf('', 99)", "4"},
        {"'" + a + a + "'.lastIndexOf('" + a + "', 0 / 0)", "1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Show(row.fSource), row.fResult) << row.fSource;
}

// Positions found in one string serve the next member on it, backwards and
// forwards, across a one-byte prefix and the multi-byte characters after it.
TEST_F(StringBuiltinTest, PositionsCarriedFromMemberToMember)
{
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const std::string a = "\x82\xA0", i = "\x82\xA2";
    EXPECT_EQ(Show("var s = 'abc" + a + i + "de';"
                   "s.charAt(2) + s.slice(-2) + s.charAt(1) + s.substring(3, 5) + s.charAt(0) + s.slice(-4, -1)"
                   " + s.substr(-3, 2) + s.charAt(6) + s.charAt(4) + s.charAt(3) + s.substring(2, 4)"),
              "cdeb" + a + i + "a" + a + i + "d" + i + "de" + i + a + "c" + a);
    EXPECT_EQ(Show("var t = 'abcdefgh'; t.slice(-3) + t.substring(1, 3) + t.slice(-1) + t.charAt(7) + t.substring(6)"
                   " + t.charAt(8) + t.slice(-9, 2)"),
              "fghbchhghab");
    // A count kept for one string is not another's of the same byte length.
    EXPECT_EQ(Show("var u = 'abcdefgh', v = 'ab" + a + i + "cd'; u.slice(-1) + v.slice(-1) + u.slice(-2, -1)"),
              "hdg");
    // Positions and counts kept for several strings at once, taken in turn, each serve only their own.
    const std::string strings = "var u = 'abcdefgh', v = 'ab" + a + i + "cd', w = '" + a + "x" + i + a + "yz';";
    EXPECT_EQ(Show(strings + "v.charAt(3) + u.slice(-2) + v.slice(-3) + w.charAt(3) + u.charAt(1) + v.charAt(2)"
                             " + w.slice(-2) + v.substring(1, 3) + u.slice(-8, 1) + w.charAt(1) + v.slice(-1)"),
              i + "gh" + i + "cd" + a + "b" + a + "yz" + "b" + a + "a" + "x" + "d");
    // An occurrence found is where the next search on from it starts, in
    // turn with the other strings' searches and cuts.
    EXPECT_EQ(Show("var s = '" + a + "x" + i + "yx" + a + i + "x', t = 'x" + i + "x', out = '', at = -1, bt = -1;"
                   "while ((at = s.indexOf('x', at + 1)) >= 0) {"
                   " bt = t.indexOf('x', bt + 1); out += at + ':' + bt + s.charAt(at + 1) + s.slice(-1) + ' '; }"
                   "out + '|' + s.indexOf('x', 2) + s.indexOf('x', 5) + s.indexOf('" + i + "', 3)"
                   " + s.replace('x', function (m, k) { return k; }).length"),
              "1:0" + i + "x 4:2" + a + "x 7:-1x |476" + "8");
}

// The noted positions hold their strings: the two used last are kept, the
// one used longest ago is let go when a third comes, and forgetting lets all go.
TEST_F(StringBuiltinTest, NotedPositionsHoldTheTwoStringsUsedLast)
{
    TJSString s[4];
    for (TJSString& one : s)
        ASSERT_NE(one = TJSString_NewCS("abcdef"), 0u);
    const auto held = [&] {
        std::string marks;
        for (TJSString one : s)
            marks += TJSString_RefCount(one) == 2 ? 'h' : TJSString_RefCount(one) == 1 ? '-' : '?';
        return marks;
    };
    TJSBuiltin_NoteCharOffset(&fThread, s[0], 1, 1);
    TJSBuiltin_NoteCharOffset(&fThread, s[1], 2, 2);
    EXPECT_EQ(held(), "hh--");
    TJSBuiltin_NoteCharOffset(&fThread, s[2], 3, 3);
    EXPECT_EQ(held(), "-hh-");
    // A string used again becomes the latest: the other one goes next.
    EXPECT_EQ(TJSBuiltin_StringCharCount(&fThread, s[1], "abcdef", 6), 6);
    TJSBuiltin_NoteCharOffset(&fThread, s[3], 4, 4);
    EXPECT_EQ(held(), "-h-h");
    TJSBuiltin_ForgetCharOffset(fThread.fClass);
    EXPECT_EQ(held(), "----");
    for (TJSString one : s)
        TJSString_Release(one, -1);
}

// Counting and finding characters takes runs of one-byte characters eight at
// a time: the answers equal a walk of one character at a time, whatever the
// run lengths around the multi-byte characters, a half-width kana and the
// byte 0x80 (one byte each, neither below 0x80) and a text that ends inside a
// character.
TEST_F(StringBuiltinTest, CharacterCountsAndOffsetsAcrossRunsOfOneByte)
{
    const int32_t sjis = kTJSCharSet_ShiftJIS;
    const auto walk_offset = [&](const std::string& t, int32_t index) {
        int32_t at = 0;
        for (int32_t i = 0; i < index && at < int32_t(t.size()); ++i)
            at += TJSCore_CharStep(t.data() + at, int32_t(t.size()) - at, sjis);
        return at;
    };
    const auto walk_count = [&](const std::string& t) {
        int32_t count = 0;
        for (int32_t at = 0; at < int32_t(t.size()); ++count)
            at += TJSCore_CharStep(t.data() + at, int32_t(t.size()) - at, sjis);
        return count;
    };
    const std::string others[] = {"\x82\xA0", "\xB1", "\x80", "\x82"};
    for (int32_t run = 0; run <= 17; ++run) {
        for (const std::string& other : others) {
            const std::string ascii(size_t(run), 'a');
            const std::string texts[] = {ascii, ascii + other, other + ascii, ascii + other + ascii + "\x82\xA2" + ascii};
            for (const std::string& t : texts) {
                const int32_t length = int32_t(t.size());
                const int32_t count = TJSBuiltin_CharCount(t.data(), length, sjis);
                ASSERT_EQ(count, walk_count(t)) << run << " " << t;
                for (int32_t index = -1; index <= count + 1; ++index)
                    ASSERT_EQ(TJSBuiltin_CharOffset(t.data(), length, index, sjis), walk_offset(t, index))
                        << run << " " << t << " " << index;
            }
        }
    }
}

TEST_F(StringBuiltinTest, UTF8CodesRoundTrip)
{
    fContext.fCharSet = kTJSCharSet_UTF8;
    const TJSObject string = GlobalObject("String");
    int32_t status = 0;
    const TJSValue a = CallFunction(TJSObject(Get(string, "fromCharCode").fWord1), U(), {I(0x3042), I(0x41)}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(T(a), "\xE3\x81\x82" "A");
    EXPECT_EQ(T(Call(S(kKanaUTF8), "charCodeAt", {I(0)})), "12354");
    EXPECT_EQ(T(Call(S(kKanaUTF8), "charCodeAt", {I(5)})), "NaN");
    EXPECT_EQ(T(Call(S(kKanaUTF8), "slice", {I(-1)})), "\xE3\x81\x86");
}

// A short call writes its codes aside, a long one through the builder: the
// same text either way, multi-byte codes and unconvertible ones included.
TEST_F(StringBuiltinTest, FromCharCodeWritesTheSameTextAtAnyCount)
{
    const struct {
        int32_t fCharSet;
        const char* fCode;  // one argument
        std::string fText;  // its text
    } kinds[] = {
        {kTJSCharSet_UTF8, "0x3042", "\xE3\x81\x82"},
        {kTJSCharSet_ShiftJIS, "0x3042", "\x82\xA0"},
        {kTJSCharSet_ShiftJIS, "65 + 65536", "A"},
        {kTJSCharSet_ShiftJIS, "'x'", std::string(1, '\0')},
    };
    for (const auto& kind : kinds) {
        fContext.fCharSet = kind.fCharSet;
        for (const int32_t count : {0, 1, 15, 16, 17, 40}) {
            std::string call = "String.fromCharCode(";
            std::string expected;
            for (int32_t i = 0; i < count; ++i) {
                call += (i ? ", " : "") + std::string(kind.fCode);
                expected += kind.fText;
            }
            const TJSValue v = Eval(call + ")");
            ASSERT_EQ(v.fKind, JS_PRM_STRING) << call;
            EXPECT_EQ(T(v), expected) << kind.fCode << " x " << count;
            EXPECT_EQ(v.fWords.fWord2, int32_t(expected.size())) << kind.fCode << " x " << count;
        }
    }
}

// Every member reads its this and its text arguments under a reference of
// its own and gives it back: a string held elsewhere keeps its count, one
// made for the call (a number's text) goes with it.
TEST_F(StringBuiltinTest, MembersGiveBackTheReferencesTheyRead)
{
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const TJSValue s = S(kKanaSJIS);
    SetGlobal("s", s);
    const TJSString held = TJSString(s.fWord1);
    const int32_t count = TJSString_RefCount(held);
    const char* const sources[] = {
        "s.indexOf(s) + s.indexOf('\x82\xA2', 1) + s.lastIndexOf(s.charAt(2))",
        "s.charCodeAt(1) + s.slice(-2).length + s.substring(1, 2) + s.substr(0, 1)",
        "s.concat(s, 5).split(s).length + s.localeCompare(s) + s.toUpperCase() + s.search('a')",
        "'a12'.indexOf(12) + new String(s).indexOf(s) + String.prototype.slice.call(345, 1)",
    };
    for (const char* source : sources) {
        int32_t status = 0;
        Run(source, &status);
        EXPECT_EQ(status, 0) << source << ": " << fErrorName << " " << fErrorMessage;
        // The noted positions and a wrapper hold it too, until they go.
        TJSBuiltin_ForgetCharOffset(fThread.fClass);
        TJSGC_Collect(fThread.fClass, TOVA_JSGC_GEN_TEMPORARY);
        EXPECT_EQ(TJSString_RefCount(held), count) << source;
    }
}

TEST_F(StringBuiltinTest, SearchingAndCutting)
{
    const TJSValue abc = S("abc");
    EXPECT_EQ(T(Call(abc, "indexOf", {S(""), I(10)})), "3");
    EXPECT_EQ(T(Call(abc, "indexOf", {S("c"), I(-4)})), "2");
    EXPECT_EQ(T(Call(abc, "indexOf", {S("c"), I(3)})), "-1");
    EXPECT_EQ(T(Call(abc, "lastIndexOf", {S("c"), I(-5)})), "-1");
    EXPECT_EQ(T(Call(S("abcabc"), "lastIndexOf", {S("b")})), "4");
    EXPECT_EQ(T(Call(S("abcabc"), "lastIndexOf", {S("b"), I(3)})), "1");
    EXPECT_EQ(T(Call(S("abcabc"), "lastIndexOf", {S("b"), D(NAN)})), "4");
    EXPECT_EQ(T(Call(abc, "lastIndexOf", {S(""), I(1)})), "1");
    EXPECT_EQ(T(Call(abc, "lastIndexOf", {S("")})), "3");

    const TJSValue s = S("abcdef");
    EXPECT_EQ(T(Call(s, "slice", {I(-2)})), "ef");
    EXPECT_EQ(T(Call(s, "slice", {I(1), I(-1)})), "bcde");
    EXPECT_EQ(T(Call(s, "slice", {I(4), I(2)})), "");
    EXPECT_EQ(T(Call(s, "slice", {I(-2), I(0)})), "");
    EXPECT_EQ(T(Call(s, "slice", {I(0), I(-6)})), "");
    EXPECT_EQ(T(Call(s, "substring", {I(4), I(1)})), "bcd");
    EXPECT_EQ(T(Call(s, "substring", {I(-3), I(2)})), "ab");
    EXPECT_EQ(T(Call(s, "substring", {I(2), D(INFINITY)})), "cdef");
    EXPECT_EQ(T(Call(s, "substr", {I(-3), I(2)})), "de");
    EXPECT_EQ(T(Call(s, "substr", {I(2), I(-1)})), "");
    EXPECT_EQ(T(Call(s, "substr", {I(4)})), "ef");
    EXPECT_EQ(T(Call(abc, "charAt", {I(-1)})), "");
    EXPECT_EQ(T(Call(abc, "charAt", {})), "a");
    EXPECT_EQ(T(Call(abc, "charCodeAt", {I(3)})), "NaN");
    EXPECT_EQ(T(Call(abc, "concat", {I(1), S("x"), D(0.5)})), "abc1x0.5");
    EXPECT_EQ(T(Call(S("a"), "localeCompare", {S("b")})), "-1");
    EXPECT_EQ(T(Call(S("b"), "localeCompare", {S("b")})), "0");
}

TEST_F(StringBuiltinTest, SplitByText)
{
    EXPECT_EQ(Elements(Call(S("a,b,,c"), "split", {S(",")})), "a|b||c");
    EXPECT_EQ(T(Get(TJSObject(Call(S("a,b,,c"), "split", {S(",")}).fWord1), "length")), "4");
    EXPECT_EQ(Elements(Call(S("abc"), "split", {S("")})), "a|b|c");
    const TJSValue none = Call(S(""), "split", {S(",")});
    EXPECT_EQ(T(Get(TJSObject(none.fWord1), "length")), "1");
    EXPECT_EQ(T(Get(TJSObject(Call(S(""), "split", {S("")}).fWord1), "length")), "0");
    EXPECT_EQ(Elements(Call(S("a,b"), "split", {})), "a,b");
    EXPECT_EQ(Elements(Call(S("a,b,c"), "split", {S(","), I(2)})), "a|b");
    EXPECT_EQ(T(Get(TJSObject(Call(S("a,b,c"), "split", {S(","), I(0)}).fWord1), "length")), "0");
    EXPECT_EQ(Elements(Call(S("a<>b<>"), "split", {S("<>")})), "a|b|");
}

TEST_F(StringBuiltinTest, SplitByRegExp)
{
    const TJSValue comma = Obj(TJSRegExp_FromText(&fThread, "\\s*,\\s*", 7, "", 0));
    EXPECT_EQ(Elements(Call(S("a , b,c"), "split", {comma})), "a|b|c");
    const TJSValue groups = Obj(TJSRegExp_FromText(&fThread, "(-)(x)?", 7, "", 0));
    EXPECT_EQ(Elements(Call(S("a-b"), "split", {groups})), "a|-||b");
    const TJSValue empty = Obj(TJSRegExp_FromText(&fThread, "", 0, "", 0));
    EXPECT_EQ(Elements(Call(S("ab"), "split", {empty})), "a|b");
    EXPECT_EQ(T(Get(TJSObject(Call(S(""), "split", {empty}).fWord1), "length")), "0");
    EXPECT_EQ(T(Get(TJSObject(Call(S(""), "split", {comma}).fWord1), "length")), "1");
    EXPECT_EQ(Elements(Call(S("a,b,c"), "split", {comma, I(2)})), "a|b");
    // No separator is looked for at the text's end, nor inside a character (0x61 is 'a' and a
    // trail byte); an empty match where a piece begins is passed over.
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const TJSValue end = Obj(TJSRegExp_FromText(&fThread, "$", 1, "", 0));
    EXPECT_EQ(Elements(Call(S("ab"), "split", {end})), "ab");
    const TJSValue a = Obj(TJSRegExp_FromText(&fThread, "a", 1, "", 0));
    EXPECT_EQ(Elements(Call(S("\x82\x61" "a\x82\x61" "ba"), "split", {a})), "\x82\x61|\x82\x61" "b|");
    const TJSValue stars = Obj(TJSRegExp_FromText(&fThread, "x*", 2, "", 0));
    EXPECT_EQ(Elements(Call(S("axxb\x82\x61"), "split", {stars})), "a|b|\x82\x61");
}

TEST_F(StringBuiltinTest, ReplacementPatterns)
{
    struct Row {
        const char* fSubject;
        const char* fPattern;  // a regular expression when it starts with '/'
        const char* fReplacement;
        const char* fExpected;
    };
    const Row rows[] = {
        {"aaa", "a", "$&$&", "aaaa"},
        {"abc", "/b", "[$`|$']", "a[a|c]c"},
        {"abc", "/(b)", "$2", "ac"},
        {"abc", "/(b)", "<$1$1>", "a<bb>c"},
        {"abc", "b", "$1", "ac"},
        {"abc", "b", "$$", "a$c"},
        {"abc", "b", "$0", "a$0c"},
        {"abc", "b", "$x$", "a$x$c"},
        {"abc", "/(b)", "$10", "ac"},
        {"abc", "x", "y", "abc"},
        {"a.b.c", "/\\./g", "-", "a-b-c"},
        {"abc", "/x*/g", "-", "-a-b-c-"},
        {"abc", "/(x)?b/", "[$1]", "a[]c"},
    };
    for (const Row& r : rows) {
        TJSValue pattern;
        if (r.fPattern[0] == '/') {
            const char* p = r.fPattern + 1;
            const char* slash = strrchr(p, '/');
            const int32_t n = slash ? int32_t(slash - p) : int32_t(strlen(p));
            pattern = Obj(TJSRegExp_FromText(&fThread, p, n, slash ? slash + 1 : "", slash ? int32_t(strlen(slash + 1)) : 0));
        } else {
            pattern = S(r.fPattern);
        }
        EXPECT_EQ(T(Call(S(r.fSubject), "replace", {pattern, S(r.fReplacement)})), r.fExpected)
            << r.fSubject << " " << r.fPattern << " " << r.fReplacement;
    }
}

TEST_F(StringBuiltinTest, ReplaceWithAFunction)
{
    ExpectShows({
        {"'abc'.replace('b', function (m, i, s) { return '[' + m + i + s + ']'; })", "a[b1abc]c"},
        {"'abcb'.replace('b', function () { return 'x'; })", "axcb"},
        {"'abca'.replace('a', function (m, i) { return '[' + i + ']'; })", "[0]bca"},
        {"'abc'.replace('q', function () { return 'x'; })", "abc"},
        {"'a1b22'.replace(/(\\d)(\\d)?/g, function (m, a, b, i, s) { return '<' + a + ',' + b + ',' + i + '>'; })",
         "a<1,,1>b<2,2,3>"},
        {"'abc'.replace(/x*/g, function () { return '-'; })", "-a-b-c-"},
        {"'aaa'.replace(/a/, function () { return 'b'; })", "baa"},
        {"'abc'.replace('b', function () { return 5; })", "a5c"},
        {"function T() {} T.prototype.toString = function () { return 't'; };"
         "'abc'.replace('b', function () { return new T(); })", "atc"},
        {"var r = /a/g; r.lastIndex = 2; 'aXa'.replace(r, function () { return 'b'; }) + r.lastIndex", "bXb0"},
        {"var n = 0; 'aaaa'.replace(/a/g, function () { return ++n; })", "1234"},
        // An object this is read through its own conversion, once: the calls
        // between the matches do not read it again.
        {"var n = 0; function T() {} T.prototype.toString = function () { return ++n == 1 ? 'aXbXc' : 'z'; };"
         "String.prototype.replace.call(new T(), /X/g, function () { return '-'; }) + n", "a-b-c1"},
        {"function T() {} T.prototype.toString = function () { return 'aXbXc'; };"
         "String.prototype.replace.call(new T(), 'X', function (m, i, s) { return i + s; })", "a1aXbXcbXc"},
        {"String.prototype.replace.call(new Date(0), /.+/, function (m) { return m == String(new Date(0)); })",
         "true"},
        // The whole string reaches the function past a NUL byte, with each
        // match's character index counted on from the last.
        {"'a\\0bcb'.replace(/b/g, function (m, i, s) { return i + ':' + s.length; }).split('\\0')[1]",
         "2:5c4:5"},
        {"'a\\0bcb'.replace('c', function (m, i, s) { return s.length; }).split('\\0')[1]", "b5b"},
    });
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    EXPECT_EQ(Show("'\x82\xA0" "b" "\x82\xA2" "b'.replace(/b/g, function (m, i) { return i; })"),
              "\x82\xA0" "1" "\x82\xA2" "3");
}

TEST_F(StringBuiltinTest, GlobalReplaceResetsLastIndex)
{
    const TJSObject re = TJSRegExp_FromText(&fThread, "a", 1, "g", 1);
    ASSERT_TRUE(TJSRegExp_SetLastIndex(&fThread, re, 2));
    EXPECT_EQ(T(Call(S("aXa"), "replace", {Obj(re), S("b")})), "bXb");
    EXPECT_EQ(TJSRegExp_LastIndex(&fThread, re), 0);
}

TEST_F(StringBuiltinTest, MatchAndSearch)
{
    const TJSObject global = TJSRegExp_FromText(&fThread, "a(.)", 4, "g", 1);
    EXPECT_EQ(Elements(Call(S("abacad"), "match", {Obj(global)})), "ab|ac|ad");
    EXPECT_EQ(TJSRegExp_LastIndex(&fThread, global), 0);
    EXPECT_EQ(Call(S("xyz"), "match", {Obj(global)}).fKind, JS_PRM_NULL);
    const TJSValue once = Call(S("xabacad"), "match", {S("a(.)")});
    EXPECT_EQ(Elements(once), "ab|b");
    EXPECT_EQ(T(Get(TJSObject(once.fWord1), "index")), "1");
    EXPECT_EQ(Elements(Call(S("aAa"), "match", {S("a"), S("gi")})), "a|A|a");
    EXPECT_EQ(Elements(Call(S("ab"), "match", {S("x*"), S("g")})), "||");
    EXPECT_EQ(T(Call(S("xxab"), "search", {S("a.")})), "2");
    EXPECT_EQ(T(Call(S("xxab"), "search", {S("q")})), "-1");
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    EXPECT_EQ(T(Call(S(kKanaSJIS), "search", {S("\x82\xA4")})), "2");
    CallFails(S("abc"), "match", {S("(")}, kTJSError_Syntax);
}

TEST_F(StringBuiltinTest, CaseAndWrappers)
{
    EXPECT_EQ(T(Call(S("aBc1"), "toUpperCase")), "ABC1");
    EXPECT_EQ(T(Call(S("aBc1"), "toLowerCase")), "abc1");
    EXPECT_EQ(T(Call(S("aBc1"), "toLocaleUpperCase")), "ABC1");
    EXPECT_EQ(T(Call(S("x"), "anchor", {S("a\"b")})), "<a name=\"a\"b\">x</a>");
    EXPECT_EQ(T(Call(S("x"), "link", {S("$&")})), "<a href=\"$&\">x</a>");
    EXPECT_EQ(T(Call(S("x"), "fontcolor", {S("red")})), "<font color=\"red\">x</font>");
    EXPECT_EQ(T(Call(S("x"), "fontsize", {I(3)})), "<font size=\"3\">x</font>");
    const char* const wrappers[][2] = {
        {"big", "<big>$</big>"},       {"blink", "<blink>$</blink>"}, {"bold", "<b>$</b>"},
        {"fixed", "<tt>$</tt>"},       {"italics", "<i>$</i>"},       {"small", "<small>$</small>"},
        {"strike", "<strike>$</strike>"}, {"sub", "<sub>$</sub>"},    {"sup", "<sup>$</sup>"},
    };
    for (const auto& w : wrappers)
        EXPECT_EQ(T(Call(S("$"), w[0])), w[1]) << w[0];
}

// A built-in String member called on a string value takes the string as its
// this, also when it is entered again; everything else still meets a wrapper.
TEST_F(StringBuiltinTest, MembersCalledOnStringValues)
{
    ExpectShows({
        {"function c() {} c.toString = function () { return 'c'; }; 'abcabc'.indexOf(c, 3)", "5"},
        {"'aXbX'.replace(/X/g, function (m) { return '-' + m.length; })", "a-1b-1"},
        {"'abc'['charAt'](2) + 'abc'.substring(1).toUpperCase()", "cBC"},
        {"'ab'.toString() + 'ab'.valueOf()", "abab"},
        {"String.prototype.kind = function () { return typeof this; }; 'ab'.kind()", "object"},
        {"String.prototype.first = String.prototype.charAt; 'ab'.first(1)", "b"},
        {"var s = 'ab'; s.x = 1; typeof s.x", "undefined"},
        {"typeof 'ab'.charAt + ':' + typeof 'ab'.none", "function:undefined"},
        {"var f = 'abc'.slice; f.call('xyz', 1)", "yz"},
        {"var g; try { new 'ab'.charAt(0); g = 'made'; } catch (e) { g = e.name; } g", "TypeError"},
        {"String.prototype.charAt = function () { return 'own'; }; 'ab'.charAt(0)", "own"},
    });
}

// Such calls make no wrapper; a member used otherwise gets one, which goes
// with the next collection.
TEST_F(StringBuiltinTest, StringValueCallsMakeNoWrapper)
{
    TJSClass* cls = fThread.fClass;
    // The members are made when first read.
    Show("var p = String.prototype; p.c = p.charAt; p.indexOf && p.toString && p.hasOwnProperty && 0");
    const auto made = [&](const char* source) {
        TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
        const int32_t before = cls->fObjectCount;
        EXPECT_EQ(Show(source), "3") << source;
        return cls->fObjectCount - before;
    };
    const int32_t plain = made("1 + 2");
    EXPECT_EQ(made("'abc'.charAt(1) + 'abc'.c(2) + 'abc'.indexOf('c') && 3"), plain);
    EXPECT_EQ(made("'3'.toString()"), plain + 1);
    EXPECT_EQ(made("'ab'.hasOwnProperty('x') ? 0 : 3"), plain + 1);
    EXPECT_EQ(made("var s = 'ab'; s.x = 1; s.length + 1"), plain + 1);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
    const int32_t left = cls->fObjectCount;
    EXPECT_EQ(made("1 + 2"), plain);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(cls->fObjectCount, left);
}

TEST_F(StringBuiltinTest, ConstructorAndWrongThis)
{
    const TJSObject string = GlobalObject("String");
    int32_t status = 0;
    EXPECT_EQ(T(CallFunction(string, U(), {I(12)}, &status)), "12");
    EXPECT_EQ(T(CallFunction(string, U(), {}, &status)), "");
    const TJSValue made = New("String", fContext.fStringPrototype, {S("ab")});
    ASSERT_EQ(made.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(T(Get(TJSObject(made.fWord1), "length")), "2");
    EXPECT_EQ(T(Call(made, "toString")), "ab");
    EXPECT_EQ(T(Call(made, "valueOf")), "ab");
    EXPECT_EQ(T(Call(made, "charAt", {I(1)})), "b");
    EXPECT_EQ(T(Get(fContext.fStringPrototype, "length")), "0");
    EXPECT_EQ(T(Call(S("ab"), "toString")), "ab");  // a string's this is its wrapper
    EXPECT_EQ(Show("String.prototype.toString.call('x')"), "x");
    int32_t failed = 0;
    Run("String.prototype.toString.call(5)", &failed);
    EXPECT_EQ(Failed(failed, "toString", kTJSError_Type), "Number is used with an inappropriate method.");
    const TJSObject value_of = TJSObject(Get(fContext.fStringPrototype, "valueOf").fWord1);
    CallFunction(value_of, Obj(fGlobal), {}, &status);
    EXPECT_EQ(Failed(status, "valueOf", kTJSError_Type), "Object is used with an inappropriate method.");
}

// The characters and the count answer before the object's own properties: a
// script that stores under an index inside the string still reads the
// character; outside the string, and for other names, its own value shows.
TEST_F(StringBuiltinTest, CharactersAnswerBeforeOwnProperties)
{
    ExpectShows({
        {"var s = new String('ab'); s[0] = 'z'; s[0]", "a"},
        {"var s = new String('ab'); s['1'] = 'z'; s[1] + s.charAt(1)", "bb"},
        {"var s = new String('ab'); s['-1'] = 9; s['-1']", "2"},
        {"var s = new String('ab'); s[2] = 'z'; s[2]", "z"},
        {"var s = new String('ab'); s['01'] = 'z'; s['01']", "z"},
        {"var s = new String('ab'); s.x = 'z'; s.x", "z"},
        {"var s = new String('ab'); s[0] = 'z'; s.hasOwnProperty('0')", "true"},
        // The test leaves the own property in the lookup caches; the character still answers.
        {"var s = new String('ab'); s[0] = 'z'; s.hasOwnProperty('0') + s[0]", "truea"},
    });
}

// Positions beyond the 32-bit integers stand for "far on", never wrap round:
// lastIndexOf then looks from the end as indexOf looks past it.
TEST_F(StringBuiltinTest, PositionsBeyondTheIntegersDoNotWrap)
{
    ExpectShows({
        {"'abcabc'.lastIndexOf('b', 2147483648)", "4"},
        {"'abcabc'.lastIndexOf('b', 3e9)", "4"},
        {"'abcabc'.lastIndexOf('b', 4294967297)", "4"},
        {"'abcabc'.lastIndexOf('b', -4294967295)", "-1"},
        {"'abcabc'.lastIndexOf('a', -3e9)", "0"},
        {"'abcabc'.lastIndexOf('', 4294967297)", "6"},
        {"'abc'.indexOf('a', 4294967296)", "-1"},
        {"'abc'.substring(1, 4294967297)", "bc"},
    });
}

}  // namespace
