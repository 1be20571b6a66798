// DOM bindings: script timers and the value arrays they keep their code in.
// The timers of every window of a browser are one list of the binding
// class, sorted by the time left; the browser loop fires one due timer per
// call and, between slices, tidies the timers whose code ended and tells how
// long it may sleep. A fired timer's code runs as a page thread of its pane.
#pragma once

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libwww/dom/tova_dom_bind.h"

struct TPageScriptContext;
struct TPageThread;
struct TJSRegArray;

// ---- Script-value arrays ----------------------------------------------------------------
// An array of script values that owns them: a string holds its reference,
// an object one collection lock besides.
// The call's arguments from `first` on, appended in order: 1, or 0 with the
// thread's memory error (what was appended stays; the caller releases it).
int32_t DOM_ValueArray_AppendArgs(TJSThread* thread, TLinearArray* array, TJSRegArray* regs, int32_t first);
// The new element's index, or negative when the array cannot grow.
int32_t DOM_ValueArray_Append(TJSClass* engine, TLinearArray* array, const TJSValue* value);
void DOM_ValueArray_Release(TJSClass* engine, TLinearArray* array);

// ---- Timers -----------------------------------------------------------------------------
enum : uint16_t {
    TOVA_DOM_TIMER_ONESHOT = 0x1,
    TOVA_DOM_TIMER_REPEAT = 0x2,
    TOVA_DOM_TIMER_FUNCTION = 0x4,  // the code: the call's arguments, the function first
    TOVA_DOM_TIMER_STRING = 0x8,    // the code: a text to compile
    TOVA_DOM_TIMER_CLEARED = 0x10,  // cleared while its code ran: it goes once that ends
    TOVA_DOM_TIMER_DONE = 0x20,     // the page thread of its code has ended
};

struct TDOMTimer {
    TDOMTimer* fNext;
    TDOMTimer* fPrev;
    TDOMBind* fBind;
    TPageScriptContext* fContext;  // the binding's page-script context
    TPageThread* fPageThread;      // running its code, nil when none
    int32_t fTimeLeft;             // ms
    uint16_t fFlag;
    uint16_t fRunning;  // 1 while a page thread runs the code
    int32_t fPeriod;    // ms
    int32_t fId;
    TLinearArray fArgs;  // a function's call: every argument of setTimeout
    TJSString fCode;     // a text's code
};

// setTimeout (`repeating` false) and setInterval: the timer id as a number,
// or undefined.
int32_t TDOMBind_SetTimer(TJSThread* thread, TJSValue* self, TJSRegArray* regs, tova_bool repeating);
// clearTimeout and clearInterval: undefined.
int32_t TDOMBind_ClearTimer(TJSThread* thread, TJSValue* self, TJSRegArray* regs);

// Advances the timers by the time since they last were and starts the code
// of the first due one of a pane that is not suspended. The largest integer:
// the wait is the idle call's to tell.
int32_t TDOMBindClass_FireTimers(TDOMBindClass* klass);
// Advances the timers, removes a cleared one and re-arms (or removes) one
// whose code ended; the ms until the first timer not running is due (0 when
// overdue, the largest integer when none waits).
int32_t TDOMBindClass_TimerWait(TDOMBindClass* klass);
// The binding's timers go (their code's threads stopped): the page's scripts end.
void TDOMBindClass_RemoveTimers(TDOMBindClass* klass, TDOMBind* bind);
