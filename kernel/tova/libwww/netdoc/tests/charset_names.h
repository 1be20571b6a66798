// Short names of the character sets the netdoc tests read and write in.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"

inline constexpr int32_t kSJIS = TOVA_CHARSET_SHIFT_JIS;
inline constexpr int32_t kEUCJP = TOVA_CHARSET_EUC_JP;
inline constexpr int32_t kLatin1 = TOVA_CHARSET_ISO_8859_1;
inline constexpr int32_t kUTF8 = TOVA_CHARSET_UTF_8;
inline constexpr int32_t kUTF16BE = TOVA_CHARSET_UTF_16BE;
inline constexpr int32_t kUTF16LE = TOVA_CHARSET_UTF_16LE;
inline constexpr int32_t kASCII = TOVA_CHARSET_US_ASCII;
