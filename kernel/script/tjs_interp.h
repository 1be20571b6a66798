// The interpreter: states that run compiled code as a sequence of frames in
// time slices, the unwinding of frames by completion type, the operations of
// the code records, and the protocol of native routines (entered again and
// again until they return, wait or throw; never blocking).
#pragma once

#include <cstdint>

#include "script/tjs_func.h"

// Answers of a slice (the values of the core's would-block, io-sleep and
// no-memory codes).
enum : int32_t {
    kTJSSlice_WouldBlock = -2,  // the slice ended, or a routine waits
    kTJSSlice_IOSleep = -3,     // a routine waits for input or output
    kTJSSlice_NoMemory = -6,       // the state stopped with the memory error
};

// More backward jumps than this in one frame end the state with the memory error.
inline constexpr int32_t kTJSThread_MaxBackJumps = 1000000;

// ---- Life cycle --------------------------------------------------------------------------
// A new state (EMPTY) at the head of the engine instance's list; nil when short.
TJSThread* TJSThread_New(TJSClass* cls, TJSContext* ctx);
// EMPTY to END: the value container and the bottom frame; false with the memory error.
bool TJSThread_Start(TJSThread* thr);
// In an END state: calls fobj with `self` as this (nil: the global object)
// and the `argc` values of `args` as its arguments (copied); without args,
// what was appended to the state's argument list since it was asked for.
bool TJSThread_CallFunction(TJSThread* thr, TJSObject self, TJSObject fobj, const TJSValue* args = nullptr,
                      int32_t argc = 0);
// In an END state: the list, emptied, that collects the arguments of the
// next TJSThread_CallFunction given none of its own (a call takes its
// arguments when it is made: they bind its parameters). Nil in another state.
TJSCompoArray* TJSThread_ArgumentList(TJSThread* thr);
// Creates, compiles (into a function object with scope), starts and invokes;
// this is the car of scope when thisFromScope, else the global object. Nil
// with nothing left when any step fails.
TJSThread* TJSThread_NewFromSource(TJSClass* cls, TJSContext* ctx, const char* text, int32_t n, int32_t firstline,
                                   int32_t codetype, TJSScope scope, bool thisFromScope);
// Runs for about ms milliseconds: 0 when no longer in progress, else
// kTJSSlice_WouldBlock, kTJSSlice_IOSleep or kTJSSlice_NoMemory.
int32_t TJSThread_RunSlice(TJSThread* thr, int32_t ms);
// Kills every frame and releases the registers: EMPTY.
void TJSThread_Finish(TJSThread* thr);
// Unwinds with JS_C_ABORT down to the bottom frame.
void TJSThread_Abort(TJSThread* thr);
// Stops if needed, unlinks from the engine instance and frees.
void TJSThread_Finalize(TJSThread* thr);
// A plain copy of the completion value (the state keeps its reference).
void TJSThread_CompletionValue(const TJSThread* thr, TJSValue* out);
void TJSThread_ClearCompletionValue(TJSThread* thr);

inline int32_t TJSThread_FrameKind(const TJSThread* thr) { return thr->fFrame.fFCType; }
inline bool TJSThread_IsEmpty(const TJSThread* thr) { return thr->fFrame.fFCType == JS_F_EMPTY; }
// Started and running nothing: ready for a call (TJSThread_CallFunction),
// and the completion value of the last one is there to read.
inline bool TJSThread_IsReady(const TJSThread* thr) { return thr->fFrame.fFCType == JS_F_END; }
inline bool TJSThread_IsActive(const TJSThread* thr) { return !TJSThread_IsEmpty(thr) && !TJSThread_IsReady(thr); }
inline bool TJSThread_CheckError(const TJSThread* thr) { return TJSThread_HasError(thr); }
inline bool TJSThread_CheckMemoryError(const TJSThread* thr) { return TJSThread_HasMemoryError(thr); }
bool TJSThread_CheckBreakProgress(const TJSThread* thr);
// Saved frames below the current one.
int32_t TJSThread_SavedFrames(const TJSThread* thr);

// ---- Errors and results of native routines -----------------------------------------------
// errobj (locked once more) is thrown at the next step; an error already
// pending stays and errobj is not used.
void TJSThread_ThrowErrorObject(TJSThread* thr, TJSObject errobj);
// A SyntaxError with the message (retained) and its line; an error already pending stays.
void TJSThread_RaiseSyntaxError(TJSThread* thr, TJSString message, int32_t line);
// The value thrown for the pending error: the thrown error object, or, for an
// error the engine raised by type, a new object with "name", "message" and
// (when known) "lineNumber". The caller owns one lock; nil when short.
TJSObject TJSThread_PendingErrorObject(TJSThread* thr);
// Ends the running native frame with v as its result (v's kind at most
// JS_PRM_OBJECT); false with the memory error when short.
bool TJSThread_ResultValue(TJSThread* thr, const TJSValue* v);
// The same with v's references handed over (v is not the state's completion
// value): v is undefined afterwards.
bool TJSThread_ResultTaken(TJSThread* thr, TJSValue* v);
bool TJSThread_ResultBool(TJSThread* thr, bool b);
bool TJSThread_ResultInt(TJSThread* thr, int32_t i);
bool TJSThread_ResultObject(TJSThread* thr, TJSObject obj);
bool TJSThread_ResultString(TJSThread* thr, TJSString s);  // s gains a reference
bool TJSThread_ReturnText(TJSThread* thr, const char* text, int32_t n);
bool TJSThread_ResultUndefined(TJSThread* thr);
bool TJSThread_ResultNull(TJSThread* thr);
bool TJSThread_ReturnNaN(TJSThread* thr);
bool TJSThread_ReturnTop(TJSThread* thr);
// A routine that must wait: the slice ends and the routine is entered again
// on a later one.
void TJSThread_RequestBreak(TJSThread* thr);
void TJSThread_RequestIOSleep(TJSThread* thr);
// Progress words of a routine across its entries (i in 0..2; call frames).
void TJSThread_SetFrameUserData(TJSThread* thr, int32_t i, uintptr_t word);
uintptr_t TJSThread_FrameUserData(const TJSThread* thr, int32_t i);
// A routine's state slot in its call frame: released by `release` when the
// frame goes (return, throw, abort or stop); a state already set is released
// first. CallState gives it back on later entries.
void TJSThread_SetCallState(TJSThread* thr, void* state, TJSCallStateRelease release);
void* TJSThread_CallState(const TJSThread* thr);
// True when the running routine has been entered before in this call (after
// a wait or a call it started).
bool TJSThread_IsResumed(const TJSThread* thr);
// The number of arguments the running native routine was called with.
int32_t TJSThread_ArgCount(const TJSThread* thr);
void TJSThread_SetPendingFrameKind(TJSThread* thr, int32_t kind);

// What the scheduler (TJSClass_Run, with the engine instance) answers when nothing waits.
inline constexpr int32_t kTJSClass_NothingToRun = 2147483647;

// ---- For function objects ---------------------------------------------------------------
// Saves the current frame and makes `frame` current; false with the memory
// error when more than kTJSFrame_MaxSaved frames are saved already.
bool TJSThread_SaveFrame(TJSThread* thr, const TJSFrame* frame);
// Saves the current frame and leaves it current, for the caller to make the
// new frame in its place; false with the memory error as above.
bool TJSThread_PushFrame(TJSThread* thr);
// Makes the frame saved last current again; false (nothing changes) when
// no frame is saved.
bool TJSThread_RestoreFrame(TJSThread* thr);
