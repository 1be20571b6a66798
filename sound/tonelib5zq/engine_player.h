// Melody engine: the player kind (2), the node a player's handlers open
// under. It hands each player operation to every child and completes it
// when the last child has.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"

struct PlayerHandlerData {
    ComponentInstance* own;
    ComponentInstance* children;
    uint16_t linked;
    bool pending;
    bool started;
    bool closing;
    uint32_t waiting;  // the child events a barrier still waits on
};

const KindDescriptor* Player_Descriptor();
// The kind's name as the player writes it (four letters and a zero).
void Player_Name(char out[5]);
