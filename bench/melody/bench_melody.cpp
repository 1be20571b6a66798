// Rendering a 30 s melody through the emulated tone generator and the
// synthesizer module, as the sound output's thread renders it. "x_realtime"
// is seconds of sound rendered per second of time (the target is 20 or more).
#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace
