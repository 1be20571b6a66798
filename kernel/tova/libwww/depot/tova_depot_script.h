// Page scripts: the script context of a pane, the element page threads that
// run the scripts of a document in order, and the item-release listeners that
// keep removed items alive while scripts still refer to them.
//
// A page thread moves from to-be-started to running to finished: an element's
// thread takes its interpreter state from the pane's network document, a
// request's thread compiles its text, and each step runs one slice of the
// script engine (tova_depot_scripthost.h). A context's step procedure, when
// set, replaces that, so that tests can stack, run and pop scripts in order.
// Script records, script listeners and the sources handed to the engine are
// kept in lists that the context frees.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageScriptContext;
struct TPageThread;
struct TNetDoc;
struct TBrowserPane;
struct TRequestOrigin;
struct TJSThread;
struct TJSClass;
struct TJSContext;
struct TPageEventRecord;

// One step of a thread: the procedure runs the script as far as it can and sets
// the thread's done word when it has finished.
using TPageThreadStepProc = void (*)(TPageScriptContext* context, TPageThread* thread, int32_t* io_wake);

// Page-thread kinds.
enum : int32_t {
    TOVA_PAGETHREAD_EVENT = 0,       // an event handler
    TOVA_PAGETHREAD_SCHEME = 1,      // a javascript: URL or a script request
    TOVA_PAGETHREAD_TIMER = 2,       // a timer or asynchronous callback
    TOVA_PAGETHREAD_ELEMENT = 3,     // a script element
    TOVA_PAGETHREAD_USERSCRIPT = 4,  // a user script
};

// A timer thread's completion: 0 when it ran to its end, -1 when cancelled.
using TPageTimerDoneProc = void (*)(TPageScriptContext* context, TJSThread* state, void* data, TPageThread* thread,
                                    int32_t how);

// A user script's start: its interpreter state (0), would-block to be asked
// again, another failure to end the thread unrun.
using TPageUserScriptStartProc = int32_t (*)(TPageScriptContext* context, TPageThread* thread, TJSThread** out_state);

// Thread flags: a manual thread is stepped by its owner, never by the queue
// entry it hangs under (which waits for it).
enum : uint32_t { TOVA_PAGETHREAD_FLAG_MANUAL = 0x1 };

struct TPageThread {
    TPageThread* fNext;   // the context's queue, in running order
    void* fElement;       // the script element (a document-tree pix in a word)
    void* fScriptThread;  // the script engine's thread that this page thread runs
    int32_t fValue;
    tova_bool fDone;
    int32_t fSteps;
    // A queued script request instead of an element: its text (a tank block,
    // nil for an element's thread) and the text's character set. The origin
    // the request came with is its queue entry's.
    char* fSource;
    int32_t fSourceLength;
    int32_t fSourceCharset;
    // 1 to be started, 2 running, 0 finished (then fDone is set too).
    int32_t fState;
    TNetDoc* fNetDoc;  // the document whose script element it runs, nil for a request
    TJSThread* fInterp;  // the interpreter state while running, nil otherwise
    int32_t fType;       // TOVA_PAGETHREAD_*
    // A timer's caller data and completion procedure.
    void* fTimerData;
    TPageTimerDoneProc fTimerDone;
    TPageUserScriptStartProc fUserStart;  // a user script's start, its data in fTimerData
    // The depot's queue entry it hangs under (the event a handler serves, or
    // an entry of type 29 for the other kinds; 0 none: the context's queue
    // alone orders it).
    uint32_t fEventEntry;
    uint32_t fThreadFlag;  // TOVA_PAGETHREAD_FLAG_*
    // An event handler's: the kind of its listener (7 an attribute's, 8 a
    // DOM listener), its event's type, the layout node whose handler it
    // runs, the script event object (held with one lock, nil none) and the
    // answer it left: 1 prevent the default action.
    int32_t fListenerType;
    int32_t fEventType;
    uintptr_t fEventNode;
    uintptr_t fEventObject;
    int32_t fPrevent;
    // The phase its handler runs in, and whether the handler stopped the
    // event there (its propagation ends at that node).
    int32_t fEventPhase;
    tova_bool fStopped;
    tova_bool fHoldsScript;  // an element thread's use of its page script (fScriptThread)
    // Its last slice broke to wait for a document's parser (set by the DOM,
    // cleared by its next slice).
    tova_bool fWaitsForParser;
    // Its last slice broke to wait for what comes no sooner than this many
    // milliseconds (the layout's next format); 0 none. Set by the DOM,
    // cleared by its next slice.
    int32_t fRest;
};

// How long a thread waits before it asks again for an external script.
inline constexpr int32_t TOVA_PAGESCRIPT_WAIT_MS = 20;

// Page-thread states.
enum : int32_t {
    TOVA_PAGETHREAD_FINISHED = 0,
    TOVA_PAGETHREAD_TO_START = 1,
    TOVA_PAGETHREAD_RUNNING = 2,
};

// A script element's record: bits 0-1 of fState are 1 inline, 2 external;
// the bits above say how far it is.
enum : uint32_t {
    TOVA_PAGESCRIPT_DEFERRED = 0x4,
    TOVA_PAGESCRIPT_RELEASED = 0x8,   // released for running
    TOVA_PAGESCRIPT_NORUN = 0x10,     // must not run
    TOVA_PAGESCRIPT_REQUESTED = 0x20, // a thread was asked for
    TOVA_PAGESCRIPT_ENDED = 0x40,     // released by a finished thread
};
struct TPageScript {
    TPageScript* fNext;
    uint32_t fElement;  // the element's pix
    uint32_t fState;
    int32_t fLine;
    void* fInclusion;   // the external source's inclusion, nil for inline scripts
    tova_bool fDeferred;
    tova_bool fFailed;
    // The inline text as the page maker took it from the element (a tank
    // block, nil none), in its character set; its state 3 whole, 4 in part.
    char* fText;
    int32_t fTextLength;
    int32_t fTextCharset;
    int32_t fTextState;
    // The character set an external script's text comes in (its element's
    // charset attribute), -1: the page's.
    int32_t fSourceCharset;
    // Its users: the parser that made it (whose element keeps a pointer to
    // it, so its use lasts as long as the context) and each element thread
    // run for it. The record goes when the last lets go.
    int32_t fUseCount;
};

// A listener of an event-handler attribute (type 7, the event id as its value).
struct TPageScriptListener {
    TPageScriptListener* fNext;
    uint32_t fTarget;  // the element (or document root) pix whose target it is
    int32_t fType;
    int32_t fEvent;
    int32_t fPosition;  // the value's position in the attribute list
    // The handler's source (a tank block, nil none) in the page's character set.
    char* fSource;
    int32_t fSourceLength;
    int32_t fCharset;
    // The function a script gave it as its handler, or the one its source
    // was compiled into (held with one lock; nil none): it runs in place of
    // the source.
    uint32_t fFunction;
    // Its source was compiled for a script that read the handler, into
    // fFunction or into nothing (it has an error): not compiled again for a
    // read until the source or the engine changes.
    tova_bool fCompiled;
};

// Script engine states (TPageDepot_ScriptEngineState).
enum : int32_t {
    TOVA_PAGEDEPOT_ENGINE_READY = 0,
    TOVA_PAGEDEPOT_ENGINE_STARTING = TOVA_E_WOULDBLOCK,
    TOVA_PAGEDEPOT_ENGINE_NONE = TOVA_E_INVAL,
    TOVA_PAGEDEPOT_ENGINE_FAILED = TOVA_E_NOMEM,
};

// The procedure that queues a page's user scripts (TPageDepot_RunUserScript);
// 0 when it queued them, non-zero when there are none.
using TPageUserScriptsProc = int32_t (*)(TPageScriptContext* context);

struct TPageScriptContext {
    TPageThread* fQueue;
    tova_bool fScriptsOff;
    TPageThreadStepProc fStepProc;
    void* fUser;  // for the step procedure
    int32_t fEngineState;
    TPageScript* fScripts;
    TPageScriptListener* fListeners;
    // The last source handed to the engine (a fixed block of the tank), for whoever looks.
    char* fLastSource;
    int32_t fLastSourceLength;
    int32_t fLastSourceLine;
    int32_t fSourcesRun;
    tova_bool fRequestsRefused;  // script sources cannot be requested
    tova_bool fPageComplete;     // the scripts heard that the page is complete
    // The pane whose scripts these are (nil for a context of its own, whose
    // scripts see no document).
    TBrowserPane* fPane;
    // The page script engine, made when the first script compiles: its
    // instance, its context (in the document's character set) with the
    // global object of the pane's window, and the state that set them up.
    TJSClass* fEngine;
    TJSContext* fJSContext;
    tova_bool fOwnsEngine;  // the engine is the context's own, not its browser's
    TJSThread* fSetupThread;
    struct TDOMBind* fDOMBind;  // the page script engine's binding (a tank block)
    int32_t fSliceMs;  // the engine's time for one slice of a page thread
    // The last script that ended with an error, for the host's log: its
    // message (a tank block, nil none) and line.
    char* fLastError;
    int32_t fLastErrorLine;
    int32_t fErrors;
    // The page's user scripts: the procedure that queues them (nil none) and
    // how far they are (0x10 started, 0x20 finished).
    TPageUserScriptsProc fUserScriptsProc;
    uint32_t fUserScriptState;
};
enum : uint32_t { TOVA_PAGESCRIPT_USER_STARTED = 0x10, TOVA_PAGESCRIPT_USER_FINISHED = 0x20 };

void TPageScriptContext_Initialize(TPageScriptContext* context);
// Deletes every thread still queued.
void TPageScriptContext_Finalize(TPageScriptContext* context);

// -1 when the context's scripts are off, -8 without an element, -6 on lack of
// memory; 0 with a new thread placed before `before` (or at the end).
int32_t TPageDepot_QueueScript(TPageScriptContext* context, int32_t value, void* element, TPageThread* before,
                               TPageThread** out_thread);
// A script request's text queued at the end, to run after what stands
// before it, with a copy of its request origin (nil none): -1 when the
// context's scripts are off, -6 on lack of memory, 0 with the new thread.
int32_t TPageDepot_QueueScriptSource(TPageScriptContext* context, const char* text, int32_t length, int32_t value,
                                     int32_t charset, const TRequestOrigin* origin, TPageThread** out_thread);
// A javascript: URL (the scheme in any case) queued to run as a script: the
// text after the scheme percent-decoded (a percent sign without two hex
// digits stays as it is) and converted from UTF-8 to `charset`. -1 when the context's scripts are
// off, -8 for another scheme, -6 on lack of memory, 0 with the new thread.
int32_t TPageDepot_RunSchemeScript(TPageScriptContext* context, const char* url, int32_t length, int32_t value,
                                   int32_t charset, const TRequestOrigin* origin, TPageThread** out_thread);
// Runs one step of the thread when it has its turn; a request's thread
// without a step procedure hands its text to the engine.
void TPageDepot_StepPageThread(TPageScriptContext* context, TPageThread* thread, int32_t* io_wake);
// Whether the thread may run a slice now: the head of the queue may, and so
// may a script element behind threads that all wait for the parser, since
// the parser, and with it their wait, goes on only when its scripts end.
tova_bool TPageDepot_HasTurn(const TPageScriptContext* context, const TPageThread* thread);
// The interpreter state breaks to wait for the parser (see TPageDepot_HasTurn);
// nothing for a state no page thread runs.
void TPageDepot_ScriptWaitsForParser(TPageScriptContext* context, const TJSThread* state);
// The interpreter state breaks to wait for what comes no sooner than `ms`
// milliseconds: its thread's step asks to be woken then, not at once.
// Nothing for a state no page thread runs.
void TPageDepot_ScriptRestsFor(TPageScriptContext* context, const TJSThread* state, int32_t ms);
tova_bool TPageDepot_IsPageThreadDone(TPageScriptContext* context, TPageThread* thread);
// The first thread of the queue entry (0 finds none); nil when none.
TPageThread* TPageDepot_FindEntryThread(TPageScriptContext* context, uint32_t entry);

// A script element's thread for the page script, marked requested: before
// `before` in its queue entry, else in a new one. TOVA_E_INVAL for a missing
// script, one without a kind or one that must not run; TOVA_E_NOMEM with
// nothing queued; 0 with the thread.
int32_t TPageDepot_RunScriptElement(TPageScriptContext* context, uint32_t flags, TPageScript* script,
                                    TPageThread* before, TPageThread** out_thread);
// Each deferred script not yet released is released and gets a thread of
// the document's, until memory runs out (TOVA_E_NOMEM); 0 otherwise.
int32_t TPageDepot_RunDeferredScripts(TPageScriptContext* context, TNetDoc* doc);
// An owner's step of its element or timer thread, only at the head of the
// queue: TOVA_E_OK with the wake-up at the largest integer when it finished
// (a timer thread then goes, with its entry), TOVA_E_WOULDBLOCK when it runs
// on (the wake-up 0, or the wait for an external script's text),
// TOVA_E_IOSLEEP with 0 when it has to wait its turn.
int32_t TPageDepot_StepScriptElement(TPageScriptContext* context, TPageThread* thread, int32_t* out_wake);
int32_t TPageDepot_StepTimerScript(TPageScriptContext* context, TPageThread* thread, int32_t* out_wake);
tova_bool TPageDepot_IsScriptElementDone(TPageScriptContext* context, TPageThread* thread);
// Ends and frees an element thread.
void TPageDepot_RemoveScriptElement(TPageScriptContext* context, TPageThread* thread);
// A user script's thread, after `after` in its queue entry or in a new one;
// the start procedure makes its state when it first runs. TOVA_E_NOMEM
// with nothing queued, 0 with the thread.
int32_t TPageDepot_RunUserScript(TPageScriptContext* context, void* data, TPageUserScriptStartProc start,
                                 const TRequestOrigin* origin, TPageThread* after, TPageThread** out_thread);
// Once a page: asks the user-scripts procedure to queue them; without one,
// or when it has none, they count as finished.
void TPageDepot_StartUserScripts(TPageScriptContext* context);
// Ends a thread without running it further: its interpreter state goes and
// it counts as finished, staying queued for whoever owns it (a document's
// script stack pops it as it pops a thread that ran to its end).
void TPageDepot_FinalizePageThread(TPageScriptContext* context, TPageThread* thread);
// Ends the thread, takes it out of the queue and frees it with what it holds
// (an event thread's event object too).
void TPageDepot_FreePageThread(TPageScriptContext* context, TPageThread* thread);

// The pane's options (its page options word) that turn its scripts off and
// that have its script engine loaded when its page first needs it.
enum : uint32_t { TOVA_PANE_OPTION_SCRIPTS_OFF = 0x800, TOVA_PANE_OPTION_ENGINE_ON_DEMAND = 0x20000 };
// -8 with no script engine or scripts off (the context's or the pane's), 0
// ready, -2 being started, -6 start failed. A pane that loads its engine on
// demand keeps the load in its depot's script word: the first call asks the
// host (TBrowser_RequestScriptEngine), whose answer makes it ready or none;
// a question that cannot be queued fails it (-6 that once, -8 after).
int32_t TPageDepot_ScriptEngineState(TPageScriptContext* context);
// The same for a caller that must not wait for an engine: one still being
// started counts as none (-8); for an on-demand engine that is a caller's
// fault, since its load has to be asked for first.
int32_t TPageDepot_ScriptEngineStateNoLoad(TPageScriptContext* context);
// 0 when scripts can run, -8 otherwise.
int32_t TPageDepot_ScriptsUsable(TPageScriptContext* context);
// A new script record for the element, last in the list, with the one use
// of its maker; nil when memory runs out.
TPageScript* TPageDepot_NewPageScript(TPageScriptContext* context, uint32_t element);
// Drops one use of the script, marking it with the flags' bits
// TOVA_PAGESCRIPT_NORUN and TOVA_PAGESCRIPT_ENDED; the record goes with its
// last use.
void TPageDepot_ReleasePageScript(TPageScriptContext* context, TPageScript* script, uint32_t flags);
// Shows each page script to the context's visit hook, which has nothing to
// do with them yet.
void TPageDepot_VisitPageScripts(TPageScriptContext* context);
void TPageDepot_SetPageScriptLine(TPageScriptContext* context, TPageScript* script, int32_t line);
// The script's kind (1 inline, 2 external, in bits 0-1 of `kind`) and its
// inclusion replaced; whether it was deferred, released or barred stays,
// what a thread did with the old source goes.
void TPageDepot_SetPageScriptKind(TPageScriptContext* context, TPageScript* script, uint32_t kind, void* inclusion);
// Stores the inline text of a script (copied); mode 1 makes its text state 3,
// any other 4. 0, or -6 without memory (the script keeps its old text).
int32_t TPageDepot_SetScriptText(TPageScriptContext* context, TPageScript* script, const char* text, int32_t length,
                                 int32_t charset, int32_t mode);
// 0 with an inclusion for the script's source, -8 when scripts are off or the
// request is refused, -6 on lack of memory. No script is fetched while there
// is no engine to run it: the inclusion is the context itself, never ready.
int32_t TPageDepot_RequestScript(TPageScriptContext* context, const char* url, int32_t length, void** out_inclusion);
// Hands a script's source to the engine: with `out_state` the source is
// compiled into an interpreter state for the thread that asks for it (nil
// when it does not compile; the error is kept as the context's last one).
// 0, or -6 on lack of memory.
int32_t TPageDepot_RunScriptSource(TPageScriptContext* context, const char* text, int32_t length, uint32_t state,
                                   int32_t charset, int32_t line, TJSThread** out_state = nullptr);
// The page thread that runs the interpreter state; nil when none.
TPageThread* TPageDepot_FindPageThread(TPageScriptContext* context, const TJSThread* state);
TPageScriptListener* TPageDepot_FindListener(TPageScriptContext* context, uint32_t target, int32_t type, int32_t value);
// A listener of the element's event-handler attribute with a copy of its
// source; nil when memory runs out.
TPageScriptListener* TPageDepot_NewScriptListener(TPageScriptContext* context, uint32_t target, int32_t event,
                                                  int32_t position, const char* source = nullptr,
                                                  int32_t length = 0, int32_t charset = 0);
// The listener's source replaced by a copy of the text, which is its
// handler from now on; false when memory runs out (the old source stays).
tova_bool TPageDepot_SetScriptListenerSource(TPageScriptContext* context, TPageScriptListener* listener,
                                             const char* source, int32_t length);
// The listener's handler becomes the function object (nil: its source
// again), which it holds with one lock while it keeps it.
void TPageDepot_SetScriptListenerFunction(TPageScriptContext* context, TPageScriptListener* listener,
                                          uint32_t function);
// A script's handler for the listener: the function (nil: none, so that
// nothing runs), its source gone.
void TPageDepot_SetScriptListenerHandler(TPageScriptContext* context, TPageScriptListener* listener,
                                         uint32_t function);

// Runs an event-handler listener for the event (the depot's queue entry
// `entry`, dispatched at the layout node `node`) at `target` (an outline
// element, the element node of "this"), with a new event object: the
// handler runs for one slice at once, so that its answer can still cancel
// the event. 1 when it asked to prevent the event's default action, else 0;
// TOVA_E_WOULDBLOCK when it runs on as a queued event thread, whose answer
// its event waits for (TPageDepot_FindEventThread).
int32_t TPageDepot_RunScriptListener(TPageScriptContext* context, uint32_t target, TPageScriptListener* listener,
                                     const TPageEventRecord* event, uint32_t entry, uintptr_t node);
// The same for a DOM listener's function object, in the same thread as
// the event's other handlers.
// Queue bit of an event whose capturing listeners are being run: above its
// target, a listener called hears the capturing phase.
inline constexpr uint32_t TOVA_PAGEEVENT_QUEUE_CAPTURING = 0x800;
int32_t TPageDepot_RunDOMListener(TPageScriptContext* context, uint32_t target, uint32_t function,
                                  const TPageEventRecord* event, uint32_t entry, uintptr_t node);
// The queued handler thread of the event's entry; nil when none.
TPageThread* TPageDepot_FindEventThread(TPageScriptContext* context, uint32_t entry);
// A timer's interpreter state (made by the caller) queued to run as a page
// thread; its completion procedure hears how it ended. -1 when the
// context's scripts are off, -8 without a state, -6 on lack of memory.
int32_t TPageDepot_RunTimerScript(TPageScriptContext* context, TJSThread* state, void* data,
                                  TPageTimerDoneProc done, const TRequestOrigin* origin, TPageThread** out_thread);


// A bounded list of procedures with their user words, in the order added.
template <typename Proc, int32_t Capacity>
struct TPageProcTable {
    int32_t fCount;
    Proc fProcs[Capacity];
    void* fUsers[Capacity];
};

// Item-release listeners: each may keep a removed item alive.
using TPageItemReleaseProc = tova_bool (*)(void* user, TNetDoc* netdoc, uint32_t item);
inline constexpr int32_t TOVA_PAGEDEPOT_RELEASE_LISTENERS = 8;
struct TPageItemReleaseTable : TPageProcTable<TPageItemReleaseProc, TOVA_PAGEDEPOT_RELEASE_LISTENERS> {};

// False when the table is full or the procedure null.
tova_bool TPageItemReleaseTable_Add(TPageItemReleaseTable* table, TPageItemReleaseProc proc, void* user);
// Asks the listeners in turn; the first no ends the question. Yes when all
// agree or none is registered (also for a nil table).
void TPageDepot_AskItemRelease(const TPageItemReleaseTable* table, TNetDoc* netdoc, uint32_t item,
                               tova_bool* out_answer);

// The page's observers: whoever keeps what it learnt of a document (the
// script engine's view of the tree) hears when that knowledge goes stale.
enum : int32_t {
    // The speculation point moved (item: the new boundary item) or the
    // speculative parse ended (item nil); the subject is the network document.
    TOVA_PAGEOBSERVE_SPECULATION = 1,
    // The pane's page is reset (the parse starts over); the subject is the pane.
    TOVA_PAGEOBSERVE_PANE_RESET = 2,
};
using TPageObserverProc = void (*)(void* user, int32_t event, void* subject, uint32_t item);
inline constexpr int32_t TOVA_PAGEDEPOT_OBSERVERS = 8;
struct TPageObserverTable : TPageProcTable<TPageObserverProc, TOVA_PAGEDEPOT_OBSERVERS> {};

// False when the table is full or the procedure null.
tova_bool TPageObserverTable_Add(TPageObserverTable* table, TPageObserverProc proc, void* user);
// Each observer in the order added; a nil table tells nobody. The last
// argument of each is unused.
void TPageDepot_NotifySpeculation(const TPageObserverTable* table, TNetDoc* netdoc, uint32_t item, void* unused);
void TPageDepot_NotifyPaneReset(const TPageObserverTable* table, TBrowserPane* pane, int32_t unused);
