// Character walking for the utilities until the character-set library offers
// its iterator: UTF-8 (set 32) is decoded, every other set is read byte by byte
// with bytes from 0x80 taken as one non-ASCII character each (their code the
// byte itself, as in Latin-1).
#pragma once

#include "tova/libtova/tova_base.h"

enum : int32_t {
    TOVA_UTIL_CHAR_INVALID = 0,  // an invalid sequence, one byte long
    TOVA_UTIL_CHAR_CONTROL = 1,
    TOVA_UTIL_CHAR_ASCII = 2,  // printable ASCII
    TOVA_UTIL_CHAR_OTHER = 3,
};

inline constexpr int32_t TOVA_UTIL_CHARSET_UTF8 = 32;

// Decodes the character at `*io_offset`, advances past it and gives its kind
// and its code (0xFFFF for an invalid sequence). False at the end.
tova_bool TovaUtil_NextChar(const char* text, int32_t length, int32_t charset, int32_t* io_offset, int32_t* out_kind,
                            uint32_t* out_code);

// Calls `proc` for each character until it answers false.
using TovaUtil_CharProc = tova_bool (*)(void* user, int32_t kind, uint32_t code);
void TovaUtil_ForEachChar(const char* text, int32_t length, int32_t charset, TovaUtil_CharProc proc, void* user);
