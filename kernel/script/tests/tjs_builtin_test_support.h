// Test support of the built-in objects: a context with its global object, and
// calls of native routines as the interpreter makes them (arguments in the
// registers, the answer in the state).
#pragma once

#include <string>
#include <vector>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_gc.h"
#include "script/tjs_regs.h"
#include "script/tjs_value.h"

class BuiltinTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_NE(Engine(), nullptr);
        fContainer = TJSListContainer_New();
        ASSERT_NE(fContainer, nullptr);
        MakeContext(0);
    }

    void TearDown() override
    {
        for (TJSValue& v : fKept)
            TJSValue_Dispose(&v);
        TJSThread_Finalize(&fThread);
        TJSListContainer_Delete(fContainer);
        ScriptTest::TearDown();
    }

    // A context of the options with its global (the one before stays until teardown).
    void MakeContext(uint32_t options)
    {
        fCtx = TJSContext_New(Engine(), kTJSCharSet_UTF8);
        ASSERT_NE(fCtx, nullptr);
        fCtx->fOptions = options;
        fThread.fContext = fCtx;
        fGlobal = TJSGlobal_Create(fCtx, &fThread);
        ASSERT_NE(fGlobal, 0u);
    }

    TJSValue Object(TJSObject obj)
    {
        TJSValue v;
        TJSValue_SetObject(&v, Engine(), obj);
        return v;
    }

    // A value the fixture disposes of at teardown.
    TJSValue Keep(const TJSValue& v)
    {
        fKept.push_back(v);
        return v;
    }

    TJSValue S(const char* text) { return Keep(Str(text)); }
    static TJSValue I(int32_t i)
    {
        TJSValue v;
        TJSValue_SetInt(&v, i);
        return v;
    }
    static TJSValue D(double d)
    {
        TJSValue v;
        TJSValue_SetNumber(&v, JS_PRM_DOUBLE, d);
        return v;
    }
    static TJSValue U()
    {
        TJSValue v;
        TJSValue_SetUndefined(&v);
        return v;
    }

    // obj[name] (kept).
    TJSValue Get(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, obj, name, &v);
        return Keep(v);
    }
    TJSObject GetObject(TJSObject obj, const char* name)
    {
        const TJSValue v = Get(obj, name);
        EXPECT_EQ(v.fKind, JS_PRM_OBJECT) << name;
        return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : 0;
    }

    // Runs a native function object with `self` and the arguments; the
    // routine's return code goes to *code, the answer is kept.
    TJSValue Call(TJSObject function, const TJSValue& self, const std::vector<TJSValue>& args, int32_t* code = nullptr)
    {
        const TJSNativeData data = TJSObject_NativeData(Engine(), function);
        TJSRegArray regs;
        TJSRegArray_Init(&regs, fContainer);
        for (const TJSValue& a : args)
            EXPECT_TRUE(TJSRegArray_Push(&fThread, &regs, &a));
        TJSValue this_value = self;
        TJSValue_Dispose(&fThread.fResult);
        const int32_t answer = reinterpret_cast<TJSNative>(data.fWord1)(&fThread, &this_value, function, &regs);
        TJSCompoArray_Clear(&regs.fWindow);
        if (code)
            *code = answer;
        TJSValue result;
        TJSValue_Duplicate(&fThread.fResult, &result);
        return Keep(result);
    }

    // Calls the method `name` found on self's object (or on `holder`).
    TJSValue Method(const TJSValue& self, const char* name, const std::vector<TJSValue>& args, TJSObject holder = 0)
    {
        const TJSObject at = holder ? holder : TJSObject(self.fWord1);
        return Call(GetObject(at, name), self, args);
    }

    // new Name(args): `this` is a new object of the constructor's prototype.
    TJSValue Construct(const char* name, const std::vector<TJSValue>& args)
    {
        const TJSObject constructor = GetObject(fGlobal, name);
        const TJSObject self = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
        TJSObject_SetPrototype(Engine(), self, GetObject(constructor, "prototype"));
        fThread.fConstructing = true;
        const TJSValue result = Call(constructor, Object(self), args);
        fThread.fConstructing = false;
        TJSObject_AdjustGCLock(Engine(), self, -1);
        return result;
    }

    // The raised error's type and message ("" without one), cleared.
    std::string Raised()
    {
        if (!(fThread.fFlags & kTJSThread_ErrorPending))
            return "none";
        std::string text = std::to_string(fThread.fErrorType) + ":";
        if (fThread.fErrorMessage) {
            text += TJSString_Text(fThread.fErrorMessage);
            TJSString_Unlock(fThread.fErrorMessage);
        }
        TJSThread_ClearError(&fThread);
        return text;
    }

    // The text of a value: strings as they are, objects "[object Class]".
    std::string Show(const TJSValue& v)
    {
        if (v.fKind == JS_PRM_STRING)
            return Text(v);
        if (v.fKind == JS_PRM_OBJECT)
            return std::string("[object ") + TJSObject_ClassName(Engine(), TJSObject(v.fWord1)) + "]";
        char text[80];
        return std::string(text, size_t(TJSValue_PrintText(text, &v)));
    }

    TJSListContainer* fContainer = nullptr;
    TJSContext* fCtx = nullptr;
    TJSObject fGlobal = 0;
    std::vector<TJSValue> fKept;
};
