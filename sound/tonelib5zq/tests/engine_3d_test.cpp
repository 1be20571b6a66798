// 3D arithmetic: integer roots, whole-degree angles and positions.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/tonelib5zq/engine_3d.h"

namespace {

TEST(ThreeDTest, IntegerRootIsTheFloorOfTheRoot)
{
    for (uint32_t v : {0x8000u, 65536u, 65535u, 100000u, 1u << 20, 123456789u, 3u * 32767u * 32767u})
        EXPECT_EQ(ThreeD_Isqrt(v), uint32_t(std::sqrt(double(v)))) << v;
    // Below 0x8000 the root is found with eight bits of fraction, rounded.
    for (uint32_t v : {1u, 2u, 3u, 99u, 100u, 1000u, 0x7FFFu})
        EXPECT_NEAR(double(ThreeD_Isqrt(v)), std::sqrt(double(v)), 0.51) << v;
    EXPECT_EQ(ThreeD_Isqrt(0), 0u);
}

TEST(ThreeDTest, AnglesAreWholeDegreesInEveryQuadrant)
{
    const int32_t points[][2] = {{0, 100},  {100, 0},   {100, 100}, {-100, 100}, {100, -100}, {-100, -100},
                                 {0, -100}, {-100, 0},  {1, 1000},  {577, 1000}, {1000, 981}, {3, 4},
                                 {-4, -3},  {32767, 1}, {1, 32767}};
    for (const auto& p : points) {
        const double expected = std::atan2(double(p[0]), double(p[1])) * 180.0 / M_PI;
        // Straight behind is -180: the first argument is not positive.
        const double got = p[0] == 0 && p[1] < 0 ? ThreeD_Atan2(p[0], p[1]) + 360 : ThreeD_Atan2(p[0], p[1]);
        EXPECT_NEAR(got, expected, 1.0) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(ThreeD_Atan2(0, 0), 0);
}

TEST(ThreeDTest, PositionsBecomeDistanceAzimuthAndElevation)
{
    const Polar3D front = ThreeD_ToPolar(0, 0, 100);
    EXPECT_EQ(front.distance, 100);
    EXPECT_EQ(front.azimuth, 0);
    EXPECT_EQ(front.elevation, 0);
    const Polar3D right = ThreeD_ToPolar(300, 0, 0);
    EXPECT_EQ(right.azimuth, 90);
    const Polar3D below = ThreeD_ToPolar(0, 400, 300);
    EXPECT_EQ(below.distance, 500);
    EXPECT_NEAR(below.elevation, -53, 1);
}

}  // namespace
