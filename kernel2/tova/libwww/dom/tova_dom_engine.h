// Page script engines: the thirteen operations through which the page depot
// runs a page's scripts (the binding class of the browser, one page script
// engine with its binding per page, script texts, the progress step that
// gives scripts and timers their time, the end of a script run, event
// objects and the release of objects the depot holds), and the life cycle
// of a binding.
#pragma once

#include "tova/libwww/dom/tova_dom0_attr.h"
#include "tova/libwww/dom/tova_dom_bind.h"

namespace tova2 {

struct TDOMPageEvent;
inline constexpr int32_t TOVA_PAGESCRIPT_ENGINE_KIND = 8;

// The browser's script engine record: its engine instance and the binding class.
struct TDOMScriptEngine {
    int32_t fKind;  // TOVA_PAGESCRIPT_ENGINE_KIND once set up
    TJSClass* fEngine;
    TDOMBindClass fClass;
    TDOMClassSettings fSettings;
};
// The script engine of one page.
struct TDOMPageScriptEngine {
    TDOMScriptEngine* fOwner;
    TJSContext* fContext;
    TDOMPane* fPane;
    TDOMBind fDOMBind;
    tova_bool fBound;
};

// ---- The page script engine interface -------------------------------------------------------
// Slot 0: the engine instance and the binding class with the browser's
// navigator and screen values (nil: the built-in ones) and plug-in registry;
// 1, or 0 with nothing left.
tova_bool TDOMBind_ClassInitialize(TDOMScriptEngine* engine, const TDOMNavigatorConfig* config, TNSPlugin* plugins);
// Slots 1 to 3: the user-agent, language and platform texts; 0 on memory failure (the old one stays).
tova_bool TDOMBind_ClassSetFixedText(TDOMScriptEngine* engine, const char* text);
tova_bool TDOMBind_ClassSetText1(TDOMScriptEngine* engine, const char* text);
tova_bool TDOMBind_ClassSetText2(TDOMScriptEngine* engine, const char* text);
// Slot 4: no binding and no timer may be left.
void TDOMBind_ClassFinalize(TDOMScriptEngine* engine);
// Slot 5: every binding's window records of the pane: valid 0, the replacement set.
void TDOMBind_ClassInvalidatePane(TDOMBindClass* klass, TDOMPane* pane, int32_t replacement);
// Slot 6: the context, the binding and the page's window; 1, or 0 with nothing left.
tova_bool TDOMBind_PageEngineNew(TDOMPageScriptEngine* page, TDOMScriptEngine* engine, TDOMPane* pane);
// The text compiled in the page's context (*out_code, one lock the
// caller's) on a started state that runs nothing yet; nil on failure.
TJSThread* TDOMBind_PageEngineCompile(TDOMPageScriptEngine* page, const char* text, int32_t length,
                                      TJSObject* out_code);
// Slot 7: a started state running the text in the page's context; nil on failure.
TJSThread* TDOMBind_PageEngineEval(TDOMPageScriptEngine* page, const char* text, int32_t length, uint32_t options);
// Slot 8: one slice of the page's scripts and one timer step; the
// milliseconds until the next step is wanted.
int32_t TDOMBind_PageEngineProgress(TDOMPageScriptEngine* page, tova_bool script_only);
// Slot 9: ends a script run: the state goes and the temporary objects are collected.
void TDOMBind_PageEngineFlush(TDOMPageScriptEngine* page, TJSThread* state);
// Slot 10: the page's timers and dialog, the binding and the context go.
void TDOMBind_PageEngineDelete(TDOMPageScriptEngine* page);
// Slot 11 is TDOMBind_PageEngineDispatchEvent (tova_dom_event.h).
// Slot 12: drops one lock the depot held on a script object.
void TDOMBind_PageEngineRelease(TDOMPageScriptEngine* page, TJSObject object);

// Before a load into a pane: 0 when the URL is a "javascript:" URL of the
// pane's own origin (or either URL is missing) and the rest was handed to
// the page's script runner; 1 when the load goes on.
using TDOMScriptRunner = void (*)(void* cookie, TDOMPane* pane, const char* script, int32_t length);
int32_t TDOMBind_ScriptURLLoad(TDOMPane* pane, const char* url, const char* referrer, TDOMScriptRunner runner,
                               void* cookie);

// ---- Binding life cycle --------------------------------------------------------------------------
// The binding class over an engine instance (its fHostData names the class).
void TDOMBind_ClassInitialize(TDOMBindClass* klass, TJSClass* engine);
// Sets up the binding in the context; 0 on memory failure (nothing left).
tova_bool TDOMBind_Initialize(TDOMBind* bind, TDOMBindClass* klass, TJSContext* context);
// Dumps and releases every entry, the window records and the binding's strings.
void TDOMBind_Finalize(TDOMBind* bind);
// The page's binding over its context: the global object bound as the
// page's own window, the global "Node" and "event" (null). `setup` is a
// state record of the engine and context. 0 with nothing left.
tova_bool TDOMBind_PageEngineNew(TDOMBind* bind, TDOMBindClass* klass, TJSContext* context, TDOMPane* pane,
                                 TJSThread* setup);

}  // namespace tova2
