// Rendering a 30 s melody through the emulated tone generator and the
// synthesizer module, as the sound output's thread renders it. "x_realtime"
// is seconds of sound rendered per second of time (the target is 20 or more).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/bench_pair.h"

#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/tl_objects.h"
#include "sound/tonelib5zq/zap_driver.h"

namespace {

constexpr int32_t kMelodyMs = 30000;

// Four-note chords on four channels every 250 ms, each held 200 ms: sixteen
// voices at a time at the densest.
std::vector<MelodyNote> ThirtySeconds()
{
    std::vector<MelodyNote> notes;
    const int32_t roots[] = {48, 53, 55, 50, 57, 52};
    for (int32_t t = 0, i = 0; t + 250 < kMelodyMs; t += 250, ++i) {
        const int32_t root = roots[i % 6];
        for (int32_t c = 0; c < 4; ++c)
            notes.push_back({c, root + (c == 0 ? 0 : c == 1 ? 4 : c == 2 ? 7 : 12), t, 200});
    }
    return notes;
}

void RenderThirtySeconds(benchmark::State& state)
{
    zap_EmuInit(NX_BIN_DIR "/Conf/");
    if (!zap_EmuOutputReady()) {
        state.SkipWithError("the synthesizer module was not found");
        return;
    }
    const std::vector<uint8_t> stream = MelodyStream(ThirtySeconds());
    for (auto _ : state) {
        std::vector<int16_t> pcm = RenderMelody(stream, kMelodyMs);
        benchmark::DoNotOptimize(pcm.data());
        Emu_WriteRegister(16 + 1, 0);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * kMelodyMs / 1000.0, benchmark::Counter::kIsRate);
    zap_EmuQuit();
}
BENCHMARK(RenderThirtySeconds)->Unit(benchmark::kMillisecond);

// Loading a media resource measures its playing time with a seek from the
// start to its first minute and one to the last minute of a day: a melody
// of N minutes costs one pass of its events. Notes every 250 ms on one
// channel; "minutes" is the melody's length.
void MeasureMinutes(benchmark::State& state)
{
    const int32_t minutes = int32_t(state.range(0));
    std::vector<MelodyNote> notes;
    for (int32_t t = 0; t + 250 <= minutes * 60000; t += 250)
        notes.push_back({0, 60 + (t / 250) % 12, t, 200});
    const std::vector<uint8_t> file = SmfFile(0, 500, {SmfTrackOf(notes)});
    for (auto _ : state) {
        TlHandle media = MediaResource_CreateFromMemory(file.data(), int32_t(file.size()));
        if (!media || MediaResource_GetDuration(media) < minutes * 60000 - 100) {
            state.SkipWithError("the melody was not measured");
            return;
        }
        MediaResource_Free(media);
    }
    state.counters["minutes"] = minutes;
}
BENCHMARK(MeasureMinutes)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

// A melody whose section of 40 notes is played 15 times in each of `levels`
// nested loops (15^4 passes at most, about 22 hours) against the section
// played once, both measured as a load measures them. "ratio" is the
// looped melody's time over the section's: it grows by 15 a level while
// every pass is played through.
std::vector<uint8_t> NestedLoops(int32_t levels)
{
    std::vector<uint8_t> track;
    for (int32_t level = 0; level < levels; ++level)
        track.insert(track.end(), {0, 0xFF, 0xDD, uint8_t(level << 6)});
    for (uint8_t n = 0; n < 40; ++n)
        track.insert(track.end(), {4, uint8_t(n % 12 + 24), 3});
    for (int32_t level = levels - 1; level >= 0; --level)
        track.insert(track.end(), {0, 0xFF, 0xDD, uint8_t(level << 6 | 14 << 2 | 1)});
    track.insert(track.end(), {0, 0xFF, 0xDF, 0});
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "trac", track);
    std::vector<uint8_t> out = {'m', 'e', 'l', 'o', 0, 0, 0, 0, 0, 3, 0, 0, 1};
    out.reserve(out.size() + chunks.size());
    for (const uint8_t byte : chunks)
        out.push_back(byte);
    const uint32_t size = uint32_t(out.size() - 8);
    out[4] = uint8_t(size >> 24), out[5] = uint8_t(size >> 16), out[6] = uint8_t(size >> 8), out[7] = uint8_t(size);
    return out;
}

double MeasureSeconds(const std::vector<uint8_t>& file, int32_t at_least_ms)
{
    const auto t0 = std::chrono::steady_clock::now();
    TlHandle media = MediaResource_CreateFromMemory(file.data(), int32_t(file.size()));
    const auto t1 = std::chrono::steady_clock::now();
    const bool measured = media && MediaResource_GetDuration(media) >= at_least_ms;
    if (media)
        MediaResource_Free(media);
    return measured ? std::chrono::duration<double>(t1 - t0).count() : -1;
}

void MeasureNestedLoops(benchmark::State& state)
{
    const int32_t levels = int32_t(state.range(0));
    const std::vector<uint8_t> looped = NestedLoops(levels), once = NestedLoops(0);
    int32_t passes = 1;
    for (int32_t level = 0; level < levels; ++level)
        passes *= 15;
    // 40 notes of 4 ticks, 10 ms a tick: 1.6 s a pass.
    BenchPair(
        state, "looped", [&] { return MeasureSeconds(looped, passes * 1590); }, "the looped melody was not measured",
        "once", [&] { return MeasureSeconds(once, 1590); }, "the section was not measured");
}
BENCHMARK(MeasureNestedLoops)->DenseRange(1, 4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
