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

// Level by distance. The handset's tables are known by their ends; the
// entries between follow an inverse-distance curve a + b / (d + c) fitted
// through those ends, which keeps every known entry as it is.
constexpr uint16_t kNearGain[10] = {360, 358, 354, 347, 337, 325, 312, 298, 283, 267};
constexpr uint8_t kMidGain[90] = {
    255, 245, 236, 229, 222, 215, 209, 204, 198, 194, 189, 185, 181, 177, 174, 171, 168, 165,
    162, 160, 157, 155, 152, 150, 148, 146, 145, 143, 141, 140, 138, 137, 135, 134, 132, 131,
    130, 129, 128, 126, 125, 124, 123, 122, 121, 121, 120, 119, 118, 117, 116, 116, 115, 114,
    114, 113, 112, 112, 111, 110, 110, 109, 109, 108, 108, 107, 107, 106, 106, 105, 105, 104,
    104, 103, 103, 102, 102, 102, 101, 101, 100, 100, 100, 99, 99, 99, 98, 98, 97, 97,
};
constexpr uint8_t kFarGain[237] = {
    96, 94, 93, 91, 89, 88, 87, 85, 84, 83, 82, 80, 79, 78, 77, 76, 75, 74,
    74, 73, 72, 71, 70, 70, 69, 68, 67, 67, 66, 66, 65, 64, 64, 63, 63, 62,
    62, 61, 61, 60, 60, 59, 59, 58, 58, 57, 57, 57, 56, 56, 56, 55, 55, 54,
    54, 54, 53, 53, 53, 52, 52, 52, 52, 51, 51, 51, 51, 50, 50, 50, 49, 49,
    49, 49, 49, 48, 48, 48, 48, 47, 47, 47, 47, 47, 46, 46, 46, 46, 46, 45,
    45, 45, 45, 45, 45, 44, 44, 44, 44, 44, 44, 43, 43, 43, 43, 43, 43, 43,
    42, 42, 42, 42, 42, 42, 42, 42, 41, 41, 41, 41, 41, 41, 41, 41, 40, 40,
    40, 40, 40, 40, 40, 40, 40, 40, 39, 39, 39, 39, 39, 39, 39, 39, 39, 39,
    38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 37, 37, 37, 37, 37, 37,
    37, 37, 37, 37, 37, 37, 37, 37, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36,
    36, 36, 36, 36, 36, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35,
    35, 35, 35, 35, 35, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34,
    34, 34, 34, 34, 34, 34, 34, 34, 34, 33, 33, 33, 33, 33, 33, 33, 33, 33,
    33, 33, 33,
};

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

int32_t ThreeD_DistanceGain(int32_t distance, int32_t gainByte, bool nearField)
{
    constexpr int32_t kFullLevel = 255;
    constexpr int32_t kFarthest = 1280;
    if (distance < 0)
        distance = 0;
    int32_t level;
    if (distance < 10)
        level = nearField ? kFullLevel : kNearGain[distance];
    else if (distance < 100)
        level = kMidGain[distance - 10];
    else
        level = kFarGain[((distance < kFarthest ? distance : kFarthest) - 100) / 5];
    const int32_t scaled = level * gainByte / kFullLevel;
    return scaled > kFullLevel ? kFullLevel : scaled;
}

int32_t ThreeD_GainByte(int32_t percent)
{
    if (percent <= 0)
        return 0;
    // A gain above full scale stays at full scale rather than wrapping.
    return percent >= 100 ? 255 : percent * 255 / 100;
}
