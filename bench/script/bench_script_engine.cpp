// The engine side of the script benchmark: a fresh tank and engine instance
// per run, the engine's global object with every built-in, and one
// interpreter state that runs the source as eval code to its end.
#include "bench_script_engine.h"

#include <chrono>

#include "script/tjs_engine_global.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

bool SetUpGlobal(TJSThread* thr)
{
    thr->fContext->fClass = thr->fClass;
    return TJSGlobal_Create(thr->fContext, thr) != 0;
}

// An object is taken for an error and gives its name and message, each put through this function
// again: name "TypeError" and message "x" give "TypeError: x". Other values go through the
// engine's own string conversion.
std::string TextOf(TJSThread* thr, const TJSValue& v)
{
    if (v.fKind == JS_PRM_OBJECT) {
        TJSValue name, message;
        TJSObject_GetCS(thr, TJSObject(v.fWord1), "name", &name);
        TJSObject_GetCS(thr, TJSObject(v.fWord1), "message", &message);
        const std::string text = TextOf(thr, name) + ": " + TextOf(thr, message);
        TJSValue_Release(&name);
        TJSValue_Release(&message);
        return text;
    }
    const TJSString s = TJSValue_ToString(&v);
    if (!s)
        return "(no memory)";
    // The bytes are copied with their explicit length while the string is locked, so the text
    // outlives the release below.
    std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return text;
}

}  // namespace

// The returned time covers creating the class and global, compiling and running; starting the
// tank, reading the completion value and teardown fall outside it.
double EngineRunScript(const std::string& source, int charset, std::string* result)
{
    ScopedTovaTank tank;
    if (!tank.Started()) {
        *result = "the memory tank did not start";
        return -1;
    }
    FixedString_Initialize();
    const auto start = std::chrono::steady_clock::now();
    TJSClass* cls = TJSClass_New();
    TJSContext ctx{};
    ctx.fCharSet = charset;
    // This thread only builds the global; the script runs in a second one that shares its class
    // and context.
    TJSThread setup{};
    setup.fClass = cls;
    setup.fContext = &ctx;
    bool ok = cls && SetUpGlobal(&setup);
    TJSThread* thr = ok ? TJSThread_NewFromSource(cls, &ctx, source.data(), int32_t(source.size()), 1,
                                                  JS_CODETYPE_EVAL, 0, false)
                        : nullptr;
    int32_t r = thr ? 0 : kTJSSlice_NoMemory;
    if (thr) {
        // A slice that would block or sleeps is resumed at once, with no wait; any other code ends
        // the loop.
        do
            r = TJSThread_RunSlice(thr, 1000000);
        while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!thr) {
        *result = ok ? "the source did not compile" : "the engine did not start";
        ok = false;
    } else {
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        // A slice code of 0 is not enough: a script ending in a throw also fails, with text such
        // as "throw TypeError: x".
        ok = r == 0 && thr->fCType != JS_C_THROW;
        *result = r == kTJSSlice_NoMemory ? "the memory error" : (ok ? "" : "throw ") + TextOf(thr, v);
        TJSThread_Finalize(thr);
    }
    TJSThread_ClearResults(&setup);
    TJSClass_Delete(cls);
    return ok ? seconds : -1;
}
