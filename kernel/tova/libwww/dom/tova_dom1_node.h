// DOM bindings: the level-1 methods that change and test the tree of a
// page (nodes moved, replaced, copied, merged), make the document's other
// nodes, and edit character data. They turn script objects into outline
// items of the page's net document and leave each change to the document
// layer, which has the page laid out again.
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libwww/dom/tova_dom_bind.h"

// What every level-1 method does first: its trace line, then the argument
// count. False when there are fewer than `minimum` arguments: the event
// hook has heard code 5 with `display`; the routine then gives its answer.
bool TDOM1_MethodBegin(TJSThread* thread, TJSValue* self, const char* display, int32_t minimum);

// The ends of a method: 0, or -1 when the engine could not take the
// answer; Throw raises the DOM exception, Memory the memory error, and
// both answer -1.
int32_t TDOM1_Undefined(TJSThread* thread);
int32_t TDOM1_Null(TJSThread* thread);
int32_t TDOM1_Throw(TJSThread* thread, int32_t code);
int32_t TDOM1_Memory(TJSThread* thread);

// A method that is not offered tells the event hook (code 4) with `display`.
void TDOM1_NotOffered(TJSThread* thread, TJSValue* self, const char* display);

int32_t DOM1_appendChild(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_insertBefore(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeChild(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_replaceChild(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_cloneNode(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_hasChildNodes(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_normalize(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_contains(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

int32_t DOM1_createDocumentFragment(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_createComment(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_createCDATASection(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_createElement(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_createElementNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_createAttribute(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_createAttributeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_importNode(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// DOMImplementation's: a document of no pane with one element.
int32_t DOM1_createDocument(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// A row of the features hasFeature knows: bit 0 version "1.0", bit 1 "2.0",
// bit 2 "3.0". Found by name in any case; nil for a feature not known.
struct TDOMFeatureToken {
    TToken fToken;
    uint32_t fVersions;
};
static_assert(sizeof(TDOMFeatureToken) == 16);
const TDOMFeatureToken* DOM_FindFeature(const char* name, int32_t length);
int32_t DOM1_hasFeature(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_isSupported(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

int32_t DOM1_substringData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_appendData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_insertData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_deleteData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_replaceData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_splitText(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// Element attributes beside the getters and setters of the attribute maps.
int32_t DOM1_getAttributeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_getAttributeNodeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_hasAttributeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_setAttributeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeAttributeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeAttributeNode(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// An element's attributes map: by name, by namespace; setNamedItem and
// setNamedItemNS are one routine.
int32_t DOM1_getNamedItem(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_getNamedItemNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_setNamedItem(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_setNamedItemNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_setAttributeNode(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_setAttributeNodeNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeNamedItem(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeNamedItemNS(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// toString and valueOf of every level-1 object: a link's address, else
// "[object " and the interface's class name.
int32_t DOM1_toString(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_valueOf(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_hasAttribute(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// A new row of a table or section, a new cell of a row, before the one at
// the index (-1 or the count: at the end).
int32_t DOM1_insertRow(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_insertCell(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// Markup, text or a node put before, at the start of, at the end of or
// after the receiver ("beforeBegin", "afterBegin", "beforeEnd", "afterEnd").
int32_t DOM1_insertAdjacentHTML(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_insertAdjacentText(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_insertAdjacentElement(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// A select's option list: an option or group added before a node or the
// option at an index (at the end without one); the option at an index taken out.
int32_t DOM1_add(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_remove(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_hasAttributes(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeAttribute(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
