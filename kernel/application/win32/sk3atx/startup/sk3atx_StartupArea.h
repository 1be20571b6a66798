// Host layer: what the start-up and window area keeps during one run of the core.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"

struct TFlashLitePlugin;

// One binding of the glue's embed-window table: a player instance and the
// plug-in window that takes its keys.
struct TEmbedKeyBinding {
    TFlashLitePlugin* fInstance;
    THostWindow fWindow;
};
inline constexpr int32_t kEmbedKeyBinding_Capacity = 16;

struct TStartupArea {
    // Entry i binds the player instance of entry i of the instance table.
    TEmbedKeyBinding fEmbedBindings[kEmbedKeyBinding_Capacity];
};
