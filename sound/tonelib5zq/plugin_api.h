// The player plug-in: a self-contained melody player over the port engine,
// used by the library to measure playing times. Failures return -1 (or
// null) and leave an English text in the plug-in's last-error buffer.
#pragma once

#include <cstdint>

#include "sound/modules/player_port.h"
#include "sound/modules/synth_module_api.h"
#include "sound/tonelib5zq/port_engine.h"

struct PluginPlayer;

using PluginEventCallback = PortEventProc;

struct PluginTarget {
    int32_t ports;
    int32_t value;
    int32_t no3DLibrary;
    int32_t levels[4];
    // Sent to each player's engine (set type 6); ended by a record of tail
    // length 0.
    PortSignature signatures[kPortSignatures];
};
static_assert(sizeof(PluginTarget) == 4892);

// 1, or 0 for no configurations or more than three.
int32_t Plugin_Initialise(int32_t ignored, const PluginTarget* targets, int32_t count);
const char* Plugin_LastError();
// The configuration the players are made with.
const PluginTarget& Plugin_CurrentTarget();

int32_t SetTarget(const char* folder);
int32_t SetTargetIndex(int32_t index);
PluginPlayer* PlayerCreate(PluginEventCallback callback, intptr_t user, const PortCreateRecord* record);
int32_t PlayerFree(PluginPlayer* player);
int32_t PlayerGetProperty(PluginPropertyRecord* record);
int32_t PlayerSetData(PluginPlayer* player, const uint8_t* data, int32_t length, Plugin3DEventProc moves, void* user,
                      void* info, const int32_t (*channels)[2]);
int32_t PlayerPlay(PluginPlayer* player);
int32_t PlayerStop(PluginPlayer* player);
int32_t PlayerSeek(PluginPlayer* player, int32_t positionMs);
int32_t PlayerSetPlayMode(PluginPlayer* player, int32_t mode);
int32_t PlayerGetPlayMode(PluginPlayer* player);
int32_t PlayerGetCurrentTime(PluginPlayer* player);
int32_t PlayerGetState(PluginPlayer* player);
int32_t PlayerGetExt(PluginPlayer* player, int32_t kind, int32_t port, void* out);
int32_t PlayerGetFrame(PluginPlayer* player, int32_t* const* buffers, int32_t samples);
int32_t PlayerSet3DEventCallback(PluginPlayer* player, Plugin3DEventProc callback, void* user);
// The event callback gets (4, its user value) when the note of `sync` is
// struck; none for both stops it.
int32_t PlayerSetSyncEventCallback(PluginPlayer* player, const PluginEventRecord* events, const PluginSyncRecord* sync);
int32_t PlayerSetParam(PluginPlayer* player, int32_t type, int32_t value);
int32_t PlayerIsInfinite(PluginPlayer* player);

// The static table: size word 128 and 31 slots.
const PlayerPortAPI* Plugin_Table();

// The port of a host that plays: target 0 takes the module files and levels
// of `targets[0]`; its players load those modules. Answers the table, or
// none for no target.
const PlayerPortAPI* PlayerPort_Init(const PortTarget* targets, int32_t count);
