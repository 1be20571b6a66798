// DOM bindings: the names and indices that scripts read as properties of DOM
// objects without their interface having such an attribute: list items by
// index, a select element's options by index or name, a collection's items
// by id or name.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// The interface of a select element's options list.
enum : int32_t { TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION = 274 };

// The token under which a select element keeps its options list.
enum : int32_t { TOVA_TOKEN_DOM1A_options = 0x0100 + 57 };

// The whole text read as an integer: an optional sign, then "0x" for
// hexadecimal, a leading 0 for octal, decimal otherwise. False for an empty
// text, one with anything else in it, or one past the 32-bit range.
tova_bool TDOMNamed_ScanIndex(const char* text, int32_t length, int32_t* out);

// The select element's options list (a live list of its option elements);
// nil with the memory error.
TJSObject TDOMNamed_OptionsList(TJSThread* thread, TJSObject select, TJSValue* out);

// The value of the name on the object: 1 when it was resolved (the value is
// in `out`) or when the lookup must wait (the thread's break is set), 0 when
// the name is not resolved here or memory was short. The name stays the
// caller's.
int32_t TDOMBind_NamedItem(TJSThread* thread, TJSObject object, TJSFixed name, TJSValue* out);
