// What the interpreter holds while it runs and lets go of afterwards: the
// locks on objects that frames keep, the completion values by code type, and
// the hints with which operations ask an object for a primitive.
#include <string>

#include "script/tests/tjs_run_support.h"

namespace {

class HoldTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        DefineObject();
    }

    TJSObject Held()
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, fContext.fGlobal, "held", &v);
        return TJSObject(v.fWord1);
    }

    void PutGlobal(const char* name, TJSObject obj)
    {
        TJSValue v;
        TJSValue_SetObject(&v, fThread.fClass, obj);
        ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext.fGlobal, name, &v));
    }

    // Runs code of the type over the source and gives its completion value.
    // With this-code, this is also the innermost scope object (as for a handler).
    std::string RunAs(const char* source, int32_t codetype)
    {
        TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
        EXPECT_TRUE(TJSThread_Start(thr));
        TJSScope scope = 0;
        if (codetype == JS_CODETYPE_THISCODE) {
            const TJSScope global = TJSScope_New(fContext.fGlobal, 0);
            scope = TJSScope_New(Held(), global);
            TJSScope_AddRef(global, -1);
        }
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, scope, source,
                                                   int32_t(strlen(source)), 1, codetype);
        if (scope)
            TJSScope_AddRef(scope, -1);
        EXPECT_NE(fobj, 0u);
        EXPECT_TRUE(TJSThread_CallFunction(thr, Held(), fobj));
        TJSObject_AddGCLock(fThread.fClass, fobj, -1);
        EXPECT_EQ(TJSThread_RunSlice(thr, 1000), 0);
        return Finish(thr, 0);
    }
};

TEST_F(HoldTest, FramesGiveBackEveryLockTheyTook)
{
    const TJSObject held = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    PutGlobal("held", held);
    const int32_t locks = TJSObject_AddGCLock(fThread.fClass, held, 0);
    const char* sources[] = {
        "with (held) { k = 1 }",
        "with (held) { try { throw 1 } catch (e) { } }",
        "for (var p in held) ;",
        "for (held.q in {a: 1}) ;",
        "for (var p in held) break;",
        "try { throw held } catch (e) { }",
        "function f() { return this } f.call(held)",
        "function f() { return arguments } f(held)",
        "held.m = function () { return this }; held.m()",
        "function C() {} C.prototype = held; new C()",
        "function g() { with (held) { return 1 } } g()",
        "held + 1",
        "held.valueOf = function () { throw 1 }; try { held * 1 } catch (e) { }",
        "held.valueOf = function () { return {} }; held.toString = function () { return {} };"
        "try { held * 1 } catch (e) { }",
    };
    for (const char* source : sources) {
        Run(source);
        EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, held, 0), locks) << source;
    }
    TJSObject_AddGCLock(fThread.fClass, held, -1);
}

TEST_F(HoldTest, CompletionValueByCodeType)
{
    PutGlobal("held", TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT));
    TJSObject_AddGCLock(fThread.fClass, Held(), -1);
    // Global code ends with undefined; eval and this-code with their last value.
    EXPECT_EQ(RunAs("var a = 1; a + 1", JS_CODETYPE_GLOBAL), "undefined");
    EXPECT_EQ(RunAs("var a = 1; a + 1", JS_CODETYPE_EVAL), "2");
    // This-code declares into this.
    EXPECT_EQ(RunAs("var mine = 5; mine * 2", JS_CODETYPE_THISCODE), "10");
    EXPECT_EQ(Member(Held(), "mine"), "5");
    EXPECT_EQ(Run("typeof mine"), "undefined");
    // After a caught throw the value before the try stands, in this-code too.
    EXPECT_EQ(RunAs("7; try { null.x; } catch (e) { }", JS_CODETYPE_THISCODE), "7");
}

// A host class that answers every conversion by its hint (and starts no call).
int32_t gHint = -1;
bool HintDefaultValue(TJSThread* thr, TJSObject, int32_t hint, int32_t retry)
{
    if (retry == 0)
        gHint = hint;
    (void)thr;
    return false;
}

TJSClassOps HintClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "Hinted";
    ops.fDefaultValue = HintDefaultValue;
    return ops;
}
const TJSClassOps kHintClass = HintClass();

// Host objects that ask for a string (0x20) or a number (0x40) on assignment.
int32_t WantsString(TJSThread*, TJSObject, TJSFixed) { return 0x20; }
int32_t WantsNumber(TJSThread*, TJSObject, TJSFixed) { return 0x40; }
TJSClassOps WantsClass(int32_t (*answer)(TJSThread*, TJSObject, TJSFixed))
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fReadOnlyOwn = answer;
    return ops;
}
const TJSClassOps kWantsString = WantsClass(WantsString);
const TJSClassOps kWantsNumber = WantsClass(WantsNumber);

TEST_F(HoldTest, OperationsAskForPrimitivesWithTheirHints)
{
    const TJSObject hinted = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    TJSObject_SetClass(fThread.fClass, hinted, &kHintClass);
    PutGlobal("h", hinted);
    TJSObject_AddGCLock(fThread.fClass, hinted, -1);
    const struct {
        const char* source;
        int32_t hint;
    } cases[] = {
        {"h + 1", 0}, {"h - 1", 2}, {"h * 1", 2}, {"h < 1", 2}, {"h == 1", 0}, {"-h", 2}, {"+h", 2}, {"~h", 2},
        {"var x = h; x += 1", 0}, {"var x = h; x -= 1", 2}, {"var x = h; x++", 2}, {"var t = {}; t[h]", 1},
        {"h in {}", 1}, {"Function(h)", 1},
    };
    for (const auto& c : cases) {
        gHint = -1;
        EXPECT_EQ(Run(c.source), "throw TypeError: ") << c.source;
        EXPECT_EQ(gHint, c.hint) << c.source;
    }
    // Assignments convert only for host objects that ask.
    for (const TJSClassOps* ops : {&kWantsString, &kWantsNumber}) {
        const TJSObject target = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
        TJSObject_SetClass(fThread.fClass, target, ops);
        PutGlobal("w", target);
        TJSObject_AddGCLock(fThread.fClass, target, -1);
        gHint = -1;
        EXPECT_EQ(Run("w.p = h"), "throw TypeError: ");
        EXPECT_EQ(gHint, ops == &kWantsString ? 1 : 2);
    }
    gHint = -1;
    EXPECT_EQ(Run("var t = {}; t.p = h; typeof t.p"), "object");
    EXPECT_EQ(gHint, -1);
}

}  // namespace
