// What the built-ins leave: results held by no lock of their own, plain calls
// that do not turn their this into a built-in object, and wrapped primitives
// read as their values.
#include "script/tests/tjs_builtin_fixture.h"

namespace {

class BuiltinMemoryTest : public BuiltinTest {};

// A result object is held by the value handed back, not by a lock of its own.
TEST_F(BuiltinMemoryTest, ResultsKeepNoLock)
{
    TJSClass* cls = fThread.fClass;
    const TJSValue results[] = {
        Call(S("a,b"), "split", {S(",")}),
        Call(Obj(TJSRegExp_FromText(&fThread, "a", 1, "", 0)), "exec", {S("xa")}),
        New("RegExp", fContext.fRegExpPrototype, {S("a")}),
        New("Date", fContext.fDatePrototype, {I(0)}),
    };
    for (const TJSValue& r : results) {
        ASSERT_EQ(r.fKind, JS_PRM_OBJECT);
        EXPECT_EQ(TJSObject_AdjustGCLock(cls, TJSObject(r.fWord1), 0), 0);
    }
}

// A plain call whose this is a plain object of another prototype is no construction.
TEST_F(BuiltinMemoryTest, PlainCallsOnPlainObjects)
{
    int32_t status = 0;
    const TJSValue other = Obj(TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY));
    TJSObject_AdjustGCLock(fThread.fClass, TJSObject(other.fWord1), -1);
    const TJSValue s = CallFunction(GlobalObject("String"), other, {S("ab")}, &status);
    EXPECT_EQ(s.fKind, JS_PRM_STRING);
    EXPECT_EQ(TJSObject_Class(fThread.fClass, TJSObject(other.fWord1)), &kTJSPlainObjectClass);
    const TJSValue d = CallFunction(GlobalObject("Date"), other, {I(0)}, &status);
    EXPECT_EQ(d.fKind, JS_PRM_STRING);
}

// Wrapped primitives give their own values as arguments and as this.
TEST_F(BuiltinMemoryTest, WrappersConvertToTheirValues)
{
    TJSValue five = I(5), yes, text = S("xy");
    TJSValue_SetBool(&yes, true);
    const TJSValue number = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &five));
    const TJSValue boolean = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &yes));
    const TJSValue string = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &text));
    EXPECT_EQ(T(Call(S("a"), "concat", {number, boolean, string})), "a5truexy");
    EXPECT_EQ(T(Call(S("abcdefg"), "charAt", {number})), "f");
    EXPECT_EQ(T(Call(string, "toUpperCase")), "XY");
    EXPECT_EQ(T(Call(Obj(GlobalObject("Math")), "abs", {number})), "5");
    EXPECT_EQ(T(Call(S("a"), "concat", {Obj(fGlobal)})), "a[object Object]");
    for (const TJSValue* v : {&number, &boolean, &string})
        TJSObject_AdjustGCLock(fThread.fClass, TJSObject(v->fWord1), -1);
}

}  // namespace
