// Text slices: a pointer and a length into somebody else's bytes.
//
// Nearly all text handling works on slices, never copying and never relying
// on a terminator. Case-insensitive forms fold only A-Z; white space is the
// control bytes and the space (0x00-0x20, 0x7F).
#pragma once

#include "tova/libtova/tova_base.h"

struct TTextSlice {
    const char* s;
    int32_t len;
};

void tova_ss_skip_space(const char** io_text, int32_t* io_length);
void tova_ss_trim(const char** io_text, int32_t* io_length);
void tova_ss_skip_quotes(const char** io_text, int32_t* io_length);
void tova_ss_trim_quotes(const char** io_text, int32_t* io_length);

tova_bool tova_ss_streq_ss(const char* a, int32_t a_length, const char* b, int32_t b_length);
tova_bool tova_ss_streq_cs(const char* a, int32_t a_length, const char* b);
tova_bool tova_ss_istreq_ss(const char* a, int32_t a_length, const char* b, int32_t b_length);
tova_bool tova_ss_istreq_cs(const char* a, int32_t a_length, const char* b);
tova_bool tova_ss_prefix_ss(const char* text, int32_t length, const char* prefix, int32_t prefix_length);
tova_bool tova_ss_prefix_cs(const char* text, int32_t length, const char* prefix);
tova_bool tova_ss_iprefix_ss(const char* text, int32_t length, const char* prefix, int32_t prefix_length);
tova_bool tova_ss_iprefix_cs(const char* text, int32_t length, const char* prefix);

// The engine's string hash, 0 to 516595002; the i forms hash the
// ASCII-lower-cased bytes. Token tables store this value too.
int32_t tova_ss_hash(const char* text, int32_t length);
int32_t tova_cs_hash(const char* text);
int32_t tova_ss_ihash(const char* text, int32_t length);
int32_t tova_cs_ihash(const char* text);
