// Function objects through running scripts: frames of calls and
// constructions, the arguments object and its aliases, declarations,
// has-instance, the Function constructor and Function.prototype.
#include "script/tests/tjs_run_support.h"

namespace {

int32_t ReturnThis(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    return TJSThread_ReturnValue(thr, self) ? 0 : -1;
}

class FunctionTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // Object, enough for literals: a construction gives its this.
        DefineNative("Object", ReturnThis);
        TJSValue proto;
        TJSValue_SetObject(&proto, fThread.fClass, fContext.fObjectPrototype);
        TJSValue object;
        TJSObject_GetCS(&fThread, fContext.fGlobal, "Object", &object);
        Name prototype("prototype");
        ASSERT_TRUE(TJSObject_PutOwn(&fThread, TJSObject(object.fWord1), prototype, &proto, 7));
    }
};

TEST_F(FunctionTest, CallsBuildActivationAndArguments)
{
    const struct {
        const char* source;
        const char* result;
    } cases[] = {
        {"function f(a, b) { return arguments.length + ':' + a + ':' + b } f(1)", "1:1:undefined"},
        {"function f(a) { arguments[0] = 5; return a } f(1)", "5"},
        {"function f(a) { a = 7; return arguments[0] } f(1)", "7"},
        {"function f(a, b) { arguments[5] = 9; return b + ':' + arguments.length + ':' + arguments[5] } f(1, 2)",
         "2:2:9"},
        {"function f(a) { return arguments[1] } f(1, 'extra')", "extra"},
        {"function f() { return arguments.callee === f } f()", "true"},
        {"function f() {} f.arguments", "null"},
        {"function f() { return f.arguments === arguments } f()", "true"},
        {"function f() { return g(); function g() { return 7 } } f()", "7"},
        {"function f() { var v; return typeof v + typeof w; var w = 1 } f()", "undefinedundefined"},
        {"(function (a, b) {}).length", "2"},
        {"function F() { this.x = 1 } var o = new F(); o.x", "1"},
        {"function F() { return {y: 2} } new F().y", "2"},
        {"function F() { return 3 } typeof new F()", "object"},
        {"function F() {} var o = new F(); o instanceof F", "true"},
        {"function F() {} F.prototype = 1; var o = new F(); Object.prototype.isPrototypeOf(o)", "true"},
        {"function F() {} F.prototype = 1; var o = new F(); o instanceof F", "throw TypeError: 'prototype' is not an object"},
        {"function F() {} 1 instanceof F", "false"},
        {"var o = {m: function () { return this === o }}; o.m()", "true"},
        {"var self = this; function t() { return this } t() === self", "true"},
        {"var g = function fact(n) { return n ? n * fact(n - 1) : 1 }; g(5)", "120"},
        {"var g = function fact() { fact = 1; return typeof fact }; g()", "function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.source), c.result) << c.source;
}

TEST_F(FunctionTest, FunctionPrototypeMethods)
{
    const struct {
        const char* source;
        const char* result;
    } cases[] = {
        {"function f(x) { return this.v + x } var o = {v: 1}; f.call(o, 2)", "3"},
        {"var self = this; function f() { return this === self } f.call(null) + ':' + f.call()", "true:true"},
        {"function f() { return typeof this } f.call(5)", "object"},
        {"var self = this; function f(a, b) { return (this === self) + ':' + (a + b) }"
         "function h() { return f.apply(null, arguments) } h(1, 2)",
         "true:3"},
        {"function f() { return arguments.length } f.apply({}) + f.apply({}, null)", "0"},
        {"function f() {} f.apply({}, 5)", "throw TypeError: second argument to apply is not an array"},
        {"function f() { return 1 } f.call.call(f)", "1"},
        {"Function.prototype.call.toString()", "function call() { [native code] }"},
        {"Function.prototype.toString.call({})", "throw TypeError: Object is used with none generic method"},
        {"function f(a) { return a } f.toString()", "function f(a) { return a }"},
        {"typeof Function.prototype + ':' + Function.prototype()", "function:undefined"},
        {"Object.prototype.isPrototypeOf(Function.prototype)", "true"},
        {"Function.prototype.constructor === Function", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.source), c.result) << c.source;
}

TEST_F(FunctionTest, FunctionConstructorJoinsParametersAndBody)
{
    const struct {
        const char* source;
        const char* result;
    } cases[] = {
        {"new Function('a', 'b', 'return a + b')(2, 3)", "5"},
        {"Function('a, b', 'c', 'return a + b + c')(1, 2, 3)", "6"},
        {"Function()()", "undefined"},
        {"Function('return this')() === this", "true"},
        {"var x = 'global'; function f() { var x = 'local'; return Function('return x')() } f()", "global"},
        {"Function({toString: function () { return 'return 4' }})()", "4"},
        {"Function('a', 'return a').length", "1"},
        {"Function('return (')", "throw SyntaxError: missing expression"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.source), c.result) << c.source;
}

}  // namespace
