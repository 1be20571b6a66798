// The synthesizer module's entry block: what the melody library and the
// sound-library plug-in call.
#pragma once

#include <cstdint>

extern "C" {

// Argument of `SynthSetGlobal`. tonegenzq reads the low byte of `value`, and
// for kind 0 (bus mode) also the byte behind it: bus in byte 4 of the
// record, mode in byte 5.
struct SynthGlobalRecord {
    int32_t kind;
    int32_t value;
    int32_t value2;
};

// Argument of `SynthExtended`. On the handset word 2 holds either a value or
// a pointer to message bytes; here the two have a field each.
struct SynthExtendedRecord {
    int32_t kind;
    int32_t value;
    int32_t value2;
    const uint8_t* bytes;
    int32_t length;
};

// `SynthExtended` kind 16: channel `value` (0..15) of the part plays the
// wave `bytes` points to (a `SynthChannelWave`) on every note from now on,
// in place of its program; `bytes` none gives the channel its program back.
// The samples are not copied: they stay where they are while assigned, and
// a reset of the part drops the assignment.
inline constexpr int32_t kSynthChannelWave = 16;

struct SynthChannelWave {
    const int8_t* data;
    uint32_t size;       // samples
    uint32_t loopStart;  // the loop is [loopStart, loopEnd); none when empty
    uint32_t loopEnd;
    int32_t rootKey;     // the key that plays the wave at `rootStep`
    int32_t rootStep;    // samples per output frame at the root key, in 1/1024
};

// Samples per output buffer and block: 128 stereo frames.
inline constexpr int kSynthBlockFrames = 128;
inline constexpr int kSynthBufferSamples = 256;
inline constexpr int kSynthBufferCount = 10;

// Bus modes: mono, and stereo with panning.
inline constexpr uint8_t kSynthBusMono = 1;
inline constexpr uint8_t kSynthBusStereo = 2;

using SynthInstance = void*;

// The block: the size word, then the 31 slots in their order. The size word
// keeps the module's own value (the slot count is (size - 4) / 4 on the
// handset); the pointers themselves are of this machine's width.
struct SynthModuleAPI {
    uint32_t size;  // 128
    int32_t (*SynthCreate)(SynthInstance* out);                                                   // 1
    int32_t (*SynthDestroy)(SynthInstance instance);                                              // 2
    int32_t (*SynthRender)(SynthInstance instance, int32_t* const* buffers);                      // 3
    int32_t (*SynthSetGlobal)(SynthInstance instance, const SynthGlobalRecord* record);           // 4
    int32_t (*SynthOpenPart)(SynthInstance instance, int32_t part, int32_t voiceLimit);           // 5
    int32_t (*SynthClosePart)(SynthInstance instance, int32_t part);                              // 6
    int32_t (*SynthExtended)(SynthInstance instance, int32_t part, const SynthExtendedRecord* record);  // 7
    int32_t (*SynthResetPart)(SynthInstance instance, int32_t part, int32_t value);               // 8
    int32_t (*SynthNoteOn)(SynthInstance instance, int32_t part, int32_t channel, int32_t key, int32_t velocity);  // 9
    int32_t (*SynthNoteOff)(SynthInstance instance, int32_t part, int32_t channel, int32_t key);  // 10
    int32_t (*SynthProgram)(SynthInstance instance, int32_t part, int32_t channel, int32_t bankMsb, int32_t bankLsb,
                            int32_t program, int32_t ignored);                                    // 11
    int32_t (*SynthVolume)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);      // 12
    int32_t (*SynthPan)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);         // 13
    int32_t (*SynthExpression)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);  // 14
    int32_t (*SynthPressure)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);    // 15
    int32_t (*SynthFineTune)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);    // 16
    int32_t (*SynthCoarseTune)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);  // 17
    int32_t (*SynthSustain)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);     // 18
    int32_t (*SynthPitchBend)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);   // 19
    int32_t (*SynthBendRange)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);   // 20
    int32_t (*SynthModulation)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);  // 21
    int32_t (*SynthSoundOff)(SynthInstance instance, int32_t part, int32_t channel);                  // 22
    int32_t (*SynthNotesOff)(SynthInstance instance, int32_t part, int32_t channel);                  // 23
    int32_t (*SynthResetControllers)(SynthInstance instance, int32_t part, int32_t channel);          // 24
    int32_t (*SynthMasterVolume)(SynthInstance instance, int32_t part, int32_t value);                // 25
    int32_t (*SynthMasterPan)(SynthInstance instance, int32_t part, int32_t value);                   // 26
    int32_t (*SynthPartBalance)(SynthInstance instance, int32_t part, int32_t value);                 // 27
    int32_t (*SynthMasterCoarseTune)(SynthInstance instance, int32_t part, int32_t value);            // 28
    int32_t (*SynthMasterFineTune)(SynthInstance instance, int32_t part, int32_t value);              // 29
    int32_t (*SynthDrumMap)(SynthInstance instance, const void* table, int32_t count, const int32_t* channels);  // 30
    // System exclusive messages that no other slot carries; both modules
    // take them and change nothing.
    int32_t (*SynthReserved)(SynthInstance instance, int32_t part, const uint8_t* data, int32_t length);  // 31
};

inline constexpr uint32_t kSynthModuleApiSize = 128;
static_assert((kSynthModuleApiSize - 4) / 4 == 31);
static_assert(sizeof(SynthModuleAPI) == sizeof(void*) * 32, "31 slots after the size word");

using SynthModuleEntryProc = const SynthModuleAPI* (*)();
}
