// Sound output sinks: pacing, the WAV file and the SDL dummy device.
#include "platform/sound/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/sys/debug.h"
#include "platform/sys/tests/scratch_folder.h"

namespace {

struct Counter {
    std::atomic<int> frames{0};
    std::atomic<int16_t> next{0};
};

void CountingPull(void* user, int16_t* samples, int frames)
{
    auto* counter = static_cast<Counter*>(user);
    for (int i = 0; i < frames * 2; ++i)
        samples[i] = counter->next++;
    counter->frames += frames;
}

// A loaded machine may keep a sink's thread from running for a long while.
bool WaitForFrames(const Counter& counter, int frames)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counter.frames.load() < frames) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AudioOutput, WavSinkWritesWhatWasPulledBehindAHeader)
{
    // A folder of its own: the same test may run at once from another build.
    const plat::test::ScratchFolder scratch("audio_output_test");
    ASSERT_FALSE(scratch.native().empty());
    const std::string path = scratch.native() + "/out.wav";
    Counter counter;
    {
        auto output = plat::OpenWavAudioOutput({8000, 2, 80}, &CountingPull, &counter, path);
        ASSERT_TRUE(output);
        ASSERT_TRUE(output->start());
        // A stop before the sink's thread has run pulls nothing at all.
        ASSERT_TRUE(WaitForFrames(counter, 80));
        output->stop();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    const uint32_t dataBytes = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
    EXPECT_EQ(dataBytes, uint32_t(counter.frames.load()) * 4);
    EXPECT_EQ(bytes.size(), 44u + dataBytes);
    ASSERT_GE(dataBytes, 4u);
    EXPECT_EQ(bytes[44] | bytes[45] << 8, 0);
    EXPECT_EQ(bytes[46] | bytes[47] << 8, 1);
}

TEST(AudioOutput, NullSinkPullsAtTheRealTimePace)
{
    Counter counter;
    auto output = plat::OpenNullAudioOutput({8000, 2, 80}, &CountingPull, &counter);
    ASSERT_TRUE(output);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(output->start());
    ASSERT_TRUE(WaitForFrames(counter, 1600));
    output->stop();
    const auto ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const int after = counter.frames.load();
    // The first pull comes at once and each next one a 10 ms period later,
    // however long the machine kept this thread from looking: never more
    // than the time that really passed allows, where a free-running loop
    // would have the 1600 frames in far less than their 200 ms.
    EXPECT_LE(after, 80 + int(ran.count() * 8000 / 1000000));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(counter.frames.load(), after) << "a pull ran after stop";
}

// The played frames are the clock a test host runs a page's melody by: each
// sink counts exactly what it pulled, the WAV file holding as many.
TEST(AudioOutput, FramesPlayedCountWhatEachSinkPulled)
{
    const plat::test::ScratchFolder scratch("audio_output_test");
    ASSERT_FALSE(scratch.native().empty());
    const std::string path = scratch.native() + "/played.wav";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const bool wav : {true, false}) {
        SCOPED_TRACE(wav ? "wav" : "sdl dummy");
        Counter counter;
        const uint64_t before = plat::AudioFramesPlayed();
        {
            auto output = wav ? plat::OpenWavAudioOutput({8000, 2, 80}, &CountingPull, &counter, path)
                              : plat::OpenSdlAudioOutput({32000, 2, 512}, &CountingPull, &counter);
            ASSERT_TRUE(output);
            ASSERT_TRUE(output->start());
            ASSERT_TRUE(WaitForFrames(counter, 3 * output->format().framesPerPull));
            output->stop();
            EXPECT_EQ(plat::AudioFramesPlayed() - before, uint64_t(counter.frames.load()));
        }
        if (wav) {
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            EXPECT_EQ(uint64_t(in.tellg()), 44 + (plat::AudioFramesPlayed() - before) * 4);
        }
    }
}

TEST(AudioOutput, RefusesAFormatWithoutFrames)
{
    Counter counter;
    EXPECT_FALSE(plat::OpenNullAudioOutput({8000, 2, 0}, &CountingPull, &counter));
    EXPECT_FALSE(plat::OpenNullAudioOutput({8000, 2, 80}, nullptr, &counter));
}

TEST(AudioOutput, SdlDummyDriverPulls)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(plat::AudioOutputDeviceNames().empty()) << "the driver's one device is listed";
    Counter counter;
    auto output = plat::OpenSdlAudioOutput({32000, 2, 512}, &CountingPull, &counter);
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->start());
    EXPECT_TRUE(WaitForFrames(counter, 1));
    output->stop();
}

// The terminal is the user's: what the sound system has to say about a
// missing device goes to the log.
TEST(AudioOutput, ADeviceThatCannotOpenWritesNothingToTheTerminal)
{
    std::string logged;
    const plat::DebugSink before = plat::SetDebugSink([&](std::string_view text) { logged += text; });
    const plat::test::ScratchFolder scratch("audio_output_test");
    const std::string caught = scratch.native() + "/stderr.txt";
    const int saved = dup(2);
    const int file = open(caught.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    Counter counter;
    (void)plat::OpenSdlAudioOutput({32000, 2, 512}, &CountingPull, &counter);
    (void)plat::AudioOutputDeviceNames();
    dup2(saved, 2);
    close(saved);
    plat::SetDebugSink(before);
    std::ifstream in(caught);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, "") << "logged: " << logged;
}

}  // namespace
