// The sound output under the stream players and the sound-output module:
// devices shared by key, each one platform output that mixes the looping
// buffers playing on it, and the buffers themselves, one stereo buffer and
// a mono buffer per 3D source placed around the listener.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/loop/window.h"
#include "platform/sound/audio_output.h"
#include "platform/sys/thread.h"

namespace tl5 {

// Buffer flags: current-position reporting, global focus and position
// notification, and 3D control for the source buffers; the location adds
// its own flag.
inline constexpr uint32_t kStereoBufferFlags = 0x18100;
inline constexpr uint32_t k3DBufferFlags = 0x18110;
uint32_t LocationFlag(int32_t location);

// Where a 3D buffer starts playing, in samples (byte 2000 of 16-bit mono).
inline constexpr int32_t k3DStartSample = 1000;
inline constexpr float kMinDistance = 0.6f;
inline constexpr float kMaxDistance = 12.75f;

class StreamBuffers;

// A device of one key, shared by every player that names the key.
class SoundDevice {
public:
    SoundDevice(int32_t key, int32_t rate) : key_(key), rate_(rate) {}
    ~SoundDevice();
    // Opens and starts the output; false when the platform refuses it.
    bool Open();
    [[nodiscard]] int32_t key() const { return key_; }
    [[nodiscard]] int32_t rate() const { return rate_; }
    // The listener: no Doppler shift, distance rolls off at 1.0.
    [[nodiscard]] float rolloff() const { return rolloff_; }
    [[nodiscard]] float doppler() const { return doppler_; }
    void Play(StreamBuffers* buffers);
    // No pull mixes the buffers once this returns.
    void Halt(StreamBuffers* buffers);

    int32_t references = 0;

private:
    static void Pull(void* user, int16_t* samples, int frames);
    int32_t key_, rate_;
    float rolloff_ = 1.0f, doppler_ = 0.0f;
    std::mutex lock_;
    std::vector<StreamBuffers*> playing_;
    std::vector<int32_t> mix_;
    std::unique_ptr<plat::AudioOutput> output_;
};

// The devices of one module, under its device-list lock, and the window
// the module found in front when it was loaded: a device is made only for
// a window.
struct DeviceList {
    std::mutex lock;
    std::vector<std::unique_ptr<SoundDevice>> devices;
    plat::WindowHandle window = plat::kNoWindow;
};

// The window in front: the top level of this thread's focus, else the
// topmost shown top-level window, else the topmost one still hidden (the
// kernel may load a module while its frame is being made). kNoWindow when
// the process has no window.
plat::WindowHandle ForegroundWindow();

inline constexpr int32_t kNoWindowCode = 20;
// Shares the device of `key` or makes one: 0, 20 when the list has no
// window, or 21 when no output opens.
int32_t AcquireDevice(DeviceList& list, int32_t key, int32_t rate, SoundDevice** out);
void ReleaseDevice(DeviceList& list, SoundDevice* device);

// The gains of a mono source at `position` (head-relative, in metres) on
// the left and right output.
void SourceGains(const float position[3], float rolloff, float gains[2]);

// The looping buffers of a player: count blocks each, the stereo buffer and
// its 3D buffers advanced together, signalling each block they have played.
class StreamBuffers {
public:
    StreamBuffers(SoundDevice& device, int32_t location, int32_t blockFrames, int32_t count);
    ~StreamBuffers();
    StreamBuffers(const StreamBuffers&) = delete;
    StreamBuffers& operator=(const StreamBuffers&) = delete;

    // One mono buffer per source, silent and at the listener.
    void Create3D(int32_t sources);
    [[nodiscard]] int32_t sources() const { return int32_t(mono_.size()); }
    // False for a source without a buffer.
    bool Place(int32_t source, const float position[3], const float velocity[3]);
    [[nodiscard]] bool Start();
    void Stop();
    // Waits until a block has played; false when woken to stop.
    bool WaitForBlock();
    void Wake();
    int16_t* Block(int32_t position) { return stereo_.data() + 2 * position; }
    int16_t* Block3D(int32_t source, int32_t position) { return mono_[size_t(source)].samples.data() + position; }
    [[nodiscard]] int32_t blockFrames() const { return block_; }
    [[nodiscard]] int32_t frames() const { return int32_t(stereo_.size() / 2); }
    [[nodiscard]] uint32_t stereoFlags() const { return kStereoBufferFlags | LocationFlag(location_); }
    [[nodiscard]] uint32_t flags3D() const { return k3DBufferFlags | LocationFlag(location_); }
    [[nodiscard]] SoundDevice& device() const { return device_; }

    // The device's side: adds `frames` frames into a 32-bit stereo mix.
    void MixInto(int32_t* mix, int frames);

private:
    struct Mono {
        std::vector<int16_t> samples;
        float position[3] = {}, velocity[3] = {};
        int32_t play = k3DStartSample;
    };
    SoundDevice& device_;
    int32_t location_;
    int32_t block_;
    std::vector<int16_t> stereo_;
    std::vector<Mono> mono_;
    int32_t play_ = 0;
    int32_t played_ = 0;  // blocks played and not yet waited for
    bool woken_ = false;
    bool playing_ = false;
    std::mutex lock_;
    std::condition_variable signal_;
};

// Run states of a sound thread: a positive number counts the blocks still
// to play after the end.
inline constexpr int32_t kRun = -1;
inline constexpr int32_t kFinished = 0;
inline constexpr int32_t kStopRequested = -2;
inline constexpr int32_t kRunError = -3;

// The box a sound thread shows, once, when rendering a block fails.
void ShowRenderFailure();

// What a stream holds only while it plays, and the sound thread that keeps
// it playing: the channel table, its blocks and the two delay rings.
class SoundStream {
protected:
    // Tells a running sound thread to stop and waits for it without holding
    // the lock, which the thread takes for every block it renders.
    void StopThread();
    // Waits until the next block is due: false when the thread is to end.
    bool AwaitBlock();
    // Stops and gives back the output and the blocks of the last play.
    void ReleasePlaying(DeviceList& devices);
    // The sound thread's loop: each block, as it comes due, is rendered
    // under the lock; a failed block is shown once, handed to `failed` and
    // ends the run as an error.
    template <typename Render, typename Failed>
    void RenderWhileDue(Render render, Failed failed)
    {
        while (AwaitBlock()) {
            std::lock_guard hold(lock_);
            if (const int32_t code = render(); code != 0) {
                ShowRenderFailure();
                failed(code);
                run_ = kRunError;
            }
        }
    }

    SoundDevice* device_ = nullptr;
    std::unique_ptr<StreamBuffers> buffers_;
    int32_t* table_[12] = {};
    // Allocated at play without throwing, so that a refused allocation is
    // reported rather than ending the process.
    struct FreeSamples {
        void operator()(int32_t* p) const { std::free(p); }
    };
    std::unique_ptr<int32_t[], FreeSamples> block_, rings_;
    plat::Thread thread_;
    std::atomic<int32_t> run_{kFinished};
    std::recursive_mutex lock_;
};

}  // namespace tl5
