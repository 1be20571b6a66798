// The completion value of eval code across loops and jumps: the value of the
// last expression statement that ran, which a loop's test, a break, a
// continue and a for loop's update do not replace.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class CompletionValueTest : public BuiltinRunTest {};

TEST_F(CompletionValueTest, LoopsKeepTheLastStatementValue)
{
    ExpectRuns({
        {"while (1) { 1; break; 2; }", "1"},
        {"var c = 0; while (c < 5) c++;", "4"},
        {"1; while (false) {}", "1"},
        {"do { 7; } while (0)", "7"},
        {"var c = 0; do c += 2; while (c < 6)", "6"},
        {"for (var i = 0; i < 2; i++) i * 10;", "10"},
        {"var s = 0; for (var i = 0; i < 3; i++) { s += i; }", "3"},
        {"5; for (;;) break;", "5"},
        {"var i = 0; for (; i < 2;) i++;", "1"},  // no update: the body's value is the top
        {"for (var i = 0; i < 3; i++) { if (i == 1) continue; i; }", "2"},
        {"if (false) 5; else 6;", "6"},
        {"3; if (false) 5;", "3"},
        {"eval('var c = 0; while (c < 3) eval(\"c++\");')", "2"},
    });
}

// A throw that a catch takes cuts the expression it came from short: what the
// expression had in its registers (a name, a base, a call's parts) is no
// statement's value and goes with it.
TEST_F(CompletionValueTest, ACaughtThrowLeavesNothingOfItsExpression)
{
    ExpectRuns({
        {"5; try { null.x; } catch (e) { }", "5"},
        {"try { [1, 2, null.x]; } catch (e) { }", "undefined"},
        {"String(eval('try { null.toString(); } catch (e) { }'))", "undefined"},
        {"function t() { throw 1; } 7; try { 1 + t(); } catch (e) { }", "7"},
        {"8; try { try { 1 + null.x; } finally { } } catch (e) { }", "8"},
        {"try { 1 + null.x; } catch (e) { 6; }", "6"},
        {"var o = {}; with (o) { 9; try { o.a.b; } catch (e) { } }", "9"},
        {"var o = {a: 1}; 10; try { for (var k in o) { o.q(nope); } } catch (e) { }", "10"},
        {"var o = {a: 1}; 11; try { for (var i = 0; i < 2; i++) { 12; } o.q(nope); } catch (e) { }", "11"},
        {"var o = {}; 13; try { try { null.x; } catch (e) { o.q(nope); } finally { } } catch (e) { }", "13"},
    });
}

}  // namespace
