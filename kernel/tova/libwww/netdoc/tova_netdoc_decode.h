// Character-reference decoding of the content parser, as markup utilities use it.
#pragma once

#include "tova/libtova/tova_base.h"

// Decodes the character references of `text` ("&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;", "&#N;", "&#xN;") into `buffer` (nil: only measure) and gives the
// bytes written. A reference the decoder does not know is kept as it is. Code
// points become UTF-8 for target set 32, else the byte itself when below 256
// and '?' otherwise; the other bytes are copied. Negative on a decoding error
// (a reference to code point 0 or beyond U+10FFFF).
int32_t TContentParser_DecodeText(void* owner, char* buffer, const char* text, int32_t length, int32_t target_charset,
                                  int32_t source_charset, int32_t mode);
