// The built-ins when memory runs short (each allocation failing in turn: the
// member answers -1 with the memory error and leaves nothing behind), and
// how they read their arguments from a register window.
#include "script/tests/tjs_builtin_fixture.h"

namespace {

class BuiltinMemoryTest : public BuiltinTest {
protected:
    // Calls `function` under failing allocations; the arguments are in place before.
    void FailEach(TJSObject function, TJSValue self, std::initializer_list<TJSValue> args, const char* what)
    {
        TJSRegArray regs;
        TJSRegArray_Init(&regs, fContainer);
        for (const TJSValue& a : args)
            ASSERT_TRUE(TJSRegArray_Push(&fThread, &regs, &a));
        regs.fArgc = int32_t(args.size());
        const auto routine = reinterpret_cast<TJSNative>(TJSObject_NativeData(fThread.fClass, function).fWord1);
        int32_t status = 0;
        // A first run makes what stays (interned names, the pattern store, caches).
        TJSValue this_value = self;
        ASSERT_EQ(routine(&fThread, &this_value, function, &regs), 0) << what;
        TJSValue_Dispose(&fThread.fResult);
        TJSValue_SetUndefined(&fThread.fResult);
        const int32_t objects = TJSClass_ObjectCount(fThread.fClass);
        const int failures = TovaFailEachAllocation(
            [&] {
                this_value = self;
                status = routine(&fThread, &this_value, function, &regs);
                TJSValue_Dispose(&fThread.fResult);
                TJSValue_SetUndefined(&fThread.fResult);
                return status == 0;
            },
            [&] {
                EXPECT_EQ(status, -1) << what;
                EXPECT_TRUE(TJSThread_HasMemoryError(&fThread)) << what;
                EXPECT_EQ(TJSClass_ObjectCount(fThread.fClass), objects) << what;
                TJSThread_ClearError(&fThread);
            });
        EXPECT_GT(failures, 0) << what;
        TJSCompoArray_Clear(&regs.fWindow);
    }
    TJSObject Member(TJSObject holder, const char* name) { return TJSObject(Get(holder, name).fWord1); }
};

TEST_F(BuiltinMemoryTest, StringMembers)
{
    const TJSObject p = fContext.fStringPrototype;
    const TJSValue re = Obj(TJSRegExp_FromText(&fThread, "(,)", 3, "g", 1));
    FailEach(Member(p, "split"), S("a,b,c"), {S(",")}, "split");
    FailEach(Member(p, "split"), S("a,b,c"), {re}, "split by RegExp");
    FailEach(Member(p, "replace"), S("a,b,c"), {re, S("[$1$&]")}, "replace");
    FailEach(Member(p, "replace"), S("a,b,c"), {S(","), S("$$")}, "replace text");
    FailEach(Member(p, "match"), S("a,b,c"), {re}, "match");
    FailEach(Member(p, "match"), S("a,b,c"), {S("b"), S("g")}, "match text");
    FailEach(Member(p, "search"), S("a,b,c"), {S("c")}, "search");
    FailEach(Member(p, "concat"), S("a"), {S("b"), I(1)}, "concat");
    FailEach(Member(p, "toUpperCase"), S("abc"), {}, "toUpperCase");
    FailEach(Member(p, "bold"), S("abc"), {}, "bold");
    FailEach(Member(p, "charAt"), S("abc"), {I(1)}, "charAt");
    FailEach(Member(GlobalObject("String"), "fromCharCode"), U(), {I(65), I(66)}, "fromCharCode");
}

TEST_F(BuiltinMemoryTest, RegExpAndDateMembers)
{
    const TJSValue re = Obj(TJSRegExp_FromText(&fThread, "(a)(b)?", 7, "g", 1));
    FailEach(Member(fContext.fRegExpPrototype, "exec"), re, {S("xab")}, "exec");
    FailEach(Member(fContext.fRegExpPrototype, "toString"), re, {}, "toString");
    FailEach(GlobalObject("RegExp"), Fresh(fContext.fRegExpPrototype), {S("a+"), S("g")}, "new RegExp");
    FailEach(GlobalObject("RegExp"), Fresh(fContext.fRegExpPrototype), {re}, "new RegExp of a RegExp");
    const TJSValue date = New("Date", fContext.fDatePrototype, {I(0)});
    FailEach(Member(fContext.fDatePrototype, "toUTCString"), date, {}, "toUTCString");
    FailEach(GlobalObject("Date"), Fresh(fContext.fDatePrototype), {I(2000), I(1)}, "new Date");
}

// Registers beyond the call's arguments (a result the interpreter appended) are no arguments.
TEST_F(BuiltinMemoryTest, ArgumentsEndAtArgc)
{
    TJSRegArray regs;
    TJSRegArray_Init(&regs, fContainer);
    const TJSValue args[] = {S("c"), I(5)};
    for (const TJSValue& a : args)
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &regs, &a));
    regs.fArgc = 1;
    const TJSObject index_of = Member(fContext.fStringPrototype, "indexOf");
    const auto routine = reinterpret_cast<TJSNative>(TJSObject_NativeData(fThread.fClass, index_of).fWord1);
    TJSValue self = S("abcabc");
    ASSERT_EQ(routine(&fThread, &self, index_of, &regs), 0);
    EXPECT_EQ(T(fThread.fResult), "2");
    // No arguments at all: the search text is "undefined".
    regs.fArgc = 0;
    TJSValue undefined_text = S("xundefined");
    ASSERT_EQ(routine(&fThread, &undefined_text, index_of, &regs), 0);
    EXPECT_EQ(T(fThread.fResult), "1");
    TJSCompoArray_Clear(&regs.fWindow);
}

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
    const TJSValue other = Fresh(fContext.fObjectPrototype);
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
