// The seven Unicode sets (language set 15): decoders, length functions, the
// converter among them through UCS-4, the guesser and the per-character
// functions that pivot through UCS-2.
#pragma once

#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

void UTF8_Decode(const char* data, int32_t length, TI18NChar* out);
void UTF16BE_Decode(const char* data, int32_t length, TI18NChar* out);
void UTF16LE_Decode(const char* data, int32_t length, TI18NChar* out);
void UCS2BE_Decode(const char* data, int32_t length, TI18NChar* out);
void UCS2LE_Decode(const char* data, int32_t length, TI18NChar* out);
void UCS4BE_Decode(const char* data, int32_t length, TI18NChar* out);
// Stamped 35, the bytes kept little-endian: the converter reads the order from its source id.
void UCS4LE_Decode(const char* data, int32_t length, TI18NChar* out);
int32_t UTF8_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t UTF16BE_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t UTF16LE_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t UCS2BE_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t UCS2LE_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t UCS4BE_CharLength(const char* data, int32_t length, int32_t* out_kind);
int32_t UCS4LE_CharLength(const char* data, int32_t length, int32_t* out_kind);

int32_t Unicode_Convert(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source);
int32_t Unicode_Guess(const char* data, int32_t length, tova_bool force, int32_t* out_confidence);

// UCS-4 results are stamped 35 (big-endian bytes) or 36 (little-endian).
void UTF8_CharToUCS4(const TI18NChar* in, TI18NChar* out, tova_bool big_endian);
void UCS4_CharToUTF8(const TI18NChar* in, TI18NChar* out);
void UTF16_CharToUCS4(const TI18NChar* in, TI18NChar* out, tova_bool big_endian);
void UCS2_CharToUCS4(const TI18NChar* in, TI18NChar* out, tova_bool big_endian);
void UCS4_CharToUCS2(const TI18NChar* in, TI18NChar* out, tova_bool big_endian);
void UCS4_CharToUTF16(const TI18NChar* in, TI18NChar* out, int32_t target);

void UTF8_CharToUCS2(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUTF8(const TI18NChar* in, TI18NChar* out);
void UTF16_CharToUCS2(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUTF16BE(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUTF16LE(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUCS2BE(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUCS2LE(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUCS4BE(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToUCS4LE(const TI18NChar* in, TI18NChar* out);
void UCS4_CharToUCS2BE(const TI18NChar* in, TI18NChar* out);
void UCS4LE_CharToUCS2BE(const TI18NChar* in, TI18NChar* out);
void Latin1_CharToUCS2(const TI18NChar* in, TI18NChar* out);
void CP1252_CharToUCS2(const TI18NChar* in, TI18NChar* out);
// From UCS-2 to US-ASCII and ISO-8859-1: a unit 00-FF, stamped 4.
void UCS2_CharToLatin1(const TI18NChar* in, TI18NChar* out);

// The first line's ids of the Unicode sets lie 2 above these; its
// conversions are called with records translated both ways.
int32_t CharSet_FirstLineID(int32_t id);
int32_t CharSet_SecondLineID(int32_t first_line_id);

}  // namespace tova2
