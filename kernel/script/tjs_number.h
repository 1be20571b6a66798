// Number text of the engine: the parsers behind number conversion and literals,
// and the digit generator behind number printing. None of them allocates.
#pragma once

#include <cstdint>

#include "script/tjs_value.h"

// base to a power by repeated squaring (a line whose scaling is not its C library's uses it).
double JSUtil_PowerOf(double base, int32_t exponent);
// Sign times the floor of the magnitude (truncation toward zero).
double JSUtil_ToInteger(double x);
// The value of a digit character of radixes up to 36 (either case); 99 for any other byte.
int32_t JSUtil_DigitValue(uint8_t c);
bool JSUtil_IsWhite(uint8_t c);

// Each parses from `text` (white space first skipped) into `out` and reports in
// rest where parsing stopped; no digit gives NaN with rest at the start.
// `integer_only` is the context's integer-only option.
void JSUtil_ParseRadix(const char* text, int32_t length, int32_t radix, bool integer_only, const char** rest,
                       int32_t* rest_length, TJSValue* out);
void JSUtil_ParseDecimal(const char* text, int32_t length, bool integer_only, const char** rest,
                         int32_t* rest_length, TJSValue* out);
void JSUtil_StringToNumber(const char* text, int32_t length, bool integer_only, const char** rest,
                           int32_t* rest_length, TJSValue* out);

// Writes `count` digits of x >= 0 in `radix` into digits (no NUL) and returns the
// point position: the number is 0.d1d2... times radix to that power.
int32_t JSUtil_GenerateDigits(double x, int32_t radix, int32_t count, char* digits);

// Longest text of IntegerText, its NUL included.
inline constexpr int32_t kJSUtil_IntegerTextMax = 21;
// NUL-terminated decimal text of an integer (a '-' before a negative one);
// returns its length. Integers are printed on every concatenation and element
// name, where the C library's formatter costs more than the rest of the work.
int32_t JSUtil_IntegerText(int64_t value, char* buffer);

// Longest text of NumberToRadixString.
inline constexpr int32_t kJSUtil_RadixTextMax = 64;
// NUL-terminated text of a finite double in radix 2 to 36; returns its length.
int32_t JSUtil_NumberToRadixString(double x, int32_t radix, char* buffer);

// The fixed, exponential and precision forms (NUL-terminated; the length).
// Fraction digits of the fixed form and digits of the others are at most
// kJSUtil_FixedDigitsMax; a buffer of kJSUtil_FormTextMax bytes holds any.
inline constexpr int32_t kJSUtil_FixedDigitsMax = 100;
inline constexpr int32_t kJSUtil_FormTextMax = 440;
int32_t JSUtil_NumberToFixed(double x, int32_t fraction_digits, char* buffer);
// fraction_digits -1: as many as the number needs, up to 16 digits in all.
int32_t JSUtil_NumberToExponential(double x, int32_t fraction_digits, char* buffer);
int32_t JSUtil_NumberToPrecision(double x, int32_t precision, char* buffer);
// The same as the BREK08-2nd handsets write it: the exponent is the value's
// own, found by dividing by ten (or multiplying), not that of the rounded
// digits, so 99.99 to 3 digits is 100.0.
int32_t JSUtil_NumberToPrecisionOlder(double x, int32_t precision, char* buffer);
