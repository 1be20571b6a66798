// 3D sound objects against a player that records where its buffers go.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sound/tonelib5/tl5_audio3d.h"

namespace {

using namespace tl5;

// State 2 lets the object be disabled, while tests set 3 to have Disable and Reserved refused. The
// default answer makes each placement succeed.
struct FakePlayer : Player3D {
    int32_t state = 2;
    int32_t answer = kOk;
    std::vector<std::pair<int, std::array<float, 3>>> placed;
    int32_t State() const override { return state; }
    int32_t Place(int k, const float p[3], const float[3]) override
    {
        // The position is recorded before the answer goes back, so placements that report a
        // failure count too.
        placed.push_back({k, {p[0], p[1], p[2]}});
        return answer;
    }
};

struct Moves {
    int count = 0;
    // Static, so it fits the record's plain function pointer; the user pointer brings the counter
    // back. Events other than 1 are ignored.
    static void Done(int32_t event, void* user)
    {
        if (event == 1)
            ++static_cast<Moves*>(user)->count;
    }
};

// Fields not named here stay zero. The size must be filled in, since SetPosition refuses a record
// with a wrong one.
Position3DRecord Move(int32_t mode, double x, double y, double z, uint32_t ms = 0, int32_t cartesian = 1)
{
    Position3DRecord r{};
    r.size = sizeof r;
    r.mode = mode, r.cartesian = cartesian;
    r.x = x, r.y = y, r.z = z;
    r.timeMs = ms;
    return r;
}

TEST(Audio3D, ChannelsComeFromOnePoolOfEight)
{
    // Declared outside the inner block so that it outlives both objects and can be checked after
    // they are destroyed.
    ChannelPool pool;
    {
        Audio3D a(pool, 32000), b(pool, 32000);
        EXPECT_EQ(a.Enable(1, 5), kOk);
        // Five of eight are taken, so four cannot be had. The refused request takes nothing and 3
        // stay free.
        EXPECT_EQ(Audio3DResult(b.Enable(1, 4)), -14);
        EXPECT_EQ(pool.free, 3);
        EXPECT_EQ(a.Enable(1, 1), kWrongState) << "already enabled";
        EXPECT_EQ(b.Enable(3, 1), kBadInput);
        EXPECT_EQ(b.Enable(2, -1), kBadInput);
        EXPECT_EQ(b.Enable(2, 9), kNoChannels) << "more than the pool ever holds";
        EXPECT_EQ(b.Enable(2, 3), kOk);
        EXPECT_EQ(pool.free, 0);
        EXPECT_EQ(a.Disable(), kOk);
        EXPECT_EQ(pool.free, 5);
        EXPECT_EQ(a.Disable(), kOk) << "not enabled";

        FakePlayer playing;
        playing.state = 3;
        b.Attach(&playing);
        EXPECT_EQ(b.Disable(), kWrongState);
        EXPECT_EQ(b.Reserved(), kWrongState);
        EXPECT_EQ(a.Reserved(), kBadInput);
        // The player is declared after b and is destroyed first, so b must let go of it before the
        // block ends.
        b.Attach(nullptr);
    }
    EXPECT_EQ(pool.free, 8) << "freeing an enabled object gives its channels back";
    pool.free = 7;
    Audio3D c(pool, 32000);
    ASSERT_EQ(c.Enable(2, 2), kOk);
    // Forces a count that disagrees with the two channels c holds: giving them back would make 7 +
    // 2 = 9, above the eight of the pool.
    pool.free = 7;
    EXPECT_EQ(c.Disable(), kPoolOverflow);
}

TEST(Audio3D, TimedMoveSpansItsStepsAndCallsBackOnce)
{
    ChannelPool pool;
    Audio3D a(pool, 32000);
    FakePlayer player;
    a.Attach(&player);
    ASSERT_EQ(a.Enable(2, 1), kOk);
    Moves moves;
    const Callback3DRecord callback{kCallback3DRecordSize, Moves::Done, &moves};
    ASSERT_EQ(a.SetCallback(&callback), kOk);
    // The refused record leaves the earlier callback in force, as the count of 1 below shows.
    const Callback3DRecord wrong{8, Moves::Done, &moves};
    EXPECT_EQ(a.SetCallback(&wrong), kBadInput);

    const auto move = Move(2, 8, 0, -4, 1000);
    ASSERT_EQ(a.SetPosition(&move), kOk);
    // The division gives 7.8, cut to 7, and the added one makes 8 steps.
    EXPECT_EQ(a.source(0).steps, 8) << "32000 x 1000 / 4096000 + 1";
    // Velocity is per second, not per block: 8 units in 1000 ms, while each of the 8 blocks
    // advances x by 1.
    EXPECT_FLOAT_EQ(a.source(0).velocity[0], 8.0f);
    for (int block = 0; block < 7; ++block)
        ASSERT_EQ(a.StepAll(), kOk);
    EXPECT_EQ(moves.count, 0);
    EXPECT_FLOAT_EQ(player.placed.back().second[0], 7.0f);
    ASSERT_EQ(a.StepAll(), kOk);
    EXPECT_EQ(moves.count, 1);
    EXPECT_FLOAT_EQ(player.placed.back().second[0], 8.0f);
    EXPECT_FLOAT_EQ(player.placed.back().second[2], -4.0f);
    ASSERT_EQ(a.StepAll(), kOk);
    // Nine blocks ran but only eight placed something, so SetPosition itself places nothing
    // either.
    EXPECT_EQ(player.placed.size(), 8u) << "a finished move places nothing";

    Position3DResult where{sizeof where, 0, 0, 0, 0};
    ASSERT_EQ(a.GetPosition(&where), kOk);
    EXPECT_EQ(where.one, 1);
    EXPECT_DOUBLE_EQ(where.x, 8.0);

    // Mode 0 ignores its coordinates and returns the source to the origin; mode 3 is refused.
    const auto reset = Move(0, 1, 2, 3), bad = Move(3, 0, 0, 0);
    EXPECT_EQ(a.SetPosition(&reset), kOk);
    EXPECT_FLOAT_EQ(a.source(0).current[0], 0.0f);
    EXPECT_EQ(Audio3DResult(a.SetPosition(&bad)), -10);
    auto small = Move(1, 0, 0, 0);
    small.size = 48;
    EXPECT_EQ(a.SetPosition(&small), kBadInput);

    player.answer = kDeviceFailure;
    // A time of 0 still gives one step, so the next StepAll has a placement that can fail.
    const auto again = Move(2, 1, 1, 1, 0);
    ASSERT_EQ(a.SetPosition(&again), kOk);
    EXPECT_EQ(a.StepAll(), kStepDeviceFailure);
    player.answer = kNoBuffers;
    EXPECT_EQ(a.ApplyAll(), kStepFailure);
}

// The first angle turns from +z at 0 through +x at 90 to -z at 180; the second lifts towards +y.
// The tolerance absorbs rounding in the sines and cosines.
TEST(Audio3D, PolarPositions)
{
    float at[3];
    PolarToCartesian(90, 0, 1, at);
    EXPECT_NEAR(at[0], 1, 1e-6);
    EXPECT_NEAR(at[1], 0, 1e-6);
    EXPECT_NEAR(at[2], 0, 1e-6);
    PolarToCartesian(0, 90, 2, at);
    EXPECT_NEAR(at[1], 2, 1e-6);
    PolarToCartesian(180, 0, 3, at);
    EXPECT_NEAR(at[2], -3, 1e-6);
}

TEST(Audio3D, MelodyEventsMoveTheirSources)
{
    ChannelPool pool;
    Audio3D a(pool, 32000);
    FakePlayer player;
    a.Attach(&player);
    ASSERT_EQ(a.Enable(1, 2), kOk);
    const auto set = Move(1, 5, 5, 5);
    EXPECT_EQ(a.SetPosition(&set), kOk);
    EXPECT_FLOAT_EQ(a.source(0).current[0], 0.0f) << "melody-positioned: no effect";

    // The distance comes before the angles here: 2 at 90 degrees lands on x = 2.
    Event3DRecord e{sizeof e, 3, 0, 1000, 2.0, 90.0, 0.0};
    ASSERT_EQ(a.Event(&e), kOk);
    EXPECT_EQ(a.source(1).steps, 8);
    EXPECT_NEAR(a.source(1).target[0], 2.0f, 1e-5);
    // One of eight steps leaves the move unfinished, at x = 0.25, which the next event needs.
    a.StepAll();
    // A new event while moving first jumps to the old target.
    Event3DRecord next{sizeof next, 3, 0, 0, 1.0, 0.0, 0.0};
    ASSERT_EQ(a.Event(&next), kOk);
    EXPECT_NEAR(a.source(1).current[0], 2.0f, 1e-5);
    EXPECT_EQ(a.source(1).steps, 1);
    // A move without duration has velocity 0, although its target differs from the current
    // position.
    EXPECT_FLOAT_EQ(a.source(1).velocity[0], 0.0f);

    Event3DRecord outside{sizeof outside, 10, 0, 0, 1.0, 0.0, 0.0};
    EXPECT_EQ(a.Event(&outside), kStepFailure);
    EXPECT_EQ(a.Event(nullptr), kStepFailure);

    // The last event's single step is still pending, so this also shows that a reset drops
    // unfinished moves.
    ASSERT_EQ(a.ResetAll(), kOk);
    EXPECT_FLOAT_EQ(a.source(1).current[0], 0.0f);
    EXPECT_EQ(a.source(1).steps, 0);
}

}  // namespace
