// Browser core: the dialogs and requests that page scripts cause (codes 11
// to 14), over the script engine's objects they answer to.
//
// The page bindings that would join the script engine (kernel/script) to
// the browser are not built, so the context and object records here are the
// browser side's own, named apart from the engine's records (a program links
// both, and two layouts under one name would break it). A window binding
// knows its pane, takes a dialog's answer and resumes its script; a script
// object counts the locks that keep it from the garbage collector and, as an
// XMLHttpRequest, is sent or aborted by the host's answer.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct TBrowserJSContext {
    int32_t fGCLocks;  // locks its objects hold
};

struct TBrowserJSObject {
    int32_t fGCLocks;
    // An XMLHttpRequest: the host let it go with the request (which the
    // object may move out; what it leaves is released), or it is aborted.
    void (*fSendProc)(TBrowserJSObject* self, TContentRequest* request);
    void (*fAbortProc)(TBrowserJSObject* self);
    void* fUser;
};

// +1 on the object's locks in the context; false without either.
tova_bool TBrowserJSObject_AddGCLock(TBrowserJSContext* context, TBrowserJSObject* object);
void TBrowserJSObject_RemoveGCLock(TBrowserJSContext* context, TBrowserJSObject* object);

struct TDOMBindEntry;
struct TPageEventRecord;
struct TJSClass;
struct TJSContext;
inline constexpr int32_t TOVA_DOM_BIND_BUCKETS = 33;

struct TDOMBind {
    TBrowserPane* fPane;  // the pane the script runs in
    // A dialog's answer for the waiting script: the reply record of a
    // confirm (code 12), the entered string of a prompt (13, the binding
    // takes it), the pane of an opened window (15).
    void (*fSwapProc)(TDOMBind* self, int32_t code, const void* value);
    // The dialog is over: called (1, 0), then (2, 1).
    void (*fResumeProc)(TDOMBind* self, int32_t stage, int32_t last);
    void* fUser;
    // Optional: the pane's page is complete (its document's load), once a page.
    void (*fPageDoneProc)(TDOMBind* self);
    // The binding core (tova/libwww/dom/tova_dom_bind.h): its flags (bit 0
    // the document is "about:blank"), its binding class, the page script
    // engine's class and context and its owner, the pane and window entry it
    // serves once the window is bound, the document's origin and URL (fixed
    // strings, nil none), the bind entries that tie each DOM item to its one
    // script object, hashed into 33 buckets, its local parameters and the
    // three script objects it keeps (one lock each, nil until made; the
    // stand-in document of a window whose page had no tree yet).
    uint32_t fFlags;
    struct TDOMBindClass* fClass;
    TJSClass* fScriptEngineClass;
    TJSContext* fScriptContext;
    void* fOwner;
    TBrowserPane* fSelfPane;
    struct TDOMWindowEntry* fSelfWindowPix;
    uint32_t fEmptyString;
    TFixedString fOrigin;
    TFixedString fURL;
    struct TDOMLocalParam* fLocalParams;
    TDOMBindEntry* fBuckets[TOVA_DOM_BIND_BUCKETS];
    // Once the entries outgrow the buckets, each bucket is split into
    // fSplits chains (a power of two; those of bucket b from b * fSplits on)
    // and the buckets above stay empty: a page that makes many thousands of
    // nodes would otherwise look through hundreds of entries per lookup.
    // Nil and 0 while the buckets serve.
    TDOMBindEntry** fSplitBuckets;
    int32_t fSplits;
    int32_t fEntryCount;
    // The live lists among the entries, chained by their fNextList: every
    // change of the document is told to them, and a page holds far more
    // node objects than lists.
    TDOMBindEntry* fLists;
    uint32_t fXMLHttpRequestPrototype;
    uint32_t fDebugPrintObject;
    uint32_t fStandInDocument;
    // Long work of the binding stepped in slices (tova/libwww/dom/tova_dom_progress.h):
    // its entries in the order added, and the last one a slice served.
    struct TDOMProgressEntry* fProgressEntries;
    struct TDOMProgressEntry* fProgressCursor;
};

void TDOMBind_SwapWindowParam(TDOMBind* binding, int32_t code, const void* value);
// Both resume calls of a dialog that ended.
void TDOMBind_ResumeAfterDialog(TDOMBind* binding);

// The makers: the texts are copied (the message always required, a further
// text required when given); the cancel procedure is the script's own. 1
// posted, 0 not (nothing of the caller's is kept).
int32_t TBrowser_PostAlert(TBrowser* browser, TDOMBind* binding, const char* message, int32_t length,
                           const TRequestOrigin* origin, TBrowserCommandCancelProc cancel);
int32_t TBrowser_PostConfirm(TBrowser* browser, TDOMBind* binding, const char* message, int32_t length,
                             const char* second, int32_t secondLength, const char* third, int32_t thirdLength,
                             const TRequestOrigin* origin, TBrowserCommandCancelProc cancel);
int32_t TBrowser_PostPrompt(TBrowser* browser, TDOMBind* binding, const char* message, int32_t length,
                            const char* defaultText, int32_t defaultLength, const TRequestOrigin* origin,
                            TBrowserCommandCancelProc cancel);
// May the script's XMLHttpRequest be sent? The request object stays locked
// in its context while the command lives; the request is moved in (the
// caller's is left empty). A command cancelled or dropped aborts the object.
int32_t TBrowser_PostXMLHttpRequest(TBrowser* browser, TBrowserJSContext* context, TBrowserJSObject* object,
                                    TBrowserPane* pane, TContentRequest* request, const TRequestOrigin* origin);

// The page of the depot's pane is complete: the pane's script window hears
// of it, once for each page.
void TPageDepot_ScriptsPageDone(TPageDepot* depot);
// Runs the script requests at the head of the pane's script queue, each with
// the request origin it came with; an element's thread ahead of them runs
// with its document first. The wait until the next step is needed (INT_MAX
// when nothing of the queue is for the depot).
int32_t TPageDepot_StepQueuedScripts(TPageDepot* depot);
// The event-handler attributes of a dispatched event (the queue entry),
// before its default action: the target element's, then (for an event that
// bubbles) its ancestors', then the document's (a body's handlers are the
// document's) for load, unload and an event that bubbles. 1 when a handler asked to prevent the default action, else 0;
// TOVA_E_WOULDBLOCK while a handler runs on past its slice: the next call
// steps it, takes its answer and goes on with the handlers after it, and
// `*io_wake` (when given) is lowered to when that call is due (0 at once).
int32_t TPageDepot_RunScriptHandlers(TPageDepot* depot, tova_pix entry, int32_t* io_wake);
// Steps the script threads of a queue entry of type 29 in order, each with
// its request origin: 1 when none is left, 0 while one runs on or waits (a
// thread its owner steps waits for it).
int32_t TPageDepot_RunScriptEntry(TPageDepot* depot, tova_pix entry, int32_t* io_wake);
// The event of the queue entry goes: so do the threads that hang under it.
void TPageDepot_FreeEventThreads(TPageDepot* depot, tova_pix entry);

// Ends the threads of the event at the head of a started depot's queue
// (they stay under it until it goes); deferred scripts not run yet never
// run.
void TPageDepot_StopScripts(TPageDepot* depot);
// Stops the scripts of the pane: its document's queued scripts, and the
// script items and timers of its page depot.
void TBrowserPane_StopScripts(TBrowserPane* pane);
// Stops the scripts of every pane of the subtree (panes waiting for reuse
// passed over); with `abort` each pane is also marked as having had its
// scripts aborted (its page no longer refreshes itself) and the commands its
// scripts caused are cancelled.
void TBrowserPane_AbortScriptX(TBrowserPane* pane, tova_bool abort);

// The continuations of codes 11 to 14 and what their tidy releases.
int32_t TBrowser_AnswerScriptCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
void TBrowserCommand_TidyScript(TBrowserCommand* command);
