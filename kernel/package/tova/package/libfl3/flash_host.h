// Vector-animation host services: start and stop, the sound output, and the
// glue's table of player instances.
//
// The instance table holds the animation instances of the pages shown (none
// until a page embeds a movie).
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct TFlashLitePlugin;

// The glue's player instances; the glue holds none until a player exists.
struct TFlashInstanceTable {
    int32_t fCount;
    TFlashLitePlugin** fInstances;
};

// The table's own room; it grows past it as pages add more.
inline constexpr int32_t kFlashInstance_FirstRoom = 8;
// The library's instance table, which the operator glue's start hands to the
// glue; an instance is registered while its player exists.
TFlashInstanceTable* FlashHost_Instances();
// False when the instance is registered already or the table cannot grow.
tova_bool FlashHost_AddInstance(TFlashLitePlugin* instance);
void FlashHost_RemoveInstance(TFlashLitePlugin* instance);

// The browser's animation class: registered with its plug-in host when the
// operator glue starts (false when the host has no room), gone when it stops.
struct TFlashLiteClass;
TFlashLiteClass* FlashHost_AnimationClass();
tova_bool FlashHost_RegisterAnimationClass(TBrowser* browser);
void FlashHost_UnregisterAnimationClass(TBrowser* browser);

// Starts the host services with the sound-library setting; remembers the tick.
void FlashHost_Start(int32_t soundLib, uint32_t tick);
// Stops them (and unloads what they loaded).
void FlashHost_Stop();
tova_bool FlashHost_IsStarted();

// The sound output's finished blocks.
void FlashSound_OnBlockDone(uintptr_t output, intptr_t block);
