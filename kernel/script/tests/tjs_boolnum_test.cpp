// Boolean and Number: constructors called and constructed, the methods and
// their range errors, the number forms and the constants by mode.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class BoolNumTest : public BuiltinTest {
protected:
    TJSObject NumberProto() { return GetObject(GetObject(fGlobal, "Number"), "prototype"); }
    TJSObject BooleanProto() { return GetObject(GetObject(fGlobal, "Boolean"), "prototype"); }

    // Number.prototype[method] with `this` = v; the text of the answer or of the raised error.
    std::string Num(const TJSValue& v, const char* method, const std::vector<TJSValue>& args)
    {
        int32_t code = 0;
        const TJSValue answer = Call(GetObject(NumberProto(), method), v, args, &code);
        return code == 0 ? Show(answer) : Raised();
    }
};

TEST_F(BoolNumTest, BooleanCalledConvertsAndConstructedWraps)
{
    const TJSObject boolean = GetObject(fGlobal, "Boolean");
    EXPECT_EQ(Show(Call(boolean, U(), {S("x")})), "true");
    EXPECT_EQ(Show(Call(boolean, U(), {S("")})), "false");
    EXPECT_EQ(Show(Call(boolean, U(), {})), "false");
    const TJSValue wrapper = Construct("Boolean", {I(1)});
    ASSERT_EQ(wrapper.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(TJSObject_Class(Engine(), TJSObject(wrapper.fWord1)), &kTJSBooleanClass);
    EXPECT_EQ(TJSObject_Prototype(Engine(), TJSObject(wrapper.fWord1)), BooleanProto());
    EXPECT_EQ(Show(Method(wrapper, "toString", {})), "true");
    EXPECT_EQ(Show(Method(wrapper, "valueOf", {})), "true");
    // The prototype is a Boolean object holding false, kept in slot 4.
    EXPECT_EQ(Show(Method(Object(BooleanProto()), "toString", {})), "false");
    EXPECT_EQ(TJSContext_Prototype(fCtx, JS_CONTEXT_BOOLEAN_PROTOTYPE), BooleanProto());

    int32_t code = 0;
    Call(GetObject(BooleanProto(), "valueOf"), Object(fGlobal), {}, &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Raised(), "5:Object is used with none generic method");
}

TEST_F(BoolNumTest, NumberCalledConvertsAndConstructedWraps)
{
    const TJSObject number = GetObject(fGlobal, "Number");
    EXPECT_EQ(Show(Call(number, U(), {S(" 12 ")})), "12");
    EXPECT_EQ(Show(Call(number, U(), {})), "0");
    EXPECT_EQ(Show(Call(number, U(), {U()})), "NaN");
    const TJSValue wrapper = Construct("Number", {D(2.5)});
    ASSERT_EQ(wrapper.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(TJSObject_Class(Engine(), TJSObject(wrapper.fWord1)), &kTJSNumberClass);
    EXPECT_EQ(Num(wrapper, "valueOf", {}), "2.5");
    EXPECT_EQ(Num(Object(NumberProto()), "valueOf", {}), "0");
    EXPECT_EQ(Num(Object(fGlobal), "toString", {}), "5:Object is used with none generic method");
    EXPECT_EQ(Num(S("1"), "valueOf", {}), "5:string is used with none generic method");
}

TEST_F(BoolNumTest, NumberTexts)
{
    TJSValue negzero;
    TJSValue_SetNumber(&negzero, JS_PRM_NEGZERO, -0.0);
    struct Case {
        TJSValue self;
        const char* method;
        std::vector<TJSValue> args;
        const char* expected;
    };
    const Case cases[] = {
        {I(255), "toString", {I(16)}, "ff"},
        {I(-255), "toString", {I(2)}, "-11111111"},
        {negzero, "toString", {}, "0"},
        {D(0.5), "toString", {I(2)}, "0.1"},
        {D(1e21), "toString", {}, "1e+21"},
        {Get(fGlobal, "NaN"), "toString", {I(16)}, "NaN"},
        {I(10), "toLocaleString", {I(36)}, "a"},
        {I(1), "toString", {I(37)}, "2:radix 37 is out of range"},
        {I(1), "toString", {I(1)}, "2:radix 1 is out of range"},
        {D(1e21), "toFixed", {I(2)}, "1e+21"},
        {D(1.005), "toFixed", {I(1)}, "1.0"},
        {D(2.5), "toFixed", {}, "3"},
        {I(0), "toFixed", {I(21)}, "2:argument 21 is out of range"},
        {I(0), "toFixed", {I(-1)}, "2:argument -1 is out of range"},
        {Get(fGlobal, "Infinity"), "toFixed", {I(2)}, "Infinity"},
        {I(123), "toExponential", {I(1)}, "1.2e+2"},
        {D(0.00015), "toExponential", {}, "1.5e-4"},
        {I(1), "toExponential", {I(21)}, "2:argument 21 is out of range"},
        {D(123.456), "toPrecision", {I(4)}, "123.5"},
        {D(123.456), "toPrecision", {}, "123.456"},
        {I(1), "toPrecision", {I(0)}, "2:argument 0 is out of range"},
        {I(1), "toPrecision", {I(22)}, "2:argument 22 is out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Num(c.self, c.method, c.args), c.expected) << c.method << " " << c.expected;
}

TEST_F(BoolNumTest, ConstantsByMode)
{
    const TJSObject number = GetObject(fGlobal, "Number");
    EXPECT_EQ(Show(Get(number, "MAX_VALUE")), "1.797693134862316e+308");
    EXPECT_EQ(Get(number, "MAX_VALUE").fDouble, 1.7976931348623157e308);
    EXPECT_EQ(Get(number, "MIN_VALUE").fDouble, 5e-324);
    EXPECT_EQ(Get(number, "NaN").fKind, JS_PRM_NAN);
    EXPECT_EQ(Get(number, "NEGATIVE_INFINITY").fKind, JS_PRM_NINF);
    EXPECT_EQ(Get(number, "POSITIVE_INFINITY").fKind, JS_PRM_PINF);
    Name max("MAX_VALUE");
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, number, max), 1);
    EXPECT_FALSE(TJSObject_DeleteOwn(&fThread, number, max));

    MakeContext(kTJSOption_IntegerOnly);
    const TJSObject integer = GetObject(fGlobal, "Number");
    EXPECT_EQ(Show(Get(integer, "MAX_VALUE")), "2147483647");
    EXPECT_EQ(Show(Get(integer, "MIN_VALUE")), "1");
    EXPECT_EQ(Get(integer, "NaN").fKind, JS_PRM_NAN);
    for (const char* name : {"NEGATIVE_INFINITY", "POSITIVE_INFINITY"})
        EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, integer, Name(name))) << name;
    const TJSObject proto = GetObject(integer, "prototype");
    for (const char* name : {"toFixed", "toExponential", "toPrecision"})
        EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, proto, Name(name))) << name;
    EXPECT_TRUE(TJSObject_HasOwnProperty(&fThread, proto, Name("toString")));
}

}  // namespace
