// Sound-output module Soundsink: a table of output streams, each pulling
// ten channels from the caller's render callback in blocks of B frames on
// a sound thread of its own and keeping them playing through the shared
// output of the earlier library's players. Stop and free signal a stream's
// thread and wait for it without holding the stream's lock, which the
// thread takes for every block it renders.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/sys/thread.h"
#include "sound/modules/soundsink_api.h"
#include "sound/tonelib5/tl5_audio3d.h"
#include "sound/tonelib5/tl5_output.h"
#include "sound/tonelib5/tl5_player.h"

namespace {

using tl5::kBadInput;
using tl5::kDeviceFailure;
using tl5::kOk;
using tl5::kWrongState;

constexpr int kFileVersion[4] = {1, 0, 0, 0};
constexpr const char* kDescription = "Sound output module";
constexpr int32_t kMostSlots = 256;
constexpr int32_t kMostPoolChannels = 32;
constexpr int32_t kNotifications = 2;
// Internal results of a stream beyond those it shares with the players.
constexpr int32_t kRenderFailure = 24;
constexpr int32_t kStreamFailure = 25;

enum StreamState : int32_t { kError = 0, kStopped = 1, kPlaying = 2 };

// The smallest multiple of F above 4095.
int32_t BlockLength(int32_t framesPerRender) { return framesPerRender * (4095 / framesPerRender + 1); }

class Stream final : public tl5::Player3D, tl5::SoundStream {
public:
    Stream(const SoundsinkInitRecord& record, int32_t block, tl5::ChannelPool& pool, tl5::DeviceList& devices,
           int32_t index)
        : record_(record), blockFrames_(block), object_(pool, record.rate, block), devices_(devices), index_(index)
    {
        object_.Attach(this);
    }
    ~Stream() override
    {
        StopThread();
        std::lock_guard hold(lock_);
        Teardown();
        object_.Attach(nullptr);
    }

    int32_t Start();
    int32_t Stop();
    int32_t Enable3D(int32_t kind, int32_t sources);
    int32_t Disable3D();
    int32_t Set3DCallback(const SoundsinkCallbackRecord* record);
    int32_t Set3DPosition(const SoundsinkPositionRecord* record);
    [[nodiscard]] int32_t state() const { return state_; }
    bool Stopped()
    {
        std::lock_guard hold(lock_);
        return state_ == kStopped;
    }

    // Player3D: the object refuses changes while the stream plays.
    [[nodiscard]] int32_t State() const override { return state_ == kPlaying ? 3 : state_; }
    int32_t Place(int source, const float position[3], const float velocity[3]) override
    {
        return buffers_ && buffers_->Place(source, position, velocity) ? kOk : tl5::kNoBuffers;
    }

private:
    void Thread();
    int32_t RenderBlock();
    void Teardown();
    int32_t SetError(int32_t code)
    {
        if (code != 0)
            error_ = tl5::PlayerErrorText(code);
        return code;
    }
    // What the stream reports for a refusal or failure of its 3D object.
    static int32_t ObjectResult(int32_t code)
    {
        return code == kOk ? kOk : code == tl5::kStepDeviceFailure ? kDeviceFailure : kStreamFailure;
    }
    [[nodiscard]] bool ThreeD() const { return object_.enabled(); }

    SoundsinkInitRecord record_;
    int32_t blockFrames_;
    int32_t state_ = kStopped;
    tl5::Audio3D object_;
    SoundsinkCallbackRecord callback_{};
    const char* error_ = "";
    tl5::DeviceList& devices_;
    int32_t index_;
    int32_t delay_ = 0, allocation_ = 0, ringLength_ = 0, writeIndex_ = 0, readIndex_ = 0, writePosition_ = 0;
    std::mutex placeLock_;  // the 3D object's sources, apart from the stream's lock
};

void Stream::Teardown()
{
    ReleasePlaying(devices_);
}

int32_t Stream::Start()
{
    // A stream still playing is refused and plays on; only the thread of
    // an earlier start, which has ended, is still to be waited for.
    if (!Stopped())
        return SetError(kWrongState);
    StopThread();
    std::lock_guard hold(lock_);
    if (state_ != kStopped)
        return SetError(kWrongState);
    int32_t code = tl5::AcquireDevice(devices_, record_.deviceKey, record_.rate, &device_);
    if (code == 0) {
        buffers_ = std::make_unique<tl5::StreamBuffers>(*device_, record_.location, blockFrames_, kNotifications);
        if (ThreeD()) {
            buffers_->Create3D(object_.sources());
            code = ObjectResult(object_.ApplyAll());
        }
    }
    // A negative delay (of a negative rate) would write before the rings,
    // and rings whose stereo frames a 32-bit index cannot reach cannot be
    // allocated either.
    const tl5::RingLayout rings = tl5::DelayRings(record_.delayMs, record_.rate, blockFrames_);
    if (code == 0 && rings.delay < 0)
        code = kStreamFailure;
    if (code == 0 && 2 * (rings.delay + 2 * blockFrames_) > INT32_MAX)
        code = tl5::kNoMemory;
    if (code == 0) {
        delay_ = int32_t(rings.delay);
        allocation_ = delay_ + 2 * blockFrames_;
        ringLength_ = int32_t(rings.length);
        block_.reset(static_cast<int32_t*>(std::calloc(size_t(10) * size_t(blockFrames_) * 2, sizeof(int32_t))));
        rings_.reset(static_cast<int32_t*>(std::calloc(size_t(allocation_) * 2 * 2, sizeof(int32_t))));
        if (!block_ || !rings_)
            code = tl5::kNoMemory;
    }
    if (code == 0) {
        for (int c = 0; c < 8; ++c)
            table_[2 + c] = block_.get() + size_t(2 + c) * size_t(blockFrames_) * 2;
        writeIndex_ = delay_, readIndex_ = 0, writePosition_ = 0;
        table_[10] = rings_.get(), table_[11] = rings_.get() + size_t(allocation_) * 2;
        if (!buffers_->Start())
            code = kDeviceFailure;
    }
    if (code == 0) {
        run_ = tl5::kRun;
        if (!thread_.start([this] { Thread(); }))
            code = tl5::kThreadFailed;
    }
    if (code != 0) {
        SetError(code);
        Teardown();
        return code;
    }
    state_ = kPlaying;
    return 0;
}

int32_t Stream::Stop()
{
    const bool playing = state_ == kPlaying;
    StopThread();
    return playing ? 0 : SetError(kWrongState);
}

int32_t Stream::Enable3D(int32_t kind, int32_t sources)
{
    std::lock_guard hold(lock_);
    if (state_ != kStopped)
        return SetError(kWrongState);
    if (kind != 1 && kind != 2)
        return SetError(kBadInput);
    if (sources < 1 || sources > tl5::kSources)
        return SetError(kBadInput);
    if (object_.enabled())
        if (const int32_t code = object_.Disable(); code != kOk)
            return SetError(ObjectResult(code));
    return SetError(ObjectResult(object_.Enable(kind, sources)));
}

int32_t Stream::Disable3D()
{
    std::lock_guard hold(lock_);
    if (state_ != kStopped)
        return SetError(kWrongState);
    return SetError(ObjectResult(object_.Disable()));
}

int32_t Stream::Set3DCallback(const SoundsinkCallbackRecord* r)
{
    std::lock_guard hold(lock_);
    if (r && r->size != kSoundsinkCallbackRecordSize)
        return SetError(kBadInput);
    if (state_ != kStopped)
        return SetError(kWrongState);
    callback_ = r ? *r : SoundsinkCallbackRecord{};
    const tl5::Callback3DRecord moves{tl5::kCallback3DRecordSize, callback_.function, callback_.user};
    return SetError(ObjectResult(object_.SetCallback(r ? &moves : nullptr)));
}

int32_t Stream::Set3DPosition(const SoundsinkPositionRecord* r)
{
    // The engine places sources while it holds its own lock, which the
    // render callback takes under the stream's: only the placing is shared.
    std::lock_guard hold(placeLock_);
    if (!r || r->size != sizeof(SoundsinkPositionRecord) || !object_.enabled() || r->source < 1 ||
        r->source > object_.sources())
        return SetError(kStreamFailure);
    const float at[3] = {float(r->x * 0.01), float(r->y * 0.01), float(r->z * 0.01)};
    const int32_t mode = r->mode == 2 && r->timeMs == 0 ? 1 : r->mode;
    return SetError(ObjectResult(object_.PlaceSource(r->source - 1, mode, at, r->timeMs)));
}

int32_t Stream::RenderBlock()
{
    if (ThreeD()) {
        std::lock_guard placing(placeLock_);
        if (const int32_t code = ObjectResult(object_.StepAll()); code != kOk)
            return code;
    }
    int32_t* left = table_[10];
    int32_t* right = table_[11];
    int32_t* channels[10];
    channels[0] = left + 2 * writeIndex_, channels[1] = right + 2 * writeIndex_;
    for (int c = 2; c < 10; ++c)
        channels[c] = table_[c];
    writeIndex_ += blockFrames_;
    for (int32_t done = 0; done < blockFrames_; done += record_.framesPerRender) {
        if (record_.render(index_, channels, record_.framesPerRender) != 0)
            return kRenderFailure;
        for (int32_t*& channel : channels)
            channel += 2 * record_.framesPerRender;
    }
    const int32_t* dry = left + 2 * readIndex_;
    readIndex_ += blockFrames_;
    if (readIndex_ >= ringLength_)
        readIndex_ = 0;

    const int sources = ThreeD() ? object_.sources() : 0;
    const bool application = ThreeD() && object_.kind() == tl5::Placement::application;
    int16_t* out = buffers_->Block(writePosition_);
    for (int32_t i = 0; i < blockFrames_; ++i)
        for (int side = 0; side < 2; ++side) {
            double sum = dry[2 * i + side];
            for (int c = sources; c < 8; ++c)
                sum += table_[2 + c][2 * i + side];
            out[2 * i + side] = application ? 0 : tl5::StreamPlayer::Sample16(sum);
        }
    if (ThreeD()) {
        if (buffers_->sources() < sources)
            return kStreamFailure;
        const double gain = double(record_.gainA) * record_.gainB;
        for (int k = 0; k < sources; ++k) {
            int16_t* mono = buffers_->Block3D(k, writePosition_);
            for (int32_t i = 0; i < blockFrames_; ++i) {
                double sum = 0;
                if (!application) {
                    sum = table_[2 + k][2 * i] + double(table_[2 + k][2 * i + 1]);
                } else if (k == 0) {
                    // The application places the whole output at its one source.
                    sum = dry[2 * i] + double(dry[2 * i + 1]);
                    for (int c = 0; c < 8; ++c)
                        sum += table_[2 + c][2 * i] + double(table_[2 + c][2 * i + 1]);
                }
                mono[i] = tl5::StreamPlayer::Sample16(sum * gain);
            }
        }
    }
    writePosition_ = (writePosition_ + blockFrames_) % buffers_->frames();
    if (run_ > 0)
        --run_;
    if (writeIndex_ > ringLength_) {
        const size_t beyond = size_t(writeIndex_ - ringLength_) * 2;
        std::memmove(left, left + 2 * ringLength_, beyond * sizeof(int32_t));
        std::memmove(right, right + 2 * ringLength_, beyond * sizeof(int32_t));
    }
    if (writeIndex_ >= ringLength_)
        writeIndex_ %= ringLength_;
    return 0;
}

void Stream::Thread()
{
    RenderWhileDue([this] { return RenderBlock(); }, [this](int32_t code) { SetError(code); });
    std::lock_guard hold(lock_);
    Teardown();
    state_ = run_ == tl5::kRunError ? kError : kStopped;
}

// The streams go before the pool and the devices they give back to.
struct Module {
    tl5::ChannelPool pool;
    tl5::DeviceList devices;
    std::mutex streamsLock;
    bool initialised = false;
    SoundsinkInitRecord record{};
    int32_t block = 0;
    std::vector<std::unique_ptr<Stream>> streams;
};

Module& TheModule()
{
    static Module module;
    return module;
}

bool Accepted(const SoundsinkInitRecord& r)
{
    return r.size == kSoundsinkInitRecordSize && r.streamSlots >= 1 && r.streamSlots <= kMostSlots &&
           r.channelPool >= 0 && r.channelPool <= kMostPoolChannels && r.framesPerRender >= 128 &&
           (r.location == 0 || r.location == 2 || r.location == 4 || r.location == 0x40000) && r.delayMs >= 0 &&
           r.gainA >= 0.0f && r.gainB >= 0.0f && r.render != nullptr;
}

int32_t Version(SoundsinkVersionRecord* record) { return FillModuleVersion(record, kFileVersion, kDescription); }

int32_t Initialise(const SoundsinkInitRecord* record)
{
    Module& m = TheModule();
    std::lock_guard hold(m.streamsLock);
    if (m.initialised || !record || !Accepted(*record))
        return -14;
    m.record = *record;
    m.block = BlockLength(record->framesPerRender);
    m.streams.clear();
    m.streams.resize(size_t(record->streamSlots));
    {
        std::lock_guard pool(m.pool.lock);
        m.pool.free = record->channelPool;
        m.pool.ceiling = kMostPoolChannels;
    }
    m.initialised = true;
    return 0;
}

int32_t Terminate()
{
    Module& m = TheModule();
    std::vector<std::unique_ptr<Stream>> freed;
    {
        std::lock_guard hold(m.streamsLock);
        if (!m.initialised)
            return -1;
        freed.swap(m.streams);
        m.initialised = false;
    }
    // Freed outside the table's lock: each waits for its own thread.
    freed.clear();
    return 0;
}

int32_t CreateStream(int32_t* out)
{
    Module& m = TheModule();
    std::lock_guard hold(m.streamsLock);
    if (!m.initialised)
        return -1;
    if (!out)
        return -3;
    const auto free = std::find(m.streams.begin(), m.streams.end(), nullptr);
    if (free == m.streams.end())
        return -14;
    const auto index = int32_t(free - m.streams.begin());
    free->reset(new (std::nothrow) Stream(m.record, m.block, m.pool, m.devices, index));
    if (!*free)
        return -4;
    *out = index;
    return 0;
}

// Runs `body` on the stream an index names, under the table's lock so that
// no stream is freed under it: -1 before initialise, -2 for no stream.
template <typename Body>
int32_t OnStream(int32_t index, Body body)
{
    Module& m = TheModule();
    std::lock_guard hold(m.streamsLock);
    if (!m.initialised)
        return -1;
    if (index < 0 || index >= int32_t(m.streams.size()) || !m.streams[size_t(index)])
        return -2;
    return body(m.streams[size_t(index)]);
}

int32_t FreeStream(int32_t index)
{
    return OnStream(index, [](std::unique_ptr<Stream>& s) {
        s.reset();
        return 0;
    });
}

// The API's result of a stream operation.
template <typename Operation>
int32_t Call(int32_t index, Operation operation)
{
    return OnStream(index, [&](std::unique_ptr<Stream>& s) { return tl5::PlayerResult(operation(*s)); });
}

constexpr SoundsinkAPI kApi = {
    .size = kSoundsinkApiSize,
    .version = Version,
    .initialise = Initialise,
    .terminate = Terminate,
    .createStream = CreateStream,
    .freeStream = FreeStream,
    .start = [](int32_t i) { return Call(i, [](Stream& s) { return s.Start(); }); },
    .stop = [](int32_t i) { return Call(i, [](Stream& s) { return s.Stop(); }); },
    .set3DPosition = [](int32_t i, const SoundsinkPositionRecord* r) {
        return Call(i, [r](Stream& s) { return s.Set3DPosition(r); });
    },
    .enable3D = [](int32_t i, int32_t kind, int32_t sources) {
        return Call(i, [=](Stream& s) { return s.Enable3D(kind, sources); });
    },
    .disable3D = [](int32_t i) { return Call(i, [](Stream& s) { return s.Disable3D(); }); },
    .set3DCallback = [](int32_t i, const SoundsinkCallbackRecord* r) {
        return Call(i, [r](Stream& s) { return s.Set3DCallback(r); });
    },
};

// Streams play only for the window in front when the module was loaded.
__attribute__((constructor)) void ModuleAttach() { TheModule().devices.window = tl5::ForegroundWindow(); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const SoundsinkAPI* SoundsinkEntry() { return &kApi; }
