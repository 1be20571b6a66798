// Attribute readers that both kernel lines share: the handsets of both read a
// meta refresh and the digits of a colour value alike. They stand on the base
// header and the first line's text routines alone, so that the second line
// takes them without the rest of the markup utilities.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

// Values above 0x7FFFFFFF, overflow included, read as 0x7FFFFFFF.
int32_t WWWUtil_ParseNonNegative(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length);

// Trims white space (class 0x204) on both ends; a nil text stays nil.
void WWWUtil_TrimWhite(const char** io_text, int32_t* io_length);

struct TWWWKeywordId {
    const char* fName;
    int32_t fId;
};
// The id of the entry naming the text (any case), else `otherwise`.
int32_t WWWUtil_LookupKeyword(const TWWWKeywordId* table, int32_t count, const char* text, int32_t length,
                              int32_t otherwise);
template <int32_t N>
int32_t WWWUtil_LookupKeyword(const TWWWKeywordId (&table)[N], const char* text, int32_t length, int32_t otherwise)
{
    return WWWUtil_LookupKeyword(table, N, text, length, otherwise);
}

// The delay in milliseconds and the target span (nil when none); 0 when no
// delay number leads the text. Delays are capped at 2,147,483 seconds.
tova_bool WWWUtil_ParseRefresh(const char* text, int32_t length, int32_t* out_delay, const char** out_target,
                               int32_t* out_target_length);

// A robots meta content: whether one of its comma-separated words (blanks
// trimmed, any case) is "nofollow" or "none".
tova_bool WWWUtil_RobotsNoFollow(const char* text, int32_t length);

// The colour of a value's digits, trimmed and no colour name: an optional '#',
// then three parts of ceil(length / 3) characters whose first two are read as
// hexadecimal (a character that is no digit, or a missing one, counts as 0).
// Fewer than four characters after the '#' give 0 (black).
uint32_t WWWUtil_ColorFromDigits(const char* text, int32_t length);

// A script type's name (trimmed, any case): "javascript" with anything after
// it, "jscript", "ecmascript" or "livescript". With `mime` the name must come
// after "text/" (optionally "text/x-") or "application/x-".
tova_bool WWWUtil_IsScriptType(const char* text, int32_t length, tova_bool mime);

// Trimmed, any case: "text" 0, "password" 1, "checkbox" 2, "radio" 3,
// "submit" 4, "reset" 5, "file" 6, "hidden" 7, "image" 8, "button" 9; else 0.
int32_t WWWUtil_InputTypeID(const char* text, int32_t length);
// Trimmed, any case: "yes" 2, "no" 4, else 0.
int32_t WWWUtil_ParseYesNo(const char* text, int32_t length);
// "yes" true, "no" false, a number true unless 0; true for nil or no number.
tova_bool WWWUtil_ParseBool(const char* text, int32_t length);
