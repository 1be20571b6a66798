// The page's scripts as the depot's event queue carries them: the compiled
// handler of a script listener, the script of a "javascript:" URL, and the
// URL scripts that wait until the document is ready. Each runs one step at a
// time through the page's script engine, whose procedures the browser
// registers once (TPageScriptClass).
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

struct TPageDepotEvent;
union TPageScript;
struct TPageScriptEvent;

// Page event types the scripts use (the depot's type table: id and name).
enum : int32_t { TOVA_PAGEEVENT_LOAD = 9, TOVA_PAGEEVENT_ERROR = 12, TOVA_PAGEEVENT_SCRIPT_SCHEME = 26 };

enum : int32_t { TOVA_PAGESCRIPT_EVENT = 0, TOVA_PAGESCRIPT_SCHEME = 1, TOVA_PAGESCRIPT_DEFERRED = 2 };

// The engine instance of a page is the depot's script module state; codes,
// functions and script objects are the engine's own words (0 none).
using TPageScriptEngine = TPageDepotModuleState;

// The script engine's page procedures, by their slot in the engine's class.
struct TPageScriptClass {
    // 71: the code of a URL script (0 when it does not compile).
    intptr_t (*fCompileScheme)(TPageScriptEngine* engine, const char* text, int32_t length, intptr_t value,
                               const intptr_t* request);
    // 72: the engine's pending work; the milliseconds until it wants to run again.
    int32_t (*fRun)(TPageScriptEngine* engine);
    // 73: ends a URL script's code.
    void (*fEndScheme)(TPageScriptEngine* engine, intptr_t code);
    // 75, 76: the script object of an event target, and its release.
    intptr_t (*fTargetObject)(TPageScriptEngine* engine, uintptr_t target_item);
    void (*fReleaseTargetObject)(TPageScriptEngine* engine, intptr_t object);
    // 77: a handler's code from its text or (text nil) its function; 0 when it fails.
    intptr_t (*fCompileHandler)(TPageScriptEngine* engine, const TPageScriptEvent* record, const char* text,
                                int32_t length, intptr_t function, tova_pix listener);
    // 78: ends a handler; 1 when it returned false.
    tova_bool (*fEndHandler)(TPageScriptEngine* engine, intptr_t code);
    // 79: whether the code is still to be run.
    tova_bool (*fIsRunnable)(TPageScriptEngine* engine, intptr_t code);
    // 80, 81: drops a function's reference; tidies the engine's page binding.
    void (*fReleaseFunction)(TPageScriptEngine* engine, intptr_t function);
    void (*fTidy)(TPageScriptEngine* engine);
};
// The class the browser registered; nil: pages have no script engine.
extern const TPageScriptClass* gTova2PageScriptClass;

// The page's engine, started on demand; nil without a class, with the
// page's scripts disabled or when it cannot start.
TPageScriptEngine* TPageDepot_ScriptEngine(TPageDepot* depot);

// The first child item of a queued event (or an item of the deferred list);
// the variants begin with fType.
struct TPageScriptEvent {
    int32_t fType;  // TOVA_PAGESCRIPT_EVENT
    intptr_t fEventWord;  // the event's type id
    intptr_t fValue;
    uintptr_t fTargetItem;  // the event target's element
    intptr_t fTargetObject;
    intptr_t fCode;
    TPageScriptEngine* fEngine;
};
struct TPageScriptScheme {
    int32_t fType;  // TOVA_PAGESCRIPT_SCHEME
    int32_t fNoRequest;
    intptr_t fRequestWord;
    intptr_t fCode;
    TPageScriptEngine* fEngine;
};
struct TPageScriptDeferred {
    int32_t fType;  // TOVA_PAGESCRIPT_DEFERRED
    TString fText;  // nil once queued
    intptr_t fValue;
};
union TPageScript {
    int32_t fType;
    TPageScriptEvent uEvent;
    TPageScriptScheme uScheme;
    TPageScriptDeferred uDeferred;
};

// Prepares a script listener's handler for the queued event (its record
// made or reused); 0 without a started depot or an engine.
tova_bool TPageDepot_NewEventScript(TPageDepot* depot, TPageDepotEvent* event, intptr_t value, tova_pix listener,
                                    tova_pix queued, tova_pix target);
// One step of a queued handler or URL script (the record's item and its
// copy, written back); 0 while it is not finished, with the delay until the
// next step.
tova_bool TPageScript_RunEvent(TPageDepot* depot, tova_pix item, TPageScript* script, TPageDepotEvent* event,
                               int32_t* out_delay);
tova_bool TPageScript_RunScheme(TPageDepot* depot, tova_pix item, TPageScript* script, TPageDepotEvent* event,
                                int32_t* out_delay);
// Compiles a URL script and queues it last as a "script_scheme" event;
// `request` (nil none) is the request record's words.
tova_bool TPageDepot_QueueSchemeScript(TPageDepot* depot, const char* text, int32_t length, intptr_t value,
                                       const intptr_t* request);
tova_bool TPageDepot_DeferSchemeScript(TPageDepot* depot, const char* text, int32_t length, intptr_t value);
void TPageDepot_QueueDeferredScripts(TPageDepot* depot);
// The queued event (type id in *out_type) whose record runs the code, among
// the types whose bit is set in the mask.
tova_bool TPageDepot_FindScriptEvent(TPageDepot* depot, intptr_t code, uint32_t type_mask, int32_t* out_type,
                                     TPageScript* out_script);
void TPageScript_EndCode(TPageDepot* depot, tova_pix item, TPageScript* script);
void TPageScript_Tidy(TPageDepot* depot, tova_pix item, TPageScript* script);
void TPageDepot_TidyDeferredScripts(TPageDepot* depot);
void TPageDepot_StopScripts(TPageDepot* depot);

// The queued event's script: a step of its handler (1 when it has none or
// it finished), and its tidying when the event leaves the queue.
tova_bool TPageDepot_RunEventScript(TPageDepot* depot, tova_pix queued, TPageDepotEvent* event, int32_t* out_delay);
void TPageDepot_TidyEventScript(TPageDepot* depot, tova_pix queued);

}  // namespace tova2
