// The engine instance, its contexts and interpreter states, as far as values and
// objects need them. The collector, the global object and the interpreter grow
// these records later; fields are only added.
#pragma once

#include <cstdint>

#include "script/tjs_interp_state.h"
#include "script/tjs_scope.h"
#include "script/tjs_value.h"


struct TJSContext;
// Formats a Date text for the host: whether the date is valid, its time
// value in milliseconds, the form (0 toString, 1 toDateString, 2
// toTimeString, 3 toLocaleString, 4 toLocaleDateString, 5
// toLocaleTimeString, 6 toUTCString and toGMTString), the context's host
// data; writes at most `size` bytes and gives their count, or a negative
// count to leave the text to the engine's own format.
using TJSDateFormatter = int32_t (*)(bool valid, double time, int32_t form, uintptr_t host_data, char* buffer,
                                     int32_t size);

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
    TJSObject fArrayPrototype;
    TJSObject fDatePrototype;
    TJSObject fRegExpPrototype;
    TJSObject fGlobal;      // holds one lock while attached
    TJSObject fHostObject;  // the window binding of the embedder
    TJSDateFormatter fDateFormatter;  // nil: the engine's own formats
    uintptr_t fHostData;               // handed to the date formatter
    TJSClass* fClass;
    TJSContext* fNext;
};

// Prototype slots of a context (TJSContext_StandardPrototype).
enum : int32_t {
    JS_CONTEXT_OBJECT_PROTOTYPE = 0,
    JS_CONTEXT_FUNCTION_PROTOTYPE = 1,
    JS_CONTEXT_ARRAY_PROTOTYPE = 2,
    JS_CONTEXT_STRING_PROTOTYPE = 3,
    JS_CONTEXT_BOOLEAN_PROTOTYPE = 4,
    JS_CONTEXT_NUMBER_PROTOTYPE = 5,
    JS_CONTEXT_DATE_PROTOTYPE = 6,
    JS_CONTEXT_REGEXP_PROTOTYPE = 7,
    JS_CONTEXT_PROTOTYPES = 8,
};

inline TJSObject TJSContext_GlobalObject(const TJSContext* ctx) { return ctx ? ctx->fGlobal : 0; }

// Thread flag word.
enum : uint32_t {
    kTJSThread_MemoryError = 0x4,
    kTJSThread_ErrorPending = 0x8,
    // The bottom registers hold the arguments of the next call (TJSThread_ArgumentList).
    kTJSThread_ArgumentsListed = 0x10,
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
    int32_t fThrowLine;  // the source line of the last value thrown (0: none yet)
    TJSFrame fFrame;                  // the current frame
    TJSFrameStack* fFrames;           // saved frames, the caller's last
    TJSListContainer* fValues;        // every frame's register window, the current one at the end
    int32_t fCharSet;
    int32_t fPendingKind;             // JS_F_CALL or JS_F_CONSTRUCT for the next call, -1 none
    int32_t fCType;                   // completion type
    TJSValue fCValue;                 // completion value (counted)
    int32_t fJumpTarget;
    int32_t fCDepth;                  // block frames a jump still leaves
    const char* fName;                // "Script", or what the creator named it
    TJSThread* fNext;                 // next state of the engine instance
    // The state whose native call runs this one to its end before it goes on
    // (nil: none): the embedder takes this one's work as that state's.
    const TJSThread* fServes;
    uint32_t fDeadline;               // tick count at which the running slice ends
    // What the embedder compiled the state's code with: the kind of code it
    // asked for and its option value (the engine's to read; none reads
    // them yet).
    int32_t fCompileKind;
    int32_t fOptionValue;
};

void TJSThread_SetMemoryError(TJSThread* thr);
// The collector starts on object counts, not bytes, so a few dead objects
// may hold the strings that fill the tank: before a refused allocation is
// reported, one temporary collection runs (true) for it to be asked again.
// Only where every live value is in a register or locked.
bool TJSThread_CollectForRetry(TJSThread* thr);
// What `make` answers (nil or false: refused), asked once more after such a
// collection when the tank refused it.
template <typename Make>
auto TJSThread_MakeOrCollect(TJSThread* thr, Make&& make) -> decltype(make())
{
    auto made = make();
    if (!made && TJSThread_CollectForRetry(thr))
        made = make();
    return made;
}
// Inline with HasError below: the interpreter asks at every instruction.
inline bool TJSThread_HasMemoryError(const TJSThread* thr) { return (thr->fFlags & kTJSThread_MemoryError) != 0; }
// An error of `type` without message; an error already pending stays.
void TJSThread_ThrowInternalError(TJSThread* thr, int32_t type);
// The same with a message formatted by JSUtil_FormatMessage from `format` and `argument`.
void TJSThread_RaiseErrorMessage(TJSThread* thr, int32_t type, const char* format, uintptr_t argument);
void TJSThread_SetErrorLine(TJSThread* thr, int32_t line);
// An error or the memory error.
inline bool TJSThread_HasError(const TJSThread* thr)
{
    return (thr->fFlags & (kTJSThread_ErrorPending | kTJSThread_MemoryError)) != 0;
}
// Drops the pending error and the memory error.
void TJSThread_ClearError(TJSThread* thr);
// Drops the pending error and the completion value (a state never started).
void TJSThread_ClearResults(TJSThread* thr);

inline constexpr int32_t kTJSIndexBuckets = 1024;
inline constexpr int32_t kTJSHitEntries = 32;
inline constexpr int32_t kTJSMissEntries = 64;
inline constexpr int32_t kTJSMissOwnerGroups = 256;
static_assert(kTJSMissEntries == 64, "a group's miss slots are one 64-bit mask");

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

// A slot of the key table, the index's open-addressed mirror in host memory:
// (owner, name) to the property record, so that finding a record locks none of
// the bucket's chain. Nil property: an empty slot. The table holds no counted
// reference: a record's own name keeps the name, and its removal from the
// index empties the slot.
struct TJSKeySlot {
    TJSObject fOwner;
    TJSFixed fName;
    TJSBlock fProperty;
};

// The hash codes of names the index was last asked for: the core computes a
// name's hash under a lock, and the same few names are asked for again and
// again. The entry holds a reference, so that its id cannot name another text;
// an index name the instance notes is lent instead (its note holds it, and the
// note clears the entry before it lets the name go).
inline constexpr int32_t kTJSNameHashEntries = 256;
struct TJSNameHashEntry {
    TJSFixed fName;  // a counted reference unless fLent
    uint32_t fHash;
    bool fLent;
};

// A temporary collection; nil: none (the instance then only frees at teardown).
using TJSCollectProc = void (*)(TJSClass* cls);
// The collector's trace hook: told of each step it takes on an object, by
// its text ("new", "finalize", "gc lock", "gc unlock", "write barrier
// parent", "write barrier child", "gc set white", "gc set gray", "gc set
// black", "gc mark black"). The handsets' hook does nothing; a developer's
// build or a test may install one.
using TJSGCTraceProc = void (*)(TJSClass* cls, TJSObject obj, const char* text);
// What the scheduler asks of the interpreter: whether a state is in progress
// (started and not at its end), and one slice of it (TJSThread_RunSlice's answers).
using TJSInProgressProc = bool (*)(const TJSThread* thr);
using TJSProgressProc = int32_t (*)(TJSThread* thr, int32_t ms);

enum : uint32_t {
    kTJSClass_ExtendedContexts = 0x1,  // contexts made later get the extended-mode option
    // Set by the embedder or by a deleted context; each collection clears its own.
    kTJSClass_CollectionWanted = 0x04,      // a temporary collection
    kTJSClass_FullCollectionWanted = 0x40,  // a context let go of its global: a permanent collection
    // Some object has had an accessor: until then reads and writes skip looking for one.
    kTJSClass_HasAccessors = 0x100,
    // The embedder let go of the instance while contexts still lived: the
    // last context to go deletes it.
    kTJSClass_Released = 0x200,
    // The BREK06-2nd handsets keep a script string as its text up to a NUL
    // byte, with no length of its own: a literal or a built-in's text that
    // holds one ends there.
    kTJSClass_TextEndsAtNul = 0x400,
    // The BREK08-2nd handsets' engine: its shorter message texts
    // (TJSCore_OlderMessage) in syntax and run-time errors.
    kTJSClass_OlderTexts = 0x800,
    // Its built-ins: no accessor methods on Object.prototype and no
    // RegExp compile (members marked kTJSMember_NewerOnly), toGMTString
    // writes "UTC", Number's toLocaleString is always toString, sort never
    // gives its slice back, white space between tokens is the character
    // table's and three sets' full-width spaces only, toPrecision finds its
    // exponent by dividing by ten.
    kTJSClass_OlderBuiltins = 0x1000,
};

// The text of an engine message (TJSMessage) as this instance's handsets
// word it.
const char* TJSClass_Message(const TJSClass* engine, int32_t id);

// The length a string value of the engine keeps of a text of n bytes: n, or
// with kTJSClass_TextEndsAtNul the bytes before its first NUL.
int32_t TJSClass_KeptTextLength(const TJSClass* engine, const char* text, int32_t n);

struct TJSClassOps;

// The class operations and prototype of objects recently asked for: every
// property read and write asks them of each object of a chain, and they seldom
// change. An entry is dropped when its object is made, changes either, or is freed.
inline constexpr int32_t kTJSShapeEntries = 256;
struct TJSShapeEntry {
    TJSObject fObject;  // nil for an empty entry
    TJSObject fPrototype;
    const TJSClassOps* fOps;
    bool fHeldReadOnly;  // the object's kTJSObject_HeldReadOnly
};

// The names of the indices below this that arrays and argument lists used:
// the instance holds them, so that an element's name is not made from its
// text at every access, until its objects are all freed (the end of a page).
inline constexpr uint32_t kTJSIndexNames = 4096;
// Names of the indices above those, up to this, are noted in pages of
// kTJSIndexNames when first made; a collection gives back the ones that only
// the note holds (and a page left empty), so the notes cost no memory once
// the arrays that used them are gone.
inline constexpr uint32_t kTJSNotedIndexNames = 65536;
inline constexpr uint32_t kTJSNotedIndexPages = kTJSNotedIndexNames / kTJSIndexNames - 1;

// Names the engine reads or writes on every call or array store; the
// instance holds one reference to each, made on first use.
enum TJSKnownName : int32_t {
    kTJSName_Length,
    kTJSName_Arguments,
    kTJSName_Prototype,
    kTJSName_Callee,
    kTJSName_Index,      // of a match array
    kTJSName_Input,      // of a match array
    kTJSName_LastIndex,  // of a RegExp
    kTJSName_Count,
};

// The engine instance.
// A character position noted in a string, and its character count.
struct TJSCharMemo {
    TJSString fString;  // held; nil when the entry is free
    int32_t fIndex;
    int32_t fOffset;
    int32_t fCount;        // its characters when counted for fCountLength bytes, else -1
    int32_t fCountLength;
};
inline constexpr int32_t kTJSCharMemos = 2;

struct TJSFunction;
// A recursion's calls return one after another: a code keeps a few.
inline constexpr int32_t kTJSSparesOfACode = 8;
struct TJSSpareActivation {
    TJSFunction* fCode;  // nil: the slot is free
    int32_t fRecords;    // the records of a call of fCode, every one of its declarations
    int32_t fKept;       // activations below, the latest last
    TJSObject fActivations[kTJSSparesOfACode];
    TJSScope fScopes[kTJSSparesOfACode];  // each activation's scope cell (one reference)
};
inline constexpr int32_t kTJSSpareActivations = 16;

struct TJSClass {
    TJSThread* fThreadFirst;   // interpreter states, most recently created first
    TJSThread* fResumeThread;  // where the time-sliced runner starts its next slice; nil: the head
    TJSVBlock fIndex;  // kTJSIndexBuckets property ids
    TJSKeySlot* fKeys;     // nil until the first property, and for good once it could not grow
    uint32_t fKeyMask;     // slots - 1, a power of two less one
    uint32_t fKeyCount;    // full slots
    bool fKeysRefused;     // the table could not be made or grown: the chains answer alone
    bool fIndexDropped;    // every object is going: records leave the emptied index unlinked
    TJSHitEntry fHit[kTJSHitEntries];
    TJSMissEntry fMiss[kTJSMissEntries];
    // By a hash of the owner, the miss slots noted for owners of that group
    // since (a bit may outlive its entry): an object going away looks at
    // these slots only, and most objects noted one or none.
    uint64_t fMissSlotsOf[kTJSMissOwnerGroups];
    TJSNameHashEntry fNameHashes[kTJSNameHashEntries];
    TJSFixed fKnownNames[kTJSName_Count];
    TJSShapeEntry fShapes[kTJSShapeEntries];
    // The scope cells that name look-ups walked last.
    TJSScopeMemo fScopeMemos[kTJSScopeMemos];
    // kTJSIndexNames held names, made on first use, then their hash codes
    // (as every page of the notes below); nil until one is made.
    TJSFixed* fIndexNames;
    TJSFixed* fNotedIndexNames[kTJSNotedIndexPages];  // the pages above, nil until used
    // The last character positions found in the strings used last (each held
    // while it is kept), the latest first: a global RegExp walking a long text
    // steps on from its last match instead of counting from the start at every
    // exec, and a long string cut between uses of its pieces is not counted again.
    TJSCharMemo fCharMemos[kTJSCharMemos];
    int32_t fObjectCount;
    int32_t fSurvivors;  // objects left by the last collection
    TJSObject fFirstObject;
    TJSCollectProc fCollect;
    TJSGCTraceProc fGCTrace;  // nil: the steps are told to no one
    TJSCoreRegExpStore* fRegExps;  // compiled patterns, made with the first one
    uint32_t fFlags;               // kTJSClass_*
    TJSContext* fContextFirst;     // contexts, newest first
    int32_t fUsedContext;          // live contexts
    uintptr_t fHostData;
    // The interpreter's (a test may put others in).
    TJSInProgressProc fInProgress;
    TJSProgressProc fProgress;
    // The collector's state: set while a collection runs; the mark stack.
    bool fCollecting;
    bool fMarkOverflow;  // a push was refused: marked objects wait for a rescan
    TJSCoreArray* fMarkStack;
    // What the embedder shares with every context of the instance: the
    // milliseconds of one slice and its binding class (nil none).
    int32_t fTimeSlice;
    void* fBindClass;
    // Activations of returned calls that nothing else held, kept with their
    // records for the next call of the same code (a slot holds a reference to
    // its code): that call makes no object and no property record. Emptied
    // before every collection and at teardown; not among the live objects
    // counted.
    TJSSpareActivation fSpareActivations[kTJSSpareActivations];
};

// Tells the instance's trace hook, when there is one, of a collector step
// (some callers lock an object without naming its instance: nil).
inline void TJSClass_GCTrace(TJSClass* cls, TJSObject obj, const char* text)
{
    if (cls && cls->fGCTrace)
        cls->fGCTrace(cls, obj, text);
}

// Creates an engine instance (its property index and caches in the tank, the
// collector installed, 256 survivors assumed); nullptr when short. It does
// the work of initialising an instance record, with host data 0.
TJSClass* TJSClass_New();
// Frees every object still alive, then the instance.
void TJSClass_Delete(TJSClass* cls);
// A known name, held by the instance (no reference of the caller's); nil when
// memory is short.
TJSFixed TJSClass_KnownName(TJSClass* cls, TJSKnownName which);
// The name of a decimal index below kTJSIndexNames, held by the instance; nil
// for a larger index or when memory is short.
TJSFixed TJSClass_IndexName(TJSClass* cls, uint32_t index);

// A counted name of a decimal index from kTJSIndexNames on: through the
// instance's notes below kTJSNotedIndexNames, so that the same index again
// takes a reference rather than a look-up among all names. Nil when short.
TJSFixed TJSClass_CountedIndexName(TJSClass* cls, int64_t index);
// Gives back the noted index names that nothing else holds (the collector).
void TJSClass_DropIdleIndexNames(TJSClass* cls);
// Gives back the held names of small indices that nothing else holds. Their
// users take no reference, so only once no object and no script is left.
void TJSClass_DropHeldIndexNames(TJSClass* cls);

// The name-hash cache entry of a name.
inline TJSNameHashEntry& TJSClass_NameHashEntry(TJSClass* cls, TJSFixed name)
{
    return cls->fNameHashes[(name * 2654435761u) >> 24];
}

// The name of a decimal index for one use: the instance's for a small index,
// else a counted one released at the end. Nil when memory is short.
class TJSIndexName {
public:
    TJSIndexName(TJSClass* cls, int64_t index);
    ~TJSIndexName();
    TJSIndexName(const TJSIndexName&) = delete;
    TJSIndexName& operator=(const TJSIndexName&) = delete;
    TJSFixed Get() const { return fName; }

private:
    TJSFixed fName;
    bool fCounted;
};
int32_t TJSClass_ObjectCount(const TJSClass* cls);
// Detaches every context's global object, destroys every state, and frees
// every object and every context.
void TJSClass_ReleaseAll(TJSClass* cls);
// With no context and no state left: frees every object; the instance.
TJSClass* TJSClass_Reset(TJSClass* cls);
// The embedder's end of the instance: deleted at once when no context is
// left, else by TJSContext_Release of the last one (so that a context that
// outlives its embedder never points at a freed instance).
void TJSClass_Release(TJSClass* cls);
// The scheduler: runs the states in progress for `budget` ms in all, each a
// slice of `slice` ms (negative: the budget shared out); 0 when a state wants
// to go on at once, kTJSClass_NothingToRun when nothing waits.
int32_t TJSClass_Run(TJSClass* cls, int32_t budget, int32_t slice);

// ---- Contexts ----------------------------------------------------------------------------
// A context at the head of the instance's list (options 4 when the instance
// asks for extended contexts); nil when short.
TJSContext* TJSContext_New(TJSClass* cls, int32_t charset);
// The character set of the context's sources and string comparisons from
// now on (the states made in it read it through the context).
void TJSContext_SetCharset(TJSContext* ctx, int32_t charset);
// Frees a context after detaching its global object; a permanent collection
// follows while other contexts remain, else everything is released (and a
// released instance deleted).
void TJSContext_Release(TJSContext* ctx);
// Frees a context that no state uses any more; its global object, detached,
// goes with the next permanent collection, which the instance then wants
// (kTJSClass_FullCollectionWanted). The contexts still alive.
int32_t TJSContext_Delete(TJSContext* ctx);
// Attaches (one lock) a global object, detaching the one before; nil detaches.
void TJSContext_SetGlobal(TJSContext* ctx, TJSObject global);
// Slot i of 0..7; other slots are ignored on writing and read nil.
void TJSContext_SetPrototype(TJSContext* ctx, int32_t i, TJSObject proto);
TJSObject TJSContext_StandardPrototype(const TJSContext* ctx, int32_t i);
void TJSContext_SetHostObject(TJSContext* ctx, TJSObject obj);
TJSDateFormatter TJSContext_DateFormatter(const TJSContext* ctx);
// Installs the host's date formatter (nil: none) with the data it is handed.
void TJSContext_SetDateFormatter(TJSContext* ctx, TJSDateFormatter formatter, uintptr_t host_data);
// Slot i when set; else global[name].prototype, kept in slot i (unless i is
// -1); nil when there is none.
TJSObject TJSContext_PrototypeOf(TJSThread* thr, const char* name, int32_t n, int32_t i);
