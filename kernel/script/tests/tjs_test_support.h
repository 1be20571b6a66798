// Test support of the script engine: a tank with fixed strings, an engine
// instance, a context and an interpreter state.
#pragma once

#include <initializer_list>
#include <string>

#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"

// A source and the text a test's reading of it gives.
struct SourceCase {
    const char* source;
    const char* expected;
};

// Each source, read, gives its text; a failure names the source.
template <class Read>
void ExpectEach(std::initializer_list<SourceCase> cases, Read read)
{
    for (const SourceCase& c : cases)
        EXPECT_EQ(read(c.source), c.expected) << c.source;
}

class ScriptTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        fThread.fContext = &fContext;
    }

    // An engine instance for the test; deleted in TearDown.
    TJSClass* Engine()
    {
        if (!fThread.fClass)
            fThread.fClass = TJSClass_New();
        return fThread.fClass;
    }

    void TearDown() override
    {
        TJSClass_Delete(fThread.fClass);
        fThread.fClass = nullptr;
        TovaTankTest::TearDown();
    }

    // The text of a string value.
    static std::string Text(const TJSValue& v)
    {
        const TJSString s = TJSString(v.fWord1);
        const std::string text(TJSList_Lock(s), size_t(v.fWords.fWord2));
        TJSString_Unlock(s);
        return text;
    }

    // A temporary plain object (one lock).
    TJSObject NewPlain()
    {
        const TJSObject obj = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
        EXPECT_NE(obj, 0u);
        return obj;
    }

    // The names a for-in over the object lists, each followed by a space.
    std::string ForIn(TJSObject obj)
    {
        std::string names;
        TJSEnumCursor cursor{obj, 0};
        while (TJSFixed name = TJSObject_NextEnumName(&fThread, obj, &cursor)) {
            char text[32];
            const int32_t n = TJSCore_FixedCopy(name, text, sizeof text);
            names += std::string(text, size_t(n)) + " ";
            TJSCore_FixedRelease(name);
        }
        return names;
    }

    TJSValue Str(const char* text)
    {
        TJSValue v;
        const TJSString s = TJSString_NewCS(text);
        EXPECT_NE(s, 0u);
        TJSValue_SetString(&v, s, TJSList_Length(s));
        return v;
    }

    TJSContext fContext{};
    TJSThread fThread{};
};

// A counted name that is released at the end of the scope.
class Name {
public:
    explicit Name(const char* text) : fName(TJSCore_FixedNew(text, int32_t(strlen(text)), kTJSCategory_JS)) {}
    ~Name() { TJSCore_FixedRelease(fName); }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    operator TJSFixed() const { return fName; }

private:
    TJSFixed fName;
};

// Runs `step` on a state of an engine of its own, made without a collector
// (with one, a refused allocation is retried and succeeds) and deleted after,
// whatever happened. `memory_error` tells whether the engine ended in the
// memory error or could not be made; what `step` gives is the answer, false
// when there was no engine.
template <class Step>
bool OnOwnEngine(TJSContext* ctx, bool* memory_error, Step step)
{
    TJSThread thr{};
    thr.fContext = ctx;
    thr.fClass = TJSClass_New();
    bool ok = false;
    if (thr.fClass) {
        thr.fClass->fCollect = nullptr;
        ok = step(thr);
    }
    *memory_error = !thr.fClass || TJSThread_HasMemoryError(&thr);
    TJSThread_ClearResults(&thr);
    TJSClass_Delete(thr.fClass);
    return ok;
}

// Runs `step` once on an engine of its own, then again with each allocation
// failing in turn, where each run that fails must end in the memory error;
// the number of failed runs.
template <class Step>
int32_t FailEachAllocationOnOwnEngine(TJSContext* ctx, Step step)
{
    bool memory_error = false;
    EXPECT_TRUE(OnOwnEngine(ctx, &memory_error, step));
    return TovaFailEachAllocation([&] { return OnOwnEngine(ctx, &memory_error, step); },
                                  [&] { EXPECT_TRUE(memory_error); });
}
