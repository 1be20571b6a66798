// Script host procedures: how page threads drive the script engine of their
// pane: compiling a text into an interpreter state, running it in slices,
// telling whether it runs on, and disposing of it and of the engine.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageScriptContext;
struct TJSThread;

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
// An interpreter state that calls an event handler: the source compiled as
// the body of a function of "event", with "this" the script node of the
// outline element `target` (the document's root element gets the node of
// its own binding kind). Nil when the source does not compile (the error is
// kept as the context's last) or memory runs out.
TJSThread* TPageDepot_ScriptRunHandler(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                       uint32_t target);
// Takes the answer of a handler that ended and releases its state: 1 when
// the answer asks to prevent the event's default action (false, or true
// for "mouseover"), else 0.
int32_t TPageDepot_ScriptEndHandler(TPageScriptContext* context, TJSThread* state, int32_t event_type);
// Frees the pane's engine (with every state still made in it).
void TPageDepot_ScriptCloseContext(TPageScriptContext* context);
