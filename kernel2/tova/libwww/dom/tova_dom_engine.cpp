#include "tova/libwww/dom/tova_dom_engine.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {

// ---- Binding life cycle ------------------------------------------------------------------------------
void TDOMBind_ClassInitialize(TDOMBindClass* klass, TJSClass* engine)
{
    *klass = TDOMBindClass{};
    klass->fEngine = engine;
    klass->fModules = TOVA_DOM_MODULE_COUNT;
    klass->fModuleTable[0] = &kDOM0_Module;
    klass->fModuleTable[1] = &kDOM1_Module;
    klass->fModuleTable[2] = &kDOM2_Module;
    klass->fImageConstructor = TDOMUtil_ImageConstructor;
    engine->fHostData = reinterpret_cast<uintptr_t>(klass);
}

tova_bool TDOMBind_Initialize(TDOMBind* bind, TDOMBindClass* klass, TJSContext* context)
{
    *bind = TDOMBind{};
    bind->fClass = klass;
    bind->fContext = context;
    bind->fEmpty = TJSString_New("", 0);
    if (!bind->fEmpty)
        return tova_false;
    TDOMBind_Trace(klass, "==== DOM binding Initialize ====");
    TDOMBind_Message(bind, TOVA_DOM_MSG_BIND_MADE, 0, "binding made");
    bind->fNextBind = klass->fBindList;
    klass->fBindList = bind;
    if (klass->fBindCount)
        klass->fBindCount(klass->fBindCountCookie, 1);
    return tova_true;
}

void TDOMBind_Finalize(TDOMBind* bind)
{
    TDOMBindClass* klass = bind->fClass;
    TDOMBind_Trace(klass, "==== DOM binding Finalize ====");
    char line[96];
    const int32_t blocks = (bind->fEntries * int32_t(sizeof(TDOMEntry)) + 4095) / 4096;
    std::snprintf(line, sizeof line, "-- dump DOM binding table -- (total memory usage = %d bytes)", blocks * 4096);
    TDOMBind_Trace(klass, line);
    for (int32_t bucket = 0; bucket < TOVA_DOM_BIND_BUCKETS; ++bucket) {
        int32_t count = 0;
        while (TDOMEntry* entry = bind->fBuckets[bucket]) {
            bind->fBuckets[bucket] = entry->fNextInBucket;
            TDOMBind_DumpEntry(entry, bind);
            TDOMBind_ReleaseEntry(bind, entry);
            tova_std_memory_free(entry);
            --bind->fEntries;
            ++count;
        }
        if (count) {
            std::snprintf(line, sizeof line, "---- [%d] %d entries ----", bucket, count);
            TDOMBind_Trace(klass, line);
        }
    }
    for (TJSObject* held : {&bind->fDebugPrint, &bind->fImage}) {
        if (*held)
            TJSObject_AddGCLock(klass->fEngine, *held, -1);
        *held = 0;
    }
    while (TDOMWindowRecord* w = bind->fWindows) {
        bind->fWindows = w->fNext;
        if (w->fPending)
            TJSString_Release(w->fPending, -1);
        tova_std_memory_free(w);
    }
    if (bind->fEmpty)
        TJSString_Release(bind->fEmpty, -1);
    bind->fEmpty = 0;
    TDOMBind_Message(bind, TOVA_DOM_MSG_BIND_ENDED, 0, "binding ended");
    bool found = false;
    for (TDOMBind** link = &klass->fBindList; *link; link = &(*link)->fNextBind) {
        if (*link == bind) {
            *link = bind->fNextBind;
            found = true;
            break;
        }
    }
    TOVA_ASSERT_MSG(found, "found");
    if (klass->fBindCount)
        klass->fBindCount(klass->fBindCountCookie, 0);
    bind->fSelfPane = nullptr;
}

void TDOMBind_ClassInvalidatePane(TDOMBindClass* klass, TDOMPane* pane, int32_t replacement)
{
    for (TDOMBind* bind = klass->fBindList; bind; bind = bind->fNextBind)
        for (TDOMWindowRecord* w = bind->fWindows; w; w = w->fNext)
            if (w->fPane == pane) {
                w->fValid = 0;
                w->fReplacement = replacement;
            }
}

tova_bool TDOMBind_PageEngineNew(TDOMBind* bind, TDOMBindClass* klass, TJSContext* context, TDOMPane* pane,
                                 TJSThread* setup)
{
    if (!TDOMBind_Initialize(bind, klass, context))
        return tova_false;
    TJSClass* engine = klass->fEngine;
    TJSThread* state = TJSThread_New(engine, context);
    bool ok = state && TJSThread_Start(state);
    const TJSObject global = ok ? TJSGlobal_Create(context, setup) : 0;
    ok = global && TDOMBind_GetWindowObj(bind, state, global, nullptr, pane, tova_true);
    if (ok) {
        pane->fBind = bind;
        TDOMValue node;
        TJSValue null_value;
        TJSValue_SetNull(&null_value);
        ok = TDOMBind_NewClassObj(bind, state, TOVA_DOM1_NODE, &node) &&
             TJSObject_DefineProperty(state, global, "Node", 4, &node, 0) &&
             TJSObject_DefineProperty(state, global, "event", 5, &null_value, 0);
    }
    if (state)
        TJSThread_Finalize(state);
    if (!ok) {
        pane->fBind = nullptr;
        TDOMBind_Finalize(bind);
    }
    return ok;
}

}  // namespace tova2
