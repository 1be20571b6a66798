// DOM bindings: attribute maps and attribute nodes. An element's attributes
// live in the document outline; once a script asks for attribute nodes the
// element gets a map, a list of attribute-node objects each holding its own
// copy of name and value, which from then on is what reads of the element's
// attributes answer from. Writes go to the outline and to the map.
//
// Results are kernel codes: 0, -5 not found, -6 short of memory (the
// thread's memory error raised).
#pragma once

#include <string>

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

struct TDOMListItem;

enum : int32_t {
    TOVA_TOKEN_DOM1A_attributes = 0x0100 + TOVA_DOM1A_attributes,
};

// ---- Attribute nodes ---------------------------------------------------------------------
// A new attribute node of the owner (nil: of none), which takes the caller's
// references to the strings (the URI and prefix may be nil, the local name
// and value never); in the owner's window, else in that of `maker` (a node
// of the document that makes it), else of the running binding. Nil with the
// memory error (the strings released).
// The whole text of an attribute node's name part (empty for none).
std::string TDOMAttr_FixedText(TJSFixed name);

TJSObject TDOMAttr_NewNode(TJSThread* thread, TJSObject owner, TJSFixed uri, TJSFixed prefix, TJSFixed local,
                           TJSString value, uint16_t flags, TJSValue* out, TJSObject maker = 0);
// The node's entry; nil for an object that is none.
TDOMBindEntry* TDOMAttr_Entry(TJSThread* thread, TJSObject node);
// "prefix:local", or the local name alone; nil with the memory error.
TJSString TDOMAttr_Name(TJSThread* thread, TJSObject node);
// The node takes a new reference to the value and lets the old one go.
int32_t TDOMAttr_SetValue(TJSThread* thread, TJSObject node, TJSString value);
// Set: the slot's value as a string becomes the node's; get: a copy of the
// node's value (first letter upper-cased with `capitalise`) into the slot.
// The string in the slot, nil with the memory error.
TJSString TDOMAttr_GetOrSetValue(TJSThread* thread, TJSObject node, TJSValue* slot, tova_bool get,
                                 tova_bool capitalise);
// The owner's outline attribute set from the node; 0 without an owner.
int32_t TDOMAttr_WriteBack(TJSThread* thread, TJSObject node);
// An attribute node's value read into the slot, or the slot's value set and
// written to its owner's outline attribute: 1, or 0 short of memory.
int32_t TDOMAttr_NodeValue(TJSThread* thread, TJSObject node, TJSValue* slot, tova_bool get);

// ---- Maps --------------------------------------------------------------------------------
// The element's map, made and built from the outline on first use; nil
// with the memory error.
TJSObject TDOMAttr_ElementMap(TJSThread* thread, TJSObject element, TJSValue* out);
// The element's map if it has one; nil otherwise.
TJSObject TDOMAttr_ExistingMap(TJSThread* thread, TJSObject element);
// The nodes of the outline's attributes, once per map: 0 or -6.
int32_t TDOMAttr_BuildMap(TJSThread* thread, TDOMBindEntry* map);
// The map's node of the name (any case), with its item and the item before
// it; nil none.
TJSObject TDOMAttr_FindByName(TJSThread* thread, TJSObject map, const char* name, int32_t length,
                              TDOMListItem** out_item, TDOMListItem** out_before);
// By namespace (nil: none) and local name, both exact.
TJSObject TDOMAttr_FindByNS(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length,
                            const char* local, int32_t local_length, TDOMListItem** out_item,
                            TDOMListItem** out_before);
TJSObject TDOMAttr_GetNamedItem(TJSThread* thread, TJSObject map, const char* name, int32_t length);
// Releases the two strings.
TJSObject TDOMAttr_GetNamedItemNS(TJSThread* thread, TJSObject map, TJSString uri, TJSString local);
// The node of the name gets the value, or a new one is appended; the value
// string is released.
int32_t TDOMAttr_SetByName(TJSThread* thread, TJSObject map, const char* name, int32_t length, TJSString value);
int32_t TDOMAttr_SetByNS(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length, const char* prefix,
                         int32_t prefix_length, const char* local, int32_t local_length, TJSString value);
// The free node takes the place of the node of its name, which loses its
// owner and comes out with one more lock (nil when it was appended).
int32_t TDOMAttr_SetNamedItem(TJSThread* thread, TJSObject map, TJSObject node, TJSObject* out_replaced);
// The node taken out, without owner and with one more lock; nil when absent.
int32_t TDOMAttr_RemoveNamedItemByNode(TJSThread* thread, TJSObject map, TJSObject node, TJSObject* out_removed);
int32_t TDOMAttr_RemoveNamedItem(TJSThread* thread, TJSObject map, const char* name, int32_t length,
                                 TJSObject* out_removed);
int32_t TDOMAttr_RemoveNamedItemNS(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length,
                                   const char* local, int32_t local_length, TJSObject* out_removed);

// The item's markup as the outline's writers write it (`flags` theirs),
// each element whose map is built with the attributes the map holds (the
// page maker may have refused a script's change or removal): TOVA_E_OK with
// a new string, or TOVA_E_NOMEM.
// A copy of `from` (its subtree too when `deep`) just made at `to` in the
// window's document takes the attributes of no namespace as the source
// elements' maps hold them: TOVA_E_OK, or TOVA_E_NOMEM with the thread's
// memory error.
int32_t TDOMAttr_CopyMapValues(TJSThread* thread, TNetDoc* source, tova_pix from, TDOMWindowEntry* window,
                               TNetDoc* target, tova_pix to, tova_bool deep);

int32_t TDOMAttr_WriteMarkup(TJSThread* thread, TNetDoc* doc, tova_pix item, uint32_t flags, tova_bool xml,
                             TString* out);

// The element's attribute node of the name (its map made if needed).
TJSObject TDOMAttr_NodeByName(TJSThread* thread, TJSObject element, const char* name);
// Releases the strings.
TJSObject TDOMAttr_NodeByNS(TJSThread* thread, TJSObject element, TJSString uri, TJSString local);

// element.setAttributeNode(attr) and setAttributeNodeNS: the replaced node
// or null.
int32_t TDOMAttr_SetAttributeNode(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
