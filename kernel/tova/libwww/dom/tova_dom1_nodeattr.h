// DOM bindings: the level-1 attribute families that answer what a script
// asks of any node and of documents: names and types, tree links, the
// document and its root element, its URL, referrer, character set,
// rendering mode, modification date and cookie, and character data.
#pragma once

#include <string>

#include "tova/libwww/dom/tova_dom_bind.h"

// Vocabulary indices of the attributes these families tell apart.
enum : int32_t {
    TOVA_DOM1A_URL = 0,
    TOVA_DOM1A_activeElement = 7,
    TOVA_DOM1A_body = 20,
    TOVA_DOM1A_contentDocument = 49,
    TOVA_DOM1A_doctype = 63,
    TOVA_DOM1A_implementation = 91,
    TOVA_DOM1A_archive = 14,
    TOVA_DOM1A_characterSet = 29,
    TOVA_DOM1A_childNodes = 32,
    TOVA_DOM1A_compatMode = 46,
    TOVA_DOM1A_cookie = 51,
    TOVA_DOM1A_currentStyle = 53,
    TOVA_DOM1A_data = 54,
    TOVA_DOM1A_document = 64,
    TOVA_DOM1A_documentElement = 65,
    TOVA_DOM1A_domain = 66,
    TOVA_DOM1A_event = 71,
    TOVA_DOM1A_firstChild = 74,
    TOVA_DOM1A_internalSubset = 95,
    TOVA_DOM1A_lastChild = 99,
    TOVA_DOM1A_lastModified = 100,
    TOVA_DOM1A_localName = 105,
    TOVA_DOM1A_namespaceURI = 116,
    TOVA_DOM1A_nextSibling = 117,
    TOVA_DOM1A_nodeName = 122,
    TOVA_DOM1A_nodeType = 123,
    TOVA_DOM1A_nodeValue = 124,
    TOVA_DOM1A_notationName = 125,
    TOVA_DOM1A_offsetParent = 130,
    TOVA_DOM1A_ownerDocument = 156,
    TOVA_DOM1A_ownerElement = 157,
    TOVA_DOM1A_parentElement = 158,
    TOVA_DOM1A_parentNode = 159,
    TOVA_DOM1A_prefix = 163,
    TOVA_DOM1A_previousSibling = 164,
    TOVA_DOM1A_publicId = 168,
    TOVA_DOM1A_referrer = 170,
    TOVA_DOM1A_style = 195,
    TOVA_DOM1A_systemId = 198,
    TOVA_DOM1A_tagName = 203,
    TOVA_DOM1A_textContent = 206,
};

int32_t DOM1_ROAttr_unsignedshort(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                  const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_DOMString_nodeName(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                       const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_DOMString_tagName(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                      const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_DOMString(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_DOMString_url(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                  const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_DOMString_attr(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_Document(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                             const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_Element(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                            const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_Node(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                         const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_RWAttr_DOMString(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                              const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
// document.body: the first body element below the document; not written.
int32_t DOM1_RWAttr_HTMLElement(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
// Character data's `data` and every node's `nodeValue`; a node's child list.
int32_t DOM1_RWAttr_DOMString_data(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
// An element's markup or text, read and replaced; an option's, a title's,
// a body's or a script's `text`.
int32_t DOM1_RWAttr_DOMString_HTML(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                   const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_MixAttr_DOMString_text(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* value, int32_t mode);
int32_t DOM1_ROAttr_SimpleList_childNodes(TJSThread* thread, TDOMBind* bind, TJSObject object, int32_t interface_id,
                                          const TDOMAttrRecord* record, TJSValue* value, int32_t mode);

// An attribute family's trace line, when the host prints them.
void TDOMAttr_TraceFamily(TJSThread* thread, int32_t interface_id, const TDOMAttrRecord* record, const char* family);
// The host hears that the attribute is not served here (code 3); 0.
int32_t TDOMAttr_NotServed(TDOMBind* bind, int32_t interface_id, const TDOMAttrRecord* record);

// The cookie line a script's write hands to the store: each part up to
// and with its semicolon is cut at its first line break (CR, LF or CR LF),
// a cut part ending in a semicolon instead.
std::string TDOM1_CleanCookieLine(const char* text, int32_t length);
