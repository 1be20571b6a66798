// Test support that runs scripts: an engine instance with Object.prototype,
// a plain global object and the Function objects, and a runner that takes a
// source through an interpreter state to its end and reports the outcome.
#pragma once

#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_interp.h"
#include "tova/libtova/testing/tova_test_clock.h"

class RunTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        TovaTestClock::Set(0);
        ASSERT_NE(Engine(), nullptr);
        fContext.fCharSet = kTJSCharSet_UTF8;
        const TJSObject proto = TJSObject_New(fThread.fClass, &fContext, TOVA_JSGC_GEN_PERMANENT);
        ASSERT_NE(proto, 0u);
        TJSObject_SetClass(fThread.fClass, proto, &kTJSPlainObjectClass);
        ASSERT_TRUE(TJSObject_InitObjectPrototype(&fThread, proto));
        fContext.fObjectPrototype = proto;
        fContext.fGlobal = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
        ASSERT_NE(fContext.fGlobal, 0u);
        ASSERT_TRUE(TJSFunction_InitFunctionObjects(&fThread, fContext.fGlobal));
    }

    void TearDown() override
    {
        TovaTestClock::Set(0);
        TJSThread_ClearResults(&fThread);
        ScriptTest::TearDown();
    }

    // A native function on the global object.
    void DefineNative(const char* name, TJSNative routine, int32_t nargs = 0)
    {
        const TJSObject fobj = TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, routine, nargs, nullptr, 0,
                                                     nullptr, 0, name);
        ASSERT_NE(fobj, 0u);
        TJSValue v;
        TJSValue_SetObject(&v, fThread.fClass, fobj);
        ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext.fGlobal, name, &v));
        TJSObject_AddGCLock(fThread.fClass, fobj, -1);
    }

    // Object, enough for literals (a construction gives its this), and the
    // global undefined.
    void DefineObject()
    {
        DefineNative("Object", ReturnThis);
        TJSValue proto, object;
        TJSValue_SetObject(&proto, fThread.fClass, fContext.fObjectPrototype);
        TJSObject_GetCS(&fThread, fContext.fGlobal, "Object", &object);
        ASSERT_TRUE(TJSObjObj_Put(&fThread, TJSObject(object.fWord1), Name("prototype"), &proto, 7));
        TJSValue undefined;
        TJSValue_SetUndefined(&undefined);
        ASSERT_TRUE(TJSObjObj_Put(&fThread, fContext.fGlobal, Name("undefined"), &undefined, JS_ATTR_DONTENUM));
    }

    static int32_t ReturnThis(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
    {
        return TJSThread_ResultValue(thr, self) ? 0 : -1;
    }

    // The text of a value as a test reads it: strings bare, objects "[object CLASS]".
    std::string Show(const TJSValue& v)
    {
        if (v.fKind == JS_PRM_STRING)
            return Text(v);
        if (v.fKind == JS_PRM_OBJECT)
            return std::string("[object ") + TJSObject_ClassName(fThread.fClass, TJSObject(v.fWord1)) + "]";
        const TJSString s = TJSValue_ToString(&v);
        std::string text(TJSList_Lock(s));
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
        return text;
    }

    std::string Member(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, obj, name, &v);
        std::string text = Show(v);
        TJSValue_Release(&v);
        return text;
    }

    // Starts a state on the source (eval code, so its last expression is the
    // completion value); nil with the syntax error in fSyntax.
    TJSThread* Start(const std::string& source)
    {
        TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
        EXPECT_NE(thr, nullptr);
        EXPECT_TRUE(TJSThread_Start(thr));
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        if (!fobj) {
            fSyntax = thr->fErrorMessage ? Text(StringValue(thr->fErrorMessage)) : "memory";
            TJSThread_Finalize(thr);
            return nullptr;
        }
        EXPECT_TRUE(TJSThread_CallFunction(thr, 0, fobj));
        TJSObject_AddGCLock(fThread.fClass, fobj, -1);
        return thr;
    }

    // "VALUE", "throw NAME: MESSAGE" (or "throw VALUE"), "memory error" or
    // "syntax: MESSAGE"; the state is destroyed.
    std::string Finish(TJSThread* thr, int32_t last)
    {
        std::string out;
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        if (last == kTJSSlice_NoMemory)
            out = "memory error";
        else if (thr->fCType == JS_C_THROW && v.fKind == JS_PRM_OBJECT)
            out = "throw " + Member(TJSObject(v.fWord1), "name") + ": " + Member(TJSObject(v.fWord1), "message");
        else if (thr->fCType == JS_C_THROW)
            out = "throw " + Show(v);
        else
            out = Show(v);
        TJSThread_Finalize(thr);
        return out;
    }

    // Runs the source to its end in slices of `ms`; fSlices counts them.
    std::string Run(const std::string& source, int32_t ms = 1000000)
    {
        TJSThread* thr = Start(source);
        if (!thr)
            return "syntax: " + fSyntax;
        int32_t r;
        fSlices = 0;
        do {
            r = TJSThread_RunSlice(thr, ms);
            ++fSlices;
        } while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep);
        return Finish(thr, r);
    }

    // Each source, after the lead, runs to its text; a failure names the source.
    void ExpectRuns(std::initializer_list<SourceCase> cases, const std::string& lead = "")
    {
        ExpectEach(cases, [&](const char* source) { return Run(lead + source); });
    }

    static TJSValue StringValue(TJSString s)
    {
        TJSValue v;
        TJSValue_SetString(&v, s, TJSList_Length(s));
        return v;
    }

    std::string fSyntax;
    int32_t fSlices = 0;
};
