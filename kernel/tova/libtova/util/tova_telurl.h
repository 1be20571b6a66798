// Telephone links: taking "tel:" and "tel-av:" texts and bare numbers apart.
//
// The parse only finds the shape (scheme, number, post-dial sequence); which
// schemes and lengths make a callable number is the caller's decision.
#pragma once

#include "tova/libtova/clib/tova_clib_slice.h"

struct TTelURL {
    TTextSlice fRest;  // in: the text to parse; out: what follows the post-dial part
    TTextSlice fPostDial;
    TTextSlice fNumber;
    TTextSlice fScheme;
};

enum : int32_t {
    TOVA_TELURL_ANY_CHARS = 1,  // flag bit 0: skip the ASCII check of number and post-dial
};

tova_bool TelURL_IsDialChar(uint8_t byte);
tova_bool TelURL_IsSeparator(uint8_t byte);
tova_bool TelURL_IsNumberChar(uint8_t byte);
tova_bool TelURL_IsPostDialChar(uint8_t byte);

// The four slices are written only when the text has the form of a number.
tova_bool TelURL_Parse(TTelURL* io_url, int32_t charset, int32_t flags);
int32_t TelURL_CountDialChars(const char* text, int32_t length);
tova_bool TelURL_IsAsciiText(const char* text, int32_t length, int32_t charset);
