// The global object: what it holds in each mode, its prototypes and
// constructors, and the global functions as scripts call them.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class GlobalTest : public BuiltinRunTest {};

TEST_F(GlobalTest, GlobalHoldsItsValuesPrototypesAndConstructors)
{
    EXPECT_EQ(TJSContext_GlobalObject(&fContext), fGlobal);
    const TJSObject object_proto = TJSContext_StandardPrototype(&fContext, JS_CONTEXT_OBJECT_PROTOTYPE);
    const TJSObject function_proto = TJSContext_StandardPrototype(&fContext, JS_CONTEXT_FUNCTION_PROTOTYPE);
    ASSERT_NE(object_proto, 0u);
    ASSERT_NE(function_proto, 0u);
    EXPECT_EQ(TJSObject_Prototype(Engine(), fGlobal), object_proto);
    EXPECT_EQ(TJSObject_Prototype(Engine(), object_proto), 0u);
    EXPECT_EQ(TJSObject_Prototype(Engine(), function_proto), object_proto);
    EXPECT_EQ(TJSObject_Generation(Engine(), fGlobal), TOVA_JSGC_GEN_PERMANENT);
    ExpectRuns({
        {"Object.prototype.constructor === Object", "true"},
        {"Function.prototype.constructor === Function", "true"},
        {"typeof Object.prototype.hasOwnProperty", "function"},
        {"window === this", "true"},
        {"[typeof NaN, NaN == NaN, Infinity > 1e308, typeof undefined].join()", "number,false,true,undefined"},
        {"delete NaN", "false"},
        {"var n = 0; for (var k in this) if (k != 'n' && k != 'k') ++n; n", "1"},  // only window shows
        {"[Number, Boolean, Array, Error, EvalError, RangeError, ReferenceError, SyntaxError, TypeError,"
         " URIError, parseInt, parseFloat, isNaN, isFinite, escape, unescape, encodeURI, encodeURIComponent,"
         " decodeURI, decodeURIComponent].length",
         "20"},
        {"typeof new Object(); new Object(1) instanceof Number", "true"},
        {"var o = {}; Object(o) === o", "true"},
        {"(5).constructor === Number", "true"},
        {"[typeof String, typeof Date, typeof RegExp, typeof Math, 'abc'.length, Math.max(1, 2)].join()",
         "function,function,function,object,3,2"},
        {"[Number.length, Boolean.length, Array.length, TypeError.length, parseInt.length, isNaN.length,"
         " [].push.length, [].slice.length, (1).toFixed.length].join()",
         "1,1,1,1,2,1,1,2,1"},
    });
}

TEST_F(GlobalTest, IntegerModeLeavesOutTheFloatingMembers)
{
    MakeGlobal(kTJSOption_IntegerOnly);
    for (const char* name : {"Infinity", "Math", "eval", "parseFloat", "isFinite"})
        EXPECT_FALSE(Has(fGlobal, name)) << name;
    for (const char* name : {"NaN", "parseInt", "isNaN", "escape", "Number", "window"})
        EXPECT_TRUE(Has(fGlobal, name)) << name;
    EXPECT_EQ(Run("typeof parseFloat"), "undefined");
}

TEST_F(GlobalTest, GlobalFunctions)
{
    ExpectRuns({
        {"parseInt('  42px')", "42"},
        {"parseInt('0x1F')", "31"},
        {"parseInt('017')", "15"},
        {"parseInt('ff', 16)", "255"},
        {"parseInt('11', 2)", "3"},
        {"parseInt('z', 36)", "35"},
        {"parseInt('12', 1)", "NaN"},
        {"parseInt('12', 37)", "NaN"},
        {"parseInt('-8')", "-8"},
        {"parseInt('x')", "NaN"},
        {"parseInt(12, 0)", "12"},
        {"parseFloat(' 3.25e2x')", "325"},
        {"parseFloat('-Infinity')", "-Infinity"},
        {"parseFloat('.x')", "NaN"},
        {"[isNaN('abc'), isNaN('12'), isNaN()].join()", "true,false,true"},
        {"[isFinite(3), isFinite(Infinity), isFinite(NaN), isFinite('4')].join()", "true,false,false,true"},
        {"escape('a b+c')", "a%20b+c"},
        {"unescape('a%20b')", "a b"},
        {"encodeURI('http://a/b c?d=e#f')", "http://a/b%20c?d=e#f"},
        {"encodeURIComponent('a/b c?d')", "a%2Fb%20c%3Fd"},
        {"decodeURI('a%2Fb%20c')", "a%2Fb c"},
        {"decodeURIComponent('a%2Fb%20c')", "a/b c"},
        {"decodeURIComponent('%E3%81')", "throw URIError: URI string is invalid."},
        {"decodeURI('%zz')", "throw URIError: URI string is invalid."},
        {"encodeURIComponent('a\xff')", "throw URIError: "},  // a byte that is no UTF-8 character
        // A decoded NUL is a character like any other: the text after it stays.
        {"escape(unescape('a%00b%u0000c'))", "a%00b%00c"},
        {"encodeURIComponent(decodeURIComponent('a%00b'))", "a%00b"},
        {"decodeURI('%00/').length", "2"},
        // Objects are converted by their own toString.
        {"parseInt({toString: function () { return '7'; }})", "7"},
    });
}

// eval runs its text in the caller's frame: its declarations go into the
// caller's variable object, and this, arguments and scope are the caller's.
TEST_F(GlobalTest, EvalRunsInTheCallersFrame)
{
    ExpectRuns({
        {"eval(5)", "5"},
        {"var o = {}; eval(o) === o", "true"},
        {"eval('1 + 2')", "3"},
        {"eval('')", "undefined"},
        {"function f() { eval('var x = 4'); return x; } f() + ',' + typeof x", "4,undefined"},
        {"function f(a) { return eval('arguments[1]') + ':' + eval('arguments')[0] } f(3, 4)", "4:3"},
        {"eval('var y = 2'); y", "2"},
        {"function g() { return eval('this.k'); } var o = {k: 9, g: g}; o.g()", "9"},
        {"function h(a) { var b = 1; return eval('arguments[0] + a + b'); } h(3)", "7"},
        {"function m() { eval('function inner() { return 5; }'); return inner(); } m()", "5"},
        {"try { eval('1 +'); } catch (e) { e instanceof SyntaxError }", "true"},
        {"try { eval('\\n\\na b'); } catch (e) { e.lineNumber }", "3"},  // eval code starts at line 1
        {"eval(\"eval('6')\")", "6"},
    });
}

// eval reached through call or apply, or handed to a built-in, has a native
// frame below it, which has no variables to share: its text runs as global
// code (the variables of a function it is called from stay that function's).
TEST_F(GlobalTest, EvalCalledFromABuiltInRunsAsGlobalCode)
{
    ExpectRuns({
        {"eval.call(null, '1 + 1')", "2"},
        {"eval.call(null, 'var g1 = 1; g1') + ':' + g1", "1:1"},
        {"eval.apply({}, ['var g2 = this === window; g2']) + ':' + g2", "true:true"},
        {"var x = 'global'; function f() { var x = 'own'; return eval.call(null, 'var y = x; y') + ':' + x; }"
         " f() + ':' + y",
         "global:own:global"},
        {"[2, 1].sort(eval).join()", "1,2"},
    });
}

// When a context ends while another remains, the permanent collection frees
// its global object with every constructor, prototype and method made for it.
TEST_F(GlobalTest, EndedContextTakesEveryBuiltInWithIt)
{
    TJSContext* keep = TJSContext_New(Engine(), 0);
    TJSContext* ctx = TJSContext_New(Engine(), 0);
    ASSERT_TRUE(keep && ctx);
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_PERMANENT);
    const int32_t before = TJSClass_ObjectCount(Engine());
    fThread.fContext = ctx;
    const TJSObject global = TJSGlobal_Create(ctx, &fThread);
    ASSERT_NE(global, 0u);
    for (const char* name : {"Number", "Boolean", "Array", "Error", "TypeError", "parseInt", "eval"}) {
        const TJSObject made = GetObject(global, name);
        GetObject(made, "prototype");
    }
    GetObject(GetObject(GetObject(global, "Array"), "prototype"), "join");
    EXPECT_GT(TJSClass_ObjectCount(Engine()), before + 10);
    fThread.fContext = &fContext;
    TJSContext_Release(ctx);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), before);
    EXPECT_EQ(Engine()->fContextFirst, keep);
}

// A refused allocation anywhere in the building leaves no global attached.
TEST_F(GlobalTest, FailedBuildingDetachesTheGlobal)
{
    Engine()->fCollect = nullptr;
    int runs = 0;
    for (int n = 1; n < 600; ++n) {
        TJSContext* ctx = TJSContext_New(Engine(), 0);
        ASSERT_NE(ctx, nullptr);
        fThread.fContext = ctx;
        TovaFailAllocationAt(n);
        const TJSObject global = TJSGlobal_Create(ctx, &fThread);
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (!delivered) {
            EXPECT_NE(global, 0u);
            break;
        }
        ++runs;
        if (!global) {
            EXPECT_EQ(TJSContext_GlobalObject(ctx), 0u);
            EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
            EXPECT_EQ(TJSContext_StandardPrototype(ctx, 0), 0u);
        }
        TJSThread_ClearError(&fThread);
    }
    EXPECT_GT(runs, 10);
    fThread.fContext = &fContext;
}

// An activation's own names answer from the lookup caches, as they do without
// them: eval's variables are don't-delete like the others, so they stay and
// keep the outer ones hidden; a name it does not have reads outside.
TEST_F(GlobalTest, AnActivationsOwnNamesHideTheOuterOnes)
{
    ExpectRuns({
        {"var x = 'outer'; function f() { eval('var x = \"own\"'); var a = x + x; var d = delete x; return a + ':' + d + ':' + x } f()",
         "ownown:false:own"},
        {"var x = 1; function f() { eval('var x = 2'); x; x = x + 1; delete x; x = 5; return x } f() + ':' + x", "5:1"},
        {"function f() { eval('var y = 2'); y; delete y; y = y + 1; return y + ':' + typeof z } f()", "3:undefined"},
        {"function f(a) { a; a = a + 1; return a + ':' + arguments[0] } f(1)", "2:2"},
    });
}

}  // namespace
