// Host layer: the user-interface texts by number, in Japanese or English.
#pragma once

#include <cstdint>

inline constexpr int32_t kUIText_Count = 185;
// The question asked before a form is sent by POST once more.
inline constexpr int32_t kUIText_PostAgain = 184;

// The text of a number in the language the flag selects (nonzero English,
// 0 Japanese in CP932); "" for a number outside 0 to 184.
const char* UIText_Get(int32_t number, int32_t language);
