// Character decoding: one character at a time, for every built-in character set.
//
// Sign convention of every decoder and byte-length procedure: a positive
// length is a character; 0 means the text ended inside a character (nothing is
// consumed, more input may complete it); a negative length is an invalid
// sequence whose absolute value the caller skips.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_chars.h"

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

void CharSet_PutReplacement(char** io_out, int32_t* io_total, int32_t id);
