// Second-line character sets: the least form of character stepping.
#include "tova/libtova/util/tova_charset_char.h"

namespace tova2 {

namespace {

// Finds the byte length of a text's first character from its lead byte and set id alone; trailing
// bytes are not checked. CharSet_CharSize bounds LeadLength's answer by the bytes given.
int32_t LeadLength(uint8_t b, int32_t id)
{
    if (b < 0x80)
        return 1;
    switch (id) {
    case TOVA_CHARSET_SHIFT_JIS: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    case TOVA_CHARSET_EUC_JP: return b == 0x8F ? 3 : b == 0x8E || b >= 0xA1 ? 2 : 1;
    case TOVA_CHARSET_UTF_8: return b >= 0xF0 && b <= 0xF7 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC0 && b <= 0xDF ? 2 : 1;
    default: return 1;
    }
}

}  // namespace

int32_t CharSet_CharSize(const char* data, int32_t length, int32_t id)
{
    if (!data || length <= 0)
        return 0;
    const int32_t n = LeadLength(uint8_t(data[0]), id);
    // E3 in UTF-8 needs 3 bytes, so a length of 2 answers 0.
    return n <= length ? n : 0;
}

}  // namespace tova2
