// DOM bindings: the cross-window access rules: which reads, writes and calls
// a script may make on objects of another window, the same-site test of two
// URLs, the permission to run a javascript: URL in another window, and the
// document domain that narrows a binding's origin.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct URLSchemeInfo;

// May the running thread touch the object? The record is the attribute or
// method (by name) the access is for, nil for the object as a whole; mode
// TOVA_DOM_MODE_*. 1 allowed, 0 denied.
int32_t TDOMAccess_Check(TJSThread* thread, TJSObject object, const char* record, int32_t mode);
// The call entry of a module's methods: `this` must be a valid DOM object
// of the module, and an object of another window must let the running
// script call the method. False with the TypeError or the inhibited error
// raised.
bool TDOMAccess_MethodCallCheck(TJSThread* thread, TJSObject object, int32_t module, const char* method);
// May B be reached from A: 1 or 0.
int32_t TDOMAccess_SameSite(const URLSchemeInfo* schemes, const char* a, int32_t a_length, const char* b,
                            int32_t b_length);
// The URL against the running script's document: 1 when its binding has no
// origin or the two are of one site.
int32_t TDOMAccess_SameOrigin(TJSThread* thread, const char* url, int32_t length);
// A javascript: URL asked for in a window showing `document_url` by a
// request from `origin_url` (each nil when not known): 1 allowed, 0 not.
// The class's host hook, when there is one, decides alone (as the origin
// hook does for the test above).
int32_t TDOMAccess_JavascriptURLAllowed(const TDOMBindClass* klass, const char* document_url, int32_t document_length,
                                        const char* origin_url, int32_t origin_length);
// The host of the binding's origin as a new script string (empty without an
// origin): 0, or -6 with the memory error.
int32_t TDOMAccess_Domain(TJSThread* thread, TDOMBind* bind, TJSValue* out);
// Narrows the origin to the value: 0 (also when nothing changes), -1 refused,
// -6 out of memory; the origin is unchanged unless 0.
int32_t TDOMAccess_SetDomain(TJSThread* thread, TDOMBind* bind, const TJSValue* value);
