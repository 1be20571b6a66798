// 3D arithmetic (integer roots, whole-degree angles, positions, sine
// scaling) and the 3D kind's slots and placements.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_driver.h"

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

namespace {

class ThreeDKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zap_DriverSelect(kZapDriverTable, 0, 900, true);
        EngineConfig_Reset();
        Engine_Configuration().timeSource = 1;
        ASSERT_EQ(Engine_Start(2, 0), 1);
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    }
    void TearDown() override { Engine_Stop(); }
    ComponentInstance* player = nullptr;
};

TEST_F(ThreeDKindTest, InstancesHoldSlotsAndPlaceTheSourceAgainstTheListener)
{
    int32_t listenerStage = 2;
    ComponentInstance* listener = nullptr;
    ComponentInstance* again = nullptr;
    ASSERT_EQ(Component_Open(player, 8, &listenerStage, &listener), 1);
    EXPECT_EQ(Send_3DOperation(listener, k3DQuerySlot, nullptr), 0) << "the one slot of type 1";
    EXPECT_EQ(Component_Open(player, 8, &listenerStage, &again), 0);
    ComponentInstance* sources[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(Component_Open(player, 8, nullptr, &sources[i]), 1);
        EXPECT_EQ(Send_3DOperation(sources[i], k3DQuerySlot, nullptr), 3 - i);
    }
    ComponentInstance* extra = nullptr;
    EXPECT_EQ(Component_Open(player, 8, nullptr, &extra), 0) << "no free slot refuses the open";
    EXPECT_EQ(Component_Close(sources[1]), 1);
    EXPECT_EQ(sources[1]->state, kComponentFree) << "the close completes at once";
    EXPECT_EQ(Resource_3DSlotsInUse(), 3);
    ASSERT_EQ(Component_Open(player, 8, nullptr, &extra), 1);
    EXPECT_EQ(Send_3DOperation(extra, k3DQuerySlot, nullptr), 2);

    Vector3D heard{-100, 0, 50};
    Vector3D at{-200, 0, 50};
    EXPECT_EQ(Send_3DOperation(extra, k3DSetListener, &at), 1);
    EXPECT_EQ(Send_3DOperation(extra, k3DSetSource, &heard), 1);
    Polar3D polar{};
    EXPECT_EQ(Send_3DOperation(extra, k3DQueryPolar, &polar), 1);
    EXPECT_EQ(polar.distance, 100);
    EXPECT_EQ(polar.azimuth, 90);
    EXPECT_EQ(Send_3DOperation(extra, k3DQueryGain, nullptr), 100);
    int32_t gain = 40;
    Send_3DOperation(extra, k3DSetGain, &gain);
    EXPECT_EQ(Send_3DOperation(extra, k3DQueryGain, nullptr), 40);
    EXPECT_EQ(Send_3DOperation(extra, k3DSetSource, nullptr), 0);

    // A listener's operation runs at once; a source's waits on its player.
    int32_t operation[3] = {1, 2, 3};
    EXPECT_EQ(Send_3DOperation(listener, k3DStart, operation), 1);
    EXPECT_EQ(Send_3DOperation(listener, k3DQueryPending, nullptr), 0);
    Send_3DOperation(extra, k3DStart, operation);
    EXPECT_EQ(Send_3DOperation(extra, k3DQueryPending, nullptr), 1);
    EXPECT_EQ(Send_PlayerOperation(player, 18, nullptr, nullptr), 1) << "the player's pending flag";
    EXPECT_EQ(Send_3DOperation(extra, 8, nullptr), 0);
}

TEST(ThreeDTest, SineScalingFoldsAnglesIntoAHalfTurn)
{
    struct Row {
        int32_t angle;
        int32_t scaled;
    } rows[] = {{0, 0}, {30, 500}, {90, 1000}, {150, 500}, {180, 0}, {-30, -500}, {-150, -500}, {270, -1000}, {390, 500},
                {-270, 1000}};
    for (const Row& row : rows)
        EXPECT_EQ(ThreeD_SineScale(1000, row.angle), row.scaled) << row.angle;
}

}  // namespace
