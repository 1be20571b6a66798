// The melody engine's player port: the player plug-in's table of 31 slots
// over players that render frames of ten channels. The melody library uses
// it to measure playing times; the sound-library plug-in plays through it.
#pragma once

#include <cstdint>

#include "sound/modules/toneplug5_api.h"

extern "C" {

using PortPlayer = void*;
// Called with the player, the event (2: the end of the data) and the user
// value given at creation.
using PortEventProc = void (*)(PortPlayer player, int32_t event, intptr_t user);

struct PortCreateRecord {
    uint32_t size;  // 16 on the handset
    int32_t frameSize;
    int32_t value;
    const void* library3d;
};

// What a host hands the port for its one target: the module files its
// players load and the levels of the host's settings (-1: the target's
// default).
struct PortTarget {
    const char* synthFile;
    const char* audioFile;
    int32_t synthVolume, audioVolume, pre3dVolume, amp3dVolume;
    int32_t distance3d;
};

// Slots return 0 or -1 unless noted; empty slots are null.
struct PlayerPortAPI {
    uint32_t size;  // 128
    int32_t (*SetTarget)(const char* folder);                                                   // 1
    void* slot2;
    int32_t (*SetTargetIndex)(int32_t index);                                                   // 3
    void* slots4to6[3];
    PortPlayer (*PlayerCreate)(PortEventProc event, intptr_t user, const PortCreateRecord* r);  // 7
    int32_t (*PlayerFree)(PortPlayer p);                                                        // 8
    int32_t (*PlayerGetProperty)(PluginPropertyRecord* record);                                 // 9
    // The 3D event callback and its user value, the information record to
    // fill (or none) and the 16 channel pairs for the synthesizer (or none).
    int32_t (*PlayerSetData)(PortPlayer p, const uint8_t* data, int32_t length, Plugin3DEventProc moves, void* user,
                             void* info, const int32_t (*channels)[2]);                         // 10
    int32_t (*PlayerPlay)(PortPlayer p);                                                        // 11
    int32_t (*PlayerStop)(PortPlayer p);                                                        // 12
    int32_t (*PlayerSeek)(PortPlayer p, int32_t positionMs);                                    // 13
    int32_t (*PlayerSetPlayMode)(PortPlayer p, int32_t mode);                                   // 14
    int32_t (*PlayerGetPlayMode)(PortPlayer p);                                                 // 15
    int32_t (*PlayerGetCurrentTime)(PortPlayer p);                                              // 16
    int32_t (*PlayerGetState)(PortPlayer p);                                                    // 17: 1 to 4
    int32_t (*PlayerGetExt)(PortPlayer p, int32_t kind, int32_t port, void* out);               // 18
    int32_t (*PlayerGetFrame)(PortPlayer p, int32_t* const* channels, int32_t samples);         // 19
    void* slots20to27[8];
    int32_t (*PlayerSet3DEventCallback)(PortPlayer p, Plugin3DEventProc moves, void* user);     // 28
    // Both records, or none for both.
    int32_t (*PlayerSetSyncEventCallback)(PortPlayer p, const PluginEventRecord* events,
                                          const PluginSyncRecord* sync);                        // 29
    int32_t (*PlayerSetParam)(PortPlayer p, int32_t type, int32_t value);                       // 30
    // 1 for a melody that loops endlessly.
    int32_t (*PlayerIsInfinite)(PortPlayer p);                                                  // 31
};
static_assert(sizeof(PlayerPortAPI) == sizeof(void*) * 32, "31 slots after the size word");

inline constexpr uint32_t kPlayerPortApiSize = 128;

// Sets the port up with its targets and answers its table, or none.
using PlayerPortInitProc = const PlayerPortAPI* (*)(const PortTarget* targets, int32_t count);
}
