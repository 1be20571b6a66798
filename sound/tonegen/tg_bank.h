// tonegen's sound data: the five built-in banks, the region record and the
// rate tables of an output rate.
#pragma once

#include <cstdint>
#include <vector>

namespace tg {

inline constexpr int kBanks = 5;
inline constexpr int kInstruments = 256;
inline constexpr uint16_t kNoLayer = 4095;
inline constexpr int kRegionBytes = 32;
inline constexpr int kFirstUserSample = 192;
inline constexpr int kUserSamples = 16;

// A region record as its bytes are laid out; the bytes after 4 are codes
// into the rate, level and filter tables.
namespace region {
inline constexpr int kUpperKey = 0;  // bits 0-6, bit 7 ends the run
inline constexpr int kSample = 1;
inline constexpr int kCentreKey = 2;
inline constexpr int kFine = 3;  // signed cents
inline constexpr int kRootKey = 4;
inline constexpr int kAttack = 5;
inline constexpr int kDecayRate = 6;
inline constexpr int kSustain = 7;
inline constexpr int kReleaseRate = 8;
inline constexpr int kFilterEnvelope = 9;  // initial, target 1, rate 1, time 1, target 2, rate 2, release rate
inline constexpr int kPitchEnvelope = 16;  // the same seven codes
inline constexpr int kLfoDelay = 23;
inline constexpr int kLfoRate = 24;
inline constexpr int kLfoPitchDepth = 25;
inline constexpr int kLfoAmpDepths = 26;     // bits 0-3 positive half-wave, 4-7 negative
inline constexpr int kLfoFilterDepths = 27;  // the same
inline constexpr int kModes = 28;  // 6-7 key tracking, 4-5 cutoff tracking shift, 2-3 filter type, 0-1 velocity curve
inline constexpr int kCutoff = 29;
inline constexpr int kResonance = 30;
inline constexpr int kGain = 31;  // 127 = unity
}  // namespace region

struct SampleHeader {
    uint32_t start;  // byte offset into the bank's sample data
    uint16_t loopStart, loopEnd;
    uint32_t rate;
};

struct Bank {
    uint16_t instruments[kInstruments][3];  // lowest key, two layer references
    std::vector<uint8_t> regions;           // records of kRegionBytes
    std::vector<SampleHeader> samples;
    std::vector<int8_t> data;
};

const Bank& BuiltInBank(int index);

// One-pole rates (of 32768) and stage lengths (in blocks) per 7-bit code
// and the filter tables, all for one output rate.
struct Rates {
    int32_t outputRate;
    int32_t rate[128];
    int32_t time[128];
    uint32_t lfoStep[128];  // phase per block
    int32_t cutoff[128];    // state-variable coefficient, Q14
    int32_t resonance[16];  // damping, Q14
};

const Rates& RatesFor(int32_t outputRate);
// The frequency ratio of a pitch in 1/65536 semitones.
double PitchRatio(int64_t pitch);

// Level codes: envelope levels of 64 are unity (8192) for the filter and
// pitch envelopes; amplitude levels are 0..32767.
inline int32_t EnvelopeLevel(uint8_t code) { return int32_t(code & 127) * 128; }
inline int32_t AmplitudeLevel(uint8_t code) { return (code & 127) * 32767 / 127; }

}  // namespace tg
