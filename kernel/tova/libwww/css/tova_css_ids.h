// Number kinds, units and the ids of the value functions, at-keywords and
// pseudos of the style sheets, the same in both code lines.
#pragma once

#include <cstdint>

// Value kinds of numbers: the unit classes, plain integers and reals, percentages.
enum : int32_t {
    TOVA_CSS_KIND_ANGLE = 0,
    TOVA_CSS_KIND_FREQUENCY = 1,
    TOVA_CSS_KIND_INTEGER = 2,
    TOVA_CSS_KIND_LENGTH = 3,
    TOVA_CSS_KIND_REAL = 4,
    TOVA_CSS_KIND_PERCENT = 5,
    TOVA_CSS_KIND_TIME = 6,
};

// Units, the ids of the unit table (NONE: no unit, or a percentage).
enum : int32_t {
    TOVA_CSS_UNIT_NONE = -1,
    TOVA_CSS_UNIT_EM = 0,
    TOVA_CSS_UNIT_EX = 1,
    TOVA_CSS_UNIT_PX = 2,
    TOVA_CSS_UNIT_IN = 3,
    TOVA_CSS_UNIT_CM = 4,
    TOVA_CSS_UNIT_MM = 5,
    TOVA_CSS_UNIT_PT = 6,
    TOVA_CSS_UNIT_PC = 7,
    TOVA_CSS_UNIT_DEG = 8,
    TOVA_CSS_UNIT_RAD = 9,
    TOVA_CSS_UNIT_GRAD = 10,
    TOVA_CSS_UNIT_MS = 11,
    TOVA_CSS_UNIT_S = 12,
    TOVA_CSS_UNIT_HZ = 13,
    TOVA_CSS_UNIT_KHZ = 14,
};
inline constexpr int32_t TOVA_CSS_UNIT_COUNT = 15;

// Value functions, by id.
enum : int32_t {
    TOVA_CSS_FUNC_RGB = 0,
    TOVA_CSS_FUNC_RECT = 1,
    TOVA_CSS_FUNC_COUNTER = 2,
    TOVA_CSS_FUNC_ATTR = 3,
    TOVA_CSS_FUNC_URL = 4,
    TOVA_CSS_FUNC_FORMAT = 5,
    TOVA_CSS_FUNC_LOCAL = 6,
};

// At-keywords, by id.
enum : int32_t {
    TOVA_CSS_AT_IMPORT = 0,
    TOVA_CSS_AT_PAGE = 1,
    TOVA_CSS_AT_MEDIA = 2,
    TOVA_CSS_AT_FONT_FACE = 3,
    TOVA_CSS_AT_CHARSET = 4,
};

// Pseudo ids; bit (1 << id) is the state bit of a rule that needs it.
enum : int32_t {
    TOVA_CSS_PSEUDO_FIRST_CHILD = 0,
    TOVA_CSS_PSEUDO_LINK = 1,
    TOVA_CSS_PSEUDO_VISITED = 2,
    TOVA_CSS_PSEUDO_HOVER = 3,
    TOVA_CSS_PSEUDO_ACTIVE = 4,
    TOVA_CSS_PSEUDO_FOCUS = 5,
    TOVA_CSS_PSEUDO_LANG = 6,
    TOVA_CSS_PSEUDO_AFTER = 7,
    TOVA_CSS_PSEUDO_BEFORE = 8,
    TOVA_CSS_PSEUDO_FIRST_LETTER = 9,
    TOVA_CSS_PSEUDO_FIRST_LINE = 10,
    TOVA_CSS_PSEUDO_FIRST = 11,
    TOVA_CSS_PSEUDO_RIGHT = 12,
    TOVA_CSS_PSEUDO_LEFT = 13,
};
