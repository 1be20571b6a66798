// Regular expressions: the character reading, case forms and Unicode escapes they need.
//
// The expressions read patterns and texts character by character in one of the
// kernel's character-set ids, through the character sets' own decoders; Unicode
// escapes and case forms go through the character sets' conversions and case
// change, so every set that converts to and from Unicode takes part whole.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tova_base.h"

// A character code: the character's bytes joined big-endian; -1 is no character.
using tova_re_code = int64_t;

// The decoder of one set: the byte length of the character at the text start
// and its code. 0 when the length is 0 or the text ends inside the character;
// an invalid sequence counts as the bytes up to where it breaks.
int32_t TRECharSet_WideRead(tova_re_code* out_code, const uint8_t* text, int32_t length, int32_t charset);

// One character as the expressions read it: a byte below 0x80 is itself; a
// character the set cannot finish takes every remaining byte and its code is
// its first byte. Returns the byte length (0 only for an empty text, code -1).
int32_t TRECharSet_ReadChar(tova_re_code* out_code, const uint8_t* text, int32_t length, int32_t charset);

// Most bytes of one character (0: no bound) and the fixed width (0: varies).
int32_t TRECharSet_MaxBytes(int32_t charset);
int32_t TRECharSet_CharWidth(int32_t charset);

// Writes the code as 1 to 4 bytes big-endian; returns the count. Output may be nil.
int32_t TRECharSet_CodeToBytes(tova_re_code code, uint8_t* output);

// UCS-2 value to a code of the set, -1 when the set has no such character.
tova_re_code TRECharSet_FromUnicode(uint32_t ucs, int32_t charset);
// Code of the set to UCS-2, -1 when unknown.
int32_t TRECharSet_ToUnicode(tova_re_code code, int32_t charset);
// The other case form of a code of the set, the code itself when it has none.
tova_re_code TRECharSet_ChangeCase(tova_re_code code, tova_bool upper, int32_t charset);

// Compares a literal with the text at its start, character by character in the
// set, ignoring case when asked. Returns the text bytes the literal covers, or
// -1 when the text does not begin with it.
int32_t TRECharSet_MatchPrefix(const uint8_t* text, int32_t text_length, const uint8_t* literal,
                               int32_t literal_length, int32_t charset, tova_bool ignore_case);

// ---- The few byte classes of the expressions ------------------------------------------
inline bool tova_re_isdigit(tova_re_code c) { return c >= '0' && c <= '9'; }
inline bool tova_re_isspace(tova_re_code c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }
inline bool tova_re_isalpha(tova_re_code c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool tova_re_isword(tova_re_code c) { return tova_re_isalpha(c) || tova_re_isdigit(c) || c == '_'; }
inline tova_re_code tova_re_tolower(tova_re_code c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline tova_re_code tova_re_toupper(tova_re_code c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Integer text in base 0 (0x hexadecimal, leading 0 octal, else decimal),
// saturating at 0x7FFFFFFF. Returns the bytes read, 0 when no digit was read.
int32_t TRE_ReadNumber(const uint8_t* text, int32_t length, int32_t* out_value);
