// Fuzz target of the interpreter: any source that compiles runs in a state
// over the engine's whole global (its constructors, Math, the global
// functions) or, when bit 4 of the option byte is set, over a bare one
// (Object.prototype, the Function objects), for a small budget of
// instructions with a collection after each slice, then the state is
// stopped. Whatever the script does (throws, loops, nests calls, converts
// objects), the run ends with the state empty and, once the engine instance
// is gone, the tank as it was.
#include "fuzz/fuzz_script_source.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];
uint32_t gTicks = 0;

// Slices of 64 ticks: every read of the clock moves it one tick on, so a
// slice runs about 64 instructions.
constexpr int32_t kSliceTicks = 64;
constexpr int32_t kSlices = 40;

bool MakeGlobal(FuzzScriptRun& run, bool bare)
{
    if (!bare)
        return TJSGlobal_Create(&run.fContext, &run.fThread) != 0;
    TJSClass* cls = run.fThread.fClass;
    const TJSObject proto = TJSObject_New(cls, &run.fContext, TOVA_JSGC_GEN_PERMANENT);
    if (!proto)
        return false;
    TJSObject_SetClass(cls, proto, &kTJSPlainObjectClass);
    run.fContext.fObjectPrototype = proto;
    if (!TJSObject_InitObjectPrototype(&run.fThread, proto))
        return false;
    run.fContext.fGlobal = TJSObject_NewPlain(&run.fThread, TOVA_JSGC_GEN_PERMANENT);
    return run.fContext.fGlobal && TJSFunction_InitFunctionObjects(&run.fThread, run.fContext.fGlobal);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return ++gTicks; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool filtered = (FuzzSetAssertFilter(FuzzIsRegExpCountAboveMax), true);
    (void)filtered;
    return FuzzScriptRunOnce(gArea, int32_t(sizeof gArea), data, size, [](FuzzScriptRun& run) {
        if (!MakeGlobal(run, ((run.fSource[0] ^ '/') & 0x10) != 0)) {
            TJSThread_ClearError(&run.fThread);
            return;
        }
        TJSThread* thr = TJSThread_New(run.fThread.fClass, &run.fContext);
        if (!thr)
            return;
        if (TJSThread_Start(thr)) {
            const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, run.fSource, run.fLength, 1,
                                                       JS_CODETYPE_GLOBAL);
            if (fobj) {
                TJSThread_CallFunction(thr, 0, fobj);
                TJSObject_AddGCLock(run.fThread.fClass, fobj, -1);
                int32_t r = kTJSSlice_WouldBlock;
                // A collection between slices, as another state or the host
                // may start: what a stopped slice still reaches must survive it.
                for (int32_t i = 0; i < kSlices && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++i) {
                    r = TJSThread_RunSlice(thr, kSliceTicks);
                    TJSGC_Collect(run.fThread.fClass, TOVA_JSGC_GEN_TEMPORARY);
                }
                if (r == 0 && TJSThread_IsActive(thr))
                    FuzzScriptRun::Fail("a state that answered 0 while still in progress");
            }
        }
        TJSThread_Finish(thr);
        if (!TJSThread_IsEmpty(thr) || TJSThread_SavedFrames(thr) != 0)
            FuzzScriptRun::Fail("a stopped state that kept frames");
        TJSThread_Finalize(thr);
    });
}
