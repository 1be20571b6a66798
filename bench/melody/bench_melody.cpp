// Rendering a 30 s melody through the emulated tone generator and the
// synthesizer module, as the sound output's thread renders it. "x_realtime"
// is seconds of sound rendered per second of time (the target is 20 or more).
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/tonelib5zq/tests/melody_render.h"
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

}  // namespace
