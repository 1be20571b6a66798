// C-string primitives of the kernel, used in place of the C library's.
//
// Bytes compare unsigned; the lower-case form of a byte is the byte through
// `tova_tolower_table` (ASCII letters only).
#pragma once

#include "tova/libtova/tova_base.h"

int32_t tova_strlen(const char* text);
char* tova_strcpy(char* destination, const char* text);
char* tova_strcat(char* destination, const char* text);
// A text shorter than n is copied with its NUL; otherwise exactly n bytes and
// no NUL. Nothing is padded.
char* tova_strncpy(char* destination, const char* text, int32_t n);
char* tova_strncat(char* destination, const char* text, int32_t n);
int32_t tova_strcmp(const char* a, const char* b);
int32_t tova_stricmp(const char* a, const char* b);
int32_t tova_strncmp(const char* a, const char* b, int32_t n);
int32_t tova_strnicmp(const char* a, const char* b, int32_t n);

enum : int32_t {
    TOVA_SS_COMPARE_NOCASE = 1,   // compare the lower-case forms
    TOVA_SS_COMPARE_PREFIX = 2,   // b is a prefix pattern of a
};
// Byte of a minus byte of b at the first difference; when one text runs out:
// 0 for equal lengths (or, as a prefix pattern, when a is at least as long as
// b), else length a - length b.
int32_t tova_ss_compare(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t flags);
