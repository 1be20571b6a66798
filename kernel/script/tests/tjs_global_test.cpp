// The global object: what it holds in each mode, its prototypes and
// constructors, and the global functions called as the interpreter calls them.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class GlobalTest : public BuiltinTest {
protected:
    bool Has(TJSObject obj, const char* name)
    {
        Name n(name);
        return TJSObject_HasOwnProperty(&fThread, obj, n);
    }

    TJSValue Global(const char* function, const std::vector<TJSValue>& args)
    {
        return Call(GetObject(fGlobal, function), Object(fGlobal), args);
    }
};

TEST_F(GlobalTest, GlobalHoldsItsValuesPrototypesAndConstructors)
{
    EXPECT_EQ(TJSContext_GObj(fCtx), fGlobal);
    const TJSObject object_proto = TJSContext_Prototype(fCtx, JS_CONTEXT_OBJECT_PROTOTYPE);
    const TJSObject function_proto = TJSContext_Prototype(fCtx, JS_CONTEXT_FUNCTION_PROTOTYPE);
    ASSERT_NE(object_proto, 0u);
    ASSERT_NE(function_proto, 0u);
    EXPECT_EQ(TJSObject_Prototype(Engine(), fGlobal), object_proto);
    EXPECT_EQ(TJSObject_Prototype(Engine(), object_proto), 0u);
    EXPECT_EQ(TJSObject_Prototype(Engine(), function_proto), object_proto);
    EXPECT_TRUE(TJSObject_IsCallable(Engine(), function_proto));
    for (const char* name : {"Object", "Function"}) {
        const TJSObject constructor = GetObject(fGlobal, name);
        EXPECT_EQ(TJSObject_Prototype(Engine(), constructor), function_proto) << name;
        const TJSObject proto = GetObject(constructor, "prototype");
        EXPECT_EQ(proto, std::string(name) == "Object" ? object_proto : function_proto);
        EXPECT_EQ(GetObject(proto, "constructor"), constructor);
    }
    EXPECT_EQ(Get(fGlobal, "NaN").fKind, JS_PRM_NAN);
    EXPECT_EQ(Get(fGlobal, "Infinity").fKind, JS_PRM_PINF);
    EXPECT_TRUE(Has(fGlobal, "undefined"));
    EXPECT_EQ(GetObject(fGlobal, "window"), fGlobal);
    Name nan("NaN"), window("window");
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, fGlobal, nan), 0);  // attributes 6: writable
    TJSValue v = I(1);
    EXPECT_FALSE(TJSObject_DeleteOwn(&fThread, fGlobal, nan));
    EXPECT_TRUE(TJSObject_Put(&fThread, fGlobal, window, &v));
    // Object.prototype's methods are there; the constructors are made on first read.
    EXPECT_TRUE(TJSObject_IsCallable(Engine(), GetObject(object_proto, "hasOwnProperty")));
    for (const char* name : {"Number", "Boolean", "Array", "Error", "EvalError", "RangeError", "ReferenceError",
                             "SyntaxError", "TypeError", "URIError", "parseInt", "parseFloat", "isNaN", "isFinite",
                             "escape", "unescape", "encodeURI", "encodeURIComponent", "decodeURI",
                             "decodeURIComponent"})
        EXPECT_TRUE(TJSObject_IsCallable(Engine(), GetObject(fGlobal, name))) << name;
}

TEST_F(GlobalTest, IntegerModeLeavesOutTheFloatingMembers)
{
    MakeContext(kTJSOption_IntegerOnly);
    for (const char* name : {"Infinity", "Math", "eval", "parseFloat", "isFinite"})
        EXPECT_FALSE(Has(fGlobal, name)) << name;
    for (const char* name : {"NaN", "parseInt", "isNaN", "escape", "Number"})
        EXPECT_TRUE(Has(fGlobal, name)) << name;
}

TEST_F(GlobalTest, ParseIntAndParseFloat)
{
    struct Case {
        std::vector<TJSValue> args;
        const char* expected;
    };
    const Case cases[] = {
        {{S("  42px")}, "42"},   {{S("0x1F")}, "31"},    {{S("017")}, "15"},     {{S("ff"), I(16)}, "255"},
        {{S("11"), I(2)}, "3"},  {{S("z"), I(36)}, "35"}, {{S("12"), I(1)}, "NaN"}, {{S("12"), I(37)}, "NaN"},
        {{S("-8")}, "-8"},       {{S("x")}, "NaN"},      {{I(12), I(0)}, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Global("parseInt", c.args)), c.expected) << c.expected;
    EXPECT_EQ(Show(Global("parseFloat", {S(" 3.25e2x")})), "325");
    EXPECT_EQ(Show(Global("parseFloat", {S("-Infinity")})), "-Infinity");
    EXPECT_EQ(Show(Global("parseFloat", {S(".x")})), "NaN");
}

TEST_F(GlobalTest, IsNaNAndIsFinite)
{
    EXPECT_EQ(Show(Global("isNaN", {S("abc")})), "true");
    EXPECT_EQ(Show(Global("isNaN", {S("12")})), "false");
    EXPECT_EQ(Show(Global("isNaN", {})), "true");
    EXPECT_EQ(Show(Global("isFinite", {I(3)})), "true");
    EXPECT_EQ(Show(Global("isFinite", {Get(fGlobal, "Infinity")})), "false");
    EXPECT_EQ(Show(Global("isFinite", {Get(fGlobal, "NaN")})), "false");
}

TEST_F(GlobalTest, EscapeAndURICoders)
{
    EXPECT_EQ(Show(Global("escape", {S("a b+c")})), "a%20b+c");
    EXPECT_EQ(Show(Global("unescape", {S("a%20b")})), "a b");
    EXPECT_EQ(Show(Global("encodeURI", {S("http://a/b c?d=e#f")})), "http://a/b%20c?d=e#f");
    EXPECT_EQ(Show(Global("encodeURIComponent", {S("a/b c?d")})), "a%2Fb%20c%3Fd");
    EXPECT_EQ(Show(Global("decodeURI", {S("a%2Fb%20c")})), "a%2Fb c");
    EXPECT_EQ(Show(Global("decodeURIComponent", {S("a%2Fb%20c")})), "a/b c");
    EXPECT_EQ(Raised(), "none");

    int32_t code = 0;
    Call(GetObject(fGlobal, "decodeURIComponent"), Object(fGlobal), {S("%E3%81")}, &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Raised(), "6:invalid URI sequence");
    Call(GetObject(fGlobal, "decodeURI"), Object(fGlobal), {S("%zz")}, &code);
    EXPECT_EQ(Raised(), "6:invalid URI sequence");
    // A byte that is no character of the set: URIError without message.
    Call(GetObject(fGlobal, "encodeURIComponent"), Object(fGlobal), {S("a\xff")}, &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Raised(), "6:");
}

TEST_F(GlobalTest, ObjectConstructorWrapsOrMakes)
{
    const TJSObject plain = GetObject(fGlobal, "Object");
    const TJSValue made = Call(plain, Object(fGlobal), {});
    ASSERT_EQ(made.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(TJSObject_Prototype(Engine(), TJSObject(made.fWord1)), TJSContext_Prototype(fCtx, 0));
    const TJSValue same = Call(plain, Object(fGlobal), {Object(fGlobal)});
    EXPECT_EQ(TJSObject(same.fWord1), fGlobal);
    // A number's wrapper reaches Number.prototype though Number was never read.
    const TJSValue wrapper = Call(plain, Object(fGlobal), {I(5)});
    EXPECT_EQ(Show(wrapper), "[object Number]");
    EXPECT_NE(TJSObject_Prototype(Engine(), TJSObject(wrapper.fWord1)), 0u);
    EXPECT_EQ(TJSObject_Prototype(Engine(), TJSObject(wrapper.fWord1)),
              TJSContext_Prototype(fCtx, JS_CONTEXT_NUMBER_PROTOTYPE));
}

// A refused allocation anywhere in the building leaves no global attached.
TEST_F(GlobalTest, FailedBuildingDetachesTheGlobal)
{
    int runs = 0;
    for (int n = 1; n < 400; ++n) {
        TJSContext* ctx = TJSContext_New(Engine(), 0);
        ASSERT_NE(ctx, nullptr);
        fThread.fContext = ctx;
        Engine()->fCollect = nullptr;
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
            EXPECT_EQ(TJSContext_GObj(ctx), 0u);
            EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
            EXPECT_EQ(TJSContext_Prototype(ctx, 0), 0u);
        }
        TJSThread_ClearError(&fThread);
    }
    EXPECT_GT(runs, 10);
    fThread.fContext = fCtx;
}

}  // namespace
