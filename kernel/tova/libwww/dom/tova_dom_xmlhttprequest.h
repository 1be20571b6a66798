// DOM bindings: XMLHttpRequest objects. A request is built by open, sent by
// send through the browser's content class, and advances through its
// readiness states 0 to 4 as its content arrives: a synchronous send polls
// between slices of its script, an asynchronous one in a progress entry of
// the binding class that the page depot steps with the timers. Each change
// from 1 to 4 is told to "onreadystatechange"; a reset to 0 never is. A
// response whose final URL is of another site than the page's is dropped
// before any of it reaches the script.
#pragma once

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/dom/tova_dom_bind.h"

struct TContent;

enum : uint32_t {
    TOVA_XMLHTTPREQ_FLAG_ASYNC = 0x1,
    TOVA_XMLHTTPREQ_FLAG_CONTREQ_INITIALIZED = 0x2,
    TOVA_XMLHTTPREQ_FLAG_CONFIRM_ASKED = 0x4,
    TOVA_XMLHTTPREQ_FLAG_CONFIRMED = 0x8,
};
enum : int32_t {
    TOVA_XMLHTTPREQ_READYSTATE_UNSENT = 0,
    TOVA_XMLHTTPREQ_READYSTATE_OPENED = 1,
    TOVA_XMLHTTPREQ_READYSTATE_LOADED = 2,
    TOVA_XMLHTTPREQ_READYSTATE_RECEIVING = 3,
    TOVA_XMLHTTPREQ_READYSTATE_COMPLETE = 4,
};

struct TXMLHttpReqInfo {
    uint32_t fXHRFlag;
    TContentRequest fRequest;
    TFixedString fBaseURL;  // the creating page's URL
    int32_t fReadyState;
    TContentClass* fNetClass;
    TBrowserPane* fPane;
    TDOMBind* fBind;
    TDOMBindClass* fBindClass;
    TContent* fContent;  // the response, nil before send
    TJSObject fObject;
    // The asynchronous request's progress entry while it is polled (the
    // object then holds one collection lock), and the handler thread a
    // change started, nil when none runs.
    struct TDOMProgressEntry* fProgress;
    bool fPolled;
    TJSThread* fHandler;
    // The detached document the response is read into, nil before send.
    TDOMWindowEntry* fDocWindow;
    // The host's confirmation of a send: while its command waits the
    // request object holds one collection lock of the engine, and the
    // command names the request by the browser's object record.
    TJSClass* fEngine;
    TBrowserJSContext fConfirmContext;
    TBrowserJSObject fConfirmObject;
    bool fConfirmPending;
};

// A method of the request prototype.
struct TDOMXMLHttpRequestMethod {
    const char* fName;
    TJSNative fRoutine;
    int32_t fLength;
};
// What the binding class keeps of requests: their script class, the
// methods their prototype carries and the constructor "XMLHttpRequest".
struct TDOMXMLHttpRequestClass {
    const TJSClassOps* fClass;
    const TDOMXMLHttpRequestMethod* fMethods;
    int32_t fMethodCount;
    TDOMConstructorEntry fConstructor;
};
// The binding class takes the request class (the DOM library's start).
void DOM_XMLHttpRequest_InstallClass(TDOMBindClass* klass);
// parseFromString(text, type) of a `DOMParser`: a text of an XML type read as
// a document of its own.
int32_t DOM_Method_parseFromString(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// The record of an object of the request class; nil for any other object.
TXMLHttpReqInfo* DOM_XMLHttpRequest_Info(TJSClass* engine, TJSObject object);
// The prototype the binding's requests share (made on first use); 0 with the
// thread's memory error.
TJSObject DOM_XMLHttpRequest_Prototype(TJSThread* thr, TDOMBind* bind);

