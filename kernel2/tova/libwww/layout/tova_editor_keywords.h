// The style sheets' keyword look-ups as the lexer's keyword classes, the
// value procedures and the page maker's colour attributes ask them: each
// gives the table entry of a name (case ignored), or nil.
#pragma once

#include "tova/libtova/token/tova_token.h"

namespace tova2 {

const TToken* TPageEditor_LookupFontDescriptor(const char* text, int32_t length);
const TToken* TPageEditor_LookupAtRule(const char* text, int32_t length);
const TToken* TPageEditor_LookupUnit(const char* text, int32_t length);
const TToken* TPageEditor_LookupSystemColour(const char* text, int32_t length);
const TToken* TPageEditor_LookupFunction(const char* text, int32_t length);
const TToken* TPageEditor_LookupValueKeyword(const char* text, int32_t length);

}  // namespace tova2
