// tonelib5's stream players. Stop, Play and the destructor signal the sound
// thread through the run state and wait for it without holding the
// player's lock, which the thread takes for every block it renders.
#include "sound/tonelib5/tl5_player.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/tonelib5/tl5_library.h"
#include "sound/tonelib5zq/tl_error_texts.h"

namespace tl5 {

namespace {

// Renders a melody block by block on a sound thread into a looping output buffer. SetData makes
// the player ready, Play sets up device, buffers and delay rings and starts the thread, and
// RenderBlock fills one block per call while run_ lets the thread go on. Thread then turns the way
// the play ended into the next state and a last event. The application's calls and the thread
// share state_, run_, the rings and the plug-in player. state_ is 1 without data, 2 when ready, 3
// while playing, 4 after the end and 0 after a render error.
constexpr int32_t kBlock = kBlockSamples;

}  // namespace

// For 100 ms at 44100 Hz the delay is 4410 samples and the length (4410 + 8192) / 4096 = 3 whole
// blocks, 12288. Reads go block by block from 0 and so end exactly at the ring's end; writes start
// at the delay and may run past it. The product is taken in 64 bits, so Play can test the result
// before it narrows it.
RingLayout DelayRings(int32_t delayMs, int32_t sampleRate, int32_t blockFrames)
{
    const int64_t delay = int64_t(delayMs) * sampleRate / 1000;
    return {delay, (delay + 2 * blockFrames) / blockFrames * blockFrames};
}

// Different codes can share a result: a missing 3D object (3) and a missing resource (4) both give
// -2, and a code without a case, such as kThreadFailed (18), gives -14.
int32_t PlayerResult(int32_t code)
{
    switch (code) {
    case 0: return 0;
    case 1: return -3;
    case 3:
    case 4: return -2;
    case 5: return -4;
    case 6: return -1;
    case 8: return -5;
    case 9: return -6;
    case 10: return -7;
    case 11: return -8;
    case 13: return -10;
    case 14: return -12;
    default: return -14;
    }
}

// The table is read for codes 0 to 21 only; kOtherFailure, 24, gets the general text.
const char* PlayerErrorText(int32_t code)
{
    return code >= 0 && code < 22 ? kTlErrorTexts[code] : kTlOtherErrorText;
}

StreamPlayer::StreamPlayer(const SoundLibPluginQto5API& plugin, const PlayerParameters& p, int32_t sampleRate)
    : plugin_(plugin), parameters_(p), rate_(sampleRate)
{
}

StreamPlayer::~StreamPlayer()
{
    // The wait comes before the lock because Thread needs lock_ for its own teardown and could not
    // end while it was held here. The plug-in player is freed only once no thread renders from it.
    StopThread();
    std::lock_guard hold(lock_);
    if (handle_)
        plugin_.freePlayer(handle_);
    // The 3D object is not owned by the player, so it is only told to drop its pointer to it.
    if (audio3d_)
        audio3d_->Attach(nullptr);
}

void StreamPlayer::SetError(int32_t code)
{
    // Success leaves the earlier text in place: ErrorText describes the last failure, not the last
    // call.
    if (code != 0)
        error_ = PlayerErrorText(code);
}

void StreamPlayer::Notify(int32_t event)
{
    if (callback_)
        callback_(event, user_);
}

bool StreamPlayer::Create()
{
    PluginCreateRecord r{};
    r.size = sizeof r;
    std::memcpy(r.passed, parameters_.passed, sizeof r.passed);
    std::memcpy(r.channels, parameters_.channels, sizeof r.channels);
    r.frameSize = kBlock;
    // The gains travel as raw float bits in two integer words of the record.
    std::memcpy(&r.unused[0], &parameters_.gainA, 4);
    std::memcpy(&r.unused[1], &parameters_.gainB, 4);
    handle_ = plugin_.createPlayer(&r);
    if (!handle_) {
        SetError(kPluginCreateFailed);
        return false;
    }
    state_ = 1;
    return true;
}

int32_t StreamPlayer::SetParameter(int32_t type, int32_t value)
{
    std::lock_guard hold(lock_);
    // A type outside 1 to 6 is turned down here and does not reach the plug-in.
    const int32_t code = type < 1 || type > 6 ? kBadInput : PlayerCode(plugin_.setParameter(handle_, type, value));
    SetError(code);
    return code;
}

int32_t StreamPlayer::GetParameter(int32_t type, int32_t* out)
{
    std::lock_guard hold(lock_);
    const int32_t code = type < 1 || type > 6 || !out ? kBadInput : PlayerCode(plugin_.getParameter(handle_, type, out));
    SetError(code);
    return code;
}

void StreamPlayer::PluginEvent(int32_t event, void* user)
{
    auto& p = *static_cast<StreamPlayer*>(user);
    if (event == 3) {
        // After event 3 the player renders on for as many blocks as the output buffer and the
        // delay rings hold, so that their contents are still heard. Four notifications and a ring
        // of 12288 samples give 4 + 3 = 7 blocks; RenderBlock counts them down.
        p.run_ = p.parameters_.notificationCount + p.ringLength_ / kBlock;
    } else if (event == 4) {
        // Event 4 is passed on only while parameter 2 reads back as 1; a failed read counts as
        // off.
        int32_t sync = 0;
        if (p.plugin_.getParameter(p.handle_, 2, &sync) == 0 && sync == 1)
            p.Notify(4);
    } else if (event == 7) {
        p.Notify(7);
    }
}

int32_t StreamPlayer::Plugin3D(const void* event, void* user)
{
    auto& p = *static_cast<StreamPlayer*>(user);
    // The plug-in is told 0 in either case. A failure travels through run_ instead, which makes
    // Thread end with state 0 and event 2.
    if (p.audio3d_ && p.audio3d_->Event(static_cast<const Event3DRecord*>(event)) != kOk) {
        p.SetError(kOtherFailure);
        p.run_ = kRunError;
    }
    return 0;
}

int32_t StreamPlayer::SetData(MediaResource* resource)
{
    std::lock_guard hold(lock_);
    int32_t code = 0;
    // Data cannot be exchanged during a play. Any other state is accepted, and from state 0 this
    // is the only call that leads back to a playable one, since Seek and Play both refuse it.
    if (state_ == 3) {
        code = kWrongState;
    } else if (!resource) {
        code = kNoResource;
        state_ = 1;
    } else {
        // The resource's lock is taken inside the player's and held while its data pointer and
        // length are read; code that needs both must keep this order.
        std::lock_guard data(resource->lock);
        empty_ = resource->empty;
        code = PlayerCode(plugin_.setData(handle_, empty_ ? nullptr : resource->data, resource->length));
        const PluginEventRecord events{kPluginEventRecordSize, 0, PluginEvent, this};
        const Plugin3DCallbackRecord moves{kPlugin3DCallbackRecordSize, Plugin3D, this};
        if (code == 0)
            code = PlayerCode(plugin_.setEventCallback(handle_, &events));
        if (code == 0)
            code = PlayerCode(plugin_.set3DEventCallback(handle_, &moves));
        if (code == 0 && audio3d_ && audio3d_->kind() == Placement::melody)
            audio3d_->ResetAll();
        // A failure at any step, even after the plug-in took the data, leaves the player at 1,
        // where Play is refused.
        state_ = code == 0 ? 2 : 1;
    }
    SetError(code);
    return code;
}

int32_t StreamPlayer::Place(int source, const float position[3], const float velocity[3])
{
    return buffers_ && buffers_->Place(source, position, velocity) ? kOk : kNoBuffers;
}

// Both callers, Play on failure and Thread at its end, hold lock_. A failed stop replaces the
// error text but not the result Play returns.
void StreamPlayer::Teardown()
{
    if (handle_ && plugin_.state(handle_) == 3)
        SetError(PlayerCode(plugin_.stop(handle_)));
    ReleasePlaying(TheLibrary().devices);
}

int32_t StreamPlayer::Play()
{
    // A player still playing is refused and plays on; only the thread of
    // an earlier play, which has ended, is still to be waited for.
    if (!ReadyToPlay())
        return kWrongState;
    // An ended thread may still be on its way through the teardown in Thread, which takes lock_,
    // so it is waited for before the lock is taken below.
    StopThread();
    std::lock_guard hold(lock_);
    if (!ReadyToPlay())
        return kWrongState;
    int32_t code = 0;
    // From here each step runs only if code is still 0, so the first failure skips the rest and
    // reaches the common exit below.
    const int32_t count = parameters_.notificationCount;
    if (count < 2)
        code = kOtherFailure;
    if (code == 0 && !device_)
        code = AcquireDevice(TheLibrary().devices, parameters_.deviceKey, rate_, &device_);
    if (code == 0 && !buffers_)
        buffers_ = std::make_unique<StreamBuffers>(*device_, parameters_.location, kBlock, count);
    // The source buffers are made once, for the count the 3D object has now; RenderBlock checks
    // that count again.
    if (code == 0 && Audio3DOn()) {
        if (buffers_->sources() == 0)
            buffers_->Create3D(audio3d_->sources());
        const int32_t applied = audio3d_->ApplyAll();
        code = applied == kOk ? 0 : applied == kStepDeviceFailure ? kDeviceFailure : kOtherFailure;
    }
    // A negative delay would write before the rings, and one whose rings
    // cannot be indexed cannot be allocated either.
    const RingLayout rings = DelayRings(parameters_.delayMs, rate_);
    if (code == 0 && rings.delay < 0)
        code = kOtherFailure;
    if (code == 0 && rings.delay + 2 * kBlock > INT32_MAX)
        code = kNoMemory;
    if (code == 0) {
        delay_ = int32_t(rings.delay), ringLength_ = int32_t(rings.length);
        // Writes start at the delay and advance by whole blocks, so they end at most delay % 4096
        // samples past the ring. For a delay of 4410 that is 12288 + 314 = 12602, which is just
        // 4410 + 8192.
        const int32_t allocation = delay_ + 2 * kBlock;
        block_.reset(static_cast<int32_t*>(std::calloc(size_t(10) * kBlock, sizeof(int32_t))));
        // The rings must start zeroed: the first samples read, as many as the delay, are played
        // before anything was written there.
        rings_.reset(static_cast<int32_t*>(std::calloc(size_t(allocation) * 2, sizeof(int32_t))));
        if (!block_ || !rings_)
            code = kNoMemory;
        if (code == 0) {
            for (int c = 0; c < 10; ++c)
                table_[2 + c] = block_.get() + c * kBlock;
            // Entries 2 to 9 of the table are the eight single channels and 10 and 11 the starts
            // of the left and right ring. Entries 0 and 1 are set anew for each block.
            writeIndex_ = delay_, readIndex_ = 0, writePosition_ = 0;
            table_[10] = rings_.get(), table_[11] = rings_.get() + allocation;
            if (!buffers_->Start())
                code = kDeviceFailure;
        }
    }
    if (code == 0) {
        // run_ is set before the plug-in starts, so that it cannot overwrite what an event from
        // the plug-in puts there.
        run_ = kRun;
        code = PlayerCode(plugin_.play(handle_));
        if (empty_)
            run_ = kFinished;
    }
    if (code == 0 && !thread_.start([this] { Thread(); }))
        code = kThreadFailed;
    if (code != 0) {
        SetError(code);
        Teardown();
        return code;
    }
    // The lock is still held, so even a thread that ends at once can store its final state only
    // after this one.
    state_ = 3;
    // Event 1 marks the first play since creation or the last Seek, 6 a later one, such as after
    // Stop.
    Notify(startedBefore_ ? 6 : 1);
    startedBefore_ = true;
    return 0;
}

bool StreamPlayer::ReadyToPlay()
{
    std::lock_guard hold(lock_);
    if (state_ == 2)
        return true;
    SetError(kWrongState);
    return false;
}

// Channels below `first` are left out because they go to 3D buffers of their own. A ring value of
// 25600 and a single channel at 100000 give 96310, and 376 after the shift by 8.
int16_t StreamPlayer::MixSample(int32_t ring, const int32_t* const* channels, int first, int i)
{
    double sum = ring;
    for (int c = first; c < 8; ++c)
        sum += 0.70710677 * channels[c][i];
    return Sample16(sum);
}

int16_t StreamPlayer::Sample16(double value)
{
    // Sums of many channels can leave the 32-bit range before the shift.
    const auto whole = int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
    // The range is symmetric: 8388608 >> 8 is 32768 and becomes 32767, and the lowest result is
    // -32767.
    return int16_t(std::clamp(whole >> 8, -32767, 32767));
}

int32_t StreamPlayer::RenderBlock()
{
    if (Audio3DOn()) {
        const int32_t stepped = audio3d_->StepAll();
        if (stepped != kOk)
            return stepped == kStepDeviceFailure ? kDeviceFailure : kOtherFailure;
    }
    int32_t* left = table_[10];
    int32_t* right = table_[11];
    // The plug-in writes at the write index first and the mix reads at the read index afterwards,
    // so with a delay of 0 it gets the block just rendered. Only the stereo pair passes through
    // the rings; the eight channels are mixed without delay.
    table_[0] = left + writeIndex_, table_[1] = right + writeIndex_;
    writeIndex_ += kBlock;
    plugin_.getFrame(handle_, table_, kBlock);
    table_[0] = left + readIndex_, table_[1] = right + readIndex_;
    readIndex_ += kBlock;
    if (readIndex_ >= ringLength_)
        readIndex_ = 0;

    int16_t* out = buffers_->Block(writePosition_);
    const int sources = Audio3DOn() ? audio3d_->sources() : 0;
    const bool silent = Audio3DOn() && audio3d_->kind() == Placement::application;
    for (int i = 0; i < kBlock; ++i) {
        out[2 * i] = silent ? 0 : MixSample(table_[0][i], table_ + 2, sources, i);
        out[2 * i + 1] = silent ? 0 : MixSample(table_[1][i], table_ + 2, sources, i);
    }
    if (Audio3DOn()) {
        const double gain = double(parameters_.gainA) * parameters_.gainB;
        // Block3D may be asked only for sources that got a buffer in Play.
        if (buffers_->sources() < sources)
            return kOtherFailure;
        for (int k = 0; k < sources; ++k) {
            int16_t* mono = buffers_->Block3D(k, writePosition_);
            for (int i = 0; i < kBlock; ++i) {
                if (!silent) {
                    mono[i] = Sample16(table_[2 + k][i] * gain);
                    continue;
                }
                if (k > 0) {
                    mono[i] = 0;
                    continue;
                }
                // The application places the whole melody at its one source.
                double placed = 0, rest = table_[0][i] + double(table_[1][i]);
                // Only the channels that belong to sources take the gain. With one source, channel
                // 0 is scaled, while channels 1 to 7 and both ring values are added as they are.
                for (int c = 0; c < 8; ++c)
                    (c < sources ? placed : rest) += table_[2 + c][i];
                mono[i] = Sample16(placed * gain + rest);
            }
        }
    }
    writePosition_ = (writePosition_ + kBlock) % buffers_->frames();
    if (run_ > 0)
        --run_;
    // Samples written past the ring's end belong at its start. With a delay of 4410 the second
    // block ends at 12602, so 314 samples are copied to the front and the next write begins at
    // 314. A write that ends exactly at 12288 needs no copy and goes on at 0.
    if (writeIndex_ > ringLength_) {
        const size_t beyond = size_t(writeIndex_ - ringLength_);
        std::memmove(left, left + ringLength_, beyond * sizeof(int32_t));
        std::memmove(right, right + ringLength_, beyond * sizeof(int32_t));
    }
    if (writeIndex_ >= ringLength_)
        writeIndex_ %= ringLength_;
    return 0;
}

void StreamPlayer::Thread()
{
    RenderWhileDue([this] { return RenderBlock(); }, [this](int32_t code) { SetError(code); });
    PlayerEventProc callback;
    void* user;
    int32_t event;
    {
        std::lock_guard hold(lock_);
        Teardown();
        // An error gives state 0 and event 2, a requested stop state 2 and event 5, anything else
        // state 4 and event 3. After a stop Play can go on directly; after the end it needs Seek
        // or SetData first.
        const int32_t run = run_;
        state_ = run == kRunError ? 0 : run == kStopRequested ? 2 : 4;
        event = run == kRunError ? 2 : run == kStopRequested ? 5 : 3;
        callback = callback_, user = user_;
    }
    // Last, outside the lock: the application may free the player here.
    if (callback)
        callback(event, user);
}

int32_t StreamPlayer::Stop()
{
    // Noted before the wait, because the ending thread changes state_. The wait is made even for a
    // player that is not playing, so a thread that ended by itself is collected too.
    const bool playing = state_ == 3;
    StopThread();
    if (!playing) {
        SetError(kWrongState);
        return kWrongState;
    }
    return 0;
}

int32_t StreamPlayer::Seek(int32_t positionMs)
{
    std::lock_guard hold(lock_);
    if (state_ != 2 && state_ != 4) {
        SetError(kWrongState);
        return kWrongState;
    }
    const int32_t code = PlayerCode(plugin_.seek(handle_, positionMs));
    if (audio3d_ && audio3d_->kind() == Placement::melody)
        audio3d_->ResetAll();
    // The next Play then counts as a fresh start and reports event 1.
    startedBefore_ = false;
    state_ = 2;
    SetError(code);
    return code;
}

int32_t StreamPlayer::CurrentTime()
{
    std::lock_guard hold(lock_);
    // The 0 returned here can also be a real position; the error text tells of the refusal.
    if (state_ < 2 || state_ > 4) {
        SetError(kWrongState);
        return 0;
    }
    return plugin_.currentTime(handle_);
}

int32_t StreamPlayer::SetEventCallback(const PlayerEventRecord* r)
{
    std::lock_guard hold(lock_);
    // The size is compared with the handset's 12 and not with sizeof, which is 24 where pointers
    // take 8 bytes. A null record removes the callback.
    if (r && r->size != kPlayerEventRecordSize) {
        SetError(kBadInput);
        return kBadInput;
    }
    callback_ = r ? r->function : nullptr;
    user_ = r ? r->user : nullptr;
    return 0;
}

int32_t StreamPlayer::SetSyncNote(const PluginSyncRecord* r)
{
    std::lock_guard hold(lock_);
    if (!r || r->size != sizeof(PluginSyncRecord)) {
        SetError(kBadInput);
        return kBadInput;
    }
    const PluginSyncRecord copy = *r;
    const int32_t code = PlayerCode(plugin_.setSyncNote(handle_, &copy));
    SetError(code);
    return code;
}

int32_t StreamPlayer::Attach(Audio3D* object)
{
    std::lock_guard hold(lock_);
    if (state_ != 1 && state_ != 2 && state_ != 4) {
        std::printf("AttachError: %d -- %d\n", state_, thread_.id());
        SetError(kWrongState);
        return kWrongState;
    }
    if (!object) {
        SetError(kNoAudio3D);
        return kNoAudio3D;
    }
    // The former object must forget this player before the pointer to it is replaced, or it would
    // go on pointing here.
    if (audio3d_)
        audio3d_->Attach(nullptr);
    audio3d_ = object;
    object->Attach(this);
    return 0;
}

int32_t StreamPlayer::Detach()
{
    std::lock_guard hold(lock_);
    if (state_ != 1 && state_ != 2 && state_ != 4) {
        std::printf("DetachError: %d -- %d\n", state_, thread_.id());
        SetError(kWrongState);
        return kWrongState;
    }
    if (audio3d_)
        audio3d_->Attach(nullptr);
    audio3d_ = nullptr;
    return 0;
}

}  // namespace tl5
