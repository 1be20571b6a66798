// The engine instance, its contexts and interpreter states, as far as values and
// objects need them. The collector, the global object and the interpreter grow
// these records later; fields are only added.
#pragma once

#include <cstdint>

#include "script/tjs_interp_state.h"
#include "script/tjs_value.h"


struct TJSContext {
    uint32_t fOptions;   // kTJSOption_*
    int32_t fCharSet;    // core character-set id of string comparison and of sources
    TJSObject fObjectPrototype;
    // Prototypes of the wrappers that ToObject makes and of native functions;
    // nil until the built-ins set them up.
    TJSObject fFunctionPrototype;
    TJSObject fNumberPrototype;
    TJSObject fBooleanPrototype;
    TJSObject fStringPrototype;
    TJSObject fGlobal;  // the global object, nil until one is attached
    // Prototypes of the objects that the String, RegExp and Date built-ins
    // make; nil until those built-ins are set up.
    TJSObject fArrayPrototype;
    TJSObject fRegExpPrototype;
    TJSObject fDatePrototype;
};

inline TJSObject TJSContext_GObj(const TJSContext* ctx) { return ctx ? ctx->fGlobal : 0; }

// Thread flag word.
enum : uint32_t {
    kTJSThread_MemoryError = 0x4,
    kTJSThread_ErrorPending = 0x8,
};

// Error types of thrown errors.
enum TJSErrorType : int32_t {
    kTJSError_Error = 0,
    kTJSError_Eval = 1,
    kTJSError_Range = 2,
    kTJSError_Reference = 3,
    kTJSError_Syntax = 4,
    kTJSError_Type = 5,
    kTJSError_URI = 6,
};

// An interpreter state (tjs_interp.h holds its operations).
struct TJSThread {
    TJSClass* fClass;
    TJSContext* fContext;
    uint32_t fFlags;
    // The pending error: its type, message (a script string, nil for none) and
    // the source line it was raised at (0: none); or, with fErrorObject set, a
    // thrown error object (locked), which stands instead.
    int32_t fErrorType;
    TJSString fErrorMessage;
    int32_t fErrorLine;
    TJSObject fErrorObject;
    TJSFrame fFrame;                  // the current frame
    TJSCoreArray* fFrames;            // saved frames, the caller's last
    TJSListContainer* fValues;        // every frame's register window, the current one at the end
    int32_t fCharSet;
    int32_t fPendingKind;             // JS_F_CALL or JS_F_CONSTRUCT for the next call, -1 none
    int32_t fCType;                   // completion type
    TJSValue fCValue;                 // completion value (counted)
    int32_t fJumpTarget;
    int32_t fCDepth;                  // block frames a jump still leaves
    const char* fName;                // "Script", or what the creator named it
    TJSThread* fNext;                 // next state of the engine instance
    uint32_t fDeadline;               // tick count at which the running slice ends
};

void TJSThread_SetMemoryError(TJSThread* thr);
bool TJSThread_HasMemoryError(const TJSThread* thr);
// An error of `type` without message; an error already pending stays.
void TJSThread_RaiseError(TJSThread* thr, int32_t type);
// The same with a message formatted by JSUtil_FormatMessage from `format` and `argument`.
void TJSThread_RaiseErrorMessage(TJSThread* thr, int32_t type, const char* format, uintptr_t argument);
void TJSThread_SetErrorLine(TJSThread* thr, int32_t line);
bool TJSThread_HasError(const TJSThread* thr);  // an error or the memory error
// Drops the pending error and the memory error.
void TJSThread_ClearError(TJSThread* thr);
// Drops the pending error and the completion value (a state never started).
void TJSThread_Finalize(TJSThread* thr);

inline constexpr int32_t kTJSIndexBuckets = 1024;
inline constexpr int32_t kTJSHitEntries = 32;
inline constexpr int32_t kTJSMissEntries = 64;

struct TJSHitEntry {
    TJSObject fOwner;
    TJSFixed fName;
    TJSBlock fProperty;
    uint32_t fAttributes;
    TJSValue fValue;  // a plain copy, kept equal to the record's by every write
};

struct TJSMissEntry {
    TJSObject fOwner;
    TJSFixed fName;  // a counted reference
};

// A temporary collection (the collector fills this in); nil: none yet.
using TJSCollectProc = void (*)(TJSClass* cls);

// The engine instance.
struct TJSClass {
    TJSThread* fThreadFirst;   // interpreter states, most recently created first
    TJSThread* fResumeThread;  // where the time-sliced runner starts its next slice; nil: the head
    TJSVBlock fIndex;  // kTJSIndexBuckets property ids
    TJSHitEntry fHit[kTJSHitEntries];
    TJSMissEntry fMiss[kTJSMissEntries];
    int32_t fObjectCount;
    int32_t fSurvivors;  // objects left by the last collection
    TJSObject fFirstObject;
    TJSCollectProc fCollect;
    TJSCoreRegExpStore* fRegExps;  // compiled patterns, made with the first one
};

// Creates an engine instance (its property index and caches in the tank); nullptr when short.
TJSClass* TJSClass_New();
// Frees every object still alive, then the instance.
void TJSClass_Delete(TJSClass* cls);
int32_t TJSClass_ObjectCount(const TJSClass* cls);
