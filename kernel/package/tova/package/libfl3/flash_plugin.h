// Vector-animation plug-in: an instance and the state of its player.
//
// No player is built yet: an instance only keeps the state a player would
// report, so that the host's pausing, resuming and key binding work on it.
#pragma once

#include "tova/libtova/tova_base.h"

// Player states: -1 no player, 2 playing, 3 paused.
enum : int32_t { kFlashPlayer_None = -1, kFlashPlayer_Playing = 2, kFlashPlayer_Paused = 3 };

struct TFlashLitePlugin {
    int32_t fPlayerState;
    tova_bool fAlive;  // the instance's page is still shown
};

int32_t TFlashLitePlugin_PlayerState(const TFlashLitePlugin* instance);
tova_bool TFlashLitePlugin_IsActive(const TFlashLitePlugin* instance);
// Pauses a playing player; 1 when paused, the state in `state` when given.
tova_bool TFlashLitePlugin_Pause(TFlashLitePlugin* instance, int32_t* state);
// Resumes a paused player; 1 when resumed.
tova_bool TFlashLitePlugin_Play(TFlashLitePlugin* instance, int32_t* state);
