// Array: the length rules of the class, the constructor, every prototype
// method, elements inherited through the prototype chain, and the resumable
// steps of join and sort driven as the interpreter drives them.
#include "script/tests/tjs_builtin_test_support.h"
#include "script/tjs_array.h"
#include "tova/libtova/testing/tova_test_clock.h"

namespace {

class ArrayTest : public BuiltinTest {
protected:
    TJSObject Proto() { return GetObject(GetObject(fGlobal, "Array"), "prototype"); }

    // A new array of the values (kept alive by the fixture's list of values).
    TJSValue Array(const std::vector<TJSValue>& elements)
    {
        return Call(GetObject(fGlobal, "Array"), U(), elements);
    }

    // array.method(args) through Array.prototype; the answer's text or the raised error.
    TJSValue Do(const TJSValue& array, const char* method, const std::vector<TJSValue>& args, int32_t* code = nullptr)
    {
        return Call(GetObject(Proto(), method), array, args, code);
    }

    // The elements as "a,b,<hole>,..." with the length, e.g. "1,_,3 (3)".
    std::string Elements(const TJSValue& array)
    {
        const TJSObject obj = TJSObject(array.fWord1);
        const uint32_t length = JSArray_Length(&fThread, obj);
        std::string text;
        for (uint32_t i = 0; i < length; ++i) {
            if (i)
                text += ",";
            const std::string name = std::to_string(i);
            if (!TJSObject_HasOwnProperty(&fThread, obj, Name(name.c_str()))) {
                text += "_";
                continue;
            }
            text += Show(Get(obj, name.c_str()));
        }
        return text + " (" + std::to_string(length) + ")";
    }

    void SetIndex(const TJSValue& array, const char* name, const TJSValue& v)
    {
        EXPECT_TRUE(TJSObject_PutCS(&fThread, TJSObject(array.fWord1), name, &v));
    }
};

TEST_F(ArrayTest, ConstructorTakesALengthOrTheElements)
{
    EXPECT_EQ(Elements(Array({I(3)})), "_,_,_ (3)");
    EXPECT_EQ(Elements(Array({S("3")})), "3 (1)");
    EXPECT_EQ(Elements(Array({I(1), I(2)})), "1,2 (2)");
    EXPECT_EQ(Elements(Array({})), " (0)");
    const TJSValue made = Array({});
    EXPECT_EQ(TJSObject_Class(Engine(), TJSObject(made.fWord1)), &kTJSArrayClass);
    EXPECT_EQ(TJSObject_Prototype(Engine(), TJSObject(made.fWord1)), Proto());
    EXPECT_EQ(TJSContext_Prototype(fCtx, JS_CONTEXT_ARRAY_PROTOTYPE), Proto());
    EXPECT_EQ(Show(Get(Proto(), "length")), "0");
    for (const TJSValue bad : {I(-1), D(1.5)}) {
        int32_t code = 0;
        Call(GetObject(fGlobal, "Array"), U(), {bad}, &code);
        EXPECT_EQ(code, -1);
        EXPECT_EQ(Raised(), "2:bad array length");
    }
}

TEST_F(ArrayTest, LengthFollowsIndicesAndCutsElements)
{
    const TJSValue a = Array({I(1), I(2), I(3)});
    SetIndex(a, "length", I(1));
    EXPECT_EQ(Elements(a), "1 (1)");
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, TJSObject(a.fWord1), Name("2")));
    const TJSValue empty = Array({});
    SetIndex(empty, "9", I(0));
    EXPECT_EQ(Show(Get(TJSObject(empty.fWord1), "length")), "10");
    // Names that are no index leave the length alone.
    for (const char* name : {"01", "-1", "4294967295", "1.0", "x"})
        SetIndex(empty, name, I(7));
    EXPECT_EQ(Show(Get(TJSObject(empty.fWord1), "length")), "10");
    SetIndex(empty, "4294967294", I(7));
    EXPECT_EQ(Show(Get(TJSObject(empty.fWord1), "length")), "4294967295");
    // length is neither enumerable nor deletable.
    Name length("length");
    EXPECT_FALSE(TJSObject_DeleteOwn(&fThread, TJSObject(a.fWord1), length));
    const TJSValue text = S("x");
    EXPECT_FALSE(TJSObject_PutCS(&fThread, TJSObject(a.fWord1), "length", &text));
    EXPECT_EQ(Raised(), "2:bad array length");
    EXPECT_EQ(Show(Get(TJSObject(a.fWord1), "length")), "1");
}

TEST_F(ArrayTest, IndexNamesAreCanonicalDecimals)
{
    struct Case {
        const char* name;
        bool integer_only;
        bool index;
        uint32_t value;
    };
    const Case cases[] = {
        {"0", false, true, 0},           {"10", false, true, 10},          {"4294967294", false, true, 4294967294u},
        {"4294967295", false, false, 0}, {"00", false, false, 0},          {"", false, false, 0},
        {"12345678901", false, false, 0}, {"2147483646", true, true, 2147483646}, {"2147483647", true, false, 0},
        {"+1", false, false, 0},
    };
    for (const Case& c : cases) {
        TJSContext ctx{};
        ctx.fOptions = c.integer_only ? uint32_t(kTJSOption_IntegerOnly) : 0u;
        uint32_t index = 99;
        EXPECT_EQ(JSArray_IndexOfName(&ctx, Name(c.name), &index), c.index) << c.name;
        if (c.index) {
            EXPECT_EQ(index, c.value) << c.name;
        }
    }
}

TEST_F(ArrayTest, JoinAndToString)
{
    const TJSValue a = Array({I(1), TJSValue{JS_PRM_NULL, 0, {}}, U(), I(2)});
    EXPECT_EQ(Show(Do(a, "join", {})), "1,,,2");
    EXPECT_EQ(Show(Do(a, "join", {S("-")})), "1---2");
    EXPECT_EQ(Show(Do(a, "toString", {})), "1,,,2");
    EXPECT_EQ(Show(Do(Array({D(1.5), S("x"), TJSValue{JS_PRM_BOOL, 1, {}}}), "toLocaleString", {})), "1.5,x,true");
    EXPECT_EQ(Show(Do(Array({}), "join", {})), "");
    EXPECT_EQ(Show(Do(Array({I(1), I(2)}), "join", {I(0)})), "102");
}

TEST_F(ArrayTest, PopPushShiftUnshift)
{
    const TJSValue empty = Array({});
    EXPECT_EQ(Do(empty, "pop", {}).fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(Elements(empty), " (0)");
    EXPECT_EQ(Do(empty, "shift", {}).fKind, JS_PRM_UNDEFINED);

    const TJSValue a = Array({I(1), I(2)});
    EXPECT_EQ(Show(Do(a, "push", {I(3), I(4)})), "4");
    EXPECT_EQ(Elements(a), "1,2,3,4 (4)");
    EXPECT_EQ(Show(Do(a, "pop", {})), "4");
    EXPECT_EQ(Elements(a), "1,2,3 (3)");
    EXPECT_EQ(Show(Do(a, "shift", {})), "1");
    EXPECT_EQ(Elements(a), "2,3 (2)");
    EXPECT_EQ(Show(Do(a, "unshift", {I(8), I(9)})), "4");
    EXPECT_EQ(Elements(a), "8,9,2,3 (4)");

    // Holes move with their positions.
    const TJSValue holes = Array({I(4)});
    SetIndex(holes, "1", I(1));
    SetIndex(holes, "3", I(3));
    EXPECT_EQ(Do(holes, "shift", {}).fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(Elements(holes), "1,_,3 (3)");
    Do(holes, "unshift", {I(0)});
    EXPECT_EQ(Elements(holes), "0,1,_,3 (4)");
}

TEST_F(ArrayTest, ReverseSliceSpliceConcat)
{
    const TJSValue a = Array({I(1), I(2), I(3), I(4), I(5)});
    const TJSValue same = Do(a, "reverse", {});
    EXPECT_EQ(same.fWord1, a.fWord1);
    EXPECT_EQ(Elements(a), "5,4,3,2,1 (5)");
    const TJSValue sparse = Array({I(4)});
    SetIndex(sparse, "0", I(0));
    Do(sparse, "reverse", {});
    EXPECT_EQ(Elements(sparse), "_,_,_,0 (4)");

    EXPECT_EQ(Elements(Do(a, "slice", {I(1), I(3)})), "4,3 (2)");
    EXPECT_EQ(Elements(Do(a, "slice", {I(-2)})), "2,1 (2)");
    EXPECT_EQ(Elements(Do(a, "slice", {I(3), I(1)})), " (0)");
    EXPECT_EQ(Elements(Do(a, "slice", {I(-9), I(99)})), "5,4,3,2,1 (5)");
    EXPECT_EQ(Elements(Do(sparse, "slice", {I(2)})), "_,0 (2)");

    EXPECT_EQ(Do(a, "splice", {}).fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(Elements(Do(a, "splice", {I(1), I(2)})), "4,3 (2)");
    EXPECT_EQ(Elements(a), "5,2,1 (3)");
    EXPECT_EQ(Elements(Do(a, "splice", {I(1), I(0), S("x"), S("y")})), " (0)");
    EXPECT_EQ(Elements(a), "5,x,y,2,1 (5)");
    EXPECT_EQ(Elements(Do(a, "splice", {I(-2), I(1), S("z")})), "2 (1)");
    EXPECT_EQ(Elements(a), "5,x,y,z,1 (5)");
    EXPECT_EQ(Elements(Do(a, "splice", {I(1)})), "x,y,z,1 (4)");
    EXPECT_EQ(Elements(a), "5 (1)");

    const TJSValue b = Array({S("1")});
    const TJSValue joined = Do(b, "concat", {Array({I(2), I(3)}), S("s"), sparse});
    EXPECT_EQ(Elements(joined), "1,2,3,s,_,_,_,0 (8)");
    // A `this` that is no array is one element.
    EXPECT_EQ(Elements(Call(GetObject(Proto(), "concat"), Object(fGlobal), {I(1)})), "[object Object],1 (2)");
}

TEST_F(ArrayTest, SortOrdersTextsAndPutsUndefinedLast)
{
    const TJSValue a = Array({I(3), U(), I(1)});
    EXPECT_EQ(Do(a, "sort", {}).fWord1, a.fWord1);
    EXPECT_EQ(Elements(a), "1,3,undefined (3)");
    const TJSValue texts = Array({I(10), I(9), S("b"), S("a"), I(1)});
    Do(texts, "sort", {});
    EXPECT_EQ(Elements(texts), "1,10,9,a,b (5)");
    int32_t code = 0;
    Do(texts, "sort", {I(1)}, &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Raised(), "5:number is not a function");
}

// Methods that move elements first copy what the prototype chain provides
// and shadow what it still would show through.
TEST_F(ArrayTest, InheritedElementsAreCopiedAndShadowed)
{
    const TJSObject proto = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    TJSValue v = S("p");
    EXPECT_TRUE(TJSObject_PutCS(&fThread, proto, "0", &v));
    const TJSValue a = Array({I(3)});
    SetIndex(a, "2", S("own"));
    TJSObject_SetPrototype(Engine(), TJSObject(a.fWord1), proto);
    Do(a, "reverse", {});
    EXPECT_EQ(Elements(a), "own,_,p (3)");
    // Position 0 had its value from the chain; it is own now and stays put.
    Do(a, "shift", {});
    EXPECT_EQ(Elements(a), "undefined,p (2)");
    TJSObject_AdjustGCLock(Engine(), proto, -1);
}

// join gives the interpreter object elements to convert, and the slice back
// once more than 99 ms have gone.
TEST_F(ArrayTest, JoinStepsHandOverObjectsAndYield)
{
    const TJSValue inner = Array({});
    const TJSValue a = Array({I(1), inner, I(3), I(4)});
    TJSArrayJoin join;
    const TJSValue plus = S("+");
    ASSERT_TRUE(JSArray_JoinBegin(&fThread, TJSObject(a.fWord1), &plus, &join));
    TJSValue out;
    EXPECT_EQ(JSArray_JoinStep(&fThread, TJSObject(a.fWord1), &join, nullptr, &out), kJSArray_Convert);
    EXPECT_EQ(join.fOperand.fWord1, inner.fWord1);
    TovaTestClock::Set(100);  // every tick read is 100 ms later
    const TJSValue text = S("[in]");
    EXPECT_EQ(JSArray_JoinStep(&fThread, TJSObject(a.fWord1), &join, &text, &out), kJSArray_Yield);
    EXPECT_EQ(join.fNext, 3u);
    TovaTestClock::Set(0);
    EXPECT_EQ(JSArray_JoinStep(&fThread, TJSObject(a.fWord1), &join, nullptr, &out), kJSArray_Done);
    EXPECT_EQ(Show(Keep(out)), "1+[in]+3+4");
    JSArray_JoinEnd(&join);
}

// A comparator sort hands every comparison to the interpreter and resumes
// where it was; the result is stable.
TEST_F(ArrayTest, ComparatorSortResumesAtEachComparison)
{
    const TJSValue a = Array({I(30), I(11), I(20), I(12), I(31), I(10)});
    TJSArraySort sort;
    const TJSValue comparator = Object(GetObject(fGlobal, "isNaN"));
    ASSERT_TRUE(JSArray_SortBegin(&fThread, TJSObject(a.fWord1), &comparator, &sort));
    const TJSValue* answer = nullptr;
    TJSValue result;
    int comparisons = 0;
    for (;;) {
        const int32_t step = JSArray_SortStep(&fThread, TJSObject(a.fWord1), &sort, answer);
        if (step == kJSArray_Done)
            break;
        ASSERT_EQ(step, kJSArray_Compare);
        ++comparisons;
        // By tens only: equal tens keep their order.
        result = I(sort.fOperand.fWord1 / 10 - sort.fOther.fWord1 / 10);
        answer = &result;
    }
    JSArray_SortEnd(&sort);
    EXPECT_EQ(Elements(a), "11,12,10,20,30,31 (6)");
    EXPECT_GE(comparisons, 5);

    // Objects without a comparator are compared by the texts the interpreter gives.
    const TJSValue objects = Array({Array({}), I(2), Array({})});
    const TJSValue none = U();
    ASSERT_TRUE(JSArray_SortBegin(&fThread, TJSObject(objects.fWord1), &none, &sort));
    TJSValue texts[2];
    answer = nullptr;
    for (;;) {
        const int32_t step = JSArray_SortStep(&fThread, TJSObject(objects.fWord1), &sort, answer);
        if (step == kJSArray_Done)
            break;
        ASSERT_EQ(step, kJSArray_Convert);
        texts[0] = sort.fOperand.fKind == JS_PRM_OBJECT ? S("3") : S("2");
        texts[1] = sort.fOther.fKind == JS_PRM_OBJECT ? S("3") : S("2");
        answer = texts;
    }
    JSArray_SortEnd(&sort);
    EXPECT_EQ(Elements(objects), "2,[object Array],[object Array] (3)");
}

TEST_F(ArrayTest, MethodsNeedAnObject)
{
    int32_t code = 0;
    Do(I(1), "push", {I(1)}, &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Raised(), "5:number is used with none generic method");
}

}  // namespace
