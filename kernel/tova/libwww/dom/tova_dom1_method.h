// DOM bindings: the level-1 module: its 76 interfaces (ids 256 to 331)
// with their node types and parents, and the methods with which a page's
// script builds its own tree: element and text factories, the element list
// by tag name, appending, inserting and removing children, and setting an
// attribute. Every change goes through the page maker's mutation path, so
// that the page is laid out again.
#pragma once

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

extern const TDOMIfModule kTDOM1Module;

// The binding class serves the built-in modules from now on (a class set up
// with modules of its own keeps them), and the request class in any case.
void TDOM1_InstallModules(TDOMBindClass* klass);

// The key words of the lists the level-1 methods make: getElementsByTagName's,
// getElementsByName's and getElementsByTagNameNS's (this word and the next).
enum : int32_t {
    TOVA_DOM1_LIST_TOKEN_TAGNAME = 0x0300,
    TOVA_DOM1_LIST_TOKEN_NAME = 0x0301,
    TOVA_DOM1_LIST_TOKEN_TAGNAME_NS = 0x0302,
};
// The name of the method whose lists carry the key word; nil for another.
const char* TDOM1_ListMethodName(uintptr_t token);

// The document's factories and search as the plain document object offers
// them: `this` is its binding's document node.
extern const TJSNative TDOM1_DocumentCreateElement;
extern const TJSNative TDOM1_DocumentCreateTextNode;
extern const TJSNative TDOM1_DocumentGetElementById;
extern const TJSNative TDOM1_DocumentGetElementsByTagName;

// The families of an element's attribute map, the document's
// implementation and document type, an element's style objects and its
// on-handler properties.
TDOM1Family DOM1_ROAttr_SimpleList_attributes;
TDOM1Family DOM1_ROAttr_SimpleObj;
TDOM1Family DOM1_RWAttr_SimpleObj_style;
TDOM1Family DOM1_RWAttr_SimpleObj_script;

// The methods the BREK08-2nd handsets only name: whether the level-1
// method of that name is one (detachEvent, of both levels, asks itself), and its call, which tells the host of too few
// arguments and of a method not carried out, and answers true for
// hasAttribute and hasAttributes, else undefined.
bool TDOM1_OlderNotCarriedOut(const char* name);
int32_t TDOM1_OlderMethodNotCarriedOut(TJSThread* thread, TJSValue* self, const TDOMMethodRecord& method);
