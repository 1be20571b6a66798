// Vector-animation plug-in: an instance and the state of its player.
//
// No player is built yet: an instance only keeps the state a player would
// report and what reached it (entered text, soft keys), so that the host's
// pausing, resuming, text input and key binding work on it.
#pragma once

#include "tova/libtova/tova_base.h"

// Player states: -1 no player, 2 playing, 3 paused.
enum : int32_t { kFlashPlayer_None = -1, kFlashPlayer_Playing = 2, kFlashPlayer_Paused = 3 };

inline constexpr int32_t kFlashInput_Capacity = 256;
// Soft-key events of the handset's two soft keys.
enum : int32_t { kFlashSoftKey_Left = 97, kFlashSoftKey_Right = 99 };

struct TFlashLitePlugin {
    int32_t fPlayerState;
    tova_bool fAlive;  // the instance's page is still shown
    // The last entered text in the player's form (zero-ended, cut to fit) and
    // how many texts arrived.
    char fInputText[kFlashInput_Capacity] = {};
    int32_t fInputLength = 0;
    int32_t fInputCount = 0;
    int32_t fLastSoftKey = 0;
    int32_t fSoftKeyCount = 0;
};

int32_t TFlashLitePlugin_PlayerState(const TFlashLitePlugin* instance);
tova_bool TFlashLitePlugin_IsActive(const TFlashLitePlugin* instance);
// Pauses a playing player; 1 when paused, the state in `state` when given.
tova_bool TFlashLitePlugin_Pause(TFlashLitePlugin* instance, int32_t* state);
// Resumes a paused player; 1 when resumed.
tova_bool TFlashLitePlugin_Play(TFlashLitePlugin* instance, int32_t* state);
// Hands entered text to the player. With `fromAnsi` the bytes are the host's
// Shift_JIS text; the stand-in player keeps them as they are (its own form is
// the page's text). Text past the capacity is cut at a whole character.
// 1 when handed, 0 without instance.
tova_bool TFlashLitePlugin_SetInputText(TFlashLitePlugin* instance, const char* text, int32_t length,
                                        int32_t fromAnsi);
// A soft-key event (97 or 99) for the player; 1 when it took it, 0 for
// another event or without a player.
tova_bool TFlashLitePlugin_SoftKey(TFlashLitePlugin* instance, int32_t event);
