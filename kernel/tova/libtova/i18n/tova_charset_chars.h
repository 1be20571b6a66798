// The character layer both kernel lines share: the decoded-character record,
// the measuring rules of the byte decoders (for each encoding, the signed
// length and the kind of the character at the start of a text, by the sign
// convention of tova_charset_decode.h), the ISO-2022 parser, and the
// character conversions among the Japanese and the Unicode forms. The rules
// know no character-set ids, so that a line stamps its records with its own
// ids and still measures the bytes exactly alike; the conversions stamp and
// read the first line's ids (tova_charset_ids.h), which the second line
// translates around each call.
// Only <cstdint> and the base header come before it, so that the second
// line's tree, first on its include path, can never shadow what it includes.
#pragma once

#include <cstdint>

#include "kernel/tova/libtova/tova_base.h"

enum : int32_t {
    TOVA_CHARKIND_OTHER = 0,
    TOVA_CHARKIND_CONTROL = 1,
    TOVA_CHARKIND_ASCII = 2,
    TOVA_CHARKIND_C1 = 4,
    TOVA_CHARKIND_UPPER = 5,
    TOVA_CHARKIND_DESIGNATION = 6,
    TOVA_CHARKIND_SHIFT_FUNCTION = 10,
    TOVA_CHARKIND_UTF8 = 11,
    TOVA_CHARKIND_UTF8_BOM = 12,
    TOVA_CHARKIND_UTF16_PAIR = 13,
    TOVA_CHARKIND_UCS2 = 14,
    TOVA_CHARKIND_UCS2_BOM = 15,
    TOVA_CHARKIND_UCS2_PICTOGRAM = 16,
    TOVA_CHARKIND_UCS4 = 17,
    TOVA_CHARKIND_UCS4_BOM = 18,
    TOVA_CHARKIND_UCS4_PICTOGRAM = 19,
    TOVA_CHARKIND_JIS_KANA = 20,
    TOVA_CHARKIND_JIS_X0208 = 21,
    TOVA_CHARKIND_JIS_X0212 = 22,
    TOVA_CHARKIND_SJIS_USER = 23,
    TOVA_CHARKIND_GB2312 = 26,
    TOVA_CHARKIND_GBK_EXT = 27,
    TOVA_CHARKIND_GB18030_FOUR = 28,
    TOVA_CHARKIND_GBK_SINGLE = 29,
    TOVA_CHARKIND_BIG5 = 30,
    TOVA_CHARKIND_BIG5_EXT = 31,
};

struct TCharSetChar {
    int32_t fCharSet;
    int32_t fKind;
    int32_t fExtra;
    int32_t fBytes;
    uint8_t fData[8];
};

// ISO-2022 set codes.
enum : int32_t {
    TOVA_ISO2022_ASCII = 0,
    TOVA_ISO2022_JIS_ROMAN = 1,
    TOVA_ISO2022_JIS_KANA = 2,
    TOVA_ISO2022_JISC6226 = 3,
    TOVA_ISO2022_JISX0208 = 4,
};

struct TISO2022State {
    int32_t fInUse;
    int32_t fG0;
};

void TISO2022State_Initialize(TISO2022State* state, int32_t id);
void ISO2022_ClassifyByte(const char* text, int32_t length, TCharSetChar* out);
void ISO2022_ParseControl(const char* text, int32_t length, TCharSetChar* out);
int32_t ISO2022_SetCode(tova_bool two_byte, tova_bool set96, uint8_t final_byte);
void ISO2022JP_DecodeChar(const char* text, int32_t length, TCharSetChar* out, TISO2022State* state);
// The record names a shift function (fKind 10, function code in fExtra) or a
// designation (fKind 6 to 9 for G0 to G3, set code in fExtra).
void ISO2022_MakeEscape(TCharSetChar* io_record);

// Character conversions, one record to one record.
void JISChar_ToSJIS(const TCharSetChar* in, TCharSetChar* out);
void JISChar_ToEUCJP(const TCharSetChar* in, TCharSetChar* out);
void EUCJPChar_ToSJIS(const TCharSetChar* in, TCharSetChar* out);
void EUCJPChar_ToJIS(const TCharSetChar* in, TCharSetChar* out);
void SJISChar_ToEUCJP(const TCharSetChar* in, TCharSetChar* out);
void SJISChar_ToJIS(const TCharSetChar* in, TCharSetChar* out);
void SJISChar_ToNarrow(const TCharSetChar* in, TCharSetChar* out);
void UTF8Char_ToUCS4(const TCharSetChar* in, TCharSetChar* out, tova_bool big_endian);
void UCS4Char_ToUTF8(const TCharSetChar* in, TCharSetChar* out);
void UTF16Char_ToUCS4(const TCharSetChar* in, TCharSetChar* out, tova_bool big_endian);
void UCS4Char_ToUTF16(const TCharSetChar* in, TCharSetChar* out, int32_t target_id);
void UCS2Char_ToUCS4(const TCharSetChar* in, TCharSetChar* out, tova_bool big_endian);
void UCS4Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);

void UTF8Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUTF8(const TCharSetChar* in, TCharSetChar* out);
void UTF16Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUTF16BE(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUTF16LE(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUCS2BE(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUCS2LE(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUCS4BE(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToUCS4LE(const TCharSetChar* in, TCharSetChar* out);
void UCS4Char_ToUCS2BE(const TCharSetChar* in, TCharSetChar* out);
void UCS4LEChar_ToUCS2BE(const TCharSetChar* in, TCharSetChar* out);

void Latin1Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void CP1252Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToLatin1(const TCharSetChar* in, TCharSetChar* out);
void Latin9Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToLatin9(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToCP1252(const TCharSetChar* in, TCharSetChar* out);
int32_t Pictogram_SJISToUnicode(int32_t code);
int32_t Pictogram_UnicodeToSJIS(int32_t value);
int32_t SJIS_ToUnicode(const uint8_t* bytes, int32_t count);
int32_t Unicode_ToSJIS(int32_t value, uint8_t* out_bytes);

namespace i18n {

using TMeasure = int32_t (*)(const uint8_t* p, int32_t n, int32_t* kind);

int32_t MeasureSingleByte(const uint8_t* p, int32_t n, int32_t* kind);
int32_t MeasureLatin1(const uint8_t* p, int32_t n, int32_t* kind);
int32_t MeasureSJIS(const uint8_t* p, int32_t n, int32_t* kind);
int32_t MeasureEUCJP(const uint8_t* p, int32_t n, int32_t* kind);
int32_t MeasureUTF8(const uint8_t* p, int32_t n, int32_t* kind);
// Hi and Lo: the positions of a unit's high and low byte (big-endian 0, 1).
template <int32_t Hi, int32_t Lo>
int32_t MeasureUTF16(const uint8_t* p, int32_t n, int32_t* kind);
template <int32_t Hi, int32_t Lo>
int32_t MeasureUCS2(const uint8_t* p, int32_t n, int32_t* kind);
template <bool BigEndian>
int32_t MeasureUCS4(const uint8_t* p, int32_t n, int32_t* kind);

// Fills a record from a rule: the given id, the kind, the signed length and
// the bytes seen (at most 8).
void Fill(TMeasure measure, int32_t record_id, const char* text, int32_t length, TCharSetChar* out);
// The rule's signed length; the kind only for a character.
int32_t Length(TMeasure measure, const char* text, int32_t length, int32_t* out_kind);
// UTF-8 also records in fExtra the length its first byte announces.
void DecodeUTF8As(const char* text, int32_t length, TCharSetChar* out, int32_t id);

}  // namespace i18n
