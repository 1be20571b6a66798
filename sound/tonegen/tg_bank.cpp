// tonegen's sound data. The banks are made once from a few generated
// waveforms; each bank voices the same instrument numbers with its own
// choice of waves and envelopes.
#include "sound/tonegen/tg_bank.h"

#include <cmath>

namespace tg {

namespace {

// Synthesises the sample data, region records and instrument table of the banks, and computes the
// tables that turn 7-bit codes into rates, times and filter coefficients. Make works in a fixed
// order: Maker appends the waveforms, AddRun packs regions that name those waveforms by number,
// and the instrument entries keep the record numbers AddRun returns. Rates are worked out per
// block of 128 output samples, so each output rate needs its own tables. BuiltInBank and RatesFor
// keep the results in static storage and hand out const references that hold for the life of the
// program.
constexpr int kCycle = 64;
constexpr double kMiddleC = 261.6255653;
constexpr int kDataBytes[kBanks] = {128 << 10, 256 << 10, 48 << 10, 128 << 10, 128 << 10};

enum Wave : uint8_t { kSine, kTriangle, kSaw, kSquare, kOrgan, kNoise, kKick, kMetal, kWaves };

struct Maker {
    Bank& bank;
    uint32_t noise = 0x12345u;
    size_t at = 0;

    // Steps a 32-bit congruential generator from a fixed seed, so the noise is the same on each
    // run. The top byte is used because the low bits of such a generator repeat after short
    // periods.
    int8_t Noise()
    {
        noise = noise * 1664525u + 1013904223u;
        return int8_t(noise >> 24);
    }
    // Adds the sample bytes and three guard bytes that repeat the loop
    // start, so that interpolation past the loop end reads sound data.
    void Add(const std::vector<int8_t>& pcm, bool looped, double rate)
    {
        at = (at + 3) & ~size_t(3);
        SampleHeader h{uint32_t(at), 0, uint16_t(pcm.size()), uint32_t(std::lround(rate))};
        // Equal loop points mark a sample without a loop; both then stand at its length.
        if (!looped)
            h.loopStart = h.loopEnd;
        for (size_t i = 0; i < pcm.size() + 3 && at + i < bank.data.size(); ++i)
            bank.data[at + i] = i < pcm.size() ? pcm[i] : looped ? pcm[i - pcm.size()] : 0;
        at += pcm.size() + 3;
        bank.samples.push_back(h);
    }
    void Cycle(Wave w, int brightness)
    {
        std::vector<int8_t> pcm(kCycle);
        for (int i = 0; i < kCycle; ++i) {
            const double x = double(i) / kCycle;
            double v = 0;
            switch (w) {
            case kSine: v = std::sin(2 * M_PI * x); break;
            case kTriangle: v = x < 0.5 ? 4 * x - 1 : 3 - 4 * x; break;
            case kSaw:
                for (int k = 1; k <= brightness; ++k)
                    v += std::sin(2 * M_PI * k * x) / k * 0.6;
                break;
            case kSquare:
                for (int k = 1; k <= brightness; k += 2)
                    v += std::sin(2 * M_PI * k * x) / k * 0.9;
                break;
            default: v = 0.6 * std::sin(2 * M_PI * x) + 0.3 * std::sin(4 * M_PI * x) + 0.1 * std::sin(6 * M_PI * x); break;
            }
            pcm[size_t(i)] = int8_t(std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 110));
        }
        // One cycle of 64 samples at about 16744 samples a second sounds middle C, which is why
        // the regions on these waves give 60 as their root.
        Add(pcm, true, kCycle * kMiddleC);
    }
    void OneShot(Wave w, size_t length)
    {
        std::vector<int8_t> pcm(length);
        double phase = 0;
        for (size_t i = 0; i < length; ++i) {
            const double t = double(i) / 32000.0, decay = std::exp(-t * (w == kMetal ? 30 : 12));
            double v;
            if (w == kKick) {
                // The frequency glides from 170 Hz towards 50 Hz, so the phase is summed sample by
                // sample; the sine of frequency times time would bend the pitch differently.
                phase += 2 * M_PI * (50 + 120 * std::exp(-t * 40)) / 32000.0;
                v = std::sin(phase);
            } else {
                v = Noise() / 128.0;
                if (w == kMetal)
                    v = v * 0.5 + 0.5 * std::sin(2 * M_PI * 5400 * t);
            }
            pcm[i] = int8_t(std::lround(v * decay * 110));
        }
        // A one-shot sample ends on silence.
        if (!pcm.empty())
            pcm[length - 1] = 0;
        Add(pcm, false, 32000);
    }
};

// One region of a run; the codes not named here keep neutral values.
struct Region {
    uint8_t upper, sample, root;
    uint8_t attack, decay, sustain, release;
    uint8_t filterType, cutoff;
    int8_t fine = 0;
};

// Returns the record number of the run's first region, not a byte offset. Bit 7 closes the run on
// its last record, so upper keys 59 and 127 are stored as 59 and 255. The run must not be empty,
// or the number would name the next run's record.
uint16_t AddRun(Bank& b, std::initializer_list<Region> run)
{
    const auto first = uint16_t(b.regions.size() / kRegionBytes);
    size_t n = 0;
    for (const Region& r : run) {
        uint8_t rec[kRegionBytes] = {};
        rec[region::kUpperKey] = uint8_t(r.upper | (++n == run.size() ? 0x80 : 0));
        rec[region::kSample] = r.sample;
        rec[region::kCentreKey] = 60;
        rec[region::kFine] = uint8_t(r.fine);
        rec[region::kRootKey] = r.root;
        rec[region::kAttack] = r.attack;
        rec[region::kDecayRate] = r.decay;
        rec[region::kSustain] = r.sustain;
        rec[region::kReleaseRate] = r.release;
        // The three level codes of each envelope are equal, so the rates and the time have nothing
        // to move and both envelopes stay flat.
        for (int e : {region::kFilterEnvelope, region::kPitchEnvelope}) {
            rec[e] = rec[e + 1] = rec[e + 4] = 64;  // unity throughout
            rec[e + 2] = rec[e + 5] = rec[e + 6] = 100;
            rec[e + 3] = 30;
        }
        rec[region::kLfoDelay] = 60;
        rec[region::kLfoRate] = 60;
        rec[region::kLfoPitchDepth] = 0;
        rec[region::kModes] = uint8_t(r.filterType << 2 | 1 << 4);
        rec[region::kCutoff] = r.cutoff;
        rec[region::kResonance] = 2;
        rec[region::kGain] = 127;
        b.regions.insert(b.regions.end(), rec, rec + kRegionBytes);
    }
    return first;
}

uint8_t DrumSample(int key)
{
    switch (key) {
    case 35: case 36: case 41: case 43: case 45: case 47: case 48: case 50: return kKick;
    case 42: case 44: case 46: case 49: case 51: case 52: case 53: case 55: case 57: case 59: return kMetal;
    default: return kNoise;
    }
}

Bank Make(int index)
{
    Bank b{};
    b.data.assign(size_t(kDataBytes[index]), 0);
    Maker m{b};
    // Samples are numbered as they are added: the cycles take 0 to 4, then noise 5, kick 6 and
    // metal 7, equal to their Wave values. Regions store a Wave as the sample number, so another
    // order here would swap the sounds.
    for (int w = kSine; w <= kOrgan; ++w)
        m.Cycle(Wave(w), 6 + 4 * index);
    const size_t shot = size_t(kDataBytes[index]) / 16;
    m.OneShot(kNoise, shot);
    m.OneShot(kKick, shot);
    m.OneShot(kMetal, shot / 2);
    for (auto& entry : b.instruments)
        entry[0] = 0, entry[1] = entry[2] = kNoLayer;

    for (int p = 0; p < 128; ++p) {
        const int family = p / 8;
        const auto wave = uint8_t((family + index) % 5);
        const bool struck = family < 2 || family == 3 || family == 12 || family == 13;
        // A higher rate code is faster. Struck sounds fall slowly to a low level: code 40 has a
        // time constant of about 0.29 s, code 70 one of about 0.03 s.
        const uint8_t sustain = struck ? 50 : 110, decay = struck ? 40 : 70;
        const auto lp = uint8_t(family == 2 ? 0 : 1);
        if (family == 0)
            b.instruments[p][1] = AddRun(b, {{59, wave, 60, 127, decay, sustain, 96, lp, 90},
                                              {127, wave, 60, 127, decay, sustain, 96, lp, 104}});
        else
            b.instruments[p][1] = AddRun(b, {{127, wave, 60, uint8_t(struck ? 127 : 112), decay, sustain, 96, lp, 100}});
        // Strings and pads sound a detuned second layer.
        if (family == 6 || family == 11)
            b.instruments[p][2] = AddRun(b, {{127, kSaw, 60, 110, 70, 100, 96, 1, 96, 8}});
    }
    auto drum = [&](int instrument, int key) {
        b.instruments[instrument][0] = uint16_t(key);
        const uint8_t s = DrumSample(key);
        // A kick above key 36 has its root six semitones below its key, so key 41 gets root 35;
        // the other drums have the root on the key itself.
        const auto root = uint8_t(s == kKick && key > 36 ? key - 6 : key);
        b.instruments[instrument][1] = AddRun(b, {{127, s, root, 127, 56, 0, 70, 0, 100}});
    };
    // The drum ranges adjoin without overlap: 128 to 174 here, then 175 to 206, 207 and 208, and
    // 209 to 221. The six entries from 222 follow, and 228 to 255 keep no layer.
    for (int key = 35; key <= 81; ++key)
        drum(key + 93, key);
    for (int key = 35; key <= 66; ++key)
        drum(key + 140, key);
    drum(207, 35), drum(208, 36);
    for (int key = 38; key <= 50; ++key)
        drum(key + 171, key);
    for (int p = 0; p < 6; ++p)
        b.instruments[222 + p][1] = AddRun(b, {{127, uint8_t(p % 2 ? kNoise : kMetal), 60, 100, 60, 80, 80, 2, 80}});
    return b;
}

Rates MakeRates(int32_t outputRate)
{
    Rates r{};
    r.outputRate = outputRate;
    const double blocksPerSecond = outputRate / 128.0;
    for (int c = 0; c < 128; ++c) {
        // The time constant in blocks. At 32000 Hz code 127 gives 0.125 blocks, so one step covers
        // 1 - exp(-8) of the way, stored as 32757.
        const double tau = 0.0005 * std::exp2((127 - c) / 9.5) * blocksPerSecond;
        r.rate[c] = int32_t(std::fmax(1.0, std::lround(32768.0 * (1 - std::exp(-1 / tau)))));
        r.time[c] = c == 0 ? 0 : int32_t(std::lround(0.001 * std::exp2(c / 10.0) * blocksPerSecond));
        r.lfoStep[c] = uint32_t(0.05 * std::exp2(c / 14.0) / blocksPerSecond * 4294967296.0);
        // Twelve codes make an octave, from 40 Hz at code 16. The cap at a sixth of the output
        // rate keeps the coefficient at or below 2 sin(pi / 6) = 1, or 16384.
        const int index = c < 16 ? 16 : c > 112 ? 112 : c;
        const double fc = std::fmin(40 * std::exp2((index - 16) / 12.0), outputRate / 6.0);
        r.cutoff[c] = int32_t(std::lround(2 * std::sin(M_PI * fc / outputRate) * 16384));
    }
    for (int q = 0; q < 16; ++q)
        r.resonance[q] = int32_t(std::lround((1.6 - q * 0.09) * 16384));
    return r;
}

}  // namespace

const Bank& BuiltInBank(int index)
{
    // All five banks are built on the first call, which therefore costs far more than later ones.
    // An index out of range gets bank 0.
    static const Bank banks[kBanks] = {Make(0), Make(1), Make(2), Make(3), Make(4)};
    return banks[index < 0 || index >= kBanks ? 0 : index];
}

const Rates& RatesFor(int32_t outputRate)
{
    static const Rates slow = MakeRates(22050), normal = MakeRates(32000), fast = MakeRates(44100);
    // A rate other than the three gets the 32000 Hz tables, so a caller that needs exact timing
    // has to check the rate itself.
    return outputRate == 22050 ? slow : outputRate == 44100 ? fast : normal;
}

// An octave is 786432 units: that pitch gives 2.0, its negative 0.5 and zero 1.0.
double PitchRatio(int64_t pitch) { return std::exp2(double(pitch) / (65536.0 * 12)); }

}  // namespace tg
