// tonelib5's stream players: each owns a player of the plug-in, pulls its
// ten channels in blocks of 4096 samples on a sound thread of its own and
// keeps them streaming through a looping output buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sys/thread.h"
#include "sound/modules/toneplug5_api.h"
#include "sound/tonelib5/tl5_audio3d.h"
#include "sound/tonelib5/tl5_output.h"

namespace tl5 {

struct MediaResource;

struct PlayerParameters {
    uint32_t size;  // 168
    int32_t passed[3];
    int32_t deviceKey;
    int32_t location;
    int32_t channels[16][2];
    int32_t notificationCount;
    int32_t delayMs;
    float gainA, gainB;
};
static_assert(sizeof(PlayerParameters) == 168);

using PlayerEventProc = void (*)(int32_t event, void* user);
struct PlayerEventRecord {
    uint32_t size;  // 12 on the handset
    PlayerEventProc function;
    void* user;
};
inline constexpr uint32_t kPlayerEventRecordSize = 12;

// Internal results beyond those of the 3D objects.
inline constexpr int32_t kNoAudio3D = 3;
inline constexpr int32_t kNoResource = 4;
inline constexpr int32_t kNoMemory = 5;
inline constexpr int32_t kPluginCreateFailed = 16;
inline constexpr int32_t kThreadFailed = 18;
inline constexpr int32_t kOtherFailure = 24;


class StreamPlayer : public Player3D, SoundStream {
public:
    StreamPlayer(const SoundLibPluginQto5API& plugin, const PlayerParameters& p, int32_t sampleRate);
    ~StreamPlayer() override;
    // The plug-in player; false with the error set when it cannot be made.
    bool Create();

    int32_t SetParameter(int32_t type, int32_t value);
    int32_t GetParameter(int32_t type, int32_t* out);
    int32_t SetData(MediaResource* resource);
    int32_t Play();
    int32_t Stop();
    int32_t Seek(int32_t positionMs);
    int32_t CurrentTime();
    int32_t GetState() const { return state_; }
    const char* ErrorText() const { return error_; }
    int32_t SetEventCallback(const PlayerEventRecord* record);
    int32_t SetSyncNote(const PluginSyncRecord* record);
    int32_t Attach(Audio3D* object);
    int32_t Detach();

    // Player3D.
    int32_t State() const override { return state_; }
    int32_t Place(int source, const float position[3], const float velocity[3]) override;

    // The stereo mix of one sample: the ring value and the channels from
    // `first` to 7 at 0.70710677, clamped to 16 bits.
    static int16_t MixSample(int32_t ring, const int32_t* const* channels, int first, int i);
    // What a 3D buffer takes: a bus value scaled to 16 bits and clamped.
    static int16_t Sample16(double value);

private:
    static void PluginEvent(int32_t event, void* user);
    static int32_t Plugin3D(const void* event, void* user);
    void Thread();
    int32_t RenderBlock();
    void Teardown();
    // Whether the player is ready for Play; otherwise the refusal is its
    // error text.
    bool ReadyToPlay();
    void SetError(int32_t code);
    void Notify(int32_t event);
    [[nodiscard]] bool Audio3DOn() const { return audio3d_ && audio3d_->enabled(); }

    const SoundLibPluginQto5API& plugin_;
    PlayerParameters parameters_;
    int32_t rate_;
    PluginPlayerHandle handle_ = nullptr;
    int32_t state_ = -1;
    bool empty_ = true;
    Audio3D* audio3d_ = nullptr;
    bool startedBefore_ = false;
    PlayerEventProc callback_ = nullptr;
    void* user_ = nullptr;
    const char* error_ = "";
    int32_t delay_ = 0, ringLength_ = 0, writeIndex_ = 0, readIndex_ = 0, writePosition_ = 0;
};

// The stereo delay in samples and the length of the delay rings: D
// samples of delay and room for two blocks, rounded down to whole blocks.
struct RingLayout {
    int64_t delay, length;
};
RingLayout DelayRings(int32_t delayMs, int32_t sampleRate, int32_t blockFrames = kBlockSamples);

// The API's result for an internal player code.
int32_t PlayerResult(int32_t code);
const char* PlayerErrorText(int32_t code);

}  // namespace tl5
