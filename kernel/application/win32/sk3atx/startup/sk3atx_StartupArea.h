// Host layer: what the start-up and window area keeps during one run of the core.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonHooks.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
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
    // What the glue hands the native controls, the inline editor, the
    // snippet buttons, the toolkit hooks and the plug-in windows for the run.
    TNativeControlHost fNativeHost;
    TInlineHost fInlineHost;
    TSnipHost fSnipHost;
    TPlateHookHost fPlateHost;
    TEmbedHost fEmbedHost;
};
