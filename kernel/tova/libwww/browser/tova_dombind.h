// Document object model bindings: what the browser keeps for the pages'
// scripts.
//
// The script engine is built (kernel/script), the bindings of page elements
// to it are not: binding an element does nothing. The binding class here is
// the store the bindings will read: the navigator values (attribute 0 the
// user agent, 1 to 15 the texts the host sets), held by the page-script
// engine class of the browser.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libwww/depot/tova_depot_script.h"

struct TBrowser;
struct TBrowserPane;
struct TNetDoc;
struct TNSPlugin;
struct THTMLPageMaker;

enum : int32_t {
    TOVA_DOM0_NAVIGATOR_USER_AGENT = 0,
    TOVA_DOM0_NAVIGATOR_LAST = 15,
};

struct TDOMBind;
struct TDOMIfModule;
struct TDOMWindowEntry;
struct TDOMXMLHttpRequestClass;
struct TJSClass;
struct TJSThread;

// The binding class's hooks for its host (none is installed in this system):
// a binding's life (1 initialised, 0 finalised; the answer is the
// finalisation's result) and the events bindings report (codes
// TOVA_DOM_EVENT_*, with two values whose meaning goes with the code).
using TDOMBindLifeHook = TDOMBind* (*)(TDOMBind* bind, int32_t alive, uintptr_t user);
using TDOMBindEventHook = void (*)(TDOMBind* bind, int32_t code, uintptr_t first, uintptr_t second);
using TDOMBindDebugPrint = void (*)(const char* format, ...);
// A host's own answer to a cross-window access (1 allowed, 0 denied).
using TDOMBindAccessHook = int32_t (*)(TJSThread* thread, uint32_t object, const void* record, int32_t mode);
// The host's class name or typeof text of a DOM object; nil leaves it to
// the binding.
using TDOMBindNameHook = const char* (*)(TJSClass* engine, uint32_t object);
// The host's answer whether a URL is of the running script's origin, and
// whether a javascript: URL from the origin URL may run in the document
// (1 yes, 0 no).
using TDOMBindOriginHook = int32_t (*)(TJSThread* thread, const char* url, int32_t length);
using TDOMBindJavascriptURLHook = int32_t (*)(const char* document_url, int32_t document_length,
                                              const char* origin_url, int32_t origin_length);
// The host's own named property of an object (a result code, the value in
// `out`), its answer whether the handset is on line (1 yes), and its cookie
// and referrer of a document (a result code; the text in `out`, a string).
using TDOMBindNamedPropertyHook = int32_t (*)(TJSThread* thread, TDOMBind* bind, uint32_t object, const char* name,
                                              int32_t length, struct TJSValue* out);
using TDOMBindOnLineHook = int32_t (*)(TDOMBind* bind);
using TDOMBindCookieHook = int32_t (*)(TJSThread* thread, TDOMBind* bind, uint32_t object, uint32_t* out);
using TDOMBindReferrerHook = int32_t (*)(TJSThread* thread, TDOMBind* bind, uint32_t object, const char* referrer,
                                         uint32_t* out, uintptr_t user);
// The host's answer whether a script's request may carry a header of that
// name (1 yes, 0 the header is left out).
using TDOMBindHeaderFilterHook = int32_t (*)(TDOMBind* bind, const char* name, int32_t length);

struct TDOMBindClass {
    TBrowser* fBrowser;
    TNSPlugin* fPlugins;
    // Attribute 0: a fixed string the class holds a reference to; 1 to 15:
    // strings the class owns. Nil for a value not set.
    uint32_t fNavigatorValues[TOVA_DOM0_NAVIGATOR_LAST + 1];
    void (*fTraceProc)(const char* text);
    void* fMethodHook;
    // The binding core's (tova/libwww/dom/tova_dom_bind.h): the flag word the
    // host may set, the window entries scripts can see (a chain, in the order
    // they were made), the interface modules, the host values, the engine
    // instance of the page scripts and the host hooks, all clear at first.
    uint32_t fFlags;
    TDOMWindowEntry* fWindowList;
    int32_t fModules;
    const TDOMIfModule* fModule[4];
    // The XMLHttpRequest class with its method table and constructor entry
    // (tova/libwww/dom/tova_dom_xmlhttprequest.h), set by the DOM library
    // when it starts; nil before: a window then has no such constructor.
    const TDOMXMLHttpRequestClass* fXMLHttpRequest;
    uint32_t fHostValue;
    uint32_t fHostValue2;
    TJSClass* fScriptEngineClass;
    TDOMBindLifeHook fLifeHook;
    uintptr_t fLifeUser;
    TDOMBindNameHook fClassNameHook;
    TDOMBindNameHook fTypeOfHook;
    TDOMBindAccessHook fAccessHook;
    TDOMBindOriginHook fOriginHook;
    TDOMBindJavascriptURLHook fJavascriptURLHook;
    TDOMBindNamedPropertyHook fNamedPropertyHook;
    TDOMBindOnLineHook fOnLineHook;
    TDOMBindCookieHook fCookieHook;
    TDOMBindReferrerHook fReferrerHook;
    uintptr_t fReferrerUser;
    TDOMBindHeaderFilterHook fHeaderFilterHook;
    TDOMBindDebugPrint fDebugPrint;
    TDOMBindEventHook fEventHook;
    // The script timers of every window (tova/libwww/dom/tova_dom_timer.h):
    // sorted by the time left (and the last of them, where a new one is
    // placed from), the tick they were last advanced at and the last timer
    // id given.
    struct TDOMTimer* fTimerList;
    struct TDOMTimer* fTimerLast;
    int32_t fTimerCount;
    int32_t fLastTick;
    int32_t fTimerCounter;
    // What the handsets of the kernel's generation do otherwise (false: the
    // master's way), set with the browser: style objects read from the
    // layout with their shorthands composed, and a reload asked as a new
    // load of the page.
    tova_bool fStyleReadByTable;
    tova_bool fReloadAsNewRequest;
};

// The navigator's defaults are set (1 "Mozilla", 3 "5.0", 4 "undefined", 7
// "BREK", 8 "ja-JP"); false with nothing kept when memory is short.
tova_bool TDOMBindClass_Initialize(TDOMBindClass* klass, TBrowser* browser, TNSPlugin* plugins);
void TDOMBindClass_Finalize(TDOMBindClass* klass);
// Attribute 0 takes a new reference to the fixed string `value` and refuses
// none; 1 to 15 keep a copy of the string `value` (0: none). The previous
// value is released. False, keeping the previous value, when the copy cannot
// be made or the attribute is out of range.
tova_bool TDOMBindClass_SetNavigatorValue(TDOMBindClass* klass, int32_t attribute, uint32_t value);
// The value's text into `out` (cut to `size` - 1 bytes and ended with a 0):
// its whole length, -1 when it is not set.
int32_t TDOMBindClass_NavigatorValue(const TDOMBindClass* klass, int32_t attribute, char* out, int32_t size);

enum : int32_t {
    TOVA_SCRIPT_KIND_JAVASCRIPT = 21,  // MIME id of "text/javascript"
};

struct TPageScriptEngineClass;
typedef tova_bool (*TPageScriptEngineSetUpProc)(TPageScriptEngineClass* klass, TNSPlugin* plugins);

// The binding procedure the browser gives its HTML page maker. With no
// script engine an element has nothing to be bound to: it does nothing.
void TDOMBindClass_BindElement(THTMLPageMaker* maker, tova_pix element);

// The page-script engine class of the browser: its binding class and what
// the engine is set up with. It is registered with the page-depot class,
// whose registration runs its set-up; the engine's other procedures are not
// built yet, so nothing the depot decides reads the registration and the
// browser hands the navigator values to the class itself.
struct TPageScriptEngineClass {
    int32_t fKind;  // the script language's MIME id, written by the set-up
    TDOMBindClass fBind;
    TBrowser* fBrowser;
    int32_t fTimeSlice;  // ms a page's script runs in one step
    TPageScriptEngineSetUpProc fSetUp;
    // The script engine of every pane of the browser: each pane's scripts
    // run in a context of their own in it. Made by the set-up.
    struct TJSClass* fScriptClass;
    // Whom a network document asks before it frees a removed subtree: the
    // bindings, which keep it while a script may still reach an item of it.
    TPageItemReleaseTable fItemRelease;
};

// Fills the record with its procedures and the browser; no failure.
void TPageScriptEngineClass_Install(TPageScriptEngineClass* klass, TBrowser* browser);
// The set-up the depot class's registration runs.
tova_bool TPageScriptEngineClass_Initialize(TPageScriptEngineClass* klass, TNSPlugin* plugins);
// The time a script runs in one step, for the engine and the pages made afterwards.
void TPageScriptEngineClass_SetTimeSlice(TPageScriptEngineClass* klass, int32_t milliseconds);
// Frees every script object once no pane holds a context; the engine
// itself stays. The script engine, which the caller may ignore.
struct TJSClass* TPageScriptEngineClass_Reset(TPageScriptEngineClass* klass);
// Lets go of the engine (a context that some pane still holds keeps it
// until that pane lets go too) and of the binding class.
void TPageScriptEngineClass_Finalize(TPageScriptEngineClass* klass);
tova_bool TPageScriptEngineClass_SetNavigatorValue(TPageScriptEngineClass* klass, int32_t attribute, uint32_t value);
// A pane closes (deleting: it goes for good): the windows scripts saw in it
// are no longer valid, and with deleting their pane is gone too.
void TPageScriptEngineClass_ClosePaneWindows(TPageScriptEngineClass* klass, TBrowserPane* pane, tova_bool deleting);
// The script object of an item of the document in a window still open (0
// none); the flag is 0 when there is one, else 1.
uint32_t TPageScriptEngineClass_FindNodeObject(TPageScriptEngineClass* klass, TNetDoc* document, tova_pix item,
                                               int32_t* out_flag);
// Just before the document's outline changes at the item (and the second,
// nil for none): the live lists it touches forget what they found.
void TPageScriptEngineClass_OutlineWillChange(TPageScriptEngineClass* klass, TNetDoc* document, tova_pix item,
                                              tova_pix second);
// The wait until the first script timer is due; then the collection the
// engine has asked for since the last step, if any.
int32_t TPageScriptEngineClass_TimerWait(TPageScriptEngineClass* klass);
