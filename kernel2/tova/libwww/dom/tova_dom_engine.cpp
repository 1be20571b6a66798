/*
 * Sets up and tears down scripting at two levels: one engine with its binding class and settings,
 * and for each page a context with its own binding. The engine is initialized first, then pages
 * are created against it. A page's script is compiled and called on a state that the caller keeps,
 * Progress drives the engine and the timers, and Flush delivers written text and ends the state.
 * Every initialized binding stays linked in the class's list until it is finalized, so all pages
 * must be deleted before the class is finalized. The class and the bindings are linked by raw
 * address, so the records that embed them must not be moved or copied while in use.
 */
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
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {

// ---- Binding life cycle ------------------------------------------------------------------------------
void TDOMBind_ClassInitialize(TDOMBindClass* klass, TJSClass* engine)
{
    *klass = TDOMBindClass{};
    klass->fEngine = engine;
    klass->fModules = TOVA_DOM_MODULE_COUNT;
    // The slot is the module number in an interface's high byte, so this order is fixed: type 274
    // gives 274 >> 8 = 1, the second slot, with index 274 & 0xFF = 18 inside that module.
    klass->fModuleTable[0] = &kDOM0_Module;
    klass->fModuleTable[1] = &kDOM1_Module;
    klass->fModuleTable[2] = &kDOM2_Module;
    klass->fImageConstructor = TDOMUtil_ImageConstructor;
    // The back link from the interpreter's class to this record; it stays valid only while the
    // record keeps its address.
    engine->fHostData = reinterpret_cast<uintptr_t>(klass);
}

// The binding joins the class's list only after the one step that can fail. A false return
// therefore leaves nothing to undo, and TDOMBind_Finalize must not follow it, as it expects to
// find the binding in the list.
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

// Needs a binding whose Initialize succeeded. Entries go first and window records after them,
// because DOM objects carry pointers to their window record.
void TDOMBind_Finalize(TDOMBind* bind)
{
    TDOMBindClass* klass = bind->fClass;
    TDOMBind_Trace(klass, "==== DOM binding Finalize ====");
    char line[96];
    // Rounds the entries' size up to whole 4096-byte blocks: 5000 bytes give (5000 + 4095) / 4096
    // = 2 blocks, reported as 8192; an empty table reports 0.
    const int32_t blocks = (bind->fEntries * int32_t(sizeof(TDOMEntry)) + 4095) / 4096;
    std::snprintf(line, sizeof line, "-- dump DOM binding table -- (total memory usage = %d bytes)", blocks * 4096);
    TDOMBind_Trace(klass, line);
    // The page's scripts end before its binding: a dialog still open is a programming error.
    TOVA_ASSERT_MSG(!TDOMBind_IsWaitForDialog(bind), "!TDOMBind_IsWaitForDialog(self)");
    TOVA_ASSERT_MSG(!TDOMBind_IsReturnFromAlertDialog(bind), "!TDOMBind_IsReturnFromAlertDialog(self)");
    TOVA_ASSERT_MSG(!TDOMBind_IsReturnFromConfirmDialog(bind), "!TDOMBind_IsReturnFromConfirmDialog(self)");
    TOVA_ASSERT_MSG(!TDOMBind_IsReturnFromPromptDialog(bind), "!TDOMBind_IsReturnFromPromptDialog(self)");
    for (int32_t bucket = 0; bucket < TOVA_DOM_BIND_BUCKETS; ++bucket) {
        int32_t count = 0;
        while (TDOMEntry* entry = bind->fBuckets[bucket]) {
            // The entry leaves its bucket before it is released, and the head is read afresh on
            // each round, so no freed entry is ever reachable from the table. The dump comes
            // before the release, which frees what the key owned.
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
    TDOMBind_AbandonDialog(bind);
    // Each of these two objects, once made, holds one lock of the binding's, given back here.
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
    // Walking the links rather than the bindings lets the first and a later binding be unlinked by
    // the same assignment.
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

// Walks all bindings, since any of them may hold a record for the pane. The records are only
// marked, not freed: script objects may still point at them, and they live until their binding is
// finalized.
void TDOMBind_ClassInvalidatePane(TDOMBindClass* klass, TDOMPane* pane, int32_t replacement)
{
    for (TDOMBind* bind = klass->fBindList; bind; bind = bind->fNextBind)
        for (TDOMWindowRecord* w = bind->fWindows; w; w = w->fNext)
            if (w->fPane == pane) {
                w->fValid = 0;
                w->fReplacement = replacement;
            }
}

// `setup` belongs to the caller, who clears its results and error afterwards. If anything fails
// after Initialize, the binding is finalized here, so on false the caller has only the context to
// release.
tova_bool TDOMBind_PageEngineNew(TDOMBind* bind, TDOMBindClass* klass, TJSContext* context, TDOMPane* pane,
                                 TJSThread* setup)
{
    if (!TDOMBind_Initialize(bind, klass, context))
        return tova_false;
    TJSClass* engine = klass->fEngine;
    TJSThread* state = TJSThread_New(engine, context);
    bool ok = state && TJSThread_Start(state);
    const TJSObject global = ok ? TJSGlobal_Create(context, setup) : 0;
    // The global object is handed in as the ready object, so the page's window and the script's
    // global are one object.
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
    // This state serves the setup only and ends on success and failure alike, before the binding
    // may be finalized.
    if (state)
        TJSThread_Finalize(state);
    if (!ok) {
        pane->fBind = nullptr;
        TDOMBind_Finalize(bind);
    }
    return ok;
}

// ---- The page script engine interface ------------------------------------------------------------
tova_bool TDOMBind_ClassInitialize(TDOMScriptEngine* engine, const TDOMNavigatorConfig* config, TNSPlugin* plugins)
{
    *engine = TDOMScriptEngine{};
    engine->fKind = TOVA_PAGESCRIPT_ENGINE_KIND;
    engine->fEngine = TJSClass_New();
    if (!engine->fEngine)
        return tova_false;
    if (!TDOMClassSettings_Initialize(&engine->fSettings, config)) {
        TJSClass_Release(engine->fEngine);
        engine->fEngine = nullptr;
        return tova_false;
    }
    TDOMBind_ClassInitialize(&engine->fClass, engine->fEngine);
    // Must follow the class initialization above, which clears the whole record and would wipe the
    // settings and plug-ins.
    engine->fClass.fSettings = &engine->fSettings;
    TDOMBind_AttachPlugins(&engine->fClass, plugins);
    return tova_true;
}

tova_bool TDOMBind_ClassSetFixedText(TDOMScriptEngine* engine, const char* text)
{
    return TDOMClassSettings_SetUserAgent(&engine->fSettings, text);
}
// The numbered names hide which setting they write: this one is the language, the next the
// platform.
tova_bool TDOMBind_ClassSetText1(TDOMScriptEngine* engine, const char* text)
{
    return TDOMClassSettings_SetText(&engine->fSettings.fLanguage, text);
}
tova_bool TDOMBind_ClassSetText2(TDOMScriptEngine* engine, const char* text)
{
    return TDOMClassSettings_SetText(&engine->fSettings.fPlatform, text);
}

void TDOMBind_ClassFinalize(TDOMScriptEngine* engine)
{
    // A nil engine means that initialization failed or that this already ran, so a repeated call
    // does nothing.
    if (!engine->fEngine)
        return;
    TOVA_ASSERT_MSG(engine->fClass.fBindList == nullptr, "TPtrList_Length(&in_class->fBindList) == 0");
    TOVA_ASSERT_MSG(engine->fSettings.fTimers == nullptr, "TSpecList_Length(&in_class->fTimerList) == 0");
    engine->fEngine->fHostData = 0;
    TJSClass_Release(engine->fEngine);
    engine->fEngine = nullptr;
    TDOMClassSettings_Finalize(&engine->fSettings);
    engine->fClass.fSettings = nullptr;
}

tova_bool TDOMBind_PageEngineNew(TDOMPageScriptEngine* page, TDOMScriptEngine* engine, TDOMPane* pane)
{
    *page = TDOMPageScriptEngine{};
    page->fOwner = engine;
    page->fPane = pane;
    page->fContext = TJSContext_New(engine->fEngine, kTJSCharSet_UTF8);
    if (!page->fContext)
        return tova_false;
    // A bare state on the stack, never started; it carries just the class and context, and its
    // results and error are cleared by hand.
    TJSThread setup{};
    setup.fClass = engine->fEngine;
    setup.fContext = page->fContext;
    page->fBound = TDOMBind_PageEngineNew(&page->fDOMBind, &engine->fClass, page->fContext, pane, &setup);
    TJSThread_ClearResults(&setup);
    TJSThread_ClearError(&setup);
    if (!page->fBound) {
        TJSContext_Release(page->fContext);
        page->fContext = nullptr;
        return tova_false;
    }
    pane->fHasScriptEngine = tova_true;
    return tova_true;
}

// On success the caller owns two things: the state, to be finalized, and one lock on the code
// object, to be dropped. On failure both results are nil and nothing is left to release.
TJSThread* TDOMBind_PageEngineCompile(TDOMPageScriptEngine* page, const char* text, int32_t length,
                                      TJSObject* out_code)
{
    *out_code = 0;
    TJSClass* engine = page->fOwner->fEngine;
    TJSThread* state = TJSThread_New(engine, page->fContext);
    if (!state)
        return nullptr;
    const bool ok = TJSThread_Start(state);
    *out_code = ok ? TJSFunction_Compile(state, TOVA_JSGC_GEN_TEMPORARY, 0, text, length, 1, JS_CODETYPE_EVAL) : 0;
    if (!*out_code) {
        TJSThread_Finalize(state);
        return nullptr;
    }
    return state;
}

TJSThread* TDOMBind_PageEngineEval(TDOMPageScriptEngine* page, const char* text, int32_t length, uint32_t)
{
    TJSObject code = 0;
    TJSThread* state = TDOMBind_PageEngineCompile(page, text, length, &code);
    if (!state)
        return nullptr;
    const bool ok = TJSThread_CallFunction(state, 0, code);
    // The lock from compiling is dropped whether or not the call succeeded; the state is passed on
    // only on success, and TDOMBind_PageEngineFlush can end it.
    TJSObject_AddGCLock(page->fOwner->fEngine, code, -1);
    if (!ok) {
        TJSThread_Finalize(state);
        return nullptr;
    }
    return state;
}

// Gives the smaller of the interpreter's and the timers' hints: 40 and 15 give 15. A frozen pane
// runs nothing and gives INT32_MAX, which never wins such a comparison. Both steps act on the
// shared engine and class, not on this page alone.
int32_t TDOMBind_PageEngineProgress(TDOMPageScriptEngine* page, tova_bool script_only)
{
    const TDOMPane* pane = page->fPane;
    if (pane && (pane->fFlags & TOVA_DOM_PANE_FROZEN))
        return INT32_MAX;
    const int32_t hint = TJSClass_Run(page->fOwner->fEngine, 100, -1);
    const TDOMBrowserWindow* window = pane && pane->fBrowser ? pane->fBrowser->fWindow : nullptr;
    if (script_only || !pane || (window && (window->fFlags & TOVA_DOM_WINDOW_STOPS_TIMERS)))
        return hint;
    const int32_t timers = TDOMBind_TimerStep(&page->fOwner->fClass);
    return timers < hint ? timers : hint;
}

// A nil state is allowed: pending text is then flushed through a temporary one. The state is
// finalized last, after its dialog is abandoned, and temporary objects are collected even for an
// unbound page.
void TDOMBind_PageEngineFlush(TDOMPageScriptEngine* page, TJSThread* state)
{
    if (page->fBound) {
        // The text the run wrote goes to the documents before its state does.
        TJSThread setup{};
        setup.fClass = page->fOwner->fEngine;
        setup.fContext = page->fContext;
        TDOMBind_FlushWrites(&page->fDOMBind, state ? state : &setup);
        TJSThread_ClearResults(&setup);
        TJSThread_ClearError(&setup);
        if (state)
            TDOMBind_AbandonDialogOf(&page->fDOMBind, state);
    }
    if (state)
        TJSThread_Finalize(state);
    TJSGC_CollectTemporary(page->fOwner->fEngine);
}

// Timers and dialogs go before the binding they refer to, since Finalize asserts that no dialog is
// open, and the context goes last because the binding uses it. The cleared flag and pointer make a
// second call harmless.
void TDOMBind_PageEngineDelete(TDOMPageScriptEngine* page)
{
    if (page->fBound) {
        TDOMBind_RemoveTimers(&page->fOwner->fClass, &page->fDOMBind);
        TDOMBind_AbandonDialog(&page->fDOMBind);
        if (page->fPane)
            page->fPane->fBind = nullptr;
        TDOMBind_Finalize(&page->fDOMBind);
        page->fBound = tova_false;
    }
    if (page->fContext)
        TJSContext_Release(page->fContext);
    page->fContext = nullptr;
}

void TDOMBind_PageEngineRelease(TDOMPageScriptEngine* page, TJSObject object)
{
    if (object)
        TJSObject_AddGCLock(page->fOwner->fEngine, object, -1);
}


// Returns 0 when the URL was taken as script, even with a nil runner, and 1 when it was not. The
// scheme must match in exact case.
int32_t TDOMBind_ScriptURLLoad(TDOMPane* pane, const char* url, const char* referrer, TDOMScriptRunner runner,
                               void* cookie)
{
    constexpr int32_t kSchemeLength = 11;
    if (!url || std::strncmp(url, "javascript:", size_t(kSchemeLength)) != 0)
        return 1;
    const char* current = pane ? pane->fURL : nullptr;
    if (current && referrer) {
        const int32_t n = TDOMBind_OriginLength(current);
        // Comparing the lengths first keeps an origin that merely begins with the other from
        // matching.
        if (n != TDOMBind_OriginLength(referrer) || std::strncmp(current, referrer, size_t(n)) != 0)
            return 1;
    }
    // The runner gets a pointer into `url` itself, with no decoding: "javascript:go()" passes
    // "go()" with length 4.
    if (runner)
        runner(cookie, pane, url + kSchemeLength, int32_t(std::strlen(url + kSchemeLength)));
    return 0;
}

}  // namespace tova2
