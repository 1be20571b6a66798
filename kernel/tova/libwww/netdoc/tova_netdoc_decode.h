// Character-reference decoding of the content parser, as markup utilities use it.
#pragma once

#include "tova/libtova/tova_base.h"

// Decodes the character references of a markup value (numeric ones, the XML
// names and the HTML entity names, those of the Latin-1 range also without ';')
// and converts the text from `source_charset` into `target_charset`, writing to
// `buffer` (nil: only measure; the measure is never below what is then
// written). `mode` is the character-data formatter context (0 to 10) whose text
// rules apply, 7 for values made into URLs; another mode applies no rules. A
// reference no table knows, and a numeric one to code point 0, stays as it
// is, the others decoded; one beyond U+10FFFF is U+FFFD. TOVA_E_NOMEM when
// a conversion runs out of memory. `owner` is the formatter's user data.
int32_t TContentParser_DecodeText(void* owner, char* buffer, const char* text, int32_t length, int32_t target_charset,
                                  int32_t source_charset, int32_t mode);
