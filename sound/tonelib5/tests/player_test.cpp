// Stream players of the earlier library, pulling a test plug-in through a
// headless output that plays at the real-time pace.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/tonelib5/tests/install.h"
#include "sound/tonelib5/tl5_player.h"
#include "sound/tonelib5zq/tl_error_texts.h"

namespace {

// Collects the events a player raises. They arrive on the output's thread while the test reads
// them on its own, hence the lock.
struct Events {
    std::mutex lock;
    std::vector<int32_t> seen;
    // Static, so that it fits a plain callback pointer; the object itself comes back through
    // `user`.
    static void Record(int32_t event, void* user)
    {
        auto& e = *static_cast<Events*>(user);
        std::lock_guard hold(e.lock);
        e.seen.push_back(event);
    }
    // Hands out a copy, so the caller can compare it without holding the lock.
    std::vector<int32_t> Seen()
    {
        std::lock_guard hold(lock);
        return seen;
    }
};

tl5::PlayerParameters Parameters(int32_t count, int32_t delayMs)
{
    // Everything not set below stays zero.
    tl5::PlayerParameters p{};
    p.size = sizeof p;
    for (auto& pair : p.channels)
        pair[0] = -1;
    p.notificationCount = count;
    p.delayMs = delayMs;
    p.gainA = p.gainB = 1.0f;
    return p;
}

// Gives each test a freshly installed library, with the plug-in in its default place, and a record
// of the events. The install is a member, so it outlives TearDown, where the media resource is
// freed through its table.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("NEXASIM_AUDIO", "null", 1);
        ASSERT_NE(in.api, nullptr);
    }
    void TearDown() override
    {
        // A test that frees the resource itself has to set `media` to null or make a new one, or
        // it would be freed twice here.
        if (media)
            in.api->mediaResource.Free(media);
    }
    // Makes a player that reports to `events`, and a media resource left in `media` but not yet
    // set on the player. `blocks` becomes the melody's fifth byte, the number of blocks the
    // plug-in plays; 0 leaves that byte out. An earlier resource in `media` is overwritten, so it
    // must be freed first.
    TlHandle Player(int32_t count, int32_t delayMs, int blocks)
    {
        const auto p = Parameters(count, delayMs);
        TlHandle player = in.api->player.Create(&p, 0);
        if (!player)
            return nullptr;
        const tl5::PlayerEventRecord record{tl5::kPlayerEventRecordSize, Events::Record, &events};
        in.api->player.SetEventCallback(player, &record);
        const uint8_t melody[5] = {'m', 'e', 'l', 'o', uint8_t(blocks)};
        media = in.api->mediaResource.CreateFromMemory(melody, blocks ? 5 : 4);
        return player;
    }
    // A loaded machine may hold the output's thread back for seconds; a
    // player that gets there ends the wait at once.
    bool WaitForState(TlHandle player, int32_t state, int ms = 30000)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            if (in.api->player.GetState(player) == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Blocks the test plug-in rendered after its melody ended.
    int32_t BlocksAfterEnd() { return Fake("FakeBlocksAfterEnd"); }
    // Loading the same file again gives the image the library already holds, so the probe sees the
    // library's own plug-in player. -1 also stands for a plug-in that could not be loaded.
    int32_t Fake(const char* name)
    {
        plat::Library plugin;
        if (!plugin.load((in.root / "test.so").string()))
            return -1;
        return plugin.function<int32_t (*)()>(name)();
    }
    Install in{"player", nullptr, "test.so"};
    Events events;
    TlHandle media = nullptr;
};

TEST_F(PlayerTest, MelodyPlaysToItsEndAndTheOutputDrains)
{
    // Four notification blocks and a delay of 256 ms, which makes a ring of 16384 samples, with a
    // melody of two blocks.
    TlHandle player = Player(4, 256, 2);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(in.api->player.GetState(player), 1);
    // State 1 has no data to play; setting a resource moves the player to 2, from which it can
    // start.
    EXPECT_EQ(in.api->player.Play(player), -14) << "no data yet";
    EXPECT_STREQ(in.api->player.GetErrorText(player), kTlErrorTexts[2]);
    int32_t value = 0;
    EXPECT_EQ(in.api->player.GetProperty(player, 1, &value), 0);
    EXPECT_EQ(in.api->player.GetProperty(player, 7, &value), -3);
    ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
    EXPECT_EQ(in.api->player.GetState(player), 2);
    ASSERT_EQ(in.api->player.Play(player), 0);
    EXPECT_EQ(in.api->player.SetMediaResource(player, media), -14) << "not while playing";
    ASSERT_TRUE(WaitForState(player, 4));
    // The drain takes the four notification blocks and the ring's 16384 / 4096 = 4. The plug-in
    // does not count the block in which the melody ended, so 7 are left.
    EXPECT_EQ(BlocksAfterEnd(), 7) << "8 blocks after the end, counting the one it ended in";
    EXPECT_EQ(events.Seen(), (std::vector<int32_t>{1, 3}));

    // A second play without a seek is a restart; after a seek it is a
    // start again.
    ASSERT_EQ(in.api->player.Seek(player, 0), 0);
    ASSERT_EQ(in.api->player.Play(player), 0);
    ASSERT_TRUE(WaitForState(player, 4));
    EXPECT_EQ(in.api->player.Stop(player), -14) << "not playing";
    ASSERT_EQ(in.api->player.Seek(player, 0), 0);
    ASSERT_EQ(in.api->player.Play(player), 0);
    EXPECT_EQ(in.api->player.Seek(player, 0), -14) << "not while playing";
    EXPECT_EQ(in.api->player.Stop(player), 0);
    EXPECT_EQ(in.api->player.GetState(player), 2);
    EXPECT_EQ(Fake("FakeState"), 2) << "the plug-in's player was stopped too";
    ASSERT_EQ(in.api->player.Play(player), 0);
    EXPECT_EQ(in.api->player.Stop(player), 0);
    // In order: the first play started and ended (1, 3), the play after a seek did the same (1,
    // 3), the next was started and stopped (1, 5), and the last, without a seek, was a restart and
    // was stopped (6, 5).
    EXPECT_EQ(events.Seen(), (std::vector<int32_t>{1, 3, 1, 3, 1, 5, 6, 5}));
    EXPECT_EQ(in.api->player.Free(player), 0);
}

// An application that lets its player go when told the melody ended does
// so on the output's thread, inside the notice.
TEST_F(PlayerTest, APlayerMayBeFreedWhenItTellsItsMelodyEnded)
{
    // `freed` is written on the output's thread and polled by the test, so it is atomic. It also
    // keeps a second end event from freeing the handle again.
    struct FreeOnEnd {
        const SoundLibraryQto5API* api;
        TlHandle player;
        std::atomic<bool> freed{false};
        static void Record(int32_t event, void* user)
        {
            auto& f = *static_cast<FreeOnEnd*>(user);
            if (event == 3 && !f.freed)
                f.freed = f.api->player.Free(f.player) == 0;
        }
    };
    TlHandle player = Player(4, 256, 2);
    ASSERT_NE(player, nullptr);
    FreeOnEnd f{in.api, player};
    const tl5::PlayerEventRecord record{tl5::kPlayerEventRecordSize, FreeOnEnd::Record, &f};
    // Replaces the callback that Player() set, so `events` hears nothing in this test.
    ASSERT_EQ(in.api->player.SetEventCallback(player, &record), 0);
    ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
    ASSERT_EQ(in.api->player.Play(player), 0);
    // Polls the flag and not the player's state, since the handle may be gone at any moment.
    for (int waited = 0; waited < 30000 && !f.freed; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(f.freed);
}

// A play while the melody plays is refused, and the melody plays on to its
// end untouched: no stop on request and no second start.
TEST_F(PlayerTest, PlayWhilePlayingIsRefusedAndThePlayGoesOn)
{
    TlHandle player = Player(4, 256, 2);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
    ASSERT_EQ(in.api->player.Play(player), 0);
    EXPECT_EQ(in.api->player.Play(player), -14);
    EXPECT_STREQ(in.api->player.GetErrorText(player), kTlErrorTexts[2]);
    EXPECT_EQ(in.api->player.GetState(player), 3);
    ASSERT_TRUE(WaitForState(player, 4));
    // A stop would have added a 5 and a restart a 6.
    EXPECT_EQ(events.Seen(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(in.api->player.Free(player), 0);
}

TEST_F(PlayerTest, EmptyResourceEndsAtOnceAndShortRingsDrainSooner)
{
    // The player gets a buffer that was never loaded, not the resource Player() made. With no
    // block count the plug-in would not raise its end event, so the 3 seen here comes from the
    // library.
    TlHandle empty = Player(2, 0, 0);
    TlHandle buffer = in.api->mediaResource.CreateBuffer(16);
    ASSERT_EQ(in.api->player.SetMediaResource(empty, buffer), 0);
    ASSERT_EQ(in.api->player.Play(empty), 0);
    ASSERT_TRUE(WaitForState(empty, 4));
    EXPECT_EQ(events.Seen(), (std::vector<int32_t>{1, 3}));
    in.api->player.Free(empty);
    in.api->mediaResource.Free(buffer);
    // Freed now because the next Player() call overwrites `media`.
    in.api->mediaResource.Free(media);

    TlHandle player = Player(2, 0, 1);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
    ASSERT_EQ(in.api->player.Play(player), 0);
    // With no delay the ring is 8192 samples, two blocks of 4096. Two notification blocks and
    // those two make four, less the one the melody ended in.
    ASSERT_TRUE(WaitForState(player, 4));
    // Two notification blocks and a ring of two blocks.
    EXPECT_EQ(BlocksAfterEnd(), 3);
    in.api->player.Free(player);
}

// A delay before the rings or beyond what they can index is refused before
// anything plays; the player stays ready.
TEST_F(PlayerTest, DelaysTheRingsCannotHoldAreRefused)
{
    // The error text tells more than the result: a negative delay gives the general -14 with text
    // 24, while the huge one gives -4 with text 5, the code that PlayerResult also turns into -4.
    const struct {
        int32_t delayMs;
        int32_t result, text;
    } rows[] = {{-1, -14, 24}, {INT32_MAX, -4, 5}};
    for (const auto& row : rows) {
        TlHandle player = Player(4, row.delayMs, 2);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
        EXPECT_EQ(in.api->player.Play(player), row.result) << row.delayMs;
        EXPECT_STREQ(in.api->player.GetErrorText(player), tl5::PlayerErrorText(row.text));
        EXPECT_EQ(in.api->player.GetState(player), 2);
        EXPECT_EQ(in.api->player.Free(player), 0);
        // Each row makes its own resource, and null keeps TearDown from freeing the last one
        // again.
        in.api->mediaResource.Free(media);
        media = nullptr;
    }
    EXPECT_TRUE(events.Seen().empty());
}

// Placed by the application at one metre to the right, the whole output
// is heard from there: the plug-in's left ring (1000) and channel 0 (2000)
// at 0.6 of full level on the right, nothing on the left.
TEST_F(PlayerTest, AttachedThreeDObjectPlacesTheMelody)
{
    // Overrides the silent output chosen in SetUp and has to be set before Play. The file lies in
    // the install folder and is removed with it.
    const std::string wave = (in.root / "out.wav").string();
    ::setenv("NEXASIM_AUDIO", ("wav:" + wave).c_str(), 1);
    TlHandle player = Player(2, 0, 6);
    ASSERT_NE(player, nullptr);
    const Audio3DAPI& a = in.api->audio3d;
    TlHandle placed = a.Create();
    ASSERT_EQ(a.Enable(placed, 2, 1), 0);
    tl5::Position3DRecord at{};
    at.size = sizeof at, at.mode = 1, at.cartesian = 1, at.x = 1;
    ASSERT_EQ(a.SetPosition(placed, &at), 0);
    // Attached before the play starts, so the melody is placed from its first block.
    ASSERT_EQ(in.api->player.Attach3D(player, placed), 0);
    ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
    ASSERT_EQ(in.api->player.Play(player), 0);
    ASSERT_TRUE(WaitForState(player, 4));
    EXPECT_EQ(in.api->player.Detach3D(player), 0);
    in.api->player.Free(player);
    a.Free(placed);
    // Read after the player has been freed, when it no longer plays into the file.
    std::ifstream file(wave, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::map<std::pair<int16_t, int16_t>, int> seen;
    // Skips the 44 bytes of a plain wave header, then takes frames of two 16-bit samples; a
    // cut-off frame at the end is left out.
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4) {
        int16_t v[2];
        std::memcpy(v, bytes.data() + i, 4);
        ++seen[{v[0], v[1]}];
    }
    // Silence before and after the melody could outnumber its frames, so it is taken out before
    // the most common pair is sought.
    seen.erase({0, 0});
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& x, const auto& y) { return x.second < y.second; });
    // Checked before the pair is read, as an all-silent file leaves the map empty.
    ASSERT_NE(most, seen.end()) << "silent";
    // 1000 + 2000 = 3000, and 0.6 of that is 1800.
    EXPECT_EQ(most->first, std::make_pair(int16_t(0), int16_t(1800)));
}

TEST(StreamMix, PlayerResults)
{
    // Indexed by player code. Several codes share a result, so the way back is not exact: the
    // plug-in's -6 becomes code 9 and returns as -6, but its -2 becomes code 7 and returns as -14.
    const int32_t expected[16] = {0, -3, -14, -2, -2, -4, -1, -14, -5, -6, -7, -8, -14, -10, -12, -14};
    for (int code = 0; code < 16; ++code)
        EXPECT_EQ(tl5::PlayerResult(code), expected[code]) << code;
}

TEST(StreamMix, DelayRingsOfTheKernelsParameters)
{
    // 256 ms at 32000 samples a second are 8192 samples; the ring adds two blocks of 4096 to the
    // delay. For 100 ms, 3200 + 8192 = 11392 goes down to the whole blocks in it, 8192.
    EXPECT_EQ(tl5::DelayRings(256, 32000).delay, 8192);
    EXPECT_EQ(tl5::DelayRings(256, 32000).length, 16384);
    EXPECT_EQ(tl5::DelayRings(0, 32000).length, 8192);
    EXPECT_EQ(tl5::DelayRings(100, 32000).length, 8192) << "3200 + 8192 rounded down";
}

TEST(StreamMix, SumsClampToSixteenBits)
{
    std::vector<int32_t> blocks[8];
    const int32_t* channels[8];
    for (int c = 0; c < 8; ++c) {
        // Samples carry eight fraction bits, so 100000 << 8 is far above the 16-bit range yet
        // still fits in 32 bits.
        blocks[c].assign(4, c == 0 ? 100000 << 8 : c == 1 ? -(100000 << 8) : 0);
        channels[c] = blocks[c].data();
    }
    EXPECT_EQ(tl5::StreamPlayer::MixSample(0, channels, 0, 0), 0) << "channels 0 and 1 cancel";
    // The lower limit is -32767 and not -32768, the mirror of the upper one.
    EXPECT_EQ(tl5::StreamPlayer::MixSample(0, channels, 1, 0), -32767);
    EXPECT_EQ(tl5::StreamPlayer::MixSample(40000 << 8, channels, 2, 0), 32767);
    EXPECT_EQ(tl5::StreamPlayer::MixSample(1000 << 8, channels, 2, 0), 1000);
    // The same count as before keeps the vector's storage, so channels[2] still points at it. The
    // channel enters at 0.7071, making 1414 of 2000.
    blocks[2].assign(4, 2000 << 8);
    EXPECT_EQ(tl5::StreamPlayer::MixSample(0, channels, 2, 0), int32_t(0.70710677 * (2000 << 8)) >> 8);
}

}  // namespace

// Loaded while the process shows no window, the library has none to play
// for: a play fails and says so, and no output is opened.
TEST(StreamPlayerWindow, NoWindowInFrontAtLoadRefusesPlay)
{
    ::setenv("NEXASIM_AUDIO", "null", 1);
    // A window left by another test would be found in front and make the play succeed.
    ASSERT_EQ(plat::WindowChildren(plat::kNoWindow).size(), 0u);
    Install in{"windowless", nullptr, "test.so", true};
    ASSERT_NE(in.api, nullptr);
    const auto p = Parameters(4, 0);
    TlHandle player = in.api->player.Create(&p, 0);
    ASSERT_NE(player, nullptr);
    const uint8_t melody[5] = {'m', 'e', 'l', 'o', 2};
    TlHandle media = in.api->mediaResource.CreateFromMemory(melody, 5);
    ASSERT_EQ(in.api->player.SetMediaResource(player, media), 0);
    // The result is the general -14, so the text is what names the cause: number 20, the code
    // AcquireDevice gives without a window. The player stays ready in state 2.
    EXPECT_EQ(in.api->player.Play(player), -14);
    EXPECT_STREQ(in.api->player.GetErrorText(player), kTlErrorTexts[20]);
    EXPECT_EQ(in.api->player.GetState(player), 2);
    EXPECT_EQ(in.api->player.Free(player), 0);
    EXPECT_EQ(in.api->mediaResource.Free(media), 0);
}
