// Sound-output module Soundsink, least form: one output opened over the
// platform's audio output, whose mixing callback fills ten 32-bit buses that
// are summed into 16-bit stereo. Streams are handles that start and stop the
// output; their 3D records are kept and not applied.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/audio_output.h"
#include "sound/modules/soundsink_api.h"

namespace {

constexpr int kBuses = 10;
constexpr int kMaxStreams = 8;
// Render callbacks write bus samples scaled by 256 against 16-bit output.
constexpr int kBusShift = 8;

struct Stream {
    bool used;
    bool started;
    SoundsinkSourceRecord sources[8];
};

struct Sink {
    std::mutex lock;
    bool open = false;
    SoundsinkOpenRecord record{};
    std::unique_ptr<plat::AudioOutput> output;
    Stream streams[kMaxStreams]{};
    int started = 0;
    // Mixed frames not yet taken by the output, and the buses they came from.
    std::vector<int16_t> pending;
    size_t pendingRead = 0;
    std::vector<int32_t> buses[kBuses];
};

Sink& TheSink()
{
    static Sink sink;
    return sink;
}

void MixInto(Sink& sink)
{
    const int frames = sink.record.framesPerMix;
    int32_t* pointers[kBuses];
    for (int b = 0; b < kBuses; ++b) {
        sink.buses[b].assign(size_t(frames) * 2, 0);
        pointers[b] = sink.buses[b].data();
    }
    sink.record.mix(pointers, frames);
    sink.pending.resize(size_t(frames) * 2);
    sink.pendingRead = 0;
    for (int i = 0; i < frames * 2; ++i) {
        // What the callback writes through entry 1 is not heard.
        int64_t sum = sink.buses[0][size_t(i)];
        for (int b = 2; b < kBuses; ++b)
            sum += sink.buses[b][size_t(i)];
        sink.pending[size_t(i)] = int16_t(std::clamp<int64_t>(sum >> kBusShift, -32767, 32767));
    }
}

void Pull(void* user, int16_t* samples, int frames)
{
    Sink& sink = *static_cast<Sink*>(user);
    size_t wanted = size_t(frames) * 2;
    while (wanted > 0) {
        if (sink.pendingRead >= sink.pending.size())
            MixInto(sink);
        const size_t take = std::min(wanted, sink.pending.size() - sink.pendingRead);
        std::memcpy(samples, sink.pending.data() + sink.pendingRead, take * sizeof(int16_t));
        sink.pendingRead += take;
        samples += take;
        wanted -= take;
    }
}

Stream* StreamOf(Sink& sink, SoundsinkStream handle)
{
    for (Stream& stream : sink.streams)
        if (&stream == handle && stream.used)
            return &stream;
    return nullptr;
}

int32_t Version(SoundsinkVersionRecord* record)
{
    if (!record || record->size != sizeof(SoundsinkVersionRecord))
        return -3;
    std::snprintf(record->version, sizeof record->version, "%d.%d.%d.%d", 1, 0, 0, 0);
    std::snprintf(record->description, sizeof record->description, "%s", "Soundsink");
    std::snprintf(record->both, sizeof record->both, "%.120s %.120s", record->version, record->description);
    return 0;
}

bool ValidOpenRecord(const SoundsinkOpenRecord& r)
{
    return r.size == kSoundsinkOpenRecordSize && r.count >= 1 && r.count <= 256 && r.value >= 0 && r.value <= 32 &&
           r.framesPerMix > 127 && r.rate > 0 &&
           (r.mode == 0 || r.mode == 2 || r.mode == 4 || r.mode == 0x40000) && r.nonNegative >= 0 &&
           r.level1 >= 0.0f && r.level2 >= 0.0f && r.mix != nullptr;
}

int32_t Open(const SoundsinkOpenRecord* record)
{
    Sink& sink = TheSink();
    std::lock_guard guard(sink.lock);
    if (!record || !ValidOpenRecord(*record))
        return -3;
    if (sink.open)
        return -14;
    sink.record = *record;
    sink.pending.clear();
    sink.pendingRead = 0;
    // Whole multiples of the mixing call, as the device's period.
    const int period = std::max(1, 512 / record->framesPerMix) * record->framesPerMix;
    sink.output = plat::OpenAudioOutput({record->rate, 2, period}, &Pull, &sink);
    if (!sink.output)
        return -14;
    sink.open = true;
    return 0;
}

int32_t Close()
{
    Sink& sink = TheSink();
    std::lock_guard guard(sink.lock);
    if (!sink.open)
        return -1;
    sink.output.reset();
    for (Stream& stream : sink.streams)
        stream = Stream{};
    sink.started = 0;
    sink.open = false;
    return 0;
}

int32_t CreateStream(SoundsinkStream* out)
{
    Sink& sink = TheSink();
    std::lock_guard guard(sink.lock);
    if (!sink.open)
        return -1;
    if (!out)
        return -3;
    for (Stream& stream : sink.streams)
        if (!stream.used) {
            stream = Stream{};
            stream.used = true;
            *out = &stream;
            return 0;
        }
    return -4;
}

int32_t StopLocked(Sink& sink, Stream& stream)
{
    if (stream.started) {
        stream.started = false;
        if (--sink.started == 0)
            sink.output->stop();
    }
    return 0;
}

// Runs `body` on an open output's stream: -1 when the output is not open,
// -2 for a handle that names no stream.
template <typename Body>
int32_t OnStream(SoundsinkStream handle, Body body)
{
    Sink& sink = TheSink();
    std::lock_guard guard(sink.lock);
    if (!sink.open)
        return -1;
    Stream* stream = StreamOf(sink, handle);
    if (!stream)
        return -2;
    return body(sink, *stream);
}

int32_t DestroyStream(SoundsinkStream handle)
{
    return OnStream(handle, [](Sink& sink, Stream& stream) {
        StopLocked(sink, stream);
        stream = Stream{};
        return 0;
    });
}

int32_t Start(SoundsinkStream handle)
{
    return OnStream(handle, [](Sink& sink, Stream& stream) {
        if (!stream.started) {
            if (sink.started == 0 && !sink.output->start())
                return -14;
            stream.started = true;
            ++sink.started;
        }
        return 0;
    });
}

int32_t Stop(SoundsinkStream handle)
{
    return OnStream(handle, [](Sink& sink, Stream& stream) { return StopLocked(sink, stream); });
}

int32_t SetRecord(SoundsinkStream handle, const SoundsinkSourceRecord* record)
{
    return OnStream(handle, [record](Sink&, Stream& stream) {
        if (!record || record->size != kSoundsinkSourceRecordSize || record->source < 1 || record->source > 8)
            return -3;
        stream.sources[record->source - 1] = *record;
        return 0;
    });
}

int32_t SetValues(SoundsinkStream handle, int32_t, int32_t)
{
    return OnStream(handle, [](Sink&, Stream&) { return 0; });
}

constexpr SoundsinkAPI kApi = {
    .size = kSoundsinkApiSize,
    .version = Version,
    .open = Open,
    .close = Close,
    .createStream = CreateStream,
    .destroyStream = DestroyStream,
    .start = Start,
    .stop = Stop,
    .setRecord = SetRecord,
    .setValues = SetValues,
    .reserved = {},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SoundsinkAPI* SoundsinkEntry() { return &kApi; }
