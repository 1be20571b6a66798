// 3D sound handler arithmetic: positions turned into distance, azimuth and
// elevation in the integer forms the device is programmed with.
#pragma once

#include <cstdint>

struct Polar3D {
    int32_t distance;
    int32_t azimuth;    // degrees
    int32_t elevation;  // degrees
};

uint32_t ThreeD_Isqrt(uint32_t value);
// atan2(a, b) in whole degrees.
int32_t ThreeD_Atan2(int32_t a, int32_t b);
Polar3D ThreeD_ToPolar(int16_t x, int16_t y, int16_t z);
