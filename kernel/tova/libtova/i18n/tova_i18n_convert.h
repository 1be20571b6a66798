// Conversion between character sets: the one front door every caller uses.
#pragma once

#include "tova/libtova/clib/tova_clib_slice.h"

// Converts the span from the source set to the target set into the buffer, or
// with a nil buffer returns the bytes needed; the span's length becomes the
// bytes consumed. Routes: a valid copy within one set, the language set's own
// converter within a language set. Passage through Unicode between language
// sets is not built yet: such a call converts and consumes nothing.
int32_t CharSet_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);
