// The engine-wide character-set ids, in a header of their own so that the
// collections below the character-set registry (the serializer's texts) name
// them without reaching up to it. The registry (i18n/tova_charset.h) holds
// what each id means.
#pragma once

#include <cstdint>

enum : int32_t {
    TOVA_CHARSET_UNKNOWN = -1,
    TOVA_CHARSET_US_ASCII = 0,
    TOVA_CHARSET_SHIFT_JIS = 1,
    TOVA_CHARSET_EUC_JP = 2,
    TOVA_CHARSET_ISO_2022_JP = 3,
    TOVA_CHARSET_ISO_8859_1 = 4,
    TOVA_CHARSET_ISO_8859_15 = 5,
    TOVA_CHARSET_WINDOWS_1252 = 6,
    TOVA_CHARSET_UTF_8 = 32,
    TOVA_CHARSET_UTF_16BE = 33,
    TOVA_CHARSET_UTF_16LE = 34,
    TOVA_CHARSET_UCS_2 = 35,
    TOVA_CHARSET_UCS_2_LE = 36,
    TOVA_CHARSET_UCS_4 = 37,
    TOVA_CHARSET_UCS_4_LE = 38,
    TOVA_CHARSET_COUNT = 39,
};
