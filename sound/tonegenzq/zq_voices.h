// The later synthesizer's voice engine: a pool of two-oscillator voices
// shared by the parts of one instance, the built-in bank and the
// module-wide user tones.
#pragma once

#include <cstdint>

#include "sound/modules/synth_module_api.h"

namespace zq {

inline constexpr int kVoices = 96;
inline constexpr int kPoolParts = 4;

// Channel-layer marks of a voice, ordered: a voice at or below
// kBeingKilled is no longer held by a key and is the first to be stolen.
inline constexpr uint8_t kReleased = 1;
inline constexpr uint8_t kBeingKilled = 2;
inline constexpr uint8_t kPlaying = 4;
inline constexpr uint8_t kHeld = 8;

// Bus field bit that renders the voice onto a mono bus.
inline constexpr int32_t kMonoBusBit = 1 << 16;

// Oscillator 2's sources besides its wave.
enum class Source2 : uint8_t { wave, noiseA, noiseB };

struct Envelope {
    uint8_t state;
    int32_t level, output, from;
    int32_t attack, decay, release, sustain, depth;
};

struct Oscillator {
    const int8_t* data;
    uint32_t size, loopStart, loopEnd;  // in samples
    uint32_t position;                  // 20.12
    int32_t keyOffset, baseStep, level;
};

struct Voice {
    uint8_t flags;       // 0 free or finished; 17 started; bit 5 rendered
    uint8_t layer;       // channel-layer marks, kept by the channel side
    int16_t priority;
    int8_t part;
    uint8_t channel, key, velocity;
    uint8_t bank, lsb, program;
    int32_t bus;         // bus index, kMonoBusBit for a mono bus
    int32_t left, right;
    int32_t pitch, fixedKey, playedKey;
    int32_t soundKey, fine;
    int32_t modulation, vibratoDepth, tremoloDepth;
    int32_t lfo, lfoDirection, lfoRate, lfoDelayBlocks, lfoBlocks;
    uint8_t lfoWave;
    int32_t toneLevel;
    Source2 source2;
    uint32_t noise;
    Oscillator osc[2];
    Envelope amp, filter;
    uint8_t filterMode;  // 0 low-pass, 1 high-pass, 2 band-pass
    int32_t baseCutoff, resonance, keyTrackCentre, keyTrackSlope;
    int32_t low, band;
};

struct Pool {
    Voice voices[kVoices];
    int16_t free[kVoices];
    int32_t freeCount;
    int16_t list[kPoolParts][kVoices];  // each part's voices, oldest first
    int32_t count[kPoolParts];
    int32_t limit[kPoolParts];
    bool borrow[kPoolParts];
    bool claimed[kPoolParts];
};

// Opened with `voices` (96); null when memory is short. Resets the user
// tones and waves.
Pool* OpenEngine(int32_t voices);
void FreeEngine(Pool* pool);

void ClaimPart(Pool& pool, int32_t part, int32_t limit, bool borrow);
void ReleasePart(Pool& pool, int32_t part);

// The new voice and whether it had to be stolen; -1 when no voice is left.
int32_t Allocate(Pool& pool, int32_t part, int32_t channel, int32_t key, int32_t velocity, bool* stolen);

struct StartArgs {
    int32_t bank, lsb, program, key;
    int32_t left, right, pitch, modulation, bus;
    const SynthChannelWave* wave;  // plays this wave in place of the program
};
void Start(Pool& pool, int32_t voice, const StartArgs& args);
void Release(Pool& pool, int32_t voice);
void Damp(Pool& pool, int32_t voice);
void Kill(Pool& pool, int32_t voice);
void SetGains(Pool& pool, int32_t voice, int32_t left, int32_t right);
void SetPitch(Pool& pool, int32_t voice, int32_t pitch);
void SetModulation(Pool& pool, int32_t voice, int32_t modulation);

// Adds one 128-frame block of every sounding voice into its bus.
void Render(Pool& pool, int32_t* const* buffers);

// Form 0: user wave data; form 1: user tone parameters.
void Message(int32_t form, const uint8_t* bytes, int32_t length);
// Whether user tone t has wave data to sound.
bool UserToneHasData(int32_t t);

// What the user-wave store holds, for its callers' checks.
struct UserWaveState {
    uint8_t state;     // 0 empty, 1 receiving, 2 interrupted, 255 discarded
    uint8_t sequence;  // 255 before the first chunk
    uint32_t size, position;
};
UserWaveState UserWave(int32_t w);
int8_t UserWaveSample(int32_t w, uint32_t i);

// The step of an oscillator for note distance f, fine step and vibrato.
int32_t OscillatorStep(int32_t baseStep, int32_t f, int32_t fine, int32_t vibrato);

}  // namespace zq
