// Second-line character sets: the least form of character stepping.
//
// This stand-in has the character layer's name for the one question the
// header utilities ask (how long is the first character of a text in a set);
// the character-set module replaces its inside, never its callers. It knows
// the lead bytes of Shift_JIS (1), EUC-JP (2) and UTF-8 (30); every other set
// reads as one byte per character.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t TOVA_CHARSET_SHIFT_JIS = 1;
inline constexpr int32_t TOVA_CHARSET_EUC_JP = 2;
inline constexpr int32_t TOVA_CHARSET_UTF_8 = 30;

// Byte length of the first character: 0 for an empty text or one that ends
// inside the character.
int32_t CharSet_CharSize(const char* data, int32_t length, int32_t id);

}  // namespace tova2
