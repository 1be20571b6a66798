// URL schemes: the ids of the built-in schemes, which both code lines give
// alike; registered schemes take ids from TOVA_TOKEN_SCHEME_ENUMS on.
#pragma once

#include <cstdint>

inline constexpr int32_t TOVA_TOKEN_SCHEME_ENUMS = 7;

enum : int32_t {
    TOVA_URLSCHEME_HTTP = 0,
    TOVA_URLSCHEME_HTTPS = 1,
    TOVA_URLSCHEME_FILE = 2,
    TOVA_URLSCHEME_PICT = 3,
    TOVA_URLSCHEME_JAVASCRIPT = 4,
    TOVA_URLSCHEME_DATA = 5,
    TOVA_URLSCHEME_ABOUT = 6,
};
