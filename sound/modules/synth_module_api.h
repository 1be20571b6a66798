// The synthesizer module's entry block: what the melody library calls.
#pragma once

#include <cstdint>

extern "C" {

// Set-option record of slot 3: kind 0 sets option `a` to `b`; kind 1 sets a
// global value `a` (the sequencer volume, 0..127) on every open part.
struct SynthOption {
    int32_t kind;
    uint8_t a;
    uint8_t b;
};

// Channel parameter record of slot 6: selector 0 sets the channel mode of
// `channel` to `value`; selector 3 passes the parameter block at `block`.
struct SynthChannelParam {
    int32_t selector;
    int32_t channel;
    int32_t value;
    const void* block;
};

// Samples per output buffer and block: 128 stereo frames.
inline constexpr int kSynthBlockFrames = 128;
inline constexpr int kSynthBufferSamples = 256;
inline constexpr int kSynthBufferCount = 10;

using SynthInstance = void*;

// The block: the size word, then the slots in their order. The size word
// keeps the module's own value (the slot count is (size - 4) / 4 on the
// handset); the pointers themselves are of this machine's width.
struct SynthModuleAPI {
    uint32_t size;  // 128
    int32_t (*createInstance)(SynthInstance* out);                                        // 0
    int32_t (*destroyInstance)(SynthInstance instance);                                   // 1
    int32_t (*render)(SynthInstance instance, int32_t* const* buffers);                   // 2
    int32_t (*setOption)(SynthInstance instance, const SynthOption* option);              // 3
    int32_t (*openPart)(SynthInstance instance, int32_t part, int32_t value);             // 4
    int32_t (*closePart)(SynthInstance instance, int32_t part);                           // 5
    int32_t (*channelParam)(SynthInstance instance, int32_t part, const SynthChannelParam* record);  // 6
    int32_t (*resetPart)(SynthInstance instance, int32_t part, int32_t value);            // 7
    int32_t (*noteOn)(SynthInstance instance, int32_t part, int32_t channel, int32_t key, int32_t velocity);  // 8
    int32_t (*noteOff)(SynthInstance instance, int32_t part, int32_t channel, int32_t key);  // 9
    int32_t (*program)(SynthInstance instance, int32_t part, int32_t channel, int32_t bank, int32_t zero,
                       int32_t program, int32_t flag);                                     // 10
    int32_t (*channelVolume)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);  // 11
    int32_t (*pan)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);            // 12
    int32_t (*expression)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);     // 13
    int32_t (*channelValue14)(SynthInstance instance, int32_t part, int32_t channel, int32_t value); // 14
    int32_t (*channelValue15)(SynthInstance instance, int32_t part, int32_t channel, int32_t value); // 15
    int32_t (*keyValue16)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);     // 16
    int32_t (*hold)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);           // 17
    int32_t (*pitchBend)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);      // 18
    int32_t (*bendRange)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);      // 19
    int32_t (*modulation)(SynthInstance instance, int32_t part, int32_t channel, int32_t value);     // 20
    int32_t (*allSoundOff)(SynthInstance instance, int32_t part, int32_t channel);                   // 21
    int32_t (*resetControllers22)(SynthInstance instance, int32_t part, int32_t channel);            // 22
    int32_t (*resetControllers23)(SynthInstance instance, int32_t part, int32_t channel);            // 23
    int32_t (*masterVolume)(SynthInstance instance, int32_t part, int32_t value);                    // 24
    int32_t (*masterBalance)(SynthInstance instance, int32_t part, int32_t value);                   // 25
    void* reserved[5];                                                                               // 26-30
};

inline constexpr uint32_t kSynthModuleApiSize = 128;
static_assert((kSynthModuleApiSize - 4) / 4 == 31);
static_assert(sizeof(SynthModuleAPI) == sizeof(void*) * 32, "31 slots after the size word");

using SynthModuleEntryProc = const SynthModuleAPI* (*)();
}
