// Vector-animation plug-in: instance states.
#include "package/tova/package/libfl3/flash_plugin.h"

int32_t TFlashLitePlugin_PlayerState(const TFlashLitePlugin* instance)
{
    return instance ? instance->fPlayerState : kFlashPlayer_None;
}

tova_bool TFlashLitePlugin_IsActive(const TFlashLitePlugin* instance) { return instance && instance->fAlive; }

tova_bool TFlashLitePlugin_Pause(TFlashLitePlugin* instance, int32_t* state)
{
    if (!instance || instance->fPlayerState != kFlashPlayer_Playing)
        return 0;
    instance->fPlayerState = kFlashPlayer_Paused;
    if (state)
        *state = instance->fPlayerState;
    return 1;
}

tova_bool TFlashLitePlugin_Play(TFlashLitePlugin* instance, int32_t* state)
{
    if (!instance || instance->fPlayerState != kFlashPlayer_Paused)
        return 0;
    instance->fPlayerState = kFlashPlayer_Playing;
    if (state)
        *state = instance->fPlayerState;
    return 1;
}
