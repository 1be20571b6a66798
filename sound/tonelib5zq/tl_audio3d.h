// What a player reads and sets of the 3D audio object it routes through.
#pragma once

#include <cstdint>

struct TlAudio3D;
struct TlPlayer;

uint8_t Tl_Audio3DNode(const TlAudio3D* audio3d);
int32_t Tl_Audio3DKind(const TlAudio3D* audio3d);
int32_t Tl_Audio3DSources(const TlAudio3D* audio3d);
void Tl_Audio3DSetPlayer(TlAudio3D* audio3d, TlPlayer* player);
// Enables the object with its stored kind and count when it is not enabled.
void Tl_Audio3DEnableStored(TlAudio3D* audio3d);

// The 3D event handler: what the 3D nodes report, (type, node id). Types
// 0, 1 and 3 set the last 3D status (208, 209, 210); 5 to 8 call the
// callback set for the node with (1, its user value).
void Audio3D_NodeEvent(int32_t type, int32_t node);
// -1 until the first status event.
int32_t Audio3D_LastStatus();

// The node position a caller's 52-byte record becomes.
struct Tl3DPosition {
    int16_t x, y, z;
    int16_t extra;
};
Tl3DPosition Tl_Audio3DPositionOf(const void* record);
