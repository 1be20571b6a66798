// DOM bindings: the window of a pane's page script engine as its global
// object, with its document (the stream methods are the document node's,
// tova_dom_stream.h) and the document's "all", which scripts may read but
// which tests as undefined.
//
// This is the least binding that page scripts need to build their pages; the
// binding class, the entry table and the node objects join it here.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TPageScriptContext;
struct TJSThread;
struct TJSClassOps;
struct TDOMBindClass;
struct TDOMWindowEntry;

// Makes the context's global object (the engine's built-ins and the window's
// members) with `setup`, the state that runs no script; false when memory
// runs out (nothing of it left attached).
tova_bool TDOMBind_OpenScriptContext(TPageScriptContext* context, TJSThread* setup);
// Finalises the context's binding: what scripts still hold of it is
// detached. Before the engine goes.
void TDOMBind_CloseScriptContext(TPageScriptContext* context);
// The page-script context whose engine runs the state; nil for a state of
// another engine.
TPageScriptContext* TDOMBind_PageScriptContext(const TJSThread* thread);

// The window's document object: the node object of its document's root
// (read only); null while the window shows no document ready for scripts.
// 1; -2 with the thread's break while the window's next page is on its way
// (not for the script's own pane or a frame under it); -10 with
// NOT_SUPPORTED_ERR thrown for a document scripts may not reach; 0 with the
// thread's memory error.
int32_t TDOMBind_DocumentObjectOfWindow(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window,
                                        TJSValue* out);

// The window's `document`: its document object, or while its page has no
// tree the stand-in its binding made for the page's first scripts.
int32_t TDOMBind_WindowDocument(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window, TJSValue* out);

// Whether the object is the global object of the thread's own window or
// that window's document object (a stand-in's too).
bool TDOMBind_IsOwnWindowOrDocument(TJSThread* thread, TJSObject object);

// Members of the window's plain objects: an object (don't-delete), a native
// method, and a new object of the class (plain for none) in the permanent
// generation with one lock for the caller. False or nil when memory is short.
bool TDOMBind_PutMemberObject(TJSThread* thread, TJSObject owner, const char* name, TJSObject object);
bool TDOMBind_PutMethod(TJSThread* thread, TJSObject owner, const char* name, TJSNative routine,
                        int32_t length = 1);
TJSObject TDOMBind_NewPermanentObject(TJSThread* thread, const TJSClassOps* ops);
