// The records of an interpreter state: frame kinds, completion types and the
// frame record, which the state keeps as its current frame and saves whole on
// its frame stack. Only the records: the operations are in tjs_interp.h.
#pragma once

#include <cstdint>

#include "script/tjs_regs.h"
#include "script/tjs_scope.h"

struct TJSFunction;
struct TJSClassOps;

struct TJSEnumCursor {
    TJSObject fObject;
    TJSBlock fLast;  // last property visited, nil before the first
    // The class that filled fLast: a class may keep its own place there.
    const TJSClassOps* fOps;
};

// A native routine: a class's call and construct slots, and what a native
// frame runs. Its answer and its errors go through the state (return
// operations, raised errors); the result word is not read.
using TJSNative = int32_t (*)(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs);

enum TJSFrameKind : int32_t {
    JS_F_EMPTY = 0,  // a state that is not started
    JS_F_END = 1,    // the bottom frame of a started state; no code runs in it
    JS_F_WITH = 2,
    JS_F_TRY = 3,
    JS_F_CATCH = 4,
    JS_F_FINALLY = 5,
    JS_F_CALL = 6,
    JS_F_CONSTRUCT = 7,
    JS_F_FORIN = 8,
};

enum TJSCompletionType : int32_t {
    JS_C_NORMAL = 0,
    JS_C_LEAVE = 1,  // leave one with block
    JS_C_JUMP = 2,   // break and continue: a jump that leaves fCDepth block frames
    JS_C_RETURN = 3,
    JS_C_THROW = 4,
    JS_C_ENDFINALLY = 5,
    JS_C_USERERROR = 6,    // an engine error waits to be thrown
    JS_C_MEMORYERROR = 7,  // fatal: the state stops
    JS_C_ABORT = 8,        // the state is being killed
};

// Frame flag bits.
enum : uint32_t {
    TOVA_JSFRAME_FLAG_WOULDBLOCK = 0x1,
    kTJSFrame_FirstCallDone = 0x2,
    kTJSFrame_Resumed = 0x4,  // the routine has been entered before
    TOVA_JSFRAME_FLAG_IOSLEEP = 0x8,
    kTJSFrame_Entered = 0x10,
};

inline constexpr int32_t JS_FRAME_USERDATA_NUM = 3;
// The release of a call's state slot: runs once when the call's frame goes,
// whether it returned, threw or was aborted.
using TJSCallStateRelease = void (*)(TJSThread* thr, void* state);

// More saved frames than this end the state with the memory error.
inline constexpr int32_t kTJSFrame_MaxSaved = 1024;

struct TJSTryData {
    int32_t fCatch;    // code index, -1 for none
    int32_t fFinally;  // code index
    int32_t fPendingType;
    TJSValue fPendingValue;  // a RETURN's or THROW's value while the finally block runs
    int32_t fPendingTarget;
    int32_t fPendingDepth;
    TJSObject fCatchObject;  // locked while the catch block runs, nil otherwise
    // Code whose completion value counts: the value that stood when the try
    // began (a duplicate), which a caught throw leaves standing again.
    TJSValue fBefore;
    bool fHasBefore;
};

struct TJSForInData {
    TJSObject fObject;  // the enumerated object (locked)
    TJSObject fBase;    // the target reference's base (locked)
    TJSFixed fName;     // the target's name (counted)
    TJSEnumCursor fCursor;
};

struct TJSFrame {
    TJSRegArray fReg;
    TJSObject fArguments;  // call frames of script functions (locked)
    TJSObject fVariables;  // receives var and function declarations (locked)
    TJSObject fThis;       // locked in call frames
    // A built-in String member's this when it was called on a string value
    // (fThis is then the global object); not counted: the caller's reference
    // register holds the string until the call returns.
    TJSValue fThisText;
    TJSScope fScope;       // one reference in call frames
    TJSObject fFObj;       // the function object being run (locked in call frames)
    TJSFunction* fTJSFunction;  // one reference; nil in native frames
    TJSNative fCCode;            // the native routine, nil in script frames
    int32_t fPC;                // -1 in native frames
    int32_t fBackJumps;
    uint32_t fFrameFlag;
    int32_t fFCType;
    int32_t fArgCount;  // the arguments a native routine was called with
    void* fCallState;   // a routine's state across its entries, released with the frame
    TJSCallStateRelease fCallRelease;
    union {
        uintptr_t fUser[JS_FRAME_USERDATA_NUM];
        TJSObject fWithObject;  // locked
        TJSTryData fTry;
        TJSForInData fForIn;
    };
    int32_t fSpanStart;
    int32_t fSpanLength;
    int32_t fLine;  // of the last executed code record
};

// The saved frames, in pages of fixed tank memory of 1024 bytes: a page is
// made when a frame goes to its first slot and freed when that frame leaves
// it, and a push or a pop is a copy that needs no lock. A saved frame's
// address holds until it is popped.
static_assert(sizeof(TJSFrame) <= 1024, "a frame fits a page");
inline constexpr int32_t kTJSFramePageItems = int32_t(1024 / sizeof(TJSFrame));
inline constexpr int32_t kTJSFramePages = (kTJSFrame_MaxSaved + kTJSFramePageItems) / kTJSFramePageItems;
struct TJSFrameStack {
    int32_t fCount;
    TJSFrame* fPages[kTJSFramePages];
};
TJSFrameStack* TJSFrameStack_New();  // nil when short
void TJSFrameStack_Delete(TJSFrameStack* st);
inline int32_t TJSFrameStack_Count(const TJSFrameStack* st) { return st->fCount; }
// Frame i (0: the bottom one), which must be saved.
inline TJSFrame* TJSFrameStack_At(TJSFrameStack* st, int32_t i)
{
    return &st->fPages[i / kTJSFramePageItems][i % kTJSFramePageItems];
}
// A copy on top; false when memory is short or every page is full.
bool TJSFrameStack_Push(TJSFrameStack* st, const TJSFrame* frame);
// The top frame copied out and removed; false when none is saved.
bool TJSFrameStack_Pop(TJSFrameStack* st, TJSFrame* out);
