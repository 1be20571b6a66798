// Devices shared by key, and what the stereo and 3D buffers add into a
// device's mix, pulled by hand from a device that has no output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <vector>

#include "sound/modules/tests/front_window.h"
#include "sound/tonelib5/tl5_output.h"

namespace {

// Two requests for key 0 share one device with two references, and key 7 gets its own.
TEST(SoundOutput, DevicesAreSharedByKey)
{
    ::setenv("NEXASIM_AUDIO", "null", 1);
    tl5::DeviceList list;
    tl5::SoundDevice *a = nullptr, *b = nullptr, *c = nullptr;
    // Without a window the request fails with code 20 and leaves no half-made device in the list.
    EXPECT_EQ(tl5::AcquireDevice(list, 0, 32000, &a), 20) << "no window";
    EXPECT_TRUE(list.devices.empty());
    const sound_test::FrontWindow front;
    list.window = tl5::ForegroundWindow();
    ASSERT_EQ(list.window, front.handle);
    ASSERT_EQ(tl5::AcquireDevice(list, 0, 32000, &a), 0);
    ASSERT_EQ(tl5::AcquireDevice(list, 0, 32000, &b), 0);
    ASSERT_EQ(tl5::AcquireDevice(list, 7, 32000, &c), 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->references, 2);
    EXPECT_EQ(a->rolloff(), 1.0f);
    EXPECT_EQ(a->doppler(), 0.0f);
    // The first release just lowers the count, as b still holds the device; the second one removes
    // it from the list.
    tl5::ReleaseDevice(list, a);
    EXPECT_EQ(list.devices.size(), 2u) << "still held once";
    tl5::ReleaseDevice(list, b);
    tl5::ReleaseDevice(list, c);
    EXPECT_TRUE(list.devices.empty());
}

// The window in front is the top level of the focus; without a focus the
// topmost shown window, and a hidden one only when no window is shown.
TEST(SoundOutput, ForegroundWindowOfTheProcess)
{
    // Relies on no window being left over from another test in the process.
    EXPECT_EQ(tl5::ForegroundWindow(), plat::kNoWindow);
    const sound_test::FrontWindow lower;
    ASSERT_TRUE(plat::WindowShow(lower.handle, false));
    EXPECT_EQ(tl5::ForegroundWindow(), lower.handle) << "hidden, but the only one";
    const sound_test::FrontWindow upper;
    ASSERT_TRUE(plat::WindowShow(upper.handle, false));
    EXPECT_EQ(tl5::ForegroundWindow(), upper.handle) << "topmost of the hidden";
    (void)plat::WindowShow(lower.handle, true);
    EXPECT_EQ(tl5::ForegroundWindow(), lower.handle) << "shown beats hidden";
    const plat::WindowHandle child = plat::WindowCreate({sound_test::FrontWindow::kClass, "", upper.handle, {0, 0, 10, 10}, true});
    ASSERT_NE(child, plat::kNoWindow);
    (void)plat::WindowFocusSet(child);
    // The upper window is still hidden and the lower one shown, so without the focus the lower
    // would be the answer.
    EXPECT_EQ(tl5::ForegroundWindow(), upper.handle) << "the focus's top level";
    (void)plat::WindowFocusSet(plat::kNoWindow);
}

TEST(SoundOutput, LocationFlags)
{
    tl5::SoundDevice device(0, 32000);
    // The 3D flags are the stereo flags plus 0x10 in every row. Location 2 adds 4 and location 4
    // adds 8, but 3 adds neither, so the low locations are values and not bits to combine; 0x40000
    // is passed through.
    const struct {
        int32_t location;
        uint32_t stereo, placed;
    } rows[] = {{0, 0x18100, 0x18110}, {2, 0x18104, 0x18114}, {4, 0x18108, 0x18118},
                {0x40000, 0x58100, 0x58110}, {3, 0x18100, 0x18110}};
    for (const auto& row : rows) {
        tl5::StreamBuffers buffers(device, row.location, 128, 2);
        EXPECT_EQ(buffers.stereoFlags(), row.stereo) << row.location;
        EXPECT_EQ(buffers.flags3D(), row.placed) << row.location;
    }
}

TEST(SoundOutput, SourcesArePannedAndRolledOff)
{
    float gains[2];
    // Distances fall between a least of 0.6 and a greatest of 12.75; with a rolloff of 1 the level
    // is 0.6 divided by the distance.
    const float atListener[3] = {0, 0, 0}, right[3] = {1, 0, 0}, ahead[3] = {0, 0, 0.3f}, far[3] = {0, 0, 30};
    // A centred source gets the square root of one half on each side, so its power stays the same
    // as when panned.
    tl5::SourceGains(atListener, 1.0f, gains);
    EXPECT_FLOAT_EQ(gains[0], gains[1]);
    EXPECT_NEAR(gains[0], 0.7071f, 1e-3);
    tl5::SourceGains(ahead, 1.0f, gains);
    EXPECT_NEAR(gains[0], 0.7071f, 1e-3) << "nearer than the least distance is as loud";
    tl5::SourceGains(right, 1.0f, gains);
    EXPECT_NEAR(gains[0], 0.0f, 1e-6);
    EXPECT_NEAR(gains[1], 0.6f, 1e-4) << "0.6 / (0.6 + 1 - 0.6)";
    tl5::SourceGains(far, 1.0f, gains);
    EXPECT_NEAR(gains[0], 0.7071f * 0.6f / 12.75f, 1e-4) << "no quieter beyond the greatest distance";
}

TEST(SoundOutput, StereoAndThreeDBuffersMixAndSignalBlocks)
{
    tl5::SoundDevice device(0, 32000);
    // Two blocks of 128 frames make a loop of 256.
    tl5::StreamBuffers buffers(device, 0, 128, 2);
    buffers.Create3D(2);
    ASSERT_TRUE(buffers.Start());
    {
        tl5::StreamBuffers other(device, 0, 128, 2);
        ASSERT_TRUE(other.Start());
        // The wait runs on another thread, because it blocks until a block has been mixed. MixInto
        // must therefore come before the get, which would otherwise not return.
        auto waited = std::async(std::launch::async, [&] { return other.WaitForBlock(); });
        EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout) << "none played yet";
        std::vector<int32_t> block(2 * 128, 0);
        other.MixInto(block.data(), 128);
        EXPECT_TRUE(waited.get());
    }
    const float right[3] = {1, 0, 0}, still[3] = {};
    EXPECT_TRUE(buffers.Place(1, right, still));
    EXPECT_FALSE(buffers.Place(2, right, still)) << "no third buffer";
    // The blocks of a buffer lie one after the other, so 256 frames written from block 0 fill the
    // whole loop.
    for (int i = 0; i < 256; ++i) {
        buffers.Block(0)[2 * i] = 100, buffers.Block(0)[2 * i + 1] = -100;
        buffers.Block3D(1, 0)[i] = int16_t(10 * i);
    }
    std::vector<int32_t> mix(2 * 128, 0);
    buffers.MixInto(mix.data(), 128);
    // The 3D buffer sits fully to the right and adds nothing on the left. On the right, frame 23
    // reads sample 255, giving -100 + 1530 = 1430, and frame 24 wraps to sample 0, giving -100.
    EXPECT_EQ(mix[0], 100 + 0);
    // The 3D buffers start 1000 samples in, here 232 of a 256-sample loop.
    for (int i : {0, 23, 24, 127})
        EXPECT_EQ(mix[size_t(2 * i + 1)], -100 + int32_t(0.6f * float(10 * ((232 + i) % 256)))) << i;
    EXPECT_TRUE(buffers.WaitForBlock()) << "a block played";
    buffers.Stop();
    // Cleared first, because MixInto adds to what the mix already holds.
    std::fill(mix.begin(), mix.end(), 0);
    buffers.MixInto(mix.data(), 128);
    EXPECT_EQ(mix[0], 0) << "stopped buffers add nothing";
}

}  // namespace
