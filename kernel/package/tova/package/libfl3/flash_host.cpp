// Vector-animation host services.
#include "flash_host.h"

#include <cstring>

#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

struct TFlashHostState {
    int32_t fStarted;
    int32_t fSoundLib;
    uint32_t fStartTick;
};
TFlashHostState gFlashHost{};

// A window may show any number of movies: past its first room the table
// grows by doubling in the tank, and goes back to that room when its last
// instance does: the host layer takes a table without a list for no table.
TFlashLitePlugin* gFirstRoom[kFlashInstance_FirstRoom];
TFlashInstanceTable gInstances{0, gFirstRoom};
int32_t gInstanceRoom = kFlashInstance_FirstRoom;

}  // namespace

TFlashInstanceTable* FlashHost_Instances() { return &gInstances; }

namespace {
TFlashLiteClass gAnimationClass{};
bool gAnimationClassRegistered = false;
}  // namespace

TFlashLiteClass* FlashHost_AnimationClass() { return &gAnimationClass; }

tova_bool FlashHost_RegisterAnimationClass(TBrowser* browser)
{
    if (gAnimationClassRegistered) return tova_false;
    TFlashLiteClass_Initialize(&gAnimationClass);
    // The desktop's displays draw 32-bit pixel maps: the player's frame
    // buffers are made so.
    gAnimationClass.fHostPixelFormat = TOVA_WWWPIXMAP_ARGB32;
    if (!TNSPlugin_RegisterFlashLiteClass(TBrowser_PluginRegistry(browser), &gAnimationClass)) return tova_false;
    gAnimationClassRegistered = true;
    return tova_true;
}

void FlashHost_UnregisterAnimationClass(TBrowser* browser)
{
    if (!gAnimationClassRegistered) return;
    // The host's table must not keep instances the class can no longer end.
    TNSPlugin_UnregisterFlashLiteClass(TBrowser_PluginRegistry(browser), &gAnimationClass);
    TFlashLiteClass_Finalize(&gAnimationClass);
    gAnimationClassRegistered = false;
}

tova_bool FlashHost_AddInstance(TFlashLitePlugin* instance)
{
    if (!instance)
        return tova_false;
    for (int32_t i = 0; i < gInstances.fCount; ++i)
        if (gInstances.fInstances[i] == instance)
            return tova_false;
    if (gInstances.fCount == gInstanceRoom) {
        const int32_t room = gInstanceRoom * 2;
        const bool first = gInstances.fInstances == gFirstRoom;
        void* grown = tova_std_memory_realloc(first ? nullptr : gInstances.fInstances,
                                              room * int32_t(sizeof(TFlashLitePlugin*)));
        if (!grown)
            return tova_false;
        if (first)
            memcpy(grown, gFirstRoom, sizeof(gFirstRoom));
        gInstances.fInstances = static_cast<TFlashLitePlugin**>(grown);
        gInstanceRoom = room;
    }
    gInstances.fInstances[gInstances.fCount++] = instance;
    return tova_true;
}

// Keeps the order of the rest: the host binds windows to instances by their index.
void FlashHost_RemoveInstance(TFlashLitePlugin* instance)
{
    for (int32_t i = 0; i < gInstances.fCount; ++i) {
        if (gInstances.fInstances[i] != instance)
            continue;
        for (int32_t j = i + 1; j < gInstances.fCount; ++j)
            gInstances.fInstances[j - 1] = gInstances.fInstances[j];
        gInstances.fInstances[--gInstances.fCount] = nullptr;
        break;
    }
    if (gInstances.fCount == 0 && gInstances.fInstances != gFirstRoom) {
        tova_std_memory_free(gInstances.fInstances);
        gInstances.fInstances = gFirstRoom;
        gInstanceRoom = kFlashInstance_FirstRoom;
    }
}

void FlashHost_Start(int32_t soundLib, uint32_t tick)
{
    gFlashHost.fStarted = 1;
    gFlashHost.fSoundLib = soundLib;
    gFlashHost.fStartTick = tick;
}

void FlashHost_Stop()
{
    gFlashHost = TFlashHostState{};
}

tova_bool FlashHost_IsStarted()
{
    return gFlashHost.fStarted;
}

void FlashSound_OnBlockDone(uintptr_t output, intptr_t block)
{
    (void)output;
    (void)block;
}
