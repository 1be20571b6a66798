// 3D sound handler arithmetic, in integers as the device's firmware does it.
#include "sound/tonelib5zq/engine_3d.h"

#include <cstdlib>

namespace {

// Newton's method from a guess that needs two steps for 24 bits.
uint32_t Root(uint32_t v)
{
    const uint32_t high = v >> 8;
    int32_t c = 8;
    uint32_t limit = 0x400000;
    while (c > 0 && limit > high) {
        limit >>= 2;
        --c;
    }
    uint32_t r = (88u << c) + ((high * 22u) >> (c + 5));
    for (int i = 0; i < 2 && r != 0; ++i)
        r = (r + v / r) / 2;
    while (uint64_t(r) * r > v)
        --r;
    if (uint64_t(r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// arctan(r / 1000) in thousandths of a radian, for 0 <= r <= 1000.
int64_t Arctan(int64_t r)
{
    if (r > 981)
        return 785;
    int64_t sum = 0;
    int64_t power = r;
    for (int k = 1; k <= 19; k += 2) {
        sum += ((k / 2) % 2 ? -power : power) / k;
        power = power * r / 1000 * r / 1000;
    }
    return sum;
}

}  // namespace

uint32_t ThreeD_Isqrt(uint32_t v)
{
    if (v == 0)
        return 0;
    // Small values keep their fraction: scaled by 65536, rounded back.
    if (v < 0x8000)
        return (Root(v << 16) + 127) >> 8;
    return Root(v);
}

int32_t ThreeD_Atan2(int32_t a, int32_t b)
{
    const int64_t ua = std::llabs(a);
    const int64_t ub = std::llabs(b);
    if (ua == 0 && ub == 0)
        return 0;
    const bool steep = ua >= ub;
    const int64_t r = steep ? ub * 1000 / ua : ua * 1000 / ub;
    int32_t angle = int32_t((Arctan(r) * 20340 / 355 + 500) / 1000);
    if (steep)
        angle = 90 - angle;
    if (b < 0)
        angle = 180 - angle;
    return a <= 0 ? -angle : angle;
}

Polar3D ThreeD_ToPolar(int16_t x, int16_t y, int16_t z)
{
    const uint32_t flat = uint32_t(x * x) + uint32_t(z * z);
    const uint32_t all = flat + uint32_t(y * y);
    return Polar3D{int32_t(ThreeD_Isqrt(all)), ThreeD_Atan2(x, z), ThreeD_Atan2(-y, int32_t(ThreeD_Isqrt(flat)))};
}
