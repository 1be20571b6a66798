// The platform has no positional output: a device is one stereo output,
// and a 3D buffer is heard through it, panned by its direction and rolled
// off with its distance. A device's pull holds the device's lock and takes
// each buffer's own inside it; nothing takes them the other way round.
#include "sound/tonelib5/tl5_output.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/message_box.h"

namespace tl5 {

// Plays looping buffers through shared stereo outputs and paces the threads that fill them.
// AcquireDevice finds or opens the device of a key, and Start puts a stream's buffers on that
// device's list. Each Pull then mixes the listed buffers, and MixInto signals the blocks that have
// finished playing. AwaitBlock waits for that signal before the sound thread renders again.
// StopThread must finish before ReleasePlaying, which destroys the buffers the thread waits on.
uint32_t LocationFlag(int32_t location)
{
    switch (location) {
    case 2: return 0x4;
    case 4: return 0x8;
    case 0x40000: return 0x40000;
    default: return 0;
    }
}

SoundDevice::~SoundDevice()
{
    // Stopped before the lock, list and mix that Pull uses are destroyed.
    if (output_)
        output_->stop();
}

bool SoundDevice::Open()
{
    plat::AudioFormat format;
    format.rate = rate_;
    format.channels = 2;
    format.framesPerPull = 512;
    output_ = plat::OpenAudioOutput(format, Pull, this);
    if (output_ && output_->start())
        return true;
    // Dropping an output that failed to start leaves the destructor nothing to stop.
    output_.reset();
    return false;
}

void SoundDevice::Play(StreamBuffers* buffers)
{
    std::lock_guard hold(lock_);
    // Listed twice, the buffers would be mixed twice per pull and run at double speed.
    if (std::find(playing_.begin(), playing_.end(), buffers) == playing_.end())
        playing_.push_back(buffers);
}

void SoundDevice::Halt(StreamBuffers* buffers)
{
    // Pull keeps this lock for its whole mix, so taking it waits out a pull in progress.
    std::lock_guard hold(lock_);
    std::erase(playing_, buffers);
}

void SoundDevice::Pull(void* user, int16_t* samples, int frames)
{
    auto& d = *static_cast<SoundDevice*>(user);
    std::lock_guard hold(d.lock_);
    d.mix_.assign(size_t(frames) * 2, 0);
    for (StreamBuffers* buffers : d.playing_)
        buffers->MixInto(d.mix_.data(), frames);
    // Sums are kept in 32 bits and limited only here: two samples of 30000 add up to 60000 and
    // come out as 32767.
    for (size_t i = 0; i < d.mix_.size(); ++i)
        samples[i] = int16_t(std::clamp(d.mix_[i], -32767, 32767));
}

plat::WindowHandle ForegroundWindow()
{
    plat::WindowHandle top = plat::WindowFocusGet();
    while (top != plat::kNoWindow && plat::WindowParent(top) != plat::kNoWindow)
        top = plat::WindowParent(top);
    if (top != plat::kNoWindow)
        return top;
    const std::vector<plat::WindowHandle> windows = plat::WindowChildrenTopFirst(plat::kNoWindow);
    for (const plat::WindowHandle w : windows)
        if (plat::WindowIsShown(w))
            return w;
    return windows.empty() ? plat::kNoWindow : windows.front();
}

// The list's lock is held while the device opens, so two callers can't both make one for the same
// key. An existing device is shared even without a window and keeps its own rate, whatever `rate`
// asks for.
int32_t AcquireDevice(DeviceList& list, int32_t key, int32_t rate, SoundDevice** out)
{
    std::lock_guard hold(list.lock);
    for (auto& device : list.devices)
        if (device->key() == key) {
            ++device->references;
            *out = device.get();
            return 0;
        }
    if (list.window == plat::kNoWindow)
        return kNoWindowCode;
    auto device = std::make_unique<SoundDevice>(key, rate);
    if (!device->Open())
        return 21;
    device->references = 1;
    *out = device.get();
    list.devices.push_back(std::move(device));
    return 0;
}

void ReleaseDevice(DeviceList& list, SoundDevice* device)
{
    if (!device)
        return;
    std::unique_ptr<SoundDevice> last;
    {
        std::lock_guard hold(list.lock);
        if (--device->references > 0)
            return;
        for (auto& held : list.devices)
            if (held.get() == device)
                last = std::move(held);
        // Moving the device out left a null entry in the list, which is removed here.
        std::erase(list.devices, nullptr);
    }
    // Stopped outside the list's lock: the output's thread may be in a pull.
    last.reset();
}

void SoundStream::StopThread()
{
    {
        std::lock_guard hold(lock_);
        if (!thread_.running())
            return;
        run_ = kStopRequested;
        if (buffers_)
            buffers_->Wake();
    }
    // Joined after the lock is released, since the thread may need it to finish its block.
    thread_.join();
}

bool SoundStream::AwaitBlock()
{
    // Goes on for kRun or a positive count of blocks; 0, -2 and -3 end the thread. The test is
    // repeated after the wait because the state can change meanwhile.
    if (run_ != kRun && run_ <= 0)
        return false;
    StreamBuffers* buffers;
    {
        // Held only to fetch the pointer. Waiting under it would keep StopThread from waking the
        // buffers.
        std::lock_guard hold(lock_);
        buffers = buffers_.get();
    }
    if (!buffers || !buffers->WaitForBlock())
        return false;
    return run_ == kRun || run_ > 0;
}

void ShowRenderFailure()
{
    plat::ui::MessageBox(plat::kNoWindow, "Error handling DirectSound notifications.Sample will now exit.",
                         "DirectSound Sample", plat::ui::mb::OK | plat::ui::mb::IconStop);
}

// The buffers refer to the device, so they are stopped and destroyed before it is released.
// Calling this with nothing playing does no harm, as null buffers and a null device are skipped.
void SoundStream::ReleasePlaying(DeviceList& devices)
{
    if (buffers_)
        buffers_->Stop();
    buffers_.reset();
    ReleaseDevice(devices, device_);
    device_ = nullptr;
    block_.reset();
    rings_.reset();
    std::fill(std::begin(table_), std::end(table_), nullptr);
}

void SourceGains(const float position[3], float rolloff, float gains[2])
{
    const float distance = std::sqrt(position[0] * position[0] + position[1] * position[1] +
                                     position[2] * position[2]);
    // Within 0.6 the level is 1, and past 12.75 it falls no further. With rolloff 1, position (3,
    // 0, 4) is 5 away, so the level is 0.6 / (0.6 + 4.4) = 0.12.
    const float clamped = std::clamp(distance, kMinDistance, kMaxDistance);
    const float level = kMinDistance / (kMinDistance + rolloff * (clamped - kMinDistance));
    // Equal power across the listener's left-right axis.
    const float across = distance > 0 ? std::clamp(position[0] / distance, -1.0f, 1.0f) : 0.0f;
    // The squares of both gains add up to the level squared in every direction. For (3, 0, 4)
    // `across` is 0.6, giving about 0.054 left and 0.107 right; at the listener both are about
    // 0.707.
    gains[0] = level * std::sqrt((1 - across) / 2);
    gains[1] = level * std::sqrt((1 + across) / 2);
}

StreamBuffers::StreamBuffers(SoundDevice& device, int32_t location, int32_t blockFrames, int32_t count)
    : device_(device), location_(location), block_(blockFrames), stereo_(size_t(blockFrames) * size_t(count) * 2, 0)
{
}

StreamBuffers::~StreamBuffers() { Stop(); }

void StreamBuffers::Create3D(int32_t sources)
{
    std::lock_guard hold(lock_);
    mono_.resize(size_t(std::max(0, sources)));
    // Half the stereo sample count, so each mono buffer has as many frames as the stereo one and
    // loops in step with it.
    for (Mono& m : mono_)
        m = Mono{}, m.samples.assign(stereo_.size() / 2, 0);
}

bool StreamBuffers::Place(int32_t source, const float position[3], const float velocity[3])
{
    std::lock_guard hold(lock_);
    if (source < 0 || source >= int32_t(mono_.size()))
        return false;
    Mono& m = mono_[size_t(source)];
    std::copy(position, position + 3, m.position);
    std::copy(velocity, velocity + 3, m.velocity);
    return true;
}

bool StreamBuffers::Start()
{
    {
        std::lock_guard hold(lock_);
        std::fill(stereo_.begin(), stereo_.end(), int16_t(0));
        // The remainder keeps the start inside a short buffer: with 800 frames, playing starts at
        // 200.
        for (Mono& m : mono_)
            std::fill(m.samples.begin(), m.samples.end(), int16_t(0)), m.play = k3DStartSample % frames();
        play_ = 0, played_ = 0, woken_ = false, playing_ = true;
    }
    // Called after the buffers' lock is released: Pull takes the device's lock first and then this
    // one, so nesting them the other way could deadlock.
    device_.Play(this);
    return true;
}

void StreamBuffers::Stop()
{
    // Halted before taking the buffers' own lock, for the same lock order as in Start.
    device_.Halt(this);
    std::lock_guard hold(lock_);
    playing_ = false;
}

void StreamBuffers::MixInto(int32_t* mix, int frames)
{
    std::lock_guard hold(lock_);
    if (!playing_)
        return;
    const auto total = int32_t(stereo_.size() / 2);
    int32_t blocks = 0;
    for (int i = 0; i < frames; ++i) {
        mix[2 * i] += stereo_[size_t(2 * play_)];
        mix[2 * i + 1] += stereo_[size_t(2 * play_ + 1)];
        // Counts block ends passed in this pull. With blocks of 4096 frames and pulls of 512,
        // every eighth pull finishes one.
        if (++play_ % block_ == 0)
            ++blocks;
        if (play_ == total)
            play_ = 0;
    }
    for (Mono& m : mono_) {
        float gains[2];
        // Worked out once per pull, so a position set by Place is heard from the next pull on.
        SourceGains(m.position, device_.rolloff(), gains);
        for (int i = 0; i < frames; ++i) {
            const float value = m.samples[size_t(m.play)];
            mix[2 * i] += int32_t(value * gains[0]);
            mix[2 * i + 1] += int32_t(value * gains[1]);
            if (++m.play == total)
                m.play = 0;
        }
    }
    // Only the stereo position counts blocks; the mono buffers run ahead of it by their start
    // offset.
    if (blocks) {
        played_ += blocks;
        signal_.notify_all();
    }
}

bool StreamBuffers::WaitForBlock()
{
    std::unique_lock hold(lock_);
    // A count rather than a flag, so blocks that finish before the wait aren't lost: after two,
    // the next two calls return at once.
    signal_.wait(hold, [this] { return played_ > 0 || woken_; });
    // Waking wins over blocks still counted, and lasts until Start clears it.
    if (woken_)
        return false;
    --played_;
    return true;
}

void StreamBuffers::Wake()
{
    // Setting the flag under the lock keeps a thread that is just about to wait from missing it.
    std::lock_guard hold(lock_);
    woken_ = true;
    signal_.notify_all();
}

}  // namespace tl5
