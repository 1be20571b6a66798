// DOM bindings: what a page's scripts and the bindings print for the
// developer: the script function debugPrint, which every DOM object and
// window answers, and the listing of a binding's entries when its window
// closes. Both only print; neither changes the page.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// debugPrint(...): its arguments as one text, printed after "JavaScript ".
int32_t DOM_debugPrint(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// The binding's one debugPrint function into `out`, made on first use;
// false with the memory error.
bool TDOMBind_DebugPrintFunction(TJSThread* thread, TDOMBind* bind, TJSValue* out);

// Every entry of the binding whose object is still a DOM object, bucket by
// bucket, then the buckets' counts and how evenly they are filled, through
// the binding class's debug print routine (nothing without one).
void TDOMBind_DumpBindingTable(TDOMBind* bind);
