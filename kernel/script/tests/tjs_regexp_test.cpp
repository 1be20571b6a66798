// The RegExp built-in: construction from texts and from RegExp objects, the
// members, exec with the global flag's lastIndex, test, toString and compile,
// and the members that literals now carry.
#include "script/tests/tjs_builtin_fixture.h"
#include "script/tjs_lex.h"

namespace {

class RegExpBuiltinTest : public BuiltinTest {
protected:
    TJSValue Construct(std::initializer_list<TJSValue> args, int32_t* status)
    {
        std::string list = Arguments(U(), args).substr(5);
        if (!list.empty())
            list = list.substr(2);
        return Run("new RegExp(" + list + ")", status);
    }
    TJSValue Make(const char* pattern, const char* flags)
    {
        int32_t status = 0;
        const TJSValue re = Construct({S(pattern), S(flags)}, &status);
        EXPECT_EQ(status, 0) << pattern;
        EXPECT_EQ(re.fKind, JS_PRM_OBJECT) << pattern;
        return re;
    }
    std::string Member(const TJSValue& re, const char* name) { return T(Get(TJSObject(re.fWord1), name)); }
};

TEST_F(RegExpBuiltinTest, MembersOfFlags)
{
    const TJSValue re = Make("a+", "gim");
    EXPECT_EQ(Member(re, "source"), "a+");
    EXPECT_EQ(Member(re, "global"), "true");
    EXPECT_EQ(Member(re, "ignoreCase"), "true");
    EXPECT_EQ(Member(re, "multiline"), "true");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    EXPECT_EQ(T(Call(re, "toString")), "/a+/gim");
    const TJSValue plain = Make("b", "");
    EXPECT_EQ(Member(plain, "global"), "false");
    EXPECT_EQ(T(Call(plain, "toString")), "/b/");
    EXPECT_EQ(T(Call(Make("c", "m"), "toString")), "/c/m");
    // source and the flags are read-only, lastIndex is not.
    EXPECT_EQ(TJSObject_CanPut(&fThread, TJSObject(re.fWord1), Name("source")), 1);
    EXPECT_EQ(TJSObject_CanPut(&fThread, TJSObject(re.fWord1), Name("global")), 1);
    EXPECT_EQ(TJSObject_CanPut(&fThread, TJSObject(re.fWord1), Name("lastIndex")), 0);
}

TEST_F(RegExpBuiltinTest, ConstructionErrors)
{
    int32_t status = 0;
    Construct({S("a"), S("gx")}, &status);
    EXPECT_EQ(Failed(status, "RegExp", kTJSError_Syntax), "");
    Construct({S("(a"), S("")}, &status);
    EXPECT_EQ(Failed(status, "RegExp", kTJSError_Syntax), "");
    const TJSValue g = Make("a", "g");
    Construct({g, S("i")}, &status);
    EXPECT_EQ(Failed(status, "RegExp", kTJSError_Type), "");

    // Called as a function with a RegExp: the same object; constructed: a copy.
    const TJSValue same = CallFunction(GlobalObject("RegExp"), U(), {g}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(same.fWord1, g.fWord1);
    const TJSValue copy = Construct({g}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(copy.fWord1, g.fWord1);
    EXPECT_EQ(T(Call(copy, "toString")), "/a/g");
    // No arguments: the empty pattern.
    const TJSValue empty = Construct({}, &status);
    EXPECT_EQ(T(Call(empty, "toString")), "//");
}

TEST_F(RegExpBuiltinTest, APatternKeepsItsNulBytes)
{
    ExpectShows({
        {"var s = '' + new RegExp('a\\u0000b', 'g'); s.length + ':' + s.charCodeAt(2)", "6:0"},
        {"var s = new RegExp('a\\u0000b').source; s.length + ':' + s.charCodeAt(1)", "3:0"},
        {"new RegExp(new RegExp('a\\u0000b')).source.length", "3"},
        {"var r = /x/; r.compile(new RegExp('c\\u0000d', 'i')); (r.source + r).length", "9"},
        {"var r = /x/; r.compile('e\\u0000f'); ('' + r).length", "5"},
    });
}

TEST_F(RegExpBuiltinTest, GlobalExecWalksLastIndex)
{
    const TJSValue re = Make("a", "g");
    const TJSValue subject = S("aXa");
    const TJSValue first = Call(re, "exec", {subject});
    EXPECT_EQ(T(Get(TJSObject(first.fWord1), "index")), "0");
    EXPECT_EQ(Member(re, "lastIndex"), "1");
    const TJSValue second = Call(re, "exec", {subject});
    EXPECT_EQ(T(Get(TJSObject(second.fWord1), "index")), "2");
    EXPECT_EQ(Member(re, "lastIndex"), "3");
    EXPECT_EQ(Call(re, "exec", {subject}).fKind, JS_PRM_NULL);
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    // A lastIndex beyond the string finds nothing and resets it.
    ASSERT_TRUE(TJSRegExp_SetLastIndex(&fThread, TJSObject(re.fWord1), 9));
    EXPECT_EQ(Call(re, "exec", {subject}).fKind, JS_PRM_NULL);
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    // Without the global flag lastIndex is neither read nor written.
    const TJSValue once = Make("a", "");
    ASSERT_TRUE(TJSRegExp_SetLastIndex(&fThread, TJSObject(once.fWord1), 2));
    EXPECT_EQ(T(Get(TJSObject(Call(once, "exec", {subject}).fWord1), "index")), "0");
    EXPECT_EQ(Member(once, "lastIndex"), "2");
}

TEST_F(RegExpBuiltinTest, ExecResultHoldsCapturesIndexAndInput)
{
    const TJSValue re = Make("(\\d+)(x)?-(\\w)", "");
    const TJSValue result = Call(re, "exec", {S("ab12-c")});
    EXPECT_EQ(Elements(result), "12-c|12||c");
    EXPECT_EQ(T(Get(TJSObject(result.fWord1), "index")), "2");
    EXPECT_EQ(T(Get(TJSObject(result.fWord1), "input")), "ab12-c");
    EXPECT_EQ(Call(re, "exec", {S("none")}).fKind, JS_PRM_NULL);
    // Positions count characters: the match after a kana is at 1.
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const TJSValue g = Make("b", "g");
    EXPECT_EQ(T(Get(TJSObject(Call(g, "exec", {S("\x82\xA0" "b")}).fWord1), "index")), "1");
    EXPECT_EQ(Member(g, "lastIndex"), "2");
}

// A global exec steps on from its last match; an earlier lastIndex, another
// string and the String members' own positions still count from the start.
TEST_F(RegExpBuiltinTest, PositionsAfterALoopOfExecs)
{
    fContext.fCharSet = kTJSCharSet_ShiftJIS;
    const std::string kana = "\x82\xA0";
    const std::string s = kana + "a" + kana + "a" + kana + "a";
    EXPECT_EQ(Show("var s = '" + s + "', re = /a/g, out = '', m;"
                   "while ((m = re.exec(s)) != null) out += m.index + '-' + re.lastIndex + ',';"
                   "re.lastIndex = 2; out += re.exec(s).index + ',';"
                   "re.lastIndex = 4; out += re.exec('xxxxxa').index + ',';"
                   "re.lastIndex = 5; out += re.exec('aa') + ':' + re.lastIndex + ',';"
                   "var ab = /ab/g; ab.exec('xabxab'); out += ab.lastIndex + ','; ab.exec('xabxab');"
                   "out += ab.lastIndex + ',';"
                   "out + s.substring(4, 6) + s.substring(1, 3) + s.charAt(5) + s.charAt(0)"),
              "1-2,3-4,5-6,3,5,null:0,3,6," + kana + "aa" + kana + "a" + kana);
}

// The match array's members, in the order they are made, with their attributes; a lastIndex
// put by script (a text, deleted, made read-only) is what a global exec reads and writes.
TEST_F(RegExpBuiltinTest, MatchArrayMembersAndLastIndexAsScriptSeesThem)
{
    EXPECT_EQ(Show("var r = /(a)(x)?(b)/.exec('zab'), k = '';"
                   "for (var p in r) k += p + ',';"
                   "k + r.length + r.index + r.input + r[2] + (delete r.length) + (delete r.index)"),
              "0,1,2,3,index,input,41zabfalsetrue");
    EXPECT_EQ(Show("var re = /a/g, out = ''; re.lastIndex = '2'; out += re.exec('aaaa').index;"
                   "out += typeof re.lastIndex + re.lastIndex; re.lastIndex = 7; out += re.exec('aa');"
                   "out += (delete re.lastIndex) + ',' + re.lastIndex; out"),
              "0number1nullfalse,0");
}

TEST_F(RegExpBuiltinTest, LastIndexAtTheEndStillMatchesEmpty)
{
    const TJSValue re = Make("x*", "g");
    ASSERT_TRUE(TJSRegExp_SetLastIndex(&fThread, TJSObject(re.fWord1), 3));
    const TJSValue at_end = Call(re, "exec", {S("abc")});
    ASSERT_EQ(at_end.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(T(Get(TJSObject(at_end.fWord1), "index")), "3");
    EXPECT_EQ(Member(re, "lastIndex"), "3");
    ASSERT_TRUE(TJSRegExp_SetLastIndex(&fThread, TJSObject(re.fWord1), -1));
    EXPECT_EQ(Call(re, "exec", {S("abc")}).fKind, JS_PRM_NULL);
}

TEST_F(RegExpBuiltinTest, ManyGroups)
{
    // More groups than the spans kept inline.
    std::string pattern, subject, expected;
    for (int i = 0; i < 20; ++i) {
        pattern += "(" + std::string(1, char('a' + i)) + ")";
        subject += char('a' + i);
    }
    expected = subject;
    for (int i = 0; i < 20; ++i)
        expected += "|" + std::string(1, char('a' + i));
    const TJSValue re = Make(pattern.c_str(), "");
    EXPECT_EQ(Elements(Call(re, "exec", {S(subject.c_str())})), expected);
    EXPECT_EQ(T(Call(S(subject.c_str()), "replace", {re, S("$20$19$1")})), "tsa");
    EXPECT_EQ(Elements(Call(S(("-" + subject + "-").c_str()), "split", {re})), "-|" + expected.substr(21) + "|-");
}

TEST_F(RegExpBuiltinTest, TestFollowsLastIndex)
{
    const TJSValue re = Make("a", "g");
    EXPECT_EQ(T(Call(re, "test", {S("ba")})), "true");
    EXPECT_EQ(Member(re, "lastIndex"), "2");
    EXPECT_EQ(T(Call(re, "test", {S("ba")})), "false");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    EXPECT_EQ(T(Call(Make("^b", "m"), "test", {S("a\nb")})), "true");
    EXPECT_EQ(T(Call(Make("A", "i"), "test", {S("a")})), "true");
}

TEST_F(RegExpBuiltinTest, MembersNeedARegExp)
{
    const TJSValue re = Make("a", "");
    for (const char* name : {"toString", "exec", "test", "compile"}) {
        int32_t status = 0;
        CallFunction(Method(re, name), S("a"), {S("a")}, &status);
        EXPECT_EQ(Failed(status, name, kTJSError_Type), "") << name;
    }
}

TEST_F(RegExpBuiltinTest, CompileReplacesThePatternInPlace)
{
    const TJSValue re = Make("a", "g");
    ASSERT_TRUE(TJSRegExp_SetLastIndex(&fThread, TJSObject(re.fWord1), 1));
    const TJSValue back = Call(re, "compile", {S("b+"), S("i")});
    EXPECT_EQ(back.fWord1, re.fWord1);
    EXPECT_EQ(T(Call(re, "toString")), "/b+/i");
    EXPECT_EQ(Member(re, "source"), "b+");
    EXPECT_EQ(Member(re, "global"), "false");
    EXPECT_EQ(Member(re, "ignoreCase"), "true");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    EXPECT_EQ(T(Call(re, "test", {S("aBB")})), "true");
    Call(re, "compile", {Make("c", "m")});
    EXPECT_EQ(T(Call(re, "toString")), "/c/m");
    CallFails(re, "compile", {S("(")}, kTJSError_Syntax);
    EXPECT_EQ(T(Call(re, "toString")), "/c/m");
}

TEST_F(RegExpBuiltinTest, LiteralsCarryTheMembers)
{
    TJSLexArray lex;
    const char source[] = "x = /a\\/b/gi;";
    ASSERT_TRUE(JSLex_Tokenize(&fThread, &lex, source, int32_t(sizeof source - 1), 1, 0));
    TJSObject literal = 0;
    for (int32_t i = 0; i < TJSCore_ArrayLength(lex.fItems); ++i) {
        TJSToken t;
        TJSCore_ArrayGet(lex.fItems, i, &t);
        if (t.fValue.fKind == JS_PRM_OBJECT)
            literal = TJSObject(t.fValue.fWord1);
    }
    ASSERT_NE(literal, 0u);
    const TJSValue re = Obj(literal);
    EXPECT_EQ(Member(re, "source"), "a\\/b");
    EXPECT_EQ(Member(re, "global"), "true");
    EXPECT_EQ(Member(re, "ignoreCase"), "true");
    EXPECT_EQ(Member(re, "lastIndex"), "0");
    EXPECT_EQ(T(Call(re, "toString")), "/a\\/b/gi");
    EXPECT_EQ(T(Call(re, "test", {S("xA/B")})), "true");
    TJSLexArray_Finalize(&lex);
}

}  // namespace
