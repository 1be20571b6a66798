// Script host procedures: how page threads drive the script engine of their
// pane: compiling a text into an interpreter state, running it in slices,
// telling whether it runs on, and disposing of it and of the engine.
#pragma once

#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libtova/tova_base.h"

struct TPageScriptContext;
struct TJSThread;
struct TJSClass;
struct TPageThread;
struct TPageEventRecord;
struct TBrowser;

// The time a page thread's slice may take.
inline constexpr int32_t TOVA_PAGESCRIPT_SLICE_MS = 200;

// An interpreter state that runs the text (in `charset`, its first line
// `line`) as a global script of the pane's window; the engine is made on the
// first compile, in that character set. Nil when the text does not compile
// (the error is kept as the context's last) or memory runs out.
TJSThread* TPageDepot_ScriptCompile(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                    int32_t line);
// Runs the state for one slice: 0 when it asks to go on at once, the wait
// TOVA_PAGESCRIPT_WAIT_MS when it waits for the host, the largest integer
// when it ended (or is not active, or the pane's scripts were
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
    // The handler set returnValue: to the boolean true, to a value that
    // converts to false. Which of the two cancels depends on the event.
    TOVA_SCRIPTEVENT_RETURNED_TRUE = 0x20,
    TOVA_SCRIPTEVENT_RETURNED_FALSE = 0x40,
    // The event goes no further than the node whose listeners run now.
    TOVA_SCRIPTEVENT_STOP = 0x80,
};

// Interface kinds of an event object: none (scripts cannot see the type),
// mouse, key, UI, HTML, generic.
enum : int32_t {
    TOVA_SCRIPTEVENT_KIND_NONE = 0,
    TOVA_SCRIPTEVENT_KIND_MOUSE = 1,
    TOVA_SCRIPTEVENT_KIND_KEY = 2,
    TOVA_SCRIPTEVENT_KIND_UI = 3,
    TOVA_SCRIPTEVENT_KIND_HTML = 4,
    TOVA_SCRIPTEVENT_KIND_GENERIC = 5,
    // An event made for a module its handsets do not know: no type fits it.
    TOVA_SCRIPTEVENT_KIND_UNTYPED = -1,
};
// The interface kind of an event type id (none outside the table).
int32_t TPageDepot_EventKindOfType(int32_t type);
// The kind an event module name stands for (exact); none for another name.
int32_t TPageDepot_EventKindOfModule(const char* name, int32_t length);
// A script's own event object of the kind, with no type until its
// initEvent; nil when memory runs out. The caller holds one lock on it.
uint32_t TPageDepot_ScriptMakeEventObject(TJSThread* thread, int32_t kind);
// The type id an event object was given (its initEvent's, else its
// event's); -1 for no event object or none given yet.
int32_t TPageDepot_ScriptEventType(TJSClass* engine, uint32_t object);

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
// The document element whose layout element is `element`; 0 when none.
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
// A handler's text compiled with the thread as the body of a function of
// "event" (one lock the caller's): the window's own handler sees the
// window; a handler of the element (or of the document, at its root) sees
// the element, its form, the document and the window. Nil when it does not
// compile, with the thread's memory error when the context has no binding
// and a TypeError when its window has no document.
uint32_t TPageDepot_ScriptCompileHandlerFunction(TPageScriptContext* context, TJSThread* thread,
                                                 tova_bool window_handler, uint32_t element, const char* text,
                                                 int32_t length);
// The same for a DOM listener's function object (its event's listeners run
// in their thread's one state, each as a call of its own); nil when memory
// runs out.
TJSThread* TPageDepot_ScriptRunListener(TPageScriptContext* context, uint32_t function, TPageThread* thread);
// Takes the answer of the thread's handler that ended into the thread's
// fPrevent and releases its state: an attribute's handler that asked for it
// through its event prevents the default action, else one that answered
// false (true for "mouseover"); a DOM listener's answer is not heard. The
// global "event" becomes undefined again.
void TPageDepot_ScriptEndHandler(TPageScriptContext* context, TJSThread* state, TPageThread* thread);
// Frees the pane's engine (with every state still made in it).
void TPageDepot_ScriptCloseContext(TPageScriptContext* context);

// The character set the context's scripts run in: its engine's, else the
// pane's document's (UTF-8 without one).
int32_t TPageDepot_ScriptCharset(const TPageScriptContext* context);

// A script's text in the set the context's scripts run in, converted from
// the set it is kept in when the two differ: an event handler is kept as its
// attribute's bytes, in the page's own set. Ok() is false when memory ran out.
class TPageScriptText {
public:
    TPageScriptText(const TPageScriptContext* context, const char* text, int32_t length, int32_t charset);
    ~TPageScriptText();
    TPageScriptText(const TPageScriptText&) = delete;
    TPageScriptText& operator=(const TPageScriptText&) = delete;
    bool Ok() const { return fOk; }
    const char* Text() const { return fText; }
    int32_t Length() const { return fLength; }

private:
    const char* fText;
    int32_t fLength;
    char* fBlock = nullptr;
    bool fOk;
    char fStack[TOVA_ARCHETYPE_STACK_BYTES];
};

// Options of a compile (TPageDepot_ScriptCompileWithOptions): the engine's
// kind of code and a word that, as 87, asks for the other option value.
struct TPageScriptOptions {
    int32_t fKind;
    int32_t fWord;
};
// What the engine is handed with each text it compiles; what they mean is
// the engine's.
enum : int32_t {
    TOVA_SCRIPT_OPTION_PAGE = 128,
    TOVA_SCRIPT_OPTION_OPTIONS = 160,
    TOVA_SCRIPT_OPTION_WORD87 = 256,
};
// A state for the text with the options (option value 160 with their kind,
// 256 with kind 1 when their word is 87): TOVA_E_INVAL when nothing was
// made, else 0 with the state.
int32_t TPageDepot_ScriptCompileWithOptions(TPageScriptContext* context, const char* text, int32_t length,
                                            const TPageScriptOptions* options, TJSThread** out_state);
// A due script timer started and the wait until the next (the DOM
// bindings' timers of every window): the largest integer when the pane has
// no script context or is busy.
int32_t TPageDepot_ScriptRunTimers(TPageScriptContext* context);
// Ends the DOM binding's work on the pane, its script context kept.
void TPageDepot_ScriptTidyBinding(TPageScriptContext* context);

// The browser's script-host table: the page threads call the engine only
// through it, by position. The DOM bindings' ten places stay empty until
// they are built.
struct TPageScriptHost {
    // TOVA_SCRIPTHOST_NO_TEXT_INPUT: a script's focus() moves the focus to
    // a text field without starting input in it. Nothing in the kernel sets
    // it; the host may.
    uintptr_t fFlags;
    uintptr_t fReserved;
    TBrowser* fBrowser;
    int32_t fSliceMs;
    void* fBindProcs[10];
    TJSThread* (*fCompile)(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                           int32_t line);
    int32_t (*fCompileWithOptions)(TPageScriptContext* context, const char* text, int32_t length,
                                   const TPageScriptOptions* options, TJSThread** out_state);
    int32_t (*fRunTimers)(TPageScriptContext* context);
    int32_t (*fRunSlice)(TPageScriptContext* context, TJSThread* state);
    void (*fDisposeThread)(TPageScriptContext* context, TJSThread* state);
    void (*fCloseContext)(TPageScriptContext* context);
    uint32_t (*fNewEventObject)(TPageScriptContext* context, const TPageEventRecord* event);
    void (*fReleaseEventObject)(TPageScriptContext* context, uint32_t object);
    TJSThread* (*fRunHandler)(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                              TPageThread* thread);
    void (*fEndHandler)(TPageScriptContext* context, TJSThread* state, TPageThread* thread);
    TJSThread* (*fRunListener)(TPageScriptContext* context, uint32_t function, TPageThread* thread);
    int32_t (*fIsRunning)(TPageScriptContext* context, TJSThread* state);
    void (*fUnlockObject)(TPageScriptContext* context, uint32_t object);
    void (*fTidyBinding)(TPageScriptContext* context);
};

inline constexpr uintptr_t TOVA_SCRIPTHOST_NO_TEXT_INPUT = 2;

// Fills the table with the browser (nil for a table of no browser) and the
// procedures above.
void TPageDepot_InitScriptHost(TPageScriptHost* table, TBrowser* browser);
// The table the context's threads call: its browser's, else one of the
// depot's own for a context of no browser.
const TPageScriptHost* TPageDepot_ScriptHostOf(const TPageScriptContext* context);

// The id of the one script extension, the engine's host table.
inline constexpr int32_t TOVA_SCRIPT_EXTENSION_ID = 21;
// The script extension of that id; nil for any other.
const TPageScriptHost* TPageDepot_FindScriptExtension(const TPageScriptContext* context, int32_t id);
// The extension of that id compiles the text (as code of the kind for the
// second, through a fresh options record): TOVA_E_INVAL when there is no
// such extension or nothing was made, else 0 with the extension and state.
int32_t TPageDepot_ScriptExtensionCompile(TPageScriptContext* context, const char* text, int32_t length, int32_t kind,
                                          int32_t id, const TPageScriptHost** out_host, TJSThread** out_state);
int32_t TPageDepot_ScriptExtensionCompileWithOptions(TPageScriptContext* context, const char* text, int32_t length,
                                                     int32_t kind, int32_t id, const TPageScriptHost** out_host,
                                                     TJSThread** out_state);
