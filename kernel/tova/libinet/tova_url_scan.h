// What the URL string and the URL operations both read of a scanned text:
// the kinds of its characters and the digits of an escape.
#pragma once

#include <cstdint>

#include "tova/libtova/i18n/tova_charset_decode.h"

namespace urlscan {

constexpr char kHex[] = "0123456789ABCDEF";

// The scan's kinds: control and printable ASCII; designations and shifts of
// ISO-2022 are copied as they stand; everything else is a non-ASCII character.
inline bool IsControlKind(int32_t kind) { return kind == TOVA_CHARKIND_CONTROL; }
inline bool IsNonASCIIKind(int32_t kind)
{
    return kind != TOVA_CHARKIND_CONTROL && kind != TOVA_CHARKIND_ASCII &&
           !(kind >= TOVA_CHARKIND_DESIGNATION && kind <= TOVA_CHARKIND_SHIFT_FUNCTION);
}

}  // namespace urlscan
