// Character walking of the text utilities.
#include "tova/libtova/util/tova_util_charset.h"

// Walks text one character at a time, giving each a kind and a code. UTF-8 is decoded strictly,
// and in any other character set each byte is a character of its own. NextChar moves the caller's
// offset forward, and ForEachChar repeats it until the text ends or the callback returns 0.
static int32_t TovaUtil_KindOf(uint32_t code)
{
    if (code < 0x20 || code == 0x7F)
        return TOVA_UTIL_CHAR_CONTROL;
    if (code < 0x80)
        return TOVA_UTIL_CHAR_ASCII;
    return TOVA_UTIL_CHAR_OTHER;
}

// E2 82 AC starts with code 2, becomes 0x82 and then 0x20AC, with 3 bytes used. The outputs are
// written only on success.
static tova_bool TovaUtil_DecodeUTF8(const uint8_t* p, int32_t avail, int32_t* out_used, uint32_t* out_code)
{
    uint8_t b = p[0];
    int32_t need;
    uint32_t code;
    uint32_t min;
    if (b < 0x80) {
        *out_used = 1;
        *out_code = b;
        return tova_true;
    }
    if ((b & 0xE0) == 0xC0) {
        need = 1, code = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        need = 2, code = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        need = 3, code = b & 0x07, min = 0x10000;
    } else {
        return tova_false;
    }
    // Checked before the loop so that a sequence cut off at the end is not read past.
    if (avail < need + 1)
        return tova_false;
    for (int32_t i = 1; i <= need; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return tova_false;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates and codes beyond
    // Unicode.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return tova_false;
    *out_used = need + 1;
    *out_code = code;
    return tova_true;
}

tova_bool TovaUtil_NextChar(const char* text, int32_t length, int32_t charset, int32_t* io_offset, int32_t* out_kind,
                            uint32_t* out_code)
{
    int32_t at = *io_offset;
    if (text == nullptr || at >= length)
        return tova_false;
    const auto* p = reinterpret_cast<const uint8_t*>(text) + at;
    if (charset == TOVA_UTIL_CHARSET_UTF8) {
        int32_t used;
        uint32_t code;
        // A bad sequence advances one byte only, so that a valid character right after it is still
        // found. Test the kind, not the code: EF BF BF is valid and also yields 0xFFFF.
        if (!TovaUtil_DecodeUTF8(p, length - at, &used, &code)) {
            *io_offset = at + 1;
            *out_kind = TOVA_UTIL_CHAR_INVALID;
            *out_code = 0xFFFF;
            return tova_true;
        }
        *io_offset = at + used;
        *out_kind = TovaUtil_KindOf(code);
        *out_code = code;
        return tova_true;
    }
    *io_offset = at + 1;
    *out_kind = TovaUtil_KindOf(p[0]);
    *out_code = p[0];
    return tova_true;
}

void TovaUtil_ForEachChar(const char* text, int32_t length, int32_t charset, TovaUtil_CharProc proc, void* user)
{
    int32_t offset = 0;
    int32_t kind;
    uint32_t code;
    while (TovaUtil_NextChar(text, length, charset, &offset, &kind, &code))
        if (!proc(user, kind, code))
            return;
}
