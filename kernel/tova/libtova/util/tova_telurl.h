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

// The parts of TelURL_Parse, without the check of the characters (these need
// only the byte classes):
// After leading white space and a "tel:" or "tel-av:" scheme, the number from
// its first number character, walking over single separators; false when the
// text holds no number character. The rest follows the number.
tova_bool TelURL_ParseNumber(TTextSlice in_text, TTextSlice* out_scheme, TTextSlice* out_number, TTextSlice* out_rest);
// The bytes before the first post-dial character (all of the text when there
// is none), the run of post-dial characters, and what follows it.
void TelURL_ParsePostDial(TTextSlice in_text, TTextSlice* out_junk, TTextSlice* out_post_dial, TTextSlice* out_rest);
// TelURL_Parse with any characters: the number up to the first slash must be
// the whole part, the post-dial run must start at the slash.
tova_bool TelURL_ParseShape(TTelURL* io_url);
int32_t TelURL_CountDialChars(const char* text, int32_t length);
tova_bool TelURL_IsAsciiText(const char* text, int32_t length, int32_t charset);
