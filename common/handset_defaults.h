// What the simulator gives a kernel of a handset whose skin names nothing else.
#pragma once

#include <cstdint>

// The seven font sizes the main program gives a kernel from its handset skin
// when the skin names none; a kernel measures its pages in them.
inline constexpr int32_t kHandsetDefaultFontSizes[7] = {16, 16, 16, 20, 24, 24, 24};
