// DOM bindings: window objects and window redirects. A binding's global
// object is its pane's `window`; every other window a script names is a
// redirect object bound to that window's pane, not to its document: each use
// looks up the pane's current global object and forwards to it, so that a
// reference to a frame reaches the frame's next page, and a closed window
// answers only `closed`.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

extern const TJSClassOps kTDOMRedirectClass;

// The binding's first binding: the global object becomes the DOM object of
// the pane's window (interface Window), which the binding then serves. 1, or
// 0 with the thread's memory error.
int32_t TDOMBind_BindGlobalObject(TDOMBind* bind, TJSThread* thread, TJSObject global, TBrowserPane* pane,
                                  TNetDoc* document);
// The global object for the binding's own pane, else the pane's redirect
// object, into `out`. 1, or 0 with the memory error.
int32_t TDOMBind_WindowObjectOfPane(TDOMBind* bind, TJSThread* thread, TBrowserPane* pane, TJSValue* out);
// Whether the pane's next page is on its way: loading, or its load still
// waits in the browser's queue.
tova_bool TDOMBind_PaneLoadPending(TBrowserPane* pane);
// The pane's current global object of a Window object or redirect: 0 with
// it; -2 while the pane's page is on its way (the thread waits); -1 when the
// pane is gone, shows nothing or has no script engine of this one's; -6 out
// of memory.
int32_t TDOMBind_ResolveRedirect(TJSThread* thread, TJSObject object, TJSObject* out_global);
// A Window value stored into an object of the target pane's window becomes
// that window's own object for the value's pane: 0 with it in `out`, -1
// when the target has no document or the value's pane is gone, -6 out of
// memory.
int32_t TDOMBind_WindowValueForPane(TJSThread* thread, const TJSValue* value, TBrowserPane* target, TJSValue* out);
// The page's scripts stop: a dialog still awaited goes with its queued
// command, and the binding's local parameters go.
void TDOMBind_StopPageEngine(TDOMBind* bind);
