// Internationalised host names: label by label to ASCII-compatible form
// ("xn--" and Punycode) and back, with this kernel's own name preparation.
//
// Labels travel between the steps as UCS-4 big-endian bytes.
#pragma once

#include "tova/libinet/tova_urlstring.h"

inline constexpr int32_t TOVA_IDN_LABEL_MAX = 63;
inline constexpr int32_t TOVA_IDN_PUNYCODE_MAX = 59;

// Length of the new host text (out string), -6 or -8.
int32_t tova_idn_host_to_ascii(const char* host, int32_t length, int32_t charset, TString* out_string);
int32_t tova_idn_host_to_unicode(const char* host, int32_t length, int32_t charset, TString* out_string);
// The label is UCS-4 bytes (a multiple of 4, more than 0); the output holds 63 bytes.
int32_t tova_idn_label_to_ascii(const uint8_t* label, int32_t length, char* out_ace);
// The output holds 63 code points.
int32_t tova_idn_label_to_unicode(const uint8_t* label, int32_t length, uint32_t* out_cp);
// Output length, -8 past the limit, -1 on overflow.
int32_t tova_idn_punycode_encode(const uint32_t* cp, int32_t count, int32_t limit, char* out);
// Output count, -8 past the limit, -1 on invalid input or overflow.
int32_t tova_idn_punycode_decode(const uint32_t* cp, int32_t count, int32_t limit, uint32_t* out);
// Changes the code points in place; the new count or -6.
int32_t tova_idn_nameprep(uint32_t* cp, int32_t count);

TString tova_idn_convert_to_ascii(const char* url, int32_t length, int32_t charset);
TString tova_idn_convert_to_unicode(const char* url, int32_t length, int32_t charset);
TURLString TURLString_IDNConvetToASCII(TURLString url, int32_t charset);
TURLString TURLString_IDNConvetToUnicode(TURLString url, int32_t charset);
