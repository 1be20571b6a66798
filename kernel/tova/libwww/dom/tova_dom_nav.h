// DOM bindings: what scripts do to what a window shows. A location
// assignment, a reload, a history move, a form's submission, a document
// write and a scroll each become a request to the browser, the page depot,
// the net document or the layout, stamped with what caused it: the running
// script, its event or its element. Nothing here waits: a call that must
// wait breaks its thread and is run again from its start.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TContentRequest;
struct TPageScriptContext;

// Request flags of the navigation services.
enum : uint32_t {
    TOVA_DOM_NAV_BY_SCRIPT = 0x40000,  // every request a script makes
    TOVA_DOM_NAV_REPLACE = 0x8000000,  // stays in the place of the page it replaces
    TOVA_DOM_NAV_RELOAD_FROM_SERVER = 0x200,
    TOVA_DOM_NAV_RELOAD_REVALIDATE = 0x900,
    TOVA_DOM_NAV_RELOAD_CACHED = 0x300,  // the BREK06-2nd handsets' reload(false)
};

// Request-origin kinds a script's requests carry.
enum : int32_t {
    TOVA_DOM_ORIGIN_DEFERRED_SCRIPT = 1,
    TOVA_DOM_ORIGIN_SCRIPT = 2,
    TOVA_DOM_ORIGIN_EVENT = 3,
    TOVA_DOM_ORIGIN_SOURCE_KIND = 4,
    TOVA_DOM_ORIGIN_TIMER = 5,
    TOVA_DOM_ORIGIN_USER_SCRIPT = 6,
};

// The origin of what the running thread asks for: what the page thread it
// runs came with, then the kind of that thread (an event handler's event
// bits, a script element's deferral). Cleared for a thread of no page.
void TDOMBind_RequestOrigin(TJSThread* thread, TRequestOrigin* out);

// What a URL a page's script gives resolves against: the document URL of
// the pane, or of an about:blank document the nearest framing ancestor's.
TFixedString TDOMBind_BaseURLOfPane(TBrowserPane* pane);

// Whether the pane's page is on its way out (its unload handlers run or
// have run): its scripts then take the window nowhere.
tova_bool TDOMBind_PaneBeingReplaced(const TBrowserPane* pane);
// Loads the URL text, resolved against the base URL, in the pane: 0, a
// failure of the URL or request layer, or -6 (the thread's memory error).
int32_t TDOMBind_Navigate(TJSThread* thread, TJSObject window, TBrowser* browser, TBrowserPane* pane,
                          TFixedString base, uint32_t flags, const char* text, int32_t length);
// A new browser window asked of the host for the binding's script: named
// (nil none), with the features text (nil none), loading the URL text
// resolved against the pane's document when one is given (nil none). 0 posted, -6 (the
// thread's memory error), or -1 for a URL no request can be made of.
int32_t TDOMBind_PostOpenWindow(TJSThread* thread, TDOMBind* bind, TBrowserPane* pane, const char* name,
                                const char* features, const char* url, int32_t length,
                                TBrowserCommandCancelProc cancel);
// location.assign (assign set) and location.replace of the window's pane to
// argument 0: 0, or -6.
int32_t TDOMBind_AssignLocation(TJSThread* thread, TJSObject window, TJSRegArray* regs, tova_bool assign);
// location.reload: argument 0 true asks the server, false revalidates.
int32_t TDOMBind_Reload(TJSThread* thread, TJSObject window, TJSRegArray* regs);
// The BREK06-2nd handsets' reload (the binding class's fReloadAsNewRequest):
// the page's URL asked for again as a new load, argument 0 true from the
// server (flags 512), false from the cache (768), none with no flags;
// nothing for a page the browser wrote itself. 0, or -6.
int32_t TDOMBind_ReloadAsNewRequest(TJSThread* thread, TJSObject window, TJSRegArray* regs);
// history.go(n); 0 reloads.
int32_t TDOMBind_HistoryMove(TJSThread* thread, TJSObject window, int32_t n);

// A part of a location URL by its attribute name (hash, host, hostname,
// href, pathname, port, protocol, search). Get: the part of `url` as a new
// script string into `value` (a hash without fragment is `extra`); set: the
// URL with the part replaced by `value`'s text, as a new fixed string the
// caller navigates to. 0, -8 for another name, -6 short of memory.
int32_t TDOMBind_LocationURLPart(TJSThread* thread, const char* part, TFixedString url, const char* extra,
                                 TJSValue* value, tova_bool get, TFixedString* out_url);

// A navigation request of the pane (asked by the requester's page, nil
// none): a javascript: URL runs as a script of the pane's page when the
// access rules let the requester's document run one there, waits for the
// page when it has no script engine yet, and is dropped otherwise.
// `out_not_handled` is set when the request is no javascript: URL. 0, or -6.
int32_t TDOMBind_JavascriptURLFilter(TPageScriptContext* scripts, TBrowserPane* pane, TBrowserPane* requester,
                                     TContentRequest* request, const TRequestOrigin* origin,
                                     tova_bool* out_not_handled);

// document.write (newline clear) and writeln into the document: the
// arguments' texts go to its parser at the running script's place.
// `script` is the page's script record the parser knows the thread by.
int32_t TDOMBind_WriteToDocument(TJSThread* thread, TNetDoc* doc, void* script, TJSRegArray* regs,
                                 tova_bool newline);
int32_t TDOMBind_OpenDocument(TJSThread* thread, TNetDoc* doc, void* script, int32_t mode);
int32_t TDOMBind_CloseDocument(TJSThread* thread, TNetDoc* doc, void* script, TContent** out);
// Whether the pane is the running script's own or a frame under it. Such a
// pane's load is not waited for: a frame loads only once the script lets
// its page's parser go on.
tova_bool TDOMBind_IsUnderOwnPane(const TJSThread* thread, TBrowserPane* pane);
// -2 with the thread's break while the pane still loads the content (and
// is no pane under the running script's own); else 0.
int32_t TDOMBind_WaitForPaneLoad(TJSThread* thread, TBrowserPane* pane, const TContent* content);

// window.scrollTo (by clear) and scrollBy(x, y).
int32_t TDOMBind_Scroll(TJSThread* thread, TJSObject window, TJSRegArray* regs, tova_bool by);
// form.submit (submit set) and form.reset.
int32_t TDOMBind_SubmitOrResetForm(TJSThread* thread, TJSObject form, tova_bool submit);

// Argument i as a DOM object: null gives 0 and nil, a valid DOM object 0
// and it, anything else -1.
int32_t TDOMBind_ArgAsDOMObject(TJSThread* thread, TJSRegArray* regs, int32_t i, TJSObject* out);
// Argument i as a string value into `out` (null: undefined); 1, 0 while its
// conversion runs or failed (the routine answers TJSBuiltin_Pending).
int32_t TDOMBind_ArgAsStringOrNull(TJSThread* thread, TJSRegArray* regs, int32_t i, TJSValue* out);

// Argument i's text, held until the holder goes: nil for null when
// `null_is_none`, else the text of the value's string. Read is false while
// the conversion runs or failed.
struct TDOMArgText {
    TJSValue fValue{};
    const char* fText = nullptr;
    int32_t fLength = 0;
    bool Read(TJSThread* thread, TJSRegArray* regs, int32_t i, bool null_is_none = true);
    TDOMArgText() = default;
    TDOMArgText(const TDOMArgText&) = delete;
    TDOMArgText& operator=(const TDOMArgText&) = delete;
    ~TDOMArgText();
};
