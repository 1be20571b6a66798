// Melody engine: the real-time port kind (16), the engine's one way to write
// device registers outside the sequencers' streams.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"

const KindDescriptor* RtPortKind_Descriptor();
// Queue the register pair {group x 16, value} (A) or {group x 16 + 1,
// value} (B) and write what is pending through the device's immediate
// port; a port without room is tried again 4 ms later. The port's event 21
// fires once everything is written. False without the engine's port.
bool RtPortKind_WriteA(int32_t group, uint8_t value);
bool RtPortKind_WriteB(int32_t group, uint8_t value);
// Writes still waiting for the immediate port.
int32_t RtPortKind_Pending();
