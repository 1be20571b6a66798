// DOM bindings: what a window answers for names that are no attributes of
// it: the element constructors scripts call as "new Option(...)", and the
// marker that scripts test for a stylesheet processor.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// The window's property of that name: 0 with the value in `out`, -5 when the
// window has none, -6 memory short.
// Whether the window's document so far has an element or frame the window
// is named after by it, without waiting for the rest of the page: the name
// exists, whatever element the window answers with once the page is read.
bool TDOMFactory_WindowNamesElement(TJSThread* thread, TJSObject window, const char* name, int32_t length);
int32_t TDOMFactory_WindowProperty(TJSThread* thread, TJSObject window, const char* name, int32_t length,
                                   TJSValue* out);

// new Option(text, value, defaultSelected, selected): an option element of
// the running script's document with its control record and its text.
int32_t TDOMFactory_OptionConstructor(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// new Image(width, height): an img element of the running script's document
// with the sizes given as its attributes.
int32_t TDOMFactory_ImageConstructor(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// A qualified name against its namespace: 1 when well formed, with its
// prefix (nil length 0 for none) and local part; 0 otherwise.
int32_t TDOMFactory_CheckQualifiedName(const char* uri, int32_t uri_length, const char* name, int32_t length,
                                       const char** out_prefix, int32_t* out_prefix_length, const char** out_local,
                                       int32_t* out_local_length);
