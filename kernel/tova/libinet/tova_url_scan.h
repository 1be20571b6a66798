// What the URL string and the URL operations both read of a scanned text:
// the kinds of its characters and the digits of an escape.
#pragma once

#include <cstdint>

#include "tova/libtova/i18n/tova_charset_decode.h"

namespace urlscan {

constexpr char kHex[] = "0123456789ABCDEF";

// The scan's kinds: control and printable ASCII; everything else, the
// designations and shifts of ISO-2022 among them, is a non-ASCII character.
// A shift sequence is escaped like the two-byte run it opens: left raw, it
// would make the escapes written inside that run part of the run the next
// time the URL is read in its charset, and their "%" would be escaped again.
inline bool IsControlKind(int32_t kind) { return kind == TOVA_CHARKIND_CONTROL; }
inline bool IsNonASCIIKind(int32_t kind) { return kind != TOVA_CHARKIND_CONTROL && kind != TOVA_CHARKIND_ASCII; }

}  // namespace urlscan
