// DOM bindings: the level-1 attributes of HTML elements that mirror one of
// the element's content attributes: reading gives the attribute's text (or
// a number, colour, absolute URL or presence), writing sets it.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// The record of the name (or, with no name, of that index in this table)
// and its family routine; nil when the name is not one of these.
const TDOMAttrRecord* TDOM1_ReflectLookup(const char* name, int32_t length, TDOMAttrHandler* out_handler);
