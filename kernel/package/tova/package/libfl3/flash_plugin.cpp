// Vector-animation plug-in: instance states.
#include "package/tova/package/libfl3/flash_plugin.h"

#include <cstring>

namespace {

// Shift_JIS lead bytes: a cut must not split the pair.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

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

tova_bool TFlashLitePlugin_SetInputText(TFlashLitePlugin* instance, const char* text, int32_t length,
                                        int32_t fromAnsi)
{
    (void)fromAnsi;
    if (!instance)
        return 0;
    if (!text || length < 0)
        length = 0;
    int32_t kept = 0;
    while (kept < length && kept < kFlashInput_Capacity - 1) {
        const int32_t step = IsLeadByte(static_cast<unsigned char>(text[kept])) && kept + 1 < length ? 2 : 1;
        if (kept + step > kFlashInput_Capacity - 1)
            break;
        kept += step;
    }
    if (kept)
        std::memcpy(instance->fInputText, text, static_cast<size_t>(kept));
    instance->fInputText[kept] = 0;
    instance->fInputLength = kept;
    ++instance->fInputCount;
    return 1;
}

tova_bool TFlashLitePlugin_SoftKey(TFlashLitePlugin* instance, int32_t event)
{
    if (!instance || instance->fPlayerState == kFlashPlayer_None ||
        (event != kFlashSoftKey_Left && event != kFlashSoftKey_Right))
        return 0;
    instance->fLastSoftKey = event;
    ++instance->fSoftKeyCount;
    return 1;
}
