// The values of the brek2 dialect's numeric character references, which both
// kernel lines' operator packages give their pages and mail.
#pragma once

#include <cstdint>

// The Shift_JIS code a decimal reference above 255 stands for: the value
// itself, taken as a two-byte code, but the unassigned codes 63921 to 63996
// and 63871 become the full-width space (33088).
inline constexpr int32_t kBrek2_FullWidthSpaceSJIS = 33088;
int32_t TBrowser_BREK2_ShiftJISReference(int32_t value);
// The decimal value of a reference name "#digits" above 255 and no more than
// two bytes; -1 for any other (hexadecimal ones, small values, names).
int32_t TBrowser_BREK2_DecimalReference(const char* name, int32_t length);
