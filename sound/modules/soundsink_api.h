// The sound-output module's entry block: what the melody library calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/modules/module_version.h"

extern "C" {

// Called on a stream's own thread with the stream's index and ten channel
// pointers: it writes `frames` stereo frames of 32-bit samples, scaled by
// 256 against 16-bit output, into each, and returns 0.
using SoundsinkRenderProc = int32_t (*)(int32_t stream, int32_t* const* channels, int32_t frames);

struct SoundsinkInitRecord {
    uint32_t size;            // 44
    int32_t streamSlots;      // 1..256
    int32_t channelPool;      // 3D channels, 0..32
    int32_t framesPerRender;  // at least 128
    int32_t rate;
    int32_t deviceKey;  // 0 the default device
    int32_t location;   // 0, 2, 4 or 0x40000
    int32_t delayMs;    // at least 0
    float gainA;        // at least 0
    float gainB;        // at least 0
    SoundsinkRenderProc render;
};
inline constexpr uint32_t kSoundsinkInitRecordSize = 44;

// Where source `source` of a stream's 3D object goes; x, y and z in
// hundredths.
struct SoundsinkPositionRecord {
    uint32_t size;   // 64
    int32_t source;  // 1..sources
    int32_t mode;    // 0 reset, 1 set at once, 2 move over timeMs
    int32_t unused[3];
    double x, y, z;
    uint32_t timeMs;
    int32_t spare[3];
};
static_assert(sizeof(SoundsinkPositionRecord) == 64);
static_assert(offsetof(SoundsinkPositionRecord, x) == 24);
static_assert(offsetof(SoundsinkPositionRecord, timeMs) == 48);

// Called with 1 when a source's timed move has arrived.
using Soundsink3DProc = void (*)(int32_t event, void* user);
struct SoundsinkCallbackRecord {
    uint32_t size;  // 12 on the handset; this machine's pointers make it wider
    Soundsink3DProc function;
    void* user;
};
inline constexpr uint32_t kSoundsinkCallbackRecordSize = 12;

using SoundsinkVersionRecord = ModuleVersionRecord;

struct SoundsinkAPI {
    uint32_t size;  // 48
    int32_t (*version)(SoundsinkVersionRecord* record);                                   // 0
    int32_t (*initialise)(const SoundsinkInitRecord* record);                             // 1
    int32_t (*terminate)();                                                               // 2
    int32_t (*createStream)(int32_t* out);                                                // 3
    int32_t (*freeStream)(int32_t stream);                                                // 4
    int32_t (*start)(int32_t stream);                                                     // 5
    int32_t (*stop)(int32_t stream);                                                      // 6
    int32_t (*set3DPosition)(int32_t stream, const SoundsinkPositionRecord* record);      // 7
    int32_t (*enable3D)(int32_t stream, int32_t kind, int32_t sources);                   // 8
    int32_t (*disable3D)(int32_t stream);                                                 // 9
    int32_t (*set3DCallback)(int32_t stream, const SoundsinkCallbackRecord* record);      // 10
};

inline constexpr uint32_t kSoundsinkApiSize = 48;
static_assert((kSoundsinkApiSize - 4) / 4 == 11);
static_assert(sizeof(SoundsinkAPI) == sizeof(void*) * 12, "11 slots after the size word");

using SoundsinkEntryProc = const SoundsinkAPI* (*)();
}
