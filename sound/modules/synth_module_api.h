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

// The block: the size word, then the 31 slots in their order, each giving
// an int32_t. The size word keeps the module's own value (the slot count is
// (size - 4) / 4 on the handset); the pointers themselves are of this
// machine's width.
//
// X(slot, parameter list)
#define NX_SYNTH_MODULE_SLOTS(X)                                                                                    \
    /*  1 */ X(SynthCreate, (SynthInstance* out))                                                                   \
    /*  2 */ X(SynthDestroy, (SynthInstance instance))                                                              \
    /*  3 */ X(SynthRender, (SynthInstance instance, int32_t* const* buffers))                                      \
    /*  4 */ X(SynthSetGlobal, (SynthInstance instance, const SynthGlobalRecord* record))                           \
    /*  5 */ X(SynthOpenPart, (SynthInstance instance, int32_t part, int32_t voiceLimit))                           \
    /*  6 */ X(SynthClosePart, (SynthInstance instance, int32_t part))                                              \
    /*  7 */ X(SynthExtended, (SynthInstance instance, int32_t part, const SynthExtendedRecord* record))            \
    /*  8 */ X(SynthResetPart, (SynthInstance instance, int32_t part, int32_t value))                               \
    /*  9 */ X(SynthNoteOn, (SynthInstance instance, int32_t part, int32_t channel, int32_t key, int32_t velocity)) \
    /* 10 */ X(SynthNoteOff, (SynthInstance instance, int32_t part, int32_t channel, int32_t key))                  \
    /* 11 */ X(SynthProgram, (SynthInstance instance, int32_t part, int32_t channel, int32_t bankMsb,               \
                              int32_t bankLsb, int32_t program, int32_t ignored))                                   \
    /* 12 */ X(SynthVolume, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))                 \
    /* 13 */ X(SynthPan, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))                    \
    /* 14 */ X(SynthExpression, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))             \
    /* 15 */ X(SynthPressure, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))               \
    /* 16 */ X(SynthFineTune, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))               \
    /* 17 */ X(SynthCoarseTune, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))             \
    /* 18 */ X(SynthSustain, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))                \
    /* 19 */ X(SynthPitchBend, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))              \
    /* 20 */ X(SynthBendRange, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))              \
    /* 21 */ X(SynthModulation, (SynthInstance instance, int32_t part, int32_t channel, int32_t value))             \
    /* 22 */ X(SynthSoundOff, (SynthInstance instance, int32_t part, int32_t channel))                              \
    /* 23 */ X(SynthNotesOff, (SynthInstance instance, int32_t part, int32_t channel))                              \
    /* 24 */ X(SynthResetControllers, (SynthInstance instance, int32_t part, int32_t channel))                      \
    /* 25 */ X(SynthMasterVolume, (SynthInstance instance, int32_t part, int32_t value))                            \
    /* 26 */ X(SynthMasterPan, (SynthInstance instance, int32_t part, int32_t value))                               \
    /* 27 */ X(SynthPartBalance, (SynthInstance instance, int32_t part, int32_t value))                             \
    /* 28 */ X(SynthMasterCoarseTune, (SynthInstance instance, int32_t part, int32_t value))                        \
    /* 29 */ X(SynthMasterFineTune, (SynthInstance instance, int32_t part, int32_t value))                          \
    /* 30 */ X(SynthDrumMap, (SynthInstance instance, const void* table, int32_t count, const int32_t* channels))   \
    /* System exclusive messages that no other slot carries; both modules */                                        \
    /* take them and change nothing. */                                                                             \
    /* 31 */ X(SynthReserved, (SynthInstance instance, int32_t part, const uint8_t* data, int32_t length))

#define NX_SYNTH_MODULE_SLOT_FIELD(slot, params) int32_t(*slot) params;
struct SynthModuleAPI {
    uint32_t size;  // 128
    NX_SYNTH_MODULE_SLOTS(NX_SYNTH_MODULE_SLOT_FIELD)
};
#undef NX_SYNTH_MODULE_SLOT_FIELD

inline constexpr uint32_t kSynthModuleApiSize = 128;
static_assert((kSynthModuleApiSize - 4) / 4 == 31);
static_assert(sizeof(SynthModuleAPI) == sizeof(void*) * 32, "31 slots after the size word");

using SynthModuleEntryProc = const SynthModuleAPI* (*)();
}

// A module's block of its own functions, each of its slot's name.
#define NX_SYNTH_MODULE_SLOT_OWN(slot, params) .slot = slot,
#define NX_SYNTH_MODULE_OWN_BLOCK {.size = kSynthModuleApiSize, NX_SYNTH_MODULE_SLOTS(NX_SYNTH_MODULE_SLOT_OWN)}
