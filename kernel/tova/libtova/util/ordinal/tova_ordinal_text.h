// The letter and roman forms of list ordinals, which both kernel lines'
// list markers write. Each writer answers the bytes it wrote; with a nil
// buffer it writes nothing and answers the bytes it would write. It stands
// on the base header alone.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

// Bijective base 26 over a to z (A to Z): 1 a, 26 z, 27 aa; nothing below 1.
int32_t tova_format_lower_alpha(char* buffer, int32_t number);
int32_t tova_format_upper_alpha(char* buffer, int32_t number);
// Roman digits from 1 to 399 (at most 11 bytes); 400 and above in decimal
// digits; nothing below 1.
int32_t tova_format_lower_roman(char* buffer, int32_t number);
int32_t tova_format_upper_roman(char* buffer, int32_t number);
