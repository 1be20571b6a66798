// DOM bindings: the names and indices that scripts read as properties of DOM
// objects without their interface having such an attribute: list items by
// index, a select element's options by index or name, a collection's items
// by id or name.
#pragma once

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

// The tokens under which an element keeps the lists made here: a select's
// options, a form's controls and a form's images.
enum : int32_t {
    TOVA_TOKEN_DOM1A_action = 0x0100 + TOVA_DOM1A_action,
    TOVA_TOKEN_DOM1A_elements = 0x0100 + TOVA_DOM1A_elements,
    TOVA_TOKEN_DOM1A_options = 0x0100 + TOVA_DOM1A_options,
    // A document's elements of a name, its named properties.
    TOVA_TOKEN_DOM1A_document = 0x0100 + TOVA_DOM1A_document,
};

// The whole text read as an integer: an optional sign, then "0x" for
// hexadecimal, a leading 0 for octal, decimal otherwise. False for an empty
// text, one with anything else in it, or one past the 32-bit range.
tova_bool TDOMNamed_ScanIndex(const char* text, int32_t length, int32_t* out);

// The select element's options list (a live list of its option elements);
// nil with the memory error.
TJSObject TDOMNamed_OptionsList(TJSThread* thread, TJSObject select, TJSValue* out);

// A name read on a form: its one control of that name or id, a collection
// when there are more, else its image of that name or id. 0 with the
// object, -5 none, -6 memory short.
int32_t TDOMNamed_FormProperty(TDOMBindClass* klass, TJSThread* thread, TJSObject form, const char* text,
                               int32_t length, TJSObject* out);

// Whether the name is a method of the object's interface. A page naming an
// element or a frame after such a method could no longer call it, so the
// names a document or a window gives its elements leave the methods alone.
tova_bool TDOMNamed_IsMethodName(TJSClass* engine, TJSObject object, const char* text, int32_t length);

// A name read on a document: its one form, picture or applet of that name
// (an inline frame: the frame's window), a node list when several have it,
// else the picture, object, applet or embed whose id it is, else an object
// or embed of that name. 0 with the value, -5 none (also when another
// site's script asks), -6 memory short.
int32_t TDOMNamed_DocumentProperty(TJSThread* thread, TJSObject document, const char* text, int32_t length,
                                   TJSValue* out);

// A name read on a window or a document of the BREK08-2nd handsets: the
// first element of that name whose kind the window (or the document) names,
// else the first element of that id when its kind is named by id there; a
// frame answers with its window. 0 with the value, -2 while the page is
// still arriving, -5 none, -6 memory short.
int32_t TDOMNamed_OlderElementOfName(TJSThread* thread, TJSObject object, const char* text, int32_t length,
                                     TJSValue* out);

// The window of a frame or inline frame element's pane, null while it has
// none: 0, or -6 memory short.
int32_t TDOMNamed_FrameWindow(TJSThread* thread, TJSObject frame, TJSValue* out);

// The style sheets of the document of a DOM object's window that its own
// style and link elements give (alternate sheets and those of elements gone
// left out): their count, and the n-th (from 0) as its object, 0 with it in
// `out`, -5 for no such sheet, -6 memory short.
int32_t TDOMNamed_StyleSheetCount(TJSThread* thread, TJSObject object);
int32_t TDOMNamed_StyleSheet(TJSThread* thread, TJSObject object, int32_t n, TJSValue* out);

// The value of the name on the object: 1 when it was resolved (the value is
// in `out`) or when the lookup must wait (the thread's break is set), 0 when
// the name is not resolved here or memory was short. The name stays the
// caller's.
int32_t TDOMBind_NamedItem(TJSThread* thread, TJSObject object, TJSFixed name, TJSValue* out);
