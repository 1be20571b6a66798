// Telephone-number texts: a number with its scheme prefix and dial suffix,
// as pages and "tel:" and "tel-av:" links write them. Nothing is copied: the
// slices point into the text.
//
// Number digits: 0-9, '#', '*'. Separators: space, '(', ')', '-', '.'.
// Dial bytes: 0-9, '#', '*', ',', '/'.
#pragma once

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

struct TTelNo {
    tova_slice fRest;    // in: the text; out: what follows the dial suffix
    tova_slice fDial;    // from its slash on
    tova_slice fNumber;  // from its first number byte (a leading '+' included)
    tova_slice fPrefix;  // from the start of the text (white space and scheme) to the number
};

struct TTelNoNumber {
    tova_slice fRest;  // in: the text; out: what follows the number
    tova_slice fNumber;
    tova_slice fPrefix;
};

struct TTelNoDial {
    tova_slice fRest;  // in: the text; out: what follows the dial bytes
    tova_slice fDial;
    tova_slice fJunk;  // the bytes before the first dial byte
};

enum : int32_t {
    TOVA_TELNO_ANY_CHARS = 2,  // flag bit 1: no 7-bit test of number and dial suffix
};

// True when the text up to its first slash is one number and a dial suffix
// starts at the slash (or there is none); the record is filled only then.
tova_bool TelNo_Parse(TTelNo* io_telno, int32_t charset, int32_t flags);
// True when a number was found; fills the record then.
tova_bool TelNo_ParseNumber(TTelNoNumber* io_number);
// Always true.
tova_bool TelNo_ParseDial(TTelNoDial* io_dial);
// The number digits, a '+' before any digit counting as one.
int32_t TelNo_CountDigits(const char* text, int32_t length);
// True when every character of the text in the set is a control or a
// printable 7-bit character.
tova_bool tova_text_is_7bit(const char* text, int32_t length, int32_t charset);

}  // namespace tova2
