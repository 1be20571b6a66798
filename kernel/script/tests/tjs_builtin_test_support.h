// Test support of the built-in objects: the runner's context with the global
// object the engine builds (all constructors and global functions), so that
// scripts exercise the built-ins through the interpreter.
#pragma once

#include <string>

#include "script/tests/tjs_run_support.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_gc.h"

class BuiltinRunTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        MakeGlobal(0);
    }

    // A new global of the options in the runner's context (the one before stays until teardown).
    void MakeGlobal(uint32_t options)
    {
        for (int32_t i = 0; i < JS_CONTEXT_PROTOTYPES; ++i)
            TJSContext_SetPrototype(&fContext, i, 0);
        fContext.fClass = fThread.fClass;
        fContext.fOptions = options;
        fGlobal = TJSGlobal_Create(&fContext, &fThread);
        ASSERT_NE(fGlobal, 0u);
    }

    bool Has(TJSObject obj, const char* name)
    {
        Name n(name);
        return TJSObject_HasOwnProperty(&fThread, obj, n);
    }

    TJSObject GetObject(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, obj, name, &v);
        EXPECT_EQ(v.fKind, JS_PRM_OBJECT) << name;
        return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : 0;
    }

    TJSObject fGlobal = 0;
};
