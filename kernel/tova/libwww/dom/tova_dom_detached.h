// DOM bindings: documents that belong to no pane (a request's response, a
// parsed text). Each has a window entry of its own, kept out of every look-up
// of its pane's window, whose net document is read from a content by the
// browser's XML handler; scripts reach its tree through ordinary node
// objects. Dropping the document invalidates the entry first, so that node
// objects still held by scripts stop reading the tree before it goes.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TContent;

// A new entry (count 1) of the pane for the binding, with an empty net
// document; nil when memory is short.
TDOMWindowEntry* TDOMDetached_Make(TDOMBindClass* klass, TBrowserPane* pane, TDOMBind* bind);
// The document starts reading the content (which stays its caller's and
// must outlive the entry's use of it). False when it cannot.
bool TDOMDetached_Start(TDOMWindowEntry* window, TContent* content);
// The document starts reading the text as a content of that type and
// character set (-1: none) at "about:blank", which the entry owns. False
// when it cannot (memory is short).
bool TDOMDetached_StartWithText(TDOMWindowEntry* window, int32_t mime_type, int32_t charset, const char* text,
                                int32_t length);
// A new entry whose document reads the text as a content of that type and
// character set (-1: none) at "about:blank", which the entry owns; nil when
// memory is short.
TDOMWindowEntry* TDOMDetached_FromText(TDOMBindClass* klass, TBrowserPane* pane, TDOMBind* bind, int32_t mime_type,
                                       int32_t charset, const char* text, int32_t length);
// One step of reading: 0 while more is to come, 1 when the document is
// finished, -1 when it failed.
int32_t TDOMDetached_Step(TDOMWindowEntry* window);
// The document's tree is given up and the entry let go.
void TDOMDetached_Drop(TDOMBindClass* klass, TDOMWindowEntry* window);
// The root of a finished document that has an element; nil otherwise.
tova_pix TDOMDetached_Root(TDOMWindowEntry* window);
// The script object of that root as a Document; null when there is none.
bool TDOMDetached_DocumentValue(TDOMWindowEntry* window, TJSThread* thread, TJSValue* out);
