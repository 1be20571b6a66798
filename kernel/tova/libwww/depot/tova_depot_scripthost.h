// Script host procedures: how page threads drive the script engine of their
// pane: compiling a text into an interpreter state, running it in slices,
// telling whether it runs on, and disposing of it and of the engine.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageScriptContext;
struct TJSThread;
struct TPageThread;
struct TPageEventRecord;

// The time a page thread's slice may take.
inline constexpr int32_t TOVA_PAGESCRIPT_SLICE_MS = 200;

// An interpreter state that runs the text (in `charset`, its first line
// `line`) as a global script of the pane's window; the engine is made on the
// first compile, in that character set. Nil when the text does not compile
// (the error is kept as the context's last) or memory runs out.
TJSThread* TPageDepot_ScriptCompile(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                    int32_t line);
// Runs the state for one slice: 0 when it asks to go on at once, the largest
// integer when it ended (or is not active, or the pane's scripts were
// aborted: then nothing runs).
int32_t TPageDepot_ScriptRunSlice(TPageScriptContext* context, TJSThread* state);
// 1 while the state has work left, 0 once it ended or its pane's scripts
// were aborted.
int32_t TPageDepot_ScriptIsRunning(TPageScriptContext* context, TJSThread* state);
// Ends and frees the state; an error it ended with is reported first.
void TPageDepot_ScriptDisposeThread(TPageScriptContext* context, TJSThread* state);
// Flags of a script event object (its native flag word).
enum : uint32_t {
    // A load or unload without a target element, aimed at the document's body.
    TOVA_SCRIPTEVENT_AT_BODY = 0x1,
    // The handler asked to prevent the event's default action.
    TOVA_SCRIPTEVENT_PREVENT = 0x10,
};

// The engine of the context, made in `charset` when it is not there yet;
// false when memory runs out.
tova_bool TPageDepot_ScriptOpenEngine(TPageScriptContext* context, int32_t charset);
// The script event object of a page event (the engine must be open): its
// type, target (the document element of the event's target, null when
// none), whether it bubbles and can be cancelled, its phase, for mouse
// events the positions and for "mouseover" and "mouseout" the related
// element, and preventDefault. The caller holds it with one lock; nil when
// memory runs out.
uint32_t TPageDepot_ScriptNewEventObject(TPageScriptContext* context, const TPageEventRecord* event);
// Disposes of the event object and drops the caller's lock.
void TPageDepot_ScriptReleaseEventObject(TPageScriptContext* context, uint32_t object);
// Drops one lock of the object.
void TPageDepot_ScriptUnlockObject(TPageScriptContext* context, uint32_t object);
// The document element whose layout element is `element` (the one its event
// target names); 0 when none.
uint32_t TPageDepot_ScriptFindElement(TPageScriptContext* context, uintptr_t element);
// An interpreter state that calls the event handler of the thread (an EVENT
// thread whose element is the handler's): the source compiled as the body
// of a function of "event", with "this" the script node of that element (the
// document's root element gets the node of its own binding kind, or the
// body's when the event is aimed at the body and the engine runs in its
// extended mode) and the thread's event object as the argument and as the
// global "event". Nil when the source does not compile (the error is kept as
// the context's last) or memory runs out.
TJSThread* TPageDepot_ScriptRunHandler(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                       TPageThread* thread);
// Takes the answer of the thread's handler that ended into the thread's
// fPrevent and releases its state: an attribute's handler that asked for it
// through its event prevents the default action, else one that answered
// false (true for "mouseover"); a DOM listener's answer is not heard. The
// global "event" becomes undefined again.
void TPageDepot_ScriptEndHandler(TPageScriptContext* context, TJSThread* state, TPageThread* thread);
// Frees the pane's engine (with every state still made in it).
void TPageDepot_ScriptCloseContext(TPageScriptContext* context);
