// The parser: the pair table, code shapes of expressions and statements,
// constant folding, automatic semicolons, labels, and the syntax errors with
// their lines.
#include <cstdio>
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_parse.h"
#include "script/tjs_symbols.h"
#include "script/tjs_pair_table.inc"

namespace {

// Nothing is run in these tests: JSParse_Compile turns a source into code records, Dump writes
// them as one line of text, and the cases compare that line. A change in what the parser emits
// therefore shows up as a changed string, jump targets included.
class ParseTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case starts without
        // an engine.
        ASSERT_NE(Engine(), nullptr);
        fContext.fCharSet = kTJSCharSet_UTF8;
    }
    void TearDown() override
    {
        TJSThread_ClearResults(&fThread);
        ScriptTest::TearDown();
    }

    static std::string Name(TJSFixed name)
    {
        char text[64];
        const int32_t n = TJSCore_FixedCopy(name, text, sizeof text);
        // The returned length may exceed the buffer, so it is cut to 64 and the string is built by
        // length, not up to a terminator.
        return std::string(text, size_t(n < 64 ? n : 64));
    }

    // Writes one record as text. A number after ">" is a jump target, the index of a record
    // counted from 0. In "a JF>4 b JMP>5 c end" a false a goes to record 4, which is c, and the
    // JMP after b goes to record 5, the end.
    std::string Record(const TJSCode& c)
    {
        const TJSValue& v = c.fValue;
        char text[96];
        switch (v.fKind) {
        case JS_PRM_INT: snprintf(text, sizeof text, "%d", v.fWord1); return text;
        // %g prints a whole double without a point, so a 7 in a dump does not tell an int from a
        // double.
        case JS_PRM_DOUBLE: snprintf(text, sizeof text, "%g", v.fDouble); return text;
        case JS_PRM_STRING: return "'" + Text(v) + "'";
        case JS_PRM_BOOL: return v.fWord1 ? "true" : "false";
        case JS_PRM_ID: return Name(TJSFixed(v.fWord1));
        // "&" marks a name kept as a reference, for an assignment, a call or ++, while a plain
        // name stands for its value: "x = y = 1" gives "&x &y 1 = =".
        case JS_PRM_LEFTID: return "&" + Name(TJSFixed(v.fWord1));
        case JS_PRM_DOTID: return "." + Name(TJSFixed(v.fWord1));
        case JS_RSRV_VAR: return "var " + Name(TJSFixed(v.fWord1));
        case JS_RSRV_CATCH: return "catch " + Name(TJSFixed(v.fWord1));
        case JS_PRM_FUNCTION: return "[function]";
        case JS_INST_J: case JS_INST_JT: case JS_INST_JF: case JS_INST_GETPROP: case JS_RSRV_CASE:
        case JS_OP_AND: case JS_OP_OR: case JS_OP_QUESTION: case JS_OP_COLON:
            snprintf(text, sizeof text, "%s>%d", TJSSymbol_Name(v.fKind), v.fWord1);
            // The second word is shown only when it is not 0. In the cases below it is 1 where the
            // jump leaves a for-in loop: a break out of one, or a continue to an outer loop. A
            // continue of the for-in loop it stands in has no suffix.
            if (v.fKind == JS_INST_J && v.fWords.fWord2)
                snprintf(text + strlen(text), sizeof text - strlen(text), "/%d", v.fWords.fWord2);
            return text;
        // The two targets are the catch record and the place where the finally part starts. In
        // "try>2,4 a catch e b PopFinally end", which has no finally block, the second one is the
        // PopFinally at 4.
        case JS_RSRV_TRY: snprintf(text, sizeof text, "try>%d,%d", v.fWord1, v.fWords.fWord2); return text;
        // The number is the count of arguments, and "r" says that the callee was left as a
        // reference. In "f()()" the first call is "[call]0r", on &f, and the second is "[call]0",
        // as its callee is the value the first one returned.
        case JS_OP_CALL: case JS_RSRV_NEW:
            snprintf(text, sizeof text, "%s%d%s", TJSSymbol_Name(v.fKind), v.fWords.fWord2, v.fWords.fWord3 ? "r" : "");
            return text;
        case JS_INST_END: return "end";
        // Other kinds print as their symbol name alone, so a regular expression literal shows up
        // as just "object" and its pattern is not compared.
        default: return TJSSymbol_Name(v.fKind);
        }
    }

    // Records are parted by one space, but "var i" and "catch e" are single records with a space
    // inside. Count them as one when checking a jump target by hand.
    std::string Dump(TJSFunction* fn)
    {
        std::string out;
        for (int32_t i = 0; i < TJSFunction_CodeLength(fn); ++i) {
            TJSCode c;
            TJSFunction_CodeAt(fn, i, &c);
            out += (i ? " " : "") + Record(c);
        }
        return out;
    }

    // The code of a source, or "error: MESSAGE @LINE".
    std::string Compile(const std::string& source, int32_t kind = JS_CODETYPE_GLOBAL)
    {
        TJSFunction* fn = JSParse_Compile(&fThread, source.data(), int32_t(source.size()), 1, kind);
        if (!fn) {
            std::string error = "error";
            // A failure that leaves no pending error gives the bare word "error", which none of
            // the expected texts equals, so it cannot pass for a syntax error.
            if (fThread.fFlags & kTJSThread_ErrorPending) {
                EXPECT_EQ(fThread.fErrorType, kTJSError_Syntax) << source;
                // The text is copied into a std::string while the message is locked, since the
                // pointer is not to be used after the unlock.
                error += ": " + (fThread.fErrorMessage ? std::string(TJSList_Lock(fThread.fErrorMessage)) : "");
                if (fThread.fErrorMessage)
                    TJSString_Unlock(fThread.fErrorMessage);
                error += " @" + std::to_string(fThread.fErrorLine);
            }
            // The cases of a test share fThread, so the error is cleared here to keep it from
            // reaching the next source.
            TJSThread_ClearError(&fThread);
            return error;
        }
        std::string out = Dump(fn);
        // Gives up the reference got from JSParse_Compile, after the dump has been copied out.
        TJSFunction_AddRef(fn, -1);
        return out;
    }

    // Each source compiles to its code, or its error; a failure names the source.
    void ExpectCompiles(std::initializer_list<SourceCase> cases)
    {
        ExpectEach(cases, [this](const char* source) { return Compile(source); });
    }
};

// Checks the table's hash structure as well as its contents. An entry is state, symbol, next state
// and link. The first 128 entries are chain heads, indexed by (state ^ symbol) % 128; the others
// are reached through links. Link 255 ends a chain, which is free for that use because the highest
// index is 165.
TEST_F(ParseTest, PairTableHoldsEveryTransitionOnItsChain)
{
    EXPECT_EQ(kJSPairEntries, 166);
    EXPECT_EQ(kJSPairCount, 122);
    int32_t stored = 0, heads = 0;
    for (int32_t i = 0; i < kJSPairEntries; ++i) {
        const uint8_t* e = kJSPairTable[i];
        if (e[0] == 0) {
            // State 0 marks an unused entry. Only a head may be unused, when no pair has its hash;
            // an entry past the heads exists only because some chain needs it.
            EXPECT_LT(i, 128) << "an empty entry past the heads";
            EXPECT_EQ(e[3], 255);
            continue;
        }
        ++stored;
        if (i < 128) {
            ++heads;
            // A lookup starts at the hash, so a head stored in another slot would not be found.
            EXPECT_EQ((e[0] ^ e[1]) % 128, i);
        }
        // Each pair is found by walking its chain, and the chain keeps one hash.
        int32_t at = (e[0] ^ e[1]) % 128, steps = 0;
        // The step limit ends the walk on a chain that loops. The walk then stops somewhere other
        // than i and the check after it fails, where it would otherwise hang.
        while (at != i && at != 255 && steps++ < kJSPairEntries) {
            EXPECT_EQ((kJSPairTable[at][0] ^ kJSPairTable[at][1]) % 128, (e[0] ^ e[1]) % 128);
            at = kJSPairTable[at][3];
        }
        EXPECT_EQ(at, i) << int(e[0]) << " " << int(e[1]);
        // The parser's own lookup must agree with the raw entry, so the walk above and
        // JSParse_Transition cannot drift apart unnoticed.
        EXPECT_EQ(JSParse_Transition(e[0], e[1]), e[2]);
    }
    EXPECT_EQ(stored, 122);
    // The 38 entries past the heads are all in use, which leaves 122 - 38 = 84 used heads and 44
    // empty ones.
    EXPECT_EQ(heads + (kJSPairEntries - 128), stored);
    // Spot checks written out by hand, so they do not depend on the table. A next state of 0 means
    // the pair has no transition, as for state 9 with JS_RSRV_IF.
    const struct {
        int32_t state, symbol, next;
    } cases[] = {
        {1, JS_RSRV_BREAK, 88}, {1, JS_SYM_EXPR, 77},  {5, JS_PRM_ID, 75},     {42, JS_SYM_VD, 100},
        {100, JS_RSRV_IN, 51},  {61, JS_SYM_DC, 62},   {92, JS_OP_SEMICOLON, 93},
        {2, JS_RSRV_IF, 9},     {104, JS_RSRV_VAR, 5}, {62, JS_RSRV_CASE, 63}, {61, JS_RSRV_CASE, 63},
        {9, JS_RSRV_IF, 0},     {60, JS_RSRV_DEFAULT, 0}, {75, JS_OP_SEMICOLON, 0}, {1, JS_PRM_ID, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSParse_Transition(c.state, c.symbol), c.next) << c.state << " " << c.symbol;
}

TEST_F(ParseTest, ExpressionsCompileToPostfixRecordsFoldingConstants)
{
    // Operands come before their operator, and constants fold as they meet: 'a' + 'b' + c joins
    // the first two, while a + 2 * 3 keeps the addition. A jump of && lands on the || after it,
    // not beyond, so that || still tests the false value. The hole in [1,,3] emits nothing; only
    // the index moves on, from 0 to 2.
    ExpectCompiles({
        {"1 + 2 * 3", "7 end"},
        {"a + 2 * 3", "a 6 +<2> end"},
        {"(1 + 2) * 3", "9 end"},
        {"'a' + 'b' + c", "'ab' c +<2> end"},
        {"-(2) + ~0 + !0", "-2 end"},
        {"7 / 2 + 6 / 3", "5.5 end"},
        {"x = y = 1", "&x &y 1 = = end"},
        {"a.b.c = d[e]", "a &b . &c .<2> d e . = end"},
        {"f(1, g(2), 3)", "&f 1 &g 2 [call]1r 3 [call]3r end"},
        {"f()()", "&f [call]0r [call]0 end"},
        {"new F", "&F new0r end"},
        {"new F(1, 2).x", "&F 1 2 new2r &x . end"},
        {"a++ + --b", "&a ++<2> &b -- +<2> end"},
        {"typeof a, delete b.c, typeof 1", "&a typeof b &c .<2> delete , 1 typeof , end"},
        {"a && b && c || d", "a &&>5 b &&>5 c ||>7 d end"},
        {"a ? b : c ? d : e", "a ?>4 b :>9 c ?>8 d :>9 e end"},
        {"a ? b = 1 : c", "a ?>6 &b 1 = :>7 c end"},
        {"a ? b : c = 1", "a ?>4 b :>7 &c 1 = end"},
        {"x = [1,,3]", "&x &Array new0r 0 1 .=2 2 3 .=2 = end"},
        {"x = {a:1, 'b':2, 3:4}", "&x &Object new0r .a 1 .=2 'b' 2 .=2 3 4 .=2 = end"},
        {"x = function (a) { return a }", "&x [function] = end"},
        {"a in b, a instanceof c", "a b in a c instanceof , end"},
        {"x += 1, y >>>= 2", "&x 1 += &y 2 >>>= , end"},
        {"this.x", "this &x . end"},
        {"1 < 2 == true", "true end"},
        {"a & b == c | d ^ e", "a b c == & d e ^ | end"},
    });
}

TEST_F(ParseTest, StatementsCompileToTheirShapes)
{
    // Code order may differ from source order. In a for loop the step follows the body: JF>12
    // leaves, and JMP>4 goes back to the condition at 4. A switch puts its case tests first, then
    // one JMP to the default, or to the end without one, then the bodies in source order. A
    // continue in a do loop goes to the condition, not to the start of the body.
    ExpectCompiles({
        {"if (a) b; else c;", "a JF>4 b JMP>5 c end"},
        {"if (a) ; else ;", "a JF>3 JMP>3 end"},
        {"while (a) b;", "a JF>4 b JMP>0 end"},
        {"do a; while (b)", "a b JT>0 end"},
        {"do { continue; } while (b)", "JMP>1 b JT>0 end"},
        {"for (i = 0; i < 3; i++) x;", "for &i 0 = i 3 < JF>12 x &i ++<2> JMP>4 end"},
        {"for (;;) break;", "for JMP>3 JMP>1 end"},
        {"for (var i in o) continue;", "for var i &i o FORIN GETPROP>8 JMP>5 JMP>5 end"},
        {"for (a.b in o) break;", "for a &b .<2> o FORIN GETPROP>9 JMP>9/1 JMP>6 end"},
        {"var a = 1, b;", "var a &a 1 = var b end"},
        {"with (o) x;", "o with x PopWith end"},
        {"try { a } catch (e) { b } finally { c }", "try>2,4 a catch e b finally c PopFinally end"},
        {"try { a } catch (e) { b }", "try>2,4 a catch e b PopFinally end"},
        {"switch (x) { case 1: a; default: b; case 2: c }",
         "x 1 case>6 2 case>8 JMP>7 a b c end"},
        {"switch (x) { case 1: break; }", "x 1 case>4 JMP>5 JMP>5 end"},
        {"x: while (1) { continue x; }", "1 JF>4 JMP>0 JMP>0 end"},
        {"x: for (var i in o) for (var j in p) continue x;",
         "for var i &i o FORIN GETPROP>15 for var j &j p FORIN GETPROP>14 JMP>5/1 JMP>11 JMP>5 end"},
        {"x: { break x; }", "JMP>1 end"},
        {"with (o) { while (1) { break; } }", "o with 1 JF>6 JMP>6 JMP>2 PopWith end"},
        {"a = 1\nb = 2", "&a 1 = &b 2 = end"},
        {"x\n++y", "x &y ++ end"},
        {"return;", "undefined return end"},
        {"function f(a, b) { return a + b }", "end"},
        {"throw e", "e throw end"},
        {"{ a; { b } }", "a b end"},
        {";;", "end"},
        {"/re/.test(s)", "object &test .<2> s [call]1r end"},
        // A construct ends before the token after it, even one of its own kind.
        {"for (;;i++) {}\nfor (;;) {}", "for &i ++<2> JMP>1 for JMP>5 end"},
        {"while (1) { break\nbreak }", "1 JF>5 JMP>5 JMP>5 JMP>0 end"},
        // A statement after a try in the same block starts with no labels of the try's.
        {"{ try { a } catch (e) { } if (b) c; }", "try>2,3 a catch e PopFinally b JF>7 c end"},
    });
}

TEST_F(ParseTest, ReturnsInFunctionsEndByTheSemicolonRule)
{
    // The line break after return ends the statement, so it returns undefined and the 1 becomes a
    // statement of its own.
    const char* source = "function f() { return\n1 }";
    TJSFunction* fn = JSParse_Compile(&fThread, source, int32_t(strlen(source)), 1, JS_CODETYPE_GLOBAL);
    ASSERT_NE(fn, nullptr);
    // Guards the read of index 0 below. The declared function is a child of the global code, whose
    // own records hold nothing for it.
    ASSERT_EQ(TJSCore_ArrayLength(fn->fChildren), 1);
    TJSFunction* child = nullptr;
    TJSCore_ArrayGet(fn->fChildren, 0, &child);
    EXPECT_EQ(Dump(child), "undefined return 1 end");
    EXPECT_EQ(Name(child->fName), "f");
    // The function's text is its source as written, with the line break kept. The string is the
    // caller's to release.
    const TJSString text = TJSFunction_ToString(child);
    ASSERT_NE(text, 0u);
    EXPECT_TRUE(TJSString_EqualsCS(text, "function f() { return\n1 }"));
    TJSString_Release(text, -1);
    // Only fn is released, and only after the last use of child, which was read out of its list.
    TJSFunction_AddRef(fn, -1);
    // As function code, a return with a value is accepted at the top level; the next test shows
    // "return 1" refused as global code.
    EXPECT_EQ(Compile("return 1 + 2;", JS_CODETYPE_FUNCTION), "3 return end");
}

TEST_F(ParseTest, SyntaxErrorsSayWhatWasMissingAndWhere)
{
    ExpectCompiles({
        {"return 1", "error: There is an invalid return statement. @1"},
        {"3 = 4", "error: Assignment operator appears at an invalid position. @1"},
        {"f() = 1", "error: Assignment operator appears at an invalid position. @1"},
        {"++f()", "error: Assignment operator appears at an invalid position. @1"},
        {"a + b = 1", "error: Assignment operator appears at an invalid position. @1"},
        {"(1 + 2", "error: Parenthesis is not closed. @1"},
        {"a ? b", "error: Ternary operator ':' is missing. @1"},
        {"else", "error: This is an unexpected symbol. else @1"},
        {"a\n\nb c", "error: ; is missing. This is an unexpected identifier. c @3"},
        {"if x", "error: ( is missing. This is an unexpected identifier. x @1"},
        {"if (a", "error: ) is missing. Source code is incomplete. @1"},
        {"x: x: ;", "error: Label name is duplicated. @1"},
        {"x: { continue x; }", "error: Undefined label has been used. @1"},
        {"break;", "error: Label used in the break statement does not exist. @1"},
        {"continue;", "error: Label used in the continue statement does not exist. @1"},
        {"while (1) { break y; }", "error: Undefined label has been used. @1"},
        {"var 1", "error: Identifier is missing. This is an unexpected symbol. 1 @1"},
        {"function (a) {}", "error: Identifier is missing. This is an unexpected symbol. ( @1"},
        {"function f(a,) {}", "error: Identifier is missing. This is an unexpected symbol. ) @1"},
        {"function f() {", "error: } is missing. Source code is incomplete. @1"},
        {"a +", "error: Expression is missing. @1"},
        {"x = [1, 2", "error: Parenthesis is not closed. @1"},
        {"x = {a 1}", "error: : is missing. This is an unexpected symbol. 1 @1"},
        {"}", "error: This is an unexpected symbol. } @1"},
        {"a.if", "error: Identifier is missing. This is an unexpected symbol. if @1"},
        // A jump's or a return's error is on its own line, not on that of the token after it.
        {"a = 1;\nbreak;\n\nb", "error: Label used in the break statement does not exist. @2"},
        {"a = 1;\ncontinue\n\nb", "error: Label used in the continue statement does not exist. @2"},
        {"x: {\n  continue x;\n}", "error: Undefined label has been used. @2"},
        {"while (1) {\n  break y;\n\n}", "error: Undefined label has been used. @2"},
        {"a = 1;\nreturn\n\nb", "error: There is an invalid return statement. @2"},
    });
}

TEST_F(ParseTest, ExtendedModeWantsEverySemicolon)
{
    fContext.fOptions = kTJSOption_Extended;
    EXPECT_EQ(Compile("a = 1\nb = 2"), "error: ; is missing. This is an unexpected identifier. b @2");
    EXPECT_EQ(Compile("a = 1;\nb = 2;"), "&a 1 = &b 2 = end");
}

TEST_F(ParseTest, ParametersOfTheFunctionConstructor)
{
    TJSString source = TJSString_NewCS("");
    TJSFunction* fn = TJSFunction_New(&fContext, JS_CODETYPE_FUNCTION, source);
    ASSERT_NE(fn, nullptr);
    // The last argument is the length of the text, 7 characters here with the spaces around the
    // names.
    EXPECT_TRUE(JSParse_ParseParameters(&fThread, fn, "a, b ,c", 7));
    // Counted before the failing calls, which work on the same fn.
    EXPECT_EQ(TJSCore_ArrayLength(fn->fParams), 3);
    EXPECT_FALSE(JSParse_ParseParameters(&fThread, fn, "a,", 2));
    // The error of a trailing comma is cleared so that the next call starts without one pending.
    TJSThread_ClearError(&fThread);
    EXPECT_FALSE(JSParse_ParseParameters(&fThread, fn, "a b", 3));
    TJSThread_ClearError(&fThread);
    TJSFunction_AddRef(fn, -1);
}

// Works on the thread it is given, not on the fixture's, because the allocation test uses an
// engine of its own. The source mixes many constructs, among them a regular expression, a nested
// function, a labelled switch, an array with a hole and a full try, so that allocations fail in
// many different parts of the parser.
bool ParseScenario(TJSThread& thr)
{
    const char* source =
        "var s = 'a' + x, r = /a+/g;\n"
        "function f(a) { for (var i = 0; i < a; i++) { if (i) continue; s += i } return s }\n"
        "l: switch (f(3)) { case 1: break l; default: o = {k: [1, , 2]}; }\n"
        "try { throw new Error('e') } catch (e) { with (e) x = a ? b : c } finally { s = null }\n";
    TJSFunction* fn = JSParse_Compile(&thr, source, int32_t(strlen(source)), 1, JS_CODETYPE_GLOBAL);
    const bool ok = fn != nullptr;
    TJSFunction_AddRef(fn, -1);
    return ok;
}

TEST_F(ParseTest, EachFailedAllocationGivesTheMemoryErrorAndLeavesNothing)
{
    // The lower bound keeps the test from passing on a scenario that ends after a few allocations.
    EXPECT_GT(FailEachAllocationOnOwnEngine(&fContext, ParseScenario), 50);
}

}  // namespace
