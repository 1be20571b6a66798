/*
 * Computes the volume, pan, interpolation and drum-position curves once, on the first call of T(),
 * and leaves them unchanged afterwards. The other functions are plain lookups that need no set-up:
 * semitone ratios, drum key positions and bank codes.
 */
#include "sound/tonegenzq/zq_tables.h"

#include <cmath>

namespace zq {

namespace {

Tables Build()
{
    Tables t{};
    for (int i = 0; i < 128; ++i)
        t.volume[i] = int32_t(std::lround(32767.0 * (i / 127.0) * (i / 127.0)));
    t.pan[0] = 0;
    for (int x = -63; x <= 63; ++x)
        t.pan[x + 64] = int32_t(std::lround(32767.0 * std::sin(M_PI / 2 * (x + 63) / 126.0)));
    // The exact half lands on the lower value, as the curve was tabulated.
    t.pan[-21 + 64] = 16383;
    t.pan[128] = 32767;
    // A sinc under a Blackman window, reaching two samples to each side. Whole-sample points are
    // forced to 0, so a position exactly on a sample returns that sample alone.
    for (int i = 0; i <= 1024; ++i) {
        const double x = i / 512.0;
        const double sinc = i == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        const double window = 0.42 + 0.5 * std::cos(M_PI * x / 2) + 0.08 * std::cos(M_PI * x);
        t.kernel[i] = i % 512 == 0 && i != 0 ? 0 : int32_t(std::lround(32767.0 * sinc * window));
    }
    for (int i = 0; i < 128; ++i)
        t.position[i] = int32_t(32768.0 * std::sin(M_PI / 2 * i / 127.0));
    return t;
}

// Entries 1 to 11 are about 256 * 2^(n/12), but entry 0 is 512, a full octave up; the shifts in
// OscillatorStep count on this.
constexpr int32_t kSemitones[12] = {512, 271, 287, 304, 322, 341, 362, 383, 406, 430, 456, 483};

}  // namespace

const Tables& T()
{
    static const Tables tables = Build();
    return tables;
}

// The second modulo brings negative differences into range: -1 gives index 11.
int32_t Semitone(int32_t f) { return kSemitones[((f % 12) + 12) % 12]; }

int32_t DrumPosition(int32_t key)
{
    static constexpr uint8_t kFrom39[] = {54, 64, 34, 84, 46, 84, 70, 82, 84, 94, 84, 94, 44, 44, 44, 74, 54, 84, 44, 29,
                                          44, 99, 99, 39, 39, 44, 84, 84, 29, 29, 29, 24, 99, 99, 94, 94, 84, 99, 99, 44,
                                          44, 24, 24, 94, 99, 10, 34, 44, 44};
    return key >= 39 && key <= 87 ? kFrom39[key - 39] : 64;
}

int32_t EchoBankCode(int32_t i)
{
    if (i == 0)
        return 125;
    if (i >= 2 && i <= 51)
        return 121;
    if (i == 54)
        return 17;
    if (i >= 66 && i <= 115)
        return 120;
    if (i == 116)
        return 20;
    if (i == 118)
        return 16;
    return 255;
}

}  // namespace zq
