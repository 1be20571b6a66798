// Test support of the built-ins: a context with Object.prototype and a global
// object carrying the String, RegExp, Math and Date built-ins, and calls of
// their native routines with this and arguments, as the interpreter makes them.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_builtin.h"
#include "script/tjs_date.h"
#include "script/tjs_math.h"
#include "script/tjs_regexp.h"
#include "script/tjs_regs.h"
#include "script/tjs_strproto.h"

class BuiltinTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Engine();
        fContainer = TJSListContainer_New();
        ASSERT_NE(fContainer, nullptr);
        fContext.fObjectPrototype = TJSObject_New(fThread.fClass, &fContext, TOVA_JSGC_GEN_PERMANENT);
        TJSObject_SetClass(fThread.fClass, fContext.fObjectPrototype, &kTJSPlainObjectClass);
        ASSERT_TRUE(TJSObject_InitObjectPrototype(&fThread, fContext.fObjectPrototype));
        fGlobal = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
        ASSERT_TRUE(TJSStrProto_Install(&fThread, fGlobal));
        ASSERT_TRUE(TJSRegExp_Install(&fThread, fGlobal));
        ASSERT_TRUE(TJSMath_Install(&fThread, fGlobal));
        ASSERT_TRUE(TJSDate_Install(&fThread, fGlobal));
    }

    void TearDown() override
    {
        for (TJSValue& v : fKept)
            TJSValue_Dispose(&v);
        TJSThread_Finalize(&fThread);
        TJSThread_ClearError(&fThread);
        TJSListContainer_Delete(fContainer);
        ScriptTest::TearDown();
    }

    // A value the fixture disposes of at the end.
    TJSValue Keep(TJSValue v)
    {
        if (fKeptCount < kKeep)
            fKept[fKeptCount++] = v;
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
        TJSBuiltin_SetDouble(&v, d);
        return v;
    }
    static TJSValue U()
    {
        TJSValue v;
        TJSValue_SetUndefined(&v);
        return v;
    }
    TJSValue Obj(TJSObject obj) const
    {
        TJSValue v;
        TJSValue_SetObject(&v, fThread.fClass, obj);
        return v;
    }

    // Property `name` of obj (a counted value kept by the fixture).
    TJSValue Get(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, obj, name, &v);
        return Keep(v);
    }
    TJSObject GlobalObject(const char* name)
    {
        const TJSValue v = Get(fGlobal, name);
        EXPECT_EQ(v.fKind, JS_PRM_OBJECT) << name;
        return TJSObject(v.fWord1);
    }

    // Calls `function` with this and the arguments; the routine's return code in *status.
    TJSValue CallFunction(TJSObject function, TJSValue self, std::initializer_list<TJSValue> args, int32_t* status)
    {
        const TJSNativeData data = TJSObject_NativeData(fThread.fClass, function);
        TJSRegArray regs;
        TJSRegArray_Init(&regs, fContainer);
        for (const TJSValue& a : args)
            EXPECT_TRUE(TJSRegArray_Push(&fThread, &regs, &a));
        regs.fArgc = int32_t(args.size());
        TJSValue_Dispose(&fThread.fResult);
        TJSValue_SetUndefined(&fThread.fResult);
        const auto routine = reinterpret_cast<TJSNative>(data.fWord1);
        *status = routine(&fThread, &self, function, &regs);
        TJSCompoArray_Clear(&regs.fWindow);
        TJSValue result;
        TJSValue_Duplicate(&fThread.fResult, &result);
        return Keep(result);
    }

    // Calls method `name` found from `self` (through the prototype its kind has); expects success.
    TJSValue Call(TJSValue self, const char* name, std::initializer_list<TJSValue> args = {})
    {
        int32_t status = 0;
        const TJSValue result = CallFunction(Method(self, name), self, args, &status);
        EXPECT_EQ(status, 0) << name;
        EXPECT_FALSE(TJSThread_HasError(&fThread)) << name << ": " << fThread.fErrorType;
        return result;
    }
    // The same, expecting an error of `type`: its message ("" for none); the error is cleared.
    std::string CallFails(TJSValue self, const char* name, std::initializer_list<TJSValue> args, int32_t type)
    {
        int32_t status = 0;
        CallFunction(Method(self, name), self, args, &status);
        return Failed(status, name, type);
    }
    std::string Failed(int32_t status, const char* name, int32_t type)
    {
        EXPECT_EQ(status, -1) << name;
        EXPECT_TRUE(TJSThread_HasError(&fThread)) << name;
        EXPECT_EQ(fThread.fErrorType, type) << name;
        std::string message;
        if (fThread.fErrorMessage) {
            message = TJSString_Text(fThread.fErrorMessage);
            TJSString_Unlock(fThread.fErrorMessage);
        }
        TJSThread_ClearError(&fThread);
        return message;
    }

    TJSObject Method(TJSValue self, const char* name)
    {
        TJSObject holder = 0;
        if (self.fKind == JS_PRM_OBJECT)
            holder = TJSObject(self.fWord1);
        else if (self.fKind == JS_PRM_STRING)
            holder = fContext.fStringPrototype;
        const TJSValue f = Get(holder, name);
        EXPECT_EQ(f.fKind, JS_PRM_OBJECT) << name;
        return TJSObject(f.fWord1);
    }

    // A fresh object as "new" hands a constructor: a plain object of the prototype.
    TJSValue Fresh(TJSObject prototype)
    {
        const TJSObject obj = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
        TJSObject_SetPrototype(fThread.fClass, obj, prototype);
        TJSObject_AdjustGCLock(fThread.fClass, obj, -1);
        return Obj(obj);
    }
    // Constructs with `name` of the global (this = a fresh object of its prototype).
    TJSValue New(const char* name, TJSObject prototype, std::initializer_list<TJSValue> args)
    {
        int32_t status = 0;
        const TJSValue result = CallFunction(GlobalObject(name), Fresh(prototype), args, &status);
        EXPECT_EQ(status, 0) << name;
        return result;
    }

    std::string T(const TJSValue& v)
    {
        if (v.fKind == JS_PRM_STRING)
            return Text(v);
        char buf[128];
        const int32_t n = TJSValue_PrintText(buf, &v);
        return std::string(buf, size_t(n));
    }
    // The elements of an array joined with "|".
    std::string Elements(const TJSValue& array)
    {
        if (array.fKind != JS_PRM_OBJECT)
            return T(array);
        const TJSObject a = TJSObject(array.fWord1);
        const TJSValue length = Get(a, "length");
        std::string out;
        for (int32_t i = 0; i < length.fWord1; ++i) {
            TJSValue e;
            TJSObject_GetIndex(&fThread, a, i, &e);
            out += (i ? "|" : "") + T(e);
            TJSValue_Dispose(&e);
        }
        return out;
    }

    static constexpr int32_t kKeep = 256;
    TJSValue fKept[kKeep]{};
    int32_t fKeptCount = 0;
    TJSListContainer* fContainer = nullptr;
    TJSObject fGlobal = 0;
};
