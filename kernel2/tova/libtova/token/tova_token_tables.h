// The token tables of the markup, style-sheet and script code that the core
// library lays out for them, with their lookups. Each lookup takes a name and
// its length and gives the table's entry or nil; ids run from 0 in entry order.
//
// The owners' own entry fields follow the token as bytes of the sizes their
// records have; the owning modules give them meaning when they are built.
#pragma once

#include "tova/libtova/token/tova_token.h"

namespace tova2 {

// Markup and style sheets (case-folding tables).
extern const TTokenTable cTova_HTMLAttrTokens;     // 139 names from "abbr" on, 128 buckets
extern const TTokenTable cTova_HTMLElementTokens;  // 105 names "a" to "xmp", 128 buckets
extern const TTokenTable cTova_CSSPropertyTokens;  // 109 names, "background" first, 128 buckets
extern const TTokenTable cTova_CSSMediaTokens;     // 10 media types, 16 buckets

const TToken* HTMLAttr_LookupName(const char* name, int32_t length);
const TToken* HTMLElement_LookupName(const char* name, int32_t length);
const TToken* CSSProperty_LookupName(const char* name, int32_t length);
const TToken* CSSMedia_LookupName(const char* name, int32_t length);

// Script objects (exact tables, bucket by modulo).
extern const TTokenTable cTova_DOMPropertyTokens;  // 68 names "appCodeName" to "window", 47 buckets
extern const TTokenTable cTova_DOMMethodTokens;    // 38 names "alert" to "valueOf", 37 buckets

const TToken* DOMProperty_LookupName(const char* name, int32_t length);
const TToken* DOMMethod_LookupName(const char* name, int32_t length);

}  // namespace tova2
