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
// A row of the features hasFeature knows: bit 0 version "1.0", bit 1 "2.0",
// bit 2 "3.0". Found by name in any case; nil for a feature not known.
struct TDOMFeatureToken {
    TToken fToken;
    uint32_t fVersions;
};
static_assert(sizeof(TDOMFeatureToken) == 16);
const TDOMFeatureToken* DOM_FindFeature(const char* name, int32_t length);
int32_t DOM1_hasFeature(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

int32_t DOM1_substringData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_appendData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_insertData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_deleteData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_replaceData(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_splitText(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// Element attributes beside the getters and setters of the attribute maps.
int32_t DOM1_hasAttribute(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_hasAttributes(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_removeAttribute(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
