// Test support of the built-ins: a context with Object.prototype and a global
// object carrying the Function objects and the String, RegExp, Math and Date
// built-ins, and calls of their members through scripts that the
// interpreter runs (this and the arguments reach them as globals).
#pragma once

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_builtin.h"
#include "script/tjs_date.h"
#include "script/tjs_math.h"
#include "script/tjs_regexp.h"
#include "script/tjs_regs.h"
#include "script/tjs_strproto.h"
#include "script/tjs_interp.h"
#include "tova/libtova/testing/tova_test_clock.h"

class BuiltinTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Engine();
        TovaTestClock::Set(0);
        fContext.fObjectPrototype = TJSObject_New(fThread.fClass, &fContext, TOVA_JSGC_GEN_PERMANENT);
        TJSObject_SetClass(fThread.fClass, fContext.fObjectPrototype, &kTJSPlainObjectClass);
        ASSERT_TRUE(TJSObject_InitObjectPrototype(&fThread, fContext.fObjectPrototype));
        fGlobal = fContext.fGlobal = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
        ASSERT_TRUE(TJSFunction_InitFunctionObjects(&fThread, fGlobal));
        ASSERT_TRUE(TJSStrProto_Install(&fThread, fGlobal));
        ASSERT_TRUE(TJSRegExp_Install(&fThread, fGlobal));
        ASSERT_TRUE(TJSMath_Install(&fThread, fGlobal));
        ASSERT_TRUE(TJSDate_Install(&fThread, fGlobal));
    }

    void TearDown() override
    {
        for (int32_t i = 0; i < fKeptCount; ++i)
            TJSValue_Release(&fKept[i]);
        TJSThread_ClearResults(&fThread);
        TJSThread_ClearError(&fThread);
        ScriptTest::TearDown();
    }

    // A value the fixture disposes of at the end.
    TJSValue Keep(TJSValue v)
    {
        if (fKeptCount < kKeep)
            fKept[fKeptCount++] = v;
        else
            ADD_FAILURE() << "too many kept values";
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

    // Runs a source in a new interpreter state to its end: the completion
    // value (kept), *status 0, or the thrown value with *status -1 (its type
    // and message in fErrorName and fErrorMessage), or -6 for the memory error.
    TJSValue Run(const std::string& source, int32_t* status)
    {
        fErrorName.clear();
        fErrorMessage.clear();
        TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
        if (!thr || !TJSThread_Start(thr)) {
            if (thr)
                TJSThread_Finalize(thr);
            *status = -6;
            return U();
        }
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        if (!fobj) {
            *status = TJSThread_HasMemoryError(thr) ? -6 : -1;
            fErrorName = "SyntaxError";
            TJSThread_Finalize(thr);
            return U();
        }
        const bool invoked = TJSThread_CallFunction(thr, 0, fobj);
        TJSObject_AddGCLock(fThread.fClass, fobj, -1);
        int32_t r = invoked ? 0 : kTJSSlice_NoMemory;
        if (invoked) {
            do
                r = TJSThread_RunSlice(thr, 1000000);
            while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep);
        }
        TJSValue v, result;
        TJSThread_CompletionValue(thr, &v);
        TJSValue_Copy(&v, &result);
        if (r == kTJSSlice_NoMemory) {
            *status = -6;
        } else if (thr->fCType == JS_C_THROW) {
            *status = -1;
            if (result.fKind == JS_PRM_OBJECT) {
                fErrorName = T(Get(TJSObject(result.fWord1), "name"));
                fErrorMessage = T(Get(TJSObject(result.fWord1), "message"));
            }
        } else {
            *status = 0;
        }
        TJSThread_Finalize(thr);
        return Keep(result);
    }
    // The same expecting a normal end.
    TJSValue Eval(const std::string& source)
    {
        int32_t status = 0;
        const TJSValue v = Run(source, &status);
        EXPECT_EQ(status, 0) << source << ": " << fErrorName << " " << fErrorMessage;
        return v;
    }
    std::string Show(const std::string& source) { return T(Eval(source)); }

    // Each source ends normally in its value; a failure names the source.
    void ExpectShows(std::initializer_list<SourceCase> cases)
    {
        ExpectEach(cases, [this](const char* source) { return Show(source); });
    }

    // Calls `function` with this and the arguments through Function.prototype.call.
    TJSValue CallFunction(TJSObject function, TJSValue self, std::initializer_list<TJSValue> args, int32_t* status)
    {
        SetGlobal("$f", Obj(function));
        return Run("$f.call(" + Arguments(self, args) + ")", status);
    }

    // Calls method `name` of `self` (found through the prototype its kind has); expects success.
    TJSValue Call(TJSValue self, const char* name, std::initializer_list<TJSValue> args = {})
    {
        SetGlobal("$this", self);
        std::string list = Arguments(self, args);
        list = list.substr(std::min(list.size(), list.find(',') == std::string::npos ? list.size() : list.find(',') + 2));
        return Eval("$this." + std::string(name) + "(" + list + ")");
    }
    // The same, expecting an error of `type`: its message ("" for none).
    std::string CallFails(TJSValue self, const char* name, std::initializer_list<TJSValue> args, int32_t type)
    {
        SetGlobal("$this", self);
        std::string list = Arguments(self, args);
        list = list.substr(std::min(list.size(), list.find(',') == std::string::npos ? list.size() : list.find(',') + 2));
        int32_t status = 0;
        Run("$this." + std::string(name) + "(" + list + ")", &status);
        return Failed(status, name, type);
    }
    std::string Failed(int32_t status, const char* name, int32_t type)
    {
        static const char* const kNames[] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                             "SyntaxError", "TypeError", "URIError"};
        EXPECT_EQ(status, -1) << name;
        EXPECT_EQ(fErrorName, kNames[type]) << name;
        return fErrorMessage;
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

    // Constructs with `name` of the global.
    TJSValue New(const char* name, TJSObject, std::initializer_list<TJSValue> args)
    {
        std::string list = Arguments(U(), args);
        list = list.substr(std::min(list.size(), list.find(',') == std::string::npos ? list.size() : list.find(',') + 2));
        return Eval("new " + std::string(name) + "(" + list + ")");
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
            TJSValue_Release(&e);
        }
        return out;
    }

    void SetGlobal(const char* name, const TJSValue& v) { ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fGlobal, name, &v)); }

    // "$this, $0, $1, ..." with the values put on the global.
    std::string Arguments(const TJSValue& self, std::initializer_list<TJSValue> args)
    {
        SetGlobal("$this", self);
        std::string list = "$this";
        int32_t i = 0;
        for (const TJSValue& a : args) {
            const std::string name = "$" + std::to_string(i++);
            SetGlobal(name.c_str(), a);
            list += ", " + name;
        }
        return list;
    }

    static constexpr int32_t kKeep = 1024;
    TJSValue fKept[kKeep]{};
    int32_t fKeptCount = 0;
    TJSObject fGlobal = 0;
    std::string fErrorName, fErrorMessage;
};
