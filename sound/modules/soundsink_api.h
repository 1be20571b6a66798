// The sound-output module's entry block: what the melody library calls.
#pragma once

#include <cstdint>

extern "C" {

// Called on the module's own thread with ten buffers of `frames` stereo
// frames of 32-bit samples to fill.
using SoundsinkMixProc = void (*)(int32_t* const* buffers, int32_t frames);

// Open record of slot 1.
struct SoundsinkOpenRecord {
    uint32_t size;  // 44
    int32_t count;  // 1..256
    int32_t value;  // 0..32
    int32_t framesPerMix;  // above 127
    int32_t rate;
    int32_t passThrough;
    int32_t mode;  // 0, 2, 4 or 0x40000
    int32_t nonNegative;
    float level1;
    float level2;
    SoundsinkMixProc mix;
};
inline constexpr uint32_t kSoundsinkOpenRecordSize = 44;

// Stream record of slot 7: a source number, and a 3D position when the
// tone generator's device control passes one.
struct SoundsinkSourceRecord {
    uint32_t size;  // 52
    int32_t source;  // 1..8
    int32_t zero;
    double x, y, z;
    int32_t reserved[4];
};
inline constexpr uint32_t kSoundsinkSourceRecordSize = 52;

struct SoundsinkVersionRecord {
    uint32_t size;  // 772
    char version[256];
    char description[256];
    char both[256];
};

using SoundsinkStream = void*;

struct SoundsinkAPI {
    uint32_t size;  // 48
    int32_t (*version)(SoundsinkVersionRecord* record);                           // 0
    int32_t (*open)(const SoundsinkOpenRecord* record);                           // 1
    int32_t (*close)();                                                           // 2
    int32_t (*createStream)(SoundsinkStream* out);                                // 3
    int32_t (*destroyStream)(SoundsinkStream stream);                             // 4
    int32_t (*start)(SoundsinkStream stream);                                     // 5
    int32_t (*stop)(SoundsinkStream stream);                                      // 6
    int32_t (*setRecord)(SoundsinkStream stream, const SoundsinkSourceRecord* record);  // 7
    int32_t (*setValues)(SoundsinkStream stream, int32_t a, int32_t b);           // 8
    void* reserved[2];                                                            // 9, 10
};

inline constexpr uint32_t kSoundsinkApiSize = 48;
static_assert((kSoundsinkApiSize - 4) / 4 == 11);
static_assert(sizeof(SoundsinkAPI) == sizeof(void*) * 12, "11 slots after the size word");

using SoundsinkEntryProc = const SoundsinkAPI* (*)();
}
