// The order in which a script's conversions run: a member of null or
// undefined fails before its name is converted, and an object whose first
// conversion method gives an object falls back to the second one, also when
// it stands in a built-in's first argument register.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class ConversionOrderTest : public BuiltinRunTest {};

TEST_F(ConversionOrderTest, BaseWithoutPropertiesFailsBeforeTheName)
{
    // The name's toString would throw "name"; the base fails first.
    const char* kName = "var k = {toString: function() { throw 'name'; }}; ";
    const char* cases[] = {
        "var b = null; b[k] = 1;",
        "var b = null; b[k] ^= 1;",
        "var b; b[k]++;",
        "var b; --b[k];",
        "var b = null; b[k] += 'x';",
    };
    for (const char* c : cases) {
        const std::string source = std::string(kName) + "var r; try { " + c +
                                   " r = 'none'; } catch (e) { r = (e === 'name') ? 'name' : 'base'; } r";
        EXPECT_EQ(Run(source), "base") << c;
    }
    // A base with properties still converts the name.
    EXPECT_EQ(Run(std::string(kName) + "var b = {}, r; try { b[k] = 1; } catch (e) { r = e; } r"), "name");
}

TEST_F(ConversionOrderTest, ObjectResultFallsBackToTheOtherMethod)
{
    ExpectRuns({
        // Built-ins whose first argument (register 0) is the object.
        {"String({valueOf: function() { return 0; }, toString: function() { return {}; }})", "0"},
        {"'x'.concat({valueOf: function() { return 5; }, toString: function() { return {}; }})", "x5"},
        {"'ab1'.indexOf({valueOf: function() { return 1; }, toString: function() { return {}; }})", "2"},
        {"Math.abs({valueOf: function() { return {}; }, toString: function() { return '-3'; }})", "3"},
        // The same object in a later register.
        {"'x'.concat(1, {valueOf: function() { return 5; }, toString: function() { return {}; }})", "x15"},
        // A second attempt in one register, then an object in the next.
        {"'x'.concat({valueOf: function() { return 1; }, toString: function() { return {}; }}, "
         "{toString: function() { return 'b'; }})", "x1b"},
        {"'x'.concat(0, {valueOf: function() { return 1; }, toString: function() { return {}; }}, "
         "{toString: function() { return 'b'; }})", "x01b"},
        // The interpreter's own operands.
        {"({valueOf: function() { return {}; }, toString: function() { return 7; }}) * 2", "14"},
    });
    // Both methods giving objects is the TypeError.
    EXPECT_EQ(Run("String({valueOf: function() { return {}; }, toString: function() { return {}; }})"),
              "throw TypeError: ");
}

}  // namespace

namespace {

// A date without a hint (+ and ==) converts to its text; with the number hint to its time.
TEST_F(ConversionOrderTest, DateWithoutHintIsItsText)
{
    EXPECT_EQ(Run("var d = new Date(0); d + d === d.toString() + d.toString()"), "true");
    EXPECT_EQ(Run("var d = new Date(0); d == d.toString()"), "true");
    EXPECT_EQ(Run("var d = new Date(0); (d - 0) + ',' + (d * 1) + ',' + (d < 1)"), "0,0,true");
    // Fields of new Date are numbers: a date among them is its time (0 is the year 1900).
    EXPECT_EQ(Run("new Date(new Date(0), 0).getFullYear()"), "1900");
}

}  // namespace

namespace {

// String members convert this before their arguments, and positions with the number hint.
TEST_F(ConversionOrderTest, StringMembersConvertThisFirstAndPositionsAsNumbers)
{
    const char* kThrowing = "var t = {toString: function() { throw 'this'; }},"
                            "    a = {toString: function() { throw 'arg'; }, valueOf: function() { throw 'argnum'; }}; ";
    const struct {
        const char* fCall;
        const char* fThrown;
    } cases[] = {
        {"String.prototype.concat.call(t, a)", "this"},
        {"String.prototype.indexOf.call(t, a)", "this"},
        {"String.prototype.slice.call(t, a)", "this"},
        {"'abc'.indexOf('b', a)", "argnum"},
        {"'abc'.lastIndexOf('b', a)", "argnum"},
        {"'abc'.split(',', a)", "argnum"},
        {"'abc'.indexOf(a, 1)", "arg"},
    };
    for (const auto& c : cases) {
        const std::string source = std::string(kThrowing) + "var r; try { " + c.fCall + "; } catch (e) { r = e; } r";
        EXPECT_EQ(Run(source), c.fThrown) << c.fCall;
    }
    // Both converted, this and then each argument.
    EXPECT_EQ(Run("String.prototype.concat.call({toString: function() { return 't'; }}, "
                  "{toString: function() { return 'a'; }}, {toString: function() { return 'b'; }})"),
              "tab");
    EXPECT_EQ(Run("'ABBAB'.indexOf({toString: function() { return 'AB'; }}, "
                  "{valueOf: function() { return 1; }, toString: function() { return 'x'; }})"),
              "3");
    // A replacement whose conversion gives back only objects is no text: a
    // function its toString returns is not called as the replacement.
    EXPECT_EQ(Run("var r; try { r = 'a77b'.replace(/77/, {toString: function() { return function() { return 'f'; }; }}); }"
                  " catch (e) { r = e.name; } r"),
              "TypeError");
    EXPECT_EQ(Run("'a77b'.replace('77', {toString: function() { return 'x'; }})"), "axb");
    EXPECT_EQ(Run("'a77b'.replace(/7/g, function(m) { return m + m; })"), "a7777b");
}

}  // namespace

namespace {

// An object argument whose conversion gives undefined was given: the members
// read it as undefined converted (the text "undefined", the number NaN), not
// as a left-out argument with its default.
TEST_F(ConversionOrderTest, AnArgumentConvertedToUndefinedIsNoLeftOutArgument)
{
    const char* kU = "var u = {valueOf: function() {}, toString: function() {}}; ";
    const struct {
        const char* fCall;
        const char* fResult;
    } cases[] = {
        {"'abcdef'.slice(1, u)", ""},
        {"'abcdef'.substring(3, u)", "abc"},
        {"'abcdef'.substr(1, u)", ""},
        {"'abcdef'.slice(u, 2)", "ab"},
        {"'a,undefined,b'.split(u).length", "2"},
        {"'xundefinedy'.indexOf(u)", "1"},
        {"'abundefined'.lastIndexOf('b', u)", "1"},
        {"String(Math.max(1, u))", "NaN"},
        {"var r; try { new RegExp('a', u); r = 'made'; } catch (e) { r = e.name; } r", "SyntaxError"},
        {"new RegExp(u).source", "undefined"},
        {"[1, 2, 3].slice(0, u).length", "0"},
        {"[1, 2].join(u)", "1undefined2"},
        {"var r; try { (1.5).toPrecision(u); r = 'made'; } catch (e) { r = e.name; } r", "RangeError"},
        // Left out, or undefined itself, each keeps its default.
        {"'abcdef'.slice(1, undefined)", "bcdef"},
        {"'abcdef'.slice(1)", "bcdef"},
        {"new RegExp('a', undefined).global", "false"},
        {"'abcabc'.lastIndexOf('b', undefined)", "4"},
        {"[1, 2, 3].slice(1, undefined).length", "2"},
        {"[1, 2].join(undefined)", "1,2"},
        {"(1.5).toPrecision(undefined)", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string(kU) + c.fCall), c.fResult) << c.fCall;
}

}  // namespace
