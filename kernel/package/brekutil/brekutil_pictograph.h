// The operator's pictographs between Shift_JIS (lead bytes 0xF8 and 0xF9)
// and the private-use code points they stand for, for the converters'
// characters outside their own tables.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kPictographMode_ShiftJIS = 1;

// 2 with the two bytes (high first) in `out`, or -1 for another mode or a
// code point that is no pictograph (nothing written).
int32_t BREKPictograph_FromUnicode(int32_t code, uint8_t* out, int32_t mode);
// The code point of the two bytes at `bytes`, or -1 for another mode, fewer
// than two bytes or a pair that is no pictograph.
int32_t BREKPictograph_ToUnicode(const uint8_t* bytes, int32_t count, int32_t mode);
