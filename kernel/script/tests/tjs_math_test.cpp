// The Math built-in: the object made on first read, the special values of
// each function, max and min over zeros and NaN, the constants and random.
#include <cmath>

#include "script/tests/tjs_builtin_fixture.h"

namespace {

// Calls the Math functions through the engine's own objects and compares kind as well as text,
// since negative zero and integer results are kinds of their own. Most cases stand in one table
// that runs through a single helper. The remaining tests read the constants, install Math into
// fresh global objects under other context options, and sample the random generator directly.
class MathBuiltinTest : public BuiltinTest {
protected:
    TJSValue Math() { return Obj(GlobalObject("Math")); }
    // The result's kind and text, so that -0 and integer results show.
    std::string Of(const char* name, std::initializer_list<TJSValue> args)
    {
        // Builds the text the table expects: "int 3" or "dbl 2.5". NaN and the infinities are
        // neither kind and stay bare. Negative zero returns early with "-0", because its prefix is
        // already the whole text.
        const TJSValue v = Call(Math(), name, args);
        const char* kind = v.fKind == JS_PRM_NEGZERO ? "-0"
                           : v.fKind == JS_PRM_INT   ? "int "
                           : v.fKind == JS_PRM_DOUBLE ? "dbl "
                                                      : "";
        return v.fKind == JS_PRM_NEGZERO ? kind : kind + T(v);
    }
};

TEST_F(MathBuiltinTest, SpecialValues)
{
    const TJSValue nan = D(NAN), inf = D(INFINITY), ninf = D(-INFINITY), nz = D(-0.0);
    struct Row {
        const char* fName;
        // The lists live as long as the local array they are initialised in. Rows copied into a
        // container that outlives it would refer to dead arguments.
        std::initializer_list<TJSValue> fArgs;
        const char* fExpected;
    };
    // Halves round towards positive infinity (2.5 gives 3, -2.5 gives -2), and a negative value
    // that rounds to zero keeps its sign. Whole results come back as integers where they fit: the
    // magnitude of the smallest int32 does not, so it is a double. A base of 1 with an infinite or
    // NaN exponent gives NaN, where C's pow gives 1. Zeros are ordered by sign in max and min,
    // whichever comes first.
    const Row rows[] = {
        {"round", {D(-0.5)}, "-0"},
        {"round", {D(-0.2)}, "-0"},
        {"round", {D(0.2)}, "int 0"},
        {"round", {D(2.5)}, "int 3"},
        {"round", {D(-2.5)}, "int -2"},
        {"round", {D(-0.6)}, "int -1"},
        {"round", {I(7)}, "int 7"},
        {"round", {nan}, "NaN"},
        {"ceil", {D(-0.5)}, "-0"},
        {"ceil", {D(1.2)}, "int 2"},
        {"ceil", {D(-1.5)}, "int -1"},
        {"ceil", {ninf}, "-Infinity"},
        {"floor", {D(-0.5)}, "int -1"},
        {"floor", {D(2.9)}, "int 2"},
        {"floor", {nz}, "-0"},
        {"abs", {ninf}, "Infinity"},
        {"abs", {I(-3)}, "int 3"},
        {"abs", {D(-2.5)}, "dbl 2.5"},
        {"abs", {nz}, "int 0"},
        {"abs", {I(-2147483647)}, "int 2147483647"},
        {"abs", {I(-2147483647 - 1)}, "dbl 2147483648"},
        {"abs", {S("-4")}, "int 4"},
        {"acos", {I(1)}, "int 0"},
        {"acos", {I(2)}, "NaN"},
        {"asin", {nz}, "-0"},
        {"asin", {inf}, "NaN"},
        {"atan", {nz}, "-0"},
        {"atan", {inf}, "dbl 1.570796326794896"},  // the engine writes 16 digits
        {"atan", {ninf}, "dbl -1.570796326794896"},
        {"cos", {I(0)}, "int 1"},
        {"exp", {I(0)}, "int 1"},
        {"exp", {ninf}, "int 0"},
        {"log", {I(1)}, "int 0"},
        {"log", {I(0)}, "-Infinity"},
        {"log", {I(-1)}, "NaN"},
        {"sqrt", {I(9)}, "int 3"},
        {"sqrt", {nz}, "-0"},
        {"pow", {I(2), I(10)}, "int 1024"},
        {"pow", {nan, I(0)}, "int 1"},
        {"pow", {I(1), inf}, "NaN"},
        {"pow", {I(-1), ninf}, "NaN"},
        {"pow", {I(1), nan}, "NaN"},
        {"pow", {I(2), inf}, "Infinity"},
        {"pow", {D(0.5), inf}, "int 0"},
        {"pow", {I(-2), D(0.5)}, "NaN"},
        {"pow", {I(2), D(-1)}, "dbl 0.5"},
        {"atan2", {I(0), I(-1)}, "dbl 3.141592653589793"},
        {"atan2", {inf, inf}, "dbl 0.7853981633974482"},
        {"atan2", {nz, I(1)}, "-0"},
        {"max", {}, "-Infinity"},
        {"min", {}, "Infinity"},
        {"max", {I(1), D(2.5), I(-3)}, "dbl 2.5"},
        {"min", {I(1), D(2.5), I(-3)}, "int -3"},
        {"max", {I(1), nan, I(3)}, "NaN"},
        {"min", {I(0), nz}, "-0"},
        {"min", {nz, I(0)}, "-0"},
        {"max", {nz, I(0)}, "int 0"},
        {"max", {I(0), nz}, "int 0"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Of(r.fName, r.fArgs), r.fExpected) << r.fName;
}

TEST_F(MathBuiltinTest, ConstantsAreFixed)
{
    const TJSObject math = GlobalObject("Math");
    EXPECT_EQ(T(Get(math, "PI")), "3.141592653589793");
    EXPECT_EQ(T(Get(math, "E")), "2.718281828459045");
    EXPECT_EQ(T(Get(math, "SQRT1_2")), "0.7071067811865476");
    // Compared as numbers, not as text, because the expected value is computed here. LOG2E is 1 /
    // ln 2.
    EXPECT_DOUBLE_EQ(Get(math, "LN10").fDouble, std::log(10.0));
    EXPECT_DOUBLE_EQ(Get(math, "LOG2E").fDouble, 1 / std::log(2.0));
    EXPECT_EQ(TJSObject_CanPut(&fThread, math, Name("PI")), 1);
    EXPECT_EQ(Get(math, "version").fKind, JS_PRM_UNDEFINED);
    // The object is made once: a second read gives the same one.
    EXPECT_EQ(GlobalObject("Math"), math);
}

// The options have to be set before Math is installed and stay in force until it is first read, so
// each mode gets a new global object of its own.
TEST_F(MathBuiltinTest, ExtendedModeHasAVersionAndIntegerModeNoMath)
{
    fContext.fOptions = kTJSOption_Extended;
    const TJSObject global = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    ASSERT_TRUE(TJSMath_Install(&fThread, global));
    EXPECT_EQ(T(Get(TJSObject(Get(global, "Math").fWord1), "version")), "1.1.1.1");
    fContext.fOptions = kTJSOption_IntegerOnly;
    const TJSObject integral = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    // Installing succeeds in integer mode too; it just defines no Math, and the read below gives
    // undefined.
    ASSERT_TRUE(TJSMath_Install(&fThread, integral));
    EXPECT_EQ(Get(integral, "Math").fKind, JS_PRM_UNDEFINED);
}

TEST_F(MathBuiltinTest, RandomStaysBelowOne)
{
    bool below_half = false, above_half = false;
    for (int i = 0; i < 2000; ++i) {
        const double r = TJSMath_Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        below_half = below_half || r < 0.5;
        above_half = above_half || r >= 0.5;
        // 30 bits: every value is a whole multiple of 2^-30.
        ASSERT_EQ(r * 1073741824.0, std::floor(r * 1073741824.0));
    }
    // Catches a generator that is stuck or covers half of the range; 2000 even draws practically
    // never all fall on one side.
    EXPECT_TRUE(below_half && above_half);
    const TJSValue r = Call(Math(), "random");
    // Zero is the one whole number in the range and may come back as an integer, so both kinds are
    // accepted.
    EXPECT_TRUE(r.fKind == JS_PRM_DOUBLE || r.fKind == JS_PRM_INT);
}

}  // namespace
