// The errors binding routines raise, as a page script that catches them sees them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/dom/tova_dom_error.h"

namespace {

// raise(code): the DOM exception of the code; raise(): the refused-operation
// error; raise(code, true): the refused-operation error first, then the
// exception, which must not replace it.
int32_t Raise(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (TJSBuiltin_Argc(thr) == 0) {
        DOM_ThrowInhibitedError(thr);
        return TJSBuiltin_Fail(thr);
    }
    const int32_t code = TJSBuiltin_IntArg(thr, regs, 0, 0);
    if (TJSBuiltin_Argc(thr) > 1)
        DOM_ThrowInhibitedError(thr);
    DOM_ThrowDOMException(thr, code);
    return TJSBuiltin_Fail(thr);
}

// Gives the context's window the routine above as "raise".
void InstallRaise(TPageScriptContext* context)
{
    TJSThread* setup = context->fSetupThread;
    const TJSFixed name = TJSCore_FixedNew("raise", 5, kTJSCategory_JS);
    const TJSObject raise =
        TJSObject_NewNativeFunction(setup, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeFunctionClass, Raise, 1, name);
    TJSValue v;
    TJSValue_SetObject(&v, setup->fClass, raise);
    EXPECT_TRUE(TJSBuiltin_PutMember(setup, TJSContext_GlobalObject(context->fJSContext), "raise", &v, 0));
    TJSObject_AddGCLock(setup->fClass, raise, -1);
    TJSCore_FixedRelease(name);
}

class DOMErrorTest : public TovaTankTest {
protected:
    // What the script leaves in its global "r", as text.
    std::string Run(const std::string& source)
    {
        TPageScriptContext context;
        TPageScriptContext_Initialize(&context);
        TJSThread* state =
            TPageDepot_ScriptCompile(&context, source.data(), int32_t(source.size()), TOVA_CHARSET_UTF_8, 1);
        EXPECT_NE(state, nullptr);
        std::string result = "(no state)";
        if (state) {
            TJSThread* setup = context.fSetupThread;
            const TJSObject global = TJSContext_GlobalObject(context.fJSContext);
            InstallRaise(&context);
            while (TPageDepot_ScriptIsRunning(&context, state))
                (void)TPageDepot_ScriptRunSlice(&context, state);
            TJSValue r;
            TJSObject_GetCS(setup, global, "r", &r);
            const TJSString s = TJSValue_ToString(&r);
            result = s ? std::string(TJSList_Lock(s), size_t(TJSList_Length(s))) : "(none)";
            if (s) {
                TJSString_Unlock(s);
                TJSString_Release(s, -1);
            }
            TJSValue_Release(&r);
            TPageDepot_ScriptDisposeThread(&context, state);
        }
        TPageScriptContext_Finalize(&context);
        return result;
    }
};

TEST_F(DOMErrorTest, ACaughtErrorCarriesItsCodeNameAndMessage)
{
    struct Row {
        const char* fName;
        const char* fCall;
        const char* fCaught;
    };
    const Row rows[] = {
        {"hierarchy request", "raise(3)", "3|HIERARCHY_REQUEST_ERR|A node was inserted at an invalid position.|true"},
        {"the last row", "raise(15)", "15|INVALID_ACCESS_ERR|Parameter or operation is not supported.|true"},
        {"below the table", "raise(0)", "0|||true"},
        {"above the table", "raise(16)", "16|||true"},
        {"refused operation: no code", "raise()", "undefined|Error|operation is inhibited|true"},
        {"a pending error stays", "raise(3, true)", "undefined|Error|operation is inhibited|true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Run(std::string("var r; try { ") + row.fCall +
                      "; } catch (e) { r = e.code + '|' + e.name + '|' + e.message + '|' + (e instanceof Error); }"),
                  row.fCaught);
    }
}

TEST_F(DOMErrorTest, AStringResultIsTheTextOrTheMemoryError)
{
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    TJSThread* state = TPageDepot_ScriptCompile(&context, "1", 1, TOVA_CHARSET_UTF_8, 1);
    ASSERT_NE(state, nullptr);
    TJSValue v;
    ASSERT_EQ(DOM_SetStringResult(state, &v, "ab\0c", 4), 1);
    EXPECT_EQ(v.fKind, JS_PRM_STRING);
    EXPECT_EQ(v.fWords.fWord2, 4) << "the bytes after a NUL are kept";
    TJSValue_Release(&v);
    int32_t failed = 0;
    TovaFailEachAllocation(
        [&] {
            TJSValue w;
            const int32_t made = DOM_SetStringResult(state, &w, "text", 4);
            if (made) {
                TJSValue_Release(&w);
            } else {
                ++failed;
                EXPECT_EQ(w.fKind, JS_PRM_UNDEFINED);
                EXPECT_TRUE(TJSThread_HasMemoryError(state));
                TJSThread_ClearError(state);
            }
            return made == 1;
        },
        [] {});
    EXPECT_GT(failed, 0);
    TPageDepot_ScriptDisposeThread(&context, state);
    TPageScriptContext_Finalize(&context);
}

}  // namespace

namespace {

class PageEngineTest : public TovaTankTest {};

// The engine, its window and a state are made in the first compile: any
// allocation of it that fails leaves no state and, once the context is
// finalised, nothing in the tank.
TEST_F(PageEngineTest, AFirstCompileWithoutMemoryLeavesNothing)
{
    TovaFailEachAllocation(
        [&] {
            TPageScriptContext context;
            TPageScriptContext_Initialize(&context);
            TJSThread* state = TPageDepot_ScriptCompile(&context, "document.all; 1 + 1", 19, TOVA_CHARSET_UTF_8, 1);
            const bool made = state != nullptr;
            TPageDepot_ScriptDisposeThread(&context, state);
            TPageScriptContext_Finalize(&context);
            return made;
        },
        [] {},
        // The engine's caches do without what they could not get; the
        // context was finalised all the same.
        [] {});
}

}  // namespace

namespace {

// Each state runs to its end in its slices; once it is disposed, a full
// collection leaves only the window's own objects: nothing a script made or
// threw stays locked.
TEST_F(PageEngineTest, ScriptsThatRanLeaveNothingLockedBehind)
{
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    auto run = [&](const char* source) {
        TJSThread* state = TPageDepot_ScriptCompile(&context, source, int32_t(strlen(source)), TOVA_CHARSET_UTF_8, 1);
        ASSERT_NE(state, nullptr);
        int32_t wake;
        do
            wake = TPageDepot_ScriptRunSlice(&context, state);
        while (TPageDepot_ScriptIsRunning(&context, state));
        EXPECT_EQ(wake, INT_MAX) << "the slice that ends a state leaves nothing to wait for";
        EXPECT_EQ(TPageDepot_ScriptRunSlice(&context, state), INT_MAX);
        TPageDepot_ScriptDisposeThread(&context, state);
    };
    run("1");
    InstallRaise(&context);
    // The first error made makes Error and its prototype, which stay.
    run("try { raise(); } catch (e) {}");
    TJSGC_Collect(context.fEngine, TOVA_JSGC_GEN_PERMANENT);
    const int32_t objects = TJSClass_ObjectCount(context.fEngine);
    run("var r; try { raise(3); } catch (e) { r = e.code; } r = undefined;");
    run("try { raise(); } catch (e) {}");
    TJSGC_Collect(context.fEngine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(TJSClass_ObjectCount(context.fEngine), objects);
    TPageScriptContext_Finalize(&context);
}

}  // namespace
