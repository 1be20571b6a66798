// DOM bindings: the content-attribute accessors every attribute family
// reads and writes an element's attributes with. Reads come from the
// element's attribute map when it has one, else from the outline; writes go
// to the outline and, when the element has a map or the outline refuses
// the attribute, to the map as well.
//
// An attribute is named by an HTML attribute token or by its name. Results:
// 0, -1 no document, -5 not found, -6 short of memory (the thread's memory
// error raised), -10 the outline refuses the attribute.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TPageOutline;

// The outline keeps attribute values as the page's bytes, while a script
// runs in the set of the outline's texts: every value crosses between the
// two here.
// A value of the outline as a new string in the script's set; nil without memory.
TJSString TDOMAttr_ValueString(const TPageOutline* outline, const char* value, int32_t length);
// The net document's set-attribute (no record) with a value in the script's
// set, stored in the outline's: its result, -6 also when the value cannot be
// had in the outline's set.
int32_t TDOMAttr_StoreInOutline(TNetDoc* doc, tova_pix item, const char* uri, int32_t uri_length, const char* prefix,
                                int32_t prefix_length, const char* local, int32_t local_length, const char* value,
                                int32_t length);

// The named attribute's value as a new string (map first, then outline):
// 0, -5 absent, -6.
int32_t TDOMAttr_ReadByName(TJSThread* thread, TJSObject element, const char* name, int32_t length, TJSString* out);

// ---- Outline writes ------------------------------------------------------------------------
int32_t TDOMAttr_SetByToken(TJSThread* thread, TJSObject element, int32_t token, const char* text, int32_t length);
int32_t TDOMAttr_SetByTokenFromValue(TJSThread* thread, TJSObject element, int32_t token, const TJSValue* value);
int32_t TDOMAttr_RemoveByToken(TJSThread* thread, TJSObject element, int32_t token);
// After the page maker wrote the token's attribute itself (a style property
// set), the element's map, when it has one, takes the outline's value, or
// forgets the node when the outline has none: reads prefer the map.
int32_t TDOMAttr_MapTakesOutline(TJSThread* thread, TJSObject element, int32_t token);
// The value string is released.
int32_t TDOMAttr_SetOutlineByName(TJSThread* thread, TJSObject element, const char* name, int32_t length,
                                  TJSString value);
int32_t TDOMAttr_SetOutlineByNS(TJSThread* thread, TJSObject element, const char* uri, int32_t uri_length,
                                const char* prefix, int32_t prefix_length, const char* local, int32_t local_length,
                                TJSString value);

// ---- Typed accessors: get writes the slot, set reads it -------------------------------------
// Absent: the empty string.
int32_t TDOMAttr_String(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get);
// Through the element's map; absent: the empty string.
int32_t TDOMAttr_StringByName(TJSThread* thread, TJSObject element, const char* name, TJSValue* slot, tova_bool get,
                              tova_bool capitalise);
// A decimal long; absent: 0.
int32_t TDOMAttr_Integer(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get);
// Through the map; absent: -1.
int32_t TDOMAttr_IntegerByName(TJSThread* thread, TJSObject element, const char* name, TJSValue* slot,
                               tova_bool get);
// Present, whatever its value; true writes the empty string, false removes it.
int32_t TDOMAttr_Boolean(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get);
// "#rrggbb" in lower case (an absent or unreadable colour is 0).
// A style colour as the BREK08-2nd handsets write it (TDOMStyle_ColorText,
// shared with the second line).
#include "kernel/tova/libwww/dom/tova_dom_colour_text.h"
int32_t TDOMAttr_Colour(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get);
// Resolved against the document's base URL (its own URL with
// `document_url`); absent or unresolvable: the empty string.
int32_t TDOMAttr_URI(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get,
                     tova_bool document_url);
// 0 present, -5 absent.
int32_t TDOMAttr_Presence(TJSThread* thread, TJSObject element, int32_t token);

// ---- Others ----------------------------------------------------------------------------------
// The nearest ancestor below the document root that is an HTML element of
// the token's kind, as a node object into the slot; null when none.
TJSObject TDOMAttr_NearestAncestor(TJSThread* thread, TJSObject element, int32_t element_token, TJSValue* slot);
// The text of the node's first child (a text item); the empty string without
// children; null with the memory error.
int32_t TDOMAttr_FirstText(TJSThread* thread, TJSObject node, TJSValue* slot);

// The named attribute as a plain number of pixels (a percentage is 0);
// absent or no length: the laid-out width (`width` set) or height of the
// element's box, 0 without one. An integer into the slot.
int32_t TDOMAttr_WidthOrHeight(TJSThread* thread, TJSObject element, const char* name, tova_bool width,
                               TJSValue* slot);
// document.title: get the pane's title (empty without one); set it from the
// slot's text, in the character set of the pane's content.
int32_t TDOMAttr_DocumentTitle(TDOMBind* bind, TJSThread* thread, TBrowserPane* pane, TJSValue* slot,
                               tova_bool get);
// The URL a link element leads to: its href resolved against the
// document's base (an empty fixed string for none), a new reference into
// `out`. 0 or -6.
int32_t TDOMAttr_LinkURL(TJSThread* thread, TJSObject element, TFixedString* out);
