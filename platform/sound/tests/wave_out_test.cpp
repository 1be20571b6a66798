// Wave output: buffers played in the order written, each reported once.
#include "platform/sound/wave_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/tests/scratch_folder.h"

namespace {

struct Played {
    std::mutex lock;
    std::vector<int32_t> order;
};

void Record(void* user, int32_t index)
{
    auto* played = static_cast<Played*>(user);
    std::lock_guard<std::mutex> hold(played->lock);
    played->order.push_back(index);
}

std::vector<int32_t> WaitFor(Played& played, size_t count)
{
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard<std::mutex> hold(played.lock);
            if (played.order.size() >= count) return played.order;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> hold(played.lock);
    return played.order;
}

TEST(WaveOut, BuffersPlayInOrderAndTheirSamplesReachTheSink)
{
    // A folder of its own: the same test may run at once from another build.
    const plat::test::ScratchFolder scratch("wave_out_test");
    ASSERT_FALSE(scratch.native().empty());
    const std::string path = scratch.native() + "/out.wav";
    setenv("NEXASIM_AUDIO", ("wav:" + path).c_str(), 1);
    Played played;
    constexpr size_t kHalfSecond = 8000;
    {
        auto out = plat::OpenWaveOut(8000, 2, Record, &played);
        ASSERT_TRUE(out);
        // Half a second each, so a loaded machine's sink cannot finish the
        // first before the test asks whether its index is still queued.
        std::vector<int16_t> first(kHalfSecond, 1000), second(kHalfSecond, -1000);
        ASSERT_TRUE(out->write(3, first.data(), first.size() * 2));
        EXPECT_FALSE(out->write(3, first.data(), first.size() * 2)) << "an index still queued";
        ASSERT_TRUE(out->write(4, second.data(), second.size() * 2));
        EXPECT_FALSE(out->write(5, nullptr, 8));
        EXPECT_EQ(WaitFor(played, 2), (std::vector<int32_t>{3, 4}));
        EXPECT_FALSE(out->playing(3));
        // A reset reports what it dropped.
        std::vector<int16_t> long_(8000 * 2 * 5, 7);
        ASSERT_TRUE(out->write(6, long_.data(), long_.size() * 2));
        EXPECT_TRUE(out->playing(6));
        out->reset();
        EXPECT_FALSE(out->playing(6));
        EXPECT_EQ(WaitFor(played, 3).back(), 6);
    }
    setenv("NEXASIM_AUDIO", "null", 1);
    EXPECT_TRUE(plat::OpenWaveOut(8000, 1, Record, &played)) << "mono";
    EXPECT_FALSE(plat::OpenWaveOut(8000, 3, Record, &played));
    EXPECT_FALSE(plat::OpenWaveOut(0, 2, Record, &played));
    EXPECT_FALSE(plat::OpenWaveOut(8000, 2, nullptr, &played));
    unsetenv("NEXASIM_AUDIO");
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sink may pull silence before the first write lands.
    size_t at = 44;
    int16_t sample = 0;
    for (; at + 2 <= bytes.size(); at += 2) {
        std::memcpy(&sample, bytes.data() + at, 2);
        if (sample != 0) break;
    }
    ASSERT_GE(bytes.size(), at + 4 * kHalfSecond);
    EXPECT_EQ(sample, 1000) << "the first buffer's samples come first";
    std::memcpy(&sample, bytes.data() + at + 2 * kHalfSecond - 2, 2);
    EXPECT_EQ(sample, 1000);
    std::memcpy(&sample, bytes.data() + at + 2 * kHalfSecond, 2);
    EXPECT_EQ(sample, -1000);
}

}  // namespace
