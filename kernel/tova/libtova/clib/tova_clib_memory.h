// Byte-range routines of the kernel: search, compare, copy, move, fill.
//
// They sit on every path that moves text, so they work a 32-bit word at a
// time once the range is aligned; results are those of the byte-by-byte rules.
#pragma once

#include "tova/libtova/tova_base.h"

// The first byte equal to `byte`, or nil.
void* tova_memchr(const void* range, uint8_t byte, int32_t length);
// The first byte equal to `byte` when both are lower-cased (ASCII), or nil.
void* tova_memcasechr(const void* range, uint8_t byte, int32_t length);
// -1, 0 or 1 by the first differing byte, unsigned; 0 for length <= 0.
int32_t tova_memcmp(const void* a, const void* b, int32_t length);
// For ranges that do not overlap.
void* tova_memcpy(void* destination, const void* source, int32_t length);
// For any ranges.
void* tova_memmove(void* destination, const void* source, int32_t length);
void* tova_memset(void* destination, uint8_t byte, int32_t length);
