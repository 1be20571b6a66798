// The sound-output module as the melody library binds it: loaded by file
// name, its streams rendered through a caller's callback into a wave file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sys/library.h"
#include "platform/ui/message_box.h"
#include "sound/modules/soundsink_api.h"
#include "sound/modules/tests/front_window.h"

namespace {

namespace fs = std::filesystem;

// What the render callback saw and writes.
struct Render {
    std::mutex lock;
    std::vector<const int32_t*> firstChannel;  // channel 0's pointer at each call
    int32_t dryLeft = 0, placed = 0, unplaced = 0, result = 0;
};
Render render;

int32_t Fill(int32_t, int32_t* const* channels, int32_t frames)
{
    std::lock_guard hold(render.lock);
    render.firstChannel.push_back(channels[2]);
    for (int32_t i = 0; i < frames; ++i) {
        channels[0][2 * i] = render.dryLeft << 8, channels[0][2 * i + 1] = 0;
        channels[1][2 * i] = channels[1][2 * i + 1] = 12345 << 8;  // never heard
        channels[2][2 * i] = channels[2][2 * i + 1] = render.placed << 8;
        for (int c = 3; c < 10; ++c)
            channels[c][2 * i] = channels[c][2 * i + 1] = render.unplaced << 8;
    }
    return render.result;
}

SoundsinkInitRecord Record(int32_t slots = 2, int32_t pool = 8, int32_t frames = 128)
{
    SoundsinkInitRecord r{};
    r.size = kSoundsinkInitRecordSize;
    r.streamSlots = slots;
    r.channelPool = pool;
    r.framesPerRender = frames;
    r.rate = 32000;
    r.gainA = r.gainB = 1.0f;
    r.render = Fill;
    return r;
}

class SoundsinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root);
        ::setenv("NEXASIM_AUDIO", ("wav:" + (root / "out.wav").string()).c_str(), 1);
        ASSERT_TRUE(module.load(NX_BIN_DIR "/Conf/Soundsink.so")) << module.error();
        auto entry = module.function<SoundsinkEntryProc>("SoundsinkEntry");
        ASSERT_NE(entry, nullptr);
        api = entry();
        ASSERT_EQ(api->size, kSoundsinkApiSize);
        std::lock_guard hold(render.lock);
        render.firstChannel.clear();
        render.dryLeft = render.placed = render.unplaced = render.result = 0;
    }
    void TearDown() override
    {
        if (api)
            api->terminate();
        module.unload();
        ::unsetenv("NEXASIM_AUDIO");
        fs::remove_all(root);
    }
    // Stereo frames of the wave file.
    std::vector<std::pair<int16_t, int16_t>> Frames() const
    {
        std::ifstream in(root / "out.wav", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::pair<int16_t, int16_t>> frames;
        for (size_t at = 44; at + 4 <= bytes.size(); at += 4) {
            int16_t v[2];
            std::memcpy(v, bytes.data() + at, 4);
            frames.emplace_back(v[0], v[1]);
        }
        return frames;
    }
    // Plays stream `s` until the callback has been called `calls` times,
    // for half a minute at most: a loaded machine may hold the output's
    // thread back for seconds.
    void PlayFor(int32_t s, size_t calls)
    {
        ASSERT_EQ(api->start(s), 0);
        for (int waited = 0; waited < 30000; waited += 10) {
            {
                std::lock_guard hold(render.lock);
                if (render.firstChannel.size() >= calls)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(api->stop(s), 0);
    }
    // Plays a stream rendering a dry 1000, a placed 1000 and unplaced 150s,
    // put by `source` at x = 150 hundredths, then unloads the module and gives
    // the frame the output holds most often.
    void PlayPlacedAtRight(int32_t source, std::pair<int16_t, int16_t>* most)
    {
        int32_t s = -1;
        ASSERT_EQ(api->createStream(&s), 0);
        ASSERT_EQ(api->enable3D(s, source, source), 0);
        SoundsinkPositionRecord p{};
        p.size = sizeof p, p.source = source, p.mode = 1, p.x = 150;
        ASSERT_EQ(api->set3DPosition(s, &p), 0);
        {
            std::lock_guard hold(render.lock);
            render.dryLeft = 1000, render.placed = 1000, render.unplaced = 150;
        }
        PlayFor(s, 32 * 6);
        ASSERT_EQ(api->terminate(), 0);
        module.unload();
        api = nullptr;
        std::map<std::pair<int16_t, int16_t>, int> seen;
        for (const auto& frame : Frames())
            ++seen[frame];
        const auto commonest = std::max_element(seen.begin(), seen.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_NE(commonest, seen.end());
        *most = commonest->first;
    }
    fs::path root = fs::temp_directory_path() / ("soundsink_" + std::to_string(::getpid()));
    sound_test::FrontWindow front;
    plat::Library module;
    const SoundsinkAPI* api = nullptr;
};

// Loaded while no window is in front, the module makes no output: a start
// fails (the stream's 20, which the API reports as -14), where the same
// start with a window in front plays (the tests below).
TEST(SoundsinkWindow, NoWindowInFrontAtLoadRefusesStart)
{
    ASSERT_EQ(plat::WindowChildren(plat::kNoWindow).size(), 0u);
    plat::Library module;
    ASSERT_TRUE(module.load(NX_BIN_DIR "/Conf/Soundsink.so")) << module.error();
    const SoundsinkAPI* api = module.function<SoundsinkEntryProc>("SoundsinkEntry")();
    ::setenv("NEXASIM_AUDIO", "null", 1);
    const SoundsinkInitRecord r = Record();
    ASSERT_EQ(api->initialise(&r), 0);
    int32_t stream = -1;
    ASSERT_EQ(api->createStream(&stream), 0);
    EXPECT_EQ(api->start(stream), -14);
    EXPECT_EQ(api->terminate(), 0);
    ::unsetenv("NEXASIM_AUDIO");
}

TEST_F(SoundsinkTest, InitialiseTakesOneGoodRecord)
{
    int32_t stream = 0;
    EXPECT_EQ(api->createStream(&stream), -1);
    EXPECT_EQ(api->start(0), -1);
    EXPECT_EQ(api->terminate(), -1);
    SoundsinkVersionRecord version{};
    version.size = 700;
    EXPECT_EQ(api->version(&version), -3);
    version.size = sizeof version;
    ASSERT_EQ(api->version(&version), 0);
    EXPECT_STREQ(version.version, "1.0.0.0");

    using Change = void (*)(SoundsinkInitRecord&);
    const Change refused[] = {
        [](SoundsinkInitRecord& r) { r.size = 48; },         [](SoundsinkInitRecord& r) { r.streamSlots = 0; },
        [](SoundsinkInitRecord& r) { r.streamSlots = 257; }, [](SoundsinkInitRecord& r) { r.channelPool = 33; },
        [](SoundsinkInitRecord& r) { r.channelPool = -1; },  [](SoundsinkInitRecord& r) { r.framesPerRender = 127; },
        [](SoundsinkInitRecord& r) { r.location = 1; },      [](SoundsinkInitRecord& r) { r.delayMs = -1; },
        [](SoundsinkInitRecord& r) { r.gainA = -0.5f; },     [](SoundsinkInitRecord& r) { r.gainB = -0.5f; },
        [](SoundsinkInitRecord& r) { r.render = nullptr; },
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        SoundsinkInitRecord r = Record();
        refused[i](r);
        EXPECT_EQ(api->initialise(&r), -14) << "change " << i;
    }
    EXPECT_EQ(api->initialise(nullptr), -14);
    SoundsinkInitRecord r = Record();
    r.location = 0x40000;
    ASSERT_EQ(api->initialise(&r), 0);
    EXPECT_EQ(api->initialise(&r), -14) << "already initialised";
    EXPECT_EQ(api->terminate(), 0);
    EXPECT_EQ(api->initialise(&r), 0) << "again after terminate";
}

// A negative rate makes a negative delay, which would write before the
// rings; a delay beyond what their index reaches cannot be allocated. Both
// starts fail and leave the stream stopped, ready for a good start.
TEST_F(SoundsinkTest, StartsTheRingsCannotHoldFail)
{
    const struct {
        int32_t rate, delayMs;
    } rows[] = {{-32000, 100}, {32000, INT32_MAX}};
    for (const auto& row : rows) {
        SoundsinkInitRecord r = Record(1);
        r.rate = row.rate, r.delayMs = row.delayMs;
        ASSERT_EQ(api->initialise(&r), 0);
        int32_t stream = -1;
        ASSERT_EQ(api->createStream(&stream), 0);
        EXPECT_EQ(api->start(stream), row.rate < 0 ? -14 : -4) << row.delayMs;
        EXPECT_EQ(api->stop(stream), -14) << "not playing";
        EXPECT_EQ(api->terminate(), 0);
    }
}

TEST_F(SoundsinkTest, StreamSlotsAndIndexes)
{
    const SoundsinkInitRecord r = Record(1);
    ASSERT_EQ(api->initialise(&r), 0);
    int32_t stream = -1, second = -1;
    EXPECT_EQ(api->createStream(nullptr), -3);
    ASSERT_EQ(api->createStream(&stream), 0);
    EXPECT_EQ(stream, 0);
    EXPECT_EQ(api->createStream(&second), -14) << "one slot";
    for (int32_t bad : {-1, 1, 256})
        EXPECT_EQ(api->start(bad), -2) << bad;
    EXPECT_EQ(api->stop(stream), -14) << "not playing";
    EXPECT_EQ(api->freeStream(stream), 0);
    EXPECT_EQ(api->freeStream(stream), -2);
    EXPECT_EQ(api->createStream(&second), 0) << "the slot is free again";
}

// A start while the stream plays is refused and the stream plays on: the
// callback keeps filling the same blocks, and one stop ends it.
TEST_F(SoundsinkTest, AStartWhilePlayingIsRefused)
{
    const SoundsinkInitRecord r = Record(1);
    ASSERT_EQ(api->initialise(&r), 0);
    int32_t s = -1;
    ASSERT_EQ(api->createStream(&s), 0);
    ASSERT_EQ(api->start(s), 0);
    EXPECT_EQ(api->start(s), -14);
    EXPECT_EQ(api->stop(s), 0) << "still playing";
    EXPECT_EQ(api->stop(s), -14);
}

TEST_F(SoundsinkTest, ThreeDObjectRefusals)
{
    const SoundsinkInitRecord r = Record(2, 3);
    ASSERT_EQ(api->initialise(&r), 0);
    int32_t a = -1, b = -1;
    ASSERT_EQ(api->createStream(&a), 0);
    ASSERT_EQ(api->createStream(&b), 0);
    EXPECT_EQ(api->enable3D(a, 1, 9), -3);
    EXPECT_EQ(api->enable3D(a, 1, 0), -3);
    EXPECT_EQ(api->enable3D(a, 3, 1), -3);
    ASSERT_EQ(api->enable3D(a, 1, 2), 0);
    EXPECT_EQ(api->enable3D(b, 2, 2), -14) << "one channel left in the pool";
    EXPECT_EQ(api->enable3D(a, 2, 3), 0) << "enabled again: the two channels go back first";
    EXPECT_EQ(api->enable3D(b, 1, 1), -14);
    SoundsinkPositionRecord p{};
    p.size = 52;
    p.source = 1;
    EXPECT_EQ(api->set3DPosition(a, &p), -14) << "a record of 64 bytes";
    p.size = sizeof p;
    EXPECT_EQ(api->set3DPosition(a, nullptr), -14);
    EXPECT_EQ(api->set3DPosition(b, &p), -14) << "not enabled";
    p.mode = 3;
    EXPECT_EQ(api->set3DPosition(a, &p), -14);
    p.mode = 1, p.source = 4;
    EXPECT_EQ(api->set3DPosition(a, &p), -14) << "three sources";
    p.source = 3;
    EXPECT_EQ(api->set3DPosition(a, &p), 0);
    SoundsinkCallbackRecord callback{11, nullptr, nullptr};
    EXPECT_EQ(api->set3DCallback(a, &callback), -3);
    callback.size = kSoundsinkCallbackRecordSize;
    EXPECT_EQ(api->set3DCallback(a, &callback), 0);
    EXPECT_EQ(api->set3DCallback(a, nullptr), 0);
    EXPECT_EQ(api->disable3D(a), 0);
    EXPECT_EQ(api->enable3D(b, 1, 3), 0) << "the channels are back";
}

// The callback fills a block of B frames in calls of F frames: B is the
// smallest multiple of F above 4095.
TEST_F(SoundsinkTest, BlocksAreTheFirstMultipleOfTheCallAbove4095)
{
    const struct {
        int32_t frames, callsPerBlock;
    } rows[] = {{128, 32}, {1000, 5}, {4096, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        const SoundsinkInitRecord r = Record(1, 8, row.frames);
        ASSERT_EQ(api->initialise(&r), 0);
        int32_t s = -1;
        ASSERT_EQ(api->createStream(&s), 0);
        {
            std::lock_guard hold(render.lock);
            render.firstChannel.clear();
        }
        PlayFor(s, size_t(row.callsPerBlock) * 2 + 1);
        std::lock_guard hold(render.lock);
        ASSERT_GT(render.firstChannel.size(), size_t(row.callsPerBlock));
        const int32_t* base = render.firstChannel[0];
        for (size_t i = 0; i < render.firstChannel.size(); ++i)
            EXPECT_EQ(render.firstChannel[i], base + 2 * row.frames * int32_t(i % size_t(row.callsPerBlock))) << i;
        ASSERT_EQ(api->terminate(), 0);
    }
}

// Channel 0 is placed at x = 150 hundredths, to the listener's right; the
// others and the dry mix stay in the stereo output.
TEST_F(SoundsinkTest, PlacedChannelsAreHeardFromTheirSource)
{
    const SoundsinkInitRecord r = Record(1);
    ASSERT_EQ(api->initialise(&r), 0);
    std::pair<int16_t, int16_t> most;
    ASSERT_NO_FATAL_FAILURE(PlayPlacedAtRight(1, &most));
    // Left: the dry 1000 and seven channels of 150 each side. Right: those
    // 7 × 150, and the source's 2000 at 0.6 / (0.6 + 1.5 - 0.6) of full level.
    EXPECT_EQ(most, std::make_pair(int16_t(2050), int16_t(1050 + 800)));
}

// Placed by the application, the whole output is heard from source 1 at
// the gains; the stereo output and the other sources are silent.
TEST_F(SoundsinkTest, ApplicationPlacementMixesAllIntoTheFirstSource)
{
    SoundsinkInitRecord r = Record(1);
    r.gainA = 0.5f;
    ASSERT_EQ(api->initialise(&r), 0);
    std::pair<int16_t, int16_t> most;
    ASSERT_NO_FATAL_FAILURE(PlayPlacedAtRight(2, &most)) << "source 2 is to the right, and silent";
    // (1000 dry + 2 × 1000 + 7 × 2 × 150) × 0.5 at the listener: 0.7071 a side.
    EXPECT_EQ(most, std::make_pair(int16_t(1803), int16_t(1803)));
}

TEST_F(SoundsinkTest, RenderFailureStopsTheStreamInError)
{
    const SoundsinkInitRecord r = Record(1);
    ASSERT_EQ(api->initialise(&r), 0);
    int32_t s = -1;
    ASSERT_EQ(api->createStream(&s), 0);
    {
        std::lock_guard hold(render.lock);
        render.result = 1;
    }
    std::atomic<int> boxes{0};
    const auto previous = plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest& box) -> std::optional<int> {
        if (box.caption == "DirectSound Sample" && (box.style & plat::ui::mb::IconMask) == plat::ui::mb::IconStop)
            ++boxes;
        return 1;
    });
    ASSERT_EQ(api->start(s), 0);
    for (int waited = 0; waited < 30000 && boxes == 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(boxes, 1) << "shown once";
    EXPECT_EQ(api->start(s), -14) << "in error, neither stopped nor playing";
    EXPECT_EQ(api->stop(s), -14);
    EXPECT_EQ(api->freeStream(s), 0);
    plat::ui::MessageBoxSetHook(previous);
}

}  // namespace
