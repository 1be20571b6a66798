// tonelib5's 3D sound objects: up to 8 sources of a player moved step by
// step, one step per rendered block, over a library-wide pool of channels.
#pragma once

#include <cstdint>
#include <mutex>

namespace tl5 {

inline constexpr int kSources = 8;
inline constexpr int kBlockSamples = 4096;

// Internal results.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kBadInput = 1;
inline constexpr int32_t kWrongState = 2;
inline constexpr int32_t kBadMode = 3;
inline constexpr int32_t kNoChannels = 4;
inline constexpr int32_t kPoolOverflow = 5;
inline constexpr int32_t kStepDeviceFailure = 6;
inline constexpr int32_t kStepFailure = 7;
// What a player's buffers answer.
inline constexpr int32_t kDeviceFailure = 21;
inline constexpr int32_t kNoBuffers = 22;

enum class Placement : int32_t { melody = 1, application = 2 };

// Records of the API, laid out as they cross it.
struct Position3DRecord {
    uint32_t size;  // 56
    int32_t mode;   // 0 reset, 1 set at once, 2 move over time
    int32_t unused;
    int32_t cartesian;  // 0: azimuth, elevation, distance
    double x, y, z;
    uint32_t timeMs;
    uint8_t spare[12];
};
static_assert(sizeof(Position3DRecord) == 56);

struct Position3DResult {
    uint32_t size;  // 32
    int32_t one;
    double x, y, z;
};
static_assert(sizeof(Position3DResult) == 32);

using Move3DCallback = void (*)(int32_t event, void* user);
struct Callback3DRecord {
    uint32_t size;  // 12 on the handset; this machine's pointers make it wider
    Move3DCallback function;
    void* user;
};

struct Event3DRecord {
    uint32_t size;   // 40
    int32_t source;  // 2..9
    int32_t unused;
    int32_t timeMs;
    double distance, azimuth, elevation;
};
static_assert(sizeof(Event3DRecord) == 40);

inline constexpr uint32_t kCallback3DRecordSize = 12;

// The player side an object is attached to: its state, and its 3D buffers
// that take a source's position and velocity (0, kDeviceFailure or
// kNoBuffers).
class Player3D {
public:
    virtual ~Player3D() = default;
    [[nodiscard]] virtual int32_t State() const = 0;
    [[nodiscard]] virtual int32_t Place(int source, const float position[3], const float velocity[3]) = 0;
};

struct Source {
    int32_t steps;
    float current[3], target[3], velocity[3], increment[3];
};

// The library-wide pool of 3D channels; channels given back never raise it
// above its ceiling.
struct ChannelPool {
    std::mutex lock;
    int32_t free = kSources;
    int32_t ceiling = kSources;
};

class Audio3D {
public:
    // Sources move one step per block of `blockFrames`.
    Audio3D(ChannelPool& pool, int32_t sampleRate, int32_t blockFrames = kBlockSamples)
        : pool_(pool), rate_(sampleRate), block_(blockFrames)
    {
    }
    ~Audio3D();
    Audio3D(const Audio3D&) = delete;
    Audio3D& operator=(const Audio3D&) = delete;

    int32_t Enable(int32_t kind, int32_t sources);
    int32_t Disable();
    int32_t Reserved() const;
    int32_t SetCallback(const Callback3DRecord* record);
    int32_t SetPosition(const Position3DRecord* record);
    int32_t GetPosition(Position3DResult* result);
    // Mode 0 resets source k, 1 sets it at `at` at once, 2 moves it there
    // over `timeMs`; any other mode gives kBadMode.
    int32_t PlaceSource(int k, int32_t mode, const float at[3], uint32_t timeMs);
    [[nodiscard]] bool enabled() const { return enabled_; }
    [[nodiscard]] Placement kind() const { return kind_; }
    [[nodiscard]] int32_t sources() const { return count_; }
    [[nodiscard]] const Source& source(int k) const { return sources_[k]; }

    // The player's side.
    void Attach(Player3D* player) { player_ = player; }
    [[nodiscard]] Player3D* player() const { return player_; }
    int32_t StepAll();
    int32_t ApplyAll();
    int32_t ResetAll();
    int32_t Event(const Event3DRecord* record);

private:
    [[nodiscard]] bool Playing() const { return player_ && player_->State() == 3; }
    [[nodiscard]] int32_t Steps(uint32_t timeMs) const;
    void MoveTo(Source& s, const float target[3], uint32_t timeMs);
    int32_t ApplyLocked();

    ChannelPool& pool_;
    int32_t rate_;
    int32_t block_;
    bool enabled_ = false;
    Placement kind_ = Placement::application;
    int32_t count_ = 0;
    Move3DCallback callback_ = nullptr;
    void* user_ = nullptr;
    Player3D* player_ = nullptr;
    Source sources_[kSources] = {};
    std::recursive_mutex lock_;
};

// The wrappers' translation of internal results.
int32_t Audio3DResult(int32_t internal);

// Polar (degrees and distance) to the listener's axes.
void PolarToCartesian(double azimuth, double elevation, double distance, float out[3]);

}  // namespace tl5
