// DOM bindings: the level-1 attributes of HTML elements that mirror one of
// the element's content attributes: reading gives the attribute's text (or
// a number, colour, absolute URL or presence), writing sets it.
#pragma once

#include "tova/libwww/dom/tova_dom1_attrs.h"

// `name`: an attribute node's own name; the name attribute of the HTML
// elements that carry one. The interfaces carrying it are its set.
TDOM1Family DOM1_MixAttr_DOMString_name;

// hspace, vspace and the counts; a control's `maxLength` as its depot keeps it.
TDOM1Family DOM1_RWAttr_long_attr;

// The families of the attributes that mirror an element's content
// attribute, and of the document's and tables' lists and objects.
TDOM1Family DOM1_RWAttr_DOMString_attr;
TDOM1Family DOM1_RWAttr_DOMString_attr_vl;
// ch, chOff, acceptCharset and httpEquiv, whose content attributes have
// other names.
TDOM1Family DOM1_RWAttr_DOMString_cnAttr;
TDOM1Family DOM1_RWAttr_DOMString_cnAttrClass;
TDOM1Family DOM1_RWAttr_DOMString_long_attr;
TDOM1Family DOM1_RWAttr_DOMString_long_unsignedlong_attr;
TDOM1Family DOM1_RWAttr_DOMString_htmlFor;
TDOM1Family DOM1_RWAttr_DOMString_title;
TDOM1Family DOM1_RWAttr_DOMString_uri;
TDOM1Family DOM1_RWAttr_DOMString_loc;
TDOM1Family DOM1_RWAttr_DOMString_long_width;
TDOM1Family DOM1_RWAttr_DOMString_long_height;
TDOM1Family DOM1_MixAttr_DOMString_href;
TDOM1Family DOM1_MixAttr_DOMString_target;
TDOM1Family DOM1_RWAttr_boolean_exist;
TDOM1Family DOM1_ROAttr_SimpleList;
TDOM1Family DOM1_RWAttr_SimpleList;
TDOM1Family DOM1_RWAttr_HTMLTableCaptionElement;
TDOM1Family DOM1_RWAttr_HTMLTableSectionElement;
TDOM1Family DOM1_RWAttr_long_nth;
TDOM1Family DOM1_ROAttr_Window;
TDOM1Family DOM1_RWAttr_SimpleObj;
// The document's plug-ins and style sheets, a document type's entities
// and notations.
TDOM1Family DOM1_ROAttr_SimpleObj_document;
