// Number kinds and units of the style sheets, the same in both code lines.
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
