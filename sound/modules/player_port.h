// The melody engine's player port as the sound-library plug-in drives it:
// a table of 31 slots over players that render frames of ten channels.
#pragma once

#include <cstdint>

#include "sound/modules/toneplug5_api.h"

extern "C" {

using PortPlayer = void*;
using PortEventProc = void (*)(PortPlayer player, int32_t event);

struct PortCreateRecord {
    uint32_t size;  // 16 on the handset
    int32_t frameSize;
    int32_t value;
    const void* library3d;
};

// What the plug-in hands the port for its one target: the module files its
// players load and the settings of the plug-in's ini file (-1: the
// target's default).
struct PortTarget {
    const char* synthFile;
    const char* audioFile;
    int32_t synthVolume, audioVolume, pre3dVolume, amp3dVolume;
    int32_t distance3d;
};

// Slots return 0 or -1 unless noted. Unnamed slots are not called by the
// plug-in.
struct PlayerPortAPI {
    uint32_t size;  // 128
    int32_t (*SetTarget)(const char* folder);                                               // 1
    void* slot2;
    int32_t (*SelectTarget)(int32_t index);                                                 // 3
    void* slots4to6[3];
    PortPlayer (*PlayerCreate)(PortEventProc event, void* user, const PortCreateRecord* r);  // 7
    int32_t (*PlayerFree)(PortPlayer p);                                                    // 8
    int32_t (*PlayerGetProperty)(PluginPropertyRecord* record);                             // 9
    int32_t (*PlayerSetData)(PortPlayer p, const void* data, int32_t length, Plugin3DEventProc moves, void* user,
                             void* info, const int32_t (*channels)[2]);                     // 10
    int32_t (*PlayerPlay)(PortPlayer p);                                                    // 11
    int32_t (*PlayerStop)(PortPlayer p);                                                    // 12
    int32_t (*PlayerSeek)(PortPlayer p, int32_t positionMs);                                // 13
    void* slots14to15[2];
    int32_t (*PlayerCurrentTime)(PortPlayer p);                                             // 16
    int32_t (*PlayerGetState)(PortPlayer p);                                                // 17: 2, 3, 4
    void* slot18;
    int32_t (*PlayerGetFrame)(PortPlayer p, int32_t* const* channels, int32_t samples);     // 19
    void* slots20to27[8];
    int32_t (*PlayerSet3DEventCallback)(PortPlayer p, Plugin3DEventProc moves, void* user);  // 28
    int32_t (*PlayerSetSyncEventCallback)(PortPlayer p, const PluginEventRecord* events,
                                          const PluginSyncRecord* sync);                    // 29
    int32_t (*PlayerSetParameter)(PortPlayer p, int32_t type, int32_t value);               // 30
    int32_t (*PlayerEnded)(PortPlayer p);                                                   // 31: non-zero at the end
};
static_assert(sizeof(PlayerPortAPI) == sizeof(void*) * 32, "31 slots after the size word");

inline constexpr uint32_t kPlayerPortApiSize = 128;

// Sets the port up with its targets and answers its table, or none.
using PlayerPortInitProc = const PlayerPortAPI* (*)(const PortTarget* targets, int32_t count);
}
