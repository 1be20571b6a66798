// DOM bindings: the live state of form controls, which the page depot keeps
// in one page input per control (what the user typed, checked or chose),
// and the level-1 attributes that read and write it: a control's value and
// checked or selected state, a select's chosen option and its option list.
//
// A control's page input is made when the page maker lays the element out;
// while the document is still being parsed and an element of it has none
// yet, the accessors break the statement (the thread's would-block) so that
// it runs again once the depot has caught up.
#pragma once

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

struct TPageDepot;

// The element's page input and its depot: 0 with both (the record nil when
// the element has none), -2 with the thread's break set while the record
// may still come.
int32_t TDOMControl_Record(TJSThread* thread, TJSObject element, TPageDepot** out_depot, tova_pix* out_record);
// A word of the element the page maker keeps (TOVA_HTML_WORD), with the
// depot of the pane that shows its document; 0 and nil when none shows it.
uintptr_t TDOMControl_ElementWord(TJSThread* thread, TJSObject element, int32_t word, TPageDepot** out_depot);

// ---- Control state: get fills the slot, set reads it; 1 done, 0 not -------------------------
// An option's `selected` (live) or `defaultSelected` (the attribute).
int32_t TDOMControl_SelectedState(TJSThread* thread, TJSObject option, tova_bool by_default, TJSValue* slot,
                                  tova_bool get);
// An input's `checked` (live) or `defaultChecked` (the attribute); a radio
// button checked clears the others of its group.
int32_t TDOMControl_CheckedState(TJSThread* thread, TJSObject input, tova_bool by_default, TJSValue* slot,
                                 tova_bool get);
// `value` or `defaultValue` of an input, text area, button or option.
int32_t TDOMControl_Value(TJSThread* thread, TJSObject element, tova_bool by_default, TJSValue* slot, tova_bool get);
// The most characters the control takes as the depot keeps it; -1 without
// a page input.
int32_t TDOMControl_MaxLength(TJSThread* thread, TJSObject element, TJSValue* slot);
// An option's place among its select's options (-1 without a page input).
int32_t TDOMControl_OptionIndex(TJSThread* thread, TJSObject option, TJSValue* slot);
// A text control's whole text selected on the screen.
int32_t TDOMControl_SelectText(TJSThread* thread, TJSObject element);
// A select's `selectedIndex` (`index` set) or `value`: read from its first
// chosen option; written by choosing the first option of that index or
// value and no other.
int32_t TDOMControl_SelectValue(TJSThread* thread, TJSObject select, tova_bool index, TJSValue* slot, tova_bool get);

// ---- Option lists ----------------------------------------------------------------------------
// The most options a script may give a select.
inline constexpr int32_t TOVA_DOM_MAX_OPTIONS = 10000;
// `options.length = n`: new options made at the end, or the options past n
// removed (a run of adjacent ones at a time: -2 with the break set, so that
// the assignment is repeated for the next run). 0; -8 with INDEX_SIZE_ERR
// thrown past the most; -6 with the memory error.
int32_t TDOMControl_SetOptionsLength(TJSThread* thread, TJSObject options, int32_t length);
// `options[i] = v` on an options list or a select: null or undefined removes
// option i, an option element takes its place (or is appended past the
// end), anything else is ignored. 0 handled; -5 the name is no index or
// the object neither.
int32_t TDOMControl_SetOptionAtIndex(TJSThread* thread, TJSObject object, const char* name, int32_t length,
                                     const TJSValue* value);

// ---- Attribute families over the control state -------------------------------------------------
TDOM1Family DOM1_RWAttr_DOMString_long_value;
TDOM1Family DOM1_ROAttr_long_unsignedlong;
TDOM1Family DOM1_MixAttr_DOMString_type;
TDOM1Family DOM1_RWAttr_DOMString_defaultValue;
TDOM1Family DOM1_RWAttr_boolean;
TDOM1Family DOM1_RWAttr_long;
TDOM1Family DOM1_ROAttr_HTMLFormElement;
TDOM1Family DOM1_MixAttr_DOMString_HTMLCollection_long_rows;
TDOM1Family DOM1_ROAttr_boolean;
