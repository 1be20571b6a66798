// Character decoding: one character at a time, for every built-in character set.
//
// Sign convention of every decoder and byte-length procedure: a positive
// length is a character; 0 means the text ended inside a character (nothing is
// consumed, more input may complete it); a negative length is an invalid
// sequence whose absolute value the caller skips.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"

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

using TCharSetDecodeProc = void (*)(const char* text, int32_t length, TCharSetChar* out);
using TCharSetLengthProc = int32_t (*)(const char* text, int32_t length, int32_t* out_kind);

struct TCharSetCodec {
    TCharSetDecodeProc fDecode;
    TCharSetLengthProc fLength;
};

// The row of an id (the default row outside 0 to 38). ISO-2022-JP's decode
// procedure needs a state and is reached through ISO2022JP_DecodeChar.
const TCharSetCodec* CharSetCodec_IDToCodec(int32_t id);

int32_t CharSet_DecodeChar(TCharSetChar* out, const char* text, int32_t length, int32_t id);
int32_t CharSet_CharByteLength(const char* text, int32_t length, int32_t id);
// The bytes a reader steps over at the start of the text: the character's
// length, and 1 for a malformed or cut-off sequence, so that a loop that
// steps by it always moves on (0 only for an empty text). Never more than
// `length`.
int32_t CharSet_StepLength(const char* text, int32_t length, int32_t id);
// The bytes of the set's byte-order mark at the start of the text, 0 when it
// has none: editors save files with one, and it is no character of the text.
int32_t CharSet_ByteOrderMarkLength(const char* text, int32_t length, int32_t id);
void CharSetChar_DecodeByte(const char* text, int32_t length, TCharSetChar* out, int32_t id);

void TISO2022State_Initialize(TISO2022State* state, int32_t id);
void ISO2022_ClassifyByte(const char* text, int32_t length, TCharSetChar* out);
void ISO2022_ParseControl(const char* text, int32_t length, TCharSetChar* out);
int32_t ISO2022_SetCode(tova_bool two_byte, tova_bool set96, uint8_t final_byte);
void ISO2022JP_DecodeChar(const char* text, int32_t length, TCharSetChar* out, TISO2022State* state);
// The record names a shift function (fKind 10, function code in fExtra) or a
// designation (fKind 6 to 9 for G0 to G3, set code in fExtra).
void ISO2022_MakeEscape(TCharSetChar* io_record);

void CharSet_PutReplacement(char** io_out, int32_t* io_total, int32_t id);
