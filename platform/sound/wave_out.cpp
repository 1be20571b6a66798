// Wave output over a pulled audio stream.
#include "platform/sound/wave_out.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Keeps written buffers in a queue that the audio output's thread drains through Pull(), reporting
// each buffer's index to the done procedure once it is used up or dropped by reset(). One mutex
// guards the queue between that thread and the callers. The done procedure is called with the
// mutex released, so it may itself call write() or playing().
struct Queued {
    int32_t index;
    std::vector<int16_t> samples;
    size_t played = 0;
};

class PulledWaveOut final : public WaveOut {
public:
    PulledWaveOut(WaveDone done, void* user) : done_(done), user_(user) {}
    ~PulledWaveOut() override
    {
        // Pulls must end while the queue and the mutex still exist, since Pull() works on this
        // object.
        if (output_) output_->stop();
    }

    bool open(int32_t rate, int32_t channels)
    {
        AudioFormat format;
        format.rate = rate;
        format.channels = channels;
        // Set before start(), because Pull() reads it on the output's thread without the lock.
        channels_ = channels;
        output_ = OpenAudioOutput(format, &PulledWaveOut::Pull, this);
        return output_ && output_->start();
    }

    bool write(int32_t index, const void* bytes, size_t length) override
    {
        if (!bytes || length < sizeof(int16_t)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Queued& q : queue_)
            if (q.index == index) return false;
        // The samples are copied, so the caller may reuse its memory at once. An odd last byte is
        // dropped: 5 bytes make 2 samples.
        Queued q{index, std::vector<int16_t>(length / sizeof(int16_t))};
        std::memcpy(q.samples.data(), bytes, q.samples.size() * sizeof(int16_t));
        queue_.push_back(std::move(q));
        return true;
    }

    bool playing(int32_t index) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(queue_.begin(), queue_.end(), [index](const Queued& q) { return q.index == index; });
    }

    void reset() override
    {
        std::deque<Queued> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Taking the whole queue under the lock means a buffer is reported either here or by
            // Pull(), not by both.
            dropped.swap(queue_);
        }
        for (const Queued& q : dropped) done_(user_, q.index);
    }

private:
    static void Pull(void* user, int16_t* samples, int frames)
    {
        auto* self = static_cast<PulledWaveOut*>(user);
        size_t wanted = size_t(frames) * size_t(self->channels_);
        std::vector<int32_t> finished;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            while (wanted > 0 && !self->queue_.empty()) {
                Queued& q = self->queue_.front();
                // A pull may span buffers: with 1024 samples wanted and 300 left in the front one,
                // 300 are copied and the next buffer supplies up to 724.
                const size_t n = std::min(wanted, q.samples.size() - q.played);
                std::memcpy(samples, q.samples.data() + q.played, n * sizeof(int16_t));
                samples += n;
                wanted -= n;
                q.played += n;
                if (q.played == q.samples.size()) {
                    finished.push_back(q.index);
                    self->queue_.pop_front();
                }
            }
        }
        // A device that runs dry plays silence.
        std::memset(samples, 0, wanted * sizeof(int16_t));
        for (const int32_t index : finished) self->done_(self->user_, index);
    }

    WaveDone done_;
    void* user_;
    int32_t channels_ = 2;
    mutable std::mutex mutex_;
    std::deque<Queued> queue_;
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace

uint32_t WaveOutFormats()
{
    constexpr uint32_t kEveryFormat = 0xFFFFF;
    const char* told = std::getenv("NEXASIM_AUDIO_FORMATS");
    if (!told || !*told) return kEveryFormat;
    char* end = nullptr;
    const unsigned long word = std::strtoul(told, &end, 16);
    // The text must be hexadecimal to its end, otherwise every format is reported. Bits above the
    // lowest twenty are cut off, so "1FFFFF" gives 0xFFFFF.
    return end && *end == 0 ? uint32_t(word) & kEveryFormat : kEveryFormat;
}

std::unique_ptr<WaveOut> OpenWaveOut(int32_t rate, int32_t channels, WaveDone done, void* user)
{
    if (!done || rate <= 0 || channels < 1 || channels > 2) return nullptr;
    auto out = std::make_unique<PulledWaveOut>(done, user);
    if (!out->open(rate, channels)) return nullptr;
    return out;
}

}  // namespace plat
