// DOM bindings: the level-1 attribute families that answer what a script
// asks of any node and of documents: names and types, tree links, the
// document and its root element, its URL, referrer, character set,
// rendering mode, modification date and cookie, and character data.
#pragma once

#include <string>

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

TDOM1Family DOM1_ROAttr_unsignedshort;
TDOM1Family DOM1_ROAttr_DOMString_nodeName;
TDOM1Family DOM1_ROAttr_DOMString_tagName;
TDOM1Family DOM1_ROAttr_DOMString;
TDOM1Family DOM1_ROAttr_DOMString_url;
TDOM1Family DOM1_ROAttr_DOMString_attr;
TDOM1Family DOM1_ROAttr_Document;
TDOM1Family DOM1_ROAttr_Element;
TDOM1Family DOM1_ROAttr_Node;
TDOM1Family DOM1_RWAttr_DOMString;
// document.body: the first body element below the document; not written.
TDOM1Family DOM1_RWAttr_HTMLElement;
// Character data's `data` and every node's `nodeValue`; a node's child list.
TDOM1Family DOM1_RWAttr_DOMString_data;
// An element's markup or text, read and replaced; an option's, a title's,
// a body's or a script's `text`.
TDOM1Family DOM1_RWAttr_DOMString_HTML;
TDOM1Family DOM1_MixAttr_DOMString_text;
TDOM1Family DOM1_ROAttr_SimpleList_childNodes;

// An attribute family's trace line, when the host prints them.
void TDOMAttr_TraceFamily(TJSThread* thread, int32_t interface_id, const TDOMAttrRecord* record, const char* family);
// The family's line alone, for the families whose trace names no attribute.
void TDOMAttr_TraceFamilyOnly(TJSThread* thread, const char* family);
// A read-only family's start: its trace line, then true when the call reads
// into a slot (the family answers 0 to any other).
bool TDOMAttr_BeginRead(TJSThread* thread, int32_t interface_id, const TDOMAttrRecord* record, const char* family,
                        const TJSValue* value, int32_t mode);
// The host hears that the attribute is not served here (code 3); 0.
int32_t TDOMAttr_NotServed(TDOMBind* bind, int32_t interface_id, const TDOMAttrRecord* record);

// The cookie line a script's write hands to the store: each part up to
// and with its semicolon is cut at its first line break (CR, LF or CR LF),
// a cut part ending in a semicolon instead.
std::string TDOM1_CleanCookieLine(const char* text, int32_t length);

// A written value's text as a script string, held while the view lives; nil
// when its conversion failed.
class TDOMArgTextOf {
public:
    TDOMArgTextOf(TJSThread* thr, const TJSValue* v);
    ~TDOMArgTextOf();
    TDOMArgTextOf(const TDOMArgTextOf&) = delete;
    TDOMArgTextOf& operator=(const TDOMArgTextOf&) = delete;
    int32_t fLength = 0;
    TJSString fString = 0;
    const char* fText = nullptr;
};
